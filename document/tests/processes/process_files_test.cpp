// Process files: the group block a writer adds, the loader's retries and alerts, the receiving
// side of a transfer, the clipboard, and a whole write and read between two parts.
#include "document/partio/file_dialogs.h"
#include "document/partio/file_locations.h"
#include "document/processes/process_files.h"
#include "document/processes/process_transfer.h"
#include "geometry/machine_def_seam.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "document/tests/partio/partio_fixture.h"
#include "geometry/le_codec.h"
#include "platform/clipboard.h"
#include "services/run_mode.h"
#include "services/run_state.h"
#include "document/partio/part_document.h"

#include <filesystem>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using parttest::PartFlowTest;

// Takes ints so a test can list byte values without casts. Each value keeps its low 8 bits, so
// 0x80 is stored as 128.
std::vector<uint8_t> Bytes(std::initializer_list<int> v) {
  std::vector<uint8_t> out;
  for (int b : v) out.push_back(uint8_t(b));
  return out;
}

// The transfer's view of the tool table: imports are counted, a source tool s becomes 100 + s.
struct ToolWorld {
  // Counted by source tool number. A count of 1 after two processes named the same tool shows that
  // they shared one import.
  std::map<int16_t, int> imports;
  std::vector<std::string> calls;
  // Two bytes for each tool, starting with tool 0. The top two bits of the second byte hold the
  // status, so 0x80 is status 2 and tools 1 to 3 are complete here.
  std::vector<uint8_t> partTools = Bytes({0, 0, 1, 0x80, 2, 0x80, 3, 0x80});
};
// The hook lambdas capture nothing and reach the running test's ToolWorld through this pointer. It
// is valid from SetUp until TearDown, which takes the hooks away before it clears the pointer.
ToolWorld* gTools = nullptr;
// The argument list of each program start that was asked for. The spawn hook records it and
// reports success, so no program runs.
std::vector<std::vector<std::string>> gSpawned;

class ProcessFiles : public PartFlowTest {
 protected:
  // Builds on the part fixture, then puts every piece of global state these tests touch into a
  // known condition: the tool world, the spawn record, the clipboard, the hooks and the process
  // list.
  void SetUp() override {
    PartFlowTest::SetUp();
    tools_ = ToolWorld{};
    gTools = &tools_;
    gSpawned.clear();
    ResetClipboard();
    ProcessFileHooks hooks;
    hooks.toolListBytes = [](std::vector<uint8_t>& out) {
      out = gTools->partTools;
      return true;
    };
    // The three options are written without separators, so "import 7 101" means opt1 = 1, opt2 =
    // 0, opt3 = 1. Setting added to true reports the tool as new to the part.
    hooks.importTool = [](int16_t, const std::vector<uint8_t>&, int16_t source, int32_t opt1,
                          int32_t opt2, int32_t opt3, bool* added) -> int16_t {
      ++gTools->imports[source];
      gTools->calls.push_back("import " + std::to_string(source) + " " + std::to_string(opt1) +
                              std::to_string(opt2) + std::to_string(opt3));
      *added = true;
      // The offset keeps source and part numbers apart: source tool 7 must show up in the
      // processes as 107, so a number that was never translated fails the checks.
      return int16_t(100 + source);
    };
    // Whatever its number, a tool reports status 2, so the state of a tool in the part never holds
    // a process back in these tests.
    hooks.toolStatus = [](int16_t) { return int32_t(2); };
    // Logged in the same list as the imports, so a test can check that finishing comes after the
    // import of the same tool.
    hooks.finishImportedTool = [](int16_t, int16_t source, int16_t tool, bool units) {
      gTools->calls.push_back("finish " + std::to_string(source) + "->" + std::to_string(tool) +
                              (units ? " units" : ""));
    };
    SetProcessFileHooks(hooks);
    SetProcessSpawnHook([](const std::vector<std::string>& argv) {
      gSpawned.push_back(argv);
      return true;
    });
    FreshProcessList();
  }
  // An empty list outside any group.
  static void FreshProcessList() {
    // List and groups are both thrown away before the new list is made. Tests call this between
    // two parts, so that whatever the list holds afterwards can only have come from the file or
    // the clipboard.
    DisposeProcessList();
    DisposeProcessGroups();
    InitProcessList();
  }
  // The hooks go first because they use gTools. The server pointer must go too: the loader test
  // registers servers that live on its own stack and are gone by now.
  void TearDown() override {
    SetProcessFileHooks({});
    SetProcessSpawnHook(nullptr);
    SetProcessFileServer(nullptr);
    ResetClipboard();
    DisposeProcessList();
    DisposeProcessGroups();
    gTools = nullptr;
    PartFlowTest::TearDown();
  }

