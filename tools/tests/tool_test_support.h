#pragma once
// Small tool kinds of the tests' own (the built-in kinds come later), the tool tests' start
// state (an empty tool table and store, the notices recorded), a part fixture on a part document,
// and a small machine described through the machine-definition hooks when a test asks for one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <memory>
#include <vector>

#include "document/part_io.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/tests/readers_test_support.h"
#include "geometry/machine_def_seam.h"
#include "geometry/plane_geom.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "services/run_mode.h"
#include "tools/classes/lathe_tool.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_services.h"
#include "tools/classes/tool_store.h"
#include "tools/holders/holder_database.h"
#include "tools/holders/tool_holders.h"
#include "tools/part/tool_events.h"
#include "tools/part/tool_list.h"
#include "tools/part/tool_table.h"

namespace tooltest {

using namespace QVTools;

// An end mill with top-corner options and a straight shank; the shank follows the radius only
// while the options are not in force.
template <int32_t kType>
class TestEndMill : public QV_MillTool {
 public:
  TestEndMill() {
    SetShankObject(CreateMillShank(0));
    SetOptionsObject(CreateMillOptions(3));
  }
  qv_teToolTypes GetType() const override { return ToolType(kType); }
  void CreateProfile(CPath&) override {}
  bool SupportOptions() const override { return true; }
  bool SyncShankNFluteRad() const override { return !GetOptions(); }
};
using FlatEndMill = TestEndMill<1>;
using BallEndMill = TestEndMill<2>;

// A drill: no options, a straight shank, a pointed tip.
class TestDrill : public QV_MillTool {
 public:
  TestDrill() { SetShankObject(CreateMillShank(0)); }
  qv_teToolTypes GetType() const override { return ToolType(6); }
  void CreateProfile(CPath&) override {}
  double GetTipRad(bool) const override { return 0; }
};

// A mill form tool: no shank, cuts nothing.
class TestMillForm : public QV_MillTool {
 public:
  qv_teToolTypes GetType() const override { return ToolType(19); }
  void CreateProfile(CPath&) override {}
};

// A diamond insert with a tip half angle the test sets. Holder source 1 (database) by default,
// 2 when built with an insert angle.
template <int32_t kType>
class TestInsert : public QV_Diamond {
 public:
  TestInsert() = default;
  explicit TestInsert(double insertAngle) : QV_Diamond(0.0156, 0.5, 0.1875, 0, insertAngle) {}
  qv_teToolTypes GetType() const override { return ToolType(kType); }
  void CreateProfile(CPath&) override {}
  double GetTipHalfAngle() const override { return tipHalf; }
  double tipHalf = 40;
};
using Diamond80 = TestInsert<200>;
using Diamond55 = TestInsert<201>;
using Trigon = TestInsert<206>;
using ProfileInsert = TestInsert<214>;

// Lathe kinds without an insert record: groove, cut-off, L-type threading, 2-D form.
template <int32_t kType>
class TestLathe : public QV_LatheTool {
 public:
  TestLathe() = default;
  explicit TestLathe(double insertAngle) : QV_LatheTool(insertAngle) {}
  qv_teToolTypes GetType() const override { return ToolType(kType); }
  void CreateProfile(CPath&) override {}
  double GetSize(bool inPartUnits) const override { return ScaleValue(size, inPartUnits); }
  void SetSize(double s) override { size = s; }
  double GetTipHalfAngle() const override { return tipHalf; }
  double size = 0.25;
  double tipHalf = 0;
};
using Groove = TestLathe<210>;
using CutOff = TestLathe<211>;
using ThreadL = TestLathe<213>;
using LatheForm = TestLathe<215>;

template <typename T>
QV_MarskTool* Make(const QV_MarskTool* tmpl) {
  auto* t = new T();
  if (tmpl) t->PreserveData(tmpl);
  return t;
}

inline void RegisterTestKinds() {
  RegisterToolKind(ToolType(1), "", &Make<FlatEndMill>);
  RegisterToolKind(ToolType(2), "", &Make<BallEndMill>);
  RegisterToolKind(ToolType(6), "", &Make<TestDrill>);
  RegisterToolKind(ToolType(19), "", &Make<TestMillForm>);
  RegisterToolKind(ToolType(200), "", &Make<Diamond80>);
  RegisterToolKind(ToolType(201), "", &Make<Diamond55>);
  RegisterToolKind(ToolType(210), "", &Make<Groove>);
  RegisterToolKind(ToolType(215), "", &Make<LatheForm>);
}

// One tool event as the rows saw it.
struct Notice {
  int32_t event;
  int32_t tool;
  bool operator==(const Notice& o) const { return event == o.event && tool == o.tool; }
};
inline std::vector<Notice>& Notices() {
  static std::vector<Notice> list;
  return list;
}
template <int32_t Row>
int32_t RecordNotice(int32_t tool, void*) {
  Notices().push_back({Row, tool});
  return 0;
}
// Records every tool event of every row, in the order they are sent.
template <int32_t... Rows>
void RecordToolEvents(std::integer_sequence<int32_t, Rows...>) {
  (AddToolCallBack(Rows, &RecordNotice<Rows>), ...);
}
inline Notice Event7(int32_t tool) { return {7, tool}; }

// A small machine: turret groups 1 and 2 exist; group 1 has positions 1 to 6, group 2 the one
// position 5. Test values below change what it answers.
struct TestMachine {
  int32_t minPos = 1;
  int32_t maxPos = 6;
  bool singleOrient = false;
  bool lathe = false;
  bool multiTask = false;
  bool zeroOffsets = false;
  bool storedIds = true;
  bool posChangesTools = false;
  int32_t linAxes = 0;
};
inline TestMachine& Machine() {
  static TestMachine m;
  return m;
}
inline void InstallTestMachine() {
  Machine() = TestMachine{};
  MachineDefHooks h;
  h.tgExists = [](int32_t tg) { return tg == 1 || tg == 2; };
  h.tgMinToolPos = [](int32_t tg) { return tg == 1 ? Machine().minPos : 5; };
  h.tgMaxToolPos = [](int32_t tg) { return tg == 1 ? Machine().maxPos : 5; };
  h.tgUsesStoredToolID = [](int32_t) { return Machine().storedIds; };
  h.tgPosChangesTools = [](int32_t, int32_t) { return Machine().posChangesTools; };
  h.tgToolPosSingleOrient = [](int32_t, int32_t) { return Machine().singleOrient; };
  h.tgLinAxisMask = [](int32_t) { return Machine().linAxes; };
  h.isMultiTaskMachine = [] { return Machine().multiTask; };
  h.zeroBaseOffsets = [] { return Machine().zeroOffsets; };
  h.isLathePart = [] { return Machine().lathe; };
  SetMachineDefHooks(h);
}

// Part state without a document: open or closed, inch or millimetre.
inline void SetPart(bool open, bool inches) {
  rPart.open = open ? 1 : 0;
  rPart.info.units = inches ? 1 : 0;
  SetPartUnits(inches);
}

// The state every tool test starts and ends with: silent, the test kinds registered, no
// machine, no holder database, an empty table and store, notices recorded, no part open.
inline void BeginToolEnv() {
  qvi_SetSilent(1);
  RegisterTestKinds();
  // The built-in kinds are registered only by the tests that ask for them.
  MarkToolKindsRegistered();
  SetMachineDefHooks(MachineDefHooks{});
  SetHolderDBHooks(HolderDBHooks{});
  ResetToolTable();
  ClearToolListFlags();
  ClearToolListListeners();
  ClearPartTools();
  Notices().clear();
  ClearToolCallBacks();
  RecordToolEvents(std::make_integer_sequence<int32_t, kToolCallBackRows>{});
  SetToolDialogHost(nullptr);
  SetDialogToolNumber(0);
  CTlHolder::instance().clear_holders();
  CTlHolder::instance().clear_lholders();
  SetPart(false, true);
}
inline void EndToolEnv() {
  ClearPartTools();
  ResetToolTable();
  ClearToolCallBacks();
  SetToolDialogHost(nullptr);
  SetDialogToolNumber(0);
  CTlHolder::instance().clear_holders();
  CTlHolder::instance().clear_lholders();
  SetMachineDefHooks(MachineDefHooks{});
  SetHolderDBHooks(HolderDBHooks{});
  rPart = trPart{};
  SetPartUnits(true);
  qvi_SetSilent(0);
}

// Stores a path of one line as the stored path (kind, index).
inline void StoreLinePath(int16_t kind, int16_t index) {
  CPath p;
  ASSERT_TRUE(p.open_ex(kind, index, false, 1, 0));
  CFeature f;
  f.set_type(kFeatLine);
  f.set_end(TPt3d{1, 0, 0});
  p.append(f);
  ASSERT_TRUE(p.close());
}

// Puts tool n into the table (status 2) and the store under a new slot.
template <typename T>
T* Place(int32_t n) {
  auto tool = std::make_shared<T>();
  T* raw = tool.get();
  const int32_t slot = FindFreeToolSlot();
  SetToolStatus(n, 2);
  AssignToolCellIndex(n);
  PutToolAtSlot(slot, tool);
  return raw;
}

class ToolTest : public ::testing::Test {
 protected:
  void SetUp() override { BeginToolEnv(); }
  void TearDown() override { EndToolEnv(); }
};

// The same with an inch part open on a part document (stored paths work).
class ToolPartTest : public readtest::PathDocFixture {
 protected:
  void SetUp() override {
    PathDocFixture::SetUp();
    BeginToolEnv();
    SetPart(true, true);
  }
  void TearDown() override {
    EndToolEnv();
    PathDocFixture::TearDown();
  }
};

#ifdef KV_HOLDER_DB_MODULE
// A tool part with the real holder-database module open over a folder of the test's own: with a
// text, the folder's "tapdata.sdf" holds it; without one the module reads the database shipped
// beside it. The database is closed and the folder removed at the end.
class HolderDbTest : public ToolPartTest {
 protected:
  void OpenHolderDb(const std::string& tag, const std::string& text = {}) {
    folder_ = ::testing::TempDir() + tag + "_" + std::to_string(::getpid()) + "/";
    std::filesystem::create_directories(folder_);
    if (!text.empty()) std::ofstream(folder_ + "tapdata.sdf") << text;
    OpenHolderDatabaseFrom(GetHolderDatabase(), KV_HOLDER_DB_MODULE, folder_);
  }
  void TearDown() override {
    if (!folder_.empty()) {
      CloseHolderDatabase(GetHolderDatabase());
      std::filesystem::remove_all(folder_);
    }
    ToolPartTest::TearDown();
  }
  std::string folder_;
};
#endif

// The tool start state with every built-in kind and a folder of the test's own for part and
// defaults files; every file is closed and the folder removed at the end.
class ToolFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BeginToolEnv();
    RegisterToolKinds();
    std::string tmpl = (std::filesystem::path(::testing::TempDir()) / "kvtfXXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    zmk_close_all_resfiles();
    refnums.docRefNum = refnums.defaultRefNum = -1;
    EndToolEnv();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Opens the resource file name of the test's folder, made when it is not there yet.
  int16_t Open(const char* name) {
    const std::string file = dir_ + "/" + name;
    if (!std::filesystem::exists(file)) createresfile(file.c_str());
    return openresfile(file.c_str());
  }

  std::string dir_;
};

}  // namespace tooltest
