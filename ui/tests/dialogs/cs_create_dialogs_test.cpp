// The CS creation dialogs made from the program's own resources, headless, over a part with a
// tilted current CS on a machine whose work pieces are placed apart: enables and labels by mode,
// field kinds by plane, the refusals with their alerts, the arguments handed to the creation
// functions (recorded), the values kept as defaults and the preferences' bytes.
#include "ui/dialogs/cs_create_dialogs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "document/cs_prefs.h"
#include "document/cs_service_wiring.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "geometry/plane_geom.h"
#include "geometry/tests/cs_fixture.h"
#include "platform/dialogs.h"
#include "platform/os.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"
#include "toolkit/wind/cwind.h"

namespace {

using namespace cstest;

// Drives the CS creation dialogs and the preferences dialog by item number and checks what they
// pass on. Recording() supplies creation functions that append a Call to gCalls and make no CS.
// The fixture installs them, so a test opens a dialog, fills its items, hits item 1 and reads the
// result from gCalls. Points entered against the work-piece reference must arrive converted into
// the current CS, which WorkPieceToCurrent works out independently. The counters and gCalls are
// globals that outlive a test: SetUp clears them, and loops that hit item 1 repeatedly clear
// gCalls before each case.
struct Call {
  std::string kind;
  // One point for "origin" and "plane", two for "axis", three for "points".
  std::vector<TPt3d> points;
  // Filled by "plane" alone, as is the angle; the other kinds leave both at zero.
  TPt3d normal{};
  double angle = 0;
  // -1 marks an argument the recorded function does not have: "axis" sets the variant, "points"
  // sets the mode, and the other two kinds set neither.
  int32_t variant = -1, mode = -1;
  bool option = false, repeat = false;
  int32_t count = 0;
};
std::vector<Call> gCalls;
int gRefreshes = 0, gBar9 = 0;

// The braced lists fill Call by position, so moving or inserting a field in Call means changing
// every push_back here.
CSCreateCalls Recording() {
  CSCreateCalls c;
  c.atOrigin = [](const TPt3d& p, bool repeat, int32_t count) {
    gCalls.push_back({"origin", {p}, {}, 0, -1, -1, false, repeat, count});
  };
  // pts is only a pointer into the caller's array, so the elements are copied out; the record is
  // read after the call has returned.
  c.fromAxis = [](const TPt3d pts[2], int32_t variant, bool option, bool repeat, int32_t count) {
    gCalls.push_back({"axis", {pts[0], pts[1]}, {}, 0, variant, -1, option, repeat, count});
  };
  c.from3Points = [](int32_t mode, const TPt3d pts[3], bool option, bool repeat, int32_t count) {
    gCalls.push_back({"points", {pts[0], pts[1], pts[2]}, {}, 0, -1, mode, option, repeat, count});
  };
  c.fromPlane = [](const TPt3d& p, const TPt3d& n, double angle, bool repeat, int32_t count) {
    gCalls.push_back({"plane", {p}, n, angle, -1, -1, false, repeat, count});
  };
  c.refreshGeoWindow = [] { ++gRefreshes; };
  c.displayBarItem9On = [] { ++gBar9; };
  return c;
}

// Makes the dialogs from the real resource files and gives each test a tilted current CS, then
// puts the globals it changed back.
class CSCreateDialogs : public CSTest {
 protected:
  void SetUp() override {
    CSTest::SetUp();
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    ClearWindowTable();
    // Taken after the base class's SetUp and before the resource files are swapped in, so TearDown
    // returns to the state the base class made.
    saved_ = refnums;
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    // A failed ASSERT in SetUp keeps the test body from running, so a resource file that can't be
    // opened is reported by its path here and not as a null dialog later.
    ASSERT_GT(program_, 0) << KV_PROGRAM_FILE;
    language_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(language_, 0) << KV_LANGUAGE_FILE;
    refnums.appRefNum = program_;
    refnums.lumStrRefNum = language_;
    refnums.defaultRefNum = refnums.docRefNum;  // the dialogs keep their defaults in the part here
    savedHooks_ = GetToolkitHooks();
    // The other hooks stay as they were; only closing by number is replaced. Deleting a null
    // object does nothing, so a number without a window object is harmless.
    ToolkitHooks t = savedHooks_;
    t.closeWindowByNumber = [](int16_t n) { delete WindowObjectOf(n); };
    SetToolkitHooks(t);
    SetCSCreateCalls(Recording());
    gCalls.clear();
    gRefreshes = gBar9 = 0;
    // true means inches, the unit the tests run in unless they change it themselves.
    SetPartUnits(true);
    LoadCSList();
    // All three parts are non-zero, so the CS turned about this axis lies along none of the part's
    // axes. The label checks against list 530 depend on that.
    TPt3d axis{1, -2, 3};
    axis.normalize();
    // On work piece 2, whose placement is turned and moved: work-piece and CS coordinates differ.
    current_ = NewCSFromMatrix(Rot(axis, 35, {4, -3, 2}), 2, "Tilted");
    ASSERT_TRUE(SetCurCS(current_, true));
  }
  // The window objects go first, while the window table, the drawing layer and the hooks they were
  // made with are still in place. Windows a test never opened give a null object, and deleting
  // that does nothing.
  void TearDown() override {
    for (int16_t w : {kCSOriginWindow, kCSHAxisWindow, kCSSetWindow, kCSPrefsDlogWindow, kCSVAxisWindow})
      delete WindowObjectOf(w);
    ClearWindowTable();
    QDShutdown();
    SetToolkitHooks(savedHooks_);
    SetCSCreateCalls(DefaultCSCreateCalls());
    SetPartUnits(true);
    const int16_t doc = refnums.docRefNum;
    // The saved string file comes back only if the fixture's own is still set; a value put there
    // in the meantime is kept. docRefNum is likewise carried over as it stands now, because
    // assigning saved_ would overwrite both.
    const int16_t lang = refnums.lumStrRefNum == language_ ? saved_.lumStrRefNum : refnums.lumStrRefNum;
    refnums = saved_;
    refnums.docRefNum = doc;
    refnums.lumStrRefNum = lang;
    CSTest::TearDown();
  }
  // Calls the dialog's handler directly with a zeroed event, so the hit arrives even for a
  // disabled item.
  static void Hit(CDlog& d, int16_t item) {
    EventRecord e{};
    d.ItemHit(item, e);
  }
  // The buffer starts zeroed, so an item that yields no text reads as an empty string.
  static std::string Text(int16_t w, int16_t item) {
    char t[256] = {};
    TKGetItemText(w, item, t);
    return t;
  }
  // Sets the value without a hit, so the dialog's handler does not run for it.
  static void Type(int16_t w, int16_t item, double v) { SetItemReal(w, item, v); }
  static std::string Str(int16_t list, int16_t index) {
    char t[256] = {};
    getlocalresstr(t, list, index);
    return t;
  }
  // The log keeps growing until it is cleared, so a test that compares the whole list must call
  // OSKClearMessageBoxLog before the step it checks.
  static std::vector<std::string> Alerts() {
    std::vector<std::string> out;
    for (const OSKMessageBoxRecord& r : OSKMessageBoxLog()) out.push_back(r.text);
    return out;
  }
  // Where a point given in the work piece's XY CS lies in the current CS, by plain 4x4 arithmetic.
  TPt3d WorkPieceToCurrent(const TPt3d& p) const {
    const MachineCSRec* wp = GetMachineCSRec(WPStdCS(2, kStdXY));
    EXPECT_NE(wp, nullptr);
    // The work piece's matrix takes the point into the part, and the inverse of the current CS's
    // matrix takes it from there into the current CS.
    const M4 m = Mul(Inverse(ToM4(*GetCSMatrix(current_))), ToM4(wp->csToPart));
    const auto r = Apply(m, {p.x, p.y, p.z});
    return {r[0], r[1], r[2]};
  }
  // A direction must not pick up the offset between the two origins, so the image of the origin is
  // subtracted and only the turning is left.
  TPt3d WorkPieceVecToCurrent(const TPt3d& v) const {
    return WorkPieceToCurrent(v) - WorkPieceToCurrent({0, 0, 0});
  }
  template <typename T>
  static T* Open(int16_t w) {
    // Null when the window has no dialog and also when its dialog is of another class, so one null
    // check in the test covers both.
    return dynamic_cast<T*>(DialogObjectOf(w));
  }

