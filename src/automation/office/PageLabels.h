// The number a page style prints on a page: the layout's page number, which restarts where a
// paragraph sets a page number offset, written in the style's numbering. No office here.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace fv::office {

// The numberings of a page style, by the office's numbers for them (NumberingType).
enum class PageNumbering : int16_t {
  UpperLetters = 0,  // A .. Z, AA, AB ..
  LowerLetters = 1,
  UpperRoman = 2,
  LowerRoman = 3,
  Arabic = 4,
  None = 5,
  UpperLettersRepeated = 9,  // A .. Z, AA, BB ..
  LowerLettersRepeated = 10,
};

// The page number of each of `count` pages (page i at i - 1) as the layout counts them: the
// physical number, until a page in `restarts` (page -> the number it gets) starts a count of
// its own.
std::vector<int32_t> LayoutPageNumbers(int32_t count, const std::map<int32_t, int32_t>& restarts);

// `number` in the numbering `numbering` (the office's NumberingType); `physical` as text for a
// style that numbers no pages or numbers them in another way. A number below 1 has no letters
// nor roman form: it is written in digits.
std::string PageLabel(int16_t numbering, int32_t number, int32_t physical);

}  // namespace fv::office
