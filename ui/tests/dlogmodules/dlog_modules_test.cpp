// The bridges to the outside dialog modules, driven against the modules of the tests (one shared
// object per module number, built beside the tests): every action of CallDlogModule, the titles,
// the module that lacks entries, a file that is no module, the utility markers record, and a
// module that closes its dialog or destroys its bridge from inside an entry point.
#include "ui/dlogmodules/dlog_modules.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/op_info.h"
#include "document/op_path_transforms.h"
#include "document/op_persist.h"
#include "document/op_queries.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "machine/def/mach_queries.h"
#include "platform/memory.h"
#include "platform/events.h"
#include "platform/modules.h"
#include "services/geo_tool.h"
#include "document/part_io.h"
#include "document/partio/part_document.h"
#include "geometry/plane_geom.h"
#include "services/ctool.h"
#include "document/undo/undo_manager.h"
#include "platform/os.h"
#include "platform/resources.h"
#include "services/alerts.h"
#include "services/res_access.h"
#include "tools/utility/utool.h"
#include "tools/utility/utool_place.h"
#include "document/defaults/process_sections.h"
#include "document/op_services.h"
#include "geometry/machine_def_seam.h"
#include "machine/workpieces/tg_table.h"
#include "machine/workpieces/wp_table.h"
#include "geometry/machine_cs.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/op_access.h"
#include "pathdata/store/path_tables.h"
#include "ui/dlogmodules/dlog_callbacks.h"
#include "ui/processdlg/proc_popups.h"
#include "document/opcreate/profiler_queries.h"

namespace {

const std::string kFull = std::string(KV_TEST_DLOG_MODULE_DIR) + "full";
const std::string kPartial = std::string(KV_TEST_DLOG_MODULE_DIR) + "partial";

// The test controls of one module file (the handle the bridge holds: a module is loaded once).
struct Module {
  explicit Module(const std::string& path) : handle(LoadModule(path)) {}
  template <class Fn>
  Fn Get(const char* name) const {
    return ModuleEntry<Fn>(handle, name);
  }
  std::string Log() const { return Get<const char* (*)()>("test_log")(); }
  void Reset() const { Get<void (*)()>("test_reset")(); }
  void Set(const char* key, int32_t value) const { Get<void (*)(const char*, int32_t)>("test_set")(key, value); }
  void OnEntry(void (*hook)(const char*)) const { Get<void (*)(void (*)(const char*))>("test_on_entry")(hook); }
  void CallBack(const char* name) const { Get<void (*)(const char*)>("test_call_back")(name); }
  void Drag(int32_t feature, int32_t kind, int32_t mode, double feed) const {
    Get<void (*)(int32_t, int32_t, int32_t, double)>("test_drag")(feature, kind, mode, feed);
  }
  const UToolInfo& LastInfo() const { return *Get<const UToolInfo* (*)()>("test_last_info")(); }
  const UToolPlace& LastPlace() const { return *Get<const UToolPlace* (*)()>("test_last_place")(); }
  std::string LastText() const { return Get<const char* (*)()>("test_last_text")(); }
  int32_t LastIndex() const { return Get<int32_t (*)()>("test_last_index")(); }
  ModuleRef handle;
};

const Module& Mod(int32_t m) {
  static const Module modules[4] = {Module(kFull + "/TurnContourDlg.so"), Module(kFull + "/OperDlg.so"),
                                    Module(kFull + "/TurnPlungeDlg.so"), Module(kFull + "/AuxMarkerDlg.so")};
  return modules[m];
}

std::vector<std::string> Lines(const std::string& log) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < log.size()) {
    const size_t nl = log.find('\n', at);
    out.push_back(log.substr(at, nl - at));
    at = nl + 1;
  }
  return out;
}

// A part file that keeps the stored toolpath of an operation: `count` lines one unit long along
// X, the path tables and the operation table's path access as the program's start-up leaves
// them, all put back afterwards.
class StoredPathPart {
 public:
  StoredPathPart(const std::string& file, int16_t op, int32_t count) : StoredPathPart(file, op, UnitLines(count)) {}
  StoredPathPart(const std::string& file, int16_t op, const std::vector<CFeature>& features)
      : access_(GetOpAccessHooks()) {
    InstallOpAccessHooks();
    createresfile(file.c_str());
    part_ = openresfile(file.c_str());
    savedDoc_ = refnums.docRefNum;
    ResetPathTables();
    refnums.docRefNum = part_;
    if (part_ <= 0 || LoadPathTables() != noErr) return;
    CPath path;
    if (!path.open_ex(0, int16_t(OpSlotPathIndex(0, GetOpDataIndex(op))), false, 1, 0)) return;
    for (const CFeature& f : features) path.append(f);
    ok_ = path.close();
  }
  ~StoredPathPart() {
    ResetPathTables();
    refnums.docRefNum = savedDoc_;
    if (part_ > 0) CloseResFile(part_);
    SetOpAccessHooks(access_);
  }
  static CFeature Line(TPt3d a, TPt3d b) {
    CFeature line;
    line.set_type(kFeatLine);
    line.set_start(a);
    line.set_end(b);
    return line;
  }
  StoredPathPart(const StoredPathPart&) = delete;
  StoredPathPart& operator=(const StoredPathPart&) = delete;
  bool ok() const { return ok_; }

 private:
  static std::vector<CFeature> UnitLines(int32_t count) {
    std::vector<CFeature> lines;
    for (int32_t i = 0; i < count; ++i) lines.push_back(Line({double(i), 0, 0}, {double(i + 1), 0, 0}));
    return lines;
  }
  OpAccessHooks access_;
  int16_t part_ = 0, savedDoc_ = 0;
  bool ok_ = false;
};

// The scale's utility-tool hooks that InstallDlogModules fills, emptied again.
void ClearScaleToolHooks() {
  OpPathTransformHooks t = GetOpPathTransformHooks();
  t.ensureToolSet = nullptr;
  t.toolFeatureIndices = nullptr;
  t.remapToolSet = nullptr;
  SetOpPathTransformHooks(t);
}

class DlogModules : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int m = 0; m < 4; ++m) {
      ASSERT_NE(Mod(m).handle, nullptr) << LastModuleError();
      Mod(m).Reset();
    }
    SetDlogModuleFolder(kFull);
    savedLang_ = refnums.lumStrRefNum;
    lang_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(lang_, 0);
    refnums.lumStrRefNum = lang_;
    char dir[] = "/tmp/dlog_modules_testXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    const std::string defaults = dir_ + "/sysdef.rsc";
    createresfile(defaults.c_str());
    defaults_ = openresfile(defaults.c_str());
    ASSERT_GT(defaults_, 0);
    savedDefaults_ = refnums.defaultRefNum;
    refnums.defaultRefNum = defaults_;
    OSKClearMessageBoxLog();
    InitUToolTable();
    DisposeOpList();
    ASSERT_TRUE(LoadOpList());
    // A fresh process list: it starts only while no group is current.
    DisposeProcessList();
    DisposeProcessGroups();
    InitProcessList();
  }
  void TearDown() override {
    DestroyAllDlogModules();
    SetDlogModuleFolder("");
    DeleteAllUTools();
    DisposeProcessList();
    DisposeProcessGroups();
    DisposeOpList();
    refnums.defaultRefNum = savedDefaults_;
    if (defaults_ > 0) CloseResFile(defaults_);
    refnums.lumStrRefNum = savedLang_;
    if (lang_ > 0) CloseResFile(lang_);
    std::filesystem::remove_all(dir_);
  }
  static void MakeOp(int16_t op, int32_t machine, int32_t kind) {
    ASSERT_TRUE(NewOp(op));
    SetOpStatus(op, 2);
    trOpInfo info{};
    info.setMachineType(machine);
    info.setKind(kind);
    SetOpInfo(op, info);
  }
  static bool Alerted(const std::string& text) {
    for (const OSKMessageBoxRecord& r : OSKMessageBoxLog())
      if (r.text.find(text) != std::string::npos) return true;
    return false;
  }
  int16_t lang_ = 0, savedLang_ = -1, defaults_ = 0, savedDefaults_ = -1;
  std::string dir_;
};

TEST_F(DlogModules, ANeverOpenedModuleAnswersFalseAndCallsNothing) {
  for (int32_t m = 0; m < 4; ++m) {
    for (int32_t action : {1, 2, 3, 4, 5, 7, 8, 9}) EXPECT_FALSE(CallDlogModule(m, action, 0, 0)) << m << " " << action;
    EXPECT_TRUE(CallDlogModule(m, 6, 0, 0)) << "destroying nothing";
    EXPECT_EQ(Mod(m).Log(), "") << m;
    CMFCMachDlog* b = reinterpret_cast<CMFCMachDlog*>(1);
    EXPECT_TRUE(GetDlogModule(m, &b));
    EXPECT_EQ(b, nullptr);
  }
  for (int32_t m : {-1, 4}) {
    EXPECT_FALSE(CallDlogModule(m, 0, 1, 0));
    EXPECT_FALSE(CallDlogModule(m, 6, 0, 0));
    EXPECT_FALSE(GetDlogModule(m, nullptr));
  }
}

