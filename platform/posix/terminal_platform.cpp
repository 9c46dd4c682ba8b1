// System calls: poll (the keys, with the wait's time-out), read (the keys),
// fstat (is the redirected output a regular file?),
// write (the screen, one per update; BEL for a beep), pipe2 (the wake-up
// pipe), clock_gettime (CLOCK_MONOTONIC, for the Esc wait), nanosleep,
// kill (SIGSTOP to suspend), signal + pthread_sigmask + raise (a signal's
// default action at the end), _exit, close; getenv (NO_COLOR); standard
// error held while the screen is drawn (held_messages.hpp). Escape
// sequences: the renderer's (screen_renderer.cpp) and BEL (0x07).
#include "platform/posix/terminal_platform.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "platform/posix/held_messages.hpp"
#include "platform/posix/rows_shown.hpp"
#include "platform/posix/sleep.hpp"

namespace pelm::platform {
namespace {

std::uint64_t nowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::uint64_t>(t.tv_sec) * 1000u +
         static_cast<std::uint64_t>(t.tv_nsec) / 1000000u;
}

// CreateFileA's handle for TerminalOptions::lineFd; the model has no such
// handle, so every console call refuses it.
constexpr Handle kLineTerminal = 0x7C01;

// No deadline: a wait that ends only when something happens.
constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();
// How often a job continued in the background looks whether fg gave it the
// terminal.
constexpr std::uint64_t kBackgroundLookMillis = 1000;
// How long after the stream's lines went out the screen on the controlling
// terminal is drawn anew: a reader of the stream (tee) may have written them
// on that terminal too.
constexpr std::uint64_t kRedrawAfterStreamMillis = 100;

// poll's time-out from now until a deadline: -1 for none.
int pollTimeout(std::uint64_t now, std::uint64_t until) {
  if (until == kNever) return -1;
  if (until <= now) return 0;
  return static_cast<int>(std::min<std::uint64_t>(until - now, std::numeric_limits<int>::max()));
}

void writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a terminal that is gone takes nothing more
    done += static_cast<std::size_t>(n);
  }
}

bool regularFile(int fd) {
  struct stat info {};
  return fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

bool readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

std::int16_t clampToCoord(int value) {
  return static_cast<std::int16_t>(std::clamp(value, 1, 0x7FFF));
}

// The crash handlers' way to give the terminal back.
void restoreTerminalOnCrash() { leaveTerminalMode(); }

// The console's colour at start: the terminal's own colours stand for it.
constexpr std::uint16_t kStartAttributes = 7;

// NO_COLOR set and not empty: the user wants no colours from any program.
RendererColours rendererColours() {
  const char* noColour = std::getenv("NO_COLOR");
  return {kStartAttributes, noColour == nullptr || *noColour == '\0'};
}

}  // namespace

int TerminalPlatform::drawingFd(const TerminalOptions& options) {
  return options.outputIsTerminal ? options.outputFd : options.screenFd;
}

ModelConfig TerminalPlatform::modelConfig(const TerminalOptions& options) {
  ModelConfig config;
  config.inputIsConsole = options.inputIsTerminal;
  config.outputIsConsole = options.outputIsTerminal;
  const int drawFd = drawingFd(options);
  config.hasScreen = drawFd >= 0;
  const TerminalSize size = terminalSize(drawFd >= 0 ? drawFd : options.inputFd);
  // The console starts as large as the terminal, showing all of it.
  const Coord cells{clampToCoord(size.columns), clampToCoord(size.rows)};
  config.bufferSize = cells;
  config.window = {0, 0, static_cast<std::int16_t>(cells.x - 1),
                   static_cast<std::int16_t>(cells.y - 1)};
  config.largestWindow = cells;
  config.cursor = {0, 0};
  config.attributes = kStartAttributes;
  config.hasWindow = true;
  return config;
}

