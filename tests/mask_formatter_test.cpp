// The mask formatter: the worked values for the four display masks, the
// field model, and the writes that reach the console.
#include "console/mask_formatter.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "console/screen_geometry.hpp"
#include "console/text_output.hpp"
#include "files/file_table.hpp"
#include "numbers/value_layout.hpp"
#include "platform/model/model_console.hpp"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace pelm::console {
// The texts are laid out by the number library.
using namespace pelm::numbers;
namespace {

// Builds a single from its bit pattern, which reaches values a decimal literal can't name, such as
// the smallest subnormal (0x00000001) or one particular NaN payload.
float single(std::uint32_t bits) { return std::bit_cast<float>(bits); }

// The order here is the column order of WorkedRow::texts. Each mask is one field followed by one
// literal space; OneValueWritesTheNumberThenTheLiteral relies on that shape when it expects
// exactly two writes.
constexpr const char* kMasks[4] = {"#.## ", "#.# ", "## ", "### "};

struct WorkedRow {
  // Label for failure messages; the tests compare the single in `value`.
  const char* typed;
  float value;
  const char* texts[4];  // one per mask of kMasks
};

const WorkedRow kWorked[] = {
    {"0", 0.0f, {"0.00 ", "0.0 ", " 0 ", "  0 "}},
    {"0.004", 0.004f, {"0.00 ", "0.0 ", " 0 ", "  0 "}},
    {"0.005", 0.005f, {"0.00 ", "0.0 ", " 0 ", "  0 "}},
    {"0.125", 0.125f, {"0.13 ", "0.1 ", " 0 ", "  0 "}},
    {"0.375", 0.375f, {"0.38 ", "0.4 ", " 0 ", "  0 "}},
    {"0.994999", 0.994999f, {"0.99 ", "1.0 ", " 1 ", "  1 "}},
    {"0.995", 0.995f, {"1.00 ", "1.0 ", " 1 ", "  1 "}},
    {"1", 1.0f, {"1.00 ", "1.0 ", " 1 ", "  1 "}},
    {"2.5", 2.5f, {"2.50 ", "2.5 ", " 3 ", "  3 "}},
    {"9.949", 9.949f, {"9.95 ", "9.9 ", "10 ", " 10 "}},
    {"9.95", 9.95f, {"9.95 ", "9.9 ", "10 ", " 10 "}},
    {"99.49", 99.49f, {"%99.49 ", "%99.5 ", "99 ", " 99 "}},
    {"99.5", 99.5f, {"%99.50 ", "%99.5 ", "%100 ", "100 "}},
    {"999.4", 999.4f, {"%999.40 ", "%999.4 ", "%999 ", "999 "}},
    {"999.5", 999.5f, {"%999.50 ", "%999.5 ", "%1000 ", "%1000 "}},
    {"999999.4", 999999.4f, {"%0.10E+7 ", "%0.1E+7 ", "% 1E+6 ", "%999999 "}},
    {"999999.5", 999999.5f, {"%0.10E+7 ", "%0.1E+7 ", "% 1E+6 ", "% 10E+5 "}},
    {"1e6", 1e6f, {"%0.10E+7 ", "%0.1E+7 ", "% 1E+6 ", "% 10E+5 "}},
    {"1234567", 1234567.0f, {"%0.12E+7 ", "%0.1E+7 ", "% 1E+6 ", "% 12E+5 "}},
    {"9.95e6", 9.95e6f, {"%0.10E+8 ", "%0.1E+8 ", "% 1E+7 ", "% 10E+6 "}},
    {"1e10", 1e10f, {"%0.10E+%11 ", "%0.1E+%11 ", "% 1E+%10 ", "% 10E+9 "}},
    {"1e20", 1e20f, {"%0.10E+%21 ", "%0.1E+%21 ", "% 1E+%20 ", "% 10E+%19 "}},
    {"3.4e38", 3.4e38f, {"%0.34E+%39 ", "%0.3E+%39 ", "% 3E+%38 ", "% 34E+%37 "}},
    {"+infinity", single(0x7F800000), {"%1.$0 ", "%1.$ ", "% 1 ", "%  1 "}},
    {"Indefinite", single(0xFFC00000), {"%-1.$0 ", "%-1.$ ", "%-1 ", "% -1 "}},
    {"NaN", single(0x7FC00000), {"%1.$0 ", "%1.$ ", "% 1 ", "%  1 "}},
};

// Besides whole texts, this pins the two steps below them. `position` is both input and output:
// parsing "##.# " moves it from 0 to 4, onto the space, which stays literal. renderNumber gives
// the field's text alone, so its result has no trailing space.
TEST(MaskFormatter, HeaderExamples) {
  EXPECT_EQ(formatWithMask("#.## ", 0.125f), "0.13 ");
  EXPECT_EQ(formatWithMask("#.## ", 0.995f), "1.00 ");
  EXPECT_EQ(formatWithMask("#.## ", 99.5f), "%99.50 ");
  EXPECT_EQ(formatWithMask("### ", 999999.5f), "% 10E+5 ");
  EXPECT_EQ(formatWithMask("### ", std::numeric_limits<float>::infinity()), "%  1 ");
  EXPECT_EQ(formatWithMask("x.y #", 2.0f), "x.y 2");  // a '.' before no '#' is literal
  EXPECT_EQ(formatWithMask("#.## ", -0.5f), "-.50 ");
  std::size_t position = 0;
  const NumberField field = parseNumberField("##.# ", position);
  EXPECT_EQ(field.integerPositions, 2);
  EXPECT_TRUE(field.point);
  EXPECT_EQ(field.decimalPositions, 1);
  EXPECT_EQ(position, 4u);
  EXPECT_EQ(renderNumber({1, true, 2}, decimalValueOf(0.125f)), "0.13");
}

TEST(MaskFormatter, WorkedValuesShowAsTabledForEveryMask) {
  for (const WorkedRow& row : kWorked) {
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(formatWithMask(kMasks[i], row.value), row.texts[i])
          << row.typed << " with \"" << kMasks[i] << '"';
    }
  }
}

