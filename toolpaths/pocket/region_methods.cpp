/*
 * Turns the record's settings into offset methods for the regions, then derives offset distances
 * from the result. AssignRegionMethods writes region_method and fewest_offsets, which
 * RegionDistanceCategory and RegionOffsetDistance read, so it has to run before them. The
 * remaining tests work on wall class, nesting parity and marked share, with parity 1 standing for
 * an island.
 */
#include "toolpaths/pocket/region_methods.h"

#include <algorithm>

#include "document/op_info.h"
#include "geometry/coord_systems.h"
#include "pathdata/pockets/wall_classes.h"
#include "pathdata/store/path_reader.h"
#include "toolpaths/pocket/engine_state.h"
#include "toolpaths/pocket/pocket_fields.h"

using namespace OpInfoPocket;

const char* OffsetMethodName(int32_t method) {
  switch (method) {
    case 0: return "Offset";
    case 1: return "Trim";
    case 2: return "Fewest Offsets";
    default: return "";
  }
}

namespace {

void MakePlain(trShape& s) {
  s.region_method = 0;
  s.fewest_offsets = 0;
}

std::vector<trShape*> Children(trShapeList& regions, const trShape& s) {
  std::vector<trShape*> out;
  for (const trTransition& t : s.children)
    if (t.shape >= 0 && t.shape < int32_t(regions.size()) && regions[size_t(t.shape)])
      out.push_back(regions[size_t(t.shape)].get());
  return out;
}

}  // namespace

// Works in three passes whose order matters: settings are copied first, then roots are compared
// with their direct children, then trimmed families lose Fewest Offsets. The last pass must see
// the roots as the second one left them.
void AssignRegionMethods(const trOpInfo& info, trShapeList& regions, bool trim_material) {
  for (const trShapePtr& p : regions) {
    if (!p) continue;
    trShape& s = *p;
    // A region of any other parity keeps the method it came with; only its fewest-offsets flag is
    // set anew below.
    if (s.nesting_parity == 0 || s.nesting_parity == 1) {
      const bool outer = s.nesting_parity == 0;
      if (s.wall_class == 1)
        s.region_method = trim_material ? 1 : info.get(outer ? kFillMethod : kVoidMethod);
      else if (s.wall_class == 2)
        s.region_method = info.get(outer ? kPocketMethod : kBossMethod);
      else
        s.region_method = 0;
    }
    s.fewest_offsets = 0;
    // Setting 2 is never left in region_method: it becomes method 0 with the flag at 1, the pair
    // UsesFewestOffsets tests.
    if (s.region_method == 2) {
      s.region_method = 0;
      s.fewest_offsets = 1;
    }
  }
  for (const trShapePtr& p : regions) {
    // A root without islands has no plain child either, so a lone Trim pocket ends up as plain
    // Offset here.
    if (!p || !p->parents.empty() || IsPlainRegion(*p)) continue;
    const std::vector<trShape*> kids = Children(regions, *p);
    bool any_plain = false;
    for (const trShape* k : kids) any_plain = any_plain || IsPlainRegion(*k);
    if (!any_plain) MakePlain(*p);
  }
  for (const trShapePtr& p : regions) {
    if (!p || !p->parents.empty()) continue;
    const std::vector<trShape*> kids = Children(regions, *p);
    bool child_trims = false;
    for (const trShape* k : kids) child_trims = child_trims || UsesTrim(*k);
    if (!UsesTrim(*p) && !child_trims) continue;
    if (!UsesTrim(*p) && UsesFewestOffsets(*p)) MakePlain(*p);
    for (trShape* k : kids)
      if (UsesFewestOffsets(*k)) MakePlain(*k);
  }
}

// Reads the settings, not the methods stored in the regions: a pocket that AssignRegionMethods
// made plain still answers false while its setting is 1 or 2. Regions of wall class 3 are not
// tested.
bool AllRegionsOffset(const trShapeList& regions, const trOpInfo& info) {
  for (const trShapePtr& p : regions) {
    if (!p) continue;
    const trShape& s = *p;
    if (s.wall_class == 2 && s.nesting_parity == 0 && info.get(kPocketMethod) != 0) return false;
    if (s.wall_class == 2 && s.nesting_parity == 1 && info.get(kBossMethod) != 0) return false;
    if (s.wall_class == 1 && s.nesting_parity == 0 && info.get(kFillMethod) != 0) return false;
    if (s.wall_class == 1 && s.nesting_parity == 1 && info.get(kVoidMethod) != 0) return false;
  }
  return true;
}

bool IsMostlyMaterial(const trShape& s) { return s.wall_class == 1 && s.marked_fraction > 0.9; }

bool IsBossRegion(const trShape& s) { return s.wall_class == 2 && s.nesting_parity == 1; }
bool IsPocketRegion(const trShape& s) { return s.wall_class == 2 && s.nesting_parity != 1; }

void ResetReachStates(int32_t first, int32_t last, trPockShapes& set) {
  for (int32_t i = std::max(first, int32_t(0)); i <= last && i < set.count(); ++i)
    if (set.valid_shape(i) && set.shape(i).link_state[0] == 0) set.shape(i).link_state[0] = 2;
}

bool IsCategoryOneDistanceLarger(const trShape& g, const OffsetDistanceTable& t) {
  const size_t side = RegionSideBit(g) ? 1 : 0;
  return t[2 + side] > t[4 + side];
}

// Appends without clearing out, and gives a null region a 1, so bits match region indices only
// when out starts empty.
void ForwardRegionBits(const trShapeList& regions, std::vector<uint8_t>& out) {
  for (const trShapePtr& p : regions) out.push_back(p && IsMostlyMaterial(*p) ? 0 : 1);
}

// The Trim test comes first and overrides the count: without keep_trim a trimmed region gets 3
// even at n = 5, and 0 only at n = 1 with part walls.
int32_t RegionDistanceCategory(const trShape& g, bool first, bool keep_trim, int32_t n) {
  if (UsesTrim(g) && !keep_trim) return n == 1 && g.wall_class == 2 ? 0 : 3;
  if (n == 2) return g.wall_class != 1 || UsesFewestOffsets(g) ? 4 : 3;
  if (n != 1) return 4;
  if (g.wall_class == 2) return 0;
  if (g.wall_class == 3) return 3;
  return first ? 2 : 1;
}

bool RegionSideBit(const trShape& g) { return (g.no_nibble4_mark != 0) != (g.nesting_parity == 1); }

// The table holds a pair of distances per category, the second for a set side bit: category 3 with
// the bit set reads t[7].
double RegionOffsetDistance(const trShape& g, bool first, bool keep_trim, int32_t n, const OffsetDistanceTable& t) {
  const int32_t c = RegionDistanceCategory(g, first, keep_trim, n);
  return t[size_t(2 * c + (RegionSideBit(g) ? 1 : 0))];
}

bool ReaderWallClassIs(CLoopReader& r, int32_t cls) {
  r.reset();
  return WallClassOfPlainFraction(MeasureWallFractions(r).plain) == cls;
}

bool KeepsCutRegions(const trOpInfo& info, trPockShapes& set) {
  if (GetCurrentProcessSolidFlag() != 0) return false;
  if (set.count() < 1 || set.levels.size() < 2) return false;
  if (info.machineType() != 0 || (info.kind() != 1 && info.kind() != 2)) return false;
  return !info.UsesSpecialCS(GetCurCS());
}
