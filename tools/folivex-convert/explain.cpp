/*
 * Turns a library error code into a meaning and advice for the person running a conversion. It
 * also writes codes as signed numbers and spots failure reasons that say the word processor went
 * away. Meanings come from the FV_ERROR_MEANINGS list, expanded into case labels. Advice is a
 * separate switch, so a listed code without an advice case gets the default advice.
 */
#include "explain.h"

#include <algorithm>
#include <iterator>

#include "folivex_codes.h"

namespace fvc {
namespace {

// Shared by the advice for a missing installation and for a version error.
constexpr const char* kRegister =
    "register LibreOffice Writer as the word processor: run scripts/register-office.sh from "
    "the Folivex sources (after installing libreoffice-writer)";

// What a person can do about an error, in the command's terms.
std::string AdviceOnError(uint32_t code) {
  // Codes with no case here, listed or not, get the default advice asking for a report.
  switch (code) {
    case FV_ERROR_NOT_INSTALLED:
      return std::string(kRegister) +
             "; if it is registered, check that 'soffice --headless --version' runs";
    case FV_ERROR_START:
      return "see the error before this one; check that the office starts "
             "('soffice --headless --version')";
    case FV_ERROR_RELEASE:
      return "the files are written; an office process may have been left running";
    case FV_ERROR_OPEN:
      return "nothing was converted; the document may be damaged or in use: try it again";
    case FV_ERROR_RANGE:
      return "ask for pages that exist (--pages)";
    case FV_ERROR_SAVE:
      return "check that the output folder can be written and has room; the file was given up";
    case FV_ERROR_PASTE:
      return "the other pages are written; try the file again";
    case FV_ERROR_PAGE_COUNT:
      return "the document may be damaged: open it in the word processor to check";
    case FV_ERROR_CLOSE:
      return "the office may have failed; the file was given up: try it again";
    case FV_ERROR_RELEASE_WORD:
      return "an office process may have been left running";
    case FV_ERROR_VERSION:
      return kRegister;
    case FV_ERROR_WHOLE_DOCUMENT:
      return "see the error before this one";
    default:
      return "report it with the document that caused it";
  }
}

std::string MeaningOfError(uint32_t code) {
  switch (code) {
// FV_ERROR_MEANINGS applies this macro once per code it lists, which makes one case label
// returning that code's meaning.
#define FOLIVEX_MEANING(code, meaning) \
  case code:                           \
    return meaning;
    FV_ERROR_MEANINGS(FOLIVEX_MEANING)
#undef FOLIVEX_MEANING
    default:
      return "an error code the library does not document";
  }
}

}  // namespace

Explanation ExplainError(uint32_t code) {
  return {MeaningOfError(code), AdviceOnError(code)};
}

std::string CodeText(uint32_t code) {
  // Codes below 0x80000000 print as they are; higher codes wrap to negatives, so 0xFFFFFFFE gives
  // "-2".
  return std::to_string(static_cast<int32_t>(code));
}

bool WordProcessorWentAway(const std::string& reason) {
  // RPC_E_SERVERDIED, RPC_E_DISCONNECTED, RPC_E_TIMEOUT, RPC_S_SERVER_UNAVAILABLE
  static const char* const kGone[] = {
      "is not available and disappeared",
      "has disconnected from its clients",
      "the timeout period expired",
      "The RPC server is unavailable",
  };
  // A plain substring search anywhere in the reason; one matching phrase is enough, and case must
  // match exactly.
  return std::any_of(std::begin(kGone), std::end(kGone), [&reason](const char* words) {
    return reason.find(words) != std::string::npos;
  });
}

}  // namespace fvc
