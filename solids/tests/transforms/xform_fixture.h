/*
 * SetUp points gSeen at the running test's Seen and installs hooks that read it, so lambdas
 * without captures can still count polls and move the clock for that test. A test then makes
 * entities or solids with the helpers, selects them, runs a command and reads positions, volumes
 * or boxes back in part units. When a transform asks for copies, the hook calls
 * DuplicateSelection, which leaves the copies selected in place of the originals. TearDown removes
 * those hooks before gSeen becomes null. The window slot table is separate: a test that opens
 * windows installs it after the base SetUp.
 */
#pragma once
// A new part with the test kit's modeller, the solid table, history and undo in place, and the
// helpers the transform tests share: entities made in the current workgroup, blocks in part
// units, a stand-in for the duplicate-in-place of the selection (geometry with its joins, and
// solids) and recording doubles of the hooks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "document/undo/undo_manager.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/joins.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "platform/window_slots.h"
#include "solids/build/hole_feature_hooks.h"
#include "solids/build/solid_booleans.h"
#include "solids/build/solid_copies.h"
#include "solids/build/solid_history.h"
#include "solids/selection/solid_list.h"
#include "solids/table/modeller_startup.h"
#include "solids/tests/table/table_fixture.h"
#include "solids/transforms/transform_hooks.h"
#include "solids/windows/body_bag.h"
#include "services/plugin_registries.h"
#include "services/ticks.h"

