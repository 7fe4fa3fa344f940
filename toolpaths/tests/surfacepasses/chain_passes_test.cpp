// The chain-driven writer and the links over the faces: box clipping, gap filling, leads and
// links, over the stand-in module's flat faces, checked against the moves worked out by hand.
#include "toolpaths/solidsupport/chain_passes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/feature_query.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/links/path_draw.h"
#include "toolpaths/links/retract_settings.h"
#include "toolpaths/solidsupport/face_bridges.h"
#include "toolpaths/solidsupport/pass_links.h"
#include "toolpaths/solidsupport/surface_model.h"
#include "toolpaths/surfacepasses/cut_lists.h"
#include "toolpaths/surfacepasses/surface_job.h"
#include "toolpaths/tests/surfacepasses/standin_fixture.h"

namespace {

constexpr OpInfoField<double> kLiftLimit{3268};
constexpr OpInfoField<int32_t> kLinkMode{3360};
constexpr OpInfoField<double> kDetourLimit{3364};

CFeature Line(const TPt3d& a, const TPt3d& b, int32_t cls = -1) {
  CFeature f;
  f.set_type(kFeatLine);
  f.init_attributes();
  f.set_start(a);
  f.set_end(b);
  if (cls >= 0) f.set_nibble(3, cls, true);
  return f;
}

CFeature Arc(const TPt3d& c, double r, double a0, double a1, int32_t dir) {
  CFeature f;
  f.set_type(kFeatCircle);
  f.init_attributes();
  const double d = M_PI / 180;
  f.set_start(TPt3d{c.x + r * std::cos(a0 * d), c.y + r * std::sin(a0 * d), c.z});
  f.set_end(TPt3d{c.x + r * std::cos(a1 * d), c.y + r * std::sin(a1 * d), c.z});
  SetArcGeometry(f, c, r, dir);
  return f;
}

void ExpectPt(const TPt3d& got, const TPt3d& want, double tol = 1e-9) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

struct Mv {
  int32_t type;
  TPt3d a, b;
};

// The motion elements of a path, with the markers as type 4 entries carrying their code in a.x.
std::vector<Mv> Moves(CPath& p) {
  std::vector<Mv> out;
  for (int32_t i = 0; i < p.count(); ++i) {
    CFeature f;
    p.get(i, f);
    if (f.type == kFeatCTool) out.push_back({4, {double(f.u.ctool.code), 0, 0}, {}});
    else if (IsPathMotionType(f.type)) out.push_back({f.type, f.start(), f.end()});
  }
  return out;
}

// Consecutive collinear feed lines of one Z merged, so that the chords of a cut count as one.
std::vector<Mv> Merged(const std::vector<Mv>& in) {
  std::vector<Mv> out;
  for (const Mv& m : in) {
    if (!out.empty() && m.type == kFeatLine && out.back().type == kFeatLine) {
      Mv& l = out.back();
      const TPt3d d1 = l.b - l.a, d2 = m.b - m.a;
      const double cross = d1.x * d2.y - d1.y * d2.x;
      const bool joined = std::fabs(l.b.x - m.a.x) < 1e-9 && std::fabs(l.b.y - m.a.y) < 1e-9 &&
                          std::fabs(l.b.z - m.a.z) < 1e-9;
      if (joined && std::fabs(cross) < 1e-9 && std::fabs(d1.z) < 1e-12 && std::fabs(d2.z) < 1e-12 &&
          Dot(d1, d2) > 0) {
        l.b = m.b;
        continue;
      }
    }
    out.push_back(m);
  }
  return out;
}

void ExpectMoves(const std::vector<Mv>& got, const std::vector<Mv>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "move " << i);
    EXPECT_EQ(got[i].type, want[i].type);
    ExpectPt(got[i].a, want[i].a, 1e-6);
    if (want[i].type != 4) ExpectPt(got[i].b, want[i].b, 1e-6);
  }
}

TaggedPointList Chain(const std::vector<TPt3d>& pts, const std::vector<int32_t>& tags) {
  TaggedPointList l;
  for (size_t i = 0; i < pts.size(); ++i) {
    const int32_t at = l.AppendOne();
    l.data[at] = ChainPoint{pts[i].x, pts[i].y, pts[i].z, tags[i]};
  }
  return l;
}

// ---- Box clipping --------------------------------------------------------------------------------

