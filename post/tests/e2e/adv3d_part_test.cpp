// An advanced 3-D process from the palette to posted NC code, with our own engine ("SurfMill3.so")
// and our own task manager ("ProcessBook.so"), both opened from the program folder with dlopen:
// a block with a spherical boss made on OpenCASCADE and kept in the solid table as the part, a
// rectangle round the boss selected as containment, a ball end mill. Do It makes the operation
// through the engine's process, the task manager runs its stages, the engine cuts raster passes
// and the toolpath is read back; the part is posted with the shipped LinuxCNC post and read by
// LinuxCNC's interpreter. Oracles: the part's closed form (the ball's centre kept out of the block
// top and the sphere), the rectangle's own corners and the interpreter's reading.
// Without the engine the palette has no entry and Do It makes nothing; without the task manager
// the operation waits with status 1.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "document/custom_fields.h"
#include "document/op_info.h"
#include "document/opcreate/creation_run.h"
#include "document/opcreate/solid_process_ops.h"
#include "document/op_services.h"
#include "document/operations.h"
#include "document/processes.h"
#include "document/processes/task_manager.h"
#include "geometry/select_list.h"
#include "machine/workpieces/tg_table.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/elements/feature.h"
#include "post/tests/e2e/solid_part_posting.h"
#include "post/tests/run/nc_check_support.h"
#include "services/custom_op_registries.h"
#include "services/plugin_registries.h"
#include "services/run_mode.h"
#include "solids/bi/body_interface.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"
#include "tools/part/tool_table.h"
#include "toolpaths/adv3d/adv3d_events.h"
#include "toolpaths/adv3d/adv3d_files.h"
#include "toolpaths/adv3d/adv3d_host.h"
#include "toolpaths/adv3d/adv3d_managers.h"
#include "toolpaths/adv3d/adv3d_module.h"
#include "toolpaths/adv3d/engine/adv3d_engine.h"

using namespace nccheck;
namespace fs = std::filesystem;

