// The machine list, the current machine's coolants, drill cycles and park locations, the tool
// numbers and holders, and the material-removal result lists, as plug-ins read them.
#include "plugins/api/api_machine_lists.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "document/part_io.h"
#include "machine/machlist/machine_list.h"
#include "machine/workpieces/park_positions.h"
#include "machine/tests/workpieces/wp_test_support.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/stored_path.h"
#include "plugins/api/api_op_create.h"
#include "services/tests/text_fixture.h"
#include "tools/classes/mill_tool.h"
#include "tools/frames/tool_frames.h"
#include "tools/kinds/hole_tools.h"
#include "tools/kinds/lathe_kinds.h"
#include "tools/tests/tool_test_support.h"

namespace fs = std::filesystem;

namespace {

// Gives the tests an open part, a string file of known texts and the machine of
// machine_queries.mtk as the current one. The base class is set up first and torn down last,
// because the folder of the string file comes from it.
class ApiMachineQueries : public wp_test::MachineToolsTest {
 protected:
  void SetUp() override {
    MachineToolsTest::SetUp();
    OpenPart();
    // The coolant and drill cycle queries answer -1 while this flag is 0, so it must be set before
    // they can succeed.
    rPart.open = 1;
    // The default names come from the language file: one of the test's own, whose texts say
    // which list and item they are.
    const std::string lang = dir_ + "/strings.LOC";
    createresfile(lang.c_str());
    // The reference number is shared by the whole program, so the old one is kept for TearDown to
    // put back.
    savedLang_ = refnums.lumStrRefNum;
    refnums.lumStrRefNum = openresfile(lang.c_str(), fsRdWrPerm);
    ASSERT_GT(refnums.lumStrRefNum, 0);
    // List 531 supplies names for drill cycles without one, list 532 for coolants. The numbered
    // texts show which item was taken: type 2 reads "cycle 3" and code 2 reads "coolant 3".
    addresource(kvtest::StrListHandle({"cycle 1", "cycle 2", "cycle 3"}), FourCC("STR#"), 531, "");
    addresource(kvtest::StrListHandle({"coolant 1", "coolant 2", "coolant 3"}), FourCC("STR#"), 532, "");
    CMachDef d;
    ASSERT_TRUE(d.read_from_file((std::string(KV_API_TEST_DATA) + "machine_queries.mtk").c_str())) << d.last_error();
    Use(d);
  }
  void TearDown() override {
    rPart.open = 0;
    refnums.lumStrRefNum = savedLang_;
    // Some tests list folders of their own. The list outlives a test, so it is emptied here before
    // the next one counts its entries.
    ClearMachineList();
    MachineToolsTest::TearDown();
  }
  int16_t savedLang_ = -1;
};

}  // namespace

