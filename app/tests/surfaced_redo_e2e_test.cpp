// End to end: a part with a solid and a surfacing process of the slab method, made in a run of
// the whole program (an OpenCASCADE block with a rounded edge and a dome, all its faces the drive
// faces, a ball of diameter 10 mm from the part's own tool table, the new part's mill), is saved
// three times: with the operation the slab run made from the process itself (the reference),
// with a stale operation made from another stepover (the process record unchanged), and with the
// process's depth range upside down. Scripts of the built program then post the reference, and
// redo all operations of the stale part and post it, with the shipped LinuxCNC post; LinuxCNC's
// interpreter reads the program and its motion lines, feeds among them, are the reference's.
// The upside-down part redone makes nothing: its operation is posted as it was saved.
#include "app_test_support.h"

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "app/pending_calls.h"
#include "app/tests/program_run.h"
#include "document/op_info.h"
#include "document/operations.h"
#include "document/partio/part_document.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "document/op_services.h"
#include "document/opcreate/creation_state.h"
#include "services/run_mode.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "machine/workpieces/wp_table.h"
#include "platform/files.h"
#include "platform/tests/support/test_skip.h"
#include "platform/toolbox_util.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"
#include "solids/tests/table/part_solid.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/classes/tool_types.h"
#include "tools/part/tool_table.h"
#include "toolpaths/solidsupport/surface_kind0.h"
#include "toolpaths/tests/solidsupport/surfaced_part.h"