TEST_F(DlogModules, EveryActionOfEveryModule) {
  for (int32_t m = 0; m < 4; ++m) {
    SCOPED_TRACE(m);
    const Module& mod = Mod(m);
    ASSERT_TRUE(CallDlogModule(m, 0, 5, 1));
    mod.Set("window", 250 + m);
    EXPECT_TRUE(CallDlogModule(m, 5, 0, 0)) << "up at all";
    EXPECT_TRUE(CallDlogModule(m, 5, 5, 0)) << "up for its id";
    EXPECT_FALSE(CallDlogModule(m, 5, 6, 0)) << "not for another id";
    EXPECT_TRUE(CallDlogModule(m, 1, 0, 0));
    EXPECT_TRUE(CallDlogModule(m, 4, 0, 0));
    EXPECT_FALSE(CallDlogModule(m, 3, 6, 7)) << "renumbering another id";
    EXPECT_TRUE(CallDlogModule(m, 3, 5, 7));
    EXPECT_TRUE(CallDlogModule(m, 5, 7, 0));
    EXPECT_TRUE(CallDlogModule(m, 8, 9, 0));
    EXPECT_TRUE(CallDlogModule(m, 12, 0, 0)) << "above 8: nothing";
    EXPECT_EQ(GetDlogModuleWindowIndex(m), 250 + m);
    EXPECT_FALSE(CallDlogModule(m, 2, 4, 0)) << "closing another id";
    EXPECT_TRUE(CallDlogModule(m, 5, 0, 0));
    EXPECT_TRUE(CallDlogModule(m, 2, 9, 0));
    EXPECT_FALSE(CallDlogModule(m, 5, 0, 0));
    EXPECT_FALSE(CallDlogModule(m, 1, 0, 0)) << "down: nothing is shown";
    const std::vector<std::string> lines = Lines(mod.Log());
    ASSERT_EQ(lines.size(), 6u) << mod.Log();
    EXPECT_EQ(lines[0].rfind("create_dlog " + std::to_string(m) + " 5 1 [", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "show_dlog");
    EXPECT_EQ(lines[2], "allow_items");
    EXPECT_EQ(lines[3].rfind("set_id_num 7 [", 0), 0u) << lines[3];
    EXPECT_EQ(lines[4].rfind("set_id_num 9 [", 0), 0u) << lines[4];
    EXPECT_EQ(lines[5], "clean_up");
    // Action 7 marks the dialog down without a call.
    ASSERT_TRUE(CallDlogModule(m, 0, 3, 0));
    mod.Reset();
    EXPECT_TRUE(CallDlogModule(m, 7, 0, 0));
    EXPECT_FALSE(CallDlogModule(m, 5, 0, 0));
    EXPECT_EQ(mod.Log(), "");
  }
}

TEST_F(DlogModules, TitlesOfTheFourModules) {
  MakeOp(5, 0, 2);
  MakeOp(6, 1, 1);
  NewProcessSlot(3);
  SetProcessStatus(3, 2);
  SetProcessMachineType(3, 1);
  SetLProcessType(3, 1, true);
  struct Case {
    int32_t module, id;
    const char* title;
  };
  const Case cases[] = {{1, 5, "Operation #5 Pocket"}, {1, 6, "Operation #6 Rough"}, {0, 3, "Process #3 Rough"},
                        {2, 3, ""},                   {3, 4, "Op #4 Utility Markers"}};
  for (const Case& c : cases) {
    Mod(c.module).Reset();
    ASSERT_TRUE(CallDlogModule(c.module, 0, c.id, 0));
    EXPECT_EQ(Lines(Mod(c.module).Log())[0],
              "create_dlog " + std::to_string(c.module) + " " + std::to_string(c.id) + " 0 [" + c.title + "]");
  }
  char buffer[256];
  EXPECT_STREQ(qv_GetOpWindowTitle(5, buffer), "Operation #5 Pocket");
  EXPECT_STREQ(qv_GetProcessWindowTitle(3, buffer), "Process #3 Rough");
  EXPECT_STREQ(qv_GetUtilMarkerWindowTitle(4, buffer), "Op #4 Utility Markers");
}

TEST_F(DlogModules, OpeningTheOperationDialogTwiceKeepsOneBridge) {
  MakeOp(5, 0, 2);
  MakeOp(8, 0, 1);
  ASSERT_TRUE(CallDlogModule(1, 0, 5, 1));
  CMFCMachDlog* first = nullptr;
  GetDlogModule(1, &first);
  ASSERT_TRUE(CallDlogModule(1, 0, 8, 0));
  CMFCMachDlog* second = nullptr;
  GetDlogModule(1, &second);
  EXPECT_EQ(first, second);
  const std::vector<std::string> lines = Lines(Mod(1).Log());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "create_dlog 1 8 0 [Operation #8 Contour]");
  EXPECT_TRUE(IsOperDlgUp());
  Mod(1).Set("sub_up", 1);
  EXPECT_TRUE(IsOperSubDlogUp());
  Mod(1).Set("offsets", 42);
  EXPECT_EQ(UpdateOperDlgOffsets(), 42);
  UpdateOperDlgWGList();
  EXPECT_EQ(Lines(Mod(1).Log()).back(), "update_wg_list");
}

TEST_F(DlogModules, WithoutAModuleOrWithAFileThatIsNoModuleNothingOpens) {
  // An empty folder, then a text file under the module's name.
  SetDlogModuleFolder(dir_);
  EXPECT_FALSE(CallDlogModule(3, 0, 4, 0));
  EXPECT_FALSE(CallDlogModule(3, 5, 0, 0));
  DestroyAllDlogModules();
  std::ofstream(dir_ + "/AuxMarkerDlg.so") << "not a shared object\n";
  EXPECT_FALSE(CallDlogModule(3, 0, 4, 0));
  EXPECT_FALSE(CallDlogModule(3, 5, 0, 0));
  EXPECT_EQ(Mod(3).Log(), "") << "the module of the tests was never called";
  EXPECT_TRUE(CallDlogModule(3, 6, 0, 0));
}

TEST_F(DlogModules, AModuleWithoutEntriesIsNeverCalledThroughThem) {
  SetDlogModuleFolder(kPartial);
  const Module partial(kPartial + "/AuxMarkerDlg.so");
  partial.Reset();
  ASSERT_TRUE(CallDlogModule(3, 0, 4, 0));
  EXPECT_FALSE(CallDlogModule(3, 4, 0, 0)) << "no allow_items";
  EXPECT_EQ(GetDlogModuleWindowIndex(3), -1) << "no get_window_index";
  CMFCMachDlog* b = nullptr;
  GetDlogModule(3, &b);
  SendCoolantNames(b);
  EXPECT_EQ(Lines(partial.Log()).size(), 1u) << partial.Log();
}

TEST_F(DlogModules, CloseForWindowClosesTheModuleThatOwnsIt) {
  UtilToolSet* set = nullptr;
  SelectUToolSet(4);
  set = GetCurUToolSet();
  ASSERT_NE(set, nullptr);
  UToolInfo info{};
  set->AddTool(CreateUTool(2, kUDwell, 0, info, ""));
  set->GetTool(0)->SetPlaced(true);
  ASSERT_TRUE(CallDlogModule(3, 0, 4, 0));
  Mod(3).Set("window", 260);
  EXPECT_FALSE(CloseDlogModuleForWindow(1, 260)) << "only kind 2";
  EXPECT_FALSE(CloseDlogModuleForWindow(2, 261));
  EXPECT_TRUE(CloseDlogModuleForWindow(2, 260));
  EXPECT_FALSE(CallDlogModule(3, 5, 0, 0));
  EXPECT_EQ(Lines(Mod(3).Log()).back(), "clean_up");
  EXPECT_FALSE(set->GetTool(0)->IsPlaced()) << "the markers' AfterClose ran";
}

