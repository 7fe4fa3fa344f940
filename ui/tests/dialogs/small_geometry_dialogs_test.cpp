// The select-by-reference dialog, the rotary milling question and the selection preference made
// from the program's resources: labels against the geometry and solid selections, a label of
// nothing or of a deleted entity, the question's enabling and stored choices, and Apply
// following the typed value.
#include "ui/dialogs/small_dialogs.h"

#include "document/defaults/dlog_records.h"
#include "geometry/joins.h"
#include "pathdata/curves/curve_conics.h"
#include "pathdata/curves/curve_store.h"
#include "pathdata/elements/geom_spline.h"
#include "platform/window_slots.h"
#include "solids/table/solid_table.h"
#include "ui/tests/dialogs/small_dialogs_fixture.h"

namespace {

using smalldlg::gUndoKinds;
using smalldlg::SmallDialogsTest;

// Counts palette refreshes through the hook that SetUp installs. It is global because it is shared
// by the hook and the test bodies; the label loop zeroes it on each pass, so an expected 1 belongs
// to that label alone.
int gRefreshes = 0;

class SmallGeometryDialogs : public SmallDialogsTest {
 protected:
  void SetUp() override {
    SmallDialogsTest::SetUp();
    gRefreshes = 0;
    SmallDialogHooks h;
    h.refreshPaletteButtons = [] { ++gRefreshes; };
    SetSmallDialogHooks(h);
  }
  // Deletes whatever dialog is still open, also when an ASSERT left a test halfway. A test that
  // deletes a dialog itself must clear the slot with SetSlot as well, as is done here, or this
  // loop would meet the deleted object again. The hooks go back to their defaults before the base
  // fixture is torn down.
  void TearDown() override {
    for (int16_t n : {kReferenceWindow, kRotMillWindow, kSelectionPrefWindow, kSegSplineWindow, kScaleTpWindow})
      if (CDlog* d = DialogObjectOf(n)) {
        delete d;
        SetSlot(n, nullptr, nullptr);
      }
    SetSmallDialogHooks(SmallDialogHooks{});
    SmallDialogsTest::TearDown();
  }
  // A Str255 keeps its length in byte 0 and its characters from byte 1, so the string is built
  // from t + 1 with t[0] as its length and no terminator is needed.
  static std::string Label(const GeoRef& g) {
    Str255 t;
    FormatGeoRefText(t, g);
    return std::string(reinterpret_cast<const char*>(t + 1), t[0]);
  }
  // Fills item 2, then hits the given item. With item 1 that presses the button on the typed text;
  // with item 2 it tells the dialog that the field was edited, which setting the text alone does
  // not do.
  static void Press(int16_t window, int16_t item, const std::string& text) {
    TKSetItemText(window, 2, text.c_str());
    Hit(window, item);
  }
};

TEST_F(SmallGeometryDialogs, ReferenceLabelsSelectAndDeselect) {
  const GeoRef line = Line(0, 0, 1, 0), circle = Circle(2, 2, 1), gone = Line(5, 5, 6, 6);
  MarkGeoDeleted(gone);
  // The argument chooses between selecting (true) and deselecting (false), and item 1 is captioned
  // to match: text 22 of list 5 here, text 23 for the second opening.
  ASSERT_TRUE(OpenReferenceDialog(true));
  EXPECT_EQ(Text(kReferenceWindow, 2), "P1");
  EXPECT_EQ(Text(kReferenceWindow, 1), LocalText(5, 22));
  struct Case {
    std::string label;
    bool selected;
  };
  // A label of a live line or circle selects one entity and refreshes the palette once. A deleted
  // entity, a number beyond the lines made here and an unknown letter select nothing and must not
  // refresh either.
  const Case cases[] = {
      {Label(line), true}, {Label(circle), true}, {Label(gone), false}, {"L999", false}, {"Q3", false}, {"", false},
  };
  for (const Case& c : cases) {
    GetGeoSelectList().Clear(false);
    gRefreshes = 0;
    Press(kReferenceWindow, 1, c.label);
    EXPECT_EQ(GetGeoSelectList().Count(), c.selected ? 1 : 0) << c.label;
    EXPECT_EQ(gRefreshes, c.selected ? 1 : 0) << c.label;
  }
  // Deselecting takes the labelled entity out and leaves the others.
  GetGeoSelectList().Add(line, false);
  GetGeoSelectList().Add(circle, false);
  // The dialog is closed by hand and its slot emptied, so that the deselecting one can be opened
  // under the same window number.
  delete DialogObjectOf(kReferenceWindow);
  SetSlot(kReferenceWindow, nullptr, nullptr);
  ASSERT_TRUE(OpenReferenceDialog(false));
  EXPECT_EQ(Text(kReferenceWindow, 2), "") << "the last label typed is kept";
  EXPECT_EQ(Text(kReferenceWindow, 1), LocalText(5, 23));
  Press(kReferenceWindow, 1, Label(line));
  EXPECT_FALSE(GetGeoSelectList().Contains(line));
  EXPECT_TRUE(GetGeoSelectList().Contains(circle));
}

// Calls SelectByReference without a dialog. The label is an S and the solid's number, in either
// case: the lower-case form is used for the deselection. A hidden solid is refused and stays out
// of the selection.
TEST_F(SmallGeometryDialogs, ReferenceLabelsOfSolids) {
  const int32_t a = AddBlock("a"), b = AddBlock("b");
  GetSolidRecPtr(b)->attributes |= 0x08;  // hidden
  GetSolidSelectList().Clear(false);
  EXPECT_TRUE(SelectByReference(true, ("S" + std::to_string(a)).c_str()));
  EXPECT_TRUE(GetSolidSelectList().HasBody(a));
  EXPECT_FALSE(SelectByReference(true, ("S" + std::to_string(b)).c_str()));
  EXPECT_FALSE(GetSolidSelectList().HasBody(b));
  EXPECT_TRUE(SelectByReference(false, ("s" + std::to_string(a)).c_str()));
  EXPECT_FALSE(GetSolidSelectList().HasBody(a));
}

TEST_F(SmallGeometryDialogs, RotaryMillQuestionEnablesAndStoresItsChoices) {
  struct Case {
    int16_t first, second;
    bool secondGroupEnabled;
    RotMillChoices stored;
  };
  // Items 3 to 5 are the first question and 6 to 8 the second; each choice is stored as its offset
  // in the group, so 5 and 8 give {2, 2}. With 3 chosen the second group is disabled but its
  // choice is still stored: 3 and 7 give {0, 1}. A second of 0 leaves the opening choice, item 8,
  // which is stored as 2.
  const Case cases[] = {
      {3, 7, false, {0, 1}}, {4, 6, true, {1, 0}}, {5, 8, true, {2, 2}}, {3, 0, false, {0, 2}},
  };
  for (const Case& c : cases) {
    auto* d = new CRotMillAlert();
    ASSERT_TRUE(OpenNewDialog(d));
    // Each pass opens on items 5 and 8 whatever the pass before stored, so the stored choices do
    // not seed the next question.
    EXPECT_NE(TKGetItemValue(kRotMillWindow, 5), 0);
    EXPECT_NE(TKGetItemValue(kRotMillWindow, 8), 0);
    // The second group is hit first because choosing item 3 disables it; in the other order the
    // case {3, 7} would be hitting a disabled item.
    if (c.second) Hit(kRotMillWindow, c.second);
    Hit(kRotMillWindow, c.first);
    for (int16_t item : {6, 7, 8, 10}) EXPECT_EQ(TKIsItemEnabled(kRotMillWindow, item), c.secondGroupEnabled) << item;
    Hit(kRotMillWindow, 1);
    EXPECT_TRUE(d->IsModalDone());
    const RotMillChoices got = GetRotMillChoices();
    EXPECT_EQ(got.first, c.stored.first) << c.first << " " << c.second;
    EXPECT_EQ(got.second, c.stored.second) << c.first << " " << c.second;
    delete d;
    SetSlot(kRotMillWindow, nullptr, nullptr);
  }
}

TEST_F(SmallGeometryDialogs, SelectionPreferenceApplyFollowsTheTypedValue) {
  const double stored = GetSelectionDefs();
  OpenSelectionPref();
  ASSERT_NE(DialogObjectOf(kSelectionPrefWindow), nullptr);
  EXPECT_NEAR(GetItemReal(kSelectionPrefWindow, 2), stored, 1e-9);
  EXPECT_FALSE(TKIsItemEnabled(kSelectionPrefWindow, 1));
  Press(kSelectionPrefWindow, 2, "14");
  EXPECT_TRUE(TKIsItemEnabled(kSelectionPrefWindow, 1));
  // The stored value typed back: Apply goes off again.
  char back[64];
  // Five decimals can differ from the stored value by up to 0.000005, and the dialog must still
  // take the text as unchanged.
  std::snprintf(back, sizeof back, "%.5f", stored);
  Press(kSelectionPrefWindow, 2, back);
  EXPECT_FALSE(TKIsItemEnabled(kSelectionPrefWindow, 1));
  // Typed again because the field now holds the stored value and Apply is off.
  Press(kSelectionPrefWindow, 2, "14");
  Hit(kSelectionPrefWindow, 1);
  EXPECT_NEAR(GetSelectionDefs(), 14, 1e-12);
  EXPECT_FALSE(TKIsItemEnabled(kSelectionPrefWindow, 1));
  // Closing without Apply stores nothing.
  Press(kSelectionPrefWindow, 2, "3");
  delete DialogObjectOf(kSelectionPrefWindow);
  SetSlot(kSelectionPrefWindow, nullptr, nullptr);
  EXPECT_NEAR(GetSelectionDefs(), 14, 1e-12);
}

// Live entities of a kind in the current workgroup.
int32_t LiveCount(int32_t kind) {
  // Records are numbered from 1 up to and including the count. Deleted ones keep their number, so
  // the array count alone is too high and each status has to be looked at. No workgroup record, or
  // a kind other than line and curve, gives 0.
  const WGRec* r = GetWGRec(GetCurWG());
  int32_t n = 0;
  for (int32_t i = 1, count = r ? WGArrayCount(*r, kind) : 0; i <= count; ++i) {
    if (kind == kGeoLine) {
      trLine l{};
      if (GetLineRecord(i, false, l) && !IsDeletedStatus(l.status)) ++n;
    } else if (kind == kGeoCurve) {
      trCurve c{};
      if (GetCurveRecord(i, c) && !IsDeletedStatus(c.status)) ++n;
    }
  }
  return n;
}

TEST_F(SmallGeometryDialogs, SegmentSplinesEnablesByTheSelectionAndSegments) {
  Geom::Spline s;
  const TPt3d start{2, 0, 0};
  EllipseArcSpline(2, 1, start, start, s);
  const GeoRef curve = MakeGeoRef(CreateCurve(GetCurWG(), s), kGeoCurve);
  const GeoRef circle = Circle(5, 5, 1);
  OpenSegSpline(false);
  ASSERT_NE(DialogObjectOf(kSegSplineWindow), nullptr);
  EXPECT_NEAR(GetItemReal(kSegSplineWindow, 2), 0.01, 1e-12);
  EXPECT_NE(TKGetItemValue(kSegSplineWindow, 6), 0);
  EXPECT_FALSE(TKIsItemEnabled(kSegSplineWindow, 1)) << "nothing selected";
  GetGeoSelectList().Add(circle, false);
  // Adding to the selection list directly does not pass through the dialog, so the button's state
  // is worked out again by this call. After the curve is added below, the hit on item 6 does the
  // same.
  RefreshSegSplineOK();
  EXPECT_TRUE(TKIsItemEnabled(kSegSplineWindow, 1)) << "a circle becomes lines";
  Hit(kSegSplineWindow, 7);
  EXPECT_FALSE(TKIsItemEnabled(kSegSplineWindow, 1)) << "lines and arcs need a curve";
  Hit(kSegSplineWindow, 5);
  EXPECT_TRUE(TKIsItemEnabled(kSegSplineWindow, 1)) << "every workgroup";
  Hit(kSegSplineWindow, 5);
  GetGeoSelectList().Clear(false);
  GetGeoSelectList().Add(curve, false);
  Hit(kSegSplineWindow, 6);
  ASSERT_TRUE(TKIsItemEnabled(kSegSplineWindow, 1));
  // Counted just before the conversion: the source curve must be gone afterwards and at least nine
  // lines added. The tolerance is set without a hit on its field, so pressing item 1 has to read
  // it from there.
  const int32_t lines = LiveCount(kGeoLine), curves = LiveCount(kGeoCurve);
  TKSetItemText(kSegSplineWindow, 2, "0.001");
  Hit(kSegSplineWindow, 1);
  EXPECT_EQ(LiveCount(kGeoCurve), curves - 1);
  EXPECT_GT(LiveCount(kGeoLine), lines + 8);
  // The tolerance and the lines-and-arcs choice are kept.
  Hit(kSegSplineWindow, 7);
  delete DialogObjectOf(kSegSplineWindow);
  SetSlot(kSegSplineWindow, nullptr, nullptr);
  // Two hits had left item 5 off, so it is the argument that turns it on here, while the tolerance
  // and item 7 come from the last dialog.
  OpenSegSpline(true);
  EXPECT_NEAR(GetItemReal(kSegSplineWindow, 2), 0.001, 1e-12);
  EXPECT_NE(TKGetItemValue(kSegSplineWindow, 7), 0);
  EXPECT_NE(TKGetItemValue(kSegSplineWindow, 5), 0);
}

TEST_F(SmallGeometryDialogs, ScaleToolpathModesAndTheRecord) {
  OpenScaleTp();
  auto* d = dynamic_cast<CScaleTp*>(DialogObjectOf(kScaleTpWindow));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(int32_t(d->Record().mode), 1);
  EXPECT_TRUE(TKIsItemVisible(kScaleTpWindow, 4));
  for (int16_t item : {6, 8, 10}) EXPECT_FALSE(TKIsItemVisible(kScaleTpWindow, item)) << item;
  // Setting the text does not reach the record; the hit on the field makes the dialog read it.
  TKSetItemText(kScaleTpWindow, 4, "25");
  Hit(kScaleTpWindow, 4);
  EXPECT_NEAR(d->Record().uniform, 25, 1e-12);
  // Per axis: 6, 8 and 10 shown, 4 hidden, the uniform factor kept.
  Hit(kScaleTpWindow, 3);
  EXPECT_EQ(int32_t(d->Record().mode), 2);
  EXPECT_FALSE(TKIsItemVisible(kScaleTpWindow, 4));
  for (int16_t item : {6, 8, 10}) EXPECT_TRUE(TKIsItemVisible(kScaleTpWindow, item)) << item;
  EXPECT_NEAR(d->Record().uniform, 25, 1e-12);
  struct Field {
    int16_t item;
    const char* text;
  } fields[] = {{6, "10"}, {8, "-20"}, {10, "5"}};
  for (const Field& f : fields) {
    TKSetItemText(kScaleTpWindow, f.item, f.text);
    Hit(kScaleTpWindow, f.item);
  }
  EXPECT_NEAR(d->Record().x, 10, 1e-12);
  EXPECT_NEAR(d->Record().y, -20, 1e-12);
  EXPECT_NEAR(d->Record().z, 5, 1e-12);
  // Scale: one undo state for the selected operations' toolpaths.
  gUndoKinds.clear();
  Hit(kScaleTpWindow, 1);
  // The whole list is compared, so a second undo state would fail as well as a missing one.
  EXPECT_EQ(gUndoKinds, std::vector<int32_t>{5});
  // Kept for the next one.
  delete d;
  SetSlot(kScaleTpWindow, nullptr, nullptr);
  OpenScaleTp();
  // Looked up again, since the earlier pointer went with the deleted dialog. The uniform factor is
  // still filled into item 4 although mode 2 hides that item.
  d = dynamic_cast<CScaleTp*>(DialogObjectOf(kScaleTpWindow));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(int32_t(d->Record().mode), 2);
  EXPECT_NEAR(GetItemReal(kScaleTpWindow, 8), -20, 1e-12);
  EXPECT_NEAR(GetItemReal(kScaleTpWindow, 4), 25, 1e-12);
}

}  // namespace
