// The entry palettes 61, 62 and 63 over a pocket and a surface process: building (every choice,
// the pocket of style 3), the commits of every item against the fields and the defaults sections,
// palette 63's couplings of radius, slope and pitch against plain trigonometry, its help picture
// and the enable rules of the choice radios, and a tool without a radius.
#include "ui/processdlg/entry_palettes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "document/op_info.h"
#include "platform/dialogs.h"
#include "services/alerts.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "ui/tests/processdlg/palettes_fixture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// The two tables name the same entry values at the pocket's and the surface's own offsets. A test
// takes the one that matches the record's kind, 2 for a pocket and 4 for a surface.
const EntryBlockFields& P = kPocketEntryFields;
const EntryBlockFields& S = kSurfaceEntryFields;

class EntryPalettes : public procdlgtest::PalettesTest {
 protected:
  void SetUp() override {
    PalettesTest::SetUp();
    EndMill(1, 0.25, 0.0);
  }
  static trOpInfo Pocket(int32_t choice, int32_t style = 1) {
    trOpInfo r = Mill(2);
    r.set(OpInfoCut::kPocketType, style);
    r.set(P.choice, choice);
    return r;
  }
  static trOpInfo Surface(int32_t choice) {
    trOpInfo r = Mill(4);
    r.set(S.choice, choice);
    return r;
  }
  static void Open(int16_t window, const trOpInfo& r, int16_t tool = 1) {
    // The build fills the palette from the current process, so the record and tool are set first.
    // Windows 61, 62 and 63 use dialogs 36, 37 and 38.
    MakeCurrent(1, r, tool);
    const int16_t dlog = window == 61 ? 36 : window == 62 ? 37 : 38;
    ASSERT_TRUE(NewDlogWindow(dlog, window));
    if (window == 61) BuildEntryPalette61();
    else if (window == 62) BuildEntryPalette62();
    else BuildEntryPalette63();
  }
  static void Type(int16_t window, int16_t item, double value) {
    // Filling the item does not touch the record; the commit that follows reads the item and
    // stores it. Tests that call SetItemReal alone rely on this.
    SetItemReal(window, item, value);
    if (window == 61) CommitEntryItem61(item);
    else if (window == 62) CommitEntryItem62(item);
    else CommitEntryItem63(item);
  }
  static void Focus(int16_t window, int16_t item) {
    SelectDialogItemText(GetWindowOfNumber(window), item, 0, 32767);
  }
  static int16_t Picture() {
    // Reads the picture the item really holds, which can differ from the one
    // LastEntryHelpPicture63 remembers; -1 means there is no such item.
    const DlogItemRec* r = TKItemRec(63, kEntryHelpItem63);
    return r ? r->data.bgPict.pictId : int16_t(-1);
  }
  static bool Shown(int16_t w, int16_t item) { return TKIsItemVisible(w, item); }
  static bool Enabled(int16_t w, int16_t item) { return TKIsItemEnabled(w, item); }
};

TEST_F(EntryPalettes, Palette63KeepsRadiusSlopeAndPitchInStep) {
  Open(63, Pocket(2));
  // The slope is the fixed partner: typing the slope or radius recomputes the pitch, and typing
  // the pitch recomputes the radius. With slope 0.1 and radius 0.5, the pitch is 0.5 / (pi * 0.1)
  // = 1.59155 and the stored factor 0.5 / 0.25 = 2.
  Type(63, 8, 0.1);
  Type(63, 5, 0.5);
  const trOpInfo r = Now();
  EXPECT_DOUBLE_EQ(r.get(P.slope), 0.1);
  EXPECT_DOUBLE_EQ(r.get(P.radiusFactor), 0.5 / 0.25);
  EXPECT_NEAR(r.get(P.pitch), 0.5 / (kPi * 0.1), 1e-12);
  EXPECT_NEAR(r.get(P.pitch), 1.59155, 1e-5);
  EXPECT_NEAR(GetItemReal(63, 18), 1.59155, 1e-5);
  EXPECT_NEAR(GetItemReal(63, 34), std::atan(0.1) * 180 / kPi, 1e-5);
  // Saved as the pocket's section 6.
  const trOpInfo d = Defaults(6, 2);
  EXPECT_DOUBLE_EQ(d.get(P.radiusFactor), 2.0);
  EXPECT_NEAR(d.get(P.pitch), 1.59155, 1e-5);
  // A slope of 0 makes the pitch the radius.
  Type(63, 8, 0.0);
  EXPECT_DOUBLE_EQ(Now().get(P.pitch), 0.5);
  // An angle: its tangent is the slope; 90 gives 0.
  Type(63, 34, 30.0);
  EXPECT_NEAR(Now().get(P.slope), std::tan(kPi / 6), 1e-12);
  EXPECT_NEAR(GetItemReal(63, 8), std::tan(kPi / 6), 1e-5);
  EXPECT_NEAR(Now().get(P.pitch), 0.5 / (kPi * std::tan(kPi / 6)), 1e-12);
  Type(63, 34, 90.0);
  EXPECT_DOUBLE_EQ(Now().get(P.slope), 0.0);
  EXPECT_NEAR(GetItemReal(63, 8), 0.0, 1e-9);
  // A pitch gives the radius back: pi * slope * pitch, stored as a fraction of the tool radius.
  Type(63, 8, 0.05);
  // The radius comes to pi * 0.05 * 2 = 0.314159, which the record holds as 0.314159 / 0.25 =
  // 1.25664.
  Type(63, 18, 2.0);
  EXPECT_DOUBLE_EQ(Now().get(P.pitch), 2.0);
  EXPECT_NEAR(GetItemReal(63, 5), kPi * 0.05 * 2.0, 1e-5);
  EXPECT_NEAR(Now().get(P.radiusFactor), kPi * 0.05 * 2.0 / 0.25, 1e-12);
}

