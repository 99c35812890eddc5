#include "automation/office/PageMarks.h"

#include <stdexcept>

#include "automation/office/Utf8.h"

namespace fv::office {
namespace {

std::string Encode(int32_t number, char32_t start, char32_t end, char32_t base) {
  std::string mark;
  AppendUtf8(mark, start);
  for (const char digit : std::to_string(number)) AppendUtf8(mark, MarkDigit(base, digit - '0'));
  AppendUtf8(mark, end);
  return mark;
}

}  // namespace

std::string EncodeMark(int32_t page, char32_t base) {
  // Pages count from 1; a mark for 0 or less could not be read back as a page.
  if (page < 1) throw std::invalid_argument("a page mark needs a page from 1");
  return Encode(page, MarkStart(base), MarkEnd(base), base);
}

std::string EncodeLabel(int32_t label, char32_t base) {
  if (label < 1) throw std::invalid_argument("a label's token needs a number from 1");
  return Encode(label, LabelStart(base), LabelEnd(base), base);
}

std::string EncodeRubyStart(int32_t ruby, char32_t base) {
  if (ruby < 1) throw std::invalid_argument("a phonetic guide's token needs a number from 1");
  return Encode(ruby, RubyStart(base), RubyStartEnd(base), base);
}

std::string EncodeRubyEnd(char32_t base) {
  std::string end;
  AppendUtf8(end, RubyEnd(base));
  return end;
}

}  // namespace fv::office
