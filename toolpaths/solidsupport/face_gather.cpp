/*
 * Turns the process's solids into the face lists that the surface calculation works on.
 * BuildSurfaceModel takes the solids, sets the selection marks on their faces, gathers the faces
 * with class and grown XY bounds, and merges the bounds into the box list. The marks must come
 * before the gathering, because CPartFaceInfo tells drive from check faces by them. The remaining
 * functions read the same marks, or the finished lists, for boxes, flat levels and the stock
 * extent.
 */
#include "toolpaths/solidsupport/face_gather.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "geometry/coord_systems.h"
#include "solids/bi/body_interface.h"
#include "solids/profiles/solid_roles.h"
#include "solids/selection/solid_list.h"
#include "solids/table/modeller_boxes.h"
#include "solids/table/solid_table.h"
#include "toolpaths/solidsupport/surface_run.h"

// ---- Face infos -------------------------------------------------------------------------------

CPartFaceInfo::CPartFaceInfo(const SurfaceParams& p)
    : radius_(p.toolRadius),
      driveOffset_(p.driveAllowance + p.driveTolerance),
      checkOffset_(p.checkAllowance + p.checkTolerance) {}

int32_t CPartFaceInfo::FaceClass(const CBiEntity& face) const {
  return face.selected() ? kFaceClassDrive : kFaceClassCheck;
}

// The distance by which a face's box grows. Radius 5 with a drive allowance of 0.2 and a drive
// tolerance of 0.01 gives 5.21 for a selected face.
double CPartFaceInfo::FaceOffset(const CBiEntity& face) const {
  return radius_ + (face.selected() ? driveOffset_ : checkOffset_);
}

// Stock faces have no drive or check side here, so the larger of the two allowances counts.
CStockFaceInfo::CStockFaceInfo(const SurfaceParams& p)
    : offset_(p.stockTolerance + p.toolRadius + std::max(p.checkAllowance, p.driveAllowance)) {}

CFixtureFaceInfo::CFixtureFaceInfo(const SurfaceParams& p)
    : offset_(p.fixtureAllowance + p.toolRadius + p.fixtureTolerance) {}

// ---- Solids and their faces ---------------------------------------------------------------------

bool OpenRefBody(const SolidBodyRef& ref, RefBody& out) {
  // out is reset first and partly filled before the body is tested, so its contents count only
  // when true is returned. A reference without a solid number leaves out.solid at its default,
  // which DeselectSolidFaces relies on.
  out = RefBody{};
  if (!ref) return false;
  if (ref.solid() != 0) {
    if (!IsSolidLive(ref.solid())) return false;
    out.solid = ref.solid();
    out.body = GetSolidBiId(ref.solid());
    out.cs = GetSolidCS(ref.solid());
  } else {
    out.body = ref.body();
    out.cs = ref.cs();
  }
  const CBiBody b(out.body);
  if (uint64_t(out.body) == 0 || !b.is()) return false;
  out.isSolid = b.type() >= 9;
  return true;
}

// The operation's downward direction expressed in the system cs, so that a body's faces can be
// classified without transforming them. It stays (0, 0, -1) when either system is 0 or both are
// the same.
CBiVector DownDirectionIn(int16_t cs) {
  TPt3d v{0, 0, -1};
  const int16_t op = int16_t(GetCurOpCS());
  if (cs != 0 && op != 0 && cs != op) TransformVecCS(v, op, cs);
  return CBiVector(v.x, v.y, v.z);
}

namespace {

template <class F>
void EachFace(CBiId body, F visit) {
  for (CBiTopology t = CBiBody(body).first_topology(); t.is(); t = t.next())
    for (CBiFace f = t.first_face(); f.is(); f = f.next()) visit(f);
}

}  // namespace

void GetFaceBoxInOpCS(const CBiEntity& face, int16_t solidCS, CBox3d& box) {
  GetFacePreciseBox(face, solidCS, int16_t(GetCurOpCS()), box);
}

