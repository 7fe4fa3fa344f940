// Offset roughing: passes parallel to the finished profile at growing distances from it, clipped
// to the material and cut from the outermost inwards.
#include "toolpaths/lathe/offset_rough.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/region_booleans.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/lathe/rough_run.h"
#include "toolpaths/lathefinish/finish_buffer.h"
#include "toolpaths/lathefinish/finish_joins.h"
#include "toolpaths/lathefinish/finish_links.h"
#include "toolpaths/lathefinish/region_finish.h"
#include "toolpaths/lathestock/lathe_stock.h"

namespace {
constexpr int32_t kMaxOffsets = 30000;
constexpr double kFar = 10000;

// A plain profile element: move class 0 or 2. An element without a move-class field has neither
// the stock-side bit nor any other, so it is profile too: the contour regions of the lathe
// creation leave the field unset on the lines and arcs of the finished profile, and read as stock
// they cut the stretch short, extending the region from part way along the profile.
bool IsProfileClass(const CFeature& f) {
  const int n = f.nibble(0);
  return n < 0 || n == 0 || n == 2;
}

bool IsMotion(int32_t type) {
  return (type >= 0 && type <= 3) || type == 5 || type == 12 || (type >= 16 && type <= 19) ||
         (type >= 32 && type <= 38) || type == 44;
}

CFeature StockLine(const TPt3d& a, const TPt3d& b) {
  CFeature f;
  f.set_type(kFeatLine);
  f.init_attributes();
  f.set_start(a);
  f.set_end(b);
  f.set_nibble(0, 1, true);
  return f;
}

// The region keeps only its outer shape of largest box area (with its islands).
void KeepLargestShape(CPathRgn& region) {
  int32_t best = -1;
  double area = -1;
  for (int32_t i = 0; i < region.shape_count(); ++i) {
    CPathShape& s = region.shapes()[size_t(i)];
    if (!s.outer) continue;
    const CBox3d& b = s.bbox(region.path());
    const double a = (b.max.x - b.min.x) * (b.max.y - b.min.y);
    if (a > area) {
      area = a;
      best = i;
    }
  }
  if (best < 0) {
    region.shapes().clear();
    return;
  }
  CPathRgn kept;
  region.extract_group(best, kept);
  CPathRgn out;
  for (int32_t i = 0; i < kept.shape_count(); ++i) out.append_shape(kept, i, false);
  region = out;
}

// Moves a region's first point: false when it has none.
bool RegionFirstPoint(CPathRgn& region, TPt3d& p) {
  if (region.shape_count() == 0) return false;
  const CPathShape& s = region.shapes()[0];
  return region.path()->first_point_from(s.first, &p, nullptr);
}

// The record the links between passes are written with: its clearance level moved out to the
// material's far side when it lies inside, so a link never runs along the part. Without a stock
// box the record's level is 0, which for an outside cut is the spindle axis.
trOpInfo LinkRecord(const trOpInfo& info, CPathRgn& material) {
  trOpInfo link = info;
  if (material.shape_count() == 0) return link;
  const int32_t q = info.get(OpInfoCommon::kInsideOutside);
  const int32_t axis = IdOdAxis(q);
  const double side = IdOdSide(q);
  const CBox3d box = material.bbox();
  const double far = side > 0 ? AxisCoord(box.max, axis) : AxisCoord(box.min, axis);
  const double level = info.get(OpInfoCommon::kClearance0);
  if ((side > 0 && level < far) || (side < 0 && level > far)) link.set(OpInfoCommon::kClearance0, far);
  return link;
}

void ApplyPathToStock(CPath& path, int32_t first) {
  BeginStockCut();
  CFeature f;
  for (int32_t i = first; i < path.count(); ++i) {
    if (path.get(i, f)) AddStockCutFeature(f);
  }
  EndStockCut(false, false);
}
}  // namespace

void CExtensionStamper::operator()(CFeature& f, int32_t source, int32_t) {
  if (f.type != kFeatCircle || f.u.std_feat.generated == 0 || IsProfileClass(f)) return;
  CFeature s;
  if (!path_ || source < 0 || !path_->get(source, s) || !IsMotion(s.type) || IsProfileClass(s))
    f.set_nibble(0, 0, true);
}

