#pragma once
// New block and sphere solids from their dimensions, each one undo step: the solid is placed in
// the current coordinate system, named, recorded in the solid history (block kind 1, sphere
// kind 0) and the solid selection is emptied. During a solid-history edit the new body takes
// the edited solid's place instead of adding a solid. False, with nothing added and no undo
// step, when the modeller cannot make the body.
#include <cstdint>

#include "solids/bi/body_interface.h"

// Corners in part units, in the current coordinate system.
bool CreateBlockSolid(const CBiPoint& corner1, const CBiPoint& corner2);
// Centre and radius in part units, in the current coordinate system.
bool CreateSphereSolid(const CBiPoint& centre, double radius);
// A facet solid: pointCount points (x, y, z floats, part units in the base CS of the current
// CS's work piece) and facetCount facets in the layout of CBiEntity::facetImport (three point
// numbers a facet; facetData null or one outward normal a facet). The array is overwritten
// with the points in modeller coordinates whenever it was read. The solid is made as the block
// around the points and its geometry then replaced by the facets; when the modeller refuses
// them the block is taken back with its undo step and the result is false, as it is for a
// point set without volume or a point number out of range.
bool CreateFacetImportSolid(int32_t pointCount, float* points, int32_t facetCount, int32_t* facetIndices,
                            float* facetData);
