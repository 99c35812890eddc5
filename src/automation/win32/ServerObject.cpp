// The runtime hands out Word's application as its IDispatch: the Word client wraps it.
#include "automation/ServerObject.h"

#include "automation/word/WordClient.h"

namespace fv::automation {

Application* ApplicationOf(void* object) {
  if (!object) return nullptr;
  auto* dispatch = static_cast<IDispatch*>(object);
  Application* app = word::WrapApplication(dispatch);
  dispatch->Release();
  return app;
}

}  // namespace fv::automation