CBox3d GetGrownFaceBox(const CBiEntity& face, int16_t solidCS, double d) {
  CBox3d b;
  GetFaceBoxInOpCS(face, solidCS, b);
  b.max = {b.max.x + d, b.max.y + d, b.max.z + d};
  b.min = {b.min.x - d, b.min.y - d, b.min.z - d};
  return b;
}

// The direction filter applies to solid bodies alone; other bodies give all their faces. Faces
// classified as along the down direction are dropped whatever their class. Square ones are dropped
// as check faces, and as drive faces when dropSideDrive is set.
void GatherBodyFaces(const SolidBodyRef& ref, const CFaceInfo& info, bool downFilter, bool dropSideDrive,
                     bool withBoxes, FaceEntryList& list) {
  RefBody rb;
  if (!OpenRefBody(ref, rb)) return;
  const bool filter = downFilter && rb.isSolid;
  const CBiVector down = filter ? DownDirectionIn(rb.cs) : CBiVector();
  EachFace(rb.body, [&](const CBiFace& f) {
    const int32_t cls = info.FaceClass(f);
    if (filter) {
      const int dir = f.classify(down);
      if (dir == kBiFaceAlong) return;
      if (dir == kBiFaceSquare && (cls == kFaceClassCheck || (cls == kFaceClassDrive && dropSideDrive))) return;
    }
    FaceEntry e;
    e.face = f.entity();
    e.solid = rb.solid;
    e.solidCS = rb.cs;
    e.faceClass = cls;
    e.isSolidBody = rb.isSolid ? 1 : 0;
    if (withBoxes) {
      const CBox3d b = GetGrownFaceBox(f, rb.cs, info.FaceOffset(f));
      // Only the X and Y bounds are stored, already grown by the offset of the face's class.
      e.maxX = b.max.x, e.maxY = b.max.y, e.minX = b.min.x, e.minY = b.min.y;
    }
    list.Append(e);
  });
}

void GatherSolidsFaces(const SolidRefList& refs, const CFaceInfo& info, FaceEntryList& list, bool dropSideDrive) {
  // The list is refilled from empty, so entries from an earlier gathering are lost.
  list.Resize(0, false);
  for (const SolidBodyRef& r : refs) GatherBodyFaces(r, info, true, dropSideDrive, true, list);
  list.Resize(list.count, true);
}

void MergeFixtureFaces(SurfaceModel& model) {
  FaceEntryList& fx = model.fixtureList;
  if (fx.count == 0) return;
  // The class is overwritten before the move, since in the part list it is all that still tells
  // these faces from the part's own.
  for (int32_t i = 0; i < fx.count; ++i) fx[i].faceClass = kFaceClassFixture;
  model.partList.AppendList(fx);
  // Emptying the list makes a second call return at once instead of adding the faces twice.
  fx.Resize(0, true);
}

void GatherSurfaceFaces(const SolidRefList* part, const SolidRefList* fixture, const SolidRefList* stock,
                        const SurfaceParams& params, SurfaceModel& model) {
  // Mode 8 is the one that keeps the side faces among the drive faces.
  const bool dropSideDrive = params.mode != 8;
  if (stock) GatherSolidsFaces(*stock, CStockFaceInfo(params), model.stockList, dropSideDrive);
  if (fixture) GatherSolidsFaces(*fixture, CFixtureFaceInfo(params), model.fixtureList, dropSideDrive);
  if (part) GatherSolidsFaces(*part, CPartFaceInfo(params), model.partList, dropSideDrive);
  // This must follow the gathering of the part, which empties partList and would discard the
  // merged fixture faces. Modes 4 to 8 keep the fixture faces in their own list.
  if (params.mode < 4 || params.mode > 8) MergeFixtureFaces(model);
}

// ---- Selection ------------------------------------------------------------------------------------

