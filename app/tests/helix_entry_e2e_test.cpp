// End to end: the shipped demo part opened in a headless run of the program, its pocket process's
// dialog opened and the helix entry chosen on its main page, which opens the helix entry palette
// (window 63). The radius (item 5) and the slope (item 8) are typed and handed to the palette through the
// program's item dispatch by window number; the record and the pocket's entry defaults (section
// 6) then hold the radius as a fraction of the tool's radius and the pitch recomputed. Redo All
// makes the pocket operation again: its record carries the same entry block and its toolpath
// starts with the helix (descending arcs before the first level's cuts). The part is saved, and a
// second run of the built program redoes and posts it for LinuxCNC, whose interpreter reads the
// NC file and finds the helix's arcs. The expected numbers are the plain formulas: the fraction
// 0.2 / R and the pitch 0.2 / (pi * 0.05).
#include "app_test_support.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/redo_all.h"
#include "app/tests/op_queries.h"
#include "app/tests/part_save_copy.h"
#include "app/tests/program_run.h"
#include "app/toolkit_wiring.h"
#include "app/window_openers.h"
#include "app/window_table.h"
#include "document/defaults/process_sections.h"
#include "document/op_info.h"
#include "document/op_services.h"
#include "document/operations.h"
#include "document/partio/part_document.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/op_access.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "platform/files.h"
#include "platform/tests/support/test_skip.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/dlog/item_handlers.h"
#include "toolkit/items/item_real.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"
#include "ui/framework/process_tab_group.h"
#include "ui/processdlg/entry_palettes.h"
#include "ui/processdlg/pocket_dialog.h"

namespace apptest {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadius = 0.2;
constexpr double kSlope = 0.05;
constexpr OpInfoField<int32_t> kEntryMode{3346};  // 3: helix
const EntryBlockFields& E = kPocketEntryFields;

struct Seen {
  bool opened = false, palette = false, redone = false, saved = false;
  int16_t process = 0;
  double toolRadius = 0;
  trOpInfo record{}, defaults{}, operation{};
  bool defaultsLoaded = false;
  std::vector<CFeature> path;
  double topZ = 0;
  int32_t entryModeBefore = -1;
};
Seen gSeen;
std::string gSavedPart;

// The value typed into the palette's item and handed on as the program hands on a change.
void Type(int16_t item, double value) {
  SetItemReal(kEntryPalette63, item, value);
  NotifyItemChanged(kEntryPalette63, item, false);
}

bool GiveThePocketAHelixEntry() {
  const std::string part = std::string(KV_PROGRAM_DIR) + "/samples/demo-mill.ekvx";
  gSeen.opened = ShellOpenPart(part.c_str()) == 0 && rPart.open;
  if (!gSeen.opened) return true;
  const int16_t op = opquery::FirstMillOpOfKind(2);
  if (op == 0 || !OpenOpForRedo(op)) return true;
  for (int16_t n = 1; n <= kMaxProcesses; ++n)
    if (GetProcessStatus(n) != 0 && GetProcessMachineType(n) == 0 && GetMProcessType(n) == 2) {
      gSeen.process = n;
      break;
    }
  if (gSeen.process == 0) return true;
  const int16_t n = gSeen.process;
  gSeen.toolRadius = GetMTlRad(GetProcessTool(n));
  trOpInfo r{};
  GetProcessOpInfo(&r, n);
  gSeen.topZ = r.get(OpInfoMill::kTopZ);
  gSeen.entryModeBefore = r.get(kEntryMode);

  // The pocket process dialog as the shell opens it; its main page's entry pop-up (53) is given
  // the helix (entry 4) as a script gives it, which opens the helix entry palette.
  SetProcessStatus(n, 2);
  OpenProcessDialog(n, 3, 0);
  if (!DialogObjectOf(kPocketMainPage)) return true;
  const ToolkitHooks saved = GetToolkitHooks();
  ToolkitHooks t = saved;
  t.isScript = [] { return true; };
  t.scriptPopUpChoice = [](int16_t item, int16_t* entry) {
    if (item != 53) return false;
    *entry = 4;
    return true;
  };
  SetToolkitHooks(t);
  EventRecord hit{};
  hit.what = mouseDown;
  RouteItemHit(kPocketMainPage, 53, hit);
  SetToolkitHooks(saved);
  gSeen.palette = GetWindowOfNumber(kEntryPalette63) != nullptr;
  if (!gSeen.palette) return true;
  // The centred helix (radio 16), entered 0.1 above the level, as the user would choose them.
  EventRecord e{};
  e.what = mouseDown;
  RouteItemHit(kEntryPalette63, 16, e);
  Type(2, 0.1);
  Type(5, kRadius);
  Type(8, kSlope);
  GetProcessOpInfo(&gSeen.record, n);
  gSeen.defaults = gSeen.record;
  gSeen.defaultsLoaded = LoadProcessDefaults(gSeen.defaults, 6) == 0;
  CloseWindowByNumber(kEntryPalette63);
  CloseWindowByNumber(kProcessMainWindow);

  SaveProcessGroup();
  gSeen.redone = qv_RedoAllOps() == 0;
  const int16_t redone = opquery::FirstMillOpOfKind(2);
  if (redone > 0) {
    GetOpInfo(&gSeen.operation, redone);
    gSeen.path = opquery::StoredOpPath(redone);
  }
  gSeen.saved = partsave::SaveOpenPartAndClose(gSavedPart);
  return true;
}

bool IsArc(int32_t type) {
  return type == kFeatCircle || type == kFeatArc3D || type == kFeatArcIJK || type == kFeatSpiral || type == kFeatSpiralIJK;
}

class HelixEntryRun : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    CopyBuiltInstallation();
    fs::create_directories(root_ + "out");
    gSavedPart = root_ + "out/helix-entry.ekvx";
    gSeen = Seen{};
  }
};

