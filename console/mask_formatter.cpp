#include "console/mask_formatter.hpp"

#include <array>
#include <cstddef>
#include <string>

#include "console/text_output.hpp"
#include "numbers/value_layout.hpp"

// The texts come from numbers/value_layout; this unit keeps the process's
// mask in use and writes them through the console.

namespace pelm::console {
namespace {

using numbers::NumberField;

// The first value of a mask: where its field begins and ends, where the
// literal text behind it ends, and the field. Worked out the first time the
// mask shapes a value from its first character, as the same mask shapes
// value after value.
struct FirstField {
  bool known = false;
  std::size_t start = 0;
  std::size_t end = 0;
  std::size_t literalsEnd = 0;
  NumberField field;
};

// The mask in use: a copy of the caller's text and the next character not
// yet used (the mask is used up when that is its end). Without a mask the
// text is kept for the next beginMask, and counts as empty.
struct MaskState {
  bool hasMask = false;
  std::string mask;
  std::size_t position = 0;
  FirstField first;  // of `mask`
};

// The process's mask states: the one in use, and those of the last few
// other mask texts. The entry loop alternates between display masks; a
// beginMask for a text one of them holds takes that state up again instead
// of copying the text anew, and finds its first field known. At namespace
// scope rather than inside maskState(): every value asks for it several
// times, and a function-local static would test its guard each time.
struct MaskStates {
  std::array<MaskState, 4> states;
  std::size_t inUse = 0;
};

MaskStates processMasks;

MaskState& maskState() { return processMasks.states[processMasks.inUse]; }

// The text of the mask in use, empty when there is none.
std::string_view maskText(const MaskState& state) {
  return state.hasMask ? std::string_view(state.mask) : std::string_view();
}

std::string_view takeMaskLiterals(MaskState& state) {
  return numbers::takeMaskLiterals(maskText(state), state.position);
}

void writeMaskLiterals(files::FileNumber fileNumber) {
  const std::string_view literals = takeMaskLiterals(maskState());
  if (!literals.empty()) writeText(fileNumber, literals, EndAction::None);
}

// Mask texts are a few characters long: a loop beats a library call.
bool sameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// The mask's first field, for a state at the mask's first character: found
// by the general steps the first time, and known from then on.
const FirstField& firstField(MaskState& state) {
  FirstField& first = state.first;
  if (!first.known) {
    takeMaskLiterals(state);
    first.start = state.position;
    first.field = numbers::parseNumberField(state.mask, state.position);
    first.end = state.position;
    takeMaskLiterals(state);
    first.literalsEnd = state.position;
    first.known = true;
  }
  return first;
}

// What one value takes of the mask: the literal text in front of its field,
// the field, and the literal text behind it.
struct Stretch {
  std::string_view before;
  NumberField field;
  std::string_view after;
};

// The next stretch of the mask, the state moved past it; at the mask's first
// character from what firstField knows.
Stretch takeStretch(MaskState& state) {
  Stretch stretch;
  if (state.hasMask && state.position == 0) {
    const FirstField& first = firstField(state);
    // The offsets lie within the mask: it is the text they were found in.
    const char* text = state.mask.data();
    stretch.before = std::string_view(text, first.start);
    stretch.field = first.field;
    stretch.after = std::string_view(text + first.end, first.literalsEnd - first.end);
    state.position = first.literalsEnd;
    return stretch;
  }
  stretch.before = takeMaskLiterals(state);
  stretch.field = numbers::parseNumberField(maskText(state), state.position);
  stretch.after = takeMaskLiterals(state);
  return stretch;
}

// One value under the mask, its writes handed to `write`: a used-up mask
// starts again, then come the literal text in front of the next field, the
// number shaped by that field, and the literal text behind it. The literal
// runs go out only when they are not empty, the number always.
template <typename Write>
void formatValue(MaskState& state, float value, Write&& write) {
  if (state.position >= maskText(state).size()) state.position = 0;
  const Stretch stretch = takeStretch(state);
  if (!stretch.before.empty()) write(stretch.before);
  numbers::ValueTextRoom room;
  write(numbers::layOutValue(stretch.field, value, room));
  if (!stretch.after.empty()) write(stretch.after);
}

}  // namespace

void resetMaskState() { processMasks = MaskStates{}; }

ErrorCode beginMask(std::string_view mask) {
  MaskStates& masks = processMasks;
  if (!sameText(masks.states[masks.inUse].mask, mask)) {
    std::size_t found = 0;
    while (found < masks.states.size() && !sameText(masks.states[found].mask, mask)) ++found;
    if (found == masks.states.size()) {
      // A new text takes the state after the one in use: the states are
      // filled and replaced in turn.
      found = (masks.inUse + 1) % masks.states.size();
      MaskState& fresh = masks.states[found];
      fresh.mask.assign(mask);
      fresh.first = FirstField{};
    }
    masks.inUse = found;
  }
  MaskState& state = maskState();
  state.hasMask = true;
  state.position = 0;
  return ErrorCode::Success;
}

ErrorCode formatSingle(files::FileNumber fileNumber, float value, EndAction endAction) {
  formatValue(maskState(), value, [fileNumber](std::string_view text) {
    writeText(fileNumber, text, EndAction::None);
  });
  if (endAction != EndAction::None) writeNewline(fileNumber, endAction);
  return ErrorCode::Success;
}

ErrorCode endMask(files::FileNumber fileNumber) {
  writeMaskLiterals(fileNumber);
  // Back to no mask. The text stays: the next beginMask is mostly for the
  // same mask, whose first field is known then.
  MaskState& state = maskState();
  state.hasMask = false;
  state.position = 0;
  return ErrorCode::Success;
}

}  // namespace pelm::console
