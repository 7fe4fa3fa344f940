// The work pieces as the document-control dialog reads and changes them through the internal
// interface, on a machine of the test's own: work piece 1 a mill table under the rotary axes C
// (nearest the table) and A, work piece 2 a lathe spindle under X alone.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "document/part_io.h"
#include "document/partio/part_document.h"
#include "geometry/machine_cs.h"
#include "geometry/plane_geom.h"
#include "machine/machlist/machine_list.h"
#include "machine/tests/machlist/machine_list_fixture.h"
#include "machine/tests/workpieces/wp_test_support.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/store/stored_path.h"
#include "platform/modules.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/internal/internal_hooks.h"
#include "plugins/internal/qvi.h"
#include "services/plugin_registries.h"
#include "toolpaths/lathestock/lathe_regions.h"
#include "toolpaths/tests/lathestock/lathe_test_support.h"
#include "toolpaths/tests/solidsupport/stock_fixture.h"
#include "ui/lists/doc_control.h"

namespace {

using namespace wp_test;

// The axes hang from one another by name: X on the base, A on X, C on A. Work piece 1 sits on C
// and so turns with both rotaries, while work piece 2 sits on X and has none above it. The fourth
// argument of the rotary axes, 0 for A and 2 for C, matches the rotary records the tests index
// later. Changing a parent or one of these numbers therefore changes what the rotary tests have to
// expect.
CMachDef MillAndLathe(bool editableRotaries) {
  CMachDef d;
  SetMachText(d.machine_name, "qvi mill and lathe");
  SetMachText(d.machine_key, "kv.test.qviwp");
  d.generic = editableRotaries ? 1 : 0;
  d.add_axis(Axis("X", "", CAxisDef::kLinear, 0, {1, 0, 0}));
  d.add_axis(Axis("A", "X", CAxisDef::kRotary, 0, {1, 0, 0}));
  d.add_axis(Axis("C", "A", CAxisDef::kRotary, 2, {0, 0, 1}));
  d.add_component(WP(1, "C"));
  d.add_component(WP(2, "X", true));
  d.add_component(TG(1, ""));
  return d;
}

// Log of the hook calls in the order they came. Tests compare the whole vector, so a missing,
// repeated or reordered call fails alike.
std::vector<std::string> gHeard;

struct Box {
  double v[6];  // min x, y, z, max x, y, z
};

class WorkPieceAccess : public MachineTablesTest {
 protected:
  // The machine has to be in use before StartBoxes, which sets the stock of its work pieces 1 and
  // 2. The hooks may go in earlier, because StartBoxes empties the log as its last step.
  void SetUp() override {
    MachineTablesTest::SetUp();
    OpenPart();
    rPart.open = 1;
    Use(MillAndLathe(false));
    gHeard.clear();
    InternalInterfaceHooks h;
    h.clearDisplayCache = [] { gHeard.push_back("display cache"); };
    h.clearSavedProgItrState = [] { gHeard.push_back("iterator state"); };
    h.callDocControlDataCallbacks = [](int32_t list) { gHeard.push_back("data " + std::to_string(list)); };
    SetInternalInterfaceHooks(h);
    StartBoxes();
  }
  // The hooks, the changed flag and the open flag outlive a test object, so each is put back here,
  // before the base class takes down its own tables.
  void TearDown() override {
    SetInternalInterfaceHooks(DefaultInternalInterfaceHooks());
    SetPartChanged(false);
    rPart.open = 0;
    MachineTablesTest::TearDown();
  }
  // Each work piece holds its own stock: the mill 10 x 6 x 3 below z 0, the lathe a bar of
  // radius 1.5 from z -8 to 0.
  static void StartBoxes() {
    // CBox3d is given its maximum corner first, the reverse of Box, which lists the minima first.
    ASSERT_TRUE(SetWPStockBox(1, 0, CBox3d{{10, 6, 0}, {0, 0, -3}}));
    ASSERT_TRUE(SetWPStockBox(2, 0, CBox3d{{1.5, 1.5, 0}, {-1.5, -1.5, -8}}));
    SetWPInitialStock(1, true);
    SetWPInitialStock(2, true);
    // Drops what the setup itself announced, so that the log holds only what the call under test
    // causes.
    gHeard.clear();
  }
  // The last argument 1 asks for the box as stored; with 0 a lathe may answer with its turned
  // stock instead, as LatheStockBox shows.
  static Box Raw(int32_t wp) {
    Box b{};
    EXPECT_EQ(qvi_GetWPStockBoxEx(wp, b.v, 1), 0) << wp;
    return b;
  }
};

void ExpectBox(const Box& got, const Box& want, const std::string& what) {
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(got.v[k], want.v[k], 1e-12) << what << " coordinate " << k;
}

// On the lathe, axes 0 and 1 share one radius: setting either bound of either axis takes the size
// of the value and writes all four radial coordinates, so a maximum of -2 gives -2 to 2 on both.
// Axis 2 is stored as given. On the mill only the one named coordinate changes, and the corners
// are not put in order: a maximum of -2 on axis 1 stays there although the minimum is 0.
TEST_F(WorkPieceAccess, StockSettersKeepALatheBoxSymmetricAboutTheSpindle) {
  const Box mill{{0, 0, -3, 10, 6, 0}};
  const Box bar{{-1.5, -1.5, -8, 1.5, 1.5, 0}};
  struct Case {
    const char* what;
    bool max;
    int32_t wp, axis;
    double value;
    Box mill, lathe;
    // False where the setter still answers 0 but keeps the old box and announces nothing, as with
    // a radius of 1e-9.
    bool stored;
  } cases[] = {
      {"lathe max of axis 1 to -2", true, 2, 1, -2, mill, {{-2, -2, -8, 2, 2, 0}}, true},
      {"lathe min of axis 0 to 3", false, 2, 0, 3, mill, {{-3, -3, -8, 3, 3, 0}}, true},
      {"lathe min of axis 1 to -0.5", false, 2, 1, -0.5, mill, {{-0.5, -0.5, -8, 0.5, 0.5, 0}}, true},
      {"lathe radius below the tolerance", true, 2, 0, 1e-9, mill, bar, false},
      {"lathe max of axis 2 as it stands", true, 2, 2, 4, mill, {{-1.5, -1.5, -8, 1.5, 1.5, 4}}, true},
      {"lathe min of axis 2 as it stands", false, 2, 2, -9, mill, {{-1.5, -1.5, -9, 1.5, 1.5, 0}}, true},
      {"mill max of axis 1 to -2", true, 1, 1, -2, {{0, 0, -3, 10, -2, 0}}, bar, true},
      {"mill min of axis 0 to -4", false, 1, 0, -4, {{-4, 0, -3, 10, 6, 0}}, bar, true},
  };
  for (const Case& c : cases) {
    // Every case starts from the same boxes and an empty log, so no case depends on the one before
    // it.
    StartBoxes();
    EXPECT_EQ((c.max ? qvi_SetWPStockMax : qvi_SetWPStockMin)(c.wp, c.axis, c.value), 0) << c.what;
    ExpectBox(Raw(1), c.mill, std::string(c.what) + ", mill");
    ExpectBox(Raw(2), c.lathe, std::string(c.what) + ", lathe");
    EXPECT_EQ(gHeard, c.stored ? std::vector<std::string>{"data 0"} : std::vector<std::string>{}) << c.what;
    // One coordinate at a time says the same, the lathe's radial minima minus its radius.
    for (int32_t axis = 0; axis < 3; ++axis) {
      // 99 is no coordinate of any case, so a getter that answers 0 without writing is noticed.
      double lo = 99, hi = 99;
      ASSERT_EQ(qvi_GetWPStockMin(c.wp, axis, &lo), 0);
      ASSERT_EQ(qvi_GetWPStockMax(c.wp, axis, &hi), 0);
      const Box& want = c.wp == 1 ? c.mill : c.lathe;
      EXPECT_NEAR(lo, want.v[axis], 1e-12) << c.what << " axis " << axis;
      EXPECT_NEAR(hi, want.v[axis + 3], 1e-12) << c.what << " axis " << axis;
    }
  }
}

// The rows cover work piece numbers outside 1 and 2, axes outside 0 to 2, and a value that is not
// a number on both kinds of work piece.
TEST_F(WorkPieceAccess, StockCallsRefuseWhatTheMachineLacksAndChangeNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    int32_t wp, axis;
    double value;
  } cases[] = {{0, 0, 1}, {3, 0, 1}, {-1, 0, 1}, {1, -1, 1}, {1, 3, 1}, {2, 3, 1}, {1, 0, nan}, {2, 0, nan}};
  const Box mill = Raw(1), lathe = Raw(2);
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.wp) + "/" + std::to_string(c.axis) + "/" + std::to_string(c.value);
    EXPECT_EQ(qvi_SetWPStockMax(c.wp, c.axis, c.value), -1) << what;
    EXPECT_EQ(qvi_SetWPStockMin(c.wp, c.axis, c.value), -1) << what;
    // The rows with NaN name a work piece and axis that exist, so only the setters can refuse
    // them; the getters would succeed there.
    if (!std::isnan(c.value)) {
      // A refused getter must leave the caller's variable alone, which 42 makes visible.
      double out = 42;
      EXPECT_EQ(qvi_GetWPStockMax(c.wp, c.axis, &out), -1) << what;
      EXPECT_EQ(qvi_GetWPStockMin(c.wp, c.axis, &out), -1) << what;
      EXPECT_EQ(out, 42) << what;
    }
  }
  double untouched[6] = {7, 7, 7, 7, 7, 7};
  // An unknown work piece is refused with and without the raw flag, and the caller's array keeps
  // its sevens.
  EXPECT_EQ(qvi_GetWPStockBoxEx(3, untouched, 1), -1);
  EXPECT_EQ(qvi_GetWPStockBoxEx(0, untouched, 0), -1);
  EXPECT_EQ(untouched[0], 7);
  EXPECT_EQ(qvi_GetWPStockBoxEx(1, nullptr, 1), -1);
  EXPECT_EQ(qvi_GetWPStockMax(1, 0, nullptr), -1);
  EXPECT_EQ(qvi_GetWPStockMin(1, 0, nullptr), -1);
  ExpectBox(Raw(1), mill, "mill after the refusals");
  ExpectBox(Raw(2), lathe, "lathe after the refusals");
  // A refusal is silent too: no data callback may go out for a box that did not change.
  EXPECT_TRUE(gHeard.empty());
}