TEST_F(DlogModules, CoolantNamesWithoutANameTakeTheListText) {
  CMachDef def = the_machine_def;
  CMachDef machine;
  CCoolant flood;
  flood.code = 0;
  std::strcpy(flood.name, "Flood");
  CCoolant unnamed;
  unnamed.code = 2;
  machine.coolants() = {flood, unnamed};
  SetCurrentMachineDef(machine);
  CMFCMachDlog* b = nullptr;
  GetDlogModule(1, &b);
  SendCoolantNames(b);  // no bridge: nothing
  ASSERT_TRUE(CallDlogModule(1, 0, 5, 0));
  GetDlogModule(1, &b);
  Mod(1).Reset();
  SendCoolantNames(b);
  char text[256];
  getlocalresstr(text, 532, 3);
  ASSERT_NE(text[0], 0);
  EXPECT_EQ(Lines(Mod(1).Log()), (std::vector<std::string>{"add_coolant [Flood]", std::string("add_coolant [") + text + "]"}));
  SetCurrentMachineDef(def);
}

// Each kind's record as the module receives it; the fields of other kinds stay zero.
TEST_F(DlogModules, SendUToolInfoSendsTheFieldsOfTheToolsKind) {
  SelectUToolSet(4);
  UtilToolSet* set = GetCurUToolSet();
  ASSERT_TRUE(CallDlogModule(3, 0, 4, 0));
  UToolInfo full{};
  full.feedMode = 3;
  full.feedValue = 11;
  full.feedValue3 = 33;
  full.spindleSpeed = 1200;
  full.offsetNumber = 7;
  full.dwellTime = 2.5;
  full.crcSetting = 2;
  full.spindleFlag = 1;
  full.stopFlag = 1;
  full.dwellFlag = 1;
  full.subPosition = 0.75;
  full.angleMin = 45;
  for (int32_t kind = 0; kind <= 8; ++kind) {
    SCOPED_TRACE(kind);
    UTool* t = CreateUTool(10 + kind, kind, kind == 0 ? 3 : 0, full, "M00 check");
    ASSERT_NE(t, nullptr);
    const int32_t i = set->AddTool(t) - 1;
    SendUToolInfo(i);
    const UToolInfo& got = Mod(3).LastInfo();
    EXPECT_EQ(Mod(3).LastIndex(), i);
    EXPECT_EQ(Mod(3).LastPlace().feature, 10 + kind);
    EXPECT_EQ(got.kind, kind);
    EXPECT_EQ(got.feedMode, kind == 0 ? 3 : 0);
    EXPECT_EQ(got.feedValue, 0);
    EXPECT_EQ(got.feedValue3, kind == 0 ? 33 : 0);
    EXPECT_EQ(got.spindleSpeed, kind == 1 ? 1200 : 0);
    EXPECT_EQ(got.spindleFlag, kind == 1 ? 1 : 0);
    EXPECT_EQ(got.offsetNumber, kind == 2 ? 7 : 0);
    EXPECT_EQ(Mod(3).LastText(), kind == 3 ? "M00 check" : "");
    EXPECT_EQ(got.crcSetting, kind == 4 ? 2 : 0);
    EXPECT_EQ(got.dwellTime, kind == 5 ? 2.5 : 0);
    EXPECT_EQ(got.dwellFlag, kind == 5 ? 1 : 0);
    EXPECT_EQ(got.stopFlag, kind == 6 ? 1 : 0);
    EXPECT_EQ(got.subPosition, kind == 7 ? 0.75 : 0);
    EXPECT_EQ(got.angleMin, kind == 8 ? 45 : 0);
  }
  // Mode 0 carries the first feed value.
  UTool* feed = CreateUTool(3, 0, 0, full, "");
  const int32_t i = set->AddTool(feed) - 1;
  SendUToolInfo(i);
  EXPECT_EQ(Mod(3).LastInfo().feedValue, 11);
  EXPECT_EQ(Mod(3).LastInfo().feedValue3, 0);
}

TEST_F(DlogModules, SendUToolInfoOfNoToolSendsTheStoredDefaults) {
  ASSERT_TRUE(CallDlogModule(3, 0, 4, 0));
  UToolInfo stored{};
  stored.kind = 5;
  stored.dwellTime = 1.25;
  EXPECT_EQ(qv_SetUToolDlogDefaults(&stored), 0);
  SendUToolInfo(-1);
  EXPECT_EQ(Mod(3).LastIndex(), -1);
  EXPECT_EQ(Mod(3).LastPlace().feature, -1);
  EXPECT_EQ(Mod(3).LastPlace().x, 0);
  EXPECT_EQ(Mod(3).LastInfo().kind, 5);
  EXPECT_EQ(Mod(3).LastInfo().dwellTime, 1.25);
  EXPECT_EQ(Mod(3).LastText(), "");
}

TEST_F(DlogModules, DefaultsOfAnotherSizeAreDiscardedBeforeTheyLoad) {
  // A 40-byte record of an older layout under both types.
  for (ResType type : {FourCC("EngV"), FourCC("MetV")}) {
    Handle h = NewHandleClear(40);
    (*h)[0] = 7;
    UseResFile(defaults_);
    AddResource(h, type, 171, nullptr);
  }
  UToolInfo info{};
  info.kind = 2;
  info.offsetNumber = 9;
  qv_GetUToolDlogDefaults(&info);
  EXPECT_EQ(info.kind, 2) << "the old record is gone: the caller's values stand and are stored";
  EXPECT_EQ(info.offsetNumber, 9);
  for (ResType type : {FourCC("EngV"), FourCC("MetV")}) {
    Handle h = GetDefaultRes(type, 171);
    if (h) EXPECT_EQ(GetHandleSize(h), Size(72));
  }
}

TEST_F(DlogModules, CreateUToolRefusesAnUnknownKindOrFeedMode) {
  UToolInfo info{};
  EXPECT_EQ(CreateUTool(1, 9, 0, info, ""), nullptr);
  EXPECT_TRUE(OSKMessageBoxLog().size() == 1u);
  char text[256];
  getlocalresstr(text, 911, 57);
  EXPECT_TRUE(Alerted(text));
  EXPECT_EQ(CreateUTool(1, 0, 4, info, ""), nullptr);
  EXPECT_EQ(OSKMessageBoxLog().size(), 2u);
  UTool* ok = CreateUTool(1, 0, 3, info, "");
  ASSERT_NE(ok, nullptr);
  delete ok;
}

TEST_F(DlogModules, SyncSelectsThePlacedToolOfTheShownKind) {
  SelectUToolSet(4);
  UtilToolSet* set = GetCurUToolSet();
  UToolInfo info{};
  for (int32_t kind : {5, 1, 5}) set->AddTool(CreateUTool(1, kind, 0, info, ""));
  ASSERT_TRUE(CallDlogModule(3, 0, 4, 0));
  PlaceUTools(5, false);
  EXPECT_EQ(FindPlacedUTool(1), -1) << "not placed";
  EXPECT_EQ(FindPlacedUTool(5), 0);
  Mod(3).Set("cur_type", 5);
  SyncUToolSelection();
  EXPECT_EQ(set->GetCurrent(), 0);
  Mod(3).Set("cur_type", 1);
  SyncUToolSelection();
  EXPECT_EQ(set->GetCurrent(), -1) << "no placed spindle tool";
  PlaceUTools(0, true);
  Mod(3).Set("show_all", 1);
  SyncUToolSelection();
  EXPECT_EQ(set->GetCurrent(), 0);
  UnplaceAllUTools();
  EXPECT_EQ(FindPlacedUTool(9), -1);
  ClearCurUToolSet();
  EXPECT_EQ(CountCurUTools(), 0);
  EXPECT_EQ(GetCurUTool(0), nullptr);
}

// The sound form: a module that ends its dialog or has its bridge destroyed from inside an entry
// point keeps running on a live bridge; both are done when the call returns.
struct Reentry {
  static inline bool upInside = true;
  static inline CMFCMachDlog* bridgeInside = nullptr;
};

