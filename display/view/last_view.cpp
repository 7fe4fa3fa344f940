/*
 * Keeps the current view with the open part as one fixed-size resource record, and brings it back.
 * Saving encodes the view straight into the resource's handle; restoring decodes a copy, makes it
 * current, checks it, and only then redraws, clears the matrix cache and pushes the history.
 * Neither does anything without an open document.
 */
#include "display/view/last_view.h"

#include "display/view/view_control.h"
#include "display/view/view_matrices.h"
#include "platform/memory.h"
#include "platform/types.h"
#include "services/log.h"
#include "services/res_access.h"

namespace {
constexpr ResType kViewType = FourCC("view");
}

void SaveLastView() {
  if (refnums.docRefNum < 1) return;
  Handle h = GetDocRes(kViewType, kLastViewResID, true);
  const bool existing = h != nullptr;
  if (existing) {
    SetHandleSize(h, Size(kViewRecordSize));
  } else {
    h = NewHandle(Size(kViewRecordSize));
  }
  // SetHandleSize returns no error, so the size is read back: the encoder then has a whole
  // record's room to write in.
  if (h == nullptr || *h == nullptr || GetHandleSize(h) != Size(kViewRecordSize)) {
    KvLogInfo("Last View: out of memory, the view is not saved");
    return;
  }
  EncodeViewRecord(CurrentView(), reinterpret_cast<uint8_t*>(*h));
  if (existing) {
    ChangedResCk(h);
  } else {
    AddDocResCk(h, kViewType, kLastViewResID, "Last View");
  }
}

bool RestoreLastView(bool noAnimation) {
  if (refnums.docRefNum < 1) return false;
  ViewTransition tr;
  // The start view has to be taken before CurrentView() is overwritten below, or the animation
  // would have nothing to travel from.
  InitViewTransition(&tr);
  Handle h = GetDocRes(kViewType, kLastViewResID, true);
  if (h == nullptr || *h == nullptr) return false;
  ViewRecord v;
  const Size size = GetHandleSize(h);
  if (!DecodeViewRecord(reinterpret_cast<const uint8_t*>(*h), size_t(size), v)) {
    KvLogInfo("Last View: a record of %ld bytes is not a view; the view is kept", long(size));
    return false;
  }
  CurrentView() = v;
  // A refused record gives way to the history's view; the part keeps its resource as it is.
  if (!CheckViewSane()) {
    KvLogInfo("Last View: zoom %g, pan (%g, %g) is not a usable view", v.zoom, v.panX, v.panY);
    return false;
  }
  if (noAnimation) {
    RedrawAfterViewChange(false, false);
  } else {
    AnimateViewChange(&tr, &CurrentView(), true);
  }
  ClearViewMatrixCache();
  PushViewHistory();
  InvalidateRotationCentre();
  return true;
}
