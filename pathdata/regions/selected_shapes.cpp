/*
 * Turns selected points, lines, circles and curves into shape records, each holding the first,
 * last and next entity of a chain with its start and end positions and parameters.
 * BuildSelectedShapes copies the selection, BuildShapesFromRefs tries each entry that is still
 * selected as a seed, and a Tracer walks the joins from there. The tracer deselects what it
 * passes, so a chain picked through several of its entities yields one record, and the builder
 * restores the flags afterwards. Positions in a record are in the operation CS, while parameters
 * are worked out in the entity's own CS. Handles and stored bytes hold fixed-size record images
 * written by EncodeShapeRec and read by DecodeShapeRec, and loading stored shapes checks them
 * again against the present geometry.
 */
#include "pathdata/regions/selected_shapes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "geometry/arc_measures.h"
#include "geometry/clipping.h"
#include "geometry/coord_systems.h"
#include "geometry/cs_find.h"
#include "geometry/curve_data.h"
#include "geometry/entity_access.h"
#include "geometry/joins.h"
#include "geometry/le_codec.h"
#include "geometry/machine_def_seam.h"
#include "geometry/nearest_points.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/curve_nearest.h"
#include "pathdata/curves/curve_store.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_base.h"
#include "platform/memory.h"

namespace {

// Shared by the whole process and replaced as a set by SetShapeServiceHooks. Each use tests the
// member first: without a box hook lines are not clipped, and without the lathe hooks
// ShapeLatheMode answers false.
ShapeServiceHooks gHooks;

// Curve parameters this close to an end count as that end when a seam point is resolved.
constexpr double kSeamParamTol = 5e-05;

// Also used on the packed record's arrays, hence the byte copies.
TPt3d P3(const double* v) {
  double d[3];
  std::memcpy(d, v, sizeof d);
  return TPt3d{d[0], d[1], d[2]};
}
void Put3(double* out, const TPt3d& p) {
  const double d[3] = {p.x, p.y, p.z};
  std::memcpy(out, d, sizeof d);
}

int16_t OpCS() { return int16_t(GetCurOpCS()); }

// A position from one CS into another; 0 on either side means "as it is".
bool ToCS(TPt3d& p, int16_t from, int16_t to) {
  if (from == 0 || to == 0 || from == to) return true;
  // Worked on in a copy, so p keeps its old value when the transform fails.
  double v[3] = {p.x, p.y, p.z};
  if (!TransformPosCS(v, from, to, true)) return false;
  p = TPt3d{v[0], v[1], v[2]};
  return true;
}

// Points are the joints between edges. The walks step point, edge, point, and end at a neighbour
// that is not one of these three types.
bool IsEdgeType(int32_t type) { return type == kGeoLine || type == kGeoCircle || type == kGeoCurve; }

// Every walk along a chain is bounded by the number of slots there are: joins that do not agree
// with each other (a damaged part) must not keep a walk going for ever.
int64_t WalkLimit() {
  int64_t n = 4;
  for (int32_t type : {kGeoPoint, kGeoLine, kGeoCircle, kGeoCurve})
    n += std::max<int32_t>(0, GetGeoSlotCount(type));
  // With 10 points, 6 lines, 2 circles and no curves, n is 4 + 18 = 22 and the limit 44, more
  // steps than a walk needs to visit each entity once. A negative slot count adds nothing.
  return 2 * n;
}

GeoRef Join(const GeoRef& e, int32_t end) { return GetGeoConnect(e, end); }

// The join of e other than `via` (its start join unless that is `via`).
GeoRef OtherJoin(const GeoRef& e, const GeoRef& via) {
  // When both ends of e sit on the same point, the answer is `via` again.
  const GeoRef first = Join(e, 1);
  return first == via ? Join(e, 2) : first;
}

void Clear(const GeoRef& r) {
  // The range test is needed because Run hands over a neighbour before it has checked that it is
  // valid.
  if (IsGeoRefInRange(r, false)) SetGeoSelected(r, false, false);
}

bool PointPos(const GeoRef& p, int16_t cs, TPt3d& out) {
  double v[3];
  if (!GetGeoStartInCS(p, cs, v)) return false;
  out = P3(v);
  return true;
}

// The arc of a circle entity in its own CS; a full circle starts at centre + (radius, 0, 0) and
// runs counter-clockwise. With reverse the ends are exchanged and the direction flipped.
bool CircleGeoOwn(const GeoRef& ref, bool reverse, trCircleGeo& out) {
  trCircle c;
  if (!GetCircleInCS(ref.slot, 0, c)) return false;
  out.centre = P3(c.centre);
  out.radius = c.radius;
  if (!c.joined) {
    out.start = out.centre + TPt3d{c.radius, 0, 0};
    out.end = out.start;
    out.direction = 1;
  } else {
    out.start = P3(c.start);
    out.end = P3(c.end);
    // 1 is counter-clockwise; any other stored value is taken as clockwise.
    out.direction = c.dir == 1 ? 1 : 0;
  }
  if (reverse) {
    std::swap(out.start, out.end);
    out.direction = out.direction == 1 ? 0 : 1;
  }
  return true;
}

bool LineGeoIn(const GeoRef& ref, int16_t cs, trLineGeo& out) {
  trLine l;
  if (!GetLineInCS(ref.slot, cs, true, l)) return false;
  out.start = P3(l.start);
  out.end = P3(l.end);
  return true;
}

bool CurveRange(const GeoRef& ref, double& t0, double& t1) {
  return GetCurveParamRange(GetCurWG(), ref.slot, &t0, &t1);
}

int32_t CircleDir(const GeoRef& ref) {
  trCircle c;
  // A record that cannot be read gives 0, the same answer as clockwise.
  if (!GetCircleRecord(ref.slot, false, c)) return 0;
  return c.dir == 1 ? 1 : 0;
}

// Lower type, or the same type and a lower slot.
bool Lower(const GeoRef& a, const GeoRef& b) {
  return a.type < b.type || (a.type == b.type && a.slot < b.slot);
}

// Fills in what tracing leaves empty, so it must run after TraceShape: the mark positions and
// parameters start as copies of the traced ends. Setting the valid flags makes LoadStoredShapes
// trust the parameters over the positions later.
void CompleteRecord(trShapeRec& r) {
  std::memset(r.paramsValid, 1, sizeof r.paramsValid);
  r.markStartParam = r.startParam;
  r.markEndParam = r.endParam;
  std::memcpy(r.markStartPt, r.startPt, sizeof r.startPt);
  std::memcpy(r.markEndPt, r.endPt, sizeof r.endPt);
  r.markCode = 2;
  r.sideCode = 0;
  // A line runs forward when the shape leaves it through its second join. For circles and curves
  // forward is the opposite of direction, so a counter-clockwise arc (direction 1) gets 0.
  if (r.firstGeo.type == kGeoLine)
    r.forward = Join(r.firstGeo, 2) == r.nextGeo ? 1 : 0;
  else
    r.forward = r.direction == 0 ? 1 : 0;
}

// ---- Tracing one chain ----------------------------------------------------------------------

class Tracer {
 public:
  // Keeps references to the caller's record and flags, so both must outlive the tracer.
  // rec.firstGeo must already hold the seed. The operation CS is read once here, which keeps all
  // positions of one record in the same system.
  Tracer(trShapeRec& rec, const ShapeTraceFlags& f) : r_(rec), f_(f), cs_(OpCS()) {}

