// Tool geometry for the tool dialog and the simulation modules: profiles as paths, the matrices
// and vectors between a tool's frames, the preset offset in the dialog's two forms, and the few
// tool edits those modules make.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "plugins/internal/tool_geometry.h"

#include "document/partio/part_document.h"
#include "geometry/machine_def_seam.h"
#include "geometry/plane_geom.h"
#include "pathdata/store/path_tables.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/workpieces/tg_table.h"
#include "pathdata/constructions/circle_tangent_three.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/plugin_path_calls.h"
#include "pathdata/store/stored_path.h"
#include "platform/vecmat.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/internal/qvi_framing.h"
#include "services/plugin_registries.h"
#include "solids/table/modeller_startup.h"
#include "toolpaths/lathe/pinch_turn.h"
#include "tools/classes/lathe_tool.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_services.h"
#include "tools/classes/tool_store.h"
#include "tools/frames/tool_cs_cache.h"
#include "tools/frames/tool_frames.h"
#include "tools/keys/tool_info.h"
#include "tools/part/session_holder_defs.h"
#include "tools/part/tool_events.h"
#include "tools/part/tool_table.h"
#include "tools/shapes/tool_shape_paths.h"
#include "ui/wizards/hole/hole_tables.h"

namespace {

// The frame functions' checks, reported from a base code: a kind, a side, an orientation out of
// range, then anything else that failed inside.
struct FrameCodes {
  int32_t base;
  int32_t Kind() const { return base; }
  int32_t Side() const { return base - 1; }
  int32_t Orient() const { return base - 2; }
  int32_t Inside() const { return base - 3; }
};
// Counting down from the base gives matrices -2 for a bad kind, -3 for a side, -4 for an
// orientation and -5 for a failure inside. Vectors start one higher, at -1, and end at -4.
constexpr FrameCodes kMatrixCodes{-2};
constexpr FrameCodes kVectorCodes{-1};

bool KindInRange(int32_t kind) { return kind >= 0 && kind <= 4; }
bool SideInRange(int32_t side) { return side == 0 || side == 1; }
bool OrientInRange(int32_t orient) { return orient >= 0 && orient <= 3; }
// Kind 4 is accepted from callers as a second number for the tool definition frame. A kind has to
// pass through here after the range check and before it reaches the frame functions.
int32_t FoldKind(int32_t kind) { return kind == 4 ? kFrameToolDef : kind; }

// The tool of a number the frame functions accept: positive, in the list, with its object.
const QVTools::QV_MarskTool* ListedTool(int32_t tool) {
  if (tool <= 0 || GetToolTableStatus(tool) == 0) return nullptr;
  return QVTools::GetTool(tool);
}

void WriteMatrix(const trMatrix& m, double out[12]) {
  // The matrix is written row by row, three rows of four: element 7 is row 1, column 3.
  for (int i = 0; i < 12; ++i) out[i] = m.m[i / 4][i % 4];
}
void WriteVec(const TPt3d& v, double out[3]) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}
TPt3d ReadVec(const double p[3]) { return TPt3d{p[0], p[1], p[2]}; }

// A frame matrix of the tool, checked and computed away from the caller's buffer: written only
// when everything succeeded.
int32_t FrameMatrix(const QVTools::QV_MarskTool* tool, int32_t fromKind, int32_t fromOrient,
                    int32_t toKind, int32_t toOrient, int32_t side, double out[12]) {
  if (!KindInRange(fromKind) || !KindInRange(toKind)) return kMatrixCodes.Kind();
  if (!SideInRange(side)) return kMatrixCodes.Side();
  if (!OrientInRange(fromOrient) || !OrientInRange(toOrient)) return kMatrixCodes.Orient();
  if (!out) return kMatrixCodes.Inside();
  return qvi::AtBoundary(kMatrixCodes.Inside(), [&] {
    trMatrix m;
    // Both frames are taken on the same side, so this function changes the kind and the
    // orientation but never goes from one side of the tool to the other.
    GetToolFrameMatrix(tool, FoldKind(fromKind), side, fromOrient, FoldKind(toKind), side,
                       toOrient, m);
    WriteMatrix(m, out);
    return qvi::kOk;
  });
}

