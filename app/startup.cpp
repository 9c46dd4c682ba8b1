#include "app/startup.hpp"

#include <clocale>
#include <cstdlib>

#include "calc/entry_loop.hpp"
#include "files/file_table.hpp"

namespace pelm::app {

void setExtendedPrecision() {
#if defined(__i386__) || defined(__x86_64__)
  unsigned short word = 0;
  __asm__ volatile("fnstcw %0" : "=m"(word));
  // Precision control (bits 8-9) to 11: 64-bit significand; rounding control
  // (bits 10-11) to 00: nearest even.
  word = static_cast<unsigned short>((word & ~0x0F00u) | 0x0300u);
  __asm__ volatile("fldcw %0" : : "m"(word));
#endif
}

unsigned readFpuControlWord() {
#if defined(__i386__) || defined(__x86_64__)
  unsigned short word = 0;
  __asm__ volatile("fnstcw %0" : "=m"(word));
  return word;
#else
  return 0;
#endif
}

namespace {
void closeFilesAtExit() { files::closeAllFiles(); }
}  // namespace

int run() {
  setExtendedPrecision();
  // The key lookup exchanges letter case by the user's character types.
  std::setlocale(LC_CTYPE, "");
  std::atexit(closeFilesAtExit);
  return calc::runEntryLoop();
}

}  // namespace pelm::app
