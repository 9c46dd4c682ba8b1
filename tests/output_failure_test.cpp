// Results that cannot be written: the whole program in batch form on the
// model console, whose standard output refuses every byte, and the same
// with an output that takes every byte, for contrast.
#include "console/output_failure.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/scenario.hpp"

namespace pelm {
namespace {

platform::ModelConfig batch(std::string input, std::uint32_t outputError) {
  platform::ModelConfig config = test_support::freshConsole();
  config.inputIsConsole = false;
  config.outputIsConsole = false;
  config.standardInput = std::move(input);
  config.outputError = outputError;
  return config;
}

constexpr std::uint32_t kNoSpace = 28;  // ENOSPC, shown by the model as "error 28"

TEST(OutputFailure, RefusedResultsEndTheRunWithOneLine) {
  std::string entries;
  for (int i = 0; i < 50; ++i) entries += "15 5 10\n";
  test_support::Scenario s(batch(entries, kNoSpace));
  s.run();
  auto& m = s.model();
  EXPECT_TRUE(m.processEnded());
  EXPECT_EQ(m.exitCode(), static_cast<std::uint32_t>(console::kOutputFailureStatus));
  EXPECT_EQ(m.standardError(), "pelm: cannot write the results: error 28\n");
  EXPECT_EQ(m.standardOutput(), "");
  // The first refused write ends the run: the banner's first line. Where the
  // model's ExitProcess returns, nothing more is tried on the output.
  EXPECT_EQ(m.callCount("WriteFile"), 2u);  // the refused line and the message
}

TEST(OutputFailure, WrittenResultsEndTheRunWithStatusZero) {
  test_support::Scenario s(batch("15 5 10\n", 0));
  EXPECT_EQ(s.run(), 0);
  EXPECT_FALSE(s.model().processEnded());
  EXPECT_EQ(s.model().standardError(), "");
  EXPECT_NE(s.model().standardOutput().find("11 3.7 \r\n"), std::string::npos);
  EXPECT_FALSE(console::outputFailed());
}

// Input that ends in a failed read is not the end of the entries: the
// results of those read are written, then one line names the cause, and the
// run ends with a failure status.
TEST(OutputFailure, AFailedReadOfTheEntriesIsReportedAfterTheirResults) {
  constexpr std::uint32_t kIoError = 5;  // EIO, shown by the model as "error 5"
  platform::ModelConfig config = batch("15 5 10\n4 1 1\n", 0);
  config.inputError = kIoError;
  test_support::Scenario s(config);
  EXPECT_EQ(s.run(), console::kInputFailureStatus);
  const std::string& out = s.model().standardOutput();
  EXPECT_NE(out.find("11 3.7 \r\n0.19 0.05 \r\n"), std::string::npos) << out;
  EXPECT_EQ(s.model().standardError(), "pelm: cannot read the entries: error 5\n");
  EXPECT_FALSE(console::outputFailed());
}

TEST(OutputFailure, EmptyInputStillFlushesAndReportsTheBanner) {
  test_support::Scenario s(batch("", kNoSpace));
  EXPECT_EQ(s.run(), console::kOutputFailureStatus);
  EXPECT_EQ(s.model().standardError(), "pelm: cannot write the results: error 28\n");
}

}  // namespace
}  // namespace pelm