TEST_F(HelixEntryRun, ThePalettesHelixReachesTheRecordTheToolpathAndThePostedProgram) {
  RegisterAppStep("ShowFirstStartDialog", GiveThePocketAHelixEntry);
  ASSERT_EQ(RunProcess({"-h", "-p", "none"}), kExitOk);
  ASSERT_TRUE(gSeen.opened) << ::testing::PrintToString(AlertTexts());
  ASSERT_GT(gSeen.process, 0) << "the demo has a pocket process";
  ASSERT_TRUE(gSeen.palette) << "the pocket main page's helix entry opens the helix entry palette (entry mode before: " << gSeen.entryModeBefore << ")";
  EXPECT_EQ(gSeen.record.get(kEntryMode), 3) << "the main page stores the helix entry";
  ASSERT_GT(gSeen.toolRadius, 0);
  const double fraction = kRadius / gSeen.toolRadius;
  const double pitch = kRadius / (kPi * kSlope);
  EXPECT_EQ(gSeen.record.get(E.choice), 1);
  EXPECT_NEAR(gSeen.record.get(E.radiusFactor), fraction, 1e-9);
  EXPECT_NEAR(gSeen.record.get(E.slope), kSlope, 1e-12);
  EXPECT_NEAR(gSeen.record.get(E.pitch), pitch, 1e-9);
  EXPECT_NEAR(gSeen.record.get(E.value1), 0.1, 1e-12);
  ASSERT_TRUE(gSeen.defaultsLoaded);
  EXPECT_NEAR(gSeen.defaults.get(E.radiusFactor), fraction, 1e-9);
  EXPECT_NEAR(gSeen.defaults.get(E.pitch), pitch, 1e-9);

  // Redo All: the operation carries the entry block and starts with the helix.
  ASSERT_TRUE(gSeen.redone);
  EXPECT_EQ(gSeen.operation.get(kEntryMode), 3);
  for (OpInfoField<double> f : {E.value1, E.slope, E.radiusFactor, E.pitch})
    EXPECT_DOUBLE_EQ(gSeen.operation.get(f), gSeen.record.get(f)) << f.offset;
  ASSERT_FALSE(gSeen.path.empty());
  size_t firstArc = gSeen.path.size();
  for (size_t i = 0; i < gSeen.path.size(); ++i)
    if (IsPathMotionType(gSeen.path[i].type) && IsArc(gSeen.path[i].type)) {
      firstArc = i;
      break;
    }
  ASSERT_LT(firstArc, gSeen.path.size()) << "no arc in the pocket's toolpath";
  // The helix: arcs one after the other, each going down.
  double descent = 0;
  size_t i = firstArc;
  for (; i < gSeen.path.size() && IsArc(gSeen.path[i].type); ++i) {
    EXPECT_LE(gSeen.path[i].end().z, gSeen.path[i].start().z + 1e-9) << i;
    descent += gSeen.path[i].start().z - gSeen.path[i].end().z;
  }
  EXPECT_GT(descent, 0.0);
  const double levelZ = gSeen.path[i - 1].end().z;
  // No cut at the first level's height before the helix reached it.
  for (size_t j = 0; j < firstArc; ++j) {
    const CFeature& f = gSeen.path[j];
    if (!IsPathMotionType(f.type) || f.type == kFeatRapid) continue;
    const bool flat = std::fabs(f.start().z - f.end().z) < 1e-9;
    EXPECT_FALSE(flat && f.start().z <= levelZ + 1e-9) << "a cut at the level before the helix, element " << j;
  }

  // A second run posts the saved part; LinuxCNC's interpreter reads it and sees the arcs.
  ASSERT_TRUE(gSeen.saved);
  const std::string nc = root_ + "out/helix-entry.ngc";
  const programrun::ProgramRun run =
      programrun::RedoAndPostSavedPart(KV_PROGRAM_BINARY, gSavedPart, nc, root_ + "out/post.txt", "kv-helixpost");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_TRUE(fs::exists(nc)) << run.output;
  std::string canon;
  const int status =
      programrun::InterpretNc(KV_SCRIPTS_DIR, std::string(KV_PROGRAM_DIR) + "/samples/demo-mill.tbl", nc, &canon);
  if (status == 77) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
  ASSERT_EQ(status, 0) << canon;
  EXPECT_NE(canon.find("ARC_FEED"), std::string::npos) << canon;
}

}  // namespace
}  // namespace apptest
