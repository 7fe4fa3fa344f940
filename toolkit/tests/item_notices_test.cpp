// The item notices by window number: a changed item and a set-up item reach the handler
// registered for their window, with the change check of a numeric field and the force flag
// deciding whether a change is told at all; windows that are not open and windows without a
// handler hear nothing. Also the small item services that sit beside them (the title from a
// string list, the update region erased in the interface face).
#include "platform/lists.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "toolkit/dlog/item_handlers.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_picks.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/list_items.h"
#include "toolkit/tests/items_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace items_test;

std::vector<std::pair<int16_t, int16_t>>& Changed() {
  static std::vector<std::pair<int16_t, int16_t>> v;
  return v;
}
std::vector<std::pair<int16_t, int16_t>>& SetUps() {
  static std::vector<std::pair<int16_t, int16_t>> v;
  return v;
}
bool gFieldChanged = true;

void NoteChange(int16_t w, int16_t item) { Changed().emplace_back(w, item); }
void NoteSetUp(int16_t w, int16_t item) { SetUps().emplace_back(w, item); }
bool FieldCheck(int16_t, int16_t) { return gFieldChanged; }

class ItemNoticesTest : public ItemsTest {
 protected:
  void SetUp() override {
    ItemsTest::SetUp();
    ClearWindowItemHandlers();
    Changed().clear();
    SetUps().clear();
    gFieldChanged = true;
  }
  void TearDown() override {
    ClearWindowItemHandlers();
    ItemsTest::TearDown();
  }
};

TEST_F(ItemNoticesTest, AChangeReachesOnlyItsOwnWindowsHandlerAndOnlyWhenAllowed) {
  ASSERT_TRUE(Open(kWin2));
  RegisterWindowItemHandler(kWin, WindowItemHandler{NoteChange, NoteSetUp});
  RegisterWindowItemHandler(kWin2, WindowItemHandler{NoteChange, nullptr});
  RegisterWindowItemHandler(150, WindowItemHandler{NoteChange, NoteSetUp});  // not open
  // Item 6 of the first window is a numeric field with a change check; the second window's
  // item 6 is a plain edit field (no check: every change counts).
  TKInitNumericEditText(true, kWin, 6, 7, kTKCheckAny, 0, 0, 0, 0, nullptr, AsExtra(ItemChangeCheck(FieldCheck)),
                        nullptr);
  TKInitEditText(true, kWin2, 6, 7, kTKCheckAny, 0);
  Changed().clear();
  SetUps().clear();
  struct Case {
    const char* what;
    int16_t window, item;
    bool force, fieldChanged;
    bool told;
  };
  const Case cases[] = {
      {"a changed field", kWin, 6, false, true, true},
      {"a field whose check says unchanged", kWin, 6, false, false, false},
      {"the same, forced", kWin, 6, true, false, true},
      {"an item without a check", kWin, 3, false, false, true},
      {"an edit item of a second window", kWin2, 6, false, false, true},
      {"a window that is not open", 150, 6, true, true, false},
      {"neither a window nor a handler", 0, 6, true, true, false},
      {"a number past the table", kNoWindow, 6, true, true, false},
      {"a negative number", -4, 6, true, true, false},
  };
  for (const Case& c : cases) {
    Changed().clear();
    gFieldChanged = c.fieldChanged;
    NotifyItemChanged(c.window, c.item, c.force);
    const std::vector<std::pair<int16_t, int16_t>> want =
        c.told ? std::vector<std::pair<int16_t, int16_t>>{{c.window, c.item}} : std::vector<std::pair<int16_t, int16_t>>{};
    EXPECT_EQ(Changed(), want) << c.what;
    EXPECT_TRUE(SetUps().empty()) << c.what;
  }
  // The older name is the unforced notice.
  Changed().clear();
  gFieldChanged = false;
  StoreItemByWindow(kWin, 6);
  EXPECT_TRUE(Changed().empty());
  gFieldChanged = true;
  StoreItemByWindow(kWin, 6);
  EXPECT_EQ(Changed().size(), 1u);
}

TEST_F(ItemNoticesTest, ASetUpReachesTheHandlerOfItsWindowOnly) {
  ASSERT_TRUE(Open(kWin2));
  RegisterWindowItemHandler(kWin, WindowItemHandler{NoteChange, NoteSetUp});
  RegisterWindowItemHandler(kWin2, WindowItemHandler{NoteChange, nullptr});  // takes no set-ups
  NotifyItemSetUp(kWin, 6);
  NotifyItemSetUp(kWin2, 6);
  NotifyItemSetUp(kNoWindow, 6);
  LoadItemByWindow(kWin, 8);
  const std::vector<std::pair<int16_t, int16_t>> want = {{kWin, 6}, {kWin, 8}};
  EXPECT_EQ(SetUps(), want);
  EXPECT_TRUE(Changed().empty());
}

TEST_F(ItemNoticesTest, OnlyANumericFieldsCheckCanRefuseAChange) {
  TKInitNumericEditText(true, kWin, 6, 7, kTKCheckAny, 0, 0, 0, 0, nullptr, AsExtra(ItemChangeCheck(FieldCheck)),
                        nullptr);
  gFieldChanged = false;
  EXPECT_FALSE(ItemChangeAllowed(kWin, 6));
  gFieldChanged = true;
  EXPECT_TRUE(ItemChangeAllowed(kWin, 6));
  gFieldChanged = false;
  EXPECT_TRUE(ItemChangeAllowed(kWin, 3));    // a check box
  EXPECT_TRUE(ItemChangeAllowed(kWin, 0));    // no item
  EXPECT_TRUE(ItemChangeAllowed(kWin, 40));   // past the last item
  EXPECT_TRUE(ItemChangeAllowed(kWin2, 6));   // no such window
  TKInitNumericEditText(true, kWin, 6, 7, kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr, nullptr);
  EXPECT_TRUE(ItemChangeAllowed(kWin, 6));    // a field without a check
}

TEST_F(ItemNoticesTest, TheUpdateRegionIsErasedInTheFaceAndTheRestIsLeft) {
  WindowPtr w = Dlg();
  SetPort(w);
  RGBColor black{0, 0, 0};
  RGBForeColor(&black);
  Rect all = w->portRect;
  BeginUpdate(w);  // what the opening left to draw is drawn
  EndUpdate(w);
  PaintRect(&all);
  ASSERT_TRUE(Open(kWin2));
  GrafPtr before = Dlg(kWin2);
  SetPort(before);
  Rect dirty{20, 30, 40, 70};
  InvalWindowRect(w, &dirty);
  EraseUpdateRegion(kWin);
  GrafPtr after = nullptr;
  GetPort(&after);
  EXPECT_EQ(after, before) << "the caller's port is kept";
  SetPort(w);
  RGBColor inside{}, outside{};
  GetCPixel(40, 25, &inside);
  GetCPixel(100, 60, &outside);
  const RGBColor face = ZmkColor(11);
  EXPECT_EQ(inside.red, face.red);
  EXPECT_EQ(inside.green, face.green);
  EXPECT_EQ(inside.blue, face.blue);
  EXPECT_EQ(outside.red, 0);
  EXPECT_EQ(outside.green, 0);
  EXPECT_EQ(outside.blue, 0);
  EraseUpdateRegion(150);  // not open: nothing, no crash
}

}  // namespace