  RefNums saved_;
  int16_t program_ = 0, language_ = 0;
  ToolkitHooks savedHooks_;
  // The CS made in SetUp. WorkPieceToCurrent uses this number and does not ask for the current CS
  // again, so it fits only tests that leave that CS current.
  int16_t current_ = 0;
};

// Other tests compare alerts and labels with Str(), which could agree even if both sides came out
// empty. Pinning the words here rules that out for these entries.
TEST_F(CSCreateDialogs, TheAlertAndLabelTextsExist) {
  EXPECT_EQ(Str(911, 51), "The two points are too close together to give a direction.");
  EXPECT_EQ(Str(14, 20), "Two of the three points are the same point.");
  EXPECT_EQ(Str(14, 21), "The three points lie on one line.");
  EXPECT_EQ(Str(0, 16), "WP X");
}

// Item 13 is the repeat box and governs the count in 14 and item 16. Items 2 and 3 choose the
// reference, and the axis labels follow that choice.
TEST_F(CSCreateDialogs, OriginEnablesLabelsAndFieldKinds) {
  OpenCSOriginDialog(false);
  CCSOrigin* d = Open<CCSOrigin>(kCSOriginWindow);
  ASSERT_NE(d, nullptr) << "DLOG 222";
  const int16_t w = kCSOriginWindow;
  for (int16_t item : {4, 7, 10, 14}) EXPECT_EQ(TKGetItemKind(w, item), kTKNumericEditText) << item;
  EXPECT_EQ(TKGetItemKind(w, 2), kTKRadio);
  EXPECT_EQ(TKGetItemKind(w, 13), kTKCheck);
  // Built-in values: the work-piece reference, the origin, a count of 1.
  EXPECT_EQ(TKGetItemValue(w, 2), 1);
  EXPECT_EQ(TKGetItemValue(w, 3), 0);
  EXPECT_EQ(Text(w, 4), "0");
  EXPECT_EQ(Text(w, 14), "1");
  EXPECT_FALSE(TKIsItemEnabled(w, 14));
  EXPECT_FALSE(TKIsItemEnabled(w, 16));
  EXPECT_EQ(Text(w, 6), "WP X");
  EXPECT_EQ(Text(w, 12), "WP Z");
  Hit(*d, 13);
  EXPECT_TRUE(TKIsItemEnabled(w, 14));
  EXPECT_TRUE(TKIsItemEnabled(w, 16));
  Hit(*d, 13);
  EXPECT_FALSE(TKIsItemEnabled(w, 14));
  // The current CS's own labels: a CS along none of the part's axes takes the fallback letters.
  Hit(*d, 3);
  EXPECT_EQ(TKGetItemValue(w, 2), 0);
  // Labels 6, 9 and 12 take entries 8, 9 and 10 of list 530, for X, Y and Z.
  EXPECT_EQ(Text(w, 6), Str(530, 8));
  EXPECT_EQ(Text(w, 9), Str(530, 9));
  EXPECT_EQ(Text(w, 12), Str(530, 10));
}

TEST_F(CSCreateDialogs, OriginHandsThePointAndTheCount) {
  struct Case {
    bool workPiece, repeat;
    double count;
    // The typed count matters only with the repeat box on: 5 typed with the box off must arrive as
    // 1, and with it on as 5.
    int32_t wantCount;
  } cases[] = {{false, false, 5, 1}, {false, true, 5, 5}, {true, false, 3, 1}, {true, true, 2, 2}};
  // One dialog serves all four cases, since hitting item 1 leaves it open. Each case therefore
  // starts from the state the one before left.
  OpenCSOriginDialog(false);
  CCSOrigin* d = Open<CCSOrigin>(kCSOriginWindow);
  ASSERT_NE(d, nullptr);
  const int16_t w = kCSOriginWindow;
  const TPt3d typed{1.25, -2.5, 0.75};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.workPiece << " " << c.repeat);
    gCalls.clear();
    Hit(*d, c.workPiece ? 2 : 3);
    // A hit toggles the box, so it is sent only when the state differs from the one wanted. The
    // box opens off and is hit in the second, third and fourth cases.
    if ((TKGetItemValue(w, 13) != 0) != c.repeat) Hit(*d, 13);
    Type(w, 4, typed.x);
    Type(w, 7, typed.y);
    Type(w, 10, typed.z);
    Type(w, 14, c.count);
    Hit(*d, 1);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].kind, "origin");
    EXPECT_EQ(gCalls[0].repeat, c.repeat);
    EXPECT_EQ(gCalls[0].count, c.wantCount);
    ExpectNear(gCalls[0].points[0], c.workPiece ? WorkPieceToCurrent(typed) : typed);
  }
  // One refresh for each of the four creations.
  EXPECT_EQ(gRefreshes, 4);
}