TEST_F(DlogModules, ACleanUpAndADestroyFromInsideAnEntryPointWaitForItsReturn) {
  SelectUToolSet(4);
  UToolInfo info{};
  GetCurUToolSet()->AddTool(CreateUTool(1, 5, 0, info, ""));
  GetCurUTool(0)->SetPlaced(true);
  // The module calls the program's exported clean-up by name, from inside "create_dlog".
  Mod(3).CallBack("qv_CleanUpAuxMarkerDlg");
  Mod(3).OnEntry([](const char* entry) {
    if (std::strcmp(entry, "create_dlog") != 0) return;
    Reentry::upInside = CallDlogModule(3, 5, 0, 0);
  });
  ASSERT_TRUE(CallDlogModule(3, 0, 4, 0));
  EXPECT_TRUE(Reentry::upInside) << "up while create_dlog runs, before the clean-up";
  EXPECT_FALSE(CallDlogModule(3, 5, 0, 0));
  EXPECT_FALSE(GetCurUTool(0)->IsPlaced()) << "AfterClose ran after the call returned";
  // The program's clean-up of a dialog that was up calls the module's "clean_up" once.
  EXPECT_EQ(Lines(Mod(3).Log()), (std::vector<std::string>{"create_dlog 3 4 0 [Op #4 Utility Markers]", "clean_up"}));

  // Destroyed from inside: the running call still has its bridge.
  Mod(3).Reset();
  Mod(3).OnEntry([](const char* entry) {
    if (std::strcmp(entry, "create_dlog") != 0) return;
    EXPECT_TRUE(CallDlogModule(3, 6, 0, 0));
    Reentry::upInside = CallDlogModule(3, 5, 0, 0);
    GetDlogModule(3, &Reentry::bridgeInside);
  });
  ASSERT_TRUE(CallDlogModule(3, 0, 4, 0));
  EXPECT_FALSE(Reentry::upInside);
  EXPECT_EQ(Reentry::bridgeInside, nullptr) << "the slot empties at once";
  CMFCMachDlog* b = reinterpret_cast<CMFCMachDlog*>(1);
  GetDlogModule(3, &b);
  EXPECT_EQ(b, nullptr);
  // The next open makes a new bridge.
  Mod(3).OnEntry(nullptr);
  ASSERT_TRUE(CallDlogModule(3, 0, 4, 0));
  EXPECT_TRUE(CallDlogModule(3, 5, 4, 0));
}

TEST_F(DlogModules, ModuleLocationsAreRememberedForModulesZeroAndOne) {
  ResetDlogModuleLocs();
  int32_t x = 0, y = 0;
  EXPECT_FALSE(qv_GetOpGroupLoc(0, &x, &y));
  ASSERT_TRUE(CallDlogModule(0, 0, 3, 0));
  qv_SetOpGroupLoc(0, 120, 80);
  ASSERT_TRUE(qv_GetOpGroupLoc(0, &x, &y));
  EXPECT_EQ(x, 120);
  EXPECT_EQ(y, 80);
  qv_SetOpGroupLoc(2, 10, 10);
  EXPECT_FALSE(qv_GetOpGroupLoc(2, &x, &y)) << "module 2 keeps no location";
  ResetDlogModuleLocs();
  EXPECT_FALSE(qv_GetOpGroupLoc(0, &x, &y));
  EXPECT_FALSE(qv_SUPPRESS_GUI());
}

// ---- The callbacks, called back by the module or straight ---------------------------------

TEST_F(DlogModules, FormatDouble2StrUsesThePartsPrecisionAndDropsTrailingZeros) {
  struct Case {
    bool inch;
    double value;
    const char* text;
  };
  const Case cases[] = {{true, 1.5, "1.5"},      {true, 2, "2"},          {true, -0.0000001, "0"},
                        {true, 0.123456, "0.12346"}, {false, 0.12345, "0.123"}, {false, -2.5, "-2.5"}};
  for (const Case& c : cases) {
    static bool inch = true;
    inch = c.inch;
    SetPartUnitsQuery([] { return inch; });
    char out[256];
    EXPECT_STREQ(qv_FormatDouble2Str(out, c.value), c.text) << c.value;
  }
  SetPartUnitsQuery(nullptr);
}

TEST_F(DlogModules, TheModuleDragsAFeedToolOutFromInsideItsEntryPoint) {
  MakeOp(5, 0, 2);
  // The drop lands on element 5 of the operation's toolpath, as the geometry window finds it.
  StoredPathPart part(dir_ + "/part.rsc", 5, 8);
  ASSERT_TRUE(part.ok());
  UToolScreenHooks screen;
  screen.pathPositionsAt = [](Point, int16_t op, std::vector<UToolPathPos>* out) {
    out->assign({UToolPathPos{5, 0.5}});
    return op == 5;
  };
  SetUToolScreenHooks(screen);
  // The program's wiring of the dialog: the selected tool's values go back to it.
  InstallDlogModules();
  struct Restore {
    ~Restore() {
      SetUToolScreenHooks(UToolScreenHooks{});
      SetUToolDialogHooks(UToolDialogHooks{});
      SetUToolWindowOpenQuery(nullptr);
      ClearScaleToolHooks();
    }
  } restore;
  Mod(3).Drag(5, kUFeedRate, 0, 12.5);
  ASSERT_TRUE(CallDlogModule(3, 0, 5, 1));
  ASSERT_TRUE(CallDlogModule(3, 1, 0, 0));
  UtilToolSet* set = GetToolSetByIndex(5);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(GetCurUToolSet(), set);
  ASSERT_EQ(set->CountTools(), 1);
  const auto* feed = static_cast<const UFeedRate*>(set->At(0));
  EXPECT_EQ(feed->kind(), kUFeedRate);
  EXPECT_EQ(feed->mode, 0);
  EXPECT_EQ(feed->value, 12.5);
  EXPECT_EQ(feed->featureIndex(), 5);
  EXPECT_TRUE(feed->IsPlaced());
  EXPECT_EQ(set->GetCurrent(), 0);
  const std::vector<std::string> lines = Lines(Mod(3).Log());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "init_gui"), lines.end()) << Mod(3).Log();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "set_info 0 kind 0 feature 5"), lines.end()) << Mod(3).Log();
  EXPECT_EQ(lines.back(), "dragged");
  EXPECT_EQ(Mod(3).LastInfo().feedValue, 12.5) << "the module got the tool's values back";
}

TEST_F(DlogModules, ADragDroppedOnTheMarkersWindowIsUndone) {
  MakeOp(5, 0, 2);
  InstallUToolServices();
  ResetUndoManager();
  CToolWindowServices w;
  w.windowContains = [](int16_t window, Point) { return window == 171; };
  SetCToolWindowServices(w);
  Mod(3).Drag(5, kUDwell, 0, 0);
  ASSERT_TRUE(CallDlogModule(3, 0, 5, 1));
  ASSERT_TRUE(CallDlogModule(3, 1, 0, 0));
  SetCToolWindowServices(CToolWindowServices{});
  UtilToolSet* set = GetToolSetByIndex(5);
  EXPECT_TRUE(set == nullptr || set->CountTools() == 0) << "the new tool went with the undone step";
  ResetUndoManager();
}

