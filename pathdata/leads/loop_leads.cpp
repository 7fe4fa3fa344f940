/*
 * Builds the elements that lead a tool into and out of a loop, tests them against pocket walls and
 * finally gives them ramp heights. BuildLoopLeads takes the tangent and normal at the loop start
 * and fills the caller's slots from the loop outwards: lead, then line, then extension, because
 * each one starts from the outer end of the one before. Checker then visits them in that same
 * order and cuts or empties slots in place, reporting through the caller's clean and usable flags.
 * Ramps come last, since they are shared out by the lengths the walls have left.
 */
#include "pathdata/leads/loop_leads.h"

#include <algorithm>
#include <cmath>

#include "geometry/entity_access.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/feature_locate.h"
#include "pathdata/loops/entry_shapes.h"
#include "pathdata/pockets/pocket_engine_hooks.h"
#include "pathdata/loops/loop_collect.h"
#include "pathdata/loops/loop_tests.h"
#include "pathdata/pockets/pock_shape_reader.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/regions/part_mach_pref.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"

namespace {

// AngleLineLength treats a smaller sine as zero, so a lead angle of 180 degrees does not divide by
// almost nothing.
constexpr double kSinLimit = 2.6e-7;
constexpr double kPi = 3.14159265358979323846;

// Scales z as well, but the tangent and normal used here have z 0, so the results stay at the
// height of p.
TPt3d Add(const TPt3d& p, const TPt3d& v, double s) { return {p.x + s * v.x, p.y + s * v.y, p.z + s * v.z}; }
// Works in plan and drops z. A vector without plan length gives zero instead of NaN, and
// BuildLoopLeads relies on that to detect an element with no direction in XY.
TPt3d Unit(const TPt3d& v) {
  const double l = std::hypot(v.x, v.y);
  return l > 0 ? TPt3d{v.x / l, v.y / l, 0} : TPt3d{0, 0, 0};
}
// Turned 90 degrees counter-clockwise (ccw) or clockwise.
TPt3d Turn(const TPt3d& v, bool ccw) { return ccw ? TPt3d{-v.y, v.x, 0} : TPt3d{v.y, -v.x, 0}; }

bool Used(const CFeature& f) { return f.type != kFeatNothing; }

// The clear comes first because a slot may still hold an element from an earlier call.
void MakeLine(CFeature& f, const TPt3d& a, const TPt3d& b) {
  f.clear();
  f.set_type(kFeatLine);
  f.init_attributes();
  f.u.std_feat.corner = kCornerTangent;
  f.set_start(a);
  f.set_end(b);
}

// Both ends must already lie on the circle of radius r about c; nothing here moves them onto it.
void MakeArc(CFeature& f, const TPt3d& c, double r, const TPt3d& a, const TPt3d& b, int32_t dir) {
  f.clear();
  f.set_type(kFeatCircle);
  f.init_attributes();
  f.u.std_feat.corner = kCornerTangent;
  f.set_start(a);
  f.set_end(b);
  SetArcGeometry(f, c, r, dir);
}

// Accepts null because a caller may leave slots out.
void Empty(CFeature* f) {
  if (f) f->clear();
}

// Type 1 is perpendicular whatever the preference says. The other types count only with the
// preference clear and when they have no lead geometry of their own, for example type 0 with a
// radius below xAccuracy. The result matters only for an extension that starts directly at the
// loop.
bool Perpendicular(const LeadSideSettings& s, bool pref_clear) {
  const double tol = xAccuracy;
  if (s.type == 1) return true;
  if (!pref_clear) return false;
  if (s.type == 0) return s.radius < tol;
  if (s.type == 2 && s.arc_mode == 1) return s.radius + s.line < tol;
  if (s.type == 2 && s.arc_mode == 0) return s.lead_length < tol && s.line < tol;
  return false;
}

// A radius above xAccuracy wins over the angled line, so a side never gets both in its single lead
// slot.
bool HasAngleLine(const LeadSideSettings& s) {
  return s.radius <= xAccuracy && s.type == 2 && s.arc_mode == 0 && s.lead_length >= xAccuracy && s.angle != 0;
}

// lead_length is the distance off the loop, measured along the normal, not the length of the line.
// With angle 30 and lead_length 5 the sine is 0.5, so the line is 10 long and its outer end lies 5
// from the loop tangent.
double AngleLineLength(const LeadSideSettings& s) {
  const double k = std::fabs(std::sin(s.angle * kPi / 180));
  return k < kSinLimit ? s.lead_length : s.lead_length / k;
}

// Direction of the extension beyond element f (the outermost existing element of its side).
// entry: f is an entry element; the vector points from the joint away from the loop for the
// entry (extension start = joint + L dir) and along the exit extension's travel for the exit.
TPt3d ExtensionDirection(const CFeature* f, bool is_angle_line, bool entry, bool pref, bool perpendicular,
                         int32_t side, const TPt3d& t, const TPt3d& n) {
  // This test has to stay first: with a null lead slot the caller's comparison of two null
  // pointers can make is_angle_line true while f is null.
  if (!f) return perpendicular ? n : (entry ? TPt3d{-t.x, -t.y, 0} : t);
  if (is_angle_line) {
    // Outwards along the angled line, away from the start point.
    const TPt3d out = entry ? Unit(f->start() - f->end()) : Unit(f->end() - f->start());
    return pref ? out : Turn(out, side == 0);
  }
  // Without pref the extension makes the path keep turning the same way. On side 0 with t = (1,0)
  // and n = (0,1), the entry extension travels along -t, the line along -n and the arc ends along
  // t, all left turns; the exit mirrors this by running back along -t.
  if (f->type == kFeatLine) return pref ? n : TPt3d{-t.x, -t.y, 0} * (entry ? -1.0 : 1.0);
  const TPt3d c = FeatureCentre(*f);
  const int32_t dir = f->u.std_feat.feat_type.acircle.direction;
  if (entry) {
    // v points from the arc's outer end to its centre. A quarter turn makes it the tangent there,
    // so with pref the extension runs smoothly into the arc; without pref it meets the arc at a
    // right angle.
    const TPt3d v = Unit(c - f->start());
    return pref ? Turn(v, dir == 1) : v;
  }
  const TPt3d v = Unit(c - f->end());
  return pref ? Turn(v, dir != 1) : v;
}

// This order differs from the slots array in BuildLoopLeads, which has the extensions before the
// lines, so neither may be indexed with the other.
enum SlotKind { kEntryLead, kExitLead, kEntryLine, kExitLine, kEntryExt, kExitExt };

// Lives for one BuildLoopLeads call. The slots, clean and usable belong to the caller, and the
// flags are only ever cleared here, so one bad wall is not undone by a later one.
struct Checker {
  int32_t a;
  CPath& path;
  const LeadWalls& walls;
  const LoopLeadSlots& s;
  bool entry_angle, exit_angle;
  TPt3d S;
  CFeature elem_a;
  uint8_t& clean;
  uint8_t& usable;

