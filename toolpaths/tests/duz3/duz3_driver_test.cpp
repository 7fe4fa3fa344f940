// The Duz3 driver over test-kit bodies: the runs that cannot be made and what each leaves, the
// level list and flags in and out, the slots written, and the cutter's allowances. Oracle of the
// written loops: Clipper's round offset of the block's section by the cutter's reach.
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "document/op_info_setters.h"
#include "document/process_class.h"
#include "platform/os.h"
#include "platform/util.h"
#include "toolpaths/nckernel/nc_memory.h"
#include "toolpaths/tests/duz3/duz3_engine_support.h"

namespace {

using namespace duz3test;

// Levels given in order, each a downward or (flat) an upward strategy; hooks on the asks.
class ListGetter : public CZGetter {
 public:
  ListGetter(const std::vector<double>& zs, const std::vector<bool>& flat, double nudge) : CZGetter(nudge) {
    for (size_t i = 0; i < zs.size(); ++i) {
      index_ = int32_t(i);
      if (i < flat.size() && flat[i]) levels_.push_back(std::make_shared<CFlatStrategy>(this, zs[i], 4, 0));
      else levels_.push_back(std::make_shared<CDownStrategy>(this, zs[i], 6, 0));
    }
    index_ = -1;
  }
  int32_t First(double& z) override {
    ++asks;
    if (onFirst) onFirst();
    return CZGetter::First(z);
  }
  int32_t Next(double& z) override {
    ++asks;
    const int32_t a = CZGetter::Next(z);
    if (a == 1) ++ends;
    if (a == 1 && onEnd) onEnd();
    return a;
  }
  int asks = 0, ends = 0;
  std::function<void()> onFirst, onEnd;
};

constexpr double kTol = 0.01;

class Duz3Driver : public Duz3PartTest {
 public:
  void SetUp() override {
    Duz3PartTest::SetUp();
    ClearSelCodeCache();
    GetEdgeClassCache().clear();
  }
  static trOpInfo Info(double radial = 0, double normal = 0) {
    trOpInfo info = Duz3Info();
    info.set(OpInfoCut::kHasOwnTolerances, uint8_t(1));
    info.set(OpInfoCut::kOwnTolerance, kTol);
    info.set(OpInfoCut::kAllowanceMode, int32_t(0));
    info.set(OpInfoCut::kAllowancePair1, normal);
    info.set(OpInfoCut::kAllowancePair2, radial);
    return info;
  }
  // Process 1 with the record and tool; the part a 20 x 20 x 10 block.
  void Part(const trOpInfo& info, int16_t tool = kFlat.number) {
    MakeProcess(1, info, tool);
    part_ = {MeshRef(bi::MeshBlock({0, 0, 0}, {20, 20, 10}))};
  }
  // The part getter the tests register: given levels with their flat flags.
  void UseGetter(std::vector<double> zs, std::vector<bool> flat = {}) {
    SetFirstPartZGetterFactory([this, zs, flat](int16_t, std::shared_ptr<CTessInfo>, double, const std::vector<double>&,
                                                bool, uint8_t) {
      getter_ = std::make_shared<ListGetter>(zs, flat, kTol);
      getter_->onEnd = onEnd_;
      getter_->onFirst = onFirst_;
      return getter_;
    });
  }
  // Something left in every cache and the port drawn offscreen, so that a run is seen to clear
  // and restore them.
  static void Dirty() {
    GetEdgeClassCache()[7] = 1;
    FaceSelCode(12345);
    Offscreen() = true;
  }
  static void ExpectRestored(const char* what) {
    EXPECT_EQ(SelCodeCacheSize(), 0u) << what;
    EXPECT_TRUE(GetEdgeClassCache().empty()) << what;
    EXPECT_TRUE(Offscreen()) << what;
  }
  // The block's tool-centre square at a level: the section offset by the reach (Clipper).
  static void ExpectBlockLoop(CPathRgn& region, double reach) {
    ClipperLib::ClipperOffset co(2, 0.001 * 1e6);
    co.AddPath({{0, 0}, {20000000, 0}, {20000000, 20000000}, {0, 20000000}}, ClipperLib::jtRound,
               ClipperLib::etClosedPolygon);
    ClipperLib::Paths want;
    co.Execute(want, reach * 1e6);
    ASSERT_EQ(want.size(), 1u);
    const std::vector<Poly> got = RegionPolys(region, 0.05);
    ASSERT_EQ(got.size(), 1u);
    double h = 0;
    auto dist = [](const XY& p, const Poly& q) {
      double best = 1e300;
      for (size_t i = 0; i < q.size(); ++i) {
        const XY a = q[i], b = q[(i + 1) % q.size()];
        const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
        const double t = l2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0;
        best = std::min(best, std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy));
      }
      return best;
    };
    Poly w;
    for (const auto& q : want[0]) w.push_back({double(q.X) / 1e6, double(q.Y) / 1e6});
    for (const XY& p : got[0]) h = std::max(h, dist(p, w));
    for (const XY& p : w) h = std::max(h, dist(p, got[0]));
    EXPECT_LE(h, 2 * kTol);
  }
  std::shared_ptr<ListGetter> getter_;
  std::function<void()> onFirst_, onEnd_;
};

