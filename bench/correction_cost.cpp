// The cost of one correction (loss ratio and both corrected values) on the
// x87 unit and with the portable extended type, side by side in one run.
// Usage: correction_cost [entries, default 10000000]
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "correction/correction_formula.hpp"
#include "correction/extended_real.hpp"
#include "tests/support/x87_reference.hpp"

namespace {

// One input triple in single precision; the wider type under test is used only inside the
// correction functions.
struct Entry {
  float perm, cond, freq;
};

// Times five passes over the same entries and keeps the fastest, as interruptions by other work
// can only lengthen a pass. Adding each sum to the caller's sink gives the results a use, so the
// loop cannot be optimised away.
template <class Real>
double nanosecondsPerEntry(const std::vector<Entry>& entries, float* sink) {
  double best = 1e300;
  for (int run = 0; run < 5; ++run) {
    float sum = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const Entry& e : entries) {
      // The ratio is computed once and shared by both corrections, so one step is one whole entry.
      const float x = pelm::correction::lossRatioIn<Real>(e.perm, e.cond, e.freq);
      sum += pelm::correction::correctedIn<Real>(e.perm, x) +
             pelm::correction::correctedIn<Real>(e.cond, x);
    }
    const double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    if (ns < best) best = ns;
    *sink += sum;
  }
  return best / static_cast<double>(entries.size());
}

}  // namespace

int main(int argc, char** argv) {
  const long long count = argc > 1 ? std::atoll(argv[1]) : 10000000LL;
  pelm::test_support::setX87Precision();
  // The fixed seed repeats the same entries from run to run, and both types are timed on this one
  // vector.
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> unit(0, 1);
  std::vector<Entry> entries(static_cast<std::size_t>(count));
  for (Entry& e : entries) {
    // Permittivity is spread evenly from 1 to 80. The other two are spread evenly by exponent,
    // 0.01 to 1000 and 0.1 to 1000, so small magnitudes are as common as large ones.
    e = {1 + 79 * unit(rng), std::pow(10.0f, -2 + 5 * unit(rng)),
         std::pow(10.0f, -1 + 4 * unit(rng))};
  }
  float sink = 0;
  const double soft = nanosecondsPerEntry<pelm::correction::ExtendedReal>(entries, &sink);
  std::printf("entries: %lld (best of 5 runs)\n", count);
  std::printf("portable ExtendedReal: %.1f ns per entry\n", soft);
  if constexpr (pelm::test_support::kHaveX87) {
    const double hard = nanosecondsPerEntry<pelm::correction::LongDoubleReal>(entries, &sink);
    std::printf("x87 long double:       %.1f ns per entry\n", hard);
    // Above 1 the portable type is slower: 60 ns against 20 ns prints 3.00.
    std::printf("ratio portable/x87:    %.2f\n", soft / hard);
  }
  return sink == 12345.0f ? 1 : 0;  // keeps the sums alive
}
