// Turret groups, stations and work pieces for plug-ins: names, positions, tool positions and
// live tooling, the axes of their chains, the matrices between them, the part settings each work
// piece keeps (part offset with the chuck width, lathe lengths, guide bushing, stock flags and
// box, clearance), the tool-change park settings, a few machine-wide flags and the rotation
// hints and rotary-head overrides of operations.
#include <cmath>
#include <cstring>
#include <string>

#include "document/op_kinds.h"
#include "geometry/coord_systems.h"
#include "services/alerts.h"
#include "geometry/machine_cs.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "document/partio/part_document.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/workpieces/park_positions.h"
#include "machine/workpieces/tg_table.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/steppers/mach_tree.h"
#include "plugins/api/qv_plugin.h"
#include "tools/classes/mill_tool.h"
#include "tools/holders/holder_outlines.h"
#include "tools/classes/tool_store.h"
#include "document/op_services.h"
#include "toolpaths/solidsupport/stock_paths.h"

namespace {

// Callers' text buffers hold 256 bytes: up to 255 of text and the closing NUL.
constexpr size_t kTextMax = 255;

// Longer text is cut: a 300-byte name gives its first 255 bytes and a NUL at index 255.
void CopyText(const std::string& text, char* out) {
  const size_t n = std::min(text.size(), kTextMax);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

// The matrix goes out row by row, element (r, c) at r * 4 + c, so the translation in the fourth
// column lands at indexes 3, 7 and 11.
void PutMatrix(const trMatrix& m, double* out12) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) out12[r * 4 + c] = m.m[r][c];
}

bool TGValid(int32_t tg) { return GetTGDef(tg) != nullptr; }
bool WPValid(int32_t wp) { return GetWPRecord(wp) != nullptr; }
bool AxisIndex(int32_t i) { return i >= 0 && i <= 2; }

// The chuck width counts in the Z part offset only where the table says it does (a spinning
// work piece without guide bushing on a machine that does not turn it off); else it reads 0.
double ChuckWidthCounted(int32_t wp) { return GetWPChuckWidth(wp); }

// Shared body of the work-piece getters: the table's reader comes in as a function pointer, so the
// exports differ only in the reader they pass. On -1 the caller's value is not touched.
int32_t WPDouble(int32_t wp, double* out, double (*get)(int32_t)) {
  if (!WPValid(wp) || !out) return -1;
  *out = get(wp);
  return 0;
}
int32_t WPSetDouble(int32_t wp, double v, void (*set)(int32_t, double)) {
  if (!WPValid(wp)) return -1;
  set(wp, v);
  return 0;
}
// The bushing calls test WPHasGuideBush in place of WPValid, so a work piece without a guide
// bushing gives -1 and not a value that means nothing.
int32_t BushDouble(int32_t wp, double* out, double (*get)(int32_t)) {
  if (!WPHasGuideBush(wp) || !out) return -1;
  *out = get(wp);
  return 0;
}
int32_t BushSetDouble(int32_t wp, double v, void (*set)(int32_t, double)) {
  if (!WPHasGuideBush(wp)) return -1;
  set(wp, v);
  return 0;
}

// The minimum corner fills indexes 0 to 2 and the maximum corner 3 to 5; qv_SetWPStockBox reads
// the same order.
void PutBox(const CBox3d& b, double* box6) {
  box6[0] = b.min.x;
  box6[1] = b.min.y;
  box6[2] = b.min.z;
  box6[3] = b.max.x;
  box6[4] = b.max.y;
  box6[5] = b.max.z;
}

// The stored hint of a mill operation as the record keeps it (42 bytes).
trRotHint ReadHint(int16_t op) {
  trRotHint h;
  // The hint is filled in as raw bytes, so the members of trRotHint must keep the order and
  // packing of the stored record; moving one would scramble the hints read and written here.
  GetOpRotHint(op, reinterpret_cast<uint8_t*>(&h));
  return h;
}

// Lathe operations keep their fixed hint; a mill operation's changed hint is stored and the part
// is marked changed.
void StoreHint(int16_t op, const trRotHint& h) {
  // This return reports nothing, so qv_SetOpRotPref and qv_SetOpRotLimits answer 0 for a lathe
  // operation too.
  if (GetOpMachineType(op) == 1) return;
  const trRotHint old = ReadHint(op);
  // The whole struct is compared. Callers start from ReadHint and change single members, so bytes
  // they did not touch are equal and writing the same value again does not mark the part changed.
  if (std::memcmp(&old, &h, sizeof h) == 0) return;
  SetOpRotHint(op, reinterpret_cast<const uint8_t*>(&h));
  SetPartChanged(true);
}

// 0, 2, 3 and 4 pass through and anything else becomes 1, so 7 or -1 gives 1. It is used for
// reading and for writing, which keeps both sides within 0 to 4.
int32_t RotPrefToApi(int32_t p) { return p == 0 || p == 2 || p == 3 || p == 4 ? p : 1; }

}  // namespace

