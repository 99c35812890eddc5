#include "automation/office/DocumentState.h"

#include <filesystem>

#include "automation/office/OfficeSettings.h"
#include "automation/office/PagePositions.h"

namespace fv::office {

using namespace automation;

int32_t DocumentState::EndPosition() const {
  return PositionOfBoundary(loaded ? pageCount : 1);
}

std::shared_ptr<DocumentState> AppState::Active() const {
  return documents.empty() ? nullptr : documents.back();
}

HRESULT AppState::Usable() const {
  return quit ? RPC_E_DISCONNECTED : S_OK;
}

HRESULT UsableDocument(const AppState& app, const DocumentState& document) {
  if (Failed(app.Usable())) return app.Usable();
  return document.closed ? RPC_E_DISCONNECTED : S_OK;
}

HRESULT AppState::Open(const std::string& path, std::shared_ptr<DocumentState>& document) {
  document.reset();
  if (Failed(Usable())) return Usable();
  std::error_code ec;
  const std::string absolute = std::filesystem::absolute(path, ec).string();
  if (path.empty() || ec || !std::filesystem::is_regular_file(absolute, ec)) {
    return DISP_E_EXCEPTION;  // no such file: the office is not asked
  }
  auto state = std::make_shared<DocumentState>();
  state->loaded = true;
  const std::string pageData = PageDataPath();
  const HRESULT hr = session->Call(session->Settings().loadTimeout, [&] {
    const auto opened = session->Ops().Open(absolute, pageData);
    state->id = opened.document;
    state->pageCount = opened.pages;
  });
  if (Failed(hr)) return hr;
  documents.push_back(state);
  document = std::move(state);
  return S_OK;
}

HRESULT AppState::Add(std::shared_ptr<DocumentState>& document) {
  document.reset();
  if (Failed(Usable())) return Usable();
  // A page document lives here only, but it is written by the office: none without one.
  if (HRESULT hr = session->Usable(); Failed(hr)) return hr;
  auto state = std::make_shared<DocumentState>();
  documents.push_back(state);
  document = std::move(state);
  return S_OK;
}

HRESULT AppState::Close(const std::shared_ptr<DocumentState>& document) {
  if (HRESULT hr = UsableDocument(*this, *document); Failed(hr)) return hr;
  const HRESULT hr =
      document->loaded ? session->Call([&] { session->Ops().Close(document->id); }) : S_OK;
  // Closed or not, it is no document of ours any more: a document the office refused to
  // close goes when the office does.
  document->closed = true;
  document->selectionTable.reset();
  document->addedTables.clear();
  document->pasted.reset();
  document->pastedInto.reset();
  std::erase(documents, document);
  return hr;
}

void AppState::Quit() {
  if (quit) return;
  // Closing a loaded document settles the links of the pages written from it. An office we
  // attached to keeps running with ours closed; one of our own is ended with the rest.
  while (!documents.empty()) {
    if (session && documents.back()->loaded) {
      Close(documents.back());
    } else {
      documents.back()->closed = true;
      documents.pop_back();
    }
  }
  quit = true;
  if (session) session->End();
}

}  // namespace fv::office
