// The buffered standard streams over ordinary files: what goes in comes out
// whole and in order, whether a write fits the buffer (copied in place) or
// not (written through).
#include "platform/posix/standard_streams.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace pelm::platform {
namespace {

// An unnamed temporary file, read back from its start.
class TempFile {
 public:
  TempFile() : file_(std::tmpfile()) {}
  ~TempFile() {
    if (file_ != nullptr) std::fclose(file_);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  int fd() const { return fileno(file_); }
  std::string contents() const {
    std::string bytes;
    char buffer[4096];
    ssize_t n = 0;
    off_t at = 0;
    while ((n = pread(fd(), buffer, sizeof buffer, at)) > 0) {
      bytes.append(buffer, static_cast<std::size_t>(n));
      at += n;
    }
    return bytes;
  }
  void fill(const std::string& bytes) const {
    ASSERT_EQ(pwrite(fd(), bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
  }

 private:
  std::FILE* file_;
};

TEST(StandardStreams, SmallAndLargeWritesComeOutWholeAndInOrder) {
  TempFile in;
  TempFile out;
  ASSERT_GE(out.fd(), 0);
  std::string expected;
  {
    StandardStreams streams(in.fd(), out.fd());
    // Results of a few bytes each, past the 64 KiB buffer several times,
    // with a write larger than the whole buffer and one that just fills it.
    for (int i = 0; i < 30000; ++i) {
      const std::string piece = i % 3 == 0 ? "\r\n" : std::to_string(i) + " ";
      ASSERT_TRUE(streams.write(piece.data(), piece.size()));
      expected += piece;
      if (i == 12345) {
        const std::string big(200000, 'x');
        ASSERT_TRUE(streams.write(big.data(), big.size()));
        expected += big;
      }
      if (i == 23456) {
        ASSERT_TRUE(streams.flush());
        const std::string full(64 * 1024, 'y');
        ASSERT_TRUE(streams.write(full.data(), full.size()));
        expected += full;
      }
    }
    ASSERT_TRUE(streams.write("", 0));
    EXPECT_LT(out.contents().size(), expected.size());  // the last piece waits for the flush
  }
  EXPECT_EQ(out.contents(), expected);
}

TEST(StandardStreams, ReadsHandOutWhatTheInputHasAndThenTheEnd) {
  TempFile in;
  TempFile out;
  std::string input;
  for (int i = 0; i < 100000; ++i) input += static_cast<char>('a' + i % 26);
  in.fill(input);
  StandardStreams streams(in.fd(), out.fd());
  std::string got;
  for (std::size_t step = 0;; ++step) {
    char buffer[5000];
    const std::size_t wanted = step % 2 == 0 ? 1 : sizeof buffer;
    const std::size_t n = streams.read(buffer, wanted);
    ASSERT_LE(n, wanted);
    if (n == 0) break;
    got.append(buffer, n);
  }
  EXPECT_EQ(got, input);
  char byte = 0;
  EXPECT_EQ(streams.read(&byte, 1), 0u);
}

}  // namespace
}  // namespace pelm::platform
