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
    if (a == 1 && onEnd) onEnd();
    return a;
  }
  int asks = 0;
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
      {"sheet body", [](Duz3Driver&) { Duz3ServiceHooks::Get().hasNonSolidBody = [] { return true; }; }, 1,
       kDuz3SheetBody, false},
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
    Duz3ServiceHooks::Get().hasNonSolidBody = nullptr;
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

}  // namespace
