/*
 * Checks how an axis value moves between its internal form and the form written to the output:
 * offset and shifts, units, sign and scale, lathe diameter, then rounding. Each AxisVal carries
 * the number, its output's settings and a provenance whose applied and skip bits say which
 * conversions are done or passed over. The inputs of those conversions are global (run values,
 * shift maps, mirror flags, start-frame flag), so each case sets them before it converts.
 * Hand-computed cases fix the expected numbers, and two sweeps compare the combined conversions
 * with the single ones bit for bit. The last two tests run without the fixture and prepare the
 * global state they need themselves.
 */
#include "post/output/axis_val.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <utility>

#include "post/engine/format_output.h"
#include "post/output/post_output.h"
#include "post/output/axis_output_info.h"
#include "post/run/post_run_services.h"
#include "post/run/program_setup.h"
#include "post/tests/output/output_fixture.h"
#include "post/tests/fresh_post_state.h"
#include "post/tests/xor_shift.h"

using namespace output_test;

namespace {

// The defaults make offset and scale change nothing, so a test names only the settings it is
// about. The axis node is not set here, and set membership is left to InSet.
std::shared_ptr<CPostAxisOutputInfo> Output(const std::string& name, int32_t component, bool linear = true,
                                            double offset = 0, double scale = 1) {
  auto o = std::make_shared<CPostAxisOutputInfo>();
  o->name = name;
  o->component = component;
  o->linear = linear;
  o->offset = offset;
  o->scale = scale;
  return o;
}

// An output of the current axis set.
std::shared_ptr<CPostAxisOutputInfo> InSet(std::shared_ptr<CPostAxisOutputInfo> o) {
  o->inCurrentSet = true;
  return o;
}

// Cleans on both sides of a test: before it, so that shifts or flags left by other tests cannot
// change its numbers, and after it, so that its own do not leak.
class AxisValues : public ::testing::Test {
 protected:
  void SetUp() override { Clean(); }
  void TearDown() override { Clean(); }
  static void Clean() {
    ClearPresetShifts();
    AxisWFOShifts().clear();
    RepeatShift() = {0, 0, 0};
    ResetAxisMirrorFlags();
    ResetPostOutputSettings();
    PostRun() = PostRunValues{};
    posttest::ResetPostToFreshState();
  }