TEST_F(CSCreateDialogs, AxisEnablesFollowTheModeAndTheRepeatBox) {
  for (int16_t variant : {0, 1}) {
    SCOPED_TRACE(variant);
    OpenCSAxisDialog(variant, false, false);
    const int16_t w = variant == 1 ? kCSVAxisWindow : kCSHAxisWindow;
    CCSAxis* d = Open<CCSAxis>(w);
    ASSERT_NE(d, nullptr) << "DLOG " << (variant ? 226 : 223);
    EXPECT_EQ(d->Variant(), variant);
    EXPECT_EQ(TKGetItemValue(w, 2), 1) << "angle mode is the built-in choice";
    const std::vector<int16_t> twoPoint = {6, 8, 9, 11, 12, 13, 15, 16, 18, 19, 20};
    struct Step {
      int16_t hit;  // 0: as opened
      bool angle, repeat;
    } steps[] = {{0, true, false}, {21, true, true}, {3, false, true}, {2, true, true}, {21, true, false}};
    // The steps build on one another. Going to two-point mode with item 3 disables 22 and 24
    // although the repeat box is on; going back with item 2 enables them again without another hit
    // on 21, so the box kept its state.
    for (const Step& s : steps) {
      SCOPED_TRACE(s.hit);
      if (s.hit) Hit(*d, s.hit);
      EXPECT_EQ(TKIsItemEnabled(w, 4), s.angle);
      EXPECT_EQ(TKIsItemEnabled(w, 21), s.angle);
      // These items belong to two-point mode and must change as a group, the opposite way to the
      // angle in 4 and the repeat box in 21.
      for (int16_t item : twoPoint) EXPECT_EQ(TKIsItemEnabled(w, item), !s.angle) << item;
      EXPECT_EQ(TKIsItemEnabled(w, 22), s.angle && s.repeat);
      EXPECT_EQ(TKIsItemEnabled(w, 24), s.angle && s.repeat);
    }
    // The second point's built-in value.
    EXPECT_EQ(Text(w, 13), "1");
    EXPECT_EQ(Text(w, 16), "1");
  }
}