  // Reduces the seed to an edge and its two joins, then picks the route: no valid join goes to
  // Lone, two valid joins to WalkBack, and a single one to the neighbour across it or, failing
  // that, to AloneFrom. True means a shape was found and is of a kind the flags ask for.
  bool Run() {
    if (!f_.closedWanted && !f_.openWanted) return false;
    const GeoRef sel = r_.firstGeo;
    GeoRef s;
    if (sel.type == kGeoPoint) {
      const GeoRef r1 = Join(sel, 1), r2 = Join(sel, 2);
      const GeoRef a = f_.pointFirstRefFirst ? r1 : r2, b = f_.pointFirstRefFirst ? r2 : r1;
      // The preferred edge is taken if it is usable, otherwise the other one. A point without a
      // usable edge on either side is just deselected.
      s = IsValidGeo(a) && IsEdgeType(a.type) ? a : (IsValidGeo(b) && IsEdgeType(b.type) ? b : kNoGeoRef);
      if (s == kNoGeoRef) {
        Clear(sel);
        return false;
      }
      // The picked point becomes the back join, so the first walk leaves the edge through it.
      b_ = sel;
      f_join_ = OtherJoin(s, sel);
    } else {
      if (!IsValidGeo(sel) || !IsEdgeType(sel.type)) return false;
      s = sel;
      b_ = Join(s, 1);
      f_join_ = Join(s, 2);
    }
    seed_ = s;
    r_.firstGeo = s;
    Clear(s);

    bool bv = IsValidGeo(b_), fv = IsValidGeo(f_join_);
    if (bv && !fv) {
      // Moves a single valid join into f_join_, so that the case of one joined end has to be
      // handled only once.
      std::swap(b_, f_join_);
      std::swap(bv, fv);
    }
    if (bv && fv) {
      // Both ends on one point that joins nothing else: the entity is closed on itself.
      if (b_ == f_join_ && Join(b_, 1) == s && Join(b_, 2) == s) {
        Clear(b_);
        return Lone(s, true, b_);
      }
      return WalkBack(b_);
    }
    if (fv) {
      const GeoRef l = f_join_;
      // With one joined end the trace restarts from the neighbour x and walks back through l.
      // WalkBack then meets s, finds no join at its far end and starts the open shape at l,
      // leaving s out.
      const GeoRef x = NextConnectedGeo(s, l);
      Clear(l);
      if (x == s) return Lone(s, true, l);
      Clear(x);
      if (!IsValidGeo(x) || !GeoIsConnected(x)) return AloneFrom(s, l);
      seed_ = x;
      r_.firstGeo = x;
      b_ = l;
      f_join_ = OtherJoin(x, l);
      return WalkBack(l);
    }
    return Lone(s, false, kNoGeoRef);
  }

 private:
  // The seed alone, travelled from the join L to its free end (a zero-length shape at L would be
  // no shape at all). With one end joined the entity's end slots need not follow its geometry,
  // so the free end is the end farther from L. A circle with one join is still a full circle:
  // it runs round from L.
  bool AloneFrom(const GeoRef& s, const GeoRef& l) {
    TPt3d p;
    if (!PointPos(l, cs_, p)) return false;
    r_.firstGeo = r_.lastGeo = s;
    r_.nextGeo = kNoGeoRef;
    r_.endsOnFirst = 1;
    Put3(r_.startPt, p);
    r_.startParam = GeoParamOfPoint(s, p, cs_, false);
    if (s.type == kGeoCircle) {
      Put3(r_.endPt, p);
      r_.endParam = r_.startParam;
      r_.direction = CircleDir(s);
      return f_.closedWanted;
    }
    TPt3d a, b;
    if (!EvalGeoPointAt(s, 0, cs_, a) || !EvalGeoPointAt(s, 1, cs_, b)) return false;
    // The farther end wins and a tie goes to parameter 1. With L at the entity's start, b is
    // farther: endParam is 1 and direction 0. With L at its end, a is farther: endParam is 0 and
    // direction 1.
    const bool toEnd = (b - p).length() >= (a - p).length();
    Put3(r_.endPt, toEnd ? b : a);
    r_.endParam = toEnd ? 1.0 : 0.0;
    r_.direction = toEnd ? 0 : 1;
    return f_.openWanted;
  }

