#include "solids/selection/face_rules.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/defaults/dlog_records.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/modeller_units.h"
#include "services/plugin_registries.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"
#include "solids/windows/solid_context_menus.h"

namespace {

constexpr double kBoxTol = 2.5e-6;            // part units, in every box comparison
constexpr double kSmoothDegrees = 0.25;       // a tangent continuation
constexpr int32_t kNormalSamples = 32;        // IsFloor / IsWall: 33 x 33 normals of a curved face
constexpr double kDegree = 3.14159265358979323846 / 180.0;
// Blends of one radius report it within this share of it (metres).
constexpr double kRadiusShare = 1e-6;

// One pick: the solid, its CS against the current one and the faces reached so far.
struct Spreading {
  int32_t solid = 0;
  int16_t solidCS = 0, curCS = 0;
  bool select = true, redraw = false;
  int32_t mode = 0;
  double cosAngle = 1, sinAngle = 0;
  CBiUnitVector axis;
  std::vector<UBiEntity> visited;

  bool Visited(UBiEntity f) const { return std::find(visited.begin(), visited.end(), f) != visited.end(); }

  // The entity's exact box in part units of the current CS.
  CBox3d Box(const CBiEntity& e) const {
    CBox3d b = BiBBoxToBox3d(e.precise_bbox());
    BoxFromModeller(b);
    if (solidCS > 0 && curCS > 0 && solidCS != curCS) TransformBoxCS(b, solidCS, curCS);
    return b;
  }
  bool Floor(const CBiFace& f) const { return f.IsFloor(kNormalSamples, cosAngle, axis); }
  bool Wall(const CBiFace& f) const { return f.IsWall(kNormalSamples, sinAngle, axis); }

  void Take(UBiEntity face) {
    CSolidList& list = GetSolidSelectList();
    if (select) {
      if (!list.Contains(solid, face)) list.Add(solid, face, kSolidListFace, redraw);
    } else {
      list.RemoveEntity(solid, face, redraw);
    }
  }
};

// The faces that share an edge with f, f itself left out, each once.
std::vector<CBiFace> Neighbours(const CBiFace& f) {
  std::vector<CBiFace> out;
  for (int i = 0; i < f.n_edges(); ++i) {
    const CBiEdge e = f.edge_n(i);
    for (int k = 0; k < e.n_faces(); ++k) {
      const CBiFace g = e.face_n(k);
      if (g.entity() == f.entity()) continue;
      if (std::none_of(out.begin(), out.end(), [&](const CBiFace& h) { return h.entity() == g.entity(); }))
        out.push_back(g);
    }
  }
  return out;
}

// Mode 2 (up) and 3 (down). A face rises from the edge when its top lies above the edge's top
// and its bottom not below the edge's bottom; falling is the mirror.
bool Climbs(const Spreading& s, const CBiFace& cand, const CBiEdge& edge, bool up) {
  const auto away = [&](const CBox3d& f, const CBox3d& e) {
    return up ? f.max.z > e.max.z + kBoxTol && f.min.z > e.min.z - kBoxTol
              : f.min.z < e.min.z - kBoxTol && f.max.z < e.max.z + kBoxTol;
  };
  const CBox3d box = s.Box(cand);
  if (box.max.z - box.min.z >= UnitTolerance()) return away(box, s.Box(edge));
  // A level face goes on when a face next to it rises (falls) from their edge, or a face already
  // reached lies above (below) that edge: the step at the top (bottom) of a wall.
  for (int i = 0; i < cand.n_edges(); ++i) {
    const CBiEdge e = cand.edge_n(i);
    if (e.n_faces() < 2) continue;
    const CBox3d eb = s.Box(e);
    for (int k = 0; k < e.n_faces(); ++k) {
      const CBiFace g = e.face_n(k);
      if (g.entity() == cand.entity()) continue;
      const CBox3d gb = s.Box(g);
      if (away(gb, eb)) return true;
      if (s.Visited(g.entity()) && (up ? gb.max.z > eb.max.z + kBoxTol : gb.min.z < eb.min.z - kBoxTol))
        return true;
    }
  }
  return false;
}

bool SameBlendRadius(double a, double b) { return std::fabs(a - b) <= kRadiusShare * std::max(a, b); }

bool Rule(const Spreading& s, const CBiFace& seed, const CBiFace& cand, const CBiEdge& edge, bool smooth) {
  switch (s.mode) {
    case 1: return smooth;
    case 2: return Climbs(s, cand, edge, true);
    case 3: return Climbs(s, cand, edge, false);
    case 4: return s.Floor(cand);
    case 5: return s.Wall(cand);
    case 6: return !s.Floor(cand) && !s.Wall(cand);
    case 7: {
      if (s.Floor(cand) || s.Wall(cand)) return false;
      bool floor = false, wall = false;
      for (const CBiFace& g : Neighbours(cand)) {
        floor = floor || s.Floor(g);
        wall = wall || s.Wall(g);
        if (floor && wall) return true;
      }
      return false;
    }
    case 8: {
      double r = 0, seedR = 0;
      if (cand.IsBlend(&r, nullptr) == kBiNotBlend) return false;
      if (seed.IsBlend(&seedR, nullptr) == kBiNotBlend) return true;
      return SameBlendRadius(r, seedR);
    }
    default: return false;
  }
}

void Spread(Spreading& s, const CBiFace& seed, const CBiFace& face) {
  for (int i = 0; i < face.n_edges(); ++i) {
    const CBiEdge e = face.edge_n(i);
    const int n = e.n_faces();
    if (n < 2) continue;
    CBiFace next = face;
    for (int k = 0; k < n; ++k)
      if (e.face_n(k).entity() != face.entity()) {
        next = e.face_n(k);
        break;
      }
    const UBiEntity tag = next.entity();
    if (!tag || s.Visited(tag)) continue;
    if (!Rule(s, seed, next, e, e.is_smooth(kSmoothDegrees * kDegree) != 0)) continue;
    s.Take(tag);
    s.visited.push_back(tag);
    Spread(s, seed, next);
  }
}

// The pick's state for solid; false when the solid is not live.
bool Start(Spreading& s, int32_t solid, bool redraw) {
  if (!IsSolidLive(solid)) return false;
  s.solid = solid;
  s.redraw = redraw;
  s.mode = GetFacePickMode();
  s.select = GetFaceSelectFlag();
  s.solidCS = GetSolidCS(solid);
  s.curCS = GetCurCS();
  const double angle = GetFaceSelectAngle() * kDegree;
  s.cosAngle = std::cos(angle);
  s.sinAngle = std::sin(angle);
  // The current CS's Z as the solid's body sees it: the faces answer in the solid's own CS.
  TPt3d z{0, 0, 1};
  if (s.solidCS > 0 && s.curCS > 0 && s.solidCS != s.curCS) TransformVecCS(z, s.curCS, s.solidCS);
  s.axis = CBiUnitVector(z.x, z.y, z.z);
  return true;
}

bool OfSolid(const CBiEntity& e, int32_t solid) { return e.is() && e.body_id() == GetSolidBiId(solid); }

}  // namespace

