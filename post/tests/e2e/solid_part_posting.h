// What the end-to-end runs over solids share: the shipped mill with the part's own tools in place of
// the contour tests' tool double, the part frame the operations are made in, the drop-cutter module
// of the program folder, and the headless posting with the shipped LinuxCNC post whose program
// LinuxCNC's interpreter then reads. Each step asserts; the fixture checks HasFatalFailure (and
// IsSkipped after PostAndRead) before it goes on.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "document/op_link_queries.h"
#include "document/operations.h"
#include "document/part_io.h"
#include "geometry/coord_systems.h"
#include "geometry/select_list.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/interop/interop_install.h"
#include "machine/interop/interop_services.h"
#include "machine/progitr/replay_services.h"
#include "machine/workpieces/tg_table.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/elements/feature.h"
#include "pathdata/pockets/pocket_engine_hooks.h"
#include "pathdata/regions/path_region_pending.h"
#include "pathdata/steppers/mach_tree.h"
#include "platform/os.h"
#include "post/run/posting_settings.h"
#include "post/tests/e2e/shipped_language.h"
#include "post/tests/run/nc_check_support.h"
#include "post/tests/run/posting_replay_fixture.h"
#include "services/run_mode.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/body_store.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"
#include "solids/tests/table/occt_table_fixture.h"
#include "toolpaths/contour/contour_ops.h"
#include "toolpaths/holes/hole_op_loops.h"
#include "toolpaths/links/interop_calc.h"
#include "toolpaths/pocket/pocket_creation.h"
#include "toolpaths/pocket/pocket_lookups.h"
#include "toolpaths/pocket/region_offset.h"
#include "toolpaths/surfacepasses/toolpath_core.h"
#include "toolpaths/tests/contour/contour_test_support.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/keys/tool_info.h"
#include "tools/part/tool_table.h"
#include "platform/tests/support/test_skip.h"

namespace e2etest {

// Points along a motion element no farther apart than step, both ends included (arcs and helices
// by their own evaluation): what a gouge check samples, so that a move which dips between its
// ends is seen.
inline std::vector<TPt3d> PointsAlongFeature(const CFeature& f, double step) {
  std::vector<TPt3d> out;
  if (!IsPathMotionType(f.type)) return out;
  const int n = std::max(1, int(std::ceil(f.length() / step)));
  for (int k = 0; k <= n; ++k) {
    TPt3d p = f.start();
    f.eval(double(k) / n, &p, nullptr);
    out.push_back(p);
  }
  return out;
}

class SolidPartPosting : public contourtest::ContourPartTest {
 protected:
  // The shipped mill, an empty tool table for the part's own tools, and an identity part frame,
  // current for the geometry and the operations, with no operation creator installed.
  void StartMill() {
    savedSteps_ = GetStepperServices();
    savedInterOp_ = GetInterOpServices();
    SetOpServiceHooks(OpServiceHooks{});
    InstallMachineTableServices();
    CMachDef mill;
    ASSERT_TRUE(mill.read_from_file((std::string(KV_MACHINES_DIR) + "/mill_3axis.mtk").c_str())) << mill.last_error();
    SetCurrentMachineDef(mill);
    QVTools::RegisterToolKinds();
    ResetToolTable();
    QVTools::ClearPartTools();
    InstallToolTableServices();
    InstallToolInfoServices();
    InstallOpLinkQueries();
    SetInterOpServices(InterOpServices{});
    InstallInterOpMachineServices();
    SetOpRepeatServices(OpRepeatServices{});
    trMatrix identity;
    cs_ = NewCSFromMatrix(identity, 1, "Part");
    ASSERT_GT(cs_, 0);
    ASSERT_TRUE(SetCurCS(cs_, false));
    SetCurOpCS(uint16_t(cs_));
    ClearOpCreators();
  }
  // The hole, contour and pocket creators with the region and pocket engines, as the program
  // installs them at start-up; EndCreators takes the creators out and puts the engines' hooks
  // back.
  void StartCreators() {
    InstallHoleOpCreators();
    InstallContourOpCreator();
    InstallPocketOpCreator();
    savedRegionHooks_ = RegionEngineHooks::Get();
    savedPocketHooks_ = PocketEngineHooks::Get();
    InstallRegionEngineHooks();
    InstallPocketEngineHooks();
  }
  void EndCreators() {
    ClearOpCreators();
    PocketEngineHooks::Get() = savedPocketHooks_;
    RegionEngineHooks::Get() = savedRegionHooks_;
  }
  void EndMill() {
    ClearOpCreators();
    SetOpRepeatServices(OpRepeatServices{});
    SetStepperServices(savedSteps_);
    SetInterOpServices(savedInterOp_);
    ResetToolTable();
    QVTools::ClearPartTools();
    SetCurrentMachineDef(CMachDef{});
  }