// A drop the toolpath refuses takes the new tool away again and leaves the tools that were
// there as they stood, with no undo step left behind.
TEST_F(DlogModules, ADragTheToolpathRefusesLeavesTheSetAsItWas) {
  MakeOp(5, 0, 2);
  StoredPathPart part(dir_ + "/part.rsc", 5, 8);
  ASSERT_TRUE(part.ok());
  InstallUToolServices();
  InstallDlogModules();
  static std::vector<UToolPathPos> under;
  UToolScreenHooks screen;
  screen.pathPositionsAt = [](Point, int16_t op, std::vector<UToolPathPos>* out) {
    *out = under;
    return op == 5 && !under.empty();
  };
  SetUToolScreenHooks(screen);
  struct Restore {
    ~Restore() {
      SetUToolScreenHooks(UToolScreenHooks{});
      SetUToolDialogHooks(UToolDialogHooks{});
      SetUToolWindowOpenQuery(nullptr);
      ClearScaleToolHooks();
      ResetUndoManager();
    }
  } restore;
  struct Case {
    const char* what;
    std::vector<UToolPathPos> candidates;
  };
  const Case cases[] = {
      {"no element under the point", {}},
      {"an element beyond the path", {UToolPathPos{8, 0.5}}},
      {"a parameter past the element's end", {UToolPathPos{5, 1.5}}},
      {"a parameter before the element's start", {UToolPathPos{5, -0.25}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetUndoManager();
    SelectUToolSet(5);
    UtilToolSet* before = GetCurUToolSet();
    ASSERT_NE(before, nullptr);
    while (before->CountTools() > 0) before->DeleteTool(0);
    UToolInfo info{};
    info.kind = kUDwell;
    info.dwellTime = 3;
    UTool* kept = CreateUTool(5, kUDwell, 0, info, "");
    ASSERT_NE(kept, nullptr);
    kept->SetPosition(2, 0.25);
    kept->SetPlaced(true);
    before->AddTool(kept);
    ASSERT_FALSE(CanUndo());
    under = c.candidates;
    Mod(3).Reset();
    Mod(3).Drag(5, kUFeedRate, 0, 12.5);
    ASSERT_TRUE(CallDlogModule(3, 0, 5, 1));
    ASSERT_TRUE(CallDlogModule(3, 1, 0, 0));
    // The undo of the refused step may have rebuilt the set: ask the operation for it again.
    const UtilToolSet* set = GetToolSetByIndex(5);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->CountTools(), 1) << "the refused feed tool is gone";
    const UTool* t = set->At(0);
    EXPECT_EQ(t->kind(), kUDwell);
    EXPECT_EQ(static_cast<const UDwell*>(t)->value, 3);
    EXPECT_EQ(t->featureIndex(), 2);
    EXPECT_EQ(t->parameter(), 0.25);
    EXPECT_FALSE(CanUndo()) << "the refused step is not left to undo";
  }
}

TEST_F(DlogModules, ClearingTraversingAndChangingTheShownKind) {
  SelectUToolSet(4);
  UtilToolSet* set = GetCurUToolSet();
  UToolInfo info{};
  for (int32_t kind : {5, 1, 5}) set->AddTool(CreateUTool(1, kind, 0, info, ""));
  ASSERT_TRUE(CallDlogModule(3, 0, 4, 0));
  qv_ChangedUToolType(1, 0);
  EXPECT_FALSE(set->At(0)->IsPlaced());
  EXPECT_TRUE(set->At(1)->IsPlaced());
  EXPECT_EQ(set->GetCurrent(), 1);
  qv_ChangedUToolType(0, 1);
  for (int32_t i = 0; i < 3; ++i) EXPECT_TRUE(set->At(i)->IsPlaced());
  set->SetCurrent(0);
  qv_TraverseUtilTools(0, 0, 0, 0);
  EXPECT_EQ(set->GetCurrent(), 2);
  qv_TraverseUtilTools(1, 0, 0, 0);
  EXPECT_EQ(set->GetCurrent(), 0);
  // Values from the module go into a tool of the same kind only.
  UToolInfo dwell{};
  dwell.kind = kUDwell;
  dwell.dwellTime = 4;
  dwell.dwellFlag = 1;
  std::string none;
  qv_UpdateUTool(0, &dwell, none);
  EXPECT_EQ(static_cast<const UDwell*>(set->At(0))->value, 4);
  EXPECT_EQ(static_cast<const UDwell*>(set->At(0))->flag, 1);
  qv_UpdateUTool(1, &dwell, none);
  EXPECT_EQ(static_cast<const USpindleSpeed*>(set->At(1))->speed, 0) << "a spindle tool takes no dwell values";
  qv_UpdateUTool(7, &dwell, none);
  // Clearing the dwells leaves the spindle tool, no current tool and the module on its defaults.
  qv_ClearUtilTools(kUDwell, 0);
  ASSERT_EQ(set->CountTools(), 1);
  EXPECT_EQ(set->At(0)->kind(), kUSpindleSpeed);
  EXPECT_EQ(set->GetCurrent(), -1);
  EXPECT_EQ(Mod(3).LastIndex(), -1);
  qv_ClearUtilTools(0, 1);
  EXPECT_EQ(set->CountTools(), 0);
  // Without a current set the callbacks do nothing.
  ClearCurUToolSet();
  qv_TraverseUtilTools(1, 0, 0, 0);
  qv_ClearUtilTools(0, 1);
  qv_DrawUTools();
}

TEST_F(DlogModules, AClickOnAUtilityToolDragsItAndADropOnTheTrashDeletesIt) {
  // Every tool stands at the world origin, shown at (h 100, v 100); the trash is round (h 10,
  // v 10), where a drag with the button already up ends (the mouse of the headless event layer).
  CToolDrawServices draw;
  draw.worldToScreen = [](const TPt3d&, bool* clamped) {
    *clamped = false;
    return Point{100, 100};
  };
  SetCToolDrawServices(draw);
  SelectUToolSet(4);
  UtilToolSet* set = GetCurUToolSet();
  UToolInfo info{};
  set->AddTool(CreateUTool(1, kUDwell, 0, info, ""));
  set->At(0)->SetPlaced(true);
  ASSERT_TRUE(CallDlogModule(3, 0, 4, 0));
  Mod(3).Set("cur_type", kUDwell);
  SetPartChanged(false);
  EXPECT_FALSE(TrackUToolClick(300, 300)) << "nothing hit";
  EXPECT_EQ(rPart.changed, 0);
  ASSERT_TRUE(TrackUToolClick(101, 101));
  EXPECT_EQ(set->CountTools(), 1);
  EXPECT_EQ(set->GetCurrent(), 0);
  EXPECT_TRUE(set->At(0)->IsPlaced());
  EXPECT_EQ(rPart.changed, 1) << "the part is marked changed";
  SetPartChanged(false);
  Point mouse{};
  GetMouse(&mouse);
  static Rect trash;
  trash = Rect{int16_t(mouse.v - 5), int16_t(mouse.h - 5), int16_t(mouse.v + 5), int16_t(mouse.h + 5)};
  CToolWindowServices windows;
  windows.trashRect = [](Rect* r) {
    *r = trash;
    return true;
  };
  SetCToolWindowServices(windows);
  Mod(3).Reset();
  ASSERT_TRUE(TrackUToolClick(101, 101));
  EXPECT_EQ(set->CountTools(), 0) << "dropped on the trash";
  EXPECT_EQ(Mod(3).LastIndex(), -1) << "no dwell left: the module shows the defaults";
  SetCToolWindowServices(CToolWindowServices{});
  SetCToolDrawServices(CToolDrawServices{});
  ClearCurUToolSet();
  EXPECT_FALSE(TrackUToolClick(101, 101)) << "no set";
}

TEST_F(DlogModules, AGeometryWindowMouseDownReachesTheUtilityToolsInTheirTurnWhileTheDialogIsUp) {
  CToolDrawServices draw;
  draw.worldToScreen = [](const TPt3d&, bool* clamped) {
    *clamped = false;
    return Point{100, 100};
  };
  SetCToolDrawServices(draw);
  SelectUToolSet(4);
  UtilToolSet* set = GetCurUToolSet();
  UToolInfo info{};
  set->AddTool(CreateUTool(1, kUDwell, 0, info, ""));
  set->At(0)->SetPlaced(true);
  // Who saw the click: the blending dialog's rank before the tools, the profiler's after them.
  static std::vector<int> seen;
  static bool blendTakes;
  seen.clear();
  blendTakes = false;
  int blendKey = 0, profilerKey = 0;
  RegisterClickHandler(
      kBlendToolClickRank,
      [](Point, bool, bool, void*) {
        seen.push_back(0);
        return blendTakes;
      },
      &blendKey);
  RegisterClickHandler(
      kProfilerMarkerClickRank,
      [](Point, bool, bool, void*) {
        seen.push_back(4);
        return false;
      },
      &profilerKey);
  const Point onTool{101, 101};
  struct Case {
    const char* what;
    int action;  // the module action before the click; -1 none
    bool blend;
    bool taken;
    std::vector<int> seen;
  };
  const Case cases[] = {
      {"no dialog", -1, false, false, {0, 4}},
      {"the dialog up", 0, false, true, {0}},
      {"the blending dialog first", -1, true, true, {0}},
      {"the dialog closed", 2, false, false, {0, 4}},
      {"the module gone", 6, false, false, {0, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.action == 0) ASSERT_TRUE(CallDlogModule(3, 0, 4, 0));
    if (c.action > 0) CallDlogModule(3, c.action, 0, 0);
    set->SetCurrent(-1);
    seen.clear();
    blendTakes = c.blend;
    EXPECT_EQ(OfferClickToToolSets(onTool, false, false), c.taken);
    EXPECT_EQ(seen, c.seen);
    // Only the utility tools' own turn makes their tool current.
    EXPECT_EQ(set->GetCurrent(), c.taken && !c.blend ? 0 : -1);
  }
  UnregisterClickHandler(kBlendToolClickRank, &blendKey);
  UnregisterClickHandler(kProfilerMarkerClickRank, &profilerKey);
  SetCToolDrawServices(CToolDrawServices{});
  ClearCurUToolSet();
}

TEST_F(DlogModules, TheMarkersWindowRectangleComesFromTheModule) {
  Rect r{};
  EXPECT_FALSE(GetMarkersWindowRect(&r)) << "no bridge";
  ASSERT_TRUE(CallDlogModule(3, 0, 4, 0));
  Mod(3).Get<void (*)(int32_t, int32_t, int32_t, int32_t)>("test_set_rect")(40, 30, 240, 180);
  ASSERT_TRUE(GetMarkersWindowRect(&r));
  // Without a main window the screen is the main window's client area.
  EXPECT_EQ(r.left, 40);
  EXPECT_EQ(r.top, 30);
  EXPECT_EQ(r.right, 240);
  EXPECT_EQ(r.bottom, 180);
  EXPECT_EQ(GetMarkersIdNum(), 4);
  Mod(3).Set("cur_type", 6);
  EXPECT_EQ(GetMarkersCurType(), 6);
  SetMarkersIdNum(9);
  EXPECT_EQ(GetMarkersIdNum(), 9);
  EXPECT_EQ(Lines(Mod(3).Log()).back(), "set_id_num 9 [Op #9 Utility Markers]");
}

TEST_F(DlogModules, TheLatheDialogsSaveAndPutBackTheirProcess) {
  NewProcessSlot(2);
  SetProcessStatus(2, 2);
  SetProcessMachineType(2, 1);
  SetLProcessType(2, 1, true);
  SetCurrentProcess(2);
  qv_SaveCurProcess();
  qv_SaveProcInfo(2);
  SetLProcessType(2, 3, true);
  ASSERT_EQ(GetLProcessType(2), 3);
  qv_UseSavedProcInfo(2);
  EXPECT_EQ(GetLProcessType(2), 1);
  SetLProcessType(2, 4, true);
  qv_RevertCurProcess();
  EXPECT_EQ(GetLProcessType(2), 1);
}

TEST_F(DlogModules, EntriesAreAllowedButForThreadMilling) {
  MakeOp(5, 0, 3);
  MakeOp(6, 0, 2);
  EXPECT_FALSE(qv_AllowEntry(5));
  EXPECT_TRUE(qv_AllowEntry(6));
  double feed = -1, entry = -1;
  qv_GetFeedRates(6, &feed, nullptr);
  EXPECT_EQ(feed, GetOpFeedRate(6));
  qv_GetFeedRates(6, nullptr, &entry);
  EXPECT_EQ(entry, GetOpEntryFeedRate(6));
}


// ---- The queries of the part ----------------------------------------------------------------

// What the callbacks told the shell, and what the test asks them from inside an entry point.
struct Told {
  std::vector<int16_t> opTiles, processTiles;
  int markers = 0;
  int32_t spindleCount = -9, spindleSelected = -9;
};
Told gTold;

class DlogQueries : public DlogModules {
 protected:
  void SetUp() override {
    DlogModules::SetUp();
    gTold = Told{};
    savedOps_ = GetOpServiceHooks();
    savedSeam_ = GetMachineDefHooks();
    savedMachine_ = the_machine_def;
    OpServiceHooks ops = savedOps_;
    ops.refreshOpTile = [](int16_t op) { gTold.opTiles.push_back(op); };
    ops.refreshProcessTile = [](int16_t p) { gTold.processTiles.push_back(p); };
    ops.getToolTG = [](int32_t tool) { return tool == 5 ? 1 : 0; };
    SetOpServiceHooks(ops);
    ProcMarkerHooks markers;
    markers.rebuildUtilMarkers = [] { ++gTold.markers; };
    SetProcMarkerHooks(markers);
  }
  void TearDown() override {
    SetProcMarkerHooks(ProcMarkerHooks{});
    SetDlogCallbackHooks(DlogCallbackHooks{});
    SetOpServiceHooks(savedOps_);
    SetCurrentMachineDef(savedMachine_);
    SetMachineDefHooks(savedSeam_);
    DlogModules::TearDown();
  }
  // A lathe process 2 with tool 5 (turret group 1), current.
  static void LatheProcess() {
    NewProcessSlot(2);
    SetProcessStatus(2, 2);
    SetProcessMachineType(2, 1);
    SetLProcessType(2, 1, true);
    SetProcessTool(2, 5);
    SetCurrentProcess(2);
    gTold.processTiles.clear();  // the setters above redraw the tile themselves
  }
  OpServiceHooks savedOps_;
  MachineDefHooks savedSeam_;
  CMachDef savedMachine_;
};

CWPDef WorkPiece(int32_t id, const char* name, bool spins) {
  CWPDef wp(id);
  wp.set_user_name(name);
  wp.set_spins_part(spins);
  return wp;
}

// A mill-turn machine: work pieces 1 "Main" and 2 "Sub" hold the part in spindles, 3 "Table"
// does not; turret group 1 reaches 2, 3 and 1 in that order.
CMachDef MillTurnWithTwoSpindles() {
  CMachDef d;
  d.add_component(WorkPiece(1, "Main", true));
  d.add_component(WorkPiece(2, "Sub", true));
  d.add_component(WorkPiece(3, "Table", false));
  CTGDef tg(1);
  tg.set_user_name("Upper");
  for (int32_t wp : {2, 3, 1}) tg.add_access_wp(CAccessWP(wp, ""));
  d.add_component(tg);
  return d;
}

TEST_F(DlogQueries, TheSpindleMenuListsTheSpindlesTheTurretGroupReaches) {
  InstallMachineTableServices();
  SetCurrentMachineDef(MillTurnWithTwoSpindles());
  LatheProcess();
  // The lathe contour dialog is not up: nothing is written.
  int32_t selected = 7;
  EXPECT_EQ(qv_SetUpSpindleMenu(&selected), -1);
  EXPECT_EQ(selected, 7);
  // From inside the dialog's "create_dlog" the module fills its menu.
  Mod(0).OnEntry([](const char* entry) {
    if (std::strcmp(entry, "create_dlog") != 0) return;
    auto menu = reinterpret_cast<int32_t (*)(int32_t*)>(dlsym(RTLD_DEFAULT, "qv_SetUpSpindleMenu"));
    ASSERT_NE(menu, nullptr);
    gTold.spindleCount = menu(&gTold.spindleSelected);
  });
  ASSERT_TRUE(CallDlogModule(kTurnContourModule, 0, 2, 0));
  // The table is no spindle; the current work piece (1) is the one selected, at position 1.
  EXPECT_EQ(gTold.spindleCount, 2);
  EXPECT_EQ(gTold.spindleSelected, 1);
  const std::vector<std::string> lines = Lines(Mod(0).Log());
  std::vector<std::string> spindles;
  for (const std::string& l : lines)
    if (l.rfind("add_spindle", 0) == 0) spindles.push_back(l);
  EXPECT_EQ(spindles, (std::vector<std::string>{"add_spindle [2:Sub]", "add_spindle [1:Main]"}));
  EXPECT_TRUE(gTold.processTiles.empty());  // the current work piece stayed

  // A machine without spindles: nothing to choose.
  CMachDef mill;
  mill.add_component(WorkPiece(1, "Table", false));
  SetCurrentMachineDef(mill);
  selected = 7;
  EXPECT_EQ(qv_SetUpSpindleMenu(&selected), -1);
  EXPECT_EQ(selected, -1);
}

TEST_F(DlogQueries, ASpindleHitOnTheCurrentWorkPieceChangesNothing) {
  InstallMachineTableServices();
  SetCurrentMachineDef(MillTurnWithTwoSpindles());
  LatheProcess();
  ASSERT_EQ(GetCurOpCSWP(), 1);
  char same[] = "1:Main";
  qv_ProcSpindleHit(same);
  EXPECT_STREQ(same, "1");  // cut at the colon, in place
  EXPECT_EQ(gTold.markers, 0);
  EXPECT_TRUE(gTold.processTiles.empty());
  // Another work piece: the markers are rebuilt and every process in use has its tile redrawn.
  char other[] = "2:Sub";
  qv_ProcSpindleHit(other);
  EXPECT_EQ(gTold.markers, 1);
  EXPECT_EQ(gTold.processTiles, (std::vector<int16_t>{2}));
}

TEST_F(DlogQueries, LocksAreSetByMaskFromInsideTheOperationDialog) {
  MakeOp(4, 0, 1);
  gTold.opTiles.clear();
  Mod(1).OnEntry([](const char* entry) {
    if (std::strcmp(entry, "create_dlog") != 0) return;
    auto set = reinterpret_cast<void (*)(int32_t, int32_t, uint8_t)>(dlsym(RTLD_DEFAULT, "qv_SetOpLock"));
    ASSERT_NE(set, nullptr);
    set(4, 0x10 | 0x1, 1);
  });
  ASSERT_TRUE(CallDlogModule(kOperDlgModule, 0, 4, 0));
  EXPECT_EQ(gTold.opTiles, (std::vector<int16_t>{4}));
  struct Case {
    int32_t op, mask;
    bool locked;
  };
  for (const Case& c : {Case{4, 0x1, true}, Case{4, 0x10, true}, Case{4, 0x2 | 0x10, true}, Case{4, 0x2, false},
                        Case{4, 0x800, false}, Case{9, -1, false}})
    EXPECT_EQ(qv_GetOpLock(c.op, c.mask), c.locked) << c.op << " " << c.mask;
  qv_SetOpLock(4, 0x1, 0);
  EXPECT_FALSE(qv_GetOpLock(4, 0x1));
  EXPECT_TRUE(qv_GetOpLock(4, 0x10));
}

TEST_F(DlogQueries, UtilityToolKindsNeedAnOperationThatTakesThem) {
  MakeOp(5, 1, 0);  // lathe contour: takes utility tools
  MakeOp(6, 1, 3);  // lathe thread: takes none
  for (int32_t kind = 0; kind <= 8; ++kind) {
    // Kind 7 needs a tool with sub-positions and kind 8 a toolpath with tool axes: op 5 has neither.
    EXPECT_EQ(qv_IsUToolAvail(5, kind), kind < 7) << kind;
    EXPECT_FALSE(qv_IsUToolAvail(6, kind)) << kind;
    EXPECT_FALSE(qv_IsUToolAvail(77, kind)) << kind;
  }
}

TEST_F(DlogQueries, ToolOffsetsComeFromTheOperationInformationCode) {
  MakeOp(5, 1, 0);
  int32_t offset = -5;
  // Without the plug-in interface there is no code to read.
  EXPECT_EQ(qv_GetTlOffset(5, &offset), -1);
  EXPECT_EQ(offset, -5);
  DlogCallbackHooks hooks;
  hooks.getOpInfoI = [](int32_t op, int32_t code, int32_t* out) {
    if (op != 5 || code != 17) return -1;
    *out = 23;
    return 0;
  };
  SetDlogCallbackHooks(hooks);
  EXPECT_EQ(qv_GetTlOffset(5, &offset), 0);
  EXPECT_EQ(offset, 23);
  // No groove tool with a deflection offset: the plain offset.
  offset = -5;
  EXPECT_EQ(qv_GetDeflectTlOffset(5, &offset), 0);
  EXPECT_EQ(offset, 23);
}

TEST_F(DlogQueries, ChangedDefaultsWriteTheSectionsOfTheirKind) {
  LatheProcess();
  // Each section keeps its own bytes of the record: the whole lathe records (7, 8) the
  // tolerance, the plunge section (12) bytes from 767, the advanced entries (31, 32) from 587.
  auto fieldOf = [](int16_t section) {
    if (section == 12) return OpInfoField<double>{800};
    if (section >= 31 && section <= 34) return OpInfoField<double>{590};
    return OpInfoCommon::kTolerance;
  };
  struct Case {
    int32_t kind;
    std::vector<int16_t> written, untouched;
  };
  const Case cases[] = {
      {9, {7}, {12, 8, 31}},
      {5, {12, 8}, {7}},
      {2, {32, 7}, {31, 12}},
  };
  double mark = 0.25;
  for (const Case& c : cases) {
    mark += 0.125;
    trOpInfo info{};
    GetProcessOpInfo(&info, 2);
    for (int16_t section : {7, 12, 31})
      info.set(fieldOf(section), mark);
    SetProcessOpInfo(2, info);
    GetProcessOpInfo(&info, 2);
    ASSERT_EQ(info.get(OpInfoCommon::kTolerance), mark);
    qv_ChangedDefaults(c.kind);
    for (int16_t section : c.written) {
      trOpInfo stored{};
      ASSERT_EQ(LoadProcessDefaults(stored, section), 0) << section;
      EXPECT_EQ(stored.get(fieldOf(section)), mark) << "kind " << c.kind << " section " << section;
    }
    for (int16_t section : c.untouched) {
      trOpInfo stored{};
      LoadProcessDefaults(stored, section);
      EXPECT_NE(stored.get(fieldOf(section)), mark) << "kind " << c.kind << " section " << section;
    }
  }
}

TEST_F(DlogQueries, CoolantMenuPositionsCountFromZero) {
  CMachDef machine = the_machine_def;
  CCoolant flood;
  flood.code = 3;
  std::strcpy(flood.name, "Flood");
  CCoolant mist;
  mist.code = 7;
  std::strcpy(mist.name, "Mist");
  machine.coolants() = {flood, mist};
  SetCurrentMachineDef(machine);
  EXPECT_EQ(qv_CoolFun2Men(3), 0);
  EXPECT_EQ(qv_CoolFun2Men(7), 1);
  EXPECT_EQ(qv_CoolMen2Fun(0), 3);
  EXPECT_EQ(qv_CoolMen2Fun(1), 7);
  EXPECT_EQ(qv_CoolMen2Fun(2), 0);  // beyond the list
  EXPECT_EQ(qv_CoolFun2Men(5), 0);  // a code no coolant has: the first
}


// ---- The utility tools seen from the dialog ---------------------------------------------------

class DlogUToolWiring : public DlogModules {
 protected:
  void SetUp() override {
    DlogModules::SetUp();
    InstallDlogModules();
  }
  void TearDown() override {
    ClearScaleToolHooks();
    SetUToolDialogHooks(UToolDialogHooks{});
    SetUToolPositionSource(nullptr);
    SetUToolWindowOpenQuery(nullptr);
    SetProfilerQueryHooks(ProfilerQueryHooks{});
    DlogModules::TearDown();
  }
};

TEST_F(DlogUToolWiring, AnOperationsToolsGoToTheOpenDialog) {
  MakeOp(4, 0, 2);
  MakeOp(6, 0, 2);
  // With the dialog closed nothing is asked.
  UTools::InitOpUTools(6);
  EXPECT_EQ(GetCurUToolSet(), nullptr);
  ASSERT_TRUE(CallDlogModule(3, 0, 4, 0));
  Mod(3).Reset();
  Mod(3).Set("id", 4);
  UTools::InitOpUTools(6);
  // The dialog takes operation 6, shows its tools and the set is the current one.
  const std::vector<std::string> lines = Lines(Mod(3).Log());
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "set_id_num 6 [Op #6 Utility Markers]");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "init_gui"), lines.end()) << Mod(3).Log();
  ASSERT_NE(GetCurUToolSet(), nullptr);
  EXPECT_EQ(GetCurUToolSet(), GetToolSetByIndex(6));
}

