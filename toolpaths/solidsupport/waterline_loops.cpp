/*
 * Turns two crossing families of vertical scan cuts over a surface into closed regions, one region
 * per depth level. Each cut becomes a height profile, the profile is intersected with the levels,
 * and the crossings of both families are linked into loops that become the region's shapes. Family
 * 1 lines have a constant Y, family 2 lines a constant X. The steps share one convention: along a
 * line the crossings come high end first, in pairs that bracket a clear stretch. A code other than
 * 0 from a step ends the run.
 */
#include "toolpaths/solidsupport/waterline_loops.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/links/retract_settings.h"
#include "toolpaths/solidsupport/depth_levels.h"
#include "toolpaths/solidsupport/pass_links.h"
#include "toolpaths/surfacepasses/plane_paths.h"
#include "toolpaths/surfacepasses/surface_job.h"
#include "toolpaths/surfacepasses/surface_passes.h"

namespace {

constexpr double kAngleTolDeg = 2.6e-7 * 180 / M_PI;
// Crossings are held for at most this many levels at a time, at the price of reading the cuts anew
// for each batch: 45 levels take three batches of 20, 20 and 5.
constexpr int32_t kBatchLevels = 20;

// A profile point keeps the distance along the line in x and the height in y; z is just 0. Its
// class belongs to the stretch that ends at the point, which is how the crossings pick it up.
void AddProfilePoint(TaggedPointList& profile, double x, double h, int32_t cls) {
  const ChainPoint p{x, h, 0, cls};
  TArrayAppend(profile, 1, &p);
}

// The class bits (8 and 9) of a cut element's attribute word; a low byte of 3 with class 3 is
// a stretch where the engine found no face.
struct ElementClass {
  int32_t cls;
  bool undefined;
};
ElementClass ClassOf(const CFeature& f) {
  const uint32_t a = uint32_t(f.u.std_feat.attr);
  const int32_t cls = int32_t((a >> 8) & 3);
  return {cls, (a & 0xFF) == 3 && cls == 3};
}

// An element that starts where the last one ended joins on, with a vertical step if the heights
// differ. After a gap, say from x 10 to x 14, the profile goes up to the wall at 10, across, and
// down at 14, so the gap counts as blocked. The corner value lowers the surface heights but not
// the wall.
void AppendProfileElement(TaggedPointList& profile, double corner, const TPt3d& s, const TPt3d& e) {
  const double wall = ProfileWallHeight();
  if (profile.count == 0) {
    AddProfilePoint(profile, s.x, wall, kProfileWall);
    AddProfilePoint(profile, s.x, s.y - corner, kProfileWall);
  } else {
    const ChainPoint last = profile[profile.count - 1];
    if (std::fabs(s.x - last.x) <= xAccuracy) {
      if (std::fabs(s.y - corner - last.y) > xAccuracy) AddProfilePoint(profile, last.x, s.y - corner, kProfileDrive);
    } else {
      AddProfilePoint(profile, last.x, wall, kProfileWall);
      AddProfilePoint(profile, s.x, wall, kProfileWall);
      AddProfilePoint(profile, s.x, s.y - corner, kProfileWall);
    }
  }
  AddProfilePoint(profile, e.x, e.y - corner, kProfileDrive);
}

bool StopAt(int32_t i) { return i % 10 == 0 && SurfaceStopRequested(); }

// The position of every crossing within its line, for the partner of a crossing.
std::vector<int32_t> LinePositions(const LevelCrossings& level) {
  std::vector<int32_t> pos(size_t(level.crossings.count), 0);
  auto fill = [&](const TArray<int32_t>& start, const TArray<int32_t>& count) {
    for (int32_t i = 0; i < start.count; ++i)
      for (int32_t j = 0; j < count[i]; ++j) pos[size_t(start[i] + j)] = j;
  };
  fill(level.start1, level.count1);
  fill(level.start2, level.count2);
  return pos;
}

// The first odd crossing (the lower end of a clear stretch) of the family-2 lines that no loop
// has visited; -1 when none is left.
int32_t FirstOpenCrossing(const LevelCrossings& level) {
  for (int32_t i = 0; i < level.start2.count; ++i)
    for (int32_t j = 1; j < level.count2[i]; j += 2) {
      const int32_t c = level.start2[i] + j;
      if (level.crossings[c].mark == 0) return c;
    }
  return -1;
}

}  // namespace

double ProfileWallHeight() { return GetClearanceZ() + 1000000.0; }

