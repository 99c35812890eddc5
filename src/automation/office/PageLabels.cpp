#include "automation/office/PageLabels.h"

#include <cctype>

namespace fv::office {

namespace {

std::string Roman(int32_t n, bool upper) {
  static const struct {
    int32_t value;
    const char* text;
  } kDigits[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"},
                 {90, "xc"},  {50, "l"},   {40, "xl"}, {10, "x"},   {9, "ix"},
                 {5, "v"},    {4, "iv"},   {1, "i"}};
  std::string out;
  for (const auto& digit : kDigits) {
    for (; n >= digit.value; n -= digit.value) out += digit.text;
  }
  if (upper) {
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

// 1 -> a, 26 -> z, 27 -> aa, 28 -> ab (as a spreadsheet names its columns).
std::string Letters(int32_t n, char a) {
  std::string out;
  for (int32_t rest = n; rest > 0; rest = (rest - 1) / 26) {
    out.insert(out.begin(), static_cast<char>(a + (rest - 1) % 26));
  }
  return out;
}

// 1 -> a, 26 -> z, 27 -> aa, 28 -> bb: the letter repeated once more each round.
std::string RepeatedLetters(int32_t n, char a) {
  const int32_t rounds = (n - 1) / 26 + 1;
  // A page number is at most a few thousand; the cap keeps an absurd one from filling memory.
  return std::string(static_cast<size_t>(rounds > 1000 ? 1000 : rounds),
                     static_cast<char>(a + (n - 1) % 26));
}

}  // namespace

std::vector<int32_t> LayoutPageNumbers(int32_t count, const std::map<int32_t, int32_t>& restarts) {
  std::vector<int32_t> numbers;
  int32_t from = 1;  // the page the count started on, and its number
  int32_t number = 1;
  for (int32_t page = 1; page <= count; ++page) {
    if (const auto restart = restarts.find(page); restart != restarts.end()) {
      from = page;
      number = restart->second;
    }
    numbers.push_back(number + (page - from));
  }
  return numbers;
}

std::string PageLabel(int16_t numbering, int32_t number, int32_t physical) {
  const bool counted = number >= 1;
  switch (static_cast<PageNumbering>(numbering)) {
    case PageNumbering::Arabic:
      return std::to_string(number);
    case PageNumbering::UpperRoman:
    case PageNumbering::LowerRoman:
      if (!counted) return std::to_string(number);
      return Roman(number, static_cast<PageNumbering>(numbering) == PageNumbering::UpperRoman);
    case PageNumbering::UpperLetters:
      return counted ? Letters(number, 'A') : std::to_string(number);
    case PageNumbering::LowerLetters:
      return counted ? Letters(number, 'a') : std::to_string(number);
    case PageNumbering::UpperLettersRepeated:
      return counted ? RepeatedLetters(number, 'A') : std::to_string(number);
    case PageNumbering::LowerLettersRepeated:
      return counted ? RepeatedLetters(number, 'a') : std::to_string(number);
    case PageNumbering::None:
      break;
  }
  return std::to_string(physical);
}

}  // namespace fv::office