  CFeature* slot(SlotKind k) const {
    switch (k) {
      case kEntryLead: return s.entry_lead;
      case kExitLead: return s.exit_lead;
      case kEntryLine: return s.entry_line;
      case kExitLine: return s.exit_line;
      case kEntryExt: return s.entry_extension;
      default: return s.exit_extension;
    }
  }
  bool used(SlotKind k) const { return slot(k) && Used(*slot(k)); }

  // Returns true when the visit of this shape ends.
  bool on_hit(SlotKind k, const LoopHit& h, int32_t first, int32_t last) {
    // The caller makes sure the slot is in use before a hit gets here. In a hit, probe_place 0 is
    // a point inside the lead element, 2 its start and 3 its end; index is the wall element that
    // was met.
    CFeature& f = *slot(k);
    const TPt3d p = h.pt();
    // Running along a wall spoils the start whichever element does it, even if the rest of the hit
    // is then ignored.
    if (h.overlap) usable = 0;
    const bool arc = f.type == kFeatCircle;
    switch (k) {
      case kEntryLead:
        if (h.probe_place == 0 || (arc && h.probe_place == 2)) {
          clean = 0;
          f.set_end(TPt3d{p.x, p.y, f.start().z}, false);
          Empty(s.entry_extension);
          Empty(s.entry_line);
          return true;
        }
        return false;
      case kExitLead:
        if (h.probe_place == 0) {
          clean = 0;
          // The hit supplies only x and y; the height stays the lead's own. The line and extension
          // were built from the old end, so they would hang loose after the cut and are dropped.
          f.set_end(TPt3d{p.x, p.y, f.end().z}, true);
          Empty(s.exit_extension);
          Empty(s.exit_line);
          return true;
        }
        // An exit arc starts on the loop, so touching a wall there is normal as long as the wall
        // element is a neighbour of a in the loop.
        if (arc && h.probe_place == 2 && h.index != a) CheckNeighbourHit(h, a, first, last, usable);
        return false;
      case kEntryLine:
        if (h.probe_place == 0) {
          // Shortening a lead line leaves clean set, unlike cutting a lead or an extension.
          f.set_start({p.x, p.y, f.start().z});
          Empty(s.entry_extension);
          return true;
        }
        if (h.probe_place == 3) {
          // With a lead present, the line's end is the joint between the two. A wall through that
          // joint leaves no usable part of the line, so the line and extension go and the lead
          // stays. Without a lead this end is the loop start, and the neighbour rule applies
          // instead.
          if (used(kEntryLead)) {
            Empty(s.entry_line);
            Empty(s.entry_extension);
            clean = 0;
            return true;
          }
          if (h.index != a) CheckNeighbourHit(h, a, first, last, usable);
        }
        return false;
      case kExitLine:
        if (h.probe_place == 0) {
          f.set_end(TPt3d{p.x, p.y, f.end().z});
          Empty(s.exit_extension);
          return true;
        }
        if (h.probe_place == 2) {
          if (used(kExitLead)) {
            Empty(s.exit_line);
            Empty(s.exit_extension);
            clean = 0;
            return true;
          }
          if (h.index != a) CheckNeighbourHit(h, a, first, last, usable);
        }
        return false;
      case kEntryExt:
      case kExitExt: {
        const bool entry = k == kEntryExt;
        if (h.probe_place == 0) {
          if (entry) f.set_start({p.x, p.y, f.start().z});
          else f.set_end(TPt3d{p.x, p.y, f.end().z});
          clean = 0;
          return true;
        }
        if (h.probe_place == (entry ? 3 : 2)) {
          // With an inner element the touched end is a joint away from the loop and the visit
          // simply ends; otherwise it is the loop start itself.
          const bool inner = entry ? used(kEntryLine) || used(kEntryLead) : used(kExitLine) || used(kExitLead);
          if (inner) return true;
          if (h.index != a) CheckNeighbourHit(h, a, first, last, usable);
        }
        return false;
      }
    }
    return false;
  }

