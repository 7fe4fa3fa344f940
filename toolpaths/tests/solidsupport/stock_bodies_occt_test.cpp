// Stock solids of a work piece on the OpenCASCADE modeller: from its stock box (block or round
// bar) and from its stored stock profile (extruded, revolved about an axis, or stacked from
// regions). Oracles: the modeller's own check (BRepCheck_Analyzer) on every result and the
// closed-form volumes of the prisms, cylinders and slabs the profiles describe.
#include "toolpaths/solidsupport/stock_bodies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>

#include "document/op_info.h"
#include "document/op_services.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/tests/regions/boost_regions.h"
#include <boost/geometry.hpp>
#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "document/op_queries.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "platform/os.h"
#include "platform/tests/support/test_skip.h"
#include "platform/toolbox_util.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/build/solid_history.h"
#include "solids/table/solid_table.h"
#include "solids/tests/table/occt_table_fixture.h"
#include "toolpaths/solidsupport/stock_paths.h"
#include "toolpaths/solidsupport/stock_sections.h"
#include "toolpaths/tests/solidsupport/stock_fixture.h"

namespace {

constexpr double kPi = M_PI;

// Fixture for the tests below. SetUp brings up a part and then the OpenCASCADE solid table;
// helpers give work piece 1 a stock box, a stored profile or a stock workgroup; a test then builds
// the stock solid and measures it with Volume and Box. Expected sizes are in part units, so both
// measuring helpers convert from modeller units.
class StockBodies : public stocktest::StockPartTest {
 protected:
  void SetUp() override {
#ifndef KV_BI_MODULE
    KV_SKIP_MISSING("the OpenCASCADE module is not built");
#else
    StockPartTest::SetUp();
    // An ASSERT that fails inside the base SetUp returns only from that function, so the failure
    // has to be asked for here, and again after the table start.
    if (HasFatalFailure()) return;
    solidtest::StartOcctSolidTable(KV_BI_MODULE);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(LoadSolidTable());
    SetPartUnits(false);
    SetModellerScale(false);
    // Emptied here so that a later check for an empty log speaks of the running test alone.
    OSKClearMessageBoxLog();
    // Set last: TearDown takes down the table and the modeller only when every step above was
    // reached, not after a skip or an early return.
    started_ = true;
#endif
  }
  // The table goes before the modeller's database it refers to. The test kit is then installed
  // again in place of OpenCASCADE, and the base part is taken down in every case, even after a
  // skipped SetUp.
  void TearDown() override {
    if (started_) {
      DisposeSolidTable();
      BiDatabaseClose();
      ResetModellerScale();
      bi::InstallTestKit();
    }
    StockPartTest::TearDown();
  }
  // A machine whose work piece 1 holds round stock (stock type 1) when asked.
  void UseMill(bool round) {
    CMachDef d = Mill();
    if (round) {
      CWPDef w = wp_test::WP(1, "");
      w.set_stock_type(1);
      // Round stock drops the definition from Mill() and builds a new one, because the work piece
      // with stock type 1 has to be the machine's own work piece 1.
      d = CMachDef{};
      SetMachText(d.machine_name, "mill");
      d.add_component(w);
      d.add_axis(wp_test::Axis("Z", "", CAxisDef::kLinear, 2, {0, 0, 1}));
    }
    Use(d);
  }
  // Checks the body before measuring it, with EXPECT so that the volume is still returned after a
  // failure. A volume scales with the cube of the length factor: were k 0.001, a modeller volume
  // of 0.0001 would come back as 100000.
  static double Volume(const AuxSolid& s) {
    const CBiBody b(GetSolidBiId(s.Solid()));
    EXPECT_EQ(b.check(), 0) << "the modeller's check";
    EXPECT_GE(b.type(), 9) << "a solid";
    double v = 0;
    EXPECT_EQ(b.mass_props(1e-9, nullptr, &v, nullptr, nullptr), 0);
    const double k = ModellerToFactor();
    return v / (k * k * k);
  }
  static CBiBBox Box(const AuxSolid& s) {
    CBiBBox b = CBiBody(GetSolidBiId(s.Solid())).precise_bbox();
    const double k = ModellerToFactor();
    // The list holds pointers to the six coordinates of b, so each is divided once, in place, by
    // the plain length factor.
    for (double* v : {&b.minpnt.x, &b.minpnt.y, &b.minpnt.z, &b.maxpnt.x, &b.maxpnt.y, &b.maxpnt.z}) *v /= k;
    return b;
  }
  static void Rectangle(CPath& p, double x0, double y0, double x1, double y1, double z = 0) {
    const TPt3d c[4] = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
    // The index wraps at 4, so the fourth side ends exactly on the first corner and the loop is
    // closed. With x0 < x1 and y0 < y1 it runs counterclockwise.
    for (int i = 0; i < 4; ++i) p.append(MakeLineFeature(c[i], c[(i + 1) % 4]));
  }
  static void Circle(CPath& p, double cx, double cy, double r, double z = 0) {
    const TPt3d a{cx + r, cy, z}, b{cx - r, cy, z}, c{cx, cy, z};
    // Two half circles, from a to b and back to a, so that neither arc has the same point as start
    // and end.
    p.append(MakeArcFeature(a, b, c, r, 1));
    p.append(MakeArcFeature(b, a, c, r, 1));
  }
  // The stored stock profile of work piece 1 as a plain path, written by the caller.
  template <class Fill>
  static void StoreProfile(Fill fill) {
    // Removes the profile of an earlier loop pass, so that fill starts on an empty path. A failed
    // ASSERT in here leaves only this helper; the calling test runs on.
    if (StoredPathExists(5, 0)) DeleteStoredPath(5, 0);
    CPath p;
    ASSERT_TRUE(p.open_ex(5, 0, false, 1, 0));
    fill(p);
    p.close();
    ASSERT_TRUE(StoredPathExists(5, 0));
  }
  // A stock workgroup of work piece 1 that holds a shape (any), with its plane and revolve flag.
  // The workgroup that was current stays current, with the part's solids.
  int16_t StockWorkgroup(int32_t plane = 2, uint8_t revolve = 0) {
    const int16_t was = GetCurWG();
    const int16_t wg = NewWG(1, revolve, plane);
    FullCircle(0, 0, 1);
    SetCurWG(was);
    return wg;
  }

