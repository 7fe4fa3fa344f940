// A tool's outline checked for cutting, a boring bar's holder profile, a lathe holder's profile at
// its unturned orientation, the tap table and the tool preview's holder switch as the tool
// dialog's module reads them through the internal interface: outlines of the test's own with
// the faults the check is for, the built-in kinds' own outlines, tap table files written by the
// test, and the refusals that hand out nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pathdata/elements/feature.h"
#include "pathdata/store/plugin_path_calls.h"
#include "pathdata/store/stored_path.h"
#include "geometry/machine_def_seam.h"
#include "machine/tests/progitr/replay_test_support.h"
#include "platform/resources.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/internal/qvi.h"
#include "services/res_access.h"
#include "solids/table/modeller_startup.h"
#include "tools/classes/lathe_tool.h"
#include "tools/part/tool_table.h"
#include "tools/frames/tool_cs_cache.h"
#include "tools/shapes/tool_shape_paths.h"
#include "tools/tests/frames/frame_test_support.h"
#include "tools/tests/tool_test_support.h"
#include "ui/wizards/hole/hole_tables.h"

namespace {

using namespace tooltest;

constexpr double kUntouched = 7.25;

CFeature Circle(TPt3d centre, double r) {
  CFeature f;
  f.set_type(kFeatCircle);
  const TPt3d start{centre.x + r, centre.y, 0};
  f.set_start(start);
  f.set_end(start);
  f.u.std_feat.feat_type.acircle.radius = r;
  f.u.std_feat.feat_type.acircle.direction = 1;
  return f;
}
CFeature PointAt(TPt3d p) {
  CFeature f;
  f.set_type(kFeatPoint);
  f.set_start(p);
  f.set_end(p);
  return f;
}

// The built-in tool kinds in a part document, where their outlines are kept.
class ToolShapeChecks : public ToolPartTest {
 protected:
  void SetUp() override {
    ToolPartTest::SetUp();
    RegisterToolKinds();
    InstallToolTableServices();
  }
  static void Ready(int32_t n, int32_t kind) {
    ASSERT_EQ(CreateMarskTool(n, ToolType(kind), "", nullptr), 0);
    SetToolStatus(n, 2);
  }
  // Tool n's outline replaced by the elements.
  static void Outline(int32_t n, const std::vector<CFeature>& elements) {
    if (GetToolCellIndex(n) < 0) AssignToolCellIndex(n);
    const int32_t cell = GetToolCellIndex(n);
    ASSERT_GE(cell, 0);
    CPath p;
    ASSERT_TRUE(p.open_ex(kToolShapePathKind, int16_t(cell), false, 1, 0));
    p.clear();
    for (const CFeature& f : elements) p.append(f);
    ASSERT_TRUE(p.close());
  }
};

TEST_F(ToolShapeChecks, AnOutlineWithAnElementOfNoLengthIsRefusedForCutting) {
  const double tol = 5e-5;  // the inch part's tolerance
  struct Case {
    const char* what;
    std::vector<CFeature> elements;
    int32_t code;
  };
  const Case cases[] = {
      {"two lines", {MakeLineFeature({0, 0, 0}, {2, 0, 0}), MakeLineFeature({2, 0, 0}, {2, 3, 0})}, 0},
      {"a start point and a line", {PointAt({0, 0, 0}), MakeLineFeature({0, 0, 0}, {2, 0, 0})}, 0},
      {"a whole circle, its ends the same point", {Circle({0, 0, 0}, 1)}, 0},
      {"a circle just above the least radius", {Circle({0, 0, 0}, 6e-5)}, 0},
      {"a line just longer than the tolerance", {MakeLineFeature({0, 0, 0}, {0, 1.5 * tol, 0})}, 0},
      {"a line along the tool's depth only",
       {MakeLineFeature({1, 1, 0}, {1, 1, 4}), MakeLineFeature({1, 1, 4}, {3, 1, 4})}, -3},
      {"a line within the tolerance after a good one",
       {MakeLineFeature({0, 0, 0}, {2, 0, 0}), MakeLineFeature({2, 0, 0}, {2 + 0.8 * tol, 0.5 * tol, 0})}, -3},
      {"a circle of the least radius", {MakeLineFeature({0, 0, 0}, {2, 0, 0}), Circle({2, 1, 0}, 5e-5)}, -3},
      {"only a point", {PointAt({1, 1, 0})}, -2},
  };
  Ready(3, 1);
  for (const Case& c : cases) {
    Outline(3, c.elements);
    EXPECT_EQ(qvi_CheckToolProfilePath(3), c.code) << c.what;
  }
  // Numbers without a ready tool.
  Outline(3, cases[0].elements);
  SetToolStatus(4, 1);
  for (int32_t n : {0, -3, 1000, 70000, 4, 9}) EXPECT_EQ(qvi_CheckToolProfilePath(n), -1) << n;
  SetToolStatus(3, 1);
  EXPECT_EQ(qvi_CheckToolProfilePath(3), -1);
}

// The built-in kinds build outlines fit to cut: an end mill, a back bore, a turning insert and a
// boring bar's insert.
TEST_F(ToolShapeChecks, TheBuiltInKindsOutlinesPassTheCheck) {
  struct Case {
    int32_t n, kind;
  };
  for (const Case c : {Case{1, 1}, Case{2, 16}, Case{3, 200}, Case{4, 204}}) {
    Ready(c.n, c.kind);
    QvPathHandle section = nullptr;
    ASSERT_EQ(qv_GetToolSectionPath(c.n, &section), 0) << c.kind;
    int32_t elements = 0;
    qv_GetPathNumFeat(section, &elements);
    EXPECT_GT(elements, 1) << c.kind;
    qv_PathDelete(section);
    EXPECT_EQ(qvi_CheckToolProfilePath(c.n), 0) << c.kind;
  }
}

// A boring bar 10 long and 1 across: its shank as one round step, the neck and the head, read
// through the interface's own record.
TEST_F(ToolShapeChecks, ABoringBarsHolderProfileAndTheToolsThatHaveNone) {
  Ready(5, 204);
  QVTools::QV_LatheTool* bar = QVTools::GetLatheTool(5);
  ASSERT_NE(bar, nullptr);
  bar->SetHolderType(1);
  CPath holder;
  ASSERT_TRUE(holder.open(2, -1));
  for (auto [a, b] : {std::pair<TPt3d, TPt3d>{{0, -0.5, 0}, {0, 0.5, 0}}, {{0, 0.5, 0}, {10, 0.5, 0}},
                      {{10, 0.5, 0}, {10, -0.5, 0}}, {{10, -0.5, 0}, {0, -0.5, 0}}})
    holder.append(MakeLineFeature(a, b));
  ASSERT_EQ(StoreToolHolderPath(5, holder), 0);
  holder.close();
  QviBoringBarProfile* p = qvi_GetBoringBarProfile(5, 0.05);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->count, 3);
  for (int32_t i = 0; i < p->count; ++i) {
    const QviBoringBarEntry& e = p->entries[i];
    EXPECT_EQ(e.made, 1) << i;
    ASSERT_GT(e.pointCount, 0) << i;
    ASSERT_NE(e.points, nullptr) << i;
    // Every piece lies within the bar across (its y), drawn from the insert's side.
    for (int32_t k = 0; k < e.pointCount; ++k) EXPECT_LE(std::fabs(e.points[2 * k + 1]), 0.5 + 1e-6) << i;
  }
  // The shank step reaches back along most of the bar; the head is the bar's outline there.
  EXPECT_LT(p->entries[0].depth, -8);
  EXPECT_EQ(p->entries[2].pointCount, 4);
  qvi_DestroyLatheToolHolderProfile(p);
  qvi_DestroyLatheToolHolderProfile(nullptr);

