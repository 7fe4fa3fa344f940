/*
 * Answers plug-in queries about machines, park locations, tools, holders, lathe stock and removed
 * material through plain C functions. A call typically checks its arguments, asks the machine
 * list, the machine definition, the tool store or the operation data, and copies the answer into
 * the caller's variables. Failures are mostly negative codes and success is 0, but the count and
 * size functions return the number itself and the trailing edge query returns 1 when it has an
 * angle. The coolant and drill cycle queries need an open part. Paths and regions are handed out
 * as new objects.
 */
#include "plugins/api/api_machine_lists.h"

#include <cstring>
#include <string>

#include "document/op_queries.h"
#include "document/op_services.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/machlist/machine_list.h"
#include "machine/tree/mach_rot_setup.h"
#include "machine/workpieces/park_positions.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/stored_path.h"
#include "plugins/api/api_codes.h"
#include "plugins/api/api_op_create.h"
#include "plugins/api/api_support_checks.h"
#include "plugins/api/app_queries.h"
#include "plugins/simbridge/sim_bridge.h"
#include "services/alerts.h"
#include "services/version.h"
#include "toolpaths/lathestock/stock_definition.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/frames/op_tool_placement.h"
#include "tools/holders/holder_database.h"
#include "tools/holders/holder_outlines.h"
#include "tools/shapes/tool_shape_paths.h"

namespace {
constexpr int16_t kDrillCycleNames = 531;
constexpr int16_t kCoolantNames = 532;
constexpr int32_t kMacroCycle = 14;
// Texts into buffers of unknown size: at most this many characters and a NUL (paths' 256 bytes).
constexpr size_t kMaxText = 255;

// At most max characters of a field of size bytes (which a damaged file may fill without a
// terminator) and a NUL; never reads past the field.
void CopyField(char* dst, const char* field, size_t size, size_t max) {
  // The length ends at the first NUL, at the end of the field or at max, whichever comes first, so
  // dst must hold max + 1 bytes. A 16-byte field with no NUL and a max of 63 gives n = 16, and the
  // terminator goes to dst[16].
  const size_t n = strnlen(field, size < max ? size : max);
  std::memcpy(dst, field, n);
  dst[n] = 0;
}

// The localised default of item (0-based) of a string list, at most 63 characters.
void DefaultName(char* dst, int16_t list, int32_t item) {
  // The string list counts from 1, so item 0 asks for string 1. The upper bound keeps item + 1
  // inside int16_t: 32766 gives 32767, the largest that fits. An item outside the range leaves
  // this buffer zeroed and dst becomes an empty string.
  char text[256] = {};
  if (item >= 0 && item < 32767) getlocalresstr(text, list, int16_t(item + 1));
  CopyField(dst, text, sizeof text, 63);
}

// The size passed includes the string's own NUL, so an empty string is a field of one byte. Longer
// texts are cut at 255 characters.
void CopyText(char* dst, const std::string& s) { CopyField(dst, s.c_str(), s.size() + 1, kMaxText); }
}  // namespace

// Both outputs are optional: a plug-in may ask for the code alone or the name alone. A closed part
// gives -1, an index outside the 0-based list -2.
int32_t qv_GetMTKCoolant(int32_t index, int32_t* code, char* name) {
  if (!ApiPartOpen()) return -1;
  if (index < 0 || index >= the_machine_def.coolant_count()) return -2;
  const CCoolant& c = the_machine_def.coolant_begin()[index];
  if (code) *code = c.code;
  if (!name) return 0;
  // A coolant without a name of its own gets the default text listed under its code, not under its
  // index.
  if (c.name[0]) CopyField(name, c.name, sizeof c.name, 63);
  else DefaultName(name, kCoolantNames, c.code);
  return 0;
}

// ---- The machine list ----

int32_t qv_GetMTKCount(void) { return GetMachineListCount(); }

// Codes 3 and 4 are the numeric ones; qv_GetMTKInfoS refuses these two and takes the others from 0
// to 7.
int32_t qv_GetMTKInfoI(int32_t entry, int32_t code, int32_t* value) {
  if (entry < 0 || entry >= GetMachineListCount() || (code != 3 && code != 4)) return -1;
  if (!value) return -2;
  // Code 3 loads the entry's definition as a side effect the caller relies on.
  if (code == 3 && !GetMachineListDef(entry)) return -1;
  // The result passes through a local, so a failed read leaves the caller's variable as it was.
  int32_t v = 0;
  if (GetMTKInfoI(entry, code, v) != 0) return -1;
  *value = v;
  return 0;
}

