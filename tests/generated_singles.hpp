// Singles for the tests of the decimal conversion and of the mask
// formatter, the same in both so that each checks the values the other does.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace pelm::test_support {

// Singles that are worth checking: decimals as typed and their neighbours
// (many sit next to a rounding tie), the limits of the fields, and random
// bit patterns.
inline std::vector<float> generatedSingles(int typedCount, int randomCount) {
  const auto single = [](std::uint32_t bits) { return std::bit_cast<float>(bits); };
  std::vector<float> values;
  std::mt19937_64 random(20240611);
  std::uniform_int_distribution<std::uint32_t> anyBits;
  std::uniform_int_distribution<int> mantissa(0, 9999999);
  std::uniform_int_distribution<int> scale(0, 9);
  std::uniform_int_distribution<int> nudge(-3, 3);
  for (int i = 0; i < typedCount; ++i) {
    float typed =
        static_cast<float>(mantissa(random)) / static_cast<float>(std::pow(10.0, scale(random)));
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(typed);
    typed = single(bits + static_cast<std::uint32_t>(nudge(random)) * (bits > 3 ? 1U : 0U));
    values.push_back((i & 1) != 0 ? -typed : typed);
  }
  for (double limit = 0.995; limit < 1e9; limit *= 10) {
    const auto bits = std::bit_cast<std::uint32_t>(static_cast<float>(limit));
    for (std::uint32_t d = 0; d < 5; ++d)
      values.insert(values.end(), {single(bits - d), single(bits + d)});
  }
  for (int i = 0; i < randomCount; ++i) values.push_back(single(anyBits(random)));
  return values;
}

}  // namespace pelm::test_support
