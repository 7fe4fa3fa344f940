// The extend-surface dialog on the test kit, headless: its first values (point mode at the
// origin, the stock box of work piece 1, a distance of one inch), the radios enabling their
// groups, the refusal of a box of no width, and the values kept across closing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "document/part_io.h"
#include "document/undo/undo_manager.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "platform/os.h"
#include "platform/resources.h"
#include "platform/window_slots.h"
#include "services/alerts.h"
#include "services/res_access.h"
#include "solids/build/operation_edit.h"
#include "solids/build/solid_history.h"
#include "solids/dialogs/extend_surface_dialog.h"
#include "solids/operations/sheet_ops.h"
#include "solids/selection/solid_list.h"
#include "solids/tests/table/table_fixture.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"

namespace {

void* gObjects[400] = {};
constexpr int16_t S = kExtendSurfaceSlot;

class ExtendSurfaceDialog : public solidtest::SolidTableTest {
 protected:
  void SetUp() override {
    solidtest::SolidTableTest::SetUp();
    ResetUndoManager();
    std::memset(gObjects, 0, sizeof gObjects);
    WindowSlotAccess a;
    a.object = [](int16_t n) { return n >= 0 && n < 400 ? gObjects[n] : nullptr; };
    a.set = [](int16_t n, WindowPtr, void* o) {
      if (n >= 0 && n < 400) gObjects[n] = o;
    };
    SetWindowSlotAccess(a);
    SheetOpsHooks h;
    h.stockBox = [](int32_t wp, int16_t, CBox3d& box) {
      if (wp != 1) return false;
      box = CBox3d{{4, 5, 6}, {-1, -2, -3}};
      return true;
    };
    SetSheetOpsHooks(h);
    keepRes_ = CurResFile();
    savedApp_ = refnums.appRefNum;
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0) << KV_PROGRAM_FILE;
    refnums.appRefNum = program_;
#ifdef KV_LANGUAGE_FILE
    lang_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    savedStrings_ = refnums.lumStrRefNum;
    if (lang_ > 0) refnums.lumStrRefNum = lang_;
#endif
    UseResFile(keepRes_);
  }
  void TearDown() override {
    ToggleExtendSurfaceDialog(false);
#ifdef KV_LANGUAGE_FILE
    refnums.lumStrRefNum = savedStrings_;
    if (lang_ > 0) CloseResFile(lang_);
#endif
    if (program_ > 0) CloseResFile(program_);
    if (keepRes_ > 0) UseResFile(keepRes_);
    refnums.appRefNum = savedApp_;
    QDShutdown();
    SetSheetOpsHooks(SheetOpsHooks{});
    SetWindowSlotAccess(WindowSlotAccess{});
    GetSolidSelectList().ClearQuiet();
    ResetUndoManager();
    solidtest::SolidTableTest::TearDown();
  }
  static CExtendSurfDlog& Dialog() {
    ToggleExtendSurfaceDialog(true);
    EXPECT_NE(OpenExtendSurfDlog(), nullptr) << "DLOG 15098";
    return *OpenExtendSurfDlog();
  }
  static void Hit(CExtendSurfDlog& d, int16_t item) {
    EventRecord event{};
    d.ItemHit(item, event);
  }
  static bool On(int16_t item) { return TKIsItemEnabled(S, item); }
  int16_t keepRes_ = 0, savedApp_ = 0, program_ = 0, lang_ = 0, savedStrings_ = 0;
};

TEST_F(ExtendSurfaceDialog, FirstUseIsPointModeAtTheOriginWithTheStockBoxAndAnInch) {
  ASSERT_TRUE(PartUnitsInches());
  CExtendSurfDlog& d = Dialog();
  EXPECT_EQ(d.Mode(), 0);
  EXPECT_EQ(TKGetItemValue(S, kExtendToPoint), 1);
  EXPECT_EQ(TKGetItemValue(S, kExtendToBox), 0);
  const double want[] = {0, 0, 0, -1, -2, -3, 4, 5, 6};
  const int16_t items[] = {5, 8, 11, 14, 17, 20, 24, 27, 30};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(GetItemReal(S, items[i]), want[i]) << "item " << items[i];
  EXPECT_EQ(GetItemReal(S, kExtendDistance), 1);
  char unit[256];
  getlocalresstr(unit, 5, 33);
  EXPECT_NE(std::string(unit), "");
  // The point group is on, the box and distance groups off; a radio switches them.
  struct Case {
    int16_t radio;
    bool point, box, distance;
  };
  for (const Case c : {Case{0, true, false, false}, Case{kExtendToBox, false, true, false},
                       Case{kExtendByDistance, false, false, true}, Case{kExtendToPoint, true, false, false}}) {
    SCOPED_TRACE(c.radio);
    if (c.radio) Hit(d, c.radio);
    EXPECT_EQ(On(5), c.point);
    EXPECT_EQ(On(11), c.point);
    EXPECT_EQ(On(14), c.box);
    EXPECT_EQ(On(30), c.box);
    EXPECT_EQ(On(32), c.box);
    EXPECT_EQ(On(kExtendDistance), c.distance);
  }
}

// In a millimetre part the first distance is an inch in millimetres and the unit text says so.
TEST_F(ExtendSurfaceDialog, FirstUseInAMillimetrePartGivesTheDistanceInMillimetres) {
  rPart.info.units = 0;
  ASSERT_FALSE(PartUnitsInches());
  Dialog();
  EXPECT_EQ(GetItemReal(S, kExtendDistance), 25.4);
  char mm[256], inch[256], shown[256] = {};
  getlocalresstr(mm, 5, 21);
  getlocalresstr(inch, 5, 33);
  ASSERT_NE(std::string(mm), "");
  ASSERT_NE(std::string(mm), std::string(inch));
  TKGetItemText(S, kExtendUnit, shown);
  EXPECT_EQ(std::string(shown), std::string(mm));
  rPart.info.units = 1;
}