TEST(ChainClip, EveryCaseOfTheBox) {
  const ChainClipBox box{0, 0, 10, 10};
  struct Case {
    TPt3d a, b;
    int32_t want;
    TPt3d wa, wb;
  };
  const Case cases[] = {
      {{12, 1, 0}, {15, 9, 0}, kClipBeyond, {12, 1, 0}, {15, 9, 0}},
      {{-3, -1, 0}, {-2, 12, 0}, kClipBeyond, {-3, -1, 0}, {-2, 12, 0}},
      {{1, 11, 0}, {9, 12, 0}, kClipBeyond, {1, 11, 0}, {9, 12, 0}},
      {{2, 2, 0}, {8, 8, 0}, kClipInside, {2, 2, 0}, {8, 8, 0}},
      {{-5, 5, 0}, {15, 5, 0}, kClipThrough, {0, 5, 0}, {10, 5, 0}},
      {{15, 5, 2}, {-5, 5, 2}, kClipThrough, {10, 5, 2}, {0, 5, 2}},
      {{-5, 5, 0}, {5, 5, 0}, kClipEntering, {0, 5, 0}, {5, 5, 0}},
      {{5, 5, 0}, {5, 15, 0}, kClipLeaving, {5, 5, 0}, {5, 10, 0}},
      {{5, -4, 1}, {5, 6, 1}, kClipEntering, {5, 0, 1}, {5, 6, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << " -> " << c.b.x << "," << c.b.y);
    TPt3d a2, b2;
    EXPECT_EQ(ClipSegmentToBox(c.a, c.b, box, a2, b2), c.want);
    ExpectPt(a2, c.wa);
    ExpectPt(b2, c.wb);
  }
}

TEST(ChainClip, ElementsBeyondTheBox) {
  const ChainClipBox box{0, 0, 10, 10};
  EXPECT_TRUE(FeatureBeyondBox(Line({11, 1, 0}, {12, 9, 0}), box));
  EXPECT_TRUE(FeatureBeyondBox(Line({1, -1, 0}, {9, -2, 0}), box));
  EXPECT_TRUE(FeatureBeyondBox(Line({10, 1, 0}, {10, 9, 0}), box));  // on the edge counts as beyond
  EXPECT_FALSE(FeatureBeyondBox(Line({-1, 1, 0}, {11, 9, 0}), box));
  EXPECT_FALSE(FeatureBeyondBox(Line({5, 5, 0}, {6, 6, 0}), box));
}

// ---- Gap features ----------------------------------------------------------------------------------

class ChainWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    source_.open(2, -1);
    out_.open(2, -1);
    SetGapTolerance(0.01);
    SetPathTolerance(0.01);
    SetShowPasses(0);
    SetRetractMode(1);
    SetClearanceZ(5);
    SetRetractHeights(2, 0);
  }
  CPath source_, out_;
  trOpInfo info_{};
};

TEST_F(ChainWriter, GapFeaturesAtTheFloorPassOverTheOnesBeyondTheBox) {
  // Four source lines around, the second beyond the box's right side.
  source_.append(Line({0, 0, 3}, {4, 0, 3}));
  source_.append(Line({11, 1, 3}, {12, 5, 3}));
  source_.append(Line({4, 0, 3}, {4, 4, 3}));
  source_.append(Line({4, 4, 3}, {0, 4, 3}));
  const TaggedPointList chain =
      Chain({{0, 0, 0}, {4, 0, 0}, {12, 5, 0}, {4, 4, 0}, {0, 4, 0}}, {0, 0, 1, 2, 3});
  const ChainClipBox box{-1, -1, 10, 10};
  struct Case {
    bool includeEnd;
    const ChainClipBox* box;
    std::vector<int32_t> want;  // source elements written, in order
  };
  const Case cases[] = {
      {true, &box, {0, 2, 3}},     // the one beyond is passed over, the later ones still written
      {false, &box, {0, 2}},       // without the end element
      {true, nullptr, {0, 1, 2, 3}},
      {false, nullptr, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "end " << c.includeEnd << " box " << (c.box != nullptr));
    out_.clear();
    TPt3d current{};
    EmitGapFeatures(chain, 0, 4, source_, out_, c.includeEnd, -1.5, current, c.box, info_);
    std::vector<Mv> written;
    bool inLink = false;  // the retract links between elements that do not meet
    for (const Mv& m : Moves(out_)) {
      if (m.type == 4) inLink = m.a.x == 48 ? true : m.a.x == 49 ? false : inLink;
      else if (m.type == kFeatLine && !inLink) written.push_back(m);
    }
    ASSERT_EQ(written.size(), c.want.size());
    for (size_t i = 0; i < c.want.size(); ++i) {
      CFeature s;
      source_.get(c.want[i], s);
      ExpectPt(written[i].a, TPt3d{s.start().x, s.start().y, -1.5});
      ExpectPt(written[i].b, TPt3d{s.end().x, s.end().y, -1.5});
    }
    ExpectPt(current, TPt3d{written.back().b});
  }
}

TEST_F(ChainWriter, AGapOfOneSegmentWritesItsElement) {
  source_.append(Line({0, 0, 3}, {4, 0, 3}));
  const TaggedPointList chain = Chain({{0, 0, 0}, {4, 0, 0}}, {0, 0});
  TPt3d current{};
  EmitGapFeatures(chain, 1, 1, source_, out_, false, 0.5, current, nullptr, info_);
  ExpectMoves(Moves(out_), {{kFeatLine, {0, 0, 0.5}, {4, 0, 0.5}}});
}

TEST_F(ChainWriter, AppendingLinksFromTheLastPointAndEntersFromAbove) {
  // The first element: no link, no entry without a rapid-in distance.
  AppendWithLink(out_, Line({0, 0, 0}, {1, 0, 0}), info_);
  // A gap within the gap tolerance (a hundredth of 0.01): a feed line.
  AppendWithLink(out_, Line({1.00005, 0, 0}, {2, 0, 0}), info_);
  ExpectMoves(Moves(out_), {{kFeatLine, {0, 0, 0}, {1, 0, 0}},
                            {kFeatLine, {1, 0, 0}, {1.00005, 0, 0}},
                            {kFeatLine, {1.00005, 0, 0}, {2, 0, 0}}});
  // A wide gap: the retract link, framed by its markers.
  AppendWithLink(out_, Line({5, 0, 0}, {6, 0, 0}), info_);
  const std::vector<Mv> m = Moves(out_);
  ASSERT_GT(m.size(), 5u);
  EXPECT_EQ(m[3].type, 4);
  EXPECT_EQ(m[3].a.x, 48);
  EXPECT_EQ(m[m.size() - 2].a.x, 49);
  ExpectPt(m.back().a, {5, 0, 0});
}