int16_t ScanLineProfile(const VSPlanePath& cut, TaggedPointList& profile, double corner, bool extend, int32_t type) {
  TArrayResize(profile, 0, false);
  TArrayReserve(profile, cut.count + 100);
  const double wall = ProfileWallHeight();
  for (int32_t i = 0; i < cut.count; ++i) {
    if (StopAt(i)) return kWaterlineStopped;
    CFeature f;
    ReadPassElement(cut, i, f);
    const TPt3d s = f.start(), e = f.end();
    const ElementClass c = ClassOf(f);
    if (type == 2) {
      if ((c.cls == 1 && !c.undefined) || (extend && c.undefined)) AppendProfileElement(profile, corner, s, e);
      continue;
    }
    if (profile.count == 0) {
      AddProfilePoint(profile, s.x, wall, kProfileWall);
      AddProfilePoint(profile, s.x, s.y - corner, kProfileWall);
      AddProfilePoint(profile, e.x, e.y - corner, kProfileDrive);
      continue;
    }
    const double lastX = profile[profile.count - 1].x;
    if (std::fabs(s.x - lastX) > xAccuracy) {
      AddProfilePoint(profile, lastX, wall, kProfileWall);
      AddProfilePoint(profile, s.x, wall, kProfileWall);
      AddProfilePoint(profile, s.x, s.y - corner, kProfileWall);
    }
    int32_t cls = kProfileDrive;
    if (type == 1) cls = c.undefined ? kProfileUndefined : c.cls == 1 ? kProfileDrive : kProfileWall;
    AddProfilePoint(profile, e.x, e.y - corner, cls);
  }
  // The closing wall matches the one at the start, so a level below the wall is crossed an even
  // number of times. A cut with no kept element leaves the profile empty and gives no crossings.
  if (profile.count > 0) AddProfilePoint(profile, profile[profile.count - 1].x, wall, kProfileWall);
  return 0;
}

int16_t ProfileCrossings(const TaggedPointList& profile, int32_t family, int32_t line, double x0, double y0, double dx,
                         double dy, const ZLevelList& levels, int32_t first, int32_t count,
                         TArray<LevelCrossings>& crossings) {
  for (int32_t k = 0; k < count; ++k) {
    const ZLevel& lv = levels[first + k];
    // A lifted level is cut at its raised height while its region keeps lv.z; WriteLoopShape takes
    // the lift off again. With a lift of 0.01, level -5 is cut at -4.99 and written at -5.
    const double L = lv.z + (lv.lifted ? LevelLift() : 0.0);
    LevelCrossings& level = crossings[k];
    const int32_t start = level.crossings.count;
    for (int32_t j = 1; j < profile.count; ++j) {
      if (StopAt(j)) return kWaterlineStopped;
      const ChainPoint& a = profile[j - 1];
      const ChainPoint& b = profile[j];
      // The test is half open, so a profile vertex exactly on the level counts once when the
      // profile passes through it, and a flat piece on the level does not count.
      const bool crossed = (a.y <= L && L < b.y) || (b.y <= L && L < a.y);
      if (!crossed) continue;
      // From (2, 5) to (6, -3) with L at -1, f is 0.75 and t is 5. In family 1 with x0 100 and dx
      // -1 that is X 95, while Y stays y0: the lines must run parallel to an axis.
      const double f = b.y == a.y ? 0.0 : (L - a.y) / (b.y - a.y);
      const double t = a.x + (b.x - a.x) * f;
      Crossing c;
      if (family == 1) c.x = x0 + dx * t, c.y = y0;
      else c.x = x0, c.y = y0 + dy * t;
      c.cls = b.tag;
      TArrayAppend(level.crossings, 1, &c);
    }
    // The walk reads a line's crossings from its high end down; a line that runs the other way
    // (the cuts inside boundary chains run along the cut angle) keeps its stretches as pairs
    // when its crossings are turned round.
    if ((family == 1 ? dx : dy) > 0) std::reverse(level.crossings.data + start, level.crossings.data + level.crossings.count);
    TArray<int32_t>& starts = family == 1 ? level.start1 : level.start2;
    TArray<int32_t>& counts = family == 1 ? level.count1 : level.count2;
    starts[line] = start;
    counts[line] = level.crossings.count - start;
  }
  return 0;
}

