#pragma once
// The names the posting debug dumps print: toolpath element types in their enumerator style
// ("eLine", "LatheRPMCT CTool", "DRILL Custom Feat"), the control codes of CTOOL elements, the
// position kinds of the operation walk, and the name of a temporary output part. They are
// debug names, kept apart from the element type names the post language compares (pathdata's
// FeatureTypeName: "LINE", "NOTHING").
#include <cstdint>
#include <string>

struct trFeature;

namespace PostDebugNames {

// "ePoint", "eLine", ...; a CTOOL element "<control code name> CTool", a named marker "<its
// text> Custom Feat"; any other type "unknown".
std::string FeatureTypeName(const trFeature& feature);
// The name of a CTOOL control code 0 to 59; "Unknown" for 7, 8, 43 and every other code.
const char* ControlCodeName(int32_t code);
// "eOpPathFeat" (0) to "eZPassEntryFeat" (12); "Unknown" for any other kind.
const char* PosKindName(int32_t kind);
// The same table under the name the built-ins use.
inline const char* PathKindName(int32_t kind) { return PosKindName(kind); }
// "Tmp-" and n in at least five zero-padded digits.
std::string TempOutputName(int32_t n);

}  // namespace PostDebugNames
