/*
 * Turns a groove finish pass into output moves. WriteGrooveFinishStrokes optionally rebuilds the
 * pass with leads, collects the plunge corners and writes the plunges, then replaces the floors in
 * a copy of the pass and writes that copy stroke by stroke. The offset markers and cut delimiters
 * put into the copy are read back by the writing loop, where a delimiter only splits the stock
 * record and is not output. The ID/OD code and the plunge list live in the shared LatheFinish()
 * state, so the code must be set before the axis helpers and floor tests run.
 */
#include "toolpaths/lathefinish/groove_finish.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "document/op_info.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "tools/keys/tool_info.h"
#include "document/op_queries.h"
#include "pathdata/regions/path_region.h"
#include "toolpaths/lathefinish/finish_buffer.h"
#include "toolpaths/lathefinish/finish_joins.h"
#include "toolpaths/lathefinish/finish_links.h"
#include "toolpaths/lathestock/lathe_stock.h"
#include "toolpaths/lathefinish/one_way_strokes.h"
#include "pathdata/store/path_writer.h"
#include <algorithm>

namespace {
// Selects how PlungeRetractPoint measures: nonzero gives a distance from the point itself, zero
// gives the record's absolute clearance levels.
constexpr OpInfoField<uint8_t> kAutoClearance{436};
// Height above the floor at which the second offset cuts; the own offset later goes down by this
// much more to reach the floor.
constexpr OpInfoField<double> kGrooveOffset{785};
constexpr OpInfoField<uint8_t> kOwnAllowanceFlag{522};
constexpr double kAngleTol = 5e-5;
constexpr const char* kTlOffsetMarker = "MRK.UTool.TlOffset";
constexpr const char* kCutDelimiter = "Cut delimiter";

int32_t Code() { return LatheFinish().idod; }
int32_t Axis() { return IdOdAxis(Code()); }
int32_t Cross() { return 1 - Axis(); }
double Side() { return IdOdSide(Code()); }

// p moved d towards the approach side along the ID/OD axis.
TPt3d Towards(TPt3d p, double d) {
  // A negative d moves away from the approach side; InsertGrooveOffsetSwitches uses that to drop
  // back to the floor.
  SetAxisCoord(p, Axis(), AxisCoord(p, Axis()) + Side() * d);
  return p;
}
TPt3d AtLevel(TPt3d p, double level) {
  SetAxisCoord(p, Axis(), level);
  return p;
}
// p moved d along the cross axis towards target's cross coordinate.
TPt3d CrossTowards(TPt3d p, const TPt3d& target, double d) {
  // Equal cross coordinates count as the positive direction, so p still moves by d.
  const double s = AxisCoord(target, Cross()) >= AxisCoord(p, Cross()) ? 1.0 : -1.0;
  SetAxisCoord(p, Cross(), AxisCoord(p, Cross()) + s * d);
  return p;
}

CFeature Line(const TPt3d& a, const TPt3d& b) {
  CFeature f;
  f.set_type(kFeatLine);
  f.init_attributes();
  f.set_start(a);
  f.set_end(b);
  return f;
}

bool Near(double a, double b) { return std::fabs(a - b) <= kAngleTol; }

// Compares z as well, unlike SameXY, which decides where strokes break from x and y alone.
bool SamePoint(const TPt3d& a, const TPt3d& b) {
  return std::fabs(a.x - b.x) <= xAccuracy && std::fabs(a.y - b.y) <= xAccuracy &&
         std::fabs(a.z - b.z) <= xAccuracy;
}

bool Motion(const CFeature& f) { return IsPathMotionType(f.type); }
}  // namespace

void AppendToolOffsetMarker(bool on, CPath& path) {
  CFeature f;
  MakeMarkerFeature(kTlOffsetMarker, f);
  const int32_t v = on ? kSecondToolOffset : kOwnToolOffset;
  f.set_marker_data(4, &v);
  path.append(f);
}

void AppendCutDelimiter(CPath& path) {
  CFeature f;
  MakeMarkerFeature(kCutDelimiter, f);
  path.append(f);
}

