/*
 * Moves the solids that tools use as custom holders between parts, through body files and records
 * inside tool files. On writing, a tool's solid goes through the solid selection into a temporary
 * body file, whose bytes are then stored in the tool file. On import those bytes become a body
 * again, which is compared by its list of coordinates with the holders already in the part, then
 * dropped in favour of a match or added as a new solid. The solid selection and the shape cache
 * are shared state that these steps change.
 */
#include "tools/part/holder_solids.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include <unistd.h>

#include "document/partio/file_dialogs.h"
#include "pathdata/store/path_tables.h"
#include "platform/clipboard.h"
#include "solids/bi/body_interface.h"
#include "solids/exchange/export_command.h"
#include "document/partio/part_document.h"
#include "solids/selection/solid_list.h"
#include "solids/windows/body_bag.h"
#include "solids/windows/solid_delete.h"
#include "solids/table/solid_table.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "services/log.h"
#include "solids/exchange/body_files.h"
#include "tools/classes/lathe_tool.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_services.h"
#include "tools/part/tool_attributes.h"
#include "tools/part/tool_file_blocks.h"
#include "tools/part/tool_list.h"
#include "tools/part/tool_table.h"
#include "platform/types.h"
#include "services/folders.h"

namespace {

HolderSolidHooks gHooks;
constexpr int32_t kLastToolNumber = 999;

}  // namespace

std::string HolderSolidFileName(int32_t tool) {
  return "_solid_TH_temp_" + std::to_string(tool) + ".x_t";
}

// The folder call takes a counted string: the length sits in byte 0 and the characters follow
// without a NUL. One length byte cannot go past 255, hence the cap.
std::string HolderSolidPath(int32_t tool) {
  const std::string name = HolderSolidFileName(tool);
  Str255 counted;
  const size_t n = std::min<size_t>(name.size(), 255);
  counted[0] = uint8_t(n);
  std::memcpy(counted + 1, name.data(), n);
  return MakeFilePath(counted, GetSystemFolderVol());
}

void SetHolderSolidHooks(const HolderSolidHooks& hooks) { gHooks = hooks; }

int32_t DeleteTempSolidFiles() {
  // Another instance may still read the files it wrote or loaded beside its tool files.
  if (gHooks.otherInstanceRunning && gHooks.otherInstanceRunning()) return 0;
  int32_t deleted = 0;
  for (int32_t i = 0; i <= kLastToolNumber; ++i) {
    const std::string path = HolderSolidPath(i);
    std::error_code ec;
    // The error_code form does not throw, and remove gives false for a file that is not there, so
    // only body files that existed are counted; companions are not.
    if (std::filesystem::remove(path, ec)) ++deleted;
    std::filesystem::remove(path + "_fbi", ec);  // the body file's companion, when written
  }
  return deleted;
}

bool ExportHolderSolid(int32_t solid, int32_t tool) {
  if (solid <= 0) return false;
  // Another instance reading the files learns whose they are.
  if (OpenClipboard()) {
    const int32_t pid = int32_t(getpid());
    uint8_t bytes[4];
    // Lowest byte first, whatever the machine's byte order: process id 4660 (0x1234) is stored as
    // 34 12 00 00.
    for (int i = 0; i < 4; ++i) bytes[i] = uint8_t(uint32_t(pid) >> (8 * i));
    SetClipboardData(RegisterClipboardFormat(kHolderSolidOwnerClipFormat), bytes, sizeof bytes);
    CloseClipboard();
  }
  // The selection must hold this solid alone when the export runs, or other bodies would land in
  // the tool's file. The earlier selection is not restored.
  CSolidList& selection = GetSolidSelectList();
  selection.Clear(false);
  selection.AddBody(solid, false);
  // The previous progress setting is put back whether or not the export succeeds.
  const int progress = BiProgressSilent(1);
  const bool written = ExportBodyFile(HolderSolidPath(tool).c_str(), 0, true, 0, 0);
  BiProgressSilent(progress);
  selection.Clear(true);
  return written;
}

bool PurgeOrphanHolderSolids() {
  // Every active solid starts as a candidate, and those held by complete tools are struck off.
  // Deletion waits until both walks are over, so neither sees a list that changes under it. With
  // solids 3, 5 and 8 active and 5 held by a tool of status 2, solids 3 and 8 go.
  std::vector<int32_t> orphans;
  for (int32_t s = 1; s <= SolidCount(); ++s) {
    if (GetSolidStatus(s) == 0) orphans.push_back(s);
  }
  for (int32_t n = 1; n <= kLastToolNumber && !orphans.empty(); ++n) {
    if (GetToolTableStatus(n) != 2) continue;
    const QVTools::QV_MarskTool* t = QVTools::GetTool(n);
    if (!HasSolidCustomHolder(t)) continue;
    const int32_t held = t->GetCustomHolderSolidRef();
    orphans.erase(std::remove(orphans.begin(), orphans.end(), held), orphans.end());
  }
  if (orphans.empty()) return false;
  SetPartChanged(true);
  for (int32_t s : orphans) {
    qv_UnBagSolid(s);
    qv_DeleteSol(s, false);
  }
  return true;
}

