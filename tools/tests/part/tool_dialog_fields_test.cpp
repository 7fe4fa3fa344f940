// The fields of the tool dialog: reading and writing them per tool kind, the dialog's type
// numbering, the orientation choice and the dependent dimensions of tapered tools.
#include <gtest/gtest.h>

#include <cmath>
#include <dlfcn.h>
#include <string>
#include <vector>

#include "document/op_services.h"
#include "tools/kinds/hole_tools.h"
#include "tools/kinds/lathe_kinds.h"
#include "tools/kinds/milling_cutters.h"
#include "tools/part/tool_dialog_fields.h"
#include "tools/part/tool_dialog_records.h"
#include "tools/tests/part/tool_dlg_test_support.h"

namespace {

using namespace QVTools;
using namespace tooltest;
using namespace tooldlgtest;

// Fields 4108 kind 2 asked the dialog to refresh.
std::vector<int64_t> RefreshedFields() {
  std::vector<int64_t> out;
  const FakeDialog& d = Dlg();
  for (size_t i = 0; i < d.messages.size(); ++i)
    if (d.messages[i].first == 4108 && d.messages[i].second == 2) out.push_back(d.data[i]);
  return out;
}

// One field of one kind: the value written, what reading gives back afterwards, and what the
// tool holds then. A kind the field does not apply to leaves the record and the tool alone.
struct FieldCase {
  int32_t type;
  int32_t code;
  double written;
  double read;  // NAN: the field does not apply, the record keeps its sentinel
  double (*held)(const QV_MarskTool*);
};

double Rad(const QV_MarskTool* t) { return GetMillTool(t)->GetRad(false); }
double Len(const QV_MarskTool* t) { return GetMillTool(t)->GetLen(false); }
double Flute(const QV_MarskTool* t) { return GetMillTool(t)->GetFluteLen(false); }
double Shank(const QV_MarskTool* t) { return GetMillTool(t)->GetShankRad(false); }
double TipAngle(const QV_MarskTool* t) {
  auto* d = dynamic_cast<const QV_Drill*>(t);
  return d ? d->GetTipAngle() : -1;
}
double PilotLen(const QV_MarskTool* t) {
  auto* c = dynamic_cast<const QV_CenterDrill*>(t);
  return c ? c->GetPilotLen(false) : -1;
}
double TaperLen(const QV_MarskTool* t) {
  auto* c = dynamic_cast<const QV_CounterSink*>(t);
  return c ? c->GetTaperLen(false) : -1;
}
double NoseRad(const QV_MarskTool* t) {
  auto* f = dynamic_cast<const QV_FaceMill*>(t);
  return f ? f->GetNoseRad(false) : -1;
}
double Pilot(const QV_MarskTool* t) {
  auto* r = dynamic_cast<const QV_RoundOver*>(t);
  return r ? r->GetPilotRad(false) : -1;
}
double Profile(const QV_MarskTool* t) {
  auto* b = dynamic_cast<const QV_BarrelMill*>(t);
  return b ? b->GetProfileRad(false) : -1;
}
double LatheLen(const QV_MarskTool* t) { return GetLatheTool(t)->GetLen(false); }
double MaxPlunge(const QV_MarskTool* t) { return GetLatheTool(t)->GetMaxPlungeAngle(); }
double HolderLen(const QV_MarskTool* t) { return GetLatheTool(t)->GetRenderedHolderLen(false); }
double SubPos(const QV_MarskTool* t) { return t->GetSubPos(); }
double LatheTip(const QV_MarskTool* t) { return GetLatheTool(t)->GetTipRad(false); }
double LatheSize(const QV_MarskTool* t) { return GetLatheTool(t)->GetSize(false); }
double Thickness(const QV_MarskTool* t) { return GetLatheTool(t)->GetThickness(false); }
double ThreadValue(const QV_MarskTool* t) { return dynamic_cast<const QV_ThreadLT*>(t)->GetTPI(); }
double ThreadSize(const QV_MarskTool* t) { return GetLatheTool(t)->GetSize(false); }
double BaseAngle(const QV_MarskTool* t) { return dynamic_cast<const QV_ThreadLLT*>(t)->GetBaseAngle(); }
double EdgeFirst(const QV_MarskTool* t) {
  double edge[2] = {};
  dynamic_cast<const QV_ThreadLLT*>(t)->GetThreadEdge(edge, false);
  return edge[0];
}
double Unchanged(const QV_MarskTool*) { return NAN; }

TEST_F(ToolDlgTest, FieldsReadAndWriteTheToolPerKind) {
  const FieldCase cases[] = {
      {0, 85, 0.75, 0.75, Rad},          // diameter shown, radius held
      {1, 43, 3.5, 3.5, Len},
      {1, 46, 1.25, 1.25, Flute},
      {1, 52, 1.5, 1.5, Flute},
      {1, 44, 0.5, 0.5, Shank},
      {6, 50, 135, 135, TipAngle},
      {0, 50, 135, 180, Unchanged},      // not of the drill family: 180, nothing written
      {7, 99, 0.2, 0.2, PilotLen},
      {0, 99, 0.2, NAN, Unchanged},
      {11, 100, 0.3, 0.3, TaperLen},
      {6, 100, 0.3, NAN, Unchanged},
      {4, 103, 0.5, 0.5, NoseRad},       // nose diameter, nose radius held
      {1, 103, 0.5, NAN, Unchanged},
      {18, 88, 0.4, 0.4, Pilot},
      {24, 78, 3.0, 3.0, Profile},
      {2, 78, 3.0, NAN, Unchanged},
      {19, 105, 2.0, 2.0, Rad},
      {1, 105, 2.0, NAN, Unchanged},
      {210, 63, 2.5, 2.5, LatheLen},
      {200, 106, 0.75, 0.75, MaxPlunge},
      {200, 107, 3.5, 3.5, HolderLen},
      {200, 85, 2.0, NAN, Unchanged},    // a mill field on a lathe tool
      {0, 63, 2.5, NAN, Unchanged},      // and a lathe field on a mill tool
      {200, 71, 0.125, 0.125, SubPos},
      {212, 92, 18, 18, ThreadValue},    // a TPI-style thread tool
      {212, 93, 0.375, 0.375, ThreadSize},
      {213, 94, 7, 7, BaseAngle},
      {213, 96, 0.02, 0.02, EdgeFirst},
      {200, 92, 18, NAN, Unchanged},
      {212, 94, 7, NAN, Unchanged},      // laydown tools only
      {200, 58, 0.03125, 0.03125, LatheTip},   // insert dimension 0: a diamond's tip radius
      {200, 59, 0.375, 0.375, LatheSize},      // dimension 1: its size
      {210, 57, 0.125, 0.125, Thickness},      // grooving tools: the thickness
      {0, 58, 0.03125, NAN, Unchanged},
      {217, 55, 0.6, 0.6, LatheSize},          // utility inserts: size and length
      {217, 56, 1.5, 1.5, LatheLen},
      {200, 55, 0.6, 0, Unchanged},            // 0 for other lathe tools, nothing written
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " field " << c.code);
    QV_MarskTool* t = Current(3, c.type);
    const double before = c.held == Unchanged ? 0 : c.held(t);
    (void)before;
    double value = c.written;
    EXPECT_EQ(Ask(4100, c.code, &value), 0);
    double read = -12345;
    EXPECT_EQ(Ask(4099, c.code, &read), 0);
    if (std::isnan(c.read)) {
      EXPECT_EQ(read, -12345);
    } else {
      EXPECT_NEAR(read, c.read, 1e-12);
    }
    if (c.held != Unchanged) {
      const double expected = (c.code == 85 || c.code == 44 || c.code == 103 || c.code == 88 || c.code == 105)
                                  ? c.written / 2
                                  : c.written;
      EXPECT_NEAR(c.held(t), expected, 1e-12);
    }
  }
}

