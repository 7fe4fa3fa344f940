#pragma once
// The path handle of the plug-in interface and what every family that hands paths to plug-ins
// shares: the handle (a CPath the interface allocates on a temporary path of its own), the
// 0-based feature index, the attribute word and the encoded geometry reference of a feature. The
// toolpath queries of operations, the program iterator, the building functions, the path
// algorithms and the regions call these rather than keeping copies.
#include <cstdint>

#include "geometry/georef.h"
#include "platform/vecmat.h"
#include "plugins/api/qv_plugin.h"

class CFeature;
class CPath;

// A new handle opened on a new temporary path (kind 2, index -1): never stored with the part,
// shared with no other handle. Null when the path cannot be opened. Freed with qv_PathDelete.
CPath* NewApiPath();
// Feature i of the handle's path read afresh (custom data included); false for a null handle or
// an index outside 0..count-1 (f untouched then).
bool ReadApiPathFeat(CPath* path, int32_t i, CFeature& f);

// The reference as one int: the index alone for type 4, else type + 20 x index (the empty
// reference reads -9).
int32_t ApiRefFromGeoRef(const GeoRef& r);
// The int decoded into a reference: index = value / 20, type = value % 20; every negative value
// is the empty reference {-1, 11}, so that what an empty reference reads (-9) writes it back.
GeoRef GeoRefFromApiRef(int32_t value);

// The interface's matrix: twelve doubles, the three rows of a 3 x 4 affine transform in order,
// made into a matrix of kind 7 and, when asked, classified.
trMatrix ApiMatrix(const double* m12, bool classify = true);
