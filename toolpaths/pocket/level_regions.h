#pragma once
// The boundary regions of one Z level and their nesting: which loop encloses which, the nesting
// parity (0 outer, 1 island) and the immediate enclosing region of each, and the Z bands and
// distinct heights the pocket driver walks.
#include <cstdint>
#include <vector>

#include "pathdata/pockets/pocket_shapes.h"

class CProcGeo;
struct CRgnContainer;
struct trOpInfo;

// The direction of each region's loop (1 counter-clockwise, 0 clockwise), 2 when undecided.
std::vector<int32_t> RegionDirections(const trShapeList& regions, CPath& path);
std::vector<int32_t> RegionParities(const trShapeList& regions);
// Classifies every region by its wall fractions, links each enclosing region to the regions it
// encloses and sets parities and parent shapes. With prune, each island keeps only the link to
// its immediate enclosing region and no region keeps a chosen parent transition.
void NestRegions(trShapeList& regions, CPath& path, const std::vector<int32_t>& directions, bool prune);

// The nested regions of the level at exactly z of a per-Z region collection: one numbered region
// per shape, its features appended to path, every region marked done. Empty when no level of
// the collection lies at z.
void BuildLevelRegions(CRgnContainer* levels, double z, CPath& path, trShapeList& regions);

// Moves the record's bottom Z to the first height after the first that lies strictly inside its
// band (beyond the tolerance); false, record unchanged, when there is none or the list is short.
bool NextZBand(trOpInfo& info, const std::vector<double>& heights);
// Appends z unless an entry lies within 0.00005 of it (an absolute distance).
void AddDistinctHeight(double z, std::vector<double>& list);

// The level-0 regions of a process geometry, one per item, their loops copied into set's path
// (opened by the caller), nested with pruning; a region is marked done when its loop runs
// counter-clockwise (direction 1). Loading such shapes at a height (CProcGeo::LoadShapesAtZ)
// then walks every outer loop one way and every island the other, whichever way each was drawn:
// with the direction flag clear outer loops run counter-clockwise and islands clockwise, with it
// set the reverse, as the offset engine's loop direction for that setting expects.
void CollectProcGeoRegions(CProcGeo& geometry, trPockShapes& set);
// The nesting parity of every item of a process geometry, nested as CollectProcGeoRegions does.
std::vector<int32_t> ProcGeoRegionParities(CProcGeo& geometry);
// The largest Z among the items of parity 0 (the z of the item's start point, 0 when it has
// none); -3.4e38 when there is none.
double TopOfOuterRegions(CProcGeo& geometry, const std::vector<int32_t>& parities);
// The smallest tool radius less stepover, not below 0, of the mill pocket processes 1 to 99 of
// status 2; -1 when there is none.
double MinPocketRadiusLessStep();