namespace xformtest {

// The window slots for window tests that run without the program's window table: a window's
// object by its number, so that a window a test opens is found again.
inline void* gSlotObjects[400] = {};
// The table is cleared first, so an object left by an earlier test cannot be found under its
// number. It holds plain pointers and frees nothing.
inline void InstallTestWindowSlots() {
  std::memset(gSlotObjects, 0, sizeof gSlotObjects);
  WindowSlotAccess a;
  // Valid numbers are 0 to 399. Outside that range a lookup gives null and a store is dropped; the
  // WindowPtr passed to set is ignored.
  a.object = [](int16_t n) { return n >= 0 && n < 400 ? gSlotObjects[n] : nullptr; };
  a.set = [](int16_t n, WindowPtr, void* o) {
    if (n >= 0 && n < 400) gSlotObjects[n] = o;
  };
  SetWindowSlotAccess(a);
}

struct Seen {
  std::vector<std::string> calls;  // hook calls in order
  int simDirty = 0;
  // A value of 2 lets the first poll pass, and the second and every later one ask to stop.
  int stopAfterPolls = -1;          // the poll that asks to stop (-1 never)
  int polls = 0;
  uint32_t ticks = 0;
};
// It is set from SetUp to TearDown and null between tests, so the hooks that read it must not
// outlive the test.
inline Seen* gSeen = nullptr;

inline std::string RefText(const GeoRef& r) { return std::to_string(r.type) + ":" + std::to_string(r.slot); }

// The duplicate-in-place of the selection: every selected point, line and circle copied with
// the joins among the copies kept, every selected solid copied; the copies become both
// selections.
inline void DuplicateSelection() {
  // The work takes two passes: all copies are made first, then their joins are set, because a join
  // may point at an entity that is copied later. The selection is gathered up front, as it is
  // replaced at the end.
  const int16_t wg = GetCurWG();
  std::vector<GeoRef> refs;
  GetGeoSelectList().CollectAll(refs);
  // The key is the original's type and slot together, since entities of different types can share
  // a slot number.
  std::map<std::pair<int32_t, int32_t>, GeoRef> made;
  auto key = [](const GeoRef& r) { return std::make_pair(int32_t(r.type), int32_t(r.slot)); };
  for (const GeoRef& r : refs) {
    int32_t slot = 0;
    if (r.type == kGeoPoint) {
      trPoint p;
      GetPointRecord(r.slot, false, p);
      trPoint c = p;
      // The refs still name the originals' neighbours, so the new point starts without any; the
      // second pass fills them in.
      c.ref1 = c.ref2 = kNoGeoRef;
      slot = CreatePoint(wg, c, false, false);
    } else if (r.type == kGeoLine) {
      trLine l;
      GetLineRecord(r.slot, false, l);
      slot = CreateLine(wg, l, false, false);
    } else if (r.type == kGeoCircle) {
      trCircle c;
      GetCircleRecord(r.slot, false, c);
      slot = CreateCircle(wg, c, false);
    }
    // A selected entity of another kind leaves slot at 0, so it gets no copy and is absent from
    // the new selection.
    if (slot) made[key(r)] = MakeGeoRef(slot, r.type);
  }
  // A join to something that was not copied becomes kNoGeoRef. If two lines are joined and only
  // one is selected, the copy's end is free there and not tied to the original neighbour.
  auto map = [&](const GeoRef& g) {
    auto it = made.find(key(g));
    return it == made.end() ? kNoGeoRef : it->second;
  };
  // The records again with their joins pointed at the copies.
  for (const auto& [k, copy] : made) {
    const GeoRef orig = MakeGeoRef(k.second, k.first);
    if (orig.type == kGeoPoint) {
      trPoint p;
      GetPointRecord(orig.slot, false, p);
      p.ref1 = map(p.ref1);
      p.ref2 = map(p.ref2);
      // The record comes from a selected original, so its flag is cleared before the copy is put
      // on the selection list.
      p.selected = 0;
      PutPointRecord(copy.slot, false, p);
    } else if (orig.type == kGeoLine) {
      trLine l;
      GetLineRecord(orig.slot, false, l);
      l.join1 = map(l.join1);
      l.join2 = map(l.join2);
      l.selected = 0;
      PutLineRecord(copy.slot, false, l);
    } else if (orig.type == kGeoCircle) {
      trCircle c;
      GetCircleRecord(orig.slot, false, c);
      c.join1 = map(c.join1);
      c.join2 = map(c.join2);
      c.selected = 0;
      PutCircleRecord(copy.slot, false, c);
    }
    MarkWGListChanged(wg, orig.type);
  }
  GetGeoSelectList().Clear(false);
  // The map's order applies here: copies are added by type, then by the original's slot, not in
  // the order of the old selection.
  for (const auto& [k, copy] : made) GetGeoSelectList().Add(copy, false);
  std::vector<int32_t> solids;
  GetSolidSelectList().GetSolidsInOrder(solids);
  if (solids.empty()) return;
  // The solid numbers are already in the local vector, so the list can be cleared before the
  // copies are added. A solid whose copy fails is left out.
  GetSolidSelectList().Clear(false);
  for (int32_t s : solids) {
    SolidRec r;
    GetSolidRec(r, s);
    const int32_t c = SolidCopy(r, 0);
    if (c > 0) GetSolidSelectList().AddBody(c, false);
  }
}


class XformTest : public solidtest::SolidTableTest {
 protected:
  // The base class builds the part first, as the current workgroup and CS are read from it below.
  // Hook sets are installed as fresh objects, so nothing set by an earlier test remains in them.
  void SetUp() override {
    solidtest::SolidTableTest::SetUp();
    ResetUndoManager();
    RegisterUndoStateFactories();
    ResetSolidHistoryState();
    SetSolidHistoryHooks(SolidHistoryHooks{});
    InstallSolidCopies();
    gSeen = &seen_;
    BodyBagViewHooks bag;
    bag.displayBarSolidsOn = [] { return true; };
    SetBodyBagViewHooks(bag);
    ClearBagRows();
    BiErrorSet(0);
    wg_ = GetCurWG();
    cs_ = GetCurCS();
    TransformHooks h;
    h.copySelectedToWorkgroup = DuplicateSelection;
    SetTransformHooks(h);
    // Stops are polled at every poll of a run: each poll moves the clock past the pace.
    SolidOpViewHooks view;
    view.userInterruptEnabled = [] { return true; };
    SetSolidOpViewHooks(view);
    SolidStartupHooks startup;
    startup.checkUserAbort = [](int16_t) {
      // The poll is counted before the comparison, so polls includes the one that asks to stop.
      ++gSeen->polls;
      return gSeen->stopAfterPolls >= 0 && gSeen->polls >= gSeen->stopAfterPolls;
    };
    SetSolidStartupHooks(startup);
    // Each reading of the clock is 25 ticks after the last: 25, 50, 75 and so on. No real time
    // passes, which makes the number of polls repeatable.
    SetTickSource([] { return gSeen->ticks += 25; });
    qv_RemoveNamedCallback("cbMachineManagerSimDirty");
  }
  // Hooks and the tick source go first because their lambdas read gSeen. Selections and undo
  // states are cleared while the part still exists, and the base class takes that down last.
  void TearDown() override {
    qv_RemoveNamedCallback("cbMachineManagerSimDirty");
    SetTransformHooks(TransformHooks{});
    SetSolidOpViewHooks(SolidOpViewHooks{});
    SetSolidStartupHooks(SolidStartupHooks{});
    SetHoleFeatureHooks(HoleFeatureHooks{});
    SetBodyBagViewHooks(BodyBagViewHooks{});
    SetTickSource(nullptr);
    ClearBagRows();
    GetGeoSelectList().Clear(false);
    GetSolidSelectList().ClearQuiet();
    CommitUndoStates();
    ResetUndoManager();
    ResetSolidHistoryState();
    gSeen = nullptr;
    solidtest::SolidTableTest::TearDown();
  }

