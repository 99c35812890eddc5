/*
 * Keeps one reference to the word processor's application. DefaultInterface connects on first use,
 * and Connect tries the running instance before a new one. Disconnect quits and releases it, and
 * the destructor calls it too.
 */
#include "automation/Wrappers.h"

#include "automation/Exceptions.h"
#include "automation/ServerObject.h"
#include "platform/com.h"

namespace fv::automation {

TWordApplication::~TWordApplication() {
  try {
    Disconnect();
  } catch (...) {
    // Freeing goes on: the refusal has been reported by whoever disconnected before.
  }
}

void TWordApplication::Connect() {
  void* object = nullptr;
  HRESULT hr = platform::GetActiveObject(kWordApplicationProgId, &object);
  // ApplicationOf takes over the runtime's reference, so the pointer is owned before hr is
  // checked.
  application_ = ComPtr<Application>::Attach(ApplicationOf(object));
  if (Succeeded(hr) && application_) return;
  hr = platform::CreateInstance(kWordApplicationProgId, &object);
  application_ = ComPtr<Application>::Attach(ApplicationOf(object));
  if (Succeeded(hr) && application_) return;
  application_.Reset();
  // If hr succeeded but gave no application, E_FAIL keeps the exception's code a failure.
  throw EOleException("Cannot connect to " + std::string(kWordApplicationProgId),
                      Failed(hr) ? hr : E_FAIL, kWordApplicationProgId, "", 0);
}

void TWordApplication::Disconnect() {
  if (!application_) return;
  const HRESULT hr = application_->Quit(Variant::Omitted(), Variant::Omitted(), Variant::Omitted());
  // Released before throwing, so a later Disconnect returns at once.
  application_.Reset();
  if (Failed(hr)) {
    throw EOleException("The word processor did not quit", hr, kWordApplicationProgId, "", 0);
  }
}

Application* TWordApplication::DefaultInterface() {
  if (!application_) Connect();
  return application_.Get();
}

}  // namespace fv::automation
