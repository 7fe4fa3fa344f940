// An advanced 3-D process from the palette to posted NC code, with our own engine ("SurfMill3.so")
// and our own task manager ("ProcessBook.so"), both opened from the program folder with dlopen:
// a block with a spherical boss made on OpenCASCADE and kept in the solid table as the part, a
// rectangle round the boss selected as containment, a ball end mill. Do It makes the operation
// through the engine's process, the task manager runs its stages, the engine cuts raster passes
// and the toolpath is read back; the part is posted with the shipped LinuxCNC post and read by
// LinuxCNC's interpreter. Oracles: the part's closed form (the ball's centre kept out of the block
// top and the sphere), the brute-force drop of the ball over the triangles the host exports for
// the engine (read back with a reader of the test's own), the rectangle's own corners and the
// interpreter's reading.
// Without the engine the palette has no entry and Do It makes nothing; without the task manager
// the operation waits with status 1.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "document/custom_fields.h"
#include "document/op_info.h"
#include "document/opcreate/creation_run.h"
#include "toolpaths/solidops/solid_process_ops.h"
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
#include "toolpaths/adv3d/adv3d_host.h"
#include "toolpaths/adv3d/adv3d_protocol.h"
#include "solids/tests/table/part_solid.h"
#include "platform/tests/support/test_skip.h"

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

struct Triangle {
  TPt3d v[3];
  double lox, loy, hix, hiy;  // the plan box
};

// The triangles of a binary STL file appended to `out`; false for a file that is not one.
bool AppendBinaryStl(const std::string& path, std::vector<Triangle>& out) {
  std::ifstream in(path, std::ios::binary);
  char header[80];
  uint32_t count = 0;
  if (!in.read(header, 80) || !in.read(reinterpret_cast<char*>(&count), 4)) return false;
  if (fs::file_size(path) != 84 + 50 * uint64_t(count)) return false;
  for (uint32_t t = 0; t < count; ++t) {
    float rec[12];
    char attr[2];
    if (!in.read(reinterpret_cast<char*>(rec), sizeof rec) || !in.read(attr, 2)) return false;
    Triangle tri;
    for (int k = 0; k < 3; ++k) tri.v[k] = {rec[3 + 3 * k], rec[4 + 3 * k], rec[5 + 3 * k]};
    tri.lox = std::min({tri.v[0].x, tri.v[1].x, tri.v[2].x});
    tri.hix = std::max({tri.v[0].x, tri.v[1].x, tri.v[2].x});
    tri.loy = std::min({tri.v[0].y, tri.v[1].y, tri.v[2].y});
    tri.hiy = std::max({tri.v[0].y, tri.v[1].y, tri.v[2].y});
    out.push_back(tri);
  }
  return true;
}

