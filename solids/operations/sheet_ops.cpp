/*
 * Grows, untrims or cuts the one sheet in the solid selection and commits what the modeller
 * returns. The two extensions and the untrimming share one routine: check the selection, push the
 * undo state, grow the sheet, clip it with a block, commit and record. The trim reads a curve
 * chain instead and cuts the sheet twice, once for each direction of the chain. Geometry is
 * handled in the sheet's own CS, so input given in the current CS is carried over first.
 */
#include "solids/operations/sheet_ops.h"

#include <cmath>

#include "document/undo/undo_manager.h"
#include "document/undo_registry.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/georef.h"
#include "geometry/select_list.h"
#include "pathdata/regions/selected_shapes.h"
#include "pathdata/regions/shape_traverse.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "platform/memory.h"
#include "solids/build/profile_shapes.h"
#include "pathdata/curves/modeller_units.h"
#include "services/alerts.h"
#include "services/progress.h"
#include "solids/bi/body_interface.h"
#include "solids/build/solid_booleans.h"
#include "solids/build/solid_history.h"
#include "solids/selection/solid_list.h"
#include "solids/table/modeller_boxes.h"
#include "solids/table/screen_boxes.h"
#include "solids/table/solid_table.h"

namespace {

SheetOpsHooks gHooks;

// The source drawn off, made dormant and deselected once the result exists.
void RemoveSource(int32_t solid) {
  if (GetSolidOpViewHooks().drawSolid) GetSolidOpViewHooks().drawSolid(solid, 1);
  SetSolidStatus(solid, 3);
  SetGeoSelected(MakeGeoRef(solid, kGeoSolid), false, false);
}

// The one listed entity's solid when it is a sheet (of one face when oneFace); otherwise the
// alert and false.
bool TakeSheet(bool oneFace, int16_t refusal, int32_t* solid, SolidRec& record) {
  CSolidList& list = GetSolidSelectList();
  const int32_t s = list.Count(kSolidListAny) == 1 ? list.NthSolid(0) : 0;
  // With a count other than one, s is 0 and the record is not read; the empty id then fails the
  // is() test, so all misfits end in the same alert. On success the caller's record is filled as a
  // side effect.
  const CBiBody body(s > 0 && GetSolidRec(record, s) ? CBiId(record.bodyId) : CBiId{});
  bool ok = body.is() && body.type() == 5;
  if (ok && oneFace) ok = body.first_sheet().n_faces() == 1;
  if (!ok) {
    OK_Alert(int16_t(56), refusal);
    return false;
  }
  *solid = s;
  return true;
}

CBiPoint ToModeller(const TPt3d& p) {
  CBiPoint q(p.x, p.y, p.z);
  return BiPointToModeller(q);
}

// A clip box flat along an axis (a flat sheet grown in its own plane, a box given flat in z)
// makes no block, or one whose faces lie on the sheet: it is given depth along that axis, half
// its size each way, so that the sheet lies well inside it.
void GiveDepth(CBiBBox& box) {
  const double dx = box.maxpnt.x - box.minpnt.x, dy = box.maxpnt.y - box.minpnt.y,
               dz = box.maxpnt.z - box.minpnt.z;
  const double size = std::sqrt(dx * dx + dy * dy + dz * dz);
  // An extent below a thousandth of the diagonal counts as flat. A box of 30 by 40 by 0 has size
  // 50, so thin is 0.05 and pad is 25, and its Z range grows from 0..0 to -25..25 while X and Y
  // stay.
  const double thin = 1e-3 * size, pad = 0.5 * size;
  if (dx < thin) box.minpnt.x -= pad, box.maxpnt.x += pad;
  if (dy < thin) box.minpnt.y -= pad, box.maxpnt.y += pad;
  if (dz < thin) box.minpnt.z -= pad, box.maxpnt.z += pad;
}

enum class Grow { kBox, kPoint, kUntrim };

// The common frame of the extensions and the untrimming: the modeller's sheet clipped by a
// block placed into the sheet's CS, committed in the source's place.
void GrowSheet(Grow how, bool replace, const TPt3d& a, const TPt3d& b) {
  int32_t source = 0;
  SolidRec record;
  if (!TakeSheet(true, 43, &source, record)) return;
  // Follows the selection check, so a refused selection leaves no undo step.
  PushUndoState(10);
  GetSolidSelectList().Clear(true);
  ProgressScope progress = ProgressScope::ByKey(how == Grow::kUntrim ? 51 : 52, 0);
  progress->set(0.1);
  const CBiId sheet(record.bodyId);
  const int16_t here = GetCurCS(), own = record.cs;
  // The corners and the point are seen from the sheet's own CS, where its body lies.
  auto inSheet = [&](TPt3d p) { return ToModeller(TransformPosCS(p, here, own, true)); };
  progress->push(0.33);
  CBiId grown;
  // Must always match place below, which carries this box into the sheet's CS.
  CBiBBox clip;  // in the block's own coordinates
  trMatrix place;
  bool haveClip = true;
  if (how == Grow::kBox) {
    CBiBBox reach;
    // The bits of i choose a or b for each axis, so i = 5 takes a.x, b.y and a.z. Two opposite
    // corners would not do when the systems are turned against each other: under a 45 degree turn
    // about Z, (0, 0) and (10, 10) land on one line with no width, while the other two corners
    // give the missing extent.
    for (int i = 0; i < 8; ++i)
      reach.add(inSheet({(i & 1) ? a.x : b.x, (i & 2) ? a.y : b.y, (i & 4) ? a.z : b.z}));
    grown = BiSheetExtendBox(sheet, reach);
    // Unlike reach, the clip box stays aligned with the current CS, and the matrix turns the
    // finished block. The sheet is therefore cut to the box the user gave, not to the larger box
    // around its turned corners.
    clip.add(ToModeller(a));
    clip.add(ToModeller(b));
    place = *GetMatrixCSToCS(here, own, true);
  } else if (how == Grow::kPoint) {
    const CBiPoint p = inSheet(a);
    grown = BiSheetExtendPoint(sheet, p);
    // Sheet bounds and point are both in the sheet's CS already, so the block needs no placing.
    clip = CBiBody(sheet).precise_bbox();
    clip.add(p);
    place = trMatrix();
  } else {
    grown = BiSheetUntrim(sheet);
    CBox3d stock;
    // The stock is requested in the sheet's CS, not the current one. When there is no hook or no
    // stock, the untrimmed sheet is committed without a clip.
    haveClip = gHooks.stockBox && gHooks.stockBox(GetCSWorkpiece(own), own, stock) && !stock.IsEmpty();
    if (haveClip) {
      clip.add(ToModeller(stock.min));
      clip.add(ToModeller(stock.max));
    }
    place = trMatrix();
  }
  progress->pop();
  if (grown == 0 || BiError() != 0) {
    if (grown != 0) BiBodyDestroy(grown);
    return;
  }
  CBiId result = grown;
  if (haveClip) {
    progress->push(0.33);
    // Has to precede the block, which cannot be built from a box without depth.
    GiveDepth(clip);
    const CBiId block = BiPrimitiveBlock(clip.minpnt, clip.maxpnt);
    progress->pop();
    // Without a block the grown sheet itself remains the result.
    if (block != 0) {
      progress->push(0.5);
      result = BiBoolean(grown, block, 2, CBiTransform(MatrixToModeller(place)));
      progress->pop();
      // The boolean result is a separate body, so both inputs are given back whether or not it
      // succeeded.
      BiBodyDestroy(grown);
      BiBodyDestroy(block);
      if (result == 0 || BiError() != 0) return;
    }
  }
  // Waits until here because the exits above must leave the source as it was.
  if (replace) RemoveSource(source);
  // The source's record is reused with a new body, so the CS and the other fields carry over to
  // the result.
  record.bodyId = uint64_t(result);
  int32_t solid = 0;
  // False means the result did not go into a solid being edited; it then becomes a new solid named
  // after the source.
  if (!CommitSolidResult(record, &solid, -1, -1, GetEditSource(), nullptr))
    solid = AddSolidNamedLike(source, record);
  if (solid <= 0) {
    BiBodyDestroy(result);
    return;
  }
  // The history gets the corners as passed in, in part units and the current CS.
  const double pa[3] = {a.x, a.y, a.z}, pb[3] = {b.x, b.y, b.z};
  if (how == Grow::kBox) RecordExtendToBox(solid, source, pa, pb);
  else if (how == Grow::kPoint) RecordExtendToPoint(solid, source, pa);
  else RecordUntrim(solid, source);
  InvalSolidBox(solid);
}

}  // namespace