// The expected texts are read from the shipped files at run time, so machines may be added or
// renamed without touching the test. Entries are matched by file name, as the order of the list is
// not relied on.
TEST_F(ApiMachineQueries, TheMachineListsEntriesAsTheirFilesNameThem) {
  ClearMachineList();
  ASSERT_TRUE(ListMachineFolder(KV_MACHINES_DIR, 0));
  // What each shipped file says of itself, read here from its text.
  struct Said {
    std::string name, key;
  };
  std::map<std::string, Said> files;
  // The caret ties both patterns to the start of a line, so an indented line with the same words
  // does not count. The group takes what stands between the quotes.
  const std::regex machine(R"re(^machine "([^"]*)")re"), key(R"re(^key "([^"]*)")re");
  for (const auto& e : fs::directory_iterator(KV_MACHINES_DIR)) {
    if (e.path().extension() != ".mtk") continue;
    std::ifstream in(e.path());
    Said s;
    std::smatch m;
    // There is no early exit: if a word came twice, its last line would win. The match points into
    // line, so its text is copied out before the next getline overwrites it.
    for (std::string line; std::getline(in, line);) {
      if (std::regex_search(line, m, machine)) s.name = m[1];
      if (std::regex_search(line, m, key)) s.key = m[1];
    }
    files[e.path().filename().string()] = s;
  }
  // Equal counts catch a file that the list left out, which the loop below could not notice
  // because it visits listed entries only.
  ASSERT_EQ(qv_GetMTKCount(), int32_t(files.size()));
  for (int32_t i = 0; i < qv_GetMTKCount(); ++i) {
    char text[256] = {};
    ASSERT_EQ(qv_GetMTKInfoS(i, 1, text), 0);
    ASSERT_TRUE(files.count(text)) << text;
    // The buffer is the lookup key here and the output of the next call, so the record is fetched
    // before the file name is overwritten.
    const Said& s = files[text];
    ASSERT_EQ(qv_GetMTKInfoS(i, 0, text), 0);
    EXPECT_EQ(std::string(text), s.name);
    ASSERT_EQ(qv_GetMTKInfoS(i, 2, text), 0);
    EXPECT_EQ(std::string(text), s.key);
    ASSERT_EQ(qv_GetMTKInfoS(i, 7, text), 0);
    // Comparing as paths makes a doubled separator count as one, yet still requires the separator
    // at the end.
    EXPECT_EQ(fs::path(text), fs::path(KV_MACHINES_DIR "/")) << text;
    // The shipped machines name no model file: no version to tell.
    ASSERT_EQ(qv_GetMTKInfoS(i, 5, text), 0);
    // Code 5 succeeds with an empty text while code 6 fails: having no model answers the first
    // question but leaves nothing to say to the second.
    EXPECT_STREQ(text, "");
    EXPECT_EQ(qv_GetMTKInfoS(i, 6, text), -1);
    int32_t v = 0;
    EXPECT_EQ(qv_GetMTKInfoI(i, 3, &v), 0);
    EXPECT_EQ(v, 9);
    EXPECT_EQ(qv_GetMTKInfoI(i, 4, &v), 0);
    EXPECT_EQ(v, 1);
  }
  // Refusals: entries outside the list, codes not listed, a null output.
  char text[256];
  int32_t v = 0;
  // Valid entries run from 0 to the count less one, so these are the nearest indexes on either
  // side.
  for (int32_t entry : {-1, qv_GetMTKCount()}) {
    EXPECT_EQ(qv_GetMTKInfoS(entry, 0, text), -1);
    EXPECT_EQ(qv_GetMTKInfoI(entry, 3, &v), -1);
  }
  // Each query takes only the codes of its own type. 3 and 4 belong to the integer query and are
  // refused here; 0, 2 and 5 belong to the text query and are refused in the next line.
  for (int32_t code : {-1, 3, 4, 8}) EXPECT_EQ(qv_GetMTKInfoS(0, code, text), -1) << code;
  for (int32_t code : {0, 2, 5}) EXPECT_EQ(qv_GetMTKInfoI(0, code, &v), -1) << code;
  // Entry and code are valid here, so the null output alone accounts for the -2.
  EXPECT_EQ(qv_GetMTKInfoS(0, 0, nullptr), -2);
  EXPECT_EQ(qv_GetMTKInfoI(0, 3, nullptr), -2);
  // The current entry; none once the list is empty.
  SetCurMachineIndex(1);
  EXPECT_EQ(qv_GetCurrentMTK(), 1);
  // Clearing the list must also drop the current entry; otherwise the 1 set above would point to
  // an entry that is gone.
  ClearMachineList();
  EXPECT_EQ(qv_GetCurrentMTK(), -1);
  EXPECT_EQ(qv_GetMTKCount(), 0);
}

// Covers what the shipped machines do not offer: a model file beside the machine, and a folder
// path too long for the caller's buffer.
TEST_F(ApiMachineQueries, AModelFileWithoutVersionInformationAndLongTextsAreCut) {
  // A folder of the test's own, its path longer than 255 characters, holding the test machine
  // and a model file without version information.
  const std::string folder = dir_ + "/" + std::string(250, 'f') + "/";
  fs::create_directories(folder);
  fs::copy_file(std::string(KV_API_TEST_DATA) + "machine_queries.mtk", folder + "m.mtk");
  // The temporary stream is destroyed at the end of the statement, which closes the file before
  // the folder is listed.
  std::ofstream(folder + "vm3_model.x64.qsx") << "a model without version information";
  ClearMachineList();
  ASSERT_TRUE(ListMachineFolder(folder, 0));
  ASSERT_EQ(qv_GetMTKCount(), 1);
  char text[400];
  ASSERT_EQ(qv_GetMTKInfoS(0, 5, text), 0);
  EXPECT_STREQ(text, "vm3_model.x64.qsx");
  // With a model present code 6 succeeds and says "N.A.", in contrast to the -1 for a machine
  // without a model.
  ASSERT_EQ(qv_GetMTKInfoS(0, 6, text), 0);
  EXPECT_STREQ(text, "N.A.");
  int32_t revision = 0;
  ASSERT_EQ(qv_GetMTKInfoI(0, 4, &revision), 0);
  EXPECT_EQ(revision, 4);
  // The folder is longer than 255 characters: the caller's 256 bytes hold its start.
  std::memset(text, 'x', sizeof text);
  ASSERT_GT(folder.size(), 255u);
  ASSERT_EQ(qv_GetMTKInfoS(0, 7, text), 0);
  // 255 characters and the terminator fill bytes 0 to 255, which makes text[256] the first byte
  // that must be untouched.
  EXPECT_EQ(std::string(text), folder.substr(0, 255));
  EXPECT_EQ(text[256], 'x') << "nothing written past 256 bytes";
}

