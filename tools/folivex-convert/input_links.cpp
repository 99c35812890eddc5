/*
 * Makes and removes links to inputs. The run folder is made on the first Make; each link sits in a
 * numbered folder of its own ending in ".doc", Remove deletes that folder, and the destructor
 * deletes the whole run folder.
 */
#include "input_links.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "run_folder.h"

namespace fvc {

namespace fs = std::filesystem;

InputLinks::~InputLinks() {
  if (runFolder_.empty()) return;
  std::error_code ignored;
  fs::remove_all(runFolder_, ignored);  // links are removed, never followed
}

std::string InputLinks::Make(const std::string& absoluteInput, std::string& error) {
  if (runFolder_.empty()) {
    runFolder_ = MakeRunFolder(error);
    if (runFolder_.empty()) {
      error = "no private folder for its link: " + error;
      return "";
    }
  }
  // made_ only counts up, so the folders are 1.doc, 2.doc and so on, and no number repeats within
  // one InputLinks.
  const std::string folder = runFolder_ + "/" + std::to_string(++made_) + ".doc";
  const std::string link = folder + "/" + fs::path(absoluteInput).filename().string();
  // mkdir and symlink make new entries or fail: neither goes through one that is there.
  if (mkdir(folder.c_str(), 0700) != 0) {
    error = "cannot make a folder for its link in " + runFolder_ + ": " + std::strerror(errno);
    return "";
  }
  if (symlink(absoluteInput.c_str(), link.c_str()) != 0) {
    error = "cannot link to it from " + folder + ": " + std::strerror(errno);
    // The empty folder is removed so that a failed link leaves nothing behind.
    rmdir(folder.c_str());
    return "";
  }
  return link;
}

void InputLinks::Remove(const std::string& link) {
  std::error_code ignored;
  // Deletes the whole "<n>.doc" folder that holds the link.
  fs::remove_all(fs::path(link).parent_path(), ignored);
}

}  // namespace fvc
