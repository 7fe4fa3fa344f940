/*
 * Computes and prints the figures shown for a solid, and carries out changes of its type and facet
 * tolerance. Mass values come from the modeller at an accuracy derived from a position, are scaled
 * to part units and can then be shortened for display. The solid on show is one file-level number,
 * cleared through the installed hooks when its body is about to be released or replaced.
 */
#include "solids/windows/body_properties.h"

#include "solids/windows/body_properties_window.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "document/partio/part_document.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/modeller_units.h"
#include "platform/window_slots.h"
#include "services/alerts.h"
#include "services/progress.h"
#include "solids/build/solid_copies.h"
#include "solids/build/solid_history.h"
#include "solids/table/modeller_startup.h"
#include "solids/table/screen_boxes.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"

namespace {

int32_t gPropertiesSolid = -1;
BodyPropertiesHooks gHooks;

constexpr int16_t kMessages = 56, kToleranceRefused = 7;
constexpr int16_t kScaleTexts = 5;

std::string Printed(const char* format, double value) {
  char b[64];
  std::snprintf(b, sizeof b, format, value);
  return b;
}
// The format is put together at run time: precision 4 gives "%.4g". Anything below 1 is raised to
// 1, so one significant digit remains.
std::string WithPrecision(int precision, double value) {
  char format[16];
  std::snprintf(format, sizeof format, "%s%dg", "%.", precision < 1 ? 1 : precision);
  return Printed(format, value);
}

// Leading zeros of the exponent's digits (after its sign).
size_t ExponentZeros(const std::string& s, size_t e) {
  // Both "e+05" and "e+00" give 1, because the last digit is not counted.
  size_t i = e + 1;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t z = 0;
  while (i + z + 1 < s.size() && s[i + z] == '0') ++z;  // one digit is always kept
  return z;
}

// "1.2e-07" becomes "1.2e-7"; a text without an exponent comes back unchanged.
std::string DropExponentZeros(std::string s) {
  const size_t e = s.find('e');
  if (e == std::string::npos) return s;
  size_t i = e + 1;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  s.erase(i, ExponentZeros(s, e));
  return s;
}

size_t Digits(const std::string& s, size_t from, size_t to) {
  size_t n = 0;
  // The cast matters because isdigit is undefined for negative char values.
  for (size_t i = from; i < to && i < s.size(); ++i)
    if (std::isdigit(static_cast<unsigned char>(s[i]))) ++n;
  return n;
}

}  // namespace

int32_t GetPropertiesSolid() { return gPropertiesSolid; }
void SetPropertiesSolid(int32_t solid) { gPropertiesSolid = solid; }
void SetBodyPropertiesHooks(const BodyPropertiesHooks& hooks) { gHooks = hooks; }
const BodyPropertiesHooks& GetBodyPropertiesHooks() { return gHooks; }

// Four straight pieces that meet at their ends: 0 gives 0.9, 0.5 gives 0.99, 0.75 gives 0.999,
// 0.875 gives 0.9999 and 1 gives 0.99999. The position is not clamped, so callers keep it between
// 0 and 1.
double MassAccuracyOfPosition(double t) {
  if (t < 0.5) return 0.9 + 0.18 * t;
  if (t < 0.75) return 0.99 + 0.036 * (t - 0.5);
  if (t < 0.875) return 0.999 + 0.0072 * (t - 0.75);
  return 0.9999 + 0.00072 * (t - 0.875);
}

// Aims at seven characters by rounding to fewer significant digits rather than cutting the text.
// The buffer must hold 32 characters.
char* FormatMassValue(char* buffer, double value) {
  std::string s = Printed("%.6g", value);
  if (s.size() > 7) {
    const size_t e = s.find('e');
    if (e != std::string::npos) {
      // 1234567890 prints as "1.23457e+09". One exponent zero can go, so 3 of the 6 mantissa
      // digits are given up: "1.23e+09", then "1.23e+9".
      size_t z = ExponentZeros(s, e);
      const size_t dot = s.find('.');
      if (s.size() - z > 7 && dot != std::string::npos && dot < e) {
        const size_t mantissa = Digits(s, 0, e), after = Digits(s, dot + 1, e);
        const size_t cut = std::min(after, s.size() - z - 7);
        const std::string again = WithPrecision(int(mantissa) - int(cut), value);
        s = again;
      }
      if (s.size() >= 8) s = DropExponentZeros(s);
    } else if (const size_t dot = s.find('.'); dot != std::string::npos) {
      size_t d = 0, f = 0;
      // Leading zeros are not significant digits to printf, so they are skipped: 0.0123456 has 6,
      // loses 2 and prints as 0.01235. From 1 upwards all digits count: -123.456 loses one and
      // becomes -123.46.
      if (std::fabs(value) < 1) {
        size_t i = dot + 1;
        while (i < s.size() && s[i] == '0') ++i;
        d = Digits(s, i, s.size());
        f = d;
      } else {
        d = Digits(s, 0, s.size());
        f = Digits(s, dot + 1, s.size());
      }
      s = WithPrecision(int(d) - int(std::min(f, s.size() - 7)), value);
    }
  }
  std::snprintf(buffer, 32, "%s", s.c_str());
  return buffer;
}

