/*
 * Brings stored processes and their tools into the open part, and carries processes between parts
 * through a file. CopyProcessesToPart decodes the records in order, finds each accepted one a free
 * number, imports its tool and fills the slot; type events and window updates wait until the last
 * record is done. Its tool import is shared with CopyToolsToPart, and a map that lives for one
 * call keeps a source tool from being imported twice. The clipboard itself carries only a version
 * stamp and a two-byte folder reference, while the processes lie in a file with a fixed name that
 * Paste loads.
 */
#include "document/processes/process_transfer.h"

#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/opcreate/creation_ready.h"
#include "document/partio/part_document.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "document/processes/process_files.h"
#include "geometry/machine_def_seam.h"
#include "platform/clipboard.h"
#include "platform/files.h"
#include "services/alerts.h"
#include "services/clipboard_stamp.h"
#include "services/folders.h"
#include "services/log.h"
#include "services/run_mode.h"
#include "services/version.h"

#include <cstring>
#include <string>
#include <utility>

namespace {

constexpr int16_t kLastProcess = 99;
constexpr uint8_t kSelectedFlag = 2;
constexpr int32_t kSystemFilesFolder = 5;
constexpr int32_t kToolMarkImported = 4;
constexpr const char* kSkippedText =
    "Some processes were not added: the process list holds processes 1 to 99 only.";

void (*gCutDeleter)() = nullptr;

using ToolMap = std::vector<std::pair<int16_t, int16_t>>;  // {new number, source number}

// Gives -1 for a source tool not yet taken. 0 can be a recorded result, so callers test for >= 0
// and not for > 0.
int16_t MappedTool(const ToolMap& map, int16_t source) {
  for (const auto& [made, from] : map)
    if (from == source) return made;
  return -1;
}

bool InBlock(int32_t offset, int32_t size, const std::vector<uint8_t>* block) {
  // The 64-bit sum cannot wrap: offset 100 with size 50 needs a block of at least 150 bytes. A
  // null block, a negative offset or a size of zero or less fails as well.
  return block && offset >= 0 && size > 0 && uint64_t(offset) + uint64_t(size) <= block->size();
}

// Entries are two bytes, low byte first: entry 3 is read from bytes 6 and 7, and 05 80 gives
// 0x8005. An entry past the end of the list reads as 0.
int16_t ToolEntry(const std::vector<uint8_t>& tools, int32_t i) {
  const size_t at = size_t(i) * 2;
  if (at + 2 > tools.size()) return 0;
  return int16_t(uint16_t(tools[at]) | uint16_t(tools[at + 1]) << 8);
}

// Imports the source tool once per transfer; the part's number of it.
int16_t TakeTool(int16_t srcFile, const std::vector<uint8_t>& srcTools, int16_t source,
                 int32_t opt1, int32_t opt2, int32_t opt3, bool reconcileUnits, ToolMap& map) {
  const int16_t known = MappedTool(map, source);
  if (known >= 0) return known;
  const ProcessFileHooks& h = GetProcessFileHooks();
  bool added = false;
  const int16_t made =
      h.importTool ? h.importTool(srcFile, srcTools, source, opt1, opt2, opt3, &added) : 0;
  // Recorded even when the result is 0, as it is without an import hook, so the next process with
  // this tool does not ask again.
  map.emplace_back(made, source);
  // Only a tool that the import reports as added, and that has a status, is finished and marks the
  // part changed.
  if (added && h.toolStatus && h.toolStatus(made) != 0) {
    if (h.finishImportedTool) h.finishImportedTool(srcFile, source, made, reconcileUnits);
    SetPartChanged(true);
  }
  return made;
}

void TypeEvent(int32_t event, int16_t n) {
  const std::string name = GetProcessName(n);
  if (!name.empty()) OpCustomTypeEvent(name.c_str(), event, n, 0, nullptr);
}

std::string ClipFolder() {
  char folder[kZmkPathMax] = {};
  qv_GetFolderPath(kSystemFilesFolder, folder, int32_t(sizeof folder));
  std::string f(folder);
  // The slash lets callers append the file name directly. An empty path stays empty, which
  // CopyProcessesToClipboard tests for.
  if (!f.empty() && f.back() != '/') f += '/';
  return f;
}

}  // namespace