  // The seed varies the operation info, so a process can be recognised after it has moved to
  // another number or part. Status 2 is set by hand, also for a process with tool 0.
  static void MakeProcess(int16_t n, int16_t tool, uint8_t seed, int32_t kind = 1) {
    NewProcessSlot(n);
    SetProcessStatus(n, 2);
    SetProcessTool(n, tool);
    SetProcessOpInfo(n, MillInfo(kind, seed));
  }
  // Reads back from the open part's own document, so a test sees the stored bytes and not the
  // process list in memory.
  static std::vector<uint8_t> PartRes(ResType type, int16_t id) {
    return ResBytes(refnums.docRefNum, type, id);
  }
  // Decodes whole records only. A tail shorter than kStoredProcessSize ends the loop and is
  // ignored.
  static std::vector<StoredProcess> Records(const std::vector<uint8_t>& bytes) {
    std::vector<StoredProcess> out;
    for (size_t at = 0; at + kStoredProcessSize <= bytes.size(); at += kStoredProcessSize)
      out.push_back(DecodeStoredProcess(bytes.data() + at));
    return out;
  }
  // The first call passes no buffer and yields just the size, the second fills a buffer of that
  // size. A process without custom data gives an empty vector and no second call.
  static std::vector<uint8_t> Custom(int16_t n) {
    std::vector<uint8_t> out(size_t(GetProcessCustomData(n, nullptr)));
    if (!out.empty()) GetProcessCustomData(n, out.data());
    return out;
  }
  // The reverse of Records: packs the records back to back, as the receiving side expects them.
  static std::vector<uint8_t> RecordsOf(const std::vector<StoredProcess>& rs) {
    std::vector<uint8_t> out(rs.size() * kStoredProcessSize);
    for (size_t i = 0; i < rs.size(); ++i)
      EncodeStoredProcess(rs[i], out.data() + i * kStoredProcessSize);
    return out;
  }
  // Every record says number 1 on purpose. The receiving side hands out numbers itself, so four
  // such records can still land on four different numbers.
  static StoredProcess Record(int16_t tool, uint8_t seed, int32_t machine = 0, int32_t kind = 1) {
    StoredProcess r;
    r.number = 1;
    r.item = tool;
    r.info = MillInfo(kind, seed);
    r.info.setMachineType(machine);
    return r;
  }

  // Held by the fixture, so counts and calls start empty for each test.
  ToolWorld tools_;
};