// A lathe tool's vector given in frame `from`, turned as a direction into (kind, side, orient).
template <class Vector>
int32_t FrameVector(int32_t tool, int32_t kind, int32_t side, int32_t orient, double out[3],
                    Vector&& vector) {
  // The checks run before vector is called, so the callback can rely on a listed tool, a folded
  // kind and values in range. Whether the tool is a lathe tool is not tested here; that is left to
  // the functions that pass the callback.
  const QVTools::QV_MarskTool* t = ListedTool(tool);
  if (!t) return qvi::kRefused;
  if (!KindInRange(kind)) return kVectorCodes.Kind();
  if (!SideInRange(side)) return kVectorCodes.Side();
  if (!OrientInRange(orient)) return kVectorCodes.Orient();
  if (!out) return kVectorCodes.Inside();
  return qvi::AtBoundary(kVectorCodes.Inside(), [&] {
    WriteVec(vector(t, FoldKind(kind)), out);
    return qvi::kOk;
  });
}

// A shape element too short to cut with: a circle of no radius, or an element whose ends meet
// in the plane. A point only places the start of the outline and is no element of it.
constexpr double kLeastCircleRadius = 5e-5;
bool ZeroLengthElement(const CFeature& f) {
  // A full circle starts and ends at the same point, so the comparison of the ends would take any
  // circle for an empty one. Circles and arc threads are therefore judged by their radius: 0.00005
  // is too small, 0.0001 is not.
  if (f.type == kFeatCircle || f.type == kFeatArcThread)
    return f.u.std_feat.feat_type.acircle.radius <= kLeastCircleRadius;
  const TPt3d a = f.start(), b = f.end();
  // Only x and y are compared, so an element that runs purely along z counts as having no length.
  return std::fabs(a.x - b.x) <= xAccuracy && std::fabs(a.y - b.y) <= xAccuracy;
}

// The rotation a custom lathe holder is drawn with when it is set up at an angle.
constexpr int32_t kHolderTypeCustom = 3;
constexpr int32_t kHolderAttachedToInsert = 1;
constexpr double kLeastSetupAngle = 2.6e-7;  // radians; the tool keeps the angle in degrees

// The tap table the interface keeps for its callers, with the units it was read for (1 inch,
// 2 metric); a table without rows is not kept, so the next call reads the file again.
constexpr int32_t kTapInch = 1, kTapMetric = 2;
// The cache owns its table. DropTaps has to release the rows with DestroyHoleTable before the
// object itself is deleted, and it resets the units together with the pointer.
struct TapCache {
  HoleTable* table = nullptr;
  int32_t units = 0;
};
TapCache& Taps() {
  static TapCache cache;
  return cache;
}
void DropTaps() {
  TapCache& c = Taps();
  if (c.table) {
    DestroyHoleTable(c.table);
    delete c.table;
  }
  c = TapCache{};
}
const HoleTable* LoadedTaps(int32_t units) {
  TapCache& c = Taps();
  // A change of the part's units replaces the table. The pointer returned here stays valid only
  // until the next such change or DropTaps, so callers must not keep it.
  if (c.table && c.units == units) return c.table;
  DropTaps();
  auto* t = new HoleTable;
  char name[16];
  MakeHoleTable(t, kThreadTable, units == kTapInch ? 1 : 0, HoleTableFileName(kThreadTable, units == kTapInch, name));
  // The new table enters the cache only after it was read and has at least one row. Callers may
  // therefore read row 0 of any table they receive.
  if (!LoadHoleTable(t) || t->count <= 0) {
    DestroyHoleTable(t);
    delete t;
    return nullptr;
  }
  c.table = t;
  c.units = units;
  return t;
}

}  // namespace

