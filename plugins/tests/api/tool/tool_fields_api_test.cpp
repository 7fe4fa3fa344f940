// A plug-in's view of the tools of the part: fields by number over every built-in kind, in inch
// and millimetre parts with tools of both units, the tool number's low 16 bits, the lists and
// counts, the table's order and the custom holder.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "pathdata/store/plugin_path_calls.h"
#include "plugins/api/qv_plugin.h"
#include "tools/classes/lathe_tool.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/kinds/lathe_kinds.h"
#include "tools/kinds/milling_cutters.h"
#include "tools/part/tool_list.h"
#include "tools/part/tool_table.h"
#include "tools/tests/tool_test_support.h"

namespace {

using namespace QVTools;

constexpr int32_t kMillTypes[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                  13, 14, 15, 16, 17, 18, 19, 20, 22, 23, 24, 25};
constexpr int32_t kLatheTypes[] = {200, 201, 202, 203, 204, 205, 206, 207, 208, 209,
                                   210, 211, 212, 213, 214, 215, 216, 217, 218};

class ToolFieldsApi : public ::testing::Test {
 protected:
  void SetUp() override {
    tooltest::BeginToolEnv();
    RegisterToolKinds();
    tooltest::SetPart(true, true);
  }
  void TearDown() override { tooltest::EndToolEnv(); }
  // A tool of the given type at n in the given units, ready (status 2).
  QV_MarskTool* Make(int32_t n, int32_t type, int32_t units = kToolInch) {
    EXPECT_EQ(CreateMarskTool(n, ToolType(type), "", nullptr), 0) << type;
    QV_MarskTool* t = GetTool(n);
    EXPECT_NE(t, nullptr) << type;
    if (t && t->GetUnits() != units) t->SetUnits(units);
    if (GetToolTableStatus(n) != 2) SetToolStatus(n, 2);
    return t;
  }
};

TEST_F(ToolFieldsApi, EveryNameIsInTheProgramsSymbolTable) {
  // Plug-ins resolve the functions by their C names when they are loaded.
  const char* names[] = {"qv_GetToolInfoD", "qv_SetToolInfoD", "qv_GetToolInfoI", "qv_SetToolInfoI",
                         "qv_GetToolInfoS", "qv_SetToolInfoS", "qv_GetNumToolsEx", "qv_GetToolIndexListEx",
                         "qv_GetSelToolIndexList", "qv_GetToolError", "qv_SortTools", "qv_ReorderTools",
                         "qv_SetToolCallBack", "qv_InvalidateToolCSCache", "qv_InvalidateEntireToolCSCache",
                         "qv_GetToolHolderType", "qv_SetToolHolderSolidRef", "qv_GetToolHolderMatrix",
                         "qv_GetNumFamily", "qv_GetNumAlloy", "qv_GetNumMaterial", "qv_GetNumFamily2",
                         "qv_GetNumAlloy2", "qv_GetNumHardness", "qv_SetMatNumCB", "qv_SetMatStringCB",
                         "qv_SetMatUICB"};
  for (const char* name : names) EXPECT_NE(dlsym(RTLD_DEFAULT, name), nullptr) << name;
  EXPECT_EQ(dlsym(RTLD_DEFAULT, "qv_GetToolInfoD"), reinterpret_cast<void*>(&qv_GetToolInfoD));
}

// A length written in the part's units is stored in the tool's own units and reads back as
// written, for every pairing of part and tool units.
TEST_F(ToolFieldsApi, LengthsConvertBetweenPartAndToolUnits) {
  struct Units {
    bool inchPart;
    int32_t toolUnits;
    double factor;  // part units -> tool units
  };
  const Units units[] = {{true, kToolInch, 1.0},
                         {true, kToolMM, 25.4},
                         {false, kToolInch, 1 / 25.4},
                         {false, kToolMM, 1.0}};
  struct Field {
    int32_t type;
    int32_t field;
    double value;  // in part units, before scaling by the part's unit
    double (*stored)(QV_MarskTool*);
    bool converted = true;
  };
  const Field fields[] = {
      {1, 102, 3.0, [](QV_MarskTool* t) { return GetMillTool(t)->GetLen(false); }},
      {1, 103, 1.25, [](QV_MarskTool* t) { return GetMillTool(t)->GetFluteLen(false); }},
      {1, 104, 0.25, [](QV_MarskTool* t) { return GetMillTool(t)->GetRad(false); }},
      {0, 107, 0.03, [](QV_MarskTool* t) { return GetMillTool(t)->GetCornerRad(false); }},
      {200, 203, 0.1875, [](QV_MarskTool* t) { return GetLatheTool(t)->GetThickness(false); }},
      {200, 205, 0.0312, [](QV_MarskTool* t) { return GetLatheTool(t)->GetTipRad(false); }},
      {217, 233, 2.5, [](QV_MarskTool* t) { return GetLatheTool(t)->GetLen(false); }},
      // The insert size is not among the converted fields: it is stored as given.
      {200, 202, 0.5, [](QV_MarskTool* t) { return GetLatheTool(t)->GetSize(false); }, false},
  };
  for (const Units& u : units) {
    tooltest::SetPart(true, u.inchPart);
    // Values of the same size in either part: millimetre values are 25.4 times the inch ones.
    const double partScale = u.inchPart ? 1.0 : 25.4;
    for (const Field& f : fields) {
      SCOPED_TRACE(testing::Message() << "inch part " << u.inchPart << " tool units " << u.toolUnits
                                      << " field " << f.field);
      QV_MarskTool* t = Make(5, f.type, u.toolUnits);
      ASSERT_NE(t, nullptr);
      const double v = f.value * partScale;
      ASSERT_EQ(qv_SetToolInfoD(5, f.field, &v), 0);
      EXPECT_NEAR(f.stored(GetTool(5)), f.converted ? v * u.factor : v, 1e-9);
      double back = -1;
      ASSERT_EQ(qv_GetToolInfoD(5, f.field, &back), 0);
      EXPECT_NEAR(back, f.converted ? v : v / u.factor, 1e-9);
      DeleteTool(5);
    }
  }
}

TEST_F(ToolFieldsApi, HalfInchEndMillInAMillimetrePart) {
  tooltest::SetPart(true, false);
  Make(4, 1, kToolInch);
  GetMillTool(4)->SetRad(0.25);
  double d = 0;
  ASSERT_EQ(qv_GetToolInfoD(4, 104, &d), 0);
  EXPECT_NEAR(2 * d, 12.7, 1e-12);
  // Writing 6.35 mm of radius (12.7 of diameter) stores a quarter inch.
  const double r = 6.35;
  ASSERT_EQ(qv_SetToolInfoD(4, 104, &r), 0);
  EXPECT_NEAR(GetMillTool(4)->GetRad(false), 0.25, 1e-12);
}

// What each number field answers for a tool of the other class, or of a kind it does not fit:
// the code, and the value written when the code is 0.
TEST_F(ToolFieldsApi, NumberFieldsAnswerToolsOfTheOtherClassByTheirTable) {
  Make(3, 1);    // finish end mill
  Make(7, 200);  // 80-degree diamond
  struct Row {
    int32_t tool;
    int32_t field;
    int32_t code;
    double value;  // when code is 0
  };
  const Row rows[] = {
      // Mill fields on a lathe tool.
      {7, 102, 0, 0}, {7, 103, 0, 0}, {7, 104, -1, 0}, {7, 105, 0, 0}, {7, 107, -1, 0}, {7, 110, 0, 0},
      {7, 120, 0, 0}, {7, 121, 0, 0}, {7, 123, -1, 0}, {7, 124, 0, 0}, {7, 125, -1, 0}, {7, 239, -1, 0},
      {7, 256, -1, 0}, {7, 257, -1, 0}, {7, 258, -1, 0},
      // Lathe fields on a mill tool.
      {3, 212, 0, 0}, {3, 213, 0, 0}, {3, 214, 0, 0}, {3, 215, 0, 0}, {3, 220, 0, 0}, {3, 221, 0, 0},
      {3, 222, 0, 0}, {3, 229, -1, 0}, {3, 233, -1, 0}, {3, 234, -1, 0}, {3, 235, -1, 0}, {3, 244, -1, 0},
      {3, 248, 0, 0}, {3, 249, 0, 0}, {3, 250, 0, 0}, {3, 255, -1, 0},
      // Kind-bound fields: a round-over tool's length, a utility lathe tool's values.
      {3, 123, -1, 0}, {7, 233, -1, 0}, {7, 234, -1, 0}, {7, 235, -1, 0},
      // The tip angle of a tool that is not a drill.
      {3, 110, 0, 180},
      // Fields no table lists, and integer and text fields asked as numbers.
      {3, 0, -1, 0}, {3, 2, -1, 0}, {3, 101, -1, 0}, {3, 114, -1, 0}, {3, 118, -1, 0}, {3, 126, -1, 0},
      {3, 128, -1, 0}, {3, 199, -1, 0}, {3, 200, -1, 0}, {3, 259, -1, 0}, {3, -1, -1, 0}, {3, 100000, -1, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "tool " << r.tool << " field " << r.field);
    double v[3] = {7, 7, 7};
    EXPECT_EQ(qv_GetToolInfoD(r.tool, r.field, v), r.code);
    EXPECT_EQ(v[0], r.code == 0 ? r.value : 7.0);
  }
  // Two-value fields of the other class give zeros.
  double edge[2] = {7, 7};
  ASSERT_EQ(qv_GetToolInfoD(3, 223, edge), 0);
  EXPECT_EQ(edge[0], 0);
  EXPECT_EQ(edge[1], 0);
  double touch[3] = {7, 7, 7};
  ASSERT_EQ(qv_GetToolInfoD(3, 252, touch), 0);
  EXPECT_EQ(touch[0], 0);
  EXPECT_EQ(touch[2], 0);
  // The setters of the class-bound fields refuse the other class and change nothing.
  const double one = 1.0;
  const double len = GetMillTool(3)->GetLen(false);
  for (int32_t field : {104, 107, 125, 102}) EXPECT_EQ(qv_SetToolInfoD(7, field, &one), -1) << field;
  for (int32_t field : {233, 234, 235, 244, 245, 250, 248}) EXPECT_EQ(qv_SetToolInfoD(3, field, &one), -1) << field;
  EXPECT_EQ(GetMillTool(3)->GetLen(false), len);
  // Read-only fields.
  for (int32_t field : {123, 224, 225, 229, 252, 254, 255, 256, 257, 258}) {
    EXPECT_EQ(qv_SetToolInfoD(field >= 200 ? 7 : 3, field, &one), -1) << field;
  }
}

TEST_F(ToolFieldsApi, KindsAndClassesOfEveryBuiltInKind) {
  // The kind fields: mill types 0 to 18 and 22 as themselves, others 19; lathe types 200 to
  // 214 as 0 to 14, 217 as 16, others 15.
  for (int32_t type : kMillTypes) {
    SCOPED_TRACE(type);
    Make(9, type);
    int32_t v = -7;
    ASSERT_EQ(qv_GetToolInfoI(9, 0, &v), 0);
    EXPECT_EQ(v, 0);
    ASSERT_EQ(qv_GetToolInfoI(9, 100, &v), 0);
    EXPECT_EQ(v, (type <= 18 || type == 22) ? type : 19);
    ASSERT_EQ(qv_GetToolInfoI(9, 127, &v), 0);
    EXPECT_EQ(v, type);
    ASSERT_EQ(qv_GetToolInfoI(9, 200, &v), 0);
    EXPECT_EQ(v, -1);
    ASSERT_EQ(qv_GetToolInfoI(9, 201, &v), 0);
    EXPECT_EQ(v, 21);
    double d = -7;
    ASSERT_EQ(qv_GetToolInfoD(9, 123, &d), type == 18 ? 0 : -1);
    DeleteTool(9);
  }
  for (int32_t type : kLatheTypes) {
    SCOPED_TRACE(type);
    Make(9, type);
    int32_t v = -7;
    ASSERT_EQ(qv_GetToolInfoI(9, 0, &v), 0);
    EXPECT_EQ(v, 1);
    ASSERT_EQ(qv_GetToolInfoI(9, 200, &v), 0);
    EXPECT_EQ(v, type <= 214 ? type - 200 : type == 217 ? 16 : 15);
    ASSERT_EQ(qv_GetToolInfoI(9, 100, &v), 0);
    EXPECT_EQ(v, -1);
    ASSERT_EQ(qv_GetToolInfoI(9, 127, &v), 0);
    EXPECT_EQ(v, 999);
    ASSERT_EQ(qv_GetToolInfoI(9, 126, &v), 0);
    EXPECT_EQ(v, 9);
    double d[3] = {-7, -7, -7};
    ASSERT_EQ(qv_GetToolInfoD(9, 110, d), 0);
    EXPECT_EQ(d[0], 0);
    // The cut-off, groove and thread fields: a thread tool refuses them both ways.
    const bool thread = type == 212 || type == 213;
    const double one = 0.01;
    for (int32_t field : {212, 213, 214, 215}) {
      EXPECT_EQ(qv_GetToolInfoD(9, field, d), thread ? -1 : 0) << field;
      if (thread) EXPECT_EQ(qv_SetToolInfoD(9, field, &one), -1) << field;
    }
    // The included angle of a round insert only.
    const double angle = 40;
    EXPECT_EQ(qv_SetToolInfoD(9, 245, &angle), type == 203 ? 0 : -2);
    char text[256] = "stale";
    EXPECT_EQ(qv_GetToolInfoS(9, 10, text), -2);
    EXPECT_STREQ(text, "");
    DeleteTool(9);
  }
  char text[256] = "x";
  EXPECT_EQ(qv_GetToolInfoS(9, 10, text), -1);
}

TEST_F(ToolFieldsApi, IntegerSettersKeepTheirRangesAndTheKindChangeReplacesTheTool) {
  Make(3, 1);
  GetMillTool(3)->SetFrontHolderType(2);
  struct Row {
    int32_t field;
    int32_t value;
    int32_t code;
  };
  const Row rows[] = {{126, 10, -1}, {126, -1, -1}, {1, 0, -1}, {1, 9, -1},  {4, 3, -1},
                      {100, 23, -1}, {100, -1, -1}, {115, 4, -1}, {238, 3, -1}, {0, 55, 0},
                      {127, 1, -1},  {201, 1, -1},  {2, 1, -1},  {99, 1, -1}, {300, 0, -1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "field " << r.field << " value " << r.value);
    EXPECT_EQ(qv_SetToolInfoI(3, r.field, &r.value), r.code);
  }
  // Nothing changed: not the front holder, not the kind, not the object.
  QV_MarskTool* before = GetTool(3);
  int32_t v = 0;
  ASSERT_EQ(qv_GetToolInfoI(3, 126, &v), 0);
  EXPECT_EQ(v, 2);
  EXPECT_EQ(qv_SetToolInfoI(3, 126, nullptr), -1);
  // The tool's own kind: nothing; another kind: a new object of that type at the same number.
  const int32_t own = 1, ball = 2;
  ASSERT_EQ(qv_SetToolInfoI(3, 100, &own), 0);
  EXPECT_EQ(GetTool(3), before);
  ASSERT_EQ(qv_SetToolInfoI(3, 100, &ball), 0);
  EXPECT_NE(dynamic_cast<QV_BallEndMill*>(GetTool(3)), nullptr);
  ASSERT_EQ(qv_GetToolInfoI(3, 127, &v), 0);
  EXPECT_EQ(v, 2);
  EXPECT_EQ(GetPartToolStatus(3), 2);
  // A ball end mill has no round-over length.
  double d = 0;
  EXPECT_EQ(qv_GetToolInfoD(3, 123, &d), -1);
}

TEST_F(ToolFieldsApi, CustomHolderAttachmentCodes) {
  Make(3, 1);
  Make(7, 200);
  GetLatheTool(7)->SetHolderType(1);
  int32_t v = 5;
  EXPECT_EQ(qv_GetToolInfoI(3, 247, &v), -1);
  EXPECT_EQ(qv_GetToolInfoI(7, 247, &v), -2);
  EXPECT_EQ(v, 5);
  GetLatheTool(7)->SetHolderType(3);
  const int32_t two = 2, one = 1, three = 3;
  EXPECT_EQ(qv_SetToolInfoI(7, 247, &two), -4);
  EXPECT_EQ(qv_SetToolInfoI(7, 247, &three), -1);
  ASSERT_EQ(qv_SetToolInfoI(7, 247, &one), 0);
  ASSERT_EQ(qv_GetToolInfoI(7, 247, &v), 0);
  EXPECT_EQ(v, 1);
  // The tool-block flag is a lathe holder's: a mill tool is refused both ways.
  EXPECT_EQ(qv_GetToolInfoI(3, 246, &v), -1);
  EXPECT_EQ(qv_SetToolInfoI(3, 246, &one), -1);
}

TEST_F(ToolFieldsApi, PresetPointIsGivenAsZThenX) {
  tooltest::InstallTestMachine();
  QV_MarskTool* t = Make(3, 1);
  t->SetUsePresetAsFull(true);
  const double p[3] = {1, 0, 2};
  t->SetPresetPt(p);
  double zx[2] = {};
  ASSERT_EQ(qv_GetToolInfoD(3, 112, zx), 0);
  EXPECT_NEAR(zx[0], 2, 1e-12);
  EXPECT_NEAR(zx[1], 1, 1e-12);
  const double in[2] = {0.75, 0.5};
  ASSERT_EQ(qv_SetToolInfoD(3, 112, in), 0);
  double stored[3] = {};
  GetTool(3)->GetPresetPt(stored);
  EXPECT_NEAR(stored[0], 0.5, 1e-12);
  EXPECT_NEAR(stored[1], 0, 1e-12);
  EXPECT_NEAR(stored[2], 0.75, 1e-12);
}

TEST_F(ToolFieldsApi, ToolNumbersAreTheLowSixteenBitsAndBadOnesChangeNothing) {
  Make(3, 1);
  GetMillTool(3)->SetRad(0.25);
  double d = 0;
  ASSERT_EQ(qv_GetToolInfoD(0x50003, 104, &d), 0);
  EXPECT_DOUBLE_EQ(d, 0.25);
  // Tool 0, 1,000, an empty entry and a number whose low bits are empty.
  for (int32_t tool : {0, 1000, 4, 0x30004, -1}) {
    SCOPED_TRACE(tool);
    double v[3] = {7, 7, 7};
    EXPECT_EQ(qv_GetToolInfoD(tool, 104, v), -1);
    EXPECT_EQ(v[0], 7);
    EXPECT_EQ(qv_SetToolInfoD(tool, 104, v), -1);
    int32_t i = 7;
    EXPECT_EQ(qv_GetToolInfoI(tool, 0, &i), -1);
    EXPECT_EQ(qv_SetToolInfoI(tool, 100, &i), -1);
    char text[256] = "x";
    EXPECT_EQ(qv_GetToolInfoS(tool, 2, text), -1);
    EXPECT_EQ(qv_SetToolInfoS(tool, 2, "y"), -1);
    EXPECT_EQ(qv_GetToolHolderType(tool, &i), -1);
    EXPECT_EQ(qv_SetToolHolderType(tool, 1), -1);
  }
  EXPECT_EQ(GetTool(4), nullptr);
  EXPECT_EQ(GetPartToolStatus(4), 0);
  EXPECT_EQ(qv_SetToolInfoS(3, 10, "x"), -2);
  EXPECT_EQ(qv_SetToolInfoS(3, 11, "x"), -1);
}

TEST_F(ToolFieldsApi, ListsAndCountsWithTheIncludeAllFlag) {
  Make(2, 1);
  Make(5, 6);
  Make(9, 200);
  SetToolStatus(5, 1);  // an entry being made
  SetToolSelected(2, true);
  SetToolSelected(5, true);
  int32_t n = -1;
  ASSERT_EQ(qv_GetNumTools(&n), 0);
  EXPECT_EQ(n, 2);
  ASSERT_EQ(qv_GetNumToolsEx(&n, 1), 0);
  EXPECT_EQ(n, 3);
  std::vector<int32_t> list(3, -1);
  ASSERT_EQ(qv_GetToolIndexList(list.data()), 0);
  EXPECT_EQ(list, (std::vector<int32_t>{2, 9, -1}));
  ASSERT_EQ(qv_GetToolIndexListEx(list.data(), 1), 0);
  EXPECT_EQ(list, (std::vector<int32_t>{2, 5, 9}));
  ASSERT_EQ(qv_GetNumSelTools(&n), 0);
  EXPECT_EQ(n, 1);
  std::vector<int32_t> sel(2, -1);
  ASSERT_EQ(qv_GetSelToolIndexList(sel.data()), 0);
  EXPECT_EQ(sel, (std::vector<int32_t>{2, -1}));
  EXPECT_EQ(qv_GetNumTools(nullptr), -1);
  EXPECT_EQ(qv_GetToolIndexListEx(nullptr, 1), -1);
  EXPECT_EQ(qv_GetNumSelTools(nullptr), -1);
}

TEST_F(ToolFieldsApi, ToolErrorTellsWhyAToolCannotBeUsed) {
  tooltest::InstallTestMachine();
  Make(2, 1);
  Make(3, 200);  // a lathe tool in a part that is not a lathe part
  Make(4, 1);
  GetTool(4)->SetTG(7);  // a turret group the machine does not have
  struct Row {
    int32_t tool;
    int32_t error;
  };
  const Row rows[] = {{2, 0}, {3, 2}, {4, 3}, {5, 1}, {0, 1}};
  for (const Row& r : rows) {
    int32_t e = -9;
    ASSERT_EQ(qv_GetToolError(r.tool, &e), 0) << r.tool;
    EXPECT_EQ(e, r.error) << r.tool;
  }
  EXPECT_EQ(qv_GetToolError(2, nullptr), -1);
}

TEST_F(ToolFieldsApi, SortAndReorderRenumberTheTools) {
  tooltest::InstallTestMachine();
  // Tool 1 in turret group 2, tools 2 and 3 in group 1 at positions 4 and 2.
  Make(1, 1)->SetTG(2);
  GetTool(1)->SetTGPos(5);
  Make(2, 6)->SetTG(1);
  GetTool(2)->SetTGPos(4);
  Make(3, 200)->SetTG(1);
  GetTool(3)->SetTGPos(2);
  ASSERT_EQ(qv_SortTools(), 0);
  int32_t kind = -1;
  ASSERT_EQ(qv_GetToolInfoI(1, 200, &kind), 0);
  EXPECT_EQ(kind, 0);  // the diamond, group 1 position 2
  ASSERT_EQ(qv_GetToolInfoI(2, 100, &kind), 0);
  EXPECT_EQ(kind, 6);  // the drill
  ASSERT_EQ(qv_GetToolInfoI(3, 100, &kind), 0);
  EXPECT_EQ(kind, 1);  // the end mill of group 2
  // Listed numbers follow the sequence; tools not listed come first.
  const int32_t order[] = {1, 2};
  ASSERT_EQ(qv_ReorderTools(2, order), 0);
  ASSERT_EQ(qv_GetToolInfoI(1, 100, &kind), 0);
  EXPECT_EQ(kind, 1);
  ASSERT_EQ(qv_GetToolInfoI(2, 200, &kind), 0);
  EXPECT_EQ(kind, 0);
  ASSERT_EQ(qv_GetToolInfoI(3, 100, &kind), 0);
  EXPECT_EQ(kind, 6);
  EXPECT_EQ(qv_ReorderTools(-1, order), -1);
  EXPECT_EQ(qv_ReorderTools(2, nullptr), -1);
}

TEST_F(ToolFieldsApi, CustomHolderOfEachHolderType) {
  Make(3, 1);
  Make(7, 200);
  // The tool's class decides first: no holder gives 0, its standard holder 3.
  struct Row {
    int32_t tool;
    int32_t holderType;
    int32_t custom;
    int32_t expected;
  };
  const Row rows[] = {{3, 2, 1, 0}, {3, 0, 1, 3}, {3, 1, 5, 5}, {3, 1, 4, 0},
                      {7, 2, 1, 0}, {7, 0, 1, 3}, {7, 1, 5, 3}, {7, 3, 2, 2}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "tool " << r.tool << " holder " << r.holderType << " custom " << r.custom);
    if (r.tool == 3) GetMillTool(3)->SetHolderType(r.holderType);
    else GetLatheTool(7)->SetHolderType(r.holderType);
    ASSERT_EQ(qv_SetToolHolderType(r.tool, r.custom), 0);
    int32_t type = -9;
    ASSERT_EQ(qv_GetToolHolderType(r.tool, &type), 0);
    EXPECT_EQ(type, r.expected);
  }
  EXPECT_EQ(qv_SetToolHolderType(3, 6), -2);
  EXPECT_EQ(qv_SetToolHolderType(3, -1), -2);
  EXPECT_EQ(qv_GetToolHolderType(3, nullptr), -2);
  // Solid 0 clears it; a negative or missing solid is refused.
  GetTool(3)->SetCustomHolderSolidRef(12);
  EXPECT_EQ(qv_SetToolHolderSolidRef(3, -4), -2);
  EXPECT_EQ(qv_SetToolHolderSolidRef(3, 77), -2);
  EXPECT_EQ(GetTool(3)->GetCustomHolderSolidRef(), 12);
  ASSERT_EQ(qv_SetToolHolderSolidRef(3, 0), 0);
  EXPECT_EQ(GetTool(3)->GetCustomHolderSolidRef(), 0);
  int32_t solid = 5;
  EXPECT_EQ(qv_GetToolHolderSolidRef(3, &solid), -3);
  EXPECT_EQ(solid, -1);
  // The offset: through the position's z and the matrix's m[11]; only m[11] is written.
  GetMillTool(3)->SetHolderType(1);
  const double pos[3] = {9, 9, 0.5};
  ASSERT_EQ(qv_SetToolHolderPos(3, pos), 0);
  double m[12];
  for (double& x : m) x = -3;
  ASSERT_EQ(qv_GetToolHolderMatrix(3, m), 0);
  EXPECT_DOUBLE_EQ(m[11], 0.5);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(m[i], -3) << i;
  m[11] = 1.5;
  ASSERT_EQ(qv_SetToolHolderMatrix(3, m), 0);
  double back[3] = {7, 7, 7};
  ASSERT_EQ(qv_GetToolHolderPos(3, back), 0);
  EXPECT_EQ(back[0], 0);
  EXPECT_EQ(back[1], 0);
  EXPECT_DOUBLE_EQ(back[2], 1.5);
  EXPECT_EQ(qv_SetToolHolderPos(3, nullptr), -2);
  EXPECT_EQ(qv_GetToolHolderMatrix(3, nullptr), -2);
  // The external reference has no store: its arguments are checked.
  void* ref = nullptr;
  EXPECT_EQ(qv_GetToolHolderExternalRef(3, &ref), 0);
  EXPECT_EQ(qv_GetToolHolderExternalRef(3, nullptr), -2);
  EXPECT_EQ(qv_SetToolHolderExternalRef(4, &ref), -1);
  // A tool that is not ready (status 1) has no holder functions.
  SetToolStatus(3, 1);
  EXPECT_EQ(qv_GetToolHolderMatrix(3, m), -1);
  EXPECT_EQ(qv_SetToolHolderSolidRef(3, 0), -1);
}

