// What a batch prints: each input's output in input order, however its workers' outputs
// interleave; the command's own lines at once; and, on a terminal, a progress line below.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "options.h"
#include "report.h"

namespace fvc {

class BatchOutput {
 public:
  // `converting` tells the inputs in the workers' hands, in the order the progress line
  // names them.
  BatchOutput(const Options& options, std::function<std::vector<std::size_t>()> converting);

  // Output of input `index`: printed now when every input before it is done, else held back
  // until they are.
  void Emit(std::size_t index, Stream stream, const std::string& text);
  // Input `index` is done: what was held back behind it is printed. False when it was done
  // already (and nothing changes).
  bool Finish(std::size_t index);
  bool Done(std::size_t index) const { return inputs_[index].done; }
  bool AllDone() const { return doneCount_ == inputs_.size(); }

  // The command's own text, printed at once.
  void Print(Stream stream, const std::string& text);
  // What a user should know even without -v: why the batch runs without an office of its own.
  void Warn(const std::string& text);
  // What -v tells.
  void Note(const std::string& text);

  void DrawProgress();
  void EraseProgress();
  // Whether a write to standard output or error failed: nobody reads what the run says.
  bool Broken() const { return broken_; }

 private:
  struct Input {
    std::vector<std::pair<Stream, std::string>> pending;  // held back until it is its turn
    bool done = false;
  };

  const Options& options_;
  const std::function<std::vector<std::size_t>()> converting_;
  std::vector<Input> inputs_;
  std::size_t head_ = 0;  // the first input whose output is not all printed
  std::size_t doneCount_ = 0;
  bool progress_ = false;
  bool progressShown_ = false;
  bool broken_ = false;
};

// The output of one input, as its report writes it, into the batch's output in its turn.
class InputOutput : public Sink {
 public:
  InputOutput(BatchOutput& output, std::size_t index) : output_(output), index_(index) {}
  void Write(Stream stream, const std::string& text) override {
    output_.Emit(index_, stream, text);
  }

 private:
  BatchOutput& output_;
  std::size_t index_;
};

}  // namespace fvc