TerminalPlatform::TerminalPlatform(const TerminalOptions& options)
    : options_(options),
      drawFd_(drawingFd(options)),
      streamMayReachScreen_(drawFd_ >= 0 && !options.outputIsTerminal &&
                            !regularFile(options.outputFd)),
      model_(modelConfig(options)),
      streams_(options.inputFd, options.outputFd, options.outputClosed),
      renderer_(rendererColours()) {
  inputHandle_ = model_.GetStdHandle(StdHandle::Input);
  outputHandle_ = model_.GetStdHandle(StdHandle::Output);
  model_.resetCallCounts();
  size_ = terminalSize(terminalFd());

  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    wakeRead_ = fds[0];
    wakeWrite_ = fds[1];
  }
  if (options_.inputIsTerminal) {
    enterTerminalMode(options_.inputFd, TerminalMode::Keys);
  } else if (options_.outputIsTerminal) {
    enterTerminalMode(options_.outputFd, TerminalMode::Quiet);
  }
  // The screen would wipe what standard error writes on the same terminal;
  // giving the terminal back writes it below the screen.
  if (drawFd_ >= 0) holdStandardError(drawFd_);
  model_.setProcessEndHook([this](std::uint32_t code) { endAfterControlEvent(code); });
  if (options_.handleSignals) {
    installCrashHandlers(restoreTerminalOnCrash);
    watcher_.start({SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGTSTP, SIGCONT, SIGWINCH},
                   [this](int signo) { handleSignal(signo); });
  }
}

TerminalPlatform::~TerminalPlatform() {
  finish();
  watcher_.stop();
  if (options_.handleSignals) installCrashHandlers(nullptr);
  model_.setProcessEndHook(nullptr);
  if (wakeRead_ >= 0) close(wakeRead_);
  if (wakeWrite_ >= 0) close(wakeWrite_);
}

int TerminalPlatform::terminalFd() const { return drawFd_ >= 0 ? drawFd_ : options_.inputFd; }

// ---- Drawing ------------------------------------------------------------

void TerminalPlatform::render() {
  std::lock_guard<std::mutex> held(renderMutex_);
  renderLocked();
}

void TerminalPlatform::renderLocked() {
  if (drawFd_ < 0 || finished_ || suspended_) return;
  // Taken before the snapshot: a change made meanwhile is drawn next time.
  const std::uint64_t generation = model_.generation();
  if (generation == renderedGeneration_ && !redrawOwed_) return;
  const ModelConsole::Snapshot frame = model_.snapshot();
  const std::string bytes =
      renderer_.render(frame, size_.columns, size_.rows, rowsToShow(frame, size_.rows));
  renderedGeneration_ = generation;
  redrawOwed_ = false;
  writeAll(drawFd_, bytes);
  char restore[64];
  const std::size_t n =
      ScreenRenderer::formatRestoreSequence(restore, sizeof restore, renderer_.rowsDrawn());
  setRestoreText(drawFd_, restore, n);
}

// The part of a short terminal shown (rows_shown.hpp), kept for the next
// frame: it moves only when the cursor leaves it.
int TerminalPlatform::rowsToShow(const ModelConsole::Snapshot& frame, int terminalRows) {
  firstRowShown_ = firstRowShown(frame, terminalRows, firstRowShown_);
  return firstRowShown_;
}

void TerminalPlatform::redrawWhole() {
  std::lock_guard<std::mutex> held(renderMutex_);
  redrawAt_ = kNever;
  renderer_.invalidate();
  redrawOwed_ = true;
  renderLocked();
}

void TerminalPlatform::finish() {
  {
    std::lock_guard<std::mutex> held(renderMutex_);
    if (finished_) return;
    renderLocked();  // nothing while suspended: the terminal is the shell's then
    finished_ = true;
    leaveTerminalMode();
  }
  // The program's thread holds the streams only for a moment, or while it
  // is blocked reading redirected input, which it does only after flushing.
  for (int tries = 0; tries < 200; ++tries) {
    if (streamsMutex_.try_lock()) {
      streams_.flush();
      streamsMutex_.unlock();
      return;
    }
    const timespec pause{0, 1000000L};
    nanosleep(&pause, nullptr);
  }
}

