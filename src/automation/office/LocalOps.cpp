#include "automation/office/LocalOps.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/document/UpdateDocMode.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <filesystem>
#include <system_error>

#include "automation/office/CallFailure.h"
#include "automation/office/InteractionHandler.h"
#include "automation/office/PageData.h"
#include "automation/office/SourceKinds.h"
#include "automation/office/process/FileUrl.h"
#include "automation/office/UnoConnection.h"

namespace fv::office {

namespace fs = std::filesystem;
using namespace automation;
using css::beans::PropertyValue;
using uno::Reference;
using uno::UNO_QUERY;
using uno::UNO_QUERY_THROW;

namespace {

PropertyValue Property(const char* name, const uno::Any& value) {
  PropertyValue p;
  p.Name = rtl::OUString::createFromAscii(name);
  p.Value = value;
  return p;
}

void CloseComponent(const Reference<uno::XInterface>& component) {
  Reference<css::util::XCloseable> closeable(component, UNO_QUERY);
  if (closeable.is()) {
    closeable->close(true);
    return;
  }
  Reference<css::lang::XComponent> disposable(component, UNO_QUERY);
  if (disposable.is()) disposable->dispose();
}

// Why a load failed, from what the office asked for: a password, a repair, a filter for a
// file it does not know; else the file is no document it can read.
HRESULT RefusalResult(Refused refused) {
  switch (refused) {
    case Refused::Password:
      return FV_E_PASSWORD_PROTECTED;
    case Refused::Repair:
      return FV_E_DAMAGED_DOCUMENT;
    case Refused::Filter:
    case Refused::Nothing:
      break;
  }
  return FV_E_NOT_A_DOCUMENT;
}

}  // namespace

LocalOps::LocalOps(Reference<uno::XComponentContext> context) : context_(std::move(context)) {}

LocalOps::~LocalOps() {
  // The office's documents of these operations go with them (an office that is gone
  // already has nothing to close).
  for (auto& [id, entry] : documents_) {
    try {
      WritePageDataOf(entry);
      entry.pages.reset();
      entry.layout.reset();
      CloseComponent(entry.document);
    } catch (...) {
    }
  }
}

LocalOps::Entry& LocalOps::Find(int32_t document) {
  auto found = documents_.find(document);
  if (found == documents_.end()) throw CallFailure{RPC_E_DISCONNECTED, "no such document"};
  return found->second;
}

void LocalOps::WritePageDataOf(Entry& entry) {
  if (entry.pageData.empty() || !entry.pages) return;
  try {
    entry.pages->Settle();  // the files as they stay
    PageData data = entry.pages->Data();
    const OfficeIdentity office = IdentifyOffice(context_);
    data.officeName = office.name;
    data.officeVersion = office.version;
    WritePageData(entry.pageData, data);
  } catch (const css::lang::DisposedException&) {
    // The office is gone, and with it what it knew of the document.
  } catch (const uno::Exception&) {
  } catch (const CallFailure&) {
    // A file that cannot be written is missing: its reader sees that.
  } catch (const std::exception&) {
  }
}

LocalOps::Opened LocalOps::Open(const std::string& path, const std::string& pageData) {
  if (!pageData.empty()) {
    // A file of an earlier run must not pass for this one's, should this one write none.
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(pageData, ec))) fs::remove(pageData, ec);
  }
  // Built from the path's bytes, so that a name that is not UTF-8 names its file too.
  const rtl::OUString url = ToOUString(FileUrl(path));
  RefuseWhatIsNoDocument(context_, url, path);
  // Hidden and read only: no window, no lock file, nothing written back. Macros never run;
  // links are not updated; every question the office would ask is answered "no".
  uno::Sequence<PropertyValue> arguments(6);
  auto* a = arguments.getArray();
  a[0] = Property("Hidden", uno::Any(true));
  a[1] = Property("ReadOnly", uno::Any(true));
  a[2] = Property("MacroExecutionMode", uno::Any(css::document::MacroExecMode::NEVER_EXECUTE));
  a[3] = Property("UpdateDocMode", uno::Any(css::document::UpdateDocMode::NO_UPDATE));
  auto refused = std::make_shared<Refused>(Refused::Nothing);
  a[4] = Property("InteractionHandler", uno::Any(NewRefusingInteractionHandler(refused)));
  a[5] = Property("Silent", uno::Any(true));
  Reference<css::frame::XComponentLoader> loader(css::frame::Desktop::create(context_),
                                                 UNO_QUERY_THROW);
  Reference<css::lang::XComponent> component;
  try {
    component = loader->loadComponentFromURL(url, "_blank", 0, arguments);
  } catch (const css::lang::DisposedException&) {
    throw;
  } catch (const css::uno::Exception& e) {
    // What the office asked for tells why it gave up; its own words go with it.
    throw CallFailure{RefusalResult(*refused), path + ": " + ToUtf8(e.Message)};
  }
  if (!component.is())
    throw CallFailure{RefusalResult(*refused), "the office could not open " + path};
  Entry entry;
  entry.document.set(component, UNO_QUERY);
  Reference<css::frame::XModel> model(component, UNO_QUERY);
  if (!entry.document.is() || !model.is() || !model->getCurrentController().is()) {
    CloseComponent(component);
    throw CallFailure{FV_E_NOT_A_DOCUMENT, path + " is not a text document"};
  }
  entry.layout = std::make_unique<PageLayout>(entry.document, model->getCurrentController());
  entry.pages = std::make_unique<PageExport>(*entry.layout, path, !pageData.empty());
  entry.pageData = pageData;
  Opened opened;
  opened.pages = entry.layout->PageCount();  // the whole layout, within the time for loading
  opened.document = nextDocument_++;
  documents_.emplace(opened.document, std::move(entry));
  return opened;
}

SpanContent LocalOps::Copy(int32_t document, int32_t from, int32_t to) {
  return Find(document).pages->Prepare(from, to);
}

void LocalOps::Write(int32_t document, int32_t from, int32_t to, const std::string& path,
                     const std::optional<ExportedPages::Frame>& frame) {
  Find(document).pages->Write(from, to, path, frame);
}

void LocalOps::Close(int32_t document) {
  auto found = documents_.find(document);
  if (found == documents_.end()) return;
  // Gone from here whatever the office says: one it refused to close goes with the office.
  Entry entry = std::move(found->second);
  documents_.erase(found);
  WritePageDataOf(entry);
  entry.pages.reset();  // settles the links of its pages
  entry.layout.reset();
  CloseComponent(entry.document);
}

}  // namespace fv::office
