// What a page's text counts: its characters and its words.
#pragma once

#include <cstdint>
#include <string_view>

namespace fv::pagedata {

// Code points that are not white space.
int64_t CountCharacters(std::string_view text);

// Runs of what is not white space; each CJK ideograph and each kana is a word of its own.
int64_t CountWords(std::string_view text);

}  // namespace fv::pagedata
