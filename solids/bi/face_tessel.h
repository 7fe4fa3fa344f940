#pragma once
// Face tessellation for the surfacing engine, a call of the body interface (both modellers).
// Each face on its own as a chain (solids/bi/tessel_chain.h): a kind-2 entry (the face's points,
// outward normals and triangles) and then a kind-6 entry (its points merged where they coincide,
// with the map from the kind-2 points). In metres and the modeller's coordinates. Both option
// words of the surfacing run are accepted, 1010 (tool axes wanted) and 882; the face flag, the
// cutter's offset and the view direction are hints this modeller does not need. Freed with
// BiFreeTessel, which leaves any entry of the surfacing module on the chain alone.
#include "solids/bi/body_interface.h"
#include "solids/bi/tessel_chain.h"

inline constexpr int32_t kBiTessOptionToolAxes = 1010;
inline constexpr int32_t kBiTessOptionPlain = 882;
using BiTessStopProc = bool (*)();
using BiTessPushProc = void (*)(double fraction);
using BiTessPopProc = void (*)();
// 0 with *out set; otherwise the error number (also BiError) and *out null: no face, an option
// word of neither kind, a tolerance not above 0 or not finite, a modeller that cannot mesh it.
int BiTesselateFace(UBiEntity face, int32_t faceFlag, int32_t options, double offset,
                    double tolerance, const CBiUnitVector& view, SBiTesselEntry** out);
// The listed faces in one call: out[i] (count places, set to null first) gets face i's chain;
// a face whose use flag is 0 or whose tolerance is not above 0 gets none. stop (may be null) is
// asked before each face and push and pop (may be null) frame each face's share. 0, or the
// error number (the first face that fails, or kBiErrNotDone when stop asked) with every out[i]
// null again.
int BiTesselateFaces(const UBiEntity* faces, const int32_t* use, const double* tolerances,
                     const int32_t* faceFlags, int32_t count, int32_t options, double offset,
                     const CBiUnitVector& view, SBiTesselEntry** out, BiTessStopProc stop,
                     BiTessPushProc push, BiTessPopProc pop);
void BiFreeTessel(SBiTesselEntry* chain);
