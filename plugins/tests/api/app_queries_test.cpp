// The plug-ins' questions about the program's state, on small parts made by the tests.
#include "plugins/api/app_queries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/part_io.h"
#include "document/tests/ops_fixture.h"
#include "document/undo_registry.h"
#include "geometry/attr_lists.h"
#include "geometry/coord_systems.h"
#include "plugins/api/precision_types.h"
#include "services/plugin_registries.h"
#include "services/text_files.h"

namespace {

// Adds an open part to the operations fixture. The part record and the API switches are globals,
// so what a test changes in them has to be put back in TearDown.
class AppQueries : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    rPart.open = 1;
    savedUnits_ = rPart.info.units;
    SetApiOnlyCompleteOps(true);
  }
  void TearDown() override {
    SetApiOnlyCompleteOps(true);
    SetApiHandleFacetBodies(false);
    rPart.open = 0;
    rPart.info.units = savedUnits_;
    // A reference above 0 means that StringTable opened a file in this test. Setting it to -1
    // afterwards matters, because the language query takes that as having no table.
    if (gTextFileRefs.uiText > 0) CloseResFile(gTextFileRefs.uiText);
    gTextFileRefs.uiText = -1;
    OpsTest::TearDown();
  }
  // Operations 1 and 2 with their toolpath (status 2), operation 3 without one (status 1).
  static void ThreeOps() {
    // Operation 3 is the incomplete one, placed last so that the switch changes which operation
    // counts as the last.
    for (int16_t op : {1, 2, 3}) MakeOp(op, Info(0, 1), 1, -1, 0, op == 3 ? 1 : 2);
  }
  // A string table "uitext.rsc" holding string 250 when `language` is given.
  void StringTable(const char* language) {
    const std::string path = dir_ + "uitext.rsc";
    createresfile(path.c_str());
    gTextFileRefs.uiText = openresfile(path.c_str(), fsRdWrPerm);
    ASSERT_GT(gTextFileRefs.uiText, 0);
    // A null language leaves string 250 out, but 251 is still added, so the table exists and just
    // lacks the name.
    if (language) addresource(Bytes(language), FourCC("TEXT"), 250, "");
    addresource(Bytes("another string"), FourCC("TEXT"), 251, "");
    // Opening a resource file makes it the current one, so the part's file is made current again
    // for the resource calls that follow.
    UseResFile(partRef_);
  }
  uint8_t savedUnits_ = 1;
};

TEST_F(AppQueries, TheLastOperationFollowsTheOnlyCompleteSwitch) {
  ThreeOps();
  struct Case {
    bool onlyComplete;
    int32_t last;
  };
  // With the switch on, operation 3 is skipped and the last is 2; with it off, the last is 3.
  // Number 4 is the lowest free one both times, since status 1 already takes a number.
  for (const Case c : {Case{true, 2}, Case{false, 3}}) {
    SetApiOnlyCompleteOps(c.onlyComplete);
    uint8_t flag = 9;
    ASSERT_EQ(qv_GetHandleOnlyCompleteOps(&flag), 0);
    EXPECT_EQ(flag, c.onlyComplete ? 1 : 0);
    int32_t last = -5;
    EXPECT_EQ(qv_GetLastOp(&last), 0);
    EXPECT_EQ(last, c.last) << c.onlyComplete;
    // The free number is the lowest one with status 0, whatever the switch.
    int32_t free = -5;
    EXPECT_EQ(qv_GetFreeOp(&free), 0);
    EXPECT_EQ(free, 4);
  }
  EXPECT_EQ(qv_GetLastOp(nullptr), -1);
  EXPECT_EQ(qv_GetFreeOp(nullptr), -1);
}

TEST_F(AppQueries, WithoutOperationsTheLastIsZeroAndWithEveryNumberTakenNoneIsFree) {
  int32_t last = -5;
  EXPECT_EQ(qv_GetLastOp(&last), 0);
  EXPECT_EQ(last, 0);
  // 16000 is the highest operation number: once 1 to 15999 are taken as well, the search for a
  // free one fails. The switch goes off below because status 1 is not complete.
  SetOpStatus(16000, 1);
  SetApiOnlyCompleteOps(false);
  EXPECT_EQ(qv_GetLastOp(&last), 0);
  EXPECT_EQ(last, 16000);
  for (int16_t op = 1; op < 16000; ++op) SetOpStatus(op, 1);
  int32_t free = 77;
  EXPECT_EQ(qv_GetFreeOp(&free), -1);
  // On failure the caller's variable keeps its value.
  EXPECT_EQ(free, 77);
  SetOpStatus(9000, 0);
  EXPECT_EQ(qv_GetFreeOp(&free), 0);
  EXPECT_EQ(free, 9000);
}

