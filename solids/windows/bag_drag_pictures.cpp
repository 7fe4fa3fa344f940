#include "solids/windows/bag_drag_pictures.h"

#include "platform/offscreen_worlds.h"
#include "platform/screen_overlay.h"
#include "platform/windows.h"
#include "solids/windows/bag_thumbnails.h"
#include "solids/windows/solid_thumbnails.h"

namespace {

// The screen: the window manager's port, whose local coordinates are global ones.
CGrafPtr Screen() { return reinterpret_cast<CGrafPtr>(LMGetWMgrPort()); }

Rect Bounds(CGrafPtr port) { return (*port->portPixMap)->bounds; }

class ScreenPort {
 public:
  ScreenPort() : saved_(GetQDPort()) {
    SetPort(Screen());
    GetForeColor(&fore_);
    GetBackColor(&back_);
  }
  ~ScreenPort() {
    RGBForeColor(&fore_);
    RGBBackColor(&back_);
    SetPort(saved_);
  }

 private:
  GrafPtr saved_;
  RGBColor fore_{}, back_{};
};

void DrawPicture(int32_t solid, const Rect& r) {
  int16_t a = 0, b = 0;
  BagIconTints(solid, true, &a, &b);
  CGrafPtr buffer = SolidPicturePort();
  int16_t rows = 0, columns = 0;
  const bool drawn = buffer && DrawSolidPicture(solid, buffer, a, b) && SolidPictureSize(solid, &rows, &columns);
  ScreenPort port;
  if (drawn) {
    // The picture's black is the see-through colour.
    const RGBColor black{0, 0, 0};
    RGBBackColor(&black);
    const Rect src{0, 0, rows, columns};
    CopyBits(GetPortBitMapForCopyBits(buffer), GetPortBitMapForCopyBits(Screen()), &src, &r, transparent, nullptr);
    return;
  }
  Rect frame = r;
  InsetRect(&frame, 2, 2);
  const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF}, black{0, 0, 0};
  RGBForeColor(&white);
  FrameRect(&frame);
  InsetRect(&frame, 1, 1);
  RGBForeColor(&black);
  FrameRect(&frame);
}

}  // namespace

BagDragPictures::BagDragPictures(std::vector<std::pair<int32_t, Rect>> items) {
  // A display shows the windows it composes: the screen port takes them, so that what the
  // pictures cover is what the display shows there.
  if (GetScreenOverlayPresenter() && Screen()) ComposeScreen(Screen());
  for (const auto& [solid, rect] : items) {
    Item it;
    it.solid = solid;
    it.home = rect;
    items_.push_back(it);
  }
}

BagDragPictures::~BagDragPictures() {
  Hide();
  if (overlay_) DisposeOffscreenPort(overlay_);
  for (Item& it : items_)
    if (it.under) DisposeOffscreenPort(it.under);
}

void BagDragPictures::ShowAt(int16_t dh, int16_t dv) {
  Restore();  // the display is shown once, with the pictures at their new places
  if (!Screen()) return;
  // Each picture's place is kept before any picture is drawn, so that overlapping pictures
  // keep only the screen's own pixels.
  for (Item& it : items_) {
    it.at = it.home;
    OffsetRect(&it.at, dh, dv);
    const int16_t w = int16_t(it.at.right - it.at.left), h = int16_t(it.at.bottom - it.at.top);
    if (w <= 0 || h <= 0) continue;
    const Rect size{0, 0, h, w};
    if (it.under) {
      const Rect b = Bounds(it.under);
      if (b.right - b.left != w || b.bottom - b.top != h) {
        DisposeOffscreenPort(it.under);
        it.under = nullptr;
      }
    }
    if (!it.under) it.under = NewOffscreenPort(&size, 0);
    if (!it.under) continue;
    CopyOffscreenScaled(Screen(), it.under, it.at, Bounds(it.under));
  }
  for (const Item& it : items_)
    if (it.under) DrawPicture(it.solid, it.at);
  shown_ = true;
  Present();
}

void BagDragPictures::Present() {
  if (!GetScreenOverlayPresenter()) return;
  Rect all{0, 0, 0, 0};
  bool any = false;
  for (const Item& it : items_) {
    if (!it.under) continue;
    if (!any) all = it.at;
    else UnionRect(&all, &it.at, &all);
    any = true;
  }
  if (!any) return;
  const int16_t w = int16_t(all.right - all.left), h = int16_t(all.bottom - all.top);
  if (overlay_) {
    const Rect b = Bounds(overlay_);
    if (b.right - b.left != w || b.bottom - b.top != h) {
      DisposeOffscreenPort(overlay_);
      overlay_ = nullptr;
    }
  }
  const Rect size{0, 0, h, w};
  if (!overlay_) overlay_ = NewOffscreenPort(&size, 32);
  if (!overlay_) return;
  CopyOffscreenScaled(Screen(), overlay_, all, Bounds(overlay_));
  overlayAt_ = all;
  PresentScreenOverlay(overlay_, &overlayAt_);
}

void BagDragPictures::Hide() {
  if (!shown_) return;
  Restore();
  if (GetScreenOverlayPresenter()) PresentScreenOverlay(nullptr, nullptr);
}

void BagDragPictures::Restore() {
  if (!shown_) return;
  shown_ = false;
  if (!Screen()) return;
  // Every place was kept before any picture was drawn: each holds the screen's own pixels.
  for (auto it = items_.rbegin(); it != items_.rend(); ++it)
    if (it->under) CopyOffscreenScaled(it->under, Screen(), Bounds(it->under), it->at);
}