void ExtendProfileRegion(CPathRgn& source, CPathRgn& target) {
  target.reset(source.direction(), source.z());
  if (source.shape_count() == 0) return;
  CPath& path = *source.path();
  const CPathShape& shape = source.shapes()[0];
  int32_t first = -1, last = -1;
  TPt3d a, z;
  auto isProfile = [](const CFeature& g) { return IsMotion(g.type) && IsProfileClass(g); };
  if (!FindProfileStretch(path, shape.first, shape.last, isProfile, first, last, a, z)) return;
  CFeature f;
  const double d = a.x > z.x ? kFar : -kFar;
  const TPt3d a1{a.x + d, a.y, a.z}, z1{z.x - d, z.y, z.z};
  const double top = a1.y + kFar;
  target.begin_shape(true, true);
  target.add(StockLine(TPt3d{a1.x, top, a.z}, a1));
  target.add(StockLine(a1, a));
  const int32_t length = StretchLength(shape.first, shape.last, first, last);
  for (int32_t k = 0; k < length; ++k) {
    if (path.get(StretchAt(shape.first, shape.last, first, k), f)) target.add(f);
  }
  target.add(StockLine(z, z1));
  target.add(StockLine(z1, TPt3d{z1.x, top, z.z}));
  target.add(StockLine(TPt3d{z1.x, top, z.z}, TPt3d{a1.x, top, a.z}));
  target.end_shape();
}

void OffsetRough(RoughRun& run, CPathRgn& material) {
  const trOpInfo& info = *run.info;
  const int32_t mode = RoughDirectionMode(info);
  const bool alternate = mode == 2 || mode == 3;
  const double step = RoughDepth(info);
  const double tol = RoughTol();

  CPathRgn c = material.transformed_copy(run.frame);
  CPathRgn b;
  ExtendProfileRegion(c, b);
  CPathRgn a = c;
  CPath& ap = *a.path();
  for (int32_t i = 0; i < ap.count(); ++i) {
    CFeature f;
    if (!ap.get(i, f)) continue;
    f.u.std_feat.attr = 0;
    f.u.std_feat.attr_kind = 11;
    f.set_nibble(0, 1, true);
    f.u.std_feat.generated = 0;
    ap.put(i, f);
  }

  std::vector<CPathRgn> passes;
  CExtensionStamper stamper(b.path());
  RgnBoolOptions options;
  options.tolerance = tol;
  for (int32_t i = 0; i < kMaxOffsets; ++i) {
    if (i == 0) {
      if (c.shape_count() == 0) break;
      passes.push_back(c);
      continue;
    }
    if (step <= 0 || b.shape_count() == 0) break;
    CPathRgn o;
    b.offset_to(o, -(double(i) * step), 0, nullptr, &stamper);
    RgnBoolStatus status;
    o.intersect_with(status, a, options);
    if (o.shape_count() == 0) break;
    for (int32_t g = 0; g < o.shape_count(); ++g) {
      if (!o.shapes()[size_t(g)].outer) continue;
      CPathRgn group;
      o.extract_group(g, group);
      KeepLargestShape(group);
      if (group.shape_count() == 0) break;
      passes.push_back(group);
    }
  }
  InvertMatrix(run.frame);

  if (!run.outputs || run.outputs->empty()) return;
  CPath& output = run.outputs->front();
  const trOpInfo linkInfo = LinkRecord(info, material);
  const int32_t q = RoughIdOd(info);
  const bool fromStock = RoughFromRemaining(info);
  bool reversed = false;
  bool firstPass = true;
  for (size_t k = passes.size(); k-- > 0;) {
    CPath temp;
    if (!temp.open(2, -1)) continue;
    CPathRgn region = passes[k].transformed_copy(run.frame);
    if (reversed) region.reverse(true);
    if (firstPass && (InfoUsesAutoClearance(info) || fromStock)) {
      const double distance = fromStock ? RoughStockClearance(info) : FinishLinkAllowance(info);
      CPathRgn& clear = GetRemainingStock(run.tool, run.match, distance);
      TPt3d p;
      if (clear.shape_count() > 0 && RegionFirstPoint(region, p)) {
        const int32_t before = output.count();
        FeedIn(p, 0, run.tool, run.match, q, q, true, clear, 0, true, output);
        ApplyPathToStock(output, before);
      }
    }
    firstPass = false;
    WriteRegionFinishPasses(region, run.tool, info, false, temp, true);
    TPt3d start;
    if (!temp.has_no_moves(false) && temp.first_point(&start, nullptr)) {
      JoinPathTo(output, start, run.tool, linkInfo, true, RoughRapidJoins(info) && !fromStock);
      ApplyPathToStock(temp, 0);
      temp.copy_to(output);
    }
    temp.close();
    if (alternate) reversed = !reversed;
  }
  GetRemainingStock(run.tool, run.match, 0);
}
