// The absolute rotate and translate dialogs made headless from the program's resources, moving
// real geometry through the transform steps: the turn's sense by the order of the angles
// (checked against the rotation formula), a translation onto the same point that still files
// its undo step, the all-workgroups check that never comes back on, the run over every
// workgroup after the confirmation, and the palette's copies handing each move the stored record
// (recorded).
#include "ui/dialogs/abs_moves.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/tests/cs_fixture.h"
#include "solids/build/operation_edit.h"
#include "solids/build/solid_history.h"
#include "solids/table/solid_table.h"
#include "solids/transforms/transform_copies.h"
#include "solids/transforms/transform_hooks.h"
#include "solids/transforms/transform_records.h"
#include "solids/transforms/transform_windows.h"
#include "toolkit/toolkit_hooks.h"
#include "ui/tests/dialogs/small_dialogs_fixture.h"

namespace {

using smalldlg::gUndoKinds;
using smalldlg::SmallDialogsTest;

struct StepCall {
  int16_t kind;
  bool replace;
  std::vector<uint8_t> record;
};
std::vector<StepCall> gSteps;
bool (*gRealStep)(int16_t, bool, const uint8_t*) = nullptr;

class AbsMoves : public SmallDialogsTest {
 protected:
  void SetUp() override {
    SmallDialogsTest::SetUp();
    savedTransforms_ = GetTransformHooks();
    InstallTransformWindows();
    InstallAbsoluteMoves();
    gSteps.clear();
    ASSERT_GT(GetCurCS(), 0) << "a new part has a current CS";
  }
  void TearDown() override {
    for (int16_t w : {kAbsRotWindow, kAbsTransWindow}) CloseAbsMoveDialog(w);
    for (int16_t w : {int16_t(32), int16_t(33), int16_t(34), int16_t(35), int16_t(36), int16_t(kDupAndPaletteWindow)}) CloseTransformWindow(w);
    SetCurrentTransformKind(kNoTransformWindow);
    SetTransformHooks(savedTransforms_);
    SmallDialogsTest::TearDown();
  }
  std::vector<uint8_t> Stored(int16_t window) { return ResBytes(defaults_, FourCC("EngV"), window); }
  static void ExpectEnds(const GeoRef& l, double x0, double y0, double x1, double y1, const char* what) {
    const trLine now = LineNow(l);
    EXPECT_NEAR(now.start[0], x0, 1e-9) << what;
    EXPECT_NEAR(now.start[1], y0, 1e-9) << what;
    EXPECT_NEAR(now.end[0], x1, 1e-9) << what;
    EXPECT_NEAR(now.end[1], y1, 1e-9) << what;
  }
  TransformHooks savedTransforms_;
};

TEST_F(AbsMoves, TranslateOntoTheSamePointStillFilesAnUndoStep) {
  const GeoRef l = Line(0, 0, 1, 0);
  GetGeoSelectList().Add(l, false);
  OpenAbsTrans(true);
  ASSERT_NE(DialogObjectOf(kAbsTransWindow), nullptr) << "DLOG 12003";
  EXPECT_FALSE(AbsTransIsEmbedded());
  EXPECT_TRUE(TKIsItemVisible(kAbsTransWindow, kAbsTransApply));
  EXPECT_TRUE(TKIsItemEnabled(kAbsTransWindow, kAbsTransApply));
  for (int i = 0; i < 3; ++i) {
    SetItemRealValue(kAbsTransWindow, int16_t(kAbsTransFromH + 3 * i), 1.0 + i);
    SetItemRealValue(kAbsTransWindow, int16_t(kAbsTransToH + 3 * i), 1.0 + i);
  }
  Hit(kAbsTransWindow, kAbsTransApply);
  EXPECT_EQ(gUndoKinds, (std::vector<int32_t>{10}));
  ExpectEnds(l, 0, 0, 1, 0, "a move by (0, 0, 0)");
  SetItemRealValue(kAbsTransWindow, kAbsTransToH, 6);
  SetItemRealValue(kAbsTransWindow, kAbsTransToV, 5);
  Hit(kAbsTransWindow, kAbsTransApply);
  EXPECT_EQ(gUndoKinds.size(), 2u);
  ExpectEnds(l, 5, 3, 6, 3, "to minus from = (5, 3, 0)");
  EXPECT_NEAR(LineNow(l).start[2], 0, 1e-12);
  // The values went to the dialog's record, 49 bytes.
  const std::vector<uint8_t> rec = Stored(kAbsTransWindow);
  ASSERT_EQ(rec.size(), 49u);
  AbsTranslateRecord r;
  std::copy(rec.begin(), rec.end(), r.begin());
  const AbsTranslateParams p = ReadAbsTranslate(r);
  EXPECT_EQ(p.from[0], 1.0);
  EXPECT_EQ(p.to[0], 6.0);
  EXPECT_EQ(p.to[1], 5.0);
  EXPECT_EQ(p.to[2], 3.0);
}

// On a lathe CS that shows diameters the V fields take diameters: a typed diameter change moves
// the selection by half of it along the CS's V (radial) axis, the H change in full along H. The
// workgroup's geometry is kept in the current CS's own axes.
TEST_F(AbsMoves, LatheDiameterFieldsMoveTheSelectionByTheRadiusChange) {
  struct Restore {
    MachineDefHooks machine = GetMachineDefHooks();
    ToolkitHooks toolkit = GetToolkitHooks();
    ~Restore() {
      CloseAbsMoveDialog(kAbsTransWindow);
      SetToolkitHooks(toolkit);
      SetMachineDefHooks(machine);
      BuildWPTable();
      LoadCSList();
    }
  } restore;
  const ToolkitHooks savedToolkit = restore.toolkit;
  cstest::SetMachine(1);
  cstest::machine.lathe[0] = true;
  SetMachineDefHooks(cstest::TestHooks());
  BuildWPTable();
  LoadCSList();
  // The turning plane of the lathe work piece: its X along part Z, its Y (the radial axis) along part X.
  const int16_t lathe = NewCSFromMatrix(*GetCSMatrix(-4), 1, "turning");
  ToolkitHooks th = savedToolkit;
  th.diameterDisplay = [] { return true; };
  th.radiusOverride = nullptr;
  SetToolkitHooks(th);
  ASSERT_TRUE(IsLatheCS(lathe));
  ASSERT_TRUE(SetCurCS(lathe, false));
  ASSERT_TRUE(IsDiameterCS(GetCurCS()));

  const GeoRef l = Line(0, 0, 1, 0);
  const trLine before = LineNow(l);
  GetGeoSelectList().Add(l, false);
  OpenAbsTrans(true);
  ASSERT_NE(DialogObjectOf(kAbsTransWindow), nullptr);
  EXPECT_EQ(TKGetItemKind(kAbsTransWindow, kAbsTransFromV), kTKRadDiaNumericEditText);
  EXPECT_EQ(TKGetItemKind(kAbsTransWindow, kAbsTransToV), kTKRadDiaNumericEditText);
  for (int16_t item : {int16_t(kAbsTransFromH), int16_t(kAbsTransToH), int16_t(kAbsTransFromD), int16_t(kAbsTransToD)})
    EXPECT_EQ(TKGetItemKind(kAbsTransWindow, item), kTKNumericEditText) << "item " << item;

  struct Case {
    const char *fromH, *fromV, *toH, *toV;  // as typed: V as diameters
    double fromHv, fromDia, toHv, toDia;
  };
  trLine expect = before;
  for (const Case& c : {Case{"0", "10", "0", "14", 0, 10, 0, 14}, Case{"1", "4", "3.5", "1", 1, 4, 3.5, 1},
                        Case{"2", "6", "2", "6", 2, 6, 2, 6}}) {
    TKSetItemText(kAbsTransWindow, kAbsTransFromH, c.fromH);
    TKSetItemText(kAbsTransWindow, kAbsTransFromV, c.fromV);
    TKSetItemText(kAbsTransWindow, kAbsTransToH, c.toH);
    TKSetItemText(kAbsTransWindow, kAbsTransToV, c.toV);
    TKSetItemText(kAbsTransWindow, kAbsTransFromD, "0");
    TKSetItemText(kAbsTransWindow, kAbsTransToD, "0");
    EXPECT_DOUBLE_EQ(GetItemReal(kAbsTransWindow, kAbsTransToV), c.toDia / 2) << "a diameter field reads as a radius";
    Hit(kAbsTransWindow, kAbsTransApply);
    // Radial (V) by the radius change, axial (H) by the H change.
    const double dr = (c.toDia - c.fromDia) / 2, dh = c.toHv - c.fromHv;
    expect.start[0] += dh;
    expect.end[0] += dh;
    expect.start[1] += dr;
    expect.end[1] += dr;
    const trLine now = LineNow(l);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(now.start[k], expect.start[k], 1e-9) << c.fromV << " to " << c.toV << " axis " << k;
      EXPECT_NEAR(now.end[k], expect.end[k], 1e-9) << c.fromV << " to " << c.toV << " axis " << k;
    }
  }
}