TEST_F(CSCreateDialogs, AxisByAngleGivesTheDirectionOfItsVariant) {
  for (int16_t variant : {0, 1}) {
    SCOPED_TRACE(variant);
    gCalls.clear();
    // Opened with both flags on, to show that angle mode passes on the repeat but drops the
    // through box.
    OpenCSAxisDialog(variant, true, true);
    const int16_t w = variant == 1 ? kCSVAxisWindow : kCSHAxisWindow;
    CCSAxis* d = Open<CCSAxis>(w);
    ASSERT_NE(d, nullptr);
    Type(w, 4, 30);
    Type(w, 22, 4);
    Hit(*d, 1);
    ASSERT_EQ(gCalls.size(), 1u);
    const double a = 30 * PI / 180;
    ExpectNear(gCalls[0].points[0], {0, 0, 0});
    // For 30 degrees variant 0 gives (0.866, 0.5, 0), measured from X. Variant 1 gives (-0.5,
    // 0.866, 0), the same angle measured from Y. The first point stays at the origin.
    ExpectNear(gCalls[0].points[1], variant ? TPt3d{-std::sin(a), std::cos(a), 0} : TPt3d{std::cos(a), std::sin(a), 0});
    EXPECT_EQ(gCalls[0].variant, variant);
    EXPECT_FALSE(gCalls[0].option) << "the through box belongs to two-point mode";
    EXPECT_TRUE(gCalls[0].repeat);
    EXPECT_EQ(gCalls[0].count, 4);
  }
}

// The cases close in on the limit from both sides. In inches a gap of about 0.000057 is refused
// and 0.0001 accepted; in the other unit about 0.00156 is refused and 0.002 accepted, so one fixed
// limit for both units would fail.
TEST_F(CSCreateDialogs, TwoPointAxisRefusesPointsCloserThanTheUnitTolerance) {
  struct Case {
    bool inches;
    double dx, dy;
    bool refused;
  } cases[] = {
      {true, 0.00004, 0.00004, true},  {true, 0.00004, 0.0001, false}, {true, 0.0001, 0, false},
      {false, 0.001, 0.0012, true},    {false, 0.002, 0, false},       {false, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.inches << " " << c.dx << " " << c.dy);
    // The units are set before the dialog is opened, so it is made in the units of its case.
    SetPartUnits(c.inches);
    ResetRealPrecision();
    OSKClearMessageBoxLog();
    gCalls.clear();
    OpenCSAxisDialog(0, false, true);
    CCSAxis* d = Open<CCSAxis>(kCSHAxisWindow);
    ASSERT_NE(d, nullptr);
    // The through box in item 20 is disabled in angle mode, so two-point mode has to be chosen
    // first.
    Hit(*d, 3);
    Hit(*d, 20);  // through the points
    // The gaps start at the fifth decimal. Written with four places, 1.00004 would read back as 1
    // and the gap would vanish before the dialog measured it.
    SetItemRealPlaces(kCSHAxisWindow, 6, 1, 6);
    SetItemRealPlaces(kCSHAxisWindow, 9, 2, 6);
    SetItemRealPlaces(kCSHAxisWindow, 13, 1 + c.dx, 6);
    SetItemRealPlaces(kCSHAxisWindow, 16, 2 + c.dy, 6);
    Hit(*d, 1);
    if (c.refused) {
      EXPECT_TRUE(gCalls.empty());
      // Comparing the whole list checks both the wording and that the refusal raises exactly one
      // alert.
      EXPECT_EQ(Alerts(), std::vector<std::string>{Str(911, 51)});
    } else {
      ASSERT_EQ(gCalls.size(), 1u);
      EXPECT_TRUE(Alerts().empty());
      ExpectNear(gCalls[0].points[0], {1, 2, 0}, 1e-6);
      ExpectNear(gCalls[0].points[1], {1 + c.dx, 2 + c.dy, 0}, 1e-6);
      EXPECT_TRUE(gCalls[0].option);
      EXPECT_FALSE(gCalls[0].repeat) << "two-point mode makes one CS";
      EXPECT_EQ(gCalls[0].count, 1);
    }
    // Puts the through box back, so that whatever the closing dialog keeps as defaults, the next
    // case's hit on item 20 turns it on and not off.
    Hit(*d, 20);
    // An open dialog would only be brought forward by the next case's open call, so it has to go
    // for a new one to be made.
    delete d;
  }
}

