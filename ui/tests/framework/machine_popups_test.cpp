// The machine pop-ups on the toolkit's test dialog: the entries read back from the pop-up item,
// the selection, the work-piece choice and its read-back number.
#include "ui/framework/machine_popups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/machine_def_seam.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/workpieces/tg_table.h"
#include "machine/workpieces/wp_table.h"
#include "platform/menus.h"
#include "services/plugin_registries.h"
#include "toolkit/items/item_values.h"
#include "toolkit/tests/items_fixture.h"

namespace {

using items_test::kWin;
constexpr int16_t kItem = 9;
constexpr int16_t kMenu = 602;

// What the hooks installed in SetUp were told, in call order. It is a global because those lambdas
// capture nothing, so a test can see their effects only here.
struct Heard {
  std::vector<int32_t> toolGroups;
  int markers = 0, tiles = 0;
  std::vector<int16_t> csPopUps, reloads;
};
Heard gHeard;

// A 'STR#' list: the count (low byte first), then each text with its length byte.
std::vector<uint8_t> StrList(const std::vector<std::string>& texts) {
  std::vector<uint8_t> out{uint8_t(texts.size() & 0xFF), uint8_t(texts.size() >> 8)};
  for (const std::string& t : texts) {
    // The length goes into a single byte, so a text must stay within 255 bytes; a longer one would
    // store a wrong length and shift every text after it.
    out.push_back(uint8_t(t.size()));
    out.insert(out.end(), t.begin(), t.end());
  }
  return out;
}

// Work pieces spin no part unless asked to, which is what separates the entries in the part
// work-piece test.
CWPDef WorkPiece(int32_t id, const char* name, bool spins = false) {
  CWPDef wp(id);
  wp.set_user_name(name);
  wp.set_spins_part(spins);
  return wp;
}

// The reached work pieces are added in the order given, and that order matters: the pop-up entries
// and the access index both follow it.
CTGDef Group(int32_t id, const char* name, std::vector<int32_t> reaches) {
  CTGDef tg(id);
  tg.set_user_name(name);
  for (int32_t wp : reaches) tg.add_access_wp(CAccessWP(wp, ""));
  return tg;
}

class MachinePopUps : public items_test::ItemsTest {
 protected:
  void SetUp() override {
    ItemsTest::SetUp();
    // The record outlives a test, so it starts empty here; otherwise counts from an earlier test
    // would be compared.
    gHeard = Heard{};
    // Taken before the table services are installed, so that TearDown can put back the hooks that
    // were there.
    savedSeam_ = GetMachineDefHooks();
    InstallMachineTableServices();
    file_.Add("MENU", kMenu, items_test::MenuBytes(kMenu, "Machine", 0));
    // Index 33 of the 36 texts is string 34 when counted from 1. It supplies the prefix seen later
    // in "Turret group 2:Upper"; the other texts stay empty.
    std::vector<std::string> defaults(36);
    defaults[33] = "Turret group ";
    file_.Add("STR#", 0, StrList(defaults));
    file_.Add("STR#", 533, StrList({"Flow", "Flows"}));
    UseResFile(file_.Ref());
    refnums.lumStrRefNum = file_.Ref();
    // The menu resource has to be in use by now, since the pop-up is built from it; the assertion
    // after this stops the test if no menu came of it.
    TKInitPopUp(true, kMenu, 1, kWin, kItem, 0, true);
    ASSERT_NE(TKGetPopUpMenu(kWin, kItem), nullptr);
    MachinePopUpHooks h;
    h.setCurrentToolTurretGroup = [](int32_t tg) { gHeard.toolGroups.push_back(tg); };
    h.rebuildUtilMarkers = [] { ++gHeard.markers; };
    h.refreshProcessTiles = [] { ++gHeard.tiles; };
    h.rebuildCSPopUp = [](int16_t w) { gHeard.csPopUps.push_back(w); };
    h.reloadFromProcess = [](int16_t w) { gHeard.reloads.push_back(w); };
    SetMachinePopUpHooks(h);
  }
  void TearDown() override {
    // The hooks go first, so that replacing the machine below can no longer reach the record. The
    // empty machine is set while the table services are still installed, and the saved hooks come
    // back last.
    SetMachinePopUpHooks(MachinePopUpHooks{});
    SetCurrentMachineDef(CMachDef{});
    SetMachineDefHooks(savedSeam_);
    ItemsTest::TearDown();
  }
  // Work pieces 1 "Main" and 3 "Sub" (no 2); group 1 is missing, group 2 reaches 3 then 1.
  static void TwoWorkPieceMachine() {
    CMachDef d;
    d.add_component(WorkPiece(1, "Main", true));
    d.add_component(WorkPiece(3, "Sub"));
    d.add_component(Group(2, "Upper", {3, 1}));
    SetCurrentMachineDef(d);
  }
  static std::vector<std::string> Entries() {
    std::vector<std::string> out;
    MenuHandle m = TKGetPopUpMenu(kWin, kItem);
    // Menu items count from 1, so the loop includes the count itself.
    for (int16_t i = 1; i <= CountMItems(m); ++i) {
      // Room for the 255 characters a menu text can have and the closing zero, cleared for each
      // entry.
      char text[256] = {};
      getmenuitemtext(m, i, text);
      out.emplace_back(text);
    }
    return out;
  }
  MachineDefHooks savedSeam_;
};

using Texts = std::vector<std::string>;

TEST_F(MachinePopUps, TurretGroupsSkipAMissingGroupAndFallBackToEntryOne) {
  TwoWorkPieceMachine();
  // The count follows the highest group number, not how many groups exist: only group 2 is
  // defined, yet the count is 2.
  ASSERT_EQ(GetTGCount(), 2);
  FillTurretGroupPopUp(kWin, kItem, 2);
  EXPECT_EQ(Entries(), (Texts{"Turret group 2:Upper"}));
  // The value is a position in the list, not a group number: with group 1 skipped, group 2 stands
  // at position 1. Since the group was found, the current tool is left alone.
  EXPECT_EQ(TKGetPopUpValue(kWin, kItem), 1);
  EXPECT_TRUE(gHeard.toolGroups.empty());
  // A group the list does not show: the current tool goes to group 1.
  FillTurretGroupPopUp(kWin, kItem, 1);
  EXPECT_EQ(gHeard.toolGroups, (std::vector<int32_t>{1}));
  EXPECT_EQ(TKGetPopUpValue(kWin, kItem), 1);
}

TEST_F(MachinePopUps, WorkPieceEntriesCarryTheNumberFirstAndTheSuffixLast) {
  TwoWorkPieceMachine();
  // Work pieces 1 and 3 give a count of 3, because the gap at 2 is counted too.
  ASSERT_EQ(GetWPCount(), 3);
  EXPECT_TRUE(FillWorkPiecePopUp(kWin, kItem, 3, "(part)"));
  // Work piece 2 does not exist: its entry has no name, and positions follow numbers here.
  EXPECT_EQ(Entries(), (Texts{"1:Main (part)", "2: (part)", "3:Sub (part)"}));
  EXPECT_EQ(TKGetPopUpValue(kWin, kItem), 3);
}

TEST_F(MachinePopUps, AGroupsWorkPiecesComeInItsOrderAndTheirPositionIsSelected) {
  TwoWorkPieceMachine();
  // Group 2 reaches 3 and then 1, so work piece 1 is found at position 2.
  EXPECT_TRUE(FillTGWorkPiecePopUp(2, 1, kWin, kItem, "WP "));
  EXPECT_EQ(Entries(), (Texts{"WP 3:Sub", "WP 1:Main"}));
  EXPECT_EQ(TKGetPopUpValue(kWin, kItem), 2);
  TKSetPopUpValue(kWin, kItem, 1, false);
  // Group 2 does not reach work piece 7, and the fill reports that by returning false.
  EXPECT_FALSE(FillTGWorkPiecePopUp(2, 7, kWin, kItem, "WP "));
}

TEST_F(MachinePopUps, TheReachedWorkPieceAtAnIndexOrMinusOne) {
  TwoWorkPieceMachine();
  // The index counts from 0: group 2 gives 3 at 0 and 1 at 1, and 2 is past its end. As int16_t,
  // 0x8000 and 0x8001 are -32768 and -32767, so negative indexes must give -1 as well. Group 1
  // does not exist and reaches nothing.
  struct Case {
    int32_t tg;
    int16_t index;
    int16_t wp;
  } cases[] = {{2, 0, 3}, {2, 1, 1}, {2, 2, -1}, {2, int16_t(0x8000), -1}, {2, int16_t(0x8001), -1}, {1, 0, -1}};
  for (const Case& c : cases) EXPECT_EQ(GetTGAccessWP(c.tg, c.index), c.wp) << c.tg << "/" << c.index;
  EXPECT_TRUE(IsWPAccessibleByTG(2, 1));
  EXPECT_FALSE(IsWPAccessibleByTG(1, 1));
}

TEST_F(MachinePopUps, AnEntrysNumberIsTheTextBeforeItsFirstColon) {
  // Only the first colon counts, so "12:A:B" gives 12, and a label without a colon is read whole.
  // Text that does not begin with a number gives 0, while a leading blank is skipped.
  struct Case {
    const char* label;
    int32_t number;
  } cases[] = {{"3:Main", 3}, {"12:A:B", 12}, {"7", 7}, {"Turret group 2:Upper", 0}, {"", 0}, {" 4:x", 4}};
  for (const Case& c : cases) EXPECT_EQ(WorkPieceNumberOfEntry(c.label), c.number) << c.label;
}

TEST_F(MachinePopUps, AChosenWorkPieceGetsACSAndTheTilesFollowOnlyForAWorkPieceThatExists) {
  TwoWorkPieceMachine();
  FillWorkPiecePopUp(kWin, kItem, 1);
  // Entry 3 names work piece 3; the menu is then edited so that entry 2 names work piece 9.
  PostMenuChoice(kMenu, 3);
  TrackWorkPiecePopUp(kWin, kItem, 374, 374);
  EXPECT_EQ(gHeard.markers, 1);
  EXPECT_EQ(gHeard.tiles, 1);
  TKSetPopUpEntryText(kWin, kItem, 2, "9:Gone");
  PostMenuChoice(kMenu, 2);
  TrackWorkPiecePopUp(kWin, kItem, 374, 374);
  // Both counts stay at the 1 left by the first choice, so the second one did nothing.
  EXPECT_EQ(gHeard.markers, 1) << "a number naming no work piece changes nothing";
  EXPECT_EQ(gHeard.tiles, 1);
  // Without a rotary axis no dialog is asked, open or not.
  EXPECT_TRUE(gHeard.csPopUps.empty());
  EXPECT_TRUE(gHeard.reloads.empty());
}

TEST_F(MachinePopUps, WithOneWorkPieceNothingPopsUp) {
  CMachDef d;
  d.add_component(WorkPiece(1, "Main"));
  SetCurrentMachineDef(d);
  FillWorkPiecePopUp(kWin, kItem, 1);
  // A choice is waiting, so a menu that did open would have something to act on; the zero counts
  // show that it was not acted on.
  PostMenuChoice(kMenu, 1);
  TrackWorkPiecePopUp(kWin, kItem, kWin, kWin);
  EXPECT_EQ(gHeard.markers, 0);
  EXPECT_EQ(gHeard.tiles, 0);
}

TEST_F(MachinePopUps, FlowsFollowTheirPrefixAndAFlowTheMachineLacksSelectsEntryOne) {
  CMachDef d;
  d.add_component(WorkPiece(1, "Main"));
  SetCurrentMachineDef(d);
  // The count is asked for rather than written down, so the expected entries are built from it and
  // flows + 4 is certain to lie past the last flow.
  const int32_t flows = GetFlowCount();
  ASSERT_GE(flows, 1);
  FillFlowPopUp(kWin, kItem, flows + 4);
  Texts expect;
  for (int32_t f = 1; f <= flows; ++f) expect.push_back("Flow " + std::to_string(f));
  EXPECT_EQ(Entries(), expect);
  EXPECT_EQ(TKGetPopUpValue(kWin, kItem), 1);
}

TEST_F(MachinePopUps, PartWorkPiecesAreTheReachedOnesThatSpinThePart) {
  TwoWorkPieceMachine();
  // Of the two work pieces group 2 reaches, only 1 spins the part. The requested work piece 3 is
  // therefore not listed, and entry 1 is selected.
  EXPECT_EQ(FillTGPartWorkPiecePopUp(2, 3, kWin, kItem, "P"), 1);
  EXPECT_EQ(Entries(), (Texts{"P1:Main"}));
  EXPECT_EQ(TKGetPopUpValue(kWin, kItem), 1);
  CMachDef mill;
  mill.add_component(WorkPiece(1, "Main"));
  mill.add_component(Group(1, "Head", {1}));
  SetCurrentMachineDef(mill);
  // A second pop-up on item 10 starts without the entry that the first half left on kItem, so the
  // count of 0 below means that nothing was added.
  TKInitPopUp(true, kMenu, 1, kWin, 10, 0, true);
  // The mill's only work piece does not spin the part, so there is nothing to list and the answer
  // is 255.
  EXPECT_EQ(FillTGPartWorkPiecePopUp(1, 1, kWin, 10, "P"), 255);
  EXPECT_EQ(CountMItems(TKGetPopUpMenu(kWin, 10)), 0);
}

TEST_F(MachinePopUps, ThePlugInStringsAreListedAsTheyStand) {
  // The registries are global: they are emptied here so that no earlier strings are listed, and
  // again at the end for the tests that follow.
  ResetPluginRegistries();
  ASSERT_EQ(qv_AddAPIStr(0, "Roughing"), 0);
  // The Menu Manager's AppendMenu treats a semicolon as a separator between items, so this text
  // would become two entries if it were not set literally.
  ASSERT_EQ(qv_AddAPIStr(0, "Finish; pass"), 0);
  ASSERT_EQ(qv_AddAPIStr(1, "Another list"), 0);
  ASSERT_TRUE(FillAPIStringPopUp(kWin, kItem));
  EXPECT_EQ(Entries(), (Texts{"Roughing", "Finish; pass"}));
  ResetPluginRegistries();
}

}  // namespace