// Three processes, two with custom data, show how offsets into the shared block run on and that
// numbers with gaps are kept.
TEST_F(ProcessFiles, TheGroupBlockLaysCustomDataEndToEnd) {
  ASSERT_TRUE(NewPart("a.ekvx"));
  MakeProcess(1, 3, 1);
  MakeProcess(2, 0, 2);
  // Number 5 leaves 3 and 4 empty. Three records are expected below, so empty numbers are not
  // stored.
  MakeProcess(5, 2, 3);
  const std::vector<uint8_t> ten = Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  const std::vector<uint8_t> six = Bytes({11, 12, 13, 14, 15, 16});
  SetProcessCustomData(1, 10, ten.data());
  SetProcessCustomData(5, 6, six.data());
  // With false as the last argument the unmarked processes are written too. The clipboard test
  // passes true.
  ASSERT_TRUE(WriteProcessGroupRes(refnums.docRefNum, 0, false));

  const std::vector<StoredProcess> rs = Records(PartRes(FourCC("prcs"), 0));
  ASSERT_EQ(rs.size(), 3u);
  // The offset is the total of the sizes before it. Process 1 takes bytes 0 to 9, process 2 has
  // none but still records offset 10, and process 5 starts at 10 as well, since process 2 added
  // nothing.
  struct Row {
    int16_t number, tool;
    int32_t plainSize, plainOffset, streamOffset, streamSize;
  } rows[] = {{1, 3, 10, 0, 0, 0}, {2, 0, 0, 10, 0, 0}, {5, 2, 6, 10, 0, 0}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rs[i].number, rows[i].number);
    EXPECT_EQ(rs[i].item, rows[i].tool);
    EXPECT_EQ(rs[i].plainSize, rows[i].plainSize);
    EXPECT_EQ(rs[i].plainOffset, rows[i].plainOffset);
    EXPECT_EQ(rs[i].streamOffset, rows[i].streamOffset);
    EXPECT_EQ(rs[i].streamSize, rows[i].streamSize);
  }
  // The expected block is 10 + 6 = 16 bytes, with no padding or header between the two pieces.
  std::vector<uint8_t> both = ten;
  both.insert(both.end(), six.begin(), six.end());
  EXPECT_EQ(PartRes(FourCC("pcst"), 0), both);
  // With every stream size at 0 this block is left out altogether, not written empty.
  EXPECT_FALSE(HasRes(refnums.docRefNum, FourCC("pcsx"), 0));
  EXPECT_EQ(PartRes(FourCC(".epr"), 0), Bytes({1, 0, 0, 0}));
  // The tool list goes into the file byte for byte as the toolListBytes hook delivered it.
  EXPECT_EQ(PartRes(FourCC("tcel"), 0), tools_.partTools);
}

TEST_F(ProcessFiles, AClipboardBlockHoldsOnlyTheMarkedProcessesAndNoneLeavesNoBlock) {
  ASSERT_TRUE(NewPart("a.ekvx"));
  MakeProcess(1, 1, 1);
  MakeProcess(2, 2, 2);
  MakeProcess(3, 3, 3);
  // Flag value 2 marks a process as selected. Only this one is written, and its record keeps
  // number 2 although it is the first in the block.
  SetProcessFlag(2, 2);
  ASSERT_TRUE(WriteProcessGroupRes(refnums.docRefNum, 0, true));
  const std::vector<StoredProcess> rs = Records(PartRes(FourCC("prcs"), 0));
  ASSERT_EQ(rs.size(), 1u);
  EXPECT_EQ(rs[0].number, 2);

  // The write above left a block under id 0. With no process marked the call returns false and
  // that older block is gone as well, so it cannot be taken for the current selection.
  SetProcessFlag(2, 0);
  EXPECT_FALSE(WriteProcessGroupRes(refnums.docRefNum, 0, true));
  EXPECT_FALSE(HasRes(refnums.docRefNum, FourCC("prcs"), 0));
}

// Only the text after the last dot is replaced, so "Bracket.old.part" keeps ".old". A name without
// a dot gets the extension added.
TEST_F(ProcessFiles, DefaultSaveNames) {
  EXPECT_EQ(DefaultProcessFileName("Bracket.old.part"), "Bracket.old.eprc2");
  EXPECT_EQ(DefaultProcessFileName("Bracket"), "Bracket.eprc2");
  EXPECT_EQ(DefaultProcessFileName("a.ekvx"), "a.eprc2");
}

// A server answering from a script of results, recording the calls.
class ScriptedServer : public ProcessFileServer {
 public:
  // One list of answers for each scripted call, starting as a single 0, the answer that lets the
  // loader go on. A test replaces only what it wants to fail.
  std::vector<int32_t> open{0}, tools{0}, processes{0}, copies{0};
  std::vector<std::string> calls;
  int32_t OpenProcFile(const char*) override { return Next("open", open); }
  int32_t LoadTools() override { return Next("tools", tools); }
  int32_t LoadProcesses() override { return Next("processes", processes); }
  int32_t CopyProcessesToPart(int16_t, int32_t, int32_t) override { return Next("copy", copies); }
  // Not scripted: it succeeds every time, and only the fact that it was called matters.
  int32_t CopyToolsToPart(int32_t, int32_t, int32_t) override {
    calls.push_back("copytools");
    return 0;
  }
  void CloseProcFile() override { calls.push_back("close"); }