TEST_F(AbsMoves, TheOrderOfTheAnglesGivesTheSenseOfTheTurn) {
  const GeoRef l = Line(2, 1, 3, 1);
  GetGeoSelectList().Add(l, false);
  OpenAbsRot(true);
  ASSERT_NE(DialogObjectOf(kAbsRotWindow), nullptr) << "DLOG 12004";
  // First opening: from 90 to 0 about the origin.
  EXPECT_EQ(GetItemReal(kAbsRotWindow, kAbsRotFrom), 90.0);
  EXPECT_EQ(GetItemReal(kAbsRotWindow, kAbsRotTo), 0.0);
  SetItemRealValue(kAbsRotWindow, kAbsRotCentreH, 1);
  SetItemRealValue(kAbsRotWindow, kAbsRotCentreV, 1);
  // About (1, 1) by angle a: (x, y) -> (1 + dx cos a - dy sin a, 1 + dx sin a + dy cos a).
  auto turned = [](double x, double y, double degrees, double out[2]) {
    const double a = degrees * std::acos(-1.0) / 180, dx = x - 1, dy = y - 1;
    out[0] = 1 + dx * std::cos(a) - dy * std::sin(a);
    out[1] = 1 + dx * std::sin(a) + dy * std::cos(a);
  };
  struct Case {
    double from, to, turn;  // turn: counter-clockwise degrees
  };
  double s[2] = {2, 1}, e[2] = {3, 1};
  for (const Case& c : {Case{90, 0, -90}, Case{0, 90, 90}, Case{30, 30, 0}, Case{10, 55, 45}}) {
    SetItemRealValue(kAbsRotWindow, kAbsRotFrom, c.from);
    SetItemRealValue(kAbsRotWindow, kAbsRotTo, c.to);
    Hit(kAbsRotWindow, kAbsRotApply);
    turned(s[0], s[1], c.turn, s);
    turned(e[0], e[1], c.turn, e);
    ExpectEnds(l, s[0], s[1], e[0], e[1], (std::to_string(c.from) + " to " + std::to_string(c.to)).c_str());
  }
  EXPECT_EQ(gUndoKinds, (std::vector<int32_t>(4, 10)));
}