// Integer fields: material codes, units, shank type, flutes, offsets.
TEST_F(ToolDlgTest, IntegerFieldsMapTheirCodes) {
  QV_MarskTool* t = Current(3, 1);
  struct Case {
    int32_t code;
    int32_t written;
    int32_t read;
  };
  for (const Case c : {Case{7, 6, 6}, Case{7, 0, 0}, Case{7, 3, 3}, Case{1, 4, 4}, Case{35, 1, 1},
                       Case{35, 0, 0}, Case{12, 2, 2}, Case{12, 1, 1}, Case{12, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << c.code << " " << c.written);
    int32_t v = c.written;
    Ask(4100, c.code, &v);
    int32_t r = -1;
    Ask(4099, c.code, &r);
    EXPECT_EQ(r, c.read);
  }
  // Material 6 is stored as code 8; codes 7 and 8 both read as 6.
  int32_t six = 6;
  Ask(4100, 7, &six);
  EXPECT_EQ(t->GetMaterial(), 8);
  t->SetMaterial(7);
  int32_t r = -1;
  Ask(4099, 7, &r);
  EXPECT_EQ(r, 6);
  // Shank types: dialog 1 is tapered (1 -> 2), dialog 2 stepped.
  int32_t one = 1;
  Ask(4100, 12, &one);
  EXPECT_EQ(GetMillTool(t)->GetShankType(), 2);
  int32_t metric = 1;
  Ask(4100, 35, &metric);
  EXPECT_EQ(t->GetUnits(), kToolMM);
}

// The advanced shanks: a tapered shank's angle and length follow each other; the neck length
// belongs to tapered and stepped shanks, not to a straight one.
TEST_F(ToolDlgTest, ShankFieldsOfAdvancedShanks) {
  OpenDialog();
  QV_MillTool* m = GetMillTool(Current(3, 1));
  int32_t tapered = 2;  // dialog 2 is the tapered shank (type 1)
  Ask(4100, 12, &tapered);
  auto* taper = dynamic_cast<QV_TaperedShank*>(m->GetShank());
  ASSERT_NE(taper, nullptr);
  taper->SetRad(0.5);
  taper->SetNeckRad(0.25);
  Dlg().Clear();
  double angle = 10;
  Ask(4100, 38, &angle);
  EXPECT_EQ(taper->GetTaperAngle(), 10);
  EXPECT_EQ(RefreshedFields(), (std::vector<int64_t>{39}));
  double len = 0;
  Ask(4099, 39, &len);
  EXPECT_NEAR(len, 0.25 / std::tan(10 * M_PI / 180), 1e-12);
  double longer = 2;
  Ask(4100, 39, &longer);
  EXPECT_NEAR(taper->GetTaperAngle(), std::atan(0.25 / 2) * 180 / M_PI, 1e-12);
  double neck = 0.8;
  Ask(4100, 40, &neck);
  double back = 0;
  Ask(4099, 40, &back);
  EXPECT_NEAR(back, 0.8, 1e-12);
  int32_t straight = 0;
  Ask(4100, 12, &straight);
  double untouched = -3;
  Ask(4099, 40, &untouched);
  Ask(4099, 38, &untouched);
  EXPECT_EQ(untouched, -3);
}

// A new length offset, compensation offset or tool id asks for the clearances again; the same
// value does not.
TEST_F(ToolDlgTest, OffsetAndIdChangesAskForTheClearances) {
  static std::vector<int32_t> asks;
  OpServiceHooks hooks = GetOpServiceHooks();
  hooks.triggerClearanceRecalc = [](int32_t full) { asks.push_back(full); };
  SetOpServiceHooks(hooks);
  struct Case {
    int32_t type;
    int32_t code;
  };
  for (const Case c : {Case{1, 2}, Case{1, 3}, Case{1, 6}, Case{200, 3}, Case{200, 31}}) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.code);
    Current(3, c.type)->SetUseID(true);  // the id reads 0 while the tool does not use it
    int32_t now = 0;
    Ask(4099, c.code, &now);
    asks.clear();
    int32_t same = now;
    Ask(4100, c.code, &same);
    EXPECT_TRUE(asks.empty());
    int32_t other = now + 7;
    Ask(4100, c.code, &other);
    EXPECT_EQ(asks, (std::vector<int32_t>{1}));
    int32_t back = 0;
    Ask(4099, c.code, &back);
    EXPECT_EQ(back, now + 7);
  }
  hooks.triggerClearanceRecalc = nullptr;
  SetOpServiceHooks(hooks);
}