// The rotary chain of work piece 1 is C (record 2) then A (record 0); its third direction is
// record 1's.
TEST_F(WorkPieceAccess, RotaryAxisCallsPickTheChainEntryAndReorthogonaliseWorkPieceOne) {
  // An unknown work piece number answers no here instead of giving an error.
  EXPECT_TRUE(qvi_IsRotaryWP(1));
  EXPECT_FALSE(qvi_IsRotaryWP(2));
  EXPECT_FALSE(qvi_IsRotaryWP(3));

  // The field second picks the chain entry: 0 is C, held in record 2, and 1 is A, held in record
  // 0. Status -2 means the machine has no such work piece, -3 that it exists but has no rotary
  // axes. A changedRecord of -1 means that neither record may take the new direction.
  struct Case {
    const char* what;
    int32_t wp, second;
    bool withDir, redraw;
    int32_t status, changedRecord;
  } cases[] = {
      {"first entry", 1, 0, true, false, 0, 2},
      {"second entry", 1, 1, true, false, 0, 0},
      {"both null, redraw", 1, 0, false, true, 0, -1},
      {"lathe without rotaries", 2, 0, true, true, -3, -1},
      {"lathe, second entry", 2, 1, true, true, -3, -1},
      {"no such work piece", 3, 0, true, true, -2, -1},
      {"work piece 0", 0, 0, true, true, -2, -1},
  };
  // Already of unit length (0.36 + 0.64 = 1), and different from both axes of the machine.
  const double tilted[3] = {0.6, 0, 0.8};
  for (const Case& c : cases) {
    gHeard.clear();
    SetPartChanged(false);
    // Work piece 1 is watched even when the call names another one, so a refused call that touched
    // it would show.
    WPRecord* r = EditWPRecord(1);
    ASSERT_NE(r, nullptr);
    // Copied before the third direction is spoiled, so it serves both as the expected values and
    // as the state to restore.
    const WPRotAxes before = r->rotAxes;
    // A third direction left out of square with the first two.
    r->rotAxes.rec[1].dir[0] = 0.2;
    // With 0.2, 0.5 and 0.7 the squared length is 0.78 and the products with X and Z are 0.2 and
    // 0.7. Leaving the record as it is would thus fail the unit length and both right angles.
    r->rotAxes.rec[1].dir[1] = 0.5;
    r->rotAxes.rec[1].dir[2] = 0.7;
    // A null position or direction means that part is left alone. With both null the call still
    // squares up the third direction.
    EXPECT_EQ(qvi_SetWPRotAxisInfo(c.wp, c.second, nullptr, c.withDir ? tilted : nullptr, c.redraw), c.status) << c.what;
    const WPRotAxes& now = EditWPRecord(1)->rotAxes;
    if (c.status == 0) {
      // Record 1 is the unit normal of the chain's first two directions again, as they stood
      // before the new direction was stored.
      const double* n = now.rec[1].dir;
      const double* a = before.rec[2].dir;
      const double* b = before.rec[0].dir;
      EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1, 1e-12) << c.what;
      EXPECT_NEAR(n[0] * a[0] + n[1] * a[1] + n[2] * a[2], 0, 1e-12) << c.what;
      EXPECT_NEAR(n[0] * b[0] + n[1] * b[1] + n[2] * b[2], 0, 1e-12) << c.what;
    } else {
      EXPECT_EQ(now.rec[1].dir[0], 0.2) << c.what << ": nothing may change";
    }
    // Compared exactly: the direction is stored as passed, and the entry not named keeps its old
    // one to the last bit.
    for (int i : {0, 2}) {
      for (int k = 0; k < 3; ++k) {
        const double want = i == c.changedRecord ? tilted[k] : before.rec[i].dir[k];
        EXPECT_EQ(now.rec[i].dir[k], want) << c.what << " record " << i;
      }
    }
    // Only a successful call with redraw set clears the two caches and marks the part as changed.
    // A direction stored without redraw leaves the part unmarked. The refused rows ask for redraw
    // on purpose, to show that a refusal clears nothing.
    const bool cleared = c.status == 0 && c.redraw;
    const std::vector<std::string> cleaned = {"display cache", "iterator state"};
    EXPECT_EQ(gHeard, cleared ? cleaned : std::vector<std::string>{}) << c.what;
    EXPECT_EQ(IsPartChanged(), cleared) << c.what;
    EditWPRecord(1)->rotAxes = before;
  }
}