// Unlike WorkedRow, a row names its own mask, so one value can be paired with just the field shape
// that matters.
struct Case {
  const char* mask;
  float value;
  const char* text;
};

// The widening limit applies to the rounded width. With "## ", 9999.5 rounds to 10000, five digits
// for two positions, and stays plain; 99999.5 rounds to six digits and needs the exponent form,
// where the carry turns mantissa 9 into 1 and raises the exponent to 5. A "-" uses up an integer
// position, so -0.5 in "#.## " has no room for its zero. An empty mask acts as a field without
// positions: 5 overflows to "%5", while 0 leaves no text.
TEST(MaskFormatter, EdgeCasesShowAsExpected) {
  const Case cases[] = {
      // Ties go away from zero on the decimal significand.
      {"#.# ", 0.25f, "0.3 "},
      {"## ", 0.5f, " 1 "},
      {"#.## ", -0.125f, "-.13 "},
      // Carries into a new digit, also at the widening limit.
      {"#.# ", 9.96f, "%10.0 "},
      {"#.## ", 9999.4f, "%9999.40 "},
      {"## ", 9999.5f, "%10000 "},
      {"## ", 99999.5f, "% 1E+5 "},
      // Negative values give one integer position to the "-".
      {"#.## ", -0.5f, "-.50 "},
      {"### ", -5.0f, " -5 "},
      {"### ", -99.5f, "%-100 "},
      {"#.## ", -1.5f, "%-1.50 "},
      {"### ", -1e6f, "%-10E+5 "},
      {"#.## ", -1e6f, "%-.10E+7 "},
      {"#.## ", -0.001f, "-.00 "},
      // The sign bit shows for zero too.
      {"#.## ", -0.0f, "-.00 "},
      {"### ", -0.0f, " -0 "},
      // Subnormals and anything below 0.005 show as zero.
      {"#.## ", single(0x00000001), "0.00 "},
      {"#.## ", single(0x007FFFFF), "0.00 "},
      {"#.## ", 0.0049999f, "0.00 "},
      // With four or more decimals the letters appear in full.
      {"#.#### ", single(0x7F800000), "1.#INF "},
      {"##.#### ", single(0x7F800000), " 1.#INF "},
      {"##.#### ", single(0xFFC00000), "-1.#IND "},
      {"##.#### ", single(0x7FC00000), " 1.#NAN "},
      {"##.#### ", single(0xFF800000), "-1.#INF "},
      {"##.#### ", single(0x7F800001), " 1.#NAN "},  // signalling
      {"##.#### ", single(0xFFC00001), "-1.#NAN "},  // not the indefinite pattern
      {"#.### ", single(0x7F800000), "%1.$00 "},
      {"##.##### ", single(0x7F800000), " 1.#INF0 "},
      // The values of the worked correction entries, with their masks.
      {"## ", 11.037488f, "11 "},
      {"#.# ", 3.67916274f, "3.7 "},
      {"#.## ", 0.188732475f, "0.19 "},
      {"#.## ", 0.0471831188f, "0.05 "},
      {"#.# ", 2.99989223f, "3.0 "},
      {"#.## ", 0.0999964103f, "0.10 "},
      {"### ", 1999.8385f, "%2000 "},
      {"#.# ", 0.999919236f, "1.0 "},
      {"#.## ", 3.09497518e-13f, "0.00 "},
      {"#.## ", 3.09497539e-10f, "0.00 "},
      // Literal text around the field, and a mask without a field.
      {"<#.#>", 2.25f, "<2.3>"},
      {"x.y ##", 7.0f, "x.y  7"},
      {".## ", 0.25f, ".25 "},
      {"", 5.0f, "%5"},
      {"", 0.0f, ""},
  };
  for (const Case& c : cases) {
    // The message prints the bits because NaNs with different payloads would look alike as floats,
    // yet they expect different texts here.
    EXPECT_EQ(formatWithMask(c.mask, c.value), c.text)
        << std::bit_cast<std::uint32_t>(c.value) << " with \"" << c.mask << '"';
  }
}

