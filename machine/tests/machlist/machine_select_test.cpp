// Making a machine current, storing it in the part and finding it again at part open.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "machine/machlist/machine_select.h"
#include "machine/tests/machlist/machine_list_fixture.h"
#include "platform/memory.h"
#include "platform/os.h"
#include "machine/simbridge/qsx_bridge.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "services/run_state.h"
#include "services/folders.h"
#include "services/machine_model_mgr.h"

using namespace mltest;

namespace {

std::vector<std::string> gLines;
void Capture(bool, const std::string& line) { gLines.push_back(line); }

// In the diagnostic log or in a box (headless boxes are recorded, not shown).
bool Logged(const std::string& part) {
  for (const std::string& l : gLines)
    if (l.find(part) != std::string::npos) return true;
  for (const OSKMessageBoxRecord& r : OSKMessageBoxLog())
    if (r.text.find(part) != std::string::npos) return true;
  return false;
}

const ResType kMACH = FourCC("MACH");

class MachineSelectTest : public MachineListTest {
 protected:
  void SetUp() override {
    MachineListTest::SetUp();
    gLines.clear();
    OSKClearMessageBoxLog();
    KvSetLogSink(Capture);
    Write(machines_, "a.mtk", Mill("Mill A", "A.1"));
    Write(machines_, "b.mtk", Mill("Mill B", "B.1"));
    Write(builtIn_, "lathe.mtk", Lathe("Lathe", "L.1"));
    ASSERT_TRUE(RebuildMachineList());
    a_ = FindMachineByKey("A.1");
    b_ = FindMachineByKey("B.1");
    ASSERT_GE(a_, 0);
    ASSERT_GE(b_, 0);
  }
  void TearDown() override {
    KvSetLogSink(nullptr);
    zmk_close_all_resfiles();
    refnums.docRefNum = -1;
    refnums.userDefaultsRefNum = -1;
    MachineListTest::TearDown();
  }
  int16_t OpenFile(const char* name) {
    const std::string file = root_ + name;
    createresfile(file.c_str());
    return openresfile(file.c_str());
  }
  void OpenPart() {
    refnums.docRefNum = OpenFile("part.kvx");
    ASSERT_GT(refnums.docRefNum, 0);
  }
  static std::string CurKey() { return the_machine_def.machine_key; }
  int32_t a_ = -1, b_ = -1;
};

}  // namespace

TEST_F(MachineSelectTest, SelectingTheCurrentMachineAgainLoadsNothingUnlessAPackageChanged) {
  ASSERT_TRUE(SelectMachine(a_));
  EXPECT_EQ(CurKey(), "A.1");
  EXPECT_EQ(GetCurMachineIndex(), a_);
  EXPECT_EQ(GetCurrentMachinePath(), machines_ + "a.mtk");
  the_machine_def.revision = 99;  // a mark that a copy would wipe
  ASSERT_TRUE(SelectMachine(a_));
  EXPECT_EQ(the_machine_def.revision, 99);
  SetForceMachineReload(true);
  ASSERT_TRUE(SelectMachine(a_));
  EXPECT_EQ(the_machine_def.revision, 1);
  // The flag is spent by that one reload.
  the_machine_def.revision = 99;
  ASSERT_TRUE(SelectMachine(a_));
  EXPECT_EQ(the_machine_def.revision, 99);
}

TEST_F(MachineSelectTest, ThePartKeepsItsMachineAndOpensOnItAgain) {
  OpenPart();
  ASSERT_TRUE(SelectMachine(b_));
  SavePartMachine();
  EXPECT_FALSE(fs::exists(machines_ + "__TEMP_MTK_FILE__"));
  std::string file, key;
  ASSERT_TRUE(GetMTKSString(refnums.docRefNum, 0, file));
  ASSERT_TRUE(GetMTKSString(refnums.docRefNum, 1, key));
  EXPECT_EQ(file, "b.mtk");
  EXPECT_EQ(key, "B.1");
  std::string stored;
  GetStoredMachineKey(refnums.docRefNum, kMACH, 0, stored);
  EXPECT_EQ(stored, "B.1");
  EXPECT_EQ(GetPartMTKFileName(), "b.mtk");

  ASSERT_TRUE(SelectMachine(a_));
  RetrievePartMachine();
  EXPECT_EQ(CurKey(), "B.1");
  EXPECT_EQ(GetMachineListCount(), 3);
}