// Two parallel directions have no normal, so there is nothing to scale to unit length. The call
// still answers 0 and leaves record 1 as it was; both pointers are null, so squaring up is the
// only step that could have changed it.
TEST_F(WorkPieceAccess, TwoParallelLeadingAxesLeaveTheThirdDirection) {
  WPRecord* r = EditWPRecord(1);
  ASSERT_NE(r, nullptr);
  for (int k = 0; k < 3; ++k) r->rotAxes.rec[0].dir[k] = r->rotAxes.rec[2].dir[k];
  r->rotAxes.rec[1].dir[0] = 0.2;
  EXPECT_EQ(qvi_SetWPRotAxisInfo(1, 0, nullptr, nullptr, 0), 0);
  EXPECT_EQ(EditWPRecord(1)->rotAxes.rec[1].dir[0], 0.2);
}

// A position is kept only where the rotary axes are the part's to edit.
TEST_F(WorkPieceAccess, ARotaryPositionIsKeptOnlyOnAMachineWithEditableRotaries) {
  const double at[3] = {1, 2, 3};
  // The status is 0 on both machines, so a caller can't tell from it whether the position was
  // kept; only reading it back shows that.
  for (bool editable : {false, true}) {
    Use(MillAndLathe(editable));
    TPt3d before;
    // Record 2 belongs to C, the entry that second = 0 addresses in the call below.
    ASSERT_TRUE(GetWPRotAxisPos(1, 2, before));
    ASSERT_EQ(qvi_SetWPRotAxisInfo(1, 0, at, nullptr, 0), 0);
    TPt3d p;
    ASSERT_TRUE(GetWPRotAxisPos(1, 2, p));
    const TPt3d want = editable ? TPt3d{1, 2, 3} : before;
    EXPECT_NEAR(p.x, want.x, 1e-12) << editable;
    EXPECT_NEAR(p.y, want.y, 1e-12) << editable;
    EXPECT_NEAR(p.z, want.z, 1e-12) << editable;
  }
}