// P is the low end and Q the high end of the stretch the walk stands on. A step replaces both: one
// end becomes the grid point where the two lines meet, the other the boundary crossing whose index
// is returned. With -1 both stay as they were.
int32_t NextCrossing(const ScanGrid& grid, LevelCrossings& level, Crossing& p, Crossing& q, int32_t direction) {
  const CrossingList& e = level.crossings;
  // The first pair (k, k + 1), k even, of the line whose stretch brackets the value strictly,
  // compared on X (family 1) or Y (family 2): the index of k, or -1.
  auto bracket = [&](int32_t start, int32_t count, double value, bool onX) {
    for (int32_t k = 0; k + 1 < count; k += 2) {
      const Crossing& hi = e[start + k];
      const Crossing& lo = e[start + k + 1];
      const double h = onX ? hi.x : hi.y, l = onX ? lo.x : lo.y;
      // Strict on both sides, so a stretch that only touches the value is passed over. For
      // crossings at 9, 6, 4 and 1, value 3 gives the pair 4 and 1, while 5 falls between the
      // stretches and gives -1.
      if (l < value && value < h) return start + k;
    }
    return -1;
  };
  int32_t i = 0;
  const Crossing oldP = p;
  int32_t found = -1;
  switch (direction) {
    case 0:  // up from P along family-1 lines
      grid.us.FindAscending(p.y, &i);
      for (; i < grid.us.count && grid.us[i] <= q.y; ++i) {
        // The line through P is skipped and the one through Q taken; directions 2 and 3 do the
        // reverse. After a turn the walk can thus step back onto the line it came along, which
        // passes through the grid point at that end.
        if (grid.us[i] <= p.y || i >= level.count1.count || level.count1[i] == 0) continue;
        const int32_t k = bracket(level.start1[i], level.count1[i], p.x, true);
        if (k < 0) continue;
        p = Crossing{oldP.x, grid.us[i], 0, 0};
        q = Crossing{e[k].x, grid.us[i], 0, 0};
        found = k;
        break;
      }
      break;
    case 1:  // towards +X from P along family-2 lines (descending X: falling index)
      if (!grid.vs.FindDescending(p.x, &i)) --i;
      for (; i >= 0 && grid.vs[i] <= q.x; --i) {
        if (grid.vs[i] <= p.x || i >= level.count2.count || level.count2[i] == 0) continue;
        const int32_t k = bracket(level.start2[i], level.count2[i], p.y, false);
        if (k < 0) continue;
        p = Crossing{grid.vs[i], e[k + 1].y, 0, 0};
        q = Crossing{grid.vs[i], oldP.y, 0, 0};
        found = k + 1;
        break;
      }
      break;
    case 2:  // down from Q along family-1 lines
      if (!grid.us.FindAscending(q.y, &i)) --i;
      for (; i >= 0 && grid.us[i] >= p.y; --i) {
        if (grid.us[i] >= q.y || i >= level.count1.count || level.count1[i] == 0) continue;
        const int32_t k = bracket(level.start1[i], level.count1[i], p.x, true);
        if (k < 0) continue;
        p = Crossing{e[k + 1].x, grid.us[i], 0, 0};
        q = Crossing{oldP.x, grid.us[i], 0, 0};
        found = k + 1;
        break;
      }
      break;
    default:  // towards -X from Q along family-2 lines
      grid.vs.FindDescending(q.x, &i);
      for (; i < grid.vs.count && grid.vs[i] >= p.x; ++i) {
        if (grid.vs[i] >= q.x || i >= level.count2.count || level.count2[i] == 0) continue;
        const int32_t k = bracket(level.start2[i], level.count2[i], p.y, false);
        if (k < 0) continue;
        p = Crossing{grid.vs[i], oldP.y, 0, 0};
        q = Crossing{grid.vs[i], e[k].y, 0, 0};
        found = k;
        break;
      }
      break;
  }
  if (found >= 0) p.cls = q.cls = e[found].cls;
  return found;
}

