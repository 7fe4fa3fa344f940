#pragma once
// A flow's feature drawn with its wrap data (the toolpath refresh's immediate drawing).
#include <cstdint>

#include "machine/progitr/prog_itr.h"

// The tests and pen of DrawPathFeature; a feature whose wrap flag is clear is drawn as it
// stands (rapids dashed unless the type is 10), a wrapped one through the port's wrapped drawing
// in the display CS with the record's wrap value.
void DrawPathFeatureWrapped(const ProgItr::WrappedFeature& rec, int32_t type, int32_t kind);