TEST(ChainArcs, ArcStartsMoveOntoTheirCircle) {
  CPath source;
  source.open(2, -1);
  source.append(Line({0, 0, 0}, {1, 0, 0}));
  source.append(Arc({0, 0, 0}, 2, 0, 90, 1));
  MoveArcStartTo(1, source, TPt3d{3, 3, 7});
  CFeature f;
  source.get(1, f);
  const double s = 2 / std::sqrt(2.0);
  ExpectPt(f.start(), {s, s, 0});
  ExpectPt(f.end(), {0, 2, 0});
  // A line and an index outside the path are left alone.
  MoveArcStartTo(0, source, TPt3d{3, 3, 7});
  MoveArcStartTo(5, source, TPt3d{3, 3, 7});
  source.get(0, f);
  ExpectPt(f.start(), {0, 0, 0});
  // Points moved onto elements: Z interpolated where the point lands.
  TPt3d on;
  ProjectPointOnFeature(on, TPt3d{5, 3, 9}, Line({0, 0, 0}, {10, 0, 10}));
  ExpectPt(on, {5, 0, 5});
  CFeature helix = Arc({0, 0, 0}, 2, 0, 180, 1);
  helix.set_end(TPt3d{-2, 0, 4});
  ProjectPointOnFeature(on, TPt3d{0, 5, 0}, helix);
  ExpectPt(on, {0, 2, 2});
  ProjectPointOnFeature(on, TPt3d{1, 2, 3}, CFeature{});
  ExpectPt(on, {1, 2, 3});
}

// ---- Runs measures ---------------------------------------------------------------------------------

