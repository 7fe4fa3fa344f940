/*
 * Turns profile cells into shaded render meshes and later moves those meshes without rebuilding
 * them. Both builders follow one path: allocate a list, project the profile points through
 * ViewMatrices, collect faces as FaceVertex lists, store them with FillRecord and shift all depths
 * at the end. TransformShapeMesh works in place on a finished mesh and needs the depth offset and
 * scale that the mesh was built with. The non-cutting band switch is shared state that
 * MakeRevolvedShapes reads once per call, so a change shows only in meshes built afterwards.
 */
#include "display/cutpart/shape_meshes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "display/view/view_matrices.h"
#include "geometry/plane_geom.h"
#include "platform/memory.h"
#include "solids/table/modeller_startup.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kFacingTol = 5e-5;

// One vertex of a face under construction: point index, view normal and shade.
struct FaceVertex {
  int32_t index;
  TPt3d normal;
  uint16_t shade;
};

// A profile corner carries two normals, the first for the segment that ends there and the second
// for the one that starts there. With a single normal both segments share it and the shading runs
// smoothly across the point.
TPt3d LeavingNormal(const CellVertex& v) { return v.normalCount >= 2 ? v.normal[1] : v.normal[0]; }

// The mesh's shading agreement: the light side of a normal is the side it faces.
bool Agrees(const TPt3d& n, double d, bool revolved) {
  // The revolved test is stricter near edge-on: a normal with |z| below 5e-5 agrees with no light
  // side, so its vertex drops to shade 1. The flat test has no such gap.
  if (!revolved) return (n.z > 0) == (d > 0);
  return (d > 0 && n.z >= kFacingTol) || (d <= 0 && n.z <= -kFacingTol);
}

uint16_t Shade(const TPt3d& n, const RampDescriptor& ramp, bool revolved) {
  const double d = Dot(n, LightDirection());
  const int32_t c = std::max<int32_t>(ramp.count, 1);
  // With 64 shades and d = 0.5 this gives int(0.5 * 63 + 0.5) = 32, added to the ramp's first
  // index. The clamp keeps a one-colour ramp at its only entry, even for the fallback shade 1.
  const int32_t s = Agrees(n, d, revolved) ? int32_t(std::fabs(d) * (c - 1) + 0.5) : 1;
  return uint16_t(ramp.first + std::clamp(s, 0, c - 1));
}

Handle HandleOf(const void* data, size_t bytes) {
  Handle h = NewHandle(Size(bytes));
  if (h && bytes) std::memcpy(*h, data, bytes);
  return h;
}

// Normals decide when all of them point to the same side in z. Where they disagree, as on a face
// crossing the silhouette, the turning sense of vertices 0, 1 and the middle one on screen
// decides, by the formula UpdateCellFacing also uses. The list must not be empty.
bool FacingOf(const std::vector<FaceVertex>& vs, const std::vector<TPt3d>& pts) {
  bool all = true;
  const bool first = vs[0].normal.z > 0;
  for (const FaceVertex& v : vs) all = all && ((v.normal.z > 0) == first);
  if (all) return first;
  const TPt3d& p0 = pts[size_t(vs[0].index)];
  const TPt3d& p1 = pts[size_t(vs[1].index)];
  const TPt3d& q = pts[size_t(vs[(vs.size() + 1) / 2 % vs.size()].index)];
  return (q.y - p0.y) * (p1.x - p0.x) - (q.x - p0.x) * (p1.y - p0.y) < 0;
}

