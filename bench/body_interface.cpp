// Body interface over OpenCASCADE: a 0.4 m plate with 400 holes made by subtraction (spheres
// through the plate's thickness stand in for drills until shape lists land; the 400 are unioned
// into one tool body, then subtracted once). Then:
//   - tessellates every face at 0.01 mm and at 0.001 mm: triangles per second;
//   - saves and reopens the body database 20 times: megabytes per second written and read;
//   - the cost of the attribute map: the same run of the modeller's own BinTools write and
//     read of the shape alone, printed as the ratio of our times to those;
//   - walks every face and edge id.
//   bench_body_interface [module [coarse]]   (default: Marsk_Bi.so of the build; "coarse" skips
//   the 0.001 mm pass, which takes minutes)
#include "bench/bench_support.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/body_store.h"

#include <cstdio>
#include <string>
#include <vector>

using bench::Clock;
using bench::Seconds;

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as soon as it is measured
  const char* module = argc > 1 ? argv[1] : KV_BI_MODULE;
  if (BiLoadLibrary(module) != 0 || BiLibraryInit() != 0) bench::Fail("bench_body_interface", "no modeller module");
  BiDatabaseNew();
  const double pitch = 0.02, r = 0.006, t = 0.01;
  auto t0 = Clock::now();
  CBiId plate = BiPrimitiveBlock({0, 0, 0}, {20 * pitch, 20 * pitch, t});
  // The drills: 20 rows of 20 spheres, unioned (disjoint solids, so each union is cheap), then
  // one subtraction from the plate.
  auto unite = [](CBiId a, CBiId b) {
    CBiId u = BiBoolean(a, b, kBiUnion);
    if (!u) bench::Fail("bench_body_interface", "union failed");
    BiBodyDestroy(a);
    BiBodyDestroy(b);
    return u;
  };
  CBiId row = BiPrimitiveSphere({pitch / 2, pitch / 2, t / 2}, r);
  for (int i = 1; i < 20; ++i) row = unite(row, BiPrimitiveSphere({pitch / 2 + i * pitch, pitch / 2, t / 2}, r));
  CBiId drills = BiBodyDuplicate(row);
  for (int j = 1; j < 20; ++j) {
    trMatrix m;
    m.m[1][3] = j * pitch;
    ClassifyMatrix(m);
    drills = unite(drills, BiTransformAffine(row, CBiTransform(m)));
  }
  CBiId cut = BiBoolean(plate, drills, kBiSubtraction);
  if (!cut) bench::Fail("bench_body_interface", "subtraction failed");
  BiBodyDestroy(plate);
  BiBodyDestroy(drills);
  BiBodyDestroy(row);
  plate = cut;
  auto t1 = Clock::now();
  CBiBody body(plate);
  std::printf("plate: %d faces, %d edges, %d vertices, built in %.2f s (38 unions, 1 subtraction)\n",
              body.n_faces(), body.n_edges(), body.n_vertices(), Seconds(t0, t1));

  bool coarse = argc > 2 && std::string(argv[2]) == "coarse";
  for (double tol : {1e-5, 1e-6}) {
    if (coarse && tol < 1e-5) break;
    BiFacetTolerance(plate, tol);
    auto a = Clock::now();
    body.facet();
    long triangles = 0;
    for (CBiFace f = body.first_topology().first_face(); f.is(); f = f.next()) {
      SBiFacetStrip* strips;
      int n = f.polygons(&strips);
      for (int i = 0; i < n; ++i) triangles += strips[i].n - 2;
    }
    auto b = Clock::now();
    std::printf("tessellation at %.3f mm: %ld triangles in %.3f s, %.0f triangles/s\n", tol * 1000,
                triangles, Seconds(a, b), triangles / Seconds(a, b));
  }
  BiFacetDestroy(plate);

  const int rounds = 20;
  double saveS = 0, openS = 0;
  size_t bytes = 0;
  for (int i = 0; i < rounds; ++i) {
    std::vector<uint8_t> db;
    auto a = Clock::now();
    BiDatabaseSave(db);
    auto b = Clock::now();
    if (BiDatabaseOpen(db.data(), db.size()) != 0) bench::Fail("bench_body_interface", "reopen failed");
    auto c = Clock::now();
    saveS += Seconds(a, b);
    openS += Seconds(b, c);
    bytes = db.size();
  }
  // The modeller's own write and read of the same shape, without the attribute map.
  bi::Body* raw = bi::TheStore().body(plate);
  bi::Kernel* k = bi::CurrentKernel();
  double rawW = 0, rawR = 0;
  size_t rawBytes = 0;
  for (int i = 0; i < rounds; ++i) {
    std::vector<uint8_t> s;
    auto a = Clock::now();
    raw->shape->write(s);
    auto b = Clock::now();
    auto back = k->read(s.data(), s.size());
    auto c = Clock::now();
    if (!back) bench::Fail("bench_body_interface", "raw read failed");
    rawW += Seconds(a, b);
    rawR += Seconds(b, c);
    rawBytes = s.size();
  }
  double mb = bytes * double(rounds) / 1e6;
  std::printf("database: %zu bytes (shape alone %zu); save %.1f MB/s, open %.1f MB/s\n", bytes, rawBytes,
              mb / saveS, mb / openS);
  std::printf("attribute map cost: save %.2fx, open %.2fx the modeller's own write / read\n",
              saveS / rawW, openS / rawR);

  auto a = Clock::now();
  uint64_t sum = 0;
  long n = 0;
  for (int i = 0; i < 20; ++i)
    for (CBiTopology tp = CBiBody(plate).first_topology(); tp.is(); tp = tp.next()) {
      for (CBiFace f = tp.first_face(); f.is(); f = f.next()) sum += f.id(), ++n;
      for (CBiEdge e = tp.first_edge(); e.is(); e = e.next()) sum += e.id(), ++n;
    }
  auto b = Clock::now();
  std::printf("walk: %ld face and edge ids in %.3f s, %.2f M ids/s (checksum %llu)\n", n, Seconds(a, b),
              n / Seconds(a, b) / 1e6, (unsigned long long)sum);
  BiFreeLibrary();
  return 0;
}