// The expected arrays are in list order, so the loops check the position of each item as well as
// its values.
TEST_F(ApiMachineQueries, CoolantsAndDrillCyclesWithTheirDefaultNames) {
  int32_t count = -1;
  ASSERT_EQ(qv_GetMTKNumCoolant(&count), 0);
  EXPECT_EQ(count, 3);
  struct Coolant {
    int32_t code;
    const char* name;
  };
  // Code 2 has no name: item 3 of the coolant names.
  const Coolant coolants[] = {{8, "Flood"}, {2, "coolant 3"}, {7, "Mist"}};
  for (int32_t i = 0; i < 3; ++i) {
    int32_t code = -1;
    char name[64] = {};
    ASSERT_EQ(qv_GetMTKCoolant(i, &code, name), 0);
    EXPECT_EQ(code, coolants[i].code);
    EXPECT_STREQ(name, coolants[i].name);
  }
  ASSERT_EQ(qv_GetMTKNumCustomDrill(&count), 0);
  EXPECT_EQ(count, 4);
  struct Cycle {
    int32_t type;
    const char* name;
    // -3 answers the two cycles that are not of type 14. A cycle of type 14 gives 0 even when its
    // macro id is empty, so 0 does not promise that the buffer was written.
    int32_t macroResult;
    const char* macro;  // what the buffer holds after the call
  };
  const Cycle cycles[] = {
      {1, "Drill", -3, "unchanged"},
      {2, "cycle 3", -3, "unchanged"},  // no name: item 3 of the drill cycle names
      {14, "Deep peck macro", 0, "kv.deeppeck.v2"},
      {14, "Empty macro", 0, "unchanged"},  // an empty macro id leaves the buffer alone
  };
  for (int32_t i = 0; i < 4; ++i) {
    int32_t type = -1;
    char name[64] = {};
    ASSERT_EQ(qv_GetMTKCustomDrill(i, &type, name), 0);
    EXPECT_EQ(type, cycles[i].type);
    EXPECT_STREQ(name, cycles[i].name);
    char macro[64] = "unchanged";
    EXPECT_EQ(qv_GetMTKCustomDrillMacroID(i, macro), cycles[i].macroResult) << i;
    EXPECT_STREQ(macro, cycles[i].macro) << i;
  }
  // Indexes outside the lists; no part.
  char name[64];
  int32_t code = 0;
  // Three coolants have indexes 0 to 2 and four cycles 0 to 3, so -1 and the count are the first
  // ones outside.
  for (int32_t i : {-1, 3}) EXPECT_EQ(qv_GetMTKCoolant(i, &code, name), -2);
  for (int32_t i : {-1, 4}) {
    EXPECT_EQ(qv_GetMTKCustomDrill(i, &code, name), -2);
    EXPECT_EQ(qv_GetMTKCustomDrillMacroID(i, name), -2);
  }
  EXPECT_EQ(qv_GetMTKNumCoolant(nullptr), -2);
  EXPECT_EQ(qv_GetMTKNumCustomDrill(nullptr), -2);
  // The part is closed last, with arguments that worked above, so the -1 has one possible cause.
  // Cycle 2 has a macro, so its query could not have ended in -3 either.
  rPart.open = 0;
  EXPECT_EQ(qv_GetMTKNumCoolant(&count), -1);
  EXPECT_EQ(qv_GetMTKNumCustomDrill(&count), -1);
  EXPECT_EQ(qv_GetMTKCoolant(0, &code, name), -1);
  EXPECT_EQ(qv_GetMTKCustomDrill(0, &code, name), -1);
  EXPECT_EQ(qv_GetMTKCustomDrillMacroID(2, name), -1);
}