// Writes the faces and points into the record; false when memory runs out.
bool FillRecord(ShapeRecord& rec, const std::vector<TPt3d>& pts,
                const std::vector<std::vector<FaceVertex>>& faces, int32_t mode, bool tip,
                int32_t flags, bool revolved) {
  rec.tip = tip ? 1 : 0;
  rec.colourSlot = mode;
  rec.flags = uint8_t(flags & 1);
  CBox3d box;
  for (const TPt3d& p : pts) box.AddPoint(p);
  // Maxima come first, then minima: ShiftDepths relies on the depth range being at indices 2 and
  // 5.
  const double b[6] = {box.max.x, box.max.y, box.max.z, box.min.x, box.min.y, box.min.z};
  std::memcpy(rec.box, b, sizeof b);
  rec.pointCount = int32_t(pts.size());
  rec.facetCount = int32_t(faces.size());
  rec.points = HandleOf(pts.data(), pts.size() * sizeof(TPt3d));
  // The block must start cleared: ReleaseShapeList walks every facet the handle has room for, and
  // those not yet filled after a failure must show null handles.
  rec.facets = NewHandleClear(Size(faces.size() * sizeof(ShapeFacet)));
  trMatrix id;
  GetIdentityMatrix(id);
  EncodeMatrix(id, rec.orientation);
  if (!rec.points || !rec.facets) return false;
  for (size_t f = 0; f < faces.size(); ++f) {
    const auto& vs = faces[f];
    ShapeFacet facet{};
    facet.visible = 1;
    facet.convex = 1;
    facet.vertexCount = int32_t(vs.size());
    std::vector<uint32_t> idx;
    std::vector<uint16_t> shades;
    std::vector<TPt3d> normals;
    for (const FaceVertex& v : vs) {
      idx.push_back(uint32_t(v.index));
      shades.push_back(v.shade);
      normals.push_back(v.normal);
    }
    facet.side = FacingOf(vs, pts) ? 1 : 0;
    // Each handle goes into the record as soon as it exists, so that releasing the list frees it
    // whatever allocation fails next.
    facet.indices = HandleOf(idx.data(), idx.size() * 4);
    // The block is reached through *rec.facets anew at each write, so the copy lands correctly
    // even if the allocation before it moved the block.
    std::memcpy(*rec.facets + f * sizeof(ShapeFacet), &facet, sizeof facet);
    facet.colours = HandleOf(shades.data(), shades.size() * 2);
    std::memcpy(*rec.facets + f * sizeof(ShapeFacet), &facet, sizeof facet);
    facet.normals = HandleOf(normals.data(), normals.size() * sizeof(TPt3d));
    std::memcpy(*rec.facets + f * sizeof(ShapeFacet), &facet, sizeof facet);
    if (!facet.indices || !facet.colours || !facet.normals) return false;
  }
  (void)revolved;
  return true;
}

// The view matrix of the current display CS with depths scaled, and the normal matrix (view
// rotation in part units with y up the screen).
void ViewMatrices(double depthScale, trMatrix& point, trMatrix& normal) {
  point = *CurrentViewMatrix();
  // Only the point matrix gets the depth scale. Scaling the normals' z as well would tilt them and
  // spoil both shade and facing.
  for (int c = 0; c < 4; ++c) point.m[2][c] *= depthScale;
  // The matrix class has to be worked out again after elements are changed by hand; the same holds
  // wherever a translation column is cleared below.
  ClassifyMatrix(point);
  GetUnscaledViewMatrix(normal);
}

// Moves points and boxes together so that they stay consistent. With centre the incoming offset is
// ignored: depths from -100 to 300 give -100, leaving -200 to 200, and the value is handed back
// for later calls. Without centre the caller's offset is applied as it is, null counting as 0.
void ShiftDepths(ShapeRecord* list, int32_t n, bool centre, double* depthOffset) {
  double offset = depthOffset ? *depthOffset : 0;
  if (centre) {
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    for (int32_t i = 0; i < n; ++i) {
      // Records left blank by the builders must not take part in the range; if all are blank, the
      // offset becomes 0.
      if (list[i].pointCount <= 0) continue;
      double b[6];
      std::memcpy(b, list[i].box, sizeof b);
      lo = std::min(lo, b[5]);
      hi = std::max(hi, b[2]);
    }
    offset = lo <= hi ? -(lo + hi) / 2 : 0;
    if (depthOffset) *depthOffset = offset;
  }
  if (offset == 0) return;
  for (int32_t i = 0; i < n; ++i) {
    ShapeRecord& r = list[i];
    if (!r.points) continue;
    auto* p = reinterpret_cast<TPt3d*>(*r.points);
    const int32_t count = GetHandleSize(r.points) / int32_t(sizeof(TPt3d));
    for (int32_t k = 0; k < count; ++k) p[k].z += offset;
    double b[6];
    std::memcpy(b, r.box, sizeof b);
    b[2] += offset;
    b[5] += offset;
    std::memcpy(r.box, b, sizeof b);
  }
}

