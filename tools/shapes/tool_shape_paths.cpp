/*
 * Looks up a tool's stored outline, gives the caller a temporary copy turned into the frame asked
 * for, and derives hands, tip edges and edge angles from such copies. The lathe shapes and tip
 * edges go through GetToolProfileInFrame, which takes the outline from GetToolCellPath, building
 * and storing it where that is allowed, and turns it by ToolOrientationMatrix. The stored path
 * cells are the state these functions share: flushing deletes a cell, and a later read that may
 * build makes it again. Turning and reversing act on the caller's copy, not on the cell. Edges are
 * found by the ids of their elements, so a path has to be in the wanted frame before directions
 * are read from it.
 */
#include "tools/shapes/tool_shape_paths.h"

#include <cmath>
#include <utility>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/readers/readers_algo.h"
#include "pathdata/readers/readers_trim.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/region_booleans.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "services/surface_warning.h"
#include "tools/classes/lathe_tool.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_services.h"
#include "tools/classes/tool_store.h"
#include "tools/frames/tool_frames.h"
#include "tools/keys/tool_info.h"
#include "tools/part/tool_table.h"
#include "tools/profiles/form_profiles.h"
#include "tools/profiles/profile_pen.h"

using QVTools::QV_LatheTool;
using QVTools::QV_MarskTool;

namespace {

constexpr double kDegToRadian = 3.14159265358979323846 / 180.0;
// The flip test: the image of Z below -(1 - 2.6e-7).
constexpr double kFlipLimit = -(1.0 - 2.6e-7);

bool IsLathe(const QV_MarskTool* t) {
  return t && QVTools::GetToolClass(t) == QVTools::kLatheClass;
}
// Gives -1 without a tool, which matches none of the type codes compared below, so callers can
// test a type without a null check.
int32_t TypeOf(const QV_MarskTool* t) { return t ? int32_t(t->GetType()) : -1; }
// In degrees. Tools other than lathe tools give 0, so callers can apply the turn without asking
// for the class first.
double InsertAngle(const QV_MarskTool* t) {
  const QV_LatheTool* l = IsLathe(t) ? QVTools::GetLatheTool(t) : nullptr;
  return l ? l->GetInsertAngle() : 0.0;
}
double TipHalfAngle(const QV_MarskTool* t) {
  const QV_LatheTool* l = IsLathe(t) ? QVTools::GetLatheTool(t) : nullptr;
  return l ? l->GetTipHalfAngle() : 0.0;
}

// RotationMatrix takes the sine before the cosine; swapping the two would turn by the
// complementary angle.
trMatrix& RotZDeg(trMatrix& m, double deg) {
  return RotationMatrix(m, std::sin(deg * kDegToRadian), std::cos(deg * kDegToRadian));
}
// Sine 0 and cosine -1 about X keep x and negate y and z. The image of Z then points straight
// down, so this matrix counts as flipped in MatrixIsFlipped.
trMatrix& HalfTurnAboutX(trMatrix& m) { return RotationMatrix(m, TPt3d{1, 0, 0}, 0.0, -1.0); }

// Leaves the rotation alone. The matrix is classified again after its entries change, because
// TransformInPlace decides from m.cls whether there is anything to do.
void DropTranslation(trMatrix& m) {
  m.m[0][3] = m.m[1][3] = m.m[2][3] = 0;
  ClassifyMatrix(m);
}

// A stored path of the tool's cell copied into path, opened as a temporary path.
bool CopyStored(int16_t kind, int32_t cell, CPath& path) {
  // Closed before the first test, so a missing cell leaves the caller with a closed path and not
  // with the outline of an earlier call.
  path.close();
  if (cell < 0 || !StoredPathExists(kind, int16_t(cell))) return false;
  CPath stored;
  if (!stored.open_ex(kind, int16_t(cell), false, 0, 0)) return false;
  bool ok = path.open(2, -1) && stored.copy_to(path);
  stored.close();
  // A copy that broke off halfway is thrown away, so the caller does not get part of an outline.
  if (!ok) path.close();
  return ok;
}

// From the reader's position: the first element whose move-class bit 0 is set; -1 when none.
int32_t FindFeatureMatchMarked(CLoopReader& reader) {
  CFeature f;
  for (; !reader.at_end(); reader.next()) {
    if (FeatureIsMarked(reader.current(f))) return reader.index();
  }
  return -1;
}

// Relies on m.cls being up to date: a matrix classed as identity leaves the path untouched and
// counts as success.
bool TransformInPlace(CPath& path, const trMatrix& m) {
  if (m.cls == kMatIdentity) return true;
  return path.transform(m);
}

}  // namespace

// ---- Stored paths ----------------------------------------------------------------------------