TEST_F(ApiMachineQueries, NamesFillingTheirWholeFieldAreCutAtSixtyThreeCharacters) {
  // A hand-written or damaged file may fill a 64-byte field without its terminator.
  CCoolant c;
  c.code = 1;
  // sizeof covers the whole field, so no byte is left for a terminator and a plain string copy
  // would read on past its end.
  std::memset(c.name, 'C', sizeof c.name);
  // assign replaces the whole list of the current machine, which makes the damaged record entry 0.
  the_machine_def.coolants().assign(1, c);
  CDrillCycle d;
  d.type = 14;
  std::memset(d.name, 'N', sizeof d.name);
  std::memset(d.macro, 'M', sizeof d.macro);
  the_machine_def.drill_cycles().assign(1, d);
  char out[80];
  int32_t n = 0;
  std::memset(out, '#', sizeof out);
  ASSERT_EQ(qv_GetMTKCoolant(0, &n, out), 0);
  // 63 characters and the terminator fill out[0] to out[63]. std::string stops at the terminator,
  // so the comparison also proves that one was written; out[64] must still hold the fill.
  EXPECT_EQ(std::string(out), std::string(63, 'C'));
  EXPECT_EQ(out[64], '#');
  std::memset(out, '#', sizeof out);
  ASSERT_EQ(qv_GetMTKCustomDrill(0, &n, out), 0);
  EXPECT_EQ(std::string(out), std::string(63, 'N'));
  EXPECT_EQ(out[64], '#');
  // Filled again before each call, so that a terminator left by the previous one cannot pass for a
  // new one.
  std::memset(out, '#', sizeof out);
  ASSERT_EQ(qv_GetMTKCustomDrillMacroID(0, out), 0);
  EXPECT_EQ(std::string(out), std::string(63, 'M'));
  EXPECT_EQ(out[64], '#');
}

// A park location is found by axis set and flow together with a kind or a name. The first half
// asks for names by kind, the second for the type and value of an axis by location name.
TEST_F(ApiMachineQueries, ParkLocationsByFlowNameAndKind) {
  const void* def = &the_machine_def;
  char name[256] = {};
  struct Auto {
    int32_t kind;
    int32_t result;
    const char* name;
  };
  for (const Auto& a : {Auto{0, 0, "Ready"}, Auto{3, 0, "Home"}, Auto{1, -1, ""}, Auto{40, -1, ""}}) {
    // Emptied each round, so a failed lookup cannot be taken for one that found the name of the
    // round before.
    name[0] = 0;
    EXPECT_EQ(qv_GetMachDefParkLocName(def, "XYZ", 1, a.kind, name), a.result) << a.kind;
    EXPECT_STREQ(name, a.name) << a.kind;
  }
  // The same kind gave "Ready" for flow 1 and XYZ, so the flow here and the axis set in the next
  // line are the only reasons to fail.
  EXPECT_EQ(qv_GetMachDefParkLocName(def, "XYZ", 2, 0, name), -1) << "another flow";
  EXPECT_EQ(qv_GetMachDefParkLocName(def, "XY", 1, 0, name), -1) << "another axis set";
  struct Axis {
    const char* park;
    const char* axis;
    // -2 means that the location exists but lacks the axis, as Home lacks Y; -1 means that no
    // location has the name, as with Away. The -9 in the failing rows is the preset, which must
    // survive.
    int32_t result, type;
    double value;
  };
  const Axis axes[] = {
      {"Home", "Z", 0, 1, 0.125}, {"Home", "X", 0, 2, -0.25}, {"Ready", "Y", 0, 5, 0.5},
      {"Home", "Y", -2, -9, -9},  {"Ready", "Z", -2, -9, -9}, {"Away", "Z", -1, -9, -9},
  };
  for (const Axis& a : axes) {
    int32_t type = -9;
    double value = -9;
    EXPECT_EQ(qv_GetMachDefParkLocAxisType(def, "XYZ", 1, a.park, a.axis, &type), a.result) << a.park << a.axis;
    EXPECT_EQ(qv_GetMachDefParkLocAxisVal(def, "XYZ", 1, a.park, a.axis, &value), a.result) << a.park << a.axis;
    EXPECT_EQ(type, a.type) << a.park << a.axis;
    // The values are sums of powers of two and held exactly in a double, so they can be compared
    // without a tolerance.
    EXPECT_EQ(value, a.value) << a.park << a.axis;
  }
  int32_t type = 0;
  EXPECT_EQ(qv_GetMachDefParkLocAxisType(nullptr, "XYZ", 1, "Home", "Z", &type), -1);
  EXPECT_EQ(qv_GetMachDefParkLocAxisType(def, "XYZ", 1, "Home", nullptr, &type), -2);
}

