/*
 * Cuts a prepared tessellation at one Z level and appends the resulting lines and arcs to the
 * caller's raw loop. NC_Tess_CutFacets walks the facets in order and asks NC_Tess_FaceSurface
 * about the face of a crossed facet. Facets without a usable surface put their lines straight into
 * the raw loop, while a run of facets on an analytic face goes to NC_Tess_CutAnalytic, which
 * gathers its lines in a scratch loop, sorts them into chains and turns each chain into an arc
 * where it can. The facet positions must already be tip positions, because the analytic cut takes
 * a contact point back from them.
 */
#include "toolpaths/nckernel/nc_tess_cut.h"

#include <cmath>
#include <memory>

#include "geometry/coord_systems.h"
#include "pathdata/curves/modeller_units.h"
#include "platform/vecmat.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/neutral.h"
#include "solids/selection/sel_code_cache.h"
#include "toolpaths/nckernel/nc_loop.h"
#include "toolpaths/nckernel/nc_loop_sort.h"
#include "toolpaths/nckernel/nc_memory.h"
#include "toolpaths/nckernel/nc_tess.h"
#include "toolpaths/nckernel/nc_tool.h"
#include "toolpaths/nckernel/switch_names.h"
#include "toolpaths/nckernel/timing.h"
#include "toolpaths/nckernel/tolerances.h"
#include "toolpaths/solidsupport/kernel_draw.h"

namespace {

constexpr int32_t kSectionCreateArcs = 20, kSectionArcSort = 22, kSectionArcPath = 23;
constexpr int32_t kCreatorFacet = 22, kCreatorAnalytic = 21;

// Both cutting functions use this same test, so a run handed over by the first may hold facets
// that the second skips again.
bool Cuttable(const NC_Tess* t, int32_t i, double z) {
  const NC_FacetKind k = t->facets.kinds[i];
  return (k == 0 || k == 6) && !(t->facets.tops[i] < z);
}

// Writes to the last feature of the loop, so it must directly follow the append it describes; on
// an empty loop the index would be -1.
void Tag(NC_Loop* loop, int32_t creator, int32_t kind, int32_t fit, int32_t face, int32_t facet, int32_t joint) {
  NC_Feature& f = loop->features[loop->count - 1];
  f.creator = creator;
  f.kind = kind;
  f.fit = fit;
  f.surface_id = face;
  f.facet_index = facet;
  f.joint_attribute = joint;
}

struct LoopGuard {
  NC_Loop loop;
  LoopGuard() { NC_Loop_Init(&loop); }
  ~LoopGuard() { NC_Loop_Destroy(&loop); }
};

// The scaling comes before the matrix, whose translation is therefore in part units. A null matrix
// leaves the scaled point where it is.
void ToOp(const trMatrix* m, double scale, const CBiPoint& p, double* out) {
  TPt3d q{p.x * scale, p.y * scale, p.z * scale};
  if (m) TransformPos(q, *m);
  out[0] = q.x, out[1] = q.y, out[2] = q.z;
}
// Directions are not scaled, so unit vectors are not stretched by the unit conversion.
void ToOpDir(const trMatrix* m, const CBiVector& v, double* out) {
  TPt3d q{v.x, v.y, v.z};
  if (m) TransformNorm(q, *m);
  out[0] = q.x, out[1] = q.y, out[2] = q.z;
}

// Unit XY vector from c to p; false when p lies on c within the tiny tolerance.
bool UnitXY(const double* c, const TPt3d& p, double* u) {
  const double dx = p.x - c[0], dy = p.y - c[1], l = std::hypot(dx, dy);
  if (l < NC_TinyTol) return false;
  u[0] = dx / l, u[1] = dy / l, u[2] = 0;
  return true;
}

double Dist3(const TPt3d& a, const TPt3d& b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z)); }

}  // namespace

