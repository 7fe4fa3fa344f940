#include "toolpaths/nckernel/offset_facet.h"

#include <cmath>
#include <cstring>

#include "document/opcreate/debug_switches.h"
#include "toolpaths/nckernel/dumpster.h"
#include "toolpaths/nckernel/geometry_helpers.h"
#include "toolpaths/nckernel/kernel_switches.h"
#include "toolpaths/nckernel/nc_tool.h"
#include "toolpaths/solidsupport/kernel_draw.h"
#include "toolpaths/nckernel/tolerances.h"

namespace {

void Copy3(double* to, const double* from) { std::memcpy(to, from, 3 * sizeof(double)); }
double Dot3(const double* u, const double* v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; }

bool InBoxXY(const NC_Box2& box, const double* p, double t) {
  return p[0] >= box.xmin - t && p[0] <= box.xmax + t && p[1] >= box.ymin - t && p[1] <= box.ymax + t;
}

int32_t Facing(const double* na, const double* nb, const double* nc) {
  if (na[2] >= 0 && nb[2] >= 0 && nc[2] >= 0) return 0;
  if (na[2] <= 0 && nb[2] <= 0 && nc[2] <= 0) return 1;
  return 2;
}

}  // namespace

void OffsetFacet_Init(OffsetFacet* f) {
  std::memset(f, 0, sizeof(OffsetFacet));
  f->normalA[2] = f->normalB[2] = f->normalC[2] = f->planeNormal[2] = 1;
  NC_Box3_Reset(&f->box);
  f->state = 3;
  f->kind = 8;
  f->idA = f->idB = f->idC = kFacetNoId;
}

void OffsetFacet_Copy(OffsetFacet* to, const OffsetFacet* from) {
  if (to != from) std::memcpy(to, from, sizeof(OffsetFacet));
}

void OffsetFacet_SetWithNormals(OffsetFacet* f, const double* a, const double* b, const double* c,
                                const double* na, const double* nb, const double* nc, int32_t state, int32_t kind,
                                int32_t idA, int32_t idB, int32_t idC) {
  Copy3(f->vertexA, a);
  Copy3(f->vertexB, b);
  Copy3(f->vertexC, c);
  Copy3(f->normalA, na);
  Copy3(f->normalB, nb);
  Copy3(f->normalC, nc);
  NC_Box3_OfTriangle(&f->box, a, b, c);
  if (!NC_Plane_Normal(a, b, c, f->planeNormal, &f->planeD)) {
    const double sum[3] = {0.3 * (na[0] + nb[0] + nc[0]), 0.3 * (na[1] + nb[1] + nc[1]),
                           0.3 * (na[2] + nb[2] + nc[2])};
    if (!NC_Vec_NormalizeChecked(sum, f->planeNormal)) {
      f->planeNormal[0] = f->planeNormal[1] = 0;
      f->planeNormal[2] = 1;
    }
    f->planeD = Dot3(f->planeNormal, a);
  }
  f->facing = Facing(na, nb, nc);
  f->state = state;
  f->kind = kind;
  f->idA = idA;
  f->idB = idB;
  f->idC = idC;
}

void OffsetFacet_Set(OffsetFacet* f, const double* a, const double* b, const double* c, int32_t state,
                     int32_t kind, int32_t idA, int32_t idB, int32_t idC) {
  double n[3] = {0, 0, 1}, d = 0;
  const bool flat = NC_Plane_Normal(a, b, c, n, &d);
  if (!flat) {
    n[0] = n[1] = 0;
    n[2] = 1;
  }
  OffsetFacet_SetWithNormals(f, a, b, c, n, n, n, state, kind, idA, idB, idC);
  if (!flat) f->planeD = 0;  // collinear corners: the horizontal plane through the origin
}

bool PointInNCFacet(const OffsetFacet* f, const double* p, double t) {
  if (p[0] < f->box.xmin - t || p[0] > f->box.xmax + t || p[1] < f->box.ymin - t || p[1] > f->box.ymax + t)
    return false;
  const double* v[3] = {f->vertexA, f->vertexB, f->vertexC};
  for (int i = 0; i < 3; ++i) {
    const double* u = v[i];
    const double* w = v[(i + 1) % 3];
    const double cross = (w[0] - u[0]) * (p[1] - u[1]) - (w[1] - u[1]) * (p[0] - u[0]);
    if (cross < 0) return false;
  }
  return true;
}

