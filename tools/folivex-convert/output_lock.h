// Keeps two runs of the command from writing the same files at once: a run holds an advisory
// lock (flock) on a file of its own in the output folder, one per prefix, for as long as it
// writes into that folder with that prefix. The kernel lets go of the lock when its process
// ends, however it ends.
#pragma once

#include <string>

namespace fvc {

class OutputLock {
 public:
  enum class Status {
    Taken,
    Busy,    // another process holds it; `holder` says which, when it could tell
    Failed,  // the lock file cannot be made or locked; `holder` says why
  };

  OutputLock() = default;
  ~OutputLock() { Release(); }
  OutputLock(const OutputLock&) = delete;
  OutputLock& operator=(const OutputLock&) = delete;

  // Locks `prefix` in `folder` (which exists) for `owner`, a text that a run which finds it
  // busy is shown. With `wait`, waits for another holder to let go; without, returns Busy.
  Status Take(const std::string& folder, const std::string& prefix, const std::string& owner,
              bool wait, std::string& holder);
  // Removes the lock file and lets go of it; nothing when nothing is held.
  void Release();

 private:
  int fd_ = -1;
  std::string path_;
};

// The lock file's name for a prefix: ".folivex-<hash of the prefix>.lock", which no page file
// (PREFIX000001.htm) can have, whatever characters the prefix holds.
std::string LockFileName(const std::string& prefix);

}  // namespace fvc