 private:
  // Hands out the answers in order but never removes the last one, so {0} serves any number of
  // calls while {-3, 0} is busy once and then ready. A list must hold at least one answer, since
  // front() needs an element.
  int32_t Next(const char* what, std::vector<int32_t>& answers) {
    calls.push_back(what);
    const int32_t a = answers.front();
    if (answers.size() > 1) answers.erase(answers.begin());
    return a;
  }
};

// Tools, processes and the copy each get at most two tries, and the next step starts only when the
// one before has succeeded. The exact call lists also show that the file is closed once on each
// path, even after a failed open.
TEST_F(ProcessFiles, TheLoaderRetriesOnceAndClosesTheFileOnEveryPath) {
  // The answers to play, then the expected result and the expected calls in order. Tool answers
  // differ from the rest: -3 means try again, while a first -1 is accepted without a second call.
  struct Case {
    const char* what;
    std::vector<int32_t> open, tools, processes, copies;
    bool ok;
    std::vector<std::string> calls;
  } cases[] = {
      {"busy tools, then ready", {0}, {-3, 0}, {0}, {0}, true,
       {"open", "tools", "tools", "processes", "copy", "close"}},
      {"a first tool answer of -1 goes on", {0}, {-1}, {0}, {0}, true,
       {"open", "tools", "processes", "copy", "close"}},
      {"tools busy twice", {0}, {-3, -3}, {0}, {0}, false, {"open", "tools", "tools", "close"}},
      {"no file", {-1}, {0}, {0}, {0}, false, {"open", "close"}},
      {"processes on the second try", {0}, {0}, {-1, 0}, {0}, true,
       {"open", "tools", "processes", "processes", "copy", "close"}},
      {"processes never", {0}, {0}, {-1, -1}, {0}, false,
       {"open", "tools", "processes", "processes", "close"}},
      {"copy never", {0}, {0}, {0}, {-1, -1}, false,
       {"open", "tools", "processes", "copy", "copy", "close"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedServer server;
    server.open = c.open;
    server.tools = c.tools;
    server.processes = c.processes;
    server.copies = c.copies;
    SetProcessFileServer(&server);
    // Cleared for each case, so the size checked below counts only the boxes of this load.
    OSKClearMessageBoxLog();
    EXPECT_EQ(LoadProcessFile("/x.eprc2", 0, 1, false, 0, 1), c.ok);
    EXPECT_EQ(server.calls, c.calls);
    // A failed load is reported once, not once per try: "copy never" fails twice and still shows a
    // single box. A retry that works shows none.
    EXPECT_EQ(OSKMessageBoxLog().size(), c.ok ? 0u : 1u);
  }
  // With true as the fourth argument and 0 as the last, processes are neither loaded nor copied.
  // The tools are loaded and then copied by their own call.
  ScriptedServer tools;
  SetProcessFileServer(&tools);
  EXPECT_TRUE(LoadProcessFile("/x.eprc2", 0, 1, true, 0, 0));
  EXPECT_EQ(tools.calls, (std::vector<std::string>{"open", "tools", "copytools", "close"}));
}

TEST_F(ProcessFiles, IncomingProcessesShareTheirToolsAndKeepTheirCustomData) {
  // a and b share tool 7. u and v have no tool, and differ in that u is a lathe utility process
  // (machine 1, kind 4) while v is a plain mill process.
  StoredProcess a = Record(7, 1), b = Record(7, 2), u = Record(0, 3, 1, 4), v = Record(0, 4);
  // a owns bytes 0 to 2 of the plain block, which are 9, 8, 7. b asks for bytes 2 to 5, but the
  // block ends at byte 4.
  a.plainSize = 3;
  a.plainOffset = 0;
  b.plainSize = 4;
  b.plainOffset = 2;  // runs past the 5-byte block: left out, the process kept
  std::vector<uint8_t> records = RecordsOf({a, b, u, v});
  records.resize(records.size() + 100);  // a trailing part record is no record
  const std::vector<uint8_t> plain = Bytes({9, 8, 7, 6, 5});
  // The source tool list is empty, yet tool 7 is still imported, because the processes name it.
  const std::vector<uint8_t> srcTools;
  IncomingProcesses in;
  in.records = &records;
  in.plain = &plain;
  in.srcTools = &srcTools;
  // Start 0 outside any group, with an empty list: the four records take numbers 1 to 4.
  EXPECT_TRUE(CopyProcessesToPart(in, 0, 1, 0));

  EXPECT_EQ(tools_.imports[7], 1);
  // A single import and a single finish for the two users of tool 7. Process b takes over the
  // result 107 without another call.
  EXPECT_EQ(tools_.calls, (std::vector<std::string>{"import 7 101", "finish 7->107"}));
  struct Row {
    int16_t n;
    int32_t status;
    int16_t tool;
    std::vector<uint8_t> custom;
  } rows[] = {{1, 2, 107, Bytes({9, 8, 7})}, {2, 2, 107, {}}, {3, 2, 0, {}}, {4, 1, 0, {}}};
  // Statuses show what a missing tool means. The utility process 3 stays at 2 with tool 0, while
  // mill process 4 drops to 1 because it still needs a tool.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.n);
    EXPECT_EQ(GetProcessStatus(r.n), r.status);
    EXPECT_EQ(GetProcessTool(r.n), r.tool);
    EXPECT_EQ(Custom(r.n), r.custom);
    // What has just arrived is left marked, including the process whose custom data was refused.
    EXPECT_TRUE(GetProcessFlag(r.n) & 2);
  }
  // The 100 extra bytes did not become a fifth process.
  EXPECT_EQ(GetProcessStatus(5), 0);
}

TEST_F(ProcessFiles, UtilityMarkersFollowTheListWhenTheTransferChangesWhetherTheyApply) {
  // Static so that the captureless lambda below can reach it, and therefore cleared by hand in
  // case the test runs more than once in one program run.
  static std::vector<int> changes;
  changes.clear();
  // Starts from the hooks already in place, so the fixture's tool hooks stay active and only the
  // two marker hooks are added.
  ProcessFileHooks hooks = GetProcessFileHooks();
  // Markers apply while the list holds a lathe utility process.
  hooks.utilityMarkersApply = [] {
    // Process numbers run from 1 to 99, and only status 2 on machine type 1 counts.
    for (int16_t n = 1; n <= 99; ++n)
      if (GetProcessStatus(n) == 2 && GetProcessMachineType(n) == 1) return true;
    return false;
  };
  hooks.utilityMarkersChanged = [](bool now) { changes.push_back(now ? 1 : 0); };
  SetProcessFileHooks(hooks);
  const std::vector<uint8_t> mill = RecordsOf({Record(0, 1)});
  const std::vector<uint8_t> utility = RecordsOf({Record(0, 2, 1, 4)});
  IncomingProcesses in;
  in.records = &mill;
  CopyProcessesToPart(in, 1, 1, 0);
  // The answer was no before the mill process arrived and is no afterwards, so nothing is
  // announced.
  EXPECT_TRUE(changes.empty());
  in.records = &utility;
  CopyProcessesToPart(in, 1, 1, 0);
  // The utility process turns the answer from no to yes, which gives exactly one notice carrying
  // the new state.
  EXPECT_EQ(changes, (std::vector<int>{1}));
  CopyProcessesToPart(in, 1, 1, 0);
  EXPECT_EQ(changes, (std::vector<int>{1}));  // applied before and after
}

TEST_F(ProcessFiles, NumbersInUseAreSkippedAndTheListEndsAt99) {
  MakeProcess(3, 0, 1);
  // From start 97 only 97 and 99 are free. Of the four records the first takes 97, the second
  // skips 98 and takes 99, and the last two find nothing.
  MakeProcess(98, 0, 2);
  const std::vector<uint8_t> records =
      RecordsOf({Record(0, 10), Record(0, 11), Record(0, 12), Record(0, 13)});
  IncomingProcesses in;
  in.records = &records;
  qvi_SetSilent(0);
  OSKClearMessageBoxLog();
  // The call still returns true although two records were dropped. The message box is the only
  // sign of the loss.
  EXPECT_TRUE(CopyProcessesToPart(in, 97, 1, 0));
  EXPECT_EQ(GetProcessStatus(97), 1);
  EXPECT_EQ(GetProcessStatus(99), 1);
  trOpInfo kept;
  GetProcessOpInfo(&kept, 98);
  // Byte 100 of the operation info depends on the seed, so it tells the existing process 98 (seed
  // 2) from an arriving one.
  EXPECT_EQ(kept.bytes[100], MillInfo(1, 2).bytes[100]);  // not overwritten
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);  // the two that found no number, said once

  // From a given start below the existing ones.
  FreshProcessList();
  MakeProcess(1, 0, 1);
  MakeProcess(2, 0, 2);
  // Start 1 is only where the search begins. Numbers 1 and 2 are in use, so the four records take
  // 3 to 6.
  EXPECT_TRUE(CopyProcessesToPart(in, 1, 1, 0));
  for (int16_t n = 1; n <= 6; ++n) EXPECT_NE(GetProcessStatus(n), 0) << n;
  // Processes that were there before are not marked, so the marks single out the new arrivals.
  EXPECT_EQ(GetProcessFlag(1), 0);
  EXPECT_TRUE(GetProcessFlag(3) & 2);
}

