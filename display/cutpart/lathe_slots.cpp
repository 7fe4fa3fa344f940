#include "display/cutpart/lathe_slots.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "display/cutpart/depth_images.h"
#include "display/cutpart/placed_cells.h"
#include "display/cutpart/render_slots.h"
#include "display/cutpart/sector_breaks.h"
#include "pathdata/elements/feature.h"
#include "display/cutpart/shape_records.h"
#include "platform/memory.h"
#include "display/view/view_matrices.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "geometry/plane_geom.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/regions/region_booleans.h"
#include "toolpaths/lathestock/lathe_regions.h"
#include "toolpaths/links/op_tool_frame.h"

namespace {

constexpr int32_t kSlots = 32;
constexpr double kTurnedOver = -0.99999974;
// Each split removes one hole from one piece; a region that keeps a hole after this many passes
// is taken as it is rather than split forever.
constexpr int kMaxHolePasses = 256;

LatheSlot gSlots[kSlots];

}  // namespace

LatheSlot& GetLatheSlot(int32_t slot) { return gSlots[std::clamp(slot, 0, kSlots - 1)]; }

void ReleaseLatheSlotProfiles(int32_t slot) {
  LatheSlot& s = GetLatheSlot(slot);
  if (s.profilesValid) {
    s.profiles.clear();
    s.profilesValid = false;
  }
}

ShapeRecord* AllocLatheMesh(int32_t flatPoints, int32_t colourSlot) {
  const int32_t c = std::max(flatPoints, 0) / 2 + 4;
  ShapeRecord* list = AllocShapeList(1);
  if (!list) return nullptr;
  ShapeRecord& r = list[0];
  r.colourSlot = colourSlot;
  r.pointCount = c * 33;
  r.facetCount = c * 32 + 2;
  r.points = NewHandleClear(Size(size_t(r.pointCount) * 24));
  r.facets = NewHandleClear(Size(size_t(r.facetCount) * sizeof(ShapeFacet)));
  if (!r.points || !r.facets) {
    ReleaseShapeList(&list);
    return nullptr;
  }
  for (int32_t k = 0; k < r.facetCount; ++k) {
    ShapeFacet f{};
    f.convex = 1;
    const bool cap = k >= c * 32;
    f.outlined = cap ? 1 : 0;
    f.visible = cap ? 1 : 0;
    f.vertexCount = cap ? c : 4;
    f.indices = NewHandleClear(Size(size_t(f.vertexCount) * 4));
    f.colours = NewHandleClear(Size(size_t(f.vertexCount) * 2));
    std::memcpy(*r.facets + size_t(k) * sizeof(ShapeFacet), &f, sizeof f);
    if (!f.indices || !f.colours) {
      ReleaseShapeList(&list);
      return nullptr;
    }
  }
  return list;
}

void SetSlotStepMatrices(int32_t slot, int32_t wp) {
  LatheSlot& ls = GetLatheSlot(slot);
  const int32_t wpSlot = std::clamp(wp - 1, 0, kSlots - 1);
  bool modeller = false;
  const int16_t saved = GetDisplayCS(&modeller);
  SetDisplayCS(DefaultDisplayCS(wp), false);
  trMatrix V;
  GetUnscaledViewMatrix(V);
  // D: the view matrix, less the work piece's view-space origin, depth scaled.
  trMatrix D = *CurrentViewMatrix();
  const TPt3d& o = RenderWP(wpSlot).stockOrigin;
  trMatrix shift = Translation(-o.x, -o.y, -o.z);
  ConcatMatrices(shift, D);
  trMatrix scale;
  GetIdentityMatrix(scale);
  scale.m[2][2] = StockSlot(wpSlot).depthScale;
  ClassifyMatrix(scale);
  ConcatMatrices(scale, shift);
  D = scale;
  SetDisplayCS(saved, modeller);
  const double c = std::cos(11.25 * 3.14159265358979323846 / 180), sn = std::sin(11.25 * 3.14159265358979323846 / 180);
  trMatrix R, Rb;
  RotationMatrix(R, TPt3d{1, 0, 0}, sn, c);
  RotationMatrix(Rb, TPt3d{1, 0, 0}, -sn, c);
  const trMatrix A = Translation(0, -ls.axisOffset, 0);
  auto product = [](std::initializer_list<const trMatrix*> ms) {
    trMatrix r;
    GetIdentityMatrix(r);
    for (const trMatrix* m : ms) ConcatMatrices(r, *m);
    return r;
  };
  trMatrix Vi = V, Di = D;
  InvertMatrix(Vi);
  InvertMatrix(Di);
  ls.steps[kStepViewRotation] = V;
  ls.steps[kStepViewBack] = product({&V, &Rb});
  ls.steps[kStepViewForward] = product({&V, &R, &Vi});
  ls.steps[kStepDepth] = product({&D, &A});
  ls.steps[kStepDepthBack] = product({&D, &Rb, &A});
  ls.steps[kStepDepthForward] = product({&D, &R, &Di});
}

