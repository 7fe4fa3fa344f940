/*
 * Prepares tool paths for cutter compensation done by the machine control. AdjustCRCLeadMoves
 * rewrites a stored path in place, shifting the outer ends of the lead moves sideways by the
 * compensation distance. MergeCRCSection builds a section from a path and its tool records, has
 * OffsetCRCSection offset it, and joins the result to the section's start with a line. Tool axes
 * travel through the offset as markers: they are taken off the moves before it and put back after
 * it. Both routes take their distance from GetCompensationDistance.
 */
#include "toolpaths/effective/control_crc.h"

#include <cmath>
#include <cstring>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/offsets/offset_loops.h"
#include "pathdata/offsets/path_offset.h"
#include "pathdata/regions/part_mach_pref.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "tools/keys/tool_info.h"

namespace {

CRCCleanUpProc gCleanUp = nullptr;

bool IsLineType(int32_t t) { return t == kFeatLine || t == kFeatLineIJK; }
bool IsStraightMoveType(int32_t t) {
  return t == kFeatLine || t == kFeatRapid || t == kFeatThread || t == kFeatLineIJK ||
         t == kFeatRapidIJK;
}
bool IsCTool(const CFeature& f, int32_t code) {
  return f.type == kFeatCTool && f.u.ctool.code == code;
}
// Codes 11 and 12 open a compensated stretch, with opposite signs in AdjustCRCLeadMoves; code 13
// is what the searches there take as its end.
bool IsCRCOn(const CFeature& f) { return IsCTool(f, 11) || IsCTool(f, 12); }

double Tol() { return UnitTolerance(); }

TPt3d Sub(const TPt3d& a, const TPt3d& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
TPt3d Add(const TPt3d& a, const TPt3d& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// False for a move along Z alone, which makes the lead functions shift such a move whole instead
// of slanting it.
bool DiffersInXY(const CFeature& f) {
  const TPt3d s = f.start(), e = f.end();
  return std::fabs(s.x - e.x) > Tol() || std::fabs(s.y - e.y) > Tol();
}

CPath NewTemp(int32_t type = 0) {
  CPath p;
  p.open_ex(2, -1, true, 1, type);
  return p;
}

void AppendAll(CPath& from, CPath& out) {
  CFeature f;
  for (int32_t i = 0; i < from.count(); ++i)
    if (from.get(i, f)) out.append(f);
}

TPt3d MarkerAxis(const CFeature& f) {
  const uint8_t* data = nullptr;
  double v[3] = {0, 0, 1};
  // Three doubles take 24 bytes; a marker with less data yields the Z axis. The copy avoids
  // reading doubles through a byte pointer that may not be aligned for them.
  if (f.marker_data(&data) >= 24 && data) std::memcpy(v, data, 24);
  return {v[0], v[1], v[2]};
}

// The joining line from a feature's start to its end (a tool-axis line when f carries axes).
void MakeJoiningLine(CFeature& f) {
  // The ends and the axis are read before the type is changed, because the feature is rebuilt in
  // place. The start axis is used at both ends, so the line does not turn the tool.
  const TPt3d s = f.start(), e = f.end();
  const bool ijk = IsToolAxisKind(f.type);
  const TPt3d axis = ijk ? f.start_ijk() : TPt3d{0, 0, 1};
  f.clear_custom_ptr();
  f.set_type(ijk ? kFeatLineIJK : kFeatLine);
  f.set_start(s);
  f.trFeature::set_end(e);
  if (ijk) {
    f.set_start_ijk(axis);
    f.set_end_ijk(axis);
  }
}

}  // namespace

bool InfoHasControlCompensation(const trOpInfo& info) {
  // Tool side 2 rules out compensation here, and OffsetCRCSection likewise leaves that side
  // unflipped.
  return GetPartCRCMode(info.machineType()) != 0 && InfoUsesCompensation(info) &&
         info.get(OpInfoCommon::kToolSide) != 2;
}

bool OpHasControlCompensation(int16_t op) {
  if (GetOpStatus(op) == 0) return false;
  if (GetOpCS(op) != GetOpEffectiveCS(op)) return false;
  trOpInfo info;
  return InfoHasControlCompensation(*GetOpInfo(&info, op));
}

bool OpHasCompensatedLeads(const trOpInfo& info) {
  return InfoHasControlCompensation(info) && GetPartMachPrefFlag17() && GetMachPrefFlag8() &&
         info.GetStockA() >= Tol() && info.GetStockB() >= Tol() && info.machineType() == 0 &&
         info.kind() == 1;
}

double GetOpToolRadius(int32_t tool) {
  return GetToolType(tool) == 0 ? GetMTlRad(tool) : GetLTlTipRad(tool);
}

double GetOpAllowance(const trOpInfo& info) {
  // The field that holds the allowance depends on the machine type and then on the kind; a kind
  // not listed has an allowance of 0.
  if (info.machineType() == 1) return info.get(OpInfoField<double>{451});
  switch (info.kind()) {
    case 1:
    case 2: return info.get(OpInfoField<double>{3119});
    case 0: return info.get(OpInfoField<double>{3189});
    default: return 0;
  }
}

double GetCompensationDistance(int32_t tool, const trOpInfo& info) {
  double d = GetOpToolRadius(tool);
  // In mode 2 the allowance counts too: a radius of 5 with an allowance of 0.3 gives 5.3, while
  // another mode gives 5.
  if (GetPartCRCMode(info.machineType()) == 2) d += GetOpAllowance(info);
  return d;
}

// ---- Lead moves ---------------------------------------------------------------------------------

void MoveLeadInStart(CPath& path, int32_t n, const TPt3d& p) {
  CFeature f;
  if (!path.get(n, f)) return;
  // Taken before the start is overwritten, since the moves ahead of the lead must follow by the
  // same amount.
  const TPt3d delta = Sub(p, f.start());
  f.set_start(p);
  path.put(n, f);
  for (int32_t k = n - 1; k >= 0; --k) {
    if (!path.get(k, f)) break;
    // Code 13 closes the stretch before this one, so the change must not run back past it.
    if (IsCTool(f, 13)) break;
    if (!IsPathMotionType(f.type)) continue;
    // A straight move with travel in XY absorbs the shift by moving its end alone, and the walk
    // stops. Moving a lead start from (10,0,0) to (10,5,0) carries a plunge above it to Y 5 whole,
    // while the rapid from (0,0,20) to (10,0,20) keeps its start and now ends at (10,5,20).
    if (IsStraightMoveType(f.type) && DiffersInXY(f)) {
      f.trFeature::set_end(Add(f.end(), delta));
      path.put(k, f);
      break;
    }
    f.translate(delta);
    path.put(k, f);
  }
}

void MoveLeadOutEnd(CPath& path, int32_t n, const TPt3d& p) {
  CFeature f;
  if (!path.get(n, f)) return;
  // Mirror image of MoveLeadInStart: the following moves are carried along until a straight one
  // with XY travel takes up the shift at its start, or until compensation is switched on again.
  const TPt3d delta = Sub(p, f.end());
  f.trFeature::set_end(p);
  path.put(n, f);
  for (int32_t k = n + 1; k < path.count(); ++k) {
    if (!path.get(k, f)) break;
    if (IsCRCOn(f)) break;
    if (!IsPathMotionType(f.type)) continue;
    if (IsStraightMoveType(f.type) && DiffersInXY(f)) {
      f.set_start(Add(f.start(), delta));
      path.put(k, f);
      break;
    }
    f.translate(delta);
    path.put(k, f);
  }
}

void AdjustCRCLeadMoves(int16_t op) {
  if (GetOpStatus(op) == 0) return;
  trOpInfo info;
  GetOpInfo(&info, op);
  if (!OpHasCompensatedLeads(info)) return;
  double d = GetCompensationDistance(GetOpTool(op), info);
  if (d < Tol()) return;
  // Tool side 0 reverses the sign and code 12 reverses it once more below, so side 0 with code 12
  // ends up with a positive h.
  if (info.get(OpInfoCommon::kToolSide) == 0) d = -d;
  const int16_t slot = GetOpDataIndex(op);
  CPath path;
  OpenStoredPathIfAny(path, slot, kOpPathToolpath);
  if (!path.is_open()) return;
  const int32_t count = path.count();
  CFeature f;
  // Every probe overwrites f, which is why the feature found is read again by its index after each
  // search.
  auto find = [&](int32_t from, bool (*pred)(const CFeature&)) {
    for (int32_t i = from; i < count; ++i)
      if (path.get(i, f) && pred(f)) return i;
    return int32_t(-1);
  };
  int32_t i = 0;
  while (i < count) {
    const int32_t on = find(i, [](const CFeature& g) { return IsCRCOn(g); });
    if (on < 0) break;
    path.get(on, f);
    const double h = f.u.ctool.code == 12 ? -d : d;
    const int32_t in = find(on + 1, [](const CFeature& g) { return IsPathMotionType(g.type); });
    if (in < 0) break;
    path.get(in, f);
    TPt3d t;
    if (IsLineType(f.type) && f.deriv_at(0, t)) {
      const TPt3d s = f.start();
      // (-t.y, t.x) is the tangent turned a quarter to the left, so a positive h shifts to the
      // left of travel: with tangent (1,0) and h 5, a start at (0,0) goes to (0,5). The end of the
      // lead stays where it is.
      MoveLeadInStart(path, in, {s.x - t.y * h, s.y + t.x * h, s.z});
    }
    const int32_t off = find(in + 1, [](const CFeature& g) { return IsCTool(g, 13); });
    if (off < 0) break;
    TPt3d e{};
    bool haveEnd = false;
    // Finds the end of the last motion before the off code; the features between the two may be of
    // other types.
    for (int32_t k = off - 1; k >= 0 && !haveEnd; --k)
      if (path.get(k, f) && IsPathMotionType(f.type)) {
        e = f.end();
        haveEnd = true;
      }
    // Also stops at the next switch-on, so a stretch without a lead-out does not borrow a move
    // from the following one.
    const int32_t out = find(off + 1, [](const CFeature& g) {
      return IsPathMotionType(g.type) || IsCRCOn(g);
    });
    if (out < 0) break;
    path.get(out, f);
    const TPt3d s = f.start();
    // The lead-out is shifted only if it is a line that starts, within tolerance on each axis,
    // where the compensated motion ended.
    if (haveEnd && IsLineType(f.type) && std::fabs(s.x - e.x) <= Tol() &&
        std::fabs(s.y - e.y) <= Tol() && std::fabs(s.z - e.z) <= Tol() && f.deriv_at(1, t)) {
      const TPt3d end = f.end();
      MoveLeadOutEnd(path, out, {end.x - t.y * h, end.y + t.x * h, end.z});
    }
    // Resumes at out itself and not behind it, because out may be the next switch-on code.
    i = out;
  }
  // Also reached through the breaks above, so leads already moved are stored even if a later
  // stretch is incomplete.
  path.commit();
  path.close();
}

// ---- Tool axes through the offset -------------------------------------------------------------

bool IsToolAxisMarker(const CFeature& f) {
  return f.type == kFeatMarker && f.is_marker(kToolAxisMarker);
}

void AddToolAxisMarker(const TPt3d& axis, CPath& path) {
  CFeature m;
  MakeMarkerFeature(kToolAxisMarker, m);
  const double v[3] = {axis.x, axis.y, axis.z};
  m.set_marker_data(24, v);
  path.append(m);
}

bool PathStartsWithIJK(CRandomReader& reader) {
  // Looks ahead on a clone, so the caller's reader keeps its position for the offset that follows.
  std::unique_ptr<CLoopReader> r(reader.clone());
  CFeature f;
  for (; !r->at_end(); r->next()) {
    r->current(f);
    if (IsPathMotionType(f.type)) return IsToolAxisKind(f.type);
  }
  return false;
}

CPath AddToolAxisMarkers(CRandomReader& reader) {
  CPath p = NewTemp();
  CFeature f, plain;
  bool first = true;
  for (; !reader.at_end(); reader.next()) {
    reader.current(f);
    if (!IsToolAxisKind(f.type)) {
      p.append(f);
      continue;
    }
    // A start marker is written once; after that each move is followed by its end axis. Moves
    // turning from A to B and from B to C become marker A, line, marker B, line, marker C, the
    // pattern RestoreToolAxis reads back.
    if (first) AddToolAxisMarker(f.start_ijk(), p);
    first = false;
    CFeature::strip_ijk(f, plain);
    p.append(plain);
    AddToolAxisMarker(f.end_ijk(), p);
  }
  return p;
}

CPath RestoreToolAxis(CRandomReader& reader) {
  CPath p = NewTemp();
  CopyUntilMotion(reader, p);
  TPt3d a{0, 0, 1};
  bool haveAxis = false;
  CFeature f, g, out;
  while (!reader.at_end()) {
    reader.current(f);
    reader.next();
    if (IsToolAxisMarker(f)) {
      const TPt3d b = MarkerAxis(f);
      if (!haveAxis) {
        a = b;
        haveAxis = true;
      } else {
        const TPt3d c = Cross(a, b);
        const double cc = c.x * c.x + c.y * c.y + c.z * c.z;
        // For unit axes the limit is a sine of 0.00000026, so a smaller turn is ignored. The dot
        // product catches opposite axes, whose cross product is zero as well. A real turn becomes
        // a line of no length at the last point, swinging the axis from a to b.
        if (cc > 6.76e-14 || Dot(a, b) <= 0) {
          TPt3d last{};
          int32_t idx = -1;
          p.last_point(&last, &idx);
          CFeature line;
          line.set_type(kFeatLine);
          line.set_start(last);
          line.trFeature::set_end(last);
          CFeature::add_ijk(line, a, b, out);
          p.append(out);
          a = b;
        }
      }
    } else if (IsPathMotionType(f.type)) {
      // A motion feature that no marker follows keeps the current axis at both ends.
      TPt3d b = a;
      // A marker directly behind a move holds its end axis and is consumed here; otherwise the
      // next pass would treat it as a turn of its own.
      if (!reader.at_end() && IsToolAxisMarker(reader.current(g))) {
        b = MarkerAxis(g);
        reader.next();
      }
      if (haveAxis) {
        CFeature::add_ijk(f, a, b, out);
        p.append(out);
      } else {
        p.append(f);
      }
      a = b;
      haveAxis = true;
    } else {
      p.append(f);
    }
    CopyUntilMotion(reader, p);
  }
  return p;
}

// ---- Sections -----------------------------------------------------------------------------------

void SetCRCCleanUp(CRCCleanUpProc proc) { gCleanUp = proc; }

void OffsetCRCSection(int32_t tool, const trOpInfo& info, bool opposite, CRandomReader& reader,
                      CPath& out) {
  int32_t side = info.get(OpInfoCommon::kToolSide);
  // Exchanges sides 0 and 1 for the opposite direction; side 2 is left as it is.
  if (opposite && side != 2) side = side == 0 ? 1 : 0;
  OffsetSettings s;
  s.distance = -GetCompensationDistance(tool, info);
  s.side = side;
  s.sharpCorners = 1;
  s.closed = 0;
  s.defaultCornerClass = 1;
  s.filletRadius = 0;
  s.cornerThreshold = 0;
  s.smallFactor = 0.0002;
  s.useSourceTangents = 0;
  s.dropNonMotion = 0;  // utility features and tool-axis markers stay in the section
  const bool axes = PathStartsWithIJK(reader);
  if (axes) {
    CPath marked = AddToolAxisMarkers(reader);
    CPathReader r(&marked);
    r.reset();
    StampPathCopy(r, out, s, true);
  } else {
    StampPathCopy(reader, out, s, true);
  }
  // Trimming comes before the axes are restored, so it works on the stripped moves and their
  // markers. If the clean-up reports failure, the offset path is kept untrimmed.
  if (HasBridgeLine(out)) {
    CPath cut = NewTemp(out.type());
    const CRCCleanUpProc clean = gCleanUp ? gCleanUp : &TrimLoopsAtBridges;
    if (clean(out, false, true, cut)) out.swap(cut);
  }
  if (axes) {
    CPathReader r(&out);
    r.reset();
    CPath restored = RestoreToolAxis(r);
    out.swap(restored);
  }
}

void MergeCRCSection(int16_t op, bool opposite, CPath& path, CPathPos from, CPathPos to,
                     UToolRecIter first, UToolRecIter last, CPath& out) {
  CPath t = NewTemp(path.type());
  MergeUToolFeatures(path, from, to, first, last, t);
  CPathReader tr(&t);
  tr.reset();
  CFeature f;
  const int32_t b = FindNextMotionFeature(tr, f);
  // Without any motion there is nothing to offset, and the merged features are passed on
  // unchanged.
  if (b < 0) {
    AppendAll(t, out);
    return;
  }
  CPath s = NewTemp(path.type());
  trOpInfo info;
  GetOpInfo(&info, op);
  const bool line = IsLineType(f.type);
  // A leading line serves as the approach and is kept out of the offset. With a line at index 1
  // the section is read from index 2; with an arc there it is read from 1, and a joining line is
  // made in front of it.
  CPathReader sr(&t, line ? b + 1 : b);
  sr.reset();
  // When the approach line is the last feature nothing is left to offset; s then stays empty and
  // the merged section goes out as it was.
  if (b + (line ? 1 : 0) < t.count()) OffsetCRCSection(GetOpTool(op), info, opposite, sr, s);
  TPt3d q{};
  int32_t qi = -1;
  if (s.count() > 0 && s.first_point(&q, &qi)) {
    // The section's features before its first move (utility features at its start) stay.
    CFeature g;
    for (int32_t i = 0; i < b; ++i)
      if (t.get(i, g)) out.append(g);
    if (!line) MakeJoiningLine(f);
    // The approach keeps its original start and ends at the first point of the offset section,
    // which closes the gap the offset opened.
    f.trFeature::set_end(q);
    out.append(f);
    AppendAll(s, out);
  } else {
    AppendAll(t, out);
  }
}
