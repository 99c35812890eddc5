// A stand-in for the library, for the command's tests of what no real conversion does on
// demand: a host process that dies in the middle of a file, a file that never ends, a
// conversion that waits until the test lets it go, any sequence of messages and results.
//
// The source is the script: words separated by white space, done in order.
//   page       write the next page's file (prefix, start number and range as set) and
//              announce it
//   lost       announce the next page's file without writing it
//   picture    write a picture for the next page, named as the export names its pictures
//              ("000001_html_1.png"), which that page shows
//   finished   WM_CONVERT_NOTIFY 1;  nothing: WM_CONVERT_NOTIFY -1
//   error:N    WM_CONVERT_ERROR N
//   return:N   FV_LoadFile returns N (without one it returns 1)
//   hang       sleep for five minutes
//   kill       end the process with SIGKILL
//   hold:PATH  write the pid of the command (the worker's parent) into PATH, then wait
//              until PATH is removed
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "folivex.h"

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

HWND g_window = nullptr;
std::string g_folder;
std::string g_prefix;
int g_startNumber = 1;

// The file of `page`, named as the library names it.
std::string PagePath(int page) {
  char number[32];
  std::snprintf(number, sizeof number, "%06d", g_startNumber + page - 1);
  return g_folder + "/" + g_prefix + number + ".htm";
}

void Hold(const std::string& path) {
  std::ofstream(path) << getppid();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  while (std::filesystem::exists(path) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

FAKE_EXPORT void FV_Initialization(HWND window) {
  g_window = window;
}
FAKE_EXPORT int FV_Set_SavePath(const char* path) {
  g_folder = path ? path : "";
  std::error_code failed;
  std::filesystem::create_directories(g_folder, failed);
  return failed ? 0 : 1;
}
FAKE_EXPORT void FV_Set_FirstChar(const char* prefix) {
  g_prefix = prefix ? prefix : "";
}
FAKE_EXPORT void FV_Set_StartPageNumber(int number) {
  g_startNumber = number;
}
FAKE_EXPORT void FV_Set_Progress_Style(int, int, int, int) {}

FAKE_EXPORT int FV_LoadFile(const char* fileName, TConvertRange* range) {
  std::ifstream source(fileName ? fileName : "");
  const int lowest = range ? std::min(range->FromPage, range->ToPage) : 0;
  int page = std::max(lowest, 1);
  int result = 1;
  int pictures = 0;
  std::string shown;  // the pictures the next page shows
  std::string step;
  while (source >> step) {
    const std::string argument = step.substr(step.find(':') + 1);
    if (step == "page" || step == "lost") {
      const std::string path = PagePath(page++);
      if (step == "page") std::ofstream(path) << fileName << shown;
      shown.clear();
      SendMessageA(g_window, WM_CONVERT_NOTIFY, 0, reinterpret_cast<LPARAM>(path.c_str()));
    } else if (step == "picture") {
      const std::string next = PagePath(page);
      const std::string name = std::filesystem::path(next).stem().string() + "_html_" +
                               std::to_string(++pictures) + ".png";
      std::ofstream(g_folder + "/" + name) << "picture " << pictures;
      shown += " <img src=\"" + name + "\">";
    } else if (step == "finished") {
      SendMessageA(g_window, WM_CONVERT_NOTIFY, 1, 1);
    } else if (step == "nothing") {
      SendMessageA(g_window, WM_CONVERT_NOTIFY, 0xFFFFFFFFu, 0);
    } else if (step.rfind("error:", 0) == 0) {
      SendMessageA(g_window, WM_CONVERT_ERROR, std::strtoul(argument.c_str(), nullptr, 10), 0);
    } else if (step.rfind("failed:", 0) == 0) {
      // A failed call reported without a box, its text's spaces written as '_'.
      std::string text = argument;
      std::replace(text.begin(), text.end(), '_', ' ');
      fvw_ReportFailure(text.c_str());
    } else if (step.rfind("return:", 0) == 0) {
      result = std::atoi(argument.c_str());
    } else if (step == "hang") {
      sleep(300);
    } else if (step == "kill") {
      raise(SIGKILL);  // killed outright: a sanitizer would turn a fault into an exit of its own
    } else if (step.rfind("hold:", 0) == 0) {
      Hold(argument);
    } else {
      std::fprintf(stderr, "fake library: unknown step '%s'\n", step.c_str());
      return 0;
    }
  }
  return result;
}