TEST_F(MachineSelectTest, AStoredMachineTheListLacksIsAddedToTheMachineFolder) {
  OpenPart();
  ASSERT_TRUE(SelectMachine(b_));
  SavePartMachine();
  fs::remove(machines_ + "b.mtk");
  ASSERT_TRUE(RebuildMachineList());
  ASSERT_EQ(FindMachineByKey("B.1"), -1);
  RetrievePartMachine();
  EXPECT_EQ(CurKey(), "B.1");
  EXPECT_TRUE(fs::exists(machines_ + "b.mtk"));
  ASSERT_EQ(gHeard[0].size(), 1u);
  EXPECT_EQ(gHeard[0][0].second, "b.mtk");
}

TEST_F(MachineSelectTest, AnOlderStoredRevisionKeepsTheListedMachineAndSaysSo) {
  OpenPart();
  ASSERT_TRUE(SelectMachine(b_));
  SavePartMachine();
  Write(machines_, "b.mtk", Mill("Mill B", "B.1", 2));
  ASSERT_TRUE(RebuildMachineList());
  ASSERT_TRUE(SelectMachine(FindMachineByKey("A.1")));
  RetrievePartMachine();
  EXPECT_EQ(CurKey(), "B.1");
  EXPECT_EQ(the_machine_def.revision, 2);
  ASSERT_EQ(gHeard[1].size(), 1u);
  EXPECT_EQ(gHeard[1][0].first, "b.mtk");
}

TEST_F(MachineSelectTest, BadStoredMachinesKeepTheCurrentOne) {
  struct Case {
    const char* name;
    const char* mach;     // null: a valid definition with key B.1
    const char* mtksKey;  // 'MTKS' 1
    const char* logged;
  };
  const Case cases[] = {
      {"corrupt resource", "MTK 1\nmachine \"unterminated\n", "B.1", "cannot be read"},
      {"key of no machine", nullptr, "ZZZ.9", "\"ZZZ.9\" names no listed machine"},
  };
  OpenPart();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gLines.clear();
    OSKClearMessageBoxLog();
    ASSERT_TRUE(SelectMachine(a_));
    if (c.mach) {
      Handle h = nullptr;
      ASSERT_EQ(PtrToHand(c.mach, &h, Size(std::strlen(c.mach))), noErr);
      DeleteResFromFile(refnums.docRefNum, kMACH, 0, false);
      ASSERT_EQ(AddResToFile(h, refnums.docRefNum, kMACH, 0, ""), noErr);
    } else {
      ASSERT_TRUE(WriteMachineResource(refnums.docRefNum, kMACH, 0, Mill("Mill B", "B.1")));
    }
    PutMTKSString(refnums.docRefNum, 1, c.mtksKey);
    RetrievePartMachine();
    EXPECT_EQ(CurKey(), "A.1");
    EXPECT_TRUE(Logged(c.logged));
    EXPECT_TRUE(Logged("the current machine is kept"));
  }
  EXPECT_EQ(GetMachineListCount(), 3);  // nothing was added
}

TEST_F(MachineSelectTest, APartWithoutAMachineOfAKindOnlyOneMachineHasOpensOnIt) {
  ASSERT_TRUE(SelectMachine(FindMachineByKey("L.1")));
  OpenPart();
  RetrievePartMachine();
  EXPECT_EQ(CurKey(), "L.1");
  EXPECT_FALSE(Logged("the first candidate is taken"));  // no picker was needed
  EXPECT_EQ(ChooseMachineByKind(GetMachineKind(the_machine_def), ""), FindMachineByKey("L.1"));
}

TEST_F(MachineSelectTest, TheRememberedMachineComesBackAtStartUp) {
  refnums.userDefaultsRefNum = OpenFile("user_prefs.rsc");
  ASSERT_GT(refnums.userDefaultsRefNum, 0);
  ASSERT_TRUE(SelectMachine(b_));
  std::string key;
  ASSERT_TRUE(GetMTKSString(refnums.userDefaultsRefNum, 1, key));
  EXPECT_EQ(key, "B.1");
  SetCurrentMachineDef(CMachDef{});
  SetCurMachineIndex(-1);
  ASSERT_TRUE(SelectRememberedMachine());
  EXPECT_EQ(CurKey(), "B.1");
  EXPECT_TRUE(SelectListedMachine("Mill A"));
  EXPECT_EQ(CurKey(), "A.1");
  EXPECT_TRUE(SelectListedMachine("L.1"));
  EXPECT_EQ(CurKey(), "L.1");
  EXPECT_FALSE(SelectListedMachine("nothing"));
  EXPECT_EQ(CurKey(), "L.1");
}

