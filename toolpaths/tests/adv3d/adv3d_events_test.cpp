// The engine's custom process: what its registration installs and how the program's events
// reach the scripted engine as commands.
#include "document/custom_fields.h"
#include "document/op_info.h"
#include "document/partio/process_defaults.h"
#include "services/log.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "services/callback_lists.h"
#include "services/custom_op_registries.h"
#include "services/plugin_registries.h"
#include "tools/part/tool_events.h"
#include "toolpaths/adv3d/adv3d_events.h"
#include "toolpaths/adv3d/adv3d_files.h"
#include "toolpaths/adv3d/adv3d_tool_levels.h"
#include "toolpaths/adv3d/adv3d_host.h"
#include "toolpaths/adv3d/adv3d_module.h"
#include "toolpaths/tests/adv3d/adv3d_stream_fixture.h"
#include "toolpaths/tests/adv3d/module/adv3d_script.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

using namespace adv3dtest;

namespace {

// Key of the custom-event table: SetUp registers the process under this name, and Event and the
// Get calls must pass the same text to find its handlers.
constexpr const char* kName = "Engine Surfacing";

class Adv3DEvents : public StreamTest {
 protected:
  // Registries, callback lists and the batch state are global to the program, so they are emptied
  // before the registration; a handler left by an earlier test would otherwise stay in its slot,
  // since registering keeps what is already set.
  void SetUp() override {
    StreamTest::SetUp();
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    EmptyAdv3DRegistry();
    UnloadAdv3DModule();
    CustomOpEventCallbacks::ClearAll();
    ClearToolCallBacks();
    ClearCallbackLists();
    ForgetAdv3DEvents();
    // This handle is the test's own, used to look up the script functions. The tests rely on it
    // naming the same loaded library as LoadAdv3DModuleIn below, because a library opened twice
    // from one path shares its data.
    engine_ = dlopen((std::string(KV_ADV3D_ENGINE_DIR) + kAdv3DModuleName).c_str(),
                     RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(engine_, nullptr) << dlerror();
    set_ = reinterpret_cast<Adv3DScriptSetProc>(dlsym(engine_, "Adv3DScript_Set"));
    reset_ = reinterpret_cast<Adv3DScriptResetProc>(dlsym(engine_, "Adv3DScript_Reset"));
    commandCount_ = reinterpret_cast<Adv3DScriptCountProc>(dlsym(engine_, "Adv3DScript_CommandCount"));
    command_ = reinterpret_cast<Adv3DScriptCommandProc>(dlsym(engine_, "Adv3DScript_Command"));
    opArg_ = reinterpret_cast<Adv3DScriptOpArgProc>(dlsym(engine_, "Adv3DScript_OpArg"));
    ASSERT_TRUE(set_ && reset_ && commandCount_ && command_ && opArg_);
    reset_();
    ASSERT_EQ(LoadAdv3DModuleIn(KV_ADV3D_ENGINE_DIR), 0);
    a_ = NewCSFromMatrix(trMatrix{}, 1, "A");
    InitProcessList();
    Adv3DRegistration r{};
    std::strcpy(r.name, kName);
    std::strcpy(r.textA, "A text");
    RegisterAdv3DProcess(r);
    reset_();  // the commands of each test from here
  }
  // Runs even when an ASSERT in SetUp has ended it early, hence the null check on the handle. The
  // program's module is unloaded before the test gives up its own handle.
  void TearDown() override {
    UnloadAdv3DModule();
    if (engine_) dlclose(engine_);
    CustomOpEventCallbacks::ClearAll();
    ClearToolCallBacks();
    ClearCallbackLists();
    ForgetAdv3DEvents();
    EmptyAdv3DRegistry();
    StreamTest::TearDown();
  }
  // Sends one event through the table as the program would. The preset -77 is a value no test
  // expects, so an event without a handler fails twice: on Invoke's result and on the returned
  // number.
  static int32_t Event(int32_t event, int32_t a, int64_t b = 0) {
    int32_t result = -77;
    EXPECT_TRUE(CustomOpEventCallbacks::Invoke(kName, event, a, b, &result)) << event;
    return result;
  }
  // Command codes in the order the engine received them since the last reset_, which is why tests
  // reset just before the step they examine.
  std::vector<int32_t> Commands() {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < commandCount_(); ++i) out.push_back(command_(i));
    return out;
  }
  // The item number is 10 + p, so process 1 carries item 11 and process 2 item 12. Tests give an
  // operation the same item to tie it to its process. Tool 0 stands for no tool.
  void MakeProcess(int16_t p, int16_t tool) {
    NewProcessSlot(p);
    SetProcessStatus(p, 2);
    SetProcessTool(p, tool);
    SetProcessItem(p, int16_t(10 + p));
  }