  // A shape of one entity: without joins (closedOnItself false) or closed on itself through the
  // point `vertex`.
  bool Lone(const GeoRef& s, bool closedOnItself, const GeoRef& vertex) {
    r_.firstGeo = r_.lastGeo = s;
    r_.nextGeo = kNoGeoRef;
    // IsShapeValid accepts a record with this flag when first and last are equal, without walking
    // joins, which a lone entity may not have.
    r_.endsOnFirst = 1;
    r_.direction = 0;
    switch (s.type) {
      case kGeoLine: {
        trLineGeo seg;
        if (!LineGeoIn(s, cs_, seg)) return false;
        // Only a line without joins is cut to the stock box; one held by a point keeps its own
        // extent. If the hook is unset or returns false, the stored ends are used.
        if (!closedOnItself && f_.stockBox && gHooks.stockBoxOfCS) {
          CBox3d box;
          if (gHooks.stockBoxOfCS(cs_, &box)) ClipLineToBox(seg, cs_, box);
        }
        Put3(r_.startPt, seg.start);
        Put3(r_.endPt, seg.end);
        // Taken after the clipping so that the parameters describe the clipped ends: a line from x
        // = 0 to 10 cut to 2..8 gets 0.2 and 0.8.
        r_.startParam = GeoParamOfPoint(s, seg.start, cs_, false);
        r_.endParam = GeoParamOfPoint(s, seg.end, cs_, false);
        return f_.openWanted;
      }
      case kGeoCircle: {
        TPt3d p;
        // PointPos fills p as part of the test, so the empty branch means the start is already set
        // at the vertex. Otherwise the circle starts at centre + (0, radius, 0) in the CS of its
        // record: centre (5, 5) with radius 2 gives (5, 7), which is then moved to the operation
        // CS.
        if (closedOnItself && f_.vertexStart && PointPos(vertex, cs_, p)) {
        } else {
          trCircle c;
          if (!GetCircleRecord(s.slot, false, c)) return false;
          p = P3(c.centre) + TPt3d{0, c.radius, 0};
          if (!ToCS(p, c.cs, cs_)) return false;
        }
        Put3(r_.startPt, p);
        Put3(r_.endPt, p);
        r_.direction = CircleDir(s);
        r_.startParam = r_.endParam = GeoParamOfPoint(s, p, cs_, false);
        return f_.closedWanted;
      }
      case kGeoCurve: {
        double t0 = 0, t1 = 1;
        if (!CurveRange(s, t0, t1)) return false;
        TPt3d a, b;
        if (!EvalGeoPointAt(s, t0, cs_, a) || !EvalGeoPointAt(s, t1, cs_, b)) return false;
        Put3(r_.startPt, a);
        Put3(r_.endPt, b);
        r_.startParam = t0;
        r_.endParam = t1;
        // Whether the shape is closed is asked of the curve, not taken from closedOnItself, so a
        // closed curve without joins also needs closedWanted.
        return IsCurveClosed(GetCurWG(), s.slot) ? f_.closedWanted : f_.openWanted;
      }
      default:
        return false;
    }
  }

  // Walks from the seed through `from`, deselecting as it goes. Coming back to the seed means a
  // closed loop. A dead end means an open chain, and the edge and point reached there become its
  // start. If the step limit runs out, there is no shape.
  bool WalkBack(const GeoRef& from) {
    GeoRef prev = seed_, at = from;
    for (int64_t guard = WalkLimit(); guard > 0; --guard) {
      Clear(at);
      const GeoRef nxt = NextConnectedGeo(prev, at);
      if (nxt == prev || !IsValidGeo(nxt) || !IsEdgeType(nxt.type))
        return f_.openWanted && FinishOpen(prev, at);
      Clear(nxt);
      if (nxt == seed_) return ClosedLoop();
      if (!f_.openWanted && Lower(nxt, r_.firstGeo)) r_.firstGeo = nxt;
      const GeoRef far = OtherJoin(nxt, at);
      // An edge with nothing joined at its far end is not taken into the chain; the shape starts
      // at the last point reached. The edge has been deselected by then, so it does not seed a
      // shape of its own in the same run.
      if (!IsValidGeo(far)) return f_.openWanted && FinishOpen(prev, at);
      prev = nxt;
      at = far;
    }
    return false;
  }

  // Places the start of a loop. With vertexStart it is the first join of the start edge, and
  // lastGeo is the neighbour across that join. Otherwise it is the middle of the edge, and the
  // shape starts and ends on that same entity with equal parameters.
  bool ClosedLoop() {
    const GeoRef e = r_.firstGeo;
    const bool atVertex = f_.closedWanted && f_.vertexStart;
    TPt3d p;
    bool paramKnown = false;
    if (atVertex) {
      if (!PointPos(Join(e, 1), cs_, p)) return false;
    } else {
      switch (e.type) {
        case kGeoLine: {
          trLineGeo seg;
          if (!LineGeoIn(e, cs_, seg)) return false;
          MidPoint3d(p, seg.start, seg.end);
          break;
        }
        case kGeoCircle: {
          trCircleGeo arc;
          if (!CircleGeoOwn(e, false, arc)) return false;
          p = ArcMidPoint(arc, nullptr);
          if (!ToCS(p, GetGeoCS(e), cs_)) return false;
          break;
        }
        case kGeoCurve: {
          double t0 = 0, t1 = 1;
          if (!CurveRange(e, t0, t1)) return false;
          // The middle of a curve is chosen by parameter (a range of 0.2 to 0.6 gives 0.4), so the
          // value is kept rather than searched for again from the position.
          r_.startParam = (t0 + t1) / 2;
          if (!EvalGeoPointAt(e, r_.startParam, cs_, p)) return false;
          paramKnown = true;
          break;
        }
        default:
          return false;
      }
    }
    if (!paramKnown) r_.startParam = GeoParamOfPoint(e, p, cs_, false);
    r_.direction = e.type == kGeoCircle ? CircleDir(e) : 0;
    r_.endsOnFirst = (!f_.vertexStart && ShapeLatheMode() && f_.openWanted && f_.latheHandling) ? 1 : 0;
    Put3(r_.startPt, p);
    Put3(r_.endPt, p);
    if (atVertex) {
      r_.lastGeo = NextConnectedGeo(e, Join(e, 1));
      r_.endParam = GeoParamOfPoint(r_.lastGeo, p, cs_, false);
    } else {
      r_.lastGeo = e;
      r_.endParam = r_.startParam;
    }
    // The loop leaves its first edge through the second join, which is why direction above is 0
    // for lines and curves and the stored direction for circles.
    r_.nextGeo = Join(e, 2);
    return f_.closedWanted;
  }