bool StoreToolProfileCell(int32_t tool, CPath& path) {
  // A tool without a cell has no key: a scratch index would lose the profile at the next close.
  const int32_t cell = GetToolCellIndex(tool);
  if (cell < 0) return false;
  // The old profile goes before the new one is opened, so a failure from here on leaves the tool
  // without its former profile.
  DeleteStoredPath(kToolShapePathKind, int16_t(cell));
  CPath stored;
  if (!stored.open_ex(kToolShapePathKind, int16_t(cell), false, 1, 0)) return false;
  // Copying and closing are separate statements so that the stored path is closed even when the
  // copy failed; joined by &&, a failed copy would skip the close.
  const bool copied = path.copy_to(stored);
  const bool closed = stored.close();
  return copied && closed;
}

void DeleteToolProfileCell(int32_t tool) {
  const int32_t cell = GetToolCellIndex(tool);
  if (cell >= 0) DeleteStoredPath(kToolShapePathKind, int16_t(cell));
}

void DeleteToolHolderPath(int32_t tool) {
  const int32_t cell = GetToolCellIndex(tool);
  if (cell >= 0) DeleteStoredPath(kLatheToolShapePathKind, int16_t(cell));
}

void FlushToolProfileCell(int32_t tool) {
  if (IsCuttingTool(QVTools::GetTool(tool))) DeleteToolProfileCell(tool);
}

void FlushToolProfileCells() {
  for (int32_t n = 1; n < kToolTableEntries; ++n) {
    if (GetToolTableStatus(n) == 2) FlushToolProfileCell(n);
  }
}

void RefreshToolProfiles() {
  for (int32_t n = 1; n < kToolTableEntries; ++n)
    if (GetToolTableStatus(n) == 2 && GetMTlType(n) == 18) RegenerateToolProfile(n);
}

// Works on a temporary path, so the stored cell is replaced only once there is something to store.
// CreateProfile reports failure by throwing; only then is the selected outline tried, for lathe
// kind index 15 and for type 19. Other tools end with an empty path and return false.
bool BuildToolProfileCell(int32_t tool) {
  CPath tmp;
  if (!tmp.open(2, -1)) return false;
  QV_MarskTool* t = QVTools::GetTool(tool);
  bool made = false;
  if (t) {
    try {
      t->CreateProfile(tmp);
      made = true;
    } catch (...) {
      // Elements added before the exception must go: they would mix with the fallback outline, or
      // be stored as a profile because count() is above 0.
      tmp.clear();  // the form fallback below
    }
  }
  if (!made) {
    if (IsLathe(t) && LatheKindIndex(tool) == 15) {
      QVTools::LatheFormOutlineFromSelection(tmp);
    } else if (t && TypeOf(t) == 19) {
      QVTools::MillFormOutlineFromSelection(tmp);
    }
  }
  // A profile made without an exception is stored even when it has no elements; a fallback outline
  // has to hold at least one.
  const bool ok = (made || tmp.count() > 0) && StoreToolProfileCell(tool, tmp);
  tmp.close();
  return ok;
}

bool GetToolCellPath(CPath& path, int32_t tool, bool mayBuild, bool rebuild) {
  path.close();
  const QV_MarskTool* t = QVTools::GetTool(tool);
  if (!IsCuttingTool(t)) rebuild = false;  // a form tool's drawn section is never rebuilt
  // A rebuild has to be allowed to build, whatever the caller passed for mayBuild.
  if (rebuild) mayBuild = true;
  const int32_t cell = GetToolCellIndex(tool);
  if (rebuild || cell < 0 || !StoredPathExists(kToolShapePathKind, int16_t(cell))) {
    // GetCell() supplies the number that is passed on as the tool number; the index into the store
    // comes from GetToolCellIndex. A failed build returns here with path still closed.
    if (!mayBuild || !t || !BuildToolProfileCell(t->GetCell())) return false;
  }
  // The index is looked up again because the value in cell dates from before the build and may be
  // negative. CopyStored refuses a negative index.
  return CopyStored(kToolShapePathKind, GetToolCellIndex(tool), path);
}

namespace {
// The gauge offset of a lathe tool: zero unless the holder's gauge tip radius differs from the
// tool's tip radius and the tip edges are known.
TPt3d GaugeOffset(const QV_MarskTool* t) {
  const QV_LatheTool* l = IsLathe(t) ? QVTools::GetLatheTool(t) : nullptr;
  if (!l) return {};
  const double tip = l->GetTipRad(true), gauge = l->GetHolderDataGageTipRad(true);
  // Equal radii are settled here, before the profile is loaded and possibly built.
  if (std::fabs(tip - gauge) <= xAccuracy) return {};
  CPath profile;
  TPt3d e1, e2;
  const bool known = GetToolProfileInFrame(profile, t, 3, 0) &&
                     GetLTlTipEdges(profile, t, 3, 0, true, e1, e2);
  profile.close();
  if (!known) return {};
  // The bisector of the two edges running away from the tip.
  TPt3d a = -e1, b = e2;
  TPt3d bis = a + b;
  // Edges that run in opposite directions add up to nothing and have no bisector to move along, so
  // the offset is zero.
  if (!bis.ScaleXYToLength(1.0, 1e-15)) return {};
  const double half = 0.5 * std::fabs(VecAngleBetweenDeg(a, b)) * kDegToRadian;
  // Guards the division below. It is reached when GetLTlTipEdges falls back to the tool's
  // direction: a and b are then equal, half is 0 and no offset applies.
  if (std::sin(half) <= 1e-15) return {};
  // The centre of a radius r touching both edges lies r / sin(half) from their corner, so changing
  // the radius moves it by the difference over the same sine. With a tip of 0.8, a gauge tip of
  // 0.4 and edges 60 degrees apart, half is 30 and the offset is 0.4 / 0.5 = 0.8 along the
  // bisector.
  return bis * ((tip - gauge) / std::sin(half));
}
}  // namespace

