// The geometry window's marker drawing reads the marker table through these hooks.
#include "display/geowindow/util_markers.h"
#include "services/ctool.h"
#include "toolpaths/contour/contour_utils.h"
#include "ui/markers/util_markers.h"

namespace {

// With several chains selected no marker is drawn.
bool TableAndShapes() { return UtilMarkerEntry0() != nullptr && UtilMarkerShapeCount() == 1; }

// Only entry 0 is answered. On a false return out is left untouched, so the result must be tested
// before out is read.
bool MarkerPoint(int32_t entry, int32_t i, TPt3d* out) {
  const UtilMarkerEntry* e = UtilMarkerEntry0();
  if (entry != 0 || e == nullptr || i < 0 || i >= kUtilMarkerSlots || !e->slot[i].shown) return false;
  *out = e->slot[i].position;
  return true;
}

bool Circle(int32_t i, trCircle* out) {
  const trCircle* c = SideChoiceCircle(i);
  if (c == nullptr) return false;
  *out = *c;
  return true;
}

// The chosen circle is the shape record's markCode, which a click on a circle sets to 1, 2 or 3; a
// choice whose circle is not shown now counts as 0, none.
int32_t CurrentCircle(int32_t entry) {
  trShapeRec r;
  if (entry != 0 || !GetMarkerShape(r)) return 0;
  return SideChoiceCircleShown(r.markCode) ? r.markCode : 0;
}

// False means a reversed chain, but also no shape record or another entry.
bool Direction(int32_t entry) {
  trShapeRec r;
  return entry == 0 && GetMarkerShape(r) && r.forward != 0;
}

}  // namespace

void InstallUtilMarkerDrawHooks() {
  // Starting from the hooks already installed keeps any field not assigned below; nothing takes
  // effect until the final set call.
  UtilMarkerHooks h = GetUtilMarkerHooks();
  h.markersOn = [] {
    // Looked up at each call, so a service installed later is still found; without one the markers
    // count as off.
    const auto on = GetUtilMarkerServiceHooks().markerDisplayOn;
    return on != nullptr && on();
  };
  h.markersApply = ChainMarkersApply;
  h.multiChainContour = [] { return UseMultiChainContour(nullptr); };
  h.stateValid = TableAndShapes;
  h.drawingBlocked = MarkerDrawingSuspended;
  h.markerPoint = MarkerPoint;
  h.fifthPointUsed = [](int32_t entry) {
    const UtilMarkerEntry* e = UtilMarkerEntry0();
    return entry == 0 && e != nullptr && e->slot[kEntryPointMarker].shown && EntryMarkerApplies();
  };
  h.circleCount = SideChoiceCircleCount;
  h.circle = Circle;
  h.currentCircle = CurrentCircle;
  h.chainDirection = Direction;
  h.wrappedDirection = WrappedChainDirection;
  h.arrowRegion = [](int32_t entry, int32_t which) {
    return entry == 0 ? DirectionArrowRegion(which) : nullptr;
  };
  h.arrowShown = [](int32_t entry, int32_t which) {
    // An arrow is shown exactly when it has a region, the same region clicks are tested against.
    return entry == 0 && DirectionArrowRegion(which) != nullptr;
  };
  h.arrowStyle = [](int32_t) { return ArrowStyle(); };
  // Marker n's picture in slot 20 + 2n with its mask in the next; the entry point's in 32 and 33.
  h.icon = [](int32_t kind, bool mask) -> const BitMap* {
    if (kind < 0 || kind > 4) return nullptr;
    // Kind 2 with mask gives 20 + 4 + 1 = 25; kind 4 skips the formula, which would give 28, and
    // takes 32.
    const int32_t slot = (kind == 4 ? 32 : 20 + 2 * kind) + (mask ? 1 : 0);
    CGrafPtr port = ToolPicturePort(slot);
    return port ? &port->portBits : nullptr;
  };
  SetUtilMarkerHooks(h);
}
