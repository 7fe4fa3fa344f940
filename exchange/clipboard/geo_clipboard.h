#pragma once
// Copies of selected geometry: inside the part (one workgroup into another or into itself) and
// through the application clipboard. Workgroup 0 is the clipboard workgroup: a copy fills it
// from the selection and puts it on the clipboard under private formats, byte for byte; a paste
// refills it from the clipboard and copies it into the current workgroup.
//
// Clipboard formats: "MARSK_GEO_WG" (workgroup 0's 149-byte record as stored),
// "MARSK_GEO_POINTS", "MARSK_GEO_LINES", "MARSK_GEO_CIRCLES", "MARSK_GEO_CURVES" (the tables,
// slot 0 first), "MARSK_GEO_CURVEDATA", "MARSK_GEO_DIM_ANNOT" (310-byte records back to back),
// "MARSK_GEO_TEXT_ANNOT" (63-byte records) and "MARSK_GEO_TEXT_ANNOT_BUFF_n" (the characters of
// text n, from 0), beside the version and instance stamps and the solids' "MARSK_SOLIDS".
#include <cstdint>

inline constexpr const char* kGeoWGClipFormat = "MARSK_GEO_WG";
inline constexpr const char* kGeoPointsClipFormat = "MARSK_GEO_POINTS";
inline constexpr const char* kGeoLinesClipFormat = "MARSK_GEO_LINES";
inline constexpr const char* kGeoCirclesClipFormat = "MARSK_GEO_CIRCLES";
inline constexpr const char* kGeoCurvesClipFormat = "MARSK_GEO_CURVES";
inline constexpr const char* kGeoCurveDataClipFormat = "MARSK_GEO_CURVEDATA";
inline constexpr const char* kGeoDimClipFormat = "MARSK_GEO_DIM_ANNOT";
inline constexpr const char* kGeoTextClipFormat = "MARSK_GEO_TEXT_ANNOT";
inline constexpr const char* kGeoTextBuffClipFormat = "MARSK_GEO_TEXT_ANNOT_BUFF";

// Copies the selected points, lines, circles, curves, dimensions and texts of workgroup source
// (the current one) into destination, each copy in its source's coordinate system, the copies'
// joins redirected to the copies of what they joined. keepLinks: a connection point of which
// only one joined entity is copied keeps that copy in both references. copySolids: the selected
// solids are copied too (when the display bar shows solids). sameInstance clear: the copies get
// no attribute sets. Unless destination is 0, the copies end up the only selected entities.
void CopySelectedGeometry(int16_t source, int16_t destination, bool refresh, bool keepLinks,
                          bool copySolids, bool sameInstance);

// Edit menu commands.
void CopyGeoToClipboard();
void CutGeoToClipboard();
void PasteGeoFromClipboard();
// Geometry menu Duplicate: one undo step, then the selection copied into its own workgroup.
void DuplicateGeometry();
// The selection of workgroup source copied through the clipboard and pasted into target (the
// plug-in interface's duplicate); the workgroup current before is current again. -1 when source
// is not a workgroup in use (1 to the table's count - 1), -2 likewise for target, else 0.
int32_t DupSelectedFeatures(int16_t source, int16_t target);
// "MARSK_GEO_WG" or "MARSK_SOLIDS" is on the clipboard.
bool CanPasteGeometry();

// What the clipboard asks of the layers above it; empty hooks give the neutral answer.
struct GeoClipboardHooks {
  bool (*isGeoWindowRendering)() = nullptr;       // Cut does nothing while it renders
  void (*refreshGeoWindow)() = nullptr;
  void (*updateDeleteButton)() = nullptr;
  void (*updateFeatureColors)() = nullptr;        // feature-attribute colouring after a paste
  // The shell's deletion of the selected geometry and solids, with its warning and undo step;
  // unset: the selection is deleted here without asking, after an undo state of kind 10.
  void (*deleteSelection)() = nullptr;
  // The hole features of what is copied go on the open clipboard; after a paste they are
  // re-attached to what the paste selected.
  void (*copyHoleData)() = nullptr;
  void (*pasteHoleData)() = nullptr;
};
void SetGeoClipboardHooks(const GeoClipboardHooks& hooks);
const GeoClipboardHooks& GetGeoClipboardHooks();