bool LoadToolHolderPath(CPath& path, int32_t tool) {
  path.close();
  const int32_t cell = GetToolCellIndex(tool);
  if (cell < 0 || !StoredPathExists(kLatheToolShapePathKind, int16_t(cell))) return false;
  const QV_MarskTool* t = QVTools::GetTool(tool);
  TPt3d off = GaugeOffset(t);
  // Without an offset the plain copy will do, and no frame transform is needed.
  if (std::fabs(off.x) <= xAccuracy && std::fabs(off.y) <= xAccuracy) {
    return CopyStored(kLatheToolShapePathKind, cell, path);
  }
  // GaugeOffset works in frame (3, 0). The reversed offset is turned to frame (4, 0) before it is
  // added to the stored outline; added unturned, it would move the holder in the wrong direction
  // wherever the two frames differ.
  off = -off;
  trMatrix m;
  ToolFrameTransform(t, 3, 0, 4, 0, m);
  TransformNorm(off, m);
  CPath stored;
  if (!stored.open_ex(kLatheToolShapePathKind, int16_t(cell), false, 0, 0)) return false;
  const bool ok = path.open(2, -1) && stored.copy_translated_to(path, off);
  stored.close();
  if (!ok) path.close();
  return ok;
}

// ---- Frames and hands ------------------------------------------------------------------------

trMatrix& ToolOrientationMatrix(const QV_MarskTool* tool, int32_t kind, int32_t sel,
                                trMatrix& out) {
  GetIdentityMatrix(out);
  if (!tool) return out;
  // Parametric profiles start from frame (3, 0) and get the insert angle here, as a turn of the
  // profile before the change of frame. Form sections start from (4, 1) without that turn, so code
  // that needs it for them adds it itself, as ToolShapePlacementMatrix and ToolDirectionVector do.
  if (IsCuttingTool(tool)) {
    ToolFrameTransform(tool, 3, 0, kind, sel, out);
    trMatrix rot;
    RotZDeg(rot, InsertAngle(tool));
    ConcatMatrices(out, rot);
  } else {
    ToolFrameTransform(tool, 4, 1, kind, sel, out);
  }
  DropTranslation(out);
  return out;
}

// m[2][2] is the z part of the image of Z. The limit accepts only axes within about 0.04 degrees
// of straight down, so a matrix that tilts Z to -0.5 does not count as flipped.
bool MatrixIsFlipped(const trMatrix& m) { return m.m[2][2] < kFlipLimit; }

// The hand is 1 when exactly one of two things holds: the orientation to frame (4, 0) is flipped,
// or the tool is of type 210 or 213 on holder type 1. Such a tool has hand 1 unflipped and hand 0
// flipped, while a tool of type 212 has 0 unflipped and 1 flipped.
int32_t ToolHand(const QV_MarskTool* tool) {
  if (!IsLathe(tool)) return 0;
  const int32_t type = TypeOf(tool);
  if (type >= 215 && type <= 217) return 0;
  const QV_LatheTool* l = QVTools::GetLatheTool(tool);
  const bool holderHand = (type == 210 || type == 213) && l->GetHolderType() == 1;
  trMatrix m;
  return (holderHand != MatrixIsFlipped(ToolOrientationMatrix(tool, 4, 0, m))) ? 1 : 0;
}

int32_t GetToolHand(int32_t tool) { return ToolHand(QVTools::GetTool(tool)); }

bool ToolFlipMatches(const QV_MarskTool* tool, const trMatrix& m, bool flag) {
  trMatrix o;
  const bool same = MatrixIsFlipped(ToolOrientationMatrix(tool, 4, 3, o)) == MatrixIsFlipped(m);
  return same == flag;
}

bool LTlFlipMatchesWP(int32_t tool, bool flag) {
  trMatrix m;
  GetToolPosToWPMatrix(tool, ToolCurOpWP(), m);
  return ToolFlipMatches(QVTools::GetTool(tool), m, flag);
}

// The order is turn, negate, mirror. With both flags set the two changes of y cancel: under an
// identity matrix (1, 2) becomes (-1, 2).
TPt3d TransformDirection2d(TPt3d v, bool negate, const trMatrix& m, bool mirrorY) {
  TransformNorm2d(v, m);
  if (negate) v = TPt3d{-v.x, -v.y, -v.z};
  if (mirrorY) v.y = -v.y;
  return v;
}

// ---- Placed shapes ---------------------------------------------------------------------------

