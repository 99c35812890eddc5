// The host proper: loads the library at run time as a host loads a DLL, owns the window
// that receives its messages, hands it one input at a time and tells the report what
// happens as it happens.
#pragma once

#include <string>

#include "folivex.h"
#include "input_kind.h"
#include "input_links.h"
#include "options.h"
#include "output_lock.h"
#include "report.h"

namespace fvc {

// Where the library is: FOLIVEX_LIBRARY when set, else beside the program (the build tree's
// or the installed layout), else the system's search path. Empty, with `error` set, when a
// named file does not exist.
std::string LocateLibrary(std::string& error);

// The input at `index` with its output folder (made absolute) and prefix expanded.
InputPlan PlanInput(const Options& options, std::size_t index);

// The six exports of one loaded copy of the library.
class Library {
 public:
  Library() = default;
  ~Library() { Unload(); }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  bool Load(const std::string& path, std::string& error);
  void Unload();

  void (*Initialization)(HWND) = nullptr;
  int (*SetSavePath)(const char*) = nullptr;
  void (*SetFirstChar)(const char*) = nullptr;
  void (*SetStartPageNumber)(int) = nullptr;
  void (*SetProgressStyle)(int, int, int, int) = nullptr;
  int (*LoadFile)(const char*, TConvertRange*) = nullptr;

 private:
  void* handle_ = nullptr;
};

// Hears how an input goes as it happens, for the command, which may have to stop it: when
// its folder is free and the conversion starts, and every message.
class ConversionListener {
 public:
  virtual ~ConversionListener() = default;
  virtual void Started() = 0;
  virtual void Recorded(const MessageRecord& record) = 0;
};

// Converts inputs one after the other in this process.
class Converter {
 public:
  // `owner` names this run to another that finds the same output taken (its process).
  Converter(const Options& options, Report& report, ConversionListener& listener, std::string owner)
      : options_(options), report_(report), listener_(listener), owner_(std::move(owner)) {}
  ~Converter();
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Loads the library and creates the host window.
  bool Start(const std::string& libraryPath, std::string& error);
  // Converts the input at `index` of the options' inputs, reporting as it goes.
  InputResult Convert(std::size_t index);

 private:
  static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static int AnswerCheck(const char* text, const char* caption, UINT flags, void* context);
  static void TellFailure(const char* text, void* context);
  // Keeps the word processor's reason of a failed call for the input's result.
  void NoteFailedCall(const std::string& text);
  void OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  bool PrepareLibrary(InputKind kind, std::string& error);
  // Takes the input's folder and prefix from other runs, waiting for them unless the options
  // say not to. The folder is made when missing.
  bool LockOutput(const InputPlan& plan, OutputLock& lock, std::string& error);
  // Why the library's conversion did not succeed, from what it told.
  std::string WhyNotConverted(const InputResult& result) const;
  std::optional<int32_t> PageOfFile(const std::string& path) const;

  const Options& options_;
  Report& report_;
  ConversionListener& listener_;
  const std::string owner_;
  std::string libraryPath_;
  Library library_;
  HWND window_ = nullptr;
  bool tookWord_ = false;  // an input went the Word way in the loaded copy of the library
  InputLinks links_;       // for the inputs not named like Word documents

  // The input being converted, while FV_LoadFile runs.
  const InputPlan* plan_ = nullptr;
  InputResult* result_ = nullptr;
  bool finished_ = false;
  bool messaged_ = false;
  bool failedBeforeFinish_ = false;  // an error came before the conversion finished
  std::string failedCall_;  // the reason of the input's last failed call, from its check box
};

}  // namespace fvc
