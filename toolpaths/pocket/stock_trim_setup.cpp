/*
 * Prepares the offset stock boundaries that passes are trimmed against. One builder simply offsets
 * a stock region. The others copy the pocket into a trim set, rewrite the flags of its shapes so
 * that the stock or open sides take part as walls, and offset that copy with adjusted operation
 * settings, leaving the caller's settings alone. The order matters: flags are rewritten before the
 * offset, and whatever depends on the old flags has to be read before that.
 */
#include "toolpaths/pocket/stock_trim_setup.h"

#include <algorithm>
#include <cmath>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "geometry/plane_geom.h"
#include "pathdata/pocketgraph/stock_trimmers.h"
#include "pathdata/readers/readers_algo.h"
#include "pathdata/readers/readers_stamp.h"
#include "pathdata/regions/path_region.h"
#include "tools/keys/tool_info.h"
#include "toolpaths/pocket/pocket_lookups.h"

namespace {

constexpr OpInfoField<double> kBoundaryAllowance{3119};
constexpr OpInfoField<double> kIslandAllowance{3334};
constexpr OpInfoField<uint8_t> kCutDirection{15};

// The tool's radius at the operation's total cutting depth.
double RadiusAtCutDepth(int32_t tool, const trOpInfo& info) {
  // The total depth is the number of cuts times the depth per cut: 4 cuts of 0.5 ask for the
  // radius at 2.
  return GetMTlRadAtVal(tool, double(info.GetNumCuts(nullptr)) * info.GetDepthPerCut());
}

// The set holds a copy of the pocket: its shapes, its levels and its whole path.
void CopyPocketInto(trPockShapes& pocket, trPockShapes& set, int32_t last_feature) {
  // Last_feature is inclusive and is cut to the path's end; a negative one leaves the path empty.
  // Copying starts at feature 0, so the first and last indices of the copied shapes keep pointing
  // at the same features.
  set.clear();
  CopyShapeList(pocket.shapes, set.shapes);
  set.levels = pocket.levels;
  set.open_path();
  if (pocket.path.is_open() && pocket.path.count() > 0 && last_feature >= 0)
    pocket.path.copy_to(set.path, 0, std::min(last_feature, pocket.path.count() - 1));
}

// Swaps 0 and 1, so a second call restores them. Any other value does not survive the two calls: 2
// becomes 1 and then 0.
void InvertStockFlags(trPockShapes& set) {
  for (const trShapePtr& s : set.shapes)
    if (s) s->region_method = s->region_method == 1 ? 0 : 1;
}

CFeature Line(const TPt3d& a, const TPt3d& b) {
  CFeature f;
  f.set_type(kFeatLine);
  f.set_start(a);
  f.set_end(b);
  return f;
}

// A full circle of radius r around centre, carrying the shape's index as its source index.
void AppendCircleAt(CPath& path, const TPt3d& centre, double r, int32_t shape) {
  CFeature f;
  f.set_type(kFeatCircle);
  const TPt3d p{centre.x + r, centre.y, centre.z};
  f.set_start(p);
  f.set_end(p);
  FeatCircle& c = f.u.std_feat.feat_type.acircle;
  c.radius = r;
  c.centre[0] = centre.x;
  c.centre[1] = centre.y;
  c.centre[2] = centre.z;
  c.direction = 1;
  f.u.std_feat.ref.slot = shape;
  path.append(f);
}

// A boundary square around everything, made the parent of every shape without one.
void AddEnclosingShape(trPockShapes& set) {
  // Taken before the shape is appended, so it is the new shape's index, and the loop below stops
  // short of making the square its own parent. The square reaches 10000 from the origin in X and
  // Y, at Z 0.
  const int32_t index = set.count();
  const double z = 0;
  const TPt3d c[4] = {{-10000, -10000, z}, {10000, -10000, z}, {10000, 10000, z}, {-10000, 10000, z}};
  trShape& s = AppendDefaultRegion(set.shapes);
  s.first = set.path.count();
  for (int i = 0; i < 4; ++i) set.path.append(Line(c[i], c[(i + 1) % 4]));
  s.last = set.path.count() - 1;
  s.wall_class = 2;
  s.nesting_parity = 0;
  s.region_method = 0;
  s.parent_shape = -1;
  for (int32_t k = 0; k < index; ++k) {
    trShape& top = set.shape(k);
    if (top.parent_shape != -1) continue;
    top.parent_shape = index;
    AddTransitionPair(set.shapes, index, k);
  }
}

}  // namespace

