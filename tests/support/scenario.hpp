// Whole-program runs on the model console: the real entry loop, driven by
// scripted steps, in a temporary working directory of its own.
//
//   Scenario s;
//   s.thenType("15 5 10\r");
//   s.run();                      // banner, one entry, then stops at the next wait
//   EXPECT_EQ(s.model().screenRow(10), "15 5 10        11 3.7          ");
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/model/model_console.hpp"

namespace pelm::test_support {

// Every unit's process-wide state back to process start.
void resetAllState();

// A fresh console of 80 x 25 cells showing all of it, as consoles start.
platform::ModelConfig freshConsole();

class Scenario {
 public:
  // With `workingDirectory`, the run takes place there, not in a temporary
  // directory of its own, and leaves what it wrote there behind: a test
  // that runs many scenarios one after the other keeps one directory.
  explicit Scenario(platform::ModelConfig config = freshConsole(),
                    std::filesystem::path workingDirectory = {});
  ~Scenario();
  Scenario(const Scenario&) = delete;
  Scenario& operator=(const Scenario&) = delete;

  platform::ModelConsole& model() { return model_; }
  const std::filesystem::path& dir() const { return dir_; }

  // Steps run one at a time, each when the program waits for a key and
  // none is queued. When they are used up the run stops at the next wait.
  void then(std::function<void(platform::ModelConsole&)> step);
  void thenType(const std::string& text);

  // Runs the entry loop; returns its exit status when it returns (redirected
  // input exhausted) or -1 when the script stopped it.
  int run();

  // The settings file's bytes (empty when missing).
  std::vector<std::uint8_t> settingsBytes() const;
  void writeSettings(const std::vector<std::uint8_t>& bytes) const;

 private:
  platform::ModelConsole model_;
  bool ownsDir_;
  std::filesystem::path dir_;
  std::filesystem::path previousDir_;
  std::vector<std::function<void(platform::ModelConsole&)>> steps_;
};

}  // namespace pelm::test_support