double GetFaceSelectAngle() { return GetSelectionDefs(); }

void SelectFacesByRule(int32_t solid, UBiEntity face, bool redraw) {
  Spreading s;
  if (!Start(s, solid, redraw) || s.mode == 0) return;
  const CBiFace seed(face);
  if (!OfSolid(seed, solid) || seed.geometry_type() != 2) return;
  s.visited.push_back(face);
  s.Take(face);
  if (s.mode == 9) {
    NamedCallbackProc proc = nullptr;
    if (qv_GetNamedCallback(kSelFaceHolesCallback, &proc) == 0 && proc)
      reinterpret_cast<SelFaceHolesProc>(proc)(solid, uint64_t(seed.id()), s.select ? 1 : 0, redraw ? 1 : 0);
    return;
  }
  Spread(s, seed, seed);
}

void SelectWallFacesAtEdge(int32_t solid, UBiEntity edge, bool redraw) {
  Spreading s;
  if (!Start(s, solid, redraw)) return;
  const CBiEdge e(edge);
  if (!OfSolid(e, solid) || e.geometry_type() != 1) return;
  for (int k = 0; k < e.n_faces(); ++k) {
    const CBiFace f = e.face_n(k);
    if (f.is() && s.Wall(f)) s.Take(f.entity());
  }
}

void SelectWallFacesOfListedEdges(bool redraw) {
  // The list changes under the walk: collect the edges first.
  struct Listed {
    int32_t solid;
    UBiEntity edge;
  };
  std::vector<Listed> edges;
  CSolidList& list = GetSolidSelectList();
  list.ResetIterator(kSolidListEdge);
  int32_t solid = 0;
  SolidListItem item;
  while (list.NextEntity(&solid, &item)) edges.push_back({solid, UBiEntity(item.tag)});
  for (const Listed& l : edges) SelectWallFacesAtEdge(l.solid, l.edge, redraw);
}
