/*
 * Answers plug-in questions about coordinate systems by checking arguments, asking the geometry
 * and machine code, and writing the result through the caller's pointers. The return value is the
 * status: 0 for an answer, a negative number for a refusal whose meaning depends on the function.
 * In the exported functions a null output pointer just skips the write, except for axis label
 * text, where it is refused. The rotary-angle query goes furthest, choosing a tool when none is
 * given and then running a solver. No state is kept here between calls.
 */
#include "plugins/api/api_cs_queries.h"

#include <cstring>

#include "display/geowindow/display_options.h"
#include "document/op_services.h"
#include "geometry/attr_lists.h"
#include "geometry/axis_labels.h"
#include "geometry/coord_systems.h"
#include "geometry/cs_find.h"
#include "geometry/machine_cs.h"
#include "geometry/machine_def_seam.h"
#include "geometry/workgroups.h"
#include "machine/tree/rot_axis_solver.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/steppers/rotary_wrap.h"
#include "plugins/api/app_queries.h"

// A null text counts as length 0, so out still becomes an empty string. The copy starts after the
// length byte: {2, 'X', '+'} gives "X+" with the NUL at out[2]. The longest text needs 256 bytes
// in out.
void CountedToCString(const unsigned char* text, char* out) {
  const size_t n = text ? text[0] : 0;  // a counted string holds at most 255 characters
  if (n) std::memcpy(out, text + 1, n);
  out[n] = '\0';
}

// Tools are tried in rising order, so the lowest matching number wins.
int32_t FirstMillToolOfTurretGroup(int32_t tg) {
  for (int32_t t = 1; t <= 999; ++t)
    if (GetToolStatus(t) == 2 && GetToolTG(t) == tg && GetToolType(t) == 0) return t;
  return 0;
}

namespace {

// Row by row, four values to a row: m[1][3] lands in out[7]. out must hold 12 doubles.
void CopyMatrix(const trMatrix& m, double* out) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) out[r * 4 + c] = m.m[r][c];
}

// The refusal of the matrix queries: 0, or a part CS that is not in use. Machine CSs (negative)
// are the machine's own and are not checked here.
bool RefusedMatrixCS(int16_t cs) { return cs == 0 || (cs > 0 && !IsValidCS(cs)); }

}  // namespace

int32_t qv_GetCurCS(int16_t* cs) {
  if (!ApiPartOpen()) return -1;
  if (cs) *cs = GetCurCS();
  return 0;
}

int32_t qv_GetCurOpCS(int16_t* cs) {
  if (!ApiPartOpen()) return -1;
  if (cs) *cs = int16_t(GetCurOpCS());
  return 0;
}

int32_t qv_GetCurPathCS(int16_t* cs) {
  if (!ApiPartOpen()) return -1;
  if (cs) *cs = int16_t(GetCurPathCS());
  return 0;
}

int32_t qv_GetCurWG(int32_t* workgroup) {
  if (!ApiPartOpen()) return -1;
  if (workgroup) *workgroup = GetCurWG();
  return 0;
}

int32_t qv_GetCurrentOpWP(int32_t* workPiece) {
  if (workPiece) *workPiece = GetCurOpCSWP();
  return 0;
}

int32_t qv_GetCSCount(int32_t* count) {
  if (!ApiPartOpen()) return -1;
  if (count) *count = GetCSListCount();
  return 0;
}

int32_t qv_GetCSNumber(int32_t i, int16_t* cs) {
  if (!ApiPartOpen()) return -1;
  // The index counts from 0. It is tested at 32 bits, before the narrowing below could wrap it to
  // a different entry.
  if (i < 0 || i >= GetCSListCount()) return -2;
  if (cs) *cs = GetCSListEntry(int16_t(i));
  return 0;
}

int32_t qv_GetCSEx(int16_t cs, int32_t workpieceFlag, double* matrix12) {
  if (!ApiPartOpen()) return -1;
  if (RefusedMatrixCS(cs)) return -2;
  // Must come before the lookup, because a negative cs gets this far without a validity check.
  EnsureMachineCSs();
  const trMatrix* m = GetMatrixCSToCS(cs, WPStdCS(1, kStdXY), workpieceFlag != 0);
  if (!m) return -2;
  if (matrix12) CopyMatrix(*m, matrix12);
  return 0;
}

int32_t qv_GetCS(int16_t cs, double* matrix12) { return qv_GetCSEx(cs, 1, matrix12); }