TEST(FaceBridgeMeasures, BrokenRunsAndDetours) {
  SetGapTolerance(1);  // gap tolerance 0.01
  struct Case {
    const char* what;
    std::vector<CFeature> path;
    bool broken;
  };
  const TPt3d s{0, 0, 0}, e{10, 0, 0};
  const std::vector<Case> cases = {
      {"empty", {}, false},
      {"clean", {Line(s, {5, 0, 1}, 1), Line({5, 0, 1}, e, 1)}, false},
      {"start off", {Line({0.02, 0, 0}, e, 1)}, true},
      {"start near", {Line({0.009, 0, 0}, {9.995, 0, 0}, 1)}, false},
      {"not in contact", {Line(s, {5, 0, 0}, 1), Line({5, 0, 0}, e, 2)}, true},
      {"a hole", {Line(s, {5, 0, 0}, 1), Line({5.001, 0, 0}, e, 1)}, true},
      {"short end", {Line(s, {9.9, 0, 0}, 1)}, true},
      {"plain", {Line(s, e)}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CPath p;
    p.open(2, -1);
    for (const CFeature& f : c.path) p.append(f);
    EXPECT_EQ(IsBrokenRun(p, s, e), c.broken);
  }
  CPath p;
  p.open(2, -1);
  p.append(Line({0, 0, 0}, {5, 5, 0}));
  p.append(Line({5, 5, 0}, {10, 0, 0}));
  EXPECT_NEAR(DetourRatio(s, e, p), 2 * std::sqrt(50.0) / 10, 1e-12);
  // The legs from the points to the path count too.
  CPath q;
  q.open(2, -1);
  q.append(Line({0, 0, 3}, {10, 0, 3}));
  EXPECT_NEAR(DetourRatio(s, e, q), 1.6, 1e-12);
}

// ---- Runs over the stand-in's flat faces -------------------------------------------------------------

FaceEntry Face(double minX, double minY, double maxX, double maxY) {
  FaceEntry e;
  e.face = 1;
  e.faceClass = 1;
  e.minX = minX, e.minY = minY, e.maxX = maxX, e.maxY = maxY;
  e.isSolidBody = 1;
  return e;
}

class ChainRuns : public StandInModule {
 protected:
  void SetUp() override {
    Load(KV_TOOLPATH_CORE_DIR);
    ASSERT_EQ(InitCutBuffers(), 0);
    source_.open(2, -1);
    out_.open(2, -1);
    InitVSJob(params_);
    params_.toolShape = 1;
    params_.toolRadius = 0.5;
    params_.cornerRadius = 0.25;
    params_.driveTolerance = params_.stockTolerance = params_.fixtureTolerance = params_.checkTolerance = 0.01;
    params_.floorLevel = -1;
    params_.mode = 2;
    params_.limitToBox = 0;
    params_.boxMinX = -100, params_.boxMinY = -100, params_.boxMaxX = 100, params_.boxMaxY = 100;
    SetGapTolerance(0.01);
    SetPathTolerance(0.01);
    SetSurfaceMode(2);
    SetShowPasses(0);
    SetRetractMode(1);
    SetClearanceZ(5);
    SetRetractHeights(2, 0);
  }
  void TearDown() override {
    FreeCutBuffers();
    SetSurfaceMode(0);
    StandInModule::TearDown();
  }
  // The face's top at height over the rectangle, as the module answers every plane.
  void Flat(double height, double minX, double minY, double maxX, double maxY) {
    model_.partList.Append(Face(minX, minY, maxX, maxY));
    tessel_ = std::make_unique<TessellationSet>(1);
    (*tessel_)[0] = MakeTriangleChain();
    StandInPlane p;
    p.flat = true;
    p.height = height;
    p.rect[0] = minX, p.rect[1] = minY, p.rect[2] = maxX, p.rect[3] = maxY;
    p.chords = 4;
    control().planes = {p};
  }
  ChainPassContext Ctx() { return ChainPassContext{&source_, &out_, 0, 0}; }
  int16_t Run(PassChainList& chains) {
    return RunChainPasses(chains, *tessel_, params_, model_, Ctx(), info_, 1);
  }

  SurfaceModel model_;
  std::unique_ptr<TessellationSet> tessel_;
  SurfaceParams params_;
  CPath source_, out_;
  trOpInfo info_{};
};

TEST_F(ChainRuns, ACutAcrossTheFaceGetsLeadsAtTheFloor) {
  Flat(0.5, 2, -1, 8, 1);
  source_.append(Line({0, 0, 9}, {10, 0, 9}));
  PassChainList chains;
  TArrayAppend(chains, 1, nullptr);
  chains.data[0] = Chain({{0, 0, -1}, {10, 0, -1}}, {0, 0});
  const SurfaceParams before = params_;
  ASSERT_EQ(Run(chains), 0);
  // The source line at the floor up to where the cut starts, up onto the face, across it, down at
  // its end and on along the source line at the floor; the chain's marker last.
  ExpectMoves(Merged(Moves(out_)), {{kFeatLine, {0, 0, -1}, {2, 0, -1}},
                                    {kFeatLine, {2, 0, -1}, {2, 0, 0.5}},
                                    {kFeatLine, {2, 0, 0.5}, {8, 0, 0.5}},
                                    {kFeatLine, {8, 0, 0.5}, {8, 0, -1}},
                                    {kFeatLine, {8, 0, -1}, {10, 0, -1}},
                                    {4, {29, 0, 0}, {}}});
  // The whole record comes back as it was.
  EXPECT_EQ(params_.cutAngle, before.cutAngle);
  EXPECT_EQ(params_.boxMaxX, before.boxMaxX);
  EXPECT_EQ(params_.boxMinY, before.boxMinY);
}

// A record of the main surfacing kind that asks for pattern passes.
trOpInfo PatternInfo() {
  trOpInfo info{};
  info.setMachineType(0);
  info.setKind(4);
  info.set(OpInfoField<int32_t>{425}, 0);
  info.set(OpInfoField<int32_t>{3336}, 2);
  info.set(OpInfoField<int32_t>{3344}, 1);
  return info;
}

TEST_F(ChainRuns, PatternPassesGetNoLeadsAndNoGapFill) {
  Flat(0.5, 2, -1, 8, 1);
  source_.append(Line({0, 0, 9}, {10, 0, 9}));
  source_.append(Line({20, 0, 9}, {30, 0, 9}));
  PassChainList chains;
  TArrayAppend(chains, 2, nullptr);
  chains.data[0] = Chain({{0, 0, -1}, {10, 0, -1}}, {0, 0});
  chains.data[1] = Chain({{20, 0, -1}, {30, 0, -1}}, {1, 1});  // away from the face
  info_ = PatternInfo();
  params_.patternAngle = 90;  // the tool may tilt as far as it likes: no cut is split away
  ASSERT_TRUE(IsSurfacePatternMode(info_));
  ASSERT_EQ(Run(chains), 0);
  // Only what the engine found: the cut over the face (with its tool axis, as pattern passes are
  // written), no move at the floor before or after it, and nothing for the chain that meets no
  // face; each chain's marker.
  std::vector<Mv> motion;
  for (const Mv& m : Merged(Moves(out_)))
    if (m.type != 4 || m.a.x != 29) motion.push_back(m);
  ExpectMoves(motion, {{kFeatLineIJK, {2, 0, 0.5}, {8, 0, 0.5}}});
  int markers = 0;
  for (const Mv& m : Moves(out_)) markers += m.type == 4 && m.a.x == 29;
  EXPECT_EQ(markers, 2);
}

std::vector<Mv>* gDrawn = nullptr;

TEST_F(ChainRuns, WithShowPassesEveryMoveIsDrawnAsItIsWritten) {
  Flat(0.5, 2, -1, 8, 1);
  source_.append(Line({0, 0, 9}, {10, 0, 9}));
  source_.append(Line({20, 0, 9}, {30, 0, 9}));
  PassChainList chains;
  TArrayAppend(chains, 2, nullptr);
  chains.data[0] = Chain({{0, 0, -1}, {10, 0, -1}}, {0, 0});
  chains.data[1] = Chain({{20, 0, -1}, {30, 0, -1}}, {1, 1});  // away from the face: its gap fill
  std::vector<Mv> drawn;
  gDrawn = &drawn;
  PathDrawHooks hooks;
  hooks.drawPathFeature = [](const CFeature& f, int, int) {
    if (IsPathMotionType(f.type)) gDrawn->push_back({f.type, f.start(), f.end()});
  };
  SetPathDrawHooks(hooks);
  SetShowPasses(1);
  const int16_t rc = Run(chains);
  SetShowPasses(0);
  SetPathDrawHooks(PathDrawHooks{});
  gDrawn = nullptr;
  ASSERT_EQ(rc, 0);
  std::vector<Mv> written;
  for (const Mv& m : Moves(out_))
    if (m.type != 4) written.push_back(m);
  // Every written move is drawn, in the order written (the retract link between the chains
  // included); what else is drawn is the engine's cut as the bridge computes it, on the face.
  auto same = [](const Mv& x, const Mv& y) {
    auto near = [](const TPt3d& p, const TPt3d& q) { return std::sqrt(Dot(p - q, p - q)) < 1e-9; };
    return x.type == y.type && near(x.a, y.a) && near(x.b, y.b);
  };
  size_t k = 0;
  for (const Mv& d : drawn) {
    if (k < written.size() && same(d, written[k])) {
      ++k;
    } else {
      EXPECT_NEAR(d.a.z, 0.5, 1e-9);
      EXPECT_NEAR(d.b.z, 0.5, 1e-9);
    }
  }
  EXPECT_EQ(k, written.size());
  ASSERT_FALSE(written.empty());
  ExpectPt(written.back().b, {30, 0, -1});
}

TEST_F(ChainRuns, ACutInTheOtherDirectionIsWrittenFromTheSegmentStart) {
  Flat(0.5, 2, -1, 8, 1);
  source_.append(Line({10, 0, 9}, {0, 0, 9}));
  PassChainList chains;
  TArrayAppend(chains, 1, nullptr);
  chains.data[0] = Chain({{10, 0, -1}, {0, 0, -1}}, {0, 0});
  ASSERT_EQ(Run(chains), 0);
  ExpectMoves(Merged(Moves(out_)), {{kFeatLine, {10, 0, -1}, {8, 0, -1}},
                                    {kFeatLine, {8, 0, -1}, {8, 0, 0.5}},
                                    {kFeatLine, {8, 0, 0.5}, {2, 0, 0.5}},
                                    {kFeatLine, {2, 0, 0.5}, {2, 0, -1}},
                                    {kFeatLine, {2, 0, -1}, {0, 0, -1}},
                                    {4, {29, 0, 0}, {}}});
}

TEST_F(ChainRuns, LeadsNearTheSegmentEnds) {
  // The face begins within 50 gap tolerances of the segment start (0.005 here): a straight
  // lead-in at the cut's height; within one gap tolerance (0.0001): no lead at all.
  struct Case {
    double start;
    bool lead;
  };
  for (const Case& c : {Case{0.004, true}, Case{0.00005, false}}) {
    SCOPED_TRACE(c.start);
    control().reset();
    model_.partList.Resize(0, true);
    Flat(0.5, c.start, -1, 10, 1);
    source_.clear();
    out_.clear();
    source_.append(Line({0, 0, 9}, {10, 0, 9}));
    PassChainList chains;
    TArrayAppend(chains, 1, nullptr);
    chains.data[0] = Chain({{0, 0, -1}, {10, 0, -1}}, {0, 0});
    ASSERT_EQ(Run(chains), 0);
    const std::vector<Mv> got = Moves(out_);
    ASSERT_GE(got.size(), c.lead ? 3u : 2u);
    EXPECT_EQ(got[0].type, kFeatLine);
    if (c.lead) {
      ExpectPt(got[0].a, {0, 0, 0.5}, 1e-9);
      ExpectPt(got[0].b, {c.start, 0, 0.5}, 1e-9);
    } else {
      ExpectPt(got[0].a, {c.start, 0, 0.5}, 1e-9);
    }
    // The rest is the cut over the face and the marker: nothing at the floor.
    for (const Mv& m : got)
      if (m.type != 4) {
        EXPECT_NEAR(m.a.z, 0.5, 1e-9);
        EXPECT_NEAR(m.b.z, 0.5, 1e-9);
      }
    ExpectPt(got[got.size() - 2].b, {10, 0, 0.5}, 1e-9);
  }
}

TEST_F(ChainRuns, SegmentsWithoutCutsAreFilledWithTheirElementsAtTheFloor) {
  Flat(0.5, -1, -1, 11, 1);
  // Out along y 0 over the face, round outside it (no cuts) and back along y 0.
  const std::vector<TPt3d> pts = {{0, 0, -1}, {12, 0, -1}, {12, 10, -1}, {-2, 10, -1}, {-2, 0.5, -1}, {10, 0.5, -1}};
  for (size_t i = 1; i < pts.size(); ++i) source_.append(Line(pts[i - 1], pts[i]));
  PassChainList chains;
  TArrayAppend(chains, 1, nullptr);
  chains.data[0] = Chain(pts, {0, 0, 1, 2, 3, 4});
  ASSERT_EQ(Run(chains), 0);
  // The cut starts at the segment's start: no lead-in.
  ExpectMoves(Merged(Moves(out_)), {{kFeatLine, {0, 0, 0.5}, {11, 0, 0.5}},
                                    {kFeatLine, {11, 0, 0.5}, {11, 0, -1}},
                                    {kFeatLine, {11, 0, -1}, {12, 0, -1}},
                                    {kFeatLine, {12, 0, -1}, {12, 10, -1}},  // the gap at the floor
                                    {kFeatLine, {12, 10, -1}, {-2, 10, -1}},
                                    {kFeatLine, {-2, 10, -1}, {-2, 0.5, -1}},
                                    {kFeatLine, {-2, 0.5, -1}, {-1, 0.5, -1}},  // the lead-in
                                    {kFeatLine, {-1, 0.5, -1}, {-1, 0.5, 0.5}},
                                    {kFeatLine, {-1, 0.5, 0.5}, {10, 0.5, 0.5}},
                                    {4, {29, 0, 0}, {}}});
}

TEST_F(ChainRuns, AChainOfOnePointWritesOnlyItsMarker) {
  Flat(0.5, -1, -1, 11, 1);
  source_.append(Line({0, 0, 0}, {1, 0, 0}));
  PassChainList chains;
  TArrayAppend(chains, 2, nullptr);
  chains.data[0] = Chain({{3, 0, -1}}, {0});
  ASSERT_EQ(Run(chains), 0);
  ExpectMoves(Moves(out_), {{4, {29, 0, 0}, {}}, {4, {29, 0, 0}, {}}});
  EXPECT_EQ(control().count("VS_get_cuts_bull"), 0);
}

TEST_F(ChainRuns, AnEngineFailureEndsTheRunKeepingWhatWasWritten) {
  Flat(0.5, -1, -1, 11, 1);
  source_.append(Line({20, 20, 0}, {30, 20, 0}));
  source_.append(Line({0, 0, 0}, {10, 0, 0}));
  PassChainList chains;
  TArrayAppend(chains, 2, nullptr);
  // The first chain lies away from the face (the module is not asked); the second needs it.
  chains.data[0] = Chain({{20, 20, -1}, {30, 20, -1}}, {0, 0});
  chains.data[1] = Chain({{0, 0, -1}, {10, 0, -1}}, {1, 1});
  control().status = -5262;
  const SurfaceParams before = params_;
  EXPECT_EQ(Run(chains), -5262);
  EXPECT_EQ(control().count("VS_get_cuts_bull"), 1);
  // The first chain's element at the floor and its marker stay; nothing of the second.
  ExpectMoves(Moves(out_), {{kFeatLine, {20, 20, -1}, {30, 20, -1}}, {4, {29, 0, 0}, {}}});
  EXPECT_EQ(params_.cutAngle, before.cutAngle);
  EXPECT_EQ(params_.boxMaxX, before.boxMaxX);
}

TEST_F(ChainRuns, AFirstPieceOffTheFacesAtTheSegmentStartIsFilledFromThatStart) {
  // The pass begins right at the segment start (no lead-in) with a piece that is no cut, then
  // cuts further on. The dropped piece is filled at the floor from where the pass begins: nothing
  // may start from the origin or from anywhere but the segment.
  Flat(0.5, -20, -20, 20, 20);
  // The module's u runs from the segment's end (its plane point) back toward its start.
  StandInPlane p;
  VSCut off{}, cut{};
  off.attr = 512;  // a piece of the second kind: no cut
  off.u0 = 8, off.u1 = 10, off.z0 = off.z1 = 0.75;
  cut.attr = 256;
  cut.u0 = 2, cut.u1 = 6, cut.z0 = cut.z1 = 0.75;
  off.n0[1] = off.n1[1] = cut.n0[1] = cut.n1[1] = 1;
  p.cuts = {cut, off};
  control().planes = {p};
  source_.append(Line({3, 4, 9}, {13, 4, 9}));
  PassChainList chains;
  TArrayAppend(chains, 1, nullptr);
  chains.data[0] = Chain({{3, 4, -1}, {13, 4, -1}}, {0, 0});
  ASSERT_EQ(Run(chains), 0);
  const std::vector<Mv> got = Merged(Moves(out_));
  // Down from where the pass begins, the source element at the floor under the dropped piece,
  // up onto the cut, across it, and down to the floor for the rest of the segment.
  ExpectMoves(got, {{kFeatLine, {3, 4, 0.5}, {3, 4, -1}},
                    {kFeatLine, {3, 4, -1}, {7, 4, -1}},
                    {kFeatLine, {7, 4, -1}, {7, 4, 0.5}},
                    {kFeatLine, {7, 4, 0.5}, {11, 4, 0.5}},
                    {kFeatLine, {11, 4, 0.5}, {11, 4, -1}},
                    {kFeatLine, {11, 4, -1}, {13, 4, -1}},
                    {4, {29, 0, 0}, {}}});
}

// The engine answers the first chain and fails from its second call on: the first chain's passes
// over the face stay as they were written, the second chain writes nothing, not even its marker.
TEST_F(ChainRuns, AFailingLaterCallKeepsThePassesOfTheEarlierOnes) {
  Flat(0.5, 2, -1, 8, 1);
  source_.append(Line({0, 0, 9}, {10, 0, 9}));
  source_.append(Line({0, 0.5, 9}, {10, 0.5, 9}));
  PassChainList chains;
  TArrayAppend(chains, 2, nullptr);
  chains.data[0] = Chain({{0, 0, -1}, {10, 0, -1}}, {0, 0});
  chains.data[1] = Chain({{0, 0.5, -1}, {10, 0.5, -1}}, {1, 1});
  control().status = -5262;
  control().failFromCall = 2;
  EXPECT_EQ(Run(chains), -5262);
  EXPECT_EQ(control().count("VS_get_cuts_bull"), 2);
  ExpectMoves(Merged(Moves(out_)), {{kFeatLine, {0, 0, -1}, {2, 0, -1}},
                                    {kFeatLine, {2, 0, -1}, {2, 0, 0.5}},
                                    {kFeatLine, {2, 0, 0.5}, {8, 0, 0.5}},
                                    {kFeatLine, {8, 0, 0.5}, {8, 0, -1}},
                                    {kFeatLine, {8, 0, -1}, {10, 0, -1}},
                                    {4, {29, 0, 0}, {}}});
}

TEST_F(ChainRuns, AClippedSegmentIsCutInsideTheBoxOnly) {
  Flat(0.5, -20, -1, 20, 1);
  params_.boxMinX = 0, params_.boxMaxX = 10, params_.boxMinY = -5, params_.boxMaxY = 5;
  source_.append(Line({-5, 0, 0}, {15, 0, 0}));
  PassChainList chains;
  TArrayAppend(chains, 1, nullptr);
  chains.data[0] = Chain({{-5, 0, -1}, {15, 0, -1}, {15, 20, -1}}, {0, 0, 0});
  ChainPassContext ctx = Ctx();
  ctx.limitToBox = 1;
  ASSERT_EQ(RunChainPasses(chains, *tessel_, params_, model_, ctx, info_, 1), 0);
  // The segment beyond the box adds nothing, and no gap.
  ExpectMoves(Merged(Moves(out_)), {{kFeatLine, {0, 0, 0.5}, {10, 0, 0.5}}, {4, {29, 0, 0}, {}}});
  // The source element was trimmed to the box.
  CFeature f;
  source_.get(0, f);
  ExpectPt(f.start(), {0, 0, -1});
  ExpectPt(f.end(), {10, 0, -1});
}

// ---- Links over the faces ------------------------------------------------------------------------------

TEST_F(ChainRuns, BridgesKeepACleanRunAndFallBackOtherwise) {
  Flat(0.5, -1, -1, 11, 1);
  info_.set(kLiftLimit, 0.1);
  CPath link;
  link.open(2, -1);
  ChainPassContext ctx{nullptr, &link, 1, 0};
  // From below the face to below it: the face's cut is the whole run, in contact.
  const TPt3d s{0, 0, 0}, e{10, 0, 0};
  info_.set(kDetourLimit, 0.5);  // no broken run could stay
  ASSERT_EQ(BridgePasses(s, e, *tessel_, params_, model_, ctx, info_, 1, nullptr, nullptr), 0);
  std::vector<Mv> m = Merged(Moves(link));
  ASSERT_EQ(m.size(), 1u);
  ExpectPt(m[0].a, {0, 0, 0.5}, 1e-6);
  ExpectPt(m[0].b, {10, 0, 0.5}, 1e-6);
  EXPECT_FALSE(IsBrokenRun(link, s, e));

  // Without the face only the straight run between the points comes back, not in contact with a
  // face: a broken run, kept or replaced by the limits.
  control().planes.clear();
  const TPt3d up{0, 0, 1}, along{1, 0, 0};
  struct Case {
    int32_t mode;
    double limit;
    const TPt3d* pass;
    bool kept;
  };
  const Case cases[] = {
      {0, 1.5, nullptr, true},   // ratio 1 within the limit
      {0, 0.5, nullptr, false},  // beyond it, no side to try: a plain link move
      {2, 0.5, nullptr, true},   // link mode 2 keeps whatever came back
      {0, 0.5, &up, true},       // a vertical pass: the limit becomes 2 x max(L, 2.5)
      {0, 0.5, &along, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " limit " << c.limit << " pass " << (c.pass != nullptr));
    info_.set(kLinkMode, c.mode);
    info_.set(kDetourLimit, c.limit);
    link.clear();
    ASSERT_EQ(BridgePasses(s, e, *tessel_, params_, model_, ctx, info_, 1, nullptr, c.pass), 0);
    m = Moves(link);
    ASSERT_FALSE(m.empty());
    bool retract = false;
    for (const Mv& v : m) retract |= v.type == 4 && v.a.x == 48;
    EXPECT_EQ(retract, !c.kept);
    if (c.kept) {
      ExpectPt(m.front().a, s, 1e-6);
      ExpectPt(m.back().b, e, 1e-6);
    }
  }
  // Coinciding points with nothing between them: nothing to link.
  info_.set(kLinkMode, 0);
  link.clear();
  EXPECT_EQ(BridgePasses(s, s, *tessel_, params_, model_, ctx, info_, 1, nullptr, nullptr), -5261);
  EXPECT_EQ(link.count(), 0);
}

TEST_F(ChainRuns, BridgesTrySidewaysThenBesideTheMidpoint) {
  info_.set(kLiftLimit, 0.1);
  CPath link;
  link.open(2, -1);
  ChainPassContext ctx{nullptr, &link, 1, 0};
  const TPt3d side{0, 1, 0};
  {
    SCOPED_TRACE("sideways");
    // The face begins just beside the straight line: the run along it is broken, the run shifted
    // by a hundredth of the tool radius (0.005) lies on the face and is moved back.
    Flat(0.5, -1, 0.001, 11, 1);
    info_.set(kDetourLimit, 0.5);
    const TPt3d s{0, 0, 0.45}, e{10, 0, 0.45};
    ASSERT_EQ(BridgePasses(s, e, *tessel_, params_, model_, ctx, info_, 1, &side, nullptr), 0);
    const std::vector<Mv> m = Moves(link);
    ASSERT_FALSE(m.empty());
    ExpectPt(m.front().a, s, 1e-9);
    ExpectPt(m.back().b, e, 1e-9);
    for (size_t i = 0; i < m.size(); ++i) {
      EXPECT_EQ(m[i].type, kFeatLine);
      EXPECT_NEAR(m[i].a.y, 0, 1e-9);
      EXPECT_NEAR(m[i].b.y, 0, 1e-9);
      if (i > 0) EXPECT_NEAR(m[i].a.z, 0.5, 1e-9);
      if (i + 1 < m.size()) EXPECT_NEAR(m[i].b.z, 0.5, 1e-9);
    }
  }
  {
    SCOPED_TRACE("midpoint");
    // A tall face across the middle of the line: the straight and the shifted runs climb over it
    // (twice the distance), the route through the point a quarter of the distance beside the
    // midpoint, (5, 2.5), passes it.
    control().reset();
    model_.partList.Resize(0, true);
    Flat(5, 4, -1, 6, 1);
    info_.set(kDetourLimit, 1.5);
    const TPt3d s{0, 0, 0}, e{10, 0, 0};
    link.clear();
    ASSERT_EQ(BridgePasses(s, e, *tessel_, params_, model_, ctx, info_, 1, &side, nullptr), 0);
    const std::vector<Mv> m = Merged(Moves(link));
    ASSERT_EQ(m.size(), 2u);
    ExpectPt(m[0].a, s, 1e-9);
    ExpectPt(m[0].b, {5, 2.5, 0}, 1e-9);
    ExpectPt(m[1].a, {5, 2.5, 0}, 1e-9);
    ExpectPt(m[1].b, e, 1e-9);
    // Without a side direction the same run ends as a plain link move.
    link.clear();
    ASSERT_EQ(BridgePasses(s, e, *tessel_, params_, model_, ctx, info_, 1, nullptr, nullptr), 0);
    bool retract = false;
    for (const Mv& v : Moves(link)) retract |= v.type == 4 && v.a.x == 48;
    EXPECT_TRUE(retract);
  }
}

TEST_F(ChainRuns, BridgesRaiseTheMidpointRouteWhenItClimbsTooFar) {
  // A face at the height the raised route runs at (k = 10 x 0.1 along (0, 1, 1) / sqrt 2 puts it
  // sqrt(0.5) up and sqrt(0.5) aside), beginning 0.05 in from both ends of the line. The straight
  // and the shifted runs are broken and climb sqrt(0.5) at both ends (ratio 1.132), so does the
  // route through (5, 2.5) (1.243); the raised route lies on the face (ratio about 1).
  const double r = std::sqrt(0.5);
  info_.set(kLiftLimit, 0.1);
  info_.set(kDetourLimit, 1.12);
  Flat(r, 0.05, -1, 9.95, 4);
  CPath link;
  link.open(2, -1);
  ChainPassContext ctx{nullptr, &link, 0, 0};  // the cuts begin where the face does
  const TPt3d side{0, 1, 0};
  const TPt3d s{0, 0, 0}, e{10, 0, 0};
  ASSERT_EQ(BridgePasses(s, e, *tessel_, params_, model_, ctx, info_, 1, &side, nullptr), 0);
  // Up from the start to where the raised route meets the face, over it to the raised midpoint
  // (5, 2.5 + r, r), on to where it leaves the face and down to the end.
  const TPt3d q0{0.05, r + 0.025, r}, m{5, 2.5 + r, r}, r1{9.95, r + 0.025, r};
  ExpectMoves(Merged(Moves(link)), {{kFeatLine, s, q0}, {kFeatLine, q0, m}, {kFeatLine, m, r1}, {kFeatLine, r1, e}});
}

TEST_F(ChainRuns, AComputedLinkIsFramedAndJoinedToItsEnds) {
  Flat(0.5, -1, -1, 11, 1);
  info_.set(kDetourLimit, 1.2);
  SurfaceParams params = params_;
  CPath path;
  path.open(2, -1);
  const TPt3d s{0, 0, 0.5}, e{10, 0, 0.5};
  ASSERT_EQ(ComputedLink(path, nullptr, nullptr, s, e, info_, 1, tessel_.get(), params, &model_), 0);
  const std::vector<Mv> m = Merged(Moves(path));
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0].a.x, 35);
  ExpectPt(m[1].a, s, 1e-6);
  ExpectPt(m[1].b, e, 1e-6);
  EXPECT_EQ(m[2].a.x, 36);
  // Without the run's faces nothing is linked.
  path.clear();
  EXPECT_EQ(ComputedLink(path, nullptr, nullptr, s, e, info_, 1, nullptr, params, &model_), -5261);
  EXPECT_EQ(path.count(), 0);
}