TEST_F(WorkPieceAccess, TheCommentIsTheCurrentMachinesWhileAPartIsOpen) {
  CMachDef d = MillAndLathe(false);
  d.set_comments("two spindles, one table");
  Use(d);
  ASSERT_NE(qvi_GetMTKComment(), nullptr);
  EXPECT_STREQ(qvi_GetMTKComment(), "two spindles, one table");
  // The machine stays in use; the open flag alone turns the answer to null.
  rPart.open = 0;
  EXPECT_EQ(qvi_GetMTKComment(), nullptr);
}

// Work pieces facing each other on one line (a main and a sub spindle) allow the override; the
// mill and lathe above do not, nor a sub spindle set off sideways by a millimetre.
TEST_F(WorkPieceAccess, TheDisplayOverrideNeedsTwoSpindlesFacingOnOneLine) {
  EXPECT_FALSE(qvi_AllowWPDisplayOverride());
  for (double sideways : {0.0, 0.001}) {
    CMachDef d;
    SetMachText(d.machine_name, "twin spindle");
    d.add_axis(Axis("Z", "", CAxisDef::kLinear, 2, {0, 0, 1}));
    d.add_component(WP(1, "", true));
    CWPDef sub = WP(2, "", true);
    trMatrix m;
    // The last two arguments are the sine and cosine of a half turn. Turning comes before moving,
    // so the offset is given in the machine's directions and is not turned itself.
    RotationMatrix(m, TPt3d{1, 0, 0}, 0, -1);  // turned half round about X: Z points down
    // The 0.3 along Z separates the spindles on their common line and does not matter; only the
    // offset in X breaks the alignment.
    TranslateMatrix(m, TPt3d{sideways, 0, 0.3});
    sub.set_matrix(m);
    d.add_component(sub);
    d.add_component(TG(1, "Z"));
    Use(d);
    EXPECT_EQ(qvi_AllowWPDisplayOverride(), sideways == 0) << sideways;
  }
}

}  // namespace

