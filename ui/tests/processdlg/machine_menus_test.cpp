// The coolant and drill-cycle pop-ups over the current machine: codes to positions and back, the
// default names of unnamed entries, the custom cycles whose macro files a plug-in confirms, and
// the list following a machine change.
#include "ui/processdlg/machine_menus.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/machlist/machine_select.h"
#include "platform/menus.h"
#include "services/plugin_registries.h"
#include "toolkit/items/item_values.h"
#include "toolkit/tests/items_fixture.h"

namespace {

using items_test::kWin;
constexpr int16_t kItem = 9;
constexpr int16_t kMenu = 34;

// The count goes low byte first, then each text stands behind a single length byte, so a text can
// be at most 255 bytes long. The one text "Off" gives the bytes 1, 0, 3, 'O', 'f', 'f'.
std::vector<uint8_t> StrList(const std::vector<std::string>& texts) {
  std::vector<uint8_t> out{uint8_t(texts.size() & 0xFF), uint8_t(texts.size() >> 8)};
  for (const std::string& t : texts) {
    out.push_back(uint8_t(t.size()));
    out.insert(out.end(), t.begin(), t.end());
  }
  return out;
}

CCoolant Coolant(int32_t code, const char* name = "") {
  CCoolant c;
  c.code = code;
  // The copy stops one byte short of the field, so the last byte keeps what the record's own
  // initialisation put there.
  std::strncpy(c.name, name, sizeof c.name - 1);
  return c;
}
CDrillCycle Cycle(int32_t type, const char* name = "", const char* macro = "") {
  CDrillCycle c;
  c.type = type;
  std::strncpy(c.name, name, sizeof c.name - 1);
  std::strncpy(c.macro, macro, sizeof c.macro - 1);
  return c;
}

// The plug-in's confirmation: only the "deep" macro has its files.
std::vector<std::string> gAsked;
// Zero means the files are there, as the "deep" case shows. Each macro asked about is kept in
// gAsked, so a test can also see which cycles were not asked about, and in what order.
int32_t FilesExist(const char* macro) {
  gAsked.emplace_back(macro);
  return std::strcmp(macro, "deep") == 0 ? 0 : 1;
}

class MachineMenus : public items_test::ItemsTest {
 protected:
  void SetUp() override {
    ItemsTest::SetUp();
    file_.Add("MENU", kMenu, items_test::MenuBytes(kMenu, "Coolant", 0));
    file_.Add("STR#", 532, StrList({"Off", "Flood", "Mist", "Through", "Air", "Coolant 5"}));
    // Types count from 0 and the list's items from 1: type 8 finds item 9, "Cycle 8", and the
    // custom type 14 finds item 15.
    file_.Add("STR#", 531, StrList({"Drill", "Peck", "Tap", "Rigid tap", "Chip break", "Bore", "Cycle 6",
                                    "Cycle 7", "Cycle 8", "Cycle 9", "Cycle 10", "Cycle 11", "Cycle 12",
                                    "Cycle 13", "Custom"}));
    UseResFile(file_.Ref());
    refnums.lumStrRefNum = file_.Ref();
    gAsked.clear();
    // The callback registry outlives a test, so a confirmation added by one test is taken out both
    // here and in TearDown. Otherwise the case where nothing confirms would depend on the order of
    // the tests.
    qv_RemoveNamedCallback("cbCustomDrillCycleFilesExist");
  }
  void TearDown() override {
    qv_RemoveNamedCallback("cbCustomDrillCycleFilesExist");
    // The empty definition has to be current before the list is loaded again, because the load
    // reads the current machine. In the other order the cycles of the finished test would stay in
    // the list.
    SetCurrentMachineDef(CMachDef{});
    LoadCustomDrillCycles();
    SetMachineChangeHooks(MachineChangeHooks{});
    ItemsTest::TearDown();
  }
  // This replaces the definition alone. The coolant look-ups follow it at once, but the
  // drill-cycle list stays as it was until LoadCustomDrillCycles runs, directly or through the
  // machine change hook.
  static void Machine(std::vector<CCoolant> coolants, std::vector<CDrillCycle> cycles) {
    CMachDef d;
    d.coolants() = std::move(coolants);
    d.drill_cycles() = std::move(cycles);
    SetCurrentMachineDef(d);
  }
  static std::vector<std::string> Entries() {
    std::vector<std::string> out;
    MenuHandle m = TKGetPopUpMenu(kWin, kItem);
    // Menu items count from 1. Without a menu on the item the loop does not start and the result
    // is empty.
    for (int16_t i = 1; m && i <= CountMItems(m); ++i) {
      char text[256] = {};
      getmenuitemtext(m, i, text);
      out.emplace_back(text);
    }
    return out;
  }
  // Gives the item its pop-up with menu 34, which the two build functions then fill, so it is
  // called before them.
  static void FreshPopUp() { TKInitPopUp(true, kMenu, 1, kWin, kItem, 0, true); }
};

using Texts = std::vector<std::string>;

TEST_F(MachineMenus, CoolantCodesAndPositions) {
  Machine({Coolant(0, "Off"), Coolant(5, "High pressure"), Coolant(9, "Oil")}, {});
  struct Case {
    int32_t code, position;
  };
  // A code that no coolant has, such as 7 or -1, falls back on position 1.
  for (const Case c : {Case{0, 1}, Case{5, 2}, Case{9, 3}, Case{7, 1}, Case{-1, 1}})
    EXPECT_EQ(CoolCodeToMenu(c.code), c.position) << c.code;
  // Positions outside 1 to 3 give code 0, which is also the first coolant's code here.
  for (const Case c : {Case{0, 1}, Case{5, 2}, Case{9, 3}, Case{0, 4}, Case{0, 0}, Case{0, -2}})
    EXPECT_EQ(CoolMenuToCode(c.position), c.code) << c.position;
  // Two coolants of one code: the first one's position.
  Machine({Coolant(3), Coolant(3)}, {});
  EXPECT_EQ(CoolCodeToMenu(3), 1);
}

TEST_F(MachineMenus, UnnamedCoolantsShowTheDefaultNameOfTheirCode) {
  Machine({Coolant(0, "Off"), Coolant(2), Coolant(5), Coolant(40)}, {});
  FreshPopUp();
  BuildCoolantMenu(kWin, kItem);
  // Code 2 is item 3 of the names, 5 item 6; list 532 has no item 41.
  EXPECT_EQ(Entries(), (Texts{"Off", "Mist", "Coolant 5", ""}));
}

TEST_F(MachineMenus, CustomCyclesThatNameAMacroNeedTheirFilesConfirmed) {
  const std::vector<CDrillCycle> cycles = {Cycle(0, "G81"), Cycle(14, "Deep hole", "deep"), Cycle(14, "Ream", "ream"),
                                           Cycle(14, "Plain custom"), Cycle(8)};
  Machine({}, cycles);
  LoadCustomDrillCycles();
  // Nothing confirms: the two cycles with a macro are left out.
  EXPECT_EQ(CountDrillCycles(), 3);
  // What is left closes up: G81 stands at 1, the custom cycle without a macro at 2 and type 8 at
  // 3.
  EXPECT_EQ(DrillCycleMenuToType(1), 0);
  EXPECT_EQ(DrillCycleMenuToType(2), 14);
  EXPECT_EQ(DrillCycleMenuToType(3), 8);
  EXPECT_EQ(FindDrillCycle(14, "deep"), -1);
  EXPECT_EQ(FindDrillCycle(14, ""), 2);

  ASSERT_EQ(qv_AddNamedCallback("cbCustomDrillCycleFilesExist", reinterpret_cast<NamedCallbackProc>(&FilesExist)), 0);
  LoadCustomDrillCycles();
  // The exact list shows that only custom cycles with a macro are asked about, once each and in
  // the machine's order. "Plain custom" and the cycles of types 0 and 8 go in unasked.
  EXPECT_EQ(gAsked, (Texts{"deep", "ream"}));
  EXPECT_EQ(CountDrillCycles(), 4);
  // Two custom cycles are told apart by their macro; other types by type alone.
  EXPECT_EQ(FindDrillCycle(14, "deep"), 2);
  EXPECT_EQ(FindDrillCycle(14, ""), 3);
  EXPECT_EQ(FindDrillCycle(14, "ream"), -1);
  EXPECT_EQ(FindDrillCycle(8, "anything"), 4);
  EXPECT_EQ(FindDrillCycle(3, ""), -1);
  char text[64] = "x";
  EXPECT_TRUE(GetDrillCycleMacroName(2, text));
  EXPECT_STREQ(text, "deep");
  std::strcpy(text, "x");
  // Position 1 and 4 are not custom, 3 is custom without a macro, and 0 and 5 lie outside the
  // list. Each is refused with the buffer left alone, whereas GetDrillCycleName empties it for a
  // position outside.
  for (int32_t position : {1, 3, 4, 0, 5}) EXPECT_FALSE(GetDrillCycleMacroName(position, text)) << position;
  EXPECT_STREQ(text, "x");
  GetDrillCycleName(2, text);
  EXPECT_STREQ(text, "Deep hole");
  GetDrillCycleName(9, text);
  EXPECT_STREQ(text, "");
  EXPECT_TRUE(HasDrillCycleType(8));
  EXPECT_FALSE(HasDrillCycleType(6));
  // Type 0 is the answer for a position outside the list and also the type of the first cycle, so
  // a caller can't tell the two apart by the result.
  EXPECT_EQ(DrillCycleMenuToType(0), 0);
  EXPECT_EQ(DrillCycleMenuToType(5), 0);

  FreshPopUp();
  BuildDrillCycleMenu(kWin, kItem);
  EXPECT_EQ(Entries(), (Texts{"G81", "Deep hole", "Plain custom", "Cycle 8"}));
}

TEST_F(MachineMenus, NamesAreCutTo63Characters) {
  const std::string longName(70, 'n');
  const std::string longMacro(70, 'm');
  CDrillCycle c = Cycle(14);
  std::memcpy(c.name, longName.data(), sizeof c.name);  // no terminating zero in the field
  std::memcpy(c.macro, longMacro.data(), sizeof c.macro);
  // The plus sign turns the lambda without captures into a plain function pointer, which the cast
  // to the registry's callback type needs.
  ASSERT_EQ(qv_AddNamedCallback("cbCustomDrillCycleFilesExist", reinterpret_cast<NamedCallbackProc>(+[](const char*) {
                                  return int32_t(0);
                                })),
            0);
  Machine({}, {c});
  LoadCustomDrillCycles();
  char text[64];
  GetDrillCycleName(1, text);
  EXPECT_EQ(std::string(text), std::string(63, 'n'));
  ASSERT_TRUE(GetDrillCycleMacroName(1, text));
  EXPECT_EQ(std::string(text), std::string(63, 'm'));
}

TEST_F(MachineMenus, CycleTypeKinds) {
  // The range runs past both ends of the known types: -1, 15 and 16 count as basic and not as
  // custom.
  for (int32_t type = -1; type <= 16; ++type) {
    EXPECT_EQ(IsCustomCycleType(type), type == 14) << type;
    EXPECT_EQ(IsBasicCycleType(type), !((type >= 6 && type <= 11) || type == 14)) << type;
  }
}

TEST_F(MachineMenus, AfterAMachineChangeTheListIsTheNewMachines) {
  MachineChangeHooks h;
  h.drillCycleList = LoadCustomDrillCycles;
  SetMachineChangeHooks(h);
  Machine({}, {Cycle(7), Cycle(9)});
  // A copy of the definition just set, so at the first call the old and the current machine are
  // equal, and the list is loaded all the same.
  const CMachDef old = the_machine_def;
  AfterMachineChange(old);
  EXPECT_EQ(CountDrillCycles(), 2);
  Machine({}, {Cycle(10)});
  AfterMachineChange(old);
  EXPECT_EQ(CountDrillCycles(), 1);
  EXPECT_EQ(DrillCycleMenuToType(1), 10);
  Machine({}, {});
  AfterMachineChange(old);
  EXPECT_FALSE(HasDrillCycles());
}

}  // namespace
