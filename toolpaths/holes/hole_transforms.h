#pragma once
// Hole features carried with what they lie on: the hole features of a solid transformed with it
// (or copied onto another solid), the hole feature of a 2-D entity transformed with it.
//
// A matrix is given in a coordinate system V: it is applied to a hole feature's axis (as a
// direction) and its top and bottom points (as positions) after the hole's own system has been
// carried into V, and the result carried back.
#include <cstdint>
#include <vector>

#include "platform/vecmat.h"

// Every valid hole feature on solid `from`, in number order. With from == to the records change
// in place; otherwise copies on `to` (face handles cleared) are appended after the last entry,
// each joining the groups of its source. With `scale` the four lengths of every segment are
// multiplied by the matrix's first element. `transformed` gets the numbers transformed, `made`
// the numbers of the copies (either may be null). With `reload` the hole recognition module is
// told. The number transformed.
int32_t TransformSolidHoles(int32_t from, int32_t to, const trMatrix& m, int16_t v, std::vector<int32_t>* transformed,
                            std::vector<int32_t>* made, bool reload, bool scale);
// The lowest valid hole feature on the entity key (index * 20 + type) of workgroup wg: 1 and
// its number in *hole; 0 when there is none; -2 when a point or the axis cannot be carried.
int32_t TransformEntityHole(int32_t wg, int32_t key, const trMatrix& m, int16_t v, bool scale, int32_t* hole);
