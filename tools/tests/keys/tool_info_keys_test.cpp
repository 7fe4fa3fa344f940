// Tool information by key: neutral answers, the integer, real and text keys over the built-in
// kinds, unit conversion and the re-creating keys.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "document/op_services.h"
#include "services/plugin_registries.h"
#include "tools/keys/tool_info.h"
#include "tools/keys/tool_info_keys.h"
#include "tools/kinds/hole_tools.h"
#include "tools/kinds/lathe_kinds.h"
#include "tools/kinds/milling_cutters.h"
#include "tools/tests/tool_test_support.h"

namespace tooltest {
namespace {

std::vector<int32_t>& Redrawn() {
  static std::vector<int32_t> list;
  return list;
}

// An inch part with every built-in kind and the tile redraws recorded.
class ToolKeysTest : public ToolPartTest {
 protected:
  void SetUp() override {
    ToolPartTest::SetUp();
    RegisterToolKinds();
    Redrawn().clear();
    ToolKeyHooks hooks;
    hooks.redrawToolTile = [](int32_t n) { Redrawn().push_back(n); };
    SetToolKeyHooks(hooks);
    ClearLatheHolderLengthCache();
  }
  void TearDown() override {
    SetToolKeyHooks(ToolKeyHooks{});
    ClearLatheHolderLengthCache();
    ToolPartTest::TearDown();
  }
  // A tool of kind made at n, in inches.
  QV_MarskTool* Make(int32_t n, int32_t kind) {
    EXPECT_EQ(CreateMarskTool(n, ToolType(kind), "", nullptr), 0);
    QV_MarskTool* t = GetTool(n);
    EXPECT_NE(t, nullptr);
    if (t && t->GetUnits() != kToolInch) t->SetUnits(kToolInch);
    return t;
  }
};

constexpr int32_t kIntKeys[] = {0,   1,   3,   4,   5,   6,   7,   8,   100, 101, 114, 115,
                                118, 119, 126, 127, 200, 201, 210, 211, 216, 217, 218, 219,
                                228, 230, 231, 236, 237, 238, 242, 246, 247, 251, 253};
constexpr int32_t kRealKeys[] = {102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113,
                                 116, 117, 120, 121, 122, 123, 124, 125, 202, 203, 204, 205,
                                 206, 207, 208, 209, 212, 213, 214, 215, 220, 221, 222, 223,
                                 224, 225, 226, 227, 229, 232, 233, 234, 235, 239, 240, 241,
                                 243, 244, 245, 248, 249, 250, 252, 254, 255, 256, 257, 258};

TEST_F(ToolKeysTest, NumbersWithoutAToolAnswerNeutralValuesAndChangeNothing) {
  Make(3, 1);
  const std::vector<uint16_t> table = CopyToolCellList();
  for (int32_t n : {500, 0, -1, 1000, 32767, -32768}) {
    SCOPED_TRACE(n);
    for (int32_t key : kIntKeys) {
      int32_t v = 77;
      EXPECT_EQ(GetToolInfoI(n, key, &v), -1) << key;
      EXPECT_EQ(v, 77);
      EXPECT_EQ(SetToolInfoI(n, key, &v), -1) << key;
    }
    for (int32_t key : kRealKeys) {
      double v[3] = {7, 7, 7};
      EXPECT_EQ(GetToolInfoD(n, key, v), -1) << key;
      EXPECT_EQ(v[0], 7);
      EXPECT_EQ(SetToolInfoD(n, key, v), -1) << key;
    }
    char text[kToolInfoTextSize] = "x";
    for (int32_t key : {2, 10, 11}) {
      EXPECT_EQ(GetToolInfoS(n, key, text), -1);
      EXPECT_EQ(SetToolInfoS(n, key, "y"), -1);
    }
    int32_t i = 0;
    double d[3] = {};
    EXPECT_EQ(GetToolHolderAutomatic(n, &i), -1);
    EXPECT_EQ(GetToolHolderDims(n, d), -1);
    // The getters' own neutral values.
    EXPECT_EQ(GetToolType(n), 99);
    EXPECT_EQ(GetToolMaterial(n), 0);
    EXPECT_EQ(GetToolLenOffsetNum(n), 0);
    EXPECT_EQ(GetToolID(n), 0);
    EXPECT_EQ(GetToolTGPos(n), 0);
    EXPECT_EQ(GetMTlType(n), -1);
    EXPECT_EQ(LatheKindIndex(n), -1);
    EXPECT_EQ(GetMTlTypeChecked(n), 999);
    EXPECT_EQ(GetLTlTypeChecked(n), 999);
    EXPECT_EQ(GetLTlHolderType(n), 2);
    EXPECT_EQ(GetLTlOrientCode(n), 6);
    EXPECT_EQ(GetMTlOrientCode(n), 0);
    EXPECT_EQ(ValidateLatheOrient(n), 6);
    EXPECT_EQ(GetToolHolderID(n), -1);
    EXPECT_EQ(GetToolAttIndex(n), -1);
    EXPECT_EQ(GetMTlTipAngle(n), 0);
    EXPECT_EQ(GetMTlRadAtVal(n, 0.1), 0);
    EXPECT_EQ(GetToolDeflectOffset(n), 0);
    EXPECT_TRUE(UsesProfileShape(n));
    EXPECT_FALSE(IsDimensionedToolNum(n));
    EXPECT_TRUE(LatheCutsXPlus(n));
    EXPECT_EQ(GetToolDescription(n), "");
  }
  // Keys 100 and 200 made no tool and redrew no tile.
  EXPECT_EQ(CopyToolCellList(), table);
  EXPECT_TRUE(Redrawn().empty());
  EXPECT_EQ(GetTool(500), nullptr);
}

TEST_F(ToolKeysTest, NullValuePointersAnswerMinusOne) {
  Make(3, 1);
  Make(7, 217);
  for (int32_t n : {3, 7}) {
    for (int32_t key : kIntKeys) {
      EXPECT_EQ(GetToolInfoI(n, key, nullptr), -1) << key;
      EXPECT_EQ(SetToolInfoI(n, key, nullptr), -1) << key;
    }
    for (int32_t key : kRealKeys) {
      EXPECT_EQ(GetToolInfoD(n, key, nullptr), -1) << key;
      EXPECT_EQ(SetToolInfoD(n, key, nullptr), -1) << key;
    }
    EXPECT_EQ(GetToolInfoS(n, 2, nullptr), -1);
    EXPECT_EQ(SetToolInfoS(n, 2, nullptr), -1);
    EXPECT_EQ(GetToolHolderAutomatic(n, nullptr), -2);
    EXPECT_EQ(GetToolHolderComment(n, nullptr), -2);
    EXPECT_EQ(GetToolHolderSolid(n, nullptr), -2);
  }
}

// A row: the key, the tool kind, the value written, what the tool then holds, what the key reads.
struct IntRow {
  int32_t key;
  int32_t kind;
  int32_t written;
  std::function<int32_t(QV_MarskTool*)> stored;
  int32_t stored_value;
  int32_t read;
};

TEST_F(ToolKeysTest, IntegerKeysReachTheToolsAccessors) {
  auto mill = [](QV_MarskTool* t) { return static_cast<QV_MillTool*>(t); };
  auto lathe = [](QV_MarskTool* t) { return static_cast<QV_LatheTool*>(t); };
  const std::vector<IntRow> rows = {
      {1, 1, 5, [](QV_MarskTool* t) { return t->GetMaterial(); }, 5, 5},
      {4, 1, 2, [&](QV_MarskTool* t) { return mill(t)->GetSpindleDir(); }, 2, 2},
      {7, 1, 4, [](QV_MarskTool* t) { return t->Record().toolgroup_pos; }, 4, 4},
      {8, 200, 2, [](QV_MarskTool* t) { return t->GetTG(); }, 2, 2},
      {101, 2, 4, [&](QV_MarskTool* t) { return mill(t)->GetNumFlutes(); }, 4, 4},
      {114, 1, 12, [&](QV_MarskTool* t) { return mill(t)->GetCRCOffset(); }, 12, 12},
      {114, 200, 9, [](QV_MarskTool* t) { return t->GetLenOffset(); }, 9, 9},
      {115, 1, 2, [&](QV_MarskTool* t) { return mill(t)->GetOrientation(); }, 2, 2},
      {126, 1, 6, [&](QV_MarskTool* t) { return mill(t)->GetFrontHolderType(); }, 6, 6},
      {211, 200, 3, [&](QV_MarskTool* t) { return lathe(t)->GetHolderType(); }, 3, 3},
      {217, 212, 5, [](QV_MarskTool* t) { return dynamic_cast<QV_ThreadNLT*>(t)->GetThreadType(); }, 5, 5},
      {238, 1, 1, [&](QV_MarskTool* t) { return mill(t)->GetHolderType(); }, 1, 1},
      {231, 200, 1, [&](QV_MarskTool* t) { return int32_t(lathe(t)->GetFaceUp()); }, 1, 1},
      {251, 200, 1, [&](QV_MarskTool* t) { return int32_t(lathe(t)->GetITNonStdAttachment()); }, 1, 1},
      {242, 1, 1, [](QV_MarskTool* t) { return int32_t(t->GetUseSubPos()); }, 1, 0},
  };
  for (const IntRow& r : rows) {
    SCOPED_TRACE(testing::Message() << "key " << r.key << " kind " << r.kind);
    QV_MarskTool* t = Make(5, r.kind);
    ASSERT_EQ(SetToolInfoI(5, r.key, &r.written), 0);
    t = GetTool(5);
    EXPECT_EQ(r.stored(t), r.stored_value);
    int32_t v = -99;
    ASSERT_EQ(GetToolInfoI(5, r.key, &v), 0);
    EXPECT_EQ(v, r.read);
  }
}

TEST_F(ToolKeysTest, IntegerSettersRefuseOutOfRangeValuesAndOtherClasses) {
  struct Row {
    int32_t key, kind, value;
  };
  const Row rows[] = {{1, 1, 0},     {1, 1, 9},      {4, 1, 3},     {100, 1, 23},
                      {115, 1, 4},   {115, 200, 1},  {126, 1, 10},  {200, 1, 17},
                      {210, 200, 8}, {210, 1, 2},    {211, 200, 4}, {216, 212, 19},
                      {217, 212, 7}, {217, 200, 1},  {218, 1, 3},   {238, 1, 3},
                      {238, 200, 1}, {247, 1, 0},    {247, 200, 3}, {101, 200, 2},
                      {127, 1, 1},   {201, 200, 1},  {253, 200, 1}, {9999, 1, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "key " << r.key << " kind " << r.kind);
    Make(5, r.kind);
    EXPECT_EQ(SetToolInfoI(5, r.key, &r.value), -1);
  }
  // Key 247 with another holder type answers -2; a value other than 0 or 1 -4.
  QV_LatheTool* l = static_cast<QV_LatheTool*>(Make(5, 200));
  l->SetHolderType(1);
  int32_t v = 1;
  EXPECT_EQ(SetToolInfoI(5, 247, &v), -2);
  EXPECT_EQ(GetToolInfoI(5, 247, &v), -2);
  l->SetHolderType(3);
  v = 2;
  EXPECT_EQ(SetToolInfoI(5, 247, &v), -4);
  v = 1;
  EXPECT_EQ(SetToolInfoI(5, 247, &v), 0);
  EXPECT_EQ(GetToolInfoI(5, 247, &v), 0);
  EXPECT_EQ(v, 1);
}

TEST_F(ToolKeysTest, ClassSpecificKeysGiveTheirNeutralValueForTheOtherClass) {
  Make(3, 1);
  Make(7, 200);
  struct Row {
    int32_t tool, key, expected;
  };
  const Row rows[] = {{3, 0, 0},   {7, 0, 1},     {3, 100, 1},  {7, 100, -1}, {3, 200, -1},
                      {7, 200, 0}, {7, 101, 0},   {7, 126, 9},  {7, 127, 999}, {3, 201, 21},
                      {3, 211, 2}, {7, 238, 2},   {3, 217, 2},  {3, 218, 2},  {3, 230, 1},
                      {3, 253, 0}, {7, 253, 1},   {3, 236, 0},  {7, 119, 0}};
  for (const Row& r : rows) {
    int32_t v = -99;
    ASSERT_EQ(GetToolInfoI(r.tool, r.key, &v), 0) << r.key;
    EXPECT_EQ(v, r.expected) << "tool " << r.tool << " key " << r.key;
  }
}

TEST_F(ToolKeysTest, InchPartSetsAMetricToolInMillimetres) {
  QV_MarskTool* t = Make(3, 1);
  t->SetUnits(kToolMM);
  const double half = 0.5;
  ASSERT_EQ(SetToolInfoD(3, 104, &half), 0);
  EXPECT_NEAR(GetMillTool(3)->GetRad(false), 12.7, 1e-12);
  double v = 0;
  ASSERT_EQ(GetToolInfoD(3, 104, &v), 0);
  EXPECT_NEAR(v, 0.5, 1e-12);
  EXPECT_EQ(Redrawn(), std::vector<int32_t>{3});
  // The same value again changes nothing and redraws nothing.
  ASSERT_EQ(SetToolInfoD(3, 104, &half), 0);
  EXPECT_EQ(Redrawn().size(), 1u);
  // A key outside the length list passes its value unchanged: the draft angle.
  const double angle = 3;
  ASSERT_EQ(SetToolInfoD(3, 108, &angle), 0);
  // A millimetre part sets an inch tool in inches.
  SetPart(true, false);
  Make(4, 1);
  const double mm = 25.4;
  ASSERT_EQ(SetToolInfoD(4, 102, &mm), 0);
  EXPECT_NEAR(GetMillTool(4)->GetLen(false), 1.0, 1e-12);
}

// A real row: key, kind, the value written (part units, inch part, inch tool), what the tool then
// holds, and what the key reads back.
struct RealRow {
  int32_t key;
  int32_t kind;
  double written;
  std::function<double(QV_MarskTool*)> stored;
  double stored_value;
  double read;
};

TEST_F(ToolKeysTest, RealKeysReachTheToolsAccessors) {
  auto mill = [](QV_MarskTool* t) { return static_cast<QV_MillTool*>(t); };
  auto lathe = [](QV_MarskTool* t) { return static_cast<QV_LatheTool*>(t); };
  const std::vector<RealRow> rows = {
      {102, 1, 3.5, [&](QV_MarskTool* t) { return mill(t)->GetLen(false); }, 3.5, 3.5},
      {103, 1, 1.25, [&](QV_MarskTool* t) { return mill(t)->GetFluteLen(false); }, 1.25, 1.25},
      {103, 7, 0.2, [](QV_MarskTool* t) { return dynamic_cast<QV_CenterDrill*>(t)->GetPilotLen(false); }, 0.2, 0.2},
      {107, 1, 0.05, [&](QV_MarskTool* t) { return mill(t)->GetCornerRad(false); }, 0.05, 0.05},
      {110, 6, 135, [](QV_MarskTool* t) { return dynamic_cast<QV_Drill*>(t)->GetTipAngle(); }, 135, 135},
      {116, 9, 0.3, [](QV_MarskTool* t) { return dynamic_cast<QV_Bore*>(t)->GetNonCuttingLen(false); }, 0.3, 0.3},
      {120, 18, 0.1, [](QV_MarskTool* t) { return dynamic_cast<QV_RoundOver*>(t)->GetInnerCornerRad(false); }, 0.1, 0.1},
      {121, 18, 0.15, [](QV_MarskTool* t) { return dynamic_cast<QV_RoundOver*>(t)->GetPilotRad(false); }, 0.15, 0.15},
      {239, 1, 2.25, [&](QV_MarskTool* t) { return mill(t)->GetStickOutLen(false); }, 2.25, 2.25},
      {204, 211, 1.5, [&](QV_MarskTool* t) { return lathe(t)->GetLen(false); }, 1.5, 1.5},
      {206, 200, 5, [&](QV_MarskTool* t) { return lathe(t)->GetInsertAngle(); }, 5, 5},
      {212, 211, 4, [](QV_MarskTool* t) { return dynamic_cast<QV_CutOffLT*>(t)->GetFaceAngle(); }, 4, 4},
      {213, 210, 3, [](QV_MarskTool* t) { return dynamic_cast<QV_CutOffLT*>(t)->GetSideAngle(); }, 3, 3},
      {214, 210, 0.125, [](QV_MarskTool* t) { return dynamic_cast<QV_CutOffLT*>(t)->GetTipWidth(false); }, 0.125, 0.125},
      {215, 210, 0.4, [](QV_MarskTool* t) { return dynamic_cast<QV_GrooveLT*>(t)->GetTipLen(false); }, 0.4, 0.4},
      {221, 212, 0.02, [](QV_MarskTool* t) { return dynamic_cast<QV_ThreadNLT*>(t)->GetFlatLen(false); }, 0.02, 0.02},
      {233, 217, 2.5, [&](QV_MarskTool* t) { return lathe(t)->GetLen(false); }, 2.5, 2.5},
      {234, 217, 0.75, [&](QV_MarskTool* t) { return lathe(t)->GetSize(false); }, 0.75, 0.75},
      {207, 210, 0.03, [&](QV_MarskTool* t) { return lathe(t)->GetTipOffset(false); }, 0.03, 0.03},
      {205, 200, 0.0312, [&](QV_MarskTool* t) { return lathe(t)->GetTipRad(false); }, 0.0312, 0.0312},
      {243, 1, 2, [](QV_MarskTool* t) { return t->GetSubPos(); }, 2, 0},  // no sub-position allowed
  };
  for (const RealRow& r : rows) {
    SCOPED_TRACE(testing::Message() << "key " << r.key << " kind " << r.kind);
    Make(5, r.kind);
    ASSERT_EQ(SetToolInfoD(5, r.key, &r.written), 0);
    EXPECT_NEAR(r.stored(GetTool(5)), r.stored_value, 1e-12);
    double v = -99;
    ASSERT_EQ(GetToolInfoD(5, r.key, &v), 0);
    EXPECT_NEAR(v, r.read, 1e-12);
  }
}

TEST_F(ToolKeysTest, RealKeysLimitedToSomeToolsAnswerMinusOneForOthers) {
  Make(3, 1);
  Make(7, 212);  // a thread lathe tool: keys 212 to 215 answer -1 on both sides
  struct Row {
    int32_t tool, key;
  };
  const Row rows[] = {{3, 202}, {3, 233}, {3, 235}, {7, 239}, {7, 212}, {7, 213}, {7, 214},
                      {7, 215}, {7, 233}, {3, 123}, {3, 254}, {3, 224}, {7, 224}, {3, 9999}};
  for (const Row& r : rows) {
    double v[3] = {1, 1, 1};
    EXPECT_EQ(GetToolInfoD(r.tool, r.key, v), -1) << r.key;
    EXPECT_EQ(SetToolInfoD(r.tool, r.key, v), -1) << r.key;
  }
  // Others read 0 for such a tool; their setters refuse it, or (the thread tool's edge angle)
  // take nothing.
  struct ZeroRow {
    int32_t tool, key, setCode;
  };
  const ZeroRow zeros[] = {{3, 250, -1}, {7, 102, -1}, {3, 120, -1}, {7, 226, 0}, {3, 212, -1}};
  const double insertAngle = GetLatheTool(7)->GetInsertAngle();
  for (const ZeroRow& r : zeros) {
    double v[3] = {1, 1, 1};
    EXPECT_EQ(GetToolInfoD(r.tool, r.key, v), 0) << r.key;
    EXPECT_EQ(v[0], 0) << r.key;
    const double w = 5;
    EXPECT_EQ(SetToolInfoD(r.tool, r.key, &w), r.setCode) << r.key;
  }
  EXPECT_EQ(GetLatheTool(7)->GetInsertAngle(), insertAngle);
  // The thread insert's flanks leave its tip on either side of its axis: it touches off beside
  // the tip as well, so key 254 answers (and stays get-only).
  double touch[3] = {1, 1, 1};
  EXPECT_EQ(GetToolInfoD(7, 254, touch), 0);
  EXPECT_EQ(SetToolInfoD(7, 254, touch), -1);
  double v = 1;
  EXPECT_EQ(SetToolInfoD(7, 245, &v), -2);  // a lathe tool that is not a round insert
  EXPECT_EQ(SetToolInfoD(3, 245, &v), -1);
}

TEST_F(ToolKeysTest, UtilityLatheAngleKeyWritesAnOrientationCode) {
  InstallTestMachine();
  struct Row {
    double written;
    int32_t stored;
    double read;
  };
  const Row rows[] = {{90, 5, 0}, {180, 0, -90}, {0, 2, 90}, {-90, 7, 180}};
  Make(5, 217);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.written);
    ASSERT_EQ(SetToolInfoD(5, 235, &r.written), 0);
    EXPECT_EQ(GetLatheTool(5)->LatheRecord().orientation, r.stored);
    double v = 99;
    ASSERT_EQ(GetToolInfoD(5, 235, &v), 0);
    EXPECT_EQ(v, r.read);
  }
  // Outside its turret group's positions the code reads 6, the angle 0.
  GetTool(5)->SetTGPos(9);
  Machine().maxPos = 8;
  double v = 99;
  ASSERT_EQ(GetToolInfoD(5, 235, &v), 0);
  EXPECT_EQ(v, 0);
}

