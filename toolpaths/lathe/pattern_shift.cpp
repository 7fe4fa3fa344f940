// Pattern shift roughing: the finished profile repeated pass by pass, each copy shifted by a
// fixed step, the last pass on the profile itself. Worked in part coordinates on the cut
// region's first shape.
#include <cmath>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "document/op_info.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/region_booleans.h"
#include "pathdata/store/stored_path.h"
#include "tools/frames/tool_frames.h"
#include "toolpaths/lathe/pattern_shift.h"
#include "toolpaths/lathe/rough_run.h"
#include "toolpaths/lathe/stroke_guard.h"
#include "toolpaths/lathefinish/finish_buffer.h"
#include "toolpaths/lathestock/lathe_stock.h"
#include "toolpaths/lathestock/lathe_regions.h"

namespace {
// Cuts shifted copies of the finished profile, ending on the profile itself, in two ways.
// PatternShiftRough takes the pass count from the record and writes whole profile copies, joined
// through a start point. PatternShiftRoughRemaining derives the count from the remaining stock and
// writes only the profile pieces that lie inside it. Both write to the first output and record
// their cuts in the shared remaining stock, which the second reads back before each pass. The
// stretch helpers treat a shape's elements as a closed ring of indices.
constexpr OpInfoField<double> kShiftY{769};
constexpr OpInfoField<double> kShiftX{777};
constexpr OpInfoField<int16_t> kPasses{809};
constexpr OpInfoField<double> kStartX{793};
constexpr OpInfoField<double> kStartY{801};
constexpr OpInfoField<uint8_t> kStartFixed{768};

// Bits 0 and 3 of the move class both have to be clear, so 0, 2 and 4 are profile while 1, 3 and 8
// are not; an element without the field counts as profile.
bool IsPatternProfile(const CFeature& f) {
  const int n = f.nibble(0);
  return n < 0 || (n & 9) == 0;
}

}  // namespace

bool FindProfileStretch(CPath& path, int32_t from, int32_t to, bool (*isProfile)(const CFeature&),
                        int32_t& first, int32_t& last, TPt3d& start, TPt3d& end) {
  first = last = -1;
  CFeature f;
  int32_t firstStock = -1, lastStock = -1;
  for (int32_t i = from; i <= to; ++i) {
    if (!path.get(i, f)) continue;
    if (isProfile(f)) {
      if (first < 0) {
        first = i;
        start = f.start();
      }
      last = i;
      end = f.end();
    } else {
      if (firstStock < 0) firstStock = i;
      lastStock = i;
    }
  }
  if (first < 0) return false;
  // Profile at both ends of the shape with stock between: the profile runs through the shape's
  // closing point, and taken in index order the stretch would hold the stock edges too.
  if (first == from && last == to && firstStock > from && lastStock < to) {
    // The stretch now wraps, with first above last: in a shape 0 to 5 with stock at 2 and 3, first
    // becomes 4 and last 1. StretchLength and StretchAt are needed to walk it.
    first = lastStock + 1;
    last = firstStock - 1;
    if (path.get(first, f)) start = f.start();
    if (path.get(last, f)) end = f.end();
  }
  return true;
}

int32_t StretchLength(int32_t from, int32_t to, int32_t first, int32_t last) {
  const int32_t count = to - from + 1;
  if (count <= 0 || first < from || last < from) return 0;
  // The remainder of a negative number is negative in C++, hence the added count: for first 4 and
  // last 1 of six elements, -3 becomes 3 and the length is 4.
  return ((last - first) % count + count) % count + 1;
}

int32_t StretchAt(int32_t from, int32_t to, int32_t first, int32_t k) {
  const int32_t count = to - from + 1;
  if (count <= 0) return from;
  return from + ((first - from + k) % count + count) % count;
}

