// Platform calls used: GetStdHandle, GetConsoleMode, GetLastError, WriteFile
// (to the standard error handle); ReadFile and WriteFile on the standard
// input and output handles through win32_streams; FormatMessageA for the
// reasons.
#include "platform/byte_streams.hpp"
#include "platform/win32/win32_convert.hpp"
#include "platform/win32/win32_streams.hpp"

namespace pelm::platform {
namespace {

// Ctrl+Z typed at the start of a console line. ReadFile itself gives 0
// bytes for such a line with processed input (the console's default);
// where the byte comes through, it ends the input all the same.
constexpr unsigned char kConsoleEndOfInput = 0x1A;

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode);
}

class Win32ByteStreams : public ByteStreams {
 public:
  Win32ByteStreams()
      : input_(win32::fromHandle(::GetStdHandle(STD_INPUT_HANDLE))),
        output_(win32::fromHandle(::GetStdHandle(STD_OUTPUT_HANDLE))),
        inputIsConsole_(isConsole(::GetStdHandle(STD_INPUT_HANDLE))),
        streams_(input_, output_) {}

  // A console gives a line per read: the whole of what it gave is taken at
  // once, so the first byte of a read is the first of a line.
  std::size_t read(void* bytes, std::size_t count) override {
    if (ended_ || count == 0) return 0;
    const DWORD wanted = count < kMostPerCall ? static_cast<DWORD>(count) : kMostPerCall;
    std::uint32_t n = 0;
    const bool read = streams_.read(input_, bytes, wanted, &n) != kFalse;
    // The end of a pipe is no failure: the stream reports it as the end.
    if (!read) inputError_ = ::GetLastError();
    if (!read || n == 0 ||
        (inputIsConsole_ && *static_cast<const unsigned char*>(bytes) == kConsoleEndOfInput)) {
      ended_ = true;
      return 0;
    }
    return n;
  }
  bool write(const void* bytes, std::size_t count) override {
    if (error_ != 0) return false;
    const auto* p = static_cast<const unsigned char*>(bytes);
    while (count > 0) {
      const DWORD piece = count < kMostPerCall ? static_cast<DWORD>(count) : kMostPerCall;
      std::uint32_t written = 0;
      if (!streams_.write(output_, p, piece, &written)) return failed();
      p += piece;
      count -= piece;
    }
    return true;
  }
  bool flush() override { return error_ == 0 && (streams_.flush(output_) || failed()); }
  std::string outputError() override { return reason(error_); }
  std::string inputError() override { return reason(inputError_); }
  void writeError(std::string_view text) override {
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), text.data(), static_cast<DWORD>(text.size()),
                &written, nullptr);
  }

 private:
  static std::string reason(DWORD error) {
    if (error == 0) return {};
    char text[256];
    const std::uint32_t length = win32::formatSystemMessage(error, text, sizeof text);
    return std::string(text, length);
  }

  // Output ends at the first refusal. The buffered stream keeps the error
  // of the write it refused; a console, written straight through, leaves it
  // as the last error; with no output handle at all there is none.
  bool failed() {
    error_ = streams_.error();
    if (error_ == 0) error_ = ::GetLastError();
    if (error_ == 0) error_ = ERROR_INVALID_HANDLE;
    return false;
  }

  static constexpr DWORD kMostPerCall = 1 << 30;
  Handle input_;
  Handle output_;
  bool inputIsConsole_;
  bool ended_ = false;
  DWORD error_ = 0;
  DWORD inputError_ = 0;
  win32::StandardStreams streams_;
};

}  // namespace

std::unique_ptr<ByteStreams> openStandardByteStreams() {
  return std::make_unique<Win32ByteStreams>();
}

}  // namespace pelm::platform