  // Another holder, a utility lathe tool on a boring bar, a mill tool, numbers without a tool.
  Ready(6, 217);
  QVTools::GetLatheTool(6)->SetHolderType(1);
  Ready(7, 1);
  bar->SetHolderType(2);
  for (int32_t n : {5, 6, 7, 8, 0, -5, 1000})
    EXPECT_EQ(qvi_GetBoringBarProfile(n, 0.05), nullptr) << n;
}

// A custom holder of the test's own on a turning insert whose turret group turns about Z: as
// stored when it is not set up at an angle or not attached to the insert; else turned back by
// the set-up angle (degrees), as the tool turns from its orientation 1 to 0.
TEST_F(ToolShapeChecks, ALatheHoldersProfileAtItsUnturnedOrientation) {
  InstallTestMachine();
  Machine().linAxes = 1;  // the turret group turns its tools' set-up angle
  frametest::InstallFrameMachine();
  TGRotaryAxisRec rotary;
  rotary.axisId = 0;
  rotary.valid = true;
  rotary.direction = {0, 0, 1};
  frametest::Frames().rotary[1] = rotary;
  Ready(2, 200);
  QVTools::QV_LatheTool* l = QVTools::GetLatheTool(2);
  l->SetTG(1);
  l->SetTGPos(1);
  l->SetHolderType(3);
  l->SetCustomHolderType(3);
  CPath stored;
  ASSERT_TRUE(stored.open(2, -1));
  stored.append(MakeLineFeature({1, 0, 0}, {1, 2, 0}));
  stored.append(MakeLineFeature({1, 2, 0}, {3, 2, 0}));
  ASSERT_EQ(StoreToolHolderPath(2, stored), 0);
  stored.close();
  struct Case {
    int32_t attachment;
    double setupAngle;
    bool turns;
  };
  const Case cases[] = {{0, 30, false}, {2, 30, false}, {1, 0, false}, {1, 30, true}, {1, -45, true}};
  for (const Case& c : cases) {
    ClearToolCSCache();
    l->SetCustomHolderAttachment(c.attachment);
    l->SetSetupAngle(c.setupAngle);
    ASSERT_EQ(l->GetSetupAngle(), c.setupAngle);
    double turn[12];
    ASSERT_EQ(qvi_GetLTlRotMatrix(2, 1, 0, 4, 1, turn), 0);
    const TPt3d p{3, 2, 0};
    // The turn alone: the holder's profile is turned, not moved.
    const TPt3d q{turn[0] * p.x + turn[1] * p.y + turn[2] * p.z,
                  turn[4] * p.x + turn[5] * p.y + turn[6] * p.z, turn[8] * p.x + turn[9] * p.y + turn[10] * p.z};
    // By hand: a turn by the set-up angle, whatever its axis in the tool's frame (the trace of a
    // rotation by t is 1 + 2 cos t).
    const double trace = turn[0] + turn[5] + turn[10];
    EXPECT_NEAR(std::acos(std::clamp((trace - 1) / 2, -1.0, 1.0)) * 180 / M_PI, std::fabs(c.setupAngle), 1e-6)
        << c.setupAngle;
    if (c.turns) ASSERT_GT(std::hypot(q.x - p.x, q.y - p.y), 0.1) << "a turn that moves the profile";
    void* out = nullptr;
    ASSERT_EQ(qvi_GetLatheToolHolderPathAtZero(2, &out), 0) << c.attachment << " " << c.setupAngle;
    ASSERT_NE(out, nullptr);
    auto* path = static_cast<CPath*>(out);
    TPt3d s, e;
    ASSERT_EQ(PathLineEnds(*path, 1, &s, &e), 0);
    const TPt3d want = c.turns ? q : p;
    EXPECT_NEAR(e.x, want.x, 1e-9) << c.attachment << " " << c.setupAngle;
    EXPECT_NEAR(e.y, want.y, 1e-9) << c.attachment << " " << c.setupAngle;
    EXPECT_NEAR(e.z, want.z, 1e-9) << c.attachment << " " << c.setupAngle;
    qv_PathDelete(path);
  }
  // A lathe tool without a holder profile, a mill tool, no tool, a null out.
  Ready(3, 200);
  QVTools::GetLatheTool(3)->SetHolderType(3);
  QVTools::GetTool(3)->SetCustomHolderType(3);
  Ready(4, 1);
  void* marker = &marker;
  void* out = marker;
  EXPECT_EQ(qvi_GetLatheToolHolderPathAtZero(3, &out), -3);
  EXPECT_EQ(out, nullptr);
  for (int32_t n : {4, 9, 0, -2}) {
    out = marker;
    EXPECT_EQ(qvi_GetLatheToolHolderPathAtZero(n, &out), -1) << n;
    EXPECT_EQ(out, marker) << n;
  }
  EXPECT_EQ(qvi_GetLatheToolHolderPathAtZero(2, nullptr), -1);
}