  bool started_ = false;
};

TEST_F(StockBodies, TheStockBoxGivesABlockOrARoundBarOfItsClosedFormAndTheSolidGoesWithItsHolder) {
  struct Case {
    const char* what;
    bool round;
    CBox3d box;  // maximum corner, then minimum corner
    double volume;
    CBiBBox extent;
  };
  // The two box types list their corners in opposite order: the stock box has the maximum first,
  // the expected extent the minimum first. The volumes are 100 x 50 x 20 = 100000 and pi x 25 x 25
  // x 100, about 196350.
  const Case cases[] = {
      {"a block of 100 x 50 x 20", false, {{100, 50, 0}, {0, 0, -20}}, 100000, {{0, 0, -20}, {100, 50, 0}}},
      {"a bar of radius 25 and length 100", true, {{25, 25, 0}, {-25, -25, -100}}, kPi * 25 * 25 * 100,
       {{-25, -25, -100}, {25, 25, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseMill(c.round);
    ASSERT_TRUE(SetWPStockBox(1, 0, c.box));
    // Counted before the build, so that the checks below see exactly one body come and the same
    // one go.
    const int bodies = BiDatabaseCount();
    std::shared_ptr<AuxSolid> stock = MakeStockBody(1);
    ASSERT_TRUE(stock) << BiError();
    EXPECT_NEAR(Volume(*stock), c.volume, 1e-6 * c.volume);
    const CBiBBox b = Box(*stock);
    EXPECT_NEAR(b.minpnt.x, c.extent.minpnt.x, 1e-6);
    EXPECT_NEAR(b.maxpnt.x, c.extent.maxpnt.x, 1e-6);
    EXPECT_NEAR(b.minpnt.z, c.extent.minpnt.z, 1e-6) << "the bottom";
    EXPECT_NEAR(b.maxpnt.z, c.extent.maxpnt.z, 1e-6);
    const int32_t solid = stock->Solid();
    const SolidRec& r = *GetSolidRecPtr(solid);
    // The unary plus hands the macro a temporary number instead of a reference to the record's
    // field.
    EXPECT_EQ(+r.type, 1) << "a stock solid";
    EXPECT_EQ(+r.opKind, kOpAuxiliary);
    EXPECT_EQ(GetSolidStatus(solid), 0);
    EXPECT_EQ(BiDatabaseCount(), bodies + 1);
    // Two holders share one solid. Dropping the first must leave its status at 0; only dropping
    // the second frees the slot and deletes the body.
    std::shared_ptr<AuxSolid> second = stock;
    stock.reset();
    EXPECT_EQ(GetSolidStatus(solid), 0) << "another holder keeps it";
    second.reset();
    EXPECT_EQ(GetSolidStatus(solid), 1) << "the slot is free with the last holder";
    EXPECT_EQ(BiDatabaseCount(), bodies) << "and the body is gone";
  }
}

TEST_F(StockBodies, AProfileWithAHoleIsExtrudedFromTheStockTopToItsBottomWithAThroughHole) {
  ASSERT_TRUE(SetWPStockBox(1, 0, CBox3d{{100, 50, 0}, {0, 0, -20}}));
  // The profile counts only when a stock workgroup exists. Without this call the result would be
  // the stock box's solid block of 100000, with no hole.
  StockWorkgroup();
  // Drawn at z 7: the extrusion starts at the stock top whatever the profile's height.
  StoreProfile([](CPath& p) {
    Rectangle(p, 0, 0, 100, 50, 7);
    Circle(p, 50, 25, 10, 7);
  });
  std::shared_ptr<AuxSolid> stock = MakeStockBody(1);
  ASSERT_TRUE(stock) << BiError();
  // The rectangle's 5000 less the hole's 100 pi, times the box height of 20: about 93717.
  const double want = (5000 - 100 * kPi) * 20;
  EXPECT_NEAR(Volume(*stock), want, 1e-6 * want);
  const CBiBBox b = Box(*stock);
  EXPECT_NEAR(b.maxpnt.z, 0, 1e-6);
  EXPECT_NEAR(b.minpnt.z, -20, 1e-6);
  EXPECT_EQ(+GetSolidRecPtr(stock->Solid())->type, 1);
}

TEST_F(StockBodies, RegionsAreStackedInSlabsFromEachHeightToTheNextAndUnited) {
  ASSERT_TRUE(SetWPStockBox(1, 0, CBox3d{{100, 50, 0}, {0, 0, -40}}));
  StockWorkgroup();
  if (StoredPathExists(5, 0)) DeleteStoredPath(5, 0);
  {
    CRgnContainer* set = nullptr;
    // Opens the same stored path, 5 and 0, that StoreProfile writes, but as a set of regions
    // instead of a plain path.
    OpenRgnPath(&set, 5, 0, 1, false);
    ASSERT_NE(set, nullptr);
    // At -10 the whole 100 x 50; at -25 a 60 x 30 with a hole of radius 5.
    struct Level {
      double z;
      bool hole;
      double x0, y0, x1, y1;
    };
    for (const Level& l : {Level{-10, false, 0, 0, 100, 50}, Level{-25, true, 20, 10, 80, 40}}) {
      CPathRgn region(1, l.z);
      CPath loop;
      loop.open(2, -1);
      Rectangle(loop, l.x0, l.y0, l.x1, l.y1, l.z);
      CPathReader r(&loop);
      ASSERT_TRUE(region.add_shape(r, true, true));
      if (l.hole) {
        CPath hole;
        hole.open(2, -1);
        Circle(hole, 50, 25, 5, l.z);
        // The hole is turned round before it is added, while the outer loop goes in as drawn.
        hole.reverse();
        CPathReader h(&hole);
        ASSERT_TRUE(region.add_shape(h, true, false));
        hole.close();
      }
      ASSERT_NE(RgnContainerAdd(set, region), nullptr);
      // The region reads the loop through a reader on this path, so the path stays open until the
      // shapes are in.
      loop.close();
    }
    CloseRgnPath(&set);
  }
  std::shared_ptr<AuxSolid> stock = MakeStockBody(1);
  ASSERT_TRUE(stock) << BiError();
  // Each region's height is the bottom of its slab. The first runs from the stock top at 0 to -10,
  // so 5000 x 10; the second from -10 to -25, so (60 x 30 - 25 pi) x 15. Together about 75822, and
  // nothing fills the box from -25 down to -40.
  const double want = 5000 * 10 + (1800 - 25 * kPi) * 15;
  EXPECT_NEAR(Volume(*stock), want, 1e-6 * want);
  const CBiBBox b = Box(*stock);
  EXPECT_NEAR(b.maxpnt.z, 0, 1e-6);
  EXPECT_NEAR(b.minpnt.z, -25, 1e-6) << "the last region's height, not the stock's bottom";
}

// Revolved about the work piece's Y axis (plane 1): x is the radius.
TEST_F(StockBodies, ARevolvedProfileAgainstTheAxisTurnsOnlyItsChainOffTheAxis) {
  ASSERT_TRUE(SetWPStockBox(1, 0, CBox3d{{25, 0, 25}, {-25, -100, -25}}));
  StockWorkgroup(1, 1);
  struct Case {
    const char* what;
    double x0, x1;
    double volume;
  };
  // With x0 = 0 the last side of the rectangle runs down the axis itself and sweeps nothing,
  // leaving a full cylinder of about 196350. With x0 = 10 the result is a tube, pi x (625 - 100) x
  // 100, about 164934.
  for (const Case& c : {Case{"a closed profile drawn against the axis", 0, 25, kPi * 25 * 25 * 100},
                        Case{"a closed profile off the axis, turned as it is", 10, 25, kPi * (625 - 100) * 100}}) {
    SCOPED_TRACE(c.what);
    StoreProfile([&](CPath& p) { Rectangle(p, c.x0, -100, c.x1, 0); });
    std::shared_ptr<AuxSolid> stock = MakeStockBody(1);
    ASSERT_TRUE(stock) << BiError();
    EXPECT_NEAR(Volume(*stock), c.volume, 1e-6 * c.volume);
    const CBiBBox b = Box(*stock);
    EXPECT_NEAR(b.minpnt.y, -100, 1e-6);
    EXPECT_NEAR(b.maxpnt.y, 0, 1e-6);
    EXPECT_NEAR(b.maxpnt.x, 25, 1e-6);
    // The profile is drawn at z 0, so reaching -25 in z shows that it was really turned about the
    // axis.
    EXPECT_NEAR(b.minpnt.z, -25, 1e-6);
  }
}

TEST_F(StockBodies, TrimToTheAxisKeepsTheOpenChainThatLeavesAndComesBack) {
  AxisLine axis;
  axis.direction = TPt3d{0, 1, 0};
  struct Case {
    const char* what;
    double x0;
    bool close;
    int32_t count;
    TPt3d first, last;
  };
  // In the first case the side from (0, 0) to (0, -100) lies on the axis and is dropped: three
  // lines remain, from (0, -100) round to (0, 0). Off the axis all four stay. The open case also
  // has a side on the axis but must keep its three lines; a trim would leave two, so the count
  // alone decides it.
  for (const Case& c : {Case{"against the axis", 0, true, 3, {0, -100, 0}, {0, 0, 0}},
                        Case{"off the axis", 10, true, 4, {10, 0, 0}, {10, 0, 0}},
                        Case{"open", 0, false, 3, {0, -100, 0}, {0, 0, 0}}}) {
    SCOPED_TRACE(c.what);
    CPath p;
    p.open(2, -1);
    // Corners from (x0, 0) down the axis side first.
    const TPt3d k[4] = {{c.x0, 0, 0}, {c.x0, -100, 0}, {25, -100, 0}, {25, 0, 0}};
    for (int i = 0; i < (c.close ? 4 : 3); ++i) p.append(MakeLineFeature(k[i], k[(i + 1) % 4]));
    TrimProfileToAxis(p, axis);
    ASSERT_EQ(p.count(), c.count);
    CFeature f;
    ASSERT_TRUE(p.get(0, f));
    const TPt3d s = c.close ? f.start() : TPt3d{0, -100, 0};
    if (c.close) {
      EXPECT_NEAR(s.x, c.first.x, 1e-12);
      EXPECT_NEAR(s.y, c.first.y, 1e-12);
      ASSERT_TRUE(p.get(p.count() - 1, f));
      EXPECT_NEAR(f.end().x, c.last.x, 1e-12);
      EXPECT_NEAR(f.end().y, c.last.y, 1e-12);
    }
    p.close();
  }
}

TEST_F(StockBodies, AProfileThatDoesNotCloseOrHasNoWorkgroupGivesTheDefaultStockWithoutAlert) {
  ASSERT_TRUE(SetWPStockBox(1, 0, CBox3d{{100, 50, 0}, {0, 0, -20}}));
  // The profile is stored but no stock workgroup holds it.
  StoreProfile([](CPath& p) { Rectangle(p, 10, 10, 20, 20); });
  // The volume tells which source was used: the box gives 100000, while the 10 x 10 profile over
  // the height of 20 would give 2000.
  std::shared_ptr<AuxSolid> stock = MakeStockBody(1);
  ASSERT_TRUE(stock);
  EXPECT_NEAR(Volume(*stock), 100000, 1e-6 * 100000) << "the stock box's block";
  stock.reset();
  // Called directly, the profile builder returns null; the fall back to the box belongs to
  // MakeStockBody.
  EXPECT_FALSE(MakeProfileStockBody(1));

  // A workgroup, but the profile is two sides of a square only.
  StockWorkgroup();
  StoreProfile([](CPath& p) {
    p.append(MakeLineFeature({10, 10, 0}, {20, 10, 0}));
    p.append(MakeLineFeature({20, 10, 0}, {20, 20, 0}));
  });
  // The first stock is already released, so the one extra body afterwards can only be the default
  // block.
  const int bodies = BiDatabaseCount();
  stock = MakeStockBody(1);
  ASSERT_TRUE(stock);
  EXPECT_NEAR(Volume(*stock), 100000, 1e-6 * 100000);
  EXPECT_EQ(BiDatabaseCount(), bodies + 1) << "the failed build leaves no body behind";
  EXPECT_TRUE(OSKMessageBoxLog().empty());
}

TEST_F(StockBodies, ThePlugInFormsAnswerTheirCodesAndTheInternalOneKeepsTheSolid) {
  ASSERT_TRUE(SetWPStockBox(1, 0, CBox3d{{100, 50, 0}, {0, 0, -20}}));
  std::shared_ptr<AuxSolid>* held = nullptr;
  EXPECT_EQ(MakeDefaultStockBody(1, nullptr), -1);
  EXPECT_EQ(MakeDefaultStockBody(9, &held), -2);
  EXPECT_EQ(held, nullptr);
  // On success the caller receives a heap-allocated shared pointer and owns it: deleting it drops
  // the last holder, which frees the solid's slot.
  ASSERT_EQ(MakeDefaultStockBody(1, &held), 0);
  ASSERT_NE(held, nullptr);
  const int32_t solid = (*held)->Solid();
  EXPECT_EQ(GetSolidStatus(solid), 0);
  delete held;
  EXPECT_EQ(GetSolidStatus(solid), 1);

  int32_t kept = 0;
  // This form returns a bare solid number with no holder, so the solid stays in the table after
  // the call. The test stores no profile, and the call still answers 0 with a solid.
  ASSERT_EQ(StockBodyFromProfile(1, &kept), 0);
  EXPECT_GT(kept, 0);
  EXPECT_EQ(GetSolidStatus(kept), 0) << "kept in the part";
  EXPECT_EQ(StockBodyFromProfile(9, &kept), -1);

  // A stock box of no size: nothing can be made.
  ASSERT_TRUE(SetWPStockBox(1, 0, CBox3d{{0, 0, 0}, {0, 0, 0}}));
  EXPECT_EQ(MakeDefaultStockBody(1, &held), 253);
  // held still had the value of the pointer deleted above, so null here proves that the failing
  // call clears its output.
  EXPECT_EQ(held, nullptr);
}

TEST_F(StockBodies, TheQuietScopeRestoresTheReportsAlsoWhenACallThrows) {
  // Each of these calls sets a mode and returns the previous one. Starting both at 0 makes a
  // restored mode differ from the silent 1, and the probes inside the scope pass 1 so as not to
  // change what they read.
  BiErrorSilent(0);
  BiProgressSilent(0);
  try {
    ModellerQuiet quiet;
    EXPECT_EQ(BiErrorSilent(1), 1) << "silent inside";
    EXPECT_EQ(BiProgressSilent(1), 1);
    throw std::runtime_error("a modeller call failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(BiErrorSilent(0), 0) << "restored";
  EXPECT_EQ(BiProgressSilent(0), 0);
  BiErrorSilent(1);
}

// The waterline slicing itself is the stock sections' (their own tests measure it); here: the
// slices are asked of the profile's solid only when there is a profile, and the solid leaves
// the part afterwards.
TEST_F(StockBodies, TheProfileSolidIsSlicedOnlyWithAProfileAndLeavesThePartAfterwards) {
  ASSERT_TRUE(SetWPStockBox(1, 0, CBox3d{{100, 50, 0}, {0, 0, -20}}));
  trOpInfo info{};
  info.setMachineType(0);
  info.setKind(2);
  BitSet(info.bytes + 3521, 4);  // the modeller's body slices
  // The record's own tolerance, 0.01 mm (this part has no machining defaults).
  info.bytes[3524] = 1;
  const double tolerance = 0.01;
  std::memcpy(info.bytes + 3472, &tolerance, 8);
  // Tool n has radius n, and every tool is a mill tool.
  struct Tools {
    // The member initialisers save both sets of hooks before the constructor body replaces them,
    // so the destructor can put them back even when an ASSERT leaves the test early.
    OpServiceHooks saved = GetOpServiceHooks();
    StepperServices savedSteps = GetStepperServices();
    Tools() {
      OpServiceHooks tools = saved;
      tools.getMTlRad = [](int32_t t) { return double(t); };
      tools.getMTlRadAtZero = [](int32_t t) { return double(t); };
      SetOpServiceHooks(tools);
      StepperServices steps = savedSteps;
      steps.GetToolType = [](int32_t) { return int32_t(0); };
      SetStepperServices(steps);
    }
    ~Tools() {
      SetOpServiceHooks(saved);
      SetStepperServices(savedSteps);
    }
  } tools;
  const std::vector<double> depths{-5, -15};
  CRgnContainer* set = nullptr;
  OpenRgnPath(&set, 2, -1, 1, true);
  ASSERT_NE(set, nullptr);
  // Asked before any workgroup or profile exists, so false is the expected answer here; the same
  // call returns true once both are in place.
  EXPECT_FALSE(ProfileSolidStockSlices(2, info, 1, 1, depths, *set)) << "no stock profile: the bar answers";
  StockWorkgroup();
  StoreProfile([](CPath& p) {
    Rectangle(p, 0, 0, 100, 50);
    Circle(p, 50, 25, 10);
  });
  const int32_t count = SolidCount();
  const int bodies = BiDatabaseCount();
  EXPECT_TRUE(ProfileSolidStockSlices(2, info, 1, 1, depths, *set));
  CloseRgnPath(&set);
  // Looks only at slots added since the count was taken. If the solid went into a slot that was
  // already there, the loop does nothing and the body count below is what shows that it left.
  for (int32_t n = count + 1; n <= SolidCount(); ++n) EXPECT_EQ(GetSolidStatus(n), 1) << "the stock solid left";
  EXPECT_EQ(BiDatabaseCount(), bodies);
}

}  // namespace
