#pragma once
// The utility markers of the selected shape (start and end points, direction arrows, the
// circles of the utility list) drawn into the geometry window, and the preview of the shape they
// belong to. The marker state, its dialogs and the icons belong to the utility-marker dialogs;
// they answer through UtilMarkerHooks, whose empty members give the neutral answer: markers off,
// state invalid, nothing to draw.
#include "geometry/entity_records.h"
#include "platform/quickdraw.h"
#include "platform/vecmat.h"

#include <cstdint>

class CFeature;

struct UtilMarkerHooks {
  bool (*markersOn)() = nullptr;       // the utility markers are switched on
  bool (*markersApply)() = nullptr;    // and apply to the current processes (UtilMarkersApply)
  bool (*multiChainContour)() = nullptr;  // the selection is one multi-chain contour
  bool (*stateValid)() = nullptr;      // UtilStateValid
  bool (*drawingBlocked)() = nullptr;
  // Marker point i (0 to 4) of an entry, in the current operation CS.
  bool (*markerPoint)(int32_t entry, int32_t i, TPt3d* out) = nullptr;
  bool (*fifthPointUsed)(int32_t entry) = nullptr;
  double (*markerDepth)(int32_t entry) = nullptr;
  // The utility circle list (1-based) and the entry's current circle (0: none).
  int32_t (*circleCount)() = nullptr;
  bool (*circle)(int32_t i, trCircle* out) = nullptr;
  int32_t (*currentCircle)(int32_t entry) = nullptr;
  // The chain direction flag of the entry, and of the wrapped chain in a wrapping CS.
  bool (*chainDirection)(int32_t entry) = nullptr;
  bool (*wrappedDirection)(int32_t entry) = nullptr;
  // The two arrow regions (which 0, 1), their display flags and the arrow style.
  RgnHandle (*arrowRegion)(int32_t entry, int32_t which) = nullptr;
  bool (*arrowShown)(int32_t entry, int32_t which) = nullptr;
  int32_t (*arrowStyle)(int32_t entry) = nullptr;
  // The entry's two marker draws and the dialogs' own overlay.
  void (*drawEntryMarker)(int32_t entry, int32_t which) = nullptr;
  void (*drawDialogOverlay)() = nullptr;
  // The open blending dialog's and the two sweep dialogs' previews.
  void (*drawDialogPreviews)() = nullptr;
  // The preview check box of the dialog (item 4 of dialog 2).
  bool (*previewChecked)() = nullptr;
  // The selected shape: closed, and its elements in turn as path elements in the operation CS.
  bool (*shapeClosed)() = nullptr;
  void (*walkShape)(void (*visit)(const CFeature& element, bool first, void* context), void* context) = nullptr;
  // The 16 x 16 icon of a marker kind (0 to 4) with its mask, and its vertical offset; a null
  // icon is not drawn.
  const BitMap* (*icon)(int32_t kind, bool mask) = nullptr;
  int16_t (*iconOffset)(int32_t kind) = nullptr;
};
void SetUtilMarkerHooks(const UtilMarkerHooks& hooks);
const UtilMarkerHooks& GetUtilMarkerHooks();

void DrawUtilityMarkers();
void DrawUtilMarkerIcons(int32_t entry);
void DrawUtilMarkerIcon(int32_t entry, int32_t kind, const TPt3d& point);
void DrawUtilCircles(int32_t entry);
void DrawUtilArrows(int32_t entry);
// Request 11 erases the preview (the window takes the offscreen image back); any other draws it.
void DrawUtilShapePreview(int32_t request);

// The direction arrows' regions: filled with the background colour and framed in black (white
// background) or yellow; the blue form filled and framed in blue.
void PaintArrowRegion(RgnHandle region);
void PaintBlueArrowRegion(RgnHandle region);
