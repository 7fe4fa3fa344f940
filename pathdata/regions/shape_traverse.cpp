// Shapes turned into toolpath elements, entity piece by entity piece.
#include "pathdata/regions/shape_traverse.h"

#include <cmath>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "geometry/arc_measures.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/joins.h"
#include "geometry/plane_geom.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/curve_store.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/regions/part_mach_pref.h"
#include "pathdata/store/stored_path.h"

namespace {

// Below this an inner element is a rounding remnant (the double epsilon).
constexpr double kMinInnerLength = 2.220446049250313e-15;
// Parameters closer than this give an empty curve piece.
constexpr double kEmptyPiece = 1e-7;
// End parameters further apart than this on a closed curve mean a full turn.
constexpr double kFullTurn = 0.99995;

// The shape record is packed: its doubles need not be aligned.
TPt3d Pt(const double* v) {
  double d[3];
  std::memcpy(d, v, sizeof d);
  return {d[0], d[1], d[2]};
}
void PutPt(double* v, const TPt3d& p) {
  const double d[3] = {p.x, p.y, p.z};
  std::memcpy(v, d, sizeof d);
}

TPt3d ToCS(TPt3d p, int16_t from, int16_t to) { return TransformPosCS(p, from, to, true); }

// Position of a joining point in cs; false when it cannot be read.
bool JoinPosition(const GeoRef& join, int16_t cs, TPt3d& out) {
  if (join.type != kGeoPoint) return false;
  trPoint p;
  if (!GetPointInCS(join.slot, cs, p)) return false;
  out = {p.x, p.y, p.z};
  return true;
}

// The join of an entity other than notThis (its start join unless that is notThis).
GeoRef OtherJoin(const GeoRef& entity, const GeoRef& notThis) {
  const GeoRef s = GetGeoConnect(entity, 1);
  return s == notThis ? GetGeoConnect(entity, 2) : s;
}

// How the pieces of a curve map back onto the curve: t = t0 + u × span, wrapped into [0, 1].
struct CurvePiece {
  bool curve = false;
  double t0 = 0;
  double span = 0;
};

double CurveParamOfPiece(const CurvePiece& c, double u) {
  double t = c.t0 + u * c.span;
  if (t > 1) t -= 1;
  if (t < 0) t += 1;
  return t;
}

void EmptyElement(CFeature& f) {
  f.set_type(kFeatNothing);
  f.clear_custom_ptr();
}

// A curve piece: the spline of the curve in cs from t0 to t1 in the direction of
// travel, with the element's ends as its exact ends. False: an empty piece (the element becomes
// NOTHING and the traversal ends).
bool CurvePieceElement(CFeature& f, trShapeRec& rec, int16_t cs, bool noNext, const TPt3d& start,
                       TPt3d& end, CurvePiece& piece) {
  trCurve crv;
  if (!GetCurveRecord(rec.firstGeo.slot, crv)) return false;
  const bool closed = (crv.flags & 0x2) != 0;
  double t0 = rec.startParam, t1 = 0;
  bool wrap = false;
  const auto wrapRule = [&] {
    wrap = closed && ((rec.direction == 0 && t0 >= t1) || (rec.direction == 1 && t1 >= t0));
  };
  if (rec.endsOnFirst) {
    t1 = rec.endParam;
    if (closed) {
      if (std::fabs(t0 - t1) > kFullTurn) t1 = t0;
      wrapRule();
    } else if (std::fabs(t0 - t1) <= kEmptyPiece) {
      return false;
    }
  } else if (noNext) {
    end = ToCS(Pt(rec.endPt), GetCurOpCS(), cs);
    t1 = rec.endParam;
    if (std::fabs(t0 - t1) > kFullTurn) t1 = t0;
    wrapRule();
    if (!wrap && std::fabs(t0 - t1) <= kEmptyPiece) return false;
  } else {
    t1 = GeoParamOfPoint(rec.firstGeo, end, cs, false);
    if (std::fabs(t1 - t0) <= kEmptyPiece) return false;
  }

  Geom::Spline s;
  GetCurveSpline(GetCurWG(), rec.firstGeo.slot, s, cs, false);
  if (s.k_count() <= 0) return false;
  if (!s.evaluable() && !s.ToBezier()) return false;

  piece.curve = true;
  piece.t0 = t0;
  if (wrap) {
    piece.span = rec.direction == 1 ? t1 - t0 - 1 : t1 + 1 - t0;
    if (t1 > t0 || (t1 == t0 && rec.direction == 1)) {
      s.reverse();
      t0 = 1 - t0;
      t1 = 1 - t1;
    }
    if (!s.set_seam(t0, s.param_accy(xAccuracy))) return false;
    t1 = t1 + 1 - t0;
    t0 = 0;
  } else {
    piece.span = t1 - t0;
    if (t0 > t1) {
      s.reverse();
      t0 = 1 - t0;
      t1 = 1 - t1;
    }
  }
  if (s.trim_ends(t0, t1, &start, &end, xAccuracy) < 0) return false;
  f.set_geom(s);
  return f.type == kFeatSpline;
}

bool NextShapePiece(CFeature& f, trShapeRec& rec, int16_t cs, CurvePiece& piece) {
  piece = CurvePiece{};
  const int16_t op = int16_t(GetCurOpCS());
  const GeoRef cur = rec.firstGeo;

  f.clear();
  f.init_attributes();
  std::memset(f.u.std_feat.feat_type.raw, 0, sizeof f.u.std_feat.feat_type.raw);
  f.u.std_feat.ref = cur;
  if (!IsValidGeo(cur)) {
    // A chain that no longer holds: nothing more can be traversed.
    EmptyElement(f);
    return true;
  }

  // A circle is read in cs when cs keeps its plane, else in its own CS.
  int16_t e = cs;
  trCircle circle{};
  if (cur.type == kGeoCircle) {
    if (!GetCircleRecord(cur.slot, false, circle)) {
      EmptyElement(f);
      return true;
    }
    const int32_t storedDir = int32_t(circle.dir);
    trCircle inCS = circle;
    if (SetCircleCS(inCS, cs)) circle = inCS;
    if (rec.direction != storedDir) circle.dir = circle.dir == 1 ? 0 : 1;
    e = circle.cs;
  }

  // Kind, source and attributes; the move class is 0 for cut geometry.
  int32_t kind = cur.type;
  if (cur.type == kGeoLine) {
    trLine line;
    kind = GetLineRecord(cur.slot, false, line) && line.feed ? kFeatLine : kFeatRapid;
  } else if (cur.type == kGeoCircle) {
    kind = kFeatCircle;
  } else if (cur.type == kGeoCurve) {
    kind = kFeatSpline;
  }
  f.set_type(kind);
  f.u.std_feat.ref = cur;
  const uint8_t* attr = GetGeoAttrByte(GetCurWG(), cur);
  f.set_nibble(0, attr && (*attr & 0x80) ? 0 : 1, true);
  f.u.std_feat.corner = kCornerTangent;
  f.u.std_feat.generated = 0;
  f.u.std_feat.state = kFeatValid;

  // Start.
  const TPt3d start = ToCS(Pt(rec.startPt), op, e);
  f.set_start(start);

  // Is there a next join; does a single entity end on itself?
  bool noNext = !rec.endsOnFirst && !IsValidGeo(rec.nextGeo);
  if (!rec.endsOnFirst && rec.lastGeo == rec.firstGeo && !noNext) {
    const bool rising = rec.startParam < rec.endParam;
    const bool endJoinNext = GetGeoConnect(cur, 2) == rec.nextGeo;
    if (rising == endJoinNext) rec.endsOnFirst = IsEntityOnClosedChain(cur) ? 0 : 1;
  }
  const bool last = rec.endsOnFirst != 0;

  // End.
  TPt3d end = start;
  if (rec.endsOnFirst) {
    end = ToCS(Pt(rec.endPt), op, e);
  } else if (!noNext) {
    if (!JoinPosition(rec.nextGeo, e, end)) {
      EmptyElement(f);
      return true;
    }
  } else {
    // A shape from outside without a next join: it ends at its end point (a circle closes on
    // itself).
    end = cur.type == kGeoCircle ? start : ToCS(Pt(rec.endPt), op, e);
  }
  f.set_end(end);

  // Circles and curves.
  if (cur.type == kGeoCircle) {
    trCircleGeo g;
    g.start = start;
    g.end = end;
    g.radius = circle.radius;
    g.centre = Pt(circle.centre);
    g.direction = int32_t(circle.dir);
    ArcRecalcCenter(g);
    FeatCircle& c = f.u.std_feat.feat_type.acircle;
    c.radius = g.radius;
    c.centre[0] = g.centre.x;
    c.centre[1] = g.centre.y;
    c.centre[2] = g.centre.z;
    c.direction = g.direction;
    if (e != cs) {
      const trMatrix m = *GetMatrixCSToCS(e, cs, true);
      if (f.to_spline_in_place()) f.transform(m);
    }
  } else if (cur.type == kGeoCurve) {
    if (!CurvePieceElement(f, rec, cs, noNext, start, end, piece)) {
      EmptyElement(f);
      return true;
    }
  }

  // Advance the cursor.
  if (last) return true;
  const TPt3d endInOp = ToCS(end, e, op);
  if (noNext) {
    rec.endsOnFirst = 1;
    PutPt(rec.startPt, endInOp);
    if (cur.type == kGeoCurve) rec.startParam = rec.endParam;
    return false;
  }
  const GeoRef oldNext = rec.nextGeo;
  const GeoRef first = NextConnectedGeo(cur, oldNext);
  rec.firstGeo = first;
  PutPt(rec.startPt, endInOp);
  rec.startParam = GeoParamOfPoint(first, endInOp, op, false);
  rec.nextGeo = OtherJoin(first, oldNext);
  rec.endsOnFirst = first == rec.lastGeo ? 1 : 0;
  if (first.type == kGeoCircle) {
    trCircle c;
    if (GetCircleRecord(first.slot, false, c)) {
      const int32_t dir = int32_t(c.dir);
      rec.direction = GetGeoConnect(first, 1) == rec.nextGeo ? (dir == 1 ? 0 : 1) : dir;
    }
  } else if (first.type == kGeoCurve && rec.endsOnFirst) {
    rec.direction = rec.endParam <= rec.startParam ? 1 : 0;
  }
  return false;
}

// A shape passes every entity of its chain once, and its first entity a second time when it
// closes on it. A cursor that comes back to an entity beyond that follows a chain that no longer
// leads to the shape's last entity: the walk stops there.
class ChainGuard {
 public:
  explicit ChainGuard(const trShapeRec& rec) : first_(rec.firstGeo) { seen_.insert(GeoRefWord(rec.firstGeo)); }
  // After an advance: false when the new current entity was passed before. The entities passed
  // are kept in a hash set: chains of tens of thousands of entities are walked in linear time.
  bool next(const GeoRef& cur) {
    if (cur == first_ && !closed_) {
      closed_ = true;
      return true;
    }
    return seen_.insert(GeoRefWord(cur)).second;
  }

