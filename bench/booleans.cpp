// Booleans of listed solids: unites 200 overlapping cylinders listed in the face-and-edge list
// with BooleanListedSolids (ids, history records, names, undo step and all) and prints the time
// per boolean; then fuses the same 200 cylinders with OpenCASCADE's BRepAlgoAPI_Fuse alone, the
// outside reference, and prints the ratio. Both results' volumes are printed as a check.
//   bench_booleans [module]   (default: Marsk_Bi.so of the build)
#include "bench/bench_support.h"
#include "document/undo/undo_manager.h"
#include "document/undo_registry.h"
#include "solids/bi/body_interface.h"
#include "solids/build/solid_booleans.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"

#include <dlfcn.h>

#include <cstdio>
#include <string>
#include <vector>

using bench::Clock;
using bench::Seconds;

namespace {

constexpr const char* kProgram = "bench_booleans";
constexpr int kCylinders = 200;
constexpr double kRadius = 0.005, kPitch = 1.5 * kRadius, kHeight = 0.02;

using FuseProc = double (*)(const double*, int, double*);

CBiId Cylinder(const double* c) {
  BiShapeListBegin();
  BiShapeBegin();
  BiShapeEdgeEllipse({c[0], c[1], c[3]}, CBiUnitVector(0, 0, 1), CBiVector(c[2], 0, 0), 1, 0, 2 * M_PI);
  BiShapeEnd();
  BiShapeListEnd();
  return BiShapeExtrude(1, CBiVector(0, 0, c[4] - c[3]), 0, 1);
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const char* module = argc > 1 ? argv[1] : KV_BI_MODULE;
  bool remove = false;
  const std::string folder = bench::WorkFolder(nullptr, kProgram, &remove);
  if (BiLoadLibrary(module) != 0 || BiLibraryInit() != 0) {
    std::printf("skipped: no modeller module at %s\n", module);
    return 0;
  }
  BiDatabaseNew();
  BiErrorSilent(1);
  RegisterUndoStateFactories();
  CreateSolidSelectList();
  bench::OpenScratchPart(folder + "/booleans.kvx", kProgram);
  if (!LoadSolidTable()) bench::Fail(kProgram, "the solid table");

  // A row of cylinders along x, each overlapping the next by half a radius either side.
  std::vector<double> cyl;
  for (int i = 0; i < kCylinders; ++i) cyl.insert(cyl.end(), {i * kPitch, 0, kRadius, 0, kHeight});
  for (int i = 0; i < kCylinders; ++i) {
    SolidRec r;
    r.bodyId = uint64_t(Cylinder(&cyl[size_t(5 * i)]));
    if (!r.bodyId) bench::Fail(kProgram, "a cylinder");
    r.cs = 1;
    const int32_t s = AddSolidToList(r, "cylinder");
    GetSolidSelectList().AddBody(s, false);
  }
  const auto t0 = Clock::now();
  const int32_t u = BooleanListedSolids(kBoolOpUnion, true, false);
  const double ours = Seconds(t0, Clock::now());
  if (u <= 0) {
    std::fprintf(stderr, "%s: the listed union failed, modeller error %d\n", kProgram, BiError());
    return 1;
  }
  double volume = 0;
  CBiBody(GetSolidBiId(u)).mass_props(1e-6, nullptr, &volume, nullptr, nullptr);
  const int perRun = kCylinders - 1;
  std::printf("BooleanListedSolids: %d unions in %.3f s, %.2f ms per boolean, volume %.9g m3, check %s\n",
              perRun, ours, 1e3 * ours / perRun, volume, CBiBody(GetSolidBiId(u)).check() == 0 ? "ok" : "FAILED");

  void* handle = dlopen(module, RTLD_NOW | RTLD_NOLOAD);
  auto fuse = handle ? reinterpret_cast<FuseProc>(dlsym(handle, "BiBenchFuseCylinders")) : nullptr;
  if (!fuse) {
    std::printf("reference: skipped, the module has no BiBenchFuseCylinders\n");
  } else {
    double refVolume = 0;
    const double ref = fuse(cyl.data(), kCylinders, &refVolume);
    if (ref < 0) bench::Fail(kProgram, "the reference fuse");
    std::printf("BRepAlgoAPI_Fuse alone: %d fuses in %.3f s, %.2f ms per boolean, volume %.9g m3\n", perRun,
                ref, 1e3 * ref / perRun, refVolume);
    std::printf("ratio (ours / reference): %.2f\n", ours / ref);
  }
  CommitUndoStates();
  BiDatabaseClose();
  if (remove) std::filesystem::remove_all(folder);
  return 0;
}