bool IsSecondOffsetMarker(const CFeature& f) {
  if (!f.is_marker(kTlOffsetMarker)) return false;
  const uint8_t* data = nullptr;
  // The payload must hold a full 4-byte value before it is copied out; a shorter or absent one
  // counts as not being the second offset.
  if (f.marker_data(&data) < 4 || !data) return false;
  int32_t v = 0;
  std::memcpy(&v, data, 4);
  return v == kSecondToolOffset;
}

bool IsCutDelimiter(const CFeature& f) { return f.is_marker(kCutDelimiter); }

bool IsFloorLine(const CFeature& f) {
  if (f.type != kFeatLine) return false;
  const TPt3d v = f.end() - f.start();
  // A line with no length in x and y has no direction, so it is rejected before its angle is
  // taken.
  if (std::hypot(v.x, v.y) <= 0) return false;
  // The angles tested go with VecAngleDeg's second argument: -180 is checked where it is 1, 270
  // where it is 0. Change the two together.
  if (Code() < 3) {
    const double a = VecAngleDeg(v, 1);
    return Near(a, 0) || Near(a, 180) || Near(a, -180);
  }
  const double a = VecAngleDeg(v, 0);
  return Near(a, 90) || Near(a, 270);
}

bool IsAxisParallelLine(const CFeature& f) {
  if (f.type != kFeatLine) return false;
  const TPt3d v = f.end() - f.start();
  const double a = VecAngleDeg(v, 1);
  for (double t : {0.0, 180.0, -180.0, 90.0, -90.0})
    if (Near(a, t)) return true;
  return false;
}

void CollectPlungePoints(int32_t tool, CPath& path) {
  std::vector<CFeature> fs(size_t(path.count()));
  std::vector<bool> ok(fs.size());
  for (int32_t i = 0; i < path.count(); ++i) ok[size_t(i)] = path.get(i, fs[size_t(i)]);
  const double rad = GetLTlTipRad(tool);
  auto& list = LatheFinish().plunges;
  for (size_t i = 0; i < fs.size(); ++i) {
    if (!ok[i] || !IsFloorLine(fs[i])) continue;
    const CFeature& F = fs[i];
    for (int dirn : {-1, 1}) {
      // The nearest motion feature before (read backwards) or after the floor.
      const CFeature* n = nullptr;
      // k is signed so that the backward scan can reach -1 and stop.
      for (long k = long(i) + dirn; k >= 0 && k < long(fs.size()); k += dirn)
        if (ok[size_t(k)] && Motion(fs[size_t(k)])) {
          n = &fs[size_t(k)];
          break;
        }
      if (!n) continue;
      // Only an arc or a slanted line next to the floor gives a corner; a wall square to the
      // floor, or another floor, gives none.
      if (!(n->type == kFeatCircle || (n->type == kFeatLine && !IsAxisParallelLine(*n)))) continue;
      const TPt3d far = dirn < 0 ? n->start() : n->end();
      const double diff = AxisCoord(far, Axis()) - AxisCoord(F.end(), Axis());
      // The neighbour must rise from the floor towards the approach side. With Side() at 1, a
      // floor at 20 and a far end at 25, diff is 5 and the corner counts; a far end at 20 or below
      // does not.
      if (!(Side() > 0 ? diff > 0 : diff < 0)) continue;
      const TPt3d corner = dirn < 0 ? F.start() : F.end();
      const TPt3d other = dirn < 0 ? F.end() : F.start();
      // The point sits one tip radius inside the floor. For a floor from cross 10 to 30 and a
      // radius of 0.4, the corners give 10.4 and 29.6.
      const TPt3d p = CrossTowards(corner, other, rad);
      bool dup = false;
      // The list is filled from both the contour and the pass, which can yield the same corner;
      // without this test it would be plunged twice.
      for (const TPt3d& q : list) dup = dup || SamePoint(p, q);
      if (!dup) list.push_back(p);
    }
  }
}

TPt3d PlungeRetractPoint(int32_t which, const trOpInfo& record, const TPt3d& point) {
  // With automatic clearance, which has no effect: start and retract are the same point.
  if (record.get(kAutoClearance)) return Towards(point, PartClearanceDistance());
  return AtLevel(point, which == 1 ? record.get(OpInfoCommon::kClearance0)
                                   : record.get(OpInfoCommon::kClearance1));
}

