// The portable extended type against the x87 unit over many random entries
// (not part of the test command: it runs for a while). Half the entries are
// typical ground parameters, half arbitrary bit patterns (less those with a
// signalling NaN, on which the x87 answers two ways, see x87_reference.hpp);
// each goes through the loss ratio and both corrections on both sides.
// Usage: extended_long_run [entries, default 100000000] [seed, default 1]
// Prints the count of entries whose bits differ (and the first few); exits
// non-zero if there is any.
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "correction/correction_formula.hpp"
#include "correction/extended_real.hpp"
#include "tests/support/x87_reference.hpp"

namespace {

using pelm::correction::correctedIn;
using pelm::correction::ExtendedReal;
using pelm::correction::LongDoubleReal;
using pelm::correction::lossRatioIn;

std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

template <class Real>
void correct(float perm, float cond, float freq, std::uint32_t out[3]) {
  const float x = lossRatioIn<Real>(perm, cond, freq);
  out[0] = bits(x);
  out[1] = bits(correctedIn<Real>(perm, x));
  out[2] = bits(correctedIn<Real>(cond, x));
}

}  // namespace

int main(int argc, char** argv) {
  if constexpr (!pelm::test_support::kHaveX87) {
    std::fprintf(stderr, "extended_long_run: no x87 unit to compare with\n");
    return 2;
  }
  const long long count = argc > 1 ? std::atoll(argv[1]) : 100000000LL;
  const auto seed = static_cast<std::uint64_t>(argc > 2 ? std::atoll(argv[2]) : 1);
  pelm::test_support::setX87Precision();
  std::mt19937_64 rng(seed);
  const auto uniform = [&]() { return static_cast<float>(rng() >> 40) * 0x1p-24f; };
  long long differing = 0, skipped = 0;
  const auto start = std::chrono::steady_clock::now();
  for (long long i = 0; i - skipped < count; ++i) {
    float perm, cond, freq;
    if ((i & 1) == 0) {
      perm = 1 + 79 * uniform();
      cond = std::pow(10.0f, -2 + 5 * uniform());
      freq = std::pow(10.0f, -1 + 4 * uniform());
    } else {
      const std::uint64_t r = rng();
      perm = std::bit_cast<float>(static_cast<std::uint32_t>(r));
      cond = std::bit_cast<float>(static_cast<std::uint32_t>(r >> 32));
      freq = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
      if (pelm::test_support::isSignallingNaN(perm) || pelm::test_support::isSignallingNaN(cond) ||
          pelm::test_support::isSignallingNaN(freq)) {
        ++skipped;  // the x87 itself answers two ways
        continue;
      }
    }
    std::uint32_t soft[3], hard[3];
    correct<ExtendedReal>(perm, cond, freq, soft);
    correct<LongDoubleReal>(perm, cond, freq, hard);
    if (soft[0] != hard[0] || soft[1] != hard[1] || soft[2] != hard[2]) {
      if (++differing <= 10) {
        std::printf("differs: %08X %08X %08X: soft %08X %08X %08X, x87 %08X %08X %08X\n",
                    bits(perm), bits(cond), bits(freq), soft[0], soft[1], soft[2], hard[0], hard[1],
                    hard[2]);
      }
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf(
      "entries compared: %lld (seed %llu; %lld with a signalling NaN left out), "
      "differing: %lld, %.1f s\n",
      count, static_cast<unsigned long long>(seed), skipped, differing, seconds);
  return differing == 0 ? 0 : 1;
}