// Coinciding points are reported as entry 20 even when the third lies elsewhere, and points on a
// line as 21. The fourth case is only 0.00001 off the line and still refused, so the line check
// has a tolerance too.
TEST_F(CSCreateDialogs, ThreePointsRefuseCoincidingAndCollinearPoints) {
  struct Case {
    const char* name;
    TPt3d p[3];
    int16_t alert;  // of list 14; 0 accepted
  } cases[] = {
      {"first two coincide, third off their line", {{1, 1, 1}, {1.00004, 1, 1}, {5, 7, 2}}, 20},
      {"first and last coincide", {{0, 0, 0}, {3, 1, 0}, {0, 0.00003, 0}}, 20},
      {"on one line", {{0, 0, 0}, {1, 1, 1}, {3, 3, 3}}, 21},
      {"nearly on one line", {{0, 0, 0}, {1, 0, 0}, {2, 0.00001, 0}}, 21},
      {"a plane", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0.5}}, 0},
  };
  OpenCSSetDialog(true, false);
  CCSSet* d = Open<CCSSet>(kCSSetWindow);
  ASSERT_NE(d, nullptr) << "DLOG 224";
  const int16_t w = kCSSetWindow;
  Hit(*d, 59);  // the current CS: the points go as typed
  // One row per point, with its x, y and z items in that order.
  const int16_t fields[3][3] = {{2, 5, 8}, {12, 15, 18}, {22, 25, 28}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OSKClearMessageBoxLog();
    gCalls.clear();
    for (int i = 0; i < 3; ++i) {
      SetItemRealPlaces(w, fields[i][0], c.p[i].x, 6);
      SetItemRealPlaces(w, fields[i][1], c.p[i].y, 6);
      SetItemRealPlaces(w, fields[i][2], c.p[i].z, 6);
    }
    Hit(*d, 1);
    if (c.alert) {
      EXPECT_TRUE(gCalls.empty());
      EXPECT_EQ(Alerts(), std::vector<std::string>{Str(14, c.alert)});
      // A refusal leaves the dialog open, and the next case overwrites all nine fields.
      continue;
    }
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].mode, 3);
    EXPECT_TRUE(gCalls[0].option) << "item 32";
    EXPECT_FALSE(gCalls[0].repeat);
    EXPECT_EQ(gCalls[0].count, 1);
    for (int i = 0; i < 3; ++i) ExpectNear(gCalls[0].points[size_t(i)], c.p[i], 1e-6);
  }
  // The work-piece reference converts all three.
  gCalls.clear();
  Hit(*d, 58);
  Hit(*d, 1);
  ASSERT_EQ(gCalls.size(), 1u);
  // The fields still hold what the loop typed last, so the row used here must remain the final one
  // in the table.
  const Case& last = cases[4];
  for (int i = 0; i < 3; ++i) ExpectNear(gCalls[0].points[size_t(i)], WorkPieceToCurrent(last.p[i]), 1e-6);
}

