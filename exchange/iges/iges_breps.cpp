#include "exchange/iges/iges_breps.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "exchange/iges/iges_entity.h"
#include "exchange/iges/iges_reader.h"
#include "exchange/iges/iges_surfaces.h"
#include "geometry/plane_geom.h"
#include "services/user_abort.h"
#include "solids/bi/body_interface.h"
#include "solids/build/sheets.h"
#include "solids/exchange/body_checks.h"
#include "solids/exchange/import_filter.h"
#include "solids/exchange/import_kinds.h"
#include "solids/exchange/import_sink.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_info.h"

namespace {

struct EdgeUse {
  int32_t type = 0;  // 0 an edge, 1 a vertex
  int32_t list = 0, index = 0;
  int32_t orientation = 1;  // 0: the edge runs against its curve
  std::vector<int32_t> paramCurves;
};

struct Edge {
  int32_t curve = 0;
  int32_t startList = 0, startIndex = 0, endList = 0, endIndex = 0;
};

struct Face {
  std::vector<SBiSplineLoop2> model, param;
  bool hasParamCurves = false;
  // Each edge's uses, one way less the other: all zero when every edge is a seam the face
  // crosses both ways (a whole sphere or torus bounded by nothing else).
  std::map<std::pair<int32_t, int32_t>, int> edgeBalance;
  bool SeamsOnly() const {
    if (edgeBalance.empty()) return false;
    for (const auto& [edge, balance] : edgeBalance)
      if (balance != 0) return false;
    return true;
  }
};

// The Directory entry at a pointer with its Parameter data loaded; false when the pointer or
// its Parameter pointer is out of the file, or the entry is of another type.
bool LoadEntry(int32_t pointer, int16_t type, IgesDirRecord& d) {
  if (!IgesDirPointerValid(pointer)) return false;
  IgesLoadLine(IgesDirectoryLine(pointer));
  IgesReadDirEntry(d);
  if (d.type != type || !IgesParamPointerValid(d.paramPointer)) return false;
  IgesLoadLine(IgesParameterLine(d.paramPointer));
  return true;
}

// The edge and vertex lists of the shell being read, each read once: a loop's edge uses look
// them up by index, and a list of thousands of edges would be read again for every use. The
// list's count is checked against its data first, so no list is sized from the file alone.
struct ListCache {
  std::map<int32_t, std::vector<Edge>> edges;
  std::map<int32_t, std::vector<TPt3d>> vertices;
  std::set<int32_t> unreadable;  // not a list of its type, or its count beyond its data
};
ListCache& Lists() {
  static ListCache cache;
  return cache;
}

// The list's count with its Parameter data loaded past it; -1 when the entry is not a list of
// its type or its count cannot fit.
int32_t OpenList(int32_t list, int16_t type, int32_t each) {
  IgesDirRecord d;
  if (!LoadEntry(list, type, d) || IgesReadInt() != type) return -1;
  const int32_t n = IgesReadInt();
  if (n < 0 || !IgesCountFits(n, each)) return -1;
  return n;
}

bool IgesReadEdge(Edge& e, int32_t list, int32_t index) {
  ListCache& c = Lists();
  auto it = c.edges.find(list);
  if (it == c.edges.end()) {
    if (c.unreadable.count(list)) return false;
    const int32_t n = OpenList(list, 504, 5);
    if (n < 0) {
      c.unreadable.insert(list);
      return false;
    }
    std::vector<Edge> all(static_cast<size_t>(n));
    for (Edge& x : all) {
      x.curve = IgesReadInt();
      x.startList = IgesReadInt();
      x.startIndex = IgesReadInt();
      x.endList = IgesReadInt();
      x.endIndex = IgesReadInt();
    }
    it = c.edges.emplace(list, std::move(all)).first;
  }
  if (index < 1 || size_t(index) > it->second.size()) return false;
  e = it->second[size_t(index - 1)];
  return true;
}

// The vertex, placed as the face is.
bool IgesReadVertex(TPt3d& p, int32_t list, int32_t index) {
  ListCache& c = Lists();
  auto it = c.vertices.find(list);
  if (it == c.vertices.end()) {
    if (c.unreadable.count(list)) return false;
    const int32_t n = OpenList(list, 502, 3);
    if (n < 0) {
      c.unreadable.insert(list);
      return false;
    }
    std::vector<TPt3d> all(static_cast<size_t>(n));
    for (TPt3d& x : all) {
      x = TPt3d{IgesReadReal(), IgesReadReal(), IgesReadReal()};
      ImportTransformPos(x);
    }
    it = c.vertices.emplace(list, std::move(all)).first;
  }
  if (index < 1 || size_t(index) > it->second.size()) return false;
  p = it->second[size_t(index - 1)];
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

void Reverse(std::vector<Geom::Spline>& pieces) {
  std::reverse(pieces.begin(), pieces.end());
  for (Geom::Spline& s : pieces) s.reverse();
}

double Distance(const TPt3d& a, const TPt3d& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                   (a.z - b.z) * (a.z - b.z));
}

// The loop at a Directory pointer into the face's model and parameter loops. An edge or vertex
// that cannot be found is left out, which the modeller may then refuse; false only when the
// loop's counts do not fit its data.
bool IgesReadLoop(Face& face, int32_t pointer, int32_t faceOrientation) {
  IgesDirRecord d;
  if (!LoadEntry(pointer, 508, d) || IgesReadInt() != 508) return true;
  const int32_t n = IgesReadInt();
  if (n < 0 || !IgesCountFits(n, 5)) return false;
  std::vector<EdgeUse> uses;
  for (int32_t i = 0; i < n; ++i) {
    EdgeUse& u = uses.emplace_back();
    u.type = IgesReadInt();
    u.list = IgesReadInt();
    u.index = IgesReadInt();
    u.orientation = IgesReadInt();
    const int32_t k = IgesReadInt();
    if (k < 0 || !IgesCountFits(k, 2)) return false;
    for (int32_t j = 0; j < k; ++j) {
      IgesReadInt();  // whether the curve is isoparametric
      u.paramCurves.push_back(IgesReadInt());
    }
  }
  std::vector<Geom::Spline> model, param;
  bool hasParam = false;
  for (const EdgeUse& u : uses) {
    for (int32_t pc : u.paramCurves) {
      hasParam = true;
      if (pc != 0) IgesReadParamCurves(pc, param);
    }
    // A vertex use (a loop round a pole or an apex) has no extent in model space.
    if (u.type != 0) continue;
    face.edgeBalance[{u.list, u.index}] += u.orientation == 0 ? -1 : 1;
    Edge e;
    if (!IgesReadEdge(e, u.list, u.index)) continue;
    std::vector<Geom::Spline> pieces;
    if (!IgesReadModelCurves(e.curve, pieces) || pieces.empty()) continue;
    // The edge's vertices are where its curve is meant to end; a curve that stops short of
    // one within the part's tolerance is put onto it, so that the loop closes.
    TPt3d a, b;
    const double tol = 1e-3 * (PartUnitsInches() ? 1 / 25.4 : 1);
    if (IgesReadVertex(a, e.startList, e.startIndex) && Distance(a, pieces.front().sp()) < tol)
      pieces.front().set_sp(a);
    if (IgesReadVertex(b, e.endList, e.endIndex) && Distance(b, pieces.back().ep()) < tol)
      pieces.back().set_ep(b);
    if (u.orientation == 0) Reverse(pieces);
    for (Geom::Spline& p : pieces) model.push_back(std::move(p));
  }
  // A face used against its surface's normal in its shell runs its loops the other way.
  if (faceOrientation == 0) Reverse(model);
  SBiSplineLoop2 loop;
  if (IgesLoopFromSplines(model, true, loop)) face.model.push_back(std::move(loop));
  if (hasParam) {
    face.hasParamCurves = true;
    SBiSplineLoop2 ploop;
    if (IgesLoopFromSplines(param, false, ploop)) face.param.push_back(std::move(ploop));
  }
  return true;
}

// A face of a shell as a sheet added to the part and listed for the knit. False only when its
// Parameter data is not a face (which ends the import).
bool IgesReadFace(int32_t pointer, int32_t orientation, const IgesColourRec& shellColour) {
  IgesDirRecord d;
  if (!IgesDirPointerValid(pointer)) {
    IgesEntityFailed(7);
    return true;
  }
  IgesLoadLine(IgesDirectoryLine(pointer));
  IgesReadDirEntry(d);
  if (!IgesParamPointerValid(d.paramPointer)) {
    IgesEntityFailed(7);
    return true;
  }
  IgesColourRec colour;
  colour.found = IgesColour(d.colour, colour.rgb);
  if (!colour.found) colour = shellColour;
  IgesLoadLine(IgesParameterLine(d.paramPointer));
  if (IgesReadInt() != 510) return false;
  const int32_t surface = IgesReadInt();
  const int32_t n = IgesReadInt();
  const int32_t outerFlag = IgesReadInt();
  if (n < 0 || !IgesCountFits(n, 1)) {
    IgesEntityFailed(9);
    return true;
  }
  std::vector<int32_t> loopPointers(static_cast<size_t>(n));
  for (int32_t& l : loopPointers) l = IgesReadInt();
  IgesDirRecord s;
  if (!IgesDirPointerValid(surface)) {
    IgesEntityFailed(10);
    return true;
  }
  IgesLoadLine(IgesDirectoryLine(surface));
  IgesReadDirEntry(s);
  if (!IgesFaceSurfaceType(s.type)) {
    IgesEntityFailed(10);
    return true;
  }
  Face face;
  for (int32_t l : loopPointers)
    if (!IgesReadLoop(face, l, orientation)) {
      IgesEntityFailed(9);
      return true;
    }
  const bool oneSpace = GetIgesReader().oneSpaceSender;
  uint64_t body = 0;
  bool tried = false;
  if (face.hasParamCurves && !oneSpace && !face.param.empty()) {
    body = IgesReadFaceSheet(surface, face.param, 0);
    tried = true;
  }
  if (!body && !face.model.empty()) {
    if (tried) IgesClearEntityFailure();
    body = IgesReadFaceSheet(surface, face.model, outerFlag != 0 && n == 1 ? 2 : 1);
    tried = true;
  }
  if (!body && face.hasParamCurves && oneSpace && !face.param.empty()) {
    if (tried) IgesClearEntityFailure();
    body = IgesReadFaceSheet(surface, face.param, 0);
    tried = true;
  }
  if (!tried) IgesEntityFailed(10);  // no loop could be read
  auto hasArea = [](uint64_t id) {
    double area = 0;
    return CBiBody(CBiId(id)).mass_props(1e-3, &area, nullptr, nullptr, nullptr) == 0 &&
           area > 1e-12;
  };
  // Loops that enclose nothing (an edge there and back, or seams that fall onto each other on
  // their surface) make a face without area, which no shell can use.
  if (body && !hasArea(body)) {
    BiBodyDestroy(CBiId(body));
    body = 0;
    IgesEntityFailed(10);
  }
  // A sphere or torus bounded only by its seams, crossed both ways, with no parameter curves
  // to say more: the face is the whole surface.
  if (!body && (s.type == 196 || s.type == 198) && face.SeamsOnly() && face.param.empty()) {
    IgesClearEntityFailure();
    body = IgesReadWholeFaceSheet(surface);
    if (body && !hasArea(body)) {
      BiBodyDestroy(CBiId(body));
      body = 0;
      IgesEntityFailed(10);
    }
  }
  if (!body) return true;
  const int32_t solid = IgesAddFaceBody(surface, body, colour);
  if (solid > 0) GetSolidSelectList().AddBody(solid, false);
  return true;
}

// A face's failure is logged against the face, and the shell goes on.
void LogFace(int32_t pointer, bool& keepGoing, int32_t orientation, const IgesColourRec& colour) {
  IgesReader& r = GetIgesReader();
  const bool outerError = r.entityError;
  char outerText[sizeof r.errorText];
  std::memcpy(outerText, r.errorText, sizeof outerText);
  r.entityError = false;
  r.errorText[0] = 0;
  r.baseSurface = 0;
  keepGoing = IgesReadFace(pointer, orientation, colour);
  if (r.entityError) IgesLogEntityFailure((pointer + 1) / 2);
  r.entityError = outerError;
  std::memcpy(r.errorText, outerText, sizeof outerText);
  r.baseSurface = 0;
}

bool IgesReadShell(const IgesColourRec& colour) {
  if (IgesReadInt() != 514) return false;
  // The lists are placed by the transforms of the shell's entity.
  Lists() = ListCache{};
  struct ClearLists {
    ~ClearLists() { Lists() = ListCache{}; }
  } clear;
  const int32_t n = IgesReadInt();
  CSolidList& list = GetSolidSelectList();
  list.ClearQuiet();
  if (n <= 0) return true;
  if (!IgesCountFits(n, 2)) {
    IgesEntityFailed(9);
    return true;
  }
  std::vector<std::pair<int32_t, int32_t>> faces;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t face = IgesReadInt();
    faces.emplace_back(face, IgesReadInt());
  }
  for (const auto& [pointer, orientation] : faces) {
    if (TickIntervalElapsed(20) && CheckUserAbort(0)) return false;
    bool keepGoing = true;
    LogFace(pointer, keepGoing, orientation, colour);
    if (!keepGoing) return false;
  }
  // The faces that came are sewn where they meet within 0.01 inch; a closed shell becomes a
  // solid.
  std::vector<int32_t> listed;
  list.GetSolidsInOrder(listed);
  if (!listed.empty()) {
    const SolidImportOptions& o = CurrentSolidImportOptions();
    StitchSheets(true, 1, 0, PartUnitsInches() ? 0.01 : 0.254, true);
    if (o.Simplify) SimplifySolids();
    if (o.RemoveUnTopology) RemoveUnTopologySolids();
  }
  return true;
}