// On 0 the output may be partly written (a tilted axis is stored before it is rejected), so
// callers may read cyl or sph only after a 1 or 2.
int32_t NC_Tess_FaceSurface(const NC_Tess* t, int32_t faceId, NC_CylSurface* cyl, NC_SphSurface* sph) {
  const CBiFace face{UBiEntity(faceId)};
  const int cls = face.surf_class();
  if (cls != 2 && cls != 3) return 0;
  std::unique_ptr<CUiFace> ui = face.extract(0);
  if (!ui || !ui->surface.get()) return 0;
  const trMatrix* m = GetMatrixCSToCS(t->faceCS, int16_t(GetCurOpCS()), true);
  const double inv = PartUnitsPerModellerUnit();  // 1 / S
  if (cls == 3) {
    const auto* cone = dynamic_cast<const CUiCone*>(ui->surface.get());
    if (!cone || !cyl) return 0;
    ToOpDir(m, cone->direction, cyl->axis);
    // A level plane cuts a tilted cylinder or cone in an ellipse, which one arc cannot follow. The
    // limit lets the axis lean about 0.08 degrees from vertical; beyond it the face is cut facet
    // by facet.
    if (std::fabs(cyl->axis[2]) < 0.999999) return 0;
    ToOpDir(m, cone->ref_dir, cyl->dirX);
    const CBiVector y = cone->direction * cone->ref_dir;
    ToOpDir(m, y, cyl->dirY);
    cyl->radius = cone->radius * inv;
    cyl->halfAngle = cone->half_angle;
    ToOp(m, inv, cone->origin, cyl->origin);
    return 1;
  }
  const auto* s = dynamic_cast<const CUiSphere*>(ui->surface.get());
  if (!s || !sph) return 0;
  sph->radius = s->radius * inv;
  ToOp(m, inv, s->origin, sph->centre);
  return 2;
}

int32_t NC_Tess_CutFacets(NC_Tess* t, int32_t /*levels*/, double z, NC_Loop* raw) {
  if (!NC_Tess_Usable(t) || !t->facets.tops) return 0;
  const bool lines = NC_SwitchOn("LINE");
  const int32_t n = NC_Facets_Count(&t->facets);
  int32_t cut = 0, asked = NC_Unset, askedKind = 0;
  NC_CylSurface cyl;
  NC_SphSurface sph;
  double s[3], e[3], ns[3], ne[3];
  for (int32_t i = 0; i < n; ++i) {
    if (!Cuttable(t, i, z)) continue;
    const int32_t r = NC_Facets_CutAtZ(&t->facets, i, z, s, e, ns, ne);
    if (r == 0) continue;
    const int32_t h = NC_Facets_FaceId(&t->facets, i);
    // Only the last face asked is remembered, and cyl and sph hold its surface until another face
    // is asked.
    if (!lines && h != asked) {
      asked = h;
      askedKind = NC_Tess_FaceSurface(t, h, &cyl, &sph);
    }
    // A face asked before keeps its answer: a later run of its facets (after facets of other
    // faces that the level did not cross) is cut the same way.
    if (!lines && askedKind != 0) {
      // The run is extended by face alone, including facets the level misses. With facets 12 to 19
      // on one face and i at 12, l becomes 19 and the outer loop goes on at 20.
      int32_t l = i;
      while (l + 1 < n && NC_Facets_FaceId(&t->facets, l + 1) == h) ++l;
      {
        NC_ScopedTimer timer(kSectionCreateArcs);
        NC_Tess_CutAnalytic(t, i, l, z, askedKind == 1 ? &cyl : nullptr, askedKind == 2 ? &sph : nullptr, raw);
      }
      ++cut;
      i = l;
      continue;
    }
    const int32_t attr = FaceSelCode(h);
    NC_Loop_AddLineSrc(raw, s, e, ns, ne, attr, i);
    Tag(raw, kCreatorFacet, 1, NC_Fit_Exact, h, i, attr);
    // This facet gives its line a second time in the opposite direction; the normals trade places
    // too, so each stays with its own point.
    if (r == 2 || r == -2) {
      NC_Loop_AddLineSrc(raw, e, s, ne, ns, attr, i);
      Tag(raw, kCreatorFacet, 1, NC_Fit_Exact, h, i, attr);
    }
    ++cut;
  }
  return cut;
}

