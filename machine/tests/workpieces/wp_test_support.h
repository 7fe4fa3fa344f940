#pragma once
// A machine installed as the current one, with an optional part file open as the document, for
// the work-piece and turret-group table tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "document/op_services.h"
#include "document/partio/defaults_store.h"
#include "geometry/machine_def_seam.h"
#include "geometry/plane_geom.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/workpieces/tg_table.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/steppers/mach_tree.h"
#include "pathdata/togeometry/path_to_geometry.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/part/tool_table.h"

namespace wp_test {

inline CAxisDef Axis(const char* name, const char* parent, int type, int index, TPt3d dir) {
  CAxisDef a(name, type, index, dir);
  a.set_parent(parent);
  return a;
}

inline CWPDef WP(int32_t id, const char* parent, bool spins = false) {
  CWPDef w(id);
  w.set_parent(parent);
  w.set_spins_part(spins);
  return w;
}

inline CTGDef TG(int32_t id, const char* parent, int positions = 1) {
  CTGDef t(id);
  t.set_parent(parent);
  for (int i = 0; i < positions; ++i) t.add_tool_pos(CToolPos{});
  return t;
}

// A tool position turned a quarter about Y (tool Z along the group's +X, tool X down) and set off
// by (0.1, 0, -0.2) metres from the group's origin.
inline CToolPos TurnedToolPos() {
  trMatrix m;
  const double cols[3][3] = {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}};  // tool X, Y, Z in the group
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m.m[r][c] = cols[c][r];
  m.m[0][3] = 0.1;
  m.m[2][3] = -0.2;
  ClassifyMatrix(m);
  CToolPos pos;
  pos.set_matrix(m);
  return pos;
}

// The machine-data change notifications heard by the running test.
inline int gChanges = 0;
inline void CountChange() { ++gChanges; }

class MachineTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gChanges = 0;
    SetMachineDataChangedHook(CountChange);
    SetMachineDefHooks(MachineDefHooks{});
    InstallMachineTableServices();
    ClearCustomSettings();
    ResetWPCarryDefaults();
    SetPartUnits(true);
    refnums.docRefNum = -1;
  }
  void TearDown() override {
    SetMachineDataChangedHook(nullptr);
    zmk_close_all_resfiles();
    refnums.docRefNum = -1;
    ClearCustomSettings();
    SetMachineDefHooks(MachineDefHooks{});
    SetCurrentMachineDef(CMachDef{});
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }

  void Use(const CMachDef& d) { SetCurrentMachineDef(d); }

  // Opens a new part file (named) of the test's folder as the document.
  void OpenPart(const char* name = "part.kvx") {
    if (dir_.empty()) {
      std::string tmpl = (std::filesystem::path(::testing::TempDir()) / "kvwpXXXXXX").string();
      ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
      dir_ = tmpl;
    }
    const std::string file = dir_ + "/" + name;
    if (!std::filesystem::exists(file)) createresfile(file.c_str());
    refnums.docRefNum = openresfile(file.c_str());
    ASSERT_GT(refnums.docRefNum, 0);
  }

  void ClosePart() {
    zmk_close_all_resfiles();
    refnums.docRefNum = -1;
  }

  static void PutDocRes(ResType type, int16_t id, const void* bytes, size_t size) {
    DeleteResFromFile(refnums.docRefNum, type, id, false);
    Handle h = NewHandle(static_cast<Size>(size));
    std::memcpy(*h, bytes, size);
    AddDocResCk(h, type, id, "");
  }

  static std::vector<uint8_t> DocRes(ResType type, int16_t id) {
    Handle h = GetDocRes(type, id, true);
    if (!h || !*h) return {};
    return {reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + GetHandleSize(h)};
  }

  std::string dir_;
};

// The same with the tools of the part: every kind registered, an empty tool table and store,
// and the tool services installed (put back as they were afterwards).
class MachineToolsTest : public MachineTablesTest {
 protected:
  void SetUp() override {
    MachineTablesTest::SetUp();
    QVTools::RegisterToolKinds();
    ResetToolTable();
    QVTools::ClearPartTools();
    savedOps_ = GetOpServiceHooks();
    savedSteps_ = GetStepperServices();
    savedGeo_ = GetPathGeometryHooks();
    InstallToolTableServices();
  }
  void TearDown() override {
    SetOpServiceHooks(savedOps_);
    SetStepperServices(savedSteps_);
    SetPathGeometryHooks(savedGeo_);
    ResetToolTable();
    QVTools::ClearPartTools();
    MachineTablesTest::TearDown();
  }
  // A mill tool at n on a turret group and position, complete.
  static void MakeMillTool(int32_t n, int32_t tg, int32_t pos) {
    ASSERT_EQ(QVTools::CreateMarskTool(n, QVTools::ToolType(1), "", nullptr), 0);
    QVTools::GetTool(n)->SetTG(tg);
    QVTools::GetTool(n)->SetTGPos(pos);
    SetToolStatus(n, 2);
  }

 private:
  OpServiceHooks savedOps_;
  StepperServices savedSteps_;
  PathGeometryHooks savedGeo_;
};

// A lathe: the spindle (work piece 1) and turret group 1.
inline CMachDef SpindleLathe() {
  CMachDef d;
  SetMachText(d.machine_name, "lathe");
  d.add_component(WP(1, "", true));
  d.add_axis(Axis("Z", "", CAxisDef::kLinear, 2, {0, 0, 1}));
  d.add_component(TG(1, "Z"));
  return d;
}

}  // namespace wp_test