TEST_F(ToolKeysTest, KindKeysRecreateTheToolOnlyForAnotherKind) {
  QV_MarskTool* t = Make(5, 1);
  int32_t index = 1;
  ASSERT_EQ(SetToolInfoI(5, 100, &index), 0);
  EXPECT_EQ(GetTool(5), t);  // the same kind: nothing changes
  EXPECT_TRUE(Redrawn().empty());
  index = 6;
  ASSERT_EQ(SetToolInfoI(5, 100, &index), 0);
  EXPECT_EQ(GetTool(5)->GetType(), 6);
  EXPECT_NE(GetTool(5), t);
  EXPECT_EQ(Redrawn(), std::vector<int32_t>{5});
  // An index without a kind changes nothing.
  index = 21;
  ASSERT_EQ(SetToolInfoI(5, 100, &index), 0);
  EXPECT_EQ(GetTool(5)->GetType(), 6);
  // A lathe form tool gets orientation 6.
  index = 15;
  ASSERT_EQ(SetToolInfoI(5, 200, &index), 0);
  EXPECT_EQ(GetTool(5)->GetType(), 215);
  EXPECT_EQ(GetLatheTool(5)->LatheRecord().orientation, 6);
  index = 16;
  ASSERT_EQ(SetToolInfoI(5, 200, &index), 0);
  EXPECT_EQ(GetTool(5)->GetType(), 217);
  int32_t v = 0;
  ASSERT_EQ(GetToolInfoI(5, 200, &v), 0);
  EXPECT_EQ(v, 16);
}