namespace {
// Passes along one axis: the shift reaches from the stock's far side to the profile.
int32_t AxisPasses(double shift, double profileMin, double profileMax, double stockMin,
                   double stockMax, double tol) {
  // An axis without shift never clears the stock, so it answers the largest count and leaves the
  // choice to the other axis.
  if (std::fabs(shift) <= tol) return 32767;
  // With shift -2, profileMin 10 and stockMax 17, d is -7, then 3.5, which rounds up to 4 passes.
  double d = shift > 0 ? profileMax - stockMin : profileMin - stockMax;
  d /= shift;
  if (d < 0) d = 0;
  // The limit is tested before the cast, as a tiny shift can give a quotient that int32_t cannot
  // hold.
  return d >= 32767 ? 32767 : int32_t(std::ceil(d));
}

}  // namespace

void PatternShiftRough(RoughRun& run, CPathRgn& cut) {
  const trOpInfo& info = *run.info;
  const int32_t n = info.get(kPasses);
  if (n < 1 || cut.shape_count() == 0 || run.outs.empty()) return;
  const int32_t connect = RoughRapidJoins(info) ? kFeatRapid : kFeatLine;
  const int32_t mode = RoughDirectionMode(info);
  const bool alternate = mode == 2 || mode == 3;
  run.cur = run.outs.front().get();
  RoughOutput& o = *run.cur;
  o.buffer.keep_leading_rapids = true;
  ReattachRoughBuf(o.buffer);

  CPath& path = *cut.path();
  const CPathShape& shape = cut.shapes()[0];
  int32_t first = -1, last = -1;
  TPt3d a, z;
  if (!FindProfileStretch(path, shape.first, shape.last, IsPatternProfile, first, last, a, z))
    return;
  CFeature f;

  const TPt3d step{info.get(kShiftX), info.get(kShiftY), 0};
  // The first pass lies n - 1 steps back: with 4 passes and an X step of -2 the shifts are 6, 4, 2
  // and 0.
  TPt3d s = step * double(1 - n);
  const TPt3d ov = GetLatheToolOffsetVector(run.tool, 0);
  const bool fixed = info.get(kStartFixed) != 0;
  TPt3d h{info.get(kStartX) - ov.x, info.get(kStartY) - (run.match ? -ov.y : ov.y), -ov.z};
  // Unless it is fixed, the start point travels with the pattern and reaches the recorded
  // position, less the tool offset, on the last pass.
  if (!fixed) h += s;
  a += s;
  z += s;

  auto write = [&](const CFeature& g) {
    o.buffer.add(g);
    o.current = g.end();
  };
  bool reversed = false;
  for (int32_t i = 0; i < n; ++i) {
    if (i > 0) {
      s += step;
      if (!fixed) h += step;
      a += step;
      z += step;
      write(MakeLatheMove(kFeatRapid, o.current, h));
    }
    const CFeature link = MakeLatheMove(connect, h, reversed ? z : a);
    if (connect == kFeatLine) AddControl(o.buffer, StartEntryCT);
    write(link);
    if (connect == kFeatLine) AddControl(o.buffer, EndEntryCT);
    {
      StrokeMarkerGuard stroke(o.buffer);
      BeginStockCut();
      const int32_t length = StretchLength(shape.first, shape.last, first, last);
      for (int32_t k = 0; k < length; ++k) {
        // A reversed pass needs both the index order and each element turned round, or the
        // elements would not join end to start.
        if (!path.get(StretchAt(shape.first, shape.last, first, reversed ? length - 1 - k : k), f)) continue;
        if (reversed) f.reverse();
        // The last pass skips the shift, so the profile keeps its exact coordinates whatever
        // rounding s has gathered.
        if (i < n - 1) f.translate(s);
        AddStockCutFeature(f);
        write(f);
      }
      EndStockCut(false, false);
      stroke.end();
    }
    if (alternate) reversed = !reversed;
  }
  write(MakeLatheMove(kFeatRapid, o.current, h));
  FlushRoughOutputs(run, false, nullptr);
}

int32_t StockPatternPassCount(const CBox3d& profile, const CBox3d& stock, double sx, double sy,
                              double tol) {
  // The smaller count is enough, because the boxes are apart once they are apart on one axis.
  return std::min(AxisPasses(sx, profile.min.x, profile.max.x, stock.min.x, stock.max.x, tol),
                  AxisPasses(sy, profile.min.y, profile.max.y, stock.min.y, stock.max.y, tol));
}