TEST_F(ChainRuns, LinksAcrossAreComputedOverTheFacesWhereTheRecordAsks) {
  Flat(0.5, -1, -1, 11, 1);
  params_.passSpacing = 1;
  SurfaceParams& run = CurrentSurfaceParams();
  const SurfaceParams saved = run;
  run = params_;
  const TPt3d ref{0, -2, 0.5}, from{0, 0, 0.5}, to{10, 0.5, 0.5};
  const double ratio = LinkGapRatio(ref, from, to);
  ASSERT_GT(ratio, 1);
  constexpr OpInfoField<uint8_t> kZigZag{489};
  constexpr OpInfoField<int32_t> kLinkType{3360};
  constexpr OpInfoField<double> kRatioLimit{3364};
  struct Case {
    uint8_t zigzag;
    int32_t type;
    double limit;
    bool computed;
  };
  const Case cases[] = {
      {1, 1, ratio, true},          // a ratio exactly at the limit
      {1, 1, ratio * 0.999, false},
      {1, 3, 5, true},
      {0, 1, ratio, false},         // one-way passes: always direct
      {0, 3, ratio, false},
      {1, 0, ratio, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "zigzag " << int(c.zigzag) << " type " << c.type << " limit " << c.limit);
    trOpInfo info{};
    info.set(kZigZag, c.zigzag);
    info.set(kLinkType, c.type);
    info.set(kRatioLimit, c.limit);
    CPath path;
    path.open(2, -1);
    ASSERT_EQ(LinkAcross(path, nullptr, nullptr, ref, from, to, info, 1), 0);
    const std::vector<Mv> m = Moves(path);
    ASSERT_GE(m.size(), 3u);
    EXPECT_EQ(m.front().a.x, 35);
    EXPECT_EQ(m.back().a.x, 36);
    bool retract = false;
    for (const Mv& v : m) retract |= v.type == 4 && v.a.x == 48;
    EXPECT_EQ(retract, !c.computed);
  }
  run = saved;
}

}  // namespace