TEST_F(DlogUToolWiring, ADeletedSetIsNoLongerTheDialogs) {
  MakeOp(4, 0, 2);
  MakeOp(6, 0, 2);
  SelectUToolSet(6);
  SelectUToolSet(4);
  ASSERT_TRUE(CallDlogModule(3, 0, 4, 0));
  Mod(3).Reset();
  // Another operation's set goes: the dialog keeps its own.
  UTools::DeleteOpUTools(6);
  EXPECT_EQ(GetCurUToolSet(), GetToolSetByIndex(4));
  EXPECT_EQ(Mod(3).Log(), "");
  // Its own set goes: no current set is left and the module shows its defaults.
  UTools::DeleteOpUTools(4);
  EXPECT_EQ(GetCurUToolSet(), nullptr);
  EXPECT_EQ(Mod(3).LastIndex(), -1);
  qv_TraverseUtilTools(1, 0, 0, 0);  // nothing left to step through
  qv_ClearUtilTools(0, 1);
}


// A set's selection reaches the dialog only while the dialog is up for that set's operation and
// the set is the dialog's: selecting, stepping and selecting none (the defaults, index -1).
TEST_F(DlogUToolWiring, ASelectedToolsValuesGoToTheDialogOpenForItsOperation) {
  MakeOp(4, 0, 2);
  MakeOp(6, 0, 2);
  SelectUToolSet(6);
  UtilToolSet* other = GetCurUToolSet();
  UToolInfo info{};
  other->AddTool(CreateUTool(2, kUDwell, 0, info, ""));
  SelectUToolSet(4);
  UtilToolSet* set = GetCurUToolSet();
  ASSERT_NE(set, other);
  const int32_t features[] = {3, 7, 9};
  const int32_t kinds[] = {kUDwell, kUSpindleSpeed, kUFeedRate};
  for (int32_t i = 0; i < 3; ++i) {
    set->AddTool(CreateUTool(features[i], kinds[i], 0, info, ""));
    set->At(i)->SetPlaced(true);
  }
  // The dialog closed: the selection changes, nothing is sent.
  set->Select(1);
  EXPECT_EQ(set->GetCurrent(), 1);
  EXPECT_EQ(Mod(3).Log(), "");

  ASSERT_TRUE(CallDlogModule(3, 0, 4, 0));
  Mod(3).Reset();
  Mod(3).Set("id", 4);
  set->Select(2);
  EXPECT_EQ(Lines(Mod(3).Log()), std::vector<std::string>{"set_info 2 kind 0 feature 9"});
  set->SelectNext(true);  // wraps to the first placed tool
  EXPECT_EQ(Mod(3).LastIndex(), 0);
  EXPECT_EQ(Mod(3).LastPlace().feature, 3);
  EXPECT_EQ(Mod(3).LastInfo().kind, kUDwell);
  set->SelectNext(false);
  EXPECT_EQ(Mod(3).LastIndex(), 2);
  set->Select(-1);
  EXPECT_EQ(Mod(3).LastIndex(), -1) << "none selected: the defaults";
  EXPECT_EQ(Mod(3).LastPlace().feature, -1);

  // The dialog up for another operation, or a set that is not the dialog's: nothing is sent.
  Mod(3).Reset();
  Mod(3).Set("id", 6);
  set->Select(1);
  EXPECT_EQ(set->GetCurrent(), 1);
  other->Select(0);
  EXPECT_EQ(other->GetCurrent(), 0);
  EXPECT_EQ(Mod(3).Log(), "");
}

