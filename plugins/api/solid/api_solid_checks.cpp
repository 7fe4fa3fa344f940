// The modeller's checks of a solid or of one face for plug-ins, and the texts of the faults the
// last check found. Each check that runs replaces the fault list; a check refused for its solid or
// face leaves the list of the check before, so that a plug-in can still read what it found.
#include <cstring>
#include <vector>

#include "plugins/api/qv_plugin.h"
#include "plugins/api/solid/solid_checks.h"
#include "solids/bi/body_interface.h"
#include "solids/table/modeller_startup.h"
#include "solids/table/solid_table.h"

namespace {

// The modeller's error numbers of the last check's faults.
std::vector<int32_t> gFaults;

// Runs one check with the modeller's messages silenced; the fault count, or -3 when the modeller
// could not check (the list then stays as it was: a failed check found nothing to report).
template <typename Check>
int32_t Keep(Check check, int32_t* count) {
  std::vector<int> codes;
  BiErrorSet(0);
  const int silent = BiErrorSilent(1);
  const int n = check(&codes);
  BiErrorSilent(silent);
  BiErrorSet(0);
  if (n < 0 || size_t(n) != codes.size()) return -3;
  gFaults.assign(codes.begin(), codes.end());
  if (count) *count = n;
  return 0;
}

int32_t CheckFace(int32_t solid, uint64_t face, int32_t* count) {
  const CBiFace f(apisolid::EntityOf(solid, face).entity());
  if (!f.is() || f.geometry_type() != 2) return -2;
  return Keep([&](std::vector<int>* codes) { return f.check(codes, nullptr, nullptr); }, count);
}

}  // namespace

extern "C" {

int32_t qv_CheckSolValid(int32_t solid, int32_t* count) {
  // A facet body has no B-rep for the modeller to check, whatever the facet setting.
  if (!apisolid::Valid(solid) || IsFacetSolid(solid)) return -1;
  const CBiBody body(GetSolidBiId(solid));
  return Keep([&](std::vector<int>* codes) { return body.check(codes, nullptr, nullptr); }, count);
}

int32_t qv_CheckFaceValid(int32_t solid, int32_t face, int32_t* count) {
  if (!apisolid::Valid(solid)) return -1;
  return CheckFace(solid, apisolid::WholeOf(face), count);
}

int32_t qv_CheckFaceValidLM(int32_t solid, int64_t face, int32_t* count) {
  if (!apisolid::Valid(solid) || apisolid::FacetRefused(solid)) return -1;
  return CheckFace(solid, uint64_t(face), count);
}

int32_t qv_GetSolError(int32_t index, char* text) {
  if (text) *text = '\0';
  if (index < 0 || size_t(index) >= gFaults.size()) return -1;
  char message[256];
  SolidErrorString(gFaults[size_t(index)], message);
  if (text) std::strcpy(text, message);
  return 0;
}

}  // extern "C"