TEST_F(MachineSelectTest, OpeningAMachineFileAddsItAndSelectsIt) {
  Write(root_, "elsewhere.mtk", Mill("Visitor", "V.1"));
  ASSERT_TRUE(AddAndSelectMachineFile((root_ + "elsewhere.mtk").c_str()));
  EXPECT_EQ(CurKey(), "V.1");
  EXPECT_TRUE(fs::exists(machines_ + "elsewhere.mtk"));
  std::ofstream(root_ + "bad.mtk") << "not a machine";
  EXPECT_FALSE(AddAndSelectMachineFile((root_ + "bad.mtk").c_str()));
  EXPECT_EQ(CurKey(), "V.1");
}

TEST_F(MachineSelectTest, AMachineWhoseModelCannotBeLoadedStaysCurrentWithoutAModel) {
  CMachDef d = Mill("Sim", "S.1");
  SetMachText(d.model_file, "VMC.qsx");
  Write(machines_, "sim.mtk", d);
  ASSERT_TRUE(RebuildMachineList());
  ASSERT_TRUE(SelectMachine(FindMachineByKey("S.1")));
  EXPECT_EQ(CurKey(), "S.1");
  EXPECT_TRUE(QSX::ModelPath().empty());
  EXPECT_TRUE(Logged("\"VMC.x64.qsx\""));
}

TEST_F(MachineSelectTest, SignatureFindsTheNearestMachineWhenTheKeyIsMissing) {
  ASSERT_TRUE(SelectMachine(FindMachineByKey("L.1")));
  // No machine has the key: a lathe like the current one is chosen.
  ASSERT_TRUE(SelectMachineByKey("nope"));
  EXPECT_EQ(CurKey(), "L.1");
  ASSERT_TRUE(SelectMachineByKey("B.1"));
  EXPECT_EQ(CurKey(), "B.1");
}

TEST_F(MachineSelectTest, ANewerStoredRevisionReplacesTheListedMachineWhenTheUserSaysYes) {
  OpenPart();
  ASSERT_TRUE(WriteMachineResource(refnums.docRefNum, kMACH, 0, Mill("Mill B", "B.1", 3)));
  PutMTKSString(refnums.docRefNum, 0, "b.mtk");
  PutMTKSString(refnums.docRefNum, 1, "B.1");
  OSKQueueMessageBoxAnswer(kIDNO);
  RetrievePartMachine();
  EXPECT_EQ(CurKey(), "B.1");
  EXPECT_EQ(the_machine_def.revision, 1);  // kept as listed
  EXPECT_TRUE(gHeard[2].empty());
  OSKQueueMessageBoxAnswer(kIDYES);
  RetrievePartMachine();
  EXPECT_EQ(the_machine_def.revision, 3);
  ASSERT_EQ(gHeard[2].size(), 1u);
  CMachDef onDisk;
  ASSERT_TRUE(onDisk.read_from_file((machines_ + "b.mtk").c_str()));
  EXPECT_EQ(onDisk.revision, 3);
}

