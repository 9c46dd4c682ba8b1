#include "app/format_run.hpp"

#include <cassert>
#include <cstdint>
#include <memory>
#include <string>

#include "app/startup.hpp"
#include "console/output_failure.hpp"
#include "formats/entry_result.hpp"
#include "numbers/entry_text.hpp"
#include "platform/byte_order_mark.hpp"

namespace pelm::app {
namespace {

// Standard input as a source of bytes for the field scan
// (numbers/field_scan.hpp), read a buffer at a time: memory stays the same
// however long the input. A byte-order mark at its start is skipped.
class StreamBytes {
 public:
  explicit StreamBytes(platform::ByteStreams& streams)
      : streams_(streams), buffer_(new std::uint8_t[kBufferSize]) {}

  int next() {
    if (next_ == end_ && !refill()) return -1;
    return *next_++;
  }
  // The byte that next() gave last is still in the buffer: a refill happens
  // only when every byte before it has been taken.
  void unread(int ch) {
    if (ch >= 0) --next_;
  }
  const std::uint8_t* at() const { return next_; }
  const std::uint8_t* end() const { return end_; }
  void skipTo(const std::uint8_t* point) { next_ = point; }

 private:
  bool refill() {
    const auto read = [this](std::uint8_t* into, std::size_t capacity) {
      return streams_.read(into, capacity);
    };
    const std::size_t count = started_
                                  ? read(buffer_.get(), kBufferSize)
                                  : platform::readStreamStart(buffer_.get(), kBufferSize, read);
    started_ = true;
    next_ = buffer_.get();
    end_ = next_ + count;
    return count > 0;
  }

  static constexpr std::size_t kBufferSize = 64 * 1024;
  platform::ByteStreams& streams_;
  std::unique_ptr<std::uint8_t[]> buffer_;
  const std::uint8_t* next_ = nullptr;
  const std::uint8_t* end_ = nullptr;
  bool started_ = false;
};

int outputFailed(platform::ByteStreams& streams) {
  std::string reason = streams.outputError();
  if (reason.empty()) reason = "write error";
  streams.writeError("pelm: cannot write the results: " + reason + "\n");
  return console::kOutputFailureStatus;
}

}  // namespace

int writeFormat(formats::FormatWriter& writer, platform::ByteStreams& streams) {
  std::string out;
  std::string diagnostics;
  // Whether bytes went to the streams since the last flush: an output with
  // nothing to take (closed, with no entries to write) is no failure.
  bool pending = false;
  const auto pass = [&] {
    if (out.empty()) return true;
    pending = true;
    const bool taken = streams.write(out.data(), out.size());
    out.clear();
    return taken;
  };
  const auto flush = [&] {
    const bool done = !pending || streams.flush();
    pending = false;
    return done;
  };
  writer.begin(out);
  if (!pass()) return outputFailed(streams);
  StreamBytes bytes(streams);
  numbers::EntryReader<StreamBytes> reader(bytes);
  numbers::Entry entry;
  std::uint64_t number = 0;
  // Each entry's text goes to the streams before the next entry is read,
  // so that a read that has to wait pushes it out first.
  while (reader.next(entry)) {
    writer.entry(formats::correctEntry(++number, entry), out, diagnostics);
    if (!pass()) return outputFailed(streams);
    if (!diagnostics.empty()) {
      // The results before the line come before it where both streams
      // share a terminal.
      if (!flush()) return outputFailed(streams);
      streams.writeError(diagnostics);
      diagnostics.clear();
    }
  }
  writer.end(out);
  if (!pass() || !flush()) return outputFailed(streams);
  // Input that ended in a failed read is not all the entries: what was read
  // is written, and the run does not pass for a success.
  if (const std::string reason = streams.inputError(); !reason.empty()) {
    streams.writeError("pelm: cannot read the entries: " + reason + "\n");
    return console::kInputFailureStatus;
  }
  return 0;
}

int runFormat(std::string_view name, platform::ByteStreams& streams) {
  const std::unique_ptr<formats::FormatWriter> writer = formats::makeFormatWriter(name);
  assert(writer != nullptr);
  // The correction's arithmetic, as the calculator does it.
  setExtendedPrecision();
  return writeFormat(*writer, streams);
}

}  // namespace pelm::app
