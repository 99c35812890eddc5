// What the office's HTML export leaves out or writes its own way, put back into it: list
// labels, phonetic guides and drawings' texts, for which tokens (PageMarks.h) were put into
// the document before the export, and the texts of the objects that the export draws as
// pictures under their own names; and the anchors of headings, whose places tokens tell.
#pragma once

#include <libxml/tree.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace fv::office {

// A list label as the office lays it out ("1.1.2", "a)", "(iv)", "Article 3", a bullet).
struct ListLabel {
  std::string text;
  // The export writes the paragraph's number itself, as text glued to the paragraph's start
  // (the chapter numbering): that text gives way to the label.
  bool replacesExportedNumber = false;
};

// What was put into the document for its export, or read off it, that the export does not
// say itself.
struct AddedTexts {
  std::vector<ListLabel> labels;          // label i has token i + 1 (ListLabels.h)
  std::vector<std::string> drawingTexts;  // drawing i has token kDrawingTokens + i
  std::vector<std::string> rubies;        // phonetic guide i has token i + 1 (RubyTokens.h)
  int32_t headings = 0;                   // heading i has token i + 1 (HeadingTokens.h)
  // Pictures of other objects (frames, graphics, embedded objects) by their names: their
  // text for the `alt`, or empty to keep what the export wrote (ObjectTexts.h).
  std::unordered_map<std::string, std::string> objectTexts;
};

// Puts `added` into the export's `body`, whose marks are of the alphabet `markBase` (0: none):
// a list label's token becomes `<span class="folivex-label">` with the label and a space after
// it, in an item that shows no number of the browser's (a number the export glued there
// goes); a phonetic guide's tokens make its run a <ruby> with the guide's <rt>; a drawing's
// token gives its text as `alt` to the picture beside it, and an object's picture gets its
// text by its name; a heading's token gives its element an anchor (HeadingAnchors.h). The
// tokens go; the marks stay where they are. Returns the anchor of each heading (heading i at
// i), empty for one whose token the export does not hold.
std::vector<std::string> PutAddedTexts(xmlNode* body, char32_t markBase, const AddedTexts& added);

}  // namespace fv::office
