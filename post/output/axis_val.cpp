#include "post/output/axis_val.h"

#include <cmath>
#include <stdexcept>

#include "document/op_kinds.h"
#include "post/builtins/builtin_dispatch.h"
#include "post/flow/post_flow_state.h"
#include "post/flow/post_repeat_loops.h"
#include "post/flow/post_step_states.h"
#include "post/output/axis_output_info.h"
#include "post/output/axis_value_queries.h"
#include "post/output/output_settings.h"
#include "post/output/post_interp_set.h"
#include "post/output/post_output.h"
#include "post/run/post_exception.h"
#include "post/run/program_setup.h"

namespace PE = Korvanex::PostEngine;

bool AxisValFlags::Test(uint32_t word, int32_t bit) {
  if (bit < 0 || bit > 4) throw std::out_of_range("invalid bitset<N> position");
  return (word >> bit) & 1u;
}

void AxisValFlags::Assign(uint32_t& word, int32_t bit, bool on) {
  if (bit < 0 || bit > 4) throw std::out_of_range("invalid bitset<N> position");
  word = on ? (word | (1u << bit)) : (word & ~(1u << bit));
}

AxisVal::AxisVal(double v, const AxisValInfo& p, std::shared_ptr<CPostAxisOutputInfo> i)
    : value(v), info(std::move(i)), provenance(p) {}

namespace {

// The common frame of the conversions: nothing when the bit already stands as asked; the value
// changes unless skipped or without output; the bit follows in every case.
template <class F>
AxisVal& Convert(AxisVal& v, int32_t bit, int32_t direction, F&& change) {
  const bool toOutput = direction == 1;
  if (v.Applied(bit) == toOutput) return v;
  if (!v.Skipped(bit) && v.info) change(*v.info, toOutput);
  AxisValFlags::Assign(v.provenance.flags.applied, bit, toOutput);
  return v;
}

[[gnu::noinline]] double FindShift(const std::map<std::string, double>& table, const std::string& name) {
  const auto it = table.find(name);
  return it == table.end() ? 0.0 : it->second;
}

// Most runs shift no axis, and every conversion of every value asks: an empty table is told in
// place, the search made out of line.
[[gnu::always_inline]] inline double NamedShift(const std::map<std::string, double>& table, const std::string& name) {
  return table.empty() ? 0.0 : FindShift(table, name);
}

}  // namespace

namespace {

// The pass shift of a linear component in internal form. Out of line: few values take it off,
// and the values and holds it makes would give every offset their frame.
[[gnu::noinline]] double InternalPassShift(int32_t component) { return PassShiftValue(component).ToInternal().value; }

// What the offset conversion adds in internal form: the run's work offset and preset shifts of
// the axis, its own offset, and for a linear axis of the current set the repeat shift and the
// pass shift; nothing for an incremental value.
[[gnu::always_inline]] inline double OffsetTerm(const AxisVal& v, const CPostAxisOutputInfo& I) {
  if (v.provenance.incremental) return 0.0;
  // An empty work offset table adds nothing either way: the start-frame flag is read only when
  // some axis has a work offset (most runs have none, and every value converted asks).
  const std::map<std::string, double>& wfoTable = AxisWFOShifts();
  const double wfo = wfoTable.empty() || PostOutput().startFrame ? 0.0 : NamedShift(wfoTable, I.name);
  double c = wfo + NamedShift(AxisPresetShifts(), I.name) + I.offset;
  if (I.linear && I.inCurrentSet && I.component >= 0 && I.component <= 2) {
    if (!v.provenance.startFrame) c += RepeatShift()[static_cast<size_t>(I.component)];
    if (v.provenance.subtractPassShift) c -= InternalPassShift(I.component);
  }
  return c;
}

// Whether the sign conversion negates the axis's values, and the units and diameter factors.
bool Mirrored(const CPostAxisOutputInfo& I) {
  if (I.component < 0 || I.component > 2) return false;
  const AxisMirrorFlags& m = AxisMirror();
  const auto c = static_cast<size_t>(I.component);
  return I.linear ? m.linearMirror[c] : m.rotaryReverse[c];
}

bool DiameterAxis(const CPostAxisOutputInfo& I) {
  const PostRunValues& run = PostRun();
  // The radius output flag is the run's mode-commands flag: clear means diameter output.
  return I.linear && run.lathePart && !run.modeCommandsFlag && I.component == 0;
}

}  // namespace