  // The midpoint test of an element without hits, for a start on the shape's own loop.
  void no_hit_test(SlotKind k, CPockShapeReader& r, const trShape& shape, const FeaturePair& pair) {
    CFeature& f = *slot(k);
    // The entry extension is judged by its start point alone. Entry leads and lines pass through
    // this method unchanged.
    if (k == kEntryExt) {
      if (pair.start_on_loop && LocateOnFeature(elem_a, f.start(), false) == kLocOutside) Empty(&f);
      return;
    }
    // An exit line or extension that starts directly at the loop is not judged by its midpoint; it
    // needs an inner exit element before it.
    if (k == kExitLine && !used(kExitLead)) return;
    if (k == kExitExt && !used(kExitLead) && !used(kExitLine)) return;
    if (k != kExitLine && k != kExitExt) return;
    if (shape.flag || !IsPointOnLoop(S, r)) return;
    const TPt3d mid = f.point_at(0.5);
    bool on = false;
    const bool outside = PointOutsideLoop(mid, r, on);
    const bool island = shape.nesting_parity == 1;
    // Inside an outer wall the midpoint must be inside or on the loop; for an island (nesting
    // parity 1) it must be outside. Since no hit was counted, one point speaks for the whole
    // element.
    if ((!island && outside && !on) || (island && !outside)) {
      if (k == kExitLine) Empty(s.exit_line);
      Empty(s.exit_extension);
      clean = 0;
    }
  }