extern "C" {

// ---- Turret groups ----

int32_t qv_GetTGName(int32_t tg, char* name256) {
  if (!name256) return -2;
  std::string text;
  if (!GetTGName(tg, text)) {
    // An unknown group leaves an empty string, so the buffer can be printed whatever the return
    // value.
    name256[0] = '\0';
    return -1;
  }
  CopyText(text, name256);
  return 0;
}

int32_t qv_GetTGPosition(int32_t tg, double* point3) {
  // The position is the translation column of the group's matrix to the world: the point where the
  // group's origin lies.
  const trMatrix* m = TGValid(tg) ? GetTGToWorldMatrix(tg) : nullptr;
  if (!m || !point3) return -1;
  for (int r = 0; r < 3; ++r) point3[r] = m->m[r][3];
  return 0;
}

int32_t qv_GetTGBOffset(int32_t tg, double* offset) {
  if (!TGValid(tg) || !offset) return -1;
  *offset = GetTGBZeroOffset(tg);
  return 0;
}

int32_t qv_GetTGBackHolder(int32_t tg, int32_t* kind) {
  const CTGDef* d = GetTGDef(tg);
  // An unknown group still gets a value written, 8, together with the return value -1; only a null
  // pointer leaves nothing written.
  if (!kind) return -1;
  *kind = d ? d->get_backend() : 8;
  return d ? 0 : -1;
}

int32_t qv_SetTGBackHolder(int32_t tg, int32_t kind) {
  const CTGDef* d = GetTGDef(tg);
  if (!d) return -1;
  if (kind < 0 || kind > 32) return -2;
  // Setting the kind it already has ends here, which spares the refresh of the tools below and
  // leaves the part unmarked.
  if (d->get_backend() == kind) return 0;
  SetTGBackend(tg, kind);
  SetPartChanged(true);
  // A database holder's outline and offset include the back end above it: every mill tool in use
  // on a database holder is given its holder again.
  for (int32_t tool = 1; tool <= 999; ++tool)
    if (GetToolStatus(tool) == 2 && QVTools::GetMillTool(tool)) UpdateToolHolderOutline(tool);
  return 0;
}

int32_t qv_GetTGReverseB(int32_t tg, int32_t* reversed) {
  if (!TGValid(tg) || !reversed) return -1;
  *reversed = TGReversedB(tg) ? 1 : 0;
  return 0;
}

// On a part that is not a lathe part this reads 1 whatever the group says; the group's own setting
// decides only for lathe parts.
int32_t qv_GetTGCalcTlOffsets(int32_t tg, uint8_t* calc) {
  if (!calc) return -1;
  *calc = !MachDefQuery::LathePart() || TGCalcToolOffsets(tg) ? 1 : 0;
  return 0;
}

int32_t qv_GetTGMinToolPos(int32_t tg, int32_t* pos) {
  // The number is held to 1 to TGTableCount() before the lookup, a narrower test than TGValid,
  // which relies on GetTGDef alone. The calls on tool positions below do the same.
  const CTGDef* d = tg >= 1 && tg <= TGTableCount() ? GetTGDef(tg) : nullptr;
  if (!d || !pos) return -1;
  *pos = d->get_min_tool_pos();
  return 0;
}

int32_t qv_GetTGMaxToolPos(int32_t tg, int32_t* pos) {
  const CTGDef* d = tg >= 1 && tg <= TGTableCount() ? GetTGDef(tg) : nullptr;
  if (!d || !pos) return -1;
  *pos = d->get_max_tool_pos();
  return 0;
}

int32_t qv_GetTGPosLiveTooling(int32_t tg, int32_t pos, int32_t* live) {
  const CTGDef* d = tg >= 1 && tg <= TGTableCount() ? GetTGDef(tg) : nullptr;
  if (!d || !live) return -1;
  // The answer is taken from what GetTGToolPos returns; p only has to live until the end of that
  // expression.
  CToolPos p;
  *live = GetTGToolPos(d, pos, p).spins_tool() ? 1 : 0;
  return 0;
}

int32_t qv_TGHasAnyLiveTooling(int32_t tg, int32_t* live) {
  const CTGDef* d = tg >= 1 && tg <= TGTableCount() ? GetTGDef(tg) : nullptr;
  if (!d || !live) return -1;
  *live = 0;
  // Both ends of the position range are included, and the scan stops at the first position that
  // spins its tool. An empty range leaves the 0 set above.
  for (int32_t p = d->get_min_tool_pos(); p <= d->get_max_tool_pos(); ++p) {
    CToolPos pos;
    if (GetTGToolPos(d, p, pos).spins_tool()) {
      *live = 1;
      break;
    }
  }
  return 0;
}

// A bad group gives -1 and a bad axis -2. The output may be null, so the call can also be used
// just to test the two numbers.
int32_t qv_GetTGHasLinAxis(int32_t tg, int32_t axis, uint8_t* has) {
  if (!TGValid(tg)) return -1;
  if (!AxisIndex(axis)) return -2;
  if (has) *has = TGHasLinAxis(tg, axis) ? 1 : 0;
  return 0;
}

int32_t qv_GetTGHasRotAxis(int32_t tg, int32_t axis, uint8_t* has) {
  if (!TGValid(tg)) return -1;
  if (!AxisIndex(axis)) return -2;
  if (has) *has = TGHasRotAxis(tg, axis) ? 1 : 0;
  return 0;
}

int32_t qv_GetTGLinAxisLimits(int32_t tg, int32_t axis, uint8_t* limited, double* minMax2) {
  bool lim = false;
  double l[2] = {0, 0};
  // The tests run left to right, so the table is asked only with a valid group and axis. The
  // limits go to locals first: on -1 nothing is written to the caller.
  if (!TGValid(tg) || !AxisIndex(axis) || !GetTGLinAxisLimits(tg, axis, &lim, l)) return -1;
  if (limited) *limited = lim ? 1 : 0;
  if (minMax2) {
    minMax2[0] = l[0];
    minMax2[1] = l[1];
  }
  return 0;
}

// The return value is the number of rotary axes, not a status. A group whose only rotary axis is
// axis 2 gives first = 2, second = -1 and returns 1; an unknown group returns -1 with both outputs
// at -1.
int32_t qv_GetTGRotAxes(int32_t tg, int32_t* first, int32_t* second) {
  int32_t f = -1, s = -1;
  if (!TGValid(tg)) {
    if (first) *first = -1;
    if (second) *second = -1;
    return -1;
  }
  GetTGRotAxes(tg, &f, &s);
  if (first) *first = f;
  if (second) *second = s;
  return (f >= 0 ? 1 : 0) + (s >= 0 ? 1 : 0);
}

int32_t qv_GetTGRotAxisLimits(int32_t tg, int32_t which, int32_t* limited, double* minMax2) {
  if (!TGValid(tg)) return -2;
  int32_t f = -1, s = -1;
  GetTGRotAxes(tg, &f, &s);
  // Zero picks the first rotary axis and any other number the second. A group with one axis
  // therefore answers -3 for the second.
  const int32_t axis = which == 0 ? f : s;
  if (axis < 0) return -3;
  // These start values make the outputs defined even if the lookup leaves them alone, since its
  // result is not tested.
  bool lim = false;
  double l[2] = {0, 0};
  GetTGRotAxisLimits(tg, axis, &lim, l);
  if (limited) *limited = lim ? 1 : 0;
  if (minMax2) {
    minMax2[0] = l[0];
    minMax2[1] = l[1];
  }
  return 0;
}

int32_t qv_GetTGHolderAttachPos(int32_t tg, double* point3) {
  const CTGDef* d = GetTGDef(tg);
  if (!d) return -1;
  if (point3) {
    TPt3d p;
    // The point is asked for at the group's lowest tool position, which stands for the whole group
    // here.
    GetTGHolderAttachPos(tg, d->get_min_tool_pos(), p);
    point3[0] = p.x;
    point3[1] = p.y;
    point3[2] = p.z;
  }
  return 0;
}

// The code tells which argument failed: -1 the group, -2 the work piece, -3 no room for the
// matrix.
int32_t qv_GetTGToPartMatrix(int32_t tg, int32_t wp, double* matrix12) {
  if (!TGValid(tg)) return -1;
  if (!WPValid(wp)) return -2;
  if (!matrix12) return -3;
  // The local matrix is handed in as storage and must live until PutMatrix has copied the result,
  // so do not move it into a narrower scope.
  trMatrix m;
  PutMatrix(GetTGToWPMatrix(tg, wp, m), matrix12);
  return 0;
}

// The arguments are swapped against qv_GetTGToPartMatrix but the codes are not: -1 still means the
// turret group and -2 the work piece.
int32_t qv_GetPartToTGMatrix(int32_t wp, int32_t tg, double* matrix12) {
  if (!TGValid(tg)) return -1;
  if (!WPValid(wp)) return -2;
  if (!matrix12) return -3;
  trMatrix m;
  PutMatrix(GetWPToTGMatrix(wp, tg, m), matrix12);
  return 0;
}

int32_t qv_SetMTlFrontHolderType(int32_t tool, int32_t type) {
  // Tools are numbered 1 to 999, and only one with status 2 can be changed.
  if (tool < 1 || tool > 999 || GetToolStatus(tool) != 2) return -1;
  // Type 0 has a code of its own, -2, apart from the other refused numbers, which give -3; 1 to 9
  // are accepted.
  if (type == 0) return -2;
  if (type < 0 || type > 9) return -3;
  // The cast gives null for a tool of another class, which is then reported as -1, like a tool
  // number that is out of range.
  auto* mill = dynamic_cast<QVTools::QV_MillTool*>(QVTools::GetTool(tool));
  if (!mill) return -1;
  mill->SetFrontHolderType(static_cast<QVTools::qv_teMHolderDesc>(type));
  return 0;
}

// ---- Work pieces ----

int32_t qv_GetWPName(int32_t wp, char* name256) {
  if (!name256) return -2;
  std::string text;
  if (!WPNameOf(wp, text)) {
    name256[0] = '\0';
    return -1;
  }
  CopyText(text, name256);
  return 0;
}

// The work piece's standard machine-side coordinate system of a plane.
static int32_t WPPlaneCS(int32_t wp, int32_t position, int32_t* cs) {
  if (!WPValid(wp) || !cs) return -1;
  // This has to come before WPStdCS, which hands out the numbers of the systems prepared here.
  EnsureMachineCSs();
  *cs = WPStdCS(wp, position);
  return 0;
}
int32_t qv_GetWPXYCS(int32_t wp, int32_t* cs) { return WPPlaneCS(wp, kStdXY, cs); }
int32_t qv_GetWPXZCS(int32_t wp, int32_t* cs) { return WPPlaneCS(wp, kStdXZ, cs); }
int32_t qv_GetWPYZCS(int32_t wp, int32_t* cs) { return WPPlaneCS(wp, kStdYZ, cs); }
int32_t qv_GetWPZXCS(int32_t wp, int32_t* cs) { return WPPlaneCS(wp, kStdZX, cs); }

int32_t qv_GetPartStationSpins(int32_t wp, int32_t* spins) {
  if (wp < 1 || wp > GetWPMaxID(the_machine_def) || !spins) return -1;
  *spins = WPSpinsPart(wp) ? 1 : 0;
  return 0;
}

int32_t qv_GetWPHasLinAxis(int32_t wp, int32_t axis, uint8_t* has) {
  if (!WPValid(wp)) return -1;
  if (!AxisIndex(axis)) return -2;
  if (has) *has = WPHasLinAxis(wp, axis) ? 1 : 0;
  return 0;
}

int32_t qv_GetWPHasRotAxis(int32_t wp, int32_t axis, uint8_t* has) {
  const WPRecord* r = GetWPRecord(wp);
  if (!r) return -1;
  if (!AxisIndex(axis)) return -2;
  // The answer comes from a search of the machine tree from the work piece's node, not from the
  // axis records that qv_GetWPRotAxisLimits reads.
  if (has) *has = FindAxisAbove(r->node, CAxisDef::kRotary, axis) >= 0 ? 1 : 0;
  return 0;
}

// The outputs are written even for an unknown work piece, as -1 each. Otherwise the return value
// counts the axes found, 0 to 2.
int32_t qv_GetWPRotAxes(int32_t wp, int32_t* first, int32_t* second) {
  int32_t f = -1, s = -1;
  const bool valid = WPValid(wp);
  if (valid) GetWPRotAxes(wp, &f, &s, nullptr, false);
  if (first) *first = f;
  if (second) *second = s;
  if (!valid) return -1;
  return (f >= 0 ? 1 : 0) + (s >= 0 ? 1 : 0);
}

int32_t qv_GetWPRotAxisLimits(int32_t wp, int32_t which, int32_t* limited, double* minMax2) {
  const WPRecord* r = GetWPRecord(wp);
  if (!r) return -2;
  int32_t f = -1, s = -1;
  GetWPRotAxes(wp, &f, &s, nullptr, false);
  const int32_t axis = which == 0 ? f : s;
  // Both ends are tested because the axis indexes the record array directly in the next step. The
  // turret group version goes through a table call instead.
  if (axis < 0 || axis > 2) return -3;
  const WPRotAxisRec& a = r->rotAxes.rec[axis];
  if (limited) *limited = a.limited ? 1 : 0;
  if (minMax2) {
    minMax2[0] = a.minLimit;
    minMax2[1] = a.maxLimit;
  }
  return 0;
}

int32_t qv_GetWPLinAxisLimits(int32_t wp, int32_t axis, uint8_t* limited, double* minMax2) {
  bool lim = false;
  double l[2] = {0, 0};
  if (!WPValid(wp) || !AxisIndex(axis) || !GetWPLinAxisLimits(wp, axis, &lim, l)) return -1;
  if (limited) *limited = lim ? 1 : 0;
  if (minMax2) {
    minMax2[0] = l[0];
    minMax2[1] = l[1];
  }
  return 0;
}

// The stored Z offset includes the counted chuck width and plug-ins see it without. With a stored
// Z of 150 and a counted width of 50 the caller reads 100; X and Y are handed out as stored.
int32_t qv_GetWPPartOffsetEx(int32_t wp, int32_t axis, double* offset) {
  if (!WPValid(wp) || !AxisIndex(axis) || !offset) return -1;
  *offset = GetWPPartOffsetCoord(wp, axis) - (axis == 2 ? ChuckWidthCounted(wp) : 0.0);
  return 0;
}
// The short form means the Z axis, so the chuck width is taken off here as well.
int32_t qv_GetWPPartOffset(int32_t wp, double* offset) { return qv_GetWPPartOffsetEx(wp, 2, offset); }

// The inverse of the getter: a Z offset of 100 with a counted width of 50 is stored as 150. Keep
// both in step, or reading a value and writing it back would shift the part by the width.
int32_t qv_SetWPPartOffsetEx(int32_t wp, int32_t axis, double offset) {
  if (!WPValid(wp) || !AxisIndex(axis)) return -1;
  SetWPPartOffsetCoord(wp, axis, offset + (axis == 2 ? ChuckWidthCounted(wp) : 0.0));
  SetPartChanged(true);
  return 0;
}
int32_t qv_SetWPPartOffset(int32_t wp, double offset) { return qv_SetWPPartOffsetEx(wp, 2, offset); }

// To add another plain length, pass the table's reader to WPDouble and its writer to WPSetDouble;
// the test of the work piece is in those two.
int32_t qv_GetWPChuckWidth(int32_t wp, double* v) { return WPDouble(wp, v, GetWPChuckWidth); }
int32_t qv_SetWPChuckWidth(int32_t wp, double v) { return WPSetDouble(wp, v, SetWPChuckWidth); }
int32_t qv_GetWPCutOffWidth(int32_t wp, double* v) { return WPDouble(wp, v, GetWPCutOffWidth); }
int32_t qv_SetWPCutOffWidth(int32_t wp, double v) { return WPSetDouble(wp, v, SetWPCutOffWidth); }
int32_t qv_GetWPFrontFaceAllowance(int32_t wp, double* v) { return WPDouble(wp, v, GetWPFrontFaceAllowance); }
int32_t qv_SetWPFrontFaceAllowance(int32_t wp, double v) { return WPSetDouble(wp, v, SetWPFrontFaceAllowance); }
int32_t qv_GetWPBackFaceAllowance(int32_t wp, double* v) { return WPDouble(wp, v, GetWPBackFaceAllowance); }
int32_t qv_SetWPBackFaceAllowance(int32_t wp, double v) { return WPSetDouble(wp, v, SetWPBackFaceAllowance); }

// The guide bushing lengths go through BushDouble and BushSetDouble, so each of them needs a work
// piece that has a bushing.
int32_t qv_GetWPGuideBushFaceZ(int32_t wp, double* v) { return BushDouble(wp, v, GetWPGuideBushFaceZ); }
int32_t qv_SetWPGuideBushFaceZ(int32_t wp, double v) { return BushSetDouble(wp, v, SetWPGuideBushFaceZ); }
int32_t qv_GetWPGuideBushTotalDepth(int32_t wp, double* v) { return BushDouble(wp, v, GetWPGuideBushTotalDepth); }
int32_t qv_SetWPGuideBushTotalDepth(int32_t wp, double v) { return BushSetDouble(wp, v, SetWPGuideBushTotalDepth); }
int32_t qv_GetWPGuideBushInnerDepth(int32_t wp, double* v) { return BushDouble(wp, v, GetWPGuideBushInnerDepth); }
int32_t qv_SetWPGuideBushInnerDepth(int32_t wp, double v) { return BushSetDouble(wp, v, SetWPGuideBushInnerDepth); }
int32_t qv_GetWPGuideBushOuterDia(int32_t wp, double* v) { return BushDouble(wp, v, GetWPGuideBushOuterDia); }
int32_t qv_SetWPGuideBushOuterDia(int32_t wp, double v) { return BushSetDouble(wp, v, SetWPGuideBushOuterDia); }

int32_t qv_GetWPCheckSwiss(int32_t wp, uint8_t* flag) {
  if (!WPHasGuideBush(wp) || !flag) return -1;
  *flag = GetWPCheckSwiss(wp) ? 1 : 0;
  return 0;
}
int32_t qv_SetWPCheckSwiss(int32_t wp, int32_t flag) {
  if (!WPHasGuideBush(wp)) return -1;
  // The flag goes to the table as the caller gave it; the getter reduces whatever comes back to 0
  // or 1.
  SetWPCheckSwiss(wp, flag);
  return 0;
}

int32_t qv_GetWPInitialStock(int32_t wp, int32_t* on) {
  if (!on || !WPValid(wp)) return -1;
  *on = WPHasInitialStock(wp) ? 1 : 0;
  return 0;
}
int32_t qv_SetWPInitialStock(int32_t wp, int32_t on) {
  if (!WPValid(wp)) return -1;
  // Only the number 1 switches the flag on; any other, such as 2 or -1, switches it off.
  SetWPInitialStock(wp, on == 1);
  SetPartChanged(true);
  return 0;
}
int32_t qv_GetWPPreloadStock(int32_t wp, int32_t* on) {
  if (!on || !WPValid(wp)) return -1;
  *on = WPHasPreloadStock(wp) ? 1 : 0;
  return 0;
}
int32_t qv_SetWPPreloadStock(int32_t wp, int32_t on) {
  if (!WPValid(wp)) return -1;
  // The same rule as for the initial stock: exactly 1 means on.
  SetWPPreloadStock(wp, on == 1);
  SetPartChanged(true);
  return 0;
}

// The work piece is tested here too: a number the machine lacks gives -1, nothing written.
int32_t qv_GetWPStockBoxEx(int32_t wp, int32_t cs, double* box6) {
  if (!WPValid(wp) || !box6) return -1;
  // The box is read into a local, so when the table has no box for this coordinate system the
  // caller's six numbers stay as they were.
  CBox3d box;
  if (!GetWPStockBox(wp, int16_t(cs), box)) return -1;
  PutBox(box, box6);
  return 0;
}
// System 0 is also the one qv_SetWPStockBox writes with, so a box read here can be changed and
// handed back without a transform.
int32_t qv_GetWPStockBox(int32_t wp, double* box6) { return qv_GetWPStockBoxEx(wp, 0, box6); }

int32_t qv_SetWPStockBox(int32_t wp, const double* box6) {
  if (!WPValid(wp) || !box6) return -1;
  CBox3d box;
  box.min = TPt3d{box6[0], box6[1], box6[2]};
  box.max = TPt3d{box6[3], box6[4], box6[5]};
  // The table can refuse the box; the part is marked changed only once it has been taken.
  if (!SetWPStockBox(wp, 0, box)) return -1;
  SetPartChanged(true);
  return 0;
}

int32_t qv_GetWorkpieceClearance(int32_t wp, double* xyz3) {
  if (!WPValid(wp) || !xyz3) return -1;
  for (int i = 0; i < 3; ++i) xyz3[i] = GetWPClearance(wp, i);
  return 0;
}

int32_t qv_SetWorkpieceClearance(int32_t wp, double x, double y, double z) {
  if (!WPValid(wp)) return -1;
  const double v[3] = {x, y, z};
  // All three values are compared before the first is written. If only z differs, all three are
  // stored and the part is marked once; if none differs, the call returns 0 and changes nothing.
  bool changed = false;
  for (int i = 0; i < 3; ++i)
    if (GetWPClearance(wp, i) != v[i]) changed = true;
  if (!changed) return 0;
  for (int i = 0; i < 3; ++i) SetWPClearance(wp, i, v[i]);
  SetPartChanged(true);
  return 0;
}

// ---- Machine-wide ----

int32_t qv_GetTailstockHomePos(int32_t n, double* point3) {
  if (!point3) return -2;
  // Zeroed before the tests, so a caller that ignores -1 gets the origin and not old contents.
  point3[0] = point3[1] = point3[2] = 0;
  TPt3d p;
  // GetTailstockHomePos reports success as 0, unlike the table calls above that return true; n is
  // tested as a work piece number.
  if (!WPValid(n) || GetTailstockHomePos(n, p) != 0) return -1;
  point3[0] = p.x;
  point3[1] = p.y;
  point3[2] = p.z;
  return 0;
}

int32_t qv_HasExtToolChange(void) { return the_machine_def.ext_tool_change ? 1 : 0; }
int32_t qv_RotaryAxisLimitsEnabled(void) { return the_machine_def.rot_limits ? 1 : 0; }
int32_t qv_HasRotary(void) { return MachDefQuery::MachineHasRotaryAxis() ? 1 : 0; }
int32_t qv_HasRotaryWrap(void) { return HasRotaryWrap() ? 1 : 0; }

// ---- Tool-change park position ----

int32_t qv_GetTCLinAxisType(int32_t wp, int32_t tg, int32_t axis, int32_t* type) {
  if (!WPValid(wp) || !TGValid(tg) || !AxisIndex(axis)) return -2;
  if (!type) return -2;
  int32_t mode = 0;
  // A stored mode wins. Without one the default is 0 for axes 0 and 2 of a work piece that spins,
  // and 3 for its axis 1 and for every axis of one that does not spin.
  if (GetParkAxisMode(wp, tg, axis, mode))
    *type = mode;
  else
    *type = WPSpinsPart(wp) && axis != 1 ? 0 : 3;
  return 0;
}

int32_t qv_SetTCLinAxisType(int32_t wp, int32_t tg, int32_t axis, int32_t type) {
  // Writing also needs a group that can reach the work piece, a test qv_GetTCLinAxisType does not
  // make, so a type that can be read cannot always be set.
  if (!WPValid(wp) || !TGValid(tg) || !AxisIndex(axis) || !TGCanAccessWP(tg, wp)) return -1;
  return SetParkAxisMode(wp, tg, axis, type) ? 0 : -1;
}

int32_t qv_SetLinTCVal(int32_t wp, int32_t tg, int32_t axis, double value) {
  if (!WPValid(wp) || !TGValid(tg) || !AxisIndex(axis)) return -1;
  // -1 covers both a bad argument and a value the table refused. qv_SetStandardToolChange relies
  // on this result axis by axis.
  return SetParkAxisPos(wp, tg, axis, value) ? 0 : -1;
}

// ---- Operation rotation ----

int32_t qv_GetOpRotPref(int32_t op, int32_t* pref) {
  // A status of 0 is answered with -1 here and in each of the operation calls that follow.
  if (GetOpStatus(int16_t(op)) == 0) return -1;
  if (pref) *pref = RotPrefToApi(ReadHint(int16_t(op)).preference);
  return 0;
}

int32_t qv_SetOpRotPref(int32_t op, int32_t pref) {
  if (GetOpStatus(int16_t(op)) == 0) return -1;
  // The whole hint is read, one member changed and the whole written back; starting from an empty
  // hint would wipe the direction and both limits.
  trRotHint h = ReadHint(int16_t(op));
  h.preference = RotPrefToApi(pref);
  StoreHint(int16_t(op), h);
  return 0;
}

int32_t qv_GetOpRotLimits(int32_t op, int32_t which, int32_t* on, double* minimum, double* maximum) {
  if (GetOpStatus(int16_t(op)) == 0) return -1;
  const trRotHint h = ReadHint(int16_t(op));
  // Zero picks the first axis's limits, any other number the second's.
  const trRotLimits& l = which == 0 ? h.r1 : h.r2;
  if (on) *on = l.present ? 1 : 0;
  // The two bounds are written only while the limit is on. With the limit off the caller's
  // variables keep their contents, so the on flag has to be looked at first.
  if (l.present) {
    if (minimum) *minimum = l.min;
    if (maximum) *maximum = l.max;
  }
  return 0;
}

int32_t qv_SetOpRotLimits(int32_t op, int32_t which, int32_t on, const double* minimum, const double* maximum) {
  if (GetOpStatus(int16_t(op)) == 0) return -1;
  trRotHint h = ReadHint(int16_t(op));
  // A reference into h, not a copy: the edits below must land in the hint that StoreHint compares
  // and writes.
  trRotLimits& l = which == 0 ? h.r1 : h.r2;
  // Switching a limit off does not clear its bounds, and a null pointer leaves that bound alone.
  // With on = 0 and both pointers null, a range of -90 to 90 stays stored and comes back when on
  // is set again.
  l.present = on != 0 ? 1 : 0;
  if (minimum) l.min = *minimum;
  if (maximum) l.max = *maximum;
  StoreHint(int16_t(op), h);
  return 0;
}

int32_t qv_GetRotHeadInterOpOverrides(int32_t op, uint8_t* record44) {
  // The caller must give room for 44 bytes, which cannot be tested here. -1 means a bad operation
  // or a null buffer; -2 means the document had nothing to give.
  if (GetOpStatus(int16_t(op)) == 0 || !record44) return -1;
  return GetOpRotHeadInterOpOverrides(int16_t(op), record44) ? 0 : -2;
}
int32_t qv_GetRotHeadIntraOpOverrides(int32_t op, uint8_t* record44) {
  if (GetOpStatus(int16_t(op)) == 0 || !record44) return -1;
  return GetOpRotHeadIntraOpOverrides(int16_t(op), record44) ? 0 : -2;
}
int32_t qv_SetRotHeadInterOpOverrides(int32_t op, const uint8_t* record44) {
  if (GetOpStatus(int16_t(op)) == 0 || !record44) return -1;
  // -2 here means the record was refused, as opposed to -1 for a bad operation or a null pointer.
  return SetOpInterOpOverrides(int16_t(op), record44) ? 0 : -2;
}
int32_t qv_SetRotHeadIntraOpOverrides(int32_t op, const uint8_t* record44) {
  if (GetOpStatus(int16_t(op)) == 0 || !record44) return -1;
  return SetOpIntraOpOverrides(int16_t(op), record44) ? 0 : -2;
}

}  // extern "C"