// The conversion reads bits and uses integers only, so neither the rounding
// mode nor a flush of subnormals to zero changes a text.
TEST(MaskFormatter, TextDependsOnTheBitsAlone) {
  // Rounding mode and SSE control word belong to the thread, so later tests would inherit changes
  // left behind. The checks below are EXPECTs, which continue after a failure and so reach the
  // restoring lines; an ASSERT would return first.
  const int savedRounding = std::fegetround();
#if defined(__SSE2__)
  const unsigned savedControl = _mm_getcsr();
  _mm_setcsr(savedControl | 0x8040U);  // flush to zero, denormals are zero
#endif
  for (const int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    std::fesetround(mode);
    // The value is significand times ten to the exponent: 1401298464324817 x 10^-60 is 2^-149,
    // about 1.4013e-45. Were the subnormal flushed to zero, these digits would be lost.
    const DecimalValue tiny = decimalValueOf(single(0x00000001));
    EXPECT_EQ(tiny.significand, 1401298464324817u) << mode;
    EXPECT_EQ(tiny.exponent, -60) << mode;
    // This pattern is 2^-127, about 5.87747175e-39. With 46 decimals there are 38 zeros and room
    // for eight digits; the ninth digit is 5, so 58774717 rounds up to 58774718.
    EXPECT_EQ(formatWithMask(std::string("#.") + std::string(46, '#'), single(0x00400000)),
              "0." + std::string(38, '0') + "58774718")
        << mode;
    for (const WorkedRow& row : kWorked) {
      for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(formatWithMask(kMasks[i], row.value), row.texts[i]) << row.typed << ' ' << mode;
      }
    }
  }
#if defined(__SSE2__)
  _mm_setcsr(savedControl);
#endif
  std::fesetround(savedRounding);
}