// Returns 4 with out filled, or 0 with out untouched, since the modeller calls that can fail come
// before the first write.
int32_t ComputeSolidMassValues(int32_t solid, double position, double out[4]) {
  if (!GetSolidRecPtr(solid) || !out) return 0;
  const CBiId id = GetSolidBiId(solid);
  double p[4] = {0, 0, 0, 0};
  if (CBiEntity(id).mass_props(MassAccuracyOfPosition(position), &p[0], &p[1], &p[2], &p[3]) != 0)
    return 0;
  const double k = PartUnitsPerModellerUnit();
  const bool metric = !PartUnitsInches();
  const int type = CBiBody(id).type();
  if (type == 9 || type == 10) {
    // Areas scale with the square of k, volumes with the cube. With k = 2 and metric units the
    // factors are 0.04 and 0.008. The results put both area figures first, so p[1] and p[2] change
    // places.
    const double area = k * k * (metric ? 0.01 : 1), volume = k * k * k * (metric ? 0.001 : 1);
    out[0] = p[0] * area;
    out[1] = p[2] * area;
    out[2] = p[1] * volume;
    out[3] = p[3] * volume;
    return 4;
  }
  // Without volume the second places hold the boundary length.
  double len[2] = {0, 0};
  if (CBiEntity(id).boundary_length(MassAccuracyOfPosition(position), &len[0], &len[1]) != 0) return 0;
  const double area = k * k * (metric ? 0.01 : 1), length = k * (metric ? 0.1 : 1);
  out[0] = p[0] * area;
  out[1] = p[2] * area;
  out[2] = len[0] * length;
  out[3] = len[1] * length;
  return 4;
}

// The buffer must hold 256 characters. It is emptied first, so an unknown solid gives an empty
// text.
char* SolidScaleStateText(int32_t solid, char* buffer) {
  buffer[0] = 0;
  const SolidRec* r = GetSolidRecPtr(solid);
  if (!r) return buffer;
  const ScaleState st = GetScaleState(*r);
  char t[256];
  std::string s;
  const auto entry = [&](int16_t n) {
    getlocalresstr(t, kScaleTexts, n);
    s += t;
  };
  // The value is a percentage already: 50 prints as "50.0%".
  const auto percent = [&](double v) { s += Printed("%3.1f", v) + "%"; };
  switch (st.kind) {
    case 0: entry(30); break;
    case 1:
      entry(26);
      percent(st.uniform);
      break;
    case 2:
      entry(27);
      percent(st.x);
      s += "  ";
      entry(28);
      percent(st.y);
      s += "  ";
      entry(29);
      percent(st.z);
      break;
    default: entry(31); break;
  }
  std::snprintf(buffer, 256, "%s", s.c_str());
  return buffer;
}

// Only type 0 looks at the body itself, giving 4 when it is not a solid body. An unknown solid or
// type falls back to 0.
int16_t PropertiesTint(int32_t solid) {
  const SolidRec* r = GetSolidRecPtr(solid);
  if (!r) return 0;
  switch (r->type) {
    case 0: return IsSolidBody(solid) ? 0 : 4;
    case 1:
    case 3: return 1;
    case 2:
    case 4: return 2;
    default: return 0;
  }
}

bool ChangeSolidType(int32_t solid, int32_t type) {
  const SolidRec* r = GetSolidRecPtr(solid);
  if (!r || r->type == type) return false;
  // Entering or leaving type 1 resets the workpiece's paths, and this happens while the solid
  // still has its old type. A negative workpiece number means there is none to reset.
  if ((type == 1 || r->type == 1) && gHooks.resetWorkpiecePaths) {
    const int32_t wp = GetSolidWorkpiece(solid);
    if (wp >= 0) gHooks.resetWorkpiecePaths(wp);
  }
  SetSolidType(solid, type);
  if (const auto& view = GetSolidViewHooks(); view.invalidateSolidDisplay)
    view.invalidateSolidDisplay(solid, UBiEntity(0));
  return true;
}

constexpr int32_t kRefacetProgressKey = 16;

bool ApplySolidFacetTolerance(int32_t solid, double partUnits) {
  const SolidRec* r = GetSolidRecPtr(solid);
  if (!r) return false;
  // Written as a negated comparison so that NaN is refused along with zero and negative values;
  // isfinite then catches infinity.
  if (!(partUnits > 0) || !std::isfinite(partUnits)) {
    OK_Alert(kMessages, kToleranceRefused);
    return false;
  }
  const CBiId body = GetSolidBiId(solid);
  const bool bagged = r->stashed != 0;
  const int16_t cs = int16_t(r->cs);
  // Refaceting a large body takes a while: the user sees what the program is doing.
  ProgressScope progress = ProgressScope::ByKey(kRefacetProgressKey, 0);
  // Invalidated before and after, because new facets can change the area the body covers on
  // screen. A bagged solid skips both.
  if (!bagged) InvalBodyBox(body, cs);
  SetBodyFacetTolerance(body, partUnits);
  if (!bagged) InvalBodyBox(body, cs);
  // The stored picture was made from the old facets.
  ClearSolidPicture(solid);
  SetPartChanged(true);
  return true;
}

// Compares bodies, not solid numbers, and needs the shown solid's record to look its body up. It
// must therefore be called while that record still exists.
void CloseSolidPropertiesFor(CBiId body) {
  if (gPropertiesSolid <= 0 || !GetSolidRecPtr(gPropertiesSolid)) return;
  if (GetSolidBiId(gPropertiesSolid) != body) return;
  CloseSolidProperties();
  gPropertiesSolid = -1;
}

void InstallBodyProperties() {
  SolidCopyHooks copies = GetSolidCopyHooks();
  copies.closePropertiesOf = CloseSolidPropertiesFor;
  SetSolidCopyHooks(copies);
  SolidHistoryHooks history = GetSolidHistoryHooks();
  history.releaseBodyTies = [](int32_t solid) {
    if (GetSolidRecPtr(solid)) CloseSolidPropertiesFor(GetSolidBiId(solid));
  };
  SetSolidHistoryHooks(history);
}