int32_t qv_GetMTKInfoS(int32_t entry, int32_t code, char* text) {
  if (entry < 0 || entry >= GetMachineListCount()) return -1;
  if (code < 0 || code > 7 || code == 3 || code == 4) return -1;
  if (!text) return -2;
  std::string out;
  // Code 6 is worked out rather than read: the entry's text 5 names a file, and the version text
  // of that file is the answer.
  if (code == 6) {
    std::string model;
    if (GetMTKInfoS(entry, 5, model) != 0 || model.empty()) return -1;
    // A name that does not begin with a slash is taken relative to the entry's text 7. The two are
    // joined with nothing between them, so "/a/" and "b" give "/a/b".
    if (model.front() != '/') {
      std::string folder;
      if (GetMTKInfoS(entry, 7, folder) == 0) model = folder + model;
    }
    char version[kVersionTextSize] = {};
    // A version that cannot be read still succeeds, with the text N.A., while an entry without a
    // file name returned -1 above.
    out = GetFileVersionText(model.c_str(), version, sizeof version) && version[0] ? version : "N.A.";
  } else if (GetMTKInfoS(entry, code, out) != 0) {
    return -1;
  }
  CopyText(text, out);
  return 0;
}

// ---- The current machine's coolants and drill cycles ----

int32_t qv_GetMTKNumCoolant(int32_t* count) {
  if (!ApiPartOpen()) return -1;
  if (!count) return -2;
  *count = the_machine_def.coolant_count();
  return 0;
}

int32_t qv_GetMTKNumCustomDrill(int32_t* count) {
  if (!ApiPartOpen()) return -1;
  if (!count) return -2;
  *count = int32_t(the_machine_def.drill_end() - the_machine_def.drill_begin());
  return 0;
}

namespace {
// Gives a pointer into the machine definition's own array, or null for an index outside it. Use it
// at once and do not keep it, since it is tied to the definition loaded now.
const CDrillCycle* DrillCycle(int32_t index) {
  const int32_t n = int32_t(the_machine_def.drill_end() - the_machine_def.drill_begin());
  return index >= 0 && index < n ? the_machine_def.drill_begin() + index : nullptr;
}
}  // namespace

int32_t qv_GetMTKCustomDrill(int32_t index, int32_t* type, char* name) {
  if (!ApiPartOpen()) return -1;
  const CDrillCycle* c = DrillCycle(index);
  if (!c) return -2;
  if (type) *type = c->type;
  if (!name) return 0;
  if (c->name[0]) CopyField(name, c->name, sizeof c->name, 63);
  else DefaultName(name, kDrillCycleNames, c->type);
  return 0;
}

int32_t qv_GetMTKCustomDrillMacroID(int32_t index, char* text) {
  if (!ApiPartOpen()) return -1;
  const CDrillCycle* c = DrillCycle(index);
  if (!c) return -2;
  // -3 tells a valid cycle of another type from a bad index (-2). A macro cycle whose macro is
  // empty returns 0 and leaves text as it was.
  if (c->type != kMacroCycle) return -3;
  if (text && c->macro[0]) CopyField(text, c->macro, sizeof c->macro, 63);
  return 0;
}

// ---- Park locations ----

int32_t qv_GetMachDefParkLocName(const void* machDef, const char* flowName, int32_t flow, int32_t kind,
                                 char* text) {
  // The opaque pointer is cast back unchecked, so the plug-in must pass a CMachDef. Null is
  // refused.
  const auto* d = static_cast<const CMachDef*>(machDef);
  if (!d || !text) return -1;
  const CAutoParkID id{ParkLocKindFromApi(kind), FlowAxisSetID{MTKString(flowName), flow}};
  const CAutoParkInfo* info = d->auto_park_loc(id);
  if (!info) return -1;
  CopyText(text, info->park_loc.str());
  return 0;
}

namespace {
// The park location's axis, as a code for the caller when it cannot be had.
int32_t ParkAxis(const void* machDef, const char* flowName, int32_t flow, const char* park, const char* axis,
                 CAxisParkInfo& out) {
  // -1 means that the definition or the park location cannot be had, -2 that the location exists
  // but the axis is null or not part of it. out is written on success alone.
  const auto* d = static_cast<const CMachDef*>(machDef);
  if (!d || !park) return -1;
  CParkLoc loc;
  if (d->find_park_loc(ParkLocID{MTKString(park), FlowAxisSetID{MTKString(flowName), flow}}, &loc) < 0) return -1;
  const int i = axis ? loc.find_axis(MTKString(axis)) : -1;
  if (i < 0) return -2;
  out = loc.axis_info(i);
  return 0;
}
}  // namespace