int16_t TraceLevelLoops(double z, bool lifted, const ScanGrid& grid, LevelCrossings& level, CPathRgn& region,
                        int32_t type, bool skipOuter) {
  CrossingList& e = level.crossings;
  if (e.count == 0) return 0;
  // Mark 0 is not visited, 1 is passed and 2 is the start of a loop. Each round starts at an
  // unmarked low end and marks it, so the search comes to an end even when a walk is given up.
  for (int32_t i = 0; i < e.count; ++i) e[i].mark = 0;
  const std::vector<int32_t> pos = LinePositions(level);
  // Each step of a walk marks a crossing or closes the loop, so a walk that takes more steps
  // than that is running in circles on inconsistent crossings: it is given up, not written.
  const int64_t maxSteps = 4 * int64_t(e.count) + 16;
  bool outerSkipped = false;
  int32_t pass = 0;
  for (int32_t s; (s = FirstOpenCrossing(level)) >= 0; ++pass) {
    if (StopAt(pass)) return kWaterlineStopped;
    TaggedPointList loop;
    auto add = [&](const Crossing& c) {
      const ChainPoint pt{c.x, c.y, z, c.cls};
      TArrayAppend(loop, 1, &pt);
    };
    add(e[s]);
    Crossing p = e[s], q = e[s - 1];
    e[s].mark = 2;
    int32_t direction = 0;
    int32_t current = s - 1;
    bool closed = false;
    for (int64_t step = 0; step < maxSteps; ++step) {
      for (int32_t c; (c = NextCrossing(grid, level, p, q, direction)) >= 0;) {
        direction = (direction + 1) % 4;
        current = c;
      }
      // After a step in direction 0 or 3 the boundary end is Q, after 1 or 2 it is P. The
      // direction has already moved on by one, so Q now shows as 1 or 0.
      add(direction <= 1 ? q : p);
      if (e[current].mark == 2) {
        closed = true;
        break;
      }
      e[current].mark = 1;
      // If the search after the turn finds nothing, the walk goes on to the other end of the same
      // stretch, so current is moved there beforehand. The position check keeps it on the same
      // line.
      if (pos[size_t(current)] % 2 == 1) current -= 1;
      else if (current + 1 < e.count && pos[size_t(current + 1)] == pos[size_t(current)] + 1) current += 1;
      direction = (direction + 2) % 4;
    }
    // The closing point repeats the start, so a loop of four corners has 5 points and is dropped
    // here. A stretch that no other line crosses gives only 3.
    if (!closed || loop.count <= 5) continue;
    // The first loop long enough is taken as the outer one, since the search begins at the line
    // with the largest X. Short loops do not use up the skip.
    if (skipOuter && !outerSkipped) {
      outerSkipped = true;
      continue;
    }
    WriteLoopShape(lifted, loop, region, type);
  }
  return 0;
}

void WriteLoopShape(bool lifted, const TaggedPointList& loop, CPathRgn& region, int32_t type) {
  if (loop.count == 0) return;
  std::vector<int32_t> cls(size_t(loop.count));
  for (int32_t i = 0; i < loop.count; ++i) cls[size_t(i)] = loop[i].tag;
  if (type == 1) {
    // A drive run of fewer than 3 points between stretches off the drive faces is too short to
    // be cut as a wall: it joins the stretches around it.
    for (int32_t i = 0; i < loop.count;) {
      if (cls[size_t(i)] != kProfileDrive) {
        ++i;
        continue;
      }
      int32_t j = i;
      while (j < loop.count && cls[size_t(j)] == kProfileDrive) ++j;
      if (j < loop.count && j - i < 3)
        for (int32_t k = i; k < j; ++k) cls[size_t(k)] = kProfileWall;
      i = j;
    }
  }
  CPath path;
  if (!path.open(2, -1)) return;
  {
    PathBuffer buffer(&path, PathBufParams(0, 1, 1, PathTolerance(), kAngleTolDeg));
    const double down = lifted ? LevelLift() : 0.0;
    for (int32_t i = 0; i + 1 < loop.count; ++i) {
      const int32_t a = cls[size_t(i)], b = cls[size_t(i + 1)];
      // In type 1 a move is class 4 if either end is wall or neither end is drive: drive to
      // undefined gives 0, undefined to undefined gives 4.
      int32_t moveClass = 0;
      if (type == 1)
        moveClass = (a != kProfileDrive && b != kProfileDrive) || a == kProfileWall || b == kProfileWall ? 4 : 0;
      else if (type == 3)
        moveClass = 1;
      CFeature f;
      f.set_type(kFeatLine);
      f.set_start(TPt3d{loop[i].x, loop[i].y, loop[i].z - down});
      f.set_end(TPt3d{loop[i + 1].x, loop[i + 1].y, loop[i + 1].z - down});
      f.init_attributes();
      f.set_nibble(0, moveClass, true);
      buffer.add(f);
    }
  }
  if (path.count() > 2) {
    CPathReader reader(&path, 0, path.count() - 1);
    region.add_shape(reader, true, true);
  }
}

