// The CS tools palette made from the program's own dialog, texts and menus, headless, over a part
// with two coordinate systems (the first required by the machine, so locked) and a selection of a
// point, a line or three points: the palette's set-up and image, each command's change of the
// current CS against the frame expected by plain 4x4 arithmetic, the fallbacks to the dialogs,
// the context menu's texts and answers, and the CS palette's commands.
#include "plugins/host/cs_tools_palette.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "display/geowindow/display_options.h"
#include "display/tests/support/image_compare.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/machine_cs.h"
#include "geometry/select_list.h"
#include "geometry/tests/cs_fixture.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/callback_lists.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/icon_buttons.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"
#include "toolkit/wind/cwind.h"
#include "ui/dialogs/context_menu.h"
#include "ui/dialogs/cs_create_dialogs.h"
#include "ui/framework/shell_updates.h"

namespace {

using namespace cstest;

struct DialogCall {
  std::string which;
  int16_t variant = -1;
  bool a = false, b = false;
  bool operator==(const DialogCall&) const = default;
};
std::vector<DialogCall> gDialogCalls;
int gRepaints = 0;
uint8_t gPrefsByte = 0;
std::vector<bool> gRunCS;

CSToolsDialogs Recording() {
  CSToolsDialogs d;
  d.origin = [](bool b) { gDialogCalls.push_back({"origin", -1, false, b}); };
  d.axis = [](int16_t v, bool a, bool b) { gDialogCalls.push_back({"axis", v, a, b}); };
  d.set = [](bool a, bool b) { gDialogCalls.push_back({"set", -1, a, b}); };
  d.prefs = [] { gDialogCalls.push_back({"prefs"}); };
  d.refreshGeoWindow = [] { ++gRepaints; };
  return d;
}

// The actions palette's item 10 in global coordinates, as the shell gives it.
constexpr Rect kActionsItem10{230, 605, 250, 625};

// The axes (columns) and the origin of a CS in part coordinates, read from its stored matrix.
struct Frame {
  TPt3d x, y, z, o;
};
Frame FrameOf(int16_t cs) {
  const M4 m = ToM4(*GetCSMatrix(cs));
  auto col = [&m](int j) { return TPt3d{m[0][size_t(j)], m[1][size_t(j)], m[2][size_t(j)]}; };
  return {col(0), col(1), col(2), col(3)};
}
TPt3d Neg(const TPt3d& v) { return {-v.x, -v.y, -v.z}; }

void ExpectNear(const TPt3d& got, const TPt3d& want, const char* what, double tol = 1e-9) {
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
  EXPECT_NEAR(got.z, want.z, tol) << what;
}
TPt3d Unit(TPt3d v) {
  const double l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return {v.x / l, v.y / l, v.z / l};
}
TPt3d CrossOf(const TPt3d& a, const TPt3d& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double DotOf(const TPt3d& a, const TPt3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

class CSToolsPalette : public CSTest {
 protected:
  void SetUp() override {
    CSTest::SetUp();
    ASSERT_TRUE(LoadWorkgroupTable());
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    ClearWindowTable();
    saved_ = refnums;
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0) << KV_PROGRAM_FILE;
    language_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(language_, 0) << KV_LANGUAGE_FILE;
    refnums.appRefNum = program_;
    refnums.lumStrRefNum = language_;
    refnums.defaultRefNum = refnums.docRefNum;
    savedHooks_ = GetToolkitHooks();
    ToolkitHooks t = savedHooks_;
    t.closeWindowByNumber = [](int16_t n) {
      if (WindowObjectOf(n))
        delete WindowObjectOf(n);
      else
        TKCloseDialog(n);
    };
    SetToolkitHooks(t);
    gDialogCalls.clear();
    gRepaints = 0;
    gPrefsByte = 0;
    gRunCS.clear();
    SetCSToolsDialogs(Recording());
    CSToolsShellHooks shell;
    shell.itemGlobalRect = [](int16_t window, int16_t item, Rect* out) {
      if (window != kCSToolsActionsWindow || item != kCSToolsActionsItem) return false;
      *out = kActionsItem10;
      return true;
    };
    shell.runCSCommand = [](bool flag) { gRunCS.push_back(flag); };
    SetCSToolsShellHooks(shell);
    ModifierKeyHooks mods;
    mods.dlogPrefsByte = [](int32_t offset) { return offset == 0 ? gPrefsByte : uint8_t(0); };
    SetModifierKeyHooks(mods);
    SetDisplayBarItem(9, 0);
    // CS 1 lies on the machine's required XY orientation of work piece 1: it may not change.
    machine.required[0] = {RequiredCSDef{}};
    LoadCSList();
    ASSERT_FALSE(CanModifyCS(1));
    TPt3d axis{1, -2, 3};
    axis.normalize();
    mine_ = NewCSFromMatrix(Rot(axis, 35, {4, -3, 2}), 1, "Mine");
    ASSERT_GT(mine_, 1);
    ASSERT_TRUE(SetCurCS(mine_, false));
    ASSERT_TRUE(CanModifyCS(mine_));
  }
  void TearDown() override {
    GetGeoSelectList().Clear(false);
    for (int16_t w : {kCSOriginWindow, kCSHAxisWindow, kCSSetWindow, kCSPrefsDlogWindow, kCSVAxisWindow})
      delete WindowObjectOf(w);
    if (GetWindowOfNumber(kCSToolsWindow)) TKCloseDialog(kCSToolsWindow);
    ClearWindowTable();
    QDShutdown();
    SetToolkitHooks(savedHooks_);
    SetCSToolsDialogs(DefaultCSToolsDialogs());
    SetCSToolsShellHooks({});
    SetModifierKeyHooks({});
    SetDisplayBarItem(9, 0);
    const int16_t doc = refnums.docRefNum;
    refnums = saved_;
    refnums.docRefNum = doc;
    CSTest::TearDown();
  }

  // Entities of the current workgroup made in CS `cs`, at coordinates of that CS.
  GeoRef PointIn(int16_t cs, const TPt3d& p) {
    trPoint rec{};
    rec.x = p.x, rec.y = p.y, rec.z = p.z;
    rec.cs = cs;
    rec.ref1 = rec.ref2 = kNoGeoRef;
    const int16_t current = GetCurCS();
    EXPECT_TRUE(SetCurCS(cs, false));  // entities are made in the current CS
    const GeoRef r = MakeGeoRef(CreatePoint(GetCurWG(), rec, false, false), kGeoPoint);
    EXPECT_TRUE(SetCurCS(current, false));
    EXPECT_TRUE(IsValidGeo(r));
    EXPECT_EQ(GetGeoCS(r), cs);
    return r;
  }
  GeoRef LineIn(int16_t cs, const TPt3d& a, const TPt3d& b) {
    trLine l{};
    l.start[0] = a.x, l.start[1] = a.y, l.start[2] = a.z;
    l.end[0] = b.x, l.end[1] = b.y, l.end[2] = b.z;
    l.cs = cs;
    for (GeoRef& r : l.cref) r = kNoGeoRef;
    const int16_t current = GetCurCS();
    EXPECT_TRUE(SetCurCS(cs, false));
    const GeoRef r = MakeGeoRef(CreateLine(GetCurWG(), l, false, false), kGeoLine);
    EXPECT_TRUE(SetCurCS(current, false));
    EXPECT_TRUE(IsValidGeo(r));
    EXPECT_EQ(GetGeoCS(r), cs);
    return r;
  }
  static void Select(const std::vector<GeoRef>& refs) {
    GetGeoSelectList().Clear(false);
    for (const GeoRef& r : refs) GetGeoSelectList().Add(r, false);
  }
  // Where a point of CS `cs` lies in the part, by the CS's stored matrix.
  static TPt3d PartOf(int16_t cs, const TPt3d& p) {
    const auto r = Apply(ToM4(*GetCSMatrix(cs)), {p.x, p.y, p.z});
    return {r[0], r[1], r[2]};
  }
  static std::string EntryText(MenuHandle m, int16_t entry) {
    Str255 p = {};
    GetMenuItemText(m, entry, p);
    char c[256] = {};
    p2cstrcpy(c, p);
    return c;
  }
  static std::string Str(int16_t index) {
    char t[256] = {};
    getlocalresstr(t, kCSToolsStrings, index);
    return t;
  }
  // A menu of the language file, where the context menus are.
  MenuHandle LanguageMenu(int16_t id) const {
    const int16_t keep = CurResFile();
    UseResFile(language_);
    MenuHandle m = GetMenu(id);
    UseResFile(keep);
    return m;
  }
  void OpenPalette() {
    ShowCSToolsPalette(true);
    ASSERT_NE(GetWindowOfNumber(kCSToolsWindow), nullptr);
  }

  RefNums saved_;
  int16_t program_ = 0, language_ = 0;
  ToolkitHooks savedHooks_;
  int16_t mine_ = 0;
};

TEST_F(CSToolsPalette, OpensBesideTheActionsItemInToolbarModeAndClosesThroughTheCloser) {
  OpenPalette();
  WindowPtr w = GetWindowOfNumber(kCSToolsWindow);
  EXPECT_TRUE(w->toolbarMode);
  EXPECT_TRUE(w->visible);
  ASSERT_EQ(TKGetLastItem(kCSToolsWindow), 9);
  for (int16_t item = 1; item <= 9; ++item) {
    EXPECT_EQ(TKGetItemKind(kCSToolsWindow, item), kTKUserButton) << item;
    const int16_t help = TKItemRec(kCSToolsWindow, item)->helpId;  // a packed field
    EXPECT_EQ(help, kCSToolsIconParameter) << item;
    EXPECT_EQ(TKIsItemEnabled(kCSToolsWindow, item), item != 5) << item;
  }
  // Its right edge just left of the item, its top level with the item's.
  GrafPtr keep = GetQDPort();
  SetPort(w);
  Point topLeft{w->portRect.top, w->portRect.left}, bottomRight{w->portRect.bottom, w->portRect.right};
  LocalToGlobal(&topLeft);
  LocalToGlobal(&bottomRight);
  SetPort(keep);
  EXPECT_EQ(topLeft.v, kActionsItem10.top);
  EXPECT_EQ(bottomRight.h, kActionsItem10.left - 2);
  // An icon button past the dialog's last item only beeps; a disabled or missing button never
  // counts as pressed, an enabled one does at once while no mouse button is held.
  const int32_t beeps = GetSysBeepCount();
  TKSetIconButton(true, kCSToolsWindow, 10, kCSToolsIconParameter);
  EXPECT_EQ(GetSysBeepCount(), beeps + 1);
  EXPECT_EQ(TKGetLastItem(kCSToolsWindow), 9);
  EXPECT_FALSE(TKTrackButton(kCSToolsWindow, 5));
  EXPECT_FALSE(TKTrackButton(kCSToolsWindow, 10));
  EXPECT_FALSE(TKTrackButton(kCSToolsWindow, 0));
  EXPECT_TRUE(TKTrackButton(kCSToolsWindow, 6));
  // Opening again brings the same window forward.
  ShowCSToolsPalette(true);
  EXPECT_EQ(GetWindowOfNumber(kCSToolsWindow), w);
  ShowCSToolsPalette(false);
  EXPECT_EQ(GetWindowOfNumber(kCSToolsWindow), nullptr);
}

int16_t gImages = -1;

TEST_F(CSToolsPalette, TheOffscreenImageMatchesItsGolden) {
  // The buttons' pictures as the program gives them: 29821 to 29829 of the images file.
  const std::string lang = KV_LANGUAGE_FILE;
  gImages = openresfile((lang.substr(0, lang.rfind('/') + 1) + "images.rsc").c_str(), fsRdPerm);
  ASSERT_GT(gImages, 0);
  ToolkitHooks t = GetToolkitHooks();
  t.imagesFile = [] { return gImages; };
  t.paletteItemPictId = [](int16_t window, int16_t item, int16_t) {
    return window == kCSToolsWindow ? int16_t(29820 + item) : int16_t(-1);
  };
  SetToolkitHooks(t);
  OpenPalette();
  WindowPtr w = GetWindowOfNumber(kCSToolsWindow);
  DrawDialog(w);
  EXPECT_EQ(kvimage::CompareWithGolden(kvimage::FromPort(w), "cs_tools_palette.png", {}), "");
  TKCloseDialog(kCSToolsWindow);
  CloseResFile(gImages);
}

TEST_F(CSToolsPalette, ALockedCSDisablesEveryButtonAndRefusesEveryCommand) {
  OpenPalette();
  const GeoRef p = PointIn(1, {1, 2, 3});
  Select({p});
  ASSERT_TRUE(SetCurCS(1, false));
  UpdateCSToolsItems();
  const trMatrix before = *GetCSMatrix(1);
  const int16_t count = GetCSCount();
  for (int16_t item = 1; item <= 9; ++item) {
    EXPECT_FALSE(TKIsItemEnabled(kCSToolsWindow, item)) << item;
    EXPECT_EQ(DoCSToolCommand(item, 0, false, false, 1, 1), 0) << item;
  }
  GetGeoSelectList().Clear(false);
  for (int16_t item = 1; item <= 9; ++item) EXPECT_EQ(DoCSToolCommand(item, 0, false, false, 1, 1), 0) << item;
  EXPECT_TRUE(EqualMatrix(*GetCSMatrix(1), before));
  EXPECT_EQ(GetCSCount(), count);
  EXPECT_TRUE(gDialogCalls.empty());
  EXPECT_EQ(gRepaints, 0);
  EXPECT_EQ(GetDisplayBarItem9(), 0);
  // A CS that may change enables them again, all but 5.
  ASSERT_TRUE(SetCurCS(mine_, false));
  UpdateCSToolsItems();
  for (int16_t item = 1; item <= 9; ++item) EXPECT_EQ(TKIsItemEnabled(kCSToolsWindow, item), item != 5) << item;
}

TEST_F(CSToolsPalette, CommandFiveAndNumbersOutsideTheButtonsDoNothing) {
  OpenPalette();
  const trMatrix before = *GetCSMatrix(mine_);
  for (int16_t command : {int16_t(5), int16_t(0), int16_t(-1), int16_t(10), int16_t(375)})
    EXPECT_EQ(DoCSToolCommand(command, 0, true, true, 1, 1), 0) << command;
  EXPECT_TRUE(EqualMatrix(*GetCSMatrix(mine_), before));
  EXPECT_TRUE(gDialogCalls.empty());
  EXPECT_EQ(gRepaints, 0);
  EXPECT_EQ(GetDisplayBarItem9(), 0);
}

TEST_F(CSToolsPalette, WithoutThePaletteNoButtonIsThereToPress) {
  const GeoRef p = PointIn(mine_, {1, 2, 3});
  Select({p});
  const trMatrix before = *GetCSMatrix(mine_);
  EXPECT_EQ(DoCSToolCommand(1, 0, false, false, 1, 1), 0);
  EXPECT_TRUE(EqualMatrix(*GetCSMatrix(mine_), before));
}

TEST_F(CSToolsPalette, TheSelectionCommandsMoveTheCSAsTheSelectionSays) {
  OpenPalette();
  const Frame start = FrameOf(mine_);
  // The origin on the selected point: the axes stay.
  const TPt3d local{1, 2, 3};
  const TPt3d pointInPart = PartOf(mine_, local);
  Select({PointIn(mine_, local)});
  EXPECT_EQ(DoCSToolCommand(1, 0, false, false, 1, 1), 1);
  Frame f = FrameOf(mine_);
  ExpectNear(f.o, pointInPart, "origin");
  ExpectNear(f.x, start.x, "x kept");
  ExpectNear(f.z, start.z, "z kept");
  EXPECT_EQ(GetDisplayBarItem9(), 1) << "the CS item of the display bar is switched on";
  EXPECT_EQ(gRepaints, 1);
  // The first and the second axis along a selected line lying in the CS's XY plane.
  for (int16_t command : {int16_t(2), int16_t(3)}) {
    SCOPED_TRACE(command);
    const Frame was = FrameOf(mine_);
    const TPt3d a{0.5, -1, 0}, b{2.5, 3, 0};
    const TPt3d along = Unit(PartOf(mine_, b) - PartOf(mine_, a));
    Select({LineIn(mine_, a, b)});
    EXPECT_EQ(DoCSToolCommand(command, 0, false, false, 1, 1), 1);
    f = FrameOf(mine_);
    const TPt3d axis = command == 2 ? f.x : f.y;
    EXPECT_NEAR(std::fabs(DotOf(axis, along)), 1.0, 1e-9);
    ExpectNear(f.z, was.z, "z kept");
  }
  // The whole CS from the plane of three selected points.
  const std::array<TPt3d, 3> pts = {TPt3d{0, 0, 0}, TPt3d{2, 0, 1}, TPt3d{0, 3, 2}};
  std::array<TPt3d, 3> part;
  std::vector<GeoRef> refs;
  for (size_t i = 0; i < 3; ++i) {
    part[i] = PartOf(mine_, pts[i]);
    refs.push_back(PointIn(mine_, pts[i]));
  }
  Select(refs);
  EXPECT_EQ(DoCSToolCommand(4, 0, false, false, 1, 0), 1);
  f = FrameOf(mine_);
  const TPt3d normal = Unit(CrossOf(part[1] - part[0], part[2] - part[0]));
  EXPECT_NEAR(std::fabs(DotOf(f.z, normal)), 1.0, 1e-9);
  for (const TPt3d& q : part) EXPECT_NEAR(DotOf(q - f.o, f.z), 0.0, 1e-9) << "the points lie in its XY plane";
  EXPECT_EQ(gRepaints, 4);
  EXPECT_TRUE(gDialogCalls.empty());
}

TEST_F(CSToolsPalette, WithoutAUsableSelectionEachCommandOpensItsDialogAndDoesNotRepaint) {
  OpenPalette();
  const trMatrix before = *GetCSMatrix(mine_);
  struct Case {
    int16_t command;
    bool a, b;
    DialogCall want;
  };
  const Case cases[] = {
      {1, false, true, {"origin", -1, false, true}},
      {2, true, false, {"axis", 0, true, false}},
      {3, false, true, {"axis", 1, false, true}},
      {4, true, true, {"set", -1, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    gDialogCalls.clear();
    EXPECT_EQ(DoCSToolCommand(c.command, 0, c.a, c.b, 1, 1), 1);
    ASSERT_EQ(gDialogCalls.size(), 1u);
    EXPECT_EQ(gDialogCalls[0], c.want);
  }
  EXPECT_EQ(gRepaints, 0);
  EXPECT_TRUE(EqualMatrix(*GetCSMatrix(mine_), before));
  EXPECT_EQ(GetDisplayBarItem9(), 1) << "the dialogs' paths end as the direct ones do";
}

TEST_F(CSToolsPalette, TheViewCommandsGiveTheWorkPieceFramesAndKeepTheOrigin) {
  OpenPalette();
  // The work piece's axes in the part: those of its XY CS.
  const Frame wp = FrameOf(WPStdCS(GetCSWorkpiece(mine_), kStdXY));
  const TPt3d o = FrameOf(mine_).o;
  struct Case {
    int16_t command;
    TPt3d x, z;
  };
  const Case cases[] = {
      {6, wp.x, wp.z},                           // top: Z along +Z, X along +X
      {7, wp.x, Neg(wp.y)},                      // front: Z along -Y, X along +X
      {8, wp.y, wp.x},                           // side: Z along +X, X along +Y
      {9, TPt3d{1, 0, 0}, TPt3d{0, 0, 1}},       // reset: the part's axes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const int before = gRepaints;
    EXPECT_EQ(DoCSToolCommand(c.command, 0, false, false, 1, 1), 1);
    const Frame f = FrameOf(mine_);
    ExpectNear(f.x, c.x, "x");
    ExpectNear(f.z, c.z, "z");
    ExpectNear(f.y, CrossOf(c.z, c.x), "y");
    ExpectNear(f.o, o, "origin");
    EXPECT_EQ(gRepaints, before + 1);
    // Run again from the frame it made, the frame stays (no quarter turn creeps in).
    EXPECT_EQ(DoCSToolCommand(c.command, 0, false, false, 1, 1), 1);
    ExpectNear(FrameOf(mine_).x, c.x, "x again");
    ExpectNear(FrameOf(mine_).z, c.z, "z again");
  }
}

TEST_F(CSToolsPalette, ThePalettesClickPassesTheCopyKeyAndAnOpenDialogComesForward) {
  OpenPalette();
  SetCSToolsDialogs(DefaultCSToolsDialogs());
  // Shift is the copy key while the dialog preference's first flag is clear: a copy of the
  // current CS takes the new rotation and becomes current, the original stays.
  const trMatrix before = *GetCSMatrix(mine_);
  const int16_t count = GetCSCount();
  EventRecord e{};
  e.modifiers = shiftKey;
  HandleCSPaletteItem(9, &e);
  EXPECT_EQ(GetCSCount(), count + 1);
  EXPECT_NE(GetCurCS(), mine_);
  EXPECT_TRUE(EqualMatrix(*GetCSMatrix(mine_), before));
  ExpectNear(FrameOf(GetCurCS()).x, {1, 0, 0}, "copy reset");
  ASSERT_TRUE(SetCurCS(mine_, false));
  // Nothing selected: the origin's button opens the CS Origin dialog; pressed again while the
  // dialog is open it brings that dialog forward and opens no second one.
  GetGeoSelectList().Clear(false);
  HandleCSPaletteItem(1, nullptr);
  CDlog* origin = DialogObjectOf(kCSOriginWindow);
  ASSERT_NE(origin, nullptr);
  HandleCSPaletteItem(4, nullptr);
  ASSERT_NE(DialogObjectOf(kCSSetWindow), nullptr);
  EXPECT_NE(FrontWindow(), GetWindowOfNumber(kCSOriginWindow));
  HandleCSPaletteItem(1, nullptr);
  EXPECT_EQ(DialogObjectOf(kCSOriginWindow), origin);
  EXPECT_EQ(FrontWindow(), GetWindowOfNumber(kCSOriginWindow));
}

// ---- Context menu ---------------------------------------------------------------------------

TEST_F(CSToolsPalette, TheContextMenuTextsFollowTheDialogPreference) {
  const std::string s14 = Str(14), s15 = Str(15);
  ASSERT_FALSE(s14.empty());
  ASSERT_NE(s14, s15);
  struct Case {
    int16_t state;
    int16_t entry;
    int16_t base;   // string of list 14, 0: the entry's own text
    bool firstSuffix;
  };
  const Case cases[] = {
      {308, 2, 16, false}, {308, 3, 22, true}, {309, 2, 17, false}, {309, 3, 23, true},
      {310, 3, 18, false}, {310, 5, 24, true}, {312, 2, 0, true},   {313, 2, 0, true},
      {314, 2, 0, true},   {315, 2, 0, true},
  };
  for (uint8_t flag : {uint8_t(0), uint8_t(1)}) {
    gPrefsByte = flag;
    const std::string first = flag ? s14 : s15, second = flag ? s15 : s14;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.state) + " entry " + std::to_string(c.entry) + " flag " + std::to_string(flag));
      MenuHandle m = LanguageMenu(c.state);
      ASSERT_NE(m, nullptr);
      const int16_t n = CountMenuItems(m);
      std::vector<std::string> was;
      for (int16_t i = 1; i <= n; ++i) was.push_back(EntryText(m, i));
      CSToolsContextFill(m, c.state);
      const std::string base = c.base ? Str(c.base) : was[size_t(c.entry - 1)];
      EXPECT_EQ(EntryText(m, c.entry), base + (c.firstSuffix ? first : second));
      for (int16_t i = 1; i <= n; ++i) {
        const bool filled = (c.state == 308 || c.state == 309) ? (i == 2 || i == 3)
                            : c.state == 310                  ? (i == 3 || i == 5)
                                                              : i == 2;
        if (!filled) EXPECT_EQ(EntryText(m, i), was[size_t(i - 1)]) << i;
      }
      DisposeMenu(m);
    }
  }
  // Other menus are left alone.
  MenuHandle other = LanguageMenu(311);
  ASSERT_NE(other, nullptr);
  const std::string two = EntryText(other, 2);
  CSToolsContextFill(other, 311);
  EXPECT_EQ(EntryText(other, 2), two);
  DisposeMenu(other);
}

struct AnswerRun {
  int16_t command;
  bool a, b;
  uint8_t c, d;
  bool operator==(const AnswerRun&) const = default;
};
std::vector<AnswerRun> gRuns;

TEST_F(CSToolsPalette, TheContextAnswersRunTheCommandsWithTheVariantsFlags) {
  SetCSToolCommandProc([](int16_t command, int32_t, bool a, bool b, uint8_t c, uint8_t d) {
    gRuns.push_back({command, a, b, c, d});
    return int32_t(1);
  });
  struct Case {
    int16_t item, variant;
    std::vector<AnswerRun> runs;
  };
  const std::vector<Case> cases = {
      {2, 1, {{2, false, false, 1, 1}}}, {2, 2, {{2, true, false, 1, 1}}}, {2, 3, {{2, false, true, 1, 1}}},
      {3, 1, {{3, false, false, 1, 1}}}, {3, 2, {{3, true, false, 1, 1}}}, {3, 3, {{3, false, true, 1, 1}}},
      {4, 1, {{4, false, false, 1, 0}}}, {4, 2, {{4, false, false, 0, 1}}}, {4, 3, {{4, true, false, 1, 0}}},
      {4, 4, {{4, true, false, 0, 1}}},  {4, 5, {{4, false, true, 1, 0}}},  {4, 6, {{4, false, true, 0, 1}}},
      {4, 8, {}},                        {4, 0, {}},
      {6, 1, {{6, false, false, 1, 1}}}, {6, 2, {{6, false, true, 1, 1}}}, {7, 2, {{7, false, true, 1, 1}}},
      {8, 1, {{8, false, false, 1, 1}}}, {9, 2, {{9, false, true, 1, 1}}},
      {1, 1, {}}, {1, 2, {}}, {5, 1, {}}, {5, 2, {}}, {10, 1, {}}, {0, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.item) + "/" + std::to_string(c.variant));
    gRuns.clear();
    CSToolsContextAnswer(c.variant, c.item);
    EXPECT_EQ(gRuns, c.runs);
  }
  SetCSToolCommandProc(nullptr);
  EXPECT_TRUE(gDialogCalls.empty());
}