// ---- Positions, display frames and rotary axes of work pieces and turret groups ----

namespace {

void PutPoint(const TPt3d& p, double* out3) {
  out3[0] = p.x;
  out3[1] = p.y;
  out3[2] = p.z;
}

// The rotary axis index behind "first" (0) or "second" (any other value), -1 when absent.
int32_t WPRotAxisOf(int32_t wp, int32_t which) {
  int32_t f = -1, s = -1;
  GetWPRotAxes(wp, &f, &s, nullptr, false);
  const int32_t axis = which == 0 ? f : s;
  // Anything outside 0 to 2 is folded into -1, so callers need only one test for a missing axis.
  return AxisIndex(axis) ? axis : -1;
}

// The same choice for a turret group, read from the group's own axis table.
int32_t TGRotAxisOf(int32_t tg, int32_t which) {
  int32_t f = -1, s = -1;
  GetTGRotAxes(tg, &f, &s);
  const int32_t axis = which == 0 ? f : s;
  return AxisIndex(axis) ? axis : -1;
}

// A rotary axis of a work piece or turret group handed out: its position, direction and zero
// direction through the owner's table, each written only where the caller gave room.
using AxisVector = bool (*)(int32_t, int, TPt3d&);
int32_t PutRotAxisInfo(int32_t owner, int32_t axis, AxisVector pos, AxisVector dir,
                       bool (*zeroDir)(int32_t, int, TPt3d*), double* pos3, double* dir3, double* zero3) {
  if (axis < 0) return -3;
  // All three vectors are fetched before the first is written, whichever of the outputs the caller
  // asked for.
  TPt3d p, d, z;
  pos(owner, axis, p);
  dir(owner, axis, d);
  zeroDir(owner, axis, &z);
  if (pos3) PutPoint(p, pos3);
  if (dir3) PutPoint(d, dir3);
  if (zero3) PutPoint(z, zero3);
  return 0;
}

}  // namespace