  int16_t a_ = 0;
  // The function pointers below point into this library and are valid while the handle is open.
  void* engine_ = nullptr;
  Adv3DScriptSetProc set_ = nullptr;
  Adv3DScriptResetProc reset_ = nullptr;
  Adv3DScriptCountProc commandCount_ = nullptr;
  Adv3DScriptCommandProc command_ = nullptr;
  Adv3DScriptOpArgProc opArg_ = nullptr;
};

TEST_F(Adv3DEvents, TheRegistrationInstallsTheCustomEventsUnderTheEnginesName) {
  const std::set<int32_t> registered{7,  8,  9,  11, 12, 13, 14, 24, 25, 26, 27,
                                     28, 29, 30, 32, 33, 34, 35, 36, 39, 40};
  // Walks the whole event range and compares both ways, so a handler missing from the list and a
  // handler installed beyond it both fail.
  for (int32_t e = 0; e < CustomOpEventCallbacks::kEvents; ++e)
    EXPECT_EQ(CustomOpEventCallbacks::Get(kName, e) != nullptr, registered.count(e) == 1) << e;
  EXPECT_EQ(GetAdv3DEventState().textA, "A text");
  // A count of exactly one also shows that the registration did not add its tool callbacks twice.
  EXPECT_EQ(CountToolCallBacks(5), 1);
  EXPECT_EQ(CountToolCallBacks(7), 1);
  // Request 30 during the start registers through the same path; a slot set before stays.
  CustomOpEventCallbacks::ClearAll();
  // Slot 7 is filled before registering again and slot 8 is left empty: afterwards 7 must still
  // hold this routine while 8 has received the engine's.
  const CustomOpEventProc mine = [](int32_t, int64_t) { return 42; };
  ASSERT_EQ(qv_SetCustomOpEventCallBack(kName, 7, mine), 0);
  Adv3DRegistration r{};
  std::memset(r.name, 'n', sizeof r.name);  // no terminator: read within the field
  // Copies the name with its own terminator, leaving the 'n' bytes behind it up to the end of the
  // field; the name must be read as ending at that terminator.
  std::strcpy(r.name, kName);
  Adv3DHostCallback(kAdv3DRegister, &r, nullptr);
  EXPECT_EQ(CustomOpEventCallbacks::Get(kName, 7), mine);
  EXPECT_NE(CustomOpEventCallbacks::Get(kName, 8), nullptr);
  // Event 41 lies just past the highest registered number, 40, and is refused.
  EXPECT_EQ(qv_SetCustomOpEventCallBack(kName, 41, mine), -1);
}

// Event 8 asks the engine for a creation and counts it as pending when the answer is 1; event 9
// announces a finished operation. With two creations pending, the first event 9 must send nothing
// to the engine.
TEST_F(Adv3DEvents, ABatchStartsOnlyAfterTheLastOperationOfEveryCreation) {
  MakeProcess(1, 0);
  MakeProcess(2, 0);
  set_(kAdv3DCreateOps, nullptr, 0, 1);
  EXPECT_EQ(Event(8, 1), 1);
  EXPECT_EQ(Event(8, 2), 1);
  EXPECT_EQ(GetAdv3DEventState().pendingCreations, 2);
  PendingOp(1, a_);
  SetOpProcessItem(1, 11);
  PendingOp(2, a_);
  SetOpProcessItem(2, 12);
  // Status 2 is set on purpose so that the drop to 1 in event 9 can be seen.
  SetOpStatus(1, 2);
  EXPECT_EQ(Event(9, 1), 0);
  EXPECT_EQ(GetOpStatus(1), 1);
  EXPECT_EQ(GetOpCustomName(1), kName);
  EXPECT_EQ(Commands(), (std::vector<int32_t>{kAdv3DCreateOps, kAdv3DCreateOps}));
  EXPECT_EQ(Event(9, 2), 0);
  // The second event 9 ends both creations: one batch of both operations.
  const std::vector<int32_t> cmds = Commands();
  // At least four, because the batch may send further commands after naming its two operations.
  // Indexes 2 and 3 follow the two creation requests already in the list.
  ASSERT_GE(cmds.size(), 4u);
  EXPECT_EQ(cmds[2], kAdv3DOpProcess);
  EXPECT_EQ(opArg_(2), 1);
  EXPECT_EQ(cmds[3], kAdv3DOpProcess);
  EXPECT_EQ(opArg_(3), 2);
  EXPECT_EQ(GetAdv3DEventState().pendingCreations, 0);
  EXPECT_TRUE(GetAdv3DEventState().newOps.empty());
  EXPECT_NE(GetInputGeomMgr(1), nullptr);
}

// An engine answer of 0 turns into result 2 and leaves the pending count alone. If it were
// counted, a batch would wait for an operation that never comes.
TEST_F(Adv3DEvents, ACreationTheEngineRefusesIsNotWaitedFor) {
  set_(kAdv3DCreateOps, nullptr, 0, 0);
  EXPECT_EQ(Event(8, 1), 2);
  EXPECT_EQ(GetAdv3DEventState().pendingCreations, 0);
  // Event 39 asks the same and answers 0 whatever the engine says.
  set_(kAdv3DCreateOps, nullptr, 0, 1);
  EXPECT_EQ(Event(39, 1), 0);
  EXPECT_EQ(GetAdv3DEventState().pendingCreations, 0);
  EXPECT_EQ(Commands(), (std::vector<int32_t>{kAdv3DCreateOps, kAdv3DCreateOps}));
}

TEST_F(Adv3DEvents, AChangeAfterAnEditTellsTheEngineWhatChanged) {
  MakeProcess(1, 0);
  MakeProcess(2, 4);
  struct Case {
    int16_t process;
    std::vector<int32_t> edit, change;
  } cases[] = {
      // Without a tool the edit only closes the dialog; the change then is code 11.
      {1, {kAdv3DDialog}, {kAdv3DProcessChanged}},
      // With a tool the edit has told code 11 already; the change is checked (code 13).
      {2, {kAdv3DDialog, kAdv3DProcessChanged}, {kAdv3DCheckProcess}},
  };
  // The edit and the change that follows are recorded separately, with a reset between them, so
  // each list holds the commands of one event.
  for (const Case& k : cases) {
    reset_();
    EXPECT_EQ(Event(24, k.process), 1);
    EXPECT_EQ(Commands(), k.edit) << k.process;
    reset_();
    EXPECT_EQ(Event(7, k.process), 1);
    EXPECT_EQ(Commands(), k.change) << k.process;
  }
  // A plain change is checked; an answer of -1 marks the operations invalid for the check.
  reset_();
  set_(kAdv3DCheckProcess, nullptr, 0, -1);
  // Process 1 again, but without an edit before it: the same event that sent code 11 in the loop
  // now sends the check. The effect of an edit is therefore used up by the first change after it.
  EXPECT_EQ(Event(7, 1), 1);
  EXPECT_EQ(Commands(), (std::vector<int32_t>{kAdv3DCheckProcess}));
  EXPECT_FALSE(GetAdv3DEventState().opsValid);
  EXPECT_EQ(Event(35, 1), 1);  // the process is known
  // Without solids this event answers 6 in the geometry test; here the invalid mark ends it
  // earlier with 1.
  EXPECT_EQ(Event(11, 1), 1);  // the check fails at once
}

// Event 13 opens a change and event 14 closes one. Two opens need two closes: the count goes 2, 1,
// 0, and the engine hears of it at 0. The tool change made meanwhile sends nothing of its own,
// then or later.
TEST_F(Adv3DEvents, ToolChangesWaitForOpenChangesToClose) {
  EXPECT_EQ(Event(13, 0), 0);
  EXPECT_EQ(Event(13, 0), 0);
  CallToolCallBacks(7, 3, nullptr);
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(Event(14, 5), 0);
  EXPECT_TRUE(Commands().empty());
  set_(kAdv3DProcessEvent14, nullptr, 0, -1);
  EXPECT_EQ(Event(14, 5), 0);
  EXPECT_EQ(Commands(), (std::vector<int32_t>{kAdv3DProcessEvent14}));
  EXPECT_FALSE(GetAdv3DEventState().opsValid);
  reset_();
  // With no change open the tool event passes at once, and the engine is then asked whether one of
  // its dialogs is open.
  CallToolCallBacks(7, 3, nullptr);
  EXPECT_EQ(Commands(), (std::vector<int32_t>{kAdv3DToolEvent, kAdv3DDialogOpen}));
}

// With an engine dialog open the tool dialog, when it is open too, is told (4103).
std::vector<int32_t> gHostMessages;
bool gToolDialogOpen = false;
// Stands in for the tool dialog's host. It notes each message and answers 1 to 4102 when the test
// wants the dialog to count as open. A plain function cannot capture, so its state is at file
// scope.
intptr_t RecordingHost(int32_t message, intptr_t, void*) {
  gHostMessages.push_back(message);
  return message == 4102 && gToolDialogOpen ? 1 : 0;
}

TEST_F(Adv3DEvents, AToolChangeReachesAnOpenToolDialogWhileAnEngineDialogIsOpen) {
  SetToolDialogHost(&RecordingHost);
  struct Case {
    int32_t engineDialog;
    bool toolDialog;
    bool told;
  };
  // Either dialog open alone must not lead to message 4103; the third case, with both open, must.
  // The engine receives the same two commands in all three.
  for (const Case c : {Case{0, true, false}, Case{1, false, false}, Case{1, true, true}}) {
    SCOPED_TRACE(testing::Message() << c.engineDialog << " " << c.toolDialog);
    reset_();
    set_(kAdv3DDialogOpen, nullptr, 0, c.engineDialog);
    gToolDialogOpen = c.toolDialog;
    gHostMessages.clear();
    CallToolCallBacks(7, 3, nullptr);
    EXPECT_EQ(Commands(), (std::vector<int32_t>{kAdv3DToolEvent, kAdv3DDialogOpen}));
    const bool told = std::count(gHostMessages.begin(), gHostMessages.end(), 4103) == 1;
    EXPECT_EQ(told, c.told);
  }
  // The host is global, so it is removed before another test can reach it.
  SetToolDialogHost(nullptr);
}

TEST_F(Adv3DEvents, TheEnginesTextIsCutAtTheCallersBuffer) {
  // The scripted engine writes nothing: the buffer gets the empty text.
  char buffer[256];
  std::memset(buffer, 'x', sizeof buffer);
  // The caller's buffer travels as an integer in the event's second argument. It was filled with
  // 'x', so a zero in front proves that the handler wrote to it.
  EXPECT_EQ(Event(36, 1, reinterpret_cast<int64_t>(buffer)), 0);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(Commands(), (std::vector<int32_t>{kAdv3DProcessText}));
}

TEST_F(Adv3DEvents, TheGeometryCheckWithoutSolidsFailsAndTellsTheEngine) {
  MakeProcess(1, 0);
  MakeProcess(3, 0);
  // Whatever the engine answers, the result stays 6 and the same three commands are sent in the
  // same order.
  for (const int32_t answer : {0, 1, 2}) {
    reset_();
    set_(kAdv3DGeometryCheck, nullptr, 0, answer);
    EXPECT_EQ(Event(11, 1), 6) << answer;
    // Face-selection messages go to processes of status 2 only: these have no valid tool, so
    // their status reads 1.
    EXPECT_EQ(Commands(), (std::vector<int32_t>{kAdv3DGeometryCheck, kAdv3DStockSelection,
                                                kAdv3DSelectionVerdict}))
        << answer;
  }
  // With no engine loaded the check still fails with 6, so the verdict does not depend on the
  // engine being there.
  UnloadAdv3DModule();
  EXPECT_EQ(Event(11, 1), 6);
}

TEST_F(Adv3DEvents, TheDocumentClosingResetsTheBatch) {
  set_(kAdv3DCreateOps, nullptr, 0, 1);
  Event(8, 1);
  Event(13, 0);
  reset_();
  // This 8 belongs to the file callbacks and is unrelated to custom event 8 above. One pending
  // creation and one open change exist at this point, and both counts must return to 0.
  CallFileIOCallbacks(8, "part.kvx");
  EXPECT_EQ(Commands(), (std::vector<int32_t>{kAdv3DDialog, kAdv3DDocumentClosing}));
  EXPECT_EQ(GetAdv3DEventState().pendingCreations, 0);
  EXPECT_EQ(GetAdv3DEventState().openChanges, 0);
}

Adv3DToolpathHeader gHeader{};
// Two points give one stored line. The first list ends at (6, 0) and the second at (0, 6), so the
// check that x + y is 6 fits both operations.
Adv3DMove gMoves1[] = {{0, 0, 0, 2, {}}, {6, 0, 0, 2, {}}};
Adv3DMove gMoves2[] = {{0, 0, -2, 2, {}}, {0, 6, -2, 2, {}}};

TEST_F(Adv3DEvents, TwoCreationsRunAsOneBatchThroughTheTaskManager) {
  MakeProcess(1, 0);
  MakeProcess(2, 0);
  PendingOp(1, a_);
  SetOpProcessItem(1, 11);
  PendingOp(2, a_);
  SetOpProcessItem(2, 12);
  set_(kAdv3DCreateOps, nullptr, 0, 1);
  // This answer puts the second operation into the first one's task, so a single script has to
  // deliver both toolpaths, one start and end pair after the other.
  set_(kAdv3DWithFirstOp, nullptr, 0, 1);
  Adv3DBoundaryHandOver handOver{};
  handOver.key = 1;
  // Steps of 3 down from 0 give -3, -6 and -9; -12 would pass zmin. The engine's own level -4.5 is
  // 1.5 from -3, less than the gap of 2, so -3 gives way. The step handed back is 4.5, the
  // distance from 0 to -4.5.
  Adv3DZLevelsRecord levels{};
  levels.op = 1;
  levels.zmin = -10;
  levels.zmax = 0;
  levels.step = 3;
  levels.minGap = 2;
  levels.engineLevels = {{0, -4.5}};
  std::vector<Adv3DScriptStep> steps;
  // The steps hold pointers to the records, not copies, so the records must live until the run is
  // over; the results in levels are read from the same object afterwards.
  const auto add = [&steps](uint32_t r, void* rec) { steps.push_back({r, rec, 1, nullptr}); };
  add(kAdv3DBoundaryFiles, &handOver);
  add(kAdv3DZLevels, &levels);
  add(kAdv3DToolpathStart, &gHeader);
  for (Adv3DMove& m : gMoves1) add(kAdv3DLine, &m);
  add(kAdv3DToolpathEnd, nullptr);
  add(kAdv3DToolpathStart, &gHeader);
  for (Adv3DMove& m : gMoves2) add(kAdv3DLine, &m);
  add(kAdv3DToolpathEnd, nullptr);
  // Passed on after the last add, since a growing vector may move its storage and leave an earlier
  // data() pointer dangling.
  set_(kAdv3DGenerate, steps.data(), int32_t(steps.size()), 0);
  reinterpret_cast<Adv3DScriptSetRunStartProc>(dlsym(engine_, "Adv3DScript_SetRunStart"))(0, 1);
  reinterpret_cast<void (*)(int32_t)>(dlsym(recorder_, "Recorder_SetRunStages"))(1);

  Event(8, 1);
  Event(8, 2);
  Event(9, 1);
  EXPECT_EQ(GetOpStatus(1), 1);  // waiting for the other creation
  // The whole run takes place inside this call, so statuses and stored paths can be checked right
  // after it.
  Event(9, 2);
  for (const int16_t op : {1, 2}) {
    EXPECT_EQ(GetOpStatus(op), 2) << op;
    const auto path = StoredPath(op);
    ASSERT_EQ(path.size(), 1u) << op;
    EXPECT_EQ(path[0].end().x + path[0].end().y, 6.0) << op;
  }
  // The Z levels with a gap of 2: -4.5 takes -3's place.
  EXPECT_EQ(levels.levels, (std::vector<double>{-4.5, -6, -9}));
  EXPECT_EQ(levels.step, 4.5);
  // Emptied first so that the check below sees what remains once the registry has let go of its
  // entries. The folder itself must still exist, as is_empty throws on a missing path.
  EmptyAdv3DRegistry();
  const std::string folder = Adv3DCacheFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(Adv3DEvents, PaletteQueries) {
  char text[kAdv3DNameMax];
  std::memset(text, 'x', sizeof text);
  EXPECT_EQ(Adv3DPaletteCallback(0, reinterpret_cast<int64_t>(text), 0), 0);
  EXPECT_STREQ(text, "A text");
  EXPECT_EQ(Adv3DPaletteCallback(1, reinterpret_cast<int64_t>(text), 0), 0);
  // The registration left its other text zeroed. The buffer still held "A text", so the empty
  // string shows that the query wrote it.
  EXPECT_STREQ(text, "");
  int32_t value = 0;
  Adv3DPaletteCallback(5, reinterpret_cast<int64_t>(&value), -1);  // a negative index: nothing
  EXPECT_EQ(value, 0);
  Adv3DPaletteCallback(5, reinterpret_cast<int64_t>(&value), 0);
  EXPECT_EQ(value, 1069000);
}

std::vector<std::string> gLog;
void LogLine(bool, const std::string& line) { gLog.push_back(line); }

TEST_F(Adv3DEvents, PaletteQueryTwoMakesASurfaceProcessFromItsDefaults) {
  SetPartUnits(false);
  // A defaults file whose surfacing record names pattern 2 (section 21) and entry kind 4.
  const std::string path = dir_ + "sysdef.rsc";
  createresfile(path.c_str());
  const int16_t ref = openresfile(path.c_str(), fsRdWrPerm);
  ASSERT_GT(ref, 0);
  // Kept to be put back later: the default file is a global reference that other code reads.
  const int16_t oldRef = refnums.defaultRefNum;
  refnums.defaultRefNum = ref;
  // Each section gets its own fill byte, so the result shows where a byte came from: 0x11 the
  // surface record, 0xAB section 21, 0xCD section 18. The last must not show up in the pattern's
  // block, because pattern 2 selects section 21.
  std::vector<uint8_t> rec(kOpInfoSize, 0x11);
  const int32_t pattern = 2, entry = 4;
  // Copied with memcpy because offsets 425 and 545 are odd and an int32_t access there would be
  // misaligned.
  std::memcpy(rec.data() + 425, &pattern, 4);
  std::memcpy(rec.data() + 545, &entry, 4);
  const auto handleOf = [](const std::vector<uint8_t>& bytes) {
    Handle h = NewHandle(Size(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    return h;
  };
  UseResFile(ref);
  addresource(handleOf(rec), FourCC("MetC"), 17, "CAM Surface Process.Met");
  addresource(handleOf(std::vector<uint8_t>(34, 0xAB)), FourCC("MetC"), 21,
              "CAM Surface Intersection.Met");
  addresource(handleOf(std::vector<uint8_t>(44, 0xCD)), FourCC("MetC"), 18, "CAM Surface Lace.Met");
  // Back to the part's file before the process is made, so that the defaults file is reached
  // through defaultRefNum and not by being current.
  UseResFile(partRef_);

  EXPECT_EQ(Adv3DPaletteCallback(2, 7, 0), 0);
  trOpInfo info;
  GetProcessOpInfo(&info, 7);
  EXPECT_EQ(info.machineType(), 0);
  EXPECT_EQ(info.kind(), 4);
  EXPECT_EQ(GetProcessCustomName(7), kName);
  // Byte 13 is cleared on the way while its neighbour 12 keeps the fill of the record.
  EXPECT_EQ(info.bytes[13], 0);
  EXPECT_EQ(info.bytes[12], 0x11);
  EXPECT_EQ(info.bytes[3335], 0x11);
  // The 34 bytes of section 21 land at 3336 to 3369. The bytes at 3335 and 3370 are checked too,
  // to show that the copy neither starts early nor runs over.
  EXPECT_EQ(info.bytes[3336], 0xAB);  // the intersection pattern's block
  EXPECT_EQ(info.bytes[3369], 0xAB);
  EXPECT_EQ(info.bytes[3370], 0x11);
  int32_t got = 0;
  std::memcpy(&got, info.bytes + 545, 4);
  // The file said 4; making the process replaces it with 1.
  EXPECT_EQ(got, 1);
  EXPECT_EQ(GetProcessStatus(7), 1);  // no tool

  // Without the section the record keeps its values and the log says why.
  refnums.defaultRefNum = oldRef;
  CloseResFile(ref);
  UseResFile(partRef_);
  gLog.clear();
  KvSetLogSink(LogLine);
  trOpInfo fresh;
  // A fill different from the file's bytes, so that any write by the failing load would show; byte
  // 13, cleared in the successful case, must keep 0x22.
  std::memset(fresh.bytes, 0x22, sizeof fresh.bytes);
  EXPECT_EQ(LoadProcessDefaults(fresh, kSurfaceProcessSection), -1);
  // The sink is removed before the checks, because a failing ASSERT leaves the test at once and
  // would keep it installed.
  KvSetLogSink(nullptr);
  EXPECT_EQ(fresh.bytes[13], 0x22);
  ASSERT_EQ(gLog.size(), 1u);
  EXPECT_NE(gLog[0].find("section 17"), std::string::npos);
}

}  // namespace