TEST_F(ProcessFiles, CopyingToolsImportsEachCompleteToolOnceAndEndsTheRunsMarks) {
  ProcessFileHooks hooks = GetProcessFileHooks();
  hooks.clearToolMarks = [] { gTools->calls.push_back("clear marks"); };
  SetProcessFileHooks(hooks);
  // Source tools 2 (complete) and 5 (status 1: not taken).
  std::vector<uint8_t> src(2 * 10, 0);
  // The status of source tool s sits in the top two bits of byte 2s + 1. Tool 2 is byte 5 with 2
  // << 6 = 0x80, tool 5 is byte 11 with 1 << 6 = 0x40.
  src[5] = uint8_t(2u << 6);
  src[11] = uint8_t(1u << 6);
  EXPECT_TRUE(CopyToolsToPart(3, src, 0, 1, 1));
  // Options 0, 1, 1 reach the import unchanged as "011". Tool 5 does not appear, and the marks are
  // cleared last, once the tools are finished.
  EXPECT_EQ(tools_.calls, (std::vector<std::string>{"import 2 011", "finish 2->102 units", "clear marks"}));
}

TEST_F(ProcessFiles, StartZeroInAGroupReplacesTheSelectedProcesses) {
  ASSERT_TRUE(NewPart("a.ekvx"));
  // A current group is what gives start 0 its replacing meaning here. The test sets it back to 0
  // at the end.
  SetCurrentGroupId(AllocProcessGroupId());
  for (int16_t n = 1; n <= 4; ++n) MakeProcess(n, 0, uint8_t(n));
  // Processes 2 and 4 are the selection that the two incoming records replace.
  SetProcessFlag(2, 2);
  SetProcessFlag(4, 2);
  const std::vector<uint8_t> records = RecordsOf({Record(0, 20), Record(0, 21)});
  IncomingProcesses in;
  in.records = &records;
  // After 2 and 4 are removed, 3 is the last one left, so the arrivals take 4 and 5. Number 2
  // stays empty although it is free.
  EXPECT_TRUE(CopyProcessesToPart(in, 0, 1, 0));
  EXPECT_EQ(GetProcessStatus(2), 0);
  EXPECT_EQ(GetProcessFlag(1), 0);
  EXPECT_EQ(GetProcessFlag(3), 0);
  for (int16_t n : {4, 5}) {
    trOpInfo info;
    GetProcessOpInfo(&info, n);
    // Seeds 20 and 21 land on numbers 4 and 5, hence 16 + n. A match on 4 also proves that the old
    // process 4, seed 4, is gone.
    EXPECT_EQ(info.bytes[100], MillInfo(1, uint8_t(16 + n)).bytes[100]) << n;
    EXPECT_TRUE(GetProcessFlag(n) & 2) << n;
  }
  SetCurrentGroupId(0);
}