AxisVal& AxisVal::SetOffset(int32_t direction) {
  return Convert(*this, kAxisOffset, direction, [this](const CPostAxisOutputInfo& I, bool toOutput) {
    const double c = OffsetTerm(*this, I);
    value = toOutput ? (value + c) * I.scale : value / I.scale - c;
  });
}

AxisVal& AxisVal::SetUnits(int32_t direction) {
  return Convert(*this, kAxisUnits, direction, [this](const CPostAxisOutputInfo& I, bool toOutput) {
    if (!I.linear) return;
    const double f = PostRun().unitFactor;
    value = toOutput ? value * f : value / f;
  });
}

AxisVal& AxisVal::SetScale(int32_t direction) {
  return Convert(*this, kAxisScale, direction, [this](const CPostAxisOutputInfo& I, bool) {
    if (Mirrored(I)) value = -value;
  });
}

AxisVal& AxisVal::SetDiameter(int32_t direction) {
  return Convert(*this, kAxisDiameter, direction, [this](const CPostAxisOutputInfo& I, bool toOutput) {
    if (DiameterAxis(I)) value = toOutput ? value * 2.0 : value * 0.5;
  });
}

AxisVal& AxisVal::ToInternal() {
  // SetDiameter(0), SetScale(0), SetUnits(0) and SetOffset(0) in one pass, for every value a word
  // remembers: the bits already clear are passed, the value changes for those neither skipped nor
  // without output. The first three are through, value and bits, before the offset is worked out,
  // as the setters in turn leave them should the offset not be found.
  constexpr uint32_t kFirst = 1u << kAxisDiameter | 1u << kAxisScale | 1u << kAxisUnits;
  constexpr uint32_t kOffset = 1u << kAxisOffset;
  uint32_t& applied = provenance.flags.applied;
  const uint32_t pending = (kFirst | kOffset) & applied;
  if (pending == 0) return *this;
  const uint32_t change = info ? pending & ~provenance.flags.skip : 0;
  if (change & kFirst) {
    const CPostAxisOutputInfo& I = *info;
    double v = value;
    if ((change & (1u << kAxisDiameter)) && DiameterAxis(I)) v *= 0.5;
    if ((change & (1u << kAxisScale)) && Mirrored(I)) v = -v;
    if ((change & (1u << kAxisUnits)) && I.linear) v /= PostRun().unitFactor;
    value = v;
  }
  applied &= ~(pending & kFirst);
  if (pending & kOffset) {
    if (change & kOffset) {
      const CPostAxisOutputInfo& I = *info;
      const double c = OffsetTerm(*this, I);
      value = value / I.scale - c;
    }
    applied &= ~kOffset;
  }
  return *this;
}

AxisVal& AxisVal::ToOutputTerms() {
  // SetOffset(1), SetUnits(1), SetScale(1) and SetDiameter(1) in one pass, for every value a word
  // converts: the bits that stand already are passed, the value changes for those neither
  // skipped nor without output, and the bits are set once all four are through (an offset that
  // cannot be worked out leaves both as they were, as the first setter would).
  constexpr uint32_t kTerms = 1u << kAxisOffset | 1u << kAxisUnits | 1u << kAxisScale | 1u << kAxisDiameter;
  uint32_t& applied = provenance.flags.applied;
  const uint32_t pending = kTerms & ~applied;
  if (pending == 0) return *this;
  const uint32_t change = info ? pending & ~provenance.flags.skip : 0;
  if (change != 0) {
    const CPostAxisOutputInfo& I = *info;
    double v = value;
    if (change & (1u << kAxisOffset)) v = (v + OffsetTerm(*this, I)) * I.scale;
    if ((change & (1u << kAxisUnits)) && I.linear) v *= PostRun().unitFactor;
    if ((change & (1u << kAxisScale)) && Mirrored(I)) v = -v;
    if ((change & (1u << kAxisDiameter)) && DiameterAxis(I)) v *= 2.0;
    value = v;
  }
  applied |= kTerms;
  return *this;
}

AxisVal& AxisVal::ToOutput(const PE::Format& format) {
  ToOutputTerms();
  if (!Applied(kAxisRounded) && !provenance.noRounding && info) value = PE::RoundToFormat(value, format);
  AxisValFlags::Assign(provenance.flags.applied, kAxisRounded, true);
  return *this;
}

