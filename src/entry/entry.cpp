// What the library does when the system loads it into a process and unloads it: the load
// hooks that the platform's entry points call.
#include "controller/UnitFolivex.h"
#include "platform/com.h"
#include "platform/library_hooks.h"

namespace fv::platform {

void LibraryAttach() {
  controller::Folivex = new controller::TFolivex();
  ComInitialize();
}

void LibraryDetach() {
  delete controller::Folivex;
  controller::Folivex = nullptr;
  ComUninitialize();
}

}  // namespace fv::platform
