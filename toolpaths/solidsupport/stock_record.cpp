/*
 * Stores, reads and deletes the part's stock record as a fixed little-endian block in a document
 * resource, and turns an applied record into geometry. Reading runs from the resource handle
 * through DecodeStockRecord to the caller's copy. Applying encodes and stores the record, widens
 * the stock box, resets the cached stock paths, and then draws the profiles into a new workgroup
 * that is current only for that time. Work piece 1 being a lathe work piece stops reading and
 * applying, but not deleting.
 */
#include "toolpaths/solidsupport/stock_record.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "document/partio/part_document.h"
#include "geometry/coord_systems.h"
#include "geometry/le_codec.h"
#include "geometry/machine_cs.h"
#include "geometry/machine_def_seam.h"
#include "geometry/plane_geom.h"
#include "geometry/workgroups.h"
#include "machine/workpieces/table_support.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/togeometry/path_to_geometry.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/alerts.h"
#include "services/log.h"
#include "services/res_access.h"
#include "toolpaths/solidsupport/stock_paths.h"
#include "toolpaths/solidsupport/stock_sections.h"

namespace {

const ResType kStok = FourCC("stok");

using lecodec::GetF64;
using lecodec::GetI32;
using lecodec::PutF64;
using lecodec::PutI32;

struct TempPath {
  CPath p;
  TempPath() { p.open(2, -1); }
  ~TempPath() { p.close(); }
};

// The profile of a box (record layout) at z with a direction, as part geometry of the current
// workgroup.
void MakeProfile(int32_t shape, const double* b, double z, int32_t direction) {
  // The radius comes from the X extent alone: a box with X from 0 to 10 gives radius 5 whatever
  // its Y extent, which only places the centre.
  const double maxX = b[0], maxY = b[1], minX = b[3], minY = b[4];
  TempPath path;
  if (shape != 0) {
    FullCirclePath(TPt3d{(maxX + minX) / 2, (maxY + minY) / 2, z}, direction, (maxX - minX) / 2, path.p);
  } else {
    std::vector<TPt3d> rect{{minX, minY, z}, {maxX, minY, z}, {maxX, maxY, z}, {minX, maxY, z}};
    // Swapping the second and fourth corners keeps the start corner and turns the
    // counter-clockwise walk into a clockwise one.
    if (direction == 0) std::swap(rect[1], rect[3]);
    WritePolygonLines(rect, path.p);
  }
  CPathReader reader(&path.p);
  MakeGeoOptions options;
  options.closeChain = 1;
  options.jointTol = 2e-4 * xAccuracy;
  MakeGeometryFromPath(reader, false, options);
}

}  // namespace

void EncodeStockRecord(const StockRecord& r, uint8_t out[kStockRecordBytes]) {
  // Three 4-byte integers fill bytes 0 to 11, the outer box 12 to 59 and the inner box 60 to 107.
  // DecodeStockRecord reads the same offsets, so the two must change together.
  PutI32(out, r.outerShape);
  PutI32(out + 4, r.hasInner);
  PutI32(out + 8, r.innerShape);
  for (int i = 0; i < 6; ++i) PutF64(out + 12 + 8 * i, r.outer[i]);
  for (int i = 0; i < 6; ++i) PutF64(out + 60 + 8 * i, r.inner[i]);
}

bool DecodeStockRecord(const uint8_t* data, size_t size, StockRecord& out) {
  if (!data) return false;
  if (size != kStockRecordBytes) {
    KvLogInfo("stock record of %zu bytes not read (108 expected)", size);
    return false;
  }
  out.outerShape = GetI32(data);
  out.hasInner = GetI32(data + 4);
  out.innerShape = GetI32(data + 8);
  for (int i = 0; i < 6; ++i) out.outer[i] = GetF64(data + 12 + 8 * i);
  for (int i = 0; i < 6; ++i) out.inner[i] = GetF64(data + 60 + 8 * i);
  return true;
}

bool GetStockRecord(StockRecord* out) {
  if (!machtables::PartIsOpen() || IsLatheWP(1)) return false;
  Handle h = GetDocRes(kStok, 0, true);
  if (!h || !*h) return false;
  StockRecord r;
  const bool ok = DecodeStockRecord(reinterpret_cast<const uint8_t*>(*h), size_t(GetHandleSize(h)), r);
  HPurge(h);
  if (ok && out) *out = r;
  return ok;
}