// The same four tools placed on the turrets of the shipped mill-turn: the end mill and the back
// bore on live positions of the upper turret, the turning insert and the boring bar on the
// lower one, their outlines placed by the machine's own position matrices.
class MillTurnToolShapes : public replaytest::ReplayTest {};

TEST_F(MillTurnToolShapes, TheToolsOnTheTurretsPassTheCheckAndOnlyTheBarHasABarProfile) {
  UseMachine("millturn_2flow.mtk");
  struct Case {
    int32_t n, kind, tg, pos;
    bool bar;
  };
  const Case cases[] = {{1, 1, 1, 1, false}, {2, 16, 1, 3, false}, {3, 200, 2, 1, false}, {4, 204, 2, 2, true}};
  for (const Case& c : cases) {
    ASSERT_EQ(CreateMarskTool(c.n, QVTools::ToolType(c.kind), "", nullptr), 0);
    QVTools::GetTool(c.n)->SetTG(c.tg);
    QVTools::GetTool(c.n)->SetTGPos(c.pos);
    SetToolStatus(c.n, 2);
    if (!c.bar) continue;
    QVTools::GetLatheTool(c.n)->SetHolderType(1);
    CPath holder;
    ASSERT_TRUE(holder.open(2, -1));
    for (auto [a, b] : {std::pair<TPt3d, TPt3d>{{0, -0.5, 0}, {0, 0.5, 0}}, {{0, 0.5, 0}, {10, 0.5, 0}},
                        {{10, 0.5, 0}, {10, -0.5, 0}}, {{10, -0.5, 0}, {0, -0.5, 0}}})
      holder.append(MakeLineFeature(a, b));
    ASSERT_EQ(StoreToolHolderPath(c.n, holder), 0);
    holder.close();
  }
  for (const Case& c : cases) {
    EXPECT_EQ(qvi_CheckToolProfilePath(c.n), 0) << c.kind;
    QviBoringBarProfile* p = qvi_GetBoringBarProfile(c.n, 0.05);
    EXPECT_EQ(p != nullptr, c.bar) << c.kind;
    if (p) EXPECT_EQ(p->count, 3);
    qvi_DestroyLatheToolHolderProfile(p);
    // Only the lathe tools are asked for a holder profile: neither has a custom one, and without
    // the holder database there is no database holder's either.
    void* out = nullptr;
    const int32_t holder = qvi_GetLatheToolHolderPathAtZero(c.n, &out);
    EXPECT_EQ(holder, c.kind < 200 ? -1 : -3) << c.kind;
    EXPECT_EQ(out, nullptr);
    if (out) qv_PathDelete(static_cast<CPath*>(out));
  }
}