TEST_F(ToolDlgTest, APitchWithinTheToleranceChangesNothing) {
  OpenDialog();
  QV_MarskTool* t = Current(3, 10);  // a tap in an inch part: the pitch field is 25.4 / TPI
  auto* tap = dynamic_cast<QV_Tap*>(t);
  ASSERT_NE(tap, nullptr);
  tap->SetTPI(20);
  double pitch = 0;
  Ask(4099, 53, &pitch);
  EXPECT_NEAR(pitch, 1.27, 1e-12);
  Dlg().Clear();
  double close = 1.27004;
  Ask(4100, 53, &close);
  EXPECT_EQ(tap->GetTPI(), 20);
  EXPECT_TRUE(RefreshedFields().empty());
  double other = 1.5;
  Ask(4100, 53, &other);
  EXPECT_NEAR(tap->GetTPI(), 25.4 / 1.5, 1e-12);
  EXPECT_EQ(RefreshedFields(), (std::vector<int64_t>{54}));
  double tpi = 0;
  Ask(4099, 54, &tpi);
  EXPECT_NEAR(tpi, 25.4 / 1.5, 1e-12);
}

TEST_F(ToolDlgTest, DialogTypesMapToToolTypes) {
  struct Case {
    int32_t dialog;
    int32_t tool;
  };
  for (const Case c : {Case{0, 0}, Case{3, 23}, Case{12, 21}, Case{13, 6}, Case{22, 11}, Case{25, 20}}) {
    EXPECT_EQ(DialogTypeToMillType(c.dialog), c.tool);
    EXPECT_EQ(MillTypeToDialogType(c.tool), c.dialog);
  }
  EXPECT_EQ(MillTypeToDialogType(26), 0);
  EXPECT_EQ(DialogTypeToMillType(26), -1);
  for (const Case c : {Case{1000, 200}, Case{1001, 218}, Case{1002, 201}, Case{1018, 217}}) {
    EXPECT_EQ(DialogTypeToLatheType(c.dialog), c.tool);
    EXPECT_EQ(LatheTypeToDialogType(c.tool), c.dialog);
  }
  EXPECT_EQ(DialogTypeToLatheType(1019), -1);
}

