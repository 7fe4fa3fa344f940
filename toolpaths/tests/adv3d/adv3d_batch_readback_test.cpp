// A whole batch: the scripted engine streams two operations' toolpaths and one operation's
// boundaries over command 16, then stage 2 of the task-manager callback reads them back.
#include "geometry/entity_access.h"
#include "geometry/georef.h"
#include "pathdata/elements/geom_arc.h"
#include "toolpaths/adv3d/adv3d_files.h"
#include "toolpaths/adv3d/adv3d_host.h"
#include "toolpaths/adv3d/adv3d_module.h"
#include "toolpaths/tests/adv3d/adv3d_stream_fixture.h"
#include "toolpaths/tests/adv3d/module/adv3d_script.h"

#include <cmath>
#include <cstdlib>

using namespace adv3dtest;
namespace fs = std::filesystem;

namespace {

trMatrix Frame(const TPt3d& z, const TPt3d& x, const TPt3d& origin) {
  trMatrix m;
  MatrixFromAxes(m, z, &x, &origin);
  return m;
}

struct Expected {
  int32_t type;
  TPt3d s, e;
  // Above 0, ExpectPath wants code 37 with this value; at 0 it wants code 16 and leaves the value
  // unchecked.
  double ctl = 0;  // the link feed of a code-37 control
};

// Fixture that plays a script through the engine module and reads the stored toolpaths back. It
// opens the engine itself as well as through the host, because it needs the script entries that
// set the steps.
class BatchReadBack : public StreamTest {
 protected:
  void SetUp() override {
    // The message goes into the language resource file, and the part file is made current again
    // for what follows. The stopped-stream test expects this very text.
    StreamTest::SetUp();
    UseResFile(langRef_);
    addresource(StrList({"No toolpath came back."}), FourCC("STR#"), 157, "");
    UseResFile(partRef_);
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    // The operation's CS is turned by 90 degrees about Z and shifted by 10 in X. The expected
    // paths still equal the streamed numbers, so applying this frame to them by mistake would show
    // up.
    a_ = NewCSFromMatrix(Frame({0, 0, 1}, {0, 1, 0}, {10, 0, 0}), 1, "A");
    EmptyAdv3DRegistry();
    UnloadAdv3DModule();
    // The name is appended directly, so the directory macro has to end in a slash.
    engine_ = dlopen((std::string(KV_ADV3D_ENGINE_DIR) + kAdv3DModuleName).c_str(),
                     RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(engine_, nullptr) << dlerror();
    set_ = reinterpret_cast<Adv3DScriptSetProc>(dlsym(engine_, "Adv3DScript_Set"));
    reinterpret_cast<Adv3DScriptResetProc>(dlsym(engine_, "Adv3DScript_Reset"))();
    ASSERT_EQ(LoadAdv3DModuleIn(KV_ADV3D_ENGINE_DIR), 0);
  }
  void TearDown() override {
    // The host lets go of the module before the fixture closes its own handle.
    UnloadAdv3DModule();
    if (engine_) dlclose(engine_);
    EmptyAdv3DRegistry();
    StreamTest::TearDown();
  }
  // A folder that does not exist counts as an empty cache.
  std::vector<std::string> CacheFiles() {
    std::vector<std::string> out;
    const std::string folder = Adv3DCacheFolder();
    if (folder.empty() || !fs::exists(folder)) return out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename());
    return out;
  }
  // Slots count from 1, and deleted ones are skipped. Lines made earlier in the same CS are
  // counted too, so callers compare two counts.
  int32_t LiveLines(int16_t cs) {
    int32_t n = 0;
    for (int32_t s = 1; s <= GetGeoSlotCount(kGeoLine); ++s) {
      const GeoRef r = MakeGeoRef(s, kGeoLine);
      if (IsGeoNotDeleted(GetCurWG(), r) && GetGeoCS(r) == cs) ++n;
    }
    return n;
  }
  // Stage 1's registration (numbering maps, the two managers per operation), command 16 over
  // a run record through the scripted engine, then stage 2.
  void RunBatch(const std::vector<Adv3DScriptStep>& steps) {
    set_(kAdv3DGenerate, steps.data(), int32_t(steps.size()), 0);
    InitOpNumberMaps({12, 13});
    std::map<int16_t, std::shared_ptr<CAdv3DOutputBoundaryMgr>> output;
    std::map<int16_t, std::shared_ptr<CAdv3DToolpathMgr>> toolpaths;
    for (const int16_t op : {12, 13}) {
      output[op] = std::make_shared<CAdv3DOutputBoundaryMgr>(op);
      toolpaths[op] = std::make_shared<CAdv3DToolpathMgr>(op);
      SetOutputBoundaryMgr(op, output[op]);
      SetToolpathMgr(op, toolpaths[op]);
    }
    {
      CAdv3DMach mach({12, 13}, {}, {{12, 1}, {13, 1}}, output, toolpaths);
      // Drops the test's own references, so that the test does not keep the managers alive. The
      // end of the block then destroys the run objects before stage 2 starts.
      output.clear();
      toolpaths.clear();
      Adv3DRunRecord run;
      run.run = &mach;
      run.ops = {12, 13};
      run.currentOp = 12;
      run.advance = 1;
      run.expectedPieces = {{12, 1}, {13, 1}};
      // Only operation 13 gets a link value; it comes back as the 2.5 of the code-37 control in
      // kOp13.
      run.linkValue = {{13, 2.5}};
      run.linkZ = {{13, 40}};
      EXPECT_EQ(SendAdv3DCommand(kAdv3DGenerate, Adv3DHostCallback, &run), 0);
    }
    TaskManagerEvent record;
    record.first = {12, 13};
    EXPECT_EQ(Adv3DProcessBookCallback(2, &record, 0, 0), 1);
  }
  // Compares the stored elements in order; k scales the millimetre coordinates to the part's
  // units, while the control value is compared unscaled.
  void ExpectPath(int16_t op, const std::vector<Expected>& want, double k) {
    const auto fs = StoredPath(op);
    ASSERT_EQ(fs.size(), want.size()) << "operation " << op;
    for (size_t i = 0; i < want.size(); ++i) {
      SCOPED_TRACE(i);
      // The test macros bind references, which packed fields do not allow, hence the local copies
      // here and below.
      const int32_t type = fs[i].type;  // the record is packed
      EXPECT_EQ(type, want[i].type);
      if (want[i].type == kFeatCTool) {
        const int32_t code = fs[i].u.ctool.code;
        EXPECT_EQ(code, int32_t(want[i].ctl > 0 ? 37 : 16));
        const double value = fs[i].u.ctool.level[0];
        if (want[i].ctl > 0) EXPECT_DOUBLE_EQ(value, want[i].ctl);
        continue;
      }
      const TPt3d s = fs[i].start(), e = fs[i].end();
      EXPECT_NEAR(s.x, want[i].s.x * k, 1e-9);
      EXPECT_NEAR(s.y, want[i].s.y * k, 1e-9);
      EXPECT_NEAR(s.z, want[i].s.z * k, 1e-9);
      EXPECT_NEAR(e.x, want[i].e.x * k, 1e-9);
      EXPECT_NEAR(e.y, want[i].e.y * k, 1e-9);
      EXPECT_NEAR(e.z, want[i].e.z * k, 1e-9);
    }
  }