bool GetToolProfileInFrame(CPath& path, const QV_MarskTool* tool, int32_t kind, int32_t sel) {
  // Only parametric tools may be built on this route; a form tool without a stored section gives
  // false. An existing cell is used as it stands, without a rebuild.
  if (!tool || !GetToolCellPath(path, tool->GetCell(), IsCuttingTool(tool), false)) return false;
  trMatrix m;
  return TransformInPlace(path, ToolOrientationMatrix(tool, kind, sel, m));
}

bool GetLTlProfileInFrame(CPath& path, const QV_MarskTool* tool, int32_t sel, int32_t hand) {
  if (!GetToolProfileInFrame(path, tool, 4, sel)) return false;
  if (hand != 2 && hand != ToolHand(tool)) path.reverse();
  return true;
}

bool GetToolShapePath(CPath& path, int32_t tool, int32_t direction, bool rebuild) {
  const QV_MarskTool* t = QVTools::GetTool(tool);
  if (!GetToolCellPath(path, tool, IsCuttingTool(t), rebuild)) return false;
  // Cells of form tools hold one half only, so the outline is completed here; a parametric profile
  // is used as stored.
  if (t && !IsCuttingTool(t)) {
    // The drawn half section, turned to run along X, and its mirror about X: a closed outline.
    trMatrix turn;
    // Sine -1 and cosine 0: a quarter turn by -90 degrees.
    RotationMatrix(turn, -1.0, 0.0);
    TransformInPlace(path, turn);
    trMatrix mirror;
    HalfTurnAboutX(mirror);
    CPath other;
    if (!other.open(2, -1)) return false;
    path.copy_transformed_to(other, mirror);
    // Adds to the half already in path. The mirrored half is reversed so that it runs back from
    // the far end to the start. Points on the X axis are their own mirror image, so a half that
    // starts and ends on the axis gives a closed loop.
    other.copy_reversed_to(path);
    other.close();
  }
  if (direction != 0 && direction != 2) path.reverse();
  return true;
}

namespace {
// The matrix is taken by value because the half turn is joined to it here; the caller's matrix
// keeps its value.
bool PlaceLathePath(CPath& path, int32_t tool, trMatrix m, bool rotate, int32_t hand) {
  const QV_MarskTool* t = QVTools::GetTool(tool);
  if (!IsLathe(t) || !GetLTlProfileInFrame(path, t, 3, 2)) return false;
  if (rotate) {
    trMatrix half;
    // The half turn is the second operand, so it acts on the shape before the placement does.
    ConcatMatrices(m, HalfTurnAboutX(half));
  }
  TransformInPlace(path, m);
  if (hand != 2) {
    const int32_t f = GetToolHand(tool);
    // A flipping matrix exchanges the hands. A tool of hand 0 placed by a flipped matrix now has
    // hand 1, so a request for hand 0 reverses the path and a request for 1 leaves it. The test
    // comes after the half turn was joined to m, so rotate counts as well.
    const int32_t current = MatrixIsFlipped(m) ? (f != 1 ? 1 : 0) : f;
    if (current != hand) path.reverse();
  }
  return true;
}
}  // namespace

// A lathe shape is the outline about the tool's tip, and the toolpaths it is swept along carry
// the tip: the position turns the outline as the tool stands, but where the turret holds the
// position (the translation of its matrix) is no part of the outline.
namespace {
trMatrix& TipPlacement(trMatrix& m) {
  DropTranslation(m);
  return m;
}
}  // namespace

bool GetPositionedLatheToolPath(CPath& path, int32_t tool, int32_t cs, bool rotate, int32_t hand) {
  trMatrix m;
  // Only the rotation of the position is used. Without a coordinate system the shape stays in
  // frame (4, 3).
  if (cs > 0) TipPlacement(GetToolPositionMatrix(tool, cs, m));
  else GetIdentityMatrix(m);
  return PlaceLathePath(path, tool, m, rotate, hand);
}

bool GetPositionedLatheToolPathInWP(CPath& path, int32_t tool, int32_t wp, bool rotate,
                                    int32_t hand) {
  trMatrix m;
  TipPlacement(GetToolPosToWPMatrix(tool, wp, m));
  return PlaceLathePath(path, tool, m, rotate, hand);
}

// The factors are joined from the outside in, so they act on the shape in reverse order: the
// insert turn of form tools, the orientation to frame (4, 3), the position's rotation and last the
// flip. The matrix step is filled anew for each factor.
trMatrix& ToolShapePlacementMatrix(int32_t tool, int32_t cs, bool flip, trMatrix& out) {
  GetIdentityMatrix(out);
  trMatrix step;
  if (flip) ConcatMatrices(out, HalfTurnAboutX(step));
  if (cs > 0) ConcatMatrices(out, TipPlacement(GetToolPositionMatrix(tool, cs, step)));
  const QV_MarskTool* t = QVTools::GetTool(tool);
  ConcatMatrices(out, ToolOrientationMatrix(t, 4, 3, step));
  // ToolOrientationMatrix already holds the insert angle for parametric tools; adding it for them
  // too would turn the shape twice.
  if (t && !IsCuttingTool(t)) ConcatMatrices(out, RotZDeg(step, InsertAngle(t)));
  return out;
}