void SetSheetOpsHooks(const SheetOpsHooks& hooks) { gHooks = hooks; }

bool GetSheetStockBox(int32_t workpiece, int16_t cs, CBox3d& box) {
  return gHooks.stockBox && gHooks.stockBox(workpiece, cs, box);
}

void ExtendSheetToBox(bool replace, const TPt3d& corner1, const TPt3d& corner2) {
  GrowSheet(Grow::kBox, replace, corner1, corner2);
}

void ExtendSheetToPoint(bool replace, const TPt3d& point) {
  // The routine takes two points; in this mode only the first is used, so the second is a filler.
  GrowSheet(Grow::kPoint, replace, point, point);
}

void UntrimSheetInStock(bool replace) { GrowSheet(Grow::kUntrim, replace, TPt3d{}, TPt3d{}); }

void TrimSheetByCurve(bool option, bool replace) {
  int32_t source = 0;
  SolidRec record;
  if (!TakeSheet(false, 42, &source, record)) return;
  if (option && CBiBody(CBiId(record.bodyId)).first_sheet().n_faces() != 1) {
    OK_Alert(int16_t(56), int16_t(43));
    return;
  }
  // The chain is read in the sheet's own CS, where its body lies.
  CPath path;
  {
    // The current operation CS is shared state, so it is put back on the refusal path as well as
    // after the path is built.
    const uint16_t savedOpCS = GetCurOpCS();
    SetCurOpCS(uint16_t(record.cs));
    Handle shapes = nullptr;
    const int16_t n = BuildSelectedShapes(&shapes, true, true, false, false, false, false, false, false);
    const std::vector<trShapeRec> recs = ShapeListRecords(shapes);
    if (shapes) DisposeHandle(shapes);
    // No chain gives alert 19; several chains, or a record list that does not hold exactly one
    // entry, give 26.
    if (n != 1 || recs.size() != 1) {
      SetCurOpCS(savedOpCS);
      OK_Alert(int16_t(56), int16_t(n <= 0 ? 19 : 26));
      return;
    }
    trShapeRec rec = recs[0];
    path.open(2, -1);
    ShapeToPath(path, rec, record.cs);
    SetCurOpCS(savedOpCS);
  }
  Handle refs = nullptr;
  // The references are copied before the selection is cleared below, because each piece's history
  // needs them.
  GetGeoSelectList().ToHandle(&refs);
  PushUndoState(10);
  GetGeoSelectList().Clear(true);
  GetSolidSelectList().Clear(true);
  ProgressScope progress = ProgressScope::ByKey(48, 0);
  progress->push(0.7);
  const CBiId sheet(record.bodyId);
  CBiIds pieces;
  for (int side = 0; side < 2; ++side) {
    if (side == 1) {
      // Reversing the chain makes the same trim call keep the opposite side. The reader and the
      // loop are built anew in each pass, so they follow the reversed path.
      path.reverse();
      progress->set(0.5);
    }
    CPathReader r(&path);
    SBiSplineLoop2 loop;
    MakeSplineLoop(r, true, false, true, 0, 0, true, loop);
    const CBiId piece = BiSheetTrim(sheet, option ? 1 : 0, 1, &loop);
    if (piece != 0) pieces.push_back(piece);
  }
  progress->pop();
  path.close();
  if (pieces.empty()) {
    if (refs) DisposeHandle(refs);
    return;
  }
  // The source is redrawn and removed only once at least one piece exists.
  InvalSolidBox(source);
  if (replace) RemoveSource(source);
  const int16_t count = int16_t(pieces.size());
  for (int16_t i = 0; i < count; ++i) {
    // The fractions are 1/2 and 1 for two pieces, and 1 for a single piece.
    progress->push(1.0 / double(count - i));
    record.bodyId = uint64_t(pieces[size_t(i)]);
    int32_t solid = 0;
    int16_t discard = 0;
    if (!CommitSolidResult(record, &solid, i, count, GetEditSource(), &discard)) {
      solid = AddSolidNamedLike(source, record);
    } else if (discard) {
      // The commit succeeded but the piece is not wanted, so its body is destroyed, and the zero
      // keeps it out of the history and the selection.
      BiBodyDestroy(pieces[size_t(i)]);
      solid = 0;
    }
    if (solid > 0) {
      RecordTrimPiece(solid, source, i, option ? 1 : 0, refs);
      if (i == 0) InvalSolidBox(solid);
      else GetSolidSelectList().AddBody(solid, true);
    }
    progress->pop();
  }
  // Called after the loop, so that all pieces of this cut are made before the stamp moves on.
  NextFamilyStamp();
  if (refs) DisposeHandle(refs);
}