TEST_F(AbsMoves, TheAllWorkgroupsCheckIsOffOnReopening) {
  OpenAbsRot(true);
  EXPECT_FALSE(TKIsItemEnabled(kAbsRotWindow, kAbsRotApply)) << "nothing selected";
  Hit(kAbsRotWindow, kAbsRotAllWG);
  EXPECT_EQ(TKGetItemValue(kAbsRotWindow, kAbsRotAllWG), 1);
  EXPECT_TRUE(TKIsItemEnabled(kAbsRotWindow, kAbsRotApply)) << "every workgroup is something to move";
  CloseAbsMoveDialog(kAbsRotWindow);
  const std::vector<uint8_t> rec = Stored(kAbsRotWindow);
  ASSERT_EQ(rec.size(), 33u);
  EXPECT_EQ(rec[32], 1) << "stored on";
  OpenAbsRot(true);
  EXPECT_EQ(TKGetItemValue(kAbsRotWindow, kAbsRotAllWG), 0);
  EXPECT_FALSE(TKIsItemEnabled(kAbsRotWindow, kAbsRotApply));
}

TEST_F(AbsMoves, AllWorkgroupsMovesEachAfterTheConfirmation) {
  const int16_t first = GetCurWG();
  const GeoRef a = Line(0, 0, 1, 0);
  int16_t index = 0;
  const int16_t second = NewWorkgroup(&index);
  ASSERT_GT(second, 0);
  GetWGRec(second)->displayState = 2;
  ASSERT_TRUE(SetCurWG(second));
  const GeoRef b = Line(0, 5, 2, 5);
  ASSERT_TRUE(SetCurWG(first));
  OpenAbsTrans(true);
  SetItemRealValue(kAbsTransWindow, kAbsTransToH, 1);
  SetItemRealValue(kAbsTransWindow, kAbsTransToV, 2);
  Hit(kAbsTransWindow, kAbsTransAllWG);
  // Cancelled: nothing moves.
  OSKQueueMessageBoxAnswer(kIDCANCEL);
  Hit(kAbsTransWindow, kAbsTransApply);
  ExpectEnds(a, 0, 0, 1, 0, "cancelled");
  OSKQueueMessageBoxAnswer(kIDCONTINUE);
  Hit(kAbsTransWindow, kAbsTransApply);
  ASSERT_EQ(OSKMessageBoxLog().size(), 2u);
  EXPECT_EQ(OSKMessageBoxLog()[1].text, LocalText(911, 40));
  EXPECT_EQ(GetCurWG(), first) << "the former workgroup is current again";
  ExpectEnds(a, 1, 2, 2, 2, "the first workgroup");
  ASSERT_TRUE(SetCurWG(second));
  ExpectEnds(b, 1, 7, 3, 7, "the second workgroup");
  ASSERT_TRUE(SetCurWG(first));
}

