// The standard input and output handles as byte streams, for when they are
// not consoles (pelm.exe < entries.txt > results.txt, or pipes).
//
// Output to the standard output handle is collected in a 64 KiB buffer when
// that handle is not a console, and written out when the buffer fills, on
// flush(), before a read of standard input would have to wait (so a program
// feeding pelm through a pipe sees each result before pelm waits for the
// next entry) and on destruction. Input from the standard input handle is
// read in 64 KiB pieces. Any other handle is written and read straight
// through.
//
// flush() may run on a console control thread while the program's thread
// writes; the output buffer is guarded by one lock. Reads happen on the
// program's thread only.
//
//   StandardStreams s(inPipe, outPipe);
//   s.write(outPipe, "11 3.7 \r\n", 9, &n);   // held in the buffer
//   s.read(inPipe, buf, 1, &n);               // the pipe is empty: the 9
//                                             // bytes go out, then it waits
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/platform.hpp"

namespace pelm::platform::win32 {

class StandardStreams {
 public:
  // The process's standard input and output handles.
  StandardStreams();
  // Given handles (tests use pipes); 0 for none.
  StandardStreams(Handle input, Handle output);
  ~StandardStreams();
  StandardStreams(const StandardStreams&) = delete;
  StandardStreams& operator=(const StandardStreams&) = delete;

  // WriteFile's contract; buffered when `handle` is the output handle and
  // that is not a console. Once a write to the output has been refused,
  // every later write and flush fails too, leaving the refused write's
  // error as the last error.
  Bool write(Handle handle, const void* bytes, std::uint32_t count, std::uint32_t* written);
  // ReadFile's contract, except that the end of a pipe (its writer closed)
  // reads as success with 0 bytes, like the end of a file.
  Bool read(Handle handle, void* bytes, std::uint32_t count, std::uint32_t* read);
  // Pushes out what is buffered for `handle` (any other handle: nothing to
  // do, success). FALSE once writing to the output has failed.
  Bool flush(Handle handle);
  // The same for the output handle, whatever it is.
  void flushOutput();
  // Why output failed: the system error of the refused WriteFile (the last
  // error that every later write and flush leaves); 0 while none failed.
  std::uint32_t error() const { return outError_; }

 private:
  bool flushLocked();
  Bool failedOutput() const;
  bool inputWouldWait() const;

  static constexpr std::size_t kBufferSize = 64 * 1024;
  Handle input_ = 0;
  Handle output_ = 0;
  bool outputBuffered_ = false;
  std::uint32_t inputType_ = 0;  // GetFileType of the input handle

  std::mutex outputMutex_;
  std::unique_ptr<unsigned char[]> out_;
  std::size_t outCount_ = 0;
  bool outFailed_ = false;
  std::uint32_t outError_ = 0;  // why output failed: the refused WriteFile's error

  std::unique_ptr<unsigned char[]> in_;
  std::size_t inStart_ = 0;
  std::size_t inEnd_ = 0;
};

// The system's text for an error code (FormatMessageA from the system's
// table) in `buffer`, without its line end and final full stop: at most
// size - 1 bytes and a zero byte; returns the length. "error N" for a code
// the system has no text for.
//   formatSystemMessage(ERROR_DISK_FULL, buf, 128) -> "There is not enough space on the disk"
std::uint32_t formatSystemMessage(std::uint32_t error, char* buffer, std::uint32_t size);

}  // namespace pelm::platform::win32