bool CopyProcessesToPart(const IncomingProcesses& in, int16_t start, int32_t opt1, int32_t opt2) {
  const ProcessFileHooks& h = GetProcessFileHooks();
  // Read before the list changes; the comparison at the end calls the change hook only if the
  // answer differs.
  const bool markersBefore = h.utilityMarkersApply && h.utilityMarkersApply();
  if (h.clearToolMarks) h.clearToolMarks();
  if (GetCurrentProcess() > 0) CloseProcessDialogs(GetCurrentProcess());

  int16_t k = start;
  // With a current group the selected processes are deleted and numbering starts after the last
  // one kept. If 1 to 5 exist and 2 and 5 are selected, last ends as 4 and k becomes 5; the gap at
  // 2 is not refilled. If all were selected, k is 1. Without a current group nothing is deleted
  // and the search starts at 1.
  if (start == 0) {
    k = 1;
    if (GetCurrentGroupId() != 0) {
      int16_t last = 0;
      for (int16_t n = 1; n <= kLastProcess; ++n) {
        if (GetProcessStatus(n) == 0) continue;
        if (GetProcessFlag(n) & kSelectedFlag) {
          DeleteProcess(n);
          if (GetOpServiceHooks().refreshProcessTile) GetOpServiceHooks().refreshProcessTile(n);
        } else {
          last = n;
        }
      }
      k = int16_t(last + 1);
    }
  }
  SetProcessListClassCache(-1);

  const std::vector<uint8_t> none;
  // A null block is treated as an empty one: no record is copied, but the closing steps still run.
  const std::vector<uint8_t>& records = in.records ? *in.records : none;
  const std::vector<uint8_t>& srcTools = in.srcTools ? *in.srcTools : none;
  // A trailing part of a record is no record.
  const size_t count = records.size() / size_t(kStoredProcessSize);
  // Shared by all records, so two processes that used the same source tool end up with the same
  // tool here.
  ToolMap map;
  int32_t skipped = 0;
  for (size_t i = 0; i < count; ++i) {
    const StoredProcess r = DecodeStoredProcess(records.data() + i * size_t(kStoredProcessSize));
    // A refused record uses up no number and is not counted as skipped.
    if (!AcceptStoredRecord(r.info)) continue;
    // Processes already in the list are never overwritten, and the list ends at 99.
    while (k >= 1 && k <= kLastProcess && GetProcessStatus(k) != 0) ++k;
    // k never goes back, so once it has passed 99 the remaining accepted records all end here.
    // With only 98 and 99 free, three records fill both and leave skipped at 1.
    if (k < 1 || k > kLastProcess) {
      ++skipped;
      continue;
    }
    int16_t tool = r.item;
    bool complete = false;
    if (tool > 0) {
      const int32_t machine = r.info.machineType();
      // With a tool, machine types 0 and 1 count as complete except for kind 5; without one, only
      // a process that IsLUtilityInfo accepts does. Complete becomes status 2, otherwise 1.
      complete = (machine == 0 || machine == 1) && r.info.kind() != 5;
      tool = TakeTool(in.srcFile, srcTools, tool, opt1, opt2, 1, false, map);
    } else {
      complete = IsLUtilityInfo(r.info);
    }
    NewProcessSlot(k);
    SetProcessStatus(k, complete ? 2 : 1);
    SetProcessTool(k, tool);
    SetProcessOpInfo(k, r.info);
    // Offsets and lengths come from the file: a block that does not fit is left out and the
    // process kept.
    if (in.plain && r.plainSize != 0) {
      if (InBlock(r.plainOffset, r.plainSize, in.plain))
        SetProcessCustomData(k, r.plainSize, in.plain->data() + r.plainOffset);
      else
        KvLogInfo("process %d: custom data outside its block, left out", k);
    }
    if (in.stream && r.streamSize != 0) {
      if (InBlock(r.streamOffset, r.streamSize, in.stream))
        SetProcessCustomDataExBlock(k, r.streamSize, in.stream->data() + r.streamOffset);
      else
        KvLogInfo("process %d: named-stream data outside its block, left out", k);
    }
    // The new processes are left selected, so a later transfer with start 0 into a current group
    // replaces them.
    SetProcessFlag(k, kSelectedFlag);
    OpNotifySelectionListeners(kProcessListCode, 0, k, 0);
    ++k;
  }

  // Runs over the whole list, not just the new processes, and only after the last record, so
  // callbacks for event 14 see the finished list.
  for (int16_t n = 1; n <= kLastProcess; ++n) {
    if (GetProcessStatus(n) == 0) continue;
    const int16_t tool = GetProcessTool(n);
    if (tool > 0 && h.toolMark && h.toolMark(tool) == kToolMarkImported && h.setToolMark)
      h.setToolMark(tool, 0);
    TypeEvent(14, n);
  }
  if (h.refreshListWindows) h.refreshListWindows();
  SetOpenedFromGroupId(0);
  if (GetFirstProcessMachineType() == 1 && h.selectTurningCS) h.selectTurningCS();
  const bool markersNow = h.utilityMarkersApply && h.utilityMarkersApply();
  if (markersNow != markersBefore && h.utilityMarkersChanged) h.utilityMarkersChanged(markersNow);

  if (skipped > 0) {
    KvLogInfo("%d incoming processes found no number up to 99 and were not added", skipped);
    if (!qvi_GetSilent()) OK_Alert(kSkippedText);
  }
  // The copy itself went through: the loader must not try again and copy the rest twice.
  return true;
}

