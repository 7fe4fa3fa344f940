// The construction prompt as the program wires it, over the program's own dialogs 14001 and
// 14002 and string list 3: two selected points and the CAD palette's line item give state 16 and
// a prompt of two active entity fields; "P1" and "P2" typed into fields 5 and 7 and OK make the
// line through both points, and the palette returns to its resting state with window 11 closed.
#include "app/axis_label_windows.h"
#include "app/cad_palette_wiring.h"
#include "app/cadpal_wiring.h"
#include "app/construction_inputs.h"
#include "app/dialog_events.h"
#include "app/event_pending.h"
#include "app/list_dialog_openers.h"
#include "ui/lists/wg_list_dlg.h"
#include "app/tests/event_clicks.h"
#include "app/toolkit_wiring.h"
#include "app/undo_hooks.h"
#include "document/undo/undo_manager.h"
#include "document/undo_registry.h"
#include "app/window_helpers.h"
#include "app/window_openers.h"
#include "app/window_table.h"
#include "display/geowindow/display_options.h"
#include "display/tests/annotations/annotation_fixture.h"
#include "geometry/constructions/construction_io.h"
#include "geometry/entity_access.h"
#include "geometry/select_list.h"
#include "platform/events.h"
#include "platform/menus.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"
#include "toolkit/wind/cwind.h"
#include "ui/dialogs/cad_palette.h"
#include "ui/dialogs/cadpalette/construction_prompt.h"
#include "ui/dialogs/cadpalette/construction_windows.h"
#include "ui/dialogs/cadpalette/prompt_window.h"
#include "ui/dialogs/coord_rows.h"
#include "ui/framework/cs_wg_popups.h"
#include "geometry/entity_creation.h"
#include "geometry/workgroups.h"
#include "pathdata/constructions/palette_constructions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

int16_t gImages = -1;

class ConstructionPromptFlow : public annotest::AnnotationTest {
 protected:
  void SetUp() override {
    AnnotationTest::SetUp();
    if (HasFatalFailure()) return;
    saved_ = refnums;
    program_ = openresfile(KV_PROGRAM_DIR "/kvmain.rsc", fsRdPerm);
    ASSERT_GT(program_, 0);
    gImages = openresfile(KV_PROGRAM_DIR "/../Res/images.rsc", fsRdPerm);
    ASSERT_GT(gImages, 0);
    lang_ = openresfile(KV_PROGRAM_DIR "/../Res/english.LOC", fsRdPerm);
    ASSERT_GT(lang_, 0);
    refnums.appRefNum = program_;
    savedToolkit_ = GetToolkitHooks();
    ToolkitHooks t = savedToolkit_;
    t.imagesFile = [] { return gImages; };
    t.closeWindowByNumber = [](int16_t n) { delete WindowObjectOf(n); };
    SetToolkitHooks(t);
    savedPrompt_ = GetPromptWindowHooks();
    savedOpeners_ = GetWindowOpenerHooks();
    savedTable_ = GetWindowTableHooks();
    WindowTableHooks table = savedTable_;
    // The shell's close of a window with an object deletes the object, as the program's does.
    table.deleteObject = [](void* object, int16_t) { delete static_cast<CWind*>(object); };
    SetWindowTableHooks(table);
    gPaletteToolKind = 12;
    gPaletteToolState = 40;
    WireCADPalette();
    WirePromptWindow();
    WireConstructionWindows();
    InstallPaletteReset();
    gWindowTable[9].window = window_;
  }
  void TearDown() override {
    for (int16_t n : {kPromptWindow, kCADPalWindow, kBoltCircleWindow, kConnectPointsWindow}) delete WindowObjectOf(n);
    SetConstructionWindowHooks(ConstructionWindowHooks{});
    DisposeCADPalImages();
    ClearCADPalToolHandlers();
    SetCADPalHooks(CADPalHooks{});
    BindCurrentCADSubPalette(nullptr);
    BindPaletteState(nullptr);
    SetPaletteResetProc(nullptr);
    SetConstructionInputs(nullptr);
    SetPromptWindowHooks(savedPrompt_);
    SetPromptSetupHooks(PromptSetupHooks{});
    SetToolkitHooks(savedToolkit_);
    SetWindowTableHooks(savedTable_);
    SetWindowOpenerHooks(savedOpeners_);
    gWindowTable[9].window = nullptr;
    gPaletteToolKind = 12;
    gPaletteToolState = 40;
    CloseResFile(lang_);
    CloseResFile(gImages);
    CloseResFile(program_);
    refnums = saved_;
    AnnotationTest::TearDown();
  }
  static void Hit(int16_t window, int16_t item) {
    CDlog* d = DialogObjectOf(window);
    ASSERT_NE(d, nullptr) << window;
    EventRecord e{};
    d->ItemHit(item, e);
  }
  // The slots of the lines that exist.
  static std::vector<int32_t> Lines() {
    std::vector<int32_t> out;
    for (int32_t s = 1; s <= GetGeoSlotCount(kGeoLine); ++s)
      if (IsValidGeo(GeoRef{s, kGeoLine})) out.push_back(s);
    return out;
  }
  RefNums saved_;
  int16_t program_ = -1, lang_ = -1;
  ToolkitHooks savedToolkit_;
  PromptWindowHooks savedPrompt_;
  WindowTableHooks savedTable_;
  WindowOpenerHooks savedOpeners_;
};