// Tap table files of the test's own: the inch table, the metric one, and one without rows.
class TapTable : public ToolPartTest {
 protected:
  void SetUp() override {
    ToolPartTest::SetUp();
    folder_ = HoleTableFolder();
    ASSERT_FALSE(folder_.empty());
    qvi_ManageTapTable(1, 0, nullptr, nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    qvi_ManageTapTable(1, 0, nullptr, nullptr, nullptr, nullptr, nullptr);
    for (const char* n : {"e_ttbl.qtd", "m_ttbl.qtd"}) std::remove((folder_ + n).c_str());
    ToolPartTest::TearDown();
  }
  void Write(const char* name, const std::string& text) { std::ofstream(folder_ + name, std::ios::binary) << text; }
  struct Row {
    double c1, c3, c4, c0, c2;
  };
  static int32_t Ask(double size, Row* r) {
    return qvi_ManageTapTable(0, size, &r->c1, &r->c3, &r->c4, &r->c0, &r->c2);
  }
  std::string folder_;
};

// Numbers a float keeps exactly, so that a tie is a tie.
const char* const kInchTaps =
    "1\n4\n"
    "#5-40\t0.125\t40\t0.125\t0.25\t0.375\t\n"
    "1/4-20\t0.25\t20\t0.1875\t0.5\t0.625\t\n"
    "1/4-28\t0.25\t28\t0.21875\t0.5\t0.625\t\n"
    "1/2-13\t0.5\t13\t0.40625\t1\t1.125\t\n";
const char* const kMetricTaps =
    "1\n2\n"
    "M6 x 1\t6\t1\t5\t12\t14\t\n"
    "M10 x 1.5\t10\t1.5\t8.5\t20\t22\t\n";

TEST_F(TapTable, TheRowNearestTheSizeInThePartsUnits) {
  Write("e_ttbl.qtd", kInchTaps);
  Write("m_ttbl.qtd", kMetricTaps);
  struct Case {
    bool inch;
    double size;
    Row want;  // column 1 of an inch part's row divided by 25.4 by hand
  };
  const Case cases[] = {
      {true, 0.2, {20 / 25.4, 0.5, 0.625, 0.25, 0.1875}},
      {true, 0.203125, {20 / 25.4, 0.5, 0.625, 0.25, 0.1875}},  // half way: the first of the two
      {true, 0.21, {28 / 25.4, 0.5, 0.625, 0.25, 0.21875}},
      {true, -4, {40 / 25.4, 0.25, 0.375, 0.125, 0.125}},
      {true, 9, {13 / 25.4, 1, 1.125, 0.5, 0.40625}},
      {false, 5.2, {1, 12, 14, 6, 5}},  // switched to millimetres: the metric table, unchanged
      {false, 8, {1.5, 20, 22, 10, 8.5}},
      {true, 0.42, {13 / 25.4, 1, 1.125, 0.5, 0.40625}},  // and back
  };
  for (const Case& c : cases) {
    SetPart(true, c.inch);
    Row got{};
    ASSERT_EQ(Ask(c.size, &got), 0) << c.size;
    EXPECT_DOUBLE_EQ(got.c1, c.want.c1) << c.size;
    EXPECT_EQ(got.c3, c.want.c3) << c.size;
    EXPECT_EQ(got.c4, c.want.c4) << c.size;
    EXPECT_EQ(got.c0, c.want.c0) << c.size;
    EXPECT_EQ(got.c2, c.want.c2) << c.size;
  }
  // Outs may be left out.
  double only2 = kUntouched;
  EXPECT_EQ(qvi_ManageTapTable(0, 0.5, nullptr, nullptr, nullptr, nullptr, &only2), 0);
  EXPECT_EQ(only2, 0.40625);
}

TEST_F(TapTable, TheTableIsReadOnceUntilItIsDroppedOrTheUnitsChange) {
  Write("e_ttbl.qtd", kInchTaps);
  Write("m_ttbl.qtd", kMetricTaps);
  SetPart(true, true);
  Row r{};
  ASSERT_EQ(Ask(0.5, &r), 0);
  EXPECT_EQ(r.c2, 0.40625);
  // A changed file is not seen while the table is kept.
  Write("e_ttbl.qtd", "1\n1\nBIG\t2\t4\t1.75\t3\t3.5\t\n");
  ASSERT_EQ(Ask(0.5, &r), 0);
  EXPECT_EQ(r.c2, 0.40625);
  // Dropped, the file is read again.
  EXPECT_EQ(qvi_ManageTapTable(1, 0, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(Ask(0.5, &r), 0);
  EXPECT_EQ(r.c2, 1.75);
  EXPECT_DOUBLE_EQ(r.c1, 4 / 25.4);
  // The units changing and changing back read it again too.
  Write("e_ttbl.qtd", kInchTaps);
  SetPart(true, false);
  ASSERT_EQ(Ask(6, &r), 0);
  EXPECT_EQ(r.c0, 6);
  SetPart(true, true);
  ASSERT_EQ(Ask(0.5, &r), 0);
  EXPECT_EQ(r.c2, 0.40625);
}

TEST_F(TapTable, RefusalsWriteNothing) {
  Write("e_ttbl.qtd", kInchTaps);
  Write("m_ttbl.qtd", "1\n0\n");
  struct Case {
    const char* what;
    bool inch;
    int32_t command;
    double size;
  };
  const Case cases[] = {
      {"another command", true, 2, 0.25},
      {"a negative command", true, -1, 0.25},
      {"a size that is no number", true, 0, std::nan("")},
      {"an endless size", true, 0, INFINITY},
      {"a table without rows", false, 0, 6},
  };
  for (const Case& c : cases) {
    SetPart(true, c.inch);
    Row r{kUntouched, kUntouched, kUntouched, kUntouched, kUntouched};
    EXPECT_EQ(qvi_ManageTapTable(c.command, c.size, &r.c1, &r.c3, &r.c4, &r.c0, &r.c2), -1) << c.what;
    for (double v : {r.c1, r.c3, r.c4, r.c0, r.c2}) EXPECT_EQ(v, kUntouched) << c.what;
  }
  // The metric table given rows later is read then: a table without rows was not kept.
  Write("m_ttbl.qtd", kMetricTaps);
  Row r{};
  ASSERT_EQ(Ask(6, &r), 0);
  EXPECT_EQ(r.c0, 6);
}

// The tool preview's simplified holder follows byte 14 of the graphics preferences in the user
// defaults file of the test's own, on until it is switched off.
TEST(ToolPreviewHolder, FollowsTheGraphicsPreference) {
  char tmpl[] = "/tmp/kv_preview_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = std::string(tmpl) + "/";
  const std::string path = dir + "user_prefs.rsc";
  createresfile(path.c_str());
  const auto saved = refnums.userDefaultsRefNum;
  const GraphicsPrefs programs = CurrentGraphicsPrefs();
  refnums.userDefaultsRefNum = openresfile(path.c_str(), fsRdWrPerm);
  ASSERT_GT(refnums.userDefaultsRefNum, 0);
  EXPECT_EQ(qvi_DisplayToolPreviewPseudoHolder(), 1);
  GraphicsPrefs g = LoadGraphicsPrefs();
  g.flags[6] = 0;
  StoreGraphicsPrefs(g);
  EXPECT_EQ(qvi_DisplayToolPreviewPseudoHolder(), 0);
  g.flags[5] = 1;  // a neighbour does not count
  StoreGraphicsPrefs(g);
  EXPECT_EQ(qvi_DisplayToolPreviewPseudoHolder(), 0);
  g.flags[6] = 1;
  StoreGraphicsPrefs(g);
  EXPECT_EQ(qvi_DisplayToolPreviewPseudoHolder(), 1);
  CloseResFile(refnums.userDefaultsRefNum);
  refnums.userDefaultsRefNum = saved;
  StoreGraphicsPrefs(programs);
  std::filesystem::remove_all(dir);
}

}  // namespace