  // A lead that meets the loop only where it joins it may still lie wholly on the wrong side of
  // it: at a convex corner of the loop the lead arc swings round behind the corner. When the loop
  // start lies on the wall shape and the lead's middle is outside the area the shape bounds, the
  // lead and what lies beyond it on its side are dropped.
  void lead_side_test(SlotKind k, CPockShapeReader& r, const trShape& shape) {
    if (k != kEntryLead && k != kExitLead) return;
    if (!IsPointOnLoop(S, r)) return;
    const TPt3d mid = slot(k)->point_at(0.5);
    bool on = false;
    const bool outside = PointOutsideLoop(mid, r, on);
    if (on) return;
    // The material side flips for an island: there a middle point inside the shape is the bad
    // case, for an outer wall one outside it.
    const bool island = shape.nesting_parity == 1;
    if (island ? outside : !outside) return;
    if (k == kEntryLead) {
      Empty(s.entry_lead);
      Empty(s.entry_line);
      Empty(s.entry_extension);
    } else {
      Empty(s.exit_lead);
      Empty(s.exit_line);
      Empty(s.exit_extension);
    }
    clean = 0;
  }

  // Runs one element past each wall that applies. An element emptied by one wall ends the loop,
  // because the remaining walls have nothing left to test.
  void check(SlotKind k) {
    if (!used(k) || !walls.set) return;
    trPockShapes& set = *walls.set;
    const bool from_outside = k != kExitLead || slot(k)->type != kFeatCircle;
    for (int32_t i = std::max(0, walls.first); i <= walls.last && i < set.count() && used(k); ++i) {
      if (!set.valid_shape(i)) continue;
      if (walls.loop_shape && !ShapeAppliesTo(set.shapes, i, *walls.loop_shape)) continue;
      const trShape& shape = set.shape(i);
      CPockShapeReader r(set, i);
      r.seek(ClampIndexToReader(a, &path, r));
      CBox3d box;
      r.bbox_2d(box);
      FeaturePair pair;
      // The probe is copied afresh for each wall, so a later wall sees the element as already
      // shortened by earlier ones.
      pair.probe = *slot(k);
      CollectLoopIntersections(r, &box, pair);
      const int32_t first = r.first(), last = r.last();
      bool counted = false;
      const CFeature before = *slot(k);
      const int32_t n = int32_t(pair.hits.size());
      for (int32_t j = 0; j < n; ++j) {
        // An exit arc takes its hits in list order and the other elements in reverse. on_hit stops
        // the visit at the first hit it acts on, so this order decides which crossing makes the
        // cut.
        const LoopHit& h = pair.hits[size_t(from_outside ? n - 1 - j : j)];
        // Skipped hits do not set counted, so an element that meets nothing but the pocket's own
        // boundary still gets the midpoint test.
        if (IsHitOnOwnBoundary(h.index, set.path, i, set, walls.mill_pocket_open_mode1)) continue;
        counted = true;
        if (on_hit(k, h, first, last)) break;
      }
      if (pair.saved_valid && pair.saved.index != a) CheckNeighbourHit(pair.saved, a, first, last, usable);
      if (!counted && used(k)) no_hit_test(k, r, shape, pair);
      // Applies only while both ends are where they were before this wall. After a cut the
      // midpoint would belong to a different piece.
      if (used(k) && SamePoint2d(before.start(), slot(k)->start()) && SamePoint2d(before.end(), slot(k)->end()))
        lead_side_test(k, r, shape);
    }
  }
};

// Adds to the present heights instead of setting them, so it must run once per element and ramp.
void Raise(CFeature* f, double at_start, double at_end) {
  if (!f || !Used(*f)) return;
  TPt3d s = f->start(), e = f->end();
  s.z += at_start;
  e.z += at_end;
  f->set_start(s);
  f->set_end(e);
  // A ramped arc has ends at two heights; its centre takes that of the end point.
  if (f->type == kFeatCircle) f->u.std_feat.feat_type.acircle.centre[2] = e.z;
}

}  // namespace