// The shell at a Directory pointer with its own colour, else the caller's.
bool ReadShellAt(int32_t pointer, const IgesColourRec& outer) {
  IgesDirRecord d;
  if (!IgesDirPointerValid(pointer)) return true;
  IgesLoadLine(IgesDirectoryLine(pointer));
  IgesReadDirEntry(d);
  if (!IgesParamPointerValid(d.paramPointer)) return true;
  IgesColourRec colour;
  colour.found = IgesColour(d.colour, colour.rgb);
  if (!colour.found) colour = outer;
  IgesLoadLine(IgesParameterLine(d.paramPointer));
  return IgesReadShell(colour);
}

IgesEntityResult IgesReadSolid(const IgesEntityCall& call) {
  IgesEntityResult r;
  if (IgesReadInt() != 186) {
    r.keepGoing = false;
    return r;
  }
  const int32_t shell = IgesReadInt();
  IgesReadInt();  // the outer shell's orientation: a shell knits the same either way
  const int32_t n = IgesReadInt();
  std::vector<int32_t> voids;
  if (n > 0 && IgesCountFits(n, 2)) {
    for (int32_t i = 0; i < n; ++i) {
      voids.push_back(IgesReadInt());
      IgesReadInt();
    }
  } else if (n != 0) {
    IgesEntityFailed(9);
  }
  if (!ReadShellAt(shell, call.colour)) {
    r.keepGoing = false;
    return r;
  }
  for (int32_t v : voids) {
    if (TickIntervalElapsed(20) && CheckUserAbort(0)) {
      r.keepGoing = false;
      return r;
    }
    if (!ReadShellAt(v, call.colour)) {
      r.keepGoing = false;
      return r;
    }
  }
  return r;
}

IgesEntityResult ReadShellEntity(const IgesEntityCall& call) {
  IgesEntityResult r;
  r.keepGoing = IgesReadShell(call.colour);
  return r;
}

}  // namespace

void RegisterIgesBrepReaders() {
  RegisterIgesEntityReader(186, IgesReadSolid);
  RegisterIgesEntityReader(514, ReadShellEntity);
}
