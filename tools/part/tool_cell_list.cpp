// The tool table's life with the part: read at open, written at save, emptied at close.
#include <cstring>
#include <string>
#include <vector>

#include "geometry/machine_def_seam.h"
#include "pathdata/store/path_tables.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/alerts.h"
#include "services/res_access.h"
#include "services/run_state.h"
#include "tools/part/tool_list.h"
#include "tools/archive/tool_store_archives.h"
#include "tools/classes/tool_store.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_types.h"
#include "tools/part/tool_checks.h"
#include "tools/part/tool_events.h"
#include "tools/part/tool_table.h"

namespace {

const ResType kTcel = FourCC("tcel");
constexpr Size kTcelBytes = Size(kToolTableEntries) * 2;
const char* const kTcelName = "tool cell list";

bool gDamaged = false;  // the part's 'tcel' was unreadable: it stays in the file untouched

int16_t DocFile() { return refnums.docRefNum; }

bool InDoc(Handle h) { return h && IsResourceHandle(h) && HomeResFile(h) == DocFile(); }

// The entries little-endian, as the table is kept in the file.
void WriteEntries(Handle h, const std::vector<uint16_t>& entries) {
  auto* p = reinterpret_cast<uint8_t*>(*h);
  for (size_t i = 0; i < entries.size(); ++i) {
    p[2 * i] = uint8_t(entries[i] & 0xFF);
    p[2 * i + 1] = uint8_t(entries[i] >> 8);
  }
}

std::vector<uint16_t> ReadEntries(Handle h) {
  const auto* p = reinterpret_cast<const uint8_t*>(*h);
  std::vector<uint16_t> entries(static_cast<size_t>(kToolTableEntries));
  for (size_t i = 0; i < entries.size(); ++i) {
    entries[i] = uint16_t(p[2 * i] | (p[2 * i + 1] << 8));
  }
  return entries;
}

// Entries with a status must each name a cell of their own: two tool numbers on one cell would
// share one tool, so that changing one changes the other, deleting one leaves the other without
// its tool, and the next tool made takes the freed cell under the other number. The lowest
// number keeps the cell; each later one is taken off the table here (its status cleared; status-0
// entries keep stale cell bits by design) and given a copy of its own once the tools are read.
struct SharedNumber {
  int32_t number;  // the later number on the cell
  int32_t keeper;  // the lowest number on it, which keeps the cell
  int32_t status;
};
std::vector<SharedNumber> TakeSharedNumbers(std::vector<uint16_t>& entries) {
  std::vector<int32_t> owner(size_t(0x4000), -1);
  std::vector<SharedNumber> shared;
  for (size_t n = 0; n < entries.size(); ++n) {
    const uint16_t e = entries[n];
    if ((e >> 14) == 0) continue;
    const size_t cell = e & 0x3FFF;
    if (owner[cell] < 0) {
      owner[cell] = int32_t(n);
      continue;
    }
    shared.push_back({int32_t(n), owner[cell], int32_t(e >> 14)});
    entries[n] = uint16_t(e & 0x3FFF);
  }
  return shared;
}

// Gives each number taken off its shared cell a copy of the keeper's tool in a cell of its own,
// and says so; a number whose copy cannot be made stays off the table, and the alert says that.
void GiveSharedNumbersTheirOwnTools(const std::vector<SharedNumber>& shared) {
  std::string copied, dropped;
  for (const SharedNumber& s : shared) {
    const QVTools::QV_MarskTool* keeper = QVTools::GetTool(s.keeper);
    std::string& list = keeper && QVTools::CreateMarskTool(s.number, keeper->GetType(), "", keeper) == 0 ? copied : dropped;
    if (&list == &copied) SetToolStatus(s.number, s.status);
    list += (list.empty() ? "" : ", ") + std::to_string(s.number) + " (on the cell of tool " + std::to_string(s.keeper) + ")";
  }
  std::string text = "Some tool numbers of this part named the tool cell of another tool.";
  if (!copied.empty()) text += " Each of these now has a copy of that tool of its own: tools " + copied + ".";
  if (!dropped.empty()) text += " These could not be given a tool of their own and were removed: tools " + dropped + ".";
  OK_Alert(text.c_str());
}

}  // namespace

bool LoadToolCellList() {
  ResetToolTable();
  QVTools::ClearPartTools();
  gDamaged = false;
  bool ok = true;
  std::vector<SharedNumber> shared;
  if (Handle h = GetDocRes(kTcel, 0, true)) {
    const char* why = !*h || GetHandleSize(h) != kTcelBytes ? "it is not 2,000 bytes" : nullptr;
    std::vector<uint16_t> entries;
    if (!why) {
      entries = ReadEntries(h);
      shared = TakeSharedNumbers(entries);
      RestoreToolCellList(entries);
    } else {
      // Written back empty it would lose every tool of the part: it is kept as it is.
      gDamaged = true;
      ok = false;
      std::string text = "The tool table of this part is damaged (";
      text += why;
      text += "); the part opens without tools and its tool table is left as it was.";
      OK_Alert(text.c_str());
    }
  }
  if (!gDamaged) ok = QVTools::LoadPartTools() && ok;
  if (!IsWindowlessInstance()) QVTools::LoadDefaultTools();
  ClearToolListFlags();
  SetToolTableChanged(false);
  QVTools::SetToolStoreChanged(false);
  if (!shared.empty() && !gDamaged) {
    GiveSharedNumbersTheirOwnTools(shared);
    // The mended table and the copies are the part's now: the next save writes them.
    SetToolTableChanged(true);
    QVTools::SetToolStoreChanged(true);
  }
  // A dimensioned tool's profile cell is made from its dimensions: a change makes it stale.
  AddToolCallBack(7, &DropChangedToolProfile);
  return ok;
}

bool SaveToolCellList() {
  bool ok = true;
  if (ToolTableChanged() && !gDamaged && DocFile() > 0) {
    const std::vector<uint16_t> entries = CopyToolCellList();
    Handle h = GetDocRes(kTcel, 0, true);
    if (InDoc(h)) {
      if (GetHandleSize(h) != kTcelBytes) SetHandleSize(h, kTcelBytes);
      if (GetHandleSize(h) == kTcelBytes) {
        WriteEntries(h, entries);
        ChangedResCk(h);
        ok = (GetResAttrs(h) & resChanged) != 0;
      } else {
        ok = false;
      }
      if (ok) gDocFreedBytes += int32_t(kTcelBytes);
    } else {
      DeleteResFromFile(DocFile(), kTcel, 0, false);
      Handle fresh = NewHandle(kTcelBytes);
      ok = fresh != nullptr;
      if (fresh) {
        WriteEntries(fresh, entries);
        AddDocResCk(fresh, kTcel, 0, kTcelName);
        if (InDoc(fresh)) {
          setresinfo(fresh, 0, kTcelName);  // the part family adds unnamed
        } else {
          DisposeHandle(fresh);
          ok = false;
        }
      }
    }
    // Kept set when the write failed, so that the next save tries again.
    if (ok) SetToolTableChanged(false);
  }
  if (QVTools::ToolStoreChanged() && !gDamaged) {
    QVTools::SetToolStoreChanged(false);
    QVTools::SavePartTools();
  }
  if (LathePart() || QVTools::GetToolClass(QVTools::GetLastUsedTool()) == QVTools::kMillClass) {
    QVTools::SaveLastUsedAsDefault();
  }
  if (PathTablesLoaded()) SavePathTables();
  return ok;
}

void DisposeToolCellList() {
  ResetToolTable();
  ClearToolListFlags();
  QVTools::ClearPartTools();
  gDamaged = false;
}