TEST_F(ApiMachineQueries, ToolChangeParkPositionsByFlowAndWorkPiece) {
  // The part's own tool-change position of X for work piece 1 and the turret group of flow 1.
  ASSERT_TRUE(SetParkAxisMode(1, 1, 0, 1));
  ASSERT_TRUE(SetParkAxisPos(1, 1, 0, 3.0));
  // The preset shows that the value is written in both cases: 3 for flow 1 and 0 for flow 2, whose
  // result alone does not tell that there is no position.
  double value = -99;
  EXPECT_EQ(qv_GetLinTCVal(1, 1, 0, &value), 0);
  EXPECT_EQ(value, 3.0);
  // No turret group of flow 2 reaches the work piece: no position, 0 all the same.
  value = -99;
  EXPECT_EQ(qv_GetLinTCVal(2, 1, 0, &value), 0);
  EXPECT_EQ(value, 0);
  // A null output gives 0 here, unlike the -2 of the coolant and drill cycle queries.
  EXPECT_EQ(qv_GetLinTCVal(1, 1, 0, nullptr), 0);
}

// The two queries work from opposite ends: the free one gives the lowest unused number, the last
// one gives one more than the highest number in use.
TEST_F(ApiMachineQueries, FreeAndLastToolNumbers) {
  int32_t n = -5;
  EXPECT_EQ(qv_GetLastTool(&n), -1) << "no tool in use";
  EXPECT_EQ(n, -5);
  EXPECT_EQ(qv_GetFreeTool(&n), 0);
  EXPECT_EQ(n, 1);
  for (int32_t t : {1, 2, 7}) MakeMillTool(t, 1, 1);
  // 7 is the highest number in use, so the answer is 8. The free number is 3, the first gap after
  // 1 and 2.
  EXPECT_EQ(qv_GetLastTool(&n), 0);
  EXPECT_EQ(n, 8);
  EXPECT_EQ(qv_GetFreeTool(&n), 0);
  EXPECT_EQ(n, 3);
  // Any status but free counts as in use.
  SetToolStatus(999, 1);
  EXPECT_EQ(qv_GetLastTool(&n), 0);
  EXPECT_EQ(n, 1000);
  // Only the gaps are filled, so the tools made above keep their status. With 1 to 999 taken there
  // is no number left to offer.
  for (int32_t t = 1; t <= 999; ++t)
    if (GetToolStatus(t) == 0) SetToolStatus(t, 1);
  n = -5;
  EXPECT_EQ(qv_GetFreeTool(&n), -1);
  EXPECT_EQ(n, -5);
}

TEST_F(ApiMachineQueries, HolderQueriesOfCompleteMillTools) {
  MakeMillTool(3, 1, 1);
  // The expected type is read from the tool object itself, so the test does not depend on the
  // default holder of a new mill.
  const auto* mill = QVTools::GetMillTool(3);
  ASSERT_NE(mill, nullptr);
  int32_t type = -1;
  EXPECT_EQ(qv_GetMTlFrontHolderType(3, &type), 0);
  EXPECT_EQ(type, int32_t(mill->GetFrontHolderType()));
  // Complete in the tool list but no tool object in its cell.
  ASSERT_GE(AssignToolCellIndex(5), 0);
  // Status 2 without a tool object still succeeds and reports type 9, so a caller cannot conclude
  // from a result of 0 that the object exists.
  SetToolStatus(5, 2);
  EXPECT_EQ(qv_GetMTlFrontHolderType(5, &type), 0);
  EXPECT_EQ(type, 9);
  SetToolStatus(6, 1);
  double d = 0, h = 0;
  // 0 and 1000 lie outside the tool numbers, 4 was never set up, and 6 is in use but has status 1
  // and not the 2 of a complete tool.
  for (int32_t t : {0, 4, 6, 1000}) {
    EXPECT_EQ(qv_GetMTlFrontHolderType(t, &type), -1) << t;
    EXPECT_EQ(qv_GetMTlHldrBacksideDnH(t, &d, &h), -1) << t;
  }
  EXPECT_EQ(qv_GetMTlFrontHolderType(3, nullptr), -2);
  EXPECT_EQ(qv_GetMTlHldrBacksideDnH(3, nullptr, &h), -2);
  EXPECT_EQ(qv_GetMTlHldrBacksideDnH(3, &d, nullptr), -2);
  // Without a holder database the holder cannot be read; the front profile stays empty, and the
  // path is the caller's all the same.
  EXPECT_EQ(qv_GetMTlHldrBacksideDnH(3, &d, &h), -4);
  void* path = nullptr;
  // A failing result does not mean that nothing was handed out: path is set even with -2, and a
  // caller that returned early on the error would leak it.
  EXPECT_EQ(qv_GetMTlHldrFrontPath(3, &path), -2);
  ASSERT_NE(path, nullptr);
  // The cast is needed because deleting through a void pointer would not run the destructor of
  // CPath.
  delete static_cast<CPath*>(path);
  EXPECT_EQ(qv_GetMTlHldrFrontPath(3, nullptr), -1);
}

