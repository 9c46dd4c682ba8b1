// The formats' run over streams kept in memory: the entries read as batch
// use reads them, wherever the reads cut the input; the text in input
// order; the writer's lines after the results before them; and the end at
// the first refused write.
#include "app/format_run.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "formats/entry_result.hpp"
#include "numbers/entry_text.hpp"

namespace pelm::app {
namespace {

// Input given `chunk` bytes per read at most, each read as one that has to
// wait (what is buffered goes out first); output that takes `limit` bytes
// and refuses the write that would go beyond; a log of what reached each
// stream and of the reads, in order.
class MemoryStreams : public platform::ByteStreams {
 public:
  MemoryStreams(std::string input, std::size_t chunk, std::size_t limit = std::string::npos)
      : input_(std::move(input)), chunk_(chunk), limit_(limit) {}

  std::size_t read(void* bytes, std::size_t count) override {
    flush();
    log += "[read]";
    ++reads;
    const std::size_t n = std::min({count, chunk_, input_.size() - position_});
    std::memcpy(bytes, input_.data() + position_, n);
    position_ += n;
    return n;
  }
  bool write(const void* bytes, std::size_t count) override {
    if (failed_ || delivered.size() + buffered_.size() + count > limit_) {
      failed_ = true;
      return false;
    }
    buffered_.append(static_cast<const char*>(bytes), count);
    return true;
  }
  bool flush() override {
    if (failed_) return false;
    if (!buffered_.empty()) log += "[out]" + buffered_;
    delivered += buffered_;
    buffered_.clear();
    return true;
  }
  std::string outputError() override { return failed_ ? "No space left on device" : ""; }
  // Once the input is read, the next read fails when `inputFails` is set.
  std::string inputError() override {
    return inputFails && position_ == input_.size() ? "Input/output error" : "";
  }
  void writeError(std::string_view text) override {
    errors += text;
    log += "[err]";
    log += text;
  }

  bool inputFails = false;
  std::string delivered;  // standard output as flushed
  std::string errors;
  std::string log;
  int reads = 0;