  // Completes an open shape. e and p arrive as the edge and outer point where WalkBack stopped;
  // with startAtSelection the seed and its back join replace them, which drops whatever lies
  // behind the seed.
  bool FinishOpen(GeoRef e, GeoRef p) {
    if (f_.startAtSelection) {
      e = seed_;
      p = b_;
    }
    r_.firstGeo = e;
    TPt3d sp;
    if (!PointPos(p, cs_, sp)) return false;
    Put3(r_.startPt, sp);
    r_.startParam = GeoParamOfPoint(e, sp, cs_, false);
    // Entering at the first join follows the entity's own sense. Entering at the second reverses
    // it: lines and curves get direction 1, and a circle gets the opposite of its stored
    // direction, so 1 becomes 0.
    if (Join(e, 1) == p) {
      r_.nextGeo = Join(e, 2);
      r_.direction = e.type == kGeoCircle ? CircleDir(e) : 0;
    } else {
      r_.nextGeo = Join(e, 1);
      r_.direction = e.type == kGeoCircle ? (CircleDir(e) != 1 ? 1 : 0) : 1;
    }
    // The forward walk begins at the seed even when the shape starts further back, because
    // WalkBack has already passed the entities in between.
    GeoRef prev = seed_, at = f_join_;
    for (int64_t guard = WalkLimit(); guard > 0; --guard) {
      Clear(at);
      const GeoRef nxt = NextConnectedGeo(prev, at);
      if (nxt == prev || !IsValidGeo(nxt) || !IsEdgeType(nxt.type) || nxt == seed_) break;
      Clear(nxt);
      const GeoRef far = OtherJoin(nxt, at);
      // As in WalkBack, an edge with a free far end is deselected but left out, so the shape ends
      // at the point before it.
      if (!IsValidGeo(far)) break;
      prev = nxt;
      at = far;
    }
    r_.lastGeo = prev;
    TPt3d ep;
    if (!PointPos(at, cs_, ep)) return false;
    Put3(r_.endPt, ep);
    r_.endParam = GeoParamOfPoint(prev, ep, cs_, false);
    r_.endsOnFirst = r_.firstGeo == r_.lastGeo ? 1 : 0;
    return true;
  }

  trShapeRec& r_;
  const ShapeTraceFlags& f_;
  int16_t cs_;
  // Edge from which both walks start. Run moves it to the neighbour when the picked edge has a
  // single valid join.
  GeoRef seed_ = kNoGeoRef;
  // The seed's join that WalkBack leaves through, and the start point when startAtSelection is
  // set.
  GeoRef b_ = kNoGeoRef;
  // The seed's other join, where the forward walk in FinishOpen begins.
  GeoRef f_join_ = kNoGeoRef;
};

}  // namespace

// ---- Records --------------------------------------------------------------------------------

trShapeRec EmptyShapeRec() {
  trShapeRec r;
  std::memset(&r, 0, sizeof r);
  // Set after the zero fill, because an entity that is absent must compare equal to kNoGeoRef.
  r.firstGeo = r.lastGeo = r.nextGeo = kNoGeoRef;
  return r;
}

// The order of the writes is the storage format: DecodeShapeRec reads the same fields in the same
// order, so a change here needs the same change there. out must have room for kShapeRecSize bytes;
// they are zeroed first.
void EncodeShapeRec(const trShapeRec& r, uint8_t* out) {
  using namespace lecodec;
  std::memset(out, 0, kShapeRecSize);
  Writer w(out);
  w.i32(r.sideCode);
  for (const GeoRef* g : {&r.firstGeo, &r.lastGeo, &r.nextGeo}) {
    w.i32(g->slot);
    w.i32(g->type);
  }
  for (uint8_t b : r.paramsValid) w.u8(b);
  for (double d : {r.startParam, r.endParam, r.markStartParam, r.markEndParam}) w.f64(d);
  // Packed fields are copied out before use: they need not be aligned.
  for (const void* src : {static_cast<const void*>(r.startPt), static_cast<const void*>(r.endPt),
                          static_cast<const void*>(r.markStartPt), static_cast<const void*>(r.markEndPt)}) {
    double v[3];
    std::memcpy(v, src, sizeof v);
    for (double d : v) w.f64(d);
  }
  w.u8(r.endsOnFirst);
  w.i32(r.direction);
  for (uint8_t b : r.reserved165) w.u8(b);
  w.u8(r.forward);
  w.i32(r.markCode);
  w.i32(r.startGeoId);
}

bool DecodeShapeRec(const uint8_t* in, size_t len, trShapeRec& r) {
  using namespace lecodec;
  if (!in || len < size_t(kShapeRecSize)) return false;
  // Decoded into a local, so r stays as it was when the input is null or too short. Bytes beyond
  // one record are ignored. The entity references are not checked here; that is left to
  // IsShapeValid.
  trShapeRec o;
  Reader rd(in);
  o.sideCode = rd.i32();
  for (GeoRef* g : {&o.firstGeo, &o.lastGeo, &o.nextGeo}) {
    const int32_t slot = rd.i32();
    const int32_t type = rd.i32();
    *g = GeoRef{slot, type};
  }
  for (uint8_t& b : o.paramsValid) b = rd.u8();
  o.startParam = rd.f64();
  o.endParam = rd.f64();
  o.markStartParam = rd.f64();
  o.markEndParam = rd.f64();
  for (void* dst : {static_cast<void*>(o.startPt), static_cast<void*>(o.endPt),
                    static_cast<void*>(o.markStartPt), static_cast<void*>(o.markEndPt)}) {
    double v[3];
    for (double& d : v) d = rd.f64();
    std::memcpy(dst, v, sizeof v);
  }
  o.endsOnFirst = rd.u8();
  o.direction = rd.i32();
  for (uint8_t& b : o.reserved165) b = rd.u8();
  o.forward = rd.u8();
  o.markCode = rd.i32();
  o.startGeoId = rd.i32();
  r = o;
  return true;
}