// Items 35 to 37 choose planes of the work piece and 38 to 40 those of the current CS, normal to
// X, Y and Z in turn. Fields 41 and 44 take the two in-plane coordinates.
TEST_F(CSCreateDialogs, PlaneChoiceSetsLabelsFieldKindsAndTheRotation) {
  struct Case {
    int16_t plane;
    int32_t first, second;  // the in-plane axes
    TPt3d normal;
    // The field that holds Y gets the radius/diameter kind: 41 for a plane normal to X, 44 for one
    // normal to Z. A plane normal to Y has no such field.
    int32_t kind41, kind44;
  } cases[] = {
      {35, 1, 2, {1, 0, 0}, kTKRadDiaNumericEditText, kTKNumericEditText},
      {36, 0, 2, {0, 1, 0}, kTKNumericEditText, kTKNumericEditText},
      {37, 0, 1, {0, 0, 1}, kTKNumericEditText, kTKRadDiaNumericEditText},
      {38, 1, 2, {1, 0, 0}, kTKRadDiaNumericEditText, kTKNumericEditText},
      {39, 0, 2, {0, 1, 0}, kTKNumericEditText, kTKNumericEditText},
      {40, 0, 1, {0, 0, 1}, kTKNumericEditText, kTKRadDiaNumericEditText},
  };
  OpenCSSetDialog(false, false);
  CCSSet* d = Open<CCSSet>(kCSSetWindow);
  ASSERT_NE(d, nullptr);
  const int16_t w = kCSSetWindow;
  Hit(*d, 34);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plane);
    gCalls.clear();
    gBar9 = 0;
    Hit(*d, c.plane);
    EXPECT_EQ(TKGetItemKind(w, 41), c.kind41);
    EXPECT_EQ(TKGetItemKind(w, 44), c.kind44);
    const bool wp = c.plane <= 37;
    if (wp) {
      // Entries 16 to 18 of list 0 are the work piece's X, Y and Z, so the axis index is simply
      // added; list 530 works the same way from entry 8.
      EXPECT_EQ(Text(w, 43), Str(0, int16_t(16 + c.first)));
      EXPECT_EQ(Text(w, 46), Str(0, int16_t(16 + c.second)));
    } else {
      EXPECT_EQ(Text(w, 43), Str(530, int16_t(8 + c.first)));
      EXPECT_EQ(Text(w, 46), Str(530, int16_t(8 + c.second)));
    }
    Type(w, 41, 2);
    Type(w, 44, 3);
    Type(w, 51, 15);
    // The built-in choice is 49, the negative sign, so the positive one has to be picked for 15 to
    // arrive as 15.
    Hit(*d, 50);  // positive
    Hit(*d, 1);
    ASSERT_EQ(gCalls.size(), 1u);
    // The coordinate along the normal stays 0. For the plane normal to Y, typing 2 and 3 stands
    // for the point (2, 0, 3).
    double p[3] = {0, 0, 0};
    p[c.first] = 2;
    p[c.second] = 3;
    const TPt3d point{p[0], p[1], p[2]};
    ExpectNear(gCalls[0].points[0], wp ? WorkPieceToCurrent(point) : point);
    // The normal is converted as a direction, without the offset that the point gets.
    ExpectNear(gCalls[0].normal, wp ? WorkPieceVecToCurrent(c.normal) : c.normal);
    EXPECT_DOUBLE_EQ(gCalls[0].angle, 15);
    EXPECT_FALSE(gCalls[0].repeat);
    EXPECT_EQ(gCalls[0].count, 1);
    EXPECT_EQ(gBar9, 1);
  }
  // Negative sign and the repeat count.
  gCalls.clear();
  // The plane and the typed 15 remain from the last case; only the sign and the repeat box change
  // here.
  Hit(*d, 49);
  Hit(*d, 54);
  EXPECT_TRUE(TKIsItemEnabled(w, 55));
  Type(w, 55, 6);
  Hit(*d, 1);
  ASSERT_EQ(gCalls.size(), 1u);
  EXPECT_DOUBLE_EQ(gCalls[0].angle, -15);
  EXPECT_TRUE(gCalls[0].repeat);
  EXPECT_EQ(gCalls[0].count, 6);
}

TEST_F(CSCreateDialogs, SetEnablesByMode) {
  OpenCSSetDialog(false, true);
  CCSSet* d = Open<CCSSet>(kCSSetWindow);
  ASSERT_NE(d, nullptr);
  const int16_t w = kCSSetWindow;
  const std::vector<int16_t> threePoint = {58, 59, 2, 5, 8, 12, 15, 18, 22, 25, 28, 31, 32};
  const std::vector<int16_t> plane = {35, 36, 37, 38, 39, 40, 41, 43, 44, 46, 49, 50, 51, 53, 54};
  // Three-point mode comes up twice, so the return from plane mode is checked as well as the way
  // into it.
  for (bool three : {true, false, true}) {
    SCOPED_TRACE(three);
    Hit(*d, three ? 33 : 34);
    for (int16_t item : threePoint) EXPECT_EQ(TKIsItemEnabled(w, item), three) << item;
    for (int16_t item : plane) EXPECT_EQ(TKIsItemEnabled(w, item), !three) << item;
    // The count in 55 needs both plane mode and the repeat box, which the second flag of the open
    // call turned on.
    EXPECT_EQ(TKIsItemEnabled(w, 55), !three) << "repeat opened on";
  }
  Hit(*d, 34);
  Hit(*d, 54);
  EXPECT_FALSE(TKIsItemEnabled(w, 55));
  EXPECT_FALSE(TKIsItemEnabled(w, 57));
}