TEST_F(ToolDlgTest, WritingTheClassAndTypeMakesANewToolOnlyWhenItDiffers) {
  QV_MarskTool* t = Current(3, 1);
  ToolDlgClassType same{0, 1};
  EXPECT_EQ(Ask(4098, 9, &same), -1);
  EXPECT_EQ(GetTool(3), t);
  ToolDlgClassType drill{0, 13};
  EXPECT_EQ(Ask(4098, 9, &drill), 0);
  EXPECT_NE(GetTool(3), nullptr);
  EXPECT_EQ(GetTool(3)->GetType(), 6);
  ToolDlgClassType read;
  Ask(4097, 9, &read);
  EXPECT_EQ(read.toolClass, 0);
  EXPECT_EQ(read.dialogType, 13);
  ToolDlgClassType lathe{1, 1002};
  EXPECT_EQ(Ask(4098, 9, &lathe), 0);
  ASSERT_NE(GetLatheTool(3), nullptr);
  EXPECT_EQ(GetTool(3)->GetType(), 201);
  EXPECT_TRUE(GetLatheTool(3)->GetCutXPlus());
  // A form tool starts at orientation 6.
  ToolDlgClassType form{1, 1016};
  EXPECT_EQ(Ask(4098, 9, &form), 0);
  EXPECT_EQ(GetLatheTool(3)->GetOrientation(), 6);
  EXPECT_EQ(GetToolDlgBridge().holderChoice, GetHolderChoice());
  ToolDlgClassType outside{0, 40};
  EXPECT_EQ(Ask(4098, 9, &outside), -1);
}

TEST_F(ToolDlgTest, LatheOrientationChoiceIndexesItsList) {
  struct Case {
    int32_t type;
    int32_t index;
    int32_t code;
  };
  for (const Case c : {Case{200, 0, 6}, Case{200, 2, 1}, Case{200, 7, 2}, Case{200, 9, 6}, Case{200, -1, 6},
                       Case{217, 1, 0}, Case{217, 9, 5}, Case{217, 3, 2}}) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.index);
    Current(3, c.type);
    GetLatheTool(3)->SetOrientation(3);
    ToolDlgCodeRecord rec{c.index, 0};
    Ask(4098, 4, &rec);
    EXPECT_EQ(GetLatheTool(3)->GetOrientation(), c.code);
    ToolDlgCodeRecord back{-9, 0};
    Ask(4097, 4, &back);
    EXPECT_EQ(back.value, (c.index < 0 || c.index > (c.type == 217 ? 3 : 7)) ? 0 : c.index);
  }
  // A code outside the type's list leaves the record as it was.
  Current(3, 217);
  GetLatheTool(3)->SetOrientation(6);
  ToolDlgCodeRecord rec{-9, 0};
  Ask(4097, 4, &rec);
  EXPECT_EQ(rec.value, -9);
  // Mill tools: the orientation code itself.
  Current(4, 1);
  SetDialogToolNumber(4);
  ToolDlgCodeRecord mill{4, 0};
  Ask(4098, 4, &mill);
  EXPECT_EQ(GetMillTool(4)->GetOrientation(), 4);
}