// ---- The stock outline -----------------------------------------------------------------------

namespace {

namespace fs = std::filesystem;

// The fixture's mill work piece holds a box of 100 x 40 from (-20, 10): its outline at any
// height is that rectangle.
class StockOutline : public stocktest::StockPartTest {};

TEST_F(StockOutline, TheOutlineIsANewPathOfTheBoxOrNullForAWorkPieceTheMachineLacks) {
  const int16_t cs = WPStdCS(1, kStdXY);
  ASSERT_NE(cs, 0);
  int marker = 0;
  for (int32_t wp : {0, 2, -1}) {
    // Starts as a non-null pointer, so that null afterwards proves the failing call wrote it.
    void* out = &marker;
    EXPECT_EQ(qvi_GetWPStockPath(wp, cs, &out), -1) << wp;
    EXPECT_EQ(out, nullptr) << wp;
  }
  EXPECT_EQ(qvi_GetWPStockPath(1, cs, nullptr), -1);

  void* out = nullptr;
  ASSERT_EQ(qvi_GetWPStockPath(1, cs, &out), 0);
  ASSERT_NE(out, nullptr);
  CBox3d b;
  // The box starts at (-20, 10) and measures 100 x 40, so its far corner is (80, 50).
  static_cast<CPath*>(out)->bbox(b);
  EXPECT_NEAR(b.min.x, -20, 1e-9);
  EXPECT_NEAR(b.max.x, 80, 1e-9);
  EXPECT_NEAR(b.min.y, 10, 1e-9);
  EXPECT_NEAR(b.max.y, 50, 1e-9);
  // Each call hands out a path of its own.
  void* again = nullptr;
  ASSERT_EQ(qvi_GetWPStockPath(1, cs, &again), 0);
  EXPECT_NE(again, out);
  // The caller owns each path it is handed and must delete both.
  EXPECT_EQ(qv_PathDelete(static_cast<CPath*>(again)), 0);
  EXPECT_EQ(qv_PathDelete(static_cast<CPath*>(out)), 0);

  // Saved and put back, because the part file is really still open and the fixture needs its
  // number when it closes down.
  const int16_t open = refnums.docRefNum;
  refnums.docRefNum = -1;
  out = &marker;
  EXPECT_EQ(qvi_GetWPStockPath(1, cs, &out), -1) << "no part open";
  EXPECT_EQ(out, nullptr);
  refnums.docRefNum = open;
}

// A lathe whose stock box is a bar of radius 80 from z -5 to 0 and whose stored stock region
// reaches from z -20 to 2 at radius 8: the turned stock spans both, the raw box only the bar.
class LatheStockBox : public stocktest::StockPartTest {
 protected:
  void SetUp() override {
    // Set before the base SetUp runs, so that the flag is already there when the base prepares its
    // part.
    lathe_ = true;
    StockPartTest::SetUp();
  }
};

TEST_F(LatheStockBox, UnlessRawTheBoxIsTheTurnedStocks) {
  ASSERT_TRUE(WPSpinsPart(1));
  CPathRgn stored(1, 0);
  // The rectangle is given as z and radius: from z -20 at radius 0 to z 2 at radius 8.
  lathetest::AddRect(stored, -20, 0, 2, 8);
  ASSERT_TRUE(StoreRegion(stored, 9, 0, 1));
  const Box raw{{-80, -80, -5, 80, 80, 0}};
  // The larger radius, 80, comes from the bar, and the z range -20 to 2 from the stored region.
  const Box turned{{-80, -80, -20, 80, 80, 2}};
  Box got{};
  ASSERT_EQ(qvi_GetWPStockBoxEx(1, got.v, 1), 0);
  ExpectBox(got, raw, "raw");
  ASSERT_EQ(qvi_GetWPStockBoxEx(1, got.v, 0), 0);
  ExpectBox(got, turned, "turned");
}

// ---- The current work piece ------------------------------------------------------------------

bool gZURUp = false;
// The hooks read these variables at each call, so a test can change the situation midway without
// installing hooks again.
bool gListShown = false;
int32_t gWorkPieces = 2;
std::vector<int32_t> gSelected, gToldModule;
int gRepaints = 0;

// Registered through a cast to a general procedure type, so its signature must match the one the
// caller uses.
void ToldModule(int32_t wp) { gToldModule.push_back(wp); }

class CurrentWorkPiece : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPluginRegistries();
    ResetCurrentWPForTests();
    gZURUp = gListShown = false;
    gWorkPieces = 2;
    gSelected.clear();
    gToldModule.clear();
    gRepaints = 0;
    saved_ = GetCurrentWPHooks();
    CurrentWPHooks h;
    h.stationListVisible = [] { return gListShown; };
    h.selectStation = [](int32_t wp) { gSelected.push_back(wp); };
    h.workpieceCount = [] { return gWorkPieces; };
    h.refreshGeoWindow = [] { ++gRepaints; };
    SetCurrentWPHooks(h);
    wrapper_ = new CRTPModule(LoadModule(KV_TEST_DOCCONTROL));
    ASSERT_NE(wrapper_->Module(), nullptr) << LastModuleError();
    SetRTPModule(wrapper_);
    // The probe is a function of the loaded module that switches whether its dialog counts as up.
    setUp_ = ModuleEntry<void (*)(int)>(wrapper_->Module(), "ProbeSetZURUp");
    ASSERT_NE(setUp_, nullptr);
  }
  // The probe is looked up last in SetUp and may still be null if an earlier assertion failed,
  // since TearDown runs even then. The wrapper is unregistered before it is deleted, so that no
  // pointer to a deleted object stays registered.
  void TearDown() override {
    if (setUp_) setUp_(0);
    SetRTPModule(nullptr);
    delete wrapper_;
    SetCurrentWPHooks(saved_);
    ResetCurrentWPForTests();
    ResetPluginRegistries();
  }
  void DialogUp(bool up) { setUp_(up ? 1 : 0); }

  CurrentWPHooks saved_;
  CRTPModule* wrapper_ = nullptr;
  void (*setUp_)(int) = nullptr;
};

