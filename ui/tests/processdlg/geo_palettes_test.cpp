// The set-ups of the workgroup palette (window 58) and the CS palette (window 59) on a part with
// coordinate systems and a workgroup, on test machines of one and two work pieces, with and
// without a work piece axis.
#include "ui/processdlg/geo_palettes.h"

#include <gtest/gtest.h>

#include <string>

#include "geometry/coord_systems.h"
#include "geometry/tests/cs_fixture.h"
#include "geometry/workgroups.h"
#include "platform/dialogs.h"
#include "platform/menus.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/res_access.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"

namespace {

// The wpAxisMap lambda in Machine captures nothing, so the flag it answers by lives at namespace
// scope. SetUp clears it for each test and Machine sets it.
bool gAxis = false;

class GeoPalettes : public cstest::CSTest {
 protected:
  void SetUp() override {
    CSTest::SetUp();
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    InitMenus();
    ClearWindowTable();
    // Copied before the resource files are opened and the reference numbers are redirected, so
    // that TearDown has the earlier values to put back.
    saved_ = refnums;
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0);
    language_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(language_, 0);
    refnums.appRefNum = program_;
    refnums.lumStrRefNum = language_;
    UseResFile(program_);
    LoadCSList();
    ASSERT_TRUE(SetCurCS(1, false));
    int16_t pos = 0;
    wg_ = NewWorkgroup(&pos);
    ASSERT_TRUE(SetCurWG(wg_));
    gAxis = false;
  }
  void TearDown() override {
    for (int16_t w : {kWGPaletteWindow, kCSPaletteWindow}) TKCloseDialog(w);
    ClearWindowTable();
    // docRefNum is carried across the restore with the value it has at the end of the test; the
    // other reference numbers go back to what SetUp found. Both palettes are closed first, while
    // the window table can still find them by number.
    const int16_t doc = refnums.docRefNum;
    const int16_t lang = saved_.lumStrRefNum;
    refnums = saved_;
    refnums.docRefNum = doc;
    refnums.lumStrRefNum = lang;
    CSTest::TearDown();
  }
  // The test machine of n work pieces, the first with a rotary axis when asked.
  static void Machine(int32_t pieces, bool axis) {
    cstest::SetMachine(pieces);
    // Starts from the fixture's own hooks and replaces just wpAxisMap, so the other machine
    // answers stay as they are. SetMachine runs before the hooks are put in.
    MachineDefHooks h = cstest::TestHooks();
    gAxis = axis;
    // Work piece 1 reports axis 0 and no second axis (-1). For another piece, or with the flag
    // off, it returns false and leaves both outputs untouched.
    h.wpAxisMap = [](int32_t wp, int32_t* a, int32_t* b) {
      if (!gAxis || wp != 1) return false;
      *a = 0;
      *b = -1;
      return true;
    };
    SetMachineDefHooks(h);
  }
  static bool Shown(int16_t item) { return TKIsItemVisible(kWGPaletteWindow, item); }
  int16_t wg_ = 0;
  RefNums saved_{};
  int16_t program_ = -1, language_ = -1;
};

TEST_F(GeoPalettes, TheWorkgroupPaletteShowsTheWorkgroupsSettings) {
  struct Case {
    int32_t pieces;
    bool axis;
    bool popUp, check11;
  };
  // Item 13 depends on the number of work pieces and item 11 on the axis, so the four rows cross
  // both conditions: two pieces with an axis show both items, one piece without an axis shows
  // neither.
  const Case cases[] = {{1, false, false, false}, {2, false, true, false}, {1, true, false, true}, {2, true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pieces << " work pieces, axis " << c.axis);
    Machine(c.pieces, c.axis);
    WGRec* rec = GetWGRec(wg_);
    ASSERT_NE(rec, nullptr);
    // The fields are written anew in each round because building the palette can change them: the
    // first row has no axis and leaves info2 at 0, while the third needs it to start at 1.
    rec->role = 1;
    rec->info1 = 2;
    rec->info2 = 1;
    rec->info3 = 0;
    ASSERT_TRUE(NewDlogWindow(72, kWGPaletteWindow));
    BuildWGPalette();
    for (int16_t item : {1, 2, 3, 12}) EXPECT_FALSE(Shown(item)) << item;
    EXPECT_EQ(TKGetItemValue(kWGPaletteWindow, 4), 1);
    EXPECT_EQ(TKGetItemValue(kWGPaletteWindow, 5), 0);
    EXPECT_EQ(TKGetItemValue(kWGPaletteWindow, 7), 1);
    EXPECT_EQ(TKGetItemValue(kWGPaletteWindow, 10), 1);
    EXPECT_EQ(Shown(13), c.popUp);
    EXPECT_EQ(Shown(11), c.check11);
    // Without the machine-axis option the workgroup's axis flag is cleared.
    EXPECT_EQ(GetWGRec(wg_)->info2, c.axis ? 1 : 0);
    EXPECT_EQ(TKGetItemValue(kWGPaletteWindow, 11), c.axis ? 1 : 0);
    // The window is closed and the table cleared inside the loop so that the next round can open
    // window 58 again and build it from its initial state.
    TKCloseDialog(kWGPaletteWindow);
    ClearWindowTable();
  }
}

TEST_F(GeoPalettes, TheCSPaletteIsTitledWithTheCurrentCS) {
  Machine(1, false);
  ASSERT_TRUE(NewDlogWindow(35, kCSPaletteWindow));
  BuildCSPalette();
  Str255 t{};
  GetWTitle(GetWindowOfNumber(kCSPaletteWindow), t);
  // The prefix is read from the resources instead of being spelled out, so the expected title
  // follows the language file that is open.
  char prefix[256] = {};
  getlocalresstr(prefix, 14, 32);
  // The title is a Pascal string: byte 0 holds the length and the text starts at byte 1 without a
  // terminator, so a length of 4 takes bytes 1 to 4.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(t + 1), t[0]), std::string(prefix) + std::to_string(GetCurCS()));
  for (int16_t item : {1, 2, 3}) EXPECT_FALSE(TKIsItemVisible(kCSPaletteWindow, item)) << item;
}

}  // namespace