// A part's stored machine replaced by a standard one: its name, key and revision, both 'MTKS'
// strings, and its turret groups (revision 1: milling off where no linear Y axis carries the
// group; other revisions: the shank size). A part without a stored machine stays as it is.
TEST_F(MachineSelectTest, AStandardMachineReplacesThePartsStoredMachine) {
  // Group 1 hangs under Y (index 1) through X; group 2 under X only; group 3 under a rotary axis
  // of index 1 (not a linear Y).
  CMachDef d = Mill("Old", "OLD.1", 4);
  CAxisDef y("Y", CAxisDef::kLinear, 1, TPt3d{0, 1, 0});
  d.add_axis(y);
  CAxisDef x2("X2", CAxisDef::kLinear, 0, TPt3d{1, 0, 0});
  x2.set_parent("Y");
  d.add_axis(x2);
  CAxisDef b("B", CAxisDef::kRotary, 1, TPt3d{0, 1, 0});
  d.add_axis(b);
  static_cast<CTGDef*>(d.node(FindMachNode(d, "TurretGroup 1")))->set_parent("X2");
  CTGDef tg2(2), tg3(3);
  tg2.set_parent("X");
  tg3.set_parent("B");
  d.add_component(tg2);
  d.add_component(tg3);
  for (int i = 0; i < d.node_count(); ++i)
    if (auto* tg = dynamic_cast<CTGDef*>(d.node(i))) tg->set_mill_enabled(true);

  struct Case {
    int32_t revision;
    bool mill[3];
    double shank[3];
  };
  const double keep = CTGDef().get_shank_size();
  for (const Case& c : {Case{1, {true, false, false}, {keep, keep, keep}},
                        Case{2, {true, true, true}, {0.032, 0.032, 0.032}}}) {
    SCOPED_TRACE(c.revision);
    OpenPart();
    ASSERT_TRUE(WriteMachineResource(refnums.docRefNum, kMACH, 0, d));
    ASSERT_TRUE(StoreStandardMachine(refnums.docRefNum, kMACH, 0, "HLathe2a_0.5.mtk", "STD.7", c.revision, 0.032));
    CMachDef stored;
    ASSERT_TRUE(ReadMachineResource(refnums.docRefNum, kMACH, 0, stored));
    EXPECT_STREQ(stored.machine_name, "HLathe2a_0.5.mtk");
    EXPECT_STREQ(stored.machine_key, "STD.7");
    EXPECT_EQ(stored.revision, c.revision);
    std::string file, key;
    ASSERT_TRUE(GetMTKSString(refnums.docRefNum, 0, file));
    ASSERT_TRUE(GetMTKSString(refnums.docRefNum, 1, key));
    EXPECT_EQ(file, "HLathe2a_0.5.mtk");
    EXPECT_EQ(key, "STD.7");
    for (int g = 1; g <= 3; ++g) {
      const std::string tgName = "TurretGroup " + std::to_string(g);
      const auto* tg = dynamic_cast<const CTGDef*>(stored.node(FindMachNode(stored, tgName.c_str())));
      ASSERT_NE(tg, nullptr) << g;
      EXPECT_EQ(tg->get_mill_enabled(), c.mill[g - 1]) << "group " << g;
      EXPECT_DOUBLE_EQ(tg->get_shank_size(), c.shank[g - 1]) << "group " << g;
    }
    zmk_close_all_resfiles();
    std::error_code ec;
    fs::remove(root_ + "part.kvx", ec);
  }

  // Nothing stored: false, and no 'MTKS' appears.
  OpenPart();
  EXPECT_FALSE(StoreStandardMachine(refnums.docRefNum, kMACH, 0, "Std.mtk", "STD.7", 2, 0.032));
  std::string none;
  EXPECT_FALSE(GetMTKSString(refnums.docRefNum, 1, none));
}