bool DeselectSolidFaces(const SolidBodyRef& ref) {
  // A body made for the run is in no selection list: its faces keep the selection they carry.
  RefBody rb;
  if (!OpenRefBody(ref, rb) || rb.solid == 0) return false;
  EachFace(rb.body, [](CBiFace f) { f.deselect(); });
  return true;
}

bool FaceHasListedEdge(UBiEntity face, int32_t solid) {
  const CSolidList& l = GetSolidSelectList();
  const CBiFace f(face);
  SolidListPos pos;
  for (int i = 0; i < f.n_edges(); ++i)
    if (l.Find(solid, f.edge_n(i).entity(), &pos) && l.KindAt(pos) == kSolidListEdge) return true;
  return false;
}

// Starts from a clean slate: the marks of the solid are removed first, and a solid that is not in
// the selection list ends with none.
void SelectPartFaces(const SolidBodyRef& ref, const SurfaceParams* params, bool skipFlatFaces) {
  if (!DeselectSolidFaces(ref)) return;
  RefBody rb;
  OpenRefBody(ref, rb);
  const CSolidList& l = GetSolidSelectList();
  if (!l.HasBody(rb.solid)) return;
  const bool skipFlat = skipFlatFaces && rb.isSolid;
  const CBiVector down = skipFlat ? DownDirectionIn(rb.cs) : CBiVector();
  const bool byEdges = params && params->mode == 6;
  EachFace(rb.body, [&](CBiFace f) {
    // A flat face skipped here stays unselected, so the gathering takes it as a check face rather
    // than leaving it out.
    if (skipFlat && f.classify(down) == kBiFaceFacing) return;
    SolidListPos pos;
    // A face that is listed itself is decided by its own entry: with a value other than 0 it stays
    // unselected, even in mode 6 with a listed edge. Edges are consulted just for unlisted faces.
    if (l.Find(rb.solid, f.entity(), &pos)) {
      if (l.KindAt(pos) == kSolidListFace && l.ValueAt(pos) == 0) f.select();
    } else if (byEdges && FaceHasListedEdge(f.entity(), rb.solid)) {
      f.select();
    }
  });
}

void MarkFaceSelection(const SolidRefList* part, const SolidRefList* fixture, const SolidRefList* stock,
                       const SurfaceParams* params, bool skipFlatFaces) {
  // Stock and fixture marks go first, so a solid that is also listed as part ends with the part's
  // selection.
  for (const SolidRefList* v : {stock, fixture})
    if (v)
      for (const SolidBodyRef& r : *v) DeselectSolidFaces(r);
  if (part)
    for (const SolidBodyRef& r : *part) SelectPartFaces(r, params, skipFlatFaces);
}

// ---- The process's solids ---------------------------------------------------------------------------

void MakeSolidRefs(const std::vector<int32_t>& solids, SolidRefList& out) {
  out.reserve(out.size() + solids.size());
  for (int32_t s : solids) out.push_back(SolidBodyRef::OfSolid(s));
}

void GetProcessSolidRefs(SolidRefList* part, SolidRefList* fixture, SolidRefList* stock) {
  std::vector<int32_t> v;
  if (part) {
    GetPartSolids(v);
    MakeSolidRefs(v, *part);
  }
  if (fixture) {
    GetFixtureSolids(v);
    MakeSolidRefs(v, *fixture);
  }
  if (stock) {
    GetStockSolids(v, false);
    MakeSolidRefs(v, *stock);
  }
}

void BuildSurfaceModel(SurfaceModel& model, bool skipFlatFaces, const SurfaceParams& params,
                       const SolidBodyRef* extraStock) {
  SolidRefList part, fixture, stock;
  GetProcessSolidRefs(&part, &fixture, &stock);
  RefBody rb;
  // The extra body joins the stock only if it can be opened; rb serves for that test alone.
  if (extraStock && OpenRefBody(*extraStock, rb)) stock.push_back(*extraStock);
  MarkFaceSelection(&part, &fixture, &stock, &params, skipFlatFaces);
  GatherSurfaceFaces(&part, &fixture, &stock, params, model);
  CollectFaceBoxes(model);
}

