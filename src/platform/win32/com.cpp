// COM: the loading thread's single-threaded apartment, and Word found by its programmatic
// identifier, either the instance registered as the active one or a new instance.
#include "platform/win32/win32_api.h"

#include "platform/com.h"
#include "platform/text.h"

namespace fv::platform {
namespace {

// The results of COM that win32_api.h takes back from <windows.h>.
constexpr HRESULT kNoneActive = static_cast<HRESULT>(0x800401E3);   // MK_E_UNAVAILABLE
constexpr HRESULT kNoInterface = static_cast<HRESULT>(0x80004002);  // E_NOINTERFACE

// How many ComInitialize calls of this thread entered the apartment and so owe a
// CoUninitialize. A thread already in the multi-threaded apartment (RPC_E_CHANGED_MODE)
// entered nothing and must not leave it.
thread_local int t_entered = 0;

HRESULT ClassOf(const std::string& progId, CLSID& clsid) {
  const std::u16string wide = NarrowToWide(progId);
  return CLSIDFromProgID(reinterpret_cast<const wchar_t*>(wide.c_str()), &clsid);
}

// Hands out the object's IDispatch; `unknown` is released.
HRESULT Dispatch(IUnknown* unknown, void** object) {
  const HRESULT hr = unknown->QueryInterface(IID_IDispatch, object);
  unknown->Release();
  if (FAILED(hr)) *object = nullptr;
  return hr;
}

}  // namespace

void ComInitialize() {
  if (SUCCEEDED(CoInitialize(nullptr))) ++t_entered;
}

void ComUninitialize() {
  if (t_entered == 0) return;
  --t_entered;
  CoUninitialize();
}

int32_t GetActiveObject(const std::string& progId, void** object) {
  *object = nullptr;
  CLSID clsid;
  HRESULT hr = ClassOf(progId, clsid);
  if (FAILED(hr)) return hr;
  IUnknown* unknown = nullptr;
  hr = ::GetActiveObject(clsid, nullptr, &unknown);
  if (FAILED(hr) || !unknown) return FAILED(hr) ? hr : kNoneActive;
  return Dispatch(unknown, object);
}

int32_t CreateInstance(const std::string& progId, void** object) {
  *object = nullptr;
  CLSID clsid;
  HRESULT hr = ClassOf(progId, clsid);
  if (FAILED(hr)) return hr;
  IUnknown* unknown = nullptr;
  hr = CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER | CLSCTX_INPROC_SERVER, IID_IUnknown,
                        reinterpret_cast<void**>(&unknown));
  if (FAILED(hr) || !unknown) return FAILED(hr) ? hr : kNoInterface;
  return Dispatch(unknown, object);
}

}  // namespace fv::platform