namespace {

constexpr double kBoss = 8;   // the sphere's radius, centred on the block's top at the origin
constexpr double kBall = 3;   // the ball end mill's radius
constexpr double kTol = 0.01;  // the engine's height tolerance and the part's tessellation
constexpr double kStepover = 3;
constexpr double kX0 = -12, kY0 = -11, kX1 = 12, kY1 = 11;  // the containment rectangle

// How far the ball whose tip is at p lies from the part (negative: it reaches into it).
double Clearance(const TPt3d& p) {
  const TPt3d c{p.x, p.y, p.z + kBall};
  return std::min(c.z, std::sqrt(Dot(c, c)) - kBoss) - kBall;
}

class Adv3DPartRs274 : public e2etest::SolidPartPosting {
 protected:
  void SetUp() override {
#if !defined(KV_BI_MODULE) || !defined(KV_PROGRAM_FOLDER)
    GTEST_SKIP() << "the OpenCASCADE module or the program folder's modules are not built";
#else
    std::string tmpl = (fs::temp_directory_path() / "kv-adv3d-e2e-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    config_ = tmpl;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    oldConfig_ = old ? old : "";
    hadConfig_ = old != nullptr;
    setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    StartSolidMillPart("boss.kvp", KV_BI_MODULE, KV_PROGRAM_FOLDER);
    if (HasFatalFailure()) return;
    qvi_SetSilent(1);
    CustomOpEventCallbacks::ClearAll();
    ForgetAdv3DEvents();
    ForgetAdv3DRegistration();
    EmptyAdv3DRegistry();
    InstallSolidProcessOpCreator();
#endif
  }
  void TearDown() override {
    UnloadAdv3DModule();
    UnloadProcessBook();
    CustomOpEventCallbacks::ClearAll();
    ForgetAdv3DEvents();
    ForgetAdv3DRegistration();
    EmptyAdv3DRegistry();
    qv_RemoveNamedCallback("cbAdv3DApiGetInfo");
    qv_RemoveNamedCallback("cbAdv3DApiSetInfo");
    if (based_) EndSolidMillPart();
    if (hadConfig_) setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    if (!config_.empty()) fs::remove_all(config_);
  }

  static void LoadEngine() {
    LoadAdv3DModuleIn(KV_PROGRAM_FOLDER);
    ASSERT_TRUE(IsAdv3DModuleLoaded());
  }
  static void LoadTaskManager() {
    LoadProcessBookFrom((std::string(KV_PROGRAM_FOLDER) + kTaskManagerModuleName).c_str());
    ASSERT_TRUE(IsProcessBookLoaded());
  }

  // The block (-20, -20, -10)-(20, 20, 0) mm united with the sphere, a part solid.
  void AddPart() {
    const CBiId block = BiPrimitiveBlock(CBiPoint{-0.02, -0.02, -0.01}, CBiPoint{0.02, 0.02, 0});
    const CBiId sphere = BiPrimitiveSphere(CBiPoint{0, 0, 0}, kBoss / 1000);
    ASSERT_NE(uint64_t(block), 0u);
    ASSERT_NE(uint64_t(sphere), 0u);
    const CBiId body = BiBoolean(block, sphere, kBiUnion);
    ASSERT_NE(uint64_t(body), 0u);
    alignas(8) unsigned char space[sizeof(SolidRec) + 6];
    SolidRec& r = *new (space + 6) SolidRec;
    r.bodyId = uint64_t(body);
    r.cs = int16_t(cs_);
    const int32_t s = AddSolidToList(r, "part");
    ASSERT_GT(s, 0);
    SetSolidType(s, 0);
    const CBiBody b(GetSolidBiId(s));
    for (CBiFace f = b.first_topology().first_face(); f.is(); f = f.next())
      GetSolidSelectList().AddWithValue(s, f.entity(), kSolidListFace, 0, false);
    SetStock(1);
  }
  // The rectangle round the boss, selected as containment, in part units (k per millimetre).
  void SelectContainment(double k = 1) {
    GetGeoSelectList().Clear(false);
    for (const GeoRef& g : Rectangle(kX0 * k, kY0 * k, kX1 * k, kY1 * k))
      GetGeoSelectList().AddEntry(g, kNoSelectParam, 3, false);
  }
  void SetStock(double k) {
    CBox3d stock;
    stock.min = {-20 * k, -20 * k, -10 * k};
    stock.max = {20 * k, 20 * k, 10 * k};
    ASSERT_TRUE(SetWPStockBox(wp_, 0, stock));
  }
  // The cutting moves of the one operation Do It makes, in millimetres.
  std::vector<std::pair<TPt3d, TPt3d>> DoItCuts(double k) {
    std::vector<std::pair<TPt3d, TPt3d>> out;
    CreateOpsForProcessGroup();
    const std::vector<int16_t> ops = ExistingOps();
    EXPECT_EQ(ops.size(), 1u);
    if (ops.size() != 1) return out;
    EXPECT_EQ(GetOpStatus(ops[0]), 2);
    for (const CFeature& f : OpPath(ops[0]))
      if (f.type == kFeatLine) out.push_back({f.start() * (1 / k), f.end() * (1 / k)});
    return out;
  }
  // The farthest any end of a move of `a` lies from the moves of `b`.
  static double Farthest(const std::vector<std::pair<TPt3d, TPt3d>>& a,
                         const std::vector<std::pair<TPt3d, TPt3d>>& b) {
    double worst = 0;
    for (const auto& m : a)
      for (const TPt3d& p : {m.first, m.second}) {
        double nearest = 1e300;
        for (const auto& n : b) {
          const TPt3d d = n.second - n.first;
          const double len2 = Dot(d, d);
          const double t = len2 > 0 ? std::clamp(Dot(p - n.first, d) / len2, 0.0, 1.0) : 0.0;
          nearest = std::min(nearest, (p - (n.first + d * t)).length());
        }
        worst = std::max(worst, nearest);
      }
    return worst;
  }
  // Process 1 made by the engine's palette entry, with the ball and a stepover of its own.
  static void MakeProcess() {
    ClearProcessList();
    NewProcessSlot(1);
    SetProcessStatus(1, 1);
    SetProcessTool(1, 1);
    ASSERT_EQ(GetProcessTool(1), 1);
    ASSERT_EQ(Adv3DPaletteCallback(2, 1, 0), 0);
    ASSERT_EQ(GetProcessStatus(1), 2);
    ASSERT_EQ(GetProcessCustomName(1), kAdv3DEngineProcessName);
    // Feeds and speed, which the part's stored surfacing defaults would give.
    trOpInfo info;
    GetProcessOpInfo(&info, 1);
    info.set(OpInfoCommon::kSpindleSpeed, 3000.0);
    info.set(OpInfoSurface::kFeed, 600.0);
    info.set(OpInfoSurface::kEntryFeed, 200.0);
    SetProcessOpInfo(1, info);
    NamedCallbackProc set = nullptr;
    ASSERT_EQ(qv_GetNamedCallback("cbAdv3DApiSetInfo", &set), 0);
    const double stepover = kStepover;
    ASSERT_EQ(reinterpret_cast<Adv3DApiSetInfoProc>(set)(1, kAdv3DKeyStepover, 0, &stepover, nullptr), 0);
  }
  std::vector<std::string> CacheFiles() const {
    std::vector<std::string> out;
    const std::string folder = Adv3DCacheFolder();
    if (folder.empty() || !fs::exists(folder)) return out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename());
    return out;
  }
  std::string WriteToolTable() const {
    const std::string path = dir_ + "tools.tbl";
    std::ofstream(path) << "T1 P1 D6 Z0\n";
    return path;
  }