bool gNonCuttingBandShown = false;

// A mesh without points has the empty box, so that it widens no extent.
void SetEmptyBoxes(ShapeRecord* list, int32_t n) {
  const double b[6] = {-3.4e38, -3.4e38, -3.4e38, 3.4e38, 3.4e38, 3.4e38};
  for (int32_t i = 0; i < n; ++i) std::memcpy(list[i].box, b, sizeof b);
}

// Without smooth shading every vertex of a polygon takes one shade: the mean of a quad's four,
// (s0 + 2 s1 + s2) / 4 of a tip triangle, (s0 + s2) / 2 of a prism's side.
void FlattenQuad(std::vector<FaceVertex>& q) {
  const uint16_t s = uint16_t((q[0].shade + q[1].shade + q[2].shade + q[3].shade) >> 2);
  for (FaceVertex& v : q) v.shade = s;
}
void FlattenTip(std::vector<FaceVertex>& t) {
  // The middle vertex is the tip itself, which is why it carries double weight.
  const uint16_t s = uint16_t((t[0].shade + 2 * t[1].shade + t[2].shade) >> 2);
  for (FaceVertex& v : t) v.shade = s;
}
void FlattenSide(std::vector<FaceVertex>& q) {
  // A side holds its shades in the order sa, sa, sb, sb, so vertices 0 and 2 pick up each end
  // once.
  const uint16_t s = uint16_t((q[0].shade + q[2].shade) >> 1);
  for (FaceVertex& v : q) v.shade = s;
}

// Releases a half-built list and reports the shortage as an empty result.
void Fail(ShapeRecord** out, ShapeRecord* list) {
  ReleaseShapeList(&list);
  *out = nullptr;
}

}  // namespace

void SetNonCuttingBandShown(bool on) { gNonCuttingBandShown = on; }
bool IsNonCuttingBandShown() { return gNonCuttingBandShown; }

uint16_t ShadeOfNormal(const TPt3d& n, const RampDescriptor& ramp) { return Shade(n, ramp, true); }

// Recomputes the side from the points alone. A null handle, fewer than three vertices or an index
// past the points leaves the old side in place.
void UpdateCellFacing(ShapeFacet& facet, Handle points) {
  if (!points || !facet.indices || facet.vertexCount < 3) return;
  const auto* idx = reinterpret_cast<const uint32_t*>(*facet.indices);
  const auto* pts = reinterpret_cast<const TPt3d*>(*points);
  const int32_t count = GetHandleSize(points) / int32_t(sizeof(TPt3d));
  const int32_t n = facet.vertexCount;
  // Indices may carry the edge colour flag, which must be masked off before they address a point.
  // The third vertex is taken about halfway round, 2 of a quad or 16 of a 32-sided cap, to span a
  // wide triangle.
  const uint32_t i0 = idx[0] & ~kEdgeColourFlag, i1 = idx[1] & ~kEdgeColourFlag,
                 iq = idx[(n + 1) / 2 % n] & ~kEdgeColourFlag;
  if (int64_t(std::max({i0, i1, iq})) >= count) return;
  const TPt3d &p0 = pts[i0], &p1 = pts[i1], &q = pts[iq];
  facet.side = (q.y - p0.y) * (p1.x - p0.x) - (q.x - p0.x) * (p1.y - p0.y) < 0 ? 1 : 0;
}