// Requests left before the kernel heap refuses; negative: never.
int gLeft = -1;
void* RefusingAlloc(size_t n) { return gLeft == 0 ? nullptr : (gLeft > 0 ? --gLeft : 0, std::malloc(n)); }
void* RefusingRealloc(void* p, size_t n) { return gLeft == 0 ? nullptr : (gLeft > 0 ? --gLeft : 0, std::realloc(p, n)); }

EventRecord Escape() { return EventRecord{keyDown, intptr_t(0x1B) | (0x35 << 8), 1, Point{0, 0}, 0}; }

// The selection walk over solids of the table: a sheet among the selected solids is found
// wherever it stands, and only while it is selected.
TEST_F(Duz3Driver, ASheetInTheFaceSelectionIsFoundOnlyWhileSelected) {
  Part(Info());
  BodySelection sel;
  EXPECT_FALSE(HasNonSolidBody()) << "empty selection";
  const int32_t block = sel.Select(part_[0].body());
  EXPECT_TRUE(IsSolidBody(block));
  EXPECT_FALSE(HasNonSolidBody()) << "a solid alone";
  const int32_t sheet = sel.Select(MeshSheet(10));
  EXPECT_FALSE(IsSolidBody(sheet));
  EXPECT_TRUE(HasNonSolidBody()) << "the sheet after the solid";
  BodySelection::Drop(block);
  EXPECT_TRUE(HasNonSolidBody()) << "the sheet alone";
  sel.Select(MeshRef(bi::MeshBlock({30, 0, 0}, {40, 10, 10})).body());
  EXPECT_TRUE(HasNonSolidBody()) << "the sheet before a solid";
  BodySelection::Drop(sheet);
  EXPECT_FALSE(HasNonSolidBody()) << "the sheet dropped";
}

