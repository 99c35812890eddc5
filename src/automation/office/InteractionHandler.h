// What the office asks while loading a document (a password, whether to repair a damaged
// file, which filter to use) is answered here, at once and always with "no": a document that
// needs an answer fails to load instead of waiting for a person who is not there.
#pragma once

#include <com/sun/star/task/XInteractionHandler.hpp>

#include <memory>

namespace fv::office {

// What the office asked for and was refused, so that a failed load can say why.
enum class Refused { Nothing, Password, Repair, Filter };

// Refuses every request, and records in `refused` the kind of the last one.
css::uno::Reference<css::task::XInteractionHandler> NewRefusingInteractionHandler(
    std::shared_ptr<Refused> refused);

}  // namespace fv::office