TEST_F(ProcessFiles, AProcessFileCarriesProcessesAndToolsFromOnePartToAnother) {
  ASSERT_TRUE(NewPart("a.ekvx"));
  MakeProcess(1, 1, 1);
  MakeProcess(2, 2, 2);
  // Processes 1 and 3 use the same tool, so three processes must bring over just two tools.
  MakeProcess(3, 1, 3);
  const std::vector<uint8_t> custom = Bytes({4, 3, 2, 1});
  SetProcessCustomData(2, 4, custom.data());
  trOpInfo sent;
  GetProcessOpInfo(&sent, 3);
  // Kept for comparison: writing lib.eprc2 must leave the open part under its own name and volume.
  const std::string nameBefore = parttest::CountedText(rPart.fileName);
  const uint16_t volumeBefore = rPart.volume;
  Str255 name;
  Counted(name, "lib.eprc2");
  static int refreshed = 0;
  refreshed = 0;
  // Stands in for the step of that name and counts its runs. It is unregistered right after the
  // write, before the count is checked.
  RegisterPartFlowStep("RefreshToolProfiles", [] {
    ++refreshed;
    return true;
  });
  ASSERT_TRUE(WriteProcessFile(name, PartsFolder(), false, 1));
  RegisterPartFlowStep("RefreshToolProfiles", nullptr);
  EXPECT_EQ(refreshed, 1) << "the drawn tool profiles are brought up to date first";
  EXPECT_EQ(parttest::CountedText(rPart.fileName), nameBefore);
  EXPECT_EQ(rPart.volume, volumeBefore);
  // The group block went into lib.eprc2 and not into the open part, so the marker that
  // WriteProcessGroupRes leaves must be missing here.
  EXPECT_FALSE(HasRes(refnums.docRefNum, FourCC(".epr"), 0));
  ASSERT_EQ(gSpawned.size(), 1u);
  // The finished file is handed to the compactor once, by its full path.
  EXPECT_EQ(gSpawned[0], (std::vector<std::string>{"-proc_compactor", PartPath("lib.eprc2")}));
  ASSERT_TRUE(ClosePart(true, false));

  FreshProcessList();
  ASSERT_TRUE(NewPart("b.ekvx"));
  // No scripted server is set in this test, so the load really reads the file that was just
  // written.
  ASSERT_TRUE(LoadProcessFile(PartPath("lib.eprc2").c_str(), 0, 1, false, 0, 1));
  // The size is checked before the entries, because looking up a missing tool with [] would add it
  // to the map.
  EXPECT_EQ(tools_.imports.size(), 2u);
  EXPECT_EQ(tools_.imports[1], 1);
  EXPECT_EQ(tools_.imports[2], 1);
  for (int16_t n = 1; n <= 3; ++n) EXPECT_EQ(GetProcessStatus(n), 2) << n;
  EXPECT_EQ(GetProcessTool(1), 101);
  EXPECT_EQ(GetProcessTool(2), 102);
  EXPECT_EQ(GetProcessTool(3), 101);
  EXPECT_EQ(Custom(2), custom);
  trOpInfo info;
  GetProcessOpInfo(&info, 3);
  // The whole operation info of process 3 is compared byte by byte, so any field lost on the way
  // through the file shows up.
  EXPECT_EQ(std::memcmp(info.bytes, sent.bytes, kOpInfoSize), 0);
}

