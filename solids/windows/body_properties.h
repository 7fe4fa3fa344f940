#pragma once
// The body properties of one solid, as window 124 shows them: the properties solid, the mass
// property results at an accuracy chosen by a slider, their number format, the scale state
// text, the thumbnail tint, the role (solid type) and the facet tolerance.
//
// Mass properties come from CBiEntity::mass_props (area, volume and their error bounds) and, for
// a body without volume (a sheet or a wire), CBiEntity::boundary_length in place of the volume.
// The window shows the area and its bound first and the volume, or the boundary length, and its
// bound second.
#include <cstdint>

#include "solids/bi/body_interface.h"

inline constexpr int16_t kBodyPropertiesWindow = 124;

int32_t GetPropertiesSolid();  // -1 when none
void SetPropertiesSolid(int32_t solid);

// The modeller accuracy of a slider position 0..1: 0.9 at 0, 0.99 at 0.5, 0.999 at 0.75,
// 0.9999 at 0.875 and 0.99999 at 1, linear between.
double MassAccuracyOfPosition(double position);

// At most 7 characters where the value allows: "%.6g", shortened when longer (1234567.8 reads
// "1.23e+6", 0.000123456789 "0.00012"). buffer: 32 bytes; returned.
char* FormatMassValue(char* buffer, double value);

// The results in the order of the window's items 33, 35, 39 and 41, in part units (square and
// cubic centimetres in a metric part): for a body with volume its area, its bound, volume, its
// bound; for one without its area, its bound, boundary length, its bound (square centimetres
// and centimetres in a metric part). 4, or 0 when the solid is unknown or the modeller cannot
// evaluate it (out is then left as it was).
int32_t ComputeSolidMassValues(int32_t solid, double position, double out[4]);

// Item 31: the scale state of the solid's history (string list 5 entries 26 to 31). buffer:
// 256 bytes; returned.
char* SolidScaleStateText(int32_t solid, char* buffer);

// The thumbnail tint of the solid's type: a part solid 0 with volume and 4 without, stock 1 and
// 3, fixtures 2 and 4.
int16_t PropertiesTint(int32_t solid);

// A new solid type: false when it is the solid's type already. A change to or from stock resets
// the stock paths of the solid's work piece; the solid's display is marked stale.
bool ChangeSolidType(int32_t solid, int32_t type);

// The facet tolerance in part units for the solid's body. A tolerance of 0 or less is refused
// with entry 7 of string list 56 and changes nothing (false). The body's box is invalidated
// before and after, the thumbnail dropped and the part marked changed, under the progress titled
// by key 16.
bool ApplySolidFacetTolerance(int32_t solid, double partUnits);

// Closes window 124 when it shows the solid of that body; the properties solid is cleared.
void CloseSolidPropertiesFor(CBiId body);

// What this reaches above solids; empty hooks do nothing.
struct BodyPropertiesHooks {
  // The stored stock paths of a work piece are reset (its stock changed role).
  void (*resetWorkpiecePaths)(int32_t workpiece) = nullptr;
  // The window's work-piece pop-up: how many work pieces the machine has, the name of one
  // (1-based; buffer 256 bytes), and the part CS like the base machine CS of one (-1 none).
  int32_t (*workpieceCount)() = nullptr;
  void (*workpieceName)(int32_t workpiece, char* buffer) = nullptr;
  int16_t (*workpieceCS)(int32_t workpiece) = nullptr;
  // The cut-part render of every operation is out of date (a solid changed role).
  void (*renderOutOfDate)() = nullptr;
};
void SetBodyPropertiesHooks(const BodyPropertiesHooks& hooks);
const BodyPropertiesHooks& GetBodyPropertiesHooks();

// Fills the solid copies' and the solid history's hooks that close this window on a body that
// goes away.
void InstallBodyProperties();