// The highest centre of a ball of radius r on the vertical line through (x, y) that touches the
// triangle, from its three kinds of contact: the face (the centre r along the upward normal from
// a point inside it), an edge (the centre r from the edge's line, the foot within the edge) and a
// vertex. -inf when the ball passes beside it.
double BallCentreOn(const Triangle& t, double r, double x, double y) {
  double best = -std::numeric_limits<double>::infinity();
  for (const TPt3d& v : t.v) {
    const double d2 = (x - v.x) * (x - v.x) + (y - v.y) * (y - v.y);
    if (d2 <= r * r) best = std::max(best, v.z + std::sqrt(r * r - d2));
  }
  for (int k = 0; k < 3; ++k) {
    const TPt3d& a = t.v[k];
    const TPt3d d = t.v[(k + 1) % 3] - a;
    const double len = d.length();
    if (len <= 0) continue;
    const TPt3d u = d * (1 / len);
    const double flat = 1 - u.z * u.z;  // 0 for an upright edge, whose top vertex is the contact
    if (flat < 1e-12) continue;
    // |w|^2 - (w.u)^2 = r^2 for w = (x, y, c) - a, solved for the upper c.
    const double wx = x - a.x, wy = y - a.y, s = wx * u.x + wy * u.y;
    const double q = wx * wx + wy * wy - s * s - r * r;
    const double disc = s * s * u.z * u.z - flat * q;
    if (disc < 0) continue;
    const double h = (s * u.z + std::sqrt(disc)) / flat;
    const double along = s + h * u.z;  // the foot's distance from a along the edge
    if (along >= 0 && along <= len) best = std::max(best, a.z + h);
  }
  TPt3d n = Cross(t.v[1] - t.v[0], t.v[2] - t.v[0]);
  const double nlen = n.length();
  if (nlen > 0 && std::fabs(n.z) > 1e-12 * nlen) {
    n = n * ((n.z > 0 ? 1 : -1) / nlen);
    // The contact point below the centre, on the plane, and its barycentric place in XY.
    const double px = x - r * n.x, py = y - r * n.y;
    const TPt3d& a = t.v[0];
    const TPt3d e1 = t.v[1] - a, e2 = t.v[2] - a;
    const double det = e1.x * e2.y - e1.y * e2.x;
    if (det != 0) {
      const double b1 = ((px - a.x) * e2.y - (py - a.y) * e2.x) / det;
      const double b2 = (e1.x * (py - a.y) - e1.y * (px - a.x)) / det;
      if (b1 >= 0 && b2 >= 0 && b1 + b2 <= 1) best = std::max(best, a.z + b1 * e1.z + b2 * e2.z + r * n.z);
    }
  }
  return best;
}

// The lowest tip height of the ball at (x, y) that enters none of the triangles: every one
// within the ball's reach in plan tried.
double BruteBallTip(const std::vector<Triangle>& mesh, double r, double x, double y) {
  double centre = -std::numeric_limits<double>::infinity();
  for (const Triangle& t : mesh)
    if (x >= t.lox - r && x <= t.hix + r && y >= t.loy - r && y <= t.hiy + r)
      centre = std::max(centre, BallCentreOn(t, r, x, y));
  return centre - r;
}