// The coordinate fields carry the axis names of the current CS; a new current CS renames them
// while the dialog is open. The CS here turns X onto Y and Y onto X and points Z down, which
// the axis names give as Y, X and Z' (texts 6, 5 and 10 of list 530).
TEST_F(ExtendSurfaceDialog, ANewCurrentCSRenamesTheCoordinateFields) {
  Dialog();
  const int16_t fields[3][3] = {{4, 13, 23}, {7, 16, 26}, {10, 19, 29}};
  auto check = [&](const int16_t (&names)[3]) {
    for (int k = 0; k < 3; ++k) {
      char want[256];
      getlocalresstr(want, 530, names[k]);
      ASSERT_NE(std::string(want), "");
      for (int16_t item : fields[k]) {
        char shown[256] = {};
        TKGetItemText(S, item, shown);
        EXPECT_EQ(std::string(shown), std::string(want)) << "item " << item;
      }
    }
  };
  const int16_t world[3] = {5, 6, 7}, turned[3] = {6, 5, 10};
  check(world);
  trMatrix m;
  m.cls = kMatOrient;
  const double rows[3][4] = {{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, -1, 0}};
  std::memcpy(m.m, rows, sizeof rows);
  const int16_t cs = NewCSFromMatrix(m, 1, "Turned");
  ASSERT_GT(cs, 0);
  ASSERT_TRUE(SetCurCS(cs, true));
  check(turned);
  ASSERT_TRUE(SetCurCS(1, true));
  check(world);
}

// A box of no width in x or in y is refused with its text before anything is done.
TEST_F(ExtendSurfaceDialog, ABoxOfNoWidthIsRefused) {
  CExtendSurfDlog& d = Dialog();
  Hit(d, kExtendToBox);
  char want[256];
  getlocalresstr(want, 57, 486);
  ASSERT_NE(std::string(want), "");
  for (const int16_t flat : {int16_t(24), int16_t(27)}) {
    SCOPED_TRACE(flat);
    SetItemRealValue(S, 24, 4);
    SetItemRealValue(S, 27, 5);
    SetItemRealValue(S, flat, GetItemReal(S, int16_t(flat - 10)));
    const int32_t steps = UndoHistoryCount();
    OSKClearMessageBoxLog();
    Hit(d, kExtendApply);
    ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
    EXPECT_EQ(OSKMessageBoxLog()[0].text, std::string(want));
    EXPECT_EQ(UndoHistoryCount(), steps);
  }
}

// The mode and the values come back when the dialog opens again. With no radio on Apply untrims
// (here refused: nothing is listed) and that mode comes back with every field off.
TEST_F(ExtendSurfaceDialog, TheValuesAndTheModeAreKeptAcrossClosing) {
  {
    CExtendSurfDlog& d = Dialog();
    Hit(d, kExtendToBox);
    SetItemRealValue(S, 8, 2.5);
    SetItemRealValue(S, kExtendDistance, 0.75);
  }
  ToggleExtendSurfaceDialog(false);
  {
    CExtendSurfDlog& d = Dialog();
    EXPECT_EQ(d.Mode(), 1);
    EXPECT_EQ(GetItemReal(S, 8), 2.5);
    EXPECT_EQ(GetItemReal(S, kExtendDistance), 0.75);
    TKSetItemValue(S, kExtendToBox, 0, false);
    ASSERT_EQ(d.Mode(), 3);
    char want[256];
    getlocalresstr(want, 56, 43);
    OSKClearMessageBoxLog();
    Hit(d, kExtendApply);
    ASSERT_EQ(OSKMessageBoxLog().size(), 1u) << "the untrimming's own refusal";
    EXPECT_EQ(OSKMessageBoxLog()[0].text, std::string(want));
  }
  ToggleExtendSurfaceDialog(false);
  CExtendSurfDlog& d = Dialog();
  EXPECT_EQ(d.Mode(), 3);
  for (int16_t item : {int16_t(5), int16_t(14), int16_t(24), int16_t(30), int16_t(kExtendDistance)}) EXPECT_FALSE(On(item)) << item;
  EXPECT_EQ(GetItemReal(S, 8), 2.5);
}

// The edit of a recorded extension brings the dialog up in its mode with its point or corners.
TEST_F(ExtendSurfaceDialog, TheEditOfARecordedExtensionShowsItsValues) {
  InstallOperationEdit();
  struct Case {
    int32_t kind;
    int32_t mode;
  };
  for (const Case c : {Case{kOpExtendToPoint, 0}, Case{kOpExtendToBox, 1}}) {
    SCOPED_TRACE(c.kind);
    const int32_t source = AddBlock("sheet");
    const int32_t result = AddBlock("grown");
    const double a[3] = {1.5, -2, 0.25}, b[3] = {3, 4, 5};
    if (c.kind == kOpExtendToPoint) RecordExtendToPoint(result, source, a);
    else RecordExtendToBox(result, source, a, b);
    EditSolidOperation(result);
    ASSERT_TRUE(IsEditing());
    CExtendSurfDlog* d = OpenExtendSurfDlog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Mode(), c.mode);
    const int16_t first = c.mode == 0 ? kExtendPointX : kExtendCorner1X;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(GetItemReal(S, int16_t(first + 3 * k)), a[k]);
    if (c.mode == 1)
      for (int k = 0; k < 3; ++k) EXPECT_EQ(GetItemReal(S, int16_t(kExtendCorner2X + 3 * k)), b[k]);
    EXPECT_EQ(On(first), true);
    EndSolidEdit();
    ToggleExtendSurfaceDialog(false);
  }
}

}  // namespace