TEST_F(ToolFieldsApi, HolderCommentFillsTheWholeBuffer) {
  Make(3, 1);
  ASSERT_EQ(qv_SetToolHolderComment(3, std::string(400, 'c').c_str()), 0);
  char text[257];
  std::memset(text, 'z', sizeof text);
  ASSERT_EQ(qv_GetToolHolderComment(3, text), 0);
  EXPECT_EQ(std::strlen(text), 255u);
  EXPECT_EQ(text[256], 'z');  // nothing past the 256 bytes
  ASSERT_EQ(qv_SetToolHolderComment(3, "short"), 0);
  ASSERT_EQ(qv_GetToolHolderComment(3, text), 0);
  EXPECT_STREQ(text, "short");
}

// A part document, where the tools' outlines are stored.
class ToolShapeApi : public tooltest::ToolPartTest {
 protected:
  void SetUp() override {
    ToolPartTest::SetUp();
    RegisterToolKinds();
  }
};

// A tool whose stored outline is a line from (0, 0) to (2, 0) and a counter-clockwise quarter
// arc of radius 2 about (2, 2) up to (4, 2).
TEST_F(ToolShapeApi, OutlinePointsCarryTheArcsSignedRadius) {
  ASSERT_EQ(CreateMarskTool(3, ToolType(1), "", nullptr), 0);
  SetToolStatus(3, 2);
  if (GetToolCellIndex(3) < 0) AssignToolCellIndex(3);
  const int32_t cell = GetToolCellIndex(3);
  ASSERT_GE(cell, 0);
  {
    CPath p;
    ASSERT_TRUE(p.open_ex(kToolShapePathKind, int16_t(cell), false, 1, 0));
    p.append(MakeLineFeature(TPt3d{0, 0, 0}, TPt3d{2, 0, 0}));
    p.append(MakeArcFeature(TPt3d{2, 0, 0}, TPt3d{4, 2, 0}, TPt3d{2, 2, 0}, 2.0, 1));
    ASSERT_TRUE(p.close());
  }
  int32_t n = -1;
  ASSERT_EQ(qv_GetToolShape(3, 0, 0, &n, nullptr), 0);
  ASSERT_EQ(n, 3);
  double pts[16][3] = {};
  ASSERT_EQ(qv_GetToolShape(3, 0, 0, &n, pts), 0);
  ASSERT_EQ(n, 3);
  const double mode0[3][3] = {{0, 0, 0}, {2, 0, 2}, {4, 2, 0}};
  for (int k = 0; k < 3; ++k)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(pts[k][c], mode0[k][c], 1e-9) << k << "," << c;
  // Chords within 0.1 of a radius-2 arc: acos(1 - 0.05) is 18.19 degrees, so 90 degrees take
  // five chords, four points between the arc's ends.
  ASSERT_EQ(qv_GetToolShape(3, 0.1, 1, &n, nullptr), 0);
  ASSERT_EQ(n, 7);
  ASSERT_EQ(qv_GetToolShape(3, 0.1, 1, &n, pts), 0);
  ASSERT_EQ(n, 7);
  for (int k = 1; k <= 4; ++k) {
    const double a = (-90.0 + 18.0 * k) * 3.14159265358979323846 / 180.0;
    EXPECT_NEAR(pts[1 + k][0], 2 + 2 * std::cos(a), 1e-9) << k;
    EXPECT_NEAR(pts[1 + k][1], 2 + 2 * std::sin(a), 1e-9) << k;
    EXPECT_EQ(pts[1 + k][2], 0);
  }
  EXPECT_NEAR(pts[6][0], 4, 1e-9);
  EXPECT_NEAR(pts[6][1], 2, 1e-9);
  // Refusals.
  EXPECT_EQ(qv_GetToolShape(3, 0, 1, &n, pts), -3);
  EXPECT_EQ(qv_GetToolShape(3, -1, 1, &n, pts), -3);
  EXPECT_EQ(qv_GetToolShape(3, 0.1, 2, &n, pts), -2);
  EXPECT_EQ(qv_GetToolShape(8, 0.1, 0, &n, pts), -1);
  EXPECT_EQ(qv_GetToolShape(3, 0.1, 0, nullptr, pts), -1);
}

