// The Windows standard streams on real pipes and files (run under wine or on
// Windows). Handles come from the C run-time's descriptors, so the test
// needs no system header of its own.
#include "platform/win32/win32_streams.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace pelm::platform::win32 {
namespace {

// The descriptor keeps ownership of the handle: closing the descriptor closes the handle too, so a
// handle taken here must not be used after that.
Handle handleOf(int fd) { return static_cast<Handle>(_get_osfhandle(fd)); }

class Win32Streams : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep test processes running side by side from sharing a
    // file.
    name_ = "win32_streams_" + std::to_string(_getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".tmp";
    // Binary mode stops the run-time from translating line ends, so the byte counts and "\r\n"
    // comparisons hold.
    outFd_ = _open(name_.c_str(), _O_CREAT | _O_TRUNC | _O_RDWR | _O_BINARY, _S_IREAD | _S_IWRITE);
    ASSERT_GE(outFd_, 0);
  }
  // The descriptor is closed before the removal because Windows does not delete a file that is
  // still open this way.
  void TearDown() override {
    closeFd(outFd_);
    closeFd(pipe_[0]);
    closeFd(pipe_[1]);
    std::remove(name_.c_str());
  }
  // Takes the descriptor by reference and marks it closed, so a test can close a pipe end early
  // and TearDown can call this again without closing an unrelated, reused descriptor.
  static void closeFd(int& fd) {
    if (fd >= 0) _close(fd);
    fd = -1;
  }