 private:
  std::string input_;
  std::size_t position_ = 0;
  std::size_t chunk_;
  std::size_t limit_;
  std::string buffered_;
  bool failed_ = false;
};

struct Outcome {
  int status;
  std::string out;
  std::string errors;
};

Outcome run(const char* format, const std::string& input, std::size_t chunk = 4096) {
  MemoryStreams streams(input, chunk);
  const auto writer = formats::makeFormatWriter(format);
  const int status = writeFormat(*writer, streams);
  return {status, streams.delivered, streams.errors};
}

// What the writer gives for the entries that numbers::readEntries reads.
std::string expectedText(const char* format, const std::string& input) {
  const auto writer = formats::makeFormatWriter(format);
  std::string out;
  std::string diagnostics;
  writer->begin(out);
  std::uint64_t number = 0;
  for (const numbers::Entry& entry : numbers::readEntries(input)) {
    writer->entry(formats::correctEntry(++number, entry), out, diagnostics);
  }
  writer->end(out);
  return out;
}

TEST(FormatRun, FieldsAsBatchUseReadsThem) {
  const Outcome csv = run("csv", "1d2 &H1F 10\n15,5\n10\n\"4\" 1 1\r\n");
  EXPECT_EQ(csv.status, 0);
  EXPECT_EQ(csv.out,
            "perm,cond_mS_per_m,freq_MHz,loss_ratio,perm_corrected,cond_corrected_mS_per_m\r\n"
            "100,31,10,0.5572282,76.306564,23.655035\r\n"
            "15,5,10,0.59917015,11.037488,3.6791627\r\n"
            "4,1,1,4.493776,0.18873248,0.04718312\r\n");
  EXPECT_EQ(csv.errors, "");
}

TEST(FormatRun, NoInputGivesTheHeaderAlone) {
  EXPECT_EQ(run("csv", "").out,
            "perm,cond_mS_per_m,freq_MHz,loss_ratio,perm_corrected,cond_corrected_mS_per_m\r\n");
  EXPECT_EQ(run("json", "").out, "");
  // An empty last line is an entry, as in batch use.
  EXPECT_EQ(run("json", "\n").out,
            R"({"perm":0,"cond_mS_per_m":0,"freq_MHz":0,"usable":false,"loss_ratio":null,)"
            R"("perm_corrected":null,"cond_corrected_mS_per_m":null})"
            "\n");
}

// Entries cut anywhere by the reads give what the whole text gives: fields
// of every kind, quotes, CR LF, over-long fields, lines of two and four.
TEST(FormatRun, ReadsCutAnywhereGiveTheSameEntries) {
  const std::vector<std::string> pieces = {"15 5 10\n",
                                           "4,1,1\r\n",
                                           "\"1 2\" 3 4\n",
                                           "1d2 &H1F 10\n",
                                           "0x1A. 12abc -5",
                                           " \t 3  0.1\n100\n",
                                           "nan inf -inf\n",
                                           "1e40 1e-50 7\n",
                                           "\n",
                                           "67.37 0.9374 135.6\n",
                                           "2 2 2",
                                           "0.5 ,, 7\r",
                                           std::string(70, '1') + " 2 3\n",
                                           "&HFFFFFFFF 1 &B101\n"};
  std::mt19937 random(7);
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  for (int round = 0; round < 20; ++round) {
    std::string input;
    for (int i = 0; i < 40; ++i) input += pieces[pick(random)];
    for (const char* format : {"csv", "json", "nec"}) {
      const std::string expected = expectedText(format, input);
      for (const std::size_t chunk : {1, 2, 3, 7, 13, 64, 1 << 20}) {
        MemoryStreams streams(input, chunk);
        const auto writer = formats::makeFormatWriter(format);
        ASSERT_EQ(writeFormat(*writer, streams), 0);
        ASSERT_EQ(streams.delivered, expected) << format << ", chunk " << chunk << ":\n" << input;
      }
    }
  }
}

// A byte-order mark at the start of the input is no part of the entries,
// however the reads cut it; one further on is.
TEST(FormatRun, AByteOrderMarkAtTheStartIsSkipped) {
  const std::string mark = "\xEF\xBB\xBF";
  for (const std::size_t chunk : {1, 2, 3, 4, 4096}) {
    EXPECT_EQ(run("csv", mark + "15 5 10\n4 1 1\n", chunk).out,
              expectedText("csv", "15 5 10\n4 1 1\n"))
        << chunk;
    EXPECT_EQ(run("json", mark + "15 5 10\n" + mark + "4 1 1\n", chunk).out,
              expectedText("json", "15 5 10\n" + mark + "4 1 1\n"))
        << chunk;
    EXPECT_EQ(run("csv", mark, chunk).out, expectedText("csv", "")) << chunk;
  }
}

// Whoever types the entries sees the header, and each entry's text, before
// pelm waits for more.
TEST(FormatRun, EachTextIsOutBeforeTheNextRead) {
  MemoryStreams streams("15 5 10\n", 4096);
  const auto writer = formats::makeFormatWriter("csv");
  EXPECT_EQ(writeFormat(*writer, streams), 0);
  EXPECT_EQ(streams.log,
            "[out]perm,cond_mS_per_m,freq_MHz,loss_ratio,perm_corrected,cond_corrected_mS_per_m\r\n"
            "[read]"
            "[out]15,5,10,0.59917015,11.037488,3.6791627\r\n"
            "[read]");
}

TEST(FormatRun, WriterLinesFollowTheResultsBeforeThem) {
  MemoryStreams streams("15 5 10\n0 1 1\n4 1 1\n", 4096);
  const auto writer = formats::makeFormatWriter("nec");
  EXPECT_EQ(writeFormat(*writer, streams), 0);
  EXPECT_EQ(streams.log,
            "[read]"
            "[out]GN 2 0 0 0 11.037488 0.0036791627\n"
            "[err]pelm: entry 2 (0 1 1) gives no ground card: it needs three positive numbers\n"
            "[out]GN 2 0 0 0 0.18873248 0.00004718312\n"
            "[read]");
}

TEST(FormatRun, TheFirstRefusedWriteEndsTheRun) {
  std::string input;
  for (int i = 0; i < 100000; ++i) input += "15 5 10\n";
  MemoryStreams streams(input, 4096, 200);
  const auto writer = formats::makeFormatWriter("csv");
  EXPECT_EQ(writeFormat(*writer, streams), 1);
  EXPECT_EQ(streams.errors, "pelm: cannot write the results: No space left on device\n");
  // Nothing more is read for a reader that is no longer there.
  EXPECT_EQ(streams.reads, 1);
  EXPECT_EQ(streams.delivered,
            "perm,cond_mS_per_m,freq_MHz,loss_ratio,perm_corrected,cond_corrected_mS_per_m\r\n");
}

// Input that ends in a failed read: the results of what was read, then the
// cause, and a failure status.
TEST(FormatRun, AFailedReadIsReportedAfterTheResults) {
  MemoryStreams streams("15 5 10\n", 4096);
  streams.inputFails = true;
  const auto writer = formats::makeFormatWriter("nec");
  EXPECT_EQ(writeFormat(*writer, streams), 1);
  EXPECT_EQ(streams.delivered, "GN 2 0 0 0 11.037488 0.0036791627\n");
  EXPECT_EQ(streams.errors, "pelm: cannot read the entries: Input/output error\n");
}

TEST(FormatRun, AnOutputWithNothingToTakeIsNoFailure) {
  MemoryStreams closed("", 4096, 0);
  const auto json = formats::makeFormatWriter("json");
  EXPECT_EQ(writeFormat(*json, closed), 0);
  EXPECT_EQ(closed.errors, "");
  MemoryStreams header("", 4096, 0);
  const auto csv = formats::makeFormatWriter("csv");
  EXPECT_EQ(writeFormat(*csv, header), 1);
  EXPECT_EQ(header.errors, "pelm: cannot write the results: No space left on device\n");
}

}  // namespace
}  // namespace pelm::app