TEST_F(CurrentWorkPiece, TheNumberIsAnsweredOnlyWhileADialogHoldsItAndTheMachineHasTwo) {
  // Setting works with no dialog up; the number is remembered and only the answer depends on the
  // conditions below.
  ASSERT_EQ(qvi_SetCurrentWP(2), 0);
  // Either holder is enough, but neither helps when the machine has fewer than two work pieces.
  struct Case {
    bool dialogUp, listShown;
    int32_t workPieces, answer;
  } cases[] = {
      {true, false, 2, 2}, {false, true, 2, 2}, {true, true, 3, 2},
      {false, false, 2, -1}, {true, false, 1, -1}, {false, true, 1, -1}, {true, true, 0, -1},
  };
  for (const Case& c : cases) {
    DialogUp(c.dialogUp);
    gListShown = c.listShown;
    gWorkPieces = c.workPieces;
    // The variable is written in the refused cases as well, with -1, and a null pointer is allowed
    // because the return value carries the same number.
    int32_t out = 99;
    EXPECT_EQ(qvi_GetCurrentWP(&out), c.answer) << c.dialogUp << c.listShown << c.workPieces;
    EXPECT_EQ(out, c.answer);
    EXPECT_EQ(qvi_GetCurrentWP(nullptr), c.answer);
  }
}