int32_t ShapeListCount(Handle list) {
  if (!list) return 0;
  // The count follows from the block size alone, so a list must be trimmed to its real length. An
  // incomplete record at the end is not counted.
  return int32_t(GetHandleSize(list) / kShapeRecSize);
}

bool GetShapeListRec(Handle list, int32_t i, trShapeRec& out) {
  if (i < 0 || i >= ShapeListCount(list)) return false;
  return DecodeShapeRec(reinterpret_cast<const uint8_t*>(*list) + size_t(i) * kShapeRecSize,
                        kShapeRecSize, out);
}

bool PutShapeListRec(Handle list, int32_t i, const trShapeRec& rec) {
  if (i < 0 || i >= ShapeListCount(list)) return false;
  EncodeShapeRec(rec, reinterpret_cast<uint8_t*>(*list) + size_t(i) * kShapeRecSize);
  return true;
}

std::vector<trShapeRec> ShapeListRecords(Handle list) {
  std::vector<trShapeRec> out(size_t(ShapeListCount(list)));
  for (size_t i = 0; i < out.size(); ++i) GetShapeListRec(list, int32_t(i), out[i]);
  return out;
}

// The caller owns the handle. Null stands both for an empty input and for a failed allocation.
Handle NewShapeList(const std::vector<trShapeRec>& recs) {
  if (recs.empty()) return nullptr;
  Handle h = NewHandle(Size(recs.size() * kShapeRecSize));
  if (!h) return nullptr;
  for (size_t i = 0; i < recs.size(); ++i) PutShapeListRec(h, int32_t(i), recs[i]);
  return h;
}

// ---- Building -------------------------------------------------------------------------------

bool TraceShape(trShapeRec& rec, const ShapeTraceFlags& flags) {
  // On entry rec.firstGeo is the seed. After a false return the record may be partly filled, and
  // entities that were passed are already deselected.
  Tracer t(rec, flags);
  return t.Run();
}

// Returns the number of shapes and hands their list to the caller through out, which owns it; out
// is null when the count is 0.
int16_t BuildShapesFromRefs(const std::vector<GeoRef>& refs, const ShapeTraceFlags& flags,
                            Handle* out) {
  // Has to come before tracing, since each Tracer reads the operation CS when it is built.
  if (flags.latheHandling) SetOpCSFromSelectionForTurning();
  if (out) *out = nullptr;
  if (!flags.closedWanted && !flags.openWanted) return 0;
  constexpr int32_t kGrowBy = 16;
  constexpr int32_t kMaxShapes = 32767;  // the count is 16-bit
  Handle list = nullptr;
  int32_t n = 0;
  bool failed = false;
  for (const GeoRef& ref : refs) {
    if (n >= kMaxShapes) break;
    // The selected test is what prevents duplicates: an entry passed by an earlier trace has lost
    // its flag and is skipped.
    if (!IsValidGeo(ref) || !IsGeoSelected(ref, false)) continue;
    if (ref.type == kGeoPoint) {
      if (!GeoIsConnected(ref)) continue;
    } else if (ref.type == kGeoLine) {
      // A line without joins can only be an open shape, so tracing it is pointless when just
      // closed ones are wanted.
      if (!GeoIsConnected(ref) && !flags.openWanted) continue;
    } else if (ref.type != kGeoCircle && ref.type != kGeoCurve) {
      continue;
    }
    trShapeRec rec = EmptyShapeRec();
    rec.firstGeo = ref;
    if (!TraceShape(rec, flags)) continue;
    CompleteRecord(rec);
    // The block grows by 16 records at a time: at n = 0, 16 and 32 it is sized for 16, 32 and 48.
    if (n % kGrowBy == 0) {
      const Size want = Size(n + kGrowBy) * kShapeRecSize;
      if (!list) {
        list = NewHandle(want);
      } else {
        SetHandleSize(list, want);
        if (MemError() != noErr) {
          failed = true;
          break;
        }
      }
      if (!list) {
        failed = true;
        break;
      }
    }
    EncodeShapeRec(rec, reinterpret_cast<uint8_t*>(*list) + size_t(n) * kShapeRecSize);
    ++n;
  }
  (void)failed;  // what was built before memory ran out is kept
  // Tracing cleared the flags of everything it passed; the entries get theirs back.
  for (const GeoRef& ref : refs)
    if (IsValidGeo(ref) && !IsGeoSelected(ref, false)) SetGeoSelected(ref, true, false);
  if (n == 0) {
    if (list) DisposeHandle(list);
    return 0;
  }
  // Cuts off the spare room, because ShapeListCount derives the count from the size: 17 shapes sit
  // in a block for 32 and would otherwise be read as 32.
  SetHandleSize(list, Size(n) * kShapeRecSize);
  if (out)
    *out = list;
  else
    DisposeHandle(list);
  return int16_t(n);
}

int16_t BuildSelectedShapes(Handle* out, bool closedWanted, bool openWanted, bool vertexStart,
                            bool latheHandling, bool pointFirstRefFirst, bool startAtSelection,
                            bool selectionMode3, bool stockBox) {
  ShapeTraceFlags f;
  f.closedWanted = closedWanted;
  f.openWanted = openWanted;
  f.vertexStart = vertexStart;
  f.latheHandling = latheHandling;
  f.pointFirstRefFirst = pointFirstRefFirst;
  f.startAtSelection = startAtSelection;
  f.selectionMode3 = selectionMode3;
  f.stockBox = stockBox;
  // A copy: tracing changes the entities' flags, never the list itself.
  std::vector<GeoRef> refs;
  CSelectList& list = GetGeoSelectList();
  if (selectionMode3)
    list.CollectOfMode(3, refs);
  else
    list.CollectAll(refs);
  const int16_t n = BuildShapesFromRefs(refs, f, out);
  RemarkSelected(false);
  return n;
}

