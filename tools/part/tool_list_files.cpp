#include "tools/part/tool_list_files.h"

#include "pathdata/store/path_tables.h"
#include "platform/types.h"
#include "services/res_access.h"
#include "tools/archive/tool_store_archives.h"
#include "tools/part/holder_solids.h"
#include "tools/part/tool_attributes.h"
#include "tools/part/tool_file_blocks.h"
#include "tools/part/tool_list.h"
#include "tools/part/tool_table.h"

namespace {

const ResType kTcel = FourCC("tcel");
constexpr const char* kTcelName = "tool cell list";
constexpr int32_t kLastTool = 999;

void PutTable(int16_t file, const std::vector<uint8_t>& bytes) {
  toolfiles::RemoveBlock(file, kTcel, 0);
  if (!bytes.empty()) toolfiles::AddBlock(file, bytes, kTcel, 0, kTcelName);
}

}  // namespace

std::vector<uint8_t> ToolTableBytes(bool selectedOnly) {
  const std::vector<uint16_t> cells = CopyToolCellList();
  std::vector<uint8_t> out;
  out.reserve(cells.size() * 2);
  for (size_t t = 0; t < cells.size(); ++t) {
    uint16_t c = cells[t];
    if (selectedOnly && t >= 1 && !IsToolSelected(int32_t(t))) c = uint16_t(c & 0x3FFF);
    out.push_back(uint8_t(c & 0xFF));
    out.push_back(uint8_t(c >> 8));
  }
  return out;
}

bool WriteToolsToFile(int16_t file, bool selectedOnly) {
  PutTable(file, ToolTableBytes(selectedOnly));
  if (!selectedOnly) {
    WriteToolAttributeRecords(file);
  } else {
    for (int32_t n = 1; n <= kLastTool; ++n) {
      // A record of a tool the file does not hold would travel as if it were current.
      toolfiles::RemoveBlock(file, FourCC("tlat"), int16_t(n));
      toolfiles::RemoveBlock(file, FourCC("stab"), int16_t(n));
      if (GetToolTableStatus(n) == 0 || !IsToolSelected(n)) continue;
      WriteHolderRecord(file, n);
      WriteSavedAttributes(file, n);
    }
  }
  WriteHolderSolidRecords(file, selectedOnly);
  // The tool objects and stored-path tables as they are now: the document writer copies the
  // part's resources as the last save left them.
  if (file == refnums.docRefNum) {
    QVTools::SavePartTools();
    if (PathTablesLoaded()) SavePathTables();
  }
  return true;
}

void RestoreToolFileRecords(int16_t file) {
  PutTable(file, ToolTableBytes(false));
  RemoveHolderSolidRecords(file);
}