// Angles relative to the turret group's B zero, its direction reversed or not.
TEST_F(ToolDlgTest, BAnglesRelativeToTheGroupsBZero) {
  InstallTestMachine();
  Machine().linAxes = 3;
  static bool reversed = false;
  ToolDlgBridgeHooks hooks;
  hooks.turretGroupBZero = [](int32_t) { return 90.0; };
  hooks.turretGroupReversedB = [](int32_t) { return reversed; };
  SetToolDlgBridgeHooks(hooks);
  QV_LatheTool* l = GetLatheTool(Current(3, 200));
  l->SetTG(1);
  struct Case {
    bool reversed;
    double written;
    double held;
  };
  for (const Case c : {Case{false, 100, 10}, Case{true, 100, -10}, Case{true, 75, 15}}) {
    SCOPED_TRACE(testing::Message() << c.reversed << " " << c.written);
    reversed = c.reversed;
    double v = c.written;
    Ask(4100, 97, &v);
    EXPECT_NEAR(l->GetBAngle(), c.held, 1e-12);
    double back = 0;
    Ask(4099, 97, &back);
    EXPECT_NEAR(back, c.written, 1e-12);
    v = c.written;
    Ask(4100, 109, &v);
    EXPECT_NEAR(l->GetSetupAngle(), c.held, 1e-12);
    Ask(4099, 109, &back);
    EXPECT_NEAR(back, c.written, 1e-12);
  }
}

// Fields 68 and 69 show the insert angle less the tip's half-angle term, and set it back.
TEST_F(ToolDlgTest, AnglesFromTheInsertAngle) {
  struct Case {
    int32_t type;
    int32_t code;
    double written;
    double insert;  // the insert angle the tool holds afterwards
  };
  // The 80 degree diamond's tip half-angle is 40, the 55 degree one's 27.5.
  for (const Case c : {Case{200, 69, 10, 50}, Case{200, 68, 20, 30}, Case{201, 69, 10, 37.5},
                       Case{201, 68, 20, 42.5}}) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.code);
    QV_LatheTool* l = GetLatheTool(Current(3, c.type));
    double v = c.written;
    Ask(4100, c.code, &v);
    EXPECT_NEAR(l->GetInsertAngle(), c.insert, 1e-9);
    double back = 0;
    Ask(4099, c.code, &back);
    EXPECT_NEAR(back, c.written, 1e-9);
  }
}

TEST_F(ToolDlgTest, TheInsertAngleIsAFieldOfLatheFormToolsOnly) {
  Current(3, 200);
  double v = -7;
  Ask(4099, 62, &v);
  EXPECT_EQ(v, -7);
  Current(3, 215);
  GetLatheTool(3)->SetInsertAngle(35);
  Ask(4099, 62, &v);
  EXPECT_EQ(v, 35);
}

// A tapered end mill whose diameter is the computed dimension: D / 2 = tan(a) L + d / 2.
TEST_F(ToolDlgTest, TheDiameterOfATaperedEndMillFollowsTheOtherTwo) {
  OpenDialog();
  QV_MillTool* m = GetMillTool(Current(3, 1));
  m->SetOptions(true);
  m->SetDraftAngle(5);
  ToolDlgBridge& b = GetToolDlgBridge();
  b.editOrder[0] = 48;
  b.editOrder[1] = 46;
  b.editOrder[2] = 85;
  b.computedField = 85;
  Dlg().shown = {{47, 5}, {48, 10}, {46, 20}};
  UpdateDependentDims(3, -1);
  ASSERT_TRUE(Dlg().shown.count(85));
  EXPECT_NEAR(Dlg().shown[85], 13.4995, 0.00005);
  EXPECT_NEAR(Dlg().shown[85], 2 * (std::tan(5 * M_PI / 180) * 20 + 5), 1e-12);
  EXPECT_NEAR(m->GetRad(false), Dlg().shown[85] / 2, 1e-12);
}