TEST_F(EntryPalettes, Palette63StoresTheOtherValuesAndTheChoice) {
  Open(63, Pocket(0));
  struct Case {
    int16_t item;
    OpInfoField<double> field;
    double value;
  };
  // Item 29 has to come after item 23: the check after the loop expects its 0.875 in item 23.
  const Case cases[] = {{2, P.value1, 0.125}, {12, P.value4, 0.375}, {23, P.value6, 0.625}, {29, P.value6, 0.875},
                        {26, P.value7, 1.125}};
  for (const Case& c : cases) {
    Type(63, c.item, c.value);
    EXPECT_DOUBLE_EQ(Now().get(c.field), c.value) << c.item;
    EXPECT_DOUBLE_EQ(Defaults(6, 2).get(c.field), c.value) << c.item;
  }
  // Items 23 and 29 are the one field: each shows what the other stored.
  EXPECT_NEAR(GetItemReal(63, 23), 0.875, 1e-9);
  // The radio numbers do not follow the choices. Radio 15 comes last because the palette opens
  // with choice 0, so its hit has to bring the choice back from 4.
  const std::pair<int16_t, int32_t> radios[] = {{16, 1}, {22, 2}, {20, 3}, {21, 4}, {15, 0}};
  for (auto [item, choice] : radios) {
    EntryPaletteHit63(item);
    EXPECT_EQ(Now().get(P.choice), choice) << item;
    EXPECT_EQ(Defaults(6, 2).get(P.choice), choice) << item;
  }
}

TEST_F(EntryPalettes, Palette63EnablesTheItemsOfTheChoice) {
  struct Case {
    int16_t radio;
    bool helix, turns, circle, plunge;
  };
  // The rows are choices 0 to 4 in order. The helix items go with choices 2 to 4, the circle items
  // with 2 alone and the turns items with 4 alone; choices 0 and 1 show item 7 in place of item
  // 39.
  const Case cases[] = {{15, false, false, false, true}, {16, false, false, false, true},
                        {22, true, false, true, false},  {20, true, false, false, false},
                        {21, true, true, false, false}};
  Open(63, Pocket(0));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "radio " << c.radio);
    EntryPaletteHit63(c.radio);
    EXPECT_EQ(Enabled(63, 18), c.helix);
    EXPECT_EQ(Enabled(63, 17), c.helix);
    EXPECT_EQ(Enabled(63, 12), !c.helix);
    EXPECT_EQ(Enabled(63, 14), !c.helix);
    for (int16_t item : {23, 25, 26, 28}) EXPECT_EQ(Enabled(63, item), c.turns) << item;
    for (int16_t item : {29, 31}) EXPECT_EQ(Enabled(63, item), c.circle) << item;
    EXPECT_EQ(Shown(63, 7), c.plunge);
    EXPECT_EQ(Shown(63, 39), !c.plunge);
  }
}

TEST_F(EntryPalettes, TheBuildShowsTheStoredChoice) {
  for (int32_t choice = 0; choice <= 4; ++choice) {
    SCOPED_TRACE(testing::Message() << "choice " << choice);
    trOpInfo r = Pocket(choice);
    r.set(P.radiusFactor, 0.8);
    r.set(P.slope, 0.2);
    Open(63, r);
    // The index is the choice, so exactly the radio at position choice may be on.
    const int16_t radio[] = {15, 16, 22, 20, 21};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(TKGetItemValue(63, radio[i]), i == choice ? 1 : 0) << radio[i];
    EXPECT_NEAR(GetItemReal(63, 5), 0.2, 1e-9);  // 0.8 of the radius 0.25
    EXPECT_NEAR(GetItemReal(63, 34), std::atan(0.2) * 180 / kPi, 1e-5);
    EXPECT_EQ(Enabled(63, 18), choice >= 2);
    // A fresh palette starts with 3201 for all five choices, the picture that items 2 and 12 also
    // have.
    EXPECT_EQ(Picture(), 3201);
    char unit[256] = {};
    TKGetItemText(63, 11, unit);
    EXPECT_EQ(std::string(unit), "Z/in");
    CloseAllWindows();
  }
}

