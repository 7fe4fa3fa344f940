// The sweep of a lathe tool's outline along a path: the tool is cut into convex pieces, each
// piece's envelope along the closed path is traced segment by segment (the piece's farthest point
// on the tool side runs parallel to each segment, and the piece's own outline rounds the corners
// between), untangled, and the pieces' outlines are united.
#include "toolpaths/formtool/form_tool_sweep.h"

#include <algorithm>
#include <cmath>

#include "geometry/plane_geom.h"
#include "machine/def/mach_queries.h"
#include "pathdata/convex/convex_pieces.h"
#include "pathdata/loops/loop_intersect.h"
#include "pathdata/loops/loop_interrupt.h"
#include "pathdata/loops/loop_removal.h"
#include "pathdata/offsets/offset_calls.h"
#include "pathdata/offsets/path_offset.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/region_booleans.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/scratch_path.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/formtool/form_tool_segments.h"

using namespace formtool;

namespace {

constexpr double kMeet = 1e-7;
constexpr double kBufferTol = 5e-5;

bool Near(const TPt3d& a, const TPt3d& b, double tol) {
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

// Twice the signed plan area of a closed run of segments: positive counter-clockwise.
double Area2(const Segs& s) {
  double a = 0;
  // The positions' cross products add up to an area only when the run closes on itself. The unit
  // square (0,0), (1,0), (1,1), (0,1) gives 0 + 1 + 1 + 0 = 2; run backwards it gives -2.
  for (const CFeature& f : s) a += TurnCross(f.start(), f.end());
  return a;
}

// Reverses the order as well as each segment, so that every end still meets the next start.
void ReverseSegs(Segs& s) {
  std::reverse(s.begin(), s.end());
  for (CFeature& f : s) f.reverse();
}

// The buffer merges only segments of equal attributes and reference, so path can end up with fewer
// elements than segs. Code that reads the path back must not rely on the old indices.
void WriteSegs(const Segs& segs, CPath& path, double tol) {
  path.clear();
  CFormToolPathBuffer buffer(&path, tol);
  for (const CFeature& f : segs) buffer.add(f);
}

// Starts a fresh attribute word, so whatever other fields the segment carried are lost. MarkClass1
// below instead keeps a usable word and changes only field 0.
void SetClass(CFeature& f, int cls) {
  int32_t word = 0, kind = 11;
  SetNibbleInPair(word, kind, 0, cls, false);
  f.u.std_feat.attr = word;
  f.u.std_feat.attr_kind = kind;
}

void MarkClass1(CFeature& f) {
  int32_t word = f.u.std_feat.attr, kind = f.u.std_feat.attr_kind;
  if (kind != 11 || word < 0) {
    word = 0;
    kind = 11;
  }
  SetNibbleInPair(word, kind, 0, 1, true);
  f.u.std_feat.attr = word;
  f.u.std_feat.attr_kind = kind;
}

bool IsPathArcRef(const GeoRef& r) { return r.type == kChordRef && r.slot >= 5000 && r.slot < kFirstToolArc; }
bool IsToolArcRef(const GeoRef& r) { return r.type == kChordRef && r.slot >= kFirstToolArc; }

// x, then y, each tie below 1e-10.
bool ComparePointsXY(const TPt3d& a, const TPt3d& b) {
  if (std::fabs(a.x - b.x) >= 1e-10) return a.x < b.x;
  if (std::fabs(a.y - b.y) >= 1e-10) return a.y < b.y;
  return false;
}

// Andrew's monotone chain over sorted points, counter-clockwise; collinear points drop out.
std::vector<TPt3d> ConvexHull(std::vector<TPt3d> pts) {
  // The chain runs left to right for the lower half and back for the upper one, so it depends on
  // this order. Fewer than three points come back as they are, and the caller has to test for
  // that.
  std::sort(pts.begin(), pts.end(), ComparePointsXY);
  if (pts.size() < 3) return pts;
  std::vector<TPt3d> h(2 * pts.size());
  size_t k = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    while (k >= 2 && !IsLeft(h[k - 2], h[k - 1], pts[i])) --k;
    h[k++] = pts[i];
  }
  // The last point is already on the chain, so the way back starts at the one before it. The bound
  // t keeps the upper half from popping points of the finished lower half.
  for (size_t i = pts.size() - 1, t = k + 1; i-- > 0;) {
    while (k >= t && !IsLeft(h[k - 2], h[k - 1], pts[i])) --k;
    h[k++] = pts[i];
  }
  // The way back ends by adding the first point again, and that repeat is dropped here. The
  // corners of a unit square leave k at 5 and a hull of 4 points.
  h.resize(k - 1);
  return h;
}

// The point of segment f nearest p, with its parameter.
TPt3d ClosestPointOnSegment(const CFeature& f, const TPt3d& p, double& t) {
  const TPt3d a = f.start(), d = f.end() - a;
  const double dd = d.x * d.x + d.y * d.y;
  // The clamp holds the foot of the perpendicular within the segment. A segment without plan
  // length gives t = 0, its start, instead of a division by zero.
  t = dd > 0 ? std::clamp(((p.x - a.x) * d.x + (p.y - a.y) * d.y) / dd, 0.0, 1.0) : 0.0;
  return a + t * d;
}

// The segment and parameter of the point of the run nearest p.
size_t NearestPathPoint(const Segs& s, const TPt3d& p, double& t) {
  // On equal distances the earliest segment wins. An empty run returns 0 and leaves t unset, so
  // callers check for an empty run first.
  size_t best = 0;
  double bestD = -1;
  for (size_t i = 0; i < s.size(); ++i) {
    double u;
    const TPt3d q = ClosestPointOnSegment(s[i], p, u);
    const double d = PlanLength(q - p);
    if (bestD < 0 || d < bestD) {
      bestD = d;
      best = i;
      t = u;
    }
  }
  return best;
}

// Puts the polling switch and the loop cutter's source checks back on every way out.
struct SweepStateGuard {
  // Both members take the current values before the constructor's body changes the switch; the
  // destructor therefore puts back what the caller had.
  int poll = gPollAbort;
  LoopSourceHooks hooks = GetLoopSourceHooks();
  SweepStateGuard() { gPollAbort = 1; }
  ~SweepStateGuard() {
    gPollAbort = poll;
    SetLoopSourceHooks(hooks);
  }
};

}  // namespace