// The machine for the part's model: the model files of the shared model folder, then of the
// program's, are tried in turn (the test module loads any ".qsx" file and accepts the key
// "MILL3"); the accepting model stays loaded and the listed machine of that key is the answer.
TEST_F(MachineSelectTest, TheMachineForThePartsModelIsTheListedOneOfTheKeyAModelAccepts) {
  ASSERT_TRUE(GetMachineModelMgr().Load(KV_TEST_QSX_MODULE));
  char buf[1024];
  ASSERT_EQ(qv_GetFolderPath(5, buf, int32_t(sizeof buf)), 0);
  const std::string shared = std::string(buf) + "QSX/";
  const std::string program = root_ + "prog/QSX/";
  auto touch = [](const std::string& folder, const char* name) {
    fs::create_directories(folder);
    std::ofstream(folder + name) << "model";
  };
  Write(machines_, "m3.mtk", Mill("Mill 3", "MILL3"));
  Write(machines_, "l2.mtk", Lathe("Lathe 2", "LATHE2"));
  ASSERT_TRUE(RebuildMachineList());
  const int32_t m3 = FindMachineByKey("MILL3");
  ASSERT_GE(m3, 0);

  EXPECT_EQ(FindMachineForPartModel(), -1);  // no part open
  OpenPart();
  EXPECT_EQ(FindMachineForPartModel(), -1);  // nothing stored
  ASSERT_TRUE(WriteMachineResource(refnums.docRefNum, kMACH, 0, Mill("Mill 3", "MILL3")));
  EXPECT_EQ(FindMachineForPartModel(), -1);  // no model at all
  EXPECT_TRUE(QSX::ModelPath().empty());

  // A file that does not load is passed over; a folder is no model.
  touch(program, "notes.txt");
  fs::create_directories(program + "sub.qsx");
  touch(program, "vmc.qsx");
  EXPECT_EQ(FindMachineForPartModel(), m3);
  EXPECT_EQ(QSX::ModelPath(), program + "vmc.qsx");

  // The shared folder comes first.
  touch(shared, "a.qsx");
  QSX::UnloadModel();
  EXPECT_EQ(FindMachineForPartModel(), m3);
  EXPECT_EQ(QSX::ModelPath(), shared + "a.qsx");

  // No model accepts the key: every model tried is unloaded again.
  ASSERT_TRUE(WriteMachineResource(refnums.docRefNum, kMACH, 0, Lathe("Lathe 2", "LATHE2")));
  EXPECT_EQ(FindMachineForPartModel(), -1);
  EXPECT_TRUE(QSX::ModelPath().empty());

  // Accepted, but no listed machine has the key.
  ASSERT_TRUE(DeleteMachineListEntry(m3));
  ASSERT_TRUE(WriteMachineResource(refnums.docRefNum, kMACH, 0, Mill("Mill 3", "MILL3")));
  EXPECT_EQ(FindMachineForPartModel(), -1);
  QSX::UnloadModel();
  GetMachineModelMgr().Unload();
}

namespace {
std::vector<std::string> gRefreshed;
int32_t gNextTile = 7;
MachineChangeHooks RecordingHooks() {
  MachineChangeHooks h;
  h.partCoordSystems = [] { gRefreshed.push_back("cs"); };
  h.paletteGroups = [] { gRefreshed.push_back("groups"); };
  h.clearDrawables = [] { gRefreshed.push_back("drawables"); };
  h.palettePictures = [] { gRefreshed.push_back("pictures"); };
  h.camPalettePictures = [] { gRefreshed.push_back("cam pictures"); };
  h.paletteWindows = [] { gRefreshed.push_back("windows"); };
  h.menus = [] { gRefreshed.push_back("menus"); };
  h.viewScaling = [] { gRefreshed.push_back("scaling"); };
  h.paletteRegions = [] { gRefreshed.push_back("regions"); };
  h.drillCycleList = [] { gRefreshed.push_back("drill cycles"); };
  h.insertMillUtilityTile = [] {
    gRefreshed.push_back("tile+" + std::to_string(gNextTile));
    return gNextTile++;
  };
  h.removeMillUtilityTile = [](int32_t n) { gRefreshed.push_back("tile-" + std::to_string(n)); };
  return h;
}
}  // namespace

// Every machine change (the same machine again too) refreshes the program in one order; the
// palette windows only when the machines differ in needing tool position ids, and the mill
// utility tile is rebuilt: removed when present, added for a machine with extras that is not a
// plain lathe.
TEST_F(MachineSelectTest, AMachineChangeRefreshesTheProgramInOrder) {
  CMachDef extras = Mill("Mill X", "X.1");
  extras.extra1 = 1;
  extras.add_component(CTGDef(2));  // two turret groups: tool position ids
  Write(machines_, "x.mtk", extras);
  CMachDef lathe = Lathe("Lathe X", "LX.1");
  lathe.extra1 = 1;
  Write(machines_, "lx.mtk", lathe);
  ASSERT_TRUE(RebuildMachineList());
  const int32_t x = FindMachineByKey("X.1"), lx = FindMachineByKey("LX.1");
  ASSERT_GE(x, 0);
  ASSERT_GE(lx, 0);
  ASSERT_TRUE(SelectMachine(FindMachineByKey("A.1")));
  ASSERT_EQ(GetMillUtilityTile(), -1);
  const MachineChangeHooks saved = GetMachineChangeHooks();
  SetMachineChangeHooks(RecordingHooks());
  struct Step {
    int32_t to;
    std::vector<std::string> want;
    int32_t tile;
  };
  const std::vector<std::string> head = {"cs", "groups", "drawables", "pictures", "cam pictures"};
  const std::vector<std::string> tail = {"menus", "scaling", "regions", "drill cycles"};
  auto seq = [&](std::vector<std::string> mid, std::vector<std::string> tile) {
    std::vector<std::string> v = head;
    v.insert(v.end(), mid.begin(), mid.end());
    v.insert(v.end(), tail.begin(), tail.end());
    v.insert(v.end(), tile.begin(), tile.end());
    return v;
  };
  const std::vector<Step> steps = {
      {x, seq({"windows"}, {"tile+7"}), 7},           // ids now needed; extras: the tile comes
      {x, seq({}, {"tile-7", "tile+8"}), 8},          // the same machine again: rebuilt
      {lx, seq({"windows"}, {"tile-8"}), -1},         // a plain lathe: no tile
      {FindMachineByKey("A.1"), seq({}, {}), -1},     // no extras
  };
  for (const Step& s : steps) {
    gRefreshed.clear();
    ASSERT_TRUE(SelectMachine(s.to));
    EXPECT_EQ(gRefreshed, s.want);
    EXPECT_EQ(GetMillUtilityTile(), s.tile);
  }
  SetMachineChangeHooks(saved);
}

