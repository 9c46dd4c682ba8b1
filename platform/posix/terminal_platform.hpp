// The platform on a terminal: the model console, drawn on the terminal and
// fed with its keys. The model is the console (cells, cursor, input queue,
// control handlers, window record); this class adds what the terminal
// brings:
//
// - standard input a terminal: its bytes are decoded into key events and
//   queued in the model whenever the program looks at the input (Peek, Read,
//   Wait); WaitForSingleObject on the input handle waits in poll() and
//   returns as soon as a key arrives;
// - standard output a terminal: the model's window is drawn in the
//   terminal's top-left corner whenever the program is about to wait (an
//   empty Peek, a Wait, a Sleep, a read of redirected input) and at the end;
//   the largest window is the terminal's size; a terminal shrunk below the
//   window shows the rows around the cursor; standard error on the same
//   terminal is held meanwhile and written when the terminal is given back,
//   so that no message is wiped by the screen;
// - keys from the terminal and standard output a file or a pipe: the screen
//   is drawn on the terminal given as screenFd (the controlling terminal),
//   which CreateFileA(kConsoleOutputName) opens, and WriteFile on the output
//   handle goes to the stream; without a screenFd there is no screen, and
//   a lineFd is a terminal that takes the lines as they are typed;
// - either stream redirected: WriteFile on the output handle and ReadFile on
//   the input handle go to the real streams, buffered, output flushed before
//   a read would block;
// - signals: SIGINT, SIGQUIT, SIGHUP and SIGTERM become the console control
//   events interrupt, break, close and shut-down, run by the model on a
//   thread of their own; when the process then ends, the terminal is given
//   back and the signal takes its default action (SIGQUIT ends with status
//   131 and no core file). SIGTSTP gives the terminal back and stops;
//   SIGCONT takes it again and redraws; SIGWINCH redraws at the new size.
//   A pelm continued in the background (bg, or the SIGCONT that follows a
//   kill of a stopped job) stays suspended: it neither draws, reads keys
//   nor touches the modes until it is the foreground job again (fg; its
//   waits for keys notice), so a
//   SIGTERM or SIGHUP then ends it at once (the handlers still save the
//   position) instead of stopping it on the terminal.
//
// Window calls (title, position, menu, style) are kept by the model only:
// the terminal's own window is never moved, resized or retitled, and
// GetWindowRect reports what SetWindowPos set.
#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <mutex>
#include <vector>

#include "platform/model/model_console.hpp"
#include "platform/platform.hpp"
#include "platform/posix/key_decoder.hpp"
#include "platform/posix/screen_renderer.hpp"
#include "platform/posix/signal_watcher.hpp"
#include "platform/posix/standard_streams.hpp"
#include "platform/posix/terminal_mode.hpp"

namespace pelm::platform {

struct TerminalOptions {
  int inputFd = 0;
  int outputFd = 1;
  bool inputIsTerminal = false;
  bool outputIsTerminal = false;
  // Standard output not the terminal: where the console's screen is drawn
  // (the controlling terminal, open for writing; the platform does not close
  // it). -1: no screen, as on a terminal that cannot address the cursor.
  int screenFd = -1;
  // Without a screenFd: the controlling terminal when it cannot address the
  // cursor. CreateFileA(kConsoleOutputName) opens it as a plain device,
  // which takes bytes (written at once) and refuses console calls. -1: none.
  int lineFd = -1;
  // Descriptor 1 was closed when the program started (it now holds
  // /dev/null): every write to the redirected output fails.
  bool outputClosed = false;
  // Catch the control, job-control and crash signals (the program); tests
  // that drive the platform directly leave them alone.
  bool handleSignals = true;
};

class TerminalPlatform : public Platform {
 public:
  explicit TerminalPlatform(const TerminalOptions& options);
  ~TerminalPlatform() override;
  TerminalPlatform(const TerminalPlatform&) = delete;
  TerminalPlatform& operator=(const TerminalPlatform&) = delete;

