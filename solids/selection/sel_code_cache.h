#pragma once
// Selection class codes of the modeller's faces, edges and face pairs as the slicing kernel asks
// for them, cached for the length of one computation. Faces and edges are named by their session
// tags (UBiEntity, taken as signed 32-bit numbers). A code is computed from the selection flags
// at the time it is first asked for; the engine empties the cache (ClearSelCodeCache) and the
// edge class map before and after each computation, so a changed selection is seen by the next.
//
// The axial bits come from a face's class towards the tool axis, asked in the coordinate system
// of the face's solid.
#include <cstddef>
#include <cstdint>
#include <map>

class CBiFace;

// Cached: kSelCodeBase + 1 for a selected face, + 0 otherwise.
int32_t FaceSelCode(int32_t faceTag);
// Cached: an edge of exactly one face gives that face's code, any other edge PairSelCode of its
// faces 0 and 1.
int32_t EdgeSelCode(int32_t edgeTag);
// Cached under (smaller tag, larger tag); PairSelCode with the face of the smaller tag first.
int32_t FacePairSelCode(int32_t faceA, int32_t faceB);
// The uncached rule behind the two above.
int32_t PairSelCode(const CBiFace& f1, const CBiFace& f2);
// The same rule on the faces' selection flags and their classes towards the tool axis (only the
// classes 1 and 2 count as axial).
int32_t PairSelCodeOf(bool selected1, int32_t class1, bool selected2, int32_t class2);
// The face's class (CBiFace::classify) towards the tool axis: the operation CS's (0, 0, -1)
// carried into the CS of the solid that holds the face's body. A body no solid holds is asked
// with the axis as it stands; a missing face is of class 0.
int32_t FaceAxisClass(const CBiFace& face);

// Empties the code cache.
void ClearSelCodeCache();
// Entries in the code cache (one per face, edge and unordered face pair asked for).
size_t SelCodeCacheSize();
// The second program-wide map, edge tag to a byte: made on first use, emptied by the engine with
// the code cache; nothing fills it.
std::map<int32_t, uint8_t>& GetEdgeClassCache();