void InsertGrooveOffsetSwitches(const trOpInfo& record, CPath& pass, int32_t) {
  const double b = FinishClearance(), h = b / 2;
  const double offset = record.get(kGrooveOffset);
  CPath out;
  // If the work path cannot be opened, pass is left as it was.
  if (!out.open(2, -1)) return;
  std::vector<CFeature> fs(size_t(pass.count()));
  std::vector<bool> ok(fs.size());
  for (int32_t i = 0; i < pass.count(); ++i) ok[size_t(i)] = pass.get(i, fs[size_t(i)]);
  bool active = false;
  double d = 0;
  for (size_t i = 0; i < fs.size(); ++i) {
    if (!ok[i]) continue;
    const CFeature& q = fs[i];
    if (!IsFloorLine(q)) {
      out.append(q);
      continue;
    }
    if (!active) {
      AppendToolOffsetMarker(true, out);
      AppendCutDelimiter(out);
      // Traced with Side() 1, b 2, offset 0.1 and a floor at level 20: d is 20.1, the tool rises
      // to 22.1 with the second offset on, then comes down to 20.1. d is kept until the switch
      // back, so directly following floors are cut at the same level.
      d = AxisCoord(Towards(q.start(), offset), Axis());
      const TPt3d up = Towards(AtLevel(q.start(), d), b);
      out.append(Line(q.start(), up));
      AppendCutDelimiter(out);
      out.append(Line(up, AtLevel(q.start(), d)));
      active = true;
    }
    const TPt3d rs = AtLevel(q.start(), d);
    // The second offset stops b short of the floor's end, leaving that stretch to the own offset.
    // A floor from cross 0 to 10 with b 2 is cut to 8.
    const TPt3d re = CrossTowards(AtLevel(q.end(), d), rs, b);
    out.append(Line(rs, re));
    const bool joined = i + 1 < fs.size() && ok[i + 1] && SamePoint(fs[i + 1].start(), q.end());
    // A floor joined to another floor keeps the second offset on, so no switch is written between
    // them.
    if (joined && IsFloorLine(fs[i + 1])) continue;
    AppendToolOffsetMarker(false, out);
    AppendCutDelimiter(out);
    if (joined) {
      const TPt3d v = q.end() - q.start();
      // A floor no longer than h leaves no room to back off by h, so the tool dwells at re and the
      // closing cut along the floor is omitted.
      const bool dwell = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) <= h;
      TPt3d at = re;
      if (dwell) {
        CFeature w;
        MakeDwellFeature(0, 4, w);
        out.append(w);
      } else {
        at = CrossTowards(re, q.start(), h);
        out.append(Line(re, at));
      }
      const TPt3d up = Towards(at, b);
      out.append(Line(at, up));
      AppendCutDelimiter(out);
      // Undoes the rise and the offset together: 22.1 less 2.1 is 20, the true floor level. In the
      // example the tool backed off from 8 to 7, so the own offset cuts from 7 to 10 and overlaps
      // the earlier cut by 1.
      const TPt3d down = Towards(up, -(b + offset));
      out.append(Line(up, down));
      if (!dwell) out.append(Line(down, q.end()));
    } else {
      out.append(Line(re, Towards(re, b)));
    }
    active = false;
  }
  pass.clear();
  out.copy_to(pass);
}

namespace {
bool SameXY(const TPt3d& a, const TPt3d& b) {
  return std::fabs(a.x - b.x) <= xAccuracy && std::fabs(a.y - b.y) <= xAccuracy;
}
bool HasMotion(CPath& p) {
  CFeature f;
  for (int32_t i = 0; i < p.count(); ++i)
    if (p.get(i, f) && Motion(f)) return true;
  return false;
}
}  // namespace