// ---- Boxes and levels ---------------------------------------------------------------------------------

void CollectFaceBoxes(SurfaceModel& model) {
  model.boxList.boxes.clear();
  const FaceEntryList& l = model.partList;
  for (int32_t i = 0; i < l.count; ++i) {
    const FaceEntry& e = l[i];
    // Check faces do not count towards the boxes. Fixture faces appear in this list only after
    // MergeFixtureFaces. Z is set to 0 because the entries hold no heights.
    if (e.faceClass == kFaceClassDrive || e.faceClass == kFaceClassFixture)
      model.boxList.MergeBox(CBox3d{{e.maxX, e.maxY, 0}, {e.minX, e.minY, 0}});
  }
}

void AddSelectedFaceBoxes(CBiId body, int16_t solidCS, bool isSolid, double offset, BoxList& boxes) {
  // The list is cleared for each body, which is why GetSelectedFaceBoxes collects into a list of
  // its own per body and merges that.
  boxes.boxes.clear();
  const CBiVector down = isSolid ? DownDirectionIn(solidCS) : CBiVector();
  EachFace(body, [&](const CBiFace& f) {
    if (!f.selected()) return;
    if (isSolid && f.classify(down) == kBiFaceAlong) return;
    boxes.MergeBox(GetGrownFaceBox(f, solidCS, offset));
  });
}

void GetSelectedFaceBoxes(double offset, const SolidRefList& refs, BoxList& boxes) {
  boxes.boxes.clear();
  for (const SolidBodyRef& r : refs) {
    RefBody rb;
    if (!OpenRefBody(r, rb)) continue;
    BoxList one;
    AddSelectedFaceBoxes(rb.body, rb.cs, rb.isSolid, offset, one);
    boxes.MergeList(one);
  }
}

bool AddUniqueLevel(double z, std::vector<double>& levels) {
  for (double l : levels)
    if (std::fabs(l - z) < 1e-10) return false;
  levels.push_back(z);
  return true;
}

// New levels are added to those already in the list, and the whole list is then sorted descending,
// the order BuildDepthLevels expects. Faces at the same height give one level.
void GetFlatFaceLevels(const SolidRefList& refs, std::vector<double>& levels) {
  for (const SolidBodyRef& r : refs) {
    RefBody rb;
    if (!OpenRefBody(r, rb)) continue;
    const CBiVector down = DownDirectionIn(rb.cs);
    EachFace(rb.body, [&](const CBiFace& f) {
      if (!f.selected() || f.classify(down) != kBiFaceFacing) return;
      CBox3d b;
      GetFaceBoxInOpCS(f, rb.cs, b);
      // A flat face has its lowest and highest Z practically equal; the mean evens out what little
      // the box differs.
      AddUniqueLevel((b.min.z + b.max.z) / 2, levels);
    });
  }
  std::sort(levels.begin(), levels.end(), std::greater<double>());
}

void SetStockFaceExtent(const SurfaceModel& model) {
  SurfaceRunState& s = SurfaceRun();
  // The limits start inverted so that the first face replaces them. With no stock faces they stay
  // that way, maximum below minimum. The bounds read here are the grown ones, so the extent
  // includes the stock offset.
  s.stockMaxX = s.stockMaxY = -3.4e38;
  s.stockMinX = s.stockMinY = 3.4e38;
  const FaceEntryList& l = model.stockList;
  for (int32_t i = 0; i < l.count; ++i) {
    s.stockMaxX = std::max(s.stockMaxX, l[i].maxX);
    s.stockMaxY = std::max(s.stockMaxY, l[i].maxY);
    s.stockMinX = std::min(s.stockMinX, l[i].minX);
    s.stockMinY = std::min(s.stockMinY, l[i].minY);
  }
}