// `endsAt` is where parsing leaves the position. It can lie past the positions kept, because
// surplus "#" characters are consumed too.
struct FieldCase {
  std::string mask;
  int integers;
  bool point;
  int decimals;
  std::size_t endsAt;
};

// A field ends at a second point or at a literal, and a mask that doesn't start with a field
// leaves the position at 0. The limit of 2036 counts the point: 100 + 1 + 1935. With 2035 integer
// positions the point takes the last place and both decimals are dropped, yet the position still
// advances over them to 2038.
TEST(MaskFormatter, ParseNumberFieldReadsOneField) {
  const std::string hashes3000(3000, '#');
  const FieldCase cases[] = {
      {"#.## ", 1, true, 2, 4},
      {"### ", 3, false, 0, 3},
      {"##.#.#", 2, true, 1, 4},
      {".## ", 0, true, 2, 3},
      {"#x#", 1, false, 0, 1},
      {"#.", 1, true, 0, 2},
      {" #", 0, false, 0, 0},
      // A field keeps at most 2036 positions.
      {hashes3000, 2036, false, 0, 3000},
      {std::string(100, '#') + "." + hashes3000, 100, true, 1935, 3101},
      {std::string(2034, '#') + ".#", 2034, true, 1, 2036},
      {std::string(2035, '#') + ".##", 2035, true, 0, 2038},
      {std::string(2036, '#') + ".#", 2036, false, 0, 2038},
      {std::string(2037, '#'), 2036, false, 0, 2037},
  };
  for (const FieldCase& c : cases) {
    std::size_t position = 0;
    const NumberField field = parseNumberField(c.mask, position);
    // Shortened so that a failure doesn't print thousands of "#" characters.
    const std::string head = c.mask.substr(0, 12);
    EXPECT_EQ(field.integerPositions, c.integers) << head;
    EXPECT_EQ(field.point, c.point) << head;
    EXPECT_EQ(field.decimalPositions, c.decimals) << head;
    EXPECT_EQ(position, c.endsAt) << head;
  }
}

// Overlong masks are cut to 2036 positions, and values that fit must fill exactly that width. The
// largest value tried has 39 integer digits, so it also fits the 100 integer positions of
// `pointed`, even with a sign.
TEST(MaskFormatter, WidestFieldsStayInsideTheTextBuffer) {
  const std::string wide(3000, '#');
  const std::string pointed = std::string(100, '#') + "." + wide;
  EXPECT_EQ(formatWithMask(wide, 0.0f), std::string(2035, ' ') + "0");
  // Every digit a single holds shows: the 16 significant ones, then zeros.
  EXPECT_EQ(formatWithMask(wide, 3.4e38f),
            std::string(2036 - 39, ' ') + "3399999952144364" + std::string(23, '0'));
  const float values[] = {-3.4e38f, single(0xFFC00000), single(0x80000001), -1.0f, 0.0f};
  for (const float value : values) {
    const std::string text = formatWithMask(pointed, value);
    EXPECT_EQ(text.size(), 2036u) << value;
    EXPECT_NE(text.find('.'), std::string::npos);
  }
  // The integer part occupies indexes 0 to 99, so "-1" sits at 98 and 99 with the point at 100.
  // Starting at 97 shows the last padding space, the full letters and the first filling zeros.
  EXPECT_EQ(formatWithMask(pointed, single(0xFFC00000)).substr(97, 10), " -1.#IND00");
}

// ---- The writes on the console ----------------------------------------------

platform::ModelConfig redirectedOutput() {
  platform::ModelConfig config;
  config.inputIsConsole = false;  // no console at all: keys would bring its screen
  config.outputIsConsole = false;
  return config;
}

// The formatter, text, screen and file table state outlives a single test, so it is reset on both
// sides. HeaderExamples depends on this, since it begins by formatting with no mask set.
class MaskFormatterOutput : public ::testing::Test {
 protected:
  MaskFormatterOutput() : model(redirectedOutput()) {
    resetAll();
    platform::install(&model);
  }
  // The pointer is withdrawn in the destructor body, before the `model` member is destroyed, so
  // the platform isn't left pointing at a dead object.
  ~MaskFormatterOutput() override {
    resetAll();
    platform::install(nullptr);
  }
  static void resetAll() {
    resetMaskState();
    resetTextState();
    resetScreenState();
    files::resetFileTable();
  }
  platform::ModelConsole model;
};