// A new number goes to the station list, to the module's callback and to a repaint. Clearing to -1
// works only when neither holder is left, and then it repaints but selects and tells nothing.
TEST_F(CurrentWorkPiece, ANewNumberIsSelectedAndToldToTheModuleAndMinusOneWaitsForTheDialogs) {
  ASSERT_EQ(qv_AddNamedCallback("cbZURSetCurrentWP", reinterpret_cast<NamedCallbackProc>(&ToldModule)), 0);
  DialogUp(true);
  EXPECT_EQ(qvi_SetCurrentWP(2), 0);
  EXPECT_EQ(gSelected, std::vector<int32_t>{2});
  EXPECT_EQ(gToldModule, std::vector<int32_t>{2});
  EXPECT_EQ(gRepaints, 1);

  EXPECT_EQ(qvi_SetCurrentWP(2), 0);  // already current: nothing
  EXPECT_EQ(qvi_SetCurrentWP(-1), 0);  // the dialog is up: nothing
  // The list is shown before the dialog goes down, so the number has a holder throughout.
  gListShown = true;
  DialogUp(false);
  EXPECT_EQ(qvi_SetCurrentWP(-1), 0);  // the list is shown: nothing
  EXPECT_EQ(qvi_GetCurrentWP(nullptr), 2);
  EXPECT_EQ(gToldModule.size(), 1u);
  EXPECT_EQ(gRepaints, 1);

  gListShown = false;
  EXPECT_EQ(qvi_SetCurrentWP(-1), 0);  // both gone: none current, nobody told
  // Shown again only for the question: without a holder the answer would be -1 whether or not the
  // number had been cleared.
  gListShown = true;
  EXPECT_EQ(qvi_GetCurrentWP(nullptr), -1);
  EXPECT_EQ(gToldModule.size(), 1u);
  EXPECT_EQ(gSelected.size(), 1u);
  EXPECT_EQ(gRepaints, 2);

  ASSERT_EQ(qv_RemoveNamedCallback("cbZURSetCurrentWP"), 0);
  EXPECT_EQ(qvi_SetCurrentWP(1), 0);  // without the module's callback it is still set
  EXPECT_EQ(qvi_GetCurrentWP(nullptr), 1);
  EXPECT_EQ(gSelected, (std::vector<int32_t>{2, 1}));
  EXPECT_EQ(gToldModule.size(), 1u);
}

// ---- The machine manager's questions -----------------------------------------------------------

int32_t GuiUpdate(int32_t v) { return v * 10 + 1; }
uint8_t ChuckWidth(int32_t v) { return v == 7 ? 1 : 0; }
uint8_t GuideBushing(int32_t v) { return v > 0 ? 1 : 0; }