// ---- The holder solid's shape --------------------------------------------------------------

namespace {

std::map<int32_t, std::vector<double>>& VertexCache() {
  static std::map<int32_t, std::vector<double>> cache;
  return cache;
}

void Add(std::vector<double>& out, const CBiPoint& p) {
  out.push_back(p.x);
  out.push_back(p.y);
  out.push_back(p.z);
}

}  // namespace

// Takes faces and vertices in the order the body gives them, without sorting, so two descriptions
// are compared position by position. Coordinates are used as they stand: the same shape at another
// place gives other numbers.
std::vector<double> BodyShapeDescription(uint64_t id) {
  std::vector<double> out;
  if (id == 0) return out;
  const CBiBody body{CBiId(id)};
  if (!body.is()) return out;
  for (int t = 0; t < body.n_topologies(); ++t) {
    const CBiTopology region = body.topology_n(t);
    for (int f = 0; f < region.n_faces(); ++f) {
      const CBiFace face = region.face_n(f);
      const int vertices = face.n_vertices();
      for (int v = 0; v < vertices; ++v) Add(out, face.vertex_n(v).point());
      // A face of one closed edge (a cylinder's end) has too few vertices to tell shapes apart:
      // its edges' boxes do.
      if (vertices < 3) {
        // Each edge adds 6 numbers, so a cylinder end with one edge and no vertices gives 6
        // values, and a different radius shows in the box corners.
        for (int e = 0; e < face.n_edges(); ++e) {
          const CBiBBox box = face.edge_n(e).precise_bbox();
          Add(out, box.minpnt);
          Add(out, box.maxpnt);
        }
      }
    }
  }
  return out;
}

std::vector<double> HolderShapeDescription(int32_t solid) {
  return BodyShapeDescription(uint64_t(GetSolidBiId(solid)));
}

// The reference points into the map, where later insertions leave it valid; ClearHolderVertexCache
// ends it. An entry keeps the shape found on the first call until the cache is cleared.
const std::vector<double>& CachedHolderShape(int32_t solid) {
  auto& cache = VertexCache();
  auto it = cache.find(solid);
  if (it == cache.end()) it = cache.emplace(solid, HolderShapeDescription(solid)).first;
  return it->second;
}

void ClearHolderVertexCache() { VertexCache().clear(); }

bool SameHolderShape(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The negated comparison makes a NaN on either side count as different. 1.00000 and 1.00004
    // match, 1.00000 and 1.00006 do not.
    if (!(std::fabs(a[i] - b[i]) <= 0.00005)) return false;
  }
  return true;
}

bool SameHolderSolid(const QVTools::QV_MarskTool* toolA, const QVTools::QV_MarskTool* toolB) {
  if (!toolA || !toolB) return false;
  if (!HasSolidCustomHolder(toolA) || !HasSolidCustomHolder(toolB)) return false;
  const std::vector<double>& b = CachedHolderShape(toolB->GetCustomHolderSolidRef());
  return SameHolderShape(HolderShapeDescription(toolA->GetCustomHolderSolidRef()), b);
}

// The imported bodies exist only for the comparison: the first one is described, and all of them
// are destroyed before returning, so none becomes a solid of the part.
bool SameHolderSolidBody(const std::vector<uint8_t>& bodyFile, const QVTools::QV_MarskTool* tool) {
  if (!HasSolidCustomHolder(tool) || bodyFile.empty()) return false;
  CBiIds bodies;
  {
    BiSilence quiet;
    bodies = BiDatabaseImport(bodyFile.data(), bodyFile.size());
  }
  if (bodies.empty()) return false;
  const bool same = SameHolderShape(BodyShapeDescription(uint64_t(bodies[0])),
                                    CachedHolderShape(tool->GetCustomHolderSolidRef()));
  for (CBiId b : bodies) BiBodyDestroy(b);
  return same;
}

// Only the reference is given up here; the solid stays in the part until something like
// PurgeOrphanHolderSolids deletes it.
void DropHolderSolid(int32_t tool, bool dropShape) {
  QVTools::QV_MarskTool* t = QVTools::GetTool(tool);
  if (!t) return;
  if (dropShape && HasLatheToolShapePath(tool)) {
    DeleteStoredPath(kLatheToolShapePathKind, int16_t(GetToolCellIndex(tool)));
  }
  t->SetCustomHolderSolidRef(0);
}

// ---- Holder solids inside tool files -----------------------------------------------------