TEST_F(ConstructionPromptFlow, TwoPointsAndTheLineItemMakeTheLineThroughThemOnOK) {
  // The program's undo manager behind the Edit menu's Undo.
  ResetUndoManager();
  RegisterUndoStateFactories();
  InstallUndoHooks();
  const GeoRef a = Point3(0, 0), b = Point3(3, 4);
  GetGeoSelectList().Add(a, false);
  GetGeoSelectList().Add(b, false);
  ShowCADPalette();
  ASSERT_NE(OpenCADPal(), nullptr);
  ASSERT_TRUE(Lines().empty());

  Hit(kCADPalWindow, 2);  // the main level's line item
  EXPECT_EQ(GetPaletteState(), 16);
  EXPECT_EQ(gPaletteToolState, 16);
  EXPECT_EQ(gPaletteToolKind, 1);
  ASSERT_NE(GetWindowOfNumber(kPromptWindow), nullptr);
  for (int16_t field : {5, 7}) {
    SCOPED_TRACE(field);
    EXPECT_TRUE(TKIsItemVisible(kPromptWindow, field));
    EXPECT_EQ(TKGetItemKind(kPromptWindow, field), kTKEditText);
  }
  for (int16_t label : {4, 6}) EXPECT_TRUE(TKIsItemEnabled(kPromptWindow, label)) << label;
  for (int16_t hidden : {8, 9, 10, 11}) EXPECT_FALSE(TKIsItemVisible(kPromptWindow, hidden)) << hidden;

  TKSetItemTitle(kPromptWindow, 5, ("P" + std::to_string(a.slot)).c_str());
  TKSetItemTitle(kPromptWindow, 7, ("P" + std::to_string(b.slot)).c_str());
  Hit(kPromptWindow, kPromptOKItem);

  const std::vector<int32_t> made = Lines();
  ASSERT_EQ(made.size(), 1u);
  trLine l{};
  ASSERT_TRUE(GetLineInCS(made[0], GetCurCS(), false, l));
  EXPECT_NEAR(l.start[0], 0, 1e-9);
  EXPECT_NEAR(l.start[1], 0, 1e-9);
  EXPECT_NEAR(l.end[0], 3, 1e-9);
  EXPECT_NEAR(l.end[1], 4, 1e-9);
  EXPECT_EQ(GetPaletteState(), 40);
  EXPECT_EQ(GetWindowOfNumber(kPromptWindow), nullptr);
  EXPECT_EQ(gPaletteToolKind, 12);
  for (int16_t item = 1; item <= kCADPalItemCount; ++item)
    EXPECT_EQ(TKIsItemVisible(kCADPalWindow, item), CADPalItemVisible(12, item)) << item;

  EXPECT_EQ(GetReturnToolState(), 40) << "OK comes back to no tool state";

  // One Undo takes the line away again and leaves the two points.
  ASSERT_TRUE(CanUndo());
  UndoLastStep();
  EXPECT_TRUE(Lines().empty());
  EXPECT_TRUE(IsValidGeo(a));
  EXPECT_TRUE(IsValidGeo(b));
  ResetUndoManager();
}

// The main level's connect item opens window 99 below the palette; its OK joins the selected
// points in their order with lines, and one Undo takes the lines (and their end points) away.
TEST_F(ConstructionPromptFlow, TheMainLevelsConnectItemJoinsTheSelectedPointsAndOneUndoTakesThemAway) {
  ResetUndoManager();
  RegisterUndoStateFactories();
  InstallUndoHooks();
  const GeoRef a = Point3(0, 0), b = Point3(3, 4), c = Point3(3, 0);
  for (const GeoRef& p : {a, b, c}) GetGeoSelectList().Add(p, false);
  ShowCADPalette();
  ASSERT_NE(OpenCADPal(), nullptr);
  Hit(kCADPalWindow, 5);  // the main level's function 7
  EXPECT_EQ(gPaletteToolKind, 9);
  ASSERT_NE(DialogObjectOf(kConnectPointsWindow), nullptr);
  EXPECT_TRUE(TKIsItemEnabled(kConnectPointsWindow, 1));
  Hit(kConnectPointsWindow, 3);  // lines
  if (TKGetItemValue(kConnectPointsWindow, 9)) Hit(kConnectPointsWindow, 9);
  TKSetItemText(kConnectPointsWindow, 7, "0");
  Hit(kConnectPointsWindow, 1);
  EXPECT_EQ(GetWindowOfNumber(kConnectPointsWindow), nullptr);
  EXPECT_EQ(gPaletteToolKind, 12);
  // A to B, then B to C: lengths 5 and 4.
  std::vector<std::pair<double, double>> ends;
  for (int32_t s : Lines()) {
    trLine l{};
    ASSERT_TRUE(GetLineInCS(s, GetCurCS(), false, l));
    ends.push_back({std::hypot(l.end[0] - l.start[0], l.end[1] - l.start[1]), l.start[0] + l.start[1]});
  }
  std::sort(ends.begin(), ends.end());
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_NEAR(ends[0].first, 4, 1e-9);
  EXPECT_NEAR(ends[0].second, 7, 1e-9) << "the second line starts at B";
  EXPECT_NEAR(ends[1].first, 5, 1e-9);
  EXPECT_NEAR(ends[1].second, 0, 1e-9) << "the first line starts at A";
  ASSERT_TRUE(CanUndo());
  UndoLastStep();
  EXPECT_TRUE(Lines().empty());
  for (const GeoRef& p : {a, b, c}) EXPECT_TRUE(IsValidGeo(p));
  ResetUndoManager();
}