  // The run inputs the conversions read, drawn for one case: units and lathe part by the bits
  // of `run`, shifts when its bit 2 is set, the rest from `next`.
  static void RandomRunInputs(int run, posttest::XorShift& next) {
    // Both maps are emptied first because the shifts are put in only when bit 2 of `run` is set;
    // otherwise the entries of an earlier case would stay.
    ClearPresetShifts();
    AxisWFOShifts().clear();
    // For example run 5 (binary 101) gives unit factor 25.4, no lathe part and both shifts, while
    // run 2 gives factor 1, a lathe part and no shifts.
    PostRun().unitFactor = run & 1 ? 25.4 : 1.0;
    PostRun().lathePart = run & 2;
    PostRun().modeCommandsFlag = next() % 3 == 0;
    if (run & 4) {
      AxisPresetShifts()["X"] = 0.75;
      AxisWFOShifts()["Z"] = -2.5;
    }
    // The draws inside the braces are evaluated from left to right, so the same seed gives the
    // same cases on each run. Adding or moving a draw shifts all the cases after it.
    RepeatShift() = {next() % 2 ? 0.5 : 0.0, 0.0, next() % 2 ? -4.0 : 0.0};
    SetStartFrameFlag(next() % 4 == 0);
    SetLinearMirror(0, next() % 2);
    SetLinearMirror(2, next() % 2);
    SetRotaryReverse(1, next() % 2);
  }
};

TEST_F(AxisValues, OffsetIsAppliedOnceAndRemovedExactly) {
  const auto x = Output("X", 0, true, 5, 2);
  AxisPresetShifts()["X"] = 1;
  AxisVal v(10, x);
  v.SetOffset(1);
  EXPECT_DOUBLE_EQ(v.value, 32);  // (10 + 5 + 1) * 2
  EXPECT_TRUE(v.Applied(kAxisOffset));
  // The applied bit is already set, so this call must leave 32 alone; adding again would give (32
  // + 5 + 1) * 2 = 76.
  v.SetOffset(1);
  EXPECT_DOUBLE_EQ(v.value, 32);
  // Taken off in the opposite order: 32 / 2 = 16, then 16 - 5 - 1 = 10.
  v.SetOffset(0);
  EXPECT_DOUBLE_EQ(v.value, 10);
  EXPECT_FALSE(v.Applied(kAxisOffset));
}

TEST_F(AxisValues, OffsetParts) {
  const struct {
    const char* what;
    bool incremental, inCurrentSet, startFrame;
    double expected;
  } cases[] = {
      // value 10, offset 5, scale 2, work offset 3, preset 1, repeat shift 4
      {"incremental: scale only", true, true, false, 20},
      {"position in the set", false, true, false, 46},
      {"position outside the set: no repeat shift", false, false, false, 38},
      {"made under the start frame: no repeat shift", false, true, true, 38},
  };
  AxisWFOShifts()["X"] = 3;
  AxisPresetShifts()["X"] = 1;
  RepeatShift() = {4, 0, 0};
  // Worked out: incremental 10 * 2 = 20; in the set (10 + 5 + 3 + 1 + 4) * 2 = 46; without the
  // repeat shift (10 + 5 + 3 + 1) * 2 = 38. A distance takes the scale but no offset, since a
  // shift of the origin moves both its ends alike.
  for (const auto& c : cases) {
    const auto x = Output("X", 0, true, 5, 2);
    x->inCurrentSet = c.inCurrentSet;
    AxisVal v(10, x);
    v.provenance.incremental = c.incremental;
    v.provenance.startFrame = c.startFrame;
    v.SetOffset(1);
    EXPECT_DOUBLE_EQ(v.value, c.expected) << c.what;
  }
  // While the start-frame flag is up the work offset is left out.
  SetStartFrameFlag(true);
  // The value takes startFrame from the global flag when it is constructed, so the flag has to be
  // raised first. With the work offset of 3 left out the result is (10 + 5 + 1) * 2 = 32; the
  // preset still counts.
  AxisVal v(10, Output("X", 0, true, 5, 2));
  EXPECT_TRUE(v.provenance.startFrame);
  EXPECT_TRUE(v.provenance.subtractPassShift);
  v.SetOffset(1);
  EXPECT_DOUBLE_EQ(v.value, 32);
}

TEST_F(AxisValues, WorkOffsetOnlyOutsideTheStartFrame) {
  const struct {
    const char* what;
    bool xShift, zShift, startFrameFlag;
    double expected;
  } cases[] = {
      // value 10, offset 5, scale 2; X's work offset 3, Z's 7
      {"no work offsets", false, false, false, 30},
      {"no work offsets, start frame", false, false, true, 30},
      {"X's work offset", true, false, false, 36},
      {"X's work offset under the start frame", true, false, true, 30},
      {"another axis's work offset only", false, true, false, 30},
      {"both, start frame", true, true, true, 30},
  };
  for (const auto& c : cases) {
    AxisWFOShifts().clear();
    if (c.xShift) AxisWFOShifts()["X"] = 3;
    if (c.zShift) AxisWFOShifts()["Z"] = 7;
    SetStartFrameFlag(c.startFrameFlag);
    const auto x = Output("X", 0, true, 5, 2);
    AxisVal bySetter(10, x);
    // Construction under the raised flag would set this bit. Clearing it shows that the global
    // flag at the time of the conversion decides about the work offset, not the mark the value
    // carries: (10 + 5 + 3) * 2 = 36 with the flag down, (10 + 5) * 2 = 30 with it up.
    bySetter.provenance.startFrame = false;
    bySetter.SetOffset(1);
    EXPECT_DOUBLE_EQ(bySetter.value, c.expected) << c.what;
    AxisVal atOnce(10, x);
    atOnce.provenance.startFrame = false;
    atOnce.ToOutputTerms();
    EXPECT_DOUBLE_EQ(atOnce.value, c.expected) << c.what;
    // The shifts and the flag are still those of the way out, which the way back relies on: 36 / 2
    // - 5 - 3 = 10.
    atOnce.ToInternal();
    EXPECT_DOUBLE_EQ(atOnce.value, 10) << c.what;
  }
}

TEST_F(AxisValues, UnitsSignAndDiameter) {
  PostRun().unitFactor = 25.4;
  AxisVal lin(2, Output("X", 0));
  lin.SetUnits(1);
  EXPECT_DOUBLE_EQ(lin.value, 50.8);
  AxisVal rot(30, Output("A", 0, false));
  rot.SetUnits(1);
  EXPECT_DOUBLE_EQ(rot.value, 30);  // angles keep their units

  // Rotary and linear signs are kept apart, though both go by component number. Reversing rotary
  // component 0 turns 30 into -30 here, while the linear X below, also component 0, keeps its
  // sign.
  SetRotaryReverse(0, true);
  rot.SetScale(1);
  EXPECT_DOUBLE_EQ(rot.value, -30);
  rot.SetScale(0);
  EXPECT_DOUBLE_EQ(rot.value, 30);
  AxisVal x(3, Output("X", 0));
  x.SetScale(1);
  EXPECT_DOUBLE_EQ(x.value, 3);  // the linear mirror of X is off

  const struct {
    bool lathe;
    bool radiusOutput;
    int32_t component;
    bool linear;
    double expected;
  } diameter[] = {
      {true, false, 0, true, 8},  {true, false, 1, true, 4}, {true, false, 2, true, 4},
      {true, true, 0, true, 4},   {false, false, 0, true, 4}, {true, false, 0, false, 4},
  };
  // Doubling needs four things together: a lathe part, modeCommandsFlag off, component 0 and a
  // linear axis. The first row has them all and gives 4 * 2 = 8; each other row breaks one of them
  // and stays at 4.
  for (const auto& c : diameter) {
    PostRun().lathePart = c.lathe;
    PostRun().modeCommandsFlag = c.radiusOutput;
    AxisVal v(4, Output("X", c.component, c.linear));
    v.SetDiameter(1);
    EXPECT_DOUBLE_EQ(v.value, c.expected) << c.lathe << c.radiusOutput << c.component << c.linear;
    v.SetDiameter(0);
    EXPECT_DOUBLE_EQ(v.value, 4);
  }
}

// The four conversions taken at once give what the four setters give in turn, to the bit, for
// every set of conversions already applied and skipped, every kind of axis and every run input
// the conversions read (shifts, units, signs, diameter output); so does taking them off at once.
TEST_F(AxisValues, TheOutputTermsAtOnceAreTheFourSettersInTurn) {
  const std::shared_ptr<CPostAxisOutputInfo> axes[] = {
      nullptr,
      Output("X", 0, true, 5, 2),
      InSet(Output("X", 0, true, -1.25, 1)),
      InSet(Output("Z", 2, true, 0.1, -1)),
      Output("B", 1, false, 3, 1),
      Output("C", 2, false, 0, 0.5),
      Output("W", 3, true, 2, 1),  // no component a sign or a diameter applies to
  };
  // A fixed seed, so a failing combination comes up again on the next run.
  posttest::XorShift next{0x3c6ef372fe94f82bull};
  int changed = 0, changedBack = 0;
  for (const auto& axis : axes)
    for (uint32_t applied = 0; applied < 32; ++applied)
      for (uint32_t skip : {0u, 1u, 2u, 4u, 8u, 15u, 6u})
        for (int run = 0; run < 8; ++run) {
          RandomRunInputs(run, next);
          // Has to follow RandomRunInputs, which empties the map. Both linear letters X and Z then
          // have a work offset in the runs with shifts.
          if (run & 4) AxisWFOShifts()["X"] = 10;
          // RandomRunInputs draws the reversal of rotary component 1 only; this one covers the C
          // axis, which is component 2.
          SetRotaryReverse(2, next() % 2);
          AxisValInfo p;
          // Counting to 31 goes through all the combinations of five bits. The skip masks take the
          // bits 0 to 3 singly, all four together (15), and the pair of bits 1 and 2 (6).
          p.flags.applied = applied;
          p.flags.skip = skip;
          p.incremental = next() % 4 == 0;
          p.startFrame = next() % 2;
          // Chosen for what floating point does with them: both zeros, a fraction with no exact
          // binary form, a number so small that adding an offset swallows it, and a large one with
          // decimals.
          const double values[] = {0.0, -0.0, 1.0 / 3, -12.5, 1e-300, 123456.789};
          const double value = values[next() % std::size(values)];
          AxisVal once(value, p, axis);
          AxisVal inTurn(value, p, axis);
          once.ToOutputTerms();
          // The order is part of what is compared: offset, units, scale, diameter on the way out
          // and the reverse on the way back. Another order can round differently in the last bit
          // even where the arithmetic is equal on paper.
          inTurn.SetOffset(1).SetUnits(1).SetScale(1).SetDiameter(1);
          // Compares the bits, because == takes -0.0 and 0.0 for equal and would hide a lost sign.
          ASSERT_EQ(std::bit_cast<uint64_t>(once.value), std::bit_cast<uint64_t>(inTurn.value))
              << once.value << " " << inTurn.value << " applied " << applied << " skip " << skip << " run " << run;
          ASSERT_EQ(once.provenance.flags.applied, inTurn.provenance.flags.applied);
          ASSERT_EQ(once.provenance.flags.skip, inTurn.provenance.flags.skip);
          changed += once.value != value;
          AxisVal offAtOnce(value, p, axis);
          AxisVal offInTurn(value, p, axis);
          offAtOnce.ToInternal();
          offInTurn.SetDiameter(0).SetScale(0).SetUnits(0).SetOffset(0);
          ASSERT_EQ(std::bit_cast<uint64_t>(offAtOnce.value), std::bit_cast<uint64_t>(offInTurn.value))
              << offAtOnce.value << " " << offInTurn.value << " applied " << applied << " skip " << skip << " run "
              << run;
          ASSERT_EQ(offAtOnce.provenance.flags.applied, offInTurn.provenance.flags.applied);
          ASSERT_EQ(offAtOnce.provenance.flags.skip, offInTurn.provenance.flags.skip);
          changedBack += offAtOnce.value != value;
        }
  // Two conversions that did nothing would agree as well, so a good share of the 7 * 32 * 7 * 8 =
  // 12544 cases must really change the number.
  EXPECT_GT(changed, 1000);
  EXPECT_GT(changedBack, 1000);
}

// ToOutputBoth converts two values in one call, rounding to the format included. Each side must
// come out exactly as from its own ToOutput, whether or not the two share an output and a
// conversion state.
TEST_F(AxisValues, BothSidesConvertedTogetherAsEachInTurn) {
  const std::shared_ptr<CPostAxisOutputInfo> axes[] = {
      nullptr,
      Output("X", 0, true, 5, 2),
      InSet(Output("X", 0, true, -1.25, 1)),
      InSet(Output("Z", 2, true, 0.1, -1)),
      Output("B", 1, false, 3, 1),
      Output("W", 3, true, 2, 1),
  };
  const auto fine = Korvanex::PostEngine::CompileFormat("##0.000");
  const auto coarse = Korvanex::PostEngine::CompileFormat("##0.0");
  posttest::XorShift next{0x9e3779b97f4a7c15ull};
  // The second side mostly lies an ulp or a few increments from the first, as a motion test
  // finds; now and then it is of another output or in another conversion state.
  const double values[] = {0.0, -0.0, 1.0 / 3, -12.5, 0.0005, 2.25, 123456.789};
  int paired = 0;
  for (const auto& axis : axes)
    for (uint32_t applied = 0; applied < 32; ++applied)
      for (uint32_t skip : {0u, 1u, 2u, 8u, 15u})
        for (int run = 0; run < 6; ++run) {
          RandomRunInputs(run, next);
          AxisValInfo p;
          p.flags.applied = applied;
          p.flags.skip = skip;
          p.incremental = next() % 4 == 0;
          p.startFrame = next() % 2;
          p.noRounding = next() % 5 == 0;
          AxisValInfo q = p;
          std::shared_ptr<CPostAxisOutputInfo> other = axis;
          // Half of the draws leave the second side with the same output and state. The others
          // change one thing: an applied bit, the start-frame mark, the rounding mark or the
          // output, which may be drawn the same again.
          switch (next() % 8) {
            case 0: q.flags.applied ^= 1u << (next() % 5); break;
            case 1: q.startFrame = !q.startFrame; break;
            case 2: q.noRounding = !q.noRounding; break;
            case 3: other = axes[next() % std::size(axes)]; break;
            default: break;
          }
          const double a0 = values[next() % std::size(values)];
          // No step, one representable number up or down, one increment of the fine format, and
          // half an increment of the coarse one. Starting from -0.0 with no step gives -0.0 + 0.0
          // = 0.0, so then the sides differ in the sign of zero alone.
          const double steps[] = {0.0, std::nextafter(a0, 1e9) - a0, std::nextafter(a0, -1e9) - a0, 0.001, -0.05};
          const double b0 = a0 + steps[next() % std::size(steps)];
          const auto& format = next() % 2 ? *fine : *coarse;
          AxisVal a(a0, p, axis), b(b0, q, other);
          // The copies are made before the conversion, which changes both values in place.
          AxisVal aInTurn = a, bInTurn = b;
          AxisVal::ToOutputBoth(a, b, format);
          aInTurn.ToOutput(format);
          bInTurn.ToOutput(format);
          // The pairs hold references, so the converted values themselves are compared and the
          // same checks serve both sides.
          for (const auto& [both, inTurn] : {std::pair<const AxisVal&, const AxisVal&>{a, aInTurn}, {b, bInTurn}}) {
            ASSERT_EQ(std::bit_cast<uint64_t>(both.value), std::bit_cast<uint64_t>(inTurn.value))
                << both.value << " " << inTurn.value << " applied " << applied << " skip " << skip << " run " << run;
            ASSERT_EQ(both.provenance.flags.applied, inTurn.provenance.flags.applied);
            ASSERT_EQ(both.provenance.flags.skip, inTurn.provenance.flags.skip);
          }
          // Counts cases where both sides have the very same output object and the same applied
          // bits and the number changed. Pointers are compared, so the two X outputs of the list
          // count as different.
          paired += a.info && a.info == b.info && q.flags.applied == p.flags.applied && a.value != a0;
        }
  // Most cases take the shared conversion and change the numbers on the way.
  EXPECT_GT(paired, 1000);
}

TEST_F(AxisValues, SkippedAndOutputlessValuesOnlyRecordTheBit) {
  AxisVal none(7, nullptr);
  none.ToOutputTerms();
  EXPECT_DOUBLE_EQ(none.value, 7);
  for (int32_t bit : {kAxisUnits, kAxisOffset, kAxisDiameter, kAxisScale}) EXPECT_TRUE(none.Applied(bit));
  AxisVal skipped(7, Output("X", 0, true, 5));
  // Without the skip this would be 7 + 5 = 12. The bit is recorded all the same, so later code
  // finds the offset dealt with and does not add it.
  skipped.SetSkip(kAxisOffset).SetOffset(1);
  EXPECT_DOUBLE_EQ(skipped.value, 7);
  EXPECT_TRUE(skipped.Applied(kAxisOffset));
  // Bit numbers are checked on setting and on asking: 5 and -1 both throw.
  EXPECT_THROW(skipped.SetSkip(5), std::out_of_range);
  EXPECT_THROW(static_cast<void>(skipped.Applied(-1)), std::out_of_range);
}

// Two operands of the same kind give a distance in the cases below, and a mixed pair gives a
// position. The mark matters later, as an incremental value takes no offset when it is converted.
TEST_F(AxisValues, ArithmeticKeepsTrackOfDistances) {
  const auto x = Output("X", 0);
  auto pos = [&](double v) { return AxisVal(v, x); };
  auto dist = [&](double v) {
    AxisVal d(v, x);
    d.provenance.incremental = true;
    return d;
  };
  const struct {
    const char* what;
    AxisVal result;
    double value;
    bool incremental;
  } cases[] = {
      {"position - position", pos(5) - pos(2), 3, true},
      {"position - distance", pos(5) - dist(2), 3, false},
      {"distance + position", dist(5) + pos(2), 7, false},
      {"distance + distance", dist(5) + dist(2), 7, true},
      {"distance - distance", dist(5) - dist(2), 3, true},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(c.result.value, c.value) << c.what;
    EXPECT_EQ(c.result.provenance.incremental, c.incremental) << c.what;
  }
}

TEST_F(AxisValues, CompatibilityBringsTheSecondValueToTheFirstsTerms) {
  const auto x = Output("X", 0, true, 5, 2);
  AxisVal internal(10, x);
  AxisVal output(4, x);
  output.ToOutputTerms();  // (4 + 5) * 2 = 18
  EXPECT_DOUBLE_EQ(output.value, 18);
  // The second operand goes back to internal terms, 18 / 2 - 5 = 4, and 10 - 4 = 6.
  EXPECT_DOUBLE_EQ((internal - output).value, 6);
  AxisVal out2(10, x);
  out2.ToOutputTerms();  // 30
  // Now the first operand is in output terms, so 4 becomes 18 and 30 - 18 = 12: the same distance
  // of 6, scaled by 2.
  EXPECT_DOUBLE_EQ((out2 - AxisVal(4, x)).value, 12);

  // Only one value skips the diameter: the other takes its state without a change of number.
  PostRun().lathePart = true;
  PostRun().modeCommandsFlag = false;
  AxisVal a(10, x);
  a.SetSkip(kAxisDiameter).SetDiameter(1);
  AxisVal b(4, x);
  // b takes over the diameter bit and the skip but keeps its 4. Were it doubled like an ordinary
  // lathe X, the result would be 10 - 8 = 2.
  const AxisVal d = a - b;
  EXPECT_DOUBLE_EQ(d.value, 6);

  // Different outputs never combine, in any terms.
  EXPECT_EQ(PostErrorOf([&] { AxisVal(1, x) - AxisVal(1, Output("Y", 1)); }), "Incompatible Axis Values");
  EXPECT_EQ(PostErrorOf([&] { AxisVal(1, x) + AxisVal(1, nullptr); }), "Incompatible Axis Values");
  // Conversions that cannot be aligned: the same units, different offsets.
  AxisVal partial(1, x);
  // Only one of the conversions is taken here. A value taken through all of them, as above, can be
  // brought to the other's terms; this half-converted one is refused.
  partial.SetOffset(1);
  EXPECT_EQ(PostErrorOf([&] { AxisVal(1, x) - partial; }), "Incompatible Axis Values");

  // Rounded bits that differ are dropped on both.
  AxisVal r1(1, x), r2(1, x);
  // Sets the bit directly, without rounding the number, so that only the bits differ between the
  // two.
  AxisValFlags::Assign(r1.provenance.flags.applied, kAxisRounded, true);
  r1.MakeCompatible(r2);
  EXPECT_FALSE(r1.Applied(kAxisRounded));
  // Values of different state numbers lose their state.
  AxisVal s1(1, x), s2(1, x);
  s1.provenance.stateID = 17;
  s2.provenance.stateID = 35;
  AxisValFlags::Assign(s1.provenance.flags.applied, kAxisRounded, true);
  s1.MakeCompatible(s2);
  EXPECT_EQ(s1.provenance.stateID, 35);
}

TEST_F(AxisValues, ScalingClearsOnlyTheRoundedBit) {
  AxisVal v(3, Output("X", 0));
  v.ToOutput(*Korvanex::PostEngine::CompileFormat("##0.0"));
  ASSERT_TRUE(v.Applied(kAxisRounded));
  const AxisVal twice = v * 2;
  EXPECT_DOUBLE_EQ(twice.value, 6);
  EXPECT_FALSE(twice.Applied(kAxisRounded));
  EXPECT_TRUE(twice.Applied(kAxisOffset));
  // 0.75 is no multiple of the format's 0.1, which is why scaling drops the rounded bit: if it
  // stayed, the value would be written without being rounded again. The other conversions stay
  // valid.
  const AxisVal half = v / 4;
  EXPECT_DOUBLE_EQ(half.value, 0.75);
  EXPECT_FALSE(half.Applied(kAxisRounded));
  // The divisor is judged by its size: 1e-13 counts as zero, while -1e-11 below still divides, so
  // a negative sign alone is no reason to refuse.
  EXPECT_EQ(PostErrorOf([&] { v / 1e-13; }), "Divide by zero!");
  EXPECT_DOUBLE_EQ((v / -1e-11).value, -3e11);
}

TEST_F(AxisValues, PresetShiftsGoByTheAxisNode) {
  // The output's name differs from its node's name on purpose, so the checks show which of the two
  // is the key: the shift is found under "X".
  const auto x = Output("Xout", 0);
  SetAxisPreset(AxisVal(4, x));
  EXPECT_TRUE(AxisPresetShifts().empty());  // no axis node: nothing stored
  EXPECT_DOUBLE_EQ(PresetShiftOf(x), 0);
  x->axisNode = Linear("X", 0, 0, {1, 0, 0});
  SetAxisPreset(AxisVal(4, x));
  EXPECT_DOUBLE_EQ(AxisPresetShifts().at("X"), 4);
  EXPECT_DOUBLE_EQ(PresetShiftOf(x), 4);
  ErasePresetShift(x);
  EXPECT_DOUBLE_EQ(PresetShiftOf(x), 0);
  SetAxisPreset(AxisVal(2, x));
  ClearPresetShifts();
  EXPECT_TRUE(AxisPresetShifts().empty());
}

TEST_F(AxisValues, FormattingRoundsOnce) {
  const auto f = Korvanex::PostEngine::CompileFormat("##0.0");
  AxisVal v(1.26, Output("X", 0, true, 0, 1));
  EXPECT_EQ(FormatAxisValue(*f, v).str(), Korvanex::PostEngine::FormatNumber(*f, 1.3, false, false).str());
  // FormatAxisValue also writes the rounded number and its bit back into the value, so 1.26 is 1.3
  // from here on.
  EXPECT_DOUBLE_EQ(v.value, 1.3);
  EXPECT_TRUE(v.Applied(kAxisRounded));
  // A value already rounded is not rounded again (by a coarser format here).
  const auto coarse = Korvanex::PostEngine::CompileFormat("##0");
  v.value = 1.3;
  // Rounding again with this format would give 1.
  FormatAxisValue(*coarse, v);
  EXPECT_DOUBLE_EQ(v.value, 1.3);
  // A zero in the negative direction keeps its minus sign.
  AxisVal zero(0, Output("A", 0, false));
  // A plain 0 cannot tell which way the axis turned, so the mark carries it and reaches
  // FormatNumber as its third argument.
  zero.provenance.negativeDirection = true;
  EXPECT_EQ(FormatAxisValue(*f, zero).str(), Korvanex::PostEngine::FormatNumber(*f, 0, true, false).str());
}

}  // namespace