void NC_Tess_CutAnalytic(NC_Tess* t, int32_t first, int32_t last, double z, const NC_CylSurface* cyl,
                         const NC_SphSurface* sph, NC_Loop* raw) {
  LoopGuard scratch;
  NC_Loop* L = &scratch.loop;
  bool exact = true, haveP0 = false;
  double P0[3] = {0, 0, 0}, N0[3] = {0, 0, 1};
  const int32_t face = NC_Facets_FaceId(&t->facets, first), attr = FaceSelCode(face);
  double s[3], e[3], ns[3], ne[3];
  for (int32_t k = first; k <= last; ++k) {
    if (!Cuttable(t, k, z)) continue;
    const int32_t r = NC_Facets_CutAtZ(&t->facets, k, z, s, e, ns, ne);
    // One negative result, even from a single facet, keeps the whole run as lines instead of arcs.
    if (r < 0) exact = false;
    if (r == 0) continue;
    NC_Loop_AddLine(L, s, e, attr, k);
    Tag(L, kCreatorAnalytic, NC_Kind_None, NC_Fit_Approx, face, k, attr);
    // The first facet that gives a line supplies a contact point and normal, which tell below
    // whether the material lies inside or outside the surface.
    if (!haveP0) {
      haveP0 = true;
      const double* pos[3];
      const double* nrm[3];
      NC_Facets_Positions(&t->facets, k, pos);
      NC_Facets_Normals(&t->facets, k, nrm);
      N0[0] = nrm[0][0], N0[1] = nrm[0][1], N0[2] = nrm[0][2];
      t->tool->ContactFromTip(pos[0], N0, P0);
    }
  }
  if (L->count == 0) return;

  const NC_Tool* tool = t->tool;
  double centre[3];
  double c = 0;
  int32_t kind, fit = NC_Fit_Exact;
  if (cyl) {
    // Slides along the axis to the level; the division is sound because the accepted axis has a z
    // of nearly 1 or -1.
    const double k = (z - cyl->origin[2]) / cyl->axis[2];
    for (int a = 0; a < 3; ++a) centre[a] = cyl->origin[a] + cyl->axis[a] * k;
    centre[2] = z;
    const double dot = N0[0] * (P0[0] - centre[0]) + N0[1] * (P0[1] - centre[1]);
    if (std::fabs(cyl->halfAngle) > 0.0001) {
      kind = NC_Kind_VCone;
      const double side = dot >= 0 ? 1 : -1;
      c = tool->ConeRingRadius(cyl->origin, cyl->axis, cyl->radius, cyl->halfAngle, z, side);
    } else {
      kind = NC_Kind_VCyl;
      const double side = dot > 0 ? 1 : -1;
      // A normal pointing away from the axis puts the tool centre outside. With surface radius 10,
      // tool radius 3 and offset 0.5, the ring is 13.5 outside a boss and 6.5 inside a hole.
      c = cyl->radius + side * (tool->Radius() + tool->Offset());
    }
  } else {
    kind = NC_Kind_Sphere;
    centre[0] = sph->centre[0], centre[1] = sph->centre[1], centre[2] = z;
    const double dot = N0[0] * (P0[0] - sph->centre[0]) + N0[1] * (P0[1] - sph->centre[1]);
    if (dot > 0) {
      c = tool->SphereRingRadius(sph->centre, sph->radius, z, 1);
    } else {
      // On the inside of a sphere the radius is measured from the first line's start rather than
      // computed, so the arc is marked approximate.
      const TPt3d p = NC_Feature_Start(&L->features[0]);
      c = std::hypot(p.x - centre[0], p.y - centre[1]);
      fit = NC_Fit_Approx;
    }
  }

  NC_SortedChains chains;
  {
    NC_ScopedTimer timer(kSectionArcSort);
    if (c > t->tol) NC_Loop_SortLoop(L, 2, t->tol, &chains.list, &chains.ends, &chains.count);
  }
  if (NC_SwitchOn("SHOW_N")) NC_Chains_Draw(chains, false);
  // The midpoint of a tail line just appended, marked at half-size h.
  const bool markTails = NC_SwitchOn("SHOW4_E");
  const auto markTail = [&](double h) {
    if (!markTails) return;
    const NC_Feature* f = &raw->features[raw->count - 1];
    const TPt3d s = NC_Feature_Start(f), e = NC_Feature_End(f);
    const double mid[3] = {0.5 * (s.x + e.x), 0.5 * (s.y + e.y), 0.5 * (s.z + e.z)};
    NC_DrawMarker(mid, h * NC_UnitScale, 0);
  };
  // Declared before the timer and so destroyed after it, which leaves the dump out of the timed
  // section; the destructor also covers every later way out.
  struct DumpAtEnd {
    const NC_Loop* raw;
    ~DumpAtEnd() {
      if (NC_SwitchOn("SHOW2_O")) NC_Loop_Dump(raw);
    }
  } dumpAtEnd{raw};
  NC_ScopedTimer timer(kSectionArcPath);
  const double tol = t->tol;
  // Each entry of ends is the inclusive index of a chain's last feature. Ends of 4 and 9 give
  // chains 0 to 4 and 5 to 9, five features each. The start must be advanced before j, since it
  // reads the end of the chain just finished.
  for (int32_t j = 0, from = 0; j < chains.count; from = chains.ends[j] + 1, ++j) {
    NC_Feature** ch = chains.list + from;
    const int32_t m = chains.ends[j] - from + 1;
    if (m <= 0 || !ch[0]) continue;
    double sum = 0;
    // Adding stops once the point tolerance is passed, so sum only tells whether the chain is long
    // enough and is not its full length.
    for (int32_t q = 0; q < m && sum <= NC_PointTol; ++q) sum += NC_Feature_GetLength(ch[q]);
    if (!exact || sum <= NC_PointTol || c < NC_PointTol) {
      for (int32_t q = 0; q < m; ++q) {
        NC_Loop_Append(raw, ch[q]);
        Tag(raw, kCreatorAnalytic, kind, NC_Fit_Approx, face, ch[q]->facet_index, attr);
      }
      continue;
    }
    const TPt3d start = NC_Feature_Start(ch[0]), end = NC_Feature_End(ch[m - 1]);
    double u1[3], u2[3];
    if (!UnitXY(centre, start, u1)) continue;
    TPt3d ref;
    if (m == 1) {
      if (!(NC_Feature_GetLength(ch[0]) > NC_PointTol)) continue;
      ref = end;
    } else {
      // The turning direction is read from the first joint clearly away from the start. The
      // chain's end would not do, as on a closed chain it coincides with the start and the cross
      // product vanishes.
      int32_t q = 1;
      while (q < m && !(Dist3(NC_Feature_Start(ch[q]), start) > NC_PointTol)) ++q;
      if (q == m) continue;
      ref = NC_Feature_Start(ch[q]);
    }
    const double cross = u1[0] * (ref.y - centre[1]) - u1[1] * (ref.x - centre[0]);
    // Sense 1 is counterclockwise seen from above: with the centre at the origin, start (10, 0)
    // and ref (9.8, 2), cross is 2.
    const int32_t sense = cross > 0 ? 1 : 0;
    double A[3] = {centre[0] + c * u1[0], centre[1] + c * u1[1], z};
    if (!UnitXY(centre, end, u2)) continue;
    double B[3] = {centre[0] + c * u2[0], centre[1] + c * u2[1], z};
    const int32_t facet0 = ch[0]->facet_index, facetN = ch[m - 1]->facet_index;
    // Both ends lie in the same direction from the centre, as on a closed chain, so one arc is
    // emitted without tails.
    if (std::hypot(A[0] - B[0], A[1] - B[1]) <= NC_ZeroTol) {
      NC_Loop_AddArcAt(raw, centre, c, A, B, sense, attr, facet0);
      Tag(raw, kCreatorAnalytic, kind, fit, face, facet0, attr);
      continue;
    }
    const double dA = std::hypot(A[0] - start.x, A[1] - start.y), dB = std::hypot(B[0] - end.x, B[1] - end.y);
    bool tailA = dA > 0.01 * tol, tailB = dB > 0.01 * tol, arc = true;
    // One or two lines leave no middle part for an arc. Setting both tails also sends every single
    // line with a tail through the copy below, which keeps ch[1] and ch[m - 2] in range
    // afterwards.
    if (m <= 2 && (tailA || tailB)) tailA = tailB = true, arc = false;
    if (m == 1 && tailA) {
      NC_Loop_Append(raw, ch[0]);
      Tag(raw, kCreatorAnalytic, kind, NC_Fit_Tail, face, facet0, attr);
      continue;
    }
    const double s0[3] = {start.x, start.y, start.z}, e0[3] = {end.x, end.y, end.z};
    double u[3];
    // The tail replaces the first line: it runs from the chain's real start to the circle point in
    // the direction of the first joint, where the arc then begins. With two lines, both tails aim
    // at their common joint and meet there.
    if (tailA && UnitXY(centre, NC_Feature_Start(ch[1]), u)) {
      A[0] = centre[0] + c * u[0], A[1] = centre[1] + c * u[1];
      NC_Loop_AddLine(raw, s0, A, attr, facet0);
      Tag(raw, kCreatorAnalytic, kind, NC_Fit_Tail, face, facet0, attr);
      markTail(0.03);
    }
    double Bm[3] = {B[0], B[1], B[2]};
    const bool endTail = tailB && UnitXY(centre, NC_Feature_End(ch[m - 2]), u);
    // The arc stops at the last joint's direction, and the end tail covers the final line. A
    // five-line chain with both tails has its arc over the middle three.
    if (endTail) Bm[0] = centre[0] + c * u[0], Bm[1] = centre[1] + c * u[1];
    if (arc) {
      NC_Loop_AddArcAt(raw, centre, c, A, Bm, sense, attr, facet0);
      Tag(raw, kCreatorAnalytic, kind, fit, face, facet0, attr);
    }
    if (endTail) {
      NC_Loop_AddLine(raw, Bm, e0, attr, facetN);
      Tag(raw, kCreatorAnalytic, kind, NC_Fit_Tail, face, facetN, attr);
      markTail(0.05);
    }
  }
}