TEST_F(CSToolsPalette, TheFillAndTheAnswerOwnWindow122sContextMenu) {
  InstallCSToolsContextMenu();
  const ContextMenuOwner o = GetContextMenuOwner(kCSToolsWindow, false);
  ASSERT_NE(o.prepare, nullptr);
  ASSERT_NE(o.chooseItem, nullptr);
  MenuHandle m = LanguageMenu(309);
  ASSERT_NE(m, nullptr);
  o.prepare(m, 309, 3);  // the builder passes the hot item's menu id
  EXPECT_EQ(EntryText(m, 2), Str(17) + Str(14));
  DisposeMenu(m);
  SetCSToolCommandProc([](int16_t command, int32_t, bool a, bool b, uint8_t c, uint8_t d) {
    gRuns.push_back({command, a, b, c, d});
    return int32_t(1);
  });
  gRuns.clear();
  o.chooseItem(3, 3);  // entry 3 on the palette's item 3
  SetCSToolCommandProc(nullptr);
  EXPECT_EQ(gRuns, (std::vector<AnswerRun>{{3, false, true, 1, 1}}));
  ClearContextMenuOwners();
}

TEST_F(CSToolsPalette, TheDirectContextVariantsActWithDefaultSettingsAndRefresh) {
  // Item 2's variant 4: the first axis along the selected line, without the palette's button.
  const TPt3d a{0, 0, 0}, b{1, 1, 0};
  const TPt3d along = Unit(PartOf(mine_, b) - PartOf(mine_, a));
  Select({LineIn(mine_, a, b)});
  CSToolsContextAnswer(4, 2);
  EXPECT_NEAR(std::fabs(DotOf(FrameOf(mine_).x, along)), 1.0, 1e-9);
  EXPECT_EQ(gRepaints, 1);
  EXPECT_EQ(GetDisplayBarItem9(), 1);
  // Item 4's variant 7: the CS from the plane of three points.
  const std::array<TPt3d, 3> pts = {TPt3d{0, 0, 0}, TPt3d{1, 0, 1}, TPt3d{0, 1, 1}};
  std::array<TPt3d, 3> part;
  std::vector<GeoRef> refs;
  for (size_t i = 0; i < 3; ++i) {
    part[i] = PartOf(mine_, pts[i]);
    refs.push_back(PointIn(mine_, pts[i]));
  }
  Select(refs);
  CSToolsContextAnswer(7, 4);
  const TPt3d normal = Unit(CrossOf(part[1] - part[0], part[2] - part[0]));
  EXPECT_NEAR(std::fabs(DotOf(FrameOf(mine_).z, normal)), 1.0, 1e-9);
  EXPECT_EQ(gRepaints, 2);
  // Not on a CS that may not change.
  ASSERT_TRUE(SetCurCS(1, false));
  const trMatrix locked = *GetCSMatrix(1);
  CSToolsContextAnswer(7, 4);
  CSToolsContextAnswer(4, 3);
  EXPECT_TRUE(EqualMatrix(*GetCSMatrix(1), locked));
  EXPECT_EQ(gRepaints, 2);
}

