#include "toolpaths/surfacepasses/engine/drop_cuts.h"

#include <algorithm>
#include <cmath>

namespace SurfEngine {

namespace {

class LineSampler {
 public:
  LineSampler(const DropIndex& index, const DropTool& tool, const CutLine& line, double dx,
              double dy, std::vector<CutChord>& chords)
      : index_(index), tool_(tool), line_(line), dx_(dx), dy_(dy), minLen_(line.chordTol / 100),
        chords_(chords) {}

  bool At(double u, CutPoint& p) const {
    const DropContact c = index_.Drop(tool_, line_.point.x + u * dx_, line_.point.y + u * dy_);
    if (!c.HasContact()) return false;
    p = {u, c.height, c.point, c.normal, c.triangle};
    return true;
  }

  // The contact point nearest the place between a (in contact) and uOff (not) where contact
  // ends, to within the shortest interval.
  CutPoint Boundary(CutPoint a, double uOff) const {
    while (std::abs(uOff - a.u) > minLen_) {
      const double um = 0.5 * (a.u + uOff);
      if (um == a.u || um == uOff) break;
      CutPoint m;
      if (At(um, m)) a = m; else uOff = um;
    }
    return a;
  }

  void Start(const CutPoint& p) {
    last_ = p;
    open_ = true;
  }
  void Append(const CutPoint& p) {
    if (open_ && p.u != last_.u) chords_.push_back({last_, p});
    last_ = p;
    open_ = true;
  }
  void End() { open_ = false; }
  bool Open() const { return open_; }

  // a is the run's last point; appends the points up to and including b, both in contact.
  void Refine(const CutPoint& a, const CutPoint& b) {
    const double um = 0.5 * (a.u + b.u);
    CutPoint m;
    if (um == a.u || um == b.u) {
      Append(b);
      return;
    }
    if (!At(um, m)) {
      // A gap inside the interval: end the run at its start and begin again after it.
      const CutPoint e = Boundary(a, um);
      if (e.u != a.u) Refine(a, e);
      End();
      const CutPoint s = Boundary(b, um);
      Start(s);
      if (s.u != b.u) Refine(s, b);
      return;
    }
    const double off = m.height - 0.5 * (a.height + b.height);
    if (b.u - a.u > minLen_ && std::abs(off) > line_.chordTol) {
      Refine(a, m);
      Refine(m, b);
    } else {
      Append(b);
    }
  }

 private:
  const DropIndex& index_;
  const DropTool& tool_;
  const CutLine& line_;
  double dx_, dy_, minLen_;
  std::vector<CutChord>& chords_;
  CutPoint last_;
  bool open_ = false;
};

}  // namespace

bool CutsAlongLine(const DropIndex& index, const DropTool& tool, const CutLine& line,
                   const CBox3d& faceBox, std::vector<CutChord>& chords) {
  chords.clear();
  const double nl = std::hypot(line.normal.x, line.normal.y);
  if (!(nl > 0) || !index.IsValid() || !tool.IsValid() || !(line.chordTol > 0) || !(line.step >= 0) ||
      !std::isfinite(line.point.x) || !std::isfinite(line.point.y))
    return false;
  const double dx = -line.normal.y / nl, dy = line.normal.x / nl;
  if (faceBox.IsEmpty()) return true;
  // The stretch of the line inside the box grown by R, by slabs.
  const double R = tool.radius;
  double u0 = -INFINITY, u1 = INFINITY;
  auto slab = [&](double p, double d, double lo, double hi) {
    if (d == 0) {
      if (p < lo || p > hi) u0 = INFINITY;
      return;
    }
    double a = (lo - p) / d, b = (hi - p) / d;
    if (a > b) std::swap(a, b);
    u0 = std::max(u0, a);
    u1 = std::min(u1, b);
  };
  slab(line.point.x, dx, faceBox.min.x - R, faceBox.max.x + R);
  slab(line.point.y, dy, faceBox.min.y - R, faceBox.max.y + R);
  if (!(u0 <= u1)) return true;

  LineSampler s(index, tool, line, dx, dy, chords);
  const double step = line.step > 0 ? line.step : R > 0 ? R / 4 : index.CellSize() / 2;
  const int n = std::max(1, int(std::ceil((u1 - u0) / step)));
  auto grid = [&](int i) { return i == 0 ? u0 : i == n ? u1 : u0 + (u1 - u0) * i / n; };
  // Interval i runs from grid(i - 1) to grid(i) and its chords stay inside it; the state the
  // walk carries into an interval is the drop at its start alone. So a range is worked from the
  // interval before the first that meets it to the one after the last, the same as whole.
  int first = 1, last = n;
  if (!std::isnan(line.lo) && !std::isnan(line.hi) && (line.lo > -INFINITY || line.hi < INFINITY)) {
    while (first <= n && !(grid(first) > line.lo)) ++first;
    while (last >= first && !(grid(last - 1) < line.hi)) --last;
    if (first > last) return true;
    first = std::max(1, first - 1);
    last = std::min(n, last + 1);
  }
  CutPoint prev;
  prev.u = grid(first - 1);  // kept where there is no contact: the next bisection starts from it
  bool prevOn = s.At(prev.u, prev);
  if (prevOn) s.Start(prev);
  for (int i = first; i <= last; ++i) {
    const double u = grid(i);
    CutPoint cur;
    const bool on = s.At(u, cur);
    if (prevOn && on) {
      s.Refine(prev, cur);
    } else if (prevOn) {
      const CutPoint e = s.Boundary(prev, u);
      if (e.u != prev.u) s.Refine(prev, e);
      s.End();
    } else if (on) {
      const CutPoint b = s.Boundary(cur, prev.u);
      s.Start(b);
      if (b.u != cur.u) s.Refine(b, cur);
    }
    prev = cur;
    if (!on) prev.u = u;
    prevOn = on;
  }
  return true;
}

}  // namespace SurfEngine