 private:
  GeoRef first_;
  bool closed_ = false;
  std::unordered_set<uint64_t> seen_;
};

bool EndsCoincide(const CFeature& f) {
  const TPt3d a = f.start(), b = f.end();
  return std::fabs(a.x - b.x) <= xAccuracy && std::fabs(a.y - b.y) <= xAccuracy &&
         std::fabs(a.z - b.z) <= xAccuracy;
}

// The survival rules of the elements of a shape. first: the first element produced.
bool Survives(const CFeature& f, bool first, bool last, const trShapeRec& rec) {
  if (f.type == kFeatNothing) return false;
  if (!first && !last) return ShapeFeatureLength(f) > kMinInnerLength;
  if (!EndsCoincide(f)) return true;
  return first && rec.endsOnFirst && (f.type == kFeatCircle || f.type == kFeatSpline) &&
         ShapeFeatureLength(f) > xAccuracy;
}

// Walks the shape and hands every surviving element to emit.
template <class Emit>
void WalkShape(trShapeRec& rec, int16_t cs, Emit&& emit) {
  ChainGuard guard(rec);
  CFeature f;
  CurvePiece piece;
  for (bool first = true;; first = false) {
    const bool last = NextShapePiece(f, rec, cs, piece);
    if (Survives(f, first, last, rec)) emit(f, piece);
    if (last || !guard.next(rec.firstGeo)) return;
  }
}

}  // namespace

