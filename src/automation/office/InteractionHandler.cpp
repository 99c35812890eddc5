/*
 * Refuses every interaction request the office makes and notes what was refused. KindOf sorts a
 * request's payload into a Refused kind. RefusingHandler writes that kind into a Refused it shares
 * with whoever made it, then answers with abort where the request offers it, else with disapprove.
 * NewRefusingInteractionHandler hands the handler out as a UNO reference.
 */
#include "automation/office/InteractionHandler.h"

#include <com/sun/star/document/AmbigousFilterRequest.hpp>
#include <com/sun/star/document/BrokenPackageRequest.hpp>
#include <com/sun/star/document/NoSuchFilterRequest.hpp>
#include <com/sun/star/task/PasswordRequest.hpp>
#include <com/sun/star/task/XInteractionAbort.hpp>
#include <com/sun/star/task/XInteractionDisapprove.hpp>
#include <com/sun/star/task/XInteractionHandler2.hpp>
#include <cppuhelper/implbase1.hxx>

namespace fv::office {
namespace {

using css::uno::Reference;
using css::uno::UNO_QUERY;

// The kinds are tried in order and the first payload type that extracts wins. A request of any
// other type is Nothing.
Refused KindOf(const css::uno::Any& request) {
  css::task::PasswordRequest password;
  if (request >>= password) return Refused::Password;
  css::document::BrokenPackageRequest broken;
  if (request >>= broken) return Refused::Repair;
  css::document::NoSuchFilterRequest noFilter;
  css::document::AmbigousFilterRequest ambiguous;
  if ((request >>= noFilter) || (request >>= ambiguous)) return Refused::Filter;
  return Refused::Nothing;
}

class RefusingHandler : public cppu::WeakImplHelper1<css::task::XInteractionHandler2> {
 public:
  explicit RefusingHandler(std::shared_ptr<Refused> refused) : refused_(std::move(refused)) {}

  // The same path as handleInteractionRequest, with its result dropped.
  void SAL_CALL handle(const Reference<css::task::XInteractionRequest>& request) override {
    handleInteractionRequest(request);
  }

  sal_Bool SAL_CALL
  handleInteractionRequest(const Reference<css::task::XInteractionRequest>& request) override {
    // An empty request is reported as not handled.
    if (!request.is()) return false;
    // Only a recognised kind overwrites, so a later unknown request keeps the earlier kind. With a
    // null `refused_` nothing is recorded.
    if (refused_) {
      if (const Refused kind = KindOf(request->getRequest()); kind != Refused::Nothing) {
        *refused_ = kind;
      }
    }
    const auto continuations = request->getContinuations();
    // Abort where the request allows it, else disapprove; never approve or supply anything.
    for (const auto& c : continuations) {
      Reference<css::task::XInteractionAbort> abort(c, UNO_QUERY);
      if (abort.is()) {
        abort->select();
        return true;
      }
    }
    for (const auto& c : continuations) {
      Reference<css::task::XInteractionDisapprove> no(c, UNO_QUERY);
      if (no.is()) {
        no->select();
        return true;
      }
    }
    // Without an abort or disapprove continuation, the request is left unhandled.
    return false;
  }

 private:
  std::shared_ptr<Refused> refused_;
};

}  // namespace

Reference<css::task::XInteractionHandler> NewRefusingInteractionHandler(
    std::shared_ptr<Refused> refused) {
  // The Reference takes the new object's first reference count, and the handler lives as long as
  // the office keeps references to it.
  return new RefusingHandler(std::move(refused));
}

}  // namespace fv::office