namespace {

TEST(AxisModelRelease, TheRunsEndEmptiesPresetsTreeAndOutputs) {
  posttest::ResetPostToFreshState();
  auto x = std::make_shared<CPostAxisOutputInfo>();
  x->axisNode = Linear("X", 0, 0, {1, 0, 0});
  SetAxisPreset(AxisVal(4, x));
  // Shows that the shift is there beforehand, so the zero found after the release is the release's
  // doing.
  ASSERT_DOUBLE_EQ(PresetShiftOf(x), 4);
  PostKinematicTree().SetRoot(MakeMachine());
  PostOutputMode().outputs.push_back(x);
  // The local pointer keeps x and its node alive through this call, so the shift can still be
  // asked for afterwards.
  DeInitGlobalVars();
  EXPECT_DOUBLE_EQ(PresetShiftOf(x), 0);
  EXPECT_TRUE(AxisPresetShifts().empty());
  EXPECT_EQ(PostKinematicTree().Root(), nullptr);
  EXPECT_TRUE(PostOutputMode().outputs.empty());
}

}  // namespace

namespace {

TEST(AxisValueWords, TextThenTheFormattedValue) {
  PostFiles().lineBuffer.clear();
  const auto f = Korvanex::PostEngine::CompileFormat("##0.0");
  AxisVal v(1.26, Output("X", 0));
  OutputTextAxisValue("X", *f, v);
  AxisVal w(2, Output("Y", 1));
  // With an empty text the call leaves before formatting, which shows in w's rounded bit staying
  // clear as well as in the line.
  OutputTextAxisValue("", *f, w);  // no text: nothing
  EXPECT_EQ(PostFiles().lineBuffer, "X1.3");
  EXPECT_FALSE(w.Applied(kAxisRounded));
  PostFiles().lineBuffer.clear();
}

}  // namespace
