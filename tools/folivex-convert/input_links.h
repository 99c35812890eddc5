// Hands the library an input that it would not take for a Word document by its path: through
// a link in a folder "<n>.doc" of a run folder of this process's own (run_folder.h), named
// like the input so that the office titles its pages with the input's own name. The run
// folder is private to the user, so no one else can plant a link or a folder in it.
#pragma once

#include <string>

namespace fvc {

class InputLinks {
 public:
  InputLinks() = default;
  ~InputLinks();  // removes the run folder with whatever is left in it
  InputLinks(const InputLinks&) = delete;
  InputLinks& operator=(const InputLinks&) = delete;

  // A new link to `absoluteInput`, made with the run folder on first use: its path, or empty
  // with `error` saying why.
  std::string Make(const std::string& absoluteInput, std::string& error);
  // Removes a link that Make made, and its folder.
  void Remove(const std::string& link);

 private:
  std::string runFolder_;
  unsigned made_ = 0;
};

}  // namespace fvc
