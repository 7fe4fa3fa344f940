#pragma once
// New solids made by an operation from a source solid: the source's record with a new body, the
// source put aside (dormant) so the history can still name it.
#include <cstdint>

#include "solids/bi/body_interface.h"
#include "solids/table/solid_records.h"

// A new solid from the record (its CS and operation fields as given) with the body, named like
// the source and with its comment; the source is made dormant (its screen box invalidated when it
// is stashed) and its picked faces and edges move to the new solid's entities of the same ids,
// with their marks and pick order. The source's attribute set, when it has one, is copied for
// the new solid. The new solid number, 0 when the table cannot grow (nothing changed then).
int32_t MakeSolidFromRecord(int32_t source, const SolidRec& record, CBiId body);
