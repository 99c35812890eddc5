/*
 * Implements the worker's side of the command–worker pipe protocol, plus the frame helpers the
 * command uses to read it. RunWorker starts a Converter, reads input indices one line at a time
 * and sends a 'D' frame after each input. Its FrameSink and FrameListener turn output and library
 * messages into frames on the same result descriptor, so each input's frames arrive before its
 * 'D'. Failing to write a frame ends the worker, since no one reads it. On the command's side,
 * FrameReader cuts buffered bytes back into frames, and DecodeRecord reverses EncodeRecord.
 */
#include "worker.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "host.h"

namespace fvc {

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  // write may take only part of the bytes, so the loop goes on from where it stopped. A zero count
  // or any error other than EINTR returns false.
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

namespace {

// Output of the worker goes to the command, which prints it in input order.
class FrameSink : public Sink {
 public:
  explicit FrameSink(int fd) : fd_(fd) {}
  void Write(Stream stream, const std::string& text) override {
    // Without the command nobody reads the output: stop rather than convert for no one.
    if (!WriteFrame(fd_, stream == Stream::Out ? 'O' : 'E', text)) _exit(1);
  }

 private:
  int fd_;
};

// What the command needs to know of an input it may have to stop.
class FrameListener : public ConversionListener {
 public:
  explicit FrameListener(int fd) : fd_(fd) {}
  void Started() override { Send('S', ""); }
  void Recorded(const MessageRecord& record) override { Send('M', EncodeRecord(record)); }

 private:
  void Send(char kind, const std::string& payload) {
    if (!WriteFrame(fd_, kind, payload)) _exit(1);
  }
  int fd_;
};

// One line from the command: an input index, or nothing at the end of the pipe.
std::optional<std::size_t> ReadIndex(int fd) {
  std::string line;
  char c;
  for (;;) {
    const ssize_t n = read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    if (c == '\n') break;
    line += c;
  }
  char* end = nullptr;
  const unsigned long long index = std::strtoull(line.c_str(), &end, 10);
  if (line.empty() || *end != '\0') return std::nullopt;
  return static_cast<std::size_t>(index);
}

}  // namespace

bool WriteFrame(int fd, char kind, const std::string& payload) {
  // For example, kind 'O' and payload "hi" give "O2\nhi".
  return WriteAll(fd, kind + std::to_string(payload.size()) + "\n" + payload);
}

std::string EncodeRecord(const MessageRecord& record) {
  // For example, message 5, code 0, written, no page and path "/a b" give "5 0 1 - /a b".
  return std::to_string(record.message) + " " + std::to_string(record.code) + " " +
         (record.written ? "1" : "0") + " " + (record.page ? std::to_string(*record.page) : "-") +
         " " + record.path;
}

std::optional<MessageRecord> DecodeRecord(const std::string& payload) {
  MessageRecord record;
  unsigned long long message = 0, code = 0;
  int written = 0, pathAt = -1;
  char page[16] = "";
  // %n stores the offset just past the page token, and the path is everything after the one
  // following space, so spaces in the path survive. A payload ending at the page token is refused.
  if (std::sscanf(payload.c_str(), "%llu %llu %d %15s%n", &message, &code, &written, page,
                  &pathAt) < 4 ||
      pathAt < 0 || static_cast<std::size_t>(pathAt) >= payload.size()) {
    return std::nullopt;
  }
  record.message = static_cast<UINT>(message);
  record.code = static_cast<uint32_t>(code);
  record.written = written != 0;
  if (std::string(page) != "-") record.page = std::atoi(page);
  record.path = payload.substr(static_cast<std::size_t>(pathAt) + 1);  // after its space
  return record;
}

std::optional<Frame> FrameReader::Next() {
  // Once broken, the reader returns no more frames.
  if (broken_ || buffer_.empty()) return std::nullopt;
  const auto newline = buffer_.find('\n');
  if (newline == std::string::npos) {
    // Without a newline, more than 32 buffered bytes cannot be a header still arriving.
    broken_ = buffer_.size() > 32;  // a header is a letter and a length
    return std::nullopt;
  }
  char* end = nullptr;
  const unsigned long long length = std::strtoull(buffer_.c_str() + 1, &end, 10);
  // The length must be at least one digit and run up to the newline: "O1x\n" breaks the reader.
  if (end != buffer_.c_str() + newline || newline < 2) {
    broken_ = true;
    return std::nullopt;
  }
  // Waits until the whole payload is buffered. For example, "O2\nhiE" yields ('O', "hi") and
  // leaves "E".
  if (buffer_.size() - newline - 1 < length) return std::nullopt;
  Frame frame{buffer_[0], buffer_.substr(newline + 1, length)};
  buffer_.erase(0, newline + 1 + length);
  return frame;
}

int RunWorker(const Options& options, const std::string& libraryPath, int commandFd, int resultFd) {
  FrameSink sink(resultFd);
  FrameListener listener(resultFd);
  Report report(options, sink);
  Converter converter(options, report, listener,
                      "folivex-convert (process " + std::to_string(getppid()) + ")");
  std::string error;
  // If the library cannot start, the single 'F' frame tells the command why and no index is read.
  if (!converter.Start(libraryPath, error)) {
    WriteFrame(resultFd, 'F', error);
    return 1;
  }
  while (const auto index = ReadIndex(commandFd)) {
    // An index outside the inputs ends the worker with status 1.
    if (*index >= options.inputs.size()) return 1;
    const InputResult result = converter.Convert(*index);
    if (!WriteFrame(resultFd, 'D', std::to_string(static_cast<int>(result.outcome)))) return 1;
  }
  return 0;
}

}  // namespace fvc