// Each run that cannot be made: its status, and the caches cleared, the offscreen flag restored
// and the total timer stopped whichever way it ended. A sheet body is refused before anything is
// touched, the timer included.
TEST_F(Duz3Driver, FailingRunsReturnTheirStatusAndLeaveNothingBehind) {
  struct Case {
    const char* name;
    std::function<void(Duz3Driver&)> arrange;
    int16_t process;
    int16_t status;
    bool touched;
  };
  const Case cases[] = {
      {"sheet body in the face selection",
       [](Duz3Driver& t) {
         t.selection_ = std::make_unique<BodySelection>();
         t.selection_->Select(t.part_[0].body());
         t.selection_->Select(MeshSheet(10));
       },
       1, kDuz3SheetBody, false},
      {"no lump in reach", [](Duz3Driver& t) { t.farRegions_ = true; }, 1, kDuz3NoMaterial, true},
      {"no valid tool", [](Duz3Driver& t) { t.Part(Info(), kNoTool.number); }, 1, kDuz3BadTool, true},
      {"no such process", [](Duz3Driver&) { qvi_SetSilent(0); }, 77, kDuz3BadTool, true},
      {"user stop while clipping",
       [](Duz3Driver&) {
         SetInterruptMode(1);
         ASSERT_EQ(PostEventRecord(Escape()), noErr);
         NC_ResetStopPoll();
       },
       1, kDuz3UserStop, true},
      {"user stop in the part cut",
       [](Duz3Driver& t) {
         SetInterruptMode(1);
         // The stop is asked for when the cut asks for its first level.
         t.onFirst_ = [] {
           PostEventRecord(Escape());
           NC_ResetStopPoll();
         };
       },
       1, kDuz3UserStop, true},
      {"refused allocation",
       [](Duz3Driver&) {
         gLeft = 0;
         NC_SetHeap(NC_Heap{RefusingAlloc, RefusingRealloc, nullptr, nullptr});
       },
       1, kDuz3NoMemory, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Part(Info());
    farRegions_ = false;
    collected_ = 0;
    onFirst_ = onEnd_ = nullptr;
    UseGetter({8, 4});
    c.arrange(*this);
    Dirty();
    Switches("/P/_VXQ_DEBUG/");
    ResetProfileCounters();
    OSKClearMessageBoxLog();
    ContourRegionSets sets;
    RenewPathBuffers(sets, true, false, true, false, false);
    std::vector<double> levels;
    std::vector<bool> flags;
    NC_LoopGroups groups;
    const int16_t status = Duz3ComputePaths(c.process, sets, levels, flags, groups, false);
    NC_SetHeap(NC_Heap{});
    gLeft = -1;
    qvi_SetSilent(1);
    FlushEvents(everyEvent, 0);
    SetInterruptMode(0);
    GetDebugSwitches() = DebugSwitches{};
    selection_.reset();
    EXPECT_EQ(status, c.status);
    EXPECT_TRUE(RgnSetEmpty(sets[0]));
    EXPECT_TRUE(groups.empty());
    const NC_TimingCounter* total = ProfileCounter(kProfileTotal);
    if (!c.touched) {
      EXPECT_EQ(collected_, 0);
      EXPECT_EQ(total->count, 0);
      EXPECT_EQ(GetEdgeClassCache().size(), 1u);  // not even the caches were touched
      continue;
    }
    ExpectRestored(c.name);
    EXPECT_EQ(total->count, 1);
    EXPECT_NE(total->stopTick, 0u);
    EXPECT_GE(total->stopTick, total->startTick);
    // A tool that makes no cutter is refused before any body is collected.
    if (c.status == kDuz3BadTool) EXPECT_EQ(collected_, 0);
    if (c.process == 77) {
      bool alerted = false;
      for (const auto& r : OSKMessageBoxLog()) alerted |= r.text.find("Bad process status") != std::string::npos;
      EXPECT_TRUE(alerted);
    }
  }
}


// Given levels: read and cut, never written; the flags left as they were. Slot 1 holds the
// block's tool-centre square at each level and slot 3 the stock block's, one group per level.
TEST_F(Duz3Driver, GivenLevelsAreReadAndTheFlagsLeftAlone) {
  Part(Info());
  stock_ = {MeshRef(bi::MeshBlock({-10, -10, 0}, {30, 30, 12}))};
  ContourRegionSets sets;
  RenewPathBuffers(sets, true, false, true, false, false);
  std::vector<double> levels = {8, 4};
  std::vector<bool> flags = {true};
  NC_LoopGroups groups;
  ASSERT_EQ(Duz3ComputePaths(1, sets, levels, flags, groups, true), 0);
  EXPECT_EQ(levels, (std::vector<double>{8, 4}));
  EXPECT_EQ(flags, std::vector<bool>{true});
  ASSERT_EQ(groups.size(), 2u);
  const double z0 = groups[0]->z, z1 = groups[1]->z;  // a packed record: read by value
  EXPECT_EQ(z0, 8);
  EXPECT_EQ(z1, 4);
  ASSERT_EQ(RgnContainerCount(sets[0]), 2);
  ASSERT_EQ(RgnContainerCount(sets[2]), 2);
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(sets[0]->regions[size_t(k)]->z(), levels[size_t(k)]);
    ExpectBlockLoop(*sets[0]->regions[size_t(k)], kFlat.radius);
    // The stock block is 40 wide about the part's centre: its square, offset by the cutter.
    const std::vector<Poly> stock = RegionPolys(*sets[2]->regions[size_t(k)], 0.05);
    ASSERT_EQ(stock.size(), 1u);
    for (const XY& p : stock[0]) {
      const double out = std::max(std::fabs(p.x - 10), std::fabs(p.y - 10)) - 20;
      const double corner = std::hypot(std::max(std::fabs(p.x - 10) - 20, 0.0), std::max(std::fabs(p.y - 10) - 20, 0.0));
      EXPECT_NEAR(std::max(out, corner), kFlat.radius, 2 * kTol);
    }
  }
}

