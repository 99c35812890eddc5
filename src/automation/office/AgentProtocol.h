// How the office server and its agent in the office talk: named arguments of XJob.execute,
// numbers and texts, and a page's frame table as a run of numbers.
#pragma once

#include <com/sun/star/beans/NamedValue.hpp>

#include <optional>
#include <string>

#include "automation/office/CallFailure.h"
#include "automation/office/ExportedPages.h"
#include "automation/office/UnoConnection.h"

namespace fv::office {

// The implementation name under which the agent's library makes the agent. It names the
// version of this protocol: an office that still has an older agent loaded (a shared office
// that outlived an update of the server) makes none under the new name, and is then served
// over the pipe.
inline constexpr const char* kAgentImplementation = "org.folivex.OfficeAgent.3";

// A page's frame table as numbers: none, or its alignment and its four borders (1: a line).
inline css::uno::Sequence<sal_Int32> EncodeFrame(const std::optional<ExportedPages::Frame>& frame) {
  if (!frame) return {};
  const sal_Int32 numbers[] = {frame->alignment, frame->borders[0], frame->borders[1],
                               frame->borders[2], frame->borders[3]};
  return css::uno::Sequence<sal_Int32>(numbers, 5);
}

inline std::optional<ExportedPages::Frame> DecodeFrame(
    const css::uno::Sequence<sal_Int32>& numbers) {
  if (numbers.getLength() != 5) return std::nullopt;
  ExportedPages::Frame frame;
  frame.alignment = numbers[0];
  for (int b = 0; b < 4; ++b) frame.borders[b] = numbers[1 + b] != 0;
  return frame;
}

// The agent's view of one call's arguments.
class AgentArguments {
 public:
  explicit AgentArguments(const css::uno::Sequence<css::beans::NamedValue>& arguments)
      : arguments_(arguments) {}
  std::string Text(const char* name) const {
    rtl::OUString value;
    Get(name) >>= value;
    return ToUtf8(value);
  }
  std::string Path(const char* name) const {
    css::uno::Sequence<sal_Int8> value;
    Get(name) >>= value;
    return PathFromBytes(value);
  }
  int32_t Int(const char* name) const {
    sal_Int32 value = 0;
    Get(name) >>= value;
    return value;
  }
  std::optional<ExportedPages::Frame> Frame(const char* name) const {
    css::uno::Sequence<sal_Int32> value;
    Get(name) >>= value;
    return DecodeFrame(value);
  }

 private:
  css::uno::Any Get(const char* name) const {
    for (const auto& a : arguments_) {
      if (a.Name.equalsAscii(name)) return a.Value;
    }
    return css::uno::Any();
  }
  const css::uno::Sequence<css::beans::NamedValue>& arguments_;
};

}  // namespace fv::office
