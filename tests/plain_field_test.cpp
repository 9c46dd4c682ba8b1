#include "numbers/plain_field.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "console/field_reader.hpp"
#include "files/file_table.hpp"
#include "tests/support/redirected_input.hpp"

namespace pelm::console {
using namespace pelm::numbers;
namespace {

// Where the standard input's read-ahead takes a new piece (file_device.cpp).
constexpr std::size_t kInputPiece = 4096;

struct Scan {
  std::optional<std::size_t> taken;  // bytes consumed; none when declined
  float value = 0;
};

Scan scan(const std::string& bytes) {
  const auto* first = reinterpret_cast<const std::uint8_t*>(bytes.data());
  float value = -99.0f;
  const std::uint8_t* after = scanPlainField(first, first + bytes.size(), value);
  if (after == nullptr) {
    EXPECT_EQ(value, -99.0f) << "a declined field stores no value";
    return {};
  }
  return {static_cast<std::size_t>(after - first), value};
}

std::uint32_t bits(float value) { return std::bit_cast<std::uint32_t>(value); }

// The general way over the same bytes as entered text: its value and where
// it leaves the text.
Scan general(const std::string& bytes) {
  setInputText(bytes);
  float value = -99.0f;
  EXPECT_EQ(readFieldGenerally(value), ErrorCode::Success);
  return {static_cast<std::size_t>(inputSource().position), value};
}

class PlainField : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plainFieldsConvertDirectly()) GTEST_SKIP() << "binary64 arithmetic runs wider here";
    resetInputSource();
  }
  void TearDown() override { resetInputSource(); }
};

TEST_F(PlainField, TakesTheFieldAndItsDelimiterAsTheGeneralScanDoes) {
  struct Case {
    std::string bytes;
    std::size_t taken;
    float value;
  };
  const std::string digits15 = "123456789012345";
  const Case cases[] = {
      {"67.37 0.9", 6, static_cast<float>(67.37)},
      {"12\r\n5", 4, 12},
      {" 1. ,x", 5, 1},
      {"\t 0.9374\n", 9, static_cast<float>(0.9374)},
      {"644\n", 4, 644},
      {"5,6", 2, 5},
      {"5\r6", 2, 5},
      {"5\r\r", 2, 5},
      {"5 \t 6", 4, 5},
      {"5  \r\n6", 5, 5},
      {"5 ,, ", 3, 5},
      {"5 x", 2, 5},
      {"5 \"6\"", 2, 5},
      {".5 \n", 4, 0.5f},
      {"000.000 ,", 9, 0},
      {digits15 + "\n", 16, 123456789012345.0f},
      {"1234567.89012345,", 17, static_cast<float>(1234567.89012345)},
      {".123456789012345\n", 17, static_cast<float>(0.123456789012345)},
      {"16777217\n", 9, 16777216},
      {"16777219,", 9, 16777220},  // a tie, to even
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const Scan fast = scan(c.bytes);
    ASSERT_TRUE(fast.taken.has_value());
    EXPECT_EQ(*fast.taken, c.taken);
    EXPECT_EQ(bits(fast.value), bits(c.value));
    const Scan slow = general(c.bytes);
    EXPECT_EQ(fast.taken, slow.taken);
    EXPECT_EQ(bits(fast.value), bits(slow.value));
  }
}

TEST_F(PlainField, DeclinesAnythingElseAndAnEndItCannotSettle) {
  // clang-format off
  const std::string cases[] = {
      "", "  ", "7", "7 ", "7 \t", "7\r", "1.5", ".5 \t", "1234567.1234567",  // the end unsettled
      ".", ". \n", "-5 ", "-5\n", "+5\n", "1e3 ", "1E3\n", "1d2\n", "0x1A\n", "&H1F\n",
      "\"12\"\n", "12\"x\"\n", "1.5.6\n", "12abc\n", "1234567890123456 ", "12345678.90123456\n",
      "0000000000000000\n", "inf.\n", "5\377\n", std::string("5\0\n", 3), "5;", "5\v\n", "5\f\n",
      "5/\n", "5:\n", "/5\n", ":5\n",
  };
  // clang-format on
  for (const std::string& bytes : cases) {
    EXPECT_FALSE(scan(bytes).taken.has_value()) << bytes;
  }
}