// Never negative: 5 less 3 gives 2, while 5 less 6 gives 0.
double StockTrimDistance(int32_t tool, const trOpInfo& info) {
  return std::max(0.0, RadiusAtCutDepth(tool, info) - GetRadiusLessStep(tool, info));
}

// Without stock the trimmer is still returned, with its region left empty, so callers get a valid
// pointer either way.
std::shared_ptr<G3StockTrimmer> MakeG3StockTrimmer(CPathRgn* stock, const trOpInfo& info, int32_t tool) {
  auto trimmer = std::make_shared<G3StockTrimmer>();
  if (stock && stock->shape_count() > 0)
    stock->offset_to(trimmer->region, StockTrimDistance(tool, info), 1, nullptr);
  return trimmer;
}

std::shared_ptr<G2StockTrimmer> MakeG2StockTrimmer(trPockShapes& pocket, double a, double b, double c,
                                                   const trOpInfo& info, int32_t d, int32_t tool) {
  auto trimmer = std::make_shared<G2StockTrimmer>();
  BuildStockTrimSets(*trimmer, pocket, a, b, c, info, d, tool);
  return trimmer;
}

void BuildStockTrimSets(G2StockTrimmer& trimmer, trPockShapes& pocket, double a, double b, double c,
                        const trOpInfo& info, int32_t d, int32_t tool) {
  // Both sets are reset before the test for stock, so a reused trimmer does not keep the sets of
  // an earlier pocket.
  trimmer.inner = StockTrimSet{};
  trimmer.outer = StockTrimSet{};
  const bool any_stock = std::any_of(pocket.shapes.begin(), pocket.shapes.end(),
                                     [](const trShapePtr& s) { return s && s->region_method == 1; });
  if (!any_stock) return;
  for (StockTrimSet* set : {&trimmer.inner, &trimmer.outer}) {
    CopyPocketInto(pocket, set->shapes, pocket.path.is_open() ? pocket.path.count() - 1 : -1);
    // The offset has to see the flags swapped; they are swapped back after both offsets are done.
    InvertStockFlags(set->shapes);
    set->reversed = d == 0 ? 1 : 0;
  }
  const double overlap = GetRadiusLessStep(tool, info);
  trimmer.inner.overlap = overlap;
  trimmer.outer.overlap = 0;

  trOpInfo copy = info;
  copy.set(OpInfoCut::kPocketStepOver, 0.0);
  copy.set(OpInfoCut::kCornerRadius, 0.0);
  const bool indexed_island =
      std::any_of(trimmer.inner.shapes.shapes.begin(), trimmer.inner.shapes.shapes.end(),
                  [](const trShapePtr& s) { return s && s->nesting_parity == 1 && s->selection_index >= 0; });
  if (indexed_island) copy.set(OpInfoCut::kRoundCorners, uint8_t(1));

  const double R = GetMTlRad(tool);
  const double h = RadiusAtCutDepth(tool, info);
  // The full radius R counts only when b equals it and the tool has a corner radius; otherwise the
  // radius at depth does. With R = 5 and h = 4.8, b = 5 gives 5 and b = 4 gives 4.8.
  const double r0 = (std::fabs(b - R) <= xAccuracy && GetMTlCornerRad(tool) > xAccuracy) ? R : h;
  const double e = std::max(0.0, r0 - overlap);
  // With b = 5, r0 = 5, overlap 3 and c = 0.1, e is 2 and the distance 5 - 2 + 0.15 = 3.15.
  // Without overlap the share of c is left out.
  const double inner_distance = b - e + (overlap > xAccuracy ? 1.5 * c : 0.0);
  // The first distance is the one a part wall's trim boundary gets (a Trim region of wall class
  // 2; stock outlines take the second). Passes are trimmed at that boundary and marked in
  // material inside it, so it is kept at least the tool radius a inside the wall: b - e alone
  // would let the tool run e past the part wall.
  PocketOffsetA(trimmer.inner.shapes, std::max(a, inner_distance), a, d, &copy, CIndexStamper());
  // With h = 4.8, b = 5 and a diameter step of 6 this is -(-0.2 + 6) = -5.8; the sign is opposite
  // to the inner distance.
  const double outer_distance = -((h - b) + GetDiameterStep(tool, info));
  PocketOffsetB(trimmer.outer.shapes, outer_distance, a, d, &copy, CIndexStamper());

  for (StockTrimSet* set : {&trimmer.inner, &trimmer.outer}) {
    // The swap back comes first, because the wall class is cleared by the restored flag: shapes
    // that are not stock end with class 0.
    InvertStockFlags(set->shapes);
    for (const trShapePtr& s : set->shapes.shapes)
      if (s && s->region_method == 0) s->wall_class = 0;
  }
}

