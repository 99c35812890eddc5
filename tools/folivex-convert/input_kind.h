// Which way an input goes to the library. The library picks its engine by the path it is
// handed: ".DOC" anywhere in it goes the Word way, ".PDF" is accepted and writes nothing, and
// anything else is left alone. The command converts everything but a PDF: what the word
// processor cannot read, it refuses with a reason of its own.
#pragma once

#include <string>

namespace fvc {

enum class InputKind {
  Word,    // its path holds ".doc": handed to the library as it is
  Pdf,     // its path holds ".pdf" and not ".doc": accepted, nothing written
  Linked,  // anything else: handed to the library through a link whose path holds ".doc"
};

// The path the library is handed for `input` (or the link's target): absolute, so that the
// folders count as they do for the library.
std::string AbsoluteInput(const std::string& input);

// The kind of `input`, a path as given, by its absolute form.
InputKind KindOfInput(const std::string& input);

}  // namespace fvc