TEST_F(ConstructionPromptFlow, OnePointAndTheLineItemShowTheLineToolsInstead) {
  GetGeoSelectList().Add(Point3(1, 1), false);
  ShowCADPalette();
  Hit(kCADPalWindow, 2);
  EXPECT_EQ(GetPaletteState(), 40);
  EXPECT_EQ(gPaletteToolKind, 1);
  EXPECT_EQ(GetWindowOfNumber(kPromptWindow), nullptr);
  for (int16_t item = 1; item <= kCADPalItemCount; ++item)
    EXPECT_EQ(TKIsItemVisible(kCADPalWindow, item), CADPalItemVisible(1, item)) << item;
}

// The shape tools' first item opens the engraving window and shows itself on; a second click
// closes the window again.
TEST_F(ConstructionPromptFlow, TheShapeToolsEngravingItemOpensAndClosesTheEngravingWindow) {
  ShowCADPalette();
  ASSERT_NE(OpenCADPal(), nullptr);
  SetCurrentCADSubPalette(4);
  SwitchCADSubPalette();
  ASSERT_TRUE(TKIsItemEnabled(kCADPalWindow, 10));
  ASSERT_EQ(GetWindowOfNumber(96), nullptr);
  Hit(kCADPalWindow, 10);
  EXPECT_NE(GetWindowOfNumber(96), nullptr) << "the engraving window";
  EXPECT_EQ(TKGetItemValue(kCADPalWindow, 10), 1);
  Hit(kCADPalWindow, 10);
  EXPECT_EQ(GetWindowOfNumber(96), nullptr);
  EXPECT_EQ(TKGetItemValue(kCADPalWindow, 10), 0);
  if (GetWindowOfNumber(96)) CloseWindowByNumber(96);
}

TEST_F(ConstructionPromptFlow, ThePromptWindowsItemsAndLayouts) {
  PromptRecord rec;
  ASSERT_TRUE(ConstructionPromptFor(24, &rec));
  SetPaletteState(24);
  ASSERT_TRUE(OpenPromptDialog(rec));
  EXPECT_EQ(TKGetItemKind(kPromptWindow, 9), kTKNumericEditText) << "the radius";
  for (int16_t i : {1, 2, 3, 26}) EXPECT_EQ(TKGetItemKind(kPromptWindow, i), kTKButton) << i;
  // The coordinate rows: X, Y and Z fields in groups 1 to 3.
  for (int row = 0; row < 3; ++row)
    for (int axis = 0; axis < 3; ++axis) {
      const DlogItemRec* r = TKItemRec(kPromptWindow, PromptCoordItem(row, axis));
      ASSERT_NE(r, nullptr);
      const int32_t kind = r->kind, pickKind = r->extraLong, group = r->extraShort;
      EXPECT_EQ(kind, kTKNumericEditText);
      EXPECT_EQ(pickKind, axis + 1);
      EXPECT_EQ(group, row + 1);
    }
  for (int16_t hidden : {12, 13, 18, 19, 20, 21, 22, 23, 27, 28}) EXPECT_FALSE(TKIsItemVisible(kPromptWindow, hidden)) << hidden;
  // Items 13 to 21 do nothing; cancel ends the prompt.
  Hit(kPromptWindow, 13);
  EXPECT_EQ(GetPaletteState(), 24);
  Hit(kPromptWindow, kPromptCancelItem);
  EXPECT_EQ(GetPaletteState(), 40);
  EXPECT_EQ(GetWindowOfNumber(kPromptWindow), nullptr);

  // The alternative layout hides 9 and 16 and shows the picture pair 22 and 23.
  PromptRecord alt = rec;
  alt.altLayout = 1;
  SetPaletteState(14);
  ASSERT_TRUE(OpenPromptDialog(alt));
  for (int16_t i : {9, 16}) EXPECT_FALSE(TKIsItemVisible(kPromptWindow, i)) << i;
  for (int16_t i : {22, 23, 2, 3}) EXPECT_TRUE(TKIsItemVisible(kPromptWindow, i)) << i;
  delete WindowObjectOf(kPromptWindow);

  // The extra numeric layout: 13 and 19 to 21 instead of the entry fields.
  PromptRecord extra = EmptyPromptRecord();
  extra.extraFields = 1;
  SetPaletteState(3);
  ASSERT_TRUE(OpenPromptDialog(extra));
  for (int16_t i : {13, 19, 20, 21}) EXPECT_TRUE(TKIsItemVisible(kPromptWindow, i)) << i;
  for (int16_t i : {2, 3, 5, 7, 12}) EXPECT_FALSE(TKIsItemVisible(kPromptWindow, i)) << i;
}