TEST_F(ToolKeysTest, ThreadStyleCodesMapOntoEachThreadClass) {
  struct Row {
    int32_t kind, code, style, read;
  };
  const Row rows[] = {{212, 1, 1, 1},  {212, 2, 9, 0},  {212, 4, 2, 4},   {212, 6, 4, 6},
                      {212, 17, 8, 17}, {212, 3, 0, 0}, {213, 2, 2, 2},   {213, 7, 6, 7},
                      {213, 12, 11, 12}, {213, 6, 0, 0}, {213, 14, 0, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.kind << " code " << r.code);
    Make(5, r.kind);
    ASSERT_EQ(SetToolInfoI(5, 216, &r.code), 0);
    QV_MarskTool* t = GetTool(5);
    const int32_t style = r.kind == 212 ? dynamic_cast<QV_ThreadNLT*>(t)->GetThreadStyle()
                                        : dynamic_cast<QV_ThreadLLT*>(t)->GetThreadStyle();
    EXPECT_EQ(style, r.style);
    int32_t v = -1;
    ASSERT_EQ(GetToolInfoI(5, 216, &v), 0);
    EXPECT_EQ(v, r.read);
  }
  Make(5, 200);
  int32_t v = -1, code = 1;
  ASSERT_EQ(GetToolInfoI(5, 216, &v), 0);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(SetToolInfoI(5, 216, &code), -1);
}

