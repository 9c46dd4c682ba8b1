// Standard error held while the screen is on its terminal: the test points
// descriptor 2 at a pseudo-terminal (or a pipe) of its own for each case
// and puts its own standard error back afterwards.
#include "platform/posix/held_messages.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/posix/terminal_mode.hpp"

namespace pelm::platform {
namespace {

// What is waiting on fd, until nothing more comes for 50 ms.
std::string drain(int fd) {
  std::string out;
  pollfd p{fd, POLLIN, 0};
  while (poll(&p, 1, 50) > 0) {
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

void writeError(const std::string& text) {
  ASSERT_EQ(write(2, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

class HeldMessages : public testing::Test {
 protected:
  void SetUp() override {
    ownError_ = dup(2);
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    termios raw{};
    tcgetattr(slave_, &raw);
    cfmakeraw(&raw);  // bytes as written, no CR added
    tcsetattr(slave_, TCSANOW, &raw);
  }
  void TearDown() override {
    releaseStandardError();
    resetTerminalMode();
    dup2(ownError_, 2);
    close(ownError_);
    close(master_);
    close(slave_);
  }
  int ownError_ = -1;
  int master_ = -1;
  int slave_ = -1;
};

TEST_F(HeldMessages, LinesOnTheScreensTerminalComeWhenItIsGivenBack) {
  dup2(slave_, 2);
  ASSERT_TRUE(holdStandardError(slave_));
  EXPECT_TRUE(standardErrorHeld());
  writeError("pelm: cannot open 'nope.txt': No such file or directory\n");
  std::fputs("pelm: cannot read 'a.txt': Input/output error\n", stderr);
  EXPECT_EQ(drain(master_), "") << "the screen would wipe them now";
  releaseStandardError();
  EXPECT_FALSE(standardErrorHeld());
  EXPECT_EQ(drain(master_),
            "pelm: cannot open 'nope.txt': No such file or directory\n"
            "pelm: cannot read 'a.txt': Input/output error\n");
  writeError("straight\n");
  EXPECT_EQ(drain(master_), "straight\n") << "descriptor 2 is the terminal again";
  releaseStandardError();
  EXPECT_EQ(drain(master_), "") << "a second release writes nothing";
}

// Ctrl+Z gives the terminal back and fg takes it again: each spell holds
// only its own lines.
TEST_F(HeldMessages, HeldAgainAfterARelease) {
  dup2(slave_, 2);
  ASSERT_TRUE(holdStandardError(slave_));
  writeError("first\n");
  releaseStandardError();
  EXPECT_EQ(drain(master_), "first\n");
  ASSERT_TRUE(holdStandardError(slave_));
  writeError("second\n");
  EXPECT_EQ(drain(master_), "");
  releaseStandardError();
  EXPECT_EQ(drain(master_), "second\n");
}

TEST_F(HeldMessages, StandardErrorElsewhereIsNeverHeld) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  dup2(fds[1], 2);
  EXPECT_FALSE(holdStandardError(slave_)) << "a pipe";
  writeError("to the pipe\n");
  EXPECT_EQ(drain(fds[0]), "to the pipe\n");
  close(fds[0]);
  close(fds[1]);

  int otherMaster = -1;
  int otherSlave = -1;
  ASSERT_EQ(openpty(&otherMaster, &otherSlave, nullptr, nullptr, nullptr), 0);
  dup2(otherSlave, 2);
  EXPECT_FALSE(holdStandardError(slave_)) << "another terminal";
  EXPECT_FALSE(standardErrorHeld());
  close(otherMaster);
  close(otherSlave);
}

// Giving the terminal back writes the restore text (the cursor below the
// calculator's rows) first, then the held lines.
TEST_F(HeldMessages, LinesFollowTheRestoreText) {
  dup2(slave_, 2);
  ASSERT_TRUE(enterTerminalMode(slave_, TerminalMode::Quiet));
  setRestoreText(slave_, "\x1b[0m\x1b[20;1H\r\n", 13);
  ASSERT_TRUE(holdStandardError(slave_));
  writeError("pelm: cannot write the results: No space left on device\n");
  leaveTerminalMode();
  EXPECT_EQ(drain(master_),
            "\x1b[0m\x1b[20;1H\r\n"
            "pelm: cannot write the results: No space left on device\n");
}

}  // namespace
}  // namespace pelm::platform