bool OffsetFacet_OverlapsBox(const OffsetFacet* f, const NC_Box2* box, double t) {
  if (f->box.xmax < box->xmin - t || f->box.xmin > box->xmax + t || f->box.ymax < box->ymin - t ||
      f->box.ymin > box->ymax + t)
    return false;
  if (InBoxXY(*box, f->vertexA, t) || InBoxXY(*box, f->vertexB, t) || InBoxXY(*box, f->vertexC, t)) return true;
  const double corners[4][3] = {{box->xmin, box->ymin, 0},
                                {box->xmax, box->ymin, 0},
                                {box->xmax, box->ymax, 0},
                                {box->xmin, box->ymax, 0}};
  for (const auto& q : corners)
    if (PointInNCFacet(f, q, t)) return true;
  const double centre[3] = {(box->xmin + box->xmax) / 2, (box->ymin + box->ymax) / 2, 0};
  if (PointInNCFacet(f, centre, t)) return true;
  const double inner[3] = {(f->vertexC[0] + (f->vertexA[0] + f->vertexB[0]) / 2) / 2,
                           (f->vertexC[1] + (f->vertexA[1] + f->vertexB[1]) / 2) / 2, 0};
  if (InBoxXY(*box, inner, 0)) return true;
  const double* tri[3] = {f->vertexA, f->vertexB, f->vertexC};
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 4; ++i)
      if (NC_Segment_Crosses2(tri[k], tri[(k + 1) % 3], corners[i], corners[(i + 1) % 4], t)) return true;
  return false;
}

void OffsetFacet_SetOffset(OffsetFacet* f, const double* a, const double* b, const double* c, const double* na,
                           const double* nb, const double* nc, double d, int32_t state, int32_t kind, int32_t idA,
                           int32_t idB, int32_t idC) {
  const double* p[3] = {a, b, c};
  const double* n[3] = {na, nb, nc};
  double moved[3][3];
  for (int i = 0; i < 3; ++i) {
    double h[3] = {n[i][0], n[i][1], 0};
    const double len = std::hypot(h[0], h[1]);
    if (len > 1e-9) h[0] /= len, h[1] /= len;
    for (int k = 0; k < 3; ++k) moved[i][k] = p[i][k] + d * h[k];
  }
  OffsetFacet_SetWithNormals(f, moved[0], moved[1], moved[2], na, nb, nc, state, kind, idA, idB, idC);
}

bool OffsetFacet_TestPoints(const OffsetFacet* f, const double* points, int32_t n, double d, uint8_t* flags) {
  if (n < 1 || f->box.zmax < points[2]) return false;
  bool any = false;
  for (int32_t i = 0; i < n; ++i) {
    if (flags[i]) continue;
    const double* p = points + 3 * int64_t(i);
    if (!PointInNCFacet(f, p, d)) continue;
    const double h = Dot3(f->planeNormal, p) - f->planeD;
    const bool hidden = f->planeNormal[2] > 0 ? h < -d : (f->planeNormal[2] < 0 && -d < h);
    if (hidden) {
      flags[i] = 1;
      any = true;
    }
  }
  return any;
}

void OffsetFacet_ClearMark(OffsetFacet* f) {
  if (f->state == 1) f->state = 0;
}

// ---- Surface, cut and refinement ----

