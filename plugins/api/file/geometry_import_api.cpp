// DXF and IGES files a plug-in imports with an import filter record of its own: the record's
// values become the import settings the readers work by.
#include <cstring>
#include <string>

#include "document/part_io.h"
#include "exchange/dxf/dxf_reader.h"
#include "exchange/iges/iges_reader.h"
#include "geometry/plane_geom.h"
#include "platform/events.h"
#include "platform/files.h"
#include "plugins/api/file/geometry_import_api.h"
#include "plugins/api/file/part_files.h"
#include "plugins/api/qv_plugin.h"
#include "solids/exchange/import_filter.h"

namespace {

int32_t I32(const uint8_t* rec, size_t at) {
  int32_t v;
  std::memcpy(&v, rec + at, 4);
  return v;
}
double F64(const uint8_t* rec, size_t at) {
  double v;
  std::memcpy(&v, rec + at, 8);
  return v;
}
// Copies bytes instead of storing through a cast pointer, because the encoded filter holds
// integers at offsets 17 and 23 and a double at 38, none of them aligned. The caller keeps the
// offset inside the buffer.
void PutI32(uint8_t* rec, size_t at, int32_t v) { std::memcpy(rec + at, &v, 4); }
void PutF64(uint8_t* rec, size_t at, double v) { std::memcpy(rec + at, &v, 8); }

enum class Reader { kDxf, kIges };

// Gives -1 only for what is checked before the read: no open part, no record, or a path that
// cannot be split. After that the result is 0, which says that the reader was run, not what it
// read.
int32_t ImportWith(Reader reader, const char* path, const qv_ImportFilterRec* rec, intptr_t flag) {
  if (!rPart.open) return -1;
  if (!rec) return -1;
  PluginPath p;
  char here[kZmkPathMax] = {};
  // Taken before SplitPluginPath, which makes the file's folder current; taken later, the
  // plug-in's own folder could not be put back.
  const bool haveHere = OSKGetCurrentDirectory(here, sizeof here);
  if (!SplitPluginPath(path, p)) return -1;
  const ImportFilter filter = ImportFilterFromRecord(*rec, flag != 0);
  SaveImportFilter(filter);
  ImportPlacementFilter() = filter;
  const std::string name(reinterpret_cast<const char*>(p.name + 1), p.name[0]);
  char full[kZmkPathMax] = {};
  // Without a full path the bare name stands in. The buffer starts zeroed and its last byte is
  // left alone, so the text stays terminated.
  if (zmk_buildPath(p.name, p.wd, full, sizeof full) != noErr) std::strncpy(full, name.c_str(), sizeof full - 1);
  if (reader == Reader::kDxf) DxfImportFile(full, name.c_str(), nullptr, nullptr);
  else IgesReadFile(p.wd, name.c_str(), name.c_str(), nullptr, nullptr);
  ZMKXFlushWinEvents(0xFFFF);
  if (haveHere) OSKSetCurrentDirectory(here);
  return 0;
}

}  // namespace

ImportFilter ImportFilterFromRecord(const qv_ImportFilterRec& record, bool log) {
  const uint8_t* r = record.bytes;
  // Encoding the defaults first gives each byte not written below, such as b[5], its default
  // value.
  ImportFilter f = DefaultImportFilter();
  uint8_t b[kImportFilterSize];
  EncodeImportFilter(f, b);
  // Only the low byte of each integer is kept, so 256 would arrive as 0.
  for (int i = 0; i < 5; ++i) b[i] = uint8_t(I32(r, 4 + 4 * size_t(i)));
  for (int i = 0; i < 4; ++i) b[6 + i] = uint8_t(I32(r, 24 + 4 * size_t(i)));
  b[10] = uint8_t(I32(r, 44));  // 44 before 40, as the dialog's boxes are ordered
  b[11] = uint8_t(I32(r, 40));
  for (int i = 0; i < 4; ++i) b[12 + i] = uint8_t(I32(r, 48 + 4 * size_t(i)));
  b[16] = 1;
  PutI32(b, 17, 1);
  b[21] = b[22] = log ? 1 : 0;
  PutI32(b, 23, 0);
  b[27] = uint8_t(I32(r, 64));
  // The integer at 64 is used twice: a value of 1 gives b[27] = 1 and 0 here.
  PutI32(b, 28, I32(r, 64) - 1);
  PutI32(b, 32, I32(r, 68));
  b[36] = uint8_t(I32(r, 72));
  const double tol = F64(r, 80);
  // A tolerance of 0 or less stands for the part's own.
  b[37] = tol > 0 ? 1 : 0;
  PutF64(b, 38, tol > 0 ? tol : UnitTolerance());
  PutF64(b, 46, F64(r, 88));
  PutF64(b, 54, F64(r, 96));
  DecodeImportFilter(b, f);
  return f;
}

int32_t qv_InitImportFilter(qv_ImportFilterRec* filter) {
  if (!filter) return -1;
  uint8_t* r = filter->bytes;
  std::memset(r, 0, sizeof filter->bytes);
  // Integer i lands at offset 4 * i, so the last one ends before byte 76; bytes 76 to 79 stay zero
  // and the doubles start at 80.
  const int32_t ints[19] = {1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 1, 2, 0};
  for (size_t i = 0; i < 19; ++i) PutI32(r, 4 * i, ints[i]);
  PutF64(r, 80, 0.00005);
  PutF64(r, 88, 0.005);
  PutF64(r, 96, 0.0);
  return 0;
}

int32_t qv_ImportDXFFile(const char* path, const qv_ImportFilterRec* filter, intptr_t flag, qv_import_progress_proc) {
  return ImportWith(Reader::kDxf, path, filter, flag);
}

int32_t qv_ImportIgesFile(const char* path, const qv_ImportFilterRec* filter, intptr_t flag, qv_import_progress_proc) {
  return ImportWith(Reader::kIges, path, filter, flag);
}