namespace apptest {
namespace {

using namespace surfacedpart;

// The stock's top at 3 keeps the runs short.
constexpr double kTopZ = 3;

// The process record of the slab run, its lengths in part units of u per mm.
trOpInfo SurfaceInfo(double u) { return surfacedpart::SurfaceInfo(kTopZ, u); }

// What the first run made; the codes stay -1 until the run got that far.
struct Made {
  bool reached = false, inches = false;
  std::string folder;
  int32_t faces = 0;
  int16_t referenceCode = -1, staleCode = -1;
  int16_t referenceOp = 0, staleOp = 0;
  bool saved[3] = {false, false, false};
} gMade;
// The operations of the upside-down part as saved by the first run and after its redo.
int32_t gOpsReadBack[2] = {-1, -1};

bool SaveAs(const char* file) {
  Str255 name{};
  c2pstrcpy(name, file);
  return SavePartAs(name, zmk_storeWD(gMade.folder.c_str()));
}

// The solid (modeller units, metres) in the part's solid table, every face of it selected.
int32_t MakeSolid() {
  const CBiId part = SurfacedPartBody();
  if (uint64_t(part) == 0) return 0;
  const int32_t s = solidtest::AddPartSolid(uint64_t(part), int16_t(GetCurOpCS()), "part");
  if (s <= 0) return 0;
  for (CBiFace f = CBiBody(GetSolidBiId(s)).first_topology().first_face(); f.is(); f = f.next(), ++gMade.faces)
    GetSolidSelectList().AddWithValue(s, f.entity(), kSolidListFace, 0, false);
  return s;
}

bool MakeTheParts() {
  gMade.reached = true;
  Str255 name{};
  c2pstrcpy(name, "surfaced.ekvx");
  if (!CreateNewPart(name, zmk_storeWD(gMade.folder.c_str()), false)) return true;
  gMade.inches = PartUnitsInches();
  const double u = gMade.inches ? 1 / 25.4 : 1;

  // Tool 1 of the part: the ball.
  if (QVTools::CreateMarskTool(1, QVTools::ToolType(2), "", nullptr) != 0) return true;
  QVTools::GetTool(1)->SetTG(1);
  QVTools::GetTool(1)->SetTGPos(1);
  SetToolStatus(1, 2);
  SetMTlRad(1, kBall * u);
  if (MakeSolid() <= 0) return true;
  CBox3d stock;
  stock.min = {-kHalfX * u, -kHalfY * u, -kDepth * u};
  stock.max = {kHalfX * u, kHalfY * u, kTopZ * u};
  if (!SetWPStockBox(GetCurOpCSWP(), 0, stock)) return true;

  // The process in the part's first group, the faces its selection. The list starts afresh as
  // a new group's does (a group an earlier run of this process left open would keep it empty).
  ClearProcessList();
  const trOpInfo info = SurfaceInfo(u);
  NewProcessSlot(1);
  SetProcessStatus(1, 2);
  SetProcessTool(1, 1);
  SetProcessOpInfo(1, info);

  // The reference: the slab run's own operation of the process, numbered as the first of a
  // creation run would be, so that a later run of the process makes it again in its place.
  // As a script runs it: the progress strip's pause at each full strip is for a user watching.
  SetScriptRunning(true);
  ForgetLastMatchRecord();
  gMade.referenceCode = RunSurfaceKind0(info, 1, gMade.referenceOp);
  if (gMade.referenceCode != 0) return true;
  SaveProcessGroup();
  gMade.saved[0] = SaveAs("reference.ekvx");

  // A stale operation of the same process: made from a wider stepover, which the process no
  // longer has. Only a run that makes the operation again from the process gives the reference.
  KillOp(gMade.referenceOp);
  trOpInfo wider = info;
  wider.set(kStepoverField, 3 * kStepover * u);
  ForgetLastMatchRecord();
  gMade.staleCode = RunSurfaceKind0(wider, 1, gMade.staleOp);
  SetScriptRunning(false);
  SetProcessOpInfo(1, info);
  SaveProcessGroup();
  gMade.saved[1] = SaveAs("stale.ekvx");

  // The depth range upside down: the floor above the top.
  trOpInfo upside = info;
  upside.set(kFloorZ, (kTopZ + 1) * u);
  SetProcessOpInfo(1, upside);
  SaveProcessGroup();
  gMade.saved[2] = SaveAs("upside.ekvx");
  ClosePart(true, false);
  return true;
}

bool CountOpsOfSavedParts() {
  const char* files[2] = {"upside.ekvx", "upside-redone.ekvx"};
  for (int i = 0; i < 2; ++i) {
    if (ShellOpenPart((gMade.folder + files[i]).c_str()) != 0 || !rPart.open) continue;
    gOpsReadBack[i] = 0;
    for (int16_t op = 1; op <= kMaxOps; ++op)
      if (GetOpStatus(op) != 0) ++gOpsReadBack[i];
    ClosePart(true, false);
  }
  return true;
}

// The motion lines of an NC program: its lines with a G0 to G3 word or an axis word, without
// their sequence numbers and comments.
std::vector<std::string> MotionLines(const std::string& path) {
  std::vector<std::string> out;
  const std::regex number(R"(^N[0-9]+\s*)"), comment(R"(\([^)]*\))");
  const std::regex motion(R"((^|\s)(G0*[0-3](?![0-9.])|[XYZIJK][-+]?[0-9.]))");
  for (std::string line : programrun::Lines(programrun::ReadText(path))) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = std::regex_replace(std::regex_replace(line, comment, ""), number, "");
    if (std::regex_search(line, motion)) out.push_back(line);
  }
  return out;
}

int Interpret(const std::string& nc, const std::string& tools, std::string* out) {
  return programrun::InterpretNc(KV_SCRIPTS_DIR, tools, nc, out);
}

class SurfacedRedoRun : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    CopyBuiltInstallation();
    gMade = Made{};
    gMade.folder = root_ + "out/";
    fs::create_directories(gMade.folder);
    gOpsReadBack[0] = gOpsReadBack[1] = -1;
  }
  void TearDown() override {
    AppTest::TearDown();
    BiFreeLibrary();
    bi::InstallTestKit();
  }

  // The built program on a script, in a private home of its own.
  programrun::ProgramRun RunScript(const std::string& name, const std::string& lines) {
    const std::string script = gMade.folder + name;
    std::ofstream(script) << lines;
    const programrun::PrivateHome home = programrun::MakePrivateHome("kv-surfredo");
    EXPECT_FALSE(home.root.empty());
    programrun::ProgramRun run = programrun::RunProgramInHome(KV_PROGRAM_BINARY, home.root, {"-s", script});
    std::error_code ec;
    fs::remove_all(home.root, ec);
    return run;
  }

  std::string PostLines(const std::string& part, bool redo, const std::string& nc) const {
    return "OPEN_FILE \"" + gMade.folder + part + "\"\n" + (redo ? "@CMD REDO_ALL_OPS 1\n" : "") +
           "POST_FORMAT \"posts/linuxcnc-mill.post\"\n" + "POST_PROGRAM \"" + gMade.folder + nc + "\"\n" +
           "@CMD PROCESS_POST 0 COMMENTS 1\n" + "@CMD NO_SAVE_CLOSE\n";
  }
};