TEST_F(ConstructionPromptFlow, OnAPlainLathePartTheZFieldsOfTheCoordinateRowsAreHiddenAtZero) {
  PromptSetupHooks lathe;
  lathe.plainLathe = [] { return true; };
  SetPromptSetupHooks(lathe);
  PromptRecord rec;
  ASSERT_TRUE(ConstructionPromptFor(16, &rec));
  SetPaletteState(16);
  ASSERT_TRUE(OpenPromptDialog(rec));
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    const int16_t z = PromptCoordItem(row, 2);
    for (int16_t i = z; i <= z + 2; ++i) EXPECT_FALSE(TKIsItemVisible(kPromptWindow, i)) << i;
    EXPECT_DOUBLE_EQ(GetItemReal(kPromptWindow, z), 0);
    EXPECT_TRUE(TKIsItemVisible(kPromptWindow, PromptCoordItem(row, 0)));
    EXPECT_TRUE(TKIsItemVisible(kPromptWindow, PromptCoordItem(row, 1)));
  }
}

TEST_F(ConstructionPromptFlow, TheConstructionsReadTheTypedPointOfAnEntryWhoseLabelIsOnAndItsZ) {
  PromptRecord rec;
  ASSERT_TRUE(ConstructionPromptFor(16, &rec));
  SetPaletteState(16);
  ASSERT_TRUE(OpenPromptDialog(rec));
  ConstructionInputs& in = Inputs();
  EXPECT_TRUE(in.IsWindowOpen(kPromptWindow));
  EXPECT_FALSE(in.IsWindowOpen(27));
  TKSetItemTitle(kPromptWindow, 5, "P7");
  EXPECT_EQ(in.GetItemText(kPromptWindow, 5), "P7");
  EXPECT_EQ(PaletteGeoRef(5), (GeoRef{7, kGeoPoint}));
  SetItemReal(kPromptWindow, PromptCoordItem(0, 0), 1.5);
  SetItemReal(kPromptWindow, PromptCoordItem(0, 1), -2);
  SetItemReal(kPromptWindow, PromptCoordItem(0, 2), 0.75);
  TPt3d p{};
  EXPECT_FALSE(in.HasPanelPoint(4)) << "the label switch is off: the entity is meant";
  EXPECT_FALSE(in.GetPanelPoint(4, p));
  // The user ticks the box: the palette's handler gives the input its coordinate row.
  HandlePromptItem(4);
  ASSERT_TRUE(in.HasPanelPoint(4));
  ASSERT_TRUE(in.GetPanelPoint(4, p));
  EXPECT_DOUBLE_EQ(p.x, 1.5);
  EXPECT_DOUBLE_EQ(p.y, -2);
  EXPECT_DOUBLE_EQ(p.z, 0.75);
  EXPECT_DOUBLE_EQ(GetEntryZ(), 0.75);
  EXPECT_FALSE(in.HasPanelPoint(5));
  EXPECT_FALSE(in.HasPanelPoint(6));
}

// A construction takes a ticked input's point from the coordinate row the layout gave it: with
// the second box ticked alone that is the first row (items 31, 34, 37), and an input whose box
// is off is the entity its field names.
TEST_F(ConstructionPromptFlow, AConstructionTakesATickedInputFromTheRowThatShowsIt) {
  PromptRecord rec;
  ASSERT_TRUE(ConstructionPromptFor(16, &rec));
  SetPaletteState(16);
  ASSERT_TRUE(OpenPromptDialog(rec));
  trPoint start{};
  InitPointRec(start, 0, 0, kNoGeoRef, kNoGeoRef);
  start.x = 1, start.y = 1, start.z = 0;
  const int32_t slot = CreatePoint(GetCurWG(), start, false, false);
  ASSERT_GT(slot, 0);
  TKSetItemTitle(kPromptWindow, 5, ("P" + std::to_string(slot)).c_str());
  HandlePromptItem(6);
  ASSERT_TRUE(IsCoordRowOn(GetCoordRowsState(), 6));
  ASSERT_EQ(CoordRowOf(GetCoordRowsState(), 6), 0);
  // The first row holds the typed point; the second row (the input's place when all three
  // boxes are ticked) holds something else.
  const double typed[3] = {3, 4, 0}, other[3] = {-7, -8, 0};
  for (int axis = 0; axis < 3; ++axis) {
    SetItemReal(kPromptWindow, PromptCoordItem(0, axis), typed[axis]);
    SetItemReal(kPromptWindow, PromptCoordItem(1, axis), other[axis]);
  }
  EXPECT_FALSE(Inputs().HasPanelPoint(4));
  TPt3d p{};
  ASSERT_TRUE(Inputs().GetPanelPoint(6, p));
  EXPECT_DOUBLE_EQ(p.x, 3);
  EXPECT_DOUBLE_EQ(p.y, 4);
  const int32_t before = GetFirstFreeLineSlot();
  DoConstruction();
  trLine line{};
  ASSERT_TRUE(GetLineRecord(before, false, line)) << "the line between the two inputs";
  EXPECT_NEAR(line.start[0], 1, 1e-9);
  EXPECT_NEAR(line.start[1], 1, 1e-9);
  EXPECT_NEAR(line.end[0], 3, 1e-9);
  EXPECT_NEAR(line.end[1], 4, 1e-9);
  // Unticked again, the input is the entity its field names.
  HandlePromptItem(6);
  EXPECT_FALSE(IsCoordRowOn(GetCoordRowsState(), 6));
  EXPECT_FALSE(Inputs().HasPanelPoint(6));
}

}  // namespace