namespace {
// A circle of no radius, or a move whose ends coincide: the plane cut cannot work on it.
bool HasDegenerateFeature(CPath& path) {
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i) {
    if (!path.get(i, f)) continue;
    // Circle elements are judged by radius alone, since a full circle starts and ends at the same
    // point without being degenerate.
    if (IsCircleKind(f.type)) {
      if (std::fabs(double(f.u.std_feat.feat_type.acircle.radius)) <= 5e-5) return true;
    } else if (IsPathMotionType(f.type) && SamePoint3d(f.start(), f.end())) {
      return true;
    }
  }
  return false;
}

// The run of the cut shape's own edges: from the first edge the cut made, past the cut edges
// and the edges flagged 4, up to the next cut edge.
bool TakeCutRun(CPathRgn& half, CPath& out) {
  // Reads the first shape of the region only. With the edges cut, cut, A, B, C in the loop, out
  // receives A, B, C. Without a marked edge, or with no edge between the marked ones, the result
  // is false and the caller keeps its own path.
  if (half.shape_count() == 0 || half.path()->has_no_moves(false)) return false;
  const CPathShape s = half.shapes()[0];
  CPathReader shape(half.path(), s.first, s.last);
  shape.reset();
  const int32_t marked = FindFeatureMatchMarked(shape);
  if (marked < 0) return false;
  // The span starts at the marked edge and not at the shape's own start, which may lie in the
  // middle of the wanted run and would split it in two.
  std::shared_ptr<CRandomReader> span = MakeReaderSpanAtParam(shape, marked, 0.0);
  CFeature f;
  span->reset();
  while (!span->at_end() && (FeatureIsMarked(span->current(f)) || FeatureHasFlag4(f))) span->next();
  for (; !span->at_end(); span->next()) {
    // This test also loads the current element into f, which the append below then copies.
    if (FeatureIsMarked(span->current(f))) break;
    out.append(f);
  }
  return out.count() > 0;
}
}  // namespace

// Asks for a rebuilt shape, which GetToolCellPath grants to parametric tools only. When the split
// yields no run, path keeps the whole shape and the result is still true, so true does not prove
// that a half was cut.
bool BuildToolHalfSection(CPath& path, int32_t tool, int32_t direction, int32_t half) {
  if (!GetToolShapePath(path, tool, direction, true)) return false;
  if (half <= 0) return true;
  // Done before the split because TakeCutRun tells the cut's edges from the shape's own by their
  // marks; marks left over from the profile would end the run too early.
  path.set_nibble(0, 0, true);
  if (HasDegenerateFeature(path)) return true;
  CPathRgn region(direction, 0.0);
  CPathReader whole(&path);
  const PathBufParams params(0, 1, 1, xAccuracy, 2.6e-7 * 180.0 / 3.14159265358979323846);
  region.add_shape_with(whole, params, true, true);
  CPathRgn high(direction, 0.0), low(direction, 0.0);
  SplitRgnByPlane(region, 1, 0.0, 1, high, low);
  CPath run;
  if (!run.open(2, -1)) return false;
  if (TakeCutRun(high, run)) {
    // copy_to adds to what the path holds, so the whole shape has to be removed first.
    path.clear();
    run.copy_to(path);
  }
  run.close();
  const int32_t type = TypeOf(QVTools::GetTool(tool));
  if ((type == 19 || type == 20) && path.count() > 0) {
    CFeature last;
    path.get(path.count() - 1, last);
    const TPt3d e = last.end();
    // Works on the last element of whichever path is left, run or whole shape. An end at (12, -3)
    // gets a line to (12, 0); an end on or above the axis gets none. The line starts as a copy of
    // the last element, so fields not set here carry over from it.
    if (e.y < 0) {
      // Closed onto the axis.
      CFeature down = last;
      down.set_type(kFeatLine);
      down.set_start(e);
      down.set_end(TPt3d{e.x, 0, e.z});
      path.append(down);
    }
  }
  return true;
}

// ---- Directions and tip edges ----------------------------------------------------------------

TPt3d ToolDirectionVector(const QV_MarskTool* tool, int32_t kind, int32_t sel) {
  // The tool's direction before it is turned, and the plain answer when there is no tool.
  TPt3d v{-1, 0, 0};
  if (!tool) return v;
  // The orientation matrix leaves out the insert angle of form tools, so it goes into the vector
  // here. The added 180 makes angle 0 agree with the (-1, 0, 0) of parametric tools; an angle of
  // 90 gives (0, -1, 0).
  if (!IsCuttingTool(tool)) {
    const double a = (InsertAngle(tool) + 180) * kDegToRadian;
    v = TPt3d{std::cos(a), std::sin(a), 0};
  }
  trMatrix m;
  return TransformNorm2d(v, ToolOrientationMatrix(tool, kind, sel, m));
}