// The lists are created and deleted through the interface but filled directly here, which gives
// known records without running a simulation.
TEST_F(ApiMachineQueries, MaterialRemovalListsByIndex) {
  QV_OpNumberVec* ops = nullptr;
  ASSERT_EQ(qv_CreateMatRemovedOpVec(&ops), 0);
  ops->ops = {12, 7, 16000};
  EXPECT_EQ(qv_GetMatRemovedOpVecSize(ops), 3);
  int16_t op = -1;
  EXPECT_EQ(qv_GetMatRemovedOp(2, ops, &op), 0);
  EXPECT_EQ(op, 16000);
  // Three entries have indexes 0 to 2, so 3 tells a correct bound from one that is off by one.
  EXPECT_EQ(qv_GetMatRemovedOp(3, ops, &op), -2) << "an index equal to the size";
  EXPECT_EQ(qv_GetMatRemovedOp(-1, ops, &op), -2);
  EXPECT_EQ(qv_GetMatRemovedOp(0, nullptr, &op), -1);
  EXPECT_EQ(qv_GetMatRemovedOpVecSize(nullptr), -1);
  qv_DeleteMatRemovedOpVec(ops);

  QV_MatRemovedVec* regions = nullptr;
  ASSERT_EQ(qv_CreateMatRemovedVec(&regions), 0);
  auto* held = new CPathRgn(1, 2.5);
  CBox3d box;
  box.min = {0, 0, 2.5};
  box.max = {3, 2, 2.5};
  held->add_box_shape(box, 0, true);
  regions->records.push_back({held, 17});
  // A record may hold a tool number without a region; the queries below must cope with the null
  // pointer.
  regions->records.push_back({nullptr, 4});
  EXPECT_EQ(qv_GetMatRemovedVecSize(regions), 2);
  void* copy = nullptr;
  ASSERT_EQ(qv_GetMatRemovedRgn(0, regions, &copy), 0);
  ASSERT_NE(copy, nullptr);
  // The caller deletes what it receives. Were this the list's own region, the delete below would
  // leave the record pointing to freed memory.
  ASSERT_NE(copy, held) << "a copy of its own";
  const auto* r = static_cast<CPathRgn*>(copy);
  EXPECT_EQ(r->direction(), 1);
  EXPECT_EQ(r->z(), 2.5);
  EXPECT_EQ(r->shape_count(), held->shape_count());
  EXPECT_EQ(r->shape_count(), 1);
  delete r;
  // The record without a region still succeeds and yields an empty region, which the caller has to
  // delete like any other.
  ASSERT_EQ(qv_GetMatRemovedRgn(1, regions, &copy), 0);
  EXPECT_EQ(static_cast<CPathRgn*>(copy)->shape_count(), 0);
  delete static_cast<CPathRgn*>(copy);
  int32_t tool = 0;
  EXPECT_EQ(qv_GetMatRemovedTool(0, regions, &tool), 0);
  EXPECT_EQ(tool, 17);
  EXPECT_EQ(qv_GetMatRemovedTool(2, regions, &tool), -2);
  EXPECT_EQ(qv_GetMatRemovedRgn(2, regions, &copy), -2);
  EXPECT_EQ(qv_GetMatRemovedTool(0, nullptr, &tool), -1);
  EXPECT_EQ(qv_GetMatRemovedRgn(0, nullptr, &copy), -1);
  EXPECT_EQ(qv_GetMatRemovedVecSize(nullptr), -1);
  qv_DeleteMatRemovedVec(regions);
}