FormToolSweep::FormToolSweep(CPath& shape, CPath& tool, bool profile, uint32_t side, int32_t startMode,
                             double tolerance, bool convex)
    : shape_(shape), tool_(tool), side_(side), start_mode_(startMode), angle_tol_(3.14159265358979323846 / 180),
      profile_(profile), convex_(convex) {
  // Works with half the given tolerance, but not below a floor that depends on the units. In a
  // metric part 0.01 becomes 0.005, while 0.001 would become 0.0005 and is raised to 0.001.
  tolerance_ = std::max(tolerance / 2, PartUnitsInches() ? 0.0005 : 0.001);
}

bool FormToolSweep::Build(CPathRgn& out) {
  SweepStateGuard guard;
  out.reset(out.direction(), out.z());
  const bool ok = Run(out);
  if (!ok) out.reset(out.direction(), out.z());
  return ok;
}

// Negating both X and Y is a half turn about the reference point, so the outline keeps its winding
// in the plane.
void FormToolSweep::MirrorTool() {
  trMatrix m;
  m.m[0][0] = -1;
  m.m[1][1] = -1;
  m.m[2][2] = IsPlainLathe() ? 1 : -1;
  ClassifyMatrix(m);
  tool_.transform(m);
}

// Makes a closed loop of an open path: the path forwards, a joint to a copy offset by a hair, that
// copy backwards, and a joint to the start. Everything except the path itself is marked class 1,
// which is how OpenResult later tells the closing edges from the profile. If the offset comes out
// empty, the loop stays the bare path.
void FormToolSweep::CloseOpenPath(Segs& loop) {
  Segs path;
  ReadMoves(shape_, path);
  loop = path;
  const double d = PartUnitsInches() ? 0.001 : 0.0254;
  ScratchPath off;
  CPathReader reader(&shape_);
  reader.reset();
  // The strip lies on the side away from the tool.
  StampPathCopy(reader, off.p, MakeOffsetSettings(d, side_ == 1 ? 0 : 1, 0, 0, 1, 0, 0), false);
  Segs back;
  ReadMoves(off.p, back);
  if (back.empty()) return;
  for (CFeature& f : back) MarkClass1(f);
  // Must be built before the copy is reversed: here back.back().end() is still the copy's far end,
  // next to the path's end. After the reversal the same expression gives the copy's end beside the
  // path's start, which the second joint needs.
  CFeature a = SegmentLike(path.back(), path.back().end(), back.back().end());
  MarkClass1(a);
  loop.push_back(a);
  ReverseSegs(back);
  loop.insert(loop.end(), back.begin(), back.end());
  CFeature b = SegmentLike(path.front(), back.back().end(), path.front().start());
  MarkClass1(b);
  loop.push_back(b);
}