double ToolDirectionAngle(const QV_MarskTool* tool, int32_t kind, int32_t sel) {
  return VecAngleDeg(ToolDirectionVector(tool, kind, sel));
}

namespace {
// Without a matrix the angle stays in frame (4, sel). The sign changes after placing, so negate
// mirrors the placed angle and not the tool's own.
double PlacedAngle(int32_t tool, int32_t sel, const trMatrix* m, bool negate) {
  TPt3d v = ToolDirectionVector(QVTools::GetTool(tool), 4, sel);
  if (m) TransformNorm2d(v, *m);
  const double a = VecAngleDeg(v);
  return negate ? -a : a;
}
}  // namespace

double LTlDirectionAngle(int32_t tool, int32_t sel, int32_t cs, bool negate) {
  trMatrix m;
  return PlacedAngle(tool, sel, cs > 0 ? &GetToolPositionMatrix(tool, cs, m) : nullptr, negate);
}

double ToolAngleInWorkPiece(int32_t tool, int32_t sel, int32_t wp, bool negate) {
  trMatrix m;
  return PlacedAngle(tool, sel, &GetToolPosToWPMatrix(tool, wp, m), negate);
}

// Takes the angle from frame (4, 3) into the current operation's work piece and returns it as a
// unit vector in the plane.
TPt3d LTlDirectionVector(int32_t tool, bool negate) {
  const double a = ToolAngleInWorkPiece(tool, 3, ToolCurOpWP(), negate) * kDegToRadian;
  return TPt3d{std::cos(a), std::sin(a), 0};
}

// The first match wins when several elements share the id. Without a match out keeps its former
// value.
bool FindPathFeatureById(CPath& path, int32_t id, CFeature& out) {
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i) {
    if (path.get(i, f) && IsPathMotionType(f.type) && f.u.std_feat.ref.slot == id) {
      out = f;
      return true;
    }
  }
  return false;
}

// For an arc this gives the chord from start to end, not a tangent. Without normalise the length
// of the vector is the distance between the ends.
bool GetPathIdVector(CPath& path, int32_t id, bool normalise, TPt3d& out) {
  CFeature f;
  if (!FindPathFeatureById(path, id, f)) return false;
  out = f.end() - f.start();
  if (normalise) out.normalize(1.0, 1e-15);
  return true;
}

namespace {
// Elements that are not moves fail this test just as marked moves do, so FindFirstMarked stops at
// them and CopyUntilUnmarked copies them.
bool UnmarkedMove(const CFeature& f) {
  return (IsMoveElemKind(f.type)) && !FeatureIsMarked(f);
}
}  // namespace

int32_t FindFirstMarked(CLoopReader& reader) {
  CFeature f;
  for (; !reader.at_end(); reader.next()) {
    if (!UnmarkedMove(reader.current(f))) return reader.index();
  }
  return -1;
}

// Adds to path without clearing it and leaves the reader on the unmarked move, which is not
// copied, so a caller can go on reading from there.
void CopyUntilUnmarked(CLoopReader& reader, CPath& path) {
  CFeature f;
  for (; !reader.at_end(); reader.next()) {
    if (UnmarkedMove(reader.current(f))) return;
    path.append(f);
  }
}

bool HolderTipFlag(const QV_MarskTool* tool) {
  if (!IsLathe(tool)) return false;
  const QV_LatheTool* l = QVTools::GetLatheTool(tool);
  const int32_t holder = l->GetHolderType();
  if (holder != 2 && holder != 3) return IsNeutralLatheHolder(l);
  return TypeOf(tool) == 210 || TypeOf(tool) == 211;
}

bool GetLTlReferenceDirection(CPath& profile, const QV_MarskTool* tool, bool allowChord,
                              TPt3d& out) {
  // The flat at the tip, where the profile has one, gives the direction. Otherwise the gap between
  // the two edges stands in for it, from the end of the trailing edge to the start of the leading
  // edge: ends at (0, 0) and (3, 0) give (1, 0, 0).
  if (GetPathIdVector(profile, QVTools::kTipFlatMark, false, out)) {
    out.ScaleXYToLength(1.0, 1e-15);
    return true;
  }
  if (!allowChord || !HolderTipFlag(tool)) return false;
  CFeature trailing, leading;
  if (!FindPathFeatureById(profile, QVTools::kTrailingEdgeMark, trailing) ||
      !FindPathFeatureById(profile, QVTools::kLeadingEdgeMark, leading)) {
    return false;
  }
  out = leading.start() - trailing.end();
  out.ScaleXYToLength(1.0, 1e-15);
  return true;
}

bool GetLTlDirection(int32_t tool, bool normalise, bool toolSide, TPt3d& out) {
  const QV_MarskTool* t = QVTools::GetTool(tool);
  CPath profile;
  TPt3d v;
  // The flat is read in frame (4, 3) because the position matrix below is applied to directions in
  // that frame. Without a flat the call fails and out is not written.
  const bool ok = IsLathe(t) && GetLTlProfileInFrame(profile, t, 3, 2) &&
                  GetPathIdVector(profile, QVTools::kTipFlatMark, normalise, v);
  profile.close();
  if (!ok) return false;
  trMatrix m;
  GetToolPosToWPMatrix(tool, ToolCurOpWP(), m);
  out = TransformDirection2d(v, ToolFlipMatches(t, m, toolSide), m, toolSide);
  return true;
}

