// The work the office server gives the office, in the office's own terms: loaded documents by
// number, their pages as HTML files cut from one export. It runs either inside the office
// (OfficeAgent.cpp, one call over the pipe for each operation) or here, over the pipe call by
// call (LocalOps.h on a connection), where the agent cannot be loaded.
#pragma once

#include <com/sun/star/uno/XComponentContext.hpp>

#include <memory>
#include <optional>
#include <string>

#include "automation/office/ExportedPages.h"
#include "automation/office/PageExport.h"

namespace fv::office {

class OfficeOps {
 public:
  virtual ~OfficeOps() = default;

  struct Opened {
    int32_t document = 0;
    int32_t pages = 0;
  };
  // Loads the file hidden and read only (refusing every question) and lays it out. With a
  // `pageData` path, the headings of its pages get anchors, and the page data file
  // (PageDataFile.h) is written there when the document is closed; a file that stands there
  // already goes at once.
  virtual Opened Open(const std::string& path, const std::string& pageData) = 0;
  // Readies the pages between two boundaries of a loaded document to be written, and tells
  // what they hold.
  virtual SpanContent Copy(int32_t document, int32_t from, int32_t to) = 0;
  // Writes the HTML file of the pages between two boundaries of a loaded document (see
  // PageExport::Write).
  virtual void Write(int32_t document, int32_t from, int32_t to, const std::string& path,
                     const std::optional<ExportedPages::Frame>& frame) = 0;
  // Settles the links of its pages, writes its page data file where one was asked for, and
  // closes it.
  virtual void Close(int32_t document) = 0;
};

// The operations for the office behind `context`: its agent when it can be loaded there
// (unless FOLIVEX_OFFICE_AGENT is 0), else LocalOps over the pipe. Talks to the office.
std::unique_ptr<OfficeOps> ConnectOps(
    const css::uno::Reference<css::uno::XComponentContext>& context);

}  // namespace fv::office
