// The edit of a recorded operation brings up the solid, creation, advanced and surface palettes
// and the operation's dialog headless, from the program's own dialog resources: which windows
// come up, the recorded values in the dialog's items, the frame around the palette item of the
// edited operation and its removal when the edit ends.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "document/undo/undo_manager.h"
#include "document/undo_registry.h"
#include "pathdata/curves/modeller_units.h"
#include "platform/quickdraw.h"
#include "services/alerts.h"
#include "solids/bi/body_interface.h"
#include "solids/build/operation_edit.h"
#include "solids/build/solid_history.h"
#include "solids/dialogs/blend_dialog.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"
#include "solids/tests/windows/palette_fixture.h"
#include "solids/windows/adv_solids.h"
#include "solids/windows/body_bag.h"
#include "solids/windows/solid_palettes.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"

namespace {

bool IsUp(int16_t w) { return GetWindowOfNumber(w) != nullptr; }

// The pixel just outside the item's left edge, where the frame runs: pure red when framed.
bool Framed(int16_t window, int16_t item) {
  WindowPtr w = GetWindowOfNumber(window);
  if (!w) return false;
  const Rect r = TKGetItemRecRect(window, item);
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(w);
  RGBColor c{};
  GetCPixel(int16_t(r.left - 2), int16_t(r.top + 5), &c);
  SetPort(saved);
  return c.red == 0xFFFF && c.green == 0 && c.blue == 0;
}

std::vector<int16_t> gActionsPressed;

class EditPalettes : public solidtest::PaletteTest {
 protected:
  void SetUp() override {
    PaletteTest::SetUp();
    ResetUndoManager();
    RegisterUndoStateFactories();
    ResetSolidHistoryState();
    SetSolidHistoryHooks(SolidHistoryHooks{});
    BodyBagViewHooks bag;
    bag.displayBarSolidsOn = [] { return true; };
    SetBodyBagViewHooks(bag);
    ClearBagRows();
    InstallOperationEdit();
    SetOperationEditHooks(OperationEditHooks{});
    SolidPaletteHooks p;
    p.markEditedOpItem = MarkEditedOpItem;
    SetSolidPaletteHooks(p);
    gActionsPressed.clear();
  }
  void TearDown() override {
    EndSolidEdit();
    PaletteTest::TearDown();
    SetSolidPaletteHooks(SolidPaletteHooks{});
    SetBodyBagViewHooks(BodyBagViewHooks{});
    ClearBagRows();
    GetSolidSelectList().ClearQuiet();
    CommitUndoStates();
    ResetUndoManager();
    ResetSolidHistoryState();
  }
  static int32_t Box(const char* name, double x0, double x1) {
    const double k = ModellerToFactor();
    SolidRec r;
    r.bodyId = uint64_t(BiPrimitiveBlock({x0 * k, 0, 0}, {x1 * k, k, k}));
    r.cs = 1;
    return AddSolidToList(r, name);
  }
  // Every window closed with the palettes' switches off first, so that no case finds the
  // dialogs of the one before reopened from the palettes' stored state.
  static void CloseAll() {
    OpenBlendDialog(false);
    for (int16_t w : {105, 106, 116, 152})
      if (IsUp(w))
        for (int16_t i = 1; i <= TKGetLastItem(w); ++i) TKSetItemValue(w, i, 0, false);
    for (int16_t n = 0; n < kNoWindow; ++n) solidtest::CloseForTest(n);
  }
};

struct ItemValue {
  int16_t window, item;
  double value;
};
struct FrameAt {
  int16_t window, item;
};

// For each kind: the windows the edit brings up, the recorded values its dialog shows, the
// palette items framed while the edit is open, and windows that must stay closed. The values
// are the ones the recorder was given; the items are where each dialog's apply reads them.
TEST_F(EditPalettes, EachKindBringsUpItsPalettesAndDialogWithTheRecordedValuesAndFramesItsItem) {
  const int32_t a = Box("A", 0, 1), b = Box("B", 0.5, 1.5);
  SolidifyRecord mode{};
  const int32_t four = 4;
  const double offsets[3] = {0.75, -0.5, 0.125};  // bytes 76, 84 and 92 of the record
  std::memcpy(mode.data(), &four, 4);
  std::memcpy(mode.data() + 4, offsets, sizeof offsets);

  struct Case {
    const char* name;
    void (*record)(int32_t solid, int32_t a, int32_t b, const SolidifyRecord& mode);
    std::vector<int16_t> up, closed;
    std::vector<ItemValue> values;
    std::vector<FrameAt> frames;
  } cases[] = {
      {"sphere", [](int32_t s, int32_t, int32_t, const SolidifyRecord&) { RecordSphere(s, 1, 2, 3, 0.5); },
       {105, 106, 108}, {118, 152, 116},
       {{108, 2, 1}, {108, 5, 2}, {108, 8, 3}, {108, 11, 0.5}, {106, 1, 1}},
       {{105, 1}, {106, 1}}},
      {"block",
       [](int32_t s, int32_t, int32_t, const SolidifyRecord&) {
         const double lo[3] = {0, 0, 0}, hi[3] = {1, 2, 3};
         RecordBlock(s, lo, hi);
       },
       {105, 106, 118}, {108},
       {{118, 5, 0}, {118, 11, 0}, {118, 17, 0}, {118, 2, 1}, {118, 8, 2}, {118, 14, 3}},
       {{105, 1}, {106, 2}}},
      {"extrude with draft",
       [](int32_t s, int32_t, int32_t, const SolidifyRecord&) { RecordExtrude(s, nullptr, 2, 0.5, 5, 1, 1); },
       {105, 106, 109}, {},
       {{109, 2, 2}, {109, 5, 0.5}, {109, 9, 5}, {109, 8, 1}, {109, 11, 1}},
       {{105, 1}, {106, 3}}},
      {"revolve about Y",
       [](int32_t s, int32_t, int32_t, const SolidifyRecord&) { RecordRevolve(s, nullptr, 0, 0.25, 180); },
       {105, 106, 110}, {},
       {{110, 4, 0.25}, {110, 7, 180}, {110, 2, 0}, {110, 3, 1}},
       {{105, 1}, {106, 4}}},
      {"loft", [](int32_t s, int32_t, int32_t, const SolidifyRecord&) { RecordLoft(s, 1, nullptr); },
       {105, 106, 125}, {}, {{125, 2, 1}}, {{105, 1}, {106, 5}}},
      {"solid from sheets, offset mode",
       [](int32_t s, int32_t, int32_t, const SolidifyRecord& m) { RecordSolidify(s, -1, m); },
       {105, 106, 107}, {},
       {{107, 4, 1}, {107, 3, 0}, {107, 9, 0.75}, {107, 12, -0.5}},
       {{106, 9}}},
      {"union", [](int32_t s, int32_t x, int32_t y, const SolidifyRecord&) { RecordBoolean(s, kOpUnion, x, y); },
       {105}, {106, 152}, {}, {{105, 6}}},
      {"round",
       [](int32_t s, int32_t x, int32_t, const SolidifyRecord&) { RecordRound(s, x, 0.125, 1, nullptr); },
       {105, 152, kBlendDialogSlot}, {106},
       {{kBlendDialogSlot, kBlendValue, 0.125}, {kBlendDialogSlot, kBlendOption, 1}, {152, 2, 1}},
       {{105, 2}, {152, 2}}},
      {"draft, whose dialog has no opener here",
       [](int32_t s, int32_t x, int32_t, const SolidifyRecord&) { RecordDraft(s, x, 3, nullptr, nullptr); },
       {105, 152}, {153}, {{152, 4, 0}}, {{105, 2}, {152, 4}}},
      {"revolved sheet about X",
       [](int32_t s, int32_t, int32_t, const SolidifyRecord&) { RecordRevolvedSheet(s, nullptr, 1, 0.25, 90); },
       {116, 117}, {105},
       {{117, 4, 90}, {117, 7, 0.25}, {117, 2, 1}, {117, 3, 0}},
       {{116, 2}}},
      {"lofted sheet", [](int32_t s, int32_t, int32_t, const SolidifyRecord&) { RecordLoftedSheet(s, 1, nullptr); },
       {116, 18}, {105}, {{18, 2, 1}}, {{116, 3}}},
      {"stitch", [](int32_t s, int32_t x, int32_t y, const SolidifyRecord&) { RecordStitch(s, x, y); },
       {116}, {105, 117, 18}, {}, {{116, 8}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t s = Box("edited", 0, 1);
    c.record(s, a, b, mode);
    EditSolidOperation(s);
    ASSERT_TRUE(IsEditing());
    for (int16_t w : c.up) EXPECT_TRUE(IsUp(w)) << "window " << w;
    for (int16_t w : c.closed) EXPECT_FALSE(IsUp(w)) << "window " << w;
    for (const ItemValue& v : c.values) {
      const int32_t kind = TKGetItemKind(v.window, v.item);
      if (kind == kTKEditText || kind == kTKNumericEditText)
        EXPECT_DOUBLE_EQ(GetItemReal(v.window, v.item), v.value) << v.window << "/" << v.item;
      else
        EXPECT_EQ(TKGetItemValue(v.window, v.item), int32_t(v.value)) << v.window << "/" << v.item;
    }
    for (const FrameAt& f : c.frames) EXPECT_TRUE(Framed(f.window, f.item)) << f.window << "/" << f.item;
    // No other item of the palettes is framed.
    for (int16_t w : {105, 106, 116, 152}) {
      if (!IsUp(w)) continue;
      for (int16_t i = 1; i <= TKGetLastItem(w); ++i) {
        bool expected = false;
        for (const FrameAt& f : c.frames) expected |= f.window == w && f.item == i;
        if (!expected) EXPECT_FALSE(Framed(w, i)) << w << "/" << i;
      }
    }
    EndSolidEdit();
    for (const FrameAt& f : c.frames) EXPECT_FALSE(Framed(f.window, f.item)) << "after the edit " << f.window;
    CloseAll();
  }
}

TEST_F(EditPalettes, TheExtrudeDialogsEnablingFollowsTheRecordedDraftBox) {
  for (uint8_t draft : {0, 1}) {
    SCOPED_TRACE(int(draft));
    const int32_t s = Box("extrude", 0, 1);
    RecordExtrude(s, nullptr, 2, 0.5, 5, 0, draft);
    EditSolidOperation(s);
    ASSERT_TRUE(IsUp(kExtrudeWindow));
    EXPECT_EQ(TKIsItemEnabled(kExtrudeWindow, 9), draft != 0);
    EXPECT_EQ(TKIsItemEnabled(kExtrudeWindow, 8), draft != 0);
    EXPECT_EQ(TKIsItemEnabled(kExtrudeWindow, 5), draft == 0);
    EXPECT_EQ(TKIsItemEnabled(kExtrudeWindow, 7), draft == 0);
    EndSolidEdit();
    CloseAll();
  }
}

// A palette already up is used as it is; a creation switch left on with its window closed is not
// taken as a press that closes it; the actions palette's item opens the palette when a shell
// answers it.
TEST_F(EditPalettes, PalettesAlreadyUpAreReusedAndTheActionsItemIsPressedWhenThereIsOne) {
  ToggleSolidModelingPalette(true);
  ASSERT_TRUE(IsUp(105));
  WindowPtr modeling = GetWindowOfNumber(105);
  TKSetItemValue(105, 1, 1, false);  // the switch on, the creation palette closed
  const int32_t s = Box("sphere", 0, 1);
  RecordSphere(s, 0, 0, 0, 2);
  EditSolidOperation(s);
  EXPECT_EQ(GetWindowOfNumber(105), modeling);
  EXPECT_TRUE(IsUp(106));
  EXPECT_EQ(TKGetItemValue(105, 1), 1);
  EXPECT_TRUE(IsUp(kSphereWindow));
  EndSolidEdit();
  CloseAll();

  OperationEditHooks h;
  h.pressActionsItem = [](int16_t item) {
    gActionsPressed.push_back(item);
    if (item == 11) ToggleSurfacePalette(true);
  };
  SetOperationEditHooks(h);
  const int32_t st = Box("stitch", 0, 1);
  RecordStitch(st, -1, -1);
  EditSolidOperation(st);
  EXPECT_EQ(gActionsPressed, std::vector<int16_t>{11});
  EXPECT_TRUE(IsUp(116));
  EXPECT_TRUE(Framed(116, 8));
}

// A palette opened while the edit is open frames the item at its first hit; a second edit moves
// the frame to the new operation's item.
TEST_F(EditPalettes, TheFrameFollowsTheEditedOperation) {
  const int32_t a = Box("A", 0, 1), b = Box("B", 0.5, 1.5);
  const int32_t u = Box("union", 0, 1), d = Box("difference", 0, 1);
  RecordBoolean(u, kOpUnion, a, b);
  RecordBoolean(d, kOpSubtract, a, b);
  EditSolidOperation(u);
  EXPECT_TRUE(Framed(105, 6));
  EditSolidOperation(u);  // ends the edit
  EXPECT_FALSE(Framed(105, 6));
  EditSolidOperation(d);
  EXPECT_TRUE(Framed(105, 7));
  EXPECT_FALSE(Framed(105, 6));
  // The advanced palette opened by the user during the edit: nothing of a difference there.
  SolidModelingItemHit(2, false);
  ASSERT_TRUE(IsUp(152));
  for (int16_t i = 1; i <= TKGetLastItem(152); ++i) EXPECT_FALSE(Framed(152, i)) << i;
  EXPECT_TRUE(Framed(105, 7)) << "the hit frames the palette's item again";
}

// The action button of an operation dialog that stays up names the edit while it lasts and
// goes back to its plain caption when the edit ends; the caption is the button's own text.
TEST_F(EditPalettes, AnOpenDialogsActionButtonIsRetitledWhenTheEditStartsAndEnds) {
  auto caption = [](int16_t w) -> std::string {
    const DlogItemRec* r = TKItemRec(w, 1);
    if (!r || r->kind != kTKTextPictButton) return "(no text-and-picture button)";
    return r->data.textPictButton.normalText;
  };
  auto text = [](int16_t item) {
    char buf[256] = {};
    getlocalresstr(buf, 25, item);
    return std::string(buf);
  };
  ASSERT_FALSE(text(9).empty());
  ASSERT_NE(text(9), text(10));
  const int32_t s = Box("sphere", 0, 1);
  RecordSphere(s, 0, 0, 0, 2);
  EditSolidOperation(s);
  ASSERT_TRUE(IsUp(kSphereWindow));
  EXPECT_EQ(caption(kSphereWindow), text(10));
  EndSolidEdit();
  ASSERT_TRUE(IsUp(kSphereWindow)) << "ending the edit leaves the dialog up";
  EXPECT_EQ(caption(kSphereWindow), text(9));
  // Opened before an edit starts, the dialog is retitled in place.
  RetitleOpDialogs(true);
  EXPECT_EQ(caption(kSphereWindow), text(10));
  RetitleOpDialogs(false);
  EXPECT_EQ(caption(kSphereWindow), text(9));
}

}  // namespace
