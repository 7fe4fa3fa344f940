// The shell and offset, draft and stitch dialogs headless, from the program's own dialog
// resources, with the OpenCASCADE module in an inch part: their first values, the mode and
// title, the values kept across closing, the picture ids, the show-all-edges switch the solid
// drawing reads, and Apply running the operation with the dialog's value. Oracles: closed-form
// volumes of the one-inch cube.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "pathdata/curves/modeller_units.h"
#include "platform/events.h"
#include "platform/resources.h"
#include "platform/window_slots.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/res_access.h"
#include "solids/build/sheets.h"
#include "solids/build/solid_history.h"
#include "solids/dialogs/draft_dialog.h"
#include "solids/dialogs/shell_dialog.h"
#include "solids/dialogs/stitch_dialog.h"
#include "solids/selection/solid_list.h"
#include "solids/table/screen_boxes.h"
#include "solids/tests/build/occt_solids_fixture.h"
#include "solids/tests/dialogs/dialog_env.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"

namespace {

constexpr double kIn = 0.0254;
constexpr double kCubicInch = kIn * kIn * kIn;

int gRedraws = 0;

class OffsetDraftStitchDialogs : public solidtest::OcctSolidsTest {
 protected:
  void SetUp() override {
    solidtest::OcctSolidsTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    SetModellerScale(true);
    env_.emplace();
    ASSERT_TRUE(env_->Ready());
    gRedraws = 0;
    SolidViewHooks v;
    v.displayBarItem11On = [] { return true; };
    v.refreshGeoWindow = [](bool, const Rect*) { ++gRedraws; };
    SetSolidViewHooks(v);
    OSKClearMessageBoxLog();
  }
  void TearDown() override {
    OpenShellDialog(false);
    OpenDraftDialog(false);
    OpenStitchDialog(false);
    SetSolidViewHooks(SolidViewHooks{});
    ClearQueuedMouseStates();
    env_.reset();
    QDShutdown();
    solidtest::OcctSolidsTest::TearDown();
  }
  static std::string Text(int16_t list, int16_t item) {
    char buf[256] = {};
    getlocalresstr(buf, list, item);
    return buf;
  }
  static std::string Title(CDlog* d) {
    Str255 t{};
    if (d && d->GetWindow()) GetWTitle(d->GetWindow(), t);
    return std::string(reinterpret_cast<const char*>(t + 1), t[0]);
  }
  static void Hit(CDlog* d, int16_t item, bool option = false) {
    EventRecord e{};
    if (option) e.modifiers = optionKey;
    d->ItemHit(item, e);
  }
  static int32_t Cube(const char* name) { return Add(BiPrimitiveBlock({0, 0, 0}, {kIn, kIn, kIn}), name); }
  static int32_t NewestSolid() {
    int32_t s = SolidCount();
    while (s > 0 && GetSolidStatus(s) == 1) --s;
    return s;
  }
  std::optional<solidtest::DialogEnv> env_;
};

TEST_F(OffsetDraftStitchDialogs, TheShellDialogsModeNamesItsWindowAndIsKeptAcrossClosing) {
  ASSERT_NE(Text(50, 10), Text(50, 11));
  OpenShellDialog(true);
  CShellOff* d = OpenShellOff();
  ASSERT_NE(d, nullptr) << "DLOG 15024";
  const int16_t s = kShellDialogSlot;
  EXPECT_TRUE(d->OffsetMode());
  EXPECT_EQ(TKGetItemValue(s, kShellOffsetButton), 1);
  EXPECT_EQ(TKGetItemValue(s, kShellShellButton), 0);
  EXPECT_EQ(GetItemReal(s, kShellDistance), 0.5);
  EXPECT_EQ(Title(d), Text(50, 10));
  // The shell button renames the window at once; the mode is kept when the window closes.
  Hit(d, kShellShellButton);
  EXPECT_FALSE(d->OffsetMode());
  EXPECT_EQ(Title(d), Text(50, 11));
  SetItemRealValue(s, kShellDistance, 0.125);
  OpenShellDialog(false);
  EXPECT_EQ(OpenShellOff(), nullptr);
  OpenShellDialog(true);
  d = OpenShellOff();
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->OffsetMode());
  EXPECT_EQ(GetItemReal(s, kShellDistance), 0.125);
  EXPECT_EQ(Title(d), Text(50, 11));
  // A recorded offset shown for its edit leaves the title as it was.
  SetShellDialogValues(d, true, 0.25);
  EXPECT_TRUE(d->OffsetMode());
  EXPECT_EQ(TKGetItemValue(s, kShellShellButton), 0);
  EXPECT_EQ(GetItemReal(s, kShellDistance), 0.25);
  EXPECT_EQ(Title(d), Text(50, 11));
}