// A countersink whose diameter is computed keeps it through an edit of its tip angle and gives
// the tip diameter from the taper length: d = 2 (R - tan(t) L), D = 2 (tan(t) L + d / 2) = 2 R.
TEST_F(ToolDlgTest, ACountersinksTipAngleEditKeepsItsDiameter) {
  OpenDialog();
  auto* cs = dynamic_cast<QV_CounterSink*>(Current(3, 11));
  ASSERT_NE(cs, nullptr);
  cs->SetRad(0.5);
  cs->SetTipAngle(30);
  GetToolDlgBridge().computedField = 85;
  Dlg().shown = {{100, 0.2}, {48, 0.1}, {50, 30}, {85, 1.0}};
  EXPECT_EQ(Ask(4111, 50, nullptr), 0);
  const double t = std::tan(30 * M_PI / 180);
  EXPECT_NEAR(Dlg().shown[48], 2 * (0.5 - t * 0.2), 1e-12);
  EXPECT_NEAR(Dlg().shown[85], 1.0, 1e-12);
  EXPECT_NEAR(cs->GetTaperLen(false), 0.2, 1e-12);
  EXPECT_NEAR(cs->GetRad(false), 0.5, 1e-12);
  // The tip angle recomputes without an edit: the edit order stays as it was.
  EXPECT_EQ(GetToolDlgBridge().computedField, 85);
}

// The dialog may refuse the update; tools without options, round-overs and face mills skip it.
TEST_F(ToolDlgTest, DependentDimensionsRunOnlyWhereTheyApply) {
  OpenDialog();
  QV_MillTool* m = GetMillTool(Current(3, 1));
  Dlg().Clear();
  UpdateDependentDims(3, 85);  // options off: the order is kept, nothing is computed
  EXPECT_EQ(GetToolDlgBridge().editOrder[0], 85);
  EXPECT_EQ(Dlg().Count(4100), 0);
  m->SetOptions(true);
  Dlg().onMessage = nullptr;
  UpdateDependentDims(3, 85);
  EXPECT_EQ(GetToolDlgBridge().computedField, 48);
  EXPECT_EQ(Dlg().Count(4100), 1);
  for (int32_t type : {4, 18}) {
    Current(4, type);
    Dlg().Clear();
    UpdateDependentDims(4, 85);
    EXPECT_EQ(Dlg().Count(4100), 0) << type;
  }
}

#ifdef KV_TEST_TOOL_DIALOG_PLUGIN
// The test plug-in, loaded for real and entered in the look-up.
struct PlugIn {
  void* handle = nullptr;
  int64_t (*getinfo)(int32_t, int64_t, void*) = nullptr;
  int32_t (*count)() = nullptr;
  int32_t (*message)(int32_t, int64_t*) = nullptr;
  int64_t (*request)(int32_t, int32_t, void*) = nullptr;
  double (*shown)(int32_t) = nullptr;
  double (*readBack)(int32_t) = nullptr;
  void (*setEdit)(double) = nullptr;
  void (*close)() = nullptr;
  void (*reset)() = nullptr;
};
PlugIn& Loaded() {
  static PlugIn p;
  return p;
}

