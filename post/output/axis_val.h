#pragma once
// An axis value: a number bound to the output record of its axis, with the stepper state it was
// taken in and the output conversions already applied to the number. Four reversible
// conversions lead from internal form (part units, as the post kinematic tree measures) to
// output form: work offsets, units, mirror sign and lathe diameter; rounding to the axis's
// format is the fifth state. Two values are made compatible before they are added or
// subtracted. Also here: the run-wide shift tables and mirror flags the conversions read.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "post/engine/format_output.h"
#include "post/flow/entered_state.h"
#include "post/output/output_settings.h"

struct CPostAxisOutputInfo;

// Conversion bits of AxisValFlags.
enum AxisValBit : int32_t {
  kAxisUnits = 0,
  kAxisOffset = 1,
  kAxisDiameter = 2,
  kAxisScale = 3,  // mirror sign
  kAxisRounded = 4,
};

// Two sets of five bits, one 32-bit word each. A bit number outside 0 to 4 raises
// std::out_of_range "invalid bitset<N> position".
struct AxisValFlags {
  uint32_t applied = 0;
  uint32_t skip = 0;
  static bool Test(uint32_t word, int32_t bit);
  static void Assign(uint32_t& word, int32_t bit, bool on);
};

// The provenance of a value, copied as one block.
struct AxisValInfo {
  int32_t stateID = 35;
  AxisValFlags flags;
  bool incremental = false;
  bool subtractPassShift = false;
  bool startFrame = false;
  bool negativeDirection = false;  // the direction a rotary move takes (written as a minus sign)
  bool noRounding = false;         // the value is written without rounding to its format
};

class AxisVal {
 public:
  AxisVal() : AxisVal(0.0, nullptr) {}
  // Made in place: every axis word makes several.
  [[gnu::always_inline]] AxisVal(double v, std::shared_ptr<CPostAxisOutputInfo> i) : value(v), info(std::move(i)) {
    provenance.stateID = EnteredStepState();
    const bool startFrame = PostOutput().startFrame;
    provenance.startFrame = startFrame;
    provenance.subtractPassShift = startFrame;
  }
  AxisVal(double v, const AxisValInfo& provenance, std::shared_ptr<CPostAxisOutputInfo> i);

  // direction 1 applies the conversion (towards output form), any other value removes it.
  AxisVal& SetOffset(int32_t direction);
  AxisVal& SetUnits(int32_t direction);
  AxisVal& SetDiameter(int32_t direction);
  AxisVal& SetScale(int32_t direction);
  // Removes the four conversions (diameter, sign, units, offset); the rounded bit stays.
  AxisVal& ToInternal();
  // Applies the four conversions (offset, units, sign, diameter) without rounding.
  AxisVal& ToOutputTerms();
  // The same, then rounds once to the format (the axis's feed format when none is given).
  AxisVal& ToOutput();
  AxisVal& ToOutput(const Korvanex::PostEngine::Format& format);
  // a.ToOutput(format) then b.ToOutput(format). A motion test converts both sides of a word
  // mostly from one output in one conversion state: their terms are then worked out once.
  static void ToOutputBoth(AxisVal& a, AxisVal& b, const Korvanex::PostEngine::Format& format);
  AxisVal& SetSkip(int32_t bit);
  bool Applied(int32_t bit) const { return AxisValFlags::Test(provenance.flags.applied, bit); }
  bool Skipped(int32_t bit) const { return AxisValFlags::Test(provenance.flags.skip, bit); }
  // Brings other to this value's conversions ("Incompatible Axis Values" when it cannot).
  void MakeCompatible(AxisVal& other);

  AxisVal& operator-=(AxisVal b);
  AxisVal& operator+=(AxisVal b);

  double value = 0.0;
  std::shared_ptr<CPostAxisOutputInfo> info;
  AxisValInfo provenance;
};

AxisVal operator-(AxisVal a, AxisVal b);
AxisVal operator+(AxisVal a, AxisVal b);
// The value scaled; the rounded bit is cleared, nothing else changes.
AxisVal operator*(AxisVal a, double x);
// "Divide by zero!" for |x| below 1e-12.
AxisVal operator/(AxisVal a, double x);

// The output of linear slot i at stepper state s carrying x, or x without output.
AxisVal MakeLinearAxisVal(int32_t i, double x, int32_t s);
// First cut of the current loop pass minus first cut of the first depth pass, and the second
// depth pass minus the first.
AxisVal PassShiftValue(int32_t i);
AxisVal DepthStepValue(int32_t i);
AxisVal LinearValueAtPassEnd(int32_t i);
AxisVal LinearValueAtPassStart(int32_t i);

// ---- Run-wide inputs of the conversions ----
std::map<std::string, double>& AxisWFOShifts();
std::map<std::string, double>& AxisPresetShifts();
// Per linear component; a repeat loop sets them.
std::array<double, 3>& RepeatShift();

// The sign switches: the sign of each linear slot's axis and of each rotary slot's axis (the
// scale conversion multiplies by -1 while its byte is set), and the three arc-centre signs.
struct AxisMirrorFlags {
  std::array<bool, 3> linearMirror{};
  std::array<bool, 3> rotaryReverse{};
  std::array<bool, 3> arcCentreNegated{};
};
AxisMirrorFlags& AxisMirror();
// A change of a slot's sign applies the pending axis outputs first, so that what was written
// keeps the sign it was written with; setting a byte to its own value does nothing.
void SetLinearMirror(int32_t component, bool on);
void SetRotaryReverse(int32_t component, bool on);
// -1 while the arc-centre sign byte of index 0 to 2 is set, else 1 (1 for any other index).
double ArcCenterSign(int32_t index);
void SetArcCenterSign(int32_t index, bool on);
// All nine sign bytes cleared.
void ResetAxisMirrorFlags();

void SetAxisPreset(AxisVal v);
double PresetShiftOf(const std::shared_ptr<CPostAxisOutputInfo>& info);
double RotaryPresetShift(int32_t i);
void ErasePresetShift(const std::shared_ptr<CPostAxisOutputInfo>& info);
void ClearPresetShifts();

// The text of an axis value in a format: brought to output form, rounded once (unless rounded
// before, marked not to round, or without output record), then written with its direction as
// the forced minus sign.
FormattedNumber FormatAxisValue(const Korvanex::PostEngine::Format& format, AxisVal& v);
// The text (a name or any text) followed by the axis value in a format: the format of that
// name, or the given one. Nothing is written for an empty text.
void OutputNamedAxisValue(const std::string& name, AxisVal& v);
void OutputTextAxisValue(const std::string& text, const Korvanex::PostEngine::Format& format, AxisVal& v);