// ---- Validity -------------------------------------------------------------------------------

bool IsShapeValid(const trShapeRec& rec, bool testPoints) {
  // Checks a record against the geometry as it is now: both end entities must exist, the end
  // positions must lie on them if testPoints is set, and a walk from firstGeo through nextGeo must
  // arrive at lastGeo.
  if (!IsValidGeo(rec.firstGeo) || !IsValidGeo(rec.lastGeo)) return false;
  if (testPoints) {
    const int16_t cs = OpCS();
    if (!IsPointOnGeo(P3(rec.startPt), rec.firstGeo, cs)) return false;
    if (!IsPointOnGeo(P3(rec.endPt), rec.lastGeo, cs)) return false;
  }
  if (rec.endsOnFirst) return rec.firstGeo == rec.lastGeo;
  // One entity with nowhere to go next must be closed in itself. A circle is, a curve may be, and
  // a line is not; a lone line is valid only through endsOnFirst above.
  if (rec.firstGeo == rec.lastGeo && !IsValidGeo(rec.nextGeo)) {
    if (rec.firstGeo.type == kGeoCircle) return true;
    if (rec.firstGeo.type == kGeoCurve) return IsCurveClosed(GetCurWG(), rec.firstGeo.slot);
    return false;
  }
  if (!IsValidGeo(rec.nextGeo) || rec.nextGeo.type != kGeoPoint || !GeoIsConnected(rec.nextGeo))
    return false;
  // nextGeo must really touch firstGeo, or the walk would follow some other chain.
  if (Join(rec.nextGeo, 1) != rec.firstGeo && Join(rec.nextGeo, 2) != rec.firstGeo) return false;
  GeoRef prev = rec.firstGeo, at = rec.nextGeo;
  for (int64_t guard = WalkLimit(); guard > 0; --guard) {
    const GeoRef nxt = NextConnectedGeo(prev, at);
    if (!IsValidGeo(nxt) || nxt == prev) return false;
    // Tested before firstGeo on purpose: a loop that starts in the middle of an edge has the same
    // entity first and last, and coming back to it is the expected end.
    if (nxt == rec.lastGeo) return true;
    if (nxt == rec.firstGeo) return false;
    const GeoRef far = OtherJoin(nxt, at);
    if (!IsValidGeo(far)) return false;
    prev = nxt;
    at = far;
  }
  return false;
}

bool IsEntityOnClosedChain(const GeoRef& e) {
  if (!IsValidGeo(e)) return false;
  // Without a join at either end there is no chain to follow, so the entity counts as closed when
  // its positions at parameters 0 and 1 coincide. With only the second end joined it cannot be
  // part of a loop.
  if (!IsValidGeo(Join(e, 1))) {
    if (IsValidGeo(Join(e, 2))) return false;
    const int16_t cs = GetCurCS();
    TPt3d a, b;
    if (!EvalGeoPointAt(e, 0, cs, a) || !EvalGeoPointAt(e, 1, cs, b)) return false;
    return SamePoint3d(a, b);
  }
  GeoRef prev = e, at = Join(e, 2);
  for (int64_t guard = WalkLimit(); guard > 0; --guard) {
    if (!IsValidGeo(at)) return false;
    const GeoRef nxt = NextConnectedGeo(prev, at);
    if (!IsValidGeo(nxt)) return false;
    if (nxt == e) return true;
    if (nxt == prev) return false;
    const GeoRef far = OtherJoin(nxt, at);
    prev = nxt;
    at = far;
  }
  return false;
}

bool IsShapeClosed(const trShapeRec& rec, bool) {
  const double tol = UnitTolerance();
  // Compared coordinate by coordinate: a difference of up to the tolerance in each of x, y and z
  // still counts as the same point.
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(rec.startPt[i] - rec.endPt[i]) > tol) return false;
  }
  if (rec.firstGeo == rec.lastGeo) return true;
  // Coinciding ends are not enough for two different entities. They must also be neighbours across
  // one of firstGeo's joins, so a chain whose ends merely touch stays open.
  for (int32_t end : {1, 2}) {
    const GeoRef node = Join(rec.firstGeo, end);
    if (IsValidGeo(node) && NextConnectedGeo(rec.firstGeo, node) == rec.lastGeo) return true;
  }
  return false;
}

// ---- Points and parameters ------------------------------------------------------------------

double GeoParamOfPoint(const GeoRef& ref, const TPt3d& point, int16_t cs, bool reverse) {
  // 0 is also the answer when the reference is invalid or a transform or lookup fails, so a caller
  // that must tell this from the start of the entity has to check the reference itself.
  if (!IsValidGeo(ref)) return 0;
  const int16_t own = GetGeoCS(ref);
  TPt3d p = point;
  if (!ToCS(p, cs, own)) return 0;
  switch (ref.type) {
    case kGeoLine: {
      trLineGeo seg;
      if (!LineGeoIn(ref, own, seg)) return 0;
      const TPt3d d = seg.end - seg.start;
      const double len2 = Dot(d, d);
      // Guards the division below against a line of practically no length.
      if (len2 <= 1e-15) return 0;
      // The point is projected onto the line and the result is not limited to 0..1: on a line from
      // x = 0 to 10, a point at x = 12 gives 1.2.
      return Dot(p - seg.start, d) / len2;
    }
    case kGeoCircle: {
      trCircleGeo arc;
      // reverse matters for circles only; lines and curves are measured in their stored sense.
      if (!CircleGeoOwn(ref, reverse, arc)) return 0;
      return ArcParamByAngle(arc, p);
    }
    case kGeoCurve: {
      const int16_t wg = GetCurWG();
      Geom::Spline s;
      if (!LoadCurveSpline(wg, ref.slot, s) || !s.evaluable()) return 0;
      // xAccuracy expressed as a step in the curve's parameter; it serves the nearest-point search
      // and the seam test below.
      const double step = s.param_accy(xAccuracy);
      TPt3d q;
      double t = SplineNearestParam(s, p, q, step);
      double t0 = 0, t1 = 1;
      trCurve rec;
      // On a closed curve parameters 0 and 1 are the same position, so the search may return the
      // end outside the joined range. With a range of 0.3 to 1, a result of 0 becomes 1; with 0 to
      // 0.7, a result of 1 becomes 0.
      if (GetCurveRecord(ref.slot, rec) && rec.joined && IsCurveClosed(wg, ref.slot) &&
          CurveRange(ref, t0, t1)) {
        // A point on the seam of a joined closed curve belongs to the end its range reaches.
        if (t < kSeamParamTol && t0 > step && t1 > 1 - kSeamParamTol) t = 1;
        else if (t > 1 - kSeamParamTol && t1 < 1 - step && t0 < kSeamParamTol) t = 0;
      }
      return t;
    }
    default:
      return 0;
  }
}