TEST_F(ToolFieldsApi, OpeningAToolsDialogNeedsAReadyTool) {
  Make(3, 1);
  SetToolStatus(4, 0);
  EXPECT_EQ(qv_OpenTool(4), -1);
  EXPECT_EQ(GetTool(4), nullptr);  // no tool was made at the empty number
  EXPECT_EQ(qv_OpenTool(0), -1);
  EXPECT_EQ(qv_OpenTool(1000), -1);
  ASSERT_EQ(qv_OpenTool(3), 0);
  EXPECT_EQ(DialogToolNumber(), 3);
}

// The section is the outline turned a quarter turn: (x, y) becomes (-y, x).
TEST_F(ToolShapeApi, SectionAndHolderProfilesArePathsOfTheCallers) {
  ASSERT_EQ(CreateMarskTool(3, ToolType(1), "", nullptr), 0);
  SetToolStatus(3, 2);
  const int32_t cell = GetToolCellIndex(3);
  ASSERT_GE(cell, 0);
  {
    CPath p;
    ASSERT_TRUE(p.open_ex(kToolShapePathKind, int16_t(cell), false, 1, 0));
    p.append(MakeLineFeature(TPt3d{0, 0, 0}, TPt3d{2, 0, 0}));
    p.append(MakeLineFeature(TPt3d{2, 0, 0}, TPt3d{4, 2, 0}));
    ASSERT_TRUE(p.close());
  }
  QvPathHandle section = reinterpret_cast<QvPathHandle>(&section);
  ASSERT_EQ(qv_GetToolSectionPath(3, &section), 0);
  ASSERT_NE(section, nullptr);
  int32_t n = 0;
  ASSERT_EQ(qv_GetPathNumFeat(section, &n), 0);
  ASSERT_EQ(n, 2);
  TPt3d s, e;
  ASSERT_EQ(PathLineEnds(*section, 1, &s, &e), 0);
  EXPECT_NEAR(s.x, 0, 1e-9);
  EXPECT_NEAR(s.y, 2, 1e-9);
  EXPECT_NEAR(e.x, -2, 1e-9);
  EXPECT_NEAR(e.y, 4, 1e-9);
  // The holder profile: none stored yet, then the caller's path stored and read back.
  QvPathHandle holder = section;
  EXPECT_EQ(qv_GetToolHolderPath(3, &holder), -3);
  EXPECT_EQ(holder, nullptr);
  ASSERT_EQ(qv_SetToolHolderPath(3, section), 0);
  ASSERT_EQ(qv_GetToolHolderPath(3, &holder), 0);
  ASSERT_NE(holder, nullptr);
  ASSERT_EQ(qv_GetPathNumFeat(holder, &n), 0);
  EXPECT_EQ(n, 2);
  ASSERT_EQ(PathLineEnds(*holder, 1, &s, &e), 0);
  EXPECT_NEAR(e.x, -2, 1e-9);
  qv_PathDelete(holder);
  qv_PathDelete(section);
  // Refusals.
  QvPathHandle none = nullptr;
  EXPECT_EQ(qv_GetToolSectionPath(8, &none), -1);
  EXPECT_EQ(qv_GetToolSectionPath(3, nullptr), -1);
  EXPECT_EQ(qv_GetToolHolderPath(3, nullptr), -2);
  EXPECT_EQ(qv_SetToolHolderPath(3, nullptr), -2);
  EXPECT_EQ(qv_SetToolHolderPath(1000, nullptr), -1);
}

TEST_F(ToolFieldsApi, TipVectorNeedsAToolAndAWorkPieceOfTheMachine) {
  Make(7, 200);
  double v[3] = {7, 7, 7};
  EXPECT_EQ(qv_GetToolTipCenterToPresetVec(7, 2, v), -1);  // the machine has work piece 1 only
  EXPECT_EQ(qv_GetToolTipCenterToPresetVec(8, 1, v), -1);
  EXPECT_EQ(v[0], 7);
  EXPECT_EQ(v[1], 7);
  EXPECT_EQ(v[2], 7);
  EXPECT_EQ(qv_GetToolTipCenterToPresetVec(7, 1, v), 0);
}

}  // namespace