namespace qvi::tools {

int32_t CSConvertMatrix(int32_t tool, int32_t fromKind, int32_t toKind, int32_t side,
                                   double out[12]) {
  const QVTools::QV_MarskTool* t = ListedTool(tool);
  if (!t) return qvi::kRefused;
  return FrameMatrix(t, fromKind, 0, toKind, 0, side, out);
}

// The frame kind is the same at both ends and only the orientation changes, the reverse of
// CSConvertMatrix, which changes the kind and keeps orientation 0.
int32_t LatheRotMatrix(int32_t tool, int32_t fromOrient, int32_t toOrient, int32_t kind,
                            int32_t side, double out[12]) {
  const QVTools::QV_MarskTool* t = ListedTool(tool);
  if (!t || !QVTools::GetLatheTool(t)) return qvi::kRefused;
  return FrameMatrix(t, kind, fromOrient, kind, toOrient, side, out);
}

int32_t CenterToPreset(int32_t tool, int32_t kind, int32_t side, int32_t orient,
                                  double out[3]) {
  return FrameVector(tool, kind, side, orient, out,
                     [&](const QVTools::QV_MarskTool* t, int32_t k) {
                       // A listed tool that is no lathe tool gets a zero vector with kOk here,
                       // while GageCenterToTipCenter refuses such a tool.
                       const QVTools::QV_LatheTool* l = QVTools::GetLatheTool(t);
                       return l ? GetToolPresetVec(l, k, side, orient) : TPt3d{};
                     });
}

int32_t GageCenterToTipCenter(int32_t tool, int32_t kind, int32_t side, int32_t orient,
                                        double out[3]) {
  const QVTools::QV_MarskTool* t = ListedTool(tool);
  // Only a listed tool of the wrong class is refused at this point; an unlisted one is refused by
  // FrameVector. Together the two tests guarantee that the lathe tool used in the callback exists.
  if (t && !QVTools::GetLatheTool(t)) return qvi::kRefused;
  return FrameVector(tool, kind, side, orient, out,
                     [&](const QVTools::QV_MarskTool* tl, int32_t k) {
                       // The shift lies in the standard orientation's frame.
                       TPt3d v = GetTipRadiusShift(QVTools::GetLatheTool(tl));
                       trMatrix m;
                       // Goes from the standard orientation on side 1 to the frame the caller
                       // asked for. The shift is then turned as a direction, so the distance
                       // between the origins of the two frames does not enter the result.
                       GetToolFrameMatrix(tl, kFrameStdOrient, 1, 0, k, side, orient, m);
                       return TransformNorm(v, m);
                     });
}

void StdOrientToCuttingAngleMatrix(int32_t tool, double out[12]) {
  if (!out) return;
  // There is no status to return, so out is written for an unlisted tool too, with the matrix as
  // it was constructed. For a listed tool the translation is removed, leaving just the rotation.
  trMatrix m;
  if (const QVTools::QV_MarskTool* t = ListedTool(tool)) {
    qvi::AtBoundary(qvi::kRefused, [&] {
      GetToolFrameMatrix(t, kFrameStdOrient, 0, 0, kFrameToolDef, 0, 2, m);
      return qvi::kOk;
    });
    RemoveTranslation(m);
  }
  WriteMatrix(m, out);
}

int32_t GroupDialogMatrix(int32_t turretGroup, int32_t position, double out[12]) {
  if (turretGroup < 1 || !out) return qvi::kRefused;
  trMatrix frame, dialog;
  // The call supplies two matrices for the position and only the dialog's is handed out.
  GetTGToolPosMatrices(turretGroup, position, frame, dialog);
  WriteMatrix(dialog, out);
  return qvi::kOk;
}

int32_t GetDeltaOffset(int32_t tool, double out[3]) {
  if (!out) return qvi::kRefused;
  TPt3d p{};
  // The tool stores one point, and UsePresetAsFull tells in which of the two forms. A full offset
  // is converted to the delta form on the way out, and SetDeltaOffset converts back before
  // storing, so the two functions must stay each other's inverse. A missing tool gives zeros with
  // kOk.
  if (const QVTools::QV_MarskTool* t = QVTools::GetTool(tool)) {
    double stored[3];
    t->GetPresetPt(stored);
    p = ReadVec(stored);
    if (t->UsePresetAsFull()) p = PresetFromTip(t, p);
  }
  WriteVec(p, out);
  return qvi::kOk;
}

int32_t GetFullOffset(int32_t tool, double out[3]) {
  if (!out) return qvi::kRefused;
  WriteVec(GetToolPresetShown(tool), out);
  return qvi::kOk;
}

int32_t SetDeltaOffset(int32_t tool, const double point[3]) {
  if (!point) return qvi::kRefused;
  QVTools::QV_MarskTool* t = QVTools::GetTool(tool);
  if (!t) return qvi::kOk;
  TPt3d p = ReadVec(point);
  // The caller's delta is changed to the form this tool stores. Without this step a tool that
  // keeps the full offset would read a delta as if it were one.
  if (t->UsePresetAsFull()) p = TipFromPreset(t, p);
  const double stored[3] = {p.x, p.y, p.z};
  t->SetPresetPt(stored);
  return qvi::kOk;
}

int32_t SetFullOffset(int32_t tool, const double point[3]) {
  if (!point) return qvi::kRefused;
  SetToolPresetShown(tool, ReadVec(point));
  return qvi::kOk;
}

int32_t CreateTrochoidTool(int32_t tool) {
  if (!qvi::IsToolNumber(tool)) return qvi::kRefused;
  return DuplicateTool(tool);
}

int32_t AddPartNumber(int32_t tool, int32_t partNumber) {
  QVTools::QV_MarskTool* t = QVTools::GetTool(tool);
  if (!t) return qvi::kRefused;
  // The part number is packed above the material: material 3 with part number 12 is stored as
  // 1203. A value outside 1 to 8, such as one that already carries a part number, is not accepted,
  // so RemovePartNumber has to come first.
  const int32_t material = t->GetMaterial();
  if (material < 1 || material > 8) return qvi::kUndeliverable;
  // A number the material code cannot carry is refused rather than wrapped.
  if (partNumber < 0 || partNumber > (INT32_MAX - 8) / 100) return qvi::kRefused;
  t->SetMaterial(material + 100 * partNumber);
  return qvi::kOk;
}

int32_t RemovePartNumber(int32_t tool) {
  QVTools::QV_MarskTool* t = QVTools::GetTool(tool);
  if (!t) return qvi::kRefused;
  // Drops everything above the last two digits, so 1203 becomes 3 again; a plain material of 1 to
  // 8 is left as it is.
  t->SetMaterial(t->GetMaterial() % 100);
  return qvi::kOk;
}

bool DefToCuttingPlaneMatrix(int32_t tool, int32_t workPiece, double out[12]) {
  if (!out) return false;
  return qvi_GetToolDefToCuttingPlaneMatrix(tool, workPiece, out);
}

bool SpecialWPToCuttingPlaneMatrix(int32_t tool, int32_t workPiece, double out[12]) {
  if (!out) return false;
  return qvi_GetSpecialWPToCuttingPlaneMatrix(tool, workPiece, out);
}

int32_t BEMTipRadius(double halfWidth, double angleDeg, double height, double* radius) {
  if (!radius) return qvi::kRefused;
  return qvi_CalcBEMTipRad(halfWidth, angleDeg, height, radius);
}

void SetPinchTurnPlugin(int32_t on) { qvi_SetLRoughPinchTurnPlugin(on); }

int32_t TriggerToolCallback(int32_t row, int32_t argument) {
  return qvi_TriggerToolCallback(row, argument);
}

bool TaperedLollipop(int32_t tool, double* record, char* name) {
  return IsTaperedLollipopTool(tool, record, name);
}

bool HasLiveTool() { return AnyTGSpinsTool(the_machine_def); }

int32_t FlowFromTool(int32_t tool, int32_t* flow) {
  if (!flow) return qvi::kRefused;
  const QVTools::QV_MarskTool* t = QVTools::GetTool(tool);
  // A missing tool or a group without a definition counts as flow 0 and still answers kOk.
  const CTGDef* group = t ? GetTGDef(t->GetTG()) : nullptr;
  *flow = group ? group->get_flow() : 0;
  return qvi::kOk;
}

int32_t GroupHolderLocked(int32_t turretGroup, int32_t* locked) {
  const CTGDef* group = GetTGDef(turretGroup);
  if (!group || !locked) return qvi::kRefused;
  *locked = group->get_holder_lock() ? 1 : 0;
  return qvi::kOk;
}

int32_t GroupShankSize(int32_t turretGroup, double* size) {
  if (!size) return qvi::kRefused;
  *size = GetTGShankSize(turretGroup);
  return qvi::kOk;
}

int32_t SetGroupShankSize(int32_t turretGroup, double size) {
  if (!GetTGDef(turretGroup)) return qvi::kRefused;
  // A shank has a size: zero, negative or not a number is refused rather than stored.
  if (!(size > 0) || !std::isfinite(size)) return qvi::kRefused;
  // A size that is the same within xAccuracy ends here, so confirming an unchanged value neither
  // runs the callbacks nor marks the part as changed.
  if (std::fabs(size - GetTGShankSize(turretGroup)) <= xAccuracy) return qvi::kOk;
  // The size is stored before the callbacks run, so that they already find the new value.
  SetTGShankSize(turretGroup, size);
  qv_CallZURDataCallbacks(0);
  SetPartChanged(true);
  return qvi::kOk;
}

int32_t ClearHolderPath(int32_t tool) {
  if (!QVTools::GetTool(tool)) return qvi::kRefused;
  const int32_t cell = GetToolCellIndex(tool);
  // A tool without a cell has no stored path to delete, and the call still succeeds, since the
  // wanted state is already there.
  if (cell >= 0) DeleteStoredPath(kLatheToolShapePathKind, int16_t(cell));
  return qvi::kOk;
}

int32_t ToggleITOffsetPage(int32_t show) { return ShowITOffsetPage(show != 0); }

int32_t HolderOrientFromDefault(int32_t tool) { return SetLatheHolderOrientFromDefault(tool); }

int32_t CheckProfilePath(int32_t tool) {
  if (tool < 1 || tool > 999 || GetToolTableStatus(tool) != 2) return qvi::kRefused;
  QvPathHandle path = nullptr;
  // The section the plug-in interface hands out: a lathe tool placed, others in the XY plane.
  const int32_t made = qv_GetToolSectionPath(tool, &path);
  if (made == qvi::kRefused) return qvi::kRefused;
  if (made != qvi::kOk || !path) return qvi::kUndeliverable;
  // The result starts as undeliverable and becomes kOk with the first real element, so an outline
  // made only of points is not accepted. A single element without length settles the answer at -3,
  // whatever came before it.
  int32_t code = qvi::kUndeliverable;
  CFeature f;
  for (int32_t i = 0; i < path->count(); ++i) {
    if (!path->get(i, f) || f.type == kFeatPoint || !IsMotionFeature(f)) continue;
    if (ZeroLengthElement(f)) {
      code = -3;
      break;
    }
    code = qvi::kOk;
  }
  // The path was handed over to this function, so the loop leaves by break rather than by return
  // and this line is reached in both cases.
  qv_PathDelete(path);
  return code;
}

int32_t HolderPathAtZero(int32_t tool, void** out) {
  const QVTools::QV_MarskTool* t = tool > 0 ? QVTools::GetTool(tool) : nullptr;
  const QVTools::QV_LatheTool* lathe = t ? QVTools::GetLatheTool(t) : nullptr;
  if (!lathe || !out) return qvi::kRefused;
  *out = nullptr;
  QvPathHandle path = nullptr;
  const int32_t got = qv_GetToolHolderPath(tool, &path);
  if (got < 0) return got;
  if (!path) return qvi::kUndeliverable;
  // The path needs turning back only when all three conditions hold; otherwise it is handed on
  // just as it was received. The setup angle is converted to radians for the comparison, where the
  // limit equals about 0.000015 degrees.
  if (lathe->GetHolderType() == kHolderTypeCustom &&
      lathe->GetCustomHolderAttachment() == kHolderAttachedToInsert &&
      std::fabs(lathe->GetSetupAngle() * M_PI / 180) > kLeastSetupAngle) {
    // Drawn at the set-up angle: brought back to the holder's unturned orientation.
    trMatrix turn;
    const bool turned = qvi::AtBoundary(qvi::kRefused, [&] {
      GetToolStateTransform(t, 1, 0, kFrameToolDef, 1, turn);
      // Only the rotation is undone; with the translation left in, the holder would also be moved.
      RemoveTranslation(turn);
      return path->transform(turn) ? qvi::kOk : qvi::kRefused;
    }) == qvi::kOk;
    // A path that could not be turned is deleted and not returned, and *out stays null. On success
    // the path passes to the caller, who then has to delete it.
    if (!turned) {
      qv_PathDelete(path);
      return qvi::kUndeliverable;
    }
  }
  *out = path;
  return qvi::kOk;
}

int32_t ManageTapTable(int32_t command, double size, double* col1, double* col3, double* col4,
                       double* col0, double* col2) {
  // Command 1 just empties the cache, so that the next look-up reads the file again; the size and
  // the column pointers are ignored. Command 0 is the look-up.
  if (command == 1) {
    DropTaps();
    return qvi::kOk;
  }
  if (command != 0 || !std::isfinite(size)) return qvi::kRefused;
  const bool inch = PartUnitsInches();
  const HoleTable* table = LoadedTaps(inch ? kTapInch : kTapMetric);
  if (!table) return qvi::kRefused;
  int16_t best = 0;
  // Finds the row whose column 2 is nearest to the size. Only a strictly smaller gap replaces the
  // best row, so on a tie the earlier one stays: for rows of 6 and 8, a size of 7 gives the row of
  // 6.
  double bestGap = std::fabs(GetHoleTableValue(table, 0, 2) - size);
  for (int16_t r = 1; r < table->count; ++r) {
    const double gap = std::fabs(GetHoleTableValue(table, r, 2) - size);
    if (gap < bestGap) {
      best = r;
      bestGap = gap;
    }
  }
  // Column 1 is divided by 25.4 for an inch part, so a stored 12.7 is returned as 0.5. The other
  // columns are passed on as the table holds them.
  const double column1 = GetHoleTableValue(table, best, 1);
  if (col1) *col1 = inch ? column1 / 25.4 : column1;
  if (col3) *col3 = GetHoleTableValue(table, best, 3);
  if (col4) *col4 = GetHoleTableValue(table, best, 4);
  if (col0) *col0 = GetHoleTableValue(table, best, 0);
  if (col2) *col2 = GetHoleTableValue(table, best, 2);
  return qvi::kOk;
}

bool IsTableTool(int32_t tool) { return tool >= 1 && tool <= 999 && QVTools::GetTool(tool); }

bool PseudoHolderShown() { return LoadGraphicsPrefs().flags[6] != 0; }

}  // namespace qvi::tools