// Replaces the outline by its convex hull when a corner turns right. The test holds only for a
// counter-clockwise run, which Run sets up beforehand. The hull's edges take the first segment's
// attributes and the straight reference, so they no longer belong to any tool arc.
void FormToolSweep::MakeToolConvex(Segs& tool) {
  if (tool.size() < 2) return;
  bool concave = false;
  for (size_t k = 1; k < tool.size() && !concave; ++k)
    concave = IsLeft(tool[k].end(), tool[k - 1].end(), tool[k - 1].start());
  if (!concave) return;
  std::vector<TPt3d> pts;
  for (const CFeature& f : tool) pts.push_back(f.start());
  const std::vector<TPt3d> hull = ConvexHull(pts);
  if (hull.size() < 3) return;
  CFeature like = tool.front();
  like.u.std_feat.ref = GeoRef{0, kStraightRef};
  Segs out;
  for (size_t i = 0; i < hull.size(); ++i) out.push_back(SegmentLike(like, hull[i], hull[(i + 1) % hull.size()]));
  tool = out;
}

// Side 1 needs the piece counter-clockwise, the other side clockwise. Then the contact vertex
// moves forwards through the piece at an outer corner, which is what JoinCorner's walk along the
// edges counts on.
void FormToolSweep::OrientPiece(Segs& piece) const {
  const bool ccw = Area2(piece) > 0;
  if (ccw != (side_ == 1)) ReverseSegs(piece);
}

// Polygons carry no references, so an edge gets its origin back by matching end points with the
// tool's segments, in either direction. Edges made by the split match nothing and stay straight.
void FormToolSweep::RestoreToolRefs(Segs& piece, const Segs& tool) const {
  for (CFeature& e : piece) {
    for (const CFeature& t : tool) {
      const bool same = (Near(e.start(), t.start(), xAccuracy) && Near(e.end(), t.end(), xAccuracy)) ||
                        (Near(e.start(), t.end(), xAccuracy) && Near(e.end(), t.start(), xAccuracy));
      if (same) {
        e.u.std_feat.ref = t.u.std_feat.ref;
        break;
      }
    }
  }
}

// Finds the vertex farthest out along the normal on the tool side; its track bounds what the piece
// covers beside this segment. For side 1 and direction (0,2) the normal is (1,0), and the unit
// square starting at (0,0) gives heights 0, 1, 1, 0. Vertex 1 is chosen, since a tie keeps the
// earlier one.
FormToolSweep::Contact FormToolSweep::SupportPoint(const Segs& piece, const TPt3d& offset, TPt3d g) const {
  g.z = 0;
  TPt3d n{1, 0, 0};
  if (g.normalize(1.0, 1e-15)) n = side_ == 1 ? TPt3d{g.y, -g.x, 0} : TPt3d{-g.y, g.x, 0};
  Contact c;
  double best = 0;
  for (size_t k = 0; k < piece.size(); ++k) {
    const TPt3d v = piece[k].start();
    const double h = v.x * n.x + v.y * n.y;
    if (k == 0 || h > best) {
      best = h;
      c.index = int32_t(k);
      c.point = v;
    }
  }
  c.point = c.point + offset;
  return c;
}

