// Text written into HTML as text: in an element or in a quoted attribute value.
#pragma once

#include <string>
#include <string_view>

namespace fv::pagedata {

// `text` with &, <, > and " written as their character references.
std::string HtmlEscaped(std::string_view text);

}  // namespace fv::pagedata
