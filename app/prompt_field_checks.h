#pragma once
// The checks of the prompt window's (window 11) entity fields: whether a field takes an entity
// label, whether its text names an entity of the current workgroup, and whether an entry counts
// as filled (picked, or typed with a valid label).
#include <cstdint>

// The item of window 11 is shown, a palette tool state is active, and it is an entity field (a
// text field whose entry has the entity-label format).
bool IsPromptGeoField(int16_t item);
// The item's text, read as an entity label, names an entity of the current workgroup that is not
// deleted.
bool IsPromptFieldValid(int16_t item);
// For an entity field: *filled becomes true when the pick mark whose label item is index is
// filled, otherwise whether the field is valid. Other items leave *filled as it is.
void CheckPromptField(int16_t item, int16_t index, bool* filled);
