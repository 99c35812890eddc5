/*
 * Turns the host's calls into conversions. LoadFile checks the file and picks an engine with
 * EngineFor. For Word it runs a TDOCFolivex built with the controller's settings and progress
 * window, and reports to HostWindow by window messages. The controller owns the progress window
 * for its whole life but holds an engine only for one file, releasing it when the file ends or
 * fails. SourceType remembers the engine last made and steers every later choice.
 */
#include "controller/UnitFolivex.h"

#include <exception>

#include "word/HostNotifications.h"
#include "environment/Unitregistry.h"
#include "platform/clipboard.h"
#include "platform/files.h"
#include "platform/text.h"
#include "progress/UnitProgress.h"
#include "word/UnitWord.h"

namespace fv::controller {

// Set by LibraryAttach when the library loads and deleted by LibraryDetach.
TFolivex* Folivex = nullptr;

using progress::frmProgress;

namespace {

// The path is upper-cased first, so `extension` must be given in upper case; it matches anywhere
// in the path, so 'report.docx' counts as .DOC.
bool PathContains(const std::string& path, const char* extension) {
  return platform::UpperCase(path).find(extension) != std::string::npos;
}

}  // namespace

// Word is tested first, so 'a.pdf.doc' goes to Word; once SourceType is Word, every file goes
// there whatever its path.
SourceKind TFolivex::EngineFor(const std::string& fileName) const {
  if (PathContains(fileName, ".DOC") || SourceType == SourceKind::Word) return SourceKind::Word;
  if (PathContains(fileName, ".PDF") || SourceType == SourceKind::Pdf) return SourceKind::Pdf;
  return SourceKind::NoFileYet;
}

TFolivex::TFolivex() {
  frmProgress = new progress::TfrmProgress();
}

TFolivex::~TFolivex() {
  // Engines are released first because the Word engine was built holding frmProgress.
  ReleaseEngines();
  delete frmProgress;
  frmProgress = nullptr;
}

void TFolivex::SetFileName(const char* fileName) {
  // A null name becomes empty, which FileExists then rejects.
  FileName = fileName ? fileName : "";
}
void TFolivex::SetSavePath(const char* path) {
  SavePath = path ? path : "";
}
void TFolivex::SetFirstChar(const char* prefix) {
  FirstChar = prefix ? prefix : "";
}

void TFolivex::SetProgressStyle(int formColor, int gaugeBackColor, int gaugeForeColor,
                                int labelColor) {
  if (frmProgress) {
    frmProgress->SetProgressStyle(formColor, gaugeBackColor, gaugeForeColor, labelColor);
  }
}

void TFolivex::Notify(uint32_t message, uintptr_t wParam, intptr_t lParam) const {
  platform::SendWindowMessage(HostWindow, message, wParam, lParam);
}

void TFolivex::CreateEngine(SourceKind sourceType) {
  // SourceType is set before the checks, so a refused environment still leaves Word as the choice
  // for later files.
  SourceType = sourceType;
  if (sourceType == SourceKind::Word) {
    environment::TCheckEnvironment environment;
    if (!environment.CheckInstalled()) {
      Notify(WM_CONVERT_ERROR, kErrorNotInstalled, 0);
      return;
    }
    // Refused only when neither version check returns its own number.
    if (environment.CheckVersion9() != 9 && environment.CheckVersion10() != 10) {
      Notify(WM_CONVERT_ERROR, kErrorVersion, 0);
      return;
    }
    DocEngine = std::make_unique<word::TDOCFolivex>(HostWindow, frmProgress);
    DocEngine->SetSavePath(SavePath.c_str());
    DocEngine->SetFirstChar(FirstChar);
    DocEngine->SetHostWindow(HostWindow);
    DocEngine->SetStartPageNumber(StartPageNumber);
  }
  if (SourceType == SourceKind::Pdf) PdfEngine = std::make_unique<TPDFFolivex>();
}

int TFolivex::LoadFile(const char* fileName, TConvertRange* range) {
  // Not re-entrant: a call from a message handler during a conversion is refused.
  if (converting_ || !range) return 0;
  SetFileName(fileName);
  if (!platform::FileExists(FileName)) return 0;

  const SourceKind engine = EngineFor(FileName);
  if (engine == SourceKind::Word) {
    // Cleared on both the normal and the exception path, so one failed conversion does not block
    // later calls.
    converting_ = true;
    int result = 0;
    try {
      result = ConvertWordFile(range);
    } catch (...) {
      // The file is abandoned: whatever was due has been sent.
      AbandonFile();
      result = 0;
    }
    converting_ = false;
    return result;
  }
  if (engine == SourceKind::Pdf) {
    // A PDF file only gets its engine here; nothing is converted.
    CreateEngine(SourceKind::Pdf);
    return 1;
  }
  // A file of neither kind releases any held engine and still counts as handled.
  ReleaseEngines();
  return 1;
}

int TFolivex::ConvertWordFile(TConvertRange* range) {
  CreateEngine(SourceKind::Word);
  if (!DocEngine) return 0;  // the environment check failed and has said so
  // A document that does not open sends no message and still returns 1.
  if (DocEngine->OpenDocument(FileName.c_str()) == 1) {
    if (DocEngine->ConvertDocument(range) == 0) {
      Notify(WM_CONVERT_NOTIFY, kNotifyNothingConverted, 0);
      ReleaseEngines();
      return 0;
    }
    Notify(WM_CONVERT_NOTIFY, kNotifyFinished, 1);
  }
  ReleaseEngines();
  return 1;
}

void TFolivex::ReleaseEngines() {
  DocEngine.reset();
  PdfEngine.reset();
}

void TFolivex::AbandonFile() {
  // Release at once: the word processor must not keep running with the documents open.
  try {
    // The reset sits inside a try, so a failing release still lets the window hide and the
    // clipboard clear.
    DocEngine.reset();
  } catch (...) {
  }
  if (frmProgress) frmProgress->Hide();
  platform::ClearClipboard();
}

}  // namespace fv::controller