// A process file is opened as a part where it is served from (quietly, by the secondary
// instance): that open keeps its block of processes, and its close leaves the file, even when
// the part it was written from was never saved.
TEST_F(ProcessFiles, AProcessFileOpenedQuietlyKeepsItsProcessesAndOutlivesTheClose) {
  ASSERT_TRUE(NewPart("a.ekvx"));
  ASSERT_EQ(GetPartStatus(), 1) << "a new part, never saved";
  MakeProcess(1, 1, 1);
  Str255 name;
  Counted(name, "lib.eprc2");
  ASSERT_TRUE(WriteProcessFile(name, PartsFolder(), false, 1));
  EXPECT_EQ(GetPartStatus(), 1) << "the open part is still the never-saved one";
  ASSERT_TRUE(ClosePart(true, false));
  FreshProcessList();
  // The second round shows that the first open and close did no harm: the file must still be there
  // and still hold its block.
  for (int round = 0; round < 2; ++round) {
    SetQuietPartOpen(true);
    ASSERT_TRUE(Open("lib.eprc2")) << round;
    // Exactly one record: the quiet open neither dropped the process nor added any.
    EXPECT_EQ(PartRes(FourCC("prcs"), 0).size(), size_t(kStoredProcessSize)) << round;
    ASSERT_TRUE(ClosePart(true, false));
    // The quiet setting is global, so it covers just this open and close and is taken back before
    // the next step.
    SetQuietPartOpen(false);
    EXPECT_TRUE(std::filesystem::exists(PartPath("lib.eprc2"))) << round;
  }
}

