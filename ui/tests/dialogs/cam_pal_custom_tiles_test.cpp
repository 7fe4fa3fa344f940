// The CAM palette's custom process tiles: the two tables and their order lists, selectors, the
// owner's callback events, the texts read safely from the owner's buffer, records deleted while
// an owner is asked, and the machine flags over small machine definitions.
#include "ui/dialogs/cam_pal_custom_tiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"

namespace {

// Drives the tile tables through a recording callback: a test sets the global answers, calls the
// table functions, then reads gAsked to see which events reached the owner, in what order, with
// what preset data and which user pointer. A link of small lambdas over gOpen, gLathe and
// gRelayouts takes the place of the palette window, so no window is made. The tables, the link and
// these globals are shared by the tests, so the fixture sets them back before each one. The
// machine flag tests stand apart and swap the current machine definition instead.
struct Asked {
  int32_t event;
  intptr_t data;  // the pointer's value, or what it points to for events 4 and 5
  void* user;
};
std::vector<Asked> gAsked;
// -1 is "no opinion": the record's own visibility field then decides.
int32_t gVisibleAnswer = -1;
int32_t gHelpAnswer = 0;
std::string gText;
// When set, it takes precedence over gText and fills the text buffer to its last byte.
bool gFillWhole = false;

// Notes what the data held on entry before writing an answer over it, so a test can check the
// caller's preset as well as the result. Events without a branch here, such as a drop, record the
// pointer's own value.
int32_t Owner(int32_t event, void* data, void* user) {
  intptr_t seen = reinterpret_cast<intptr_t>(data);
  if (event == kCamPalTileVisible) {
    // Read before the next line overwrites it; afterwards the preset would be lost.
    seen = *static_cast<int32_t*>(data);
    *static_cast<int32_t*>(data) = gVisibleAnswer;
  } else if (event == kCamPalTileHelpID) {
    seen = *static_cast<int32_t*>(data);
    *static_cast<int32_t*>(data) = gHelpAnswer;
  } else if (event == kCamPalTileToolTip || event == kCamPalTileBalloon) {
    // The whole 1024 bytes are scanned here and may be filled below, so a caller must hand over a
    // buffer of at least that size.
    char* buffer = static_cast<char*>(data);
    // The buffer comes cleared.
    seen = std::all_of(buffer, buffer + 1024, [](char c) { return c == 0; }) ? 1 : 0;
    if (gFillWhole)
      std::memset(buffer, 'x', 1024);  // no terminator anywhere
    else
      std::memcpy(buffer, gText.c_str(), gText.size() + 1);
  } else if (event == kCamPalTileOpString) {
    const auto* pair = static_cast<CamPalOpStringArgs*>(data);
    // Packs both numbers into one value: 3 and 4 give 3004. The pair stays readable as long as b
    // is below 1000.
    seen = pair->a * 1000 + pair->b;
  }
  gAsked.push_back({event, seen, user});
  return 0;
}

// The link's lambdas read these at each call, so a test can open the palette or turn it into a
// lathe's halfway through.
bool gOpen = false, gLathe = false;
int gRelayouts = 0;

class CustomTiles : public ::testing::Test {
 protected:
  // Every test starts with empty tables, a closed mill palette and an owner without an opinion on
  // visibility.
  void SetUp() override {
    ResetCamPalCustomTables();
    gAsked.clear();
    gVisibleAnswer = -1;
    gHelpAnswer = 0;
    gText.clear();
    gFillWhole = false;
    gOpen = gLathe = false;
    gRelayouts = 0;
    CamPalWindowLink link;
    link.isOpen = [] { return gOpen; };
    link.isLathe = [] { return gLathe; };
    link.relayout = [] { ++gRelayouts; };
    SetCamPalWindowLink(link);
  }
  // An empty link replaces the lambdas, so later tests do not see this fixture's palette.
  void TearDown() override {
    SetCamPalWindowLink(CamPalWindowLink{});
    ResetCamPalCustomTables();
  }
  // Takes a table index, 0 for mill and 1 for lathe, not a selector. The ids come in record order,
  // which can differ from the order list.
  static std::vector<int32_t> Ids(int32_t table) {
    std::vector<int32_t> ids;
    for (const auto& p : CamPalTable(table)) ids.push_back(p.id);
    return ids;
  }
};

TEST_F(CustomTiles, InsertingFillsTheOrderListAndPlacesTheNewKey) {
  int a = 0, b = 0, c = 0;
  EXPECT_EQ(CamPalInsertCustomProc(1, 0, "A", Owner, &a, 1), 0);
  // In an order list positive keys are the standard tiles and negative ones are custom ids, given
  // from -1 downwards. The first insert also puts in the five standard keys.
  EXPECT_EQ(CamPalOrderList(0), (std::vector<int32_t>{3, 4, 5, 6, 7, -1}));
  EXPECT_TRUE(CamPalOrderList(1).empty());
  // A position below the record count inserts after the standard keys; any other appends.
  EXPECT_EQ(CamPalInsertCustomProc(1, 0, "B", Owner, &b, 1), 1);
  // Position 0 is below the count of 1, so -2 goes in right behind the standard keys. Only the
  // order list is affected: the new record itself was appended and its index 1 returned.
  EXPECT_EQ(CamPalOrderList(0), (std::vector<int32_t>{3, 4, 5, 6, 7, -2, -1}));
  EXPECT_EQ(CamPalInsertCustomProc(1, 2, "C", Owner, &c, 4), 2);
  // Position 2 is not below the count of 2, so the key is appended.
  EXPECT_EQ(CamPalOrderList(0), (std::vector<int32_t>{3, 4, 5, 6, 7, -2, -1, -3}));
  EXPECT_EQ(CamPalInsertCustomProc(1, 99, "D", Owner, nullptr, 1), 3);
  EXPECT_EQ(CamPalOrderList(0).back(), -4);
  // The record's fields.
  char name[256];
  CamPalCustomProcCallback cb = nullptr;
  void* user = nullptr;
  int32_t level = 0, vis = 0, mask = 0;
  ASSERT_EQ(CamPalGetCustomProcInfo(1, 2, name, &cb, &user, &level), 0);
  EXPECT_STREQ(name, "C");
  EXPECT_EQ(cb, &Owner);
  EXPECT_EQ(user, &c);
  EXPECT_EQ(level, 4);
  ASSERT_EQ(CamPalGetCustomProcVisibility(1, 2, &vis), 0);
  ASSERT_EQ(CamPalGetCustomProcVisibilityMask(1, 2, &mask), 0);
  // A new record has visibility 1 and mask -1, so it is shown unless its owner says otherwise.
  EXPECT_EQ(vis, 1);
  EXPECT_EQ(mask, -1);
  // Each output is optional; a null pointer skips it.
  EXPECT_EQ(CamPalGetCustomProcInfo(1, 2, nullptr, nullptr, nullptr, nullptr), 0);
  // Refused: no name, no callback; an index not below the count.
  EXPECT_EQ(CamPalInsertCustomProc(1, 0, "", Owner, nullptr, 1), -1);
  EXPECT_EQ(CamPalInsertCustomProc(1, 0, nullptr, Owner, nullptr, 1), -1);
  EXPECT_EQ(CamPalInsertCustomProc(1, 0, "E", nullptr, nullptr, 1), -1);
  // The three refused inserts left no record behind.
  EXPECT_EQ(CamPalGetCustomProcCount(1), 4);
  EXPECT_EQ(CamPalGetCustomProcInfo(1, 4, name, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(CamPalGetCustomProcName(1, -1, name), -1);
}

TEST_F(CustomTiles, SelectorsChooseTheTables) {
  CamPalInsertCustomProc(2, 0, "L0", Owner, nullptr, 1);
  // Selector 0: both tables, the answer is the lathe index.
  EXPECT_EQ(CamPalInsertCustomProc(0, 0, "Both", Owner, nullptr, 1), 1);
  // The lathe table already held L0, so the shared tile has index 0 in the mill table and 1 in the
  // lathe table. A caller that uses selector 0 cannot take the returned index as valid for both.
  EXPECT_EQ(CamPalGetCustomProcCount(1), 1);
  EXPECT_EQ(CamPalGetCustomProcCount(2), 2);
  EXPECT_EQ(CamPalGetCustomProcCount(0), 1);  // read as mill
  // Selector -1 follows the palette: mill while none is open, even with the lathe flag.
  gLathe = true;
  EXPECT_EQ(CamPalTableIndex(-1), 0);
  gOpen = true;
  EXPECT_EQ(CamPalTableIndex(-1), 1);
  EXPECT_EQ(CamPalGetCustomProcCount(-1), 2);
  // The tile count takes no selector and follows the open palette: two tiles for the lathe, one
  // once the flag is cleared.
  EXPECT_EQ(CamPalCustomTileCount(), 2);
  gLathe = false;
  EXPECT_EQ(CamPalCustomTileCount(), 1);
  // An unknown selector falls back to the mill table.
  EXPECT_EQ(CamPalTableIndex(7), 0);
  EXPECT_EQ(CamPalTableIndex(2), 1);
}

TEST_F(CustomTiles, DeletingMovesTheOthersUpWithTheirIds) {
  for (const char* n : {"A", "B", "C"}) CamPalInsertCustomProc(1, 99, n, Owner, nullptr, 1);
  gOpen = true;
  // Counting starts after the inserts, so only the deletes below are seen.
  gRelayouts = 0;
  EXPECT_EQ(CamPalDeleteCustomProc(1, 0), 0);
  // Records move up but keep their ids: index 0 now holds -2. Code that keeps an index across a
  // delete would reach another tile.
  EXPECT_EQ(Ids(0), (std::vector<int32_t>{-2, -3}));
  EXPECT_EQ(CamPalOrderList(0), (std::vector<int32_t>{3, 4, 5, 6, 7, -2, -3}));
  EXPECT_EQ(gRelayouts, 1);
  // Two records are left, so index 2 is refused, and a refused delete causes no relayout.
  EXPECT_EQ(CamPalDeleteCustomProc(1, 2), -1);
  EXPECT_EQ(gRelayouts, 1);
  // The next id is the first free one again.
  CamPalInsertCustomProc(1, 99, "D", Owner, nullptr, 1);
  // Deleting A freed -1, so D gets it although D is the last record. Ids are therefore reused and
  // do not tell the order of insertion.
  EXPECT_EQ(Ids(0), (std::vector<int32_t>{-2, -3, -1}));
  // Selector 0 deletes from each table that has the index.
  CamPalInsertCustomProc(2, 99, "L", Owner, nullptr, 1);
  // The mill table has three records and loses its third; the lathe table has one and stays as it
  // was. One successful delete is enough for the answer 0.
  EXPECT_EQ(CamPalDeleteCustomProc(0, 2), 0);
  EXPECT_EQ(CamPalGetCustomProcCount(1), 2);
  EXPECT_EQ(CamPalGetCustomProcCount(2), 1);
}

TEST_F(CustomTiles, VisibilityByCallbackFieldAndMask) {
  CamPalCustomProc p;
  // The callback's answer comes first, then the field: 0 hides, 1 shows whatever the mask, 2
  // compares the mask with the flags. Sharing one bit is not enough: mask 0x02 and flags 0x42 have
  // 0x02 in common, yet the tile stays hidden.
  const struct {
    bool callback;
    int32_t answer, visibility, mask, flags;
    bool shown;
  } cases[] = {
      {true, 0, 1, -1, 0x42, false},   // the owner hides it
      {true, 5, 0, -1, 0x42, true},    // the owner shows it
      {true, -1, 0, -1, 0x42, false},  // no opinion: the field
      {false, 0, 1, 0, 0x42, true},
      {false, 0, 2, -1, 0x5B, true},   // mask -1 always matches
      {false, 0, 2, 0x42, 0x42, true},
      {false, 0, 2, 0x02, 0x42, false},
      {false, 0, 0, -1, 0x42, false},
  };
  // One record serves all the cases, so each field is set again on every pass.
  for (const auto& c : cases) {
    p.callback = c.callback ? Owner : nullptr;
    gVisibleAnswer = c.answer;
    p.visibility = c.visibility;
    p.visibilityMask = c.mask;
    gAsked.clear();
    EXPECT_EQ(IsCustomProcVisible(p, c.flags), c.shown) << c.visibility << "/" << c.mask << "/" << c.answer;
    if (c.callback) {
      ASSERT_EQ(gAsked.size(), 1u);
      EXPECT_EQ(gAsked[0].event, kCamPalTileVisible);
      EXPECT_EQ(gAsked[0].data, -1);  // preset
    }
  }
}

TEST_F(CustomTiles, SettingVisibilityRelaysOutOnlyOnAChange) {
  CamPalInsertCustomProc(1, 0, "A", Owner, nullptr, 1);
  gOpen = true;
  gRelayouts = 0;
  // A new record already has visibility 1, so this succeeds without a relayout. The two calls
  // after it change the field and the mask, one relayout each.
  EXPECT_EQ(CamPalSetCustomProcVisibility(1, 0, 1), 0);
  EXPECT_EQ(gRelayouts, 0);
  EXPECT_EQ(CamPalSetCustomProcVisibility(1, 0, 2), 0);
  EXPECT_EQ(CamPalSetCustomProcVisibilityMask(1, 0, 0x20), 0);
  EXPECT_EQ(gRelayouts, 2);
  EXPECT_EQ(CamPalSetCustomProcVisibility(1, 1, 2), -1);
}

TEST_F(CustomTiles, TextsHelpAndDropAskTheOwner) {
  int user = 0;
  CamPalInsertCustomProc(1, 0, "A", Owner, &user, 1);
  unsigned char text[256];
  gText = "Engrave along the curve";
  ASSERT_EQ(CamPalCustomTileText(0, text, 0), 0);
  // The text comes back as a Pascal string: byte 0 is the length and the characters start at byte
  // 1.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "Engrave along the curve");
  // A text that fills the buffer without a terminator is cut to 255 characters.
  gFillWhole = true;
  ASSERT_EQ(CamPalCustomTileText(0, text, 1), 0);
  // 255 is the most a length byte can hold, and with that byte it exactly fills the 256 bytes of
  // text.
  EXPECT_EQ(text[0], 255);
  EXPECT_EQ(text[255], 'x');
  gHelpAnswer = 4711;
  EXPECT_EQ(CamPalCustomTileHelpID(0), 4711);
  EXPECT_EQ(CamPalDropCustomTile(0, 17), 0);
  // One question for each call, in call order. The last argument of the text call, 0 or 1, is also
  // the event number the owner sees.
  ASSERT_EQ(gAsked.size(), 4u);
  EXPECT_EQ(gAsked[0].event, 0);
  EXPECT_EQ(gAsked[0].data, 1);  // cleared buffer
  EXPECT_EQ(gAsked[1].event, 1);
  EXPECT_EQ(gAsked[1].data, 1);
  EXPECT_EQ(gAsked[2].event, kCamPalTileHelpID);
  EXPECT_EQ(gAsked[2].data, 0);  // preset
  EXPECT_EQ(gAsked[3].event, kCamPalTileDrop);
  // The dropped number travels as the pointer's value itself, so an owner must not dereference it.
  EXPECT_EQ(gAsked[3].data, 17);
  EXPECT_EQ(gAsked[3].user, &user);
  // Bad index or which: -1 (help 0), nothing asked.
  gAsked.clear();
  EXPECT_EQ(CamPalCustomTileText(1, text, 0), -1);
  EXPECT_EQ(CamPalCustomTileText(0, text, 2), -1);
  EXPECT_EQ(CamPalCustomTileHelpID(1), 0);
  EXPECT_EQ(CamPalDropCustomTile(-1, 3), -1);
  EXPECT_EQ(CamPalDropCustomTile(1, 3), -1);
  // Index and choice are checked before the callback is reached.
  EXPECT_TRUE(gAsked.empty());
}

// Reports success but leaves the buffer as it came.
int32_t NoTextOwner(int32_t, void*, void*) { return 0; }

TEST_F(CustomTiles, AnOwnerThatWritesNothingLeavesAnEmptyText) {
  CamPalInsertCustomProc(1, 0, "A", NoTextOwner, nullptr, 1);
  unsigned char text[256];
  // A leftover length that must be overwritten; without it a call that wrote nothing could pass by
  // luck.
  text[0] = 99;
  ASSERT_EQ(CamPalCustomTileText(0, text, 0), 0);
  EXPECT_EQ(text[0], 0);
}

TEST_F(CustomTiles, OperationQueriesUseTheTableGivenAndThePair) {
  CamPalInsertCustomProc(2, 0, "L", Owner, nullptr, 1);
  // The operation queries take a table index, so 1 is the lathe table that selector 2 filled
  // above.
  EXPECT_EQ(CamPalGetOpCustomString(1, 0, 3, 4), 0);
  char buffer[1024] = {};
  gText = "tip";
  EXPECT_EQ(CamPalGetOpToolTip(0, buffer, 1), 0);
  EXPECT_STREQ(buffer, "tip");
  ASSERT_EQ(gAsked.size(), 2u);
  EXPECT_EQ(gAsked[0].event, kCamPalTileOpString);
  EXPECT_EQ(gAsked[0].data, 3004);
  gAsked.clear();
  EXPECT_EQ(CamPalGetOpCustomString(0, 0, 3, 4), -1);  // the mill table has none
  // Each of these breaks one condition: no table 2, no record 1, a zero first number and a null
  // buffer. None of them reaches the owner.
  EXPECT_EQ(CamPalGetOpCustomString(2, 0, 3, 4), -1);
  EXPECT_EQ(CamPalGetOpCustomString(1, 1, 3, 4), -1);
  EXPECT_EQ(CamPalGetOpCustomString(1, 0, 0, 4), -1);
  EXPECT_EQ(CamPalGetOpToolTip(0, nullptr, 1), -1);
  EXPECT_TRUE(gAsked.empty());
}

// An owner that deletes its own tile while it is asked: nothing of the gone record is read.
int32_t SelfDeleting(int32_t event, void*, void* user) {
  // Removes whatever is at mill index 0, which is its own tile only while that tile comes first.
  // Afterwards it uses just its own arguments, not the record.
  if (event == kCamPalTileDrop) CamPalDeleteCustomProc(1, 0);
  gAsked.push_back({event, 0, user});
  return 0;
}

TEST_F(CustomTiles, AnOwnerMayDeleteTilesWhileItIsAsked) {
  int first = 1, second = 2;
  CamPalInsertCustomProc(1, 0, "A", SelfDeleting, &first, 1);
  CamPalInsertCustomProc(1, 99, "B", Owner, &second, 1);
  // The drop still answers 0 although the tile was gone before the callback returned.
  EXPECT_EQ(CamPalDropCustomTile(0, 5), 0);
  EXPECT_EQ(Ids(0), (std::vector<int32_t>{-2}));
  EXPECT_EQ(CamPalOrderList(0), (std::vector<int32_t>{3, 4, 5, 6, 7, -2}));
  // The tile now at index 0 is B, asked with its own user data.
  gAsked.clear();
  CamPalDropCustomTile(0, 6);
  ASSERT_EQ(gAsked.size(), 1u);
  EXPECT_EQ(gAsked[0].user, &second);
}

TEST_F(CustomTiles, TheLastKeyMovesBehindTheStandardKeys) {
  for (const char* n : {"A", "B", "C"}) CamPalInsertCustomProc(1, 99, n, Owner, nullptr, 1);
  EXPECT_EQ(CamPalMoveLastCustomTileFirst(1), 0);
  // The list was 3 to 7, -1, -2, -3. The last key moves to the sixth place and the other custom
  // keys shift back by one.
  EXPECT_EQ(CamPalOrderList(0), (std::vector<int32_t>{3, 4, 5, 6, 7, -3, -1, -2}));
  // Five keys or none: -1.
  CamPalInsertCustomProc(2, 0, "L", Owner, nullptr, 1);
  // Inserting and then deleting leaves a list of just the five standard keys, which differs from
  // the empty list after a reset. Neither has a custom key to move.
  CamPalDeleteCustomProc(2, 0);
  EXPECT_EQ(CamPalOrderList(1).size(), 5u);
  EXPECT_EQ(CamPalMoveLastCustomTileFirst(2), -1);
  ResetCamPalCustomTables();
  EXPECT_EQ(CamPalMoveLastCustomTileFirst(1), -1);
}

TEST_F(CustomTiles, CustomItemsAndTheirRectangles) {
  EXPECT_FALSE(IsCamPalCustomItem(-100));  // no tile yet
  CamPalInsertCustomProc(1, 0, "A", Owner, nullptr, 1);
  CamPalInsertCustomProc(1, 0, "B", Owner, nullptr, 1);
  // A custom tile's item number is -100 minus its index, so -101 is index 1. With two tiles -102
  // is already out of range, as are -99 and the standard key 3.
  const struct {
    int16_t item;
    int32_t index;
  } cases[] = {{-100, 0}, {-101, 1}, {-102, -1}, {-99, -1}, {3, -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(IsCamPalCustomItem(c.item), c.index >= 0) << c.item;
    EXPECT_EQ(CamPalCustomItemIndex(c.item), c.index) << c.item;
  }
  SetCamPalCustomTileRect(1, Rect{2, 100, 36, 134});
  EXPECT_EQ(CamPalCustomTileRect(1).left, 100);
  // There is no third tile; the answer is a rectangle with zero at its right.
  EXPECT_EQ(CamPalCustomTileRect(2).right, 0);
}

TEST_F(CustomTiles, TheExportsPassTheirSelectorsAndLevels) {
  EXPECT_EQ(qv_InsertCamPalCustomProc(0, "Both", Owner, nullptr), 0);
  EXPECT_EQ(CamPalGetCustomProcCount(1), 1);
  EXPECT_EQ(CamPalGetCustomProcCount(2), 1);
  // This form takes no level and stores 1, as checked below; only the Ex2 form passes one on.
  EXPECT_EQ(qv_InsertCamPalCustomProcEx(2, 0, "Lathe", Owner, nullptr), 1);
  EXPECT_EQ(qv_InsertCamPalCustomProcEx2(1, 0, "Mill", Owner, nullptr, 3), 1);
  int32_t level = 0;
  CamPalGetCustomProcInfo(1, 1, nullptr, nullptr, nullptr, &level);
  EXPECT_EQ(level, 3);
  CamPalGetCustomProcInfo(2, 1, nullptr, nullptr, nullptr, &level);
  EXPECT_EQ(level, 1);
  // The argument is an index, not a selector: both tables go from two records to one.
  EXPECT_EQ(qv_DeleteCamPalCustomProc(1), 0);
  EXPECT_EQ(CamPalGetCustomProcCount(1), 1);
  EXPECT_EQ(CamPalGetCustomProcCount(2), 1);
}

// ---- Machine flags -------------------------------------------------------------------------

CAxisDef Axis(const char* name, int type) { return CAxisDef(name, type, 0, TPt3d{0, 0, 1}); }

// Keeps a full copy of the current definition, because the tests replace that global and the rest
// of the program's tests may read it.
class MachineFlags : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = the_machine_def; }
  void TearDown() override { SetCurrentMachineDef(saved_); }
  CMachDef saved_;
};

TEST_F(MachineFlags, EachBitFromItsMachine) {
  // The low bits come from single properties of the machine. Of 0x80, 0x08 and 0x10 each case has
  // one, for no, one or two rotary axes interpolated together. 0x40 appears in every case but the
  // one with kind_flag set, which gives 0x04 in its place.
  struct Case {
    const char* name;
    void (*build)(CMachDef& d);
    int32_t flags;
  };
  const Case cases[] = {
      {"a plain mill", [](CMachDef& d) {
         d.add_axis(Axis("X", CAxisDef::kLinear));
         CFlowAxisSet s(FlowAxisSetID{"Main", 1});
         s.add_axis("X");
         d.add_axis_set(s);
       }, 0x40 | 0x80},
      {"the definition's flag", [](CMachDef& d) { d.kind_flag = 1; }, 0x04 | 0x80},
      {"a lathe", [](CMachDef& d) {
         CWPDef wp(1);
         wp.set_spins_part(true);
         d.add_component(wp);
       }, 0x02 | 0x40 | 0x80},
      {"a live tool position", [](CMachDef& d) {
         CTGDef tg(1);
         CToolPos p;
         p.set_spins_tool(true);
         tg.add_tool_pos(p);
         d.add_component(tg);
       }, 0x01 | 0x40 | 0x80},
      {"multi-task", [](CMachDef& d) { d.multi_task = 1; }, 0x20 | 0x40 | 0x80},
      {"one rotary axis interpolated", [](CMachDef& d) {
         d.add_axis(Axis("X", CAxisDef::kLinear));
         d.add_axis(Axis("A", CAxisDef::kRotary));
         d.add_axis(Axis("B", CAxisDef::kRotary));
         CFlowAxisSet s(FlowAxisSetID{"Main", 1});
         s.add_axis("X");
         s.add_axis("A");
         s.add_axis("B", false);  // not in the interpolation set
         d.add_axis_set(s);
       }, 0x40 | 0x08},
      {"two in one set", [](CMachDef& d) {
         // The first set has one rotary axis and the second has two. The answer is 0x10 alone: the
         // sets are not added up, and the first adds no 0x08.
         d.add_axis(Axis("A", CAxisDef::kRotary));
         d.add_axis(Axis("B", CAxisDef::kRotary));
         CFlowAxisSet one(FlowAxisSetID{"One", 1});
         one.add_axis("A");
         d.add_axis_set(one);
         CFlowAxisSet two(FlowAxisSetID{"Two", 1});
         two.add_axis("A");
         two.add_axis("B");
         d.add_axis_set(two);
       }, 0x40 | 0x10},
      {"a set without its own interpolation set counts every axis", [](CMachDef& d) {
         d.add_axis(Axis("A", CAxisDef::kRotary));
         d.add_axis(Axis("C", CAxisDef::kRotary));
         CFlowAxisSet s(FlowAxisSetID{"Main", 1});
         s.add_axis("A", false);
         s.add_axis("C", false);
         // With this off, the false given for each axis no longer leaves it out, so A and C both
         // count.
         s.set_defines_intep_set(false);
         d.add_axis_set(s);
       }, 0x40 | 0x10},
      {"an axis the set names that the machine lacks", [](CMachDef& d) {
         CFlowAxisSet s(FlowAxisSetID{"Main", 1});
         // Q was never added to the machine, so it counts as no rotary axis and the result equals
         // the plain mill's.
         s.add_axis("Q");
         d.add_axis_set(s);
       }, 0x40 | 0x80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMachDef d;
    c.build(d);
    // The flags function takes no machine and reads the current definition, so the built one has
    // to be installed first.
    SetCurrentMachineDef(d);
    EXPECT_EQ(GetCamPalMachineFlags(), c.flags);
  }
}

}  // namespace