TEST_F(OffsetDraftStitchDialogs, ThePictureIdsOfTheItemsAndOfApplyDuringAnEdit) {
  OpenShellDialog(true);
  OpenDraftDialog(true);
  CShellOff* shell = OpenShellOff();
  CDraft* draft = OpenDraft();
  ASSERT_TRUE(shell && draft);
  const int32_t cube = Cube("edited");
  const struct {
    CDlog* dialog;
    int16_t item, variant;
    bool editing;
    int16_t want;
  } cases[] = {
      {shell, 1, 0, false, 30080}, {shell, 1, 1, false, 30180}, {shell, 1, 0, true, 30081},
      {shell, 4, 0, false, 31546}, {shell, 4, 1, false, 31646}, {shell, 2, 0, true, 31544},
      {draft, 1, 0, false, 30080}, {draft, 1, 1, true, 30181}, {draft, 2, 0, false, -1},
  };
  for (const auto& c : cases) {
    SetEditSolid(c.editing, cube);
    EXPECT_EQ(c.dialog->GetItemPictID(c.item, c.variant), c.want)
        << c.dialog->GetResId() << " item " << c.item << " variant " << c.variant << (c.editing ? " editing" : "");
    SetEditSolid(false, cube);
  }
}

TEST_F(OffsetDraftStitchDialogs, ShellApplyOffsetsTheCubeByTheDistanceAndTheOptionKeyKeepsIt) {
  const int32_t cube = Cube("Cube");
  GetSolidSelectList().AddBody(cube, false);
  OpenShellDialog(true);
  CShellOff* d = OpenShellOff();
  ASSERT_NE(d, nullptr);
  SetItemRealValue(kShellDialogSlot, kShellDistance, 0.1);
  Hit(d, kShellApply, true);
  const int32_t r = NewestSolid();
  ASSERT_NE(r, cube);
  EXPECT_EQ(GetSolidStatus(cube), 0) << "kept beside the result";
  // Rounded edges and spherical corners: 1 + 6 d + 3 pi d^2 + 4/3 pi d^3.
  const double closed = 1 + 6 * 0.1 + 3 * M_PI * 0.01 + 4.0 / 3 * M_PI * 0.001;
  EXPECT_NEAR(Volume(r) / kCubicInch, closed, 1e-5);
  // A release outside the button does nothing.
  GetSolidSelectList().AddBody(cube, false);
  QueueMouseState(Point{-1000, -1000}, true);
  QueueMouseState(Point{-1000, -1000}, false);
  Hit(d, kShellApply);
  ClearQueuedMouseStates();
  EXPECT_EQ(NewestSolid(), r);
}

TEST_F(OffsetDraftStitchDialogs, TheDraftDialogsAngleIsKeptAndApplyDraftsTheListedSides) {
  OpenDraftDialog(true);
  CDraft* d = OpenDraft();
  ASSERT_NE(d, nullptr) << "DLOG 15028";
  EXPECT_EQ(GetItemReal(kDraftDialogSlot, kDraftAngle), 0.2);
  SetItemRealValue(kDraftDialogSlot, kDraftAngle, 5);
  OpenDraftDialog(false);
  OpenDraftDialog(true);
  d = OpenDraft();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(GetItemReal(kDraftDialogSlot, kDraftAngle), 5);
  // The four sides of the cube about their bottom edges: a frustum of the angle.
  const int32_t cube = Cube("Cube");
  const CBiBody b(GetSolidBiId(cube));
  CSolidList& list = GetSolidSelectList();
  for (int i = 0; i < b.n_faces(); ++i) {
    const CBiFace f = b.face_n(i);
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    f.param_bounds(&u0, &u1, &v0, &v1);
    CBiUnitVector n;
    ASSERT_TRUE(f.normal((u0 + u1) / 2, (v0 + v1) / 2, &n));
    if (std::fabs(n.z) > 0.5) continue;
    list.Add(cube, f.entity(), kSolidListFace, false);
    for (int k = 0; k < f.n_edges(); ++k) {
      const CBiEdge e = f.edge_n(k);
      if (std::fabs(e.vertex_n(0).point().z) < 1e-12 && std::fabs(e.vertex_n(1).point().z) < 1e-12)
        list.Add(cube, e.entity(), kSolidListEdge, false);
    }
  }
  ASSERT_EQ(list.Count(kSolidListFace), 4);
  ASSERT_EQ(list.Count(kSolidListEdge), 4);
  Hit(d, kDraftApply, true);
  const int32_t r = NewestSolid();
  ASSERT_NE(r, cube);
  EXPECT_EQ(GetSolidStatus(cube), 0) << "the option key keeps the input";
  const double t = std::tan(5 * M_PI / 180);
  const double prismatoid = (1.0 + 4 * (1 - t) * (1 - t) + (1 - 2 * t) * (1 - 2 * t)) / 6;
  EXPECT_NEAR(Volume(r) / kCubicInch, prismatoid, 1e-6);
}

