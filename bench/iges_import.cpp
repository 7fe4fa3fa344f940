// IGES import of whole sample files through the real modeller. For each file:
//   - the sheets of the first read, the entries it logged, the sheets that fail the modeller's
//     check and their total area, against OpenCASCADE's own reading of the same file (its IGES
//     reader through kv_iges_check: faces, invalid faces, area) and the difference of the areas;
//   - the file read ten times, each into a new part: entities per second and sheets per second;
//     the same ten loads and transfers of the roots by OpenCASCADE's IGESControl_Reader, and the
//     ratio of the two times.
//   bench_iges_import [module [files...]]   (default: Marsk_Bi.so of the build and the sample
//   files hammer.iges and bearing.iges of Debian's OpenCASCADE data)
#include "bench/bench_support.h"
#include "exchange/iges/iges_reader.h"
#include "geometry/entity_access.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/modeller_units.h"
#include "solids/bi/body_interface.h"
#include "solids/exchange/import_filter.h"
#include "solids/exchange/import_kinds.h"
#include "solids/table/modeller_startup.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using bench::Clock;
using bench::Seconds;

namespace {

constexpr const char* kProgram = "bench_iges_import";

struct Reading {
  int sheets = 0, faces = 0, invalid = 0;
  double area = 0;  // mm^2
  double seconds = 0;
};

// OpenCASCADE's reading, in millimetres.
Reading ReadWithOcct(const std::string& path) {
  Reading r;
  r.sheets = -1;
#if defined(KV_IGES_CHECK)
  const std::string cmd = std::string(KV_IGES_CHECK) + " '" + path + "' MM 2>/dev/null";
  auto t0 = Clock::now();
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[1024];
  while (std::fgets(buf, sizeof buf, p)) {
    std::istringstream in(buf);
    std::string what;
    in >> what;
    if (what == "roots") {
      int total = 0;
      in >> total >> r.sheets;
    }
    double area = 0;
    std::string validity;
    if (what == "face" && in >> area >> validity) {
      ++r.faces;
      r.area += area;
      r.invalid += validity != "valid";
    }
  }
  pclose(p);
  r.seconds = Seconds(t0, Clock::now());
#else
  (void)path;
#endif
  return r;
}

ImportFilter gFilter;

void SetUpImport() {
  ClearImportPlacementLists();
  ResetImportScale();
  // Sheets as the file has them: nothing sewn or simplified, so face for face with the oracle.
  SolidImportOptions none;
  none.Solidify = none.RemoveUnTopology = none.Simplify = 0;
  uint8_t block[kSolidImportOptionsSize];
  EncodeSolidImportOptions(none, block);
  SetSolidImportOptions(block);
  ImportFilter f = DefaultImportFilter();
  f.EndPointMode = 0;
  f.ImportSolids = 1;
  ImportPlacementFilter() = f;
  gFilter = f;  // given to the reader: the scratch part has no defaults file to keep it in
}

Reading ReadOurs(const std::string& path, const std::string& log, int* errors) {
  Reading r;
  std::set<int32_t> before;
  for (int32_t s = 1; s <= GetSolidSlotCount(); ++s)
    if (GetSolidBiId(s)) before.insert(s);
  IgesFileSource src;
  if (!src.open(path.c_str())) bench::Fail(kProgram, ("opening " + path).c_str());
  auto t0 = Clock::now();
  const int32_t done = IgesReadSource(src, path.c_str(), log.c_str(), nullptr, &gFilter);
  r.seconds = Seconds(t0, Clock::now());
  if (done != 1) std::printf("  (the read did not visit every entry)\n");
  *errors = GetIgesReader().errorCount;
  for (int32_t s = 1; s <= GetSolidSlotCount(); ++s) {
    if (!GetSolidBiId(s) || before.count(s)) continue;
    CBiBody body(GetSolidBiId(s));
    ++r.sheets;
    r.faces += body.n_faces();
    r.invalid += body.check() != 0;
    double a = 0;
    if (body.mass_props(1e-9, &a, nullptr, nullptr, nullptr) == 0) r.area += a * 1e6;  // m^2 to mm^2
  }
  return r;
}

// OpenCASCADE's load and transfer of the roots, n times: seconds, or -1 without the reader.
double TimeOcct(const std::string& path, int n) {
#if defined(KV_IGES_CHECK)
  const std::string cmd =
      std::string(KV_IGES_CHECK) + " '" + path + "' MM time " + std::to_string(n) + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  double s = -1;
  char buf[256];
  while (std::fgets(buf, sizeof buf, p)) {
    std::istringstream in(buf);
    std::string what;
    in >> what;
    if (what == "time") in >> s;
  }
  pclose(p);
  return s;
#else
  (void)path;
  (void)n;
  return -1;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const char* module = argc > 1 ? argv[1] : KV_BI_MODULE;
  std::vector<std::string> files;
  for (int i = 2; i < argc; ++i) files.push_back(argv[i]);
  if (files.empty())
    for (const char* name : {"hammer.iges", "bearing.iges"})
      files.push_back(std::string("/usr/share/opencascade/data/iges/") + name);
  if (BiLoadLibrary(module) != 0 || BiLibraryInit() != 0) bench::Fail(kProgram, "no modeller module");
  BiErrorSilent(1);
  InstallSolidTable();  // the geometry layer's solid hooks: the sheets go into the part's table
  bool remove = false;
  const std::string folder = bench::WorkFolder(nullptr, kProgram, &remove);
  for (const std::string& path : files) {
    if (!std::filesystem::exists(path)) {
      std::printf("%s: not there, skipped\n", path.c_str());
      continue;
    }
    const std::string name = std::filesystem::path(path).filename().string();
    const int rounds = 10;
    double total = 0;
    int sheets = 0, entities = 0;
    for (int round = 0; round <= rounds; ++round) {
      // Round 0 is the checked reading; rounds 1 to 10 are timed.
      BiDatabaseNew();
      const std::string stem = folder + "/" + name + std::to_string(round);
      const int16_t part = bench::OpenScratchPart(stem + ".kvx", kProgram);
      if (!LoadSolidTable()) bench::Fail(kProgram, "the solid table");
      // A millimetre part, the modeller in metres.
      SetPartUnits(false);
      SetModellerScale(false);
      // Faceted for display at a new millimetre part's accuracy.
      SetDefaultFacetTolerance(DefaultGraphicsPrefs(false).facetAccuracy);
      SetUpImport();
      int errors = 0;
      const Reading ours = ReadOurs(path, stem + ".err", &errors);
      entities = GetIgesReader().D / 2;
      if (round == 0) {
        const Reading occt = ReadWithOcct(path);
        std::printf("%s: %d entities, %d sheets, %d faces, %d errors logged, %d failing the check, "
                    "area %.6g mm^2\n",
                    name.c_str(), entities, ours.sheets, ours.faces, errors, ours.invalid, ours.area);
        if (occt.sheets >= 0)
          std::printf("%s: OpenCASCADE %d shapes, %d faces, %d invalid, area %.6g mm^2; area "
                      "difference %+.3f %%\n",
                      name.c_str(), occt.sheets, occt.faces, occt.invalid, occt.area,
                      occt.area > 0 ? 100 * (ours.area - occt.area) / occt.area : 0.0);
        sheets = ours.sheets;
        // What the log says, first lines only.
        if (FILE* log = errors ? std::fopen((stem + ".err").c_str(), "r") : nullptr) {
          char line[300];
          for (int i = 0; i < 8 && std::fgets(line, sizeof line, log); ++i) std::printf("  log: %s", line);
          std::fclose(log);
        }
      } else {
        total += ours.seconds;
        if (ours.sheets != sheets) bench::Fail(kProgram, "a repeated read made other sheets");
      }
      DisposeSolidTable();
      CloseResFile(part);
      refnums.docRefNum = 0;
      ResetModellerScale();
      BiDatabaseClose();
    }
    std::printf("%s: %d reads in %.3f s: %.0f entities/s, %.1f sheets/s\n", name.c_str(), rounds, total,
                rounds * entities / total, rounds * sheets / total);
    const double occt = TimeOcct(path, rounds);
    if (occt > 0)
      std::printf("%s: OpenCASCADE's %d loads and transfers in %.3f s: %.0f entities/s; ours take %.2f "
                  "times its time\n",
                  name.c_str(), rounds, occt, rounds * entities / occt, total / occt);
  }
  BiFreeLibrary();
  if (remove) std::filesystem::remove_all(folder);
  return 0;
}