// Looks at element ends only: a point halfway along an element is not found. The reader is moved,
// and it stays on the matching element when there is one.
bool IsPointOnLoop(const TPt3d& point, CLoopReader& reader) {
  const double tol = xAccuracy;
  CFeature f;
  for (reader.reset(); !reader.at_end(); reader.next()) {
    reader.current(f);
    const TPt3d s = f.start(), e = f.end();
    if (std::fabs(s.x - point.x) <= 10 * tol && std::fabs(s.y - point.y) <= 10 * tol) return true;
    if (std::fabs(e.x - point.x) <= tol && std::fabs(e.y - point.y) <= tol) return true;
  }
  return false;
}

// With first 4 and last 9, a start on element 9 accepts a hit at the start of 4, and a start on 4
// accepts one at the end of 9.
void CheckNeighbourHit(const LoopHit& hit, int32_t a, int32_t first, int32_t last, uint8_t& usable) {
  if (hit.place == 2 && hit.index == (a == last ? first : a + 1)) return;
  if (hit.place == 3 && hit.index == (a == first ? last : a - 1)) return;
  usable = 0;
}

bool IsHitOnOwnBoundary(int32_t element, CPath& path, int32_t shape, trPockShapes& shapes,
                        bool mill_pocket_open_mode1) {
  // Shapes of wall class 2 are never the pocket's own boundary, so hits on them always count.
  if (!shapes.valid_shape(shape) || shapes.shape(shape).wall_class == 2) return false;
  CFeature f;
  if (!path.get(element, f)) return false;
  if (mill_pocket_open_mode1) {
    const int32_t id = SourceOfFeature(path, element);
    if (id < 0) return true;
    const int32_t holder = RegionOfFeature(id, shapes.shapes);
    // The get at the end of this condition also loads the source element into f, so the class test
    // below reads the source. When the holder is invalid or of wall class 2 the get is not reached
    // and f stays the hit element.
    if (shapes.valid_shape(holder) && shapes.shape(holder).wall_class != 2 && !path.get(id, f)) return false;
  }
  const bool has_class = f.u.std_feat.attr != -1 && f.u.std_feat.attr_kind == 11;  // -1: no fields
  const int move_class = has_class ? f.nibble(0) : 0;
  // Accepts a class with bit 0 or bit 3 set, such as 1, 3 or 8, but not 2, 4 or 6. Class 0 needs a
  // valid source reference as well.
  if (move_class & 0x9) return true;
  return move_class == 0 && IsValidGeo(f.u.std_feat.ref);
}