void SetSlotSilhouettes(int32_t slot, int32_t wp) {
  LatheSlot& ls = GetLatheSlot(slot);
  bool modeller = false;
  const int16_t saved = GetDisplayCS(&modeller);
  // The solver turns the sweep's normal about z: the view is taken into the work piece's render
  // CS, whose z is the spindle (its display CS, the ZX plane, has the spindle along x).
  SetDisplayCS(WPStdCS(wp, kStdXY), false);
  TPt3d d{0, 0, 1};
  TransformNorm(d, *CurrentInverseViewMatrix());
  SetDisplayCS(saved, modeller);
  d.normalize(1.0, 1e-15);
  ls.viewDir = d;
  ls.sideView = std::fabs(d.z) < 0.00005;
  ls.silhouettes.clear();
  for (const CellRef& c : ls.profiles) {
    std::vector<int32_t> list{32};
    const size_t n = c ? c->points.size() : 0;
    for (size_t k = 0; k < n; ++k) {
      const CellVertex& a = c->points[(k + n - 1) % n];
      const CellVertex& b = c->points[k];
      CFeature edge;
      edge.set_type(kFeatLine);
      edge.init_attributes();
      edge.set_start({a.x, a.y, 0});
      edge.set_end({b.x, b.y, 0});
      int32_t sa, sb;
      if (!MoveSilhouetteSectors(edge, d, sa, sb)) continue;
      InsertSectorBreak(list, sa);
      InsertSectorBreak(list, sb);
      if (ls.sideView) break;
    }
    ls.silhouettes.push_back(std::move(list));
  }
}

void SetSlotProfiles(const CellList& cells, int32_t slot) {
  LatheSlot& s = GetLatheSlot(slot);
  s.profiles = CopyCellList(cells);
  s.profilesValid = true;
  CBox3d box;
  const bool empty = CellListBox(s.profiles, box);
  double offset = empty ? 0 : (s.mirrored ? box.max.y : -box.min.y) + xAccuracy;
  offset = std::max(offset, 0.0);
  s.axisOffset = offset;
  if (s.mirrored) {
    trMatrix m;
    RotationMatrix(m, TPt3d{1, 0, 0}, 0, -1);  // half a turn about x
    trMatrix lift = Translation(0, offset, 0);
    ConcatMatrices(lift, m);
    TransformCells(s.profiles, lift);
    ReverseCells(s.profiles);
  } else if (offset > 0) {
    TransformCells(s.profiles, Translation(0, offset, 0));
  }
}

void PlaceCellsThroughMount(CellList& cells, int32_t tool, int32_t wp, const trMatrix& mount) {
  if (cells.empty()) return;
  const bool turned = mount.m[2][2] < kTurnedOver;
  TransformCells(cells, mount);
  if (turned) ReverseCells(cells);
  AdjustCells(cells, tool, DefaultDisplayCS(wp));
  trMatrix back = mount;
  InvertMatrix(back);
  TransformCells(cells, back);
  if (turned) ReverseCells(cells);
}

trMatrix& GetLatheToolMountMatrix(int32_t tool, int32_t wp, trMatrix& out, ProgItr* itr) {
  GetIdentityMatrix(out);
  if (!itr || tool < 1) return out;
  FlowOpContext ctx;
  ctx.tool = int16_t(tool);
  ctx.workpiece = wp;
  ctx.itr = itr;
  const int16_t cs = DefaultDisplayCS(1);
  OpToolFrame frame(ctx, cs);
  out = frame.MountMatrix();
  ExpressInCS(out, cs);
  // The machine tree places the tool where the iterator stands; the toolpath gives the tip's
  // position move by move, so the slot keeps only how the tool is turned on the work piece.
  out.m[0][3] = out.m[1][3] = out.m[2][3] = 0;
  ClassifyMatrix(out);
  return out;
}