bool TerminalPlatform::flushOutput() {
  std::lock_guard<std::mutex> held(streamsMutex_);
  return streams_.flush();
}

// ---- Input --------------------------------------------------------------

void TerminalPlatform::pumpInput() {
  // A read from the background would stop the process (SIGTTIN).
  if (!options_.inputIsTerminal || suspended_) return;
  events_.clear();
  for (int reads = 0; reads < 64 && !inputClosed_ && readable(options_.inputFd); ++reads) {
    std::uint8_t bytes[1024];
    const ssize_t n = ::read(options_.inputFd, bytes, sizeof bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) break;
    if (n <= 0) {
      // The terminal hung up; if no SIGHUP comes, this is the close.
      inputClosed_ = true;
      if (options_.handleSignals) watcher_.post(SIGHUP);
      break;
    }
    decoder_.feed(bytes, static_cast<std::size_t>(n), nowMs(), events_);
    if (static_cast<std::size_t>(n) < sizeof bytes) break;
  }
  decoder_.expire(nowMs(), events_);
  queueEvents();
}

void TerminalPlatform::queueEvents() {
  for (const KeyEventRecord& key : events_) {
    InputRecord record;
    record.eventType = kKeyEvent;
    record.key = key;
    model_.pushInput(record);
  }
  events_.clear();
}

std::uint32_t TerminalPlatform::waitForKeys(std::uint32_t milliseconds) {
  // fg on a job running in the background gives it the terminal without
  // necessarily continuing it: the program looks again once a second.
  if (continuedInBackground_) resume();
  pumpInput();
  if (model_.pendingInput() > 0) return kWaitObject0;
  render();
  flushOutput();
  if (streamWritten_ && streamMayReachScreen_) redrawAt_ = nowMs() + kRedrawAfterStreamMillis;
  streamWritten_ = false;
  const std::uint64_t deadline = milliseconds == kInfinite ? kNever : nowMs() + milliseconds;
  for (;;) {
    const std::uint64_t now = nowMs();
    std::uint64_t until = std::min(deadline, redrawAt_);
    if (const auto escape = decoder_.deadline()) until = std::min(until, *escape);
    if (continuedInBackground_) until = std::min(until, now + kBackgroundLookMillis);
    const int timeout = pollTimeout(now, until);
    const bool keysReadable = !inputClosed_ && !suspended_;
    pollfd fds[2] = {{wakeRead_, POLLIN, 0}, {keysReadable ? options_.inputFd : -1, POLLIN, 0}};
    const int ready = ::poll(fds, 2, timeout);
    if (ready > 0 && (fds[0].revents & POLLIN) != 0) {
      char drain[64];
      while (::read(wakeRead_, drain, sizeof drain) > 0) {
      }
      return kWaitTimeout;  // something changed: let the caller look again
    }
    if (ready > 0) {
      pumpInput();
    } else if (decoder_.deadline()) {
      decoder_.expire(nowMs(), events_);
      queueEvents();
    }
    if (redrawAt_ <= nowMs()) redrawWhole();
    if (model_.pendingInput() > 0) return kWaitObject0;
    if (ready == 0 && continuedInBackground_) return kWaitTimeout;
    if (nowMs() >= deadline) return kWaitTimeout;
  }
}

std::uint32_t TerminalPlatform::WaitForSingleObject(Handle handle, std::uint32_t milliseconds) {
  if (handle == inputHandle_ && options_.inputIsTerminal) return waitForKeys(milliseconds);
  render();
  flushOutput();
  if (handle == inputHandle_) {
    pollfd p{options_.inputFd, POLLIN, 0};
    const std::uint64_t now = nowMs();
    const int timeout = pollTimeout(now, milliseconds == kInfinite ? kNever : now + milliseconds);
    return ::poll(&p, 1, timeout) > 0 ? kWaitObject0 : kWaitTimeout;
  }
  Sleep(milliseconds);
  return kWaitTimeout;
}

