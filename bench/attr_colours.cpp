// The colour display's per-entity questions: a part of 834 block solids (5,004 faces of the
// modeller's test kit), every face carrying its own value of one user colour attribute, is
// "drawn" as the OpenGL solids ask for colours: each body whole, then each face. The first
// draw in the colour mode rebuilds the caches; the second only looks up. Printed: the time of
// one draw in mode 0, the first and the second in the colour mode, and the second against
// mode 0, all measured in this run.
//   bench_attr_colours
#include "bench/bench_support.h"
#include "geometry/attr_lists.h"
#include "plugins/attributes/attr_colors.h"
#include "plugins/attributes/feature_state.h"
#include "plugins/attributes/uatr.hpp"
#include "solids/bi/body_interface.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/table/solid_table.h"

#include <cstdio>
#include <string>
#include <vector>

using bench::Clock;
using bench::Seconds;

namespace {

constexpr const char* kProgram = "bench_attr_colours";
constexpr int kBlocks = 834;

// One draw's walk and colour questions: each body whole, then each face of its topology, as the
// solid drawing walks them. The answers are summed so that no lookup is left out.
double Draw(const std::vector<int32_t>& solids, double* sum) {
  const auto a = Clock::now();
  double s = 0;
  for (int32_t solid : solids) {
    if (const UATR::MaterialAttr* c = GetActiveColor(true, solid, 0, true, false, true)) s += c->red;
    for (CBiFace f = CBiBody(GetSolidBiId(solid)).first_topology().first_face(); f.is(); f = f.next())
      if (const UATR::MaterialAttr* c = GetActiveColor(true, solid, int64_t(uint64_t(f.id())), false, false, false))
        s += c->red + c->green;
  }
  *sum = s;
  return Seconds(a, Clock::now());
}

}  // namespace

int main() {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  bool remove = false;
  const std::string folder = bench::WorkFolder(nullptr, kProgram, &remove);
  bi::InstallTestKit();
  if (BiLibraryInit() != 0 || BiDatabaseNew() != 0) bench::Fail(kProgram, "the modeller test kit");
  BiErrorSilent(1);
  bench::OpenScratchPart(folder + "/colours.kvx", kProgram);
  if (!LoadSolidTable()) bench::Fail(kProgram, "the solid table");
  if (!IsAttStoreActive() && !LoadAttributes(nullptr, 0, nullptr, 0)) bench::Fail(kProgram, "the attribute store");

  UATR::Attr colour;
  colour.key = ":Attr-Color:1";
  colour.name = u"colour";
  colour.type = UATR::eAttColor;
  colour.SetColor(0, 0, 1);
  if (UATR::AddAttr(colour) != 0) bench::Fail(kProgram, "defining the colour attribute");

  std::vector<int32_t> solids;
  size_t faces = 0;
  for (int i = 0; i < kBlocks; ++i) {
    SolidRec r;
    r.bodyId = uint64_t(BiPrimitiveBlock({0.03 * i, 0, 0}, {0.03 * i + 0.02, 0.02, 0.01}));
    r.cs = 1;
    const int32_t solid = AddSolidToList(r, "block");
    solids.push_back(solid);
    for (CBiFace f = CBiBody(CBiId(r.bodyId)).first_topology().first_face(); f.is(); f = f.next()) {
      UATR::Geos g;
      g.owner = solid;
      g.id = int64_t(uint64_t(f.id()));
      g.kind = UATR::GEOS_FACE;
      UATR::Attr own = colour;
      own.SetColor((faces % 255) / 255.0, 0.5, 0);
      if (UATR::SetGeosAttrs(g, {own}, false, false, true) < 0) bench::Fail(kProgram, "colouring a face");
      ++faces;
    }
  }
  std::printf("part: %zu solids, %zu attributed faces\n", solids.size(), faces);

  double sum = 0;
  SetMode(0);
  const double normal = Draw(solids, &sum);
  SetMode(2);
  if (GetFeatureColorState().displayMode != 2) bench::Fail(kProgram, "the colour mode");
  const double first = Draw(solids, &sum);
  const double second = Draw(solids, &sum);
  if (sum <= 0) bench::Fail(kProgram, "the colour lookups");
  std::printf("draw in mode 0: %.6f s\n", normal);
  std::printf("colour mode, first draw (with the rebuild): %.6f s\n", first);
  std::printf("colour mode, second draw: %.6f s (%.1f x mode 0, %.0f lookups/s)\n", second, second / normal,
              double(solids.size() + faces) / second);
  BiDatabaseClose();
  DisposeSolidTable();
  if (remove) std::filesystem::remove_all(folder);
  return 0;
}