  int16_t a_ = 0;
  void* engine_ = nullptr;
  Adv3DScriptSetProc set_ = nullptr;
};

// Operation 12: an approach link (dropped by the first flush), a cut, a quarter circle in the
// plane, a three-move link squared by the buffer, a 270-degree arc about +X, a trailing link.
Adv3DToolpathHeader gHeader{};
// The fourth number is 2 for cuts and 0 for links. The first three links only lead to (10, 0, 0),
// where the first kept element starts. Moves 4 to 6 come back squared: up to (30, 10, 5), across
// to (40, 10, 5), down to (40, 10, 0).
Adv3DMove m12[] = {{0, 0, 10, 0, {}},  {10, 0, 10, 0, {}}, {10, 0, 0, 0, {}},
                   {20, 0, 0, 2, {}},  {31, 11, 5, 0, {}}, {39, 12, 5, 0, {}},
                   {40, 10, 0, 0, {}}, {40, 0, 20, 0, {}}};
// Centre (20, 10, 0), radius 10, axis +Z: from (20, 0, 0), where the cut before it ends, a quarter
// turn to (30, 10, 0).
Adv3DArc quarter{20, 10, 0, 10, 0, 0, 1, 20, 0, 0, 30, 10, 0, 2, {}};
// About +X through (40, 10, 10): a turn by t from (40, 10, 0) reaches (40, 10 + 10 sin t,
// 10 - 10 cos t); 270 degrees end at (40, 0, 10).
Adv3DArc turn{40, 10, 10, 10, 1, 0, 0, 40, 10, 0, 40, 0, 10, 2, {}};
// Operation 13, with link value 2.5 and link Z 40: a cut and a trailing rapid link.
Adv3DMove m13[] = {{0, 0, 0, 2, {}}, {5, 5, 0, 2, {}}, {5, 5, 5, 0, {}}};
// Two boundaries of operation 12 (after the wrap the run is at operation 12 again).
Adv3DBoundaryPoint tri[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}};
// Each boundary repeats its first point to close, so these five points give four lines and the
// triangle's four give three.
Adv3DBoundaryPoint sq[] = {{20, 20, 0}, {30, 20, 0}, {30, 30, 0}, {20, 30, 0}, {20, 20, 0}};

