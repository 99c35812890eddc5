// A page file's body made safe to draw inside another document (the browsable index page):
// what the document holds is untrusted, so nothing of it may run, submit or fetch from
// outside the page's folder. Read from the HTML alone, without an office.
#pragma once

#include <string>
#include <string_view>

namespace fv::pagedata {

struct DrawableBody {
  std::string styles;  // the CSS of the file's <style> elements, without @import or external url()
  std::string lang;    // the body's lang and dir attributes
  std::string dir;
  // The body's content as HTML without scripts, frames, objects, forms and their controls,
  // base/meta/link elements, event attributes, script or data addresses, and resources
  // (src, background, srcset, poster) that lie outside the folder.
  std::string body;
};

// Throws std::runtime_error when the bytes are not HTML the parser can read.
DrawableBody ReadDrawableBody(std::string_view html);

}  // namespace fv::pagedata