// The point tools' bolt circle item opens window 27 from the program's dialog 11; its Apply puts
// the holes on the circle typed into it and gets its idle title back from string list 25.
TEST_F(ConstructionPromptFlow, ThePointToolsBoltCircleItemOpensWindow27AndItsApplyMakesTheHoles) {
  ShowCADPalette();
  ASSERT_NE(OpenCADPal(), nullptr);
  SetCurrentCADSubPalette(0);
  SwitchCADSubPalette();
  Hit(kCADPalWindow, 3);  // the points' function 2
  ASSERT_NE(GetWindowOfNumber(kBoltCircleWindow), nullptr);
  ASSERT_NE(DialogObjectOf(kBoltCircleWindow), nullptr);
  // Centre (0, 0), radius 5, four holes from 45 degrees a quarter turn apart, counter-clockwise.
  for (auto [item, text] : {std::pair{8, "0"}, {9, "0"}, {6, "0"}, {5, "5"}, {7, "4"}, {23, "45"}, {21, "90"}})
    TKSetItemText(kBoltCircleWindow, int16_t(item), text);
  if (TKGetItemValue(kBoltCircleWindow, 22)) Hit(kBoltCircleWindow, 22);
  Hit(kBoltCircleWindow, 3);
  // The program's texts: the idle title is text 9 of list 25 of the language file.
  refnums.lumStrRefNum = lang_;
  TKSetItemText(kBoltCircleWindow, 1, "x");
  Hit(kBoltCircleWindow, 1);
  std::vector<std::pair<double, double>> got;
  for (int32_t s = 1; s <= GetGeoSlotCount(kGeoPoint); ++s) {
    trPoint p{};
    if (IsValidGeo(GeoRef{s, kGeoPoint}) && GetPointInCS(s, GetCurCS(), p)) got.push_back({p.x, p.y});
  }
  const double h = 5 / std::sqrt(2.0);
  const std::pair<double, double> want[] = {{h, h}, {-h, h}, {-h, -h}, {h, -h}};
  ASSERT_EQ(got.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(got[i].first, want[i].first, 1e-9) << i;
    EXPECT_NEAR(got[i].second, want[i].second, 1e-9) << i;
  }
  char title[256] = {};
  TKGetItemText(kBoltCircleWindow, 1, title);
  EXPECT_STREQ(title, "Apply");
}

// The solid-derived level: its outline item and its hole extraction item open their dialogs and
// close them again, and its reset item returns to the main level.
TEST_F(ConstructionPromptFlow, TheSolidDerivedLevelsItemsOpenTheirDialogsAndReset) {
  ShowCADPalette();
  ASSERT_NE(OpenCADPal(), nullptr);
  Hit(kCADPalWindow, 7);  // the main level's function 8
  ASSERT_EQ(gPaletteToolKind, 10);
  ASSERT_TRUE(TKIsItemVisible(kCADPalWindow, 13));
  ASSERT_TRUE(TKIsItemEnabled(kCADPalWindow, 13));
  Hit(kCADPalWindow, 13);
  EXPECT_NE(GetWindowOfNumber(336), nullptr) << "the outline dialog";
  Hit(kCADPalWindow, 13);
  EXPECT_EQ(GetWindowOfNumber(336), nullptr);
  Hit(kCADPalWindow, 11);
  EXPECT_NE(GetWindowOfNumber(164), nullptr) << "the hole extraction dialog";
  EXPECT_NE(TKGetItemValue(kCADPalWindow, 11), 0);
  Hit(kCADPalWindow, 11);
  EXPECT_EQ(GetWindowOfNumber(164), nullptr);
  EXPECT_EQ(TKGetItemValue(kCADPalWindow, 11), 0);
  Hit(kCADPalWindow, 18);
  EXPECT_EQ(gPaletteToolKind, 12);
}

// The bolt circle window's axis letters come from the current CS through the toolkit's item
// titles; the prompt's coordinate rows take theirs in the line states.
TEST_F(ConstructionPromptFlow, TheOpenWindowsTakeTheCurrentCSsAxisLettersAsItemTitles) {
  WireAxisLabelWindows();
  SetAxisLabelPartOpenHook([] { return true; });
  ASSERT_TRUE(OpenConstructionWindow(kBoltCircleWindow));
  for (int16_t item : {11, 12, 13}) TKSetItemText(kBoltCircleWindow, item, "?");
  UpdateAxisLabels(375);
  const char* want[] = {"X", "Y", "Z"};
  for (int16_t i = 0; i < 3; ++i) {
    char text[256] = {};
    TKGetItemText(kBoltCircleWindow, int16_t(11 + i), text);
    EXPECT_STREQ(text, want[i]) << 11 + i;
  }
  SetAxisLabelWindowHooks(AxisLabelWindowHooks{});
  SetAxisLabelPartOpenHook(nullptr);
}