namespace {

constexpr const char* kHolderSolidResName = "holder solid";

// The tool's custom holder is a solid by its record, whether or not that solid is in this part
// (the classes' own answer says 0 for a solid that is not there).
bool RecordsSolidHolder(const QVTools::QV_MarskTool* t) {
  // The qualified name calls the base class's version even where a derived class overrides it.
  // Type 4 alone is not enough: a lathe tool must also have holder type 3, a mill tool holder type
  // 1.
  if (!t || t->QVTools::QV_MarskTool::GetCustomHolderType() != 4) return false;
  if (const QVTools::QV_LatheTool* l = QVTools::GetLatheTool(t)) return l->GetHolderType() == 3;
  if (const QVTools::QV_MillTool* m = QVTools::GetMillTool(t)) return m->GetHolderType() == 1;
  return false;
}

// A file that cannot be opened gives the same empty result as an empty file, so callers need only
// test for emptiness.
std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

ResType HolderSolidResType() { return FourCC("hsol"); }

void WriteHolderSolidRecords(int16_t file, bool selectedOnly) {
  for (int32_t n = 1; n <= kLastToolNumber; ++n) {
    // Removal comes before the tests, so a number whose tool is gone, unselected or without a
    // holder solid leaves no stale body behind, and a rewritten record is not doubled.
    toolfiles::RemoveBlock(file, HolderSolidResType(), int16_t(n));
    if (GetToolTableStatus(n) == 0 || (selectedOnly && !IsToolSelected(n))) continue;
    const QVTools::QV_MarskTool* t = QVTools::GetTool(n);
    if (!HasSolidCustomHolder(t)) continue;
    const int32_t solid = t->GetCustomHolderSolidRef();
    if (!ToolHolderSolidExists(solid) || !ExportHolderSolid(solid, n)) continue;
    const std::vector<uint8_t> body = FileBytes(HolderSolidPath(n));
    if (!body.empty()) toolfiles::AddBlock(file, body, HolderSolidResType(), n, kHolderSolidResName);
  }
}

void RemoveHolderSolidRecords(int16_t file) {
  for (int32_t n = 1; n <= kLastToolNumber; ++n) toolfiles::RemoveBlock(file, HolderSolidResType(), int16_t(n));
}

bool ReadHolderSolidBody(int16_t file, int32_t source, std::vector<uint8_t>& out) {
  // The file's own record first: a file beside it may come from a later tool file that had
  // another tool under the same number.
  out = toolfiles::ReadBlock(file, HolderSolidResType(), int16_t(source));
  if (out.empty()) out = FileBytes(HolderSolidPath(source));
  return !out.empty();
}

int32_t ImportHolderSolid(int16_t file, int32_t source, int32_t tool) {
  QVTools::QV_MarskTool* t = QVTools::GetTool(tool);
  if (!t) return 0;
  // The number the tool brought names a solid of the other part: it never stays.
  t->SetCustomHolderSolidRef(0);
  // The reference was just zeroed, so the question goes to the holder types in the tool's record
  // instead.
  if (!RecordsSolidHolder(t)) return 0;
  std::vector<uint8_t> bytes;
  if (!ReadHolderSolidBody(file, source, bytes)) return 0;
  CBiIds bodies;
  {
    BiSilence quiet;
    bodies = BiDatabaseImport(bytes.data(), bytes.size());
  }
  if (bodies.empty()) {
    KvLogInfo("The holder solid of tool %d cannot be read; the tool has none", int(tool));
    return 0;
  }
  for (size_t i = 1; i < bodies.size(); ++i) BiBodyDestroy(bodies[i]);
  // The first body is this function's to settle: it is destroyed when a match is found, otherwise
  // handed to AddImportedBody.
  const CBiId body = bodies[0];
  const std::vector<double> shape = BodyShapeDescription(uint64_t(body));
  // The lowest matching number wins: if tools 4 and 9 both have this shape, tool 4 lends its solid
  // and both tools then refer to the same one.
  for (int32_t n = 1; n <= kLastToolNumber; ++n) {
    if (n == tool || GetToolTableStatus(n) != 2) continue;
    const QVTools::QV_MarskTool* other = QVTools::GetTool(n);
    if (!HasSolidCustomHolder(other)) continue;
    const int32_t solid = other->GetCustomHolderSolidRef();
    if (!SameHolderShape(shape, CachedHolderShape(solid))) continue;
    BiBodyDestroy(body);
    t->SetCustomHolderSolidRef(solid);
    return solid;
  }
  const int32_t solid = AddImportedBody(body, "Holder", GetImportBodyPlacement(), false);
  // Without a positive number the tool keeps the reference 0 set above.
  if (solid > 0) t->SetCustomHolderSolidRef(solid);
  return solid;
}
