/*
 * Converts between UTF-8 and the office's strings, bootstraps this process's UNO runtime once, and
 * holds one urp bridge to an office over a named pipe. Open connects and builds the bridge with
 * SIGPIPE blocked, and registers a listener that sets the shared gone flag when the bridge is
 * disposed. Resolve then fetches the remote context and desktop, and Dispose or the destructor
 * tears the bridge down. Resolve and Dispose copy the bridge reference under the mutex and make
 * their calls outside it, so no remote call holds the lock.
 */
#include "automation/office/UnoConnection.h"

#include <com/sun/star/bridge/BridgeFactory.hpp>
#include <com/sun/star/connection/Connector.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XEventListener.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <cppuhelper/implbase1.hxx>
#include <rtl/bootstrap.hxx>

namespace fv::office {

using css::uno::Reference;
using css::uno::UNO_QUERY_THROW;
using rtl::OUString;

OUString ToOUString(const std::string& utf8) {
  return OUString(utf8.data(), static_cast<sal_Int32>(utf8.size()), RTL_TEXTENCODING_UTF8);
}

std::string ToUtf8(const OUString& text) {
  const rtl::OString bytes = rtl::OUStringToOString(text, RTL_TEXTENCODING_UTF8);
  return std::string(bytes.getStr(), static_cast<size_t>(bytes.getLength()));
}

// A byte-for-byte copy with no conversion: the same bytes come back through PathFromBytes.
css::uno::Sequence<sal_Int8> PathBytes(const std::string& path) {
  return css::uno::Sequence<sal_Int8>(reinterpret_cast<const sal_Int8*>(path.data()),
                                      static_cast<sal_Int32>(path.size()));
}

std::string PathFromBytes(const css::uno::Sequence<sal_Int8>& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.getConstArray()),
                     static_cast<size_t>(bytes.getLength()));
}

namespace {

// Notes the end of a bridge, whoever ends it.
class BridgeListener : public cppu::WeakImplHelper1<css::lang::XEventListener> {
 public:
  // The listener shares ownership of the flag, so disposing() can still set it if it runs after
  // the UnoConnection is destroyed.
  explicit BridgeListener(std::shared_ptr<std::atomic<bool>> gone) : gone_(std::move(gone)) {}
  void SAL_CALL disposing(const css::lang::EventObject&) override { gone_->store(true); }

 private:
  std::shared_ptr<std::atomic<bool>> gone_;
};

}  // namespace

Reference<css::uno::XComponentContext> LocalContext() {
  // Serializes the first call, so that concurrent callers bootstrap the runtime once and all get
  // the same context.
  static std::mutex mutex;
  // Kept for the life of the process: the runtime is never shut down under a live bridge.
  static Reference<css::uno::XComponentContext>* context = nullptr;
  std::lock_guard lock(mutex);
  if (!context) {
    // Must be set before defaultBootstrap_InitialComponentContext, which reads URE_BOOTSTRAP to
    // find the office's fundamentalrc.
    rtl::Bootstrap::set(OUString("URE_BOOTSTRAP"),
                        OUString("vnd.sun.star.pathname:" FOLIVEX_OFFICE_PROGRAM "/fundamentalrc"));
    context = new Reference<css::uno::XComponentContext>(
        cppu::defaultBootstrap_InitialComponentContext());
  }
  return *context;
}

PipeSignalBlocked::PipeSignalBlocked() {
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  // The previous mask is kept in old_ so that the destructor can restore it exactly.
  pthread_sigmask(SIG_BLOCK, &pipe, &old_);
  sigset_t pending;
  sigpending(&pending);
  // Records whether a SIGPIPE was already pending, so that the destructor takes away only one
  // raised during this object's life.
  pendingBefore_ = sigismember(&pending, SIGPIPE) == 1;
}

PipeSignalBlocked::~PipeSignalBlocked() {
  sigset_t pending;
  sigpending(&pending);
  if (!pendingBefore_ && sigismember(&pending, SIGPIPE) == 1) {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    // A zero timeout: sigtimedwait returns at once, removing the pending SIGPIPE without blocking.
    const timespec now{};
    sigtimedwait(&pipe, nullptr, &now);
  }
  // Restored only after the pending signal is consumed; restoring first would deliver it and end
  // the process.
  pthread_sigmask(SIG_SETMASK, &old_, nullptr);
}

std::unique_ptr<UnoConnection> UnoConnection::Open(const std::string& pipe) {
  const auto local = LocalContext();
  // The bridge's threads write to the office's pipe: one that writes after the office died
  // would get SIGPIPE, which ends a process. They inherit this thread's blocked signals.
  const PipeSignalBlocked blocked;
  auto connection =
      css::connection::Connector::create(local)->connect("pipe,name=" + ToOUString(pipe));
  std::unique_ptr<UnoConnection> c(new UnoConnection);
  // A null instance provider: this side offers no objects to the office.
  c->bridge_ = css::bridge::BridgeFactory::create(local)->createBridge(OUString(), "urp",
                                                                       connection, nullptr);
  // The listener shares c->gone_, so Gone() turns true whether this side or the office ends the
  // bridge.
  Reference<css::lang::XComponent>(c->bridge_, UNO_QUERY_THROW)
      ->addEventListener(new BridgeListener(c->gone_));
  return c;
}

void UnoConnection::Resolve() {
  Reference<css::bridge::XBridge> bridge;
  {
    std::lock_guard lock(mutex_);
    bridge = bridge_;
  }
  if (!bridge.is()) throw css::lang::DisposedException("the bridge to the office is gone");
  // The name must match the one the office was told to accept in ListeningOfficeCommand's --accept
  // string.
  context_.set(bridge->getInstance("StarOffice.ComponentContext"), UNO_QUERY_THROW);
  desktop_ = css::frame::Desktop::create(context_);
}

void UnoConnection::Dispose() {
  Reference<css::bridge::XBridge> bridge;
  {
    std::lock_guard lock(mutex_);
    bridge = bridge_;
  }
  if (!bridge.is()) return;
  // Disposing a bridge that is already torn down may throw; ignoring that lets Dispose be called
  // any number of times.
  try {
    Reference<css::lang::XComponent>(bridge, UNO_QUERY_THROW)->dispose();
  } catch (const css::uno::Exception&) {
    // Already gone.
  }
}

UnoConnection::~UnoConnection() {
  // The remote references are dropped first, while the bridge still stands, and only then is the
  // bridge torn down.
  desktop_.clear();
  context_.clear();
  Dispose();
}

}  // namespace fv::office