void BuildOpenSideTrimSet(int32_t tool, trPockShapes& pocket, double b, double c, const trOpInfo& info,
                          StockTrimSet& set, int32_t d, int32_t radius_tool) {
  int32_t last_feature = -1;
  // Features behind the end of the last shape are not copied. Without shapes the set's path stays
  // empty.
  if (!pocket.shapes.empty() && pocket.shapes.back()) last_feature = pocket.shapes.back()->last;
  CopyPocketInto(pocket, set.shapes, last_feature);
  set.circles.close();
  set.circles.open(2, -1);

  const double boundary_allowance = info.get(kBoundaryAllowance);
  const double island_allowance = info.get(kIslandAllowance);
  CFeature f;
  // Puts a circle wherever marked and unmarked features meet on a shape of wall class 3. This must
  // come before the next loop, which overwrites the wall class and flips the parity that selects
  // the allowance.
  for (int32_t k = 0; k < set.shapes.count(); ++k) {
    trShape& s = set.shapes.shape(k);
    if (s.wall_class != 3 || !s.has_features()) continue;
    const auto marked = [&](int32_t i) { return set.shapes.path.get(i, f) && FeatureIsMarked(f, true); };
    // Starting from the last feature's mark makes the seam between last and first count as well.
    // For features 4..7 with 4 and 5 marked, circles go to the starts of 4 and 6; a shape marked
    // alike throughout gets none.
    bool state = marked(s.last);
    const double r = b + (s.nesting_parity == 1 ? island_allowance : boundary_allowance);
    for (int32_t i = s.first; i <= s.last;) {
      while (i <= s.last && marked(i) == state) ++i;
      if (i > s.last) break;
      set.shapes.path.get(i, f);
      AppendCircleAt(set.circles, f.start(), r, k);
      state = !state;
    }
  }

  bool orphan = false;
  for (const trShapePtr& s : set.shapes.shapes) {
    if (!s) continue;
    if (s->wall_class == 1 || s->wall_class == 3) {
      s->wall_class = 2;
      s->region_method = 0;
      // The parity flips, so an outer boundary becomes an inner shape. If it has no parent it
      // needs something around it, which the enclosing square provides.
      s->nesting_parity = s->nesting_parity == 1 ? 0 : 1;
      if (s->nesting_parity == 1 && s->parent_shape == -1) orphan = true;
    } else {
      s->wall_class = 0;
    }
  }
  // Swaps 0 and 1 to go with the flipped parity and passes other values through; reversed is
  // therefore 1 when d is 1.
  const int32_t g = d == 0 ? 1 : d == 1 ? 0 : d;
  set.reversed = g == 0 ? 1 : 0;
  if (orphan) AddEnclosingShape(set.shapes);
  const int32_t n = set.shapes.count();
  for (int32_t k = 0; k < n; ++k) {
    trShape& s = set.shapes.shape(k);
    if (s.nesting_parity != 1 || s.wall_class != 2 || !s.parents.empty()) continue;
    // Counted after the square was added, so n - 1 is the square if there is one. A shape without
    // a valid parent index is linked to that last shape, but not to itself.
    const int32_t parent = s.parent_shape >= 0 && s.parent_shape < n ? s.parent_shape : n - 1;
    if (parent != k) AddTransitionPair(set.shapes.shapes, parent, k);
  }

  trOpInfo copy = info;
  // The circles above already include the allowances; the offset itself runs with both at zero. Of
  // the cut direction only 0 and 1 are swapped.
  copy.set(kBoundaryAllowance, 0.0);
  copy.set(kIslandAllowance, 0.0);
  copy.set(OpInfoCut::kRoundCorners, uint8_t(1));
  copy.set(OpInfoCut::kCornerRadius, 0.0);
  const uint8_t cut = copy.get(kCutDirection);
  if (cut == 0 || cut == 1) copy.set(kCutDirection, uint8_t(cut ^ 1));
  const double h = RadiusAtCutDepth(radius_tool, info);
  // The step comes from tool but the radius at depth from radius_tool. A step of 6 with h = 5 and
  // c = 4 gives a distance of 7.
  PocketOffsetB(set.shapes, GetDiameterStep(tool, info) + (h - c), 0.0, g, &copy, CIndexStamper());
}
