#pragma once
// Undo of the geometry database's state: workgroup edits, creation and deletion, coordinate
// systems, the selection and the origin shift. Each state holds copies of whole records and
// exchanges them with the live ones on every swap, so one swap undoes and the next redoes.
#include <cstdint>

#include "platform/vecmat.h"

// Registers kinds 9, 10, 11, 12, 13, 15, 17, 19 and 23.
void RegisterGeometryUndoStates();

// Rewrites workgroup wg's annotation resources ('alst', 'dlst', 'tlst', 'tchr') from its live
// annotation list.
void WriteWGAnnotations(int16_t wg);

// The origin shift the origin-shift command is about to apply (kind 13 captures it), and the
// routine that applies a shift to the part (the advanced solid modelling layer installs it;
// until then an undo of a shift moves nothing).
void SetPendingOriginShift(const TPt3d& vector, int32_t target);
void SetOriginShiftApplier(void (*apply)(const TPt3d& vector, int32_t target));
