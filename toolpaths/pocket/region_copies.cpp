/*
 * Measures pocket regions and builds new regions from paths, or a set of offset levels from a
 * single region. Source numbers stored on features tie results back to the paths they came from,
 * both for restoring circle flags and for choosing among candidate paths. Several functions return
 * nothing and leave the output untouched when the input gives nothing usable, so callers have to
 * check the output itself.
 */
#include "toolpaths/pocket/region_copies.h"

#include <algorithm>
#include <utility>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/processes.h"
#include "pathdata/elements/feature.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/pockets/reader_scans.h"
#include "pathdata/readers/readers_stamp.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "tools/keys/tool_info.h"
#include "toolpaths/pocket/loop_ordering.h"
#include "toolpaths/pocket/offset_levels.h"
#include "toolpaths/pocket/pocket_fields.h"

// Only regions of even nesting parity count. Just x and y are merged, so z stays as SetEmpty left
// it, and out stays empty when no region qualifies.
void OuterRegionsBox(trPockShapes& set, CBox3d& out) {
  out.SetEmpty();
  for (int32_t i = 0; i < set.count(); ++i) {
    if (!set.valid_shape(i)) continue;
    trShape& r = set.shape(i);
    if (r.nesting_parity % 2 != 0 || !r.has_features()) continue;
    const CBox3d& b = r.cached_box(set.path);
    if (b.IsEmpty()) continue;
    out.max.x = std::max(out.max.x, b.max.x);
    out.max.y = std::max(out.max.y, b.max.y);
    out.min.x = std::min(out.min.x, b.min.x);
    out.min.y = std::min(out.min.y, b.min.y);
  }
}

// The cached box is copied before growing, so the cache keeps its size. An invalid i gives the
// empty box and its min.y.
double RegionBoxGrown(int32_t i, trPockShapes& set, double d, CBox3d& out) {
  out.SetEmpty();
  if (!set.valid_shape(i)) return out.min.y;
  out = set.shape(i).cached_box(set.path);
  out.max.x += d;
  out.max.y += d;
  out.min.x -= d;
  out.min.y -= d;
  return out.min.y;
}

namespace {

// Copies shape to a new region of n (origins as given, no transitions, runs or hits, method
// Offset) with its features appended to n's path.
int32_t AppendRegionAlone(trPockShapes& s, int32_t i, trPockShapes& n, std::vector<int32_t> origins) {
  trShape& copy = AppendRegionCopy(n.shapes, s.shape(i));
  copy.region_method = 0;
  copy.runs.clear();
  copy.parents.clear();
  copy.children.clear();
  copy.origins = std::move(origins);
  copy.stock_hits.clear();
  copy.chosen_parent = copy.chosen_child = -1;
  copy.box_valid = 0;
  copy.centroid_valid = 0;
  // The range is inclusive and counted in n's path: with 8 features there and 5 copied, first is 8
  // and last is 12.
  const int32_t first = n.path.count();
  s.path.copy_to(n.path, s.shape(i).first, s.shape(i).last);
  copy.first = first;
  copy.last = n.path.count() - 1;
  return n.count() - 1;
}

}  // namespace

void RegionFromPathLoops(CPath& path, CPathRgn& region) {
  CPath loops;
  if (!loops.open(2, -1)) return;
  std::vector<std::pair<int32_t, int32_t>> ranges;
  // Loops are traced into a scratch path first, so region keeps its old content when tracing fails
  // or finds none.
  if (!TraceCleanLoops(path, 0, region.direction() == 1, false, false, 0.0001, loops, ranges) || ranges.empty()) {
    loops.close();
    return;
  }
  CFeature f;
  region.release_path();
  region.shapes().clear();
  region.reset(region.direction(), region.z());
  for (const auto& [first, last] : ranges) {
    region.begin_shape(true, true);
    for (int32_t k = first; k <= last; ++k)
      if (loops.get(k, f)) region.add(f);
    region.end_shape();
  }
  loops.close();
  CPath* p = region.path();
  // Resets the attributes and the generated flag of each move, so CopyCircleFlagsFromSources has
  // to run after this or its flags are lost.
  for (int32_t k = 0; k < p->count(); ++k) {
    if (!p->get(k, f) || !IsMoveElemKind(f.type)) continue;
    f.init_attributes();
    f.set_nibble(0, 1, true);
    f.u.std_feat.generated = 0;
    p->put(k, f);
  }
}

void RegionFromPath(CPath& path, CPathRgn& region) {
  if (path.is_open() && !path.has_no_moves(false)) RegionFromPathLoops(path, region);
}

// The source number is used as an index into s's path, so that path must still be numbered as when
// d was derived from it. Flags are set here but not cleared.
void CopyCircleFlagsFromSources(CPathRgn& s, CPathRgn& d) {
  CPath* dp = d.path();
  CPath* sp = s.path();
  CFeature f, g;
  for (int32_t k = 0; k < dp->count(); ++k) {
    const int32_t source = SourceOfFeature(*dp, k);
    if (source < 0 || !sp->get(source, g) || g.type != kFeatCircle || g.u.std_feat.generated == 0) continue;
    if (!dp->get(k, f)) continue;
    f.u.std_feat.generated = 1;
    dp->put(k, f);
  }
}

void PickPathBySource(CPath& p, const std::vector<CPath*>& list, CPath& out) {
  if (list.empty()) return;
  if (list.size() < 2) {
    if (list[0]) list[0]->copy_to(out);
    return;
  }
  // List order decides: the first candidate holding any source id of p wins, and out is untouched
  // when none does.
  for (CPath* candidate : list) {
    if (!candidate) continue;
    for (int32_t k = 0; k < p.count(); ++k) {
      const int32_t id = SourceOfFeature(p, k);
      if (id < 0) continue;
      CPathReader reader(candidate);
      if (FindFeatureWithSourceId(reader, id) >= 0) {
        candidate->copy_to(out);
        return;
      }
    }
  }
}

// n must come in without regions, because the links below name the group region as 0 and the inner
// one as 1.
void OffsetSingleRegion(trPockShapes& s, int32_t i, trPockShapes& n, int16_t process, const trOpInfo& info) {
  if (!s.valid_shape(i)) return;
  if (s.shape(i).nesting_parity != 1) {
    AppendRegionAlone(s, i, n, {0});
  } else {
    const int32_t g = GetRegionGroup(i, s.shapes);
    if (!s.valid_shape(g)) return;
    AppendRegionAlone(s, g, n, {0});
    AppendRegionAlone(s, i, n, {1, 0});
    trTransition down, up;
    down.shape = 1;
    down.feature = -1;
    up.shape = 0;
    up.feature = -1;
    n.shape(0).children.push_back(down);
    n.shape(1).parents.push_back(up);
  }
  n.close_level();
  const int32_t tool = GetProcessTool(process);
  const double a = GetDiameterStep(tool, info);
  const double r = GetMTlRad(tool);
  // The negative distance joins the step and the tool radius: a step of 4 and a radius of 5 give
  // -9.
  GenerateOffsetLevels(n, 0, -(a + r), false, 1, info, tool, info.get(OpInfoPocket::kDirectionSetting), 0,
                       CIndexStamper());
}