// Scaling a toolpath takes the operation's tools along: a quarter arc scaled unevenly becomes a
// run of lines, so the elements after it move up; a tool on the arc goes to its last line, one
// on the next line keeps its parameter on that line's new index, and one on an element of no
// length goes to the end of the motion before it.
TEST_F(DlogUToolWiring, ScalingAToolpathMovesItsToolsOntoTheNewElements) {
  MakeOp(5, 0, 2);
  CFeature arc = StoredPathPart::Line({10, 0, 0}, {0, 10, 0});
  arc.set_type(kFeatCircle);
  SetArcGeometry(arc, TPt3d{0, 0, 0}, 10, 1);
  StoredPathPart part(dir_ + "/part.rsc", 5,
                      {arc, StoredPathPart::Line({0, 10, 0}, {0, 0, 0}), StoredPathPart::Line({0, 0, 0}, {0, 0, 0}),
                       StoredPathPart::Line({0, 0, 0}, {5, 0, 0})});
  ASSERT_TRUE(part.ok());
  SetOpCS(5, WPStdCS(1, kStdXY));
  SelectUToolSet(5);
  UtilToolSet* set = GetCurUToolSet();
  const int32_t at[] = {0, 1, 2, 3};
  const double param[] = {0.5, 0.25, 0.5, 0.4};
  for (int32_t i = 0; i < 4; ++i) set->AddTool(MakeUTool(kUDwell, 0, 5, at[i], param[i], 1.0, 0, ""));
  ClearCurUToolSet();  // the scale makes the operation's set current itself

  ScaleOpPath(5, OpScaleRequest{2, 0, 50, 0, 0});  // X twice, Y as it was
  CPath scaled = OpenOpToolpath(5, true);
  ASSERT_TRUE(scaled.is_open());
  const int32_t n = scaled.count() - 3;  // the lines the arc became
  ASSERT_GT(n, 2);
  EXPECT_EQ(GetCurUToolSet(), set);
  struct Case {
    int32_t feature;
    double parameter;
    TPt3d point;
  } want[] = {{n - 1, 0.5, {}}, {n, 0.25, {0, 7.5, 0}}, {n, 1.0, {0, 0, 0}}, {n + 2, 0.4, {4, 0, 0}}};
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(set->At(i)->featureIndex(), want[i].feature) << i;
    EXPECT_NEAR(set->At(i)->parameter(), want[i].parameter, 1e-12) << i;
    if (i == 0) continue;
    TPt3d p{9, 9, 9};
    set->At(i)->GetPosition(&p);
    EXPECT_NEAR(p.x, want[i].point.x, 1e-9) << i;
    EXPECT_NEAR(p.y, want[i].point.y, 1e-9) << i;
  }
  // The tool from the arc stands on the scaled arc's last line, half way along it.
  CFeature last;
  ASSERT_TRUE(scaled.get_raw(n - 1, last));
  EXPECT_NEAR(last.end().x, 0, 1e-9);
  EXPECT_NEAR(last.end().y, 10, 1e-9);
}

