/*
 * Sorts an input by uppercasing its absolute path and searching anywhere in it, folders included,
 * for ".DOC" and then ".PDF"; ".DOC" wins when both appear.
 */
#include "input_kind.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace fvc {

std::string AbsoluteInput(const std::string& input) {
  return std::filesystem::absolute(input).lexically_normal().string();
}

InputKind KindOfInput(const std::string& input) {
  std::string path = AbsoluteInput(input);
  std::transform(path.begin(), path.end(), path.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  // For example, "/data/x.docs/a.pdf" is Word, because its folder holds ".DOC".
  if (path.find(".DOC") != std::string::npos) return InputKind::Word;
  if (path.find(".PDF") != std::string::npos) return InputKind::Pdf;
  return InputKind::Linked;
}

}  // namespace fvc
