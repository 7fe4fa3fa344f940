#pragma once
// Editing the rows of the shape spreadsheet as rows: a row inserted or deleted in the middle of
// the sheet (records and list cells moving together, the neighbours marked to be solved again),
// the re-solving of dirty rows, and the small row services the edit scan works with: the range an
// edit reaches, entity numbers kept across a re-solve, and the repair of point connections.
#include "geometry/georef.h"

#include <cstdint>

// Parses an entity label; a label naming an existing entity ties the row to it.
void SetRowFeatRefFromText(int16_t row, const char* text);