TEST_F(EntryPalettes, TheHelpPictureFollowsTheEditItem) {
  struct Case {
    int32_t choice;
    int16_t item, picture;
  };
  // The picture depends on the choice as well as the item: item 8 gives 3205 for choice 2 but 3200
  // for choice 0, and item 34 gives 3203 for choice 3 but 3199 for choice 1.
  const Case cases[] = {{2, 5, 3202}, {2, 8, 3205}, {0, 8, 3200}, {2, 18, 3204},
                        {3, 34, 3203}, {1, 34, 3199}, {2, 2, 3201}, {0, 12, 3201}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "choice " << c.choice << " item " << c.item);
    Open(63, Pocket(c.choice));
    Focus(63, c.item);
    UpdateEntryHelpPicture63();
    EXPECT_EQ(Picture(), c.picture);
    EXPECT_EQ(LastEntryHelpPicture63(), c.picture);
    CloseAllWindows();
  }
  // Between two items of the same picture the item is not set again.
  Open(63, Pocket(0));
  Focus(63, 2);
  UpdateEntryHelpPicture63();
  // 999 is a marker put in past the palette's own record of the last picture. Items 2 and 12 both
  // need 3201, so the update leaves the marker alone; item 5 needs 3202 and replaces it.
  TKSetItemPicture(63, kEntryHelpItem63, 999, false);
  Focus(63, 12);
  UpdateEntryHelpPicture63();
  EXPECT_EQ(Picture(), 999);
  Focus(63, 5);
  UpdateEntryHelpPicture63();
  EXPECT_EQ(Picture(), 3202);
}

TEST_F(EntryPalettes, ARadiusWithoutAMillToolRadiusIsStoredAsTyped) {
  // No tool at all, then a tool of radius 0.
  for (int16_t tool : {int16_t(0), int16_t(2)}) {
    SCOPED_TRACE(testing::Message() << "tool " << tool);
    if (tool == 2) EndMill(2, 0.0, 0.0);
    trOpInfo r = Pocket(2);
    r.set(P.slope, 0.1);
    r.set(P.value4, 0.7);
    Open(63, r, tool);
    // With no radius to divide by, the factor field holds 0.4 itself, and the pitch still follows
    // as 0.4 / (pi * 0.1) = 1.27324. Opening the palette again must show 0.4, not 0.4 times a
    // radius of 0.
    Type(63, 5, 0.4);
    EXPECT_DOUBLE_EQ(Now().get(P.radiusFactor), 0.4);
    EXPECT_TRUE(std::isfinite(Now().get(P.pitch)));
    EXPECT_NEAR(Now().get(P.pitch), 0.4 / (kPi * 0.1), 1e-12);
    EXPECT_DOUBLE_EQ(Now().get(P.value4), 0.7);
    CloseAllWindows();
    Open(63, Now(), tool);
    EXPECT_NEAR(GetItemReal(63, 5), 0.4, 1e-9);
    CloseAllWindows();
  }
}

TEST_F(EntryPalettes, ASurfaceProcessKeepsItsOwnFieldsWithoutCouplings) {
  trOpInfo r = Surface(2);
  r.set(P.slope, 0.3);  // the pocket column's bytes: untouched by the surface palette
  Open(63, r);
  EXPECT_FALSE(Shown(63, 34));
  Type(63, 8, 0.1);
  Type(63, 5, 0.5);
  // With the pocket's coupling, a pitch of 4 would change the radius factor to pi * 0.1 * 4 /
  // 0.25, about 5.03. Here it stays 0.5 / 0.25 = 2; the scaling by the tool radius still applies.
  Type(63, 18, 4.0);
  const trOpInfo n = Now();
  EXPECT_DOUBLE_EQ(n.get(S.slope), 0.1);
  EXPECT_DOUBLE_EQ(n.get(S.radiusFactor), 2.0);
  EXPECT_DOUBLE_EQ(n.get(S.pitch), 4.0);
  EXPECT_DOUBLE_EQ(n.get(P.slope), 0.3);
  EXPECT_DOUBLE_EQ(Defaults(24, 4).get(S.pitch), 4.0);
  EntryPaletteHit63(21);
  EXPECT_EQ(Now().get(S.choice), 4);
}