void PatternShiftRoughRemaining(RoughRun& run, CPathRgn& cut) {
  const trOpInfo& info = *run.info;
  const double tol = RoughTol();
  const double sx = info.get(kShiftX), sy = info.get(kShiftY);
  // With no shift on either axis both counts would be 32767 and the pattern would never move.
  if ((std::fabs(sx) <= tol && std::fabs(sy) <= tol) || cut.shape_count() == 0 || run.outs.empty())
    return;
  const int32_t mode = RoughDirectionMode(info);
  const bool alternate = mode == 2 || mode == 3;
  run.cur = run.outs.front().get();
  RoughOutput& o = *run.cur;

  CPath& path = *cut.path();
  bool anyProfile = false;
  CFeature f;
  for (int32_t i = cut.shapes()[0].first; i <= cut.shapes()[0].last && !anyProfile; ++i)
    anyProfile = path.get(i, f) && IsPatternProfile(f);
  if (!anyProfile) return;

  CBox3d b = cut.bbox();
  b.min.x -= tol;
  b.min.y -= tol;
  b.max.x += tol;
  b.max.y += tol;
  const double clearance = RoughStockClearance(info);
  CPathRgn* stock = &GetRemainingStock(run.tool, run.match, clearance);
  if (stock->shape_count() == 0) return;
  const int32_t n = StockPatternPassCount(b, stock->bbox(), sx, sy, tol);

  CPathRgn pattern = cut;
  trMatrix move;
  // Places the pattern at its first pass; the matrix is then refilled with a single step for the
  // loop.
  pattern.transform(TranslationMatrix(move, TPt3d{(1 - n) * sx, (1 - n) * sy, 0}));
  TranslationMatrix(move, TPt3d{sx, sy, 0});
  RgnBoolOptions options;
  options.tolerance = tol;
  bool reversed = false;
  for (int32_t i = 0; i < n; ++i) {
    if (i > 0) {
      pattern.transform(move);
      // Fetched again because the previous pass has recorded its cuts, so this one meets only what
      // is left.
      stock = &GetRemainingStock(run.tool, run.match, clearance);
    }
    CPathRgn d;
    RgnBoolStatus status;
    RgnIntersect(status, pattern, *stock, d, options);
    for (int32_t k = 0; k < d.shape_count(); ++k) {
      const CPathShape& shape = d.shapes()[size_t(k)];
      if (!shape.outer) continue;
      CPath& dp = *d.path();
      const int32_t count = shape.last - shape.first + 1;
      // The stretch: the first run of profile elements after the first stock-side element.
      int32_t from = 0;
      // Starting behind a stock-side element keeps a run that crosses the closing point whole:
      // with profile at 0 and 5 of six elements, from is 2 and the walk collects 5, then 0.
      // Without any stock-side element, from stays 0 and the whole loop is taken.
      for (int32_t j = 0; j < count; ++j) {
        if (dp.get(shape.first + j, f) && !IsPatternProfile(f)) {
          from = j + 1;
          break;
        }
      }
      std::vector<CFeature> stretch;
      for (int32_t j = 0; j < count; ++j) {
        if (!dp.get(shape.first + (from + j) % count, f)) continue;
        if (!IsPatternProfile(f)) {
          if (stretch.empty()) continue;
          break;
        }
        stretch.push_back(f);
      }
      if (stretch.empty()) continue;
      if (reversed) {
        std::reverse(stretch.begin(), stretch.end());
        for (CFeature& g : stretch) g.reverse();
      }
      {
        StrokeMarkerGuard guard(o.buffer);
        for (const CFeature& g : stretch) {
          o.buffer.add(g);
          o.current = g.end();
        }
        guard.end();
      }
      FlushRoughOutputs(run, false, nullptr);
      BeginStockCut();
      for (const CFeature& g : stretch) AddStockCutFeature(g);
      EndStockCut(false, false);
      // Turns after each stretch that is cut, not after each pass, so two pieces in one pass run
      // in opposite directions.
      if (alternate) reversed = !reversed;
    }
  }
}