TEST_F(ApiMachineQueries, TheSimulationsPathAndCallback) {
  char path[256] = "unchanged";
  EXPECT_EQ(qv_GetMachinePath(path), -1) << "no simulation module";
  EXPECT_EQ(qv_GetMachinePath(nullptr), -1);
  void* proc = nullptr;
  EXPECT_EQ(qv_GetMachineSimCallBack(0, &proc), -1);
  // Any distinct address will do, since the pointer is only stored and compared, never called.
  static int marker = 0;
  ASSERT_EQ(SetMachineSimCallback(0, &marker), 0);
  EXPECT_EQ(qv_GetMachineSimCallBack(0, &proc), 0);
  EXPECT_EQ(proc, &marker);
  // Only slot 0 was set, so an answer for slot 1 would mean that the index is ignored.
  EXPECT_EQ(qv_GetMachineSimCallBack(1, &proc), -1);
  ClearMachineSimCallback(0);
  EXPECT_EQ(qv_GetMachineSimCallBack(0, &proc), -1);
}

namespace {

// A part with stored tool profiles, and a holder whose vectors the machine gives.
class LatheToolAngles : public tooltest::ToolPartTest {
 protected:
  void SetUp() override {
    ToolPartTest::SetUp();
    // The hooks are shared by the whole program, so they are kept here and put back by TearDown.
    saved_ = GetToolPlacementHooks();
  }
  void TearDown() override {
    SetToolPlacementHooks(saved_);
    ToolPartTest::TearDown();
  }
  static void GiveHolderVectors() {
    // Starting from a copy of the current hooks changes the holder vectors only and leaves the
    // other hooks working.
    ToolPlacementHooks hooks = GetToolPlacementHooks();
    // Two unit vectors at right angles stand for the holder, and true reports that they are
    // available.
    hooks.holderVectors = [](const QVTools::QV_LatheTool*, TPt3d& a, TPt3d& b) {
      a = TPt3d{1, 0, 0};
      b = TPt3d{0, 1, 0};
      return true;
    };
    SetToolPlacementHooks(hooks);
  }
  // Registers a finished tool by hand: status 2 for the number, a cell for it, and the object in
  // the slot that was free on entry. The shared pointer is moved in, so this function keeps no
  // reference.
  static void Place(int32_t n, std::shared_ptr<QVTools::QV_MarskTool> tool) {
    const int32_t slot = QVTools::FindFreeToolSlot();
    SetToolStatus(n, 2);
    AssignToolCellIndex(n);
    QVTools::PutToolAtSlot(slot, std::move(tool));
  }
  ToolPlacementHooks saved_;
};

}  // namespace

TEST_F(LatheToolAngles, TrailingEdgeAnglesOfLatheToolsOnly) {
  Place(1, std::make_shared<QVTools::QV_Drill>());
  Place(2, std::make_shared<QVTools::QV_80DiamondCLT>());
  Place(3, std::make_shared<QVTools::QV_ThreadNLT>());
  double angle = -99;
  // The angle is measured from the holder: without its vectors there is none.
  EXPECT_EQ(qv_GetLTlTrailingEdgeAngle(2, &angle), 0);
  EXPECT_EQ(angle, -99);
  GiveHolderVectors();
  EXPECT_EQ(qv_GetLTlTrailingEdgeAngle(2, &angle), 1);
  // Only the range is checked, as the angle itself follows from the tool's default shape. -99 lies
  // inside that range, so the next line has to rule out the preset separately.
  EXPECT_TRUE(angle > -180 && angle <= 180) << angle;
  EXPECT_NE(angle, -99);
  // A mill tool (a drill), a thread tool, numbers without a tool and outside the list.
  for (int32_t t : {1, 3, 4, 0, 1000}) {
    // The holder vectors are in place by now, so a refusal can only come from the tool number or
    // the kind of tool.
    angle = -99;
    EXPECT_EQ(qv_GetLTlTrailingEdgeAngle(t, &angle), 0) << t;
    EXPECT_EQ(angle, -99) << "nothing written for " << t;
  }
  EXPECT_EQ(qv_GetLTlTrailingEdgeAngle(2, nullptr), 0);
}
