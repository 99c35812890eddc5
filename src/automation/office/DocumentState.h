// What the office server knows of the documents it opened or added, and of the application
// they belong to; shared by the automation objects that stand for them.
//
// A loaded document is the office's; an added document (a page document) lives here only:
// the frame table, the paste and the formatting are remembered, and its save asks the office
// to write the pasted pages of the loaded document as one HTML file.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "automation/office/OfficeSession.h"
#include "automation/office/TransferSlot.h"

namespace fv::office {

// A table added to a page document, and its formatting.
struct TableRef {
  // Line styles by the word processor's border index (-1 top, -2 left, -3 bottom, -4 right,
  // kept at [-index - 1]); -1: not set, a table's default line.
  int32_t borders[4] = {-1, -1, -1, -1};
  int32_t alignment = -1;  // 0 left, 1 centred, 2 right; -1: not set
};

struct DocumentState {
  // Loaded from a file (hidden, read only, with Writer's layout), or added empty.
  bool loaded = false;
  int32_t id = 0;  // a loaded document's number with the office's operations
  int32_t pageCount = 1;
  // The selection in positions (PagePositions.h); on an added document it may stand in the first
  // cell of a table.
  int32_t selectionStart = 0;
  int32_t selectionEnd = 0;
  std::shared_ptr<TableRef> selectionTable;
  std::vector<std::shared_ptr<TableRef>> addedTables;
  // An added document: what was pasted into it, and the table it was pasted into (none: the
  // main text).
  std::optional<CopiedSpan> pasted;
  std::shared_ptr<TableRef> pastedInto;
  bool closed = false;

  // The position of the end of the text.
  int32_t EndPosition() const;
};

struct AppState {
  std::shared_ptr<OfficeSession> session;
  // The documents of this application that are open, the newest last.
  std::vector<std::shared_ptr<DocumentState>> documents;
  bool quit = false;

  // The active document: the newest one still open.
  std::shared_ptr<DocumentState> Active() const;
  // S_OK while the application may be used; RPC_E_DISCONNECTED after Quit.
  HRESULT Usable() const;
  HRESULT Open(const std::string& path, std::shared_ptr<DocumentState>& document);
  HRESULT Add(std::shared_ptr<DocumentState>& document);
  HRESULT Close(const std::shared_ptr<DocumentState>& document);
  // Closes every document of this application (ignoring failures) and ends the session: a
  // started office ends, an attached one keeps running.
  void Quit();
};

// Checks an automation object's document before use.
HRESULT UsableDocument(const AppState& app, const DocumentState& document);

}  // namespace fv::office
