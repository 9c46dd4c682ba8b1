// Arbitrary bytes as an entered line and as redirected standard input: the
// fields must come out the same both ways, stay within the 67-character
// buffer, always make progress, and convert as the C library's strtod and
// strtoumax do. Memory stays in proportion to the input.
#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/field_reader.hpp"
#include "files/file_device.hpp"
#include "files/file_table.hpp"
#include "numbers/number_text.hpp"
#include "platform/model/model_console.hpp"

namespace {

using namespace pelm;

// Aborts rather than returning an error, since the fuzzer records an abort as a finding and keeps
// the input. Unlike assert, it also holds in builds with NDEBUG.
void require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "field reader invariant broken: %s\n", what);
    std::abort();
  }
}

struct Field {
  std::string text;
  bool real = false;
};

// Stricter than ==: values are compared bit by bit, so 0.0 and -0.0 differ. NaNs match on sign
// alone, whatever their payload.
bool sameValue(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) {
    return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
  }
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

void checkConversions(const Field& field) {
  const int length = static_cast<int>(field.text.size());
  const double real = numbers::textToReal(field.text.data(), length);
  char* end = nullptr;
  const double reference = std::strtod(field.text.c_str(), &end);
  // When strtod converts nothing it leaves end at the start of the text; the expected value is
  // then positive zero, so a lone "-" must not give -0.0.
  require(sameValue(real, end == field.text.c_str() ? 0.0 : reference),
          "real text differs from strtod");
  const std::size_t start = field.text.find_first_not_of(' ');
  // Base-10 strtoumax knows no '&' prefix, so such fields skip the integer comparison. A lone '&'
  // has nothing after it and is still compared, with 0 expected.
  const bool radix =
      start != std::string::npos && field.text[start] == '&' && field.text.size() - start > 1;
  if (!radix) {
    // strtoumax works unsigned and the cast brings the sign back: "-5" wraps to 2^64 - 5 and
    // becomes -5. Digits beyond 64 bits saturate at the largest unsigned value, so -1 is expected
    // for them.
    const auto expected =
        static_cast<std::int64_t>(std::strtoumax(field.text.c_str(), nullptr, 10));
    require(numbers::textToInt64(field.text.data(), length) == expected,
            "integer text differs from strtoumax");
  }
}

// Reads fields until the input runs out; a bounded number of empty fields
// after that must change nothing.
std::vector<Field> scanFields(bool stream, std::size_t size) {
  std::vector<Field> fields;
  // Bounds the loop at size + 2 passes, so a reader that never reports the end cannot hang here.
  // For the stream this is the loop's one limit, as the position check below covers the line
  // alone.
  for (std::size_t guard = 0; guard <= size + 1; ++guard) {
    const bool atEnd = stream ? console::endOfRedirectedInput()
                              : static_cast<std::size_t>(console::inputSource().position) >= size;
    if (atEnd) break;
    const std::int32_t before = console::inputSource().position;
    // Room for kFieldLimit characters, the terminator at index kFieldLimit at the latest, and one
    // guard byte after it that nextField must leave alone.
    char buffer[console::kFieldLimit + 2];
    buffer[console::kFieldLimit + 1] = 'G';
    Field field;
    const int length = console::nextField(buffer, console::kFieldLimit, field.real);
    require(length >= 0 && length <= console::kFieldLimit, "field length out of range");
    require(buffer[length] == '\0', "field not terminated");
    require(buffer[console::kFieldLimit + 1] == 'G', "field buffer overrun");
    if (!stream) require(console::inputSource().position > before, "no progress in the line");
    field.text.assign(buffer, static_cast<std::size_t>(length));
    fields.push_back(std::move(field));
  }
  char buffer[console::kFieldLimit + 1];
  // Starts as true so that the check below shows nextField itself clears the flag when no input is
  // left.
  bool real = true;
  require(console::nextField(buffer, console::kFieldLimit, real) == 0 && !real,
          "a field after the end of input");
  return fields;
}

// Each read must succeed, also one past the last field; callers ask for one value more than there
// are fields.
std::vector<float> readValues(std::size_t count) {
  std::vector<float> values;
  for (std::size_t i = 0; i < count; ++i) {
    float value = 0;
    require(console::readSingleField(value) == ErrorCode::Success, "readSingleField failed");
    values.push_back(value);
  }
  return values;
}

ErrorCode discardWrite(files::FileSlot&, const std::uint8_t*, std::int64_t) {
  return ErrorCode::Success;
}

// The console's slot reading the model's standard input, as the line input
// sets it up for redirected input.
void redirect(platform::ModelConsole& model, const files::FileOps& ops) {
  platform::install(&model);
  files::resetFileTable();
  // Set after the table is reset and before the console is selected. The slot keeps only the
  // address, so ops must outlive every read through it.
  files::consoleSlot().ops = &ops;
  require(console::selectInputFile(0) == ErrorCode::Success, "cannot select the console");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Passes over inputs above 1 MiB (1048576 bytes), which bounds the time and memory of a run.
  if (size > (1u << 20)) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  files::FileOps ops;
  ops.readBytes = files::readStandardInput;
  ops.writeBytes = discardWrite;
  platform::ModelConfig config;
  config.inputIsConsole = false;
  config.outputIsConsole = false;
  config.standardInput = bytes;

  console::setInputText(bytes);
  const std::vector<Field> lineFields = scanFields(false, size);
  // Checking the line's fields is enough, since the stream's fields must equal them below.
  for (const Field& field : lineFields) checkConversions(field);

  {
    // A new model for each pass, so that standard input is read from its first byte again.
    platform::ModelConsole model(config);
    redirect(model, ops);
    const std::vector<Field> streamFields = scanFields(true, size);
    // Comes before the loop, which uses one index for both lists.
    require(streamFields.size() == lineFields.size(), "stream and line differ in fields");
    for (std::size_t i = 0; i < lineFields.size(); ++i) {
      require(streamFields[i].text == lineFields[i].text, "stream and line differ in a field");
      require(streamFields[i].real == lineFields[i].real, "stream and line differ in a flag");
    }
  }

  // The values, with one more field than there are, both ways.
  console::setInputText(bytes);
  const std::vector<float> lineValues = readValues(lineFields.size() + 1);
  {
    platform::ModelConsole model(config);
    redirect(model, ops);
    const std::vector<float> streamValues = readValues(lineFields.size() + 1);
    for (std::size_t i = 0; i < lineValues.size(); ++i) {
      // Widening a float to double is exact, so values that differ as singles still differ here.
      require(sameValue(lineValues[i], streamValues[i]), "stream and line differ in a value");
    }
    // The extra value, such as the fourth for three fields; the stream's was matched to it in the
    // loop above.
    require(lineValues.back() == 0.0f, "a value after the end of input");
  }

  console::resetInputSource();
  files::resetFileTable();
  platform::install(nullptr);
  return 0;
}