TEST_F(ProcessFiles, CopyAndPasteMoveAProcessBetweenParts) {
  ASSERT_TRUE(NewPart("a.ekvx"));
  MakeProcess(1, 1, 1);
  MakeProcess(2, 2, 2);
  SetProcessFlag(2, 2);
  CopyProcessesToClipboard();
  EXPECT_TRUE(gSpawned.empty());  // no compacting of the clipboard's file
  // Part a is closed before the paste, so the process has to come from the clipboard and not from
  // an open document.
  ASSERT_TRUE(ClosePart(true, false));

  FreshProcessList();
  ASSERT_TRUE(NewPart("b.ekvx"));
  PasteProcessesFromClipboard();
  // The copied process was number 2 in part a. It takes the first free number in part b, while
  // tool 102 shows that it is still the one that used tool 2.
  EXPECT_EQ(GetProcessStatus(1), 2);
  EXPECT_EQ(GetProcessTool(1), 102);
  EXPECT_EQ(GetProcessStatus(2), 0);

  // A clipboard of another program version pastes nothing.
  ASSERT_TRUE(OpenClipboard());
  const std::vector<uint8_t> other(256, 'x');
  // Only the version entry is replaced. Opening the clipboard does not empty it, so the difference
  // in version alone has to stop the paste.
  SetClipboardData(RegisterClipboardFormat(kAppVersionClipFormat), other.data(), other.size());
  CloseClipboard();
  PasteProcessesFromClipboard();
  EXPECT_EQ(GetProcessStatus(3), 0);
}

TEST_F(ProcessFiles, TheDialogsWriteAndReadThroughTheFileDialogModule) {
  ASSERT_TRUE(NewPart("Bracket.old.ekvx"));
  MakeProcess(1, 1, 1);
  // Without its module the dialog cannot appear. The save then ends in an alert, and no compactor
  // is started.
  UnloadFileDialogModule();
  SaveProcessFileDialog();
  EXPECT_TRUE(AnyAlertContains("SYSTEM ERROR: PLEASE RE-INSTALL"));
  EXPECT_TRUE(gSpawned.empty());

  ASSERT_EQ(LoadFileDialogModuleFrom(KV_FILE_DIALOG_MODULE), 0);
  // Answers are queued ahead and used up by the next dialog, so each dialog call below needs its
  // own entry.
  QueueFileDialogModuleAnswer(kKvAnswerChoose, (dir_ + "parts/").c_str(), "lib.eprc2");
  SaveProcessFileDialog();
  EXPECT_TRUE(std::filesystem::exists(PartPath("lib.eprc2")));
  EXPECT_EQ(gSpawned.size(), 1u);
  trFileLoc loc{};
  // The chosen place is remembered in the process file slot of the user's locations.
  ASSERT_EQ(GetFileLoc(user_, kProcessFileLocSlot, &loc), noErr);
  EXPECT_EQ(parttest::CountedText(loc.name), "lib.eprc2");
  ASSERT_TRUE(ClosePart(true, false));

  FreshProcessList();
  ASSERT_TRUE(NewPart("b.ekvx"));
  QueueFileDialogModuleAnswer(kKvAnswerChoose, (dir_ + "parts/").c_str(), "lib.eprc2");
  OpenProcessFileDialog();
  EXPECT_EQ(GetProcessStatus(1), 2);
  EXPECT_EQ(GetProcessTool(1), 101);
  // A cancelled dialog must leave the list as it was, with number 2 still empty.
  QueueFileDialogModuleAnswer(kKvAnswerCancel, nullptr, nullptr);
  OpenProcessFileDialog();
  EXPECT_EQ(GetProcessStatus(2), 0);
  // The loaded module would outlast this test, so it is let go here.
  UnloadFileDialogModule();
}

}  // namespace
