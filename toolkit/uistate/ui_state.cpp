/*
 * Moves small layout records between memory and the user's state file. Each caller packs its
 * values into a fixed-size byte buffer at set offsets, and two helpers open the file, transfer
 * that one record and close it again. Readers test size and version before they take a value, so a
 * missing or foreign record leaves the caller's data unchanged. The tile counts live in one shared
 * object here, while column layouts belong to the caller.
 */
#include "toolkit/uistate/ui_state.h"

#include <cstring>

#include "platform/config_file.h"
#include "services/folders.h"
#include "services/log.h"

namespace {

TileListCounts gCounts;

constexpr char kTileCountsRecord[] = "TLCINFO";
constexpr int32_t kTileCountsSize = 16;
constexpr int32_t kTileCountsVersion = 1;
constexpr int32_t kColumnDefsVersion = 2;

void Put32(uint8_t* p, int32_t v) {
  // Shifting the unsigned value fixes the byte order whatever the host's is: 258 is stored as 2,
  // 1, 0, 0.
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(uint32_t(v) >> (8 * i));
}
int32_t Get32(const uint8_t* p) {
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

ConfigFileRef Open() {
  const std::string path = UiStateFilePath();
  ConfigFileRef file = nullptr;
  if (path.empty() || qv_OpenConfigFile(path.c_str(), &file) != 0) return nullptr;
  return file;
}

bool WriteRecord(const char* name, const uint8_t* bytes, int32_t size) {
  ConfigFileRef file = Open();
  if (!file) return false;
  // The file is closed even when the put failed; the flag then tells the close not to save.
  // Success needs both steps.
  const bool put = qv_PutConfigFileRecord(file, name, size, bytes) == 0;
  const bool saved = qv_CloseConfigFile(file, put) == 0;
  return put && saved;
}

// The record's size (0 when there is none), its first `room` bytes in buffer; -1 when the file
// cannot be opened.
int32_t ReadRecord(const char* name, uint8_t* buffer, int32_t room) {
  ConfigFileRef file = Open();
  if (!file) return -1;
  // Goes in as the room in the buffer and comes back as the record's size. A failed lookup becomes
  // 0, which matches no size the readers expect.
  int32_t size = room;
  if (qv_GetConfigFileRecord(file, name, &size, buffer) != 0) size = 0;
  qv_CloseConfigFile(file, 0);
  return size;
}

std::string ColumnDefsName(const char* className) {
  std::string name = className ? className : "";
  return name + "::coldefs";
}

}  // namespace

TileListCounts& UiTileListCounts() { return gCounts; }

std::string UiStateFilePath() {
  char folder[kZmkPathMax];
  if (qv_GetFolderPath(5, folder, int32_t(sizeof folder)) != 0) return {};
  return std::string(folder) + kUiStateFileName;
}

bool SyncTileListCounts(bool write) {
  uint8_t b[kTileCountsSize] = {};
  if (write) {
    Put32(b, kTileCountsVersion);
    Put32(b + 4, gCounts.ops);
    Put32(b + 8, gCounts.tools);
    Put32(b + 12, gCounts.processes);
    return WriteRecord(kTileCountsRecord, b, kTileCountsSize);
  }
  const int32_t size = ReadRecord(kTileCountsRecord, b, kTileCountsSize);
  if (size != kTileCountsSize || Get32(b) != kTileCountsVersion) return false;
  gCounts.ops = int16_t(Get32(b + 4));
  gCounts.tools = int16_t(Get32(b + 8));
  gCounts.processes = int16_t(Get32(b + 12));
  return true;
}

bool ReadListColumnDefs(const char* className, ListColumnDefs* defs) {
  if (!defs) return false;
  const std::string name = ColumnDefsName(className);
  uint8_t b[kColumnDefsRecordSize] = {};
  const int32_t size = ReadRecord(name.c_str(), b, kColumnDefsRecordSize);
  if (size != kColumnDefsRecordSize || Get32(b) != kColumnDefsVersion) return false;
  // The count is checked before defs is touched, since it bounds the loop over arrays of eight. A
  // refused record leaves defs as it was.
  const int32_t count = Get32(b + 68);
  if (count < 0 || count > kMaxListColumns) {
    KvLogInfo("%s: column count %d does not fit %d columns; the record is ignored", name.c_str(), count,
              kMaxListColumns);
    return false;
  }
  for (int32_t i = 0; i < count; ++i) {
    defs->widths[i] = Get32(b + 4 + 4 * i);
    defs->order[i] = Get32(b + 36 + 4 * i);
    defs->sortFlags[i] = b[76 + i];
  }
  defs->count = count;
  defs->sortColumn = Get32(b + 72);
  return true;
}

bool WriteListColumnDefs(const char* className, const ListColumnDefs& defs) {
  if (defs.count < 0 || defs.count > kMaxListColumns) return false;
  const std::string name = ColumnDefsName(className);
  // Layout: version at 0, widths from 4, order from 36, count at 68, sort column at 72, one flag
  // byte per column from 76. Eight columns end exactly at 84.
  uint8_t b[kColumnDefsRecordSize] = {};
  Put32(b, kColumnDefsVersion);
  for (int32_t i = 0; i < defs.count; ++i) {
    Put32(b + 4 + 4 * i, defs.widths[i]);
    Put32(b + 36 + 4 * i, defs.order[i]);
    b[76 + i] = defs.sortFlags[i];
  }
  Put32(b + 68, defs.count);
  Put32(b + 72, defs.sortColumn);
  return WriteRecord(name.c_str(), b, kColumnDefsRecordSize);
}