TEST_F(AppQueries, FreeAndLastProcesses) {
  // The query for the last process must start from an empty list to give 0.
  InitProcessList();
  int32_t n = -5;
  EXPECT_EQ(qv_GetLastProcess(&n), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(qv_GetFreeProcess(&n), 0);
  EXPECT_EQ(n, 1);
  // A complete process has its tool.
  for (int16_t p : {1, 2, 4}) {
    NewProcessSlot(p);
    // Process 4 gets status 1 and the others 2. The gap at 3 shows that the free number is the
    // lowest unused one, not the one after the last.
    SetProcessStatus(p, p == 4 ? 1 : 2);
    SetProcessTool(p, 1);
  }
  EXPECT_EQ(qv_GetFreeProcess(&n), 0);
  EXPECT_EQ(n, 3);
  // Process 4 has no operations yet: the last complete one is 2.
  EXPECT_EQ(qv_GetLastProcess(&n), 0);
  EXPECT_EQ(n, 2);
  // Fills the gaps up to 99, the highest process number. Process 4 keeps status 1 and still counts
  // as taken.
  for (int16_t p = 1; p <= 99; ++p)
    if (GetProcessStatus(p) == 0) {
      NewProcessSlot(p);
      SetProcessStatus(p, 2);
      SetProcessTool(p, 1);
    }
  n = 55;
  EXPECT_EQ(qv_GetFreeProcess(&n), -1);
  EXPECT_EQ(n, 55);
  EXPECT_EQ(qv_GetLastProcess(&n), 0);
  EXPECT_EQ(n, 99);
  EXPECT_EQ(qv_GetFreeProcess(nullptr), -1);
  EXPECT_EQ(qv_GetLastProcess(nullptr), -1);
}

TEST_F(AppQueries, TheProcessResourcesOfThePartByPosition) {
  // The third resource differs in type, so there are two positions and position 3 is refused
  // below.
  PutPartRes("prcs", 12, "first");
  PutPartRes("prcs", 5, "second");
  PutPartRes("prcx", 7, "another type");
  std::vector<int32_t> ids;
  for (int32_t n = 1; n <= 2; ++n) {
    int32_t id = 0;
    ASSERT_EQ(qv_GetIndexedPGroupID(n, &id), 0) << n;
    ids.push_back(id);
  }
  // The order of the positions is not part of the check, so the IDs are sorted before comparing.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<int32_t>{5, 12}));
  struct Case {
    int32_t n;
    int32_t result;
  };
  for (const Case c : {Case{0, -2}, Case{-1, -2}, Case{3, -2}, Case{1 << 20, -2}}) {
    int32_t id = 99;
    EXPECT_EQ(qv_GetIndexedPGroupID(c.n, &id), c.result) << c.n;
    EXPECT_EQ(id, -1) << "written first";
  }
  EXPECT_EQ(qv_GetIndexedPGroupID(1, nullptr), -2);
  // Position 1 is valid, so the closed part alone causes the -1, and the ID is still reset to -1.
  rPart.open = 0;
  int32_t id = 99;
  EXPECT_EQ(qv_GetIndexedPGroupID(1, &id), -1);
  EXPECT_EQ(id, -1);
}

TEST_F(AppQueries, TheSwitchesStartAsTheAPIDefinesThem) {
  // The fixture leaves both as a run starts them.
  uint8_t facet = 9, complete = 9;
  EXPECT_EQ(qv_GetHandleFacetBodies(&facet), 0);
  EXPECT_EQ(facet, 0);
  EXPECT_EQ(qv_GetHandleOnlyCompleteOps(&complete), 0);
  EXPECT_EQ(complete, 1);
  SetApiHandleFacetBodies(true);
  EXPECT_EQ(qv_GetHandleFacetBodies(&facet), 0);
  EXPECT_EQ(facet, 1);
  EXPECT_EQ(qv_GetHandleFacetBodies(nullptr), -1);
  EXPECT_EQ(qv_GetHandleOnlyCompleteOps(nullptr), -1);
}

TEST_F(AppQueries, TheLanguageComesFromStringTwoHundredFiftyOfTheStringTable) {
  int32_t code = -5;
  // Without the table the texts are the program's own.
  EXPECT_EQ(qv_GetLanguage(&code), 0);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(qv_GetLanguage(nullptr), -1);
  StringTable("german");
  EXPECT_EQ(qv_GetLanguage(&code), 0);
  EXPECT_EQ(code, 7);
}

TEST_F(AppQueries, ATableWithoutTheLanguageNameIsAnotherLanguage) {
  StringTable(nullptr);
  int32_t code = -5;
  EXPECT_EQ(qv_GetLanguage(&code), 0);
  // 200 stands for a language that is not in the list. It differs from the 0 of a run without a
  // table, which means English.
  EXPECT_EQ(code, 200);
}

TEST(LanguageNames, EveryNameOfTheTableInAnyLetterCase) {
  struct Case {
    const char* name;
    int32_t code;
  };
  // The known names have the codes 0 to 14. Letter case is ignored but the whole name must match:
  // a missing last letter or a trailing space gives 200, as do an empty and a null name.
  const Case cases[] = {{"English", 0},  {"FRENCH", 1},    {"spanish", 2},    {"Japanese", 3},
                        {"chinese", 4},  {"Korean", 5},    {"italian", 6},    {"GeRmAn", 7},
                        {"Swedish", 8},  {"polish", 9},    {"Portuguese", 10}, {"russian", 11},
                        {"Turkish", 12}, {"CZECH", 13},    {"dutch", 14},     {"Klingon", 200},
                        {"", 200},       {"Englis", 200},  {"English ", 200}, {nullptr, 200}};
  for (const Case& c : cases) EXPECT_EQ(LanguageCodeOfName(c.name), c.code) << (c.name ? c.name : "null");
}

TEST_F(AppQueries, DecimalsOfEveryValueKindInInchAndMetricParts) {
  struct Case {
    int32_t kind;
    int32_t inch;
    int32_t metric;
  };
  // Kind 0 alone depends on the units, with 5 decimals in inch and 3 in metric parts. Kinds
  // outside 0 to 19 are treated like kind 0, as 20, -1 and the very large one show.
  const Case cases[] = {{0, 5, 3},   {1, 5, 5},   {2, 3, 3},   {3, 3, 3},   {4, 4, 4},   {5, 5, 5},
                        {6, 14, 14}, {7, 4, 4},   {8, 5, 5},   {9, 6, 6},   {10, 7, 7},  {11, 6, 6},
                        {12, 8, 8},  {13, 9, 9},  {14, 10, 10}, {15, 11, 11}, {16, 12, 12}, {17, 13, 13},
                        {18, 14, 14}, {19, 15, 15}, {20, 5, 3}, {-1, 5, 3}, {1 << 30, 5, 3}};
  for (const Case& c : cases) {
    rPart.info.units = 1;
    EXPECT_EQ(qv_GetNETPrecision(c.kind), c.inch) << c.kind;
    EXPECT_EQ(GetPrecisionForType(c.kind), c.inch) << c.kind;
    rPart.info.units = 0;
    EXPECT_EQ(qv_GetNETPrecision(c.kind), c.metric) << c.kind;
  }
}

TEST_F(AppQueries, InstalledAttributeDefinitionsByIndex) {
  FreeAttStore();
  // Definitions may be installed already, so the indexes are counted from here: the new ones are
  // appended at before and before + 1.
  int32_t before = -1;
  ASSERT_EQ(qv_GetInstalledAttDefCount(&before), 0);
  ASSERT_TRUE(InstallAttDef("Probe depth", 2));
  ASSERT_TRUE(InstallAttDef("Clamp side", 1));
  int32_t count = -1;
  ASSERT_EQ(qv_GetInstalledAttDefCount(&count), 0);
  ASSERT_EQ(count, before + 2);
  char name[300];
  // The name has 11 characters and its NUL goes to index 11, so index 12 is the first that must
  // still hold the filler.
  std::memset(name, '#', sizeof name);
  ASSERT_EQ(qv_GetInstalledAttDefName(before, name), 0);
  EXPECT_STREQ(name, "Probe depth");
  EXPECT_EQ(name[12], '#') << "only the name and its NUL are written";
  ASSERT_EQ(qv_GetInstalledAttDefName(before + 1, name), 0);
  EXPECT_STREQ(name, "Clamp side");
  // Valid indexes end at count - 1. A bad index gives -1 and a null buffer -2, so a caller can
  // tell them apart.
  EXPECT_EQ(qv_GetInstalledAttDefName(count, name), -1);
  EXPECT_EQ(qv_GetInstalledAttDefName(-1, name), -1);
  EXPECT_EQ(qv_GetInstalledAttDefName(before, nullptr), -2);
  EXPECT_EQ(qv_GetInstalledAttDefCount(nullptr), -1);
  FreeAttStore();
}

TEST_F(AppQueries, TheUndoModeIsOnBetweenTheGroupsEnds) {
  uint8_t flag = 9;
  EXPECT_EQ(qv_GetMultiUndo(&flag), 0);
  EXPECT_EQ(flag, 0);
  BeginMultipleUndo();
  EXPECT_EQ(qv_GetMultiUndo(&flag), 0);
  EXPECT_EQ(flag, 1);
  EndMultipleUndo();
  EXPECT_EQ(qv_GetMultiUndo(&flag), 0);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(qv_GetMultiUndo(nullptr), -1);
}

TEST_F(AppQueries, TheMatrixBetweenTwoCoordinateSystemsAndTheRefusals) {
  // A CS list of the test's own: the base CS 1 and one moved by (1, 2, 3) in the same work piece.
  CSListState held;
  // The swap sets the existing list aside in held, so the coordinate systems made here do not mix
  // with it.
  SwapCSListState(held);
  LoadCSList();
  trMatrix moved;
  TranslationMatrix(moved, {1, 2, 3});
  const int16_t n = NewCSFromMatrix(moved, 1, "Probe");
  ASSERT_GT(n, 1);
  struct Case {
    int32_t from, to;
    bool current;  // n made the current CS first
    double x, y, z;  // the translation column of the answer; the rotation stays the identity
  };
  // Going from the moved CS to the base adds (1, 2, 3), and the way back subtracts it. An ID of -1
  // stands for the current CS, so those rows make n current and expect the same answers as n
  // itself.
  const Case cases[] = {{n, 1, false, 1, 2, 3}, {1, n, false, -1, -2, -3}, {n, n, false, 0, 0, 0},
                        {-1, 1, true, 1, 2, 3}, {1, -1, true, -1, -2, -3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
    ASSERT_TRUE(SetCurCS(c.current ? n : 1, false));
    double m[12];
    // Filling with 7 exposes an element that the call leaves unwritten, as 7 is not among the
    // expected values.
    std::fill(std::begin(m), std::end(m), 7.0);
    ASSERT_EQ(qv_GetMatrixFromCSToCS(c.from, c.to, m), 0);
    // Three rows of four values, with the translation at indexes 3, 7 and 11.
    const double want[12] = {1, 0, 0, c.x, 0, 1, 0, c.y, 0, 0, 1, c.z};
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(m[i], want[i], 1e-12) << i;
  }
  double m[12];
  EXPECT_EQ(qv_GetMatrixFromCSToCS(1, 1, nullptr), -2);
  EXPECT_EQ(qv_GetMatrixFromCSToCS(1 << 20, 1, m), -3);
  EXPECT_EQ(qv_GetMatrixFromCSToCS(1, -(1 << 20), m), -3);
  rPart.open = 0;
  EXPECT_EQ(qv_GetMatrixFromCSToCS(1, 1, m), -1);
  // Swapping again puts the earlier list back and leaves the test's own in held, so the dispose
  // that follows frees the right one. The order must stay.
  SwapCSListState(held);
  DisposeCSListState(held);
}

TEST(NamedCallbackQuery, AnEmptyNameIsRefusedAndTheFirstRegistrationStays) {
  ResetPluginRegistries();
  static int calls;
  // The static is initialized once per run of the program, so a repeated test needs this reset.
  calls = 0;
  const NamedCallbackProc first = [] { ++calls; };
  // Adding 100 instead of 1 lets the total tell which procedure ran: 1 at the end means the first
  // one was kept.
  const NamedCallbackProc second = [] { calls += 100; };
  ASSERT_EQ(qv_AddNamedCallback("", first), -1);
  ASSERT_EQ(qv_AddNamedCallback("ProbeInfo", first), 0);
  EXPECT_EQ(qv_AddNamedCallback("ProbeInfo", second), -3);
  NamedCallbackProc found = nullptr;
  EXPECT_EQ(qv_GetNamedCallback("", &found), -1);
  EXPECT_EQ(found, nullptr);
  ASSERT_EQ(qv_GetNamedCallback("ProbeInfo", &found), 0);
  found();
  EXPECT_EQ(calls, 1);
  // The registry is shared by the whole process, so it is emptied again for the tests that follow.
  ResetPluginRegistries();
}

}  // namespace