int32_t qv_GetMachDefParkLocAxisType(const void* machDef, const char* flowName, int32_t flow, const char* park,
                                     const char* axis, int32_t* type) {
  CAxisParkInfo info;
  // A non-zero result is ParkAxis's error code and goes to the plug-in unchanged.
  if (const int32_t rc = ParkAxis(machDef, flowName, flow, park, axis, info)) return rc;
  if (type) *type = ParkAxisTypeToApi(info.type);
  return 0;
}

int32_t qv_GetMachDefParkLocAxisVal(const void* machDef, const char* flowName, int32_t flow, const char* park,
                                    const char* axis, double* value) {
  CAxisParkInfo info;
  if (const int32_t rc = ParkAxis(machDef, flowName, flow, park, axis, info)) return rc;
  if (value) *value = info.value;
  return 0;
}

int32_t qv_GetLinTCVal(int32_t flow, int32_t workPiece, int32_t axis, double* value) {
  double v = 0;
  // The position is asked for by work piece and tool group, so the group is first found from the
  // flow and the work piece.
  GetParkAxisPos(workPiece, FindFlowTGForWP(flow, workPiece), axis, v);
  if (value) *value = v;
  return 0;
}

// ---- The machine simulation ----

int32_t qv_GetMachinePath(char* text) { return text ? SimGetMachinePath(text) : -1; }

int32_t qv_GetMachineSimCallBack(int32_t key, void** proc) {
  void* p = nullptr;
  // Key 0 is the one key served. A null callback counts as a failure, so a return of 0 means there
  // is a pointer to call.
  if (key != 0 || GetMachineSimCallback(0, &p) != 0 || !p) return -1;
  if (proc) *proc = p;
  return 0;
}

// ---- Tools and holders ----

namespace {
constexpr int32_t kMaxTool = 999;
// The range is tested first, so GetToolStatus is not asked about a number outside 1 to 999.
bool CompleteTool(int32_t tool) { return tool >= 1 && tool <= kMaxTool && GetToolStatus(tool) == 2; }
}  // namespace

int32_t qv_GetFreeTool(int32_t* number) {
  // Takes the lowest number with status 0: with tools 1, 2 and 4 in use the answer is 3. An
  // incomplete tool counts as in use here.
  for (int32_t t = 1; t <= kMaxTool; ++t) {
    if (GetToolStatus(t) == 0) {
      if (number) *number = t;
      return 0;
    }
  }
  return -1;
}

int32_t qv_GetLastTool(int32_t* number) {
  // Searching downwards makes gaps irrelevant: with 1, 2 and 4 in use the answer is 5. With tool
  // 999 in use it is 1000, which is a loop bound and not a tool number; with no tools at all the
  // result is -1.
  for (int32_t t = kMaxTool; t >= 1; --t) {
    if (GetToolStatus(t) != 0) {
      // One past the highest in use, as the callers loop below it.
      if (number) *number = t + 1;
      return 0;
    }
  }
  return -1;
}

int32_t qv_GetMTlFrontHolderType(int32_t tool, int32_t* type) {
  if (!CompleteTool(tool)) return -1;
  if (!type) return -2;
  // A complete tool without a mill tool object is answered with type 9 and not with an error.
  const QVTools::QV_MillTool* m = QVTools::GetMillTool(tool);
  *type = m ? int32_t(m->GetFrontHolderType()) : 9;
  return 0;
}

int32_t qv_GetMTlHldrBacksideDnH(int32_t tool, double* diameter, double* height) {
  if (!CompleteTool(tool)) return -1;
  if (!diameter || !height) return -2;
  if (GetToolType(tool) != 0) return -3;
  // Filled as locals so that a failure (-4) leaves both of the caller's values untouched.
  double d = 0, h = 0;
  if (!GetToolBackendSize(tool, &d, &h)) return -4;
  *diameter = d;
  *height = h;
  return 0;
}

