#pragma once
// The hole wizard tests' world: an inch (or metric) part with an empty tool table and process
// list, a preferences file and a part file of the test's own, and a wizard file whose texts name
// their list and index ("1:4", "0:168"), so that an alert or a checker line says which text it is.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "document/op_services.h"
#include "document/part_io.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "geometry/plane_geom.h"
#include "platform/memory.h"
#include "platform/os.h"
#include "platform/resource_records.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "services/run_mode.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/keys/tool_info.h"
#include "tools/kinds/hole_tools.h"
#include "tools/part/tool_table.h"
#include "tools/tests/tool_test_support.h"
#include "ui/wizards/hole/hole_prefs.h"
#include "ui/wizards/hole/hole_wizard_hooks.h"
#include "ui/wizards/hole/wiz_hole.h"

namespace holetest {

namespace fs = std::filesystem;
using namespace QVTools;

// A tool the test puts in the part: mill kind, diameter and the values the kind uses.
struct ToolSpec {
  int32_t type = 6;
  double diameter = 0.25;
  double length = 3;
  double tipAngle = 118;   // drills, spot drills, countersinks
  double flute = 1;        // centre drills: the pilot length
  double shankDiameter = 0;
  double draftAngle = 0;
  double cornerRad = 0;
  double tpi = 0;          // taps
  int32_t material = 0;
};

class HoleTest : public ::testing::Test {
 protected:
  void SetUp() override { Begin(true); }
  void TearDown() override { End(); }

  void Begin(bool inch) {
    tooltest::BeginToolEnv();
    RegisterToolKinds();
    InstallToolTableServices();
    InstallToolInfoServices();
    tooltest::SetPart(true, inch);
    saved_ = refnums;
    std::string tmpl = (fs::temp_directory_path() / "kv-hole-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl + "/";
    refnums.prefsRefNum = MakeFile("prefs.rsc");
    refnums.docRefNum = MakeFile("part.rsc");
    refnums.wizardRefNum = MakeFile("wizard.qwz");
    for (int16_t list : {0, 1}) {
      std::vector<std::string> texts;
      for (int i = 1; i <= 200; ++i) texts.push_back(std::to_string(list) + ":" + std::to_string(i));
      const std::vector<uint8_t> data = EncodeStrList(texts);
      Handle h = NewHandle(Size(data.size()));
      std::memcpy(*h, data.data(), data.size());
      UseResFile(refnums.wizardRefNum);
      addresource(h, FourCC("STR#"), list, "");
    }
    silent_ = qvi_GetSilent();
    qvi_SetSilent(0);
    OSKClearMessageBoxLog();
    SetCurrentGroupId(0);
    InitProcessList();  // the list and a group of its own
    SetHoleWizardHooks({});
    DeleteHole();
    SetHoleKind(0);
  }

  void End() {
    DeleteHole();
    SetHoleKind(0);
    SetHoleWizardHooks({});
    SetCurrentProcess(0);
    DisposeProcessList();
    SetCurrentGroupId(0);
    qvi_SetSilent(silent_);
    for (int16_t f : open_) CloseResFile(f);
    open_.clear();
    refnums = saved_;
    tooltest::EndToolEnv();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  int16_t MakeFile(const std::string& name) {
    const std::string path = dir_ + name;
    createresfile(path.c_str());
    const int16_t ref = openresfile(path.c_str(), fsRdWrPerm);
    EXPECT_GT(ref, 0) << path;
    open_.push_back(ref);
    return ref;
  }

  static void AddTool(int32_t n, const ToolSpec& s) {
    ASSERT_EQ(CreateMarskTool(n, ToolType(s.type), "", nullptr), 0) << "tool " << n;
    QV_MillTool* m = GetMillTool(n);
    ASSERT_NE(m, nullptr);
    m->SetLen(s.length);
    if (auto* c = dynamic_cast<QV_CenterDrill*>(m)) {
      c->SetPilotRad(s.diameter / 2);
      c->SetPilotLen(s.flute);
      c->SetShoulderRad(s.shankDiameter / 2);
      c->SetDraftAngle(s.draftAngle);
      c->SetTipAngle(s.tipAngle);
    } else {
      m->SetRad(s.diameter / 2);
      if (auto* d = dynamic_cast<QV_Drill*>(m)) d->SetTipAngle(s.tipAngle);
      if (s.type == 0 || s.type == 1 || s.type == 12 || s.type == 13) m->SetFluteLen(s.flute);
      if (s.draftAngle != 0) m->SetDraftAngle(s.draftAngle);
      m->SetCornerRad(s.cornerRad);
      if (s.tpi > 0) m->SetTPI(s.tpi);
    }
    m->SetMaterial(qv_teToolMaterial(s.material));
    ASSERT_EQ(GetToolStatus(n), 2) << "tool " << n;
  }

  // The alert texts shown since the last look, cleared.
  static std::vector<std::string> Alerts() {
    std::vector<std::string> out;
    for (const OSKMessageBoxRecord& r : OSKMessageBoxLog()) out.push_back(r.text);
    OSKClearMessageBoxLog();
    return out;
  }

  static std::vector<int32_t> WantedSteps() {
    std::vector<int32_t> out;
    CWizHole* h = CurrentWizHole();
    for (int32_t s = 0; h && s < kHoleStepCount; ++s)
      if (h->stepWanted[s]) out.push_back(s);
    return out;
  }

  RefNums saved_{};
  std::string dir_;
  std::vector<int16_t> open_;
  int32_t silent_ = 0;
};

}  // namespace holetest