TEST_F(ToolKeysTest, TopCornerOptionsAnswerInTheToolsOwnUnits) {
  QV_MarskTool* t = Make(3, 1);
  QV_MillTool* m = GetMillTool(3);
  ASSERT_TRUE(m->SupportOptions());
  t->SetUnits(kToolMM);
  m->SetOptions(true);
  auto* tc = dynamic_cast<QV_TopCornerOptions*>(m->GetOptionsPtr());
  ASSERT_NE(tc, nullptr);
  tc->SetUnits(kToolMM);
  tc->SetTopCornerRad(2.54);
  double v = 0;
  ASSERT_EQ(GetToolInfoD(3, 106, &v), 0);
  EXPECT_DOUBLE_EQ(v, 2.54);  // not 0.1 inches
}

TEST_F(ToolKeysTest, TextKeysReadTheCommentAndTheIntermediateToolingName) {
  Make(3, 1);
  ASSERT_EQ(SetToolInfoS(3, 2, "roughing \xc3\xa9"), 0);
  EXPECT_EQ(GetTool(3)->GetComment(), L"roughing \u00e9");
  char text[kToolInfoTextSize];
  ASSERT_EQ(GetToolInfoS(3, 2, text), 0);
  EXPECT_STREQ(text, "roughing \xc3\xa9");
  // A long comment is cut to 254 bytes.
  ASSERT_EQ(SetToolInfoS(3, 2, std::string(400, 'a').c_str()), 0);
  ASSERT_EQ(GetToolInfoS(3, 2, text), 0);
  EXPECT_EQ(std::strlen(text), 254u);
  // No holder database: the holder text is emptied and answers -2; its set side too.
  ASSERT_EQ(GetToolInfoS(3, 10, text), -2);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(SetToolInfoS(3, 10, "x"), -2);
  EXPECT_EQ(SetToolInfoS(3, 11, "x"), -1);
  // Key 11: no name and no callback gives the empty text.
  qv_RemoveNamedCallback("cbGetITPosNameByIndex");
  strcpy(text, "stale");
  ASSERT_EQ(GetToolInfoS(3, 11, text), 0);
  EXPECT_STREQ(text, "");
  // With a callback the name it gives stays on the tool.
  // A name longer than 255 bytes is cut to 255.
  GetTool(3)->SetITCSName(std::wstring(300, L'n'));
  ASSERT_EQ(GetToolInfoS(3, 11, text), 0);
  EXPECT_EQ(std::strlen(text), 255u);
  GetTool(3)->SetITCSName(L"");
  static int32_t calls = 0;
  calls = 0;
  auto cb = [](int32_t tool, int32_t index, char* out) -> int32_t {
    ++calls;
    std::snprintf(out, 256, "IT-%d/%d", tool, index);
    return 0;
  };
  ASSERT_EQ(qv_AddNamedCallback("cbGetITPosNameByIndex",
                                reinterpret_cast<NamedCallbackProc>(+cb)), 0);
  ASSERT_EQ(GetToolInfoS(3, 11, text), 0);
  EXPECT_STREQ(text, "IT-3/-1");
  EXPECT_EQ(GetTool(3)->GetITCSName(), L"IT-3/-1");
  ASSERT_EQ(GetToolInfoS(3, 11, text), 0);
  EXPECT_EQ(calls, 1);
  qv_RemoveNamedCallback("cbGetITPosNameByIndex");
}