// The steps hold pointers to the file-level records above, which therefore stay valid after this
// function returns.
std::vector<Adv3DScriptStep> Script(bool secondEnded) {
  std::vector<Adv3DScriptStep> s;
  auto add = [&s](uint32_t r, void* rec) { s.push_back({r, rec, 1, nullptr}); };
  add(kAdv3DToolpathStart, &gHeader);
  for (int i = 0; i < 4; ++i) add(kAdv3DLine, &m12[i]);
  add(kAdv3DArcXY, &quarter);
  for (int i = 4; i < 7; ++i) add(kAdv3DLine, &m12[i]);
  add(kAdv3DArc3D, &turn);
  add(kAdv3DLine, &m12[7]);
  add(kAdv3DToolpathEnd, nullptr);
  add(kAdv3DToolpathStart, &gHeader);
  for (Adv3DMove& m : m13) add(kAdv3DLine, &m);
  if (!secondEnded) return s;  // the engine stops in the middle of operation 13
  add(kAdv3DToolpathEnd, nullptr);
  add(kAdv3DBoundaryStart, nullptr);
  for (Adv3DBoundaryPoint& p : tri) add(kAdv3DBoundaryLine, &p);
  add(kAdv3DBoundaryEnd, nullptr);
  add(kAdv3DBoundaryStart, nullptr);
  for (Adv3DBoundaryPoint& p : sq) add(kAdv3DBoundaryLine, &p);
  add(kAdv3DBoundaryEnd, nullptr);
  return s;
}

// The last move, to (40, 0, 20), has no element here: the trailing link is dropped.
const std::vector<Expected> kOp12 = {
    {kFeatLine, {10, 0, 0}, {20, 0, 0}},
    {kFeatCircle, {20, 0, 0}, {30, 10, 0}},
    {kFeatRapid, {30, 10, 0}, {30, 10, 5}},
    {kFeatRapid, {30, 10, 5}, {40, 10, 5}},
    {kFeatRapid, {40, 10, 5}, {40, 10, 0}},
    {kFeatArc3D, {40, 10, 0}, {40, 0, 10}},
};
// With a link value the trailing link is kept, as a line between the code-37 control and a code-16
// control.
const std::vector<Expected> kOp13 = {
    {kFeatLine, {0, 0, 0}, {5, 5, 0}},
    {kFeatCTool, {}, {}, 2.5},
    {kFeatLine, {5, 5, 0}, {5, 5, 5}},
    {kFeatCTool, {}, {}, 0},
};