  std::string config_, oldConfig_;
  bool hadConfig_ = false;
};

TEST_F(Adv3DPartRs274, DoItComputesThroughOurModulesAndTheProgramPosts) {
  ASSERT_NO_FATAL_FAILURE(LoadEngine());
  ASSERT_NO_FATAL_FAILURE(LoadTaskManager());
  Adv3DRegistration reg{};
  ASSERT_TRUE(Adv3DRegistrationReceived(&reg));
  EXPECT_STREQ(reg.name, kAdv3DEngineProcessName);
  ASSERT_NO_FATAL_FAILURE(MakeBallTool(kBall));
  SetMTlCornerRad(1, kBall);
  ASSERT_NO_FATAL_FAILURE(AddPart());
  SelectContainment();
  ASSERT_NO_FATAL_FAILURE(MakeProcess());

  CreateOpsForProcessGroup();
  const std::vector<int16_t> ops = ExistingOps();
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(GetOpStatus(ops[0]), 2);
  EXPECT_TRUE(CacheFiles().empty());

  // Every cutting point inside the rectangle and clear of the part; the passes zig-zag at the
  // stepover, each line along X at y0 + k * stepover.
  const std::vector<CFeature> path = OpPath(ops[0]);
  std::map<long, std::vector<double>> passes;  // pass -> the X run of each of its cutting moves
  int cuts = 0, overBoss = 0;
  for (const CFeature& f : path) {
    if (f.type != kFeatLine) continue;
    for (const TPt3d& p : {f.start(), f.end()}) {
      SCOPED_TRACE(testing::Message() << p.x << ", " << p.y << ", " << p.z);
      EXPECT_TRUE(p.x >= kX0 - kTol && p.x <= kX1 + kTol && p.y >= kY0 - kTol && p.y <= kY1 + kTol);
      // The engine's tolerance over a mesh within the tessellation's tolerance of the part.
      EXPECT_GE(Clearance(p), -2 * kTol);
      EXPECT_LE(Clearance(p), 2 * kTol);  // riding the part, not the air
    }
    const TPt3d e = f.end();
    const double k = (e.y - kY0) / kStepover;
    EXPECT_NEAR(k, std::round(k), 1e-6) << e.y;
    passes[std::lround(k)].push_back(e.x - f.start().x);
    ++cuts;
    if (e.z > 0.5) ++overBoss;
  }
  EXPECT_GT(cuts, 50);
  EXPECT_GT(overBoss, 20);
  // 22 mm across at a 3 mm stepover: passes at y = -11, -8, ..., 10.
  EXPECT_EQ(passes.size(), 8u);
  for (const auto& [k, runs] : passes)
    for (const double dx : runs) EXPECT_TRUE(k % 2 == 0 ? dx > 0 : dx < 0) << "pass " << k;

  std::vector<std::string> lines;
  Interpreted run;
  ASSERT_NO_FATAL_FAILURE(PostAndRead(WriteToolTable(), lines, run));
  if (IsSkipped()) return;
  const InterpreterMoves read = nccheck::MovesOf(run);
  EXPECT_GT(read.feeds.size(), size_t(cuts) / 2);
  for (const std::vector<double>& f : read.feeds)
    EXPECT_GE(Clearance({f[0], f[1], f[2]}), -2 * kTol - 1e-3) << f[0] << ", " << f[1] << ", " << f[2];
}

// The same part opened in inches: the same solid, the ball, stock and rectangle in inches. The
// toolpath is the millimetre part's, scaled.
TEST_F(Adv3DPartRs274, AnInchPartCutsTheMillimetrePartsToolpathScaled) {
  ASSERT_NO_FATAL_FAILURE(LoadEngine());
  ASSERT_NO_FATAL_FAILURE(LoadTaskManager());
  ASSERT_NO_FATAL_FAILURE(MakeBallTool(kBall));
  SetMTlCornerRad(1, kBall);
  ASSERT_NO_FATAL_FAILURE(AddPart());
  SelectContainment();
  ASSERT_NO_FATAL_FAILURE(MakeProcess());
  const auto metric = DoItCuts(1);
  ASSERT_GT(metric.size(), 50u);

  constexpr double k = 1 / 25.4;
  SetPartUnits(true);
  SetModellerScale(true);
  SetMTlRad(1, kBall * k);
  SetMTlCornerRad(1, kBall * k);
  ASSERT_NO_FATAL_FAILURE(SetStock(k));
  SelectContainment(k);
  ASSERT_NO_FATAL_FAILURE(MakeProcess());
  const auto inch = DoItCuts(k);
  SetPartUnits(false);
  SetModellerScale(false);
  ASSERT_GT(inch.size(), 50u);
  EXPECT_LE(Farthest(inch, metric), 1e-4);
  EXPECT_LE(Farthest(metric, inch), 1e-4);
  EXPECT_NEAR(double(inch.size()), double(metric.size()), 0.02 * double(metric.size()));
}

TEST_F(Adv3DPartRs274, WithoutTheEngineThePaletteHasNoEntryAndDoItMakesNothing) {
  ASSERT_NO_FATAL_FAILURE(LoadTaskManager());
  EXPECT_FALSE(IsAdv3DModuleLoaded());
  EXPECT_FALSE(Adv3DRegistrationReceived(nullptr));
  EXPECT_FALSE(IsCustomOpTypeRegistered(kAdv3DEngineProcessName));
  ASSERT_NO_FATAL_FAILURE(MakeBallTool(kBall));
  ASSERT_NO_FATAL_FAILURE(AddPart());
  SelectContainment();
  // A process of the engine's kind read from a part, say.
  ClearProcessList();
  NewProcessSlot(1);
  SetProcessTool(1, 1);
  SetProcessStatus(1, 2);
  trOpInfo info;
  GetProcessOpInfo(&info, 1);
  info.setMachineType(0);
  info.setKind(4);
  SetProcessOpInfo(1, info);
  SetProcessCustomName(1, kAdv3DEngineProcessName);
  CreateOpsForProcessGroup();
  EXPECT_TRUE(ExistingOps().empty());
}

TEST_F(Adv3DPartRs274, WithoutTheTaskManagerTheOperationWaitsToBeComputed) {
  ASSERT_NO_FATAL_FAILURE(LoadEngine());
  EXPECT_FALSE(IsProcessBookLoaded());
  ASSERT_NO_FATAL_FAILURE(MakeBallTool(kBall));
  SetMTlCornerRad(1, kBall);
  ASSERT_NO_FATAL_FAILURE(AddPart());
  SelectContainment();
  ASSERT_NO_FATAL_FAILURE(MakeProcess());
  CreateOpsForProcessGroup();
  const std::vector<int16_t> ops = ExistingOps();
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(GetOpStatus(ops[0]), 1);
  EXPECT_TRUE(OpPath(ops[0]).empty());
}

}  // namespace
