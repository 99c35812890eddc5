#include "automation/office/MarkPages.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/util/XSearchable.hpp>
#include <rtl/character.hxx>
#include <rtl/ustrbuf.hxx>

#include <vector>

#include "automation/office/CallFailure.h"
#include "automation/office/PageMarks.h"
#include "automation/office/UnoConnection.h"

namespace fv::office {

using css::beans::XPropertySet;
using css::text::XText;
using css::text::XTextRange;
using css::text::XTextTable;
using uno::Reference;
using uno::UNO_QUERY;
using uno::UNO_QUERY_THROW;

namespace {

rtl::OUString Mark(int32_t page, char32_t base) {
  return ToOUString(EncodeMark(page, base));
}

// Puts a mark at a place. Marks of later pages already there (a page that begins where the
// layout puts nothing, such as a blank page, shares its place with the next) stay after it, so
// that the marks at one place ascend.
void InsertAt(const Reference<XTextRange>& place, const rtl::OUString& mark, char32_t base) {
  const Reference<XText> text = place->getText();
  auto at = text->createTextCursorByRange(place->getStart());
  for (int marks = 0; marks < 1024; ++marks) {
    auto probe = text->createTextCursorByRange(at->getStart());
    if (!probe->goLeft(1, true)) break;
    rtl::OUString before = probe->getString();
    if (before.getLength() == 1 && rtl::isLowSurrogate(before[0]) && probe->goLeft(1, true)) {
      before = probe->getString();
    }
    sal_Int32 i = 0;
    if (before.isEmpty() || !InMarkAlphabet(before.iterateCodePoints(&i), base)) break;
    at->gotoRange(probe->getStart(), false);
  }
  text->insertString(Reference<XTextRange>(at, UNO_QUERY_THROW), mark, false);
}

// The paragraphs and tables of a cell's own text, in order.
struct CellParts {
  std::vector<Reference<XTextRange>> paragraphs;
  std::vector<Reference<XTextTable>> tables;
};

CellParts PartsOf(const Reference<XText>& cell) {
  CellParts parts;
  auto elements =
      Reference<css::container::XEnumerationAccess>(cell, UNO_QUERY_THROW)->createEnumeration();
  while (elements->hasMoreElements()) {
    Reference<uno::XInterface> element(elements->nextElement(), UNO_QUERY);
    Reference<css::lang::XServiceInfo> info(element, UNO_QUERY);
    if (info.is() && info->supportsService("com.sun.star.text.TextTable")) {
      parts.tables.emplace_back(element, UNO_QUERY_THROW);
    } else if (Reference<XTextRange> paragraph(element, UNO_QUERY); paragraph.is()) {
      parts.paragraphs.push_back(paragraph);
    }
  }
  return parts;
}

class Marker {
 public:
  Marker(PageLayout& layout, const rtl::OUString& mark, char32_t base)
      : layout_(layout), mark_(mark), base_(base) {}

  void Row(const Reference<XTextTable>& table, int32_t row) {
    const auto& rows = layout_.Rows(table, TableName(table));
    if (row < 0 || row >= static_cast<int32_t>(rows.size())) return;
    for (const auto& name : rows[row]) {
      InsertAt(
          Reference<XText>(table->getCellByName(ToOUString(name)), UNO_QUERY_THROW)->getStart(),
          mark_, base_);
    }
  }

  void Cells(const Reference<XTextTable>& table, const std::vector<CellSplit>& cells) {
    for (const auto& split : cells) {
      Cell(Reference<XText>(table->getCellByName(ToOUString(split.cell)), UNO_QUERY_THROW), split);
    }
  }

 private:
  void Cell(const Reference<XText>& cell, const CellSplit& split) {
    switch (split.where) {
      case CellSplit::Where::Before:
        return;
      case CellSplit::Where::After:
        InsertAt(cell->getStart(), mark_, base_);
        return;
      case CellSplit::Where::At: {
        const auto parts = PartsOf(cell);
        if (split.paragraph < 0 ||
            split.paragraph >= static_cast<int32_t>(parts.paragraphs.size())) {
          InsertAt(cell->getEnd(), mark_, base_);
          return;
        }
        const auto& paragraph = parts.paragraphs[split.paragraph];
        if (split.offset < 0) {
          InsertAt(paragraph->getEnd(), mark_, base_);
          return;
        }
        auto at = cell->createTextCursorByRange(paragraph->getStart());
        at->goRight(static_cast<sal_Int16>(std::min(split.offset, 32767)), false);
        InsertAt(Reference<XTextRange>(at, UNO_QUERY_THROW), mark_, base_);
        return;
      }
      case CellSplit::Where::InTable: {
        const auto parts = PartsOf(cell);
        if (split.table < 0 || split.table >= static_cast<int32_t>(parts.tables.size())) return;
        const auto& nested = parts.tables[split.table];
        if (split.splitRow) {
          Cells(nested, split.cells);
        } else {
          Row(nested, split.row);
        }
        return;
      }
    }
  }