bool GetLTlTipEdges(CPath& path, const QV_MarskTool* tool, int32_t kind, int32_t sel,
                    bool normalise, TPt3d& e1, TPt3d& e2) {
  if (TypeOf(tool) == 203) {
    // A round insert has no edges to read: they follow from the tool's direction.
    if (!normalise) return false;
    const double d = ToolDirectionAngle(tool, kind, sel) * kDegToRadian;
    double h = TipHalfAngle(tool) * kDegToRadian;
    if (ToolHand(tool) == 1) h = -h;
    // e1 runs into the tip and e2 away from it, as the edges read from a profile do. With d = 180
    // and h = 30, e1 points to 150 degrees and e2 to 30, so -e1 and e2 lie 2h = 60 degrees apart.
    // For hand 1 the negative h puts the pair on the other side of the tool's direction.
    e1 = TPt3d{std::cos(d - h), std::sin(d - h), 0};
    e2 = TPt3d{-std::cos(d + h), -std::sin(d + h), -0.0};
    return true;
  }
  if (GetPathIdVector(path, QVTools::kTrailingEdgeMark, normalise, e1) &&
      GetPathIdVector(path, QVTools::kLeadingEdgeMark, normalise, e2)) {
    return true;
  }
  // Profiles lacking either edge still succeed, with the tool's direction in and straight back
  // out. This overwrites an e1 that was read before the leading edge proved missing. The path must
  // already be in frame (kind, sel), or the two ways would answer in different frames.
  e1 = ToolDirectionVector(tool, kind, sel);
  e2 = -e1;
  return true;
}

void ApplyMaxPlungeAngle(const TPt3d& a, const TPt3d& b, double maxPlunge, TipEdge& r1,
                         TipEdge& r2) {
  const double holderSide = a.x * b.y - a.y * b.x;
  // r1 runs into the tip, so it is reversed to compare sides away from the tip. The record limited
  // is the one on the same side of a as b: with a = (1, 0), b = (0, 1) and r1.dir = (-1, -1), both
  // products are 1 and r1 is limited; otherwise r2 is.
  const TPt3d n = -r1.dir;
  const double edgeSide = a.x * n.y - a.y * n.x;
  TipEdge& r = ((holderSide > 0) == (edgeSide > 0)) ? r1 : r2;
  if (maxPlunge < 0) {
    if (maxPlunge < -0.001) NoteSurfaceWarning(kPlungeAngleWarning);
    maxPlunge = 0;
  }
  r.limited = 1;
  r.value = maxPlunge;
}

bool GetLTlTipEdgeRecords(int32_t tool, bool normalise, bool toolSide, bool plunge, TipEdge& r1,
                          TipEdge& r2) {
  const QV_MarskTool* t = QVTools::GetTool(tool);
  if (!IsLathe(t)) return false;
  const int32_t type = TypeOf(t);
  // Both records are reset so that a limit left from an earlier call does not survive in them.
  r1 = TipEdge{};
  r2 = TipEdge{};
  // Types 212 and 213 and form tools do not read edges from a profile: they get the tool's
  // direction and its opposite, and no plunge limit.
  if (type != 212 && type != 213 && IsCuttingTool(t)) {
    CPath profile;
    const bool ok = GetToolProfileInFrame(profile, t, 4, 0) &&
                    GetLTlTipEdges(profile, t, 4, 0, normalise, r1.dir, r2.dir);
    profile.close();
    if (!ok) return false;
    const QV_LatheTool* l = QVTools::GetLatheTool(t);
    // The limit is set while the directions are still in frame (4, 0). It is part of the record,
    // so it moves along with its edge through the swap below.
    if (plunge && l->GetHolderDataModifyMaxPlunge()) {
      TPt3d a, b;
      GetHolderVectors(l, a, b);
      ApplyMaxPlungeAngle(a, b, l->GetHolderDataMaxPlungeAngle(), r1, r2);
    }
  } else {
    r1.dir = ToolDirectionVector(t, 4, 0);
    r2.dir = -r1.dir;
  }
  trMatrix m, f;
  GetToolPosToWPMatrix(tool, ToolCurOpWP(), m);
  ToolFrameTransform(t, 4, 0, 4, 3, f);
  DropTranslation(f);
  // Joins the step from frame (4, 0) to (4, 3) with the position matrix, because the directions
  // were read in (4, 0) while the position expects (4, 3).
  ConcatMatrices(m, f);
  const bool h = ToolFlipMatches(t, m, toolSide);
  r1.dir = TransformDirection2d(r1.dir, h, m, toolSide);
  r2.dir = TransformDirection2d(r2.dir, h, m, toolSide);
  // Negating turns the edge that ran into the tip into one that runs away from it. Swapping the
  // records restores the rule that r1 runs in and r2 runs out.
  if (h) std::swap(r1, r2);
  return true;
}

