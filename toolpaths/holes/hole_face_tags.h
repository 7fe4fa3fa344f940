#pragma once
// Hole features on solids across modelling operations. A hole feature names its faces by their
// persistent ids, which an operation may change: before it, every face of a hole feature is
// tagged with the hole feature's number in its attribute list (the part attribute
// "QV_HF100_FACE", four bytes), the lists follow the faces through the modeller, and after it
// the tagged faces of each result solid are gathered into new hole features. A simplification
// carries the faces instead through a modeller attribute of its own (the topology map), which
// exists only between the two calls around it.
//
// Main thread; the topology map's callback runs during the modeller's call.
#include <cstdint>
#include <map>
#include <vector>

// The part attribute definition of the face tags, installed on first use (binary type): its
// number in the part's table; false while the part's attributes are not loaded.
bool GetHoleFaceAttDef(int32_t* def);

// Tags every face of every valid hole feature on the solid (ascending numbers). 0; -1 when the
// definition cannot be had or a face's tag cannot be set (the faces tagged so far keep theirs).
int32_t TagHoleFaces(int32_t solid);
// Gathers the tags on the solid's faces, in the modeller's order. Mode 1 (a result solid): a
// tag naming a valid hole feature on a solid, numbered no higher than the table's count at the
// start, gives one new hole feature per source (a copy with importMark 1, in the source's
// groups, on this solid) holding the tagged faces. Every tag is removed, in mode 2 (clean-up
// only) too. 0, also for a solid without a body or a part that never defined the tag; -2 while
// the part's attributes are not loaded.
// The source hole features are left as they are.
int32_t CollectTaggedHoleFaces(int32_t solid, int32_t mode);
// Empties the face list of every valid hole feature on the solid.
void ClearSolidHoleFaces(int32_t solid);

// The topology map of a simplification: the modeller definition's handle (-1 none, kept by
// geometry/hole_topo_map.h), the definition's name, the tags that moved onto other faces while
// the modeller worked (face entity -> tag) and the hole features of each tag.
struct HoleTopoMap {
  const char* attrName;
  std::map<int32_t, int32_t> inherited;
  std::map<int32_t, std::vector<int32_t>> tagHoles;
  int32_t defHandle() const;
};
HoleTopoMap& TheHoleTopoMap();
// Writes the tag onto the solid's face: 0; -1 not a valid solid; -2 the body has no such face
// (or the attribute cannot be set).
int32_t SetFaceTopoTag(int32_t solid, int64_t face, int32_t tag);
// Before (true) the solid's body is simplified: its hole features' faces tagged. After (false):
// each hole feature holds again the faces that carry its tags, one that kept none is deleted,
// and the definition goes. 0.
int32_t RemapHolesAroundSimplify(int32_t solid, bool before);

// Fills the solid operations' hooks (solids/build/hole_feature_hooks.h) with the routines above.
void InstallHoleFaceTagHooks();