bool NextShapeFeature(CFeature& f, trShapeRec& rec, int16_t cs) {
  CurvePiece piece;
  return NextShapePiece(f, rec, cs, piece);
}

double ShapeFeatureLength(const CFeature& f) {
  switch (f.type) {
    case kFeatLine:
    case kFeatRapid:
    case kFeatThread:
    case kFeatLineIJK:
    case kFeatRapidIJK:
      return (f.end() - f.start()).length();
    case kFeatCircle:
    case kFeatArcThread:
      return ArcPathLength(FeatureCircleGeo(f));
    default: {
      const auto g = f.make_geom();
      return g ? g->length() : 0.0;
    }
  }
}

void ShapeToPath(CPath& path, trShapeRec& rec, int16_t cs) {
  PartMachiningPref pref;
  LoadPartMachiningPref(pref);
  const bool flatArcs = pref.flags[0] != 0;
  WalkShape(rec, cs, [&](CFeature& f, const CurvePiece&) {
    if (flatArcs && IsCircleKind(f.type) && f.start() != f.end() &&
        ArcHeight(FeatureCircleGeo(f)) < 2 * xAccuracy)
      f.set_type(kFeatLine);
    path.append(f);
  });
}

void ReplaceTinyArcs(CPath& path) {
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i) {
    if (!IsCircleKind(path.type_at(i)) || !path.get(i, f)) continue;
    if ((f.end() - f.start()).length() > xAccuracy && ArcHeight(FeatureCircleGeo(f)) < 2 * xAccuracy) {
      f.set_type(kFeatLine);
      path.put(i, f);
    }
  }
}