namespace {

void Mean(const double* a, const double* b, double* out) {
  for (int k = 0; k < 3; ++k) out[k] = (a[k] + b[k]) / 2;
}

void MeanNormal(const double* a, const double* b, double* out) {
  const double s[3] = {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
  NC_Vec_Normalize(s, out);
}

// The surface point of the midpoint of ab strays from the chord of the surface points of a and b.
bool Strays(const NC_SurfaceEvaluator& surface, double tol, const double* a, const double* na, const double* b,
            const double* nb) {
  double sa[3], sb[3], m[3], nm[3], sm[3], dummy[3], foot[3];
  surface.ProjectToSurface(a, na, sa, dummy);
  surface.ProjectToSurface(b, nb, sb, dummy);
  Mean(a, b, m);
  MeanNormal(na, nb, nm);
  surface.ProjectToSurface(m, nm, sm, dummy);
  return NC_Line_Distance(0, sm, sa, sb, foot) >= tol;
}

struct Corner {
  double p[3], n[3];
};

Corner Split(const Corner& a, const Corner& b) {
  Corner c;
  Mean(a.p, b.p, c.p);
  MeanNormal(a.n, b.n, c.n);
  return c;
}

void RefineStep(const OffsetFacet& parent, const NC_SurfaceEvaluator& surface, double tol, const Corner v[3],
                int32_t depth, std::vector<OffsetFacet>* out) {
  bool split[3] = {false, false, false};
  int32_t k = 0;
  double s[3][3], sn[3], plane[3], d = 0;
  for (int i = 0; i < 3; ++i) surface.ProjectToSurface(v[i].p, v[i].n, s[i], sn);
  if (NC_Plane_Normal(v[0].p, v[1].p, v[2].p, plane, &d)) {
    const double h[3] = {Dot3(plane, s[0]) - d, Dot3(plane, s[1]) - d, Dot3(plane, s[2]) - d};
    if ((h[0] > 0 && h[1] > 0 && h[2] > 0) || (h[0] < 0 && h[1] < 0 && h[2] < 0))
      for (int i = 0; i < 3; ++i) {
        split[i] = Strays(surface, tol, v[i].p, v[i].n, v[(i + 1) % 3].p, v[(i + 1) % 3].n);
        k += split[i];
      }
  }
  if (depth < kFacetRefineDepthLimit && k > 0) {
    // Edge i runs from corner i to corner i + 1; m[i] its split point.
    Corner m[3];
    for (int i = 0; i < 3; ++i)
      if (split[i]) m[i] = Split(v[i], v[(i + 1) % 3]);
    auto child = [&](const Corner& a, const Corner& b, const Corner& c) {
      const Corner t[3] = {a, b, c};
      RefineStep(parent, surface, tol, t, depth + 1, out);
    };
    if (k == 3) {
      child(v[0], m[0], m[2]);
      child(m[0], v[1], m[1]);
      child(m[2], m[1], v[2]);
      child(m[0], m[1], m[2]);
    } else if (k == 1) {
      const int i = split[0] ? 0 : (split[1] ? 1 : 2);
      child(v[i], m[i], v[(i + 2) % 3]);
      child(m[i], v[(i + 1) % 3], v[(i + 2) % 3]);
    } else {
      const int i = !split[0] ? 1 : (!split[1] ? 2 : 0);  // edges i and i + 1 split, i + 2 not
      const int j = (i + 1) % 3, o = (i + 2) % 3;
      child(v[i], m[i], v[o]);
      child(m[i], v[j], m[j]);
      child(m[i], m[j], v[o]);
    }
    return;
  }
  OffsetFacet f;
  OffsetFacet_SetWithNormals(&f, v[0].p, v[1].p, v[2].p, v[0].n, v[1].n, v[2].n, parent.state, parent.kind, parent.idA,
                             parent.idB, parent.idC);
  out->push_back(f);
}

void SubdivideStep(const NC_SurfaceEvaluator& surface, double tol, const double* a, const double* na, const double* b,
                   const double* nb, int32_t depth, std::vector<double>* points, std::vector<double>* normals) {
  if (depth >= kFacetRefineDepthLimit || !Strays(surface, tol, a, na, b, nb)) {
    points->insert(points->end(), a, a + 3);
    normals->insert(normals->end(), na, na + 3);
    return;
  }
  double m[3], nm[3];
  Mean(a, b, m);
  MeanNormal(na, nb, nm);
  SubdivideStep(surface, tol, a, na, m, nm, depth + 1, points, normals);
  SubdivideStep(surface, tol, m, nm, b, nb, depth + 1, points, normals);
}

}  // namespace

bool CutEdgeFacetAtZ(const OffsetFacet* f, double z, double* p0, double* p1, double* n0, double* n1) {
  const double* a = f->vertexB;
  const double* b = f->vertexC;
  // The facet is a strip hanging from this edge down to the wall floor: at a level it stands
  // under the part of the edge at or above the level. (Taking the part below would give the
  // wall nowhere under its top, and an outer ring at every level above it.)
  if (a[2] < z && b[2] < z) return false;
  double q[2][3], m[2][3];
  if (a[2] >= z && b[2] >= z) {
    Copy3(q[0], a), Copy3(q[1], b), Copy3(m[0], f->normalB), Copy3(m[1], f->normalC);
    q[0][2] = q[1][2] = z;
  } else {
    const bool aHigh = a[2] >= z;
    double cross[3], normal[3];
    if (!NC_Segment_AtZ(a, b, f->normalB, f->normalC, z, cross, normal)) return false;
    const double* high = aHigh ? a : b;
    const double* highNormal = aHigh ? f->normalB : f->normalC;
    const int i = aHigh ? 0 : 1;
    Copy3(q[i], high), Copy3(m[i], highNormal);
    q[i][2] = z;
    Copy3(q[1 - i], cross), Copy3(m[1 - i], normal);
  }
  const double d[3] = {q[1][0] - q[0][0], q[1][1] - q[0][1], q[1][2] - q[0][2]};
  if (std::sqrt(Dot3(d, d)) < NC_ZeroTol) return false;
  const int first = d[1] * f->planeNormal[0] - d[0] * f->planeNormal[1] < 0 ? 1 : 0;
  Copy3(p0, q[first]), Copy3(p1, q[1 - first]), Copy3(n0, m[first]), Copy3(n1, m[1 - first]);
  return true;
}

namespace {

bool StraddlesLevel(double h0, double h1) {
  return (h0 < 0 && h1 > 0) || (h0 > 0 && h1 < 0) || (h0 == 0 && h1 != 0) || (h0 != 0 && h1 == 0);
}

double Distance3(const double* a, const double* b) {
  const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  return std::sqrt(Dot3(d, d));
}

}  // namespace

int32_t NCFacetCrossingsAtZ(const OffsetFacet* f, const NC_SurfaceEvaluator& surface, const double* const sp[3],
                            double z, NCFacetCut* cut) {
  const double* v[3] = {f->vertexA, f->vertexB, f->vertexC};
  const double* n[3] = {f->normalA, f->normalB, f->normalC};
  int32_t count = 0;
  for (int i = 0; i < 3 && count < 2; ++i) {
    const int j = (i + 1) % 3;
    const double h0 = v[i][2] - z, h1 = v[j][2] - z;
    if (!StraddlesLevel(h0, h1)) continue;
    if (std::fabs(h0) <= 1e-12 && std::fabs(h1) <= 1e-12) {
      // The edge lies at the level within rounding: it is the segment.
      for (int e = 0; e < 2; ++e) {
        const int k = e == 0 ? i : j;
        Copy3(cut->p[e], v[k]);
        cut->p[e][2] = z;
        Copy3(cut->n[e], n[k]);
        Copy3(cut->s[e], sp[k]);
      }
      return 2;
    }
    // The crossing is taken here, not through NC_Segment_AtZ: that one refuses an edge with one
    // end at the level and the other above it, and such an edge ends the segment at that vertex.
    double e = std::fabs(h0), g = std::fabs(h1);
    while (e + g < NC_PointTol) e *= 100, g *= 100;
    const double t = e / (e + g);
    double* q = cut->p[count];
    double* m = cut->n[count];
    double blend[3];
    for (int k = 0; k < 3; ++k) {
      q[k] = v[i][k] + t * (v[j][k] - v[i][k]);
      blend[k] = n[i][k] + t * (n[j][k] - n[i][k]);
    }
    q[2] = z;
    NC_Vec_Normalize(blend, m);
    const double length = Distance3(v[i], v[j]);
    if (length == 0) {
      double unused[3];
      surface.ProjectToSurface(q, m, cut->s[count], unused);
    } else {
      const double r = Distance3(v[i], q) / length;
      for (int k = 0; k < 3; ++k) cut->s[count][k] = sp[i][k] + r * (sp[j][k] - sp[i][k]);
    }
    ++count;
  }
  return count;
}

int32_t ClassifyZCutSegment(const OffsetFacet*, const double* const[3], const NCFacetCut&) { return 0; }

int32_t SliceNCFacet(OffsetFacet* f, const NC_SurfaceEvaluator& surface, double z, double* p0, double* p1,
                     double* n0, double* n1) {
  double sp[3][3], sn[3][3];
  const double* spv[3] = {sp[0], sp[1], sp[2]};
  NCFacetCut cut;
  const auto projectVertices = [&] {
    surface.ProjectToSurface(f->vertexA, f->normalA, sp[0], sn[0]);
    surface.ProjectToSurface(f->vertexB, f->normalB, sp[1], sn[1]);
    surface.ProjectToSurface(f->vertexC, f->normalC, sp[2], sn[2]);
  };
  if (f->kind == 5) {
    if (!CutEdgeFacetAtZ(f, z, cut.p[0], cut.p[1], cut.n[0], cut.n[1])) return 0;
    projectVertices();
    double unused[3];
    surface.ProjectToSurface(cut.p[0], cut.n[0], cut.s[0], unused);
    surface.ProjectToSurface(cut.p[1], cut.n[1], cut.s[1], unused);
  } else {
    if (f->facing != 0 || f->state != 0 || z > f->box.zmax) return 0;
    if (z < f->box.zmin) {
      f->state = 1;
      return 0;
    }
    projectVertices();
    const double* v[3] = {f->vertexA, f->vertexB, f->vertexC};
    int32_t inPlane = 0;
    for (int i = 0; i < 3; ++i)
      inPlane += std::fabs(v[i][2] - z) <= NC_ZeroTol && std::fabs(v[(i + 1) % 3][2] - z) <= NC_ZeroTol;
    if (inPlane >= 2) return 0;  // the facet lies in the level
    if (NCFacetCrossingsAtZ(f, surface, spv, z, &cut) < 2) {
      if (z < f->vertexA[2]) f->state = 1;
      return 0;
    }
  }
  if (std::hypot(cut.p[1][0] - cut.p[0][0], cut.p[1][1] - cut.p[0][1]) < 1e-19) return 0;
  const int32_t cls = ClassifyZCutSegment(f, spv, cut);
  const DebugSwitches& sw = GetDebugSwitches();
  if (IsDebugSwitchOn(sw, kSwitchShow4I)) NC_DrawSegment(cut.p[0], cut.p[1], cls != 0 ? 2 : 1);
  if (IsDebugSwitchOn(sw, kSwitchShow4II)) NC_DrawSegment(cut.p[0], cut.p[1], 1);
  double normal[3], offset = 0;
  if (cls == 2 || !NC_Plane_Normal(sp[0], sp[1], sp[2], normal, &offset)) Copy3(normal, f->planeNormal);
  const double d[2] = {cut.p[1][0] - cut.p[0][0], cut.p[1][1] - cut.p[0][1]};
  const int first = normal[0] * d[1] - normal[1] * d[0] < 0 ? 1 : 0;
  Copy3(p0, cut.p[first]), Copy3(p1, cut.p[1 - first]), Copy3(n0, cut.n[first]), Copy3(n1, cut.n[1 - first]);
  if (normal[2] > 0.9999) return 2;
  return cls == 1 ? -1 : 1;
}

int32_t OffsetFacet_ZCut(OffsetFacet* f, const std::shared_ptr<const NC_Tool>& tool, double z, double* p0,
                         double* p1, double* n0, double* n1) {
  if (!tool) return 0;
  if (f->kind == 5) {
    if (f->state != 0 || z > f->box.zmax) return 0;
    if (z < f->box.zmin) {
      f->state = 1;
      return 0;
    }
  }
  const NC_ToolSurface surface(tool);
  return SliceNCFacet(f, surface, z, p0, p1, n0, n1);
}

void NC_ToolSurface::ProjectToSurface(const double* p, const double* n, double* outPoint, double* outNormal) const {
  double q[3];
  tool_->ContactFromTip(p, n, q);
  const double m[3] = {n[0], n[1], n[2]};
  Copy3(outPoint, q);
  Copy3(outNormal, m);
}

bool ReprojectNCFacet(OffsetFacet* f, const NC_SurfaceEvaluator& surface) {
  if (f->facing != 0) return false;
  double p[3][3], n[3][3];
  surface.ProjectToSurface(f->vertexA, f->normalA, p[0], n[0]);
  surface.ProjectToSurface(f->vertexB, f->normalB, p[1], n[1]);
  surface.ProjectToSurface(f->vertexC, f->normalC, p[2], n[2]);
  OffsetFacet_SetWithNormals(f, p[0], p[1], p[2], n[0], n[1], n[2], f->state, f->kind, f->idA, f->idB, f->idC);
  return true;
}

int32_t RefineNCFacetAdaptive(const OffsetFacet* f, const NC_SurfaceEvaluator& surface, double tol,
                              const bool flags[3], std::vector<OffsetFacet>* out) {
  if (!flags[0] && !flags[1] && !flags[2]) return 0;
  const size_t before = out->size();
  Corner v[3];
  const double* p[3] = {f->vertexA, f->vertexB, f->vertexC};
  const double* n[3] = {f->normalA, f->normalB, f->normalC};
  for (int i = 0; i < 3; ++i) Copy3(v[i].p, p[i]), Copy3(v[i].n, n[i]);
  RefineStep(*f, surface, tol, v, 0, out);
  if (out->size() - before <= 1) {
    out->resize(before);
    return 0;
  }
  for (size_t i = before; i < out->size(); ++i) ReprojectNCFacet(&(*out)[i], surface);
  return 1;
}

void SubdivideEdge(const NC_SurfaceEvaluator& surface, double tol, const double* a, const double* na, const double* b,
                   const double* nb, std::vector<double>* points, std::vector<double>* normals) {
  SubdivideStep(surface, tol, a, na, b, nb, 0, points, normals);
}

bool ProjectedEdgePolyline(const NC_SurfaceEvaluator& surface, double tol, const double* p, const double* np,
                           const double* q, const double* nq, const double* farP, const double* farQ,
                           std::vector<double>* points, std::vector<double>* normals) {
  if (farP[2] < 0 || farQ[2] < 0) return false;
  SubdivideEdge(surface, tol, p, np, q, nq, points, normals);
  points->insert(points->end(), q, q + 3);
  normals->insert(normals->end(), nq, nq + 3);
  return true;
}

bool CentroidOfPoints(std::vector<double>* points, double* out) {
  const size_t n = points->size() / 3;
  if (n == 0) {
    points->clear();
    return false;
  }
  double s[3] = {0, 0, 0};
  for (size_t i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k) s[k] += (*points)[3 * i + k];
  for (int k = 0; k < 3; ++k) out[k] = s[k] / double(n);
  points->clear();
  return true;
}

void RefineNCFacetFan(const NC_SurfaceEvaluator& surface, double tol, const double* const v[3],
                      const double* const n[3], const bool flags[3], int32_t state, int32_t kind, int32_t idA,
                      int32_t idB, int32_t idC, std::vector<OffsetFacet>* out) {
  std::vector<double> pts[3], nrm[3];
  double centre[3] = {0, 0, 0}, normal[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3;
    if (flags[i]) {
      SubdivideEdge(surface, tol, v[i], n[i], v[j], n[j], &pts[i], &nrm[i]);
    } else {
      pts[i].assign(v[i], v[i] + 3);
      nrm[i].assign(n[i], n[i] + 3);
    }
    std::vector<double> p = pts[i], q = nrm[i];
    double pc[3], nc[3];
    CentroidOfPoints(&p, pc);
    CentroidOfPoints(&q, nc);
    for (int k = 0; k < 3; ++k) centre[k] += pc[k] / 3, normal[k] += nc[k] / 3;
  }
  double cn[3];
  NC_Vec_Normalize(normal, cn);
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3;
    const size_t m = pts[i].size() / 3;
    for (size_t k = 0; k < m; ++k) {
      const double* a = &pts[i][3 * k];
      const double* na = &nrm[i][3 * k];
      const double* b = k + 1 < m ? &pts[i][3 * (k + 1)] : v[j];
      const double* nb = k + 1 < m ? &nrm[i][3 * (k + 1)] : n[j];
      OffsetFacet f;
      OffsetFacet_SetWithNormals(&f, a, b, centre, na, nb, cn, state, kind, idA, idB, idC);
      out->push_back(f);
    }
  }
}

