// Signals end, stop and continue a real process: each case forks a child
// that runs the terminal platform on a pseudo-terminal, with its signal
// handling, while the test holds the master side and sends the signals.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/posix/terminal_platform.hpp"

namespace pelm::platform {
namespace {

int reportFd = -1;  // the child's control handler writes each event's number here

Bool reportEvent(std::uint32_t ctrlType) {
  const auto byte = static_cast<char>('0' + ctrlType);
  (void)!write(reportFd, &byte, 1);
  return kFalse;
}

class Child {
 public:
  Child() {
    winsize size{};
    size.ws_col = 40;
    size.ws_row = 20;
    EXPECT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    tcgetattr(slave_, &before_);
    int report[2];
    int ready[2];
    int command[2];
    EXPECT_EQ(pipe(report), 0);
    EXPECT_EQ(pipe(ready), 0);
    EXPECT_EQ(pipe(command), 0);
    pid_ = fork();
    if (pid_ == 0) run(report[1], ready[1], command[0]);
    close(report[1]);
    close(ready[1]);
    close(command[0]);
    report_ = report[0];
    command_ = command[1];
    char byte = 0;
    EXPECT_EQ(read(ready[0], &byte, 1), 1) << "the child started";
    close(ready[0]);
  }
  ~Child() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(master_);
    close(slave_);
    close(report_);
    close(command_);
  }

