// The exported functions that drive the secondary instance: open a part or process file there,
// pull its tools, processes, holder solids and custom data across, and copy what is chosen into
// the open part. The copies go through the part's own import of tools and processes, reading
// the secondary's file (a private read-only copy of it) as their source.
#include <cstring>
#include <string>
#include <vector>

#include "document/processes/process_files.h"
#include "document/processes/process_transfer.h"
#include "platform/le_bytes.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/ipc/headless_server.h"
#include "plugins/ipc/secondary_client.h"
#include "solids/selection/solid_list.h"
#include "tools/archive/tool_store_archives.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/part/holder_solids.h"
#include "tools/part/tool_attributes.h"
#include "tools/part/tool_marks.h"
#include "tools/part/tool_matching.h"
#include "tools/part/tool_path_copies.h"
#include "tools/part/tool_table.h"
#include "platform/memory.h"
#include "services/alerts.h"
#include "services/run_mode.h"
#include "services/log.h"

namespace {

// Holds the last block that QV_IPC_LoadCustomPartData received. It changes together with
// gHasCustom, the flag the getters test, and stays until the next load or
// ReleaseSecondaryCustomData.
std::vector<uint8_t> gCustom;
bool gHasCustom = false;

// Highest tool number; TransferTool answers null outside 1 to 999.
constexpr int32_t kToolNumbers = 999;

// True only when the exchange gave 0, so callers cannot tell a broken exchange (-1) from an answer
// of length 0 (-2).
bool Send(int32_t command, int32_t argument, const std::string& text, std::vector<uint8_t>* reply) {
  return SendHeadlessRequest(MakeHeadlessRequest(command, argument, text), reply) == 0;
}

// An entry of 0x8005, for example, has status 2 and slot 5.
int32_t Status(uint16_t entry) { return entry >> 14; }
int32_t Slot(uint16_t entry) { return entry & 0x3FFF; }

// The secondary's tool object of tool number `tool`, or null.
const QVTools::QV_MarskTool* TransferTool(int32_t tool) {
  // A number in range but beyond the end of a short list is caught later: its entry reads as 0,
  // whose status is not 2.
  if (tool < 1 || tool > kToolNumbers) return nullptr;
  const uint16_t entry = SecondaryToolEntry(tool);
  if (Status(entry) != 2) return nullptr;
  // The slot counts among the tools loaded by QV_IPC_LoadTools, so the held list and the loaded
  // tools must come from the same load.
  return QVTools::GetLoadedTool(Slot(entry));
}

// The secondary's file as a source for the part's import, open while the object lives.
class SecondarySource {
 public:
  // The open stands in the body, not in an initializer list, because ref_ is declared before
  // copy_: as an initializer it would write into a string not yet constructed.
  SecondarySource() { ref_ = OpenProcessFileCopy(SecondaryFilePath().c_str(), &copy_); }
  ~SecondarySource() { CloseProcessFileCopy(ref_, copy_); }
  // A copied object would close the same file reference a second time.
  SecondarySource(const SecondarySource&) = delete;
  SecondarySource& operator=(const SecondarySource&) = delete;
  // Turns every reference that is not positive into -1, so callers need only test for a value
  // above 0.
  int16_t Ref() const { return ref_ > 0 ? ref_ : -1; }

 private:
  int16_t ref_ = -1;
  std::string copy_;
};

// After an import added tool n from source tool s: its attributes, stored paths and holder
// solid from the source.
void FinishImportedTool(int16_t file, int32_t source, int32_t n) {
  ReadToolAttributeRecords(file, int16_t(source), n);
  ImportToolPathCopies(file, source, n);
  ImportHolderSolid(file, source, n);
}

// One tool of the secondary into the part through the part's import (ImportTransferTool).
int16_t ImportTransferTool(int32_t source, int16_t file, int32_t skipHolderCheck, int32_t keep,
                           int32_t match, bool* added) {
  // The three flags go over in another order than this function takes them: keep, match, then
  // skipHolderCheck.
  const int16_t n = QVTools::ImportToolFromPart(file, SecondaryToolList(), int16_t(source), added,
                                                keep != 0, match != 0, skipHolderCheck != 0);
  // When the import answers with a tool without adding one, that tool's attributes, paths and
  // holder are left alone.
  if (*added && n > 0) FinishImportedTool(file, source, n);
  return n;
}

}  // namespace

void ReleaseSecondaryCustomData() {
  gCustom.clear();
  gHasCustom = false;
}