TEST_F(AbsMoves, ThePaletteRunsTheEmbeddedDialogsValuesOncePerCopy) {
  TransformHooks h = GetTransformHooks();
  gRealStep = h.absoluteStep;
  h.absoluteStep = [](int16_t kind, bool replace, const uint8_t* record) {
    const int32_t size = TransformRecordSize(kind);
    gSteps.push_back(StepCall{kind, replace, std::vector<uint8_t>(record, record + size)});
    return gRealStep(kind, replace, record);
  };
  SetTransformHooks(h);
  const GeoRef l = Line(1, 0, 2, 0);
  GetGeoSelectList().Add(l, false);
  OpenDupAndPalette(false);
  ASSERT_NE(OpenDupAndPaletteObject(), nullptr);
  HandleDupAndItem(kDupAndAbsRotate, true);
  ASSERT_NE(DialogObjectOf(kAbsRotWindow), nullptr) << "the radio opens the embedded dialog";
  EXPECT_TRUE(AbsRotIsEmbedded());
  EXPECT_FALSE(TKIsItemVisible(kAbsRotWindow, kAbsRotApply));
  EXPECT_FALSE(TKIsItemEnabled(kAbsRotWindow, kAbsRotApply));
  // 16 pixels right of the palette, top edges aligned.
  WindowPtr palette = GetWindowOfNumber(kDupAndPaletteWindow), rot = GetWindowOfNumber(kAbsRotWindow);
  ASSERT_TRUE(palette && rot && palette->strucRgn && rot->strucRgn);
  EXPECT_EQ((**rot->strucRgn).rgnBBox.left, (**palette->strucRgn).rgnBBox.right + 16);
  EXPECT_EQ((**rot->strucRgn).rgnBBox.top, (**palette->strucRgn).rgnBBox.top);
  SetItemRealValue(kAbsRotWindow, kAbsRotFrom, 0);
  SetItemRealValue(kAbsRotWindow, kAbsRotTo, 90);
  Hit(kAbsRotWindow, kAbsRotTo);  // an edit stores the values
  SetItemRealValue(kDupAndPaletteWindow, kDupAndCopies, 2);
  HandleDupAndItem(kDupAndDoIt, true);
  ASSERT_EQ(gSteps.size(), 2u);
  AbsRotateParams want;
  want.from = 0;
  want.to = 90;
  const AbsRotateRecord wantRec = WriteAbsRotate(want);
  for (const StepCall& c : gSteps) {
    EXPECT_EQ(c.kind, kAbsRotWindow);
    EXPECT_EQ(c.record, std::vector<uint8_t>(wantRec.begin(), wantRec.end()));
  }
  // No duplicate is made without the shell: the one line turned twice, a half turn in all.
  ExpectEnds(l, -1, 0, -2, 0, "two quarter turns");
  // Another mode closes the embedded dialog.
  HandleDupAndItem(kDupAndTranslate, true);
  EXPECT_EQ(DialogObjectOf(kAbsRotWindow), nullptr);
}

