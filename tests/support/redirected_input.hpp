// Standard input from a model console, read through the console's slot as
// it is when input is redirected; what is written to the console's slot is
// dropped. For tests of the field reader on redirected input.
//
//   RedirectedInput input;
//   ASSERT_EQ(input.start("15 5 10\n"), ErrorCode::Success);
//   readSingleField(value);   // 15, then 5, then 10
#pragma once

#include <memory>
#include <string>

#include "files/error_code.hpp"
#include "files/file_table.hpp"
#include "platform/model/model_console.hpp"

namespace pelm::test_support {

class RedirectedInput {
 public:
  // Starts from an empty file table and input source.
  RedirectedInput();
  // Leaves them empty again, and no platform installed.
  ~RedirectedInput();
  RedirectedInput(const RedirectedInput&) = delete;
  RedirectedInput& operator=(const RedirectedInput&) = delete;

  // A new stream: a model console whose standard input holds `input`, a
  // console slot that reads it holding no byte of an earlier stream,
  // selected as the field reader's source. Returns selectInputFile's result.
  ErrorCode start(std::string input);

 private:
  files::FileOps ops_;
  std::unique_ptr<platform::ModelConsole> model_;
};

}  // namespace pelm::test_support