TEST_F(ToolKeysTest, LatheHolderLengthIsReadOnceAndGivenInPartUnits) {
  static int32_t reads = 0;
  reads = 0;
  ToolKeyHooks hooks = GetToolKeyHooks();
  hooks.latheHolderLength = [](double id, double* inches) {
    ++reads;
    if (id != 42.0) return false;
    *inches = 2.0;
    return true;
  };
  SetToolKeyHooks(hooks);
  QV_LatheTool* l = static_cast<QV_LatheTool*>(Make(7, 200));
  l->SetHolderType(1);
  l->SetHolderID(42.0);
  double v = -1;
  ASSERT_EQ(GetToolInfoD(7, 229, &v), 0);
  EXPECT_EQ(v, 2.0);
  SetPart(true, false);
  ASSERT_EQ(GetToolInfoD(7, 229, &v), 0);
  EXPECT_DOUBLE_EQ(v, 50.8);
  EXPECT_EQ(reads, 1);
  l->SetHolderID(43.0);  // cannot be read
  ASSERT_EQ(GetToolInfoD(7, 229, &v), 0);
  EXPECT_EQ(v, 0);
  l->SetHolderType(2);
  l->SetHolderID(42.0);
  ASSERT_EQ(GetToolInfoD(7, 229, &v), 0);
  EXPECT_EQ(v, 0);
  // Without the bridge the mill holder keys answer 0, or -2 for another holder type.
  QV_MillTool* m = static_cast<QV_MillTool*>(Make(3, 1));
  m->SetHolderType(0);
  v = 5;
  ASSERT_EQ(GetToolInfoD(3, 257, &v), 0);
  EXPECT_EQ(v, 0);
  m->SetHolderType(1);
  EXPECT_EQ(GetToolInfoD(3, 258, &v), -2);
}

TEST_F(ToolKeysTest, PlacementKeysAnswerTheTipsTouchOffAndPresetVectors) {
  // An 80-degree diamond: its edges leave the tip on either side of the turning plane's +X, so
  // it touches off one tip radius before the tip centre in X, and a second time on the shape's
  // far side in Y. Standard touch-off takes that second point; the preset is the first. In the
  // part the turning plane's X is the part's Z and its Y the part's X.
  QV_LatheTool* l = static_cast<QV_LatheTool*>(Make(7, 200));
  ASSERT_TRUE(l->UseStandardTouchOff());
  const double r = l->GetTipRad(true);
  ASSERT_GT(r, 0);
  int32_t touch = 0;
  ASSERT_EQ(GetToolInfoI(7, 253, &touch), 0);
  EXPECT_EQ(touch, 1);
  double v[3] = {1, 1, 1};
  ASSERT_EQ(GetToolInfoD(7, 252, v), 0);
  EXPECT_NEAR(v[0], 0, 1e-12);
  EXPECT_NEAR(v[1], 0, 1e-12);
  EXPECT_NEAR(v[2], -r, 1e-12);
  ASSERT_EQ(GetToolInfoD(7, 254, v), 0);
  EXPECT_LT(v[0], -r);
  EXPECT_NEAR(v[1], 0, 1e-12);
  EXPECT_NEAR(v[2], -r, 1e-12);
  // The preset point: written as (Z, X), stored as (X, 0, Z) inside the turret group's range.
  InstallTestMachine();
  const double zx[2] = {1.5, 0.25};
  ASSERT_EQ(SetToolInfoD(7, 112, zx), 0);
  double pt[3];
  GetTool(7)->GetPresetPt(pt);
  double back[2] = {};
  ASSERT_EQ(GetToolInfoD(7, 208, back), 0);
  EXPECT_DOUBLE_EQ(back[0], 1.5);
  EXPECT_DOUBLE_EQ(back[1], 0.25);
  const double shift[3] = {0.1, 0.2, 0.3};
  ASSERT_EQ(SetToolInfoD(7, 241, shift), 0);
  double zxShift[2];
  ASSERT_EQ(GetToolInfoD(7, 113, zxShift), 0);
  EXPECT_DOUBLE_EQ(zxShift[0], 0.3);
  EXPECT_DOUBLE_EQ(zxShift[1], 0.1);
}