void WriteGroovePlunges(int32_t tool, const trOpInfo& record, CPath& output,
                        const TPt3d& contourFirst, const TPt3d& contourLast, double allowance,
                        bool xPlus, int32_t direction) {
  const bool inProcess = InfoUsesAutoClearance(record);
  const bool own = record.get(kOwnAllowanceFlag) != 0;
  const int32_t kind = record.get(OpInfoCommon::kKind);
  // True when later plunges begin at the clearance start point and feed down from there; otherwise
  // JoinPathTo links straight to the corner.
  const bool level = !(((kind == 0 || kind == 1) && own) || inProcess);
  const int32_t q = Code();
  bool first = true;
  // A copy, so the loop does not depend on the shared list staying unchanged during the calls
  // below.
  const std::vector<TPt3d> points = LatheFinish().plunges;
  for (const TPt3d& P : points) {
    if (first && !HasMotion(output)) {
      if (!inProcess && (!own || SameXY(P, contourFirst) || SameXY(P, contourLast))) {
        output.append(Line(PlungeRetractPoint(1, record, P), P));
      } else {
        CPathRgn& stock = GetRemainingStock(tool, xPlus, allowance);
        if (!stock.shapes().empty()) {
          BeginStockCut();
          try {
            FeedIn(P, 0, tool, xPlus, q, q, false, stock, 0, true, output);
          } catch (...) {
            EndStockCut(direction != 0, false);
            throw;
          }
          EndStockCut(direction != 0, false);
        }
      }
      first = false;
    } else if (first) {
      // first stays true when output already had motion, so in that case each plunge is linked
      // directly to its corner.
      JoinPathTo(output, P, tool, record, true, false);
    } else if (level) {
      const TPt3d start = PlungeRetractPoint(1, record, P);
      JoinPathTo(output, start, tool, record, true, false);
      output.append(Line(start, P));
    } else {
      JoinPathTo(output, P, tool, record, true, false);
    }
    CFeature r;
    r.set_type(kFeatRapid);
    r.init_attributes();
    r.set_start(P);
    r.set_end(PlungeRetractPoint(0, record, P));
    output.append(r);
  }
}

void WriteGrooveFinishStrokes(int32_t tool, int32_t b, bool xPlus, const trOpInfo& record,
                              const TPt3d& contourFirst, const TPt3d& contourLast, CPath& pass,
                              CPath& contour, CPath& output, CPathRgn& region, bool leads) {
  const double a = FinishLinkAllowance(record);
  if (leads) {
    CPath reversed;
    if (reversed.open(2, -1)) {
      contour.copy_reversed_to(reversed);
      AddGrooveLeads(tool, record, pass, contour, reversed, region, xPlus, b);
    }
  }
  const int32_t q = Code();

  // The plunge corners, ordered along the cross axis the way the pass runs.
  auto& list = LatheFinish().plunges;
  // The list is shared and outlives the call; corners left from an earlier pass would otherwise be
  // plunged again.
  list.clear();
  CollectPlungePoints(tool, contour);
  CollectPlungePoints(tool, pass);
  // The first readable motion after index 0 decides the order. A pass running from cross 30 to 10
  // sets against, so corner 29.6 is plunged before 10.4.
  bool against = true;
  {
    CFeature f;
    for (int32_t i = 1; i < pass.count(); ++i) {
      if (!pass.get(i, f) || !Motion(f)) continue;
      against = AxisCoord(f.end(), Cross()) < AxisCoord(f.start(), Cross());
      break;
    }
  }
  const int32_t c = Cross();
  std::stable_sort(list.begin(), list.end(), [&](const TPt3d& u, const TPt3d& v) {
    return against ? AxisCoord(u, c) > AxisCoord(v, c) : AxisCoord(u, c) < AxisCoord(v, c);
  });
  WriteGroovePlunges(tool, record, output, contourFirst, contourLast, a, xPlus, b);

  CPath switched;
  if (!switched.open(2, -1)) return;
  // The switches go into a copy, so the caller's pass keeps its plain floors.
  pass.copy_to(switched);
  InsertGrooveOffsetSwitches(record, switched, tool);

  // Direction of the stroke being recorded; it flips at each gap, after the finished stroke has
  // been closed with its old value.
  bool h = b != 0;
  bool written = false;
  bool held = false;
  CFeature heldMarker, prev, f;
  {
    CFinPathBuffer buffer(&output, true);
    for (int32_t i = 0; i < switched.count(); ++i) {
      if (!switched.get(i, f)) continue;
      if (Motion(f)) {
        if (!written) {
          written = true;
          // JoinPathTo writes to output directly, past the buffer, so the buffer is synced before
          // and after it to keep the moves in order.
          buffer.sync();
          JoinPathTo(output, f.start(), tool, record, true, false);
          buffer.sync();
          AddControl(buffer, StrokeStartCT);
          BeginStockCut();
        } else if (!SameXY(f.start(), prev.end())) {
          buffer.sync();
          AddControl(buffer, StrokeEndCT);
          buffer.sync();
          EndStockCut(h, false);
          h = !h;
          JoinPathTo(output, f.start(), tool, record, true, false);
          buffer.sync();
          AddControl(buffer, StrokeStartCT);
          BeginStockCut();
        }
        if (held) {
          buffer.add(heldMarker);
          held = false;
        }
        buffer.add(f);
        prev = f;
      } else if (IsSecondOffsetMarker(f)) {
        // Held until the next motion, so that a link written before that motion still runs ahead
        // of the switch to the second offset. The marker back to the own offset is not held.
        heldMarker = f;
        held = true;
      } else if (IsCutDelimiter(f)) {
        // Stock cut with one offset is closed here and a new cut begun, while the stroke itself
        // goes on without a break.
        buffer.sync();
        EndStockCut(h, false);
        BeginStockCut();
      } else {
        buffer.add(f);
      }
    }
    buffer.sync();
    if (written) {
      EndStockCut(h, false);
      AddControl(buffer, StrokeEndCT);
      buffer.sync();
    }
  }

  TPt3d last;
  const bool own = record.get(kOwnAllowanceFlag) != 0;
  if (HasMotion(output) && output.last_point(&last, nullptr) &&
      (InfoUsesAutoClearance(record) ||
       (own && !SameXY(last, contourFirst) && !SameXY(last, contourLast)))) {
    // Asked for before the contour is recorded as cut below, so the way out is worked out against
    // the stock left by the strokes.
    CPathRgn& stock = GetRemainingStock(tool, xPlus, a);
    if (!stock.shapes().empty()) MaxFeedOut(last, 0, tool, xPlus, q, q, stock, 0, true, output);
  }
  RecordPathAsCut(contour);
  GetRemainingStock(tool, xPlus, 0);
}