// Finishes prev and appends it, followed by whatever closes the corner to cur. Because prev may
// still lose its end and cur its start, a segment goes into out only once the corner after it is
// settled. The offset is the reference point's position at the corner.
void FormToolSweep::JoinCorner(const Segs& piece, const TPt3d& offset, CFeature& prev, const Contact& prevAt,
                               const TPt3d& prevDir, CFeature& cur, const Contact& curAt, const TPt3d& dir,
                               Segs& out) const {
  const bool meet = Near(prev.end(), cur.start(), kMeet);
  const double turn = TurnCross(prevDir, dir);
  const bool inner = !meet && (side_ == 1 ? turn < 0 : turn > 0);
  // The piece's outline between the two contacts: forwards round an outer corner, backwards
  // round an inner one.
  Segs part;
  if (prevAt.index != curAt.index) {
    const size_t n = piece.size();
    const size_t from = size_t(inner ? curAt.index : prevAt.index);
    const size_t to = size_t(inner ? prevAt.index : curAt.index);
    // Edge k starts at vertex k, and the index wraps at the end. With 4 vertices and contacts 3
    // then 1, an outer corner takes edges 3 and 0. An inner one takes 1 and 2, reversed afterwards
    // so that they lead from vertex 3 to vertex 1.
    for (size_t k = from; k != to; k = (k + 1) % n) {
      CFeature e = piece[k];
      e.translate(offset);
      part.push_back(e);
    }
    if (inner) ReverseSegs(part);
  }
  if (part.empty()) {
    out.push_back(prev);
    return;
  }
  // At an inner corner the two tracks usually cross; both are cut at the crossing and no outline
  // is needed. If they do not cross inside both segments, the reversed outline keeps the run
  // connected and leaves the crossings to Untangle.
  if (inner) {
    TPt3d x;
    const trLineGeo a{prev.start(), prev.end()}, b{cur.start(), cur.end()};
    if (LineLineIntersectPt(a, b, 1e-12, x) && LocateOnSegment(a, x) == kLocInside &&
        LocateOnSegment(b, x) == kLocInside) {
      x.z = prev.end().z;
      prev.trFeature::set_end(x);
      cur.set_start(x);
      out.push_back(prev);
      return;
    }
  }
  out.push_back(prev);
  // A corner beside a closing edge counts as closing too, so that OpenResult does not take it for
  // part of the profile.
  const bool class1 = MoveClass(prev) == 1 || MoveClass(cur) == 1;
  const bool sameArc = IsPathArcRef(prev.u.std_feat.ref) && prev.u.std_feat.ref == cur.u.std_feat.ref;
  for (CFeature e : part) {
    // A corner the tool rounds on an arc of the path refits into that arc.
    if (sameArc && IsToolArcRef(e.u.std_feat.ref)) e.u.std_feat.ref = prev.u.std_feat.ref;
    if (class1) {
      SetClass(e, 1);
    } else {
      int32_t word = 0, kind = 11;
      SetNibbleInPair(word, kind, 5, 3, false);
      e.u.std_feat.attr = word;
      e.u.std_feat.attr_kind = kind;
    }
    out.push_back(e);
  }
}

// Traces one piece round the closed loop. The envelope segment of step i - 1 is held back until
// step i has joined its corner, and the last corner joins back to the first segment.
bool FormToolSweep::SweepPiece(const Segs& loop, const Segs& piece, CPath& outline) {
  outline.clear();
  if (loop.empty() || piece.empty()) return false;
  CProcInterrupter stop;
  TPt3d offset = loop.front().start();
  Segs out;
  CFeature prevEnv, firstEnv;
  Contact prevAt, firstAt;
  TPt3d prevDir, firstDir;
  for (size_t i = 0; i < loop.size(); ++i) {
    if (stop.IsInterrupted()) return false;
    // Measured from the running position, not from the segment's own start. Gaps left by the tiny
    // segments that Run removed are absorbed here, and offset ends each step exactly on the
    // segment's end.
    const TPt3d g = loop[i].end() - offset;
    const Contact at = SupportPoint(piece, offset, g);
    CFeature env = loop[i];
    env.set_start(at.point);
    env.trFeature::set_end(at.point + g);
    if (i == 0) {
      firstAt = at;
      firstDir = g;
    } else {
      JoinCorner(piece, offset, prevEnv, prevAt, prevDir, env, at, g, out);
    }
    offset = offset + g;
    prevEnv = env;
    prevAt = at;
    prevDir = g;
  }
  if (loop.size() == 1) {
    out.push_back(prevEnv);
  } else {
    // The first segment is already in out, perhaps with its end cut back. It is copied, joined as
    // the closing corner's cur and written back, so that a cut at its start is not lost.
    firstEnv = out.front();
    JoinCorner(piece, offset, prevEnv, prevAt, prevDir, firstEnv, firstAt, firstDir, out);
    out.front() = firstEnv;
  }
  WriteSegs(out, outline, kBufferTol);
  return !outline.has_no_moves(false);
}

bool FormToolSweep::Untangle(CPath& outline) {
  // The outline's references name chords, not geometry: the cutter takes every crossing.
  SetLoopSourceHooks(LoopSourceHooks{});
  XAccuracyScope exact(1e-10);
  ScratchPath second;
  RemovePathLoops(outline, second.p, false, true, false);
  if (second.p.has_no_moves(false)) return false;
  // The second pass reads the first one's result and writes into outline, which has to be emptied
  // first.
  outline.clear();
  RemovePathLoops(second.p, outline, false, true, false);
  return !outline.has_no_moves(false);
}