class ToolDlgPlugInTest : public ToolDlgTest {
 protected:
  void SetUp() override {
    ToolDlgTest::SetUp();
    PlugIn& p = Loaded();
    p.handle = dlopen(KV_TEST_TOOL_DIALOG_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(p.handle, nullptr) << dlerror();
    p.getinfo = reinterpret_cast<decltype(p.getinfo)>(dlsym(p.handle, "getinfo"));
    p.count = reinterpret_cast<decltype(p.count)>(dlsym(p.handle, "tdp_count"));
    p.message = reinterpret_cast<decltype(p.message)>(dlsym(p.handle, "tdp_message"));
    p.request = reinterpret_cast<decltype(p.request)>(dlsym(p.handle, "tdp_request"));
    p.shown = reinterpret_cast<decltype(p.shown)>(dlsym(p.handle, "tdp_shown"));
    p.readBack = reinterpret_cast<decltype(p.readBack)>(dlsym(p.handle, "tdp_read_back"));
    p.setEdit = reinterpret_cast<decltype(p.setEdit)>(dlsym(p.handle, "tdp_set_edit"));
    p.close = reinterpret_cast<decltype(p.close)>(dlsym(p.handle, "tdp_close"));
    p.reset = reinterpret_cast<decltype(p.reset)>(dlsym(p.handle, "tdp_reset"));
    ASSERT_TRUE(p.getinfo && p.count && p.message && p.request && p.shown && p.readBack && p.setEdit &&
                p.close && p.reset);
    p.reset();
    static const PlugInLookup lookup{
        [] { return int32_t(2); },
        [](int32_t i, PlugInEntryInfo* info) {
          info->path = i == 0 ? "/opt/kv/PlugIns/settingsui.so" : KV_TEST_TOOL_DIALOG_PLUGIN;
          return true;
        },
        [](int32_t i, int32_t message, int64_t wparam, void* pointer) -> int64_t {
          return i == 1 ? Loaded().getinfo(message, wparam, pointer) : 0;
        }};
    SetPlugInLookup(&lookup);
  }
  void TearDown() override {
    if (Loaded().reset) Loaded().reset();
    if (Loaded().handle) dlclose(Loaded().handle);
    Loaded() = PlugIn{};
    ToolDlgTest::TearDown();
  }
};

// Opening the tile of an end mill with its options on opens the plug-in's dialog on it; the
// dialog edits the diameter and reads back the tip diameter the edit order now computes.
TEST_F(ToolDlgPlugInTest, TheDialogEditsTheToolOfTheOpenedTile) {
  QV_MillTool* m = GetMillTool(Current(3, 1));
  SetDialogToolNumber(0);
  m->SetOptions(true);
  m->SetRad(0.5);
  m->SetFluteLen(2);
  m->SetDraftAngle(2);
  PlugIn& p = Loaded();
  p.setEdit(1.25);
  Notices().clear();
  OpenToolTile(3);

  EXPECT_EQ(GetToolDlgBridge().PlugInIndex(), 1);
  EXPECT_TRUE(ToolDialogOpen());
  EXPECT_EQ(GetToolDlgBridge().dialogTool, 3);
  // The dialog read the three dimensions of the tool before the edit.
  EXPECT_NEAR(p.readBack(85), 1.0, 1e-12);
  EXPECT_NEAR(p.readBack(46), 2.0, 1e-12);
  // Its radius is half the written diameter; the tip diameter was pushed as twice the tip
  // radius the tool has now, and reading it gives the same.
  EXPECT_NEAR(m->GetRad(false), 0.625, 1e-12);
  const double tip = 2 * m->GetTipRad(false);
  EXPECT_NEAR(tip, 2 * (0.625 - std::tan(2 * M_PI / 180) * 2), 1e-12);
  EXPECT_NEAR(p.shown(48), tip, 1e-12);
  EXPECT_NEAR(p.readBack(48), tip, 1e-12);
  EXPECT_EQ(ToolDlgRequest(4112, 85, nullptr), 1);

  // The messages in order: registration first, then the opening and the tile's refresh.
  std::vector<int32_t> firsts;
  for (int32_t i = 0; i < p.count(); ++i) {
    int64_t arg = 0;
    const int32_t msg = p.message(i, &arg);
    if (msg == 4096 || msg == 4101) firsts.push_back(msg * 10 + int32_t(arg == 1 ? 1 : 0));
    if (msg == 4114) ADD_FAILURE() << "4114 forwarded";
  }
  EXPECT_EQ(firsts, (std::vector<int32_t>{40960, 41011}));

  // Closed from the dialog: no dialog tool, tool event 4.
  Notices().clear();
  p.close();
  EXPECT_EQ(GetToolDlgBridge().dialogTool, -1);
  EXPECT_FALSE(ToolDialogOpen());
  bool event4 = false;
  for (const Notice& n : Notices()) event4 = event4 || (n.event == 4 && n.tool == 3);
  EXPECT_TRUE(event4);
}
#endif

}  // namespace