void ConjugateByCS(trMatrix& m, int16_t cs) {
  if (m.cls == kMatIdentity) return;
  trMatrix r = *GetCSMatrix(cs);
  ConcatMatrices(r, m);
  ConcatMatrices(r, *GetCSInvMatrix(cs));
  m = r;
}

void MakePlacedCells(const CellList& cells, const ScaledTransform& placement, PlacedCellList& out) {
  for (const CellRef& c : cells) out.push_back(PlacedCell{c, placement});
}

// ---- Stock regions --------------------------------------------------------------------------

void PrepareStockRegion(CPathRgn& region, const CBox3d& box, CPathRgn& out) {
  // The frame reaches a little past the box at both ends and beyond its radius, where no stock
  // lies: a frame that met the stock along its ends as well as along the axis would give the
  // boolean no crossing at all, and the stock would come back as a hole touching the frame.
  CBox3d grown = box;
  grown.min.x -= kStockFrameMargin;
  grown.max.x += kStockFrameMargin;
  grown.max.y += kStockFrameMargin;
  CPathRgn frame(region.direction(), region.z());
  frame.add_box_shape(grown, 0, true);
  frame.set_bbox(grown);
  // The lathe's own boolean: edges the frame shares with the stock (the axis, the box's ends)
  // are common, and it retries with the stock shrunk by two tolerances when the walk fails.
  if (!RgnSubtractRetry(frame, region)) frame.reset(region.direction(), region.z());
  out.swap(frame);
  SplitRegionHoles(out);
}

bool IsShapeWithHole(const CPathRgn& region, int32_t i) {
  const auto& s = region.shapes();
  return i >= 0 && i + 1 < int32_t(s.size()) && s[size_t(i)].outer && !s[size_t(i) + 1].outer;
}

bool HasShapeWithHole(const CPathRgn& region) {
  for (int32_t i = 0; i + 1 < region.shape_count(); ++i)
    if (IsShapeWithHole(region, i)) return true;
  return false;
}

void SplitAtFirstHole(CPathRgn& group, CPathRgn& out) {
  out.reset(group.direction(), group.z());
  if (group.shape_count() <= 1) {
    out.append_region(group);
    return;
  }
  const CBox3d& hole = group.shapes()[1].bbox(group.path());
  double mid = (hole.max.y + hole.min.y) / 2;
  // A cut along an edge of the hole finds no crossing there and cannot close its walk: when a
  // vertex of the hole lies on the middle, cut halfway to the next level of vertices instead.
  std::vector<double> levels;
  {
    CPathShapeReader r(group, 1);
    CFeature f;
    for (r.reset(); !r.at_end(); r.next()) levels.push_back(r.current(f).start().y);
  }
  std::sort(levels.begin(), levels.end());
  for (size_t k = 0; k < levels.size(); ++k) {
    if (std::fabs(levels[k] - mid) > 100 * xAccuracy) continue;
    size_t up = k;
    while (up < levels.size() && levels[up] <= mid + 100 * xAccuracy) ++up;
    if (up < levels.size()) mid = (levels[k] + levels[up]) / 2;
    break;
  }
  CPathRgn high, low;
  SplitRgnByPlane(group, 1, mid, 0, high, low);
  out.append_region(high);
  out.append_region(low);
}

namespace {
int32_t HoleCount(const CPathRgn& region) {
  int32_t n = 0;
  for (const CPathShape& s : region.shapes()) n += s.outer ? 0 : 1;
  return n;
}
}  // namespace

void SplitRegionHoles(CPathRgn& region) {
  for (int pass = 0; pass < kMaxHolePasses && HasShapeWithHole(region); ++pass) {
    const int32_t holes = HoleCount(region);
    CPathRgn next(region.direction(), region.z());
    for (int32_t i = 0; i < region.shape_count(); ++i) {
      if (!region.shapes()[size_t(i)].outer) continue;
      if (IsShapeWithHole(region, i)) {
        CPathRgn group, halves;
        region.extract_group(i, group);
        SplitAtFirstHole(group, halves);
        next.append_region(halves);
      } else {
        next.append_shape(region, i, false);
      }
    }
    // A split that removed no hole would only repeat itself.
    const bool progress = HoleCount(next) < holes;
    region.swap(next);
    if (!progress) break;
  }
}
