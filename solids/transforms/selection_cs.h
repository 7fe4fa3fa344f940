#pragma once
// Carrying the selection into the current coordinate system, two ways:
// - re-expressed: each selected point, line, circle and curve keeps its place in the part; its
//   stored coordinates are rewritten through the matrix between its CS and the current one and
//   it is held in the current CS from then on (a circle that would leave its plane becomes a
//   curve first, unless coordinate systems move with geometry); each selected solid keeps its
//   number and its selected faces and edges, its body re-expressed in place, with no history
//   record;
// - reassigned: each selected entity and solid keeps its stored coordinates and is given the
//   current CS, so it moves with that CS.
// Both are one undo step (pushed before the first change) and poll for a user stop between
// entities; a stop ends the walk and keeps what was done (reassigning, a stop among the entities
// ends their loop only, and the solids still take the CS). An entity whose CS cannot be read or
// whose coordinates cannot be expressed in the current CS (a circle whose plane does not lie
// parallel to the current XY plane) is left as it was and the walk goes on.
#include <cstdint>

// What the commands tell the windows above. Empty: nothing shown.
struct SelectionCSHooks {
  // The properties window (124) shows the CS number the reassigned selection now has.
  void (*showSelectionCS)(int16_t cs) = nullptr;
};
void SetSelectionCSHooks(const SelectionCSHooks& hooks);
const SelectionCSHooks& GetSelectionCSHooks();

// Both answer the number of entities and solids changed; 0 (and no undo step) when there is no
// current part CS or nothing selected that needed a change.
int32_t ConvertSelectionToCurrentCS();
int32_t AssignSelectionToCurrentCS();

// The geometry menu's commands 62 (express) and 63 (assign) by their own names.
inline int32_t ExpressSelectionInCurrentCS() { return ConvertSelectionToCurrentCS(); }
inline int32_t AssignCurrentCSToSelection() { return AssignSelectionToCurrentCS(); }

// The names the CS palette's commands 5 and 6 use.
inline int32_t SelectionToCurrentCS() { return ConvertSelectionToCurrentCS(); }
inline int32_t SelectionToCurrentCSVariant() { return AssignSelectionToCurrentCS(); }