bool EvalGeoPointAt(const GeoRef& ref, double t, int16_t cs, TPt3d& out) {
  if (!IsValidGeo(ref)) return false;
  const int16_t own = GetGeoCS(ref);
  TPt3d p;
  switch (ref.type) {
    case kGeoLine: {
      trLineGeo seg;
      if (!LineGeoIn(ref, own, seg)) return false;
      // t is not limited here either, so 1.2 lies beyond the end of the line.
      p = seg.start + (seg.end - seg.start) * t;
      break;
    }
    case kGeoCircle: {
      trCircleGeo arc;
      if (!CircleGeoOwn(ref, false, arc)) return false;
      p = ArcPointAt(arc, t);
      break;
    }
    case kGeoCurve: {
      double v[3];
      if (!CurvePointAt(GetCurWG(), ref.slot, t, own, v)) return false;
      p = P3(v);
      break;
    }
    default:
      return false;
  }
  if (!ToCS(p, own, cs)) return false;
  // Written only on success, so a failed call leaves out alone.
  out = p;
  return true;
}

void EvalGeoTangentAt(TPt3d& out, const GeoRef& ref, double t, int16_t cs) {
  // The result when no tangent can be found. A line of practically no length gives the zero vector
  // instead, so callers cannot count on unit length.
  TPt3d v{1, 0, 0};
  const int16_t own = IsValidGeo(ref) ? GetGeoCS(ref) : 0;
  bool ok = false;
  switch (IsValidGeo(ref) ? ref.type : kGeoNone) {
    case kGeoLine: {
      trLineGeo seg;
      if (!LineGeoIn(ref, own, seg)) break;
      v = seg.end - seg.start;
      if (v.length() < 1e-15) v = TPt3d{};
      else v.normalize();
      ok = true;
      break;
    }
    case kGeoCircle: {
      trCircleGeo arc;
      if (!CircleGeoOwn(ref, false, arc)) break;
      const TPt3d p = ArcPointAt(arc, t);
      // The radius turned by a quarter: at the point in direction (1, 0) from the centre this
      // gives (0, 1) for a counter-clockwise arc, and the next line makes it (0, -1) for a
      // clockwise one.
      v = TPt3d{-(p.y - arc.centre.y), p.x - arc.centre.x, 0};
      if (arc.direction != 1) v = v * -1.0;
      if (!v.normalize()) v = TPt3d{1, 0, 0};
      ok = true;
      break;
    }
    case kGeoCurve: {
      double d[3];
      if (!CurveTangentAt(GetCurWG(), ref.slot, t, own, d)) break;
      v = P3(d);
      ok = true;
      break;
    }
    default:
      break;
  }
  // Only a computed tangent is turned into the requested CS; the default direction belongs to no
  // system and stays as it is.
  if (ok && cs != 0 && own != 0 && cs != own) TransformVecCS(v, own, cs);
  out = v;
}

// Looks for the nearest point on the entity in its own CS and accepts the point when SamePoint3d
// finds the two equal. Curves are tested against xAccuracy instead.
bool IsPointOnGeo(const TPt3d& point, const GeoRef& ref, int16_t cs) {
  if (!IsValidGeo(ref)) return false;
  const int16_t own = GetGeoCS(ref);
  TPt3d p = point;
  if (!ToCS(p, cs, own)) return false;
  TPt3d q;
  switch (ref.type) {
    case kGeoLine: {
      trLineGeo seg;
      if (!LineGeoIn(ref, own, seg)) return false;
      NearestPointOnLine(seg, p, q);
      break;
    }
    case kGeoCircle: {
      trCircleGeo arc;
      if (!CircleGeoOwn(ref, false, arc)) return false;
      NearestPointOnArc(arc, true, p, q);
      break;
    }
    case kGeoCurve: {
      const double v[3] = {p.x, p.y, p.z};
      return IsPointOnStoredCurve(GetCurWG(), ref.slot, true, xAccuracy, v);
    }
    default:
      return false;
  }
  return SamePoint3d(p, q);
}

