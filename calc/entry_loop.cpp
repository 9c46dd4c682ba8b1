/*
 * Places the window, sizes the screen and draws the banner once, then turns one entry after
 * another into two corrected values. Each pass takes a line, reads three fields from it or from
 * redirected input, tests them, and shows the results through a mask chosen by size. The test for
 * exhausted input is the loop's one exit.
 */
#include "calc/entry_loop.hpp"

#include "calc/services.hpp"
#include "correction/ground_correction.hpp"

namespace pelm::calc {
namespace {
constexpr int kResultColumn = 16;
constexpr int kEntryColour = 7;
constexpr int kResultColour = 10;

void writeLine(const char* text) { writeText(kConsoleFile, text, EndAction::LineBreak); }

void writeBanner() {
  writeLine("Correct Pelm ground parameters");
  writeLine("  in 1970 to May 1990 papers");
  writeLine("  excluding generic curves");
  writeNewline(kConsoleFile, EndAction::LineBreak);
  writeLine("Enter: perm cond freq");
  writeLine("            mS/m  MHz");
  writeNewline(kConsoleFile, EndAction::LineBreak);
  writeText(kConsoleFile, "Corrected: ", EndAction::None);
  setColour(kResultColour, 0, kKeepBackground);
  writeLine("perm cond");
  writeNewline(kConsoleFile, EndAction::LineBreak);
}

// The value in the mask its size calls for (displayMask), at the cursor.
void showValue(float value) {
  // 3.7 takes the mask "#.# ", whose last space parts it from the next value.
  beginMask(correction::displayMask(value));
  formatSingle(kConsoleFile, value, EndAction::None);
  endMask(kConsoleFile);
}
}  // namespace

int runEntryLoop() {
  startPlacement();
  setScreenSize(31, 19);
  writeBanner();
  for (;;) {
    // Repeated on each pass because shown results leave colour 10 set.
    setColour(kEntryColour, 0, kKeepBackground);
    lineInput("", false, false);
    if (endOfRedirectedInput()) return finishOutput();
    float perm = 0;
    float cond = 0;
    float freq = 0;
    readSingleField(perm);
    readSingleField(cond);
    readSingleField(freq);
    // A missing field reads as 0 and fails here: "15 5" leaves freq at 0, so only the line end is
    // written.
    if (correction::isUsable(perm, cond, freq)) {
      const float x = correction::lossRatio(perm, cond, freq);
      // Both values first: their two divisions can run side by side.
      const float shownPerm = correction::corrected(perm, x);
      const float shownCond = correction::corrected(cond, x);
      setColour(kResultColour, 0, kKeepBackground);
      moveToColumn(kConsoleFile, kResultColumn);
      showValue(shownPerm);
      showValue(shownCond);
    }
    writeNewline(kConsoleFile, EndAction::LineBreak);
  }
}

}  // namespace pelm::calc