// ---- Debug drawing ----

void OffsetFacet_DebugDraw(const OffsetFacet* f) {
  const DebugSwitches& sw = GetDebugSwitches();
  const bool all = IsDebugSwitchOn(sw, kSwitchShow3I) != 0;
  if (f->kind == 5) {
    if (!all) return;
    NC_DrawSegment(f->vertexB, f->vertexC, 2);
    if (IsDebugSwitchOn(sw, kSwitchShow3P)) {
      NC_DrawRay(f->vertexB, f->normalB, 2, 0.5);
      NC_DrawRay(f->vertexC, f->normalC, 2, 0.5);
    }
    return;
  }
  int32_t own = -1, colour = 0;
  switch (f->kind) {
    case 0: own = 123, colour = 1; break;
    case 1: own = 124, colour = 0; break;
    case 2: own = 125, colour = 0; break;
    case 3: own = 126, colour = 2; break;
    case 4: own = 127, colour = 2; break;
    case 8: own = 128, colour = 1; break;
    default: return;
  }
  if (!all && !IsDebugSwitchOn(sw, own)) return;
  NC_DrawTriangle(f->vertexA, f->vertexB, f->vertexC, colour);
  if (IsDebugSwitchOn(sw, kSwitchShow3P)) {
    double c[3];
    for (int k = 0; k < 3; ++k) c[k] = (f->vertexA[k] + f->vertexB[k] + f->vertexC[k]) / 3;
    NC_DrawRay(c, f->planeNormal, 2, 0.5);
  }
}

void OffsetFacet_ShowMarks(const OffsetFacet* f, bool a, bool b) {
  if (f->kind != 5) return;
  if (a) NC_DrawPointMarker(f->vertexB, 0.05);
  if (b) NC_DrawPointMarker(f->vertexC, 0.05);
}