// Gets the open profile out of the swept region in three cuts: rotate the first shape to start
// beside the path's start, drop what follows the point nearest the path's end, and strip the
// closing edges.
bool FormToolSweep::OpenResult(CPathRgn& region, CPath& out) {
  out.clear();
  if (region.shape_count() == 0) return false;
  Segs loop;
  {
    const CPathShape& s = region.shapes()[0];
    CFeature f;
    for (int32_t i = s.first; i <= s.last; ++i)
      if (region.path()->get(i, f) && IsPathMotionType(f.type)) loop.push_back(f);
  }
  if (loop.empty()) return false;
  // Start at the point nearest the path's start, going round once.
  double t = 0;
  size_t i = NearestPathPoint(loop, path_first_, t);
  Segs run;
  {
    const CFeature& f = loop[i];
    const TPt3d p = f.point_at(t);
    // The starting segment is split at t: with t = 0.25 the run begins with its last three
    // quarters and ends with its first quarter. At t = 0 or 1 the segment stays whole and no empty
    // piece is added.
    if (t < 1) run.push_back(SegmentLike(f, p, f.end()));
    for (size_t k = 1; k < loop.size(); ++k) run.push_back(loop[(i + k) % loop.size()]);
    if (t > 0) run.push_back(SegmentLike(f, f.start(), p));
  }
  ScratchPath tmp;
  WriteSegs(run, tmp.p, tolerance_);
  ReadMoves(tmp.p, run);
  if (run.empty()) return false;
  // Cut at the point nearest the path's end.
  const size_t j = NearestPathPoint(run, path_last_, t);
  Segs cut(run.begin(), run.begin() + long(j));
  if (t > 1e-7) cut.push_back(SegmentLike(run[j], run[j].start(), run[j].point_at(t)));
  // The profile: past the closing edges at its start, up to the next closing edge.
  Segs prof;
  size_t k = 0;
  while (k < cut.size() && MoveClass(cut[k]) == 1) ++k;
  for (; k < cut.size(); ++k) {
    const int c = MoveClass(cut[k]);
    // Ends the profile at a class that is odd or has the 8 bit set; 2, 4 and 6 go through.
    if ((c & 1) || (c & 8)) break;
    prof.push_back(cut[k]);
  }
  if (prof.empty()) return false;
  for (const CFeature& f : prof) out.append(f);
  RefitArcs(out);
  return !out.has_no_moves(false);
}