TEST_F(OffsetDraftStitchDialogs, TheShowAllSwitchCountsOnlyWhileTheStitchDialogIsOpen) {
  InitStitchDefaults();
  EXPECT_TRUE(IsStitchShowAll());
  OpenStitchDialog(true);
  CStitchUtils* d = OpenStitchUtils();
  ASSERT_NE(d, nullptr) << "DLOG 15030";
  const int16_t s = kStitchDialogSlot;
  // First use: show all, the first option, both tolerances 0.001 with ten decimals.
  EXPECT_EQ(TKGetItemValue(s, kStitchShowAll), 1);
  EXPECT_EQ(TKGetRadioGroupChoice(s, 1), kStitchOptionFirst);
  char text[256] = {};
  TKGetItemText(s, kStitchTolerance, text);
  EXPECT_EQ(std::string(text), "0.001");
  EXPECT_EQ(GetItemReal(s, kStitchEdgeTolerance), 0.001);
  EXPECT_EQ(gRedraws, 0) << "showing all edges needs no redraw";
  // The switch off: stored at once, the view redrawn with the open edges only.
  Hit(d, kStitchShowAll);
  EXPECT_FALSE(IsStitchShowAll());
  EXPECT_EQ(int(GetStitchDefaults().showAll), 0);
  EXPECT_EQ(gRedraws, 1);
  // A radio is stored at once too.
  Hit(d, 10);
  EXPECT_EQ(int(GetStitchDefaults().option), 10);
  // A tolerance finer than the part's five decimals is shown with ten.
  SetItemRealValue(s, kStitchTolerance, 1.5e-7);
  OpenStitchDialog(false);
  EXPECT_TRUE(IsStitchShowAll()) << "closed, the switch counts for nothing";
  EXPECT_EQ(gRedraws, 2) << "closing gives the inner edges back";
  // At the next start the stored record is read; the dialog shows it and redraws at opening.
  InitStitchDefaults();
  EXPECT_EQ(int(GetStitchDefaults().showAll), 0);
  EXPECT_EQ(int(GetStitchDefaults().option), 10);
  EXPECT_TRUE(IsStitchShowAll());
  OpenStitchDialog(true);
  ASSERT_NE(OpenStitchUtils(), nullptr);
  EXPECT_EQ(TKGetItemValue(s, kStitchShowAll), 0);
  EXPECT_EQ(TKGetRadioGroupChoice(s, 1), 10);
  TKGetItemText(s, kStitchTolerance, text);
  EXPECT_EQ(std::string(text), "0.00000015");
  EXPECT_FALSE(IsStitchShowAll());
  EXPECT_EQ(gRedraws, 3);
}

TEST_F(OffsetDraftStitchDialogs, StitchKnitsTheSixFaceSheetsOfTheCubeIntoOneSolid) {
  const int32_t cube = Cube("Cube");
  CSolidList& list = GetSolidSelectList();
  list.AddBody(cube, false);
  // The extraction leaves its sheets listed.
  ExtractFacesToSheets();
  std::vector<int32_t> sheets;
  list.GetSolidsInOrder(sheets);
  ASSERT_EQ(sheets.size(), 6u);
  for (int32_t s : sheets) EXPECT_FALSE(IsSolidBody(s));
  OpenStitchDialog(true);
  CStitchUtils* d = OpenStitchUtils();
  ASSERT_NE(d, nullptr);
  Hit(d, kStitchKnit);
  // One new true solid among the active ones; without the option key the sheets leave the view.
  std::vector<int32_t> made;
  for (int32_t s = 1; s <= SolidCount(); ++s)
    if (s != cube && GetSolidStatus(s) == 0 && IsSolidBody(s)) made.push_back(s);
  ASSERT_EQ(made.size(), 1u);
  const int32_t r = made[0];
  for (int32_t s : sheets) EXPECT_EQ(GetSolidStatus(s), 3) << "sheet " << s;
  EXPECT_EQ(CBiBody(GetSolidBiId(r)).check(), 0);
  EXPECT_NEAR(Volume(r) / kCubicInch, 1, 1e-9);
  // Nothing listed: the dialog's Stitch says so and makes nothing.
  list.ClearQuiet();
  OSKClearMessageBoxLog();
  const int32_t count = SolidCount();
  Hit(d, kStitchKnit);
  EXPECT_EQ(SolidCount(), count);
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
}

}  // namespace
