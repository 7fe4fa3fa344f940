// A thread through "Do It" on the shipped 2-axis lathe, in an inch part: an outside straight
// thread of two starts on the diameter 0.7 of the turned part, cut towards the chuck in passes of
// constant depth at an infeed angle. The stored toolpath is read stroke by stroke and measured
// against the thread's own arithmetic: where each pass runs, how far the starts lie apart, and
// that the last pass reaches the minor radius plus the nose radius.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/op_queries.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/lathe/lathe_thread.h"
#include "toolpaths/tests/lathe/shipped_lathe_fixture.h"
#include "toolpaths/tests/lathe/turned_part.h"

using namespace lathetest;

namespace {
namespace T = OpInfoLatheThread;

constexpr double kMinor = 0.65;
constexpr double kDepth = 0.05;
constexpr double kCut = 0.01;
constexpr double kPitch = 0.1;
constexpr double kStart = -1.7, kEnd = -2.8;
constexpr double kInfeed = 29;  // degrees
constexpr double kLeadIn = 0.2, kLeadInClear = 0.05, kLeadOut = 0.1, kLeadOutClear = 0.04;
constexpr double kRetract = 1.2;
constexpr double kEps = 1e-9;

// The moves of one stroke, from its start marker to its end marker, and the moves before it
// since the previous stroke ended.
struct Stroke {
  std::vector<CFeature> before;
  std::vector<CFeature> inside;
};

std::vector<Stroke> StrokesOf(int16_t slot) {
  std::vector<Stroke> out;
  CPath p;
  if (!p.open(kOpPathToolpath, slot)) return out;
  Stroke cur;
  bool open = false;
  CFeature f;
  for (int32_t i = 0; i < p.count(); ++i) {
    if (!p.get(i, f)) continue;
    if (f.type == kFeatCTool && f.u.ctool.code == StrokeStartCT) {
      EXPECT_FALSE(open) << "a stroke opened inside another, element " << i;
      open = true;
    } else if (f.type == kFeatCTool && f.u.ctool.code == StrokeEndCT) {
      EXPECT_TRUE(open) << "a stroke closed that was not open, element " << i;
      open = false;
      out.push_back(cur);
      cur = Stroke{};
    } else if (IsPathMotionType(f.type)) {
      (open ? cur.inside : cur.before).push_back(f);
    }
  }
  EXPECT_FALSE(open);
  p.close();
  return out;
}

class ShippedLatheThread : public ShippedLatheTest {};

TEST_F(ShippedLatheThread, TwoStartsLieOnePitchApartAndThePassesStepDownToTheMinorRadius) {
  ASSERT_TRUE(SetBar(0.2));
  Profile() = TurnedProfile();
  trOpInfo t = LatheInfo(2);
  t.set(T::kInside, int32_t(0));
  t.set(T::kRetract, kRetract);
  t.set(T::kDepthMode, int32_t(2));  // constant depth
  t.set(T::kMinor, kMinor);
  t.set(T::kMajor, kMinor + kDepth);
  t.set(T::kDepth, kDepth);
  t.set(T::kDepthOfCut, kCut);
  t.set(T::kInfeedAngle, kInfeed);
  t.set(T::kStart, kStart);
  t.set(T::kEnd, kEnd);
  t.set(T::kPitch, kPitch);
  t.set(T::kStarts, int16_t(2));
  t.set(T::kLeadIn, kLeadIn);
  t.set(T::kLeadInClear, kLeadInClear);
  t.set(T::kLeadOut, kLeadOut);
  t.set(T::kLeadOutClear, kLeadOutClear);
  MakeProcess(1, t, kInsert);
  const std::vector<int16_t> result = Run();
  ASSERT_EQ(result, (std::vector<int16_t>{1}));
  EXPECT_EQ(GetOpStatus(1), 2);
  EXPECT_TRUE(OSKMessageBoxLog().empty());

  // The thread line the tool centre follows, and the passes: 0.05 in cuts of 0.01 is five passes
  // with 0.04, 0.03, 0.02, 0.01 and 0 left; an outside thread at an infeed angle starts each pass
  // towards +X by what is left times the angle's tangent.
  const double line = kMinor + kNose;
  const double tan29 = std::tan(kInfeed * 3.14159265358979323846 / 180.0);
  const std::vector<double> left = {0.04, 0.03, 0.02, 0.01, 0.0};
  const std::vector<Stroke> strokes = StrokesOf(GetOpDataIndex(1));
  ASSERT_EQ(strokes.size(), 2 * left.size());

  // Cut towards -X: the lead-in starts the given distance before the start and the clearance
  // above the line, the lead-out ends the given distance after the end.
  for (size_t k = 0; k < strokes.size(); ++k) {
    SCOPED_TRACE(testing::Message() << "pass " << k / 2 << " start " << k % 2);
    const double y = line + left[k / 2];
    const double shift = left[k / 2] * tan29;
    const double phase = (k % 2) * kPitch;  // the second start one pitch back, against the cut
    const Stroke& s = strokes[k];
    ASSERT_GE(s.inside.size(), 3u);
    for (const CFeature& f : s.inside) EXPECT_EQ(int32_t(f.type), kFeatThread);
    const CFeature& in = s.inside.front();
    EXPECT_NEAR(in.start().x, kStart + kLeadIn + shift + phase, kEps);
    EXPECT_NEAR(in.start().y, y + kLeadInClear, kEps);
    // What follows the lead-in runs on the pass's line up to the thread's end (the run-up of the
    // second start and the profile lie on one line) and then leads out.
    for (size_t m = 1; m + 1 < s.inside.size(); ++m) {
      EXPECT_NEAR(s.inside[m].start().y, y, kEps);
      EXPECT_NEAR(s.inside[m].end().y, y, kEps);
    }
    EXPECT_NEAR(s.inside[1].start().x, kStart + shift + phase, kEps);
    const CFeature& out = s.inside.back();
    EXPECT_NEAR(out.start().x, kEnd + shift, kEps);
    EXPECT_NEAR(out.start().y, y, kEps);
    EXPECT_NEAR(out.end().x, kEnd + shift - kLeadOut, kEps);
    EXPECT_NEAR(out.end().y, y + kLeadOutClear, kEps);
    // The tool reaches the stroke's start by rapids, the last of them down from the retract
    // level, which lies the nose radius beyond the clearance value.
    ASSERT_FALSE(s.before.empty());
    for (const CFeature& f : s.before) EXPECT_EQ(int32_t(f.type), kFeatRapid);
    EXPECT_NEAR(s.before.back().start().y, kRetract + kNose, kEps);
    EXPECT_NEAR(s.before.back().end().x, in.start().x, kEps);
  }
  // The two starts of every pass lie one pitch apart, and the last pass runs on the minor radius
  // plus the nose radius.
  for (size_t i = 0; i < left.size(); ++i)
    EXPECT_NEAR(strokes[2 * i + 1].inside.front().start().x -
                    strokes[2 * i].inside.front().start().x,
                kPitch, kEps);
  EXPECT_NEAR(strokes.back().inside[1].start().y, kMinor + kNose, kEps);
}

}  // namespace
