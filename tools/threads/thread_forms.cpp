/*
 * Answers thread questions from tables of pitch steps and from depth formulas chosen by form. The
 * default pitch comes from the form's row in kRows, whose inch values are scaled to part units.
 * The minor radius starts from the major radius and subtracts a depth, so a change to the major
 * radius moves both. No results are kept, and the part's units are read again when a length is
 * converted.
 */
#include "tools/threads/thread_forms.h"

#include <cstddef>

#include "tools/classes/tool_types.h"

namespace QVTools {

namespace {

// Steps stand in rising order of their bound, because the lookup takes the first one that fits.
// The bound itself is excluded and belongs to the next step.
struct PitchStep {
  double below;  // inches; the last step of a row has no bound
  double pitch;  // inches
};

// Large enough for any real diameter, yet still finite as a double after scaling by 25.4.
constexpr double kNoBound = 1e300;

constexpr PitchStep kFine[] = {{1, 1.0 / 28}, {kNoBound, 1.0 / 8}};
constexpr PitchStep kEighth[] = {{kNoBound, 1.0 / 8}};
constexpr PitchStep kAcme[] = {{0.3125, 1.0 / 16}, {0.375, 1.0 / 14}, {0.5, 1.0 / 12},
                               {0.625, 1.0 / 10},  {0.75, 1.0 / 8},   {1, 1.0 / 6},
                               {1.375, 1.0 / 5},   {2.25, 1.0 / 4},   {3, 1.0 / 3},
                               {kNoBound, 1.0 / 2}};
constexpr PitchStep kForm6[] = {{2.375, 1.0 / 10}, {kNoBound, 1.0 / 8}};
constexpr PitchStep kCoarse[] = {{0.1875, 1.0 / 40}, {0.25, 1.0 / 24}, {0.3125, 1.0 / 20},
                                 {0.375, 1.0 / 18},  {0.4375, 1.0 / 16}, {0.5, 1.0 / 14},
                                 {0.625, 1.0 / 12},  {0.75, 1.0 / 11},  {0.875, 1.0 / 10},
                                 {1, 1.0 / 9},       {1.125, 1.0 / 8},  {1.5, 1.0 / 7},
                                 {1.75, 1.0 / 6},    {2, 1.0 / 5},      {2.75, 1.0 / 4},
                                 {4.5, 1.0 / 3},     {kNoBound, 0.4}};
constexpr PitchStep kForm10[] = {{0.25, 1.0 / 28}, {0.5, 1.0 / 19}, {1, 1.0 / 14}, {kNoBound, 1.0 / 11}};
// Bounds are rounded inches: 0.5512 * 25.4 is 14.00048, so a diameter of 14 in a millimetre part
// still takes the first step and gives 0.1181 * 25.4 = 2.99974.
constexpr PitchStep kMetric[] = {{0.5512, 0.1181}, {0.8661, 0.1574}, {1.1811, 0.1968},
                                 {1.5748, 0.2362}, {1.8898, 0.2756}, {2.1654, 0.315},
                                 {2.559, 0.3543},  {3.3465, 0.3937}, {4.7244, 0.4724},
                                 {5.9055, 0.5512}, {7.0866, 0.63},   {8.2677, 0.7087},
                                 {9.4488, 0.7874}, {10.63, 0.8661},  {11.811, 0.9449},
                                 {kNoBound, 1.0236}};
constexpr PitchStep kForm14[] = {{1, 1.0 / 16}, {2, 1.0 / 10}, {4, 1.0 / 8}, {6, 1.0 / 6},
                                 {10, 1.0 / 4}, {16, 1.0 / 3}, {kNoBound, 1.0 / 2}};

struct PitchRow {
  const PitchStep* steps;
  size_t count;
};

template <size_t N>
constexpr PitchRow Row(const PitchStep (&steps)[N]) {
  // N is deduced from the array, so the count follows when steps are added or removed.
  return PitchRow{steps, N};
}

// Indexed by form 0 to 17.
constexpr PitchRow kRows[18] = {Row(kFine),   Row(kFine),   Row(kFine),   Row(kEighth),
                                Row(kAcme),   Row(kAcme),   Row(kForm6),  Row(kFine),
                                Row(kCoarse), Row(kCoarse), Row(kForm10), Row(kMetric),
                                Row(kEighth), Row(kEighth), Row(kForm14), Row(kForm14),
                                Row(kFine),   Row(kFine)};

bool KnownForm(int form) { return form >= 0 && form <= 17; }

// 1 in an inch part, 25.4 in a millimetre part.
double UnitFactor() { return GetPartUnits() != 0 ? 1.0 : 25.4; }

// A length in millimetres expressed in part units.
double FromMM(double mm) { return mm / 25.4 * UnitFactor(); }

// The inverse of FromMM, needed because the limits of form 11 are given in millimetres.
double PitchInMM(double pitch) { return pitch * 25.4 / UnitFactor(); }

}  // namespace

double ThreadFormDefaultPitch(int form, double diameter) {
  if (!KnownForm(form)) return 0;
  const double u = UnitFactor();
  const PitchRow& row = kRows[form];
  for (size_t i = 0; i < row.count; ++i) {
    // For form 4 in an inch part, a diameter of 0.5 is not below the 0.5 bound, so the 0.625 step
    // answers 1/10. A zero or negative diameter takes the first step.
    if (u * row.steps[i].below > diameter) return u * row.steps[i].pitch;
  }
  return u * row.steps[row.count - 1].pitch;
}

double ThreadMajorRadius(int form, double r, bool internal, double p) {
  // Forms 3, 6 and 13 have no radius here and answer 0 just like an unknown form.
  if (!KnownForm(form) || form == 3 || form == 6 || form == 13) return 0;
  if (form == 11 && internal) return r + FromMM(PitchInMM(p) < 12 ? 0.25 : 0.5);
  if (form == 12 && internal) return r + 0.05 * p;
  return r;
}

double ThreadMinorRadius(int form, double r, bool internal, double p) {
  if (!KnownForm(form) || form == 3 || form == 6 || form == 13) return 0;
  const double major = ThreadMajorRadius(form, r, internal, p);
  double d = 0;
  switch (form) {
    case 0: case 2: d = internal ? 0.54125 * p : 0.6134 * p; break;
    case 1: d = internal ? 0.4872 * p : 0.5774 * p; break;
    case 4: case 12: d = 0.5 * p; break;
    case 5: d = 0.3 * p; break;
    case 7: case 16: case 17: d = internal ? 0.5412 * p : 0.6134 * p; break;
    case 8: d = 0.6403 * p; break;
    case 9: case 10: d = 0.640327 * p; break;
    case 14: case 15: d = internal ? 0.6 * p : 1.32542 * p; break;
    // With an internal pitch of 6 in a millimetre part, m is 0.25 and l is 0.75, so d = 0.5 + 3 -
    // 0.75 = 2.75. The major radius is r + 0.25, which leaves a minor radius of r - 2.5. The
    // external depth is 3 + 0.25 = 3.25.
    case 11: {
      const double pmm = PitchInMM(p);
      const double m = FromMM(pmm < 14 ? 0.25 : 0.5);
      const double l = pmm < 5 ? 2 * m : 3 * m;
      d = internal ? 2 * m + 0.5 * p - l : 0.5 * p + m;
      break;
    }
    default: break;
  }
  return major - d;
}

double ThreadFormDefaultAngle(int form) {
  // The unknown form answers -1 because 0 is a valid angle.
  if (!KnownForm(form)) return -1;
  return form == 14 || form == 15 ? 15.0 : 0;
}

double ThreadFormPresetValue(int form) {
  switch (form) {
    case 3: case 10: return 0.03125;
    case 6: return 0.0625;
    default: return 0;
  }
}

}  // namespace QVTools
