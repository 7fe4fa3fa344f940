// Face-and-edge lists and the rubber-band hit test:
//   - stores and loads a list of about 50,000 faces over 20 solids (OpenCASCADE plates with
//     2,500 holes each, every face listed in a shuffled order): records per second;
//   - runs SolidTouchesRect for 10,000 rectangles over a tessellated sphere of about 200,000
//     triangles (the test kit's), once as built (topology and face boxes first, outcodes before
//     the exact edge test) and once with every triangle tested, the outside reference: hit
//     tests per second and the ratio of the two.
//   bench_face_lists [module]   (default: Marsk_Bi.so of the build; without it the list part
//   is skipped)
#include "bench/bench_support.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/selection/solid_list.h"
#include "solids/table/screen_boxes.h"
#include "solids/table/solid_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

using bench::Clock;
using bench::Seconds;

namespace {

constexpr const char* kProgram = "bench_face_lists";

// A plate of n x n holes: rows of disjoint spheres unioned, then one subtraction.
CBiId HolePlate(int n) {
  const double pitch = 0.01, r = 0.003, t = 0.005;
  CBiId plate = BiPrimitiveBlock({0, 0, 0}, {n * pitch, n * pitch, t});
  auto unite = [](CBiId a, CBiId b) {
    CBiId u = BiBoolean(a, b, kBiUnion);
    if (!u) {
      std::fprintf(stderr, "union: modeller error %d\n", BiError());
      bench::Fail(kProgram, "union");
    }
    BiBodyDestroy(a);
    BiBodyDestroy(b);
    return u;
  };
  CBiId row = BiPrimitiveSphere({pitch / 2, pitch / 2, t / 2}, r);
  for (int i = 1; i < n; ++i) row = unite(row, BiPrimitiveSphere({pitch / 2 + i * pitch, pitch / 2, t / 2}, r));
  CBiId drills = BiBodyDuplicate(row);
  for (int j = 1; j < n; ++j) {
    trMatrix m;
    m.m[1][3] = j * pitch;
    ClassifyMatrix(m);
    drills = unite(drills, BiTransformAffine(row, CBiTransform(m)));
  }
  CBiId cut = BiBoolean(plate, drills, kBiSubtraction);
  if (!cut) bench::Fail(kProgram, "subtraction");
  BiBodyDestroy(plate);
  BiBodyDestroy(drills);
  BiBodyDestroy(row);
  return cut;
}

void ListBench(const char* module, const std::string& folder) {
  BiFreeLibrary();  // the hit test's test kit
  if (BiLoadLibrary(module) != 0 || BiLibraryInit() != 0) {
    std::printf("lists: skipped, no modeller module at %s\n", module);
    return;
  }
  BiDatabaseNew();
  BiErrorSilent(1);
  bench::OpenScratchPart(folder + "/lists.kvx", kProgram);
  if (!LoadSolidTable()) bench::Fail(kProgram, "the solid table");
  auto t0 = Clock::now();
  const CBiId plate = HolePlate(50);
  std::vector<std::pair<int32_t, UBiEntity>> faces;
  for (int s = 0; s < 20; ++s) {
    SolidRec r;
    r.bodyId = uint64_t(s == 0 ? plate : BiBodyDuplicate(plate));
    r.cs = 1;
    const int32_t n = AddSolidToList(r, "plate");
    for (CBiFace f = CBiBody(CBiId(r.bodyId)).first_topology().first_face(); f.is(); f = f.next())
      faces.push_back({n, f.entity()});
  }
  auto t1 = Clock::now();
  std::printf("lists: 20 plates of %d faces built in %.1f s\n", CBiBody(plate).n_faces(), Seconds(t0, t1));
  std::mt19937 rng(7);
  std::shuffle(faces.begin(), faces.end(), rng);

  CSolidList list;
  list.ClearHighlightFlag();
  for (const auto& [s, f] : faces) list.AddWithValue(s, f, kSolidListFace, 0, false);
  const int rounds = 10;
  std::vector<uint8_t> stored;
  double store = 0, load = 0;
  for (int i = 0; i < rounds; ++i) {
    auto a = Clock::now();
    stored = list.store_to_bytes(kSolidListFace, true);
    auto b = Clock::now();
    CSolidList back;
    back.ClearHighlightFlag();
    back.load_from_bytes(stored.data(), stored.size(), kSolidListFace, false);
    auto c = Clock::now();
    if (back.Count(kSolidListFace) != int(faces.size())) bench::Fail(kProgram, "the load");
    store += Seconds(a, b);
    load += Seconds(b, c);
  }
  const double records = double(faces.size()) * rounds;
  std::printf("lists: %zu records: store_to %.0f records/s, load_from %.0f records/s\n", faces.size(),
              records / store, records / load);
  BiDatabaseClose();
  DisposeSolidTable();
  BiFreeLibrary();
}

// An orthographic top view: 4,000 pixels per metre about the middle of an 800 x 600 port.
bool View(const TPt3d& p, double* x, double* y) {
  *x = 400 + 4000 * p.x;
  *y = 300 - 4000 * p.y;
  return true;
}

double HitBench(const SolidRec& rec, const std::vector<Rect>& rects, bool boxes, int* hits) {
  auto a = Clock::now();
  int n = 0;
  for (const Rect& r : rects) n += boxes ? SolidTouchesRect(rec, r) : SolidTouchesRectEveryTriangle(rec, r);
  auto b = Clock::now();
  *hits = n;
  return Seconds(a, b);
}

void HitTestBench() {
  bi::InstallTestKit();
  BiLibraryInit();
  BiDatabaseNew();
  SolidViewHooks h;
  h.worldToView = View;
  h.portRect = [](Rect* r) {
    *r = Rect{0, 0, 600, 800};
    return true;
  };
  SetSolidViewHooks(h);
  const double radius = 0.05;
  // n^2 triangles for n points round: n = 448 gives about 200,000.
  const double tol = radius * (1 - std::cos(M_PI / 448));
  SolidRec rec;
  rec.bodyId = uint64_t(BiPrimitiveSphere({0, 0, 0}, radius));
  BiFacetTolerance(CBiId(rec.bodyId), tol);
  CBiEntity(CBiId(rec.bodyId)).facet();
  SBiFacetStrip* strips = nullptr;
  const int ns = CBiBody(CBiId(rec.bodyId)).first_topology().first_face().polygons(&strips);
  long triangles = 0;
  for (int i = 0; i < ns; ++i) triangles += std::max(0, strips[i].n - 2);
  // Rubber bands of 2 to 40 pixels anywhere in the port: the sphere covers 400 x 400 of it.
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> x(0, 780), y(0, 580), w(2, 40);
  std::vector<Rect> rects(10000);
  for (Rect& r : rects) {
    r.left = int16_t(x(rng));
    r.top = int16_t(y(rng));
    r.right = int16_t(r.left + w(rng));
    r.bottom = int16_t(r.top + w(rng));
  }
  int hitsBoxes = 0, hitsAll = 0;
  const double tb = HitBench(rec, rects, true, &hitsBoxes);
  const double ta = HitBench(rec, rects, false, &hitsAll);
  if (hitsBoxes != hitsAll) bench::Fail(kProgram, "the two hit tests disagree");
  std::printf("hits: %ld triangles, %zu rectangles, %d touch: %.0f tests/s with box rejection, "
              "%.0f tests/s every triangle, ratio %.1f\n",
              triangles, rects.size(), hitsBoxes, rects.size() / tb, rects.size() / ta, ta / tb);
  SetSolidViewHooks(SolidViewHooks{});
  BiDatabaseClose();
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  bool remove = false;
  const std::string folder = bench::WorkFolder(nullptr, kProgram, &remove);
  HitTestBench();
  ListBench(argc > 1 ? argv[1] : KV_BI_MODULE, folder);
  if (remove) std::filesystem::remove_all(folder);
  return 0;
}