// Random plain fields with random blanks and delimiters around them: each
// is taken, with the general way's value (to the bit) and end.
TEST_F(PlainField, AgreesWithTheGeneralWayOnManyGeneratedFields) {
  std::mt19937_64 random(20261216);
  const char* const before[] = {"", "", " ", "\t", "  \t "};
  const char* const after[] = {",",     "\n",   "\r\n", "\r7", " 7",   "\t,8", " \n9",
                               " \r\n", " \r,", "  \"", ", 1", "\r\r", " \t x"};
  for (int i = 0; i < 200000; ++i) {
    const int count = 1 + static_cast<int>(random() % kPlainDigitLimit);
    std::string field;
    for (int d = 0; d < count; ++d) {
      // Zeros more often than other digits, for leading and trailing ones.
      const auto r = random() % 13;
      field += static_cast<char>('0' + (r >= 10 ? 0 : r));
    }
    const auto point = random() % static_cast<std::uint64_t>(count + 2);
    if (point <= static_cast<std::uint64_t>(count))
      field.insert(static_cast<std::size_t>(point), 1, '.');
    const std::string bytes =
        before[random() % std::size(before)] + field + after[random() % std::size(after)];
    const Scan fast = scan(bytes);
    ASSERT_TRUE(fast.taken.has_value()) << bytes;
    const Scan slow = general(bytes);
    ASSERT_EQ(fast.taken, slow.taken) << bytes;
    ASSERT_EQ(bits(fast.value), bits(slow.value)) << bytes;
  }
}

// The product by 10^-k in place of the quotient by 10^k: the same single
// for every integer below the limit and every count of decimals it covers,
// and the quotient's single just past the limits.
TEST_F(PlainField, ValuesByProductAreTheQuotientsForEveryShortField) {
  constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
  for (int k = 0; k <= kProductFractionLimit; ++k) {
    const double power = kPowers[k];
    std::uint64_t differ = 0;
    for (std::uint64_t a = 0; a < kProductDigitsLimit; ++a) {
      const auto quotient = static_cast<float>(static_cast<double>(a) / power);
      differ += bits(plainFieldValue(a, k)) != bits(quotient);
    }
    EXPECT_EQ(differ, 0U) << "with " << k << " decimals";
  }
  EXPECT_EQ(bits(plainFieldValue(kProductDigitsLimit + 1, 8)),
            bits(static_cast<float>(static_cast<double>(kProductDigitsLimit + 1) / 1e8)));
  EXPECT_EQ(bits(plainFieldValue(6737, 2)), bits(67.37f));
}