TEST_F(ToolKeysTest, LatheEdgeAnglesFollowTheInsertAngle) {
  QV_LatheTool* l = static_cast<QV_LatheTool*>(Make(7, 201));  // 55-degree diamond
  l->SetHolderType(2);
  ASSERT_TRUE(l->SetInsertAngle(62.5));
  double v = 0;
  ASSERT_EQ(GetToolInfoD(7, 226, &v), 0);
  EXPECT_DOUBLE_EQ(v, 90 - 62.5 - 27.5);
  ASSERT_EQ(GetToolInfoD(7, 227, &v), 0);
  EXPECT_DOUBLE_EQ(v, 62.5 - 27.5);
  const double edge = 10;
  ASSERT_EQ(SetToolInfoD(7, 227, &edge), 0);
  EXPECT_DOUBLE_EQ(l->GetInsertAngle(), 37.5);
  ASSERT_EQ(SetToolInfoD(7, 226, &edge), 0);
  EXPECT_DOUBLE_EQ(l->GetInsertAngle(), 90 - 10 - 27.5);
}

TEST_F(ToolKeysTest, InvalidLatheOrientationIsResetWhenDrawn) {
  QV_LatheTool* l = static_cast<QV_LatheTool*>(Make(7, 200));
  l->SetOrientation(9);
  EXPECT_EQ(ValidateLatheOrient(7), 6);
  EXPECT_EQ(l->LatheRecord().orientation, 6);
  l->SetOrientation(3);
  EXPECT_EQ(ValidateLatheOrient(7), 3);
}

TEST_F(ToolKeysTest, DocumentHooksReadTheToolsOfThePart) {
  InstallToolTableServices();
  Make(3, 1);
  GetMillTool(3)->SetRad(0.25);
  Make(7, 217);
  EXPECT_EQ(GetToolKind(3), 1);
  EXPECT_EQ(GetLTlType(7), 16);
  EXPECT_EQ(GetLTlType(3), -1);
  EXPECT_DOUBLE_EQ(GetMTlRad(3), 0.25);
  EXPECT_DOUBLE_EQ(GetMTlRad(7), 0);
  EXPECT_TRUE(GetLTlCutXPlus(7));  // the machine does not turn on the negative side
  SetOpServiceHooks(OpServiceHooks{});
}

TEST_F(ToolKeysTest, DocumentHooksChangeMillToolsInPartUnits) {
  InstallToolTableServices();
  Make(3, 1);
  GetMillTool(3)->SetRad(0.25);
  Make(7, 217);
  SetMTlRad(3, 0.5);
  SetMTlCornerRad(3, 0.125);
  SetMTlCornerRad(3, -1);  // ignored
  EXPECT_DOUBLE_EQ(GetMTlRad(3), 0.5);
  EXPECT_DOUBLE_EQ(GetMTlCornerRad(3), 0.125);
  SetMTlType(3, 7);  // only flat and ball are chosen this way
  EXPECT_EQ(GetToolKind(3), 1);
  SetMTlType(3, 2);
  EXPECT_EQ(GetToolKind(3), 2);
  EXPECT_DOUBLE_EQ(GetMTlRad(3), 0.5);  // the new kind keeps the tool's size
  SetMTlType(7, 2);                     // not a mill tool
  SetMTlRad(7, 1);
  EXPECT_EQ(GetToolKind(7), 217);
  // A tool kept in millimetres takes a radius given in the inch part's units.
  QV_MarskTool* mm = Make(5, 1);
  mm->SetUnits(kToolMM);
  SetMTlRad(5, 0.5);
  EXPECT_NEAR(GetMillTool(5)->GetRad(false), 12.7, 1e-12);
  EXPECT_NEAR(GetMTlRad(5), 0.5, 1e-12);
  SetOpServiceHooks(OpServiceHooks{});
}

TEST_F(ToolKeysTest, OffsetAndIdKeysRecalculateClearances) {
  static int32_t recalcs = 0, full = 0;
  recalcs = 0;
  full = 0;
  OpServiceHooks ops;
  ops.triggerClearanceRecalc = [](int32_t f) {
    ++recalcs;
    full += f;
  };
  SetOpServiceHooks(ops);
  InstallTestMachine();
  QV_MarskTool* t = Make(3, 1);
  QV_MillTool* m = GetMillTool(3);
  const int32_t len = 14, crc = 15, id = 21, on = 1;
  ASSERT_EQ(SetToolInfoI(3, 3, &len), 0);
  ASSERT_EQ(SetToolInfoI(3, 114, &crc), 0);
  ASSERT_EQ(SetToolInfoI(3, 5, &id), 0);
  EXPECT_EQ(t->Record().tool_id, 21);
  // Turning the id on keeps the offset numbers the user sees.
  ASSERT_EQ(SetToolInfoI(3, 6, &on), 0);
  EXPECT_TRUE(t->UseID());
  EXPECT_EQ(t->GetLenOffset(), 14);
  EXPECT_EQ(m->GetCRCOffset(), 15);
  int32_t v = 0;
  ASSERT_EQ(GetToolInfoI(3, 6, &v), 0);
  EXPECT_EQ(v, 1);
  ASSERT_EQ(GetToolInfoI(3, 5, &v), 0);
  EXPECT_EQ(v, 21);
  EXPECT_EQ(recalcs, 3);
  EXPECT_EQ(full, 3);  // every one asks for the whole recalculation
  // A turret group that does not keep stored ids leaves the flag alone.
  Machine().storedIds = false;
  const int32_t off = 0;
  ASSERT_EQ(SetToolInfoI(3, 6, &off), 0);
  EXPECT_TRUE(t->Record().use_tool_id);
  SetOpServiceHooks(OpServiceHooks{});
}

TEST_F(ToolKeysTest, LatheSideKeysFollowTheFaceUpFlagAndTheCutSide) {
  Make(7, 200);
  QV_LatheTool* l = GetLatheTool(7);
  struct Row {
    int32_t key, written, key4, key231;
  };
  // The machine does not turn on the negative side: the tool cuts X plus (key 230 reads 1).
  const Row rows[] = {{4, 1, 1, 1}, {4, 0, 0, 0}, {231, 1, 1, 1}, {231, 0, 0, 0}};
  for (const Row& r : rows) {
    ASSERT_EQ(SetToolInfoI(7, r.key, &r.written), 0);
    int32_t v4 = -1, v231 = -1;
    ASSERT_EQ(GetToolInfoI(7, 4, &v4), 0);
    ASSERT_EQ(GetToolInfoI(7, 231, &v231), 0);
    EXPECT_EQ(v4, r.key4) << r.key << "=" << r.written;
    EXPECT_EQ(v231, r.key231) << r.key << "=" << r.written;
    EXPECT_EQ(l->GetFaceUp(), r.key231 == 1);
  }
}