// Computed levels come from the part getter with their flat flags; the last level's flag is
// cleared. Without slot 1 the getter is still run through its levels and no loop is written.
TEST_F(Duz3Driver, ComputedLevelsFillTheListAndTheFlagsWithTheLastFlagClear) {
  trOpInfo info = Info();
  info.set(OpInfoDuz3::kFlatLevels, uint8_t(1));
  info.set(OpInfoDuz3::kLevelFlags, uint8_t(1));
  Part(info);
  UseGetter({9, 6, 3}, {true, false, true});
  for (bool slot1 : {true, false}) {
    SCOPED_TRACE(slot1);
    ContourRegionSets sets;
    RenewPathBuffers(sets, slot1, false, false, false, false);
    std::vector<double> levels = {1, 2, 3, 4, 5};
    std::vector<bool> flags;
    NC_LoopGroups groups;
    ASSERT_EQ(Duz3ComputePaths(1, sets, levels, flags, groups, false), 0);
    EXPECT_EQ(levels, (std::vector<double>{9, 6, 3}));
    if (slot1) {
      EXPECT_EQ(flags, (std::vector<bool>{true, false, false}));
      EXPECT_EQ(RgnContainerCount(sets[0]), 3);
      EXPECT_EQ(groups.size(), 3u);
    } else {
      // Without part loops there are no flat levels to use: no flags, and the getter was run
      // through its levels to their end, once.
      EXPECT_TRUE(flags.empty());
      EXPECT_EQ(sets[0], nullptr);
      EXPECT_TRUE(groups.empty());
      EXPECT_EQ(getter_->ends, 1);
    }
  }
}

// A 20 x 20 x 10 block with a 10 x 10 pocket from (5, 5) whose floor is at 4: eleven plane
// faces, the floor and the top facing up.
bi::MeshBodySpec PocketedBlock() {
  bi::MeshBodySpec s;
  auto pt = [&s](double x, double y, double z) {
    s.points.push_back({x, y, z});
    return int(s.points.size()) - 1;
  };
  auto face = [&s](const CBiPoint& o, const CBiVector& n) {
    bi::MeshFaceSpec f;
    f.surface.kind = bi::kPlaneSurface;
    f.surface.origin = o;
    f.surface.axis = n;
    f.surface.ref = std::fabs(n.z) > 0.9 ? CBiVector{1, 0, 0} : CBiVector{0, 0, 1};
    s.faces.push_back(f);
    return int(s.faces.size()) - 1;
  };
  auto tri = [&s](int a, int b, int c, int f) {
    const CBiVector n = s.faces[size_t(f)].surface.axis;
    s.triangles.push_back({a, b, c});
    s.normals.push_back({n, n, n});
    s.triangleFace.push_back(f);
  };
  const double ox[] = {0, 20, 20, 0}, oy[] = {0, 0, 20, 20}, ix[] = {5, 15, 15, 5}, iy[] = {5, 5, 15, 15};
  int b[4], t[4], in[4], fl[4];
  for (int i = 0; i < 4; ++i) {
    b[i] = pt(ox[i], oy[i], 0);
    t[i] = pt(ox[i], oy[i], 10);
    in[i] = pt(ix[i], iy[i], 10);
    fl[i] = pt(ix[i], iy[i], 4);
  }
  const int bottom = face({0, 0, 0}, {0, 0, -1});
  tri(b[0], b[2], b[1], bottom);
  tri(b[0], b[3], b[2], bottom);
  const CBiVector out[] = {{0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    const int side = face({ox[i], oy[i], 0}, out[i]);
    tri(b[i], b[j], t[j], side);
    tri(b[i], t[j], t[i], side);
    const int wall = face({ix[i], iy[i], 4}, {-out[i].x, -out[i].y, 0});
    tri(in[i], in[j], fl[j], wall);
    tri(in[i], fl[j], fl[i], wall);
  }
  const int top = face({0, 0, 10}, {0, 0, 1});
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    tri(t[i], t[j], in[j], top);
    tri(t[i], in[j], in[i], top);
  }
  const int floor = face({5, 5, 4}, {0, 0, 1});
  tri(fl[0], fl[1], fl[2], floor);
  tri(fl[0], fl[2], fl[3], floor);
  return s;
}

