/*
 * Keeps each input's output in input order. Emit prints at once for the head input and holds the
 * rest. Finish marks an input done and prints held text from the head forward until it reaches an
 * input still running. Print erases any progress line before writing, and it is redrawn below
 * after each printed piece.
 */
#include "batch_output.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include "worker.h"

namespace fvc {

BatchOutput::BatchOutput(const Options& options,
                         std::function<std::vector<std::size_t>()> converting)
    : options_(options), converting_(std::move(converting)), inputs_(options.inputs.size()) {
  // The progress line needs a terminal on standard error, no JSON and no quiet mode, and more than
  // one input.
  progress_ =
      isatty(2) && !options_.json && options_.verbosity != Verbosity::Quiet && inputs_.size() > 1;
}

void BatchOutput::Print(Stream stream, const std::string& text) {
  EraseProgress();
  // A failed write only marks the output broken, and Broken tells it later; the write is not
  // retried.
  if (!WriteAll(stream == Stream::Out ? 1 : 2, text)) broken_ = true;
}

void BatchOutput::Warn(const std::string& text) {
  if (!options_.json && options_.verbosity != Verbosity::Quiet) {
    Print(Stream::Err, "folivex-convert: " + text + "\n");
  }
}

void BatchOutput::Note(const std::string& text) {
  if (options_.verbosity == Verbosity::Verbose && !options_.json) {
    Print(Stream::Err, "folivex-convert: " + text + "\n");
  }
}

void BatchOutput::EraseProgress() {
  if (!progressShown_) return;
  // A carriage return and an erase to the end of the line remove the drawn line in place.
  WriteAll(2, "\r\033[K");
  progressShown_ = false;
}

void BatchOutput::DrawProgress() {
  if (!progress_ || doneCount_ == inputs_.size()) return;
  std::string line = "[" + std::to_string(doneCount_) + "/" + std::to_string(inputs_.size()) + "]";
  for (const std::size_t index : converting_()) line += " " + options_.inputs[index];
  winsize size{};
  // Falls back to 80 columns when the width cannot be read or is 4 or less, so width - 4 cannot
  // wrap. For example, a 100-character line at 80 columns is cut to 76 characters plus "...".
  const std::size_t width = ioctl(2, TIOCGWINSZ, &size) == 0 && size.ws_col > 4 ? size.ws_col : 80;
  if (line.size() >= width) line = line.substr(0, width - 4) + "...";
  EraseProgress();
  WriteAll(2, line);
  progressShown_ = true;
}

void BatchOutput::Emit(std::size_t index, Stream stream, const std::string& text) {
  if (index == head_) {
    Print(stream, text);
    DrawProgress();
  } else {
    inputs_[index].pending.emplace_back(stream, text);
  }
}

bool BatchOutput::Finish(std::size_t index) {
  // A second Finish for the same input must not count it twice in doneCount_.
  if (inputs_[index].done) return false;
  inputs_[index].done = true;
  ++doneCount_;
  // The head moves only past inputs that are done. If input 0 runs and input 1 finishes, nothing
  // prints. When input 0 finishes, the text held for 1 prints and the head moves to 2.
  while (head_ < inputs_.size()) {
    for (const auto& [stream, text] : inputs_[head_].pending) Print(stream, text);
    inputs_[head_].pending.clear();
    if (!inputs_[head_].done) break;
    ++head_;
  }
  DrawProgress();
  return true;
}

}  // namespace fvc