void AddGrooveLeads(int32_t, const trOpInfo& record, CPath& pass, CPath& contour,
                    CPath& reversed, CPathRgn& region, bool, int32_t b) {
  const int32_t toolSide = record.get(OpInfoCommon::kToolSide);
  const int32_t n = contour.count();
  auto exists = [](const CFeature& f) { return f.type != kFeatNothing; };
  // Leads are built on the path that runs the stroke's way; b picks it and flips together with the
  // stroke.
  auto leadPath = [&](int32_t dir) -> CPath& { return dir ? reversed : contour; };
  CPath out;
  if (!out.open(2, -1)) return;
  {
    // No sync is called in this block; out is read only after the buffer's scope has closed.
    PathBuffer buffer(&out, PathBufParams());
    CFeature f, g;
    bool any = false;
    auto exitLeads = [&]() {
      CFeature arc, ext, line;
      BuildStrokeExitLeads(ContourIndexForStroke(b, g, n), g.end(), b ^ toolSide, record,
                           leadPath(b), arc, ext, line, region);
      WriteExitLeads(buffer, exists(arc) ? &arc : nullptr, exists(line) ? &line : nullptr,
                     exists(ext) ? &ext : nullptr);
    };
    for (int32_t k = 0; k < pass.count(); ++k) {
      if (!pass.get(k, f)) continue;
      // Passed through without touching g, so a marker between two joined motions does not split
      // the stroke.
      if (!Motion(f)) {
        buffer.add(f);
        continue;
      }
      if (any && SameXY(f.start(), g.end())) {
        buffer.add(f);
        g = f;
        continue;
      }
      // The exit leads use g and b of the finished stroke, so they must be written before b flips.
      if (any) {
        exitLeads();
        b = !b;
      }
      CFeature arc, ext, line;
      BuildStrokeEntryLeads(ContourIndexForStroke(b, f, n), f.start(), b ^ toolSide, record,
                            leadPath(b), arc, ext, line);
      AddControl(buffer, b ? 12 : CRCOnCT);
      for (CFeature* e : {&ext, &line, &arc})
        if (exists(*e)) buffer.add(*e);
      buffer.add(f);
      g = f;
      any = true;
    }
    if (any) exitLeads();
  }
  pass.clear();
  out.copy_to(pass);
}
