// System calls: read, write and poll on descriptors 0, 1 and 2 (through
// standard_streams); strerror for the reasons.
#include "platform/byte_streams.hpp"

#include "platform/posix/standard_descriptors.hpp"
#include "platform/posix/standard_streams.hpp"

namespace pelm::platform {
namespace {

// Forwards reads, writes and flushes to one StandardStreams object built on descriptors 0 and 1,
// and turns its two error numbers into text on request. Messages for standard error bypass that
// object.
class PosixByteStreams : public ByteStreams {
 public:
  explicit PosixByteStreams(bool outputClosed) : streams_(0, 1, outputClosed) {}

  std::size_t read(void* bytes, std::size_t count) override { return streams_.read(bytes, count); }
  bool write(const void* bytes, std::size_t count) override { return streams_.write(bytes, count); }
  bool flush() override { return streams_.flush(); }
  std::string outputError() override { return reason(streams_.error()); }
  std::string inputError() override { return reason(streams_.readError()); }
  void writeError(std::string_view text) override { writeStandardError(text.data(), text.size()); }

 private:
  static std::string reason(int error) {
    // Error number 0 means no failure and gives an empty string, so callers can test the text
    // itself.
    if (error == 0) return {};
    char text[256];
    const std::uint32_t length = formatErrno(static_cast<std::uint32_t>(error), text, sizeof text);
    // Built from the returned length, so the text needs no terminating zero.
    return std::string(text, length);
  }

  StandardStreams streams_;
};

}  // namespace

std::unique_ptr<ByteStreams> openStandardByteStreams() {
  // The claim runs before the constructor, so its result is known when streams_ is built.
  return std::make_unique<PosixByteStreams>(claimStandardDescriptors());
}

}  // namespace pelm::platform