void AxisVal::ToOutputBoth(AxisVal& a, AxisVal& b, const PE::Format& format) {
  const AxisValInfo& p = a.provenance;
  const AxisValInfo& q = b.provenance;
  // Only a value that takes the pass shift off reads more than the run's tables on its way out
  // (it measures states): such values, and values of two outputs or conversion states, are
  // converted one after the other.
  if (!a.info || a.info != b.info || p.subtractPassShift || q.subtractPassShift ||
      p.flags.applied != q.flags.applied || p.flags.skip != q.flags.skip || p.incremental != q.incremental ||
      p.startFrame != q.startFrame || p.noRounding != q.noRounding) {
    a.ToOutput(format);
    b.ToOutput(format);
    return;
  }
  // The same steps as ToOutputTerms and the rounding, on both numbers: what each step reads is
  // the same for both and nothing between the two conversions changes it.
  constexpr uint32_t kTerms = 1u << kAxisOffset | 1u << kAxisUnits | 1u << kAxisScale | 1u << kAxisDiameter;
  const uint32_t change = kTerms & ~p.flags.applied & ~p.flags.skip;
  const CPostAxisOutputInfo& I = *a.info;
  double x = a.value, y = b.value;
  if (change != 0) {
    if (change & (1u << kAxisOffset)) {
      const double c = OffsetTerm(a, I);
      x = (x + c) * I.scale;
      y = (y + c) * I.scale;
    }
    if ((change & (1u << kAxisUnits)) && I.linear) {
      const double f = PostRun().unitFactor;
      x *= f;
      y *= f;
    }
    if ((change & (1u << kAxisScale)) && Mirrored(I)) {
      x = -x;
      y = -y;
    }
    if ((change & (1u << kAxisDiameter)) && DiameterAxis(I)) {
      x *= 2.0;
      y *= 2.0;
    }
  }
  if (!a.Applied(kAxisRounded) && !p.noRounding) {
    x = PE::RoundToFormat(x, format);
    y = PE::RoundToFormat(y, format);
  }
  a.value = x;
  b.value = y;
  constexpr uint32_t kDone = kTerms | 1u << kAxisRounded;
  a.provenance.flags.applied |= kDone;
  b.provenance.flags.applied |= kDone;
}

AxisVal& AxisVal::ToOutput() {
  const PE::FormatPtr f = info && info->labels.feedFormat ? info->labels.feedFormat : PE::Format::Empty();
  return ToOutput(*f);
}

AxisVal& AxisVal::SetSkip(int32_t bit) {
  AxisValFlags::Assign(provenance.flags.skip, bit, true);
  return *this;
}

void AxisVal::MakeCompatible(AxisVal& b) {
  AxisVal& a = *this;
  if (a.info != b.info) ThrowPostException("Incompatible Axis Values");
  const int32_t sa = a.provenance.stateID, sb = b.provenance.stateID;
  if (sa != sb && !SameStepState(sa, sb)) a.provenance.stateID = b.provenance.stateID = 35;
  uint32_t& aa = a.provenance.flags.applied;
  uint32_t& ba = b.provenance.flags.applied;
  if (aa == ba) return;
  if (a.Applied(kAxisRounded) != b.Applied(kAxisRounded)) {
    AxisValFlags::Assign(aa, kAxisRounded, false);
    AxisValFlags::Assign(ba, kAxisRounded, false);
  }
  for (int32_t bit : {kAxisDiameter, kAxisScale}) {
    if (a.Skipped(bit) || b.Skipped(bit)) {
      AxisValFlags::Assign(b.provenance.flags.skip, bit, a.Skipped(bit));
      AxisValFlags::Assign(ba, bit, a.Applied(bit));
    }
  }
  if (a.Applied(kAxisUnits) != b.Applied(kAxisUnits)) {
    if (a.Applied(kAxisUnits))
      b.ToOutputTerms();
    else
      b.ToInternal();
  }
  if (aa != ba) ThrowPostException("Incompatible Axis Values");
}

AxisVal& AxisVal::operator-=(AxisVal b) {
  MakeCompatible(b);
  value -= b.value;
  provenance.incremental = provenance.incremental || !b.provenance.incremental;
  return *this;
}

AxisVal& AxisVal::operator+=(AxisVal b) {
  MakeCompatible(b);
  value += b.value;
  provenance.incremental = provenance.incremental && b.provenance.incremental;
  return *this;
}

AxisVal operator-(AxisVal a, AxisVal b) { return a -= std::move(b); }
AxisVal operator+(AxisVal a, AxisVal b) { return a += std::move(b); }

AxisVal operator*(AxisVal a, double x) {
  a.value *= x;
  AxisValFlags::Assign(a.provenance.flags.applied, kAxisRounded, false);
  return a;
}

