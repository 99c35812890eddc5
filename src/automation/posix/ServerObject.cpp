// Servers are shared objects whose entry points make the application itself
// (automation/ServerEntry.h).
#include "automation/ServerObject.h"

namespace fv::automation {

Application* ApplicationOf(void* object) {
  return static_cast<Application*>(object);
}

}  // namespace fv::automation