// p is in the operation CS. For a circle it is also an output, moved onto the circle; lines and
// curves leave it unchanged. An invalid reference or an unreadable line or circle is reported as
// inside.
int GeoPointLocation(TPt3d& p, const GeoRef& ref) {
  if (!IsValidGeo(ref)) return kLocInside;
  const int16_t cs = OpCS();
  switch (ref.type) {
    case kGeoLine: {
      trLineGeo seg;
      if (!LineGeoIn(ref, cs, seg)) return kLocInside;
      TPt3d q = p;
      PerpendicularFoot(p, seg, q);
      return LocateOnSegment(seg, q);
    }
    case kGeoCircle: {
      trCircle c;
      int16_t in = cs;
      // If the circle cannot be expressed in the operation CS, the test is done in its own CS, and
      // the point is taken there and back.
      if (!GetCircleInCS(ref.slot, cs, c)) {
        in = GetGeoCS(ref);
        if (!GetCircleInCS(ref.slot, in, c)) return kLocInside;
      }
      trCircleGeo arc;
      arc.centre = P3(c.centre);
      arc.radius = c.radius;
      if (c.joined) {
        arc.start = P3(c.start);
        arc.end = P3(c.end);
        arc.direction = c.dir == 1 ? 1 : 0;
      } else {
        arc.start = arc.end = arc.centre + TPt3d{c.radius, 0, 0};
        arc.direction = 1;
      }
      TPt3d q = p;
      if (!ToCS(q, cs, in)) return kLocInside;
      TPt3d v{q.x - arc.centre.x, q.y - arc.centre.y, 0};
      // Moves the point along its radius onto the circle: with centre (0, 0) and radius 5, (6, 8)
      // becomes (3, 4). A point at the centre has no direction to move in and stays where it is.
      if (v.ScaleXYToLength(arc.radius, 1e-15)) {
        q.x = arc.centre.x + v.x;
        q.y = arc.centre.y + v.y;
      }
      const int code = LocateOnArc(arc, q, true);
      ToCS(q, in, cs);
      p = q;
      return code;
    }
    case kGeoCurve: {
      const int16_t own = GetGeoCS(ref);
      TPt3d q = p;
      if (!ToCS(q, cs, own)) return kLocOutside;
      const double v[3] = {q.x, q.y, q.z};
      // Curves report just inside or outside; the end codes are not used for them.
      return IsPointOnStoredCurve(GetCurWG(), ref.slot, true, xAccuracy, v) ? kLocInside : kLocOutside;
    }
    default:
      return kLocInside;
  }
}

int FeaturePointLocation(const TPt3d& p, const CFeature& f) {
  const std::shared_ptr<Geom::GeomBase> g = f.make_geom();
  if (!g) return kLocOutside;
  const double t = g->param(p);
  // What gets classified is the point's counterpart on the feature, not the point itself, so a
  // point beside the feature can still be inside.
  const TPt3d q = g->eval(t);
  const TPt3d s = g->sp(), e = g->ep();
  // On a closed feature start and end coincide, so the parameter decides: 0 reports the start and
  // 1 the end. The comparisons are in 2D and ignore z.
  if (SamePoint2d(q, s)) return (SamePoint2d(q, e) && t >= 0.5) ? kLocAtEnd : kLocAtStart;
  if (SamePoint2d(q, e)) return kLocAtEnd;
  return (t > 0 && t < 1) ? kLocInside : kLocOutside;
}

// ---- Stored process shapes ------------------------------------------------------------------

bool LoadStoredShapes(const uint8_t* bytes, size_t len, std::vector<trShapeRec>& out) {
  out.clear();
  // The bytes must be a whole number of records; otherwise out stays empty. No bytes at all is a
  // valid empty list.
  if (len % size_t(kShapeRecSize) != 0 || (len > 0 && !bytes)) return false;
  const int16_t cs = OpCS();
  for (size_t off = 0; off < len; off += kShapeRecSize) {
    trShapeRec r;
    DecodeShapeRec(bytes + off, len - off, r);
    // Records whose chain no longer exists are dropped, so out can be shorter than the stored
    // list. The positions are not tested, because they may be out of date and are recomputed
    // below.
    if (!IsShapeValid(r, false)) continue;
    SetGeoSelected(r.firstGeo, true, false);
    const bool valid = r.paramsValid[0] == 1 && r.paramsValid[1] == 1 && r.paramsValid[2] == 1 &&
                       r.paramsValid[3] == 1;
    // With valid parameters the positions follow the geometry: a start at 0.5 on a line from x = 0
    // to 10 moves from 5 to 10 once the line reaches 20. If an evaluation fails, the stored
    // position is kept. Without them the parameters are derived from the stored positions.
    if (valid) {
      TPt3d p;
      if (EvalGeoPointAt(r.firstGeo, r.startParam, cs, p)) Put3(r.startPt, p);
      if (EvalGeoPointAt(r.firstGeo, r.markStartParam, cs, p)) Put3(r.markStartPt, p);
      if (EvalGeoPointAt(r.lastGeo, r.endParam, cs, p)) Put3(r.endPt, p);
      if (EvalGeoPointAt(r.lastGeo, r.markEndParam, cs, p)) Put3(r.markEndPt, p);
    } else {
      r.startParam = GeoParamOfPoint(r.firstGeo, P3(r.startPt), cs, false);
      r.markStartParam = GeoParamOfPoint(r.firstGeo, P3(r.markStartPt), cs, false);
      r.endParam = GeoParamOfPoint(r.lastGeo, P3(r.endPt), cs, false);
      r.markEndParam = GeoParamOfPoint(r.lastGeo, P3(r.markEndPt), cs, false);
      std::memset(r.paramsValid, 1, sizeof r.paramsValid);
    }
    out.push_back(r);
  }
  return true;
}

// Inverse of LoadStoredShapes. There is no header; the length alone gives the number of records.
std::vector<uint8_t> StoreShapeBytes(const std::vector<trShapeRec>& recs) {
  std::vector<uint8_t> bytes(recs.size() * kShapeRecSize);
  for (size_t i = 0; i < recs.size(); ++i) EncodeShapeRec(recs[i], bytes.data() + i * kShapeRecSize);
  return bytes;
}

// ---- Hooks ----------------------------------------------------------------------------------

void SetShapeServiceHooks(const ShapeServiceHooks& hooks) { gHooks = hooks; }
const ShapeServiceHooks& GetShapeServiceHooks() { return gHooks; }

bool ShapeLatheMode() {
  // With live tooling and the palette open, the palette decides, even when it says no. The kind of
  // part is asked only otherwise.
  if (HasLiveTooling() && gHooks.camPaletteOpen && gHooks.camPaletteOpen())
    return gHooks.paletteIsLathe && gHooks.paletteIsLathe();
  return gHooks.isLathePart && gHooks.isLathePart();
}