  // ---- Entities ---------------------------------------------------------------------------
  GeoRef Point(double x, double y, double z = 0) {
    trPoint p{};
    p.x = x, p.y = y, p.z = z;
    p.ref1 = p.ref2 = kNoGeoRef;
    return MakeGeoRef(CreatePoint(wg_, p, false, false), kGeoPoint);
  }
  GeoRef Line(const TPt3d& a, const TPt3d& b, int32_t kind = 0) {
    trLine l{};
    l.start[0] = a.x, l.start[1] = a.y, l.start[2] = a.z;
    l.end[0] = b.x, l.end[1] = b.y, l.end[2] = b.z;
    for (GeoRef& r : l.cref) r = kNoGeoRef;
    const GeoRef ref = MakeGeoRef(CreateLine(wg_, l, false, false), kGeoLine);
    // The kind is written by reading the new record back and storing it again, so whatever
    // CreateLine filled in is kept. Zero leaves the line as created.
    if (kind) {
      trLine back;
      GetLineRecord(ref.slot, false, back);
      back.kind = kind;
      PutLineRecord(ref.slot, false, back);
    }
    return ref;
  }
  // A whole circle about c of radius r (start and end at c + (r, 0, 0)).
  GeoRef Circle(const TPt3d& c, double r, uint32_t dir = 1, int32_t sheetKind = 0) {
    trCircle rec{};
    rec.centre[0] = c.x, rec.centre[1] = c.y, rec.centre[2] = c.z;
    // Equal start and end points, both at angle 0, are what make this a whole circle; for centre
    // (1, 2, 0) and r = 3 they lie at (4, 2, 0).
    rec.start[0] = rec.end[0] = c.x + r;
    rec.start[1] = rec.end[1] = c.y;
    rec.start[2] = rec.end[2] = c.z;
    rec.radius = r;
    rec.dir = dir;
    for (GeoRef& g : rec.cref) g = kNoGeoRef;
    const GeoRef ref = MakeGeoRef(CreateCircle(wg_, rec, false), kGeoCircle);
    if (sheetKind) {
      trCircle back;
      GetCircleRecord(ref.slot, false, back);
      back.sheetKind = sheetKind;
      PutCircleRecord(ref.slot, false, back);
    }
    return ref;
  }
  // A point that ends exactly one entity.
  GeoRef EndPoint(const GeoRef& entity, double x, double y) {
    const GeoRef p = Point(x, y);
    // The tie is made in both directions: the entity is joined to the point, and the point's refs
    // name the entity.
    JoinEntityToPoint(p, entity, false);
    SetPointRefs(p, entity);
    return p;
  }
  // This adds to the selection without clearing it, so a second call extends what is already
  // selected.
  static void Select(const std::vector<GeoRef>& refs) {
    for (const GeoRef& r : refs) GetGeoSelectList().Add(r, false);
  }
  // If the position cannot be read, the failure is recorded and the zeros set here are returned.
  static TPt3d Start(const GeoRef& r, int16_t cs) {
    double p[3] = {0, 0, 0};
    EXPECT_TRUE(GetGeoStartInCS(r, cs, p));
    return {p[0], p[1], p[2]};
  }
  static TPt3d End(const GeoRef& r, int16_t cs) {
    double p[3] = {0, 0, 0};
    EXPECT_TRUE(GetGeoEndInCS(r, cs, p));
    return {p[0], p[1], p[2]};
  }
  static TPt3d Centre(const GeoRef& r, int16_t cs) {
    double p[3] = {0, 0, 0};
    EXPECT_TRUE(GetCircleCenterInCS(r, cs, p));
    return {p[0], p[1], p[2]};
  }
  // The tolerance applies to each coordinate separately; 0 asks for equal values.
  static void ExpectPt(const TPt3d& got, const TPt3d& want, double tol = 1e-9) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
  }