TEST_F(MachineSelectTest, AQuietOpenTakesTheHeadlessMachineWhenItNamesAListedOne) {
  // Two mills: outside the secondary's quiet open the choice goes to the picker, which takes
  // its first candidate; the lathe is of another kind and is never a candidate for a mill.
  const int32_t millKind = GetMachineKind(Mill("m", "m"));
  const int32_t lathe = FindMachineByKey("L.1");
  ASSERT_GE(lathe, 0);
  const int32_t firstMill = std::min(a_, b_);
  const int32_t secondMill = std::max(a_, b_);
  struct Case {
    const char* name;
    bool quiet;
    int32_t headless;
    int32_t expected;
  };
  const Case cases[] = {
      {"quiet, the second mill chosen", true, secondMill, secondMill},
      {"quiet, a machine of another kind is still the client's choice", true, lathe, lathe},
      {"quiet, no choice", true, -1, firstMill},
      {"quiet, a number past the list", true, GetMachineListCount(), firstMill},
      {"not quiet, the choice is not read", false, secondMill, firstMill},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetQuietPartOpen(c.quiet);
    SetHeadlessMachine(c.headless);
    EXPECT_EQ(GetHeadlessMachine(), c.headless);
    EXPECT_EQ(ChooseMachineByKind(millKind, ""), c.expected);
  }
  SetQuietPartOpen(false);
  SetHeadlessMachine(-1);
}

// A new part made from a template: the template's open chooses a machine of the part's kind when
// the template stores none (the first of the two mills, A), and the new part then goes back to the
// machine selected before (B); a template that stores a machine keeps it.
TEST_F(MachineSelectTest, ATemplateWithoutAMachineGivesTheNewPartTheMachineSelectedBefore) {
  struct Case {
    const char* name;
    bool storesMachine;
    const char* expected;
  };
  const Case cases[] = {{"template without a machine", false, "B.1"}, {"template storing mill A", true, "A.1"}};
  OpenPart();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteResFromFile(refnums.docRefNum, kMACH, 0, false);
    if (c.storesMachine) {
      ASSERT_TRUE(WriteMachineResource(refnums.docRefNum, kMACH, 0, Mill("Mill A", "A.1")));
      PutMTKSString(refnums.docRefNum, 1, "A.1");
    }
    ASSERT_TRUE(SelectMachine(b_));
    RememberMachineState();
    RetrievePartMachine();  // the template's open
    ASSERT_EQ(CurKey(), "A.1") << "the open did not choose another machine: the case shows nothing";
    RestoreMachineState();
    EXPECT_EQ(CurKey(), c.expected);
    EXPECT_EQ(GetCurMachineIndex(), FindMachineByKey(c.expected));
  }
  // The note is spent by the restore: a second restore leaves the machine the part has.
  DeleteResFromFile(refnums.docRefNum, kMACH, 0, false);
  ASSERT_TRUE(SelectMachine(a_));
  RestoreMachineState();
  EXPECT_EQ(CurKey(), "A.1");
}