int32_t qv_GetMTlHldrFrontPath(int32_t tool, void** path) {
  if (!path) return -1;
  // The object is handed over before it is opened and filled, so the caller holds a path after -2
  // as well; after -1 there is none.
  auto* p = new CPath;
  *path = p;
  if (!p->open(2, -1) || !GetMTlHolderFrontPath(tool, *p)) return -2;
  return 0;
}

int32_t qv_GetLTlTrailingEdgeAngle(int32_t tool, double* angle) {
  const QVTools::QV_MarskTool* t = tool >= 1 && tool <= kMaxTool ? QVTools::GetTool(tool) : nullptr;
  double a = 0;
  // Missing, mill, thread and non-cutting tools have no trailing edge angle.
  if (!t || !angle || !LTlTrailingEdgeAngle(t, a)) return 0;
  *angle = a;
  return 1;
}

int32_t qv_GetLatheOpToolBBox(int32_t op, int32_t flag, double* box) {
  (void)flag;  // the rotation state of an operation is its saved end state, which takes no flag
  // The range test comes before the casts, because a larger number could narrow to a different,
  // valid operation.
  if (op < 1 || op > 16000 || !IsLatheOpWithPath(int16_t(op)) || IsLUtilityOp(int16_t(op))) return -1;
  if (!box) return -2;
  MachRot state;
  GetOpMachRot(OpInstID{int16_t(op), 1}, state);
  OpToolPlacement placement(state);
  // The placement gives the largest corner first; plug-ins get the smallest first.
  const std::array<double, 6>& b = placement.GetToolBox();
  // The placement's order is max x, y, z, then min x, y, z. For i = 0, box[0] takes b[3], the
  // smallest x, and box[3] takes b[0], the largest.
  for (int i = 0; i < 3; ++i) {
    box[i] = b[size_t(i) + 3];
    box[i + 3] = b[size_t(i)];
  }
  return 0;
}

// ---- Lathe stock ----

int32_t qv_GetLExtStockPath(int32_t op, int32_t workPiece, int32_t atStart, void** path, double* matrix12) {
  if (!path) return -1;
  *path = nullptr;
  CPathRgn region;
  trMatrix m;
  if (!GetLatheExtStockRegion(op, workPiece, atStart, region, nullptr, m) || region.shape_count() == 0) return -1;
  // Of the region's shapes the first alone is returned; first and last bound its elements in the
  // region's path.
  const CPathShape& first = region.shapes().front();
  auto* p = new CPath;
  // The copy stays private until it is complete. On failure it is deleted here and the caller
  // keeps the null written at the start.
  if (!p->open(2, -1) || !region.path()->copy_to(*p, first.first, first.last)) {
    delete p;
    return -1;
  }
  *path = p;
  if (matrix12) {
    // Row by row, three rows of four: m[1][3], the y translation, lands in matrix12[7].
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) matrix12[r * 4 + c] = m.m[r][c];
  }
  return 0;
}

// ---- Material-removal results ----

CPathRgn* CopyPathRgnRecord(const QV_MatRemovedRecord& record) {
  auto* r = new CPathRgn();
  if (record.region) *r = *record.region;
  return r;
}

// An empty list answers 0, a missing one -1.
int32_t qv_GetMatRemovedOpVecSize(const QV_OpNumberVec* list) { return list ? int32_t(list->ops.size()) : -1; }

int32_t qv_GetMatRemovedOp(int32_t index, const QV_OpNumberVec* list, int16_t* op) {
  if (!list) return -1;
  if (index < 0 || size_t(index) >= list->ops.size()) return -2;
  if (op) *op = list->ops[size_t(index)];
  return 0;
}

int32_t qv_GetMatRemovedVecSize(const QV_MatRemovedVec* list) { return list ? int32_t(list->records.size()) : -1; }

int32_t qv_GetMatRemovedRgn(int32_t index, const QV_MatRemovedVec* list, void** region) {
  if (!list) return -1;
  if (index < 0 || size_t(index) >= list->records.size()) return -2;
  // The copy is made when an output is given, and it then belongs to the caller, independent of
  // the list. With a null output the call just checks the index.
  if (region) *region = CopyPathRgnRecord(list->records[size_t(index)]);
  return 0;
}

int32_t qv_GetMatRemovedTool(int32_t index, const QV_MatRemovedVec* list, int32_t* tool) {
  if (!list) return -1;
  if (index < 0 || size_t(index) >= list->records.size()) return -2;
  if (tool) *tool = list->records[size_t(index)].tool;
  return 0;
}