// The edit of a recorded absolute move brings up its dialog with the recorded values: a single
// move standalone with its own Apply, a run of copies through the duplicate-and-transform
// palette showing the run's radios and copy count.
TEST_F(AbsMoves, TheEditOfARecordedMoveShowsItsDialogWithTheRecordedValues) {
  InstallOperationEdit();
  AbsRotateParams rot;
  rot.from = 30;
  rot.to = 120;
  rot.centreH = 1.5;
  rot.centreV = -2;
  rot.allWorkgroups = 1;
  const AbsRotateRecord rotRec = WriteAbsRotate(rot);
  AbsTranslateParams tr;
  for (int i = 0; i < 3; ++i) {
    tr.from[i] = 1 + i;
    tr.to[i] = 10 + i;
  }
  const AbsTranslateRecord trRec = WriteAbsTranslate(tr);
  const struct Case {
    const char* name;
    int32_t kind;
    bool standalone;
    std::vector<int16_t> paletteOn;  // the palette's radios on, for a run
  } cases[] = {
      {"rotate", kOpAbsRotate, true, {}},
      {"translate", kOpAbsTranslate, true, {}},
      {"rotate copies", kOpAbsRotateCopies, false, {kDupAndAbsRotate}},
      {"translate copies", kOpAbsTranslateCopies, false, {kDupAndTranslate, kDupAndAbsTranslate}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool rotate = c.kind == kOpAbsRotate || c.kind == kOpAbsRotateCopies;
    const int16_t window = rotate ? kAbsRotWindow : kAbsTransWindow;
    SolidRec r;
    r.cs = GetCurCS();
    const int32_t s = AddSolidToList(r, c.name);
    ASSERT_GT(s, 0);
    const uint8_t* bytes = rotate ? rotRec.data() : trRec.data();
    if (c.standalone) {
      if (rotate) RecordAbsRotate(s, rotRec, -1);
      else RecordAbsTranslate(s, trRec, -1);
    } else {
      RecordTransformCopies(s, c.kind, bytes, 3, -1);
    }
    EditSolidOperation(s);
    ASSERT_NE(DialogObjectOf(window), nullptr);
    EXPECT_EQ(rotate ? AbsRotIsEmbedded() : AbsTransIsEmbedded(), !c.standalone);
    if (rotate) {
      EXPECT_DOUBLE_EQ(GetItemReal(window, kAbsRotFrom), 30);
      EXPECT_DOUBLE_EQ(GetItemReal(window, kAbsRotTo), 120);
      EXPECT_DOUBLE_EQ(GetItemReal(window, kAbsRotCentreH), 1.5);
      EXPECT_DOUBLE_EQ(GetItemReal(window, kAbsRotCentreV), -2);
      EXPECT_EQ(TKGetItemValue(window, kAbsRotAllWG), 1);
    } else {
      const int16_t items[] = {kAbsTransFromH, kAbsTransFromV, kAbsTransFromD, kAbsTransToH, kAbsTransToV, kAbsTransToD};
      const double want[] = {1, 2, 3, 10, 11, 12};
      for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(GetItemReal(window, items[i]), want[i]) << items[i];
      EXPECT_EQ(TKGetItemValue(window, kAbsTransAllWG), 0);
    }
    if (!c.standalone) {
      ASSERT_NE(OpenDupAndPaletteObject(), nullptr);
      for (int16_t item : {3, 4, 5, 6, 7, 11, 12}) {
        const bool on = std::find(c.paletteOn.begin(), c.paletteOn.end(), item) != c.paletteOn.end();
        EXPECT_EQ(TKGetItemValue(kDupAndPaletteWindow, item), on ? 1 : 0) << "radio " << item;
      }
      EXPECT_DOUBLE_EQ(GetItemReal(kDupAndPaletteWindow, kDupAndCopies), 3);
      EXPECT_TRUE(TKIsItemEnabled(kDupAndPaletteWindow, kDupAndDoIt));
    }
    EndSolidEdit();
    CloseAbsMoveDialog(window);
    CloseTransformWindow(kDupAndPaletteWindow);
  }
}

}  // namespace