  // ---- Solids (part units) ------------------------------------------------------------------
  static int32_t Box(const char* name, const TPt3d& lo, const TPt3d& hi, int16_t cs = 1) {
    // Corners are given in part units and scaled to the modeller's. With a factor of 10, a side of
    // 2 is built as 20.
    const double k = ModellerToFactor();
    SolidRec r;
    r.bodyId = uint64_t(BiPrimitiveBlock({lo.x * k, lo.y * k, lo.z * k}, {hi.x * k, hi.y * k, hi.z * k}));
    r.cs = cs;
    return AddSolidToList(r, name);
  }
  static double Volume(int32_t solid) {
    double v = 0;
    CBiBody(GetSolidBiId(solid)).mass_props(1e-6, nullptr, &v, nullptr, nullptr);
    const double k = ModellerToFactor();
    // A volume scales with the cube of the factor: at a factor of 10, a 2 x 1 x 1 block measures
    // 2000 in the modeller and comes back as 2.
    return v / (k * k * k);
  }
  static CBox3d BoxOf(int32_t solid) {
    CBiBBox b = CBiBody(GetSolidBiId(solid)).precise_bbox();
    const double k = ModellerToFactor();
    // Lengths are divided by the factor just once. The maximum corner comes first in this
    // initialiser, then the minimum.
    return CBox3d{{b.maxpnt.x / k, b.maxpnt.y / k, b.maxpnt.z / k}, {b.minpnt.x / k, b.minpnt.y / k, b.minpnt.z / k}};
  }
  static std::vector<int32_t> LiveSolids() {
    std::vector<int32_t> out;
    // Solid numbers count from 1 up to and including SolidCount(); a status of 0 is taken as live.
    for (int32_t n = 1; n <= SolidCount(); ++n)
      if (GetSolidStatus(n) == 0) out.push_back(n);
    return out;
  }
  static void SelectSolids(std::initializer_list<int32_t> solids) {
    for (int32_t s : solids) GetSolidSelectList().AddBody(s, false);
  }

  // The test framework builds a new fixture object for each test, so the counters and the clock
  // start again from their initial values.
  Seen seen_;
  int16_t wg_ = -1;
  int16_t cs_ = 0;
};

}  // namespace xformtest
