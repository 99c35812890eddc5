// Table cell names, kept apart from the office's objects so that they can be tested without
// an office.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace fv::office {

// A cell name of the word processor's tables: column letters, the row number from 1, and the
// rest that names a cell of a split cell (".1.2"), so that a table's cells can be told by row.
struct CellName {
  std::string column;
  int32_t row = 0;
  std::string rest;
};
std::optional<CellName> ParseCellName(const std::string& name);

}  // namespace fv::office