  Handle output() const { return handleOf(outFd_); }
  // Reads through a separate stream opened by name, so it sees only bytes that have reached the
  // file and leaves the position of outFd_ alone.
  std::string written() const {
    std::ifstream file(name_, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }
  void openPipe() { ASSERT_EQ(_pipe(pipe_, 4096, _O_BINARY), 0); }
  void feedPipe(const std::string& bytes) {
    ASSERT_EQ(_write(pipe_[1], bytes.data(), static_cast<unsigned>(bytes.size())),
              static_cast<int>(bytes.size()));
  }
  Handle pipeReadEnd() const { return handleOf(pipe_[0]); }

  std::string name_;
  int outFd_ = -1;
  int pipe_[2] = {-1, -1};
};

TEST_F(Win32Streams, RedirectedOutputWaitsForFlush) {
  StandardStreams streams(0, output());
  std::uint32_t n = 0;
  // The count reports all 9 bytes as accepted although the file is still empty.
  EXPECT_EQ(streams.write(output(), "11 3.7 \r\n", 9, &n), kTrue);
  EXPECT_EQ(n, 9u);
  EXPECT_EQ(written(), "");
  EXPECT_EQ(streams.flush(output()), kTrue);
  EXPECT_EQ(written(), "11 3.7 \r\n");
}

TEST_F(Win32Streams, DestructionFlushes) {
  {
    StandardStreams streams(0, output());
    streams.write(output(), "0.19 0.05 ", 10, nullptr);
  }
  // Read after the inner scope has destroyed the streams, while outFd_ is still open for the final
  // write.
  EXPECT_EQ(written(), "0.19 0.05 ");
}

TEST_F(Win32Streams, OutputLargerThanTheBufferArrivesWholeAndInOrder) {
  std::string bytes;
  // The pattern repeats every 23 bytes, which does not divide 7000, so a dropped or swapped full
  // piece would show up as a mismatch.
  for (int i = 0; i < 200000; ++i) bytes.push_back(static_cast<char>('a' + i % 23));
  StandardStreams streams(0, output());
  for (std::size_t at = 0; at < bytes.size(); at += 7000) {
    const std::size_t piece = std::min<std::size_t>(7000, bytes.size() - at);
    ASSERT_EQ(
        streams.write(output(), bytes.data() + at, static_cast<std::uint32_t>(piece), nullptr),
        kTrue);
  }
  const std::string early = written();
  EXPECT_LT(early.size(), bytes.size());
  // Whatever has gone out before the flush must be an unbroken start of the input; how much that
  // is stays open.
  EXPECT_EQ(early, bytes.substr(0, early.size()));
  streams.flush(output());
  EXPECT_EQ(written(), bytes);
}

TEST_F(Win32Streams, AnotherHandleIsWrittenStraightThrough) {
  // Neither standard handle is output(), so the write has no buffer to wait in and shows up
  // without a flush.
  StandardStreams streams(0, 0);
  std::uint32_t n = 0;
  EXPECT_EQ(streams.write(output(), "abc", 3, &n), kTrue);
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(written(), "abc");
}

TEST_F(Win32Streams, ReadingAvailablePipeInputKeepsOutputBuffered) {
  openPipe();
  feedPipe("7 8\n");
  StandardStreams streams(pipeReadEnd(), output());
  streams.write(output(), "x", 1, nullptr);
  char buffer[16] = {};
  std::uint32_t n = 0;
  EXPECT_EQ(streams.read(pipeReadEnd(), buffer, sizeof buffer, &n), kTrue);
  EXPECT_EQ(std::string(buffer, n), "7 8\n");
  EXPECT_EQ(written(), "");

  // The writer has gone: the end of the pipe reads as 0 bytes, and the
  // output goes out first.
  closeFd(pipe_[1]);
  EXPECT_EQ(streams.read(pipeReadEnd(), buffer, sizeof buffer, &n), kTrue);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(written(), "x");
}

// The reader blocks on an empty pipe; the feeder answers only once it has
// seen the result line, as a program driving pelm through pipes would.
TEST_F(Win32Streams, OutputGoesOutBeforeAReadWaitsForInput) {
  openPipe();
  StandardStreams streams(pipeReadEnd(), output());
  streams.write(output(), "11 3.7 \r\n", 9, nullptr);
  std::string got;
  // The read blocks until input arrives, so it needs its own thread while this one watches the
  // file. Only the reader touches got until join, after which it can be compared.
  std::thread reader([&] {
    char buffer[16] = {};
    std::uint32_t n = 0;
    streams.read(pipeReadEnd(), buffer, sizeof buffer, &n);
    got.assign(buffer, n);
  });
  // The deadline turns a missing flush into a failed comparison instead of an endless wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (written().empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  const std::string seen = written();
  feedPipe("4 1 1\n");  // lets the reader go even when the flush never came
  reader.join();
  EXPECT_EQ(seen, "11 3.7 \r\n");
  EXPECT_EQ(got, "4 1 1\n");
}

TEST_F(Win32Streams, ReadingAFileKeepsOutputBuffered) {
  const std::string inputName = name_ + ".in";
  {
    std::ofstream input(inputName, std::ios::binary);
    input << "15 5 10\r\n";
  }
  int inFd = _open(inputName.c_str(), _O_RDONLY | _O_BINARY);
  ASSERT_GE(inFd, 0);
  {
    // The scope ends the streams before inFd is closed, so they never outlive their input handle.
    StandardStreams streams(handleOf(inFd), output());
    streams.write(output(), "x", 1, nullptr);
    // Four bytes are fewer than the 9 in the file, so several reads are needed. The loop also
    // takes in the final read of 0 bytes, and even that leaves the output buffered, unlike the end
    // of a pipe.
    char buffer[4] = {};
    std::string got;
    std::uint32_t n = 0;
    do {
      ASSERT_EQ(streams.read(handleOf(inFd), buffer, sizeof buffer, &n), kTrue);
      got.append(buffer, n);
    } while (n > 0);
    EXPECT_EQ(got, "15 5 10\r\n");
    EXPECT_EQ(written(), "");
  }
  _close(inFd);
  std::remove(inputName.c_str());
}

TEST_F(Win32Streams, OutputToAClosedPipeFailsFromThenOn) {
  openPipe();
  const Handle writeEnd = handleOf(pipe_[1]);
  // With the read end gone, the system refuses any write to the pipe, but only when bytes are
  // really sent.
  closeFd(pipe_[0]);
  StandardStreams streams(0, writeEnd);
  EXPECT_EQ(streams.write(writeEnd, "abc", 3, nullptr), kTrue);  // only buffered
  EXPECT_EQ(streams.error(), 0u);
  EXPECT_EQ(streams.flush(writeEnd), kFalse);
  // The refused write's error (ERROR_BROKEN_PIPE or ERROR_NO_DATA) is kept
  // as the cause that the program reports.
  const std::uint32_t cause = streams.error();
  EXPECT_NE(cause, 0u);
  // A nonzero start shows that the failed write stores 0 itself.
  std::uint32_t n = 7;
  // One byte would fit the buffer, so this failure comes from the remembered error, not from a new
  // attempt to buffer.
  EXPECT_EQ(streams.write(writeEnd, "d", 1, &n), kFalse);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(streams.error(), cause);
}

}  // namespace
}  // namespace pelm::platform::win32
