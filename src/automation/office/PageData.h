// What the page data file (PageDataFile.h) says of the office and of a document's layout,
// read from the office. Talks to the office: callers run it inside OfficeSession::Call.
#pragma once

#include <com/sun/star/uno/XComponentContext.hpp>

#include <string>
#include <vector>

#include "automation/office/PageDataFile.h"
#include "automation/office/PageLayout.h"

namespace fv::office {

// The office's product name and version ("LibreOffice", "7.4.7.2") from its configuration;
// empty where it does not say.
struct OfficeIdentity {
  std::string name;
  std::string version;
};
OfficeIdentity IdentifyOffice(const uno::Reference<uno::XComponentContext>& context);

// Every page of the layout: the number its page style prints there (PageLabels.h), and
// whether its first paragraph began on the page before. Each page's start is found as the
// marks find it (PageLayout::At): a document marked for its pages has them all already.
std::vector<PageData::Page> LaidOutPages(PageLayout& layout);

}  // namespace fv::office
