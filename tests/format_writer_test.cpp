// The writers by name: the formats the command line offers besides text.
#include "formats/format_writer.hpp"

#include <gtest/gtest.h>

namespace pelm::formats {
namespace {

TEST(FormatWriter, AWriterForEachMachineReadableName) {
  for (const char* name : {"csv", "json", "nec"})
    EXPECT_NE(makeFormatWriter(name), nullptr) << name;
}

TEST(FormatWriter, NoneForTextOrAnyOtherName) {
  for (const char* name : {"text", "", "CSV", "csv ", "jsonl", "xml"}) {
    EXPECT_EQ(makeFormatWriter(name), nullptr) << name;
  }
}

}  // namespace
}  // namespace pelm::formats