// ---- The CS palette's commands -----------------------------------------------------------------

TEST_F(CSToolsPalette, TheCSPaletteCommands) {
  // 1 and 2: a new CS row each.
  for (int16_t command : {int16_t(1), int16_t(2)}) {
    const int16_t count = GetCSCount();
    DoCSPaletteCommand(command);
    EXPECT_EQ(GetCSCount(), count + 1) << command;
  }
  // 3: the window manager's CS command, its flag clear.
  DoCSPaletteCommand(3);
  EXPECT_EQ(gRunCS, std::vector<bool>{false});
  // 5 and 6: a point of CS 1 carried into the current CS, re-expressed then reassigned.
  ASSERT_TRUE(SetCurCS(mine_, false));
  const TPt3d local{1, 2, 3};
  const GeoRef p = PointIn(1, local);
  const GeoRef q = PointIn(1, local);
  const TPt3d inPart = PartOf(1, local);
  Select({p});
  DoCSPaletteCommand(5);
  EXPECT_EQ(GetGeoCS(p), mine_);
  double got[3] = {};
  ASSERT_TRUE(GetGeoStartInCS(p, 1, got));
  ExpectNear(PartOf(1, {got[0], got[1], got[2]}), inPart, "re-expressed keeps its place");
  Select({q});
  DoCSPaletteCommand(6);
  EXPECT_EQ(GetGeoCS(q), mine_);
  trPoint rec;
  ASSERT_TRUE(GetPointRecord(q.slot, false, rec));
  ExpectNear({rec.x, rec.y, rec.z}, local, "reassigned keeps its coordinates");
  // 8: the CS Preferences dialog; the rest nothing.
  gDialogCalls.clear();
  const int16_t count = GetCSCount();
  for (int16_t command : {int16_t(0), int16_t(4), int16_t(7), int16_t(9), int16_t(-3)}) DoCSPaletteCommand(command);
  EXPECT_TRUE(gDialogCalls.empty());
  EXPECT_EQ(GetCSCount(), count);
  EXPECT_EQ(gRunCS.size(), 1u);
  DoCSPaletteCommand(8);
  EXPECT_EQ(gDialogCalls, std::vector<DialogCall>{{"prefs"}});
}

}  // namespace
