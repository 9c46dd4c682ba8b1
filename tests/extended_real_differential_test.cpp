// The portable extended type against the x87 unit on the correction itself:
// the worked entries, entries built on purpose so that a quotient lies
// within 2^-64 of the midpoint between two singles (where only exact
// rounding gives the x87's bits), random entries and random bit patterns.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

#include "correction/correction_formula.hpp"
#include "correction/extended_real.hpp"
#include "tests/support/x87_reference.hpp"

namespace pelm::correction {
namespace {

using test_support::kHaveX87;

std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// One entry through the whole correction, as singles' bit patterns.
struct Outcome {
  std::uint32_t x, perm, cond;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};
template <class Real>
Outcome correct(float perm, float cond, float freq) {
  const float x = lossRatioIn<Real>(perm, cond, freq);
  return {bits(x), bits(correctedIn<Real>(perm, x)), bits(correctedIn<Real>(cond, x))};
}

void expectSame(float perm, float cond, float freq) {
  const Outcome soft = correct<ExtendedReal>(perm, cond, freq);
  const Outcome hard = correct<LongDoubleReal>(perm, cond, freq);
  EXPECT_TRUE(soft == hard) << std::hex << bits(perm) << " " << bits(cond) << " " << bits(freq)
                            << ": soft " << soft.x << " " << soft.perm << " " << soft.cond
                            << ", x87 " << hard.x << " " << hard.perm << " " << hard.cond;
}

template <class Real>
Real apply(char op, Real a, Real b) {
  return op == '*' ? a * b : op == '/' ? a / b : a + b;
}

class ExtendedDifferential : public ::testing::Test {
 protected:
  void SetUp() override {
    if constexpr (!kHaveX87) GTEST_SKIP() << "no x87 unit to compare with";
    test_support::setX87Precision();
  }
};

// The search for hard cases works in the compiler's 128-bit integers; where
// there are none (32-bit targets) the cases it found, recorded below, are
// still checked.
#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 Wide;  // __extension__: not ISO C++

constexpr std::uint64_t kSingleSpan = std::uint64_t{1} << 24;

// Integers c below 2^24 for which c·a/d, scaled by some power of two, lies
// within 2^-64 (relative) of an odd integer J in [2^24, 2^25), which stands
// for the midpoint between two singles. They come from the continued
// fraction of r = a·2^k/d: its convergents p/q are its best approximations,
// |q·r - p| < 1/q' with q' the next denominator, so where q' is far larger
// than q the convergent (and its small odd multiples) is exceptionally
// close. Random entries come that close about once in 2^40.
std::vector<std::uint32_t> nearMidpointFactors(std::uint64_t a, std::uint64_t d) {
  std::vector<std::uint32_t> found;
  const int aBits = 64 - std::countl_zero(a);
  for (int k = 63 - aBits; k <= 66 - aBits; ++k) {  // r from about 1/2 to 8
    const Wide num = k >= 0 ? static_cast<Wide>(a) << k : a;
    const Wide den = k >= 0 ? static_cast<Wide>(d) : static_cast<Wide>(d) << -k;
    Wide n = num, m = den;
    Wide p2 = 0, q2 = 1, p1 = 1, q1 = 0;
    while (m != 0) {
      const Wide t = n / m;
      const Wide p = t * p1 + p2, q = t * q1 + q2;
      if (q >= kSingleSpan) break;
      for (Wide times = 1; times <= 7 && q * times < kSingleSpan; times += 2) {
        const Wide c = q * times, j = p * times;
        if ((j & 1) == 0 || j < kSingleSpan || j >= 2 * kSingleSpan) continue;
        const Wide cr = c * num, jd = j * den;
        const Wide error = cr > jd ? cr - jd : jd - cr;
        if (error < (j * den) >> 64) {
          // c and 2c make the same entry once scaled.
          found.push_back(
              static_cast<std::uint32_t>(c >> std::countr_zero(static_cast<std::uint64_t>(c))));
        }
      }
      p2 = p1, q2 = q1, p1 = p, q1 = q;
      const Wide rest = n - t * m;
      n = m, m = rest;
    }
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

std::uint64_t oddPart(std::uint64_t v) { return v >> std::countr_zero(v); }

struct HardEntry {
  float perm, cond, freq;
};
struct HardCorrection {
  float value, x;
};

// How close an extended quotient is to a single's midpoint, in units of its
// last bit: 0 when it lies exactly on it (normal single range only).
std::uint64_t midpointDistance(ExtendedReal q) {
  const std::uint64_t low = q.significand() & ((std::uint64_t{1} << 40) - 1);
  const std::uint64_t half = std::uint64_t{1} << 39;
  return low > half ? low - half : half - low;
}

ExtendedReal lossQuotient(const HardEntry& e) {
  return (ExtendedReal(e.cond) * ExtendedReal(kMilli)) /
         ((ExtendedReal(e.perm) * ExtendedReal(e.freq)) * ExtendedReal(kLossFactor));
}
ExtendedReal correctionQuotient(const HardCorrection& c) {
  return ExtendedReal(c.value) / (ExtendedReal(c.x) * ExtendedReal(c.x) + ExtendedReal(1.0));
}

float scaledTo(std::uint32_t c, int exponent) {
  return std::ldexp(static_cast<float>(c), exponent - (32 - std::countl_zero(c)));
}

// Entries whose loss ratio's quotient is near a midpoint: random permittivity
// and frequency, the conductivity found from the divisor.
std::vector<HardEntry> hardLossRatioEntries(int trials, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> perm(1, 80), decade(-1, 3);
  std::uniform_int_distribution<int> exponent(-6, 10);
  const std::uint64_t a = oddPart(ExtendedReal(kMilli).significand());
  std::vector<HardEntry> entries;
  for (int i = 0; i < trials; ++i) {
    const float p = perm(rng), f = std::pow(10.0f, decade(rng));
    const ExtendedReal d = (ExtendedReal(p) * ExtendedReal(f)) * ExtendedReal(kLossFactor);
    for (std::uint32_t c : nearMidpointFactors(a, d.significand())) {
      entries.push_back({p, scaledTo(c, exponent(rng)), f});
    }
  }
  return entries;
}

// Pairs whose correction's quotient is near a midpoint: a random loss ratio,
// the value found from the divisor x·x + 1.
std::vector<HardCorrection> hardCorrections(int trials, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> significand(1, 2);
  std::uniform_int_distribution<int> xExponent(-14, 14), exponent(-6, 10);
  std::vector<HardCorrection> pairs;
  for (int i = 0; i < trials; ++i) {
    const float x = std::ldexp(significand(rng), xExponent(rng));
    const ExtendedReal d = ExtendedReal(x) * ExtendedReal(x) + ExtendedReal(1.0);
    for (std::uint32_t c : nearMidpointFactors(1, d.significand())) {
      pairs.push_back({scaledTo(c, exponent(rng)), x});
    }
  }
  return pairs;
}

// Prints the tables below from a fresh search (run on x86 with
// --gtest_also_run_disabled_tests); results recorded from the x87 unit.
TEST(ExtendedHardCases, DISABLED_PrintTables) {
  test_support::setX87Precision();
  for (const HardEntry& e : hardLossRatioEntries(3000000, 1)) {
    const Outcome o = correct<LongDoubleReal>(e.perm, e.cond, e.freq);
    std::printf("    {%a, %a, %a, {0x%08X, 0x%08X, 0x%08X}},  // %d\n", double{e.perm},
                double{e.cond}, double{e.freq}, o.x, o.perm, o.cond,
                static_cast<int>(midpointDistance(lossQuotient(e))));
  }
  for (const HardCorrection& c : hardCorrections(2000000, 2)) {
    std::printf("    {%a, %a, 0x%08X},  // %d\n", double{c.value}, double{c.x},
                bits(correctedIn<LongDoubleReal>(c.value, c.x)),
                static_cast<int>(midpointDistance(correctionQuotient(c))));
  }
}

TEST_F(ExtendedDifferential, FreshlySearchedHardCasesAgree) {
  // The search really lands next to midpoints, and both sides agree there.
  int onMidpoint = 0;
  for (const HardEntry& e : hardLossRatioEntries(40000, 7)) {
    const std::uint64_t distance = midpointDistance(lossQuotient(e));
    EXPECT_LE(distance, 4u);
    onMidpoint += distance == 0 ? 1 : 0;
    expectSame(e.perm, e.cond, e.freq);
  }
  for (const HardCorrection& c : hardCorrections(40000, 8)) {
    const std::uint64_t distance = midpointDistance(correctionQuotient(c));
    EXPECT_LE(distance, 4u);
    onMidpoint += distance == 0 ? 1 : 0;
    EXPECT_EQ(bits(correctedIn<ExtendedReal>(c.value, c.x)),
              bits(correctedIn<LongDoubleReal>(c.value, c.x)));
  }
  EXPECT_GE(onMidpoint, 1);
}

#endif  // __SIZEOF_INT128__

// Found by the search (DISABLED_PrintTables) and recorded from the
// x87 unit; the comment is the extended quotient's distance from the
// midpoint in units of its last bit. Checked on every machine.
struct RecordedEntry {
  float perm, cond, freq;
  Outcome outcome;
};
const RecordedEntry kHardEntries[] = {
    {0x1.341f28p+3, 0x1.862f98p+7, 0x1.6eb756p+9, {0x3EFE3E73, 0x40F72C5A, 0x431C8097}},  // 1
    {0x1.83e74ap+5, 0x1.8d502ep+2, 0x1.e0a766p+6, {0x3C9CE509, 0x4241E170, 0x40C69571}},  // 1
    {0x1.ecb38p+4, 0x1.cfebfp+8, 0x1.163226p-3, {0x44F93244, 0x3701FE37, 0x38F4CCC1}},    // 1
    {0x1.ece964p+5, 0x1.dc2066p-5, 0x1.e16708p-4, {0x3E13BB8C, 0x42716E45, 0x3D693594}},  // 0
    {0x1.5a40f4p+5, 0x1.ddb7c8p+9, 0x1.eef22cp+6, {0x404D3C10, 0x40757E61, 0x42A959D1}},  // 1
    {0x1.47bf1p+4, 0x1.7d6118p+6, 0x1.4a61dap+9, {0x3E01A8CC, 0x41A1498C, 0x42BBAE3C}},   // 1
    {0x1.0f46a6p+5, 0x1.dfc6d4p+1, 0x1.a2669cp+8, {0x3B9B9C14, 0x4207A28B, 0x406FE207}},  // 0
    {0x1.f61ef8p+4, 0x1.dd14d2p-4, 0x1.2111eap+9, {0x38F1FF94, 0x41FB0F7C, 0x3DEE8A69}},  // 0
    {0x1.670d86p+5, 0x1.613ae6p+1, 0x1.66a1ap+7, {0x3BC9F7CA, 0x42338504, 0x40309BBB}},   // 0
    {0x1.0ce872p+6, 0x1.1b9504p+1, 0x1.aeecc4p+0, {0x3EB42DE6, 0x426F4687, 0x3FFC5524}},  // 0
    {0x1.291bb4p+4, 0x1.41b39ap+2, 0x1.25f27ap-3, {0x42079A79, 0x3C843F38, 0x3B8F319C}},  // 1
    {0x1.30772ep+6, 0x1.d6526p+8, 0x1.c608dap+1, {0x41FA7EC4, 0x3D9ED5CC, 0x3EF55C21}},   // 0
    {0x1.0dcd3ep+6, 0x1.d0c6acp-4, 0x1.bce58p+4, {0x3A8E8AA2, 0x4286E695, 0x3DE86344}},   // 0
    {0x1.052188p+6, 0x1.07f90ap+9, 0x1.1e617ap-1, {0x4381F1D2, 0x3A7D5EBF, 0x3C001051}},  // 0
    {0x1.052188p+6, 0x1.b7f466p-3, 0x1.1e617ap-1, {0x3DD89309, 0x42811F1D, 0x3E598B68}},  // 1
    {0x1.9a2e2cp+3, 0x1.b6a014p-2, 0x1.dafef6p+1, {0x3E25C0A8, 0x4147DA91, 0x3ED5B68F}},  // 0
    {0x1.1341a6p+6, 0x1.97123p-5, 0x1.917ccep-1, {0x3C8799CA, 0x4289972C, 0x3D4B7AD2}},   // 1
    {0x1.4545p+5, 0x1.7abaf8p-5, 0x1.81007ep+7, {0x38DEAAAA, 0x4222A280, 0x3D3D5D7C}},    // 0
    {0x1.2f7626p+5, 0x1.5c5decp+5, 0x1.7be72cp-2, {0x425E7AFE, 0x3C48D498, 0x3C668C7B}},  // 0
    {0x1.013ed8p+6, 0x1.f9854ep+2, 0x1.49f238p-3, {0x415B4146, 0x3EAE6B19, 0x3D2B6099}},  // 0
    {0x1.26d58ap+5, 0x1.d27ee6p+1, 0x1.d926dcp+1, {0x3EF6350B, 0x41EF7617, 0x403D7108}},  // 1
    {0x1.e3112ep+5, 0x1.48be6p-3, 0x1.aa1734p-4, {0x3EEB2F50, 0x42477332, 0x3E07BB86}},   // 0
    {0x1.139ff8p+4, 0x1.f17146p+1, 0x1.5805d6p+8, {0x3C412002, 0x4189CB15, 0x4078AFCB}},  // 0
    {0x1.65e798p+4, 0x1.854a12p+2, 0x1.2826b2p+1, {0x40073482, 0x4083075E, 0x3F8E84C9}},  // 0
    {0x1.1c28bp+6, 0x1.906084p+6, 0x1.267924p+9, {0x3D302466, 0x428DD134, 0x42C7D1A9}},   // 0
    {0x1.2e1f96p+3, 0x1.0037dcp+2, 0x1.552fdap+0, {0x40B70176, 0x3E8F6A4D, 0x3DF33FB9}},  // 0
    {0x1.f003c2p+4, 0x1.226002p+2, 0x1.0cdca2p+2, {0x3F204FF4, 0x41B22595, 0x4050947E}},  // 0
    {0x1.b831e4p+5, 0x1.38c7fp-5, 0x1.a649a2p+6, {0x38F7C511, 0x425C18F2, 0x3D1C63F8}},   // 1
    {0x1.11f2fp+5, 0x1.781e8p-7, 0x1.93c7f2p-3, {0x3CFA58A7, 0x4208D8C0, 0x3C3BE255}},    // 1
    {0x1.6990b2p+5, 0x1.5ffb98p+0, 0x1.2dbe1ap+9, {0x3A6D893B, 0x4234C84F, 0x3FAFFDC3}},  // 1
};

struct RecordedCorrection {
  float value, x;
  std::uint32_t result;
};
const RecordedCorrection kHardCorrections[] = {
    {0x1.3a7d6p-4, 0x1.dfa5b4p-10, 0x3D9D3E8E},   // 0
    {0x1.9172dp-3, 0x1.89d9acp+3, 0x3AA87F01},    // 1
    {0x1.94414cp+9, 0x1.5e827cp-7, 0x444A1ABA},   // 0
    {0x1.681e2ep+4, 0x1.d52dep+5, 0x3BD65D10},    // 1
    {0x1.775c04p-5, 0x1.fafba8p+0, 0x3C1885F9},   // 1
    {0x1.fdd8ccp+3, 0x1.bc9cb4p+10, 0x36A90700},  // 0
    {0x1.b81b0cp-1, 0x1.a4b89cp+5, 0x39A2E388},   // 0
    {0x1.dcf25ap-4, 0x1.217e54p+7, 0x36BA79B2},   // 0
    {0x1.fffffep+2, 0x1.fffffcp-1, 0x40800000},   // 0
    {0x1.e7e7c4p+0, 0x1.3f406ep+0, 0x3F3EF22C},   // 0
    {0x1.27e9eep-7, 0x1.8c652p+5, 0x3676BDC8},    // 1
    {0x1.a77ab8p-7, 0x1.6ffd28p-8, 0x3C53BBA6},   // 0
    {0x1.c4a6dep+0, 0x1.fb1628p-2, 0x3FB5C14C},   // 1
    {0x1.71bfb8p+0, 0x1.735938p+10, 0x352FB888},  // 0
    {0x1.49af68p-5, 0x1.87f58cp-7, 0x3D24D1AB},   // 1
    {0x1.b18588p-3, 0x1.89720cp-13, 0x3E58C2C3},  // 1
    {0x1.15c8cap-7, 0x1.09ae28p+7, 0x3500F2AC},   // 0
    {0x1.d71c8ep-6, 0x1.9e86d6p-5, 0x3CEAF444},   // 0
    {0x1.1a99acp-2, 0x1.57d058p-1, 0x3E42C5AB},   // 1
    {0x1.ccf99ap-6, 0x1.13bbaap-3, 0x3CE26249},   // 1
    {0x1.9b5c9p+2, 0x1.c3941p-12, 0x40CDAE46},    // 0
};

TEST(ExtendedHardCases, GiveTheRecordedX87Results) {
  test_support::setX87Precision();
  for (const RecordedEntry& e : kHardEntries) {
    SCOPED_TRACE(::testing::Message() << e.perm << " " << e.cond << " " << e.freq);
    EXPECT_TRUE(correct<ExtendedReal>(e.perm, e.cond, e.freq) == e.outcome);
    if constexpr (kHaveX87) {
      EXPECT_TRUE(correct<LongDoubleReal>(e.perm, e.cond, e.freq) == e.outcome);
    }
  }
  for (const RecordedCorrection& c : kHardCorrections) {
    SCOPED_TRACE(::testing::Message() << c.value << " " << c.x);
    EXPECT_EQ(bits(correctedIn<ExtendedReal>(c.value, c.x)), c.result);
    if constexpr (kHaveX87) {
      EXPECT_EQ(bits(correctedIn<LongDoubleReal>(c.value, c.x)), c.result);
    }
  }
}

TEST_F(ExtendedDifferential, WorkedEntriesAgree) {
  const float entries[][3] = {{15, 5, 10},
                              {4, 1, 1},
                              {3, 0.1f, 100},
                              {2000, 1, 1},
                              {1, 1000, 0.01f},
                              {20.04f, 567.88f, 966.88f},
                              {43.149f, 984.05f, 510.91f},
                              {71.677f, 559.28f, 863.85f},
                              {62.991f, 956.14f, 39.04f},
                              {80, 0.01f, 1000}};
  for (const auto& e : entries) expectSame(e[0], e[1], e[2]);
  const float inf = std::numeric_limits<float>::infinity();
  expectSame(inf, 5, 10);
  expectSame(15, inf, 10);
  expectSame(15, 5, inf);
  expectSame(inf, inf, inf);
}

TEST_F(ExtendedDifferential, RandomEntriesAgree) {
  std::mt19937 rng(12);
  std::uniform_real_distribution<float> perm(1, 80), decade(0, 1);
  for (int i = 0; i < 300000; ++i) {
    const float p = perm(rng);
    const float c = std::pow(10.0f, -2 + 5 * decade(rng));
    const float f = std::pow(10.0f, -1 + 4 * decade(rng));
    expectSame(p, c, f);
    if (::testing::Test::HasFailure()) return;
  }
}

TEST_F(ExtendedDifferential, RandomBitPatternsAgree) {
  // Any singles at all: quiet NaNs with payloads, infinities, subnormals,
  // signs.
  std::mt19937 rng(13);
  for (int i = 0; i < 300000; ++i) {
    const auto p = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
    const auto c = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
    const auto f = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
    if (test_support::isSignallingNaN(p) || test_support::isSignallingNaN(c) ||
        test_support::isSignallingNaN(f)) {
      continue;  // the x87 itself answers two ways
    }
    expectSame(p, c, f);
    if (::testing::Test::HasFailure()) return;
  }
}

// Random operands of both widths (extremes and special values favoured) in
// random chains of operations, compared after every step: this reaches the
// extended format's denormals and overflow, which the correction never does.
TEST_F(ExtendedDifferential, RandomOperationChainsAgree) {
  std::mt19937_64 rng(14);
  const std::uint64_t specials[] = {0x7FF0000000000000, 0xFFF0000000000000, 0,
                                    0x8000000000000000, 0x7FF8000000000000, 0x0000000000000001,
                                    0x7FEFFFFFFFFFFFFF, 0x0010000000000000, 0x3FF0000000000000};
  const auto operand = [&](ExtendedReal* soft, long double* hard) {
    const std::uint64_t r = rng();
    double d;
    switch (r % 4) {
      case 0:
        d = std::bit_cast<double>(specials[(r >> 8) % std::size(specials)]);
        break;
      case 1: {  // a single
        const auto f = std::bit_cast<float>(static_cast<std::uint32_t>(r >> 32));
        *soft = ExtendedReal(f);
        *hard = f;
        return;
      }
      case 2:  // huge or tiny doubles
        d = std::ldexp(1.0 + static_cast<double>(r >> 12) * 0x1p-52,
                       ((r >> 2) & 1) != 0 ? 900 + static_cast<int>((r >> 3) % 124)
                                           : -1074 + static_cast<int>((r >> 3) % 100));
        break;
      default:
        d = std::bit_cast<double>(rng());
    }
    *soft = ExtendedReal(d);
    *hard = d;
  };
  for (int chain = 0; chain < 20000; ++chain) {
    ExtendedReal soft;
    long double hard;
    operand(&soft, &hard);
    for (int step = 0; step < 24; ++step) {
      ExtendedReal softOperand;
      long double hardOperand;
      operand(&softOperand, &hardOperand);
      const std::uint64_t r = rng();
      const bool swap = (r & 4) != 0;
      const char op = "*/+"[r % 3];
      soft = swap ? apply(op, softOperand, soft) : apply(op, soft, softOperand);
      volatile long double a = swap ? hardOperand : hard, b = swap ? hard : hardOperand;
      hard = op == '*' ? a * b : op == '/' ? a / b : a + b;
      ASSERT_EQ(test_support::encodingOf(soft), test_support::encodingOf(hard))
          << "chain " << chain << " step " << step << " op " << op;
      ASSERT_EQ(bits(soft.toFloat()), bits(static_cast<float>(hard)));
    }
  }
}

}  // namespace
}  // namespace pelm::correction
