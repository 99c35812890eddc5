/*
 * Splits a table cell name such as "AB3.1.2" into column "AB", row 3 and rest ".1.2"; a name
 * without letters or digits, with row 0, with a row of 100000000 or more, or with anything after
 * the digits that does not begin with '.' gives nothing.
 */
#include "automation/office/CellNames.h"

namespace fv::office {

std::optional<CellName> ParseCellName(const std::string& name) {
  CellName cell;
  size_t i = 0;
  while (i < name.size() &&
         ((name[i] >= 'A' && name[i] <= 'Z') || (name[i] >= 'a' && name[i] <= 'z'))) {
    cell.column.push_back(name[i]);
    ++i;
  }
  const size_t digits = i;
  int64_t row = 0;
  // The bound stops the loop once the row reaches 100000000, so the row cannot overflow; such a
  // row is then refused below.
  while (i < name.size() && name[i] >= '0' && name[i] <= '9' && row < 100000000) {
    row = row * 10 + (name[i] - '0');
    ++i;
  }
  if (cell.column.empty() || i == digits || row <= 0 || row >= 100000000) return std::nullopt;
  if (i < name.size() && name[i] != '.') return std::nullopt;
  cell.row = static_cast<int32_t>(row);
  cell.rest = name.substr(i);
  return cell;
}

}  // namespace fv::office