TEST_F(ToolKeysTest, HolderEntryPointsTakeReadyToolsOnly) {
  Make(3, 1);
  GetMillTool(3)->SetHolderType(1);
  ASSERT_EQ(SetToolHolderAutomatic(3, 1), 0);
  int32_t on = 0;
  ASSERT_EQ(GetToolHolderAutomatic(3, &on), 0);
  EXPECT_EQ(on, 1);
  ASSERT_EQ(SetToolHolderComment(3, "collet \xc3\xa9"), 0);
  char text[kToolInfoTextSize];
  ASSERT_EQ(GetToolHolderComment(3, text), 0);
  EXPECT_STREQ(text, "collet \xc3\xa9");
  const double dims[2] = {1.25, 3.5};
  ASSERT_EQ(SetToolHolderDims(3, dims), 0);
  double back[2] = {};
  ASSERT_EQ(GetToolHolderDims(3, back), 0);
  EXPECT_DOUBLE_EQ(back[0], 1.25);
  EXPECT_DOUBLE_EQ(back[1], 3.5);
  ASSERT_EQ(SetToolHolderOffsetValue(3, 0.75), 0);
  double offset = 0, xyz[3] = {9, 9, 9};
  ASSERT_EQ(GetToolHolderOffsetValue(3, &offset), 0);
  EXPECT_DOUBLE_EQ(offset, 0.75);
  ASSERT_EQ(GetToolHolderPosition(3, xyz), 0);
  EXPECT_EQ(xyz[0], 0);
  EXPECT_DOUBLE_EQ(xyz[2], 0.75);
  trMatrix m;
  ASSERT_EQ(GetToolHolderMatrix(3, &m), 0);
  EXPECT_DOUBLE_EQ(m.m[2][3], 0.75);
  // A holder that does not count (mill holder type 2) has no offset.
  GetMillTool(3)->SetHolderType(2);
  ASSERT_EQ(GetToolHolderOffsetValue(3, &offset), 0);
  EXPECT_EQ(offset, 0);
  // No solid: -3 with -1.
  ASSERT_EQ(SetToolHolderType(3, 4), 0);
  int32_t solid = 5;
  EXPECT_EQ(GetToolHolderSolid(3, &solid), -3);
  EXPECT_EQ(solid, -1);
  // A tool that is not ready (status 1) is refused.
  SetToolStatus(3, 1);
  EXPECT_EQ(GetToolHolderAutomatic(3, &on), -1);
  EXPECT_EQ(SetToolHolderOffsetValue(3, 1), -1);
}

TEST_F(ToolKeysTest, SubPositionKeysNeedAPositionThatAllowsThem) {
  InstallTestMachine();
  MachineDefHooks h = GetMachineDefHooks();
  h.tgPosAllowsMillSubPos = [](int32_t tg, int32_t pos) { return tg == 1 && pos == 2; };
  SetMachineDefHooks(h);
  Make(3, 1)->SetTGPos(2);
  Make(4, 1)->SetTGPos(3);
  Make(7, 200)->SetTGPos(2);  // lathe positions allow none
  const int32_t on = 1;
  const double value = 1.5;
  for (int32_t n : {3, 4, 7}) {
    ASSERT_EQ(SetToolInfoI(n, 242, &on), 0);
    ASSERT_EQ(SetToolInfoD(n, 243, &value), 0);
  }
  struct Row {
    int32_t tool, uses;
    double value;
  };
  for (const Row& r : {Row{3, 1, 1.5}, Row{4, 0, 0}, Row{7, 0, 0}}) {
    int32_t uses = -1;
    double v = -1;
    ASSERT_EQ(GetToolInfoI(r.tool, 242, &uses), 0);
    ASSERT_EQ(GetToolInfoD(r.tool, 243, &v), 0);
    EXPECT_EQ(uses, r.uses) << r.tool;
    EXPECT_EQ(v, r.value) << r.tool;
    EXPECT_EQ(UsesSubPositions(r.tool), r.uses == 1) << r.tool;
  }
}

// Only a groove tool with its deflection option on has a deflection offset; a number set before
// the option went off is not answered.
TEST_F(ToolKeysTest, DeflectionOffsetNeedsAGrooveToolWithTheOptionOn) {
  auto* on = dynamic_cast<QV_GrooveLT*>(Make(3, 210));
  auto* off = dynamic_cast<QV_GrooveLT*>(Make(4, 210));
  ASSERT_TRUE(on && off);
  // The number is taken only while the option is on.
  on->SetUseDeflectionComp(true);
  on->SetDeflectionComp(14);
  off->SetUseDeflectionComp(true);
  off->SetDeflectionComp(15);
  off->SetUseDeflectionComp(false);
  Make(5, 200);
  struct Row {
    int32_t tool;
    bool on;
    int32_t number;
  };
  for (const Row& r : {Row{3, true, 14}, Row{4, false, 0}, Row{5, false, 0}, Row{9, false, 0}}) {
    int32_t number = -1;
    EXPECT_EQ(GetDeflectionOffset(r.tool, &number), r.on) << r.tool;
    EXPECT_EQ(number, r.number) << r.tool;
  }
  EXPECT_TRUE(GetDeflectionOffset(3, nullptr));
}

TEST_F(ToolKeysTest, NegativeSideKeyAnswersOnlyInALathePart) {
  InstallTestMachine();
  Make(7, 200);
  Make(8, 217);
  int32_t v = -1;
  ASSERT_EQ(GetToolInfoI(7, 236, &v), 0);
  EXPECT_EQ(v, 0);
  Machine().lathe = true;
  // The machine does not turn on the negative side, so the tool cuts X plus.
  ASSERT_EQ(GetToolInfoI(7, 236, &v), 0);
  EXPECT_EQ(v, 0);
  OpServiceHooks ops;
  ops.allowNegSideTurn = [] { return true; };
  SetOpServiceHooks(ops);
  Machine().multiTask = true;  // a lathe tool keeps its own cut side only there
  const int32_t negative = 1;
  ASSERT_EQ(SetToolInfoI(7, 236, &negative), 0);
  EXPECT_FALSE(GetLatheTool(7)->LatheRecord().cut_x_plus);
  ASSERT_EQ(GetToolInfoI(7, 236, &v), 0);
  EXPECT_EQ(v, 1);
  ASSERT_EQ(GetToolInfoI(7, 230, &v), 0);
  EXPECT_EQ(v, 0);
  // A utility tool answers by its position, which lies on the positive side.
  ASSERT_EQ(GetToolInfoI(8, 236, &v), 0);
  EXPECT_EQ(v, 0);
  SetOpServiceHooks(OpServiceHooks{});
}