// Record i belongs to cell i: a missing cell or one with fewer than two points keeps its blank
// record instead of being dropped. *out stays null until the whole list is complete, so a caller
// does not see a partial mesh.
void MakeRevolvedShapes(const CellList& cells, int16_t cs, int32_t mode, int32_t meridians,
                        const trMatrix* matrix, double depthScale, ShapeRecord** out, bool centre,
                        double* depthOffset) {
  *out = nullptr;
  const int32_t count = int32_t(cells.size());
  if (count == 0) return;
  ShapeRecord* list = AllocShapeList(count);
  if (!list) return;
  SetEmptyBoxes(list, count);
  // The program's smooth shading setting (graphics preferences).
  const bool smooth = GetSmoothShade();
  const bool noncutShown = gNonCuttingBandShown;
  bool modeller = false;
  const int16_t savedCS = GetDisplayCS(&modeller);
  // The display CS is switched only while the matrices are read. It is back in place before the
  // mesh loop, so neither a failed allocation nor an exception there leaves the wrong CS active.
  SetDisplayCS(cs, false);
  trMatrix pm, nm;
  ViewMatrices(depthScale, pm, nm);
  if (matrix) {
    ConcatMatrices(pm, *matrix);
    trMatrix turn = *matrix;
    // A placement turns normals but must not move them, so its translation is left out.
    for (int r = 0; r < 3; ++r) turn.m[r][3] = 0;
    ClassifyMatrix(turn);
    ConcatMatrices(nm, turn);
  }
  SetDisplayCS(savedCS, modeller);
  const RampDescriptor ramp = RenderRamp(mode);
  const int32_t n = std::max(meridians, 3);
  const double tipTol = 10 * UnitTolerance();
  // Every ring uses the same n angles, so their sines and cosines are tabled once. With n = 4,
  // meridian 1 takes (2, 0, 5) to (0, 2, 5).
  std::vector<double> cosA(static_cast<size_t>(n)), sinA(static_cast<size_t>(n));
  for (int32_t j = 0; j < n; ++j) {
    cosA[size_t(j)] = std::cos(2 * kPi * j / n);
    sinA[size_t(j)] = std::sin(2 * kPi * j / n);
  }
  auto turnAbout = [&](const TPt3d& v, int32_t j) {
    return TPt3d{v.x * cosA[size_t(j)] - v.y * sinA[size_t(j)],
                 v.x * sinA[size_t(j)] + v.y * cosA[size_t(j)], v.z};
  };
  auto viewNormal = [&](const TPt3d& v, int32_t j) {
    TPt3d t = turnAbout(v, j);
    TransformNorm(t, nm);
    return t;
  };
  // A shortage the render's recovery answers leaves by exception: the half-built list goes.
  try {
  for (int32_t c = 0; c < count; ++c) {
    if (!cells[size_t(c)] || cells[size_t(c)]->points.size() < 2) continue;
    // This is a copy because the tip's radius is set to exactly 0 below; the caller's cell stays
    // unchanged.
    std::vector<CellVertex> v = cells[size_t(c)]->points;
    const bool closed = cells[size_t(c)]->closed != 0;
    const int32_t u = int32_t(v.size());
    const bool tip = !closed && v.back().x <= tipTol;
    if (tip) v.back().x = 0;
    // A tip is no ring, since all its meridians coincide. Five profile points with a tip and n = 8
    // give 4 rings, 33 points and tip index 32.
    const int32_t rings = tip ? u - 1 : u;
    std::vector<TPt3d> pts;
    pts.reserve(size_t(rings * n + (tip ? 1 : 0)));
    // Points must be stored ring by ring, because the faces address them as ring * n + j.
    for (int32_t i = 0; i < rings; ++i)
      for (int32_t j = 0; j < n; ++j) {
        TPt3d p = turnAbout({v[size_t(i)].x, v[size_t(i)].y, v[size_t(i)].z}, j);
        TransformPos(p, pm);
        pts.push_back(p);
      }
    const int32_t tipIndex = int32_t(pts.size());
    if (tip) {
      TPt3d p{0, 0, v.back().z};
      TransformPos(p, pm);
      pts.push_back(p);
    }
    // The cutting part in its band (a holder's in band 2 while non-cutting parts are shown),
    // the non-cutting top and tip in band 2 while they are shown.
    const ProfileCell& cell = *cells[size_t(c)];
    const RampDescriptor cutRamp =
        noncutShown && (cell.flags & kCellHolder) ? RenderRamp(2) : ramp;
    const RampDescriptor noncutRamp = noncutShown ? RenderRamp(2) : ramp;
    const int32_t shankEnd = cell.shankEnd;
    // A negative start means no tip section; 32767 then lies beyond the segments, so the upper
    // test lets them all through.
    const int32_t tipStart = cell.tipStart < 0 ? 32767 : cell.tipStart;
    auto fv = [&](int32_t ring, int32_t j, const TPt3d& profileNormal, const RampDescriptor& r) {
      const TPt3d nv = viewNormal(profileNormal, j);
      return FaceVertex{ring * n + j, nv, Shade(nv, r, true)};
    };
    std::vector<std::vector<FaceVertex>> faces;
    if (!closed) {
      const RampDescriptor& r = shankEnd < 0 ? cutRamp : noncutRamp;
      std::vector<FaceVertex> cap;
      // The cap takes the first point's arriving normal, while the first row of quads takes the
      // leaving one, which keeps the rim a sharp edge where the two differ.
      for (int32_t j = 0; j < n; ++j) cap.push_back(fv(0, j, v[0].normal[0], r));
      faces.push_back(cap);
    }
    // With five points a closed profile has 5 segments, the last running back to the first; an
    // open one has 4, and one with a tip has 3, as its last segment becomes triangles.
    const int32_t quadSegs = closed ? u : (tip ? u - 2 : u - 1);
    for (int32_t s = 0; s < quadSegs; ++s) {
      const int32_t s1 = (s + 1) % u;
      // With shankEnd 2 and tipStart 5, segments 2, 3 and 4 take the cutting ramp. A shankEnd of
      // -1 and no tip start put them all in it.
      const RampDescriptor& r = shankEnd <= s && s < tipStart ? cutRamp : noncutRamp;
      for (int32_t j = 0; j < n; ++j) {
        const int32_t j1 = (j + 1) % n;
        // The upper ring uses its leaving normal and the lower ring its arriving one, both
        // belonging to this segment, so a profile corner is drawn as a crease and not blurred.
        faces.push_back({fv(s, j, LeavingNormal(v[size_t(s)]), r),
                         fv(s1, j, v[size_t(s1)].normal[0], r),
                         fv(s1, j1, v[size_t(s1)].normal[0], r),
                         fv(s, j1, LeavingNormal(v[size_t(s)]), r)});
        if (!smooth) FlattenQuad(faces.back());
      }
    }
    const RampDescriptor& endRamp = cell.tipStart < 0 || cell.tipStart >= u ? cutRamp : noncutRamp;
    if (tip) {
      const CellVertex& t = v.back();
      // A flat end has the same normal, straight down the axis, on every triangle and can be
      // shaded from it. A pointed tip has no single normal, so its shade is the mean of the two
      // ring vertices beside it.
      const bool flat = std::fabs(t.normal[0].z + 1) <= kFacingTol;
      for (int32_t j = 0; j < n; ++j) {
        const int32_t j1 = (j + 1) % n;
        FaceVertex a = fv(u - 2, j, LeavingNormal(v[size_t(u - 2)]), endRamp);
        FaceVertex b = fv(u - 2, j1, LeavingNormal(v[size_t(u - 2)]), endRamp);
        const TPt3d tn = viewNormal(t.normal[0], j);
        const uint16_t ts = flat ? Shade(tn, endRamp, true) : uint16_t((a.shade + b.shade) / 2);
        faces.push_back({a, FaceVertex{tipIndex, tn, ts}, b});
        if (!smooth) FlattenTip(faces.back());
      }
    } else if (!closed) {
      std::vector<FaceVertex> cap;
      // Running the meridians backwards winds this cap opposite to the top one, so that the two
      // face opposite ways.
      for (int32_t j = n - 1; j >= 0; --j)
        cap.push_back(fv(u - 1, j, LeavingNormal(v.back()), endRamp));
      faces.push_back(cap);
    }
    if (!FillRecord(list[c], pts, faces, mode, tip, cells[size_t(c)]->flags, true))
      return Fail(out, list);
  }
  } catch (...) {
    ReleaseShapeList(&list);
    throw;
  }
  // Centring needs the depth range of all records, so the shift can only follow the last cell.
  ShiftDepths(list, count, centre, depthOffset);
  *out = list;
}