extern "C" {

// Answers 2 when a secondary already runs, 0 when one was started and -1 when the start failed.
int32_t QV_IPC_StartServer(void) {
  if (IsSecondaryRunning()) return 2;
  if (StartSecondaryInstance()) return 0;
  const char* text = "Could not determine if secondary process was running properly";
  // A silent run shows no box; the failure still reaches the log, as the headless alerts do.
  if (qvi_GetSilent() && !IsScript()) KvLogInfo("%s", text);
  else OK_Alert(text);
  return -1;
}

int32_t QV_IPC_CloseServer(void) { return CloseSecondaryServer(); }

int32_t QV_IPC_OpenFile(const char* path) {
  ResetSecondaryIdleTimer();
  if (!path) return -99;
  return OpenSecondaryFile(path, kHeadlessOpenPart);
}

int32_t QV_IPC_OpenProcFile(const char* path) {
  ResetSecondaryIdleTimer();
  if (!path) return -99;
  // The machine has to reach the secondary before the file does; if it cannot be sent, the file is
  // not opened.
  if (SendSecondaryMachine() != 0) return -99;
  return OpenSecondaryFile(path, kHeadlessOpenProcessFile);
}

int32_t QV_IPC_CloseFile(void) {
  const int32_t r = CloseSecondaryFile(kHeadlessClosePart);
  // Negative errors pass unchanged; other results keep only their low byte, so 0x101 comes back as
  // 1.
  return r < 0 ? r : (r & 0xFF);
}

int32_t QV_IPC_CloseProcFile(void) {
  const int32_t r = CloseSecondaryFile(kHeadlessCloseProcessFile);
  return r < 0 ? r : (r & 0xFF);
}

// The order matters: the archive brings the tools, then the list brings the entries whose slots
// point at them, and paths and holders follow. Answers -1 without an open file or a list, -2
// without an archive, and -3 when memory runs out or the archive cannot be read.
int32_t QV_IPC_LoadTools(void) {
  if (!IsSecondaryFileOpen()) return -1;
  ResetSecondaryIdleTimer();
  std::vector<uint8_t> reply;
  if (!Send(kSecondaryToolArchive, 0, {}, &reply) || reply.empty()) return -2;
  Handle h = NewHandle(Size(reply.size()));
  if (!h) return -3;
  std::memcpy(*h, reply.data(), reply.size());
  const bool read = QVTools::ImportLoadedTools(h);
  // Disposed whether or not the read worked, so every path below is free of the handle.
  DisposeHandle(h);
  if (!read) return -3;
  if (!Send(kSecondaryToolList, 0, {}, &reply)) return -1;
  // Too short for one 16-bit entry: the tools just read are dropped along with the list, so no
  // entry points at a slot, and the load still counts as done.
  if (reply.size() < 2) {
    QVTools::SetLoadedTools({});
    SetSecondaryToolList({});
    return 0;
  }
  SetSecondaryToolList(reply);
  // The secondary writes its tools' paths and attributes, then readies its holder solids.
  std::vector<uint8_t> ignored;
  // The answer is not checked; a failure here does not fail the load of the tools.
  Send(kSecondaryToolPaths, 0, GetTransferFilePath(), &ignored);
  // Without a holder list the load still succeeds and just skips the export of holder solids.
  if (!Send(kSecondaryHolderList, 0, {}, &ignored)) return 0;
  return QV_IPC_ExportToolHolders();
}

int32_t QV_IPC_GetNumTools(int32_t* count) {
  if (!IsSecondaryFileOpen()) return -1;
  ResetSecondaryIdleTimer();
  if (!count) return -1;
  // An empty list is answered with -2 rather than a count of 0.
  if (SecondaryToolList().empty()) return -2;
  int32_t n = 0;
  for (int32_t t = 1; t <= kToolNumbers; ++t)
    if (TransferTool(t)) ++n;
  // Kept for SecondaryToolCount as well as given to the caller.
  SetSecondaryToolCount(n);
  *count = n;
  return 0;
}

int32_t QV_IPC_GetToolList(int32_t* tools) {
  if (!IsSecondaryFileOpen()) return -1;
  ResetSecondaryIdleTimer();
  if (!tools) return -1;
  // No size is passed, so the array needs room for the count from QV_IPC_GetNumTools, which
  // applies the same test. Numbers come out ascending: with tools 3 and 7 held, tools[0] is 3 and
  // tools[1] is 7.
  int32_t k = 0;
  for (int32_t t = 1; t <= kToolNumbers; ++t)
    if (TransferTool(t)) tools[k++] = t;
  return 0;
}

int32_t QV_IPC_GetToolType(int32_t tool, int32_t* toolClass) {
  if (!IsSecondaryFileOpen()) return -1;
  ResetSecondaryIdleTimer();
  // The bound is that of every tool number, not the count of tools held.
  const QVTools::QV_MarskTool* t = TransferTool(tool);
  if (!t) return -1;
  // With a null toolClass the call just tells whether the tool is held.
  if (toolClass) *toolClass = int32_t(QVTools::GetToolClass(t));
  return 0;
}

int32_t QV_IPC_FindMatchingTool(int32_t tool, int32_t* partTool, int32_t* level) {
  if (!IsSecondaryFileOpen()) return -1;
  ResetSecondaryIdleTimer();
  if (!partTool) return -2;
  if (!level) return -3;
  *partTool = -1;
  *level = 0;
  const QVTools::QV_MarskTool* incoming = TransferTool(tool);
  // A tool that is not held is no error: the call answers 0 with partTool 0 and level 0.
  if (!incoming) {
    *partTool = 0;
    return 0;
  }
  int32_t a = 0;
  ReadProcessLoadOptions(&a, nullptr);
  SecondarySource source;
  // FindMatchingPartTool: the part's matching, the holders compared unless the match option
  // is set.
  *partTool = FindMatchingTool(tool, source.Ref(), incoming, level, a == 0);
  return 0;
}

int32_t QV_IPC_CopyToolToPart(int32_t tool, int32_t* newTool) {
  if (!IsSecondaryFileOpen()) return -1;
  ResetSecondaryIdleTimer();
  int32_t freeNo = 0;
  // Only checks that the part has a free number left; freeNo is not passed on. The import picks
  // the number itself, and newTool reports the one it gave.
  for (int32_t n = 1; n <= kToolNumbers && freeNo == 0; ++n)
    if (GetToolTableStatus(n) == 0) freeNo = n;
  if (freeNo == 0) return -1;
  SecondarySource source;
  if (source.Ref() <= 0) return -1;
  bool added = false;
  const int16_t n = ImportTransferTool(tool, source.Ref(), 1, 0, 0, &added);
  // Matching is off for this copy, so an answer without an added tool counts as a failure.
  if (!added || n <= 0) return -1;
  if (newTool) *newTool = n;
  return 0;
}

int32_t QV_IPC_CopyToolsToPart(uint8_t match, uint8_t keepNumber, uint8_t reuse) {
  if (!IsSecondaryFileOpen()) return -1;
  ResetSecondaryIdleTimer();
  SecondarySource source;
  // Only a source that cannot be opened is reported; once the copy has run, the answer is 0.
  if (source.Ref() <= 0) return -1;
  ::CopyToolsToPart(source.Ref(), SecondaryToolList(), match, keepNumber, reuse);
  ClearToolMarks();  // ClearToolImportMap
  return 0;
}

int32_t QV_IPC_ExportToolHolders(void) {
  if (!IsSecondaryFileOpen()) return -1;
  ResetSecondaryIdleTimer();
  std::vector<uint8_t> ignored;
  // The answer stays 0 even if this request fails. QV_IPC_ImportSolidHolder later reads the files
  // from the same folder.
  Send(kSecondaryExportHolders, 0, GetSecondaryHolderFolder(), &ignored);
  return 0;
}

int32_t QV_IPC_ImportSolidHolder(int16_t tool, int16_t partTool) {
  if (!IsSecondaryFileOpen()) return -1;
  ResetSecondaryIdleTimer();
  const QVTools::QV_MarskTool* incoming = TransferTool(tool);
  QVTools::QV_MarskTool* target = QVTools::GetTool(partTool);
  if (!incoming || !target) return -1;
  const int32_t holder = incoming->GetCustomHolderSolidRef();
  int32_t local = -1;
  bool mapped = false;
  // Tools may share a holder solid. If secondary solid 4 came in as local solid 12, the next tool
  // using 4 gets 12 from the map without a second import.
  for (const auto& [secondary, mine] : SecondarySolidHolderMap())
    if (secondary == holder) local = mine, mapped = true;
  if (!mapped) {
    CSolidList& selection = GetSolidSelectList();
    // Emptied first so that the first entry afterwards can only be the imported solid, not
    // something selected earlier.
    selection.ClearQuiet();
    ImportTransferSolid(GetSecondaryHolderFolder(), holder);
    local = selection.NthSolid(0);
    if (local <= 0) local = -1;
    // A failed import is recorded as -1 too, so later tools with this holder get -1 without
    // another try.
    AddSecondarySolidHolder(holder, local);
  }
  target->SetCustomHolderSolidRef(local);
  return 0;
}

int32_t QV_IPC_ImportToolsNHolders(void) {
  if (!IsSecondaryFileOpen()) return -1;
  ResetSecondaryIdleTimer();
  // The file by the full path the secondary gave: its folder number means nothing here.
  SecondarySource source;
  if (source.Ref() <= 0) return -1;
  for (int32_t t = 0; t < kToolNumbers; ++t) {
    if (Status(SecondaryToolEntry(t)) != 2) continue;
    bool added = false;
    // Matching is on here, unlike in QV_IPC_CopyToolToPart. A tool that fails neither stops the
    // loop nor shows in the answer.
    ImportTransferTool(t, source.Ref(), 1, 0, 1, &added);
  }
  return 0;
}

int32_t QV_IPC_LoadProcesses(void) {
  if (!IsSecondaryFileOpen()) return -1;
  ResetSecondaryIdleTimer();
  ClearToolMarks();  // ClearProcessImportMap: the run's marks start afresh
  std::vector<uint8_t> table;
  // A table of 3850 bytes or fewer is refused, and the tables held from an earlier load stay in
  // place.
  if (!Send(kSecondaryProcesses, 0, {}, &table) || table.size() <= 3850) return -2;
  std::vector<uint8_t> plain, stream;
  // Both side tables are optional: a failed request passes null, which stands for a file that has
  // none.
  const bool hasPlain = Send(kSecondaryProcessPlain, 0, {}, &plain);
  const bool hasStream = Send(kSecondaryProcessStream, 0, {}, &stream);
  SetSecondaryProcesses(std::move(table), hasPlain ? &plain : nullptr,
                        hasStream ? &stream : nullptr);
  return 0;
}

int32_t QV_IPC_CopyProcessesToPart(int16_t first, uint8_t flagA, uint8_t flagB) {
  if (!IsSecondaryFileOpen()) return -1;
  ResetSecondaryIdleTimer();
  // QV_IPC_LoadProcesses has to have run for this file.
  if (SecondaryProcessTable().empty()) return -1;
  SecondarySource source;
  if (source.Ref() <= 0) return -1;
  // Holds pointers into the client's tables and the reference of the open source, so neither may
  // be cleared or closed until the copy returns.
  IncomingProcesses in;
  in.srcFile = source.Ref();
  in.records = &SecondaryProcessTable();
  in.plain = SecondaryProcessPlain();
  in.stream = SecondaryProcessStream();
  in.srcTools = &SecondaryToolList();
  ::CopyProcessesToPart(in, first, flagA, flagB);
  return 0;
}

int32_t QV_IPC_GetNumSolids(int32_t* count) {
  if (!IsSecondaryFileOpen()) return -1;
  ResetSecondaryIdleTimer();
  std::vector<uint8_t> reply;
  // The count is read as a 32-bit word and needs four bytes.
  if (!Send(kSecondarySolidCount, 0, {}, &reply) || reply.size() < 4) return -2;
  if (count) *count = int32_t(GetHeadlessWord(reply.data()));
  return 0;
}

int32_t QV_IPC_LoadCustomPartData(const char* name) {
  if (!IsSecondaryFileOpen()) return -1;
  ResetSecondaryIdleTimer();
  // Dropped before the request, so after a failed load there is no block rather than the previous
  // one.
  ReleaseSecondaryCustomData();
  std::vector<uint8_t> reply;
  // The null test must come first, because Send takes the name as a std::string, which cannot be
  // built from null.
  if (!name || !Send(kSecondaryCustomData, 0, name, &reply) || reply.empty()) return -2;
  gCustom = std::move(reply);
  gHasCustom = true;
  return 0;
}

int32_t QV_IPC_GetCustomPartDataSize(int32_t* size) {
  if (!IsSecondaryFileOpen()) return -1;
  ResetSecondaryIdleTimer();
  if (!gHasCustom) return -2;
  if (size) *size = int32_t(gCustom.size());
  return 0;
}

int32_t QV_IPC_GetCustomPartData(void* buffer) {
  ResetSecondaryIdleTimer();
  if (!gHasCustom || !buffer) return -1;
  // Copies the whole block; the buffer must hold at least the size given by
  // QV_IPC_GetCustomPartDataSize.
  std::memcpy(buffer, gCustom.data(), gCustom.size());
  return 0;
}

}  // extern "C"