Bool TerminalPlatform::PeekConsoleInputA(Handle input, InputRecord* records, std::uint32_t count,
                                         std::uint32_t* read) {
  if (input == inputHandle_) pumpInput();
  const Bool result = model_.PeekConsoleInputA(input, records, count, read);
  if (read == nullptr || *read == 0) render();
  return result;
}

Bool TerminalPlatform::ReadConsoleInputA(Handle input, InputRecord* records, std::uint32_t count,
                                         std::uint32_t* read) {
  if (input == inputHandle_ && options_.inputIsTerminal && count > 0) {
    // A console read waits for an event.
    while (model_.pendingInput() == 0 && !inputClosed_) waitForKeys(1000);
  }
  return model_.ReadConsoleInputA(input, records, count, read);
}

Bool TerminalPlatform::ReadFile(Handle handle, void* bytes, std::uint32_t count,
                                std::uint32_t* read) {
  if (handle != inputHandle_ || options_.inputIsTerminal) {
    if (handle == inputHandle_) pumpInput();
    return model_.ReadFile(handle, bytes, count, read);
  }
  if (read) *read = 0;
  if (!readable(options_.inputFd)) render();
  std::lock_guard<std::mutex> held(streamsMutex_);
  const std::size_t n = streams_.read(bytes, count);
  if (read) *read = static_cast<std::uint32_t>(n);
  if (n == 0 && count > 0 && streams_.readError() != 0) {
    lastError_ = static_cast<std::uint32_t>(streams_.readError());
    return kFalse;
  }
  return kTrue;
}

// ---- Output -------------------------------------------------------------

Handle TerminalPlatform::CreateFileA(const char* name) {
  const Handle handle = model_.CreateFileA(name);
  if (handle != 0 || options_.lineFd < 0 || drawFd_ >= 0 || name == nullptr) return handle;
  return std::string_view(name) == kConsoleOutputName ? kLineTerminal : 0;
}

Bool TerminalPlatform::WriteFile(Handle handle, const void* bytes, std::uint32_t count,
                                 std::uint32_t* written) {
  if (handle == kLineTerminal && options_.lineFd >= 0) {
    writeAll(options_.lineFd, std::string(static_cast<const char*>(bytes), count));
    if (written) *written = count;
    return kTrue;
  }
  if (handle == model_.GetStdHandle(StdHandle::Error)) {
    // The process's own standard error, not the model's.
    const std::size_t n = writeStandardError(bytes, count);
    if (written) *written = static_cast<std::uint32_t>(n);
    return n == count ? kTrue : kFalse;
  }
  if (handle != outputHandle_ || options_.outputIsTerminal) {
    return model_.WriteFile(handle, bytes, count, written);
  }
  if (written) *written = 0;
  streamWritten_ = true;
  std::lock_guard<std::mutex> held(streamsMutex_);
  if (!streams_.write(bytes, count)) {
    lastError_ = static_cast<std::uint32_t>(streams_.error());
    return kFalse;
  }
  if (written) *written = count;
  return kTrue;
}

Bool TerminalPlatform::FlushFileBuffers(Handle handle) {
  if (handle == kLineTerminal && options_.lineFd >= 0) return kTrue;
  if (handle != outputHandle_) return model_.FlushFileBuffers(handle);
  if (options_.outputIsTerminal) {
    render();
    return kTrue;
  }
  if (flushOutput()) return kTrue;
  lastError_ = static_cast<std::uint32_t>(streams_.error());
  return kFalse;
}

std::uint32_t TerminalPlatform::GetLastError() { return lastError_; }

std::uint32_t TerminalPlatform::FormatMessageA(std::uint32_t error, char* buffer,
                                               std::uint32_t size) {
  return formatErrno(error, buffer, size);
}