// Runs the same millimetre stream into a millimetre part and an inch part; in the latter the
// radius of 10 is stored as 10 / 25.4, about 0.394.
TEST_F(BatchReadBack, BothOperationsHoldTheirToolpathsAndTheCacheIsEmpty) {
  for (const bool inches : {false, true}) {
    SCOPED_TRACE(inches ? "inch part" : "millimetre part");
    SetPartUnits(inches);
    const double k = inches ? 1 / 25.4 : 1.0;
    PendingOp(12, a_);
    PendingOp(13, a_);
    const int32_t linesBefore = LiveLines(a_);
    clear_();
    RunBatch(Script(true));
    EXPECT_EQ(GetOpStatus(12), 2);
    EXPECT_EQ(GetOpStatus(13), 2);
    ExpectPath(12, kOp12, k);
    ExpectPath(13, kOp13, k);
    // The 270-degree arc passes (40, 10 + 10 sin 135, 10 - 10 cos 135) halfway.
    const auto fs = StoredPath(12);
    // Stops here on a wrong count, since elements 5 and 1 are indexed below.
    ASSERT_EQ(fs.size(), kOp12.size());
    const auto g = fs[5].make_geom();
    ASSERT_TRUE(g);
    // The ends alone cannot tell the 270-degree arc from the 90-degree one the other way round.
    // Halfway, the long arc is at y = z = 17.07 and the short one would be at 2.93.
    const TPt3d mid = g->eval(0.5);
    const double h = 135 * PI / 180;
    EXPECT_NEAR(mid.x, 40 * k, 1e-9);
    EXPECT_NEAR(mid.y, (10 + 10 * std::sin(h)) * k, 1e-9);
    EXPECT_NEAR(mid.z, (10 - 10 * std::cos(h)) * k, 1e-9);
    const FeatCircle c = fs[1].u.std_feat.feat_type.acircle;
    EXPECT_NEAR(c.radius, 10 * k, 1e-12);
    EXPECT_NEAR(c.centre[0], 20 * k, 1e-9);
    EXPECT_NEAR(c.centre[1], 10 * k, 1e-9);
    // The two boundaries: three and four lines, in the operation's CS.
    EXPECT_EQ(LiveLines(a_) - linesBefore, 7);
    EXPECT_TRUE(CacheFiles().empty());
    EXPECT_TRUE(Events().empty());
    // Removes both operations so that the next pass can create 12 and 13 again.
    KillOp(13);
    KillOp(12);
  }
}

// Operation 12 got its end record, so it is stored in full with status 2. Operation 13 did not: it
// stays at status 1 with no path, and stage 2 reports its number first and then the message. The
// cache must be empty after this outcome too.
TEST_F(BatchReadBack, AStreamStoppedBeforeItsEndLeavesTheOperationToBeRegenerated) {
  PendingOp(12, a_);
  PendingOp(13, a_);
  RunBatch(Script(false));
  EXPECT_EQ(GetOpStatus(12), 2);
  ExpectPath(12, kOp12, 1.0);
  EXPECT_EQ(GetOpStatus(13), 1);
  EXPECT_TRUE(StoredPath(13).empty());
  const auto events = Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].event, kTaskErrorReport);
  EXPECT_EQ(events[0].code, 13);
  EXPECT_EQ(events[1].event, kTaskErrorMessage);
  EXPECT_EQ(events[1].text, "No toolpath came back.");
  EXPECT_TRUE(CacheFiles().empty());
}

}  // namespace
