// The standard streams as plain bytes, for a run that shows no console: the
// machine-readable formats read their entries from standard input and write
// their text to standard output exactly as the bytes go, the same on every
// system (no line-end translation on Windows, no code page). Each backend
// defines the factory (platform/posix/byte_streams.cpp,
// platform/win32/win32_byte_streams.cpp).
//
//   auto streams = openStandardByteStreams();
//   streams->write("15,5,10\r\n", 9);      // held in a buffer
//   streams->read(buffer, sizeof buffer);  // nothing typed yet: the 9 bytes
//                                          // go out, then it waits
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace pelm::platform {

class ByteStreams {
 public:
  virtual ~ByteStreams() = default;
  // Up to `count` bytes of standard input into `bytes`; 0 at its end (a
  // read error ends it too, and inputError() then tells why). A read that
  // would have to wait first pushes
  // out what write() holds, so that whoever types the entries (or feeds
  // them through a pipe) sees each result before pelm waits for the next.
  // On a console, a line that begins with Ctrl+Z ends the input.
  virtual std::size_t read(void* bytes, std::size_t count) = 0;
  // Appends to standard output, which is buffered. False once the output
  // has refused a write: every later write and flush fails too.
  virtual bool write(const void* bytes, std::size_t count) = 0;
  // Pushes out what is buffered; false as for write.
  virtual bool flush() = 0;
  // Why the output failed, in the system's words, without a final full
  // stop ("No space left on device"); empty while nothing failed.
  virtual std::string outputError() = 0;
  // Why the input ended early, as outputError(): a read that failed
  // ("Input/output error"); empty at its true end.
  virtual std::string inputError() = 0;
  // Writes to standard error at once, unbuffered.
  virtual void writeError(std::string_view text) = 0;
};

// The process's standard input, output and error. Files named on the
// command line are made standard input first (input_files.hpp); a standard
// output that was closed when the process started fails from the first
// write.
std::unique_ptr<ByteStreams> openStandardByteStreams();

}  // namespace pelm::platform