bool LTlTrailingEdgeAngle(const QV_MarskTool* tool, double& angle) {
  // Failures leave the angle at 0, so the result has to be tested to tell them from a true angle
  // of 0.
  angle = 0;
  const int32_t type = TypeOf(tool);
  if (!IsLathe(tool) || !IsCuttingTool(tool) || type == 212 || type == 213) return false;
  CPath profile;
  TPt3d e1, e2;
  const bool ok = GetToolProfileInFrame(profile, tool, 4, 0) &&
                  GetLTlTipEdges(profile, tool, 4, 0, true, e1, e2);
  profile.close();
  TPt3d a, b;
  if (!ok || !GetHolderVectors(QVTools::GetLatheTool(tool), a, b)) return false;
  // e1 is reversed here and negated again below, so the side test and the choice both use the edge
  // as it was read, running into the tip.
  e1 = -e1;
  const bool side = b.x * a.y - a.x * b.y > 0;
  // Picks the edge by comparing the turn from a to b with the turn from e1 to e2. With a = (-1,
  // 0), b = (0, 1), e1 = (-0.87, 0.5) and e2 = (0.87, 0.5), side is true and the turn from e1 to
  // e2 is negative, so e2 is chosen, 30 degrees off -a.
  TPt3d chosen = (side != (e2.y * -e1.x - e2.x * -e1.y > 0)) ? e2 : -e1;
  TPt3d na = -a;
  angle = VecAngleBetweenDeg(na, chosen);
  if (!side) angle = -angle;
  return true;
}

// ---- Edge angles -----------------------------------------------------------------------------

bool LTlHasEdgeAngles(const QV_MarskTool* tool, bool strict) {
  // Types outside 210 to 213 qualify, 212 and 213 do not, and 210 and 211 do only on holder type 4
  // when strict is off. The frame angles ask strictly and so give 0 for those two.
  if (!IsLathe(tool) || !IsCuttingTool(tool)) return false;
  const int32_t type = TypeOf(tool);
  if (type < 210 || type > 213) return true;
  return (type == 210 || type == 211) && !strict && QVTools::GetLatheTool(tool)->GetHolderType() == 4;
}

namespace {
bool GrooveOrCutOff(const QV_MarskTool* t) { return TypeOf(t) == 210 || TypeOf(t) == 211; }
}  // namespace

// This angle, its complement and twice the tip half angle add up to 90. With A = 50 and H = 20 the
// edge angle is 30 and the complement 20, and 30 + 20 + 40 = 90; for types 210 and 211 the same
// values give 50 and 0.
double LTlInsertEdgeAngle(const QV_MarskTool* tool) {
  if (!LTlHasEdgeAngles(tool, false)) return 0;
  const double a = InsertAngle(tool);
  return GrooveOrCutOff(tool) ? a : a - TipHalfAngle(tool);
}

double LTlInsertEdgeComplement(const QV_MarskTool* tool) {
  if (!LTlHasEdgeAngles(tool, false)) return 0;
  const double a = InsertAngle(tool), h = TipHalfAngle(tool);
  return GrooveOrCutOff(tool) ? 90 - a - 2 * h : 90 - a - h;
}

// The inverse of LTlInsertEdgeComplement, so the two formulas must change together. With H = 20, x
// = 20 sets A to 50, from which the complement comes out as 20 again.
void SetLTlInsertEdgeComplement(QV_MarskTool* tool, double x) {
  if (!LTlHasEdgeAngles(tool, false)) return;
  const double h = TipHalfAngle(tool);
  QVTools::GetLatheTool(tool)->SetInsertAngle(GrooveOrCutOff(tool) ? 90 - x - 2 * h : 90 - x - h);
}

namespace {
// The angle of the tool's X axis in frame (4, 2), folded into [0, 90].
double FrameAngle(const QV_MarskTool* tool) {
  trMatrix m;
  TPt3d x{1, 0, 0};
  TransformNorm(x, ToolOrientationMatrix(tool, 4, 2, m));
  // Folding drops the sign first and then the sense of the axis: -150 becomes 150 and then 30.
  double f = std::fabs(VecAngleDeg(x, 1));
  if (f > 90) f = 180 - f;
  return f;
}
}  // namespace

double LTlFrameEdgeAngle(const QV_MarskTool* tool) {
  if (!LTlHasEdgeAngles(tool, true)) return 0;
  return FrameAngle(tool) - TipHalfAngle(tool);
}

// Follows the same sum of 90 with the angle measured in the frame. With a frame angle of 60 and H
// = 20 the edge angle is 40 and this is 90 - 40 - 40 = 10.
double LTlFrameEdgeComplement(const QV_MarskTool* tool) {
  if (!LTlHasEdgeAngles(tool, true)) return 0;
  const double h = TipHalfAngle(tool);
  return 90 - (FrameAngle(tool) - h) - 2 * h;
}
