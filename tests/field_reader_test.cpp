#include "console/field_reader.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "files/file_table.hpp"
#include "numbers/entry_text.hpp"
#include "tests/support/redirected_input.hpp"

namespace pelm::console {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Equal to the bit, except that any two NaNs of the same sign are equal.
::testing::AssertionResult sameFloat(float actual, float expected) {
  const bool bothNaN =
      std::isnan(actual) && std::isnan(expected) && std::signbit(actual) == std::signbit(expected);
  if (bothNaN || std::bit_cast<std::uint32_t>(actual) == std::bit_cast<std::uint32_t>(expected)) {
    return ::testing::AssertionSuccess();
  }
  char text[96];
  std::snprintf(text, sizeof text, "got %.9g (%a), want %.9g (%a)", double{actual}, double{actual},
                double{expected}, double{expected});
  return ::testing::AssertionFailure() << text;
}

float readOne() {
  float value = -99.0f;
  EXPECT_EQ(readSingleField(value), ErrorCode::Success);
  return value;
}

std::vector<std::string> allFields(std::vector<bool>* reals = nullptr) {
  std::vector<std::string> fields;
  const std::string& text = inputSource().text;
  while (static_cast<std::size_t>(inputSource().position) < text.size()) {
    char buffer[kFieldLimit + 1];
    bool real = false;
    const int length = nextField(buffer, kFieldLimit, real);
    fields.emplace_back(buffer, static_cast<std::size_t>(length));
    if (reals != nullptr) reals->push_back(real);
  }
  return fields;
}

class FieldReader : public ::testing::Test {
 protected:
  void SetUp() override { resetInputSource(); }
  void TearDown() override { resetInputSource(); }
};

// The examples of field_reader.hpp, line by line.
TEST_F(FieldReader, HeaderExamples) {
  const struct {
    std::string line;
    std::vector<float> values;
  } entries[] = {
      {"15 5 10", {15, 5, 10}},
      {"1,,5", {1, 0, 5}},
      {"1 2 3 4", {1, 2, 3}},
      {"&H1F", {31}},
      {"1d2", {100}},
      {"0x1A", {0}},
      {"0x1A.", {26}},
      {"12abc", {12}},
      {"16777217", {16777216}},
      {"1.00000005960464478", {1.0f}},
      {std::string(70, '1'), {kInf, 111}},
  };
  for (const auto& entry : entries) {
    SCOPED_TRACE(entry.line);
    setInputText(entry.line);
    for (const float value : entry.values) EXPECT_TRUE(sameFloat(readOne(), value));
  }
  const struct {
    const char* line;
    std::vector<std::string> fields;
    std::vector<bool> reals;
  } scans[] = {
      {"12 , 34", {"12", "34"}, {false, false}},
      {"\"1 2\" 3", {"1 2", "3"}, {false, false}},
      {"1d-2", {"1e-2"}, {true}},
      {"&Hd", {"&Hd"}, {false}},
  };
  for (const auto& scan : scans) {
    setInputText(scan.line);
    std::vector<bool> reals;
    EXPECT_EQ(allFields(&reals), scan.fields) << scan.line;
    EXPECT_EQ(reals, scan.reals) << scan.line;
  }
}

TEST_F(FieldReader, EnteredLinesGiveTheirThreeValues) {
  struct Case {
    std::string line;
    float perm, cond, freq;
  };
  const Case cases[] = {
      {"15 5 10", 15, 5, 10},
      {"15,5,10", 15, 5, 10},
      {"15 , 5 ,10", 15, 5, 10},
      {"1,5 2 3", 1, 5, 2},  // a decimal comma separates fields
      {"1,,5", 1, 0, 5},
      {"", 0, 0, 0},
      {"7", 7, 0, 0},
      {"1 2 3 4", 1, 2, 3},
      {"\"1 2\" 3 4", 1, 3, 4},  // the quoted field is "1 2", decimal up to the space
      {"5\3773 2 1", 5, 2, 1},   // byte 255 is an ordinary character
      {"\t 2.5\t,\t-3e1   4d-1  ", 2.5f, -30, static_cast<float>(0.4)},
      {"1\r2\r3", 1, 2, 3},
      {"1\r\n2\n3", 1, 2, 3},
      {std::string("1\0 2 3", 6), 1, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    setInputText(c.line);
    EXPECT_TRUE(sameFloat(readOne(), c.perm));
    EXPECT_TRUE(sameFloat(readOne(), c.cond));
    EXPECT_TRUE(sameFloat(readOne(), c.freq));
  }
}

TEST_F(FieldReader, SingleFieldsConvertByTheFieldGrammar) {
  struct Case {
    const char* field;
    float value;
  };
  // clang-format off
  const Case cases[] = {
      {"1.5e2", 150}, {"1d2", 100}, {"1D-2", static_cast<float>(0.01)},
      {"&H1F", 31}, {"&h1f", 31}, {"&O17", 15}, {"&17", 15}, {"&B101", 5},
      {"&HE", 14},  // an 'E' after '&' does not make the field real
      {"&1.5", 1}, {"&", 0}, {"&H", 0},
      {"0x1A", 0},  // integer text: decimal digits only
      {"0x1A.", 26}, {"0x1p3", 0}, {"0x1.8p3", 12},
      {"0x1d", 30},  // 'd' becomes 'e': real text 0x1e
      {"-5", -5}, {"+5", 5}, {"--5", 0}, {"12abc", 12}, {"abc", 0}, {"1.5.6", 1.5f},
      {"16777217", 16777216},         // one rounding, ties to even
      {"1.00000005960464478", 1.0f},  // binary64 midpoint, then to even
      {"1e39", kInf}, {"1e400", kInf}, {"3.5e38", kInf}, {"-1e39", -kInf},
      {"inf", 0}, {"infinity", 0}, {"inf.", kInf}, {"-Infinity.", -kInf},
      {"nan.", kNaN}, {"-nan.", -kNaN}, {"NAN(abc_1).", kNaN},
      {"1e-50", 0.0f}, {"-1e-50", -0.0f}, {"-0.", -0.0f},
      {"&HFFFFFFFFFFFFFFFF", -1},  // 18 characters: 64-bit
      {"&HFFFFFFF", 268435456},    // 9 characters: 32-bit
      {"&HFFFFFFFF", 4294967296.0f}, {"&H80000000", 2147483648.0f},
      {"&H8000000000000000", -9223372036854775808.0f}, {"&O37777777777", 4294967296.0f},
      {"2147483648", 2147483648.0f}, {"-2147483648", -2147483648.0f}, {"999999999", 1e9f},
      {"123456789012345678", 123456789012345678.0f},
      {"18446744073709551617", 18446744073709551616.0f},  // 20 digits: real text
      {"0x1p-149.", 0x1p-149f},                           // the least binary32
      {"0x1p-150.", 0.0f},                                // half of it: ties to even
      {"0x1.000001p-150.", 0x1p-149f},
      {"0x1.fffffep127.", 0x1.fffffep127f}, {"0x1.fffffefp127.", 0x1.fffffep127f},
      {"0x1.ffffffp127.", kInf},  // the binary32 overflow threshold
      {"0x.8p1.", 1}, {"0x.", 0}, {"1e", 1}, {".5", 0.5f}, {".", 0}, {"-.", 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    setInputText(c.field);
    EXPECT_TRUE(sameFloat(readOne(), c.value));
  }
}

TEST_F(FieldReader, SeventyDigitsMakeAFieldOf67AndAnotherOfThree) {
  setInputText(std::string(70, '1') + " 2");
  std::vector<bool> reals;
  const std::vector<std::string> fields = allFields(&reals);
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[0], std::string(67, '1'));
  EXPECT_EQ(fields[1], "111");
  EXPECT_EQ(fields[2], "2");
  EXPECT_FALSE(reals[0]);

  setInputText(std::string(70, '1'));
  EXPECT_TRUE(sameFloat(readOne(), kInf));  // 1.1e66 overflows binary32
  EXPECT_TRUE(sameFloat(readOne(), 111));
}

TEST_F(FieldReader, FieldsSplitAtBlanksCommasQuotesAndLineEnds) {
  struct Case {
    std::string line;
    std::vector<std::string> fields;
  };
  const std::string a67(67, 'a');
  const Case cases[] = {
      {"  12  ,  34\t\t56\r\n78", {"12", "34", "56", "78"}},
      {"\"a,b c\"x,e", {"a,b cx", "e"}},
      {"x\"y\" z", {"x\"y\"", "z"}},
      {"\"ab", {"ab"}},
      {"\"\"5", {"5"}},
      {"\"1\n2\"", {"1", "2\""}},  // a line end ends even a quoted field
      {"1\r\r2", {"1", "", "2"}},
      {"1,,", {"1", ""}},
      {a67 + "a", {a67, "a"}},
      {a67 + ",b", {a67, "b"}},
      {a67 + "  \t b", {a67, "b"}},
      {a67 + "\r\nb", {a67, "b"}},
      {a67 + "\"b c\"", {a67, "b c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    setInputText(c.line);
    EXPECT_EQ(allFields(), c.fields);
  }
}

TEST_F(FieldReader, TheRealFlagFollowsPointsExponentsAndRadixes) {
  struct Case {
    const char* field;
    const char* stored;
    bool real;
  };
  const Case cases[] = {
      {"12", "12", false},     {"1.", "1.", true},      {"1e5", "1e5", true},
      {"1E5", "1E5", true},    {"1d5", "1e5", true},    {"1D5", "1E5", true},
      {"&Hd", "&Hd", false},   {"&1e5", "&1e5", false}, {"1.5&", "1.5&", true},
      {"x&.D", "x&.D", false}, {"inf", "inf", false},   {"nan", "nan", false},
  };
  for (const Case& c : cases) {
    setInputText(c.field);
    char buffer[kFieldLimit + 1];
    bool real = !c.real;
    const int length = nextField(buffer, kFieldLimit, real);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(length)), c.stored) << c.field;
    EXPECT_EQ(buffer[length], '\0');
    EXPECT_EQ(real, c.real) << c.field;
  }
}

TEST_F(FieldReader, TheEndOfTheTextGivesEmptyFieldsAndConsumesNothing) {
  setInputText("  ");
  char buffer[kFieldLimit + 1] = "junk";
  bool real = true;
  EXPECT_EQ(nextField(buffer, kFieldLimit, real), 0);
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_FALSE(real);
  EXPECT_EQ(nextField(buffer, kFieldLimit, real), 0);
  EXPECT_EQ(inputSource().position, 2);
  EXPECT_EQ(readFieldChar(), -1);
  EXPECT_FALSE(endOfRedirectedInput());  // the text is no stream
}

TEST_F(FieldReader, CharactersComeBackAsUnsignedBytesAndStepBack) {
  setInputText("\377a");
  unreadFieldChar('z');  // at the start: nothing to step back over
  EXPECT_EQ(readFieldChar(), 255);
  EXPECT_EQ(readFieldChar(), 'a');
  EXPECT_EQ(readFieldChar(), -1);
  unreadFieldChar(-1);  // the end of input is never put back
  EXPECT_EQ(readFieldChar(), -1);
  unreadFieldChar('q');  // the byte is not compared
  EXPECT_EQ(readFieldChar(), 'a');
}

// ---- Redirected input: fields from the console's slot -----------------------

// Standard input comes from the model console; the console's slot reads it
// as the line input fills it in when input is redirected.
class RedirectedFields : public ::testing::Test {
 protected:
  void start(std::string input) { ASSERT_EQ(input_.start(std::move(input)), ErrorCode::Success); }

  // One entry as the entry loop makes it: three fields, then its results
  // and line break written to the console.
  std::vector<float> entry() {
    std::vector<float> values{readOne(), readOne(), readOne()};
    files::writeBytesAt(&files::consoleSlot(), 0, "2.5 1.2 \r\n", 10, true);
    return values;
  }

  test_support::RedirectedInput input_;
};

TEST_F(RedirectedFields, NumbersAnEntryDoesNotReadStayForTheNext) {
  start("15 5 10 4\n1 1\n");
  EXPECT_EQ(entry(), (std::vector<float>{15, 5, 10}));
  EXPECT_FALSE(endOfRedirectedInput());
  EXPECT_EQ(entry(), (std::vector<float>{4, 1, 1}));
  EXPECT_TRUE(endOfRedirectedInput());
  EXPECT_EQ(entry(), (std::vector<float>{0, 0, 0}));
}

TEST_F(RedirectedFields, FieldsRunOnToTheFollowingLines) {
  start("15\n5\n10\n20,30\n");
  EXPECT_EQ(entry(), (std::vector<float>{15, 5, 10}));
  EXPECT_EQ(entry(), (std::vector<float>{20, 30, 0}));
}

TEST_F(RedirectedFields, LineEndsOfAnyKindLoseNoCharacter) {
  for (const char* input : {"1 2 3\r4 5 6\r", "1 2 3\r\n4 5 6\r\n", "1 2 3\n4 5 6",
                            "1\r2\r3\r4\r5\r6", "1 2 3 \r 4 5 6"}) {
    SCOPED_TRACE(input);
    start(input);
    EXPECT_EQ(entry(), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(entry(), (std::vector<float>{4, 5, 6}));
    EXPECT_TRUE(endOfRedirectedInput());
  }
}

TEST_F(RedirectedFields, AStreamGivesTheSameFieldsAsTheLine) {
  const char* lines[] = {"15,5,10",    "1,5 2 3",       "1,,5",         "\"1 2\" 3 4",
                         "5\3773 2 1", "0x1d &HE 1D-2", "-0. nan. 1e39"};
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    setInputText(line);
    const std::vector<float> fromLine{readOne(), readOne(), readOne()};
    start(std::string(line) + "\n");
    const std::vector<float> fromStream{readOne(), readOne(), readOne()};
    for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(sameFloat(fromStream[i], fromLine[i]));
  }
}

TEST_F(RedirectedFields, TheEndOfTheStreamIsFoundWithoutLosingAByte) {
  start("");
  EXPECT_TRUE(endOfRedirectedInput());
  EXPECT_EQ(entry(), (std::vector<float>{0, 0, 0}));

  start("7");
  EXPECT_FALSE(endOfRedirectedInput());
  EXPECT_FALSE(endOfRedirectedInput());
  EXPECT_TRUE(sameFloat(readOne(), 7));
  EXPECT_TRUE(endOfRedirectedInput());
}

// Within the read-ahead, at its end (the next piece still to come, or
// none), and with bytes pushed back: the answer, and every byte still there.
TEST_F(RedirectedFields, TheEndIsAnsweredAlikeWherever) {
  constexpr std::size_t kPiece = 4096;  // the read-ahead's piece (file_device.cpp)
  for (const std::size_t size : {std::size_t{2}, kPiece - 1, kPiece, kPiece + 1, 2 * kPiece}) {
    SCOPED_TRACE(size);
    std::string input(size, ' ');
    for (std::size_t i = 0; i < size; i += 7) input[i] = static_cast<char>('0' + i % 10);
    start(input);
    std::string read;
    while (!endOfRedirectedInput()) {
      ASSERT_FALSE(endOfRedirectedInput());  // asking twice takes nothing
      if (read.size() % 5 == 3) {
        ASSERT_EQ(files::pushBackBytes(&files::consoleSlot(),
                                       reinterpret_cast<const std::uint8_t*>("#"), 1),
                  ErrorCode::Success);
        ASSERT_FALSE(endOfRedirectedInput());
        ASSERT_EQ(readFieldChar(), '#');
      }
      const int ch = readFieldChar();
      ASSERT_GE(ch, 0);
      read += static_cast<char>(ch);
    }
    EXPECT_EQ(read, input);
    EXPECT_EQ(readFieldChar(), -1);
    ASSERT_EQ(
        files::pushBackBytes(&files::consoleSlot(), reinterpret_cast<const std::uint8_t*>("9"), 1),
        ErrorCode::Success);
    EXPECT_FALSE(endOfRedirectedInput());
    EXPECT_TRUE(sameFloat(readOne(), 9));
    EXPECT_TRUE(endOfRedirectedInput());
  }
}

// The entry loop selects the console's slot for every entry: selecting it
// again loses no byte, and drops any text left beside it.
TEST_F(RedirectedFields, SelectingTheSourceAgainKeepsItsBytes) {
  start("4 5 6 7\n");
  EXPECT_TRUE(sameFloat(readOne(), 4));
  ASSERT_EQ(selectInputFile(0), ErrorCode::Success);
  EXPECT_TRUE(sameFloat(readOne(), 5));
  inputSource().text = "leftover";
  inputSource().position = 3;
  ASSERT_EQ(selectInputFile(0), ErrorCode::Success);
  EXPECT_TRUE(inputSource().text.empty());
  EXPECT_EQ(inputSource().position, 0);
  EXPECT_EQ(inputSource().sourceSlot, &files::consoleSlot());
  EXPECT_TRUE(sameFloat(readOne(), 6));
  setInputText("1 2");
  ASSERT_EQ(selectInputFile(0), ErrorCode::Success);
  EXPECT_TRUE(inputSource().text.empty());
  EXPECT_TRUE(sameFloat(readOne(), 7));
  EXPECT_TRUE(endOfRedirectedInput());
}

TEST_F(RedirectedFields, AHugeLineWithoutLineEndsIsReadInBoundedFields) {
  std::string input(1 << 20, '7');
  input[5000] = '\0';
  input[9000] = '\xff';
  start(input);
  std::size_t fields = 0;
  std::size_t characters = 0;
  char buffer[kFieldLimit + 2];
  while (!endOfRedirectedInput()) {
    buffer[kFieldLimit + 1] = 'G';
    bool real = false;
    const int length = nextField(buffer, kFieldLimit, real);
    ASSERT_GT(length, 0);
    ASSERT_LE(length, kFieldLimit);
    ASSERT_EQ(buffer[length], '\0');
    ASSERT_EQ(buffer[kFieldLimit + 1], 'G');
    characters += static_cast<std::size_t>(length);
    ++fields;
  }
  EXPECT_EQ(characters, input.size());
  EXPECT_EQ(fields, (input.size() + kFieldLimit - 1) / kFieldLimit);
}

TEST_F(RedirectedFields, OnlyAnOpenSlotCanBeSelected) {
  setInputText("9 8");
  for (files::FileNumber number : {0, 1, 255, -1, 256, -2}) {
    EXPECT_EQ(selectInputFile(number), ErrorCode::InvalidCall) << number;
  }
  EXPECT_EQ(inputSource().sourceSlot, nullptr);
  EXPECT_TRUE(sameFloat(readOne(), 9));
}

TEST_F(RedirectedFields, ANumberedFileCanBeTheSource) {
  namespace fs = std::filesystem;
  const fs::path file = fs::temp_directory_path() /
                        ("pelm_fields_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
  std::ofstream(file, std::ios::binary) << "3.5,&B11\r\n-2";
  ASSERT_EQ(files::openNumberedFile(file.string().c_str(), 0, files::FileAccess::Read, 0, 3, 0),
            ErrorCode::Success);
  setInputText("leftover");
  ASSERT_EQ(selectInputFile(3), ErrorCode::Success);
  EXPECT_TRUE(inputSource().text.empty());
  EXPECT_EQ(inputSource().position, 0);
  EXPECT_TRUE(sameFloat(readOne(), 3.5f));
  EXPECT_TRUE(sameFloat(readOne(), 3));
  EXPECT_TRUE(sameFloat(readOne(), -2));
  EXPECT_TRUE(endOfRedirectedInput());
  files::resetFileTable();
  fs::remove(file);
}

// The pure entry reader (numbers/entry_text.hpp), which the formats and other
// front ends use, reads the very entries that batch use reads from the
// console's slot: random streams of every kind of field and separator, long
// enough to cross the read-ahead's pieces.
TEST_F(RedirectedFields, ThePureEntryReaderReadsTheSameEntries) {
  const char* pieces[] = {"15",  "5.5", "1d2",   "&H1F", "-3",    "\"1 2\"", "0x1A.", "1e40",
                          "nan", ".",   "12abc", "\xff", "67.37", "0.9374",  "135.6", "1234567",
                          " ",   "  ",  "\t",    ",",    "\n",    "\r\n",    "\r",    "\""};
  std::mt19937 random(17);
  for (int round = 0; round < 60; ++round) {
    std::string text;
    const std::size_t count = random() % 3000;
    for (std::size_t i = 0; i < count; ++i) text += pieces[random() % std::size(pieces)];
    SCOPED_TRACE(round);
    start(text);
    std::vector<float> fromConsole;
    while (!endOfRedirectedInput()) {
      for (int i = 0; i < 3; ++i) fromConsole.push_back(readOne());
    }
    std::vector<float> fromText;
    for (const numbers::Entry& e : numbers::readEntries(text)) {
      fromText.insert(fromText.end(), {e.perm, e.cond, e.freq});
    }
    ASSERT_EQ(fromText.size(), fromConsole.size());
    for (std::size_t i = 0; i < fromText.size(); ++i) {
      ASSERT_TRUE(sameFloat(fromText[i], fromConsole[i])) << "field " << i;
    }
  }
}

}  // namespace
}  // namespace pelm::console