TEST_F(CSCreateDialogs, APickedPointFillsTheInPlaneFields) {
  OpenCSSetDialog(false, false);
  CCSSet* d = Open<CCSSet>(kCSSetWindow);
  ASSERT_NE(d, nullptr);
  const int16_t w = kCSSetWindow;
  Hit(*d, 34);
  Hit(*d, 39);  // the plane normal to Y: X and Z
  // Item 0 names no field, so both are filled: 41 takes X = 4, 44 takes Z = 6, and Y = 5 is
  // dropped because it runs along the normal.
  d->TakePickedPoint({4, 5, 6}, 0);
  EXPECT_DOUBLE_EQ(GetItemReal(w, 41), 4);
  EXPECT_DOUBLE_EQ(GetItemReal(w, 44), 6);
  // Naming item 44 fills that field alone, with Z = 9; 41 keeps its 4.
  d->TakePickedPoint({7, 8, 9}, 44);
  EXPECT_DOUBLE_EQ(GetItemReal(w, 41), 4);
  EXPECT_DOUBLE_EQ(GetItemReal(w, 44), 9);
}

// Values are kept when the dialog object is deleted; item 1 is not hit in this test.
TEST_F(CSCreateDialogs, ValuesComeBackAsDefaults) {
  OpenCSSetDialog(false, false);
  CCSSet* d = Open<CCSSet>(kCSSetWindow);
  ASSERT_NE(d, nullptr);
  const int16_t w = kCSSetWindow;
  // Built-in values while nothing is stored.
  EXPECT_EQ(Text(w, 12), "1");
  EXPECT_EQ(Text(w, 28), "2");
  EXPECT_EQ(TKGetItemValue(w, 33), 1);
  EXPECT_EQ(TKGetItemValue(w, 35), 1);
  EXPECT_EQ(TKGetItemValue(w, 49), 1);
  EXPECT_EQ(TKGetItemValue(w, 58), 1);
  Hit(*d, 34);
  Hit(*d, 40);
  Hit(*d, 50);
  Type(w, 51, 22.5);
  // Item 15 belongs to three-point mode and is disabled while plane mode is on, yet its value must
  // be kept too.
  Type(w, 15, 7.25);
  delete d;
  OpenCSSetDialog(false, false);
  ASSERT_NE(Open<CCSSet>(kCSSetWindow), nullptr);
  EXPECT_EQ(TKGetItemValue(w, 34), 1);
  EXPECT_EQ(TKGetItemValue(w, 40), 1);
  EXPECT_EQ(TKGetItemValue(w, 35), 0);
  EXPECT_EQ(TKGetItemValue(w, 50), 1);
  EXPECT_EQ(Text(w, 51), "22.5");
  EXPECT_EQ(Text(w, 15), "7.25");

  OpenCSOriginDialog(false);
  CCSOrigin* o = Open<CCSOrigin>(kCSOriginWindow);
  ASSERT_NE(o, nullptr);
  Hit(*o, 3);
  Type(kCSOriginWindow, 7, -3.5);
  delete o;
  OpenCSOriginDialog(false);
  ASSERT_NE(Open<CCSOrigin>(kCSOriginWindow), nullptr);
  EXPECT_EQ(TKGetItemValue(kCSOriginWindow, 3), 1);
  EXPECT_EQ(Text(kCSOriginWindow, 7), "-3.5");
}

TEST_F(CSCreateDialogs, AnOpenDialogIsBroughtForwardNotMadeAgain) {
  OpenCSOriginDialog(false);
  CCSOrigin* first = Open<CCSOrigin>(kCSOriginWindow);
  ASSERT_NE(first, nullptr);
  // Puts another window in front; otherwise the final check would hold even if the second open
  // call did nothing.
  OpenCSAxisDialog(0, false, false);
  ASSERT_NE(FrontWindow(), GetWindowOfNumber(kCSOriginWindow));
  // Asks for the repeat box on, unlike the first call, so a dialog that was remade or reset would
  // show in item 13.
  OpenCSOriginDialog(true);
  EXPECT_EQ(Open<CCSOrigin>(kCSOriginWindow), first);
  EXPECT_EQ(TKGetItemValue(kCSOriginWindow, 13), 0) << "the open dialog keeps its state";
  EXPECT_EQ(FrontWindow(), GetWindowOfNumber(kCSOriginWindow));
}