  Handle GetStdHandle(StdHandle which) override { return model_.GetStdHandle(which); }
  Handle CreateFileA(const char* name) override;
  Bool GetConsoleMode(Handle handle, std::uint32_t* mode) override {
    return model_.GetConsoleMode(handle, mode);
  }
  Bool SetConsoleMode(Handle handle, std::uint32_t mode) override {
    return model_.SetConsoleMode(handle, mode);
  }
  Bool GetConsoleScreenBufferInfo(Handle output, ScreenBufferInfo* info) override {
    return model_.GetConsoleScreenBufferInfo(output, info);
  }
  Coord GetLargestConsoleWindowSize(Handle output) override {
    return model_.GetLargestConsoleWindowSize(output);
  }
  Bool SetConsoleScreenBufferSize(Handle output, Coord size) override {
    return model_.SetConsoleScreenBufferSize(output, size);
  }
  Bool SetConsoleWindowInfo(Handle output, Bool absolute, const SmallRect& window) override {
    return model_.SetConsoleWindowInfo(output, absolute, window);
  }
  Bool GetConsoleCursorInfo(Handle output, CursorInfo* info) override {
    return model_.GetConsoleCursorInfo(output, info);
  }
  Bool SetConsoleCursorInfo(Handle output, const CursorInfo& info) override {
    return model_.SetConsoleCursorInfo(output, info);
  }
  Bool SetConsoleCursorPosition(Handle output, Coord position) override {
    return model_.SetConsoleCursorPosition(output, position);
  }
  Bool SetConsoleTextAttribute(Handle output, std::uint16_t attributes) override {
    return model_.SetConsoleTextAttribute(output, attributes);
  }
  Bool WriteConsoleOutputA(Handle output, const CharInfo* cells, Coord size, Coord origin,
                           SmallRect* region) override {
    return model_.WriteConsoleOutputA(output, cells, size, origin, region);
  }
  Bool ScrollConsoleScreenBufferA(Handle output, const SmallRect& scroll, const SmallRect* clip,
                                  Coord destination, const CharInfo& fill) override {
    return model_.ScrollConsoleScreenBufferA(output, scroll, clip, destination, fill);
  }
  Bool FillConsoleOutputAttribute(Handle output, std::uint16_t attributes, std::uint32_t length,
                                  Coord start, std::uint32_t* written) override {
    return model_.FillConsoleOutputAttribute(output, attributes, length, start, written);
  }
  Bool FillConsoleOutputCharacterA(Handle output, char ch, std::uint32_t length, Coord start,
                                   std::uint32_t* written) override {
    return model_.FillConsoleOutputCharacterA(output, ch, length, start, written);
  }
  Bool WriteFile(Handle handle, const void* bytes, std::uint32_t count,
                 std::uint32_t* written) override;
  Bool ReadFile(Handle handle, void* bytes, std::uint32_t count, std::uint32_t* read) override;
  Bool FlushFileBuffers(Handle handle) override;
  // The errno of the last refused write to the redirected output.
  std::uint32_t GetLastError() override;
  std::uint32_t FormatMessageA(std::uint32_t error, char* buffer, std::uint32_t size) override;
  Bool PeekConsoleInputA(Handle input, InputRecord* records, std::uint32_t count,
                         std::uint32_t* read) override;
  Bool ReadConsoleInputA(Handle input, InputRecord* records, std::uint32_t count,
                         std::uint32_t* read) override;
  std::uint32_t WaitForSingleObject(Handle handle, std::uint32_t milliseconds) override;
  std::uint32_t MapVirtualKeyA(std::uint32_t code, std::uint32_t mapType) override {
    return model_.MapVirtualKeyA(code, mapType);
  }
  Bool SetConsoleCtrlHandler(CtrlHandler handler, Bool add) override {
    return model_.SetConsoleCtrlHandler(handler, add);
  }
  Bool SetConsoleTitleA(const char* title) override { return model_.SetConsoleTitleA(title); }
  WindowHandle GetConsoleWindow() override { return model_.GetConsoleWindow(); }
  Bool SetWindowPos(WindowHandle window, WindowHandle insertAfter, int x, int y, int cx, int cy,
                    std::uint32_t flags) override {
    return model_.SetWindowPos(window, insertAfter, x, y, cx, cy, flags);
  }
  Bool GetWindowRect(WindowHandle window, Rect* rect) override {
    return model_.GetWindowRect(window, rect);
  }
  MenuHandle GetSystemMenu(WindowHandle window, Bool revert) override {
    return model_.GetSystemMenu(window, revert);
  }
  Bool DeleteMenu(MenuHandle menu, std::uint32_t item, std::uint32_t flags) override {
    return model_.DeleteMenu(menu, item, flags);
  }
  std::int32_t GetWindowLongA(WindowHandle window, int index) override {
    return model_.GetWindowLongA(window, index);
  }
  std::int32_t SetWindowLongA(WindowHandle window, int index, std::int32_t value) override {
    return model_.SetWindowLongA(window, index, value);
  }
  Bool Beep(std::uint32_t frequency, std::uint32_t milliseconds) override;
  void Sleep(std::uint32_t milliseconds) override;
  void ExitProcess(std::uint32_t code) override;