int32_t BuildLoopLeads(int32_t a, const TPt3d* start, CPath& path, int32_t side, const LeadSettings& settings,
                       bool force, const LeadWalls& walls, uint8_t& clean, uint8_t& usable,
                       const LoopLeadSlots& s) {
  const double tol = xAccuracy;
  const LeadSideSettings& in = settings.entry;
  const LeadSideSettings& out = settings.exit;
  const bool pref = GetPartMachPrefFlag17();
  const bool pref_clear = !pref || force;
  const bool in_perp = Perpendicular(in, pref_clear), out_perp = Perpendicular(out, pref_clear);

  // Which slots are used; every other one is NOTHING.
  const bool in_arc = in.radius > tol, out_arc = out.radius > tol;
  const bool in_angle = !in_arc && HasAngleLine(in), out_angle = !out_arc && HasAngleLine(out);
  // Same order as slots below: leads, extensions, lines, entry before exit in each pair. The
  // indexes 0 to 5 used from here on depend on it.
  const bool use[6] = {in_arc || in_angle, out_arc || out_angle, in.extension > tol,
                       out.extension > tol, in.line > tol, out.line > tol};
  CFeature* slots[6] = {s.entry_lead, s.exit_lead, s.entry_extension, s.exit_extension, s.entry_line, s.exit_line};
  for (int k = 0; k < 6; ++k)
    if (!use[k] || !slots[k]) Empty(slots[k]);
  clean = 1;
  usable = 1;
  // With nothing to build, the start counts as clean and usable without the path being read.
  if (!std::any_of(use, use + 6, [](bool b) { return b; })) return 0;

  CFeature fa;
  TPt3d t{0, 0, 0};
  bool ok = path.get(a, fa);
  const bool any_entry = use[0] || use[2] || use[4];
  const TPt3d S = start ? *start : ok ? (any_entry ? fa.start() : fa.end()) : TPt3d{0, 0, 0};
  if (ok) ok = fa.tangent_at_point(S, t);
  if (ok) {
    t = Unit(t);
    // An element that is vertical or has no length in plan gives no normal to build on, so all
    // slots are emptied and the start is unusable.
    ok = t.x != 0 || t.y != 0;
  }
  if (!ok) {
    usable = 0;
    for (CFeature* f : slots) Empty(f);
    return 0;
  }
  // n points to the side the leads are on: travel along (1,0) with side 0 gives (0,1). The arc
  // direction below matches it, so entry and exit arcs both touch the loop tangentially at S.
  const TPt3d n = side == 0 ? TPt3d{-t.y, t.x, 0} : TPt3d{t.y, -t.x, 0};
  const int32_t dir = side == 0 ? 1 : 0;
  // A setting may ask for an element whose slot is null, so both are tested.
  auto on = [](CFeature* f, bool u) { return u && f; };

  // Leads.
  if (on(s.entry_lead, use[0])) {
    if (in_arc) {
      const double r = in.radius, h = in.rise;
      const TPt3d c = Add(S, n, r);
      TPt3d p0;
      // p0 is the point of the circle at distance h from the tangent. With r 5 and h 2 the root is
      // 4, so p0 lies 4 back and 2 off the loop, and 4 and 3 from the centre give the radius 5
      // again. A rise out of range gives a half circle in this mode; the other modes give a
      // quarter.
      if (in.type == 2 && in.arc_mode == 1 && h >= tol && h < 2 * r)
        p0 = Add(Add(S, n, h), t, -std::sqrt(2 * r * h - h * h));
      else if (in.type == 2 && in.arc_mode == 1)
        p0 = Add(S, n, 2 * r);
      else
        p0 = Add(Add(S, n, r), t, -r);
      MakeArc(*s.entry_lead, c, r, p0, S, dir);
    } else {
      const double al = in.angle * kPi / 180;
      // The angle is measured from the tangent pointing backwards: 90 degrees comes straight down
      // the normal, a small angle almost along the loop. The exit uses the forward tangent.
      const TPt3d d = Unit(Add(TPt3d{n.x * std::sin(al), n.y * std::sin(al), 0}, t, -std::cos(al)));
      MakeLine(*s.entry_lead, Add(S, d, AngleLineLength(in)), S);
    }
  }
  if (on(s.exit_lead, use[1])) {
    if (out_arc) {
      const double r = out.radius, h = out.rise;
      const TPt3d c = Add(S, n, r);
      TPt3d p1;
      if (out.type == 2 && out.arc_mode == 1 && h >= tol && h < 2 * r)
        p1 = Add(Add(S, n, h), t, std::sqrt(2 * r * h - h * h));
      else if (out.type == 2 && out.arc_mode == 1)
        p1 = Add(S, n, 2 * r);
      else
        p1 = Add(Add(S, n, r), t, r);
      MakeArc(*s.exit_lead, c, r, S, p1, dir);
    } else {
      const double al = out.angle * kPi / 180;
      const TPt3d d = Unit(Add(TPt3d{n.x * std::sin(al), n.y * std::sin(al), 0}, t, std::cos(al)));
      MakeLine(*s.exit_lead, S, Add(S, d, AngleLineLength(out)));
    }
  }

  // A concave start arc tighter than the lead arcs cannot be entered tangentially.
  if (walls.set && fa.type == kFeatCircle) {
    double lead_r = 0;
    if (on(s.entry_lead, use[0]) && in_arc) lead_r = std::max(lead_r, in.radius);
    if (on(s.exit_lead, use[1]) && out_arc) lead_r = std::max(lead_r, out.radius);
    const TPt3d c = FeatureCentre(fa);
    // The dot product is positive when the centre lies on the lead side. A start arc of radius 3
    // curving that way with a lead arc of radius 5 clears usable, though the elements are still
    // built.
    if (lead_r > fa.u.std_feat.feat_type.acircle.radius && (c.x - S.x) * n.x + (c.y - S.y) * n.y > 0) usable = 0;
  }

  // Lead lines along the normal, outside the leads.
  const bool have_in_lead = s.entry_lead && Used(*s.entry_lead);
  const bool have_out_lead = s.exit_lead && Used(*s.exit_lead);
  if (on(s.entry_line, use[4])) {
    const TPt3d e = have_in_lead ? s.entry_lead->start() : S;
    MakeLine(*s.entry_line, Add(e, n, in.line), e);
  }
  if (on(s.exit_line, use[5])) {
    const TPt3d b = have_out_lead ? s.exit_lead->end() : S;
    MakeLine(*s.exit_line, b, Add(b, n, out.line));
  }

  // Extensions beyond the outermost element of each side.
  if (on(s.entry_extension, use[2])) {
    // By this point a line that was asked for has been built, so it is the outermost element; else
    // the lead is, else the loop start itself.
    const CFeature* outer = on(s.entry_line, use[4]) ? s.entry_line : have_in_lead ? s.entry_lead : nullptr;
    const bool angle = outer == s.entry_lead && in_angle;
    const TPt3d e = outer ? outer->start() : S;
    TPt3d d = ExtensionDirection(outer, angle, true, pref, in_perp, side, t, n);
    if (std::hypot(d.x, d.y) < 1e-15) d = {1, 0, 0};
    MakeLine(*s.entry_extension, Add(e, Unit(d), in.extension), e);
  }
  if (on(s.exit_extension, use[3])) {
    const CFeature* outer = on(s.exit_line, use[5]) ? s.exit_line : have_out_lead ? s.exit_lead : nullptr;
    const bool angle = outer == s.exit_lead && out_angle;
    const TPt3d b = outer ? outer->end() : S;
    TPt3d d = ExtensionDirection(outer, angle, false, pref, out_perp, side, t, n);
    d.z = 0;
    d.ScaleXYToLength(out.extension, 1e-15);
    MakeLine(*s.exit_extension, b, {b.x + d.x, b.y + d.y, b.z});
  }

  // Walls.
  if (walls.set && walls.first <= walls.last) {
    Checker c{a, path, walls, s, in_angle, out_angle, S, fa, clean, usable};
    // Inner elements come first, because cutting one empties those beyond it and they then need no
    // check.
    for (SlotKind k : {kEntryLead, kExitLead, kEntryLine, kExitLine, kEntryExt, kExitExt}) c.check(k);
  }

  // Ramps: the rise is shared between the lead (when it takes part) and the lead line.
  auto len = [](CFeature* f) { return f && Used(*f) ? f->length() : 0.0; };
  // The height is shared by length. For ramp 2 with a lead of 6 and a line of 2, part is 6 * 2 / 8
  // = 1.5: the line drops from 2 to 1.5, the lead from 1.5 to 0, and the extension stays level at
  // 2. Without a line or a ramped lead nothing is raised.
  if (in.ramp != 0) {
    const double W = in.ramp_arc ? len(s.entry_lead) : 0, X = len(s.entry_line);
    if (W + X > 0) {
      const double part = W * in.ramp / (W + X);
      Raise(s.entry_lead, part, 0);
      Raise(s.entry_line, in.ramp, part);
      Raise(s.entry_extension, in.ramp, in.ramp);
    }
  }
  if (out.ramp != 0) {
    const double W = out.ramp_arc ? len(s.exit_lead) : 0, X = len(s.exit_line);
    if (W + X > 0) {
      const double part = W * out.ramp / (W + X);
      Raise(s.exit_lead, 0, part);
      Raise(s.exit_line, part, out.ramp);
      Raise(s.exit_extension, out.ramp, out.ramp);
    }
  }
  return 0;
}

int32_t BuildLoopLeads(int32_t a, const TPt3d* start, CPath& path, int32_t side, const trOpInfo& info, bool force,
                       const LeadWalls& walls, uint8_t& clean, uint8_t& usable, const LoopLeadSlots& slots) {
  LeadSettings settings;
  const PocketEngineHooks& hooks = PocketEngineHooks::Get();
  // A hook that is absent or fails leaves default settings, which ask for no elements; anything it
  // had partly written is thrown away.
  if (!hooks.leadSettings || !hooks.leadSettings(info, settings)) settings = LeadSettings{};
  return BuildLoopLeads(a, start, path, side, settings, force, walls, clean, usable, slots);
}