// The terminal's bell, at once and without the wait a tone would take: the
// keys typed meanwhile are not held up.
Bool TerminalPlatform::Beep(std::uint32_t, std::uint32_t) {
  std::lock_guard<std::mutex> held(renderMutex_);
  if (finished_ || suspended_ || (!options_.outputIsTerminal && !options_.inputIsTerminal)) {
    return kFalse;
  }
  writeAll(terminalFd(), "\a");
  return kTrue;
}

void TerminalPlatform::Sleep(std::uint32_t milliseconds) {
  render();
  flushOutput();
  sleepFully(milliseconds);
}

void TerminalPlatform::ExitProcess(std::uint32_t code) {
  finish();
  std::exit(static_cast<int>(code));
}

// ---- Signals --------------------------------------------------------------

void TerminalPlatform::handleSignal(int signo) {
  switch (signo) {
    case SIGINT:
      raiseControlEvent(kCtrlCEvent, signo);
      break;
    case SIGQUIT:
      raiseControlEvent(kCtrlBreakEvent, signo);
      break;
    case SIGHUP:
      raiseControlEvent(kCtrlCloseEvent, signo);
      break;
    case SIGTERM:
      raiseControlEvent(kCtrlShutdownEvent, signo);
      break;
    case SIGTSTP:
      suspend();
      break;
    case SIGCONT:
      resume();
      break;
    case SIGWINCH:
      resize();
      break;
    default:
      break;
  }
  wakeMainThread();
}

void TerminalPlatform::raiseControlEvent(std::uint32_t ctrlType, int signo) {
  endingSignal_.store(signo);
  model_.raiseControlEvent(ctrlType);
  endingSignal_.store(0);  // a handler took the event: the program goes on
}

void TerminalPlatform::endAfterControlEvent(std::uint32_t code) {
  finish();
  const int signo = endingSignal_.load();
  if (signo != 0 && signo != SIGQUIT) {
    // The default action, so that a shell sees how the program ended.
    ::signal(signo, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signo);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signo);
  }
  _exit(signo != 0 ? 128 + signo : static_cast<int>(code & 0xFF));
}

void TerminalPlatform::suspend() {
  {
    std::lock_guard<std::mutex> held(renderMutex_);
    if (finished_) return;
    continuedInBackground_ = false;
    if (terminalModeActive()) {
      leaveTerminalMode();
      suspended_ = true;
    }
  }
  ::kill(getpid(), SIGSTOP);
}

void TerminalPlatform::resume() {
  std::lock_guard<std::mutex> held(renderMutex_);
  if (finished_) return;
  // Continued in the background: the terminal stays the shell's until a
  // later SIGCONT finds pelm in the foreground (fg gives it the terminal
  // first, then continues it).
  if (!inForeground(terminalFd())) {
    suspended_ = true;
    continuedInBackground_ = true;
    return;
  }
  continuedInBackground_ = false;
  reenterTerminalMode(suspended_);
  if (drawFd_ >= 0) holdStandardError(drawFd_);
  suspended_ = false;
  size_ = terminalSize(terminalFd());
  setLargestWindow(size_);
  renderer_.invalidate();
  redrawOwed_ = true;
  renderLocked();
}

void TerminalPlatform::resize() {
  std::lock_guard<std::mutex> held(renderMutex_);
  if (finished_) return;
  size_ = terminalSize(terminalFd());
  setLargestWindow(size_);
  redrawOwed_ = true;
  renderLocked();
}

// The terminal's size is the largest window, but a terminal shrunk for a
// while never cuts the window the program set: the rows that don't fit are
// just not drawn until it grows again.
void TerminalPlatform::setLargestWindow(TerminalSize size) {
  const SmallRect window = model_.window();
  const int columns = std::max(size.columns, window.right - window.left + 1);
  const int rows = std::max(size.rows, window.bottom - window.top + 1);
  model_.setLargestWindowSize({clampToCoord(columns), clampToCoord(rows)});
}

void TerminalPlatform::wakeMainThread() {
  if (wakeWrite_ < 0) return;
  const char byte = 1;
  while (::write(wakeWrite_, &byte, 1) < 0 && errno == EINTR) {
  }
}

}  // namespace pelm::platform