// Each cell of u points gives 2u mesh points, the placed face first and the top face after it. The
// facets are the bottom at 0, the sides at 1 to u and the top at u + 1. A missing cell or one with
// fewer than two points leaves a blank record.
void MakeFlatShapes(const PlacedCellList& cells, int32_t workPiece, int32_t mode,
                    double depthScale, ShapeRecord** out, bool centre, double* depthOffset) {
  (void)workPiece;
  *out = nullptr;
  const int32_t count = int32_t(cells.size());
  if (count == 0) return;
  ShapeRecord* list = AllocShapeList(count);
  if (!list) return;
  SetEmptyBoxes(list, count);
  // The program's smooth shading setting (graphics preferences).
  const bool smooth = GetSmoothShade();
  trMatrix view, nview;
  ViewMatrices(depthScale, view, nview);
  const RampDescriptor ramp = RenderRamp(mode);
  try {
  for (int32_t c = 0; c < count; ++c) {
    const PlacedCell& pc = cells[size_t(c)];
    if (!pc.cell || pc.cell->points.size() < 2) continue;
    const std::vector<CellVertex>& v = pc.cell->points;
    const int32_t u = int32_t(v.size());
    trMatrix lower = view, upper = view, top, nm = nview;
    ConcatMatrices(lower, pc.placement.matrix);
    ConcatMatrices(upper, PlacementMatrix(pc.placement, top));
    trMatrix turn = pc.placement.matrix;
    for (int r = 0; r < 3; ++r) turn.m[r][3] = 0;
    ClassifyMatrix(turn);
    ConcatMatrices(nm, turn);
    std::vector<TPt3d> pts(size_t(2 * u));
    for (int32_t i = 0; i < u; ++i) {
      TPt3d p{v[size_t(i)].x, v[size_t(i)].y, v[size_t(i)].z};
      // TransformPos overwrites its argument, so the second projection needs its own copy of the
      // profile point.
      TPt3d q = p;
      pts[size_t(i)] = TransformPos(p, lower);
      pts[size_t(u + i)] = TransformPos(q, upper);
    }
    auto viewN = [&](const TPt3d& n0) {
      TPt3d n = n0;
      TransformNorm(n, nm);
      return n;
    };
    std::vector<std::vector<FaceVertex>> faces;
    const TPt3d capN = viewN({0, 0, 1});
    const uint16_t capS = Shade(capN, ramp, false);
    std::vector<FaceVertex> bottom, topFace;
    for (int32_t i = 0; i < u; ++i) bottom.push_back({i, capN, capS});
    const TPt3d capN2 = -capN;
    const uint16_t capS2 = Shade(capN2, ramp, false);
    for (int32_t i = u - 1; i >= 0; --i) topFace.push_back({u + i, capN2, capS2});
    faces.push_back(bottom);
    for (int32_t j = 1; j <= u; ++j) {
      // The modulus closes the outline: with u = 4 the last side joins points 3, 7, 4 and 0.
      const int32_t a = j - 1, b = j % u;
      const TPt3d na = viewN(LeavingNormal(v[size_t(a)]));
      const TPt3d nb = viewN(v[size_t(b)].normal[0]);
      const uint16_t sa = Shade(na, ramp, false), sb = Shade(nb, ramp, false);
      faces.push_back({{a, na, sa}, {u + a, na, sa}, {u + b, nb, sb}, {b, nb, sb}});
      if (!smooth) FlattenSide(faces.back());
    }
    faces.push_back(topFace);
    if (!FillRecord(list[c], pts, faces, mode, false, pc.cell->flags, false))
      return Fail(out, list);
    // The two faces of the prism are convex only when the cell is.
    for (int32_t f : {0, u + 1}) {
      ShapeFacet facet;
      std::memcpy(&facet, *list[c].facets + f * sizeof(ShapeFacet), sizeof facet);
      // FillRecord marks every facet convex, which the four-cornered sides keep; just these two
      // faces follow the cell's outline.
      facet.convex = pc.cell->single;
      std::memcpy(*list[c].facets + f * sizeof(ShapeFacet), &facet, sizeof facet);
    }
  }
  } catch (...) {
    ReleaseShapeList(&list);
    throw;
  }
  ShiftDepths(list, count, centre, depthOffset);
  *out = list;
}