void InsetEndScanLines(VSPathSet& cuts, double passSpacing, int32_t family) {
  const int32_t n = cuts.count;
  if (n < 2) return;
  VSPlanePath& first = *cuts.passes[0];
  VSPlanePath& last = *cuts.passes[n - 1];
  const double step = 0.01 * passSpacing;
  double dx = last.planePoint[0] - first.planePoint[0], dy = last.planePoint[1] - first.planePoint[1];
  double dz = last.planePoint[2] - first.planePoint[2];
  const double len = std::hypot(dx, dy);
  if (len > 1e-15) {
    dx *= step / len;
    dy *= step / len;
  } else {
    dx = step, dy = 0, dz = 0;
  }
  const int axis = family == 0 ? 1 : 0;
  auto move = [&](VSPlanePath& c, double sign) {
    c.planePoint[0] += sign * dx;
    c.planePoint[1] += sign * dy;
    c.planePoint[2] += sign * dz;
  };
  const double firstC = first.planePoint[axis], lastC = last.planePoint[axis];
  for (int32_t i = 1; i < n - 1 && std::fabs(cuts.passes[i]->planePoint[axis] - firstC) <= 1e-10; ++i)
    move(*cuts.passes[i], 1);
  for (int32_t i = n - 2; i > 0 && std::fabs(cuts.passes[i]->planePoint[axis] - lastC) <= 1e-10; --i)
    move(*cuts.passes[i], -1);
  move(first, 1);
  move(last, -1);
}

void PairSectionPoints(const PassChainList& lists, std::vector<ScanSegment>& segments) {
  for (int32_t l = 0; l < lists.count; ++l) {
    const TaggedPointList& pts = lists[l];
    // An odd last point has no partner: it ends no segment, and nothing past the list is read.
    for (int32_t i = 0; i + 1 < pts.count; i += 2)
      segments.push_back(ScanSegment{TPt3d{pts[i].x, pts[i].y, 0}, TPt3d{pts[i + 1].x, pts[i + 1].y, 0}, pts[i].tag});
  }
}

namespace {

int16_t LevelBatchRegions(VSPathSet& family1, VSPathSet& family2, const ZLevelList& levels, int32_t first,
                          int32_t count, double corner, int32_t type, bool extend, bool reverse,
                          CRgnContainer& regions) {
  const int32_t u = family1.count, v = family2.count;
  if (u < 2 || v < 2) return kWaterlineFewScanLines;
  ScanGrid grid(u, v);
  ValueArray ys, xs;
  for (int32_t i = 0; i < u; ++i) TArrayAppend(ys, 1, &family1.passes[i]->planePoint[1]);
  for (int32_t i = 0; i < v; ++i) TArrayAppend(xs, 1, &family2.passes[i]->planePoint[0]);
  // An index into us or vs is also used as the scan line's number, so family 1 has to come in
  // rising Y and family 2 in falling X.
  grid.us.AssignOrdered(ys, false);
  grid.vs.AssignOrdered(xs, true);
  TArray<LevelCrossings> crossings;
  TArrayResize(crossings, count, true);
  for (int32_t k = 0; k < count; ++k) crossings[k].Init(u, v);
  TaggedPointList profile;
  for (int32_t family = 1; family <= 2; ++family) {
    VSPathSet& set = family == 1 ? family1 : family2;
    for (int32_t i = 0; i < set.count; ++i) {
      const VSPlanePath& cut = *set.passes[i];
      if (const int16_t r = ScanLineProfile(cut, profile, corner, extend, type); r != 0) return r;
      if (const int16_t r = ProfileCrossings(profile, family, i, cut.planePoint[0], cut.planePoint[1],
                                             cut.lineDirection[0], cut.lineDirection[1], levels, first, count,
                                             crossings);
          r != 0)
        return r;
    }
  }
  for (int32_t k = 0; k < count; ++k) {
    const ZLevel& lv = levels[first + k];
    const double z = lv.z + (lv.lifted ? LevelLift() : 0.0);
    CPathRgn region(0, lv.z);
    if (const int16_t r = TraceLevelLoops(z, lv.lifted != 0, grid, crossings[k], region, type, extend && type != 1);
        r != 0)
      return r;
    // A level without loops adds nothing, so the set can hold fewer regions than there are levels;
    // regions are to be matched by Z, not by index.
    if (region.shape_count() == 0) continue;
    region.orient_shapes(1);
    if (reverse) region.reverse(true);
    RgnContainerAdd(&regions, region);
  }
  return 0;
}

}  // namespace

int16_t LevelRegionsFromScans(VSPathSet& family1, VSPathSet& family2, const ZLevelList& levels, double corner,
                              int32_t type, bool extend, bool reverse, CRgnContainer& regions) {
  // Emptied once, before the first batch; a later failure, running out of memory included, leaves
  // the regions of the finished levels in the set.
  RgnContainerClear(&regions);
  try {
    for (int32_t first = 0; first < levels.count; first += kBatchLevels) {
      const int32_t n = std::min(kBatchLevels, levels.count - first);
      if (const int16_t r = LevelBatchRegions(family1, family2, levels, first, n, corner, type, extend, reverse, regions);
          r != 0)
        return r;
    }
  } catch (const std::bad_alloc&) {
    return kWaterlineNoMemory;
  }
  return 0;
}