// The output accumulates over the loops while the call counts are reset, so `before` marks where
// this round's text starts. The trailing literal goes out with the value, which leaves endMask
// nothing to write.
TEST_F(MaskFormatterOutput, OneValueWritesTheNumberThenTheLiteral) {
  for (const WorkedRow& row : kWorked) {
    for (const char* mask : kMasks) {
      const std::string before = model.standardOutput();
      model.resetCallCounts();
      EXPECT_EQ(beginMask(mask), ErrorCode::Success);
      EXPECT_EQ(formatSingle(0, row.value, EndAction::None), ErrorCode::Success);
      EXPECT_EQ(model.callCount("WriteFile"), 2u) << row.typed << " with " << mask;
      const std::string shown = model.standardOutput();
      EXPECT_EQ(endMask(0), ErrorCode::Success);
      EXPECT_EQ(model.standardOutput(), shown) << "endMask wrote";
      EXPECT_EQ(shown.substr(before.size()), formatWithMask(mask, row.value));
    }
  }
}

TEST_F(MaskFormatterOutput, HeaderExamples) {
  // Without a mask the value gets no integer position, so even one digit overflows and is marked.
  formatSingle(0, 1.0f, EndAction::None);  // no mask
  EXPECT_EQ(model.standardOutput(), "%1");
  beginMask("(#) and (#)");
  // One value writes the opening "(", the number and the literal up to the second field. The final
  // ")" lies behind that unused field and doesn't appear.
  formatSingle(0, 1.0f, EndAction::None);
  EXPECT_EQ(model.standardOutput(), "%1(1) and (");
  endMask(0);
  EXPECT_EQ(model.standardOutput(), "%1(1) and (");
  beginMask("no field");
  endMask(0);
  EXPECT_EQ(model.standardOutput(), "%1(1) and (no field");
}

// The first value uses the mask's only field and its trailing space; the second then starts from
// the mask's beginning instead of being treated as having no mask.
TEST_F(MaskFormatterOutput, UsedUpMaskStartsAgain) {
  beginMask("#.## ");
  formatSingle(0, 0.125f, EndAction::None);
  formatSingle(0, 0.25f, EndAction::None);
  endMask(0);
  EXPECT_EQ(model.standardOutput(), "0.13 0.25 ");
}

TEST_F(MaskFormatterOutput, EndMaskWritesLiteralsUpToTheNextField) {
  beginMask("(#) and (#)");
  formatSingle(0, 1.0f, EndAction::None);
  endMask(0);
  EXPECT_EQ(model.standardOutput(), "(1) and (");
  beginMask("no field");
  endMask(0);
  EXPECT_EQ(model.standardOutput(), "(1) and (no field");
  endMask(0);  // no mask: nothing
  EXPECT_EQ(model.standardOutput(), "(1) and (no field");
}

// The trailing literal comes before the line break, so the space precedes "\r\n".
TEST_F(MaskFormatterOutput, LineBreakEndsTheLine) {
  beginMask("#.# ");
  formatSingle(0, 2.5f, EndAction::LineBreak);
  endMask(0);
  EXPECT_EQ(model.standardOutput(), "2.5 \r\n");
}

TEST_F(MaskFormatterOutput, BeginMaskKeepsItsOwnCopy) {
  std::string mask = "#.## ";
  beginMask(mask);
  // The replacement has the same length as the mask, so a formatter still looking at the caller's
  // characters would find no field in them.
  mask = "XXXXX";
  formatSingle(0, 0.5f, EndAction::None);
  EXPECT_EQ(model.standardOutput(), "0.50 ");
}

}  // namespace
}  // namespace pelm::console
