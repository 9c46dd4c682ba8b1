// Platform calls used: GetStdHandle, SetStdHandle, GetFileAttributesA,
// CreatePipe, ReadFile, WriteFile, CloseHandle, GetLastError; the C
// run-time's _open and _get_osfhandle (for its error texts) and strerror.
#include <fcntl.h>
#include <io.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/byte_order_mark.hpp"
#include "platform/input_files.hpp"
#include "platform/win32/win32_convert.hpp"

namespace pelm::platform {
namespace {

std::atomic<bool> readFailed{false};

struct OpenInput {
  std::string path;
  HANDLE handle = nullptr;
};

// An open handle for the path ("-": standard input as it is), or the
// reason there is none, in the run-time's words ("No such file or
// directory"), as on other systems.
bool openInput(const std::string& path, OpenInput& input, std::string& reason) {
  input.path = path;
  if (path == "-") {
    input.handle = ::GetStdHandle(STD_INPUT_HANDLE);
    if (input.handle == nullptr || input.handle == INVALID_HANDLE_VALUE) {
      reason = std::strerror(EBADF);
      return false;
    }
    return true;
  }
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    reason = "Is a directory";
    return false;
  }
  // The descriptor stays open for the whole run: its handle is the input.
  const int fd = ::_open(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  input.handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  return true;
}

bool writeAll(HANDLE pipe, const char* bytes, DWORD count) {
  while (count > 0) {
    DWORD n = 0;
    if (!::WriteFile(pipe, bytes, count, &n, nullptr) || n == 0) return false;
    bytes += n;
    count -= n;
  }
  return true;
}

// Up to `capacity` bytes of the input; 0 at its end, or when the read failed,
// which is reported.
std::size_t readInput(const OpenInput& input, std::uint8_t* into, std::size_t capacity) {
  DWORD n = 0;
  if (!::ReadFile(input.handle, into, static_cast<DWORD>(capacity), &n, nullptr)) {
    const DWORD error = ::GetLastError();
    if (error != ERROR_BROKEN_PIPE && error != ERROR_HANDLE_EOF) {
      std::fprintf(stderr, "pelm: cannot read '%s': error %lu\n", input.path.c_str(),
                   static_cast<unsigned long>(error));
      readFailed = true;
    }
    return 0;
  }
  return n;
}

// Copies each input in turn into the pipe, then closes it: the reader sees
// one stream and its end. A byte-order mark at the start of a file is
// skipped here once bytes have gone into the pipe; the one at the pipe's
// start is the reader's to skip, as at the start of any standard input.
// Stops early when the reader has gone.
void feed(std::vector<OpenInput> inputs, HANDLE pipeWrite) {
  std::vector<std::uint8_t> buffer(64 * 1024);
  bool readerGone = false;
  bool wrote = false;
  for (const OpenInput& input : inputs) {
    const auto read = [&input](std::uint8_t* into, std::size_t capacity) {
      return readInput(input, into, capacity);
    };
    bool first = true;
    while (!readerGone) {
      const std::size_t n = first && wrote ? readStreamStart(buffer.data(), buffer.size(), read)
                                           : read(buffer.data(), buffer.size());
      first = false;
      if (n == 0) break;
      readerGone =
          !writeAll(pipeWrite, reinterpret_cast<const char*>(buffer.data()), static_cast<DWORD>(n));
      wrote = true;
    }
  }
  ::CloseHandle(pipeWrite);
}

}  // namespace

std::vector<InputFileFailure> redirectInputToFiles(const std::vector<std::string>& paths) {
  std::vector<InputFileFailure> failures;
  std::vector<OpenInput> inputs;
  for (const std::string& path : paths) {
    OpenInput input;
    std::string reason;
    if (openInput(path, input, reason)) {
      inputs.push_back(std::move(input));
    } else {
      failures.push_back({path, reason});
    }
  }
  if (inputs.size() == 1) {
    // One input: standard input itself, exactly as `pelm < FILE`.
    ::SetStdHandle(STD_INPUT_HANDLE, inputs[0].handle);
  } else if (inputs.size() > 1) {
    HANDLE pipeRead = nullptr;
    HANDLE pipeWrite = nullptr;
    if (::CreatePipe(&pipeRead, &pipeWrite, nullptr, 64 * 1024)) {
      std::thread(feed, std::move(inputs), pipeWrite).detach();
      ::SetStdHandle(STD_INPUT_HANDLE, pipeRead);
    } else {
      for (const OpenInput& input : inputs) failures.push_back({input.path, "no pipe"});
    }
  }
  return failures;
}

bool inputFileReadFailed() { return readFailed; }

}  // namespace pelm::platform
