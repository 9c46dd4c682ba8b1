// The buffered standard streams over ordinary files: what goes in comes out
// whole and in order, whether a write fits the buffer (copied in place) or
// not (written through).
#include "platform/posix/standard_streams.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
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

TEST(StandardStreams, AClosedOutputRefusesTheFirstWrite) {
  TempFile in;
  TempFile out;
  StandardStreams streams(in.fd(), out.fd(), true);
  EXPECT_FALSE(streams.write("x", 1));
  EXPECT_FALSE(streams.flush());
  EXPECT_EQ(streams.error(), EBADF);
  EXPECT_EQ(out.contents(), "");
}

// A pipe whose reader has gone, with SIGPIPE ignored as a shell's trap ''
// leaves it: the flush fails with EPIPE, and so does every write after it,
// even one that would fit the buffer.
TEST(StandardStreams, ABrokenPipeFailsTheFlushAndEveryLaterWrite) {
  struct sigaction ignore {};
  struct sigaction previous {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(sigaction(SIGPIPE, &ignore, &previous), 0);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  TempFile in;
  {
    StandardStreams streams(in.fd(), fds[1]);
    EXPECT_EQ(streams.error(), 0);
    EXPECT_TRUE(streams.write("11 3.7 \r\n", 9));
    EXPECT_FALSE(streams.flush());
    EXPECT_EQ(streams.error(), EPIPE);
    EXPECT_FALSE(streams.write("x", 1));
    EXPECT_FALSE(streams.flush());
  }
  close(fds[1]);
  sigaction(SIGPIPE, &previous, nullptr);
}

TEST(StandardStreams, ErrnoTextsAreTheSystemsWithoutALineEnd) {
  char buffer[64];
  EXPECT_EQ(formatErrno(EPIPE, buffer, sizeof buffer), std::strlen(std::strerror(EPIPE)));
  EXPECT_STREQ(buffer, std::strerror(EPIPE));
  char small[5];
  EXPECT_EQ(formatErrno(EPIPE, small, sizeof small), 4u);
  EXPECT_EQ(std::string(small), std::string(std::strerror(EPIPE)).substr(0, 4));
}

}  // namespace
}  // namespace pelm::platform