// Whether the bytes begin with a plain field whose end they settle: the
// header's description, read byte by byte.
bool plainAndSettled(const std::string& bytes) {
  const auto blank = [&](std::size_t i) { return bytes[i] == ' ' || bytes[i] == '\t'; };
  std::size_t i = 0;
  while (i < bytes.size() && blank(i)) ++i;
  int digits = 0;
  bool point = false;
  for (; i < bytes.size(); ++i) {
    if (bytes[i] >= '0' && bytes[i] <= '9') {
      ++digits;
    } else if (bytes[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (i == bytes.size() || digits == 0 || digits > kPlainDigitLimit) return false;
  if (blank(i)) {
    while (i < bytes.size() && blank(i)) ++i;
    if (i == bytes.size()) return false;
  } else if (bytes[i] != ',' && bytes[i] != '\n' && bytes[i] != '\r') {
    return false;
  }
  return bytes[i] != '\r' || i + 1 < bytes.size();
}

// Fields of every length with all kinds of bytes around and behind them, so
// that both the short spans and those with room for whole words at once are
// met: taken exactly when plain and settled, and then as the general way
// takes them.
TEST_F(PlainField, TakesExactlyThePlainFieldsWithTheGeneralWaysValues) {
  std::mt19937_64 random(20261217);
  const std::string fieldBytes = "0123456789000.";
  const std::string anyBytes = std::string("0123456789. \t,\n\r-+eE&\"x/:\377\200\0", 29);
  const auto pick = [&](const std::string& from) {
    return from[static_cast<std::size_t>(random() % from.size())];
  };
  int taken = 0;
  for (int i = 0; i < 300000; ++i) {
    std::string bytes(static_cast<std::size_t>(random() % 3 == 0 ? random() % 3 : 0), ' ');
    for (auto n = random() % 19; n > 0; --n)
      bytes += pick(random() % 8 == 0 ? anyBytes : fieldBytes);
    for (auto n = random() % 3; n > 0; --n) bytes += pick(" \t,\n\r");
    for (auto n = random() % 17; n > 0; --n) bytes += pick(anyBytes);
    const Scan fast = scan(bytes);
    ASSERT_EQ(fast.taken.has_value(), plainAndSettled(bytes)) << bytes;
    if (!fast.taken.has_value()) continue;
    ++taken;
    const Scan slow = general(bytes);
    ASSERT_EQ(fast.taken, slow.taken) << bytes;
    ASSERT_EQ(bits(fast.value), bits(slow.value)) << bytes;
  }
  EXPECT_GT(taken, 50000);  // the plain fields are not a rare few
}

// ---- Through the field reader ---------------------------------------------------

using Reader = ErrorCode (*)(float&);

// Field lines of plain fields and nearly plain ones, with every kind of
// delimiter, and sometimes no line end at the close.
std::string generatedLine(std::mt19937_64& random) {
  // clang-format off
  const char* const fields[] = {
      "67.37", "0.9374", "135.6", "644", "1.", ".5", "0", "007", "-5", "+2.5", "1e5", "2.5E-3",
      "1d2", "0x1A", "&H1F", "\"12\"", "1.5.6", "12abc", ".", "", "inf.", "\377",
      "123456789012345", "1234567890123456", "12345678.9012345", "1234567890.1234567",
      "99999999999999.9", "0.000000000000001"};
  const char* const delimiters[] = {
      " ", "\t", ",", " , ", "  \t", ", ", "\n", "\r\n", "\r", " \r", " \r\n", "\r\r", " \n"};
  // clang-format on
  std::string line;
  const int count = 1 + static_cast<int>(random() % 5);
  for (int i = 0; i < count; ++i) {
    if (random() % 3 == 0) line += random() % 2 == 0 ? " " : "\t";
    line += fields[random() % std::size(fields)];
    if (i + 1 < count || random() % 4 != 0) line += delimiters[random() % std::size(delimiters)];
  }
  return line;
}

// Fields read one after another, each with the position it leaves.
std::vector<std::uint64_t> readEntered(const std::string& line, Reader reader) {
  setInputText(line);
  std::vector<std::uint64_t> reads;
  for (std::size_t i = 0; i < line.size() + 2; ++i) {
    float value = -99.0f;
    EXPECT_EQ(reader(value), ErrorCode::Success);
    reads.push_back(std::uint64_t{bits(value)} << 32 |
                    static_cast<std::uint32_t>(inputSource().position));
  }
  return reads;
}

TEST_F(PlainField, EnteredLinesReadAsTheGeneralWayReadsThem) {
  std::mt19937_64 random(7);
  for (int i = 0; i < 20000; ++i) {
    const std::string line = generatedLine(random);
    ASSERT_EQ(readEntered(line, readSingleField), readEntered(line, readFieldGenerally)) << line;
  }
}

// Standard input from the model console, read through the console's slot
// as when input is redirected.
class RedirectedPlainFields : public PlainField {
 protected:
  // `reads` fields by `reader`, with a result line written after every
  // third as the entry loop does, then every byte left: the values' bits
  // and the rest of the stream.
  std::pair<std::vector<std::uint32_t>, std::string> readStream(const std::string& input,
                                                                Reader reader, int reads) {
    files::resetFileTable();
    EXPECT_EQ(input_.start(input), ErrorCode::Success);
    std::vector<std::uint32_t> values;
    for (int i = 0; i < reads; ++i) {
      float value = -99.0f;
      EXPECT_EQ(reader(value), ErrorCode::Success);
      values.push_back(bits(value));
      if (i % 3 == 2) files::writeBytesAt(&files::consoleSlot(), 0, "2.5 1.2 \r\n", 10, true);
    }
    std::string rest;
    for (int ch = readFieldChar(); ch >= 0; ch = readFieldChar()) rest += static_cast<char>(ch);
    return {values, rest};
  }

  test_support::RedirectedInput input_;
};

// Each line placed so that the read-ahead's next piece begins at each of
// its bytes in turn (the blanks in front are skipped by the first field).
TEST_F(RedirectedPlainFields, FieldsSplitByARefillReadAsTheGeneralWayReadsThem) {
  std::mt19937_64 random(11);
  for (int i = 0; i < 150; ++i) {
    const std::string line = generatedLine(random);
    for (std::size_t split = 0; split <= line.size() + 1; ++split) {
      const std::string input = std::string(kInputPiece - split, ' ') + line;
      const int all = static_cast<int>(line.size()) + 2;
      for (const int reads : {all, 1 + static_cast<int>(random() % 4)}) {
        SCOPED_TRACE(::testing::Message()
                     << "line \"" << line << "\" split " << split << " reads " << reads);
        ASSERT_EQ(readStream(input, readSingleField, reads),
                  readStream(input, readFieldGenerally, reads));
      }
    }
  }
}

// Many lines in a row, over several pieces of read-ahead.
TEST_F(RedirectedPlainFields, ALongStreamReadsAsTheGeneralWayReadsIt) {
  std::mt19937_64 random(13);
  std::string input;
  while (input.size() < 5 * kInputPiece) input += generatedLine(random);
  const int reads = static_cast<int>(input.size()) / 2;
  ASSERT_EQ(readStream(input, readSingleField, reads),
            readStream(input, readFieldGenerally, reads));
}

}  // namespace
}  // namespace pelm::console
