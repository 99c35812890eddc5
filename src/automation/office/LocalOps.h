// The operations of OfficeOps.h done with the office's objects directly: inside the office
// (by its agent), or over the pipe from the server where the agent cannot be loaded.
#pragma once

#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "automation/office/OfficeOps.h"
#include "automation/office/PageExport.h"
#include "automation/office/PageLayout.h"

namespace fv::office {

// Everything throws as UNO calls do, or CallFailure.
class LocalOps : public OfficeOps {
 public:
  explicit LocalOps(css::uno::Reference<css::uno::XComponentContext> context);
  ~LocalOps() override;

  Opened Open(const std::string& path, const std::string& pageData) override;
  SpanContent Copy(int32_t document, int32_t from, int32_t to) override;
  void Write(int32_t document, int32_t from, int32_t to, const std::string& path,
             const std::optional<ExportedPages::Frame>& frame) override;
  void Close(int32_t document) override;

 private:
  struct Entry {
    css::uno::Reference<css::text::XTextDocument> document;
    std::unique_ptr<PageLayout> layout;
    std::unique_ptr<PageExport> pages;  // made with the layout; goes before it
    std::string pageData;               // where its page data file goes; empty: nowhere
  };
  Entry& Find(int32_t document);
  // Writes the document's page data file, where one was asked for, with what is known.
  void WritePageDataOf(Entry& entry);

  css::uno::Reference<css::uno::XComponentContext> context_;
  std::map<int32_t, Entry> documents_;
  int32_t nextDocument_ = 1;
};

}  // namespace fv::office