  PageLayout& layout_;
  const rtl::OUString& mark_;
  char32_t base_;
};

}  // namespace

char32_t FreeMarkAlphabet(const Reference<css::text::XTextDocument>& document) {
  Reference<css::util::XSearchable> searchable(document, UNO_QUERY_THROW);
  for (char32_t base : kMarkAlphabets) {
    auto descriptor = searchable->createSearchDescriptor();
    Reference<XPropertySet>(descriptor, UNO_QUERY_THROW)
        ->setPropertyValue("SearchRegularExpression", uno::Any(true));
    // Any character of the alphabet's block, from its start to its last digit.
    rtl::OUStringBuffer pattern("[");
    pattern.appendUtf32(static_cast<sal_uInt32>(MarkStart(base)));
    pattern.append("-");
    pattern.appendUtf32(static_cast<sal_uInt32>(MarkDigit(base, 9)));
    pattern.append("]");
    descriptor->setSearchString(pattern.makeStringAndClear());
    if (!searchable->findFirst(descriptor).is()) return base;
  }
  throw CallFailure{automation::E_FAIL, "the document holds the characters that mark pages"};
}

void MarkPageStarts(PageLayout& layout, char32_t markBase) {
  const Reference<css::text::XTextDocument>& document = layout.Document();
  Reference<XPropertySet> settings(document, UNO_QUERY_THROW);
  bool recording = false;
  settings->getPropertyValue("RecordChanges") >>= recording;
  if (recording) settings->setPropertyValue("RecordChanges", uno::Any(false));
  // No view is repainted while the marks go in.
  Reference<css::frame::XModel> model(document, UNO_QUERY_THROW);
  model->lockControllers();
  struct Unlock {
    Reference<css::frame::XModel> model;
    ~Unlock() {
      try {
        model->unlockControllers();
      } catch (const uno::Exception&) {
      }
    }
  } unlock{model};
  for (int32_t b = layout.PageCount() - 1; b >= 1; --b) {
    const Boundary& boundary = layout.At(b);
    const rtl::OUString mark = Mark(b + 1, markBase);
    switch (boundary.kind) {
      case Boundary::Kind::Body:
      case Boundary::Kind::Elsewhere:
        if (boundary.body.is()) InsertAt(boundary.body, mark, markBase);
        break;
      case Boundary::Kind::Table: {
        Marker marker(layout, mark, markBase);
        if (boundary.splitRow) {
          marker.Cells(boundary.table, boundary.cells);
        } else {
          marker.Row(boundary.table, boundary.row);
        }
        break;
      }
      case Boundary::Kind::End:
        break;
    }
  }
}

}  // namespace fv::office

namespace fv::office {

bool PageHoldsText(const Reference<css::text::XTextDocument>& document, int32_t page,
                   int32_t pageCount, char32_t markBase) {
  Reference<css::util::XSearchable> searchable(document, UNO_QUERY_THROW);
  auto find = [&](int32_t p) -> Reference<XTextRange> {
    auto descriptor = searchable->createSearchDescriptor();
    descriptor->setSearchString(Mark(p, markBase));
    return Reference<XTextRange>(searchable->findFirst(descriptor), UNO_QUERY);
  };
  const Reference<XText> body = document->getText();
  const bool marked = markBase != 0 && pageCount > 1;
  Reference<XTextRange> start = marked && page > 1 ? find(page) : body->getStart();
  Reference<XTextRange> end = marked && page < pageCount ? find(page + 1) : body->getEnd();
  if (!start.is() || !end.is() || start->getText() != end->getText()) return true;
  try {
    auto span = start->getText()->createTextCursorByRange(start->getEnd());
    span->gotoRange(end->getStart(), true);
    const rtl::OUString text = span->getString();
    for (sal_Int32 i = 0; i < text.getLength();) {
      const char32_t c = text.iterateCodePoints(&i);
      if (c > U' ' && c != 0xA0 && !(markBase && InMarkAlphabet(c, markBase))) return true;
    }
    return false;
  } catch (const css::lang::DisposedException&) {
    throw;
  } catch (const css::uno::RuntimeException&) {
    return true;  // a span the text cannot select (across cells) holds a table's text
  }
}

}  // namespace fv::office