// A utility tool stands on its operation's toolpath, at its feature and parameter, in the world
// CS (here the operation's CS is the world's own); a tool off the path stands nowhere.
TEST_F(DlogUToolWiring, AToolStandsOnItsOperationsToolpath) {
  // The path layer reaches the operation table as the program's start-up lets it.
  const OpAccessHooks savedAccess = GetOpAccessHooks();
  InstallOpAccessHooks();
  struct RestoreAccess {
    OpAccessHooks hooks;
    ~RestoreAccess() { SetOpAccessHooks(hooks); }
  } restoreAccess{savedAccess};
  MakeOp(5, 0, 2);
  SetOpCS(5, WPStdCS(1, kStdXY));
  // The part file that keeps the stored paths.
  const std::string partFile = dir_ + "/part.rsc";
  createresfile(partFile.c_str());
  const int16_t part = openresfile(partFile.c_str());
  ASSERT_GT(part, 0);
  const int16_t savedDoc = refnums.docRefNum;
  ResetPathTables();
  refnums.docRefNum = part;
  struct Restore {
    int16_t doc, part;
    ~Restore() {
      ResetPathTables();
      refnums.docRefNum = doc;
      CloseResFile(part);
    }
  } restore{savedDoc, part};
  ASSERT_EQ(LoadPathTables(), noErr);
  CPath path;
  ASSERT_TRUE(path.open_ex(0, int16_t(OpSlotPathIndex(0, GetOpDataIndex(5))), false, 1, 0));
  CFeature line;
  line.set_type(kFeatLine);
  line.set_start({1, 2, -1});
  line.set_end({5, 2, -1});
  path.append(line);
  line.set_start({5, 2, -1});
  line.set_end({5, 6, -3});
  path.append(line);
  ASSERT_TRUE(path.close());
  ASSERT_EQ(OpenOpToolpath(5, false).count(), 2);
  struct Case {
    int32_t feature;
    double parameter;
    TPt3d at;
  };
  const Case cases[] = {
      {0, 0.0, {1, 2, -1}}, {0, 0.25, {2, 2, -1}}, {1, 0.5, {5, 4, -2}}, {1, 1.0, {5, 6, -3}},
      {2, 0.5, {0, 0, 0}},   // beyond the path
      {-1, 0.5, {0, 0, 0}},  // on no feature
  };
  for (const Case& c : cases) {
    UTool* t = MakeUTool(kUDwell, 0, 5, c.feature, c.parameter, 1.0, 0, "");
    ASSERT_NE(t, nullptr);
    TPt3d p{9, 9, 9};
    t->GetPosition(&p);
    EXPECT_NEAR(p.x, c.at.x, 1e-9) << c.feature << " " << c.parameter;
    EXPECT_NEAR(p.y, c.at.y, 1e-9) << c.feature << " " << c.parameter;
    EXPECT_NEAR(p.z, c.at.z, 1e-9) << c.feature << " " << c.parameter;
    delete t;
  }
}


// The pattern path is compared with the one the workgroup gives now by its points only: here the
// operation has no listed workgroup, so the rebuilt path has none.
TEST_F(DlogUToolWiring, APatternNeedsAnUpdateOnlyWhenItsPointsDiffer) {
  const OpAccessHooks savedAccess = GetOpAccessHooks();
  InstallOpAccessHooks();
  const std::string partFile = dir_ + "/pattern.rsc";
  createresfile(partFile.c_str());
  const int16_t part = openresfile(partFile.c_str());
  ASSERT_GT(part, 0);
  const int16_t savedDoc = refnums.docRefNum;
  ResetPathTables();
  refnums.docRefNum = part;
  struct Restore {
    OpAccessHooks access;
    int16_t doc, part;
    ~Restore() {
      ResetPathTables();
      refnums.docRefNum = doc;
      CloseResFile(part);
      SetOpAccessHooks(access);
    }
  } restore{savedAccess, savedDoc, part};
  ASSERT_EQ(LoadPathTables(), noErr);
  MakeOp(5, 0, 2);
  auto store = [](int32_t type) {
    CPath path;
    ASSERT_TRUE(path.open_ex(GetOpPatternPathKind(5), GetOpDataIndex(5), false, 1, 0));
    path.clear();
    CFeature f;
    f.set_type(type);
    f.set_start({1, 2, 0});
    f.set_end({3, 2, 0});
    path.append(f);
    ASSERT_TRUE(path.close());
  };
  // Without the operation dialog there is no operation to compare.
  store(kFeatPoint);
  EXPECT_FALSE(qv_NeedPatternUpdate());
  ASSERT_TRUE(CallDlogModule(kOperDlgModule, 0, 5, 0));
  struct Case {
    int32_t stored;
    bool needed;
  };
  for (const Case& c : {Case{kFeatLine, false}, Case{kFeatPoint, true}}) {
    store(c.stored);
    ASSERT_EQ(OpenOpPatternPath(5).count(), 1);
    EXPECT_EQ(qv_NeedPatternUpdate(), c.needed) << c.stored;
  }
}

}  // namespace