std::string NextStockWorkgroupName(const std::string& text) {
  long highest = 0;
  const int16_t n = GetWGListCount();
  for (int16_t i = 1; i <= n; ++i) {
    const std::string name = GetWGNameString(GetWGListEntry(i), true, true);
    // Each occurrence of the text in a name is tried; strtol skips blanks, and end equal to digits
    // means that no number follows. With the text "Stock", the names "Stock 2" and "Stock7b" give
    // "Stock8". An empty text skips the search and gives "1".
    for (size_t at = name.find(text); !text.empty() && at != std::string::npos; at = name.find(text, at + 1)) {
      const char* digits = name.c_str() + at + text.size();
      char* end = nullptr;
      const long v = std::strtol(digits, &end, 10);
      if (end != digits && v > highest) highest = v;
    }
  }
  return text + std::to_string(highest + 1);
}

void ApplyStockRecord(const StockRecord& r) {
  if (!machtables::PartIsOpen() || IsLatheWP(1)) return;
  uint8_t bytes[kStockRecordBytes];
  EncodeStockRecord(r, bytes);
  Handle h = GetDocRes(kStok, 0, true);
  // The block is resized before *h is read for the copy, since resizing can move it.
  if (h && GetHandleSize(h) != Size(kStockRecordBytes)) SetHandleSize(h, Size(kStockRecordBytes));
  if (h) {
    std::memcpy(*h, bytes, kStockRecordBytes);
    ChangedResCk(h);
  } else {
    h = NewHandle(Size(kStockRecordBytes));
    std::memcpy(*h, bytes, kStockRecordBytes);
    AddDocResCk(h, kStok, 0, "");
  }
  HPurge(h);
  SetPartChanged(true);

  // Work piece 1's stock box widened to hold the outer box.
  CBox3d box;
  if (GetWPStockBox(1, 0, box)) {
    // The box only grows: a largest X of 4 becomes 5 for an outer 5 and stays 4 for an outer 3.
    // The comparison keeps an unchanged box from being stored again.
    CBox3d grown = box;
    grown.max.x = std::max(grown.max.x, r.outer[0]), grown.max.y = std::max(grown.max.y, r.outer[1]);
    grown.max.z = std::max(grown.max.z, r.outer[2]), grown.min.x = std::min(grown.min.x, r.outer[3]);
    grown.min.y = std::min(grown.min.y, r.outer[4]), grown.min.z = std::min(grown.min.z, r.outer[5]);
    if (std::memcmp(&grown, &box, sizeof box) != 0) SetWPStockBox(1, 0, grown);
  }
  ResetWorkpiecePaths();

  char text[256] = {};
  getlocalresstr(text, 15, 5);
  const std::string name = NextStockWorkgroupName(text);
  int16_t listIndex = 0;
  const int16_t wg = NewWorkgroup(&listIndex);
  // When no workgroup can be made, the record and the widened box stay stored and the other
  // workgroups keep their roles.
  if (wg <= 0) return;
  SetWGName(wg, name.c_str(), true);
  const int16_t n = GetWGListCount();
  for (int16_t i = 1; i <= n; ++i)
    if (WGRec* rec = GetWGRec(GetWGListEntry(i))) rec->role = 0;
  if (WGRec* rec = GetWGRec(wg)) {
    rec->role = 1;
    rec->info3 = 0;
    rec->info1 = 2;
  }
  // MakeProfile draws into the current workgroup, so the new one is made current first and the
  // previous one restored afterwards. The two profiles run in opposite directions.
  TempWGRec temp{GetCurWG(), 0};
  SwitchTempWG(temp, wg);
  MakeProfile(r.outerShape, r.outer, r.outer[2], 1);
  if (r.hasInner) MakeProfile(r.innerShape, r.inner, r.inner[5], 0);
  RestoreTempWG(temp);
}

void DeleteStockRecord() {
  if (!machtables::PartIsOpen()) return;
  DeleteResFromFile(refnums.docRefNum, kStok, 0, true);
  SetPartChanged(true);
  ResetWorkpiecePaths();
}
