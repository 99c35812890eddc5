// What a server shared object exports on POSIX systems, where the registration of its
// programmatic identifier names the shared object (HKEY_CLASSES_ROOT\<ProgID>\CLSID, then
// HKEY_CLASSES_ROOT\CLSID\<clsid>\InprocServer32).
//
// Each entry point hands its application out untyped, as the component runtime passes
// objects (a class factory does the same): `*object` receives an automation::Application
// with one reference for the caller, or null.
#pragma once

#include "automation/WordObjects.h"
#include "platform/com.h"

extern "C" {
// platform::kServerActiveEntry: the running instance that is registered as the active
// application; MK_E_UNAVAILABLE when there is none.
// platform::kServerCreateEntry: a new instance of the application.
typedef fv::automation::HRESULT (*FolivexServerEntryFn)(void** object);
}

namespace fv::automation {

// Hands `app` out as an entry point does.
inline HRESULT HandOutApplication(Application* app, HRESULT hr, void** object) {
  *object = app;
  return hr;
}

// Calls a server's entry point for its application.
inline HRESULT CallServerEntry(FolivexServerEntryFn entry, Application** app) {
  void* object = nullptr;
  const HRESULT hr = entry(&object);
  *app = static_cast<Application*>(object);
  return hr;
}

}  // namespace fv::automation
