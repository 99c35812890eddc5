// Pages as data and the browsable result in a build without the office server (FOLIVEX_BUILD_OFFICE
// off): there is no reader of page files, and no server to write the sidecar; an input that asks
// for them fails with the reason.
#include "browse_files.h"
#include "page_data.h"

namespace fvc {

bool WantsPageData(const Options& options) {
  return options.text || options.markdown || options.index;
}

std::string SidecarPath(const InputPlan&) {
  return "";
}

void AskForSidecar(const std::string&) {}

void UnaskSidecar() {}

PageData MakePageData(const Options&, const InputPlan&, const std::string&, InputResult& result,
                      Report&) {
  result.outcome = Outcome::Failed;
  result.why += std::string(result.why.empty() ? "" : "; ") +
                "this folivex-convert was built without the office server: no text, Markdown "
                "or index of pages";
  return {};
}

void WriteBrowseFiles(const InputPlan&, PageData&, InputResult&, Report&) {}

}  // namespace fvc