// Apply keeps the prompt's state to come back to after candidates are picked; the palette's reset
// clears it again.
TEST_F(ConstructionPromptFlow, ApplyKeepsItsStateToComeBackToUntilThePaletteIsReset) {
  const GeoRef a = Point3(0, 0), b = Point3(3, 4);
  GetGeoSelectList().Add(a, false);
  GetGeoSelectList().Add(b, false);
  ShowCADPalette();
  Hit(kCADPalWindow, 2);
  ASSERT_EQ(GetPaletteState(), 16);
  TKSetItemTitle(kPromptWindow, 5, ("P" + std::to_string(a.slot)).c_str());
  TKSetItemTitle(kPromptWindow, 7, ("P" + std::to_string(b.slot)).c_str());
  Hit(kPromptWindow, kPromptApplyItem);
  EXPECT_EQ(Lines().size(), 1u);
  EXPECT_EQ(GetReturnToolState(), 16);
  EXPECT_NE(GetWindowOfNumber(kPromptWindow), nullptr) << "Apply keeps the prompt";
  ResetPaletteState(true);
  EXPECT_EQ(GetReturnToolState(), 40);
  EXPECT_EQ(GetPaletteState(), 40);
}

// Editing an entry field of the prompt enables OK and Apply exactly when every shown entry names
// an entity of the workgroup.
TEST_F(ConstructionPromptFlow, EditingTheEntryFieldsEnablesOKAndApplyOnceBothNameEntities) {
  const GeoRef a = Point3(0, 0), b = Point3(3, 4);
  GetGeoSelectList().Add(a, false);
  GetGeoSelectList().Add(b, false);
  ShowCADPalette();
  Hit(kCADPalWindow, 2);
  ASSERT_EQ(GetPaletteState(), 16);
  struct Step {
    int16_t field;
    std::string text;
    bool enabled;
  } steps[] = {
      {5, "", false},
      {5, "P" + std::to_string(a.slot), false},
      {7, "P" + std::to_string(b.slot), true},
      {7, "P999", false},
      {7, "L1", false},
      {7, "P" + std::to_string(b.slot), true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.text);
    TKSetItemTitle(kPromptWindow, s.field, s.text.c_str());
    Hit(kPromptWindow, s.field);
    EXPECT_EQ(TKIsItemEnabled(kPromptWindow, kPromptOKItem), s.enabled);
    EXPECT_EQ(TKIsItemEnabled(kPromptWindow, kPromptApplyItem), s.enabled);
  }
}

// The prompt's workgroup list switch (item 24) through the input queue: pressed and held in its
// lower-left corner while it is off, it shows the workgroup pop-up, whose choice makes that
// workgroup current, and stays off; a press released at once flips it on, and then a held
// press flips it off again without any pop-up.
TEST_F(ConstructionPromptFlow, AHeldPressOnTheWorkgroupSwitchOffersTheWorkgroupsAPlainOneFlipsIt) {
  int16_t index = 0;
  const int16_t first = GetCurWG();
  const int16_t second = NewWorkgroup(&index);
  ASSERT_GT(second, 0);
  ASSERT_NE(second, first);
  ASSERT_EQ(GetCurWG(), first);
  GetGeoSelectList().Add(Point3(0, 0), false);
  GetGeoSelectList().Add(Point3(3, 4), false);
  ShowCADPalette();
  Hit(kCADPalWindow, 2);
  WindowPtr w = GetWindowOfNumber(kPromptWindow);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(TKGetItemValue(kPromptWindow, 24), 0);
  Rect r{};
  ASSERT_TRUE(TKGetItemRect(kPromptWindow, 24, &r));
  const Point corner = WindowLocalToGlobal(w, Point{int16_t(r.bottom - 1), int16_t(r.left + 1)});
  const Point upper = WindowLocalToGlobal(w, Point{int16_t(r.top + 1), int16_t((r.left + r.right) / 2)});

  // Held in the corner: the pop-up's second entry is the new workgroup.
  SetMouseState(corner, true);
  PostMenuChoice(kWGPopUpMenuID, 2);
  Hit(kPromptWindow, 24);
  EXPECT_EQ(GetCurWG(), second);
  EXPECT_EQ(TKGetItemValue(kPromptWindow, 24), 0) << "the pop-up leaves the switch off";

  // Released at once: the switch flips on; the queued choice of an unused pop-up stays unread.
  SetMouseState(upper, true);
  EventRecord up{};
  up.what = mouseUp;
  up.where = upper;
  ASSERT_EQ(PostEventRecord(up), noErr);
  Hit(kPromptWindow, 24);
  EXPECT_EQ(TKGetItemValue(kPromptWindow, 24), 1);
  EXPECT_EQ(GetCurWG(), second);

  // Held while on: no pop-up, the switch goes off and the workgroup stays.
  SetMouseState(corner, true);
  Hit(kPromptWindow, 24);
  EXPECT_EQ(TKGetItemValue(kPromptWindow, 24), 0);
  EXPECT_EQ(GetCurWG(), second);
  SetMouseState(corner, false);
  FlushEvents(everyEvent, 0);
}

// ---- The workgroup switches of every level, clicked as the user clicks them ----