int32_t qv_GetCSLocalWP(int16_t cs, double* matrix12) {
  if (!ApiPartOpen()) return -1;
  if (RefusedMatrixCS(cs)) return -2;
  const trMatrix* m = GetCSMatrix(cs);
  if (matrix12) CopyMatrix(*m, matrix12);
  return 0;
}

int32_t qv_GetCSName(int16_t cs, char* name256) {
  // Cleared before the checks, so a refused call leaves an empty name and not the caller's old
  // text.
  if (name256) name256[0] = '\0';
  if (!ApiPartOpen()) return -1;
  if (cs <= 0 || !IsValidCS(cs)) return -2;
  if (!name256) return 0;
  char buf[kCSNameSize];
  GetCSName(cs, buf, true);
  // The bound makes a name that fills buf without a NUL still end inside it.
  const size_t n = strnlen(buf, sizeof buf - 1);
  std::memcpy(name256, buf, n);
  name256[n] = '\0';
  return 0;
}

int32_t qv_GetCSAxisStrEx(char* text256, int16_t cs, int32_t axis, int32_t longForm, int32_t* extra) {
  if (cs <= 0 || !IsValidCS(cs)) return -1;
  if (axis > 2 || axis < 0) return -2;
  if (!text256) return -3;
  // Zeroed, so its length byte is 0 and a label call that writes nothing yields an empty string.
  Str255 label{};
  // The extra pointer receives the matrix row the label was found on, as the labels' own
  // callers read it.
  if (longForm && IsWrapActive(cs))
    GetWrapAxisLabelStr(label, cs, axis, extra);
  else
    GetAxisLabelStr(label, cs, axis, false, nullptr, extra);
  CountedToCString(label, text256);
  return 0;
}

int32_t qv_GetCSAxisStr(char* text256, int16_t cs, int32_t axis, int32_t longForm) {
  if (cs <= 0 || !IsValidCS(cs)) return -1;
  if (axis > 2 || axis < 0) return -2;
  if (!text256) return -3;
  Str255 label{};
  GetAxisLabel(label, cs, axis, longForm != 0);
  CountedToCString(label, text256);
  return 0;
}

int32_t qv_GetCSWP(int16_t cs, int32_t* workPiece) {
  if (!ApiPartOpen()) return -1;
  if (workPiece) *workPiece = GetCSWorkpiece(cs);
  return 0;
}

int32_t qv_GetCSWFO(int16_t cs, int32_t* offset) {
  if (!ApiPartOpen()) return -1;
  if (!IsValidCS(cs)) return -2;
  if (offset) *offset = GetCSWFO(cs);
  return 0;
}

int32_t qv_GetCSAttList(int16_t cs, void** list) {
  if (list) *list = GetAttrSet(GetCSAttrSetIndex(cs));
  return 0;
}

int32_t qv_FindTurningCS(int32_t workPiece, int16_t* cs) {
  if (cs) *cs = 0;
  if (!WPExists(workPiece)) return -1;
  const int16_t found = FindTurningCS(workPiece, false, nullptr);
  if (cs) *cs = found;
  // On -3 the output has already received the zero or negative search result, so callers must go
  // by the status.
  return found <= 0 ? -3 : 0;
}

int32_t qv_GetCSRotAngles(int16_t cs, double* angles3, int32_t workPiece, int32_t turretGroup, int32_t tool) {
  // Zeroed first, so both refusals below leave zero angles.
  if (angles3) angles3[0] = angles3[1] = angles3[2] = 0;
  if (workPiece <= 0 || turretGroup <= 0) return -1;
  // A tool of 0 or less asks for a default, the group's first mill tool; -2 means the group has
  // none.
  if (tool <= 0) tool = FirstMillToolOfTurretGroup(turretGroup);
  if (tool <= 0) return -2;
  // The solver's tree copy and matrices go with it at the end of the call.
  CRotAxisSolver solver(workPiece, turretGroup, tool);
  MachRot& rot = solver.rot();
  rot.SetAngles({0, 0, 0});
  trRotHint hint;
  hint.preference = 4;
  hint.direction = 3;
  hint.r1 = trRotLimits{};
  hint.r2 = trRotLimits{};
  rot.SetFromCS(cs, hint, false);
  // Read only after SetFromCS, which replaces the zero angles set above.
  const TPt3d a = rot.GetAngles();
  if (angles3) {
    angles3[0] = a.x;
    angles3[1] = a.y;
    angles3[2] = a.z;
  }
  return 0;
}