TEST_F(SurfacedRedoRun, RedoAllMakesTheSlabRunsOperationAgainAndARefusedRangeKeepsTheOldOne) {
  RegisterAppStep("ShowFirstStartDialog", MakeTheParts);
  ASSERT_EQ(RunProcess({"-h", "-p", "none"}), kExitOk);
  ASSERT_TRUE(gMade.reached);
  ASSERT_GE(gMade.faces, 8) << "the part's solid is made with its faces selected";
  ASSERT_EQ(gMade.referenceCode, 0) << ::testing::PrintToString(AlertTexts());
  ASSERT_EQ(gMade.staleCode, 0);
  for (bool saved : gMade.saved) ASSERT_TRUE(saved);

  // The reference posted as it was made, the stale part posted as it was and once redone.
  const programrun::ProgramRun posted =
      RunScript("post.txt", PostLines("reference.ekvx", false, "reference.ngc") +
                                PostLines("stale.ekvx", false, "stale.ngc") +
                                PostLines("stale.ekvx", true, "redone.ngc") + "@CMD EXIT\n");
  ASSERT_EQ(posted.exitCode, 0) << posted.output;
  for (const char* nc : {"reference.ngc", "stale.ngc", "redone.ngc"})
    ASSERT_TRUE(fs::exists(gMade.folder + nc)) << nc << "\n" << posted.output;

  const double d = 2 * kBall / (gMade.inches ? 25.4 : 1);
  std::ofstream(gMade.folder + "tools.tbl") << "T1 P1 D" << d << " Z0\n";
  std::string canon;
  const int status = Interpret(gMade.folder + "redone.ngc", gMade.folder + "tools.tbl", &canon);
  if (status == 77) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
  ASSERT_EQ(status, 0) << canon;

  const std::vector<std::string> reference = MotionLines(gMade.folder + "reference.ngc");
  const std::vector<std::string> stale = MotionLines(gMade.folder + "stale.ngc");
  ASSERT_GT(reference.size(), 50u);
  ASSERT_NE(stale, reference) << "the stale operation is not the reference's";
  EXPECT_EQ(MotionLines(gMade.folder + "redone.ngc"), reference);

  // The upside-down range: the check refuses the process before any operation is made, so
  // Redo All makes nothing and the operation stays as it was; in a script no message box is
  // shown, and the part saved afterwards still holds that operation.
  const programrun::ProgramRun upside =
      RunScript("upside.txt", "OPEN_FILE \"" + gMade.folder + "upside.ekvx\"\n@CMD REDO_ALL_OPS 1\nSAVE_AS \"" +
                                  gMade.folder + "upside-redone.ekvx\"\n@CMD NO_SAVE_CLOSE\n" +
                                  PostLines("upside-redone.ekvx", false, "upside.ngc") + "@CMD EXIT\n");
  ASSERT_EQ(upside.exitCode, 0) << upside.output;
  ASSERT_TRUE(fs::exists(gMade.folder + "upside-redone.ekvx")) << upside.output;
  for (const std::string& line : programrun::Lines(upside.output))
    if (line.find("box:") != std::string::npos) EXPECT_NE(line.find("Holder DB"), std::string::npos) << line;
  EXPECT_EQ(MotionLines(gMade.folder + "upside.ngc"), stale);

  ResetRunState();
  BiFreeLibrary();
  SetProgramFolder(program_.c_str());
  OSKSetCurrentDirectory(program_.c_str());
  RegisterAppStep("ShowFirstStartDialog", CountOpsOfSavedParts);
  ASSERT_EQ(RunProcess({"-h", "-p", "none"}), kExitOk);
  EXPECT_EQ(gOpsReadBack[0], 1) << "the upside-down part was saved with its operation";
  EXPECT_EQ(gOpsReadBack[1], 1) << "the refused process leaves its operation";
}

}  // namespace
}  // namespace apptest