namespace {

// The palette's fourth row: 19 the workgroup settings switch, 20 the workgroup list switch.
constexpr int16_t kSettingsSwitch = 19, kListSwitch = 20;
constexpr int16_t kWGSettingsWindow = 58;
std::vector<std::string> gListCaptions;

class PaletteWorkgroupSwitches : public ConstructionPromptFlow {
 protected:
  void SetUp() override {
    ConstructionPromptFlow::SetUp();
    if (HasFatalFailure()) return;
    savedEvents_ = GetEventPendingHooks();
    SetEventPendingHooks({});
    savedShell_ = GetShellDialogHooks();
    ShellDialogHooks shell = savedShell_;
    // Window 52 from the workgroup list's dialog, as the list makes its slot (no window object).
    shell.createListDialog = [](int16_t window, const std::string& caption) {
      gListCaptions.push_back(caption);
      return NewDlogWindow(kWGListDlog, window);
    };
    SetShellDialogHooks(shell);
    // Window 58 from its dialog, as the shell's open-window commands make it.
    WindowTableHooks table = GetWindowTableHooks();
    table.openDialogWindow = [](int16_t dlog, int16_t window) { return NewDlogWindow(dlog, window); };
    SetWindowTableHooks(table);
    gListCaptions.clear();
    WireToolkit();
    WireDialogEvents();
    ShowCADPalette();
    ASSERT_NE(OpenCADPal(), nullptr);
    MoveWindow(GetWindowOfNumber(kCADPalWindow), 900, 60, false);
    ShowWindow(GetWindowOfNumber(kCADPalWindow));
    Front();
  }
  void TearDown() override {
    for (int16_t n : {kWGListWindow, kWGSettingsWindow})
      if (GetWindowOfNumber(n)) CloseWindowByNumber(n);
    ClearDialogItemHitHandlers();
    SetShellDialogHooks(savedShell_);
    SetEventPendingHooks(savedEvents_);
    SetMouseState(Point{0, 0}, false);
    FlushEvents(everyEvent, 0);
    ConstructionPromptFlow::TearDown();
  }
  // The windows the switches open are put where they leave the palette free for the next click.
  static void Aside() {
    for (int16_t n : {kWGListWindow, kWGSettingsWindow})
      if (WindowPtr w = GetWindowOfNumber(n)) MoveWindow(w, 40, 500, false);
  }
  static void Click(int16_t item) {
    // The press must land on the palette's item, not on a window above it.
    const Point where = clicktest::ItemCentre(kCADPalWindow, item);
    WindowPtr under = nullptr;
    ASSERT_EQ(FindWindow(where, &under), inContent) << item;
    ASSERT_EQ(under, GetWindowOfNumber(kCADPalWindow)) << item;
    clicktest::ClickAt(where);
    Aside();
  }
  // A held press is handled at once only by the window in front (another window's first press
  // just brings it forward).
  static void Front() {
    SelectWindow(GetWindowOfNumber(kCADPalWindow));
    clicktest::DeliverPending();
  }
  static int16_t On(int16_t item) { return TKGetItemValue(kCADPalWindow, item); }
  static bool Open(int16_t window) { return GetWindowOfNumber(window) != nullptr; }
  // Neither workgroup switch takes a click: both stay off and neither window opens.
  void ExpectTheSwitchesTakeNoClick() {
    for (int16_t item : {kSettingsSwitch, kListSwitch}) {
      Click(item);
      EXPECT_EQ(On(item), 0) << item;
    }
    EXPECT_FALSE(Open(kWGSettingsWindow));
    EXPECT_FALSE(Open(kWGListWindow));
  }
  EventPendingHooks savedEvents_;
  ShellDialogHooks savedShell_;
};

// Items 19 and 20 of the main level and of the point, line, circle, shape and chain levels: a
// click flips the switch on and opens its window (58 the workgroup settings, 52 the workgroup
// list under its caption), the next click flips it off and closes the window; the level stays.
// The solid-derived level takes no action on them.
TEST_F(PaletteWorkgroupSwitches, EachLevelsItemsNineteenAndTwentyOpenAndCloseTheWorkgroupWindows) {
  for (int32_t level : {12, 0, 1, 2, 4, 11}) {
    SCOPED_TRACE(testing::Message() << "level " << level);
    SetCurrentCADSubPalette(level);
    SwitchCADSubPalette();
    for (int16_t item : {kSettingsSwitch, kListSwitch}) {
      SCOPED_TRACE(item);
      const int16_t window = item == kSettingsSwitch ? kWGSettingsWindow : kWGListWindow;
      ASSERT_TRUE(TKIsItemVisible(kCADPalWindow, item));
      ASSERT_EQ(On(item), 0);
      ASSERT_FALSE(Open(window));
      Click(item);
      EXPECT_EQ(On(item), 1);
      EXPECT_TRUE(Open(window));
      EXPECT_EQ(CurrentCADSubPalette(), level);
      Click(item);
      EXPECT_EQ(On(item), 0);
      EXPECT_FALSE(Open(window));
      EXPECT_EQ(CurrentCADSubPalette(), level);
    }
  }
  EXPECT_EQ(gListCaptions, std::vector<std::string>(6, ListDialogCaption(kWGListWindow)));
  SetCurrentCADSubPalette(10);
  SwitchCADSubPalette();
  ExpectTheSwitchesTakeNoClick();
}

// Item 20 pressed and held in its lower-left corner while off offers the workgroups: the pop-up's
// choice becomes current and the switch stays off with no list opened; a press let go at once
// flips it on and opens the list; held while on, it flips off and closes the list, no pop-up.
// With item 9 (the shape spreadsheet) on, the switches take no click at all.
TEST_F(PaletteWorkgroupSwitches, AHeldPressOnItemTwentyOffersTheWorkgroupsAPlainClickOpensTheList) {
  int16_t index = 0;
  const int16_t first = GetCurWG();
  const int16_t second = NewWorkgroup(&index);
  ASSERT_GT(second, 0);
  ASSERT_NE(second, first);
  ASSERT_EQ(GetCurWG(), first);

  PostMenuChoice(kWGPopUpMenuID, 2);
  Front();
  clicktest::ClickAt(clicktest::ItemLowerLeft(kCADPalWindow, kListSwitch), true);
  EXPECT_EQ(GetCurWG(), second);
  EXPECT_EQ(On(kListSwitch), 0) << "the pop-up leaves the switch off";
  EXPECT_FALSE(Open(kWGListWindow));

  Click(kListSwitch);
  EXPECT_EQ(On(kListSwitch), 1);
  EXPECT_TRUE(Open(kWGListWindow));
  EXPECT_EQ(GetCurWG(), second);

  Front();
  clicktest::ClickAt(clicktest::ItemLowerLeft(kCADPalWindow, kListSwitch), true);
  EXPECT_EQ(On(kListSwitch), 0);
  EXPECT_FALSE(Open(kWGListWindow));
  EXPECT_EQ(GetCurWG(), second);

  TKSetItemValue(kCADPalWindow, 9, 1, false);
  UpdateCADPalEnabling();
  ExpectTheSwitchesTakeNoClick();
  TKSetItemValue(kCADPalWindow, 9, 0, false);
}

// A switch shows whether its window is up: a workgroup window closed by its own close box turns
// its switch off, on the CAD palette (opened by a click on the switch) and on the prompt window.
TEST_F(PaletteWorkgroupSwitches, AWorkgroupWindowClosedByItsCloseBoxTurnsItsSwitchesOff) {
  struct Case {
    int16_t paletteItem, window, promptItem;
  } cases[] = {{kSettingsSwitch, kWGSettingsWindow, 25}, {kListSwitch, kWGListWindow, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    Front();
    Click(c.paletteItem);
    ASSERT_EQ(On(c.paletteItem), 1);
    ASSERT_TRUE(Open(c.window));
    SelectWindow(GetWindowOfNumber(c.window));
    clicktest::DeliverPending();
    clicktest::ClickCloseBox(c.window);
    EXPECT_FALSE(Open(c.window));
    EXPECT_EQ(On(c.paletteItem), 0);
    // The next click opens the window again rather than closing what is gone.
    Front();
    Click(c.paletteItem);
    EXPECT_EQ(On(c.paletteItem), 1);
    EXPECT_TRUE(Open(c.window));
    Click(c.paletteItem);
    ASSERT_FALSE(Open(c.window));
  }
  GetGeoSelectList().Add(Point3(0, 0), false);
  GetGeoSelectList().Add(Point3(3, 4), false);
  Hit(kCADPalWindow, 2);
  ASSERT_NE(GetWindowOfNumber(kPromptWindow), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.promptItem);
    Hit(kPromptWindow, c.promptItem);
    ASSERT_EQ(TKGetItemValue(kPromptWindow, c.promptItem), 1);
    ASSERT_TRUE(Open(c.window));
    Aside();
    SelectWindow(GetWindowOfNumber(c.window));
    clicktest::DeliverPending();
    clicktest::ClickCloseBox(c.window);
    EXPECT_FALSE(Open(c.window));
    EXPECT_EQ(TKGetItemValue(kPromptWindow, c.promptItem), 0);
  }
}

// The prompt window's item 25 is the same settings switch on window 11: on it opens window 58,
// off it closes it, and the palette's own switch is not touched.
TEST_F(PaletteWorkgroupSwitches, ThePromptsItemTwentyFiveSwitchesTheWorkgroupSettingsOnWindowEleven) {
  GetGeoSelectList().Add(Point3(0, 0), false);
  GetGeoSelectList().Add(Point3(3, 4), false);
  Hit(kCADPalWindow, 2);
  ASSERT_NE(GetWindowOfNumber(kPromptWindow), nullptr);
  ASSERT_EQ(TKGetItemValue(kPromptWindow, 25), 0);
  Hit(kPromptWindow, 25);
  EXPECT_EQ(TKGetItemValue(kPromptWindow, 25), 1);
  EXPECT_TRUE(Open(kWGSettingsWindow));
  EXPECT_EQ(On(kSettingsSwitch), 0);
  Hit(kPromptWindow, 25);
  EXPECT_EQ(TKGetItemValue(kPromptWindow, 25), 0);
  EXPECT_FALSE(Open(kWGSettingsWindow));
}

}  // namespace