// Without callbacks the answers are 0 and no even for 7 and 1, which the callbacks would answer
// with yes.
TEST(MachineManagerQuestions, TheyAreTheRegisteredCallbacksAnswersOrNoWithoutThem) {
  ResetPluginRegistries();
  EXPECT_EQ(qvi_MM_GUI_Update(4), 0);
  EXPECT_FALSE(qvi_UsingFixtureChuckWidth(7));
  EXPECT_FALSE(qvi_UsingFixtureGuideBushing(1));
  ASSERT_EQ(qv_AddNamedCallback("cbMachineManagerGUIUpdate", reinterpret_cast<NamedCallbackProc>(&GuiUpdate)), 0);
  ASSERT_EQ(qv_AddNamedCallback("cbUsingFixtureChuckWidth", reinterpret_cast<NamedCallbackProc>(&ChuckWidth)), 0);
  ASSERT_EQ(qv_AddNamedCallback("cbUsingFixtureGuideBushing", reinterpret_cast<NamedCallbackProc>(&GuideBushing)), 0);
  // The value 0 gives 0 * 10 + 1 = 1, which tells a callback's answer from the 0 given when none
  // is registered; -2 gives -19, so the sign survives.
  struct Case {
    int32_t value, gui;
    bool chuck, bushing;
  } cases[] = {{4, 41, false, true}, {7, 71, true, true}, {-2, -19, false, false}, {0, 1, false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(qvi_MM_GUI_Update(c.value), c.gui) << c.value;
    EXPECT_EQ(qvi_UsingFixtureChuckWidth(c.value), c.chuck) << c.value;
    EXPECT_EQ(qvi_UsingFixtureGuideBushing(c.value), c.bushing) << c.value;
  }
  ResetPluginRegistries();
}

// ---- The machine list ----------------------------------------------------------------------------

int gMenuUpdates = 0;
void MenuUpdated() { ++gMenuUpdates; }

class MachineListUpdate : public mltest::MachineListTest {};

// Each rebuild makes its own choice of machine; flag 1 then looks up the previously current key
// and returns to it if it is still listed. Each rebuild also calls the menu callback once.
TEST_F(MachineListUpdate, KeepingTheFlagSelectsTheSameMachineAgainUnlessItsFileIsGone) {
  ResetPluginRegistries();
  gMenuUpdates = 0;
  ASSERT_EQ(qv_AddNamedCallback("cbZURUpdateMTKMenu", &MenuUpdated), 0);
  Write(machines_, "alpha.mtk", mltest::Mill("Alpha", "kv.a"));
  Write(machines_, "beta.mtk", mltest::Mill("Beta", "kv.b"));
  Write(machines_, "gamma.mtk", mltest::Mill("Gamma", "kv.c"));
  ASSERT_EQ(qvi_UpdateMTKList(0), 0);
  ASSERT_EQ(GetMachineListCount(), 3);
  EXPECT_EQ(gMenuUpdates, 1);
  auto currentKey = [] {
    std::string key;
    GetMachineListName(GetCurMachineIndex(), key);
    return key;
  };
  // The test doesn't assume which machine a rebuild picks; it reads it and takes a different one
  // as the machine to keep.
  const std::string first = currentKey();
  // A machine other than the one a rebuild selects.
  const char* other = first == "kv.b" ? "kv.c" : "kv.b";
  SetCurMachineIndex(FindMachineByKey(other));
  ASSERT_EQ(currentKey(), other);

  EXPECT_EQ(qvi_UpdateMTKList(1), 0);
  EXPECT_EQ(currentKey(), other) << "kept";
  EXPECT_EQ(qvi_UpdateMTKList(0), 0);
  EXPECT_EQ(currentKey(), first) << "not kept";
  EXPECT_EQ(gMenuUpdates, 3);

  SetCurMachineIndex(FindMachineByKey(other));
  // Only the file of the kept machine goes, so the rebuild's own choice is still among the two
  // that remain.
  fs::remove(machines_ + (std::string(other) == "kv.b" ? "beta.mtk" : "gamma.mtk"));
  EXPECT_EQ(qvi_UpdateMTKList(1), 0);
  EXPECT_EQ(GetMachineListCount(), 2);
  EXPECT_EQ(FindMachineByKey(other), -1);
  EXPECT_EQ(currentKey(), first) << "the rebuild's own choice stays";
  ResetPluginRegistries();
}

}  // namespace
