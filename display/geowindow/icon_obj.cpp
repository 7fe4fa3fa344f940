/*
 * Renders a picture and its mask into two offscreen ports at construction, then serves each draw
 * by a masked copy between ports, without touching the resources again. The object owns both ports
 * until it is destroyed, and every draw path ends in Draw, which checks validity and restores the
 * current port.
 */
#include "display/geowindow/icon_obj.h"

#include <cstdio>

#include "platform/resources.h"
#include "services/alerts.h"
#include "services/port_utils.h"

CIconObj::CIconObj(int16_t imageId, int16_t maskId) : imageId_(imageId), maskId_(maskId) {
  GrafPtr saved = nullptr;
  GetPort(&saved);
  // The mask is loaded only after the image succeeds. If the mask then fails, the object stays
  // invalid but the destructor still disposes of the image.
  if (Render(imageId_, 32, &imageFrame_, &image_) && Render(maskId_, 1, &maskFrame_, &mask_)) valid_ = true;
  SetPort(saved);
}

CIconObj::~CIconObj() {
  if (image_) DisposeOffscreenPort(image_);
  if (mask_) DisposeOffscreenPort(mask_);
}

bool CIconObj::Render(int16_t id, int16_t depth, Rect* frame, CGrafPtr* port) {
  Handle h = GetResource(FourCC("PICT"), id);
  if (!h || !*h) {
    char text[64];
    std::snprintf(text, sizeof text, "CIconObj: Picture %d does not exist.", int(id));
    OK_Alert(text);
    return false;
  }
  PicHandle pic = reinterpret_cast<PicHandle>(h);
  *frame = (**pic).picFrame;
  *port = NewOffscreenPort(frame, depth);
  if (*port) {
    // Leaves the new port current; the constructor restores the caller's once both renders are
    // done.
    SetPort(*port);
    DrawPicture(pic, frame);
  }
  ReleaseResource(h);
  return *port != nullptr;
}

void CIconObj::Draw(GrafPtr port, const Rect& dst, bool remember) {
  if (!valid_ || !port) return;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(port);
  CopyMaskBits(image_, mask_, port, &imageFrame_, &maskFrame_, &dst);
  SetPort(saved);
  // Not reached by a draw that was refused, so the last place survives it.
  if (remember) last_ = dst;
}

void CIconObj::DrawInWindow(int16_t windowNumber, const Rect& dst, bool remember) {
  if (WindowPtr w = LookupWindowNumber(windowNumber)) Draw(w, dst, remember);
}

void CIconObj::Redraw(GrafPtr port) { Draw(port, last_, false); }

void CIconObj::RedrawInWindow(int16_t windowNumber) { DrawInWindow(windowNumber, last_, false); }
