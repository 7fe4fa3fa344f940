#pragma once
// The construction palette's fields fed from a pick: while a construction mode is active, the
// entity the user picks (or, with nothing picked, the current selection) fills the palette's
// inputs (window 11) with labels, coordinates, angles and radii, by the palette's state.
//
// Items: 5, 7 and 9 the three inputs, 11 a point label or Z, the coordinate triples of the three
// points at 31/34/37, 41/44/47 and 51/54/57; 6 and 7 shown or hidden by the line-ends mode (39).
#include "geometry/georef.h"
#include "platform/vecmat.h"

#include <cstdint>

inline constexpr int16_t kConstructionPalette = 11;

// What the palette's owner does beyond the fields; an empty hook does the least.
struct ConstructionFieldHooks {
  // The palette re-opened in another construction mode (the shell closes window 11, opens the
  // group's palette in that mode and empties its fields); empty: the state is set and the fields
  // emptied.
  void (*reopenPalette)(int32_t state) = nullptr;
  // The palette's option check box (state 14: X rather than Y); empty: off.
  bool (*optionBoxOn)() = nullptr;
  // The stored position and radius of a kind-0 solid; empty: none.
  bool (*solidPosition)(int32_t solid, TPt3d* out) = nullptr;
  double (*solidRadius)(int32_t solid) = nullptr;
};
void SetConstructionFieldHooks(const ConstructionFieldHooks& hooks);
const ConstructionFieldHooks& GetConstructionFieldHooks();

// Fills the palette for the current construction state (0 to 39); given: the point to use for
// coordinates instead of the picked entity's when pointGiven.
void FillConstructionFields(bool picked, const GeoRef& ref, bool allFields, bool pointGiven, const TPt3d& given);

// The pick of a palette tool: construction states 0 to 39 take it as their next input through
// the selection and the fields above; other tool states go to the handler their owner
// registered for the state (none: the pick is not used).
using ToolStatePickHandler = void (*)(bool option, const GeoRef& ref, bool shift, bool usePoint, const TPt3d* point,
                                      int32_t value1, int32_t value2);
void RegisterToolStatePick(int32_t state, ToolStatePickHandler handler);
void ConstructionToolStatePick(bool option, const GeoRef& ref, bool shift, bool usePoint, const TPt3d* point,
                               int32_t value1, int32_t value2);
// The candidate-pick state: state 34 and the candidate palette (window 15, from DLOG 9 when it
// is not open: item 1 a button, item 2 a button or, while the shape spreadsheet drives the
// construction, hidden, item 4 a check box; a palette made now stands where the shown
// construction palette stands, content over content), the construction palette hidden with its
// coordinate rows and left in its place, window 15 shown in front and the delete button updated. False when the palette could not be made (the state is
// set all the same).
inline constexpr int16_t kCandidatePalette = 15;
inline constexpr int16_t kCandidatePaletteDlog = 9;
bool EnterCandidatePick();
// Several solutions to choose from: the selection's highlight erased (unless the spreadsheet
// walker is active) and the selection cleared, the candidate-pick state entered unless window 15
// is open, and the geometry window redrawn for the candidates.
void ShowCandidateSolutions();

// Installs ConstructionToolStatePick as the tool-state pick of the pick hand-over and
// ShowCandidateSolutions as the constructions' way of showing their solutions.
void WireConstructionFields();