// With no factory installed the driver asks the process's own first-part getter. From the top
// at 10 to the floor at -1 in steps of at most 2.5 the even levels are 7.8, 5.6, 3.4, 1.2 and
// -1; with the flat levels the pocket floor is a level, flagged flat when the flags are asked
// for, and the block's top, the range's own top, is none. Oracle: the pocket's depth the body
// was built with.
TEST_F(Duz3Driver, ThePartGetterStopsAtThePocketFloorAndFlagsIt) {
  struct Case {
    const char* name;
    bool flats, flags;
    std::vector<double> levels;
    std::vector<bool> flagsOut;
    size_t floor;
  } cases[] = {
      // The flags asked for: the flat levels merged into the even list.
      {"flat levels merged", true, true, {7.8, 5.6, 4, 3.4, 1.2, -1}, {false, false, true, false, false, false}, 2},
      // Stop at flats: 10 to 4 in three steps, 4 to -1 in two.
      {"stop at flats", true, false, {8, 6, 4, 1.5, -1}, {}, 2},
      {"no flat levels", false, true, {7.8, 5.6, 3.4, 1.2, -1}, {}, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trOpInfo info = Info();
    info.set(OpInfoContour::kZTop, 10.0);
    info.set(OpInfoField<double>{3185}, 2.5);
    info.set(OpInfoDuz3::kFlatLevels, uint8_t(c.flats ? 1 : 0));
    info.set(OpInfoDuz3::kLevelFlags, uint8_t(c.flags ? 1 : 0));
    MakeProcess(1, info, kFlat.number);
    part_ = {MeshRef(PocketedBlock())};
    ContourRegionSets sets;
    RenewPathBuffers(sets, true, false, false, false, false);
    std::vector<double> levels;
    std::vector<bool> flags;
    NC_LoopGroups groups;
    ASSERT_EQ(Duz3ComputePaths(1, sets, levels, flags, groups, false), 0);
    ASSERT_EQ(levels.size(), c.levels.size());
    for (size_t i = 0; i < levels.size(); ++i) EXPECT_NEAR(levels[i], c.levels[i], 1e-9) << i;
    if (c.floor < levels.size()) EXPECT_EQ(levels[c.floor], 4.0);  // not the flat strategy's start
    EXPECT_EQ(flags, c.flagsOut);
    // Every level but the last, below the block, meets the part.
    EXPECT_EQ(RgnContainerCount(sets[0]), int(c.levels.size()) - 1);
  }
}

// The cutter's allowances: the normal one widens the reach, the radial one the radius unless it
// is below 0, when the tool's own radius is used.
TEST_F(Duz3Driver, TheAllowancesMoveTheLoopsAndANegativeRadialOneCountsAsZero) {
  struct Case {
    double radial, normal, reach;
  } cases[] = {{0, 0, 3}, {-0.5, 0, 3}, {0.5, 0, 3.5}, {0, 0.25, 3.25}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.radial << " " << c.normal);
    Part(Info(c.radial, c.normal));
    ContourRegionSets sets;
    RenewPathBuffers(sets, true, false, false, false, false);
    std::vector<double> levels = {5};
    std::vector<bool> flags;
    NC_LoopGroups groups;
    ASSERT_EQ(Duz3ComputePaths(1, sets, levels, flags, groups, true), 0);
    ASSERT_EQ(RgnContainerCount(sets[0]), 1);
    ExpectBlockLoop(*sets[0]->regions[0], c.reach);
  }
}