  // A millimetre part over the OpenCASCADE solid table of module `biModule`, with the drop-cutter
  // module of `programFolder`, posted under the part file name `partFile`; the work piece's stock
  // box is kept for EndSolidMillPart. started_ says the solids and the module came up.
  void StartSolidMillPart(const std::string& partFile, const char* biModule, const char* programFolder) {
    ContourPartTest::SetUp();
    based_ = true;
    StartMill();
    if (HasFatalFailure()) return;
    SetPartUnits(false);
    SetModellerScale(false);
    wp_ = GetCurOpCSWP();
    ASSERT_GT(wp_, 0);
    ASSERT_TRUE(GetWPStockBox(wp_, 0, savedStock_));
    StartPosting(partFile);
    solidtest::StartOcctSolidTable(biModule);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(LoadSolidTable());
    ASSERT_TRUE(SolidTableLoaded());
    GetSolidSelectList().Clear(false);
    GetGeoSelectList().Clear(false);
    LoadDropCutter(programFolder);
    if (HasFatalFailure()) return;
    started_ = true;
  }
  void EndSolidMillPart() {
    if (started_) {
      UnloadDropCutter();
      GetSolidSelectList().Clear(false);
      SetSolidTableHooks(SolidTableHooks{});
      BiDatabaseClose();
      bi::InstallTestKit();
    }
    GetGeoSelectList().Clear(false);
    ResetModellerScale();
    SetWPStockBox(wp_, 0, savedStock_);
    EndPosting();
    EndMill();
    SetPartUnits(true);
    ContourPartTest::TearDown();
  }
  // Tool 1 of the part: a ball mill of radius r in tool group 1.
  static void MakeBallTool(double r) {
    ASSERT_EQ(QVTools::CreateMarskTool(1, QVTools::ToolType(2), "", nullptr), 0);
    QVTools::GetTool(1)->SetTG(1);
    QVTools::GetTool(1)->SetTGPos(1);
    SetToolStatus(1, 2);
    SetMTlRad(1, r);
    ASSERT_EQ(GetMTlType(1), 2);
  }

  // The drop-cutter module of the program folder, loaded and answering the runs.
  static void LoadDropCutter(const char* folder) {
    ASSERT_TRUE(LoadToolpathCoreIn(folder));
    SetToolpathCoreLoaded(true);
    InstallToolpathCoreHooks();
  }
  static void UnloadDropCutter() {
    UnloadToolpathCore();
    SetToolpathCoreLoaded(false);
  }

  // Posting to PART.NC in the test's folder with the shipped post, under the part file name
  // `partFile` and the shipped language.
  void StartPosting(const std::string& partFile) {
    posttest::StartPostingTest();
    posting_ = true;
    InstallLinkCalculators();
    settings_ = std::make_shared<PostingSettings>();
    settings_->PostProcessorFile = PostFileInfo::FromPath(std::string(KV_POSTS_DIR) + "/linuxcnc-mill.post");
    settings_->OutputFiles[1] = PostFileInfo::FromPath(dir_ + "PART.NC");
    std::memcpy(savedPartName_, rPart.fileName, sizeof savedPartName_);
    rPart.fileName[0] = static_cast<unsigned char>(partFile.size());
    std::memcpy(rPart.fileName + 1, partFile.data(), partFile.size());
    language_ = std::make_unique<posttest::ShippedLanguage>();
  }
  void EndPosting() {
    language_.reset();
    if (posting_) {
      std::memcpy(rPart.fileName, savedPartName_, sizeof savedPartName_);
      posttest::EndPostingTest();
      posting_ = false;
    }
    SetMachineLinkBuilder(nullptr);
  }

  // The part's operations posted, with no alert, to a program of more than a start block, and the
  // program read by the interpreter with the tool table at `toolTable` without an error. Skips
  // the test where the interpreter is not to be had.
  void PostAndRead(const std::string& toolTable, std::vector<std::string>& lines, nccheck::Interpreted& run) {
    qvi_SetSilent(0);  // alerts are logged for the test to read
    lines = posttest::PostHeadless(settings_);
    EXPECT_TRUE(OSKMessageBoxLog().empty()) << OSKMessageBoxLog().front().text;
    ASSERT_GT(lines.size(), 4u);
    run = nccheck::RunRs274(dir_ + "PART.NC", toolTable);
    if (run.status == 77) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
    ASSERT_EQ(run.status, 0) << nccheck::Joined(run.lines) << nccheck::Joined(lines);
  }

  bool based_ = false, started_ = false;
  int32_t wp_ = 0;
  CBox3d savedStock_;
  bool posting_ = false;
  Str255 savedPartName_ = {};
  std::unique_ptr<posttest::ShippedLanguage> language_;
  std::shared_ptr<PostingSettings> settings_;
  StepperServices savedSteps_;
  InterOpServices savedInterOp_;
  RegionEngineHooks savedRegionHooks_;
  PocketEngineHooks savedPocketHooks_;
};

// A module entry that gives OpenCASCADE's distances from points (modeller units) to a shape.
using PointDistances = bool (*)(const bi::Shape*, const double*, int, double*);

// How deep a ball of the radius, with its tip at each of the points (part units, millimetres),
// reaches into the solid (0 when clear): its radius less OpenCASCADE's distance from its centre
// to the solid. The deepest, and where.
template <class P>
double DeepestIntoSolid(PointDistances distances, CBiId body, const std::vector<P>& tips, double ball, P* where) {
  const bi::Body* b = bi::TheStore().body(uint64_t(body));
  EXPECT_TRUE(b && b->shape);
  if (!b || !b->shape) return 1e300;
  std::vector<double> centres, d(tips.size());
  const double m = 0.001;  // modeller units: metres
  for (const P& t : tips) centres.insert(centres.end(), {t.x * m, t.y * m, (t.z + ball) * m});
  EXPECT_TRUE(distances(b->shape.get(), centres.data(), int(tips.size()), d.data()));
  double worst = 0;
  for (size_t i = 0; i < tips.size(); ++i)
    if (const double r = ball - d[i] / m; r > worst) {
      worst = r;
      *where = tips[i];
    }
  return worst;
}

}  // namespace e2etest
