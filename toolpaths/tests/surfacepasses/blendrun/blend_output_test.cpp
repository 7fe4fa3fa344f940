// The output of a blend-face run: tool tips for ball, bull-nose and flat cutters, the lift link
// between open passes, the operations the pass lists go to (the job's own, then new ones made from
// its process, or none when no process matches), the plain-line copy, and a projection that fails.
// Passes are hand-made in part units; the expected paths are worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "document/op_info.h"
#include "document/opcreate/creation_state.h"
#include "document/operations.h"
#include "document/processes.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "services/log.h"
#include "toolpaths/surfacepasses/blend_job.h"
#include "toolpaths/tests/holes/holes_test_support.h"
#include "tools/tests/tool_test_support.h"

namespace {

constexpr int16_t kTool = 3;
constexpr OpInfoField<double> kApproach{49};
constexpr OpInfoField<double> kClearance{57};
constexpr OpInfoField<double> kTopZ{410};
constexpr OpInfoField<uint8_t> kZigZag{489};
constexpr OpInfoField<uint8_t> kProject{3352};

stBlendPassPoint P(double x, double y, double z, const CBiVector& n = CBiVector(0, 0, 1), uint64_t face = 1) {
  stBlendPassPoint q;
  q.partPoint = q.surfacePoint = {x, y, z};
  q.normal = n;
  q.faceId = CBiId(face);
  return q;
}

std::string Codes(const std::vector<CFeature>& path) {
  std::string s;
  for (const CFeature& f : path) {
    if (!s.empty()) s += ' ';
    s += f.type == kFeatCTool ? "C" + std::to_string(int(f.u.ctool.code))
                              : f.type == kFeatRapid ? "R"
                              : f.type == kFeatLine  ? "L"
                              : f.type == kFeatLineIJK ? "S"
                                                       : "?";
  }
  return s;
}

std::vector<CFeature> Features(CPath& p) {
  std::vector<CFeature> out;
  CFeature f;
  for (int32_t i = 0; i < p.count(); ++i)
    if (p.get(i, f)) out.push_back(f);
  return out;
}

void ExpectPoint(const TPt3d& a, const TPt3d& b) {
  EXPECT_NEAR(a.x, b.x, 1e-12);
  EXPECT_NEAR(a.y, b.y, 1e-12);
  EXPECT_NEAR(a.z, b.z, 1e-12);
}

TEST(BlendToolTip, PutsTheCuttersCornerOnThePoint) {
  const double s = std::sqrt(0.5);
  struct Row {
    const char* what;
    double R, rc, eff;
    CBiVector n, aux;
    TPt3d tip;  // for the point (10, 20, 30)
  } rows[] = {
      {"ball: P + r n - r Z, no shift", 1, 1, 1, {s, 0, s}, {}, {10 + s, 20, 30 + s - 1}},
      {"bull nose: the flat part along the normal's plan", 3, 1, 1, {0, s, s}, {}, {10, 20 + s + 2, 30 + s - 1}},
      {"flat point: the auxiliary direction, unscaled", 3, 1, 1, {0, 0, 1}, {0.5, 0, 0}, {11, 20, 30}},
      {"drive allowance: the corner grows, the tip's lift does not", 1, 1, 1.5, {1, 0, 0}, {}, {11.5, 20, 29}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    CBlendFaceJob job;
    job.toolRadius = r.R, job.cornerRadius = r.rc, job.effCornerRadius = r.eff;
    stBlendPassPoint p = P(10, 20, 30, r.n);
    p.auxDirection = r.aux;
    ExpectPoint(job.ToolTip(p), r.tip);
  }
}

class BlendOutput : public holetest::HolePartTest {
 protected:
  void SetUp() override {
    HolePartTest::SetUp();
    if (HasFatalFailure()) return;
    tooltest::BeginToolEnv();
    tooltest::SetPart(true, true);
    tooltest::Place<tooltest::BallEndMill>(kTool)->SetRad(0.1);
    info_ = MillInfo(4);
    info_.set(kClearance, 2.0);
    info_.set(kApproach, 0.5);
    info_.set(kTopZ, 0.25);
    MakeProcess(1, info_, kTool);
    op_ = NewOpFromProcess(1, CProcGeoID{});
    ASSERT_GT(op_, 0);
    SetOpInfo(op_, info_);
    job_.op = op_;
    job_.info = info_;
    job_.tolerance = 1e-5;
    job_.toolRadius = job_.cornerRadius = job_.effCornerRadius = 0.1;
  }
  void TearDown() override {
    SetBlendPassProjection(nullptr);
    KvSetLogSink(nullptr);
    tooltest::EndToolEnv();
    HolePartTest::TearDown();
  }
  // Two open passes along x at y = 0 (over a bump) and y = 1, normals up, on faces 1 and 2.
  static BlendPassList TwoOpenPasses(double y0 = 0) {
    return {{P(0, y0, 0), P(1, y0, 0.5), P(2, y0, 0)}, {P(2, y0 + 1, 0, CBiVector(0, 0, 1), 2), P(0, y0 + 1, 0, CBiVector(0, 0, 1), 2)}};
  }
  trOpInfo info_;
  int16_t op_ = 0;
  CBlendFaceJob job_;
};

TEST_F(BlendOutput, OpenPassesAreJoinedByALiftOverTheClearanceAndStoredAsLines) {
  job_.chainPasses = {TwoOpenPasses()};
  bool written = false;
  ASSERT_EQ(job_.WritePasses(&written), 0);
  EXPECT_TRUE(written);
  EXPECT_TRUE(job_.addedOps.empty());
  const std::vector<CFeature> path = OpPath(op_, 0);
  // Pass 1 (2 lines), the lift (retract bracket: up, over, down to the approach stop, the entry
  // line), pass 2; the passes' LINE XYZIJK moves stored as LINEs.
  EXPECT_EQ(Codes(path), "L L C48 R R R C15 L C16 C49 L");
  ASSERT_EQ(path.size(), 11u);
  const double H = 2 + 0.1, tipZ = 0.1 - 0.1;
  ExpectPoint(path[3].end(), {2, 0, H});
  ExpectPoint(path[4].end(), {2, 1, H});
  ExpectPoint(path[5].end(), {2, 1, tipZ + 0.25});  // approach 0.5 above top 0.25
  ExpectPoint(path[7].start(), {2, 1, tipZ + 0.25});
  ExpectPoint(path[7].end(), {2, 1, tipZ});
  ExpectPoint(path[10].end(), {0, 1, tipZ});
}

TEST_F(BlendOutput, TheLiftLinkRapidsDownToTheApproachStopWhenItLiesBelowTheClearance) {
  struct Row {
    const char* what;
    double approach, top;
    const char* codes;
    double downTo;  // above the target; -1: no rapid down
  } rows[] = {
      {"approach stop 0.25 above", 0.5, 0.25, "C48 R R R C15 L C16 C49", 0.25},
      {"no approach distance", 0.25, 0.25, "C48 R R C15 L C16 C49", -1},
      {"an approach stop above the clearance", 9, 0, "C48 R R C15 L C16 C49", -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    job_.info.set(kApproach, r.approach);
    job_.info.set(kTopZ, r.top);
    CPath link;
    ASSERT_TRUE(link.open(2, -1));
    job_.AppendLiftLink({0, 0, 0}, {5, 0, -1}, link);
    const std::vector<CFeature> f = Features(link);
    EXPECT_EQ(Codes(f), r.codes);
    if (r.downTo >= 0) ExpectPoint(f[3].end(), {5, 0, -1 + r.downTo});
    ExpectPoint(f[f.size() - 3].end(), {5, 0, -1});
    link.close();
  }
}

TEST_F(BlendOutput, ZigZagJoinsPassesOverTheirFacesOrStraight) {
  // Points on one face of the job that agree within the tolerance are joined by one surface
  // move; points of two faces by a straight line between the tool tips.
  job_.info.set(kZigZag, uint8_t(1));
  job_.blendFaces[CBiId(1)].reset(new CBlendFace(CBiId(1), CBiId(0), 0, stBlendInfo{}));
  struct Row {
    stBlendPassPoint a, b;
    const char* codes;
  } rows[] = {
      {P(0, 0, 0), P(0, 0, 5e-6), "S"},
      {P(0, 0, 0), P(0, 1, 0, CBiVector(0, 0, 1), 2), "L"},
  };
  for (const Row& r : rows) {
    CPath link;
    ASSERT_TRUE(link.open(2, -1));
    job_.LinkPasses(r.a, r.b, false, link);
    const std::vector<CFeature> f = Features(link);
    EXPECT_EQ(Codes(f), r.codes);
    ASSERT_EQ(f.size(), 1u);
    ExpectPoint(f[0].start(), job_.ToolTip(r.a));
    ExpectPoint(f[0].end(), job_.ToolTip(r.b));
    link.close();
  }
}

TEST_F(BlendOutput, FurtherPassListsGoToNewOperationsOfTheSameProcessInChainOrder) {
  job_.chainPasses = {TwoOpenPasses(0), TwoOpenPasses(10), TwoOpenPasses(20)};
  bool written = false;
  ASSERT_EQ(job_.WritePasses(&written), 0);
  ASSERT_EQ(job_.addedOps.size(), 2u);
  int k = 0;
  for (int16_t op : {op_, job_.addedOps[0], job_.addedOps[1]}) {
    SCOPED_TRACE(k);
    EXPECT_EQ(GetOpProcessItem(op), GetOpProcessItem(op_));
    const std::vector<CFeature> path = OpPath(op, 0);
    ASSERT_FALSE(path.empty());
    ExpectPoint(path.front().start(), {0, 10.0 * k, 0});
    ++k;
  }
  EXPECT_NE(job_.addedOps[0], job_.addedOps[1]);
}

TEST_F(BlendOutput, APassListWithoutAMatchingProcessIsNotWrittenAndLogged) {
  static std::vector<std::string> lines;
  lines.clear();
  KvSetLogSink([](bool, const std::string& line) { lines.push_back(line); });
  // The job's operation names an item no process carries.
  SetOpProcessItem(op_, int16_t(GetProcessItem(1) + 77));
  job_.chainPasses = {TwoOpenPasses(0), TwoOpenPasses(10)};
  bool written = false;
  ASSERT_EQ(job_.WritePasses(&written), 0);
  EXPECT_TRUE(job_.addedOps.empty());
  EXPECT_FALSE(OpPath(op_, 0).empty());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("not written"), std::string::npos);
}

TEST_F(BlendOutput, WithTheProjectionTheLinesStaySurfaceMovesAndAFailureStoresNothing) {
  job_.info.set(kProject, uint8_t(1));
  // A path stored before: the output replaces it, or leaves none when the projection fails.
  for (int16_t status : {int16_t(0), int16_t(-5256), int16_t(-5265)}) {
    SCOPED_TRACE(status);
    {
      CPath old;
      ASSERT_TRUE(old.open_ex(0, GetOpDataIndex(op_), false, 1, 0));
      old.clear();
      CFeature f;
      f.set_type(kFeatRapid);
      f.set_end({9, 9, 9});
      old.append(f);
      old.close();
    }
    static int16_t answer;
    static int calls;
    answer = status, calls = 0;
    SetBlendPassProjection([](CPath&, const trOpInfo&, int16_t, const std::set<uint32_t>&, bool (*)(),
                              void (*)(double), void (*)()) -> int16_t {
      ++calls;
      return answer;
    });
    job_.chainPasses = {TwoOpenPasses()};
    bool written = false;
    EXPECT_EQ(job_.WritePasses(&written), status);
    EXPECT_EQ(calls, 1);
    const std::vector<CFeature> path = OpPath(op_, 0);
    if (status == 0) EXPECT_EQ(Codes(path), "S S C48 R R R C15 L C16 C49 S");
    else EXPECT_TRUE(path.empty()) << Codes(path);
  }
}

TEST_F(BlendOutput, NoPassListWritesNothing) {
  bool written = true;
  EXPECT_EQ(job_.WritePasses(&written), 0);
  EXPECT_FALSE(written);
  EXPECT_TRUE(OpPath(op_, 0).empty());
}

}  // namespace