// Slots 4 and 2 are written after the stock pass, and not at all when it fails; what the part
// pass wrote stays.
TEST_F(Duz3Driver, AFailedStockPassWritesNeitherTheBoundaryNorTheOutlineSlots) {
  Part(Info());
  stock_ = {MeshRef(bi::MeshBlock({-10, -10, 0}, {30, 30, 12}))};
  int boundary = 0, outlines = 0;
  std::vector<double> seen;
  Duz3ServiceHooks::Get().processGeoRegions = [&](int16_t, const std::vector<double>& l, bool flag, CRgnContainer** a,
                                                  CRgnContainer** b) {
    ++boundary;
    seen = l;
    EXPECT_TRUE(flag);  // no process levels
    EXPECT_NE(*a, nullptr);
    EXPECT_NE(*b, nullptr);
  };
  Duz3ServiceHooks::Get().solidOutlines = [&](int16_t, const std::vector<double>&, CRgnContainer** s) {
    ++outlines;
    EXPECT_NE(*s, nullptr);
    return int32_t(0);
  };
  for (bool stop : {false, true}) {
    SCOPED_TRACE(stop);
    boundary = outlines = 0;
    UseGetter({8, 4});
    if (stop) {
      // The stop is asked for as the part's getter reaches its end: the stock tessellation sees it.
      SetInterruptMode(1);
      onEnd_ = [] {
        PostEventRecord(Escape());
        NC_ResetStopPoll();
      };
    }
    ContourRegionSets sets;
    RenewPathBuffers(sets, true, true, true, true, false);
    std::vector<double> levels;
    std::vector<bool> flags;
    NC_LoopGroups groups;
    const int16_t status = Duz3ComputePaths(1, sets, levels, flags, groups, false);
    onEnd_ = nullptr;
    FlushEvents(everyEvent, 0);
    SetInterruptMode(0);
    EXPECT_EQ(RgnContainerCount(sets[0]), 2);
    if (stop) {
      EXPECT_EQ(status, kDuz3UserStop);
      EXPECT_TRUE(RgnSetEmpty(sets[2]));
      EXPECT_EQ(boundary, 0);
      EXPECT_EQ(outlines, 0);
    } else {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(RgnContainerCount(sets[2]), 2);
      EXPECT_EQ(boundary, 1);
      EXPECT_EQ(seen, (std::vector<double>{8, 4}));
      EXPECT_EQ(outlines, 1);
    }
  }
}


// The run's progress bar: 0.05 for the collection, 0.4 for each tessellation, 0.1 for each
// preparation, 0.7 for the part cut and 0.5 around the whole stock pass, each of what is left.
// Read where the run hands over to a service: after the collection, when the part getter is made,
// and when the boundary regions are written after the stock pass.
TEST_F(Duz3Driver, TheProgressWeightsOfTheRunsPhases) {
  Part(Info());
  stock_ = {MeshRef(bi::MeshBlock({-10, -10, 0}, {30, 30, 12}))};
  static std::vector<double> seen;
  seen.clear();
  const auto saved = Duz3BodyHooks::Get().collectBodies;
  Duz3BodyHooks::Get().collectBodies = [saved](std::vector<SolidBodyRef>& p, std::vector<SolidBodyRef>& s) {
    saved(p, s);
    CUtProgress* bar = UtCurrentProgress();
    ASSERT_NE(bar, nullptr);
    bar->set(1);  // the end of the collection's share
    seen.push_back(bar->fraction());
  };
  SetFirstPartZGetterFactory([](int16_t, std::shared_ptr<CTessInfo>, double, const std::vector<double>&, bool,
                                uint8_t) {
    seen.push_back(UtCurrentProgress()->fraction());
    return std::make_shared<CNonPartZGetter>(std::vector<double>{8, 4}, kTol);
  });
  Duz3ServiceHooks::Get().processGeoRegions = [](int16_t, const std::vector<double>&, bool, CRgnContainer**,
                                                 CRgnContainer**) { seen.push_back(UtCurrentProgress()->fraction()); };
  ContourRegionSets sets;
  RenewPathBuffers(sets, true, false, true, true, false);
  std::vector<double> levels;
  std::vector<bool> flags;
  NC_LoopGroups groups;
  ASSERT_EQ(Duz3ComputePaths(1, sets, levels, flags, groups, false), 0);
  // Each push takes its weight of what is left of the level around it.
  auto share = [](double lo, double hi, double w) { return lo + w * (hi - lo); };
  const double collected = share(0, 1, 0.05);
  const double tessellated = share(collected, 1, 0.4);
  const double cut = share(share(tessellated, 1, 0.1), 1, 0.7);
  const double stock = share(cut, 1, 0.5);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_NEAR(seen[0], collected, 1e-12);
  EXPECT_NEAR(seen[1], tessellated, 1e-12);
  EXPECT_NEAR(seen[2], stock, 1e-12);
}

}  // namespace