class Adv3DPartRs274 : public e2etest::SolidPartPosting {
 protected:
  void SetUp() override {
#if !defined(KV_BI_MODULE) || !defined(KV_PROGRAM_FOLDER)
    KV_SKIP_MISSING("the OpenCASCADE module or the program folder's modules are not built");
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
    const int32_t s = solidtest::AddPartSolid(uint64_t(body), int16_t(cs_), "part");
    ASSERT_GT(s, 0);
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
  // The part as the host exports it for the engine (request 27 at the engine's tolerance, the
  // part file and the second file together, as the engine reads them), in millimetres.
  std::vector<Triangle> ExportedPartMesh() const {
    std::vector<Triangle> mesh;
    constexpr int16_t kKey = 99;  // a number no operation of the test uses
    auto mgr = std::make_shared<CAdv3DInputGeomMgr>();
    mgr->Build();
    SetGeomMgr(kKey, mgr);
    Adv3DStlRecord r{};
    r.key = kKey;
    r.tolerance = kTol;
    r.stockFlag = 1;
    const char* leaves[3] = {"part.stl", "solids.stl", "stock.stl"};
    for (int i = 0; i < 3; ++i)
      std::snprintf(r.path[i], sizeof r.path[i], "%s/%s", config_.c_str(), leaves[i]);
    EXPECT_EQ(Adv3DHostCallback(kAdv3DStlExport, &r, nullptr), 1);
    for (int i = 0; i < 2; ++i) {
      EXPECT_TRUE(AppendBinaryStl(r.path[i], mesh)) << r.path[i];
      fs::remove(r.path[i]);
    }
    fs::remove(r.path[2]);
    SetGeomMgr(kKey, nullptr);
    return mesh;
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
    // The engine's tolerance over a mesh within the tessellation's tolerance of the part, all
    // along the move.
    for (const TPt3d& p : e2etest::PointsAlongFeature(f, kTol))
      EXPECT_GE(Clearance(p), -2 * kTol) << p.x << ", " << p.y << ", " << p.z;
    for (const TPt3d& p : {f.start(), f.end()}) {
      SCOPED_TRACE(testing::Message() << p.x << ", " << p.y << ", " << p.z);
      EXPECT_TRUE(p.x >= kX0 - kTol && p.x <= kX1 + kTol && p.y >= kY0 - kTol && p.y <= kY1 + kTol);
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

  // The ball dropped by brute force on every triangle the host exports for the engine: no
  // cutting point, and no middle of a cutting move, has it more than the tolerance inside the
  // triangles or above them. The ends of the moves are the engine's drops on these very
  // triangles, so they sit on them to rounding. About 600 points, spread over the whole path.
  const std::vector<Triangle> mesh = ExportedPartMesh();
  ASSERT_GT(mesh.size(), 100u);
  struct Probe {
    TPt3d p;
    bool end;
  };
  std::vector<Probe> probes;
  for (const CFeature& f : path)
    if (f.type == kFeatLine) probes.insert(probes.end(), {{f.end(), true}, {(f.start() + f.end()) * 0.5, false}});
  const size_t stride = std::max<size_t>(1, probes.size() / 600);
  double deepest = 0, highest = 0, endGap = 0;
  for (size_t i = 0; i < probes.size(); i += stride) {
    const TPt3d& p = probes[i].p;
    const double tip = BruteBallTip(mesh, kBall, p.x, p.y);
    ASSERT_TRUE(std::isfinite(tip)) << p.x << ", " << p.y;
    deepest = std::max(deepest, tip - p.z);
    highest = std::max(highest, p.z - tip);
    if (probes[i].end) endGap = std::max(endGap, std::fabs(tip - p.z));
  }
  EXPECT_LE(deepest, kTol);
  EXPECT_LE(highest, kTol);
  EXPECT_LE(endGap, 1e-6);
  // 22 mm across at a 3 mm stepover: passes at y = -11, -8, ..., 10.
  EXPECT_EQ(passes.size(), 8u);
  for (const auto& [k, runs] : passes)
    for (const double dx : runs) EXPECT_TRUE(k % 2 == 0 ? dx > 0 : dx < 0) << "pass " << k;

  std::vector<std::string> lines;
  Interpreted run;
  ASSERT_NO_FATAL_FAILURE(PostAndRead(WriteToolTable(), lines, run));
  if (IsSkipped() || HasFatalFailure()) return;
  const InterpreterMoves read = nccheck::MovesOf(run);
  EXPECT_GT(read.feeds.size(), size_t(cuts) / 2);
  // The program as the interpreter reads it, against the part and the exported triangles. Its
  // positions are rounded twice to four places (the post's, then the interpreter's print): up to
  // 1e-4 mm in each axis, which on the offset surface's steepest slope inside the rectangle
  // (about 3.5, where the ball leaves the sphere for the block top) moves the height by under
  // 1e-3 mm.
  constexpr double kRounding = 1e-3;
  const size_t every = std::max<size_t>(1, read.feeds.size() / 300);
  double postedDeepest = 0;
  for (size_t i = 0; i < read.feeds.size(); ++i) {
    const std::vector<double>& f = read.feeds[i];
    if (i % every == 0) postedDeepest = std::max(postedDeepest, BruteBallTip(mesh, kBall, f[0], f[1]) - f[2]);
  }
  // Along its feeds and arcs, not only at their ends.
  for (const TPt3d& p : nccheck::PointsAlongMoves(run, kTol))
    EXPECT_GE(Clearance(p), -2 * kTol - kRounding) << p.x << ", " << p.y << ", " << p.z;
  EXPECT_LE(postedDeepest, kTol + kRounding);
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