// Works on the stored render-space positions, so successive calls add up. Shades, normals and
// sides are refreshed in the same pass, and a null mesh is left alone.
void TransformShapeMesh(ShapeRecord* mesh, double depthOffset, double depthScale,
                        const trMatrix& turn, int16_t cs) {
  const int32_t n = ShapeListCount(mesh);
  if (n == 0) return;
  bool modeller = false;
  const int16_t savedCS = GetDisplayCS(&modeller);
  SetDisplayCS(cs, false);
  trMatrix v, nv;
  ViewMatrices(depthScale, v, nv);
  SetDisplayCS(savedCS, modeller);
  trMatrix shift;
  TranslationMatrix(shift, {0, 0, depthOffset});
  // The offset was added after projection, so it has to stand leftmost here; the inverse then
  // removes it first, before the scaled view is undone.
  trMatrix vt = shift;
  ConcatMatrices(vt, v);
  // Point motion V M V^-1, normal motion N M N^-1 without translation.
  trMatrix inv = vt;
  InvertMatrix(inv);
  trMatrix pointMotion = vt;
  ConcatMatrices(pointMotion, turn);
  ConcatMatrices(pointMotion, inv);
  trMatrix turnOnly = turn;
  for (int r = 0; r < 3; ++r) turnOnly.m[r][3] = 0;
  ClassifyMatrix(turnOnly);
  trMatrix ninv = nv;
  InvertMatrix(ninv);
  trMatrix normalMotion = nv;
  ConcatMatrices(normalMotion, turnOnly);
  ConcatMatrices(normalMotion, ninv);
  for (int r = 0; r < 3; ++r) normalMotion.m[r][3] = 0;
  ClassifyMatrix(normalMotion);
  const RampDescriptor& ramp0 = RenderRamp(0);
  for (int32_t i = 0; i < n; ++i) {
    ShapeRecord& r = mesh[i];
    if (!r.points) continue;
    auto* p = reinterpret_cast<TPt3d*>(*r.points);
    const int32_t count = GetHandleSize(r.points) / int32_t(sizeof(TPt3d));
    CBox3d box;
    // TransformPos updates the stored point as the box grows. All points of a record must have
    // moved before its facets are visited, because UpdateCellFacing reads the new positions.
    for (int32_t k = 0; k < count; ++k) box.AddPoint(TransformPos(p[k], pointMotion));
    const double b[6] = {box.max.x, box.max.y, box.max.z, box.min.x, box.min.y, box.min.z};
    std::memcpy(r.box, b, sizeof b);
    const int32_t facets = r.facets ? GetHandleSize(r.facets) / int32_t(sizeof(ShapeFacet)) : 0;
    for (int32_t f = 0; f < facets; ++f) {
      ShapeFacet facet;
      std::memcpy(&facet, *r.facets + f * sizeof(ShapeFacet), sizeof facet);
      const int32_t vc = facet.vertexCount;
      if (facet.normals && facet.colours &&
          GetHandleSize(facet.normals) >= vc * int32_t(sizeof(TPt3d)) &&
          GetHandleSize(facet.colours) >= vc * 2) {
        auto* nn = reinterpret_cast<TPt3d*>(*facet.normals);
        auto* sh = reinterpret_cast<uint16_t*>(*facet.colours);
        bool allSame = true;
        bool first = false;
        for (int32_t k = 0; k < vc; ++k) {
          TransformNorm(nn[k], normalMotion);
          // The shade stays in the ramp its old index belongs to.
          const int32_t per = std::max<int32_t>(ramp0.count, 1);
          // A mesh can mix bands, so each vertex finds its own from its old index. With first
          // index 16 and 32 shades per band, shade 85 gives (85 - 16) / 32 = 2.
          const int32_t band = std::clamp((sh[k] - ramp0.first) / per, 0, 4);
          sh[k] = Shade(nn[k], RenderRamp(band), true);
          const bool facing = nn[k].z > 0;
          if (k == 0) first = facing;
          allSame = allSame && facing == first;
        }
        // The same rule as in FacingOf: unanimous normals decide, otherwise the screen positions
        // do.
        if (allSame && vc > 0) facet.side = first ? 1 : 0;
        else UpdateCellFacing(facet, r.points);
      } else {
        UpdateCellFacing(facet, r.points);
      }
      std::memcpy(*r.facets + f * sizeof(ShapeFacet), &facet, sizeof facet);
    }
  }
}