int16_t GetShapeCS(trShapeRec rec) {
  const int16_t cur = GetCurCS();
  int16_t found = cur;
  ChainGuard guard(rec);
  CFeature f;
  for (bool first = true;; first = false) {
    const GeoRef ref = rec.firstGeo;
    if (IsValidGeo(ref)) {
      if (ref.type == kGeoCircle) return GetGeoCS(ref);
      if (first) found = GetGeoCS(ref);
    }
    if (NextShapeFeature(f, rec, cur) || !guard.next(rec.firstGeo)) break;
  }
  return found;
}

void ShapeToLinePath(CPath& path, trShapeRec& rec, int16_t cs, double chordTol) {
  WalkShape(rec, cs, [&](CFeature& f, const CurvePiece& piece) {
    if (f.type != kFeatSpline) {
      path.append(f);
      return;
    }
    Geom::Spline s;
    std::vector<ParamPoint> pts;
    if (!f.get_spline(s) || !s.flatten(chordTol, pts) || pts.size() < 2) {
      path.append(f);
      return;
    }
    const TPt3d end = f.end();
    CFeature line(f);
    line.set_type(kFeatLine);
    TPt3d from = f.start();
    double u0 = 0;
    for (size_t i = 1; i < pts.size(); ++i) {
      const bool lastPt = i + 1 == pts.size();
      const TPt3d to = lastPt ? end : pts[i].pt;
      const double u1 = lastPt ? 1.0 : pts[i].t;
      line.set_start(from);
      line.set_end(to);
      FeatSpan& span = line.u.std_feat.feat_type.aspan;
      span.t0 = float(piece.curve ? CurveParamOfPiece(piece, u0) : u0);
      span.t1 = float(piece.curve ? CurveParamOfPiece(piece, u1) : u1);
      path.append(line);
      from = to;
      u0 = u1;
    }
  });
}
