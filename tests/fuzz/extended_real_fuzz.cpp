// The portable extended type against the x87 unit on arbitrary bit
// patterns: the first 12 bytes are three singles put through the whole
// correction (unless one is a signalling NaN, on which the x87 answers two
// ways, see x87_reference.hpp); the rest is a chain of operations, each a byte (the
// operation, the operand's width and order) and the operand's 8 bytes,
// compared after every step. Where there is no x87 unit it checks nothing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "correction/correction_formula.hpp"
#include "correction/extended_real.hpp"
#include "tests/support/x87_reference.hpp"

namespace {

using pelm::correction::ExtendedReal;
using pelm::correction::LongDoubleReal;
using pelm::test_support::encodingOf;

void require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "portable extended type differs from the x87: %s\n", what);
    std::abort();
  }
}

std::uint32_t bitsOf(float v) {
  std::uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

void checkCorrection(float perm, float cond, float freq) {
  const float softX = pelm::correction::lossRatioIn<ExtendedReal>(perm, cond, freq);
  const float hardX = pelm::correction::lossRatioIn<LongDoubleReal>(perm, cond, freq);
  require(bitsOf(softX) == bitsOf(hardX), "loss ratio");
  for (float value : {perm, cond}) {
    require(bitsOf(pelm::correction::correctedIn<ExtendedReal>(value, softX)) ==
                bitsOf(pelm::correction::correctedIn<LongDoubleReal>(value, hardX)),
            "corrected value");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  pelm::test_support::setX87Precision();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if constexpr (!pelm::test_support::kHaveX87) return 0;
  if (size < 12) return 0;
  float fields[3];
  std::memcpy(fields, data, sizeof fields);
  bool signalling = false;
  for (float f : fields) signalling = signalling || pelm::test_support::isSignallingNaN(f);
  if (!signalling) checkCorrection(fields[0], fields[1], fields[2]);

  ExtendedReal soft(fields[0]);
  volatile long double hard = fields[0];
  for (std::size_t at = 12; at + 9 <= size; at += 9) {
    const std::uint8_t code = data[at];
    ExtendedReal softOperand;
    long double hardOperand;
    if ((code & 4) != 0) {
      double d;
      std::memcpy(&d, data + at + 1, sizeof d);
      softOperand = ExtendedReal(d);
      hardOperand = d;
    } else {
      float f;
      std::memcpy(&f, data + at + 1, sizeof f);
      softOperand = ExtendedReal(f);
      hardOperand = f;
    }
    const bool swap = (code & 8) != 0;
    const ExtendedReal a = swap ? softOperand : soft, b = swap ? soft : softOperand;
    const long double ha = swap ? hardOperand : hard, hb = swap ? hard : hardOperand;
    switch (code % 3) {
      case 0:
        soft = a * b;
        hard = ha * hb;
        break;
      case 1:
        soft = a / b;
        hard = ha / hb;
        break;
      default:
        soft = a + b;
        hard = ha + hb;
    }
    require(encodingOf(soft) == encodingOf(static_cast<long double>(hard)), "operation");
    require(bitsOf(soft.toFloat()) == bitsOf(static_cast<float>(hard)), "rounding to single");
  }
  return 0;
}
