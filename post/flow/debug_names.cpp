/*
 * Turns numeric codes into fixed display text. Plain element types go through a switch, while
 * control codes and position kinds index tables in which an entry's place is its code. Tool
 * controls and markers are caught before the switch, because their text is built from data inside
 * the element. Codes without a name get a placeholder, so the lookups do not return null.
 */
#include "post/flow/debug_names.h"

#include <cstdio>
#include <cstring>

#include "pathdata/elements/feature.h"

namespace PostDebugNames {

namespace {

constexpr int32_t kCToolType = 4;
constexpr int32_t kMarkerType = 28;

// The index is the control code, so entries cannot be moved or dropped; nullptr keeps the place of
// a code without a name. Index 55, for example, is "RLevelCT".
constexpr const char* kControlCodes[60] = {
    "StartFeature",      "EndFeature",       "StartPoint",         "EndPoint",         "ToolRPMCT",
    "AngMinPrefCT",      "IntraOpConnectCT", nullptr,              nullptr,            "SyncPoint",
    "DummyFeature",      "CRCOnCT",          "CRCRevCT",           "CRCOffCT",         "EndCutOffCT",
    "StartEntryCT",      "EndEntryCT",       "FeedPctCT",          "XYFeedCT",         "DCPoint",
    "StartExitMark",     "EndExitMark",      "StartEntryMark",     "EndEntryMark",     "EndJump",
    "NextLevJmpStart",   "RetractJmpStart",  "NextShapeJmpStart",  "OneSurfsStartCT",  "NextPassStart",
    "NextPassEnd",       "CornerMark",       "OrigStartEntryCT",   "OrigXYFeedCT",     "OrigEndEntryCT",
    "ConnectStartCT",    "ConnectEndCT",     "UserFeedCT",         "ForceRetractCT",   "OverLapStartCT",
    "OverLapEndCT",      "SpringStartCT",    "SpringEndCT",        nullptr,            "PeriphRampStartCT",
    "PeriphRampEndCT",   "ClearPeriphStartCT", "ClearPeriphEndCT", "RetractStartCT",   "RetractEndCT",
    "StrokeEntryCT",     "StrokeStartCT",    "StrokeEndCT",        "LatheRPMCT",       "SpindleModeCT",
    "RLevelCT",          "TCPModeCT",        "SpindleLinkOnCT",    "SpindleLinkOffCT", "CSSChangeCT",
};

// Also indexed by code: after entry 0 the kinds run in groups of three, exit, inter and entry.
constexpr const char* kPosKinds[13] = {
    "eOpPathFeat",      "eOpExitFeat",     "eInterOpFeat",    "eOpEntryFeat",    "eRotExitFeat",
    "eInterRotFeat",    "eRotEntryFeat",   "eOriginExitFeat", "eInterOriginFeat", "eOriginEntryFeat",
    "eZPassExitFeat",   "eInterZPassFeat", "eZPassEntryFeat",
};

// Types 4 and 28 are absent because FeatureTypeName handles them before it calls this.
const char* PlainTypeName(int32_t type) {
  switch (type) {
    case 0: return "ePoint";
    case 1: return "eLine";
    case 2: return "eCircle";
    case 3: return "eRapid";
    case 5: return "eCurve";
    case 7: return "eMultiLine";
    case 8: return "eMultiRapid";
    case 9: return "eMultiLine_IJK_OBS";
    case 10: return "eLine_IJK_OBS";
    case 15: return "eText";
    case 16: return "eSpline";
    case 18: return "eLine_ABC";
    case 19: return "eRapid_ABC";
    case 24: return "eDwell";
    case 29: return "ePartMove";
    case 32: return "eLine_IJK";
    case 33: return "eRapid_IJK";
    case 34: return "eArc3D";
    case 35: return "eArc_IJK";
    case 36: return "eSpline_IJK";
    case 37: return "eSpiral";
    case 38: return "eSpiral_IJK";
    case 39: return "eAxisMove";
    case 40: return "eAxisSynch";
    case 41: return "eSetNodeSynchPos";
    default: return "unknown";
  }
}

}  // namespace

std::string FeatureTypeName(const trFeature& feature) {
  if (feature.type == kCToolType) return std::string(ControlCodeName(feature.u.ctool.code)) + " CTool";
  if (feature.type == kMarkerType) {
    const char* name = feature.u.custom_feat.name;
    // The length is bounded by the field size, so a name that fills the field without a closing
    // zero is still read within it.
    return std::string(name, strnlen(name, sizeof feature.u.custom_feat.name)) + " Custom Feat";
  }
  return PlainTypeName(feature.type);
}

const char* ControlCodeName(int32_t code) {
  // As unsigned, -1 becomes 4294967295, so the one upper bound rejects negative codes too.
  const auto c = static_cast<uint32_t>(code);
  const char* name = c < 60 ? kControlCodes[c] : nullptr;
  return name ? name : "Unknown";
}

const char* PosKindName(int32_t kind) {
  const auto k = static_cast<uint32_t>(kind);
  return k < 13 ? kPosKinds[k] : "Unknown";
}

std::string TempOutputName(int32_t n) {
  char text[32];
  // Five digits are a minimum: 42 gives "Tmp-00042", 1234567 gives "Tmp-1234567".
  std::snprintf(text, sizeof text, "Tmp-%05d", static_cast<int>(n));
  return text;
}

}  // namespace PostDebugNames