bool FormToolSweep::Run(CPathRgn& out) {
  CProcInterrupter stop;
  if (stop.IsInterrupted()) return false;
  // Has to come first, because every later step treats the elements as straight segments with an
  // origin reference.
  TagAndFlatten(shape_, 0);
  TagAndFlatten(tool_, 1);
  if (shape_.has_no_moves(false) || tool_.has_no_moves(false)) return false;

  Segs path;
  ReadMoves(shape_, path);
  path_first_ = path.front().start();
  path_last_ = path.back().end();
  closed_ = Near(path_first_, path_last_, xAccuracy);
  if (profile_) MirrorTool();

  Segs loop;
  if (closed_)
    loop = path;
  else
    CloseOpenPath(loop);
  loop.erase(std::remove_if(loop.begin(), loop.end(),
                            [](const CFeature& f) { return PlanLength(f.end() - f.start()) <= kMeet; }),
             loop.end());
  if (loop.empty()) return false;

  Segs tool;
  ReadMoves(tool_, tool);
  // MakeToolConvex tests for right turns, so the tool must run counter-clockwise. The stored tool
  // path is rewritten as well, since the polygon below is read from it.
  if (Area2(tool) < 0) ReverseSegs(tool);
  tool_.clear();
  for (const CFeature& f : tool) tool_.append(f);

  std::vector<Segs> pieces;
  if (convex_) {
    MakeToolConvex(tool);
    pieces.push_back(tool);
  } else {
    Polygon poly;
    CPathReader reader(&tool_);
    PathToPolygon(reader, 1, xAccuracy, poly);
    std::vector<Polygon> polys;
    const int32_t split = SplitConvex(poly, polys);
    if (split == 0 || polys.size() <= 1) {
      pieces.push_back(tool);
      // A split that reports success but delivers no polygon falls back to the convex hull. A
      // failed split or a single polygon sweeps the outline as it is.
      if (split != 0 && polys.empty()) MakeToolConvex(pieces.back());
    } else {
      for (const Polygon& pg : polys) {
        ScratchPath raw, merged;
        PolygonToPath(pg, raw.p);
        Segs edges;
        ReadMoves(raw.p, edges);
        // All edges get one reference so that the buffer can merge collinear neighbours; the
        // tool's own references are restored after the merge.
        for (CFeature& e : edges) e.u.std_feat.ref = GeoRef{0, kStraightRef};
        WriteSegs(edges, merged.p, kBufferTol);
        Segs piece;
        ReadMoves(merged.p, piece);
        RestoreToolRefs(piece, tool);
        pieces.push_back(piece);
      }
    }
  }

  // Translates the start mode into RotateToExtreme's kinds: 0 to 2 (highest Y), 1 to 3 (lowest Y),
  // 2 to 1 (lowest X) and 3 to 0 (highest X).
  const int kind = start_mode_ == 1 ? 3 : start_mode_ == 2 ? 1 : start_mode_ == 3 ? 0 : 2;
  const double grow = PartUnitsInches() ? 1e-5 : 2.54e-4;
  ScratchPath result;
  CPathRgn united(1, out.z());
  int natural = 1;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (stop.IsInterrupted()) return false;
    Segs& piece = pieces[i];
    OrientPiece(piece);
    ScratchPath outline;
    if (!SweepPiece(loop, piece, outline.p)) return false;
    CleanOutline(outline.p);
    RotateToExtreme(outline.p, kind);
    if (!Untangle(outline.p)) return false;
    CleanOutline(outline.p);
    if (pieces.size() == 1) {
      outline.p.copy_to(result.p);
      break;
    }
    // Several pieces: each outline grown a hair outwards so that touching pieces overlap.
    Segs o;
    ReadMoves(outline.p, o);
    // The first piece's winding is noted before the outlines are turned counter-clockwise for the
    // union, and the finished result is given it back.
    if (i == 0) natural = Area2(o) > 0 ? 1 : 0;
    if (Area2(o) < 0) ReverseSegs(o);
    WriteSegs(o, outline.p, kBufferTol);
    ScratchPath grown;
    CPathReader r(&outline.p);
    r.reset();
    StampPathCopy(r, grown.p, MakeOffsetSettings(grow, 1, 0, 1, 1, 0, 0), false);
    if (grown.p.has_no_moves(false)) return false;
    CPathRgn one(1, out.z());
    CPathReader g(&grown.p);
    one.add_shape(g, true, true);
    if (united.shape_count() == 0) {
      united.swap(one);
    } else {
      RgnBoolStatus status;
      RgnBoolOptions options;
      options.filter = UnionHitFilter;
      options.tolerance = xAccuracy;
      united.unite_with(status, one, options);
    }
  }
  if (pieces.size() > 1) {
    if (united.shape_count() == 0) return false;
    // The outer shape (the first after orientation), cleaned and shrunk back.
    united.orient_shapes(0);
    int32_t first = -1;
    for (int32_t s = 0; s < united.shape_count() && first < 0; ++s)
      if (united.shapes()[size_t(s)].outer) first = s;
    if (first < 0) return false;
    ScratchPath shape;
    const CPathShape& sh = united.shapes()[size_t(first)];
    united.path()->copy_to(shape.p, sh.first, sh.last);
    CleanOutline(shape.p);
    Segs o;
    ReadMoves(shape.p, o);
    // Counter-clockwise again, as for the growing, so that the opposite offset side takes off the
    // same hair that was added.
    if (Area2(o) < 0) ReverseSegs(o);
    WriteSegs(o, shape.p, kBufferTol);
    CPathReader r(&shape.p);
    r.reset();
    StampPathCopy(r, result.p, MakeOffsetSettings(grow, 0, 0, 1, 1, 0, 0), false);
    if (result.p.has_no_moves(false)) return false;
    if (natural == 0) result.p.reverse();
  }

  CPathRgn whole(out.direction(), out.z());
  {
    CPathReader r(&result.p);
    whole.add_shape(r, true, true);
  }
  if (closed_ || !profile_) {
    // The region's outline runs in the region's direction.
    Segs o;
    ReadMoves(result.p, o);
    // Positive area stands for direction 1; an outline that runs the other way is reversed before
    // it goes into the region.
    if ((Area2(o) > 0 ? 1 : 0) != out.direction()) result.p.reverse();
    CPathReader r(&result.p);
    out.add_shape(r, true, true);
    return out.shape_count() > 0;
  }
  ScratchPath profile;
  if (!OpenResult(whole, profile.p)) return false;
  CPathReader r(&profile.p);
  out.add_shape(r, false, true);
  return out.shape_count() > 0;
}