TEST_F(EntryPalettes, Palette62StoresItsItemsAndFollowsTheChoice) {
  Open(62, Pocket(3));
  EXPECT_TRUE(Enabled(62, 20));
  EXPECT_TRUE(Shown(62, 22));
  Type(62, 5, 0.125);
  EXPECT_DOUBLE_EQ(Now().get(P.radiusFactor), 0.5);
  Type(62, 23, 45.0);
  EXPECT_NEAR(Now().get(P.slope), 1.0, 1e-12);
  Type(62, 20, 0.3);
  EXPECT_DOUBLE_EQ(Now().get(P.pitch), 0.3);
  Type(62, 12, 0.2);
  EXPECT_DOUBLE_EQ(Now().get(P.value4), 0.2);
  EXPECT_DOUBLE_EQ(Defaults(5, 2).get(P.value4), 0.2);
  // The slope item shows its angle, and the angle its slope.
  SetItemReal(62, 8, 0.5);
  // The hit brings the partner item up to date from the item's text: slope 0.5 shows as 26.565
  // degrees, and 90 degrees comes back as slope 0.
  EntryPaletteHit62(8);
  EXPECT_NEAR(GetItemReal(62, 23), std::atan(0.5) * 180 / kPi, 1e-5);
  SetItemReal(62, 23, 90);
  EntryPaletteHit62(23);
  EXPECT_NEAR(GetItemReal(62, 8), 0.0, 1e-9);
  // In this palette, radios 16 to 19 are choices 0 to 3 in order, unlike palette 63. Only choice 3
  // enables item 20 and shows item 22.
  for (auto [radio, choice] : {std::pair<int16_t, int32_t>{16, 0}, {17, 1}, {18, 2}, {19, 3}}) {
    EntryPaletteHit62(radio);
    EXPECT_EQ(Now().get(P.choice), choice);
    EXPECT_EQ(Enabled(62, 20), choice == 3);
    EXPECT_EQ(Shown(62, 22), choice == 3);
  }
}

TEST_F(EntryPalettes, Palette62WithoutAToolRadiusStoresTheRadiusAsTyped) {
  trOpInfo r = Pocket(1);
  r.set(P.slope, 0.2);
  Open(62, r, 0);
  Type(62, 5, 0.3);
  EXPECT_DOUBLE_EQ(Now().get(P.radiusFactor), 0.3);
  EXPECT_DOUBLE_EQ(Now().get(P.slope), 0.2);
  EXPECT_EQ(Now().get(P.choice), 1);
}

TEST_F(EntryPalettes, Palette62OfAPocketOfStyle3ShowsNoChoice) {
  Open(62, Pocket(1, 3));
  // Style 3 hides the four choice radios together with items 15, 20 and 22, even though the record
  // holds a choice.
  for (int16_t item : {16, 17, 18, 19, 20, 22, 15}) EXPECT_FALSE(Shown(62, item)) << item;
  EXPECT_TRUE(Shown(62, 2));
}

TEST_F(EntryPalettes, Palette61StoresBothValuesInTheKindsColumn) {
  Open(61, Pocket(0));
  // Item 1 is only filled in, not committed: the commit of item 2 stores both values.
  SetItemReal(61, 1, 0.5);
  Type(61, 2, 0.05);
  EXPECT_DOUBLE_EQ(Now().get(P.first), 0.5);
  EXPECT_DOUBLE_EQ(Now().get(P.second), 0.05);
  // For a pocket, palettes 61, 62 and 63 save to sections 4, 5 and 6; for a surface, palette 61
  // saves to 22 and palette 63 to 24.
  EXPECT_DOUBLE_EQ(Defaults(4, 2).get(P.second), 0.05);
  CloseAllWindows();
  Open(61, Surface(0));
  SetItemReal(61, 1, 0.25);
  Type(61, 2, 0.1);
  EXPECT_DOUBLE_EQ(Now().get(S.first), 0.25);
  EXPECT_DOUBLE_EQ(Now().get(S.second), 0.1);
  EXPECT_DOUBLE_EQ(Defaults(22, 4).get(S.second), 0.1);
}

TEST_F(EntryPalettes, NothingHappensWhileClosedOrForAnotherKind) {
  MakeCurrent(1, Pocket(0), 1);
  // Palette 63 is not open yet, so neither call may write: radio 22 would otherwise have stored
  // choice 2.
  CommitEntryItem63(5);
  EntryPaletteHit63(22);
  EXPECT_EQ(Now().get(P.choice), 0);
  // A contour process: the palette is left as its resource made it.
  Open(63, Mill(1));
  // A pocket with choice 0 would have radio 15 on after the build. It is still off, so the build
  // passed over this kind, and the commit below likewise leaves the factor at 0.
  EXPECT_EQ(TKGetItemValue(63, 15), 0);
  SetItemReal(63, 5, 0.5);
  CommitEntryItem63(5);
  EXPECT_DOUBLE_EQ(Now().get(P.radiusFactor), 0.0);
}

}  // namespace
