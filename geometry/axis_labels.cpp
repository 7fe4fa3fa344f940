/*
 * Finds which row of a CS matrix lies along a part axis and turns that row into a counted label
 * from a string list. Plain and wrap labels share the row search, in which 3 means no match and
 * selects a fallback string. The lathe test and the diameter-display hook decide both the label's
 * suffix and whether a typed radial value is halved.
 */
#include "geometry/axis_labels.h"

#include "geometry/coord_systems.h"
#include "geometry/machine_def_seam.h"
#include "platform/vecmat.h"
#include "services/alerts.h"
#include "services/counted_strings.h"

#include <cmath>

namespace {

constexpr int16_t kAxisStrings = 530;
constexpr double kAxisTol = 0.00005;

bool DiameterSuppressed() {
  const CSServiceHooks& h = GetCSServiceHooks();
  return h.diameterDisplaySuppressed && h.diameterDisplaySuppressed();
}

int32_t FindRow(int16_t cs, int32_t k, bool allowNegative) {
  if (cs == 0) return k;
  if (k < 0 || k > 2) return 3;
  const trMatrix& m = *GetCSMatrix(cs);
  for (int32_t r = 0; r < 3; ++r) {
    bool match = true;
    for (int32_t c = 0; c < 3 && match; ++c) {
      const double v = m.m[r][c];
      if (c == k) {
        match = std::fabs((allowNegative ? std::fabs(v) : v) - 1.0) <= kAxisTol;
      } else {
        match = std::fabs(v) <= kAxisTol;
      }
    }
    if (match) return r;
  }
  return 3;
}

}  // namespace

int32_t FindAxisRow(int16_t cs, int32_t k) { return FindRow(cs, k, false); }
int32_t FindAxisRowSigned(int16_t cs, int32_t k) { return FindRow(cs, k, true); }

StringPtr GetAxisLabelStr(StringPtr dst, int16_t cs, int32_t k, bool noSuffix, int32_t* sign,
                          int32_t* row) {
  (void)sign;
  const int32_t r = FindAxisRow(cs, k);
  // A match gives strings 5 to 7 and no match gives k + 8, so k = 1 in a tilted CS gets string 9.
  GetLocalResPStr(dst, kAxisStrings, int16_t(r <= 2 ? r + 5 : k + 8));
  if (!noSuffix && k == 1 && IsLatheCS(cs)) {
    Str255 suffix;
    GetLocalResPStr(suffix, kAxisStrings, DiameterSuppressed() ? 11 : 12);
    pstrcat(dst, suffix);
  }
  if (row) *row = r;
  return dst;
}

StringPtr GetWrapAxisLabelStr(StringPtr dst, int16_t cs, int32_t k, int32_t* row) {
  dst[0] = 0;
  if (!MachineHasRotaryAxis()) return dst;
  if (k == 2) {
    GetLocalResPStr(dst, kAxisStrings, 4);
    return dst;
  }
  // For k 0 or 1 this looks up the other of the two axes, and a reversed axis counts as well.
  const int32_t b = FindAxisRowSigned(cs, 1 - k);
  bool rotary;
  if (HasLiveTooling()) {
    rotary = b == 2;
  } else if (GetWPLinAxisMap(GetCSWorkpiece(cs)) == 1) {
    rotary = b == 1;
  } else {
    rotary = b == 0;
  }
  if (rotary) {
    GetLocalResPStr(dst, kAxisStrings, int16_t(b + 1));
    return dst;
  }
  const int32_t r = FindAxisRow(cs, k);
  if (r < 3) {
    GetLocalResPStr(dst, kAxisStrings, int16_t(r + 5));
    // Written only when a plain axis row is found, so the caller must preset row to recognise the
    // other outcomes.
    if (row) *row = r;
  } else {
    GetLocalResPStr(dst, kAxisStrings, int16_t(k + 8));
  }
  return dst;
}

bool IsDiameterCS(int16_t cs) { return !DiameterSuppressed() && IsLatheCS(cs); }

void AdaptPointToCS(TPt3d& point) {
  if (IsDiameterCS(GetCurCS())) point.y *= 0.5;
}