extern "C" {

int32_t qv_GetWPPosition(int32_t wp, double* point3) {
  if (!WPValid(wp)) return -1;
  if (!point3) return -2;
  // The application's setting decides whether the origin is taken from the display frame or from
  // the work piece's own frame; the step below is the same for both.
  const trMatrix* m = UseDisplayFramePosition() ? GetWPDisplayToWorldMatrix(wp) : GetWPToWorldMatrix(wp);
  if (!m) return -1;
  // The placement already moves by the part offset; its origin is the part-offset point.
  const TPt3d off = GetWPPartOffsetVec(wp);
  const double o[3] = {off.x, off.y, off.z};
  // For each row the offset, turned by the matrix's rotation, is taken off the translation. With
  // no rotation, a Z translation of 300 and an offset of (0, 0, 120), the result is Z = 300 - 120
  // = 180. Subtracting the plain offset would be wrong as soon as the frame is turned.
  for (int r = 0; r < 3; ++r) {
    double v = m->m[r][3];
    for (int c = 0; c < 3; ++c) v -= m->m[r][c] * o[c];
    point3[r] = v;
  }
  return 0;
}

int32_t qv_GetWPDisplayMatrix(int32_t wp, double* matrix12) {
  if (!WPValid(wp)) return -1;
  if (!matrix12) return -2;
  trMatrix m;
  GetWPDisplayMatrix(wp, m);  // the identity unless the frame is set and its axes are sound
  PutMatrix(m, matrix12);
  return 0;
}

int32_t qv_GetWPRotAxisInfo(int32_t wp, int32_t which, double* pos3, double* dir3, double* zero3) {
  if (!WPValid(wp)) return -2;
  return PutRotAxisInfo(wp, WPRotAxisOf(wp, which), GetWPRotAxisPos, GetWPRotAxisDir, GetWPRotAxisZeroDir, pos3,
                        dir3, zero3);
}

// -2 means an unknown group and -3, from PutRotAxisInfo, a group without that axis.
int32_t qv_GetTGRotAxisInfo(int32_t tg, int32_t which, double* pos3, double* dir3, double* zero3) {
  if (!TGValid(tg)) return -2;
  return PutRotAxisInfo(tg, TGRotAxisOf(tg, which), GetTGRotAxisPos, GetTGRotAxisDir, GetTGRotAxisZeroDir, pos3,
                        dir3, zero3);
}

}  // extern "C"

