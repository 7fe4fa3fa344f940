#include "solids/selection/sel_code_cache.h"

#include <utility>

#include "geometry/coord_systems.h"
#include "solids/bi/body_interface.h"
#include "solids/selection/sel_codes.h"
#include "solids/table/solid_table.h"

namespace {

using Key = std::pair<int32_t, int32_t>;

std::map<Key, int32_t>& Cache() {
  static std::map<Key, int32_t> cache;
  return cache;
}

template <class Compute>
int32_t Lookup(const Key& key, Compute compute) {
  auto& cache = Cache();
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  const int32_t code = compute();
  cache.emplace(key, code);
  return code;
}

bool Axial(int32_t c) { return c == 1 || c == 2; }

int32_t CodeOfFace(const CBiFace& f) { return kSelCodeBase + (f.selected() ? 1 : 0); }

}  // namespace

int32_t FaceAxisClass(const CBiFace& face) {
  if (!face.is()) return kBiFaceOther;
  // The tool looks down the operation's Z; the face is asked in the coordinates of its own
  // solid, so the axis is carried into that solid's CS first.
  const int16_t solidCS = GetSolidCS(int32_t(face.body_id().BitoVuzID()));
  TPt3d axis{0, 0, -1};
  if (solidCS > 0) TransformVecCS(axis, int16_t(GetCurOpCS()), solidCS);
  return face.classify(CBiUnitVector(axis.x, axis.y, axis.z));
}

int32_t PairSelCodeOf(bool a, int32_t g, bool b, int32_t h) {
  const int32_t state = a != b ? 2 : (a ? 1 : 0);
  int32_t code = kSelCodeBase + state;
  if (!Axial(g) && !Axial(h)) return code;
  code |= kSelAxial;
  if (Axial(g) && Axial(h)) {
    // One face square to the axis and one along it: the square one decides alone.
    if ((g == 2) != (h == 2)) return kSelCodeBase + ((g == 2 ? a : b) ? 1 : 0);
    return code | (state << 3);
  }
  const bool axialSelected = Axial(h) ? b : a;
  return code | (axialSelected ? 8 : 0);
}

int32_t PairSelCode(const CBiFace& f1, const CBiFace& f2) {
  return PairSelCodeOf(f1.selected() != 0, FaceAxisClass(f1), f2.selected() != 0, FaceAxisClass(f2));
}

int32_t FaceSelCode(int32_t faceTag) {
  return Lookup({faceTag, 0}, [&] { return CodeOfFace(CBiFace(static_cast<UBiEntity>(faceTag))); });
}

int32_t EdgeSelCode(int32_t edgeTag) {
  return Lookup({edgeTag, 0}, [&] {
    const CBiEdge e(static_cast<UBiEntity>(edgeTag));
    if (e.n_faces() == 1) return CodeOfFace(e.face_n(0));
    return PairSelCode(e.face_n(0), e.face_n(1));
  });
}

int32_t FacePairSelCode(int32_t faceA, int32_t faceB) {
  const int32_t lo = faceA < faceB ? faceA : faceB, hi = faceA < faceB ? faceB : faceA;
  return Lookup({lo, hi}, [&] {
    return PairSelCode(CBiFace(static_cast<UBiEntity>(lo)), CBiFace(static_cast<UBiEntity>(hi)));
  });
}

void ClearSelCodeCache() { Cache().clear(); }

size_t SelCodeCacheSize() { return Cache().size(); }

std::map<int32_t, uint8_t>& GetEdgeClassCache() {
  static std::map<int32_t, uint8_t> edges;
  return edges;
}