  void signal(int signo) const { kill(pid_, signo); }
  void abortChild() const { (void)!write(command_, "a", 1); }
  int wait(int options = 0) {
    int status = 0;
    EXPECT_EQ(waitpid(pid_, &status, options), pid_);
    reaped_ = !WIFSTOPPED(status);
    return status;
  }
  std::string events() const {
    std::string out;
    char buffer[16];
    pollfd p{report_, POLLIN, 0};
    while (poll(&p, 1, 0) > 0) {
      const ssize_t n = read(report_, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }
  // What the child drew, until `text` came or five seconds passed.
  std::string screenUntil(const std::string& text) const {
    std::string seen;
    pollfd p{master_, POLLIN, 0};
    for (int i = 0; i < 500 && seen.find(text) == std::string::npos; ++i) {
      if (poll(&p, 1, 10) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      seen.append(buffer, static_cast<std::size_t>(n));
    }
    return seen;
  }
  bool modesRestored() const {
    termios now{};
    tcgetattr(slave_, &now);
    return now.c_lflag == before_.c_lflag && now.c_iflag == before_.c_iflag &&
           now.c_oflag == before_.c_oflag;
  }
  bool inKeysMode() const {
    termios now{};
    tcgetattr(slave_, &now);
    return (now.c_lflag & (ICANON | ECHO)) == 0;
  }

 private:
  // The child: the platform on the slave side, a control handler that
  // reports, and a wait for keys until a signal ends it or it is told to
  // crash.
  [[noreturn]] void run(int report, int ready, int command) {
    reportFd = report;
    TerminalOptions options;
    options.inputFd = slave_;
    options.outputFd = slave_;
    options.inputIsTerminal = true;
    options.outputIsTerminal = true;
    auto* platform = new TerminalPlatform(options);
    install(platform);
    platform->SetConsoleCtrlHandler(reportEvent, kTrue);
    const Handle input = platform->GetStdHandle(StdHandle::Input);
    platform->WaitForSingleObject(input, 0);  // draws the first screen
    (void)!write(ready, "r", 1);
    for (;;) {
      platform->WaitForSingleObject(input, 20);
      pollfd p{command, POLLIN, 0};
      if (poll(&p, 1, 0) > 0) std::abort();
    }
  }

  int master_ = -1;
  int slave_ = -1;
  termios before_{};
  pid_t pid_ = -1;
  int report_ = -1;
  int command_ = -1;
  bool reaped_ = false;
};

struct EndCase {
  int signo;
  char event;           // the control event the handlers saw
  bool killedBySignal;  // else the exit status is 128 + signo
};

TEST(TerminalSignals, ControlSignalsRunTheHandlersAndGiveTheTerminalBack) {
  const EndCase cases[] = {
      {SIGINT, '0', true}, {SIGQUIT, '1', false}, {SIGHUP, '2', true}, {SIGTERM, '6', true}};
  for (const EndCase& c : cases) {
    SCOPED_TRACE(strsignal(c.signo));
    Child child;
    child.signal(c.signo);
    const int status = child.wait();
    if (c.killedBySignal) {
      ASSERT_TRUE(WIFSIGNALED(status));
      EXPECT_EQ(WTERMSIG(status), c.signo);
    } else {
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 128 + c.signo);
    }
    EXPECT_EQ(child.events(), std::string(1, c.event));
    EXPECT_TRUE(child.modesRestored());
    EXPECT_NE(child.screenUntil("\x1b[?25h\x1b[20;1H\r\n").find("\x1b[?25h\x1b[20;1H\r\n"),
              std::string::npos);
  }
}

TEST(TerminalSignals, CrashGivesTheTerminalBackAndStillCrashes) {
  Child child;
  child.abortChild();
  const int status = child.wait();
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGABRT);
  EXPECT_EQ(child.events(), "") << "a crash is no control event";
  EXPECT_TRUE(child.modesRestored());
}

TEST(TerminalSignals, SuspendGivesTheTerminalBackAndContinueRedraws) {
  Child child;
  child.screenUntil("\x1b[?25h");
  child.signal(SIGTSTP);
  const int stopped = child.wait(WUNTRACED);
  ASSERT_TRUE(WIFSTOPPED(stopped));
  EXPECT_TRUE(child.modesRestored());
  EXPECT_NE(child.screenUntil("\x1b[20;1H\r\n").find("\x1b[20;1H\r\n"), std::string::npos);

  child.signal(SIGCONT);
  EXPECT_NE(child.screenUntil("\x1b[2J").find("\x1b[2J"), std::string::npos);
  EXPECT_TRUE(child.inKeysMode());
  EXPECT_EQ(child.events(), "");

  child.signal(SIGTERM);
  const int ended = child.wait();
  EXPECT_TRUE(WIFSIGNALED(ended));
  EXPECT_TRUE(child.modesRestored());
}

// A job of a shell: the test's child is the shell, a session leader whose
// controlling terminal is the pseudo-terminal; pelm is the shell's child
// in a process group of its own that starts in the foreground. The shell
// takes the terminal back when told and reports pelm's changes of state.
class ShellJob {
 public:
  // The shell's answer to 't': no wait status has this value.
  static constexpr int kTerminalTaken = -2;
  ShellJob() {
    winsize size{};
    size.ws_col = 40;
    size.ws_row = 20;
    EXPECT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    int toShell[2];
    int fromShell[2];
    int report[2];
    EXPECT_EQ(pipe(toShell), 0);
    EXPECT_EQ(pipe(fromShell), 0);
    EXPECT_EQ(pipe(report), 0);
    shell_ = fork();
    if (shell_ == 0) runShell(toShell[0], fromShell[1], report[1]);
    close(toShell[0]);
    close(fromShell[1]);
    close(report[1]);
    toShell_ = toShell[1];
    fromShell_ = fromShell[0];
    report_ = report[0];
    EXPECT_EQ(read(fromShell_, &pelm_, sizeof pelm_), static_cast<ssize_t>(sizeof pelm_));
  }
  ~ShellJob() {
    if (pelm_ > 0) kill(pelm_, SIGKILL);
    kill(shell_, SIGKILL);
    waitpid(shell_, nullptr, 0);
    for (const int fd : {master_, slave_, toShell_, fromShell_, report_}) close(fd);
  }
  void signal(int signo) const { kill(pelm_, signo); }
  // Returns once the shell holds the terminal, so that a signal sent next
  // cannot reach pelm while it is still in the foreground (a slow shell,
  // e.g. under an emulator, would otherwise take the terminal later).
  void takeTerminal() const {
    EXPECT_EQ(write(toShell_, "t", 1), 1);
    EXPECT_EQ(nextState(5000), kTerminalTaken) << "the shell took the terminal";
  }
  // pelm's next change of state as the shell's waitpid(WUNTRACED) sees it,
  // or -1 when none comes within `ms`.
  int nextState(int ms) const {
    pollfd p{fromShell_, POLLIN, 0};
    int status = -1;
    if (poll(&p, 1, ms) > 0 && read(fromShell_, &status, sizeof status) != sizeof status) {
      status = -1;
    }
    return status;
  }
  void askForNextState() const { EXPECT_EQ(write(toShell_, "w", 1), 1); }
  bool drawn() const {
    pollfd p{master_, POLLIN, 0};
    std::string seen;
    for (int i = 0; i < 500 && seen.find("\x1b[?25h") == std::string::npos; ++i) {
      if (poll(&p, 1, 10) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n > 0) seen.append(buffer, static_cast<std::size_t>(n));
    }
    return seen.find("\x1b[?25h") != std::string::npos;
  }
  std::string events() const {
    char buffer[16];
    pollfd p{report_, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return "";
    const ssize_t n = read(report_, buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : "";
  }

 private:
  [[noreturn]] void runShell(int commands, int answers, int report) {
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    ::signal(SIGTTOU, SIG_IGN);
    const pid_t pelm = fork();
    if (pelm == 0) runPelm(report);
    setpgid(pelm, pelm);
    (void)!write(answers, &pelm, sizeof pelm);
    char command = 0;
    while (read(commands, &command, 1) == 1) {
      if (command == 't') {
        tcsetpgrp(slave_, getpgrp());
        (void)!write(answers, &kTerminalTaken, sizeof kTerminalTaken);
      }
      int status = 0;
      if (command == 'w' && waitpid(pelm, &status, WUNTRACED) == pelm) {
        (void)!write(answers, &status, sizeof status);
      }
    }
    _exit(0);
  }
  [[noreturn]] void runPelm(int report) {
    setpgid(0, 0);
    tcsetpgrp(slave_, getpgrp());  // SIGTTOU is still ignored here
    ::signal(SIGTTOU, SIG_DFL);
    reportFd = report;
    TerminalOptions options;
    options.inputFd = slave_;
    options.outputFd = slave_;
    options.inputIsTerminal = true;
    options.outputIsTerminal = true;
    auto* platform = new TerminalPlatform(options);
    install(platform);
    platform->SetConsoleCtrlHandler(reportEvent, kTrue);
    const Handle input = platform->GetStdHandle(StdHandle::Input);
    for (;;) platform->WaitForSingleObject(input, 20);
  }

  int master_ = -1;
  int slave_ = -1;
  pid_t shell_ = -1;
  pid_t pelm_ = -1;
  int toShell_ = -1;
  int fromShell_ = -1;
  int report_ = -1;
};

// Ctrl+Z, the shell takes the terminal, and the stopped job is continued in
// the background (bg, or the SIGCONT that kill sends): pelm must not take
// the terminal back from there, which would stop it again, and a SIGTERM
// then ends it at once, its handlers run.
TEST(TerminalSignals, ContinuedInTheBackgroundEndsOnSigtermWithoutWaiting) {
  ShellJob job;
  ASSERT_TRUE(job.drawn());
  job.signal(SIGTSTP);
  job.askForNextState();
  const int stopped = job.nextState(5000);
  ASSERT_TRUE(stopped != -1 && WIFSTOPPED(stopped));
  job.takeTerminal();
  job.askForNextState();
  job.signal(SIGCONT);
  EXPECT_EQ(job.nextState(500), -1) << "continued in the background, pelm stopped again";
  job.signal(SIGTERM);
  const int ended = job.nextState(5000);
  ASSERT_NE(ended, -1) << "SIGTERM did not end pelm";
  ASSERT_TRUE(WIFSIGNALED(ended)) << "stopped or exited: " << ended;
  EXPECT_EQ(WTERMSIG(ended), SIGTERM);
  EXPECT_EQ(job.events(), "6");
}

}  // namespace
}  // namespace pelm::platform