// ---- The standard tool change and the rotary axis's name ----

namespace {

// The tool-change park point of X, Y and Z as the machine's park location gives them (0 for an
// axis it does not list), in the frame the dialogs show it: a spinning work piece's ZX plane.
void ToolChangeFrames(int32_t wp, trMatrix& toShown, trMatrix& fromShown) {
  // Both matrices start as the identity, so a work piece that does not spin, or a pair of systems
  // without a matrix, keeps its coordinates unchanged.
  GetIdentityMatrix(toShown);
  GetIdentityMatrix(fromShown);
  if (!WPSpinsPart(wp)) return;
  EnsureMachineCSs();
  const int16_t xy = WPStdCS(wp, kStdXY), zx = WPStdCS(wp, kStdZX);
  // The two matrices must stay inverses of each other: qv_SetStandardToolChange goes out with one
  // and back with the other, and the coordinate it does not change has to survive the trip.
  if (const trMatrix* m = GetMatrixCSToCS(xy, zx, true)) toShown = *m;
  if (const trMatrix* m = GetMatrixCSToCS(zx, xy, true)) fromShown = *m;
}

TPt3d ReadToolChange(int32_t wp, int32_t tg) {
  double v[3] = {0, 0, 0};
  for (int32_t axis = 0; axis < 3; ++axis) GetParkAxisPos(wp, tg, axis, v[axis]);
  return TPt3d{v[0], v[1], v[2]};
}

}  // namespace