TEST_F(CSCreateDialogs, NothingIsMadeWhileTheCurrentCSMayNotBeModified) {
  // CS 1 lies on the machine's required XY orientation of work piece 1.
  machine.required[0] = {RequiredCSDef{}};
  // The list is loaded again so that it takes in the required orientation just given to the
  // machine.
  LoadCSList();
  const int16_t mine = NewCSFromMatrix(Rot({0, 0, 1}, 20, {1, 2, 3}), 1, "Mine");
  ASSERT_TRUE(SetCurCS(1, false));
  ASSERT_FALSE(CanModifyCS(1));
  OpenCSOriginDialog(false);
  OpenCSAxisDialog(1, false, false);
  OpenCSSetDialog(false, false);
  for (int16_t w : {kCSOriginWindow, kCSVAxisWindow, kCSSetWindow}) {
    CDlog* d = DialogObjectOf(w);
    ASSERT_NE(d, nullptr) << w;
    EXPECT_FALSE(TKIsItemEnabled(w, 1)) << w;
    // The hit goes straight to the handler although item 1 is disabled, so the dialog itself has
    // to decline it.
    Hit(*d, 1);
  }
  EXPECT_TRUE(gCalls.empty());
  EXPECT_EQ(gRefreshes, 0);
  // The palette's refresh enables them again once the CS may be changed.
  ASSERT_TRUE(SetCurCS(mine, false));
  CSOriginEnable(true);
  CSAxisEnable(true);
  CSSetEnable(true);
  for (int16_t w : {kCSOriginWindow, kCSVAxisWindow, kCSSetWindow}) EXPECT_TRUE(TKIsItemEnabled(w, 1)) << w;
  Hit(*DialogObjectOf(kCSOriginWindow), 1);
  // No call had been recorded before this hit, so a single entry shows that the enabled item works
  // again.
  EXPECT_EQ(gCalls.size(), 1u);
}

// Items 1, 3 and 7 drive the first, third and fifth byte.
TEST_F(CSCreateDialogs, PreferenceChecksAreTheFiveBytesAndLoadBack) {
  InstallDocumentCSHooks();
  uint8_t none[5] = {};
  SetCSPrefsRecord(none);
  OpenCSPrefsDialog();
  CDlog* d = DialogObjectOf(kCSPrefsDlogWindow);
  ASSERT_NE(d, nullptr) << "DLOG 225";
  for (int16_t item : {1, 2, 3, 4, 7}) EXPECT_EQ(TKGetItemKind(kCSPrefsDlogWindow, item), kTKCheck);
  // The steps add up: 3 sets the third byte, 7 the fifth, 1 the first, and the second hit on 3
  // clears the third again. Item 5 is none of the checks and must change nothing.
  struct Step {
    int16_t item;
    uint8_t want[5];
  } steps[] = {{3, {0, 0, 1, 0, 0}}, {7, {0, 0, 1, 0, 1}}, {1, {1, 0, 1, 0, 1}}, {3, {1, 0, 0, 0, 1}}, {5, {1, 0, 0, 0, 1}}};
  for (const Step& s : steps) {
    Hit(*d, s.item);
    uint8_t got[5];
    GetCSPrefs(got);
    EXPECT_EQ(std::vector<uint8_t>(got, got + 5), std::vector<uint8_t>(s.want, s.want + 5)) << s.item;
  }
  // Closing the dialog is what stores the defaults that the reload below depends on.
  delete d;
  // The record is lost; the defaults of window 160 bring it back, in a part of other units too.
  SetCSPrefsRecord(none);
  SetPartUnits(false);
  LoadCSPrefs();
  uint8_t got[5];
  GetCSPrefs(got);
  EXPECT_EQ(std::vector<uint8_t>(got, got + 5), (std::vector<uint8_t>{1, 0, 0, 0, 1}));
  OpenCSPrefsDialog();
  EXPECT_EQ(TKGetItemValue(kCSPrefsDlogWindow, 1), 1);
  EXPECT_EQ(TKGetItemValue(kCSPrefsDlogWindow, 7), 1);
  EXPECT_EQ(TKGetItemValue(kCSPrefsDlogWindow, 3), 0);
  // Empties the hooks installed at the start, so the document's functions do not stay connected
  // for later tests.
  SetCSServiceHooks(CSServiceHooks{});
}

}  // namespace