bool CopyToolsToPart(int16_t srcFile, const std::vector<uint8_t>& srcTools, int32_t opt1,
                     int32_t opt2, int32_t opt3) {
  ToolMap map;
  for (int16_t i = 0; i <= 998; ++i) {
    // The unsigned cast matters for the shift below: 0x8005 gives 2, while as a negative int16_t
    // it would give -2.
    const uint16_t entry = uint16_t(ToolEntry(srcTools, i));
    // Only entries whose top two bits are binary 10 are taken: 0x8005 passes, 0x4005 and 0xC005 do
    // not.
    if ((entry >> 14) != 2) continue;
    if (MappedTool(map, i) >= 0) continue;
    // Units are reconciled here, unlike in CopyProcessesToPart, which passes false.
    TakeTool(srcFile, srcTools, i, opt1, opt2, opt3, true, map);
  }
  // The run is over: the marks of the tools it placed go.
  const ProcessFileHooks& h = GetProcessFileHooks();
  if (h.clearToolMarks) h.clearToolMarks();
  return true;
}

// ---- The clipboard ----------------------------------------------------------------------------

void CopyProcessesToClipboard() {
  if (!OpenClipboard()) return;
  EmptyClipboard();
  const std::string folder = ClipFolder();
  const int16_t wd = folder.empty() ? int16_t(0) : zmk_storeWD(folder.c_str());
  // Set only around the file write; there is no return before it is cleared again.
  SetWritingProcessClipboard(true);
  Str255 name;
  // A Str255 keeps its length in byte 0 and the characters from byte 1; this name has 16.
  name[0] = uint8_t(std::strlen(kProcessClipFileName));
  std::memcpy(name + 1, kProcessClipFileName, name[0]);
  // The clipboard has already been emptied, so if this write fails it stays empty and the earlier
  // content is gone.
  const bool written = wd != 0 && WriteProcessFile(name, wd, false, 1);
  if (written) {
    PutClipboardVersion();
    // Low byte first: a reference of 0x0102 is stored as 02 01.
    const uint8_t ref[2] = {uint8_t(wd & 0xFF), uint8_t((wd >> 8) & 0xFF)};
    SetClipboardData(RegisterClipboardFormat(kProcessClipFormat), ref, sizeof ref);
  }
  SetWritingProcessClipboard(false);
  CloseClipboard();
}

void SetProcessCutDeleter(void (*deleteSelected)()) { gCutDeleter = deleteSelected; }

void CutProcessesToClipboard() {
  CopyProcessesToClipboard();
  if (gCutDeleter) gCutDeleter();
}

void PasteProcessesFromClipboard() {
  // Taken before the load, which can change the answer; the steps after the load depend on the old
  // value.
  const int32_t before = GetFirstProcessMachineType();
  if (!OpenClipboard()) return;
  if (!IsClipboardFromThisVersion()) {
    CloseClipboard();
    return;
  }
  const std::string path = ClipFolder() + kProcessClipFileName;
  LoadProcessFile(path.c_str(), 0, 1, false, 0, 1);
  const ProcessFileHooks& h = GetProcessFileHooks();
  // These adjustments are made only if the list answered 2 before the paste. A result of 0 on a
  // machine with a rotary axis, with at most one complete process, adopts that process's tool CS;
  // a result of 1 selects the turning CS.
  if (before == 2) {
    const int32_t after = GetFirstProcessMachineType();
    const MachineDefHooks& machine = GetMachineDefHooks();
    const bool rotary = machine.machineHasRotaryAxis && machine.machineHasRotaryAxis();
    if (after == 0 && rotary && h.adoptProcessToolCS && CountCompleteProcesses() <= 1)
      h.adoptProcessToolCS(GetFirstCompleteProcess());
    if (after == 1 && h.selectTurningCS) h.selectTurningCS();
  }
  CloseClipboard();
}
