/*
 * Builds a small part document for tests and takes it down again. OpenDocument makes a language
 * file and a part file, points the global file references at them and loads the workgroup and path
 * tables; CloseDocument clears the tables, closes the files and resets the references. Between the
 * two calls, new workgroups get their points as encoded records written straight into the point
 * array.
 */
#include "pathdata/tests/wg_test_support.h"

#include <cstring>

#include "geometry/entity_records.h"
#include "geometry/geo_services.h"
#include "geometry/workgroups.h"
#include "pathdata/store/path_tables.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "services/text_files.h"

namespace wgtest {
namespace {

Handle Bytes(const std::string& bytes) {
  Handle h = NewHandle(Size(bytes.size()));
  if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
  return h;
}

// Packs the count as two bytes, low byte first, then each string behind a single length byte, so a
// string must stay under 256 bytes: {"Workgroup"} gives 1, 0, 9 and the nine letters.
Handle StrList(const std::vector<std::string>& items) {
  std::string data;
  data += char(items.size() & 0xFF);
  data += char((items.size() >> 8) & 0xFF);
  for (const std::string& s : items) {
    data += char(uint8_t(s.size()));
    data += s;
  }
  return Bytes(data);
}

void AppendPoint(const PointSpec& s) {
  trPoint p{};
  p.x = s.x;
  p.y = s.y;
  p.z = s.z;
  p.cs = 1;
  p.attr = kAttrCut;
  p.attrSet = -1;
  p.reserved28 = -1;
  p.ref1 = kNoGeoRef;
  p.ref2 = kNoGeoRef;
  p.kind = s.kind;
  p.status = s.deleted ? kGeoFree : 0;
  uint8_t b[kPointRecSize];
  EncodePoint(p, b);
  const int16_t wg = GetCurWG();
  Handle h = WGArrayHandle(*GetWGRec(wg), kGeoPoint);
  // Points start at slot 1, so the handle needs room for slot + 1 records: the first point makes
  // it two records long. *h is read after the resize, which may move the block.
  const int32_t slot = WGArrayCount(*GetWGRec(wg), kGeoPoint) + 1;
  SetHandleSize(h, Size(slot + 1) * kPointRecSize);
  std::memcpy(*h + size_t(slot) * kPointRecSize, b, kPointRecSize);
  SetWGArrayCount(*GetWGRec(wg), kGeoPoint, slot);
  MarkWGListChanged(wg, kGeoPoint);
}

}  // namespace

bool OpenDocument(const std::string& dir) {
  SetGeoServiceHooks(GeoServiceHooks{});
  const std::string lang = dir + "/strings.LOC";
  createresfile(lang.c_str());
  refnums.lumStrRefNum = openresfile(lang.c_str(), fsRdWrPerm);
  if (refnums.lumStrRefNum <= 0) return false;
  addresource(StrList({"Workgroup"}), FourCC("STR#"), 15, "");
  gTextFileRefs = TextFileRefs{};
  const std::string part = dir + "/part.kvx";
  createresfile(part.c_str());
  refnums.docRefNum = openresfile(part.c_str(), fsRdWrPerm);
  if (refnums.docRefNum <= 0) return false;
  ResetPathTables();
  return LoadWorkgroupTable() && LoadPathTables() == noErr;
}

void CloseDocument() {
  ResetPathTables();
  ReleaseWGTable();
  zmk_close_all_resfiles();
  refnums.docRefNum = -1;
  refnums.lumStrRefNum = -1;
  gTextFileRefs = TextFileRefs{};
}

int16_t NewWorkgroupWithPoints(const std::vector<PointSpec>& points) {
  const int16_t saved = GetCurWG();
  int16_t index = 0;
  const int16_t wg = NewWorkgroup(&index);
  if (wg <= 0) return wg;
  // AppendPoint writes to whichever workgroup is current, hence the switch and the return to
  // saved.
  SetCurWG(wg);
  for (const PointSpec& p : points) AppendPoint(p);
  SetCurWG(saved);
  return wg;
}

int16_t CurrentWorkgroup() { return GetCurWG(); }

}  // namespace wgtest