TEST_F(ToolKeysTest, LollipopDimensionsNeedATaperedShank) {
  Make(3, 22);
  QV_MillTool* m = GetMillTool(3);
  double dims[8] = {};
  std::string text;
  EXPECT_FALSE(GetLollipopDims(3, dims, &text));  // a stepped shank
  m->SetShankType(1);
  m->SetRad(0.25);
  auto* shank = dynamic_cast<QV_MillAdvShank*>(m->GetShank());
  ASSERT_NE(shank, nullptr);
  shank->SetNeckRad(0.15);
  m->SetComment(L"lolli");
  ASSERT_TRUE(GetLollipopDims(3, dims, &text));
  EXPECT_EQ(text, "lolli");
  EXPECT_DOUBLE_EQ(dims[0], 0.5);
  EXPECT_DOUBLE_EQ(dims[2], 0.5);
  EXPECT_NEAR(dims[6], 0.25 + 0.2, 1e-12);  // r + sqrt(r^2 - s^2)
  EXPECT_NEAR(dims[3] - dims[4] - dims[5] - dims[6], dims[7], 1e-12);
  // A neck as wide as the ball: the neck length is the diameter.
  shank->SetNeckRad(0.3);
  ASSERT_TRUE(GetLollipopDims(3, dims, nullptr));
  EXPECT_DOUBLE_EQ(dims[6], 0.5);
  EXPECT_FALSE(GetLollipopDims(4, dims, nullptr));
}

TEST_F(ToolKeysTest, PitchKeysReadThreadsPerInchInAnInchPart) {
  Make(3, 10);  // a tap keeps its pitch in millimetres
  const double tpi = 20;
  ASSERT_EQ(SetToolInfoD(3, 111, &tpi), 0);
  EXPECT_NEAR(GetMillTool(3)->GetPitch(), 1.27, 1e-12);
  double v = 0;
  ASSERT_EQ(GetToolInfoD(3, 111, &v), 0);
  EXPECT_NEAR(v, 20, 1e-12);
  SetPart(true, false);
  ASSERT_EQ(GetToolInfoD(3, 111, &v), 0);
  EXPECT_NEAR(v, 1.27, 1e-12);
  // Key 125: the length below the shank follows the length.
  Make(4, 1);
  QV_MillTool* m = GetMillTool(4);
  m->SetFluteLen(1.0);
  const double below = 25.4;  // millimetres
  ASSERT_EQ(SetToolInfoD(4, 125, &below), 0);
  EXPECT_NEAR(m->GetLen(false), 2.0, 1e-12);
  ASSERT_EQ(GetToolInfoD(4, 125, &v), 0);
  EXPECT_NEAR(v, 25.4, 1e-9);
}

TEST_F(ToolKeysTest, ToolDirectionFollowsSpindleOrFlip) {
  Make(3, 1);
  GetMillTool(3)->SetSpindleDir(2);
  EXPECT_EQ(GetToolDirection(3, 1, false), 2);
  Make(7, 200);
  // Not flipped, not reversed, cutting X plus: 1 when the flag matches the cut side.
  EXPECT_EQ(GetToolDirection(7, 1, true), 1);
  EXPECT_EQ(GetToolDirection(7, 1, false), 0);
  GetLatheTool(7)->SetFaceUp(true);
  EXPECT_EQ(GetToolDirection(7, 1, true), 0);
  EXPECT_EQ(GetToolDirection(500, 1, true), 0);
}

TEST_F(ToolKeysTest, FindToolByWalksToolsInUse) {
  Make(3, 1);
  Make(7, 200);
  Make(9, 2);
  EXPECT_EQ(FindToolBy([](int32_t n) { return GetMTlType(n) >= 0; }, nullptr), 3);
  EXPECT_EQ(FindToolBy([](int32_t n) { return GetMTlType(n) >= 0; },
                       [](int32_t n, int32_t acc) { return acc + n; }),
            12);
  EXPECT_EQ(FindToolBy([](int32_t n) { return n > 100; }, nullptr), 0);
}

}  // namespace
}  // namespace tooltest

namespace tooltest {
namespace {

// The lathe values the cut-part render reads: the kind index of every lathe class code, the
// holder type, the insert thickness and the flip against the face-up flag.
TEST_F(ToolKeysTest, LatheRenderValuesFollowTheClassCodeAndTheTool) {
  struct Case {
    int32_t code;
    int32_t kind;
  };
  const Case cases[] = {{200, 0},  {201, 1},  {203, 3},  {204, 4},  {210, 10}, {212, 12},
                        {213, 13}, {214, 14}, {215, 15}, {216, 15}, {217, 16}, {218, 15}};
  const OpServiceHooks saved = GetOpServiceHooks();
  InstallToolInfoServices();
  int32_t n = 20;
  for (const Case& c : cases) {
    Make(++n, c.code);
    EXPECT_EQ(LatheKindIndex(n), c.kind) << c.code;
    EXPECT_EQ(GetLTlType(n), c.kind) << c.code;
  }
  Make(3, 1);
  EXPECT_EQ(GetLTlType(3), -1);
  EXPECT_EQ(GetLTlType(999), -1);
  EXPECT_EQ(GetLTlHolderType(3), 2);
  EXPECT_EQ(GetLTlThickness(3), 0);
  EXPECT_EQ(GetLTlThickness(999), 0);
  EXPECT_FALSE(ToolFlipsAgainstFaceUp(3));

  QV_LatheTool* l = static_cast<QV_LatheTool*>(Make(7, 204));  // square insert
  l->SetThickness(0.1875);
  EXPECT_NEAR(GetLTlThickness(7), 0.1875, 1e-12);
  const bool before = ToolFlipsAgainstFaceUp(7);
  l->SetFaceUp(!l->GetFaceUp());
  EXPECT_NE(ToolFlipsAgainstFaceUp(7), before);
  EXPECT_EQ(ToolFlipsAgainstFaceUp(7), IsLatheToolFlipped(7));
  SetOpServiceHooks(saved);
}

}  // namespace
}  // namespace tooltest