  // The console being drawn (tests read it back and replace its hooks).
  ModelConsole& model() { return model_; }
  // What the watcher thread does with a caught signal.
  void handleSignal(int signo);
  // Draws what changed since the last render.
  void render();
  // Renders the final state, gives the terminal back and flushes output;
  // only the first call does anything.
  void finish();

 private:
  static ModelConfig modelConfig(const TerminalOptions& options);
  // The descriptor the screen is drawn on; -1 for none.
  static int drawingFd(const TerminalOptions& options);
  void pumpInput();
  void queueEvents();  // hands the decoded keys to the model
  std::uint32_t waitForKeys(std::uint32_t milliseconds);
  void renderLocked();
  // Clears the terminal and draws the whole screen.
  void redrawWhole();
  int rowsToShow(const ModelConsole::Snapshot& frame, int terminalRows);
  void raiseControlEvent(std::uint32_t ctrlType, int signo);
  void suspend();
  void resume();
  void resize();
  void setLargestWindow(TerminalSize size);
  [[noreturn]] void endAfterControlEvent(std::uint32_t code);
  void wakeMainThread();
  bool flushOutput();
  int terminalFd() const;

  TerminalOptions options_;
  int drawFd_ = -1;  // drawingFd(options_)
  // The screen is on the controlling terminal and the output a pipe or a
  // device, whose reader may copy the lines onto that terminal (tee): the
  // screen is drawn anew shortly after they go out. The program's thread
  // only, as the two below.
  bool streamMayReachScreen_ = false;
  bool streamWritten_ = false;  // since the stream was last flushed
  std::uint64_t redrawAt_ = std::numeric_limits<std::uint64_t>::max();
  ModelConsole model_;
  std::mutex streamsMutex_;  // the streams: the program's and the control thread
  StandardStreams streams_;
  Handle inputHandle_ = 0;
  Handle outputHandle_ = 0;
  std::uint32_t lastError_ = 0;  // the program's thread only

  KeyDecoder decoder_;  // the program's thread only
  std::vector<KeyEventRecord> events_;
  bool inputClosed_ = false;

  std::mutex renderMutex_;  // the renderer, the terminal's size and modes
  ScreenRenderer renderer_;
  TerminalSize size_;
  std::uint64_t renderedGeneration_ = 0;
  bool redrawOwed_ = true;
  int firstRowShown_ = 0;  // the window row on the terminal's top row
  // The terminal is the shell's (read by the program's thread to leave the
  // keys alone meanwhile).
  std::atomic<bool> suspended_{false};
  // Continued while another job had the terminal: resumed as soon as a wait
  // finds pelm in the foreground.
  std::atomic<bool> continuedInBackground_{false};
  bool finished_ = false;

  std::atomic<int> endingSignal_{0};
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  SignalWatcher watcher_;
};

}  // namespace pelm::platform