AxisVal operator/(AxisVal a, double x) {
  if (std::fabs(x) < 1e-12) ThrowPostException("Divide by zero!");
  a.value /= x;
  AxisValFlags::Assign(a.provenance.flags.applied, kAxisRounded, false);
  return a;
}

AxisVal MakeLinearAxisVal(int32_t i, double x, int32_t s) {
  CPostInterpolationSet& set = PostInterpolationSet();
  if (set.CheckLinear(i, s)) return AxisVal(x, set.GetLinear(i));
  return AxisVal(x, nullptr);
}

AxisVal PassShiftValue(int32_t i) { return LinearValueAtIfPresent(i, 28) - LinearValueAtIfPresent(i, 6); }
AxisVal DepthStepValue(int32_t i) { return LinearValueAtIfPresent(i, 7) - LinearValueAtIfPresent(i, 6); }

AxisVal LinearValueAtPassEnd(int32_t i) {
  const PostOpInstance& which = BuiltinState().iWhichOp.first;
  const PostOpInstance& prev = BuiltinState().iGlobalOp.second;
  const bool previous = prev.op == which.op && prev.inst == which.inst;
  AxisVal v = LinearValueAtIfPresent(i, previous ? 10 : 30);
  if (!previous && v.provenance.subtractPassShift && GetPostLoopState().inRepeatLoop) v.provenance.subtractPassShift = false;
  return v;
}

AxisVal LinearValueAtPassStart(int32_t i) { return LinearValueAtIfPresent(i, 29); }

std::map<std::string, double>& AxisWFOShifts() {
  static std::map<std::string, double> table;
  return table;
}

std::map<std::string, double>& AxisPresetShifts() {
  static std::map<std::string, double> table;
  return table;
}

std::array<double, 3>& RepeatShift() {
  static std::array<double, 3> shift{};
  return shift;
}

AxisMirrorFlags& AxisMirror() {
  static AxisMirrorFlags flags;
  return flags;
}

namespace {
void SetMirrorFlag(std::array<bool, 3>& table, int32_t component, bool on) {
  if (component < 0 || component > 2) return;
  bool& flag = table[static_cast<size_t>(component)];
  if (flag == on) return;
  FlushPendingOutputs();
  flag = on;
}
}  // namespace

void SetLinearMirror(int32_t component, bool on) { SetMirrorFlag(AxisMirror().linearMirror, component, on); }
void SetRotaryReverse(int32_t component, bool on) { SetMirrorFlag(AxisMirror().rotaryReverse, component, on); }
void ResetAxisMirrorFlags() { AxisMirror() = AxisMirrorFlags{}; }
double ArcCenterSign(int32_t index) {
  if (index < 0 || index > 2) return 1.0;
  return AxisMirror().arcCentreNegated[static_cast<size_t>(index)] ? -1.0 : 1.0;
}
void SetArcCenterSign(int32_t index, bool on) {
  if (index < 0 || index > 2) return;
  AxisMirror().arcCentreNegated[static_cast<size_t>(index)] = on;
}

double PresetShiftOf(const std::shared_ptr<CPostAxisOutputInfo>& info) {
  if (!info || !info->axisNode) return 0.0;
  return NamedShift(AxisPresetShifts(), info->axisNode->name());
}

void SetAxisPreset(AxisVal v) {
  if (!v.info) return;
  FlushPendingOutputs();
  v.ToInternal();
  v -= CurrentAxisValueLike(v);
  if (!v.info->axisNode) return;
  AxisPresetShifts()[v.info->axisNode->name()] = PresetShiftOf(v.info) + v.value;
}

double RotaryPresetShift(int32_t i) { return PresetShiftOf(PostInterpolationSet().GetRotary(i)); }

void ErasePresetShift(const std::shared_ptr<CPostAxisOutputInfo>& info) {
  if (info && info->axisNode) AxisPresetShifts().erase(info->axisNode->name());
}

void ClearPresetShifts() { AxisPresetShifts().clear(); }

FormattedNumber FormatAxisValue(const PE::Format& format, AxisVal& v) {
  v.ToOutput(format);
  return PE::FormatNumber(format, v.value, v.provenance.negativeDirection, false);
}

void OutputNamedAxisValue(const std::string& name, AxisVal& v) {
  if (name.empty()) return;
  Add(name, false);
  Add(FormatAxisValue(*PE::FormatByName(name), v).str(), false);
}

void OutputTextAxisValue(const std::string& text, const PE::Format& format, AxisVal& v) {
  if (text.empty()) return;
  Add(text, false);
  Add(FormatAxisValue(format, v).str(), false);
}