extern "C" {

int32_t qv_GetStandardToolChange(int32_t wp, int32_t tg, double* xy2) {
  if (!WPValid(wp) || !TGValid(tg) || !xy2) return -2;
  trMatrix toShown, fromShown;
  ToolChangeFrames(wp, toShown, fromShown);
  TPt3d p = ReadToolChange(wp, tg);
  TransformPos(p, toShown);
  // Only the first two coordinates in the shown frame are handed out; the third is dropped.
  xy2[0] = p.x;
  xy2[1] = p.y;
  return 0;
}

int32_t qv_SetStandardToolChange(int32_t wp, int32_t tg, double first, double second) {
  if (!WPValid(wp) || !TGValid(tg)) return -2;
  trMatrix toShown, fromShown;
  ToolChangeFrames(wp, toShown, fromShown);
  // The present point is read first because the caller gives only two of three coordinates. The
  // third one of the shown frame is kept from here.
  TPt3d p = ReadToolChange(wp, tg);
  TransformPos(p, toShown);
  p.x = first;
  p.y = second;
  TransformPos(p, fromShown);
  const double v[3] = {p.x, p.y, p.z};
  bool stored = false;
  // The call stands left of the ||, so it runs for each axis. With stored first, the loop would
  // stop writing after the first success. One accepted axis is enough for the return value 0.
  for (int32_t axis = 0; axis < 3; ++axis) stored = qv_SetLinTCVal(wp, tg, axis, v[axis]) == 0 || stored;
  return stored ? 0 : -1;
}

void qv_RotaryAxisName(char* name256) {
  if (!name256) return;
  name256[0] = '\0';
  // The name is that of the first rotary axis of work piece 1; without one the string stays empty.
  const int32_t axis = WPRotAxisOf(1, 0);
  if (axis < 0) return;
  char text[256] = {};
  // The string is picked by a number counted from 1, so axis index 2 asks for 3.
  getlocalresstr(text, 530, int16_t(axis + 1));
  CopyText(text, name256);
}

}  // extern "C"
