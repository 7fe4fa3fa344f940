/*
 * Runs the view palette: a round picture with eight buttons, a ball showing the part's
 * orientation, and four drag handles. The picture is composed in the offscreen gImage and copied
 * through gMask to the window, so InitViewPaletteImages must come before any redraw. Hits on the
 * buttons and the ball use regions made from mask pictures, which MakeViewPaletteRegions has to
 * build first. ViewPaletteClick sends a press to a handle, the ball or a button, and the handle
 * drag writes the new orientation into the current view and clears the matrix cache.
 */
#include "display/view/view_palette.h"

#include <cmath>

#include "display/view/view_control.h"
#include "display/view/view_matrices.h"
#include "display/geowindow/geo_ports.h"
#include "display/geowindow/geo_repaint.h"
#include "services/port_utils.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "geometry/machine_def_seam.h"
#include "platform/cursors.h"
#include "platform/events.h"
#include "platform/resources.h"
#include "platform/types.h"
#include "platform/windows.h"

namespace {

// Four equal edges make an empty rectangle, so PtInRect fails for every point when an unknown part
// number is asked for.
constexpr int16_t kNone = -32767;

// top, left, bottom, right
constexpr Rect kHandles[4] = {{24, 46, 29, 53}, {46, 24, 53, 29}, {46, 70, 53, 75}, {70, 46, 75, 53}};
constexpr Rect kCentre{32, 32, 67, 67};
// Parts 6 to 13 in this order, which is not the button order: part 6 lies at the right just below
// the middle, where button 2 is drawn.
constexpr Rect kRim[8] = {{50, 75, 75, 100}, {75, 50, 100, 75}, {25, 0, 50, 25}, {0, 25, 25, 50},
                          {75, 25, 100, 50}, {50, 0, 75, 25},  {0, 50, 25, 75}, {25, 75, 50, 100}};
// Buttons 0 to 7 run clockwise from the top, right of the middle; 8 is the ball. Neighbouring
// rectangles overlap, so they serve for drawing and the regions for hits.
constexpr Rect kButtons[9] = {{0, 49, 33, 85},  {14, 64, 51, 99}, {49, 67, 85, 99},
                              {67, 48, 99, 84}, {65, 12, 99, 51}, {48, 0, 85, 32},
                              {13, 0, 51, 33},  {0, 15, 32, 51},  {27, 27, 73, 73}};

WindowPtr PaletteWindow() {
  for (WindowPtr w = LMGetWindowList(); w; w = GetNextWindow(w))
    if (ZMKXGetWindowNumber(w) == kViewPaletteWindowNumber) return w;
  return nullptr;
}

// The mouse in the palette's own coordinates.
bool PaletteMouse(Point* out) {
  WindowPtr w = PaletteWindow();
  if (w == nullptr) return false;
  // GetMouse answers in the coordinates of the current port, hence the switch and the restore.
  GrafPtr saved = GetQDPort();
  SetPort(GetWindowPort(w));
  GetMouse(out);
  SetPort(saved);
  return true;
}

// Picture ids of a button: normal, pressed, mask (the ball has no pressed picture).
int16_t NormalPict(int32_t b) { return b == 8 ? 5025 : int16_t(5001 + 3 * b); }
// Valid for buttons 0 to 7. For b = 2 the three ids are 5007, 5008 and 5009; for the ball this
// formula would give 5026, which is its mask.
int16_t PressedPict(int32_t b) { return int16_t(5002 + 3 * b); }
int16_t MaskPict(int32_t b) { return b == 8 ? 5026 : int16_t(5003 + 3 * b); }

// Owned here and released by DisposeViewPaletteRegions. A null region means the button cannot be
// hit.
RgnHandle gRegions[9] = {};
ViewPaletteSlotHooks gSlotHooks;

// A picture of the open resource files that can be drawn; null when missing or damaged.
PicHandle ViewPicture(int16_t id) {
  PicHandle pic = reinterpret_cast<PicHandle>(GetResource(FourCC("PICT"), id));
  if (pic == nullptr || CheckPicture(pic) != noErr) return nullptr;
  return pic;
}

// The mask's ink as a region at the button's place in the palette.
RgnHandle RegionFromMask(int32_t b) {
  PicHandle pic = ViewPicture(MaskPict(b));
  if (pic == nullptr) return nullptr;
  const Rect place = kButtons[b];
  // The mask is drawn at the origin at the button's size, and the finished region is moved into
  // place afterwards. Button 1 gives an image 37 high and 35 wide, then a shift of 64 right and 14
  // down.
  const Rect image{0, 0, int16_t(place.bottom - place.top), int16_t(place.right - place.left)};
  CGrafPtr port = NewOffscreenPort(&image, 32);
  if (port == nullptr) return nullptr;
  GrafPtr saved = GetQDPort();
  SetPort(port);
  DrawPicture(pic, &image);
  SetPort(saved);
  RgnHandle rgn = NewRgn();
  // A mask without ink is treated like a missing one, so callers need to check for null alone.
  if (BitMapToRegion(rgn, GetPortBitMapForCopyBits(port)) != noErr || EmptyRgn(rgn)) {
    DisposeRgn(rgn);
    rgn = nullptr;
  } else {
    OffsetRgn(rgn, place.left, place.top);
  }
  DisposeOffscreenPort(port);
  return rgn;
}

// The machine's style flag is not kept by the machine definition yet: the palette takes the
// pictures of a machine without it (the side and isometric buttons 5150 to 5153).
constexpr bool kMachineStyleFlag = false;

// Buttons 2 and 3 change their pictures here but not their masks, so their hit regions are the
// same for either style.
int16_t ButtonNormalPict(int32_t b) {
  if (!kMachineStyleFlag && (b == 2 || b == 3)) return b == 2 ? 5150 : 5152;
  return NormalPict(b);
}

int16_t ButtonPressedPict(int32_t b) {
  if (!kMachineStyleFlag && (b == 2 || b == 3)) return b == 2 ? 5151 : 5153;
  return PressedPict(b);
}

void ShowButtonPicture(int32_t b, bool pressed) {
  PicHandle pic = ViewPicture(pressed ? ButtonPressedPict(b) : ButtonNormalPict(b));
  if (pic == nullptr) return;
  const Rect place = kButtons[b];
  DrawPicture(pic, &place);
}

constexpr Rect kPicture{0, 0, 99, 99};
CGrafPtr gImage = nullptr;
CGrafPtr gMask = nullptr;
bool gPartOpen = false;
// Kept so that DrawViewPaletteBack can select the same file again.
int16_t gPictFile = -1;  // the resource file current when the pictures were first drawn

void DrawInto(CGrafPtr port, int16_t pict, const Rect& at) {
  PicHandle pic = ViewPicture(pict);
  if (pic == nullptr || port == nullptr) return;
  GrafPtr saved = GetQDPort();
  SetPort(port);
  DrawPicture(pic, &at);
  SetPort(saved);
}

}  // namespace

namespace {

void DrawBackAndButtons(bool partOpen) {
  // Remembers which background is in the image; DrawViewIndicatorIn compares it with the real
  // state to notice a part opened or closed since.
  gPartOpen = partOpen;
  const int16_t back = kMachineStyleFlag ? (partOpen ? 5101 : 5100) : (partOpen ? 5161 : 5160);
  DrawInto(gImage, back, kPicture);
  DrawInto(gMask, 5102, kPicture);
  // The background covers the whole picture: every button and the ball go on top again.
  for (int32_t b = 0; b < 8; ++b) DrawInto(gImage, ButtonNormalPict(b), kButtons[b]);
  DrawInto(gImage, NormalPict(8), kButtons[8]);
}

}  // namespace

void InitViewPaletteImages(bool partOpen) {
  // Frees the earlier ports first, so calling this again does not leak them.
  DisposeViewPaletteImages();
  gImage = NewOffscreenPort(&kPicture, 32);
  gMask = NewOffscreenPort(&kPicture, 32);
  gPictFile = CurResFile();
  DrawBackAndButtons(partOpen);
}

void DrawViewPaletteBack(bool withButtons) {
  if (gImage == nullptr || gMask == nullptr) return;
  // Later draws look the pictures up from the same file as the first, whichever is current now.
  const int16_t current = CurResFile();
  if (gPictFile > 0) UseResFile(gPictFile);
  if (withButtons) {
    DrawBackAndButtons(IsGeoPartOpen());
  } else {
    // Leaves an image without buttons or ball, since the background has just covered them.
    gPartOpen = IsGeoPartOpen();
    const int16_t back = kMachineStyleFlag ? (gPartOpen ? 5101 : 5100) : (gPartOpen ? 5161 : 5160);
    DrawInto(gImage, back, kPicture);
    DrawInto(gMask, 5102, kPicture);
  }
  // The caller's resource file is current again on return, whichever file the pictures came from.
  UseResFile(current);
}

bool ViewPaletteBackShowsOpenPart() { return gImage != nullptr && gPartOpen; }

void DisposeViewPaletteImages() {
  if (gImage) DisposeOffscreenPort(gImage);
  if (gMask) DisposeOffscreenPort(gMask);
  gImage = gMask = nullptr;
}

void DrawViewDragStrips() {
  if (GetQDPort() == nullptr) return;
  // Top and bottom take 5027 and 5028, left and right 5029 and 5030, while the handles are
  // numbered top, left, right, bottom.
  static const int16_t kPicts[4] = {5027, 5029, 5030, 5028};  // handles 1 to 4
  for (int i = 0; i < 4; ++i) {
    if (PicHandle pic = ViewPicture(kPicts[i])) DrawPicture(pic, &kHandles[i]);
  }
}

void RedrawViewPalette(GrafPtr port) {
  if (port == nullptr || gImage == nullptr || gMask == nullptr) return;
  // The mask limits the copy to the palette's shape. The strips are not part of gImage, so they
  // are drawn over it in the window after each copy.
  CopyMaskBits(gImage, gMask, port, &kPicture, &kPicture, &kPicture);
  GrafPtr saved = GetQDPort();
  SetPort(port);
  DrawViewDragStrips();
  SetPort(saved);
}

void DrawViewIndicatorIn(int16_t windowNumber, const trMatrix* orientation) {
  if (gImage == nullptr) return;
  // A part opened or closed since the picture was drawn: its background follows first.
  if (IsGeoPartOpen() != gPartOpen) DrawViewPaletteBack(true);
  // The orientation given wins, which lets a drag show a turn the view does not have yet. Without
  // one, the current view is used, or the default view when there is no geometry window.
  trMatrix o;
  if (orientation) {
    o = *orientation;
  } else if (GetGeoWindow()) {
    o = CurrentView().orientation;
  } else {
    ViewRecord d;
    GetDefaultViewRecord(&d);
    o = d.orientation;
  }
  GrafPtr saved = GetQDPort();
  SetPort(gImage);
  // The ball covers the indicator drawn before.
  if (PicHandle ball = ViewPicture(NormalPict(8))) DrawPicture(ball, &kButtons[8]);
  RGBColor black{0, 0, 0};
  RGBForeColor(&black);
  DrawViewIndicator(&o);
  SetPort(saved);
  // Any other window number updates the offscreen image and stops, so the window shows the change
  // at its next redraw.
  WindowPtr w = windowNumber == kViewPaletteWindowNumber ? PaletteWindow() : nullptr;
  if (w == nullptr) return;
  if (gSlotHooks.slotHidden && gSlotHooks.showSlot && gSlotHooks.slotHidden(windowNumber))
    gSlotHooks.showSlot(windowNumber);
  RedrawViewPalette(GetWindowPort(w));
}

void SetViewPaletteSlotHooks(const ViewPaletteSlotHooks& hooks) { gSlotHooks = hooks; }

void SetViewCursor(int16_t id) {
  CursHandle c = id > 0 ? GetCursor(id) : nullptr;
  // The arrow stands in for id 0, for a cursor that is missing, and for a handle whose data is
  // gone.
  SetCursor(c && *c ? *c : GetArrowCursor());
}

void SetViewPaletteCursor(Point where) {
  WindowPtr w = PaletteWindow();
  if (w == nullptr) return;
  // The window's regions are in global coordinates like where, so they are tested before the
  // conversion to local ones.
  if (!PtInRgn(where, w->contRgn)) {
    if (PtInRgn(where, w->strucRgn)) SetViewCursor(ZMKXGetNativeMode() ? 0 : 1000);
    else SetViewCursor(0);
    return;
  }
  GrafPtr saved = GetQDPort();
  SetPort(GetWindowPort(w));
  Point local = where;
  GlobalToLocal(&local);
  SetPort(saved);
  bool onButton = false;
  for (int32_t b = 0; b < 8; ++b) onButton = onButton || IsInViewButtonRegion(b, local);
  // Where a button and the ball share a pixel, the button's cursor is shown.
  SetViewCursor(onButton ? 1001 : IsInViewButtonRegion(8, local) ? 1002 : 0);
}

void MakeViewPaletteRegions() {
  DisposeViewPaletteRegions();
  for (int32_t b = 0; b < 9; ++b) gRegions[b] = RegionFromMask(b);
}

void DisposeViewPaletteRegions() {
  for (RgnHandle& r : gRegions) {
    if (r) DisposeRgn(r);
    r = nullptr;
  }
}

bool IsInViewButtonRegion(int32_t button, Point local) {
  if (button < 0 || button > 8 || gRegions[button] == nullptr) return false;
  return PtInRgn(local, gRegions[button]);
}

bool TrackViewButton(int32_t button, RgnHandle region) {
  WindowPtr w = PaletteWindow();
  if (w == nullptr || region == nullptr || button < 0 || button > 7) return false;
  GrafPtr saved = GetQDPort();
  SetPort(GetWindowPort(w));
  ShowButtonPicture(button, true);
  // Tracks whether the mouse is over the button, so the picture is drawn again only when the mouse
  // crosses the region's edge.
  bool inside = true;
  Point m{0, 0};
  while (StillDown()) {
    // Set in each pass, because both the mouse position and the button picture depend on the
    // current port.
    SetPort(GetWindowPort(w));
    GetMouse(&m);
    const bool now = PtInRgn(m, region);
    if (now != inside) ShowButtonPicture(button, now);
    inside = now;
  }
  // The release point decides.
  SetPort(GetWindowPort(w));
  GetMouse(&m);
  inside = PtInRgn(m, region);
  // The button goes back to its normal picture whether or not the release counts.
  ShowButtonPicture(button, false);
  SetPort(saved);
  if (inside) RedrawAfterViewChange(false, false);
  return inside;
}

Rect GetViewPaletteRect(int32_t part) {
  if (part >= 1 && part <= 4) return kHandles[part - 1];
  if (part == 5) return kCentre;
  if (part >= 6 && part <= 13) return kRim[part - 6];
  return Rect{kNone, kNone, kNone, kNone};
}

int32_t HitTestViewPalette() {
  Point m{0, 0};
  if (!PaletteMouse(&m)) return 0;
  // Handles come before the rim, which matters where they overlap: h 24, v 47 lies in handle 2 and
  // in part 8, and 2 is returned.
  for (int32_t part = 1; part <= 13; ++part) {
    const Rect r = GetViewPaletteRect(part);
    if (PtInRect(m, &r)) return part;
  }
  return 0;
}

bool IsMouseInViewPaletteRect(int32_t part) {
  Point m{0, 0};
  if (!PaletteMouse(&m)) return false;
  const Rect r = GetViewPaletteRect(part);
  return PtInRect(m, &r);
}

int32_t ViewButtonAtPoint(Point p) {
  // Chooses one of eight sectors around (50, 50), which settles points where button rectangles
  // overlap. For h 70, v 20, inside both 0 and 1, x is 20 and y is -30; 30 >= 20 gives button 0.
  // The sector has no outer limit, so callers still test the region.
  const int x = p.h - 50, y = p.v - 50;  // y downward
  if (y < 0 && x >= 0) return -y >= x ? 0 : 1;
  if (y >= 0 && x >= 0) return y < x ? 2 : 3;
  if (y >= 0) return -x < y ? 4 : 5;
  // Up and to the left: nearer the horizontal is the fit button.
  return x < y ? 6 : 7;
}

Rect ViewButtonRect(int32_t button) {
  if (button < 0 || button > 8) return Rect{0, 0, 0, 0};
  return kButtons[button];
}

void DrawViewIndicator(const trMatrix* orientation) {
  if (orientation == nullptr || GetQDPort() == nullptr) return;
  PenState pen;
  GetPenState(&pen);
  PenNormal();
  PenSize(2, 2);
  trMatrix m = *orientation;
  const int16_t base = WPStdCS(1, kStdXY);
  const int16_t shown = IsLatheWP(1) ? WPStdCS(1, kStdZX) : base;
  if (const trMatrix* cs = GetMatrixCSToCS(shown, base, true)) {
    trMatrix c = *cs;
    ClassifyMatrix(c);
    // The box is defined in the CS the part is shown in: its points go to the base CS first and
    // then through the orientation.
    ConcatMatrices(m, c);
  }
  // Corners by sign bits: bit 0 x, bit 1 y, bit 2 z.
  TPt3d v[8];
  for (int i = 0; i < 8; ++i) {
    v[i] = {i & 1 ? 16.0 : -16.0, i & 2 ? 10.0 : -10.0, i & 4 ? 6.0 : -6.0};
    TransformPos(v[i], m);
  }
  // Adding 0.5 before the cut to an integer rounds correctly because the values stay positive. A
  // corner is at most about 19.8 from the middle (16, 10, 6), so a turned box stays within 30 to
  // 70, inside the ball.
  const auto at = [](const TPt3d& p) { return Point{int16_t(50.5 - p.y), int16_t(p.x + 50.5)}; };
  // Each face's corners counter-clockwise seen from outside.
  static const int kFaces[6][4] = {{4, 5, 7, 6}, {0, 2, 3, 1}, {0, 1, 5, 4},
                                   {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (int f = 0; f < 6; ++f) {
    const TPt3d& a = v[kFaces[f][0]];
    const TPt3d& b = v[kFaces[f][1]];
    const TPt3d& c = v[kFaces[f][2]];
    // Toward the viewer: the outward normal's z (view coordinates, y up) is positive.
    const double nz = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
    // A box is convex, so skipping the faces turned away hides the right lines without sorting by
    // depth. Unturned, the top face gives 32 * 20 = 640 and is drawn, the bottom gives -640; a
    // face seen edge-on gives 0 and is skipped.
    if (!(nz > 0)) continue;
    const Point first = at(a);
    MoveTo(first.h, first.v);
    for (int k = 1; k <= 4; ++k) {
      const Point q = at(v[kFaces[f][k % 4]]);
      ZMKLineTo(q.h, q.v);
    }
    if (f == 0) {
      // The mark on the top face: a bar and a stem, so the turn about the box's Z shows.
      TPt3d mark[4] = {{-6, 5, 6}, {6, 5, 6}, {0, 5, 6}, {0, -5, 6}};
      for (TPt3d& p : mark) TransformPos(p, m);
      for (int s = 0; s < 4; s += 2) {
        const Point p = at(mark[s]), q = at(mark[s + 1]);
        MoveTo(p.h, p.v);
        ZMKLineTo(q.h, q.v);
      }
    }
  }
  SetPenState(&pen);
}

bool ViewPaletteHandleDrag(int32_t handle, Point start) {
  if (handle < 1 || handle > 4 || PaletteWindow() == nullptr) return false;
  const bool vertical = handle == 1 || handle == 4;
  // The drag turns a copy. The view itself changes when the drag ends, or during it while the
  // right button is held.
  trMatrix m = CurrentView().orientation;
  // Switched off for the whole drag and on again before the push at the end, so the drag adds its
  // one step there.
  SetViewHistorySuppressed(true);
  Point last = start;
  int mode = 0;  // 0 undecided, 1 tilt, 2 spin
  bool moved = false;
  while (StillDown()) {
    Point p{0, 0};
    if (!PaletteMouse(&p)) break;
    // A mouse at rest must not reach the choice of mode, where no movement would pass for a move
    // along the line.
    if (p.h == last.h && p.v == last.v) continue;
    if (mode == 0) {
      SetViewCursor(1003);
      // The first move decides for the whole drag: along the handle's line it tilts.
      const bool along = vertical ? p.h == last.h : p.v == last.v;
      // From handle 1, a first move that keeps h tilts, while one that changes h by even a pixel
      // spins until release.
      mode = along ? 1 : 2;
    }
    if (mode == 1) {
      if (vertical) PadTiltX(last, p, &m);
      else PadTiltY(last, p, &m);
    } else {
      PadSpin(last, p, &m);
    }
    moved = true;
    last = p;
    DrawViewIndicatorIn(kViewPaletteWindowNumber, &m);
    if (GetAsyncKeyState(VK_RBUTTON) < 0) {
      CurrentView().orientation = m;
      CurrentView().kind = 0;
      KeepCentreOnScreen();
      // The cached matrices do not notice a new orientation, so they are cleared after the view is
      // written and before the redraw.
      ClearViewMatrixCache();
      RedrawAfterViewChange(true, false);
      UpdateGeoWindowNow();
    }
  }
  SetViewHistorySuppressed(false);
  // A press without movement leaves the view, its kind and the history as they were.
  if (moved) {
    CurrentView().orientation = m;
    CurrentView().kind = 0;
    KeepCentreOnScreen();
    ClearViewMatrixCache();
    PushViewHistory();
    RedrawAfterViewChange(false, true);
  }
  return moved;
}

void ViewPaletteClick(Point where, bool flip) {
  WindowPtr w = PaletteWindow();
  if (w == nullptr) return;
  GrafPtr saved = GetQDPort();
  SetPort(GetWindowPort(w));
  Point local = where;
  GlobalToLocal(&local);
  PenState pen;
  GetPenState(&pen);
  PenNormal();
  bool done = false;
  // Handles are tried first, then the ball, then the buttons; done keeps a press from being used
  // twice.
  for (int32_t handle = 1; handle <= 4 && !done; ++handle) {
    const Rect r = GetViewPaletteRect(handle);
    if (PtInRect(local, &r)) {
      ViewPaletteHandleDrag(handle, local);
      done = true;
    }
  }
  if (!done && IsInViewButtonRegion(8, local)) {
    SetViewCursor(1003);
    TrackballDrag(w, TPt3d{double(local.h), double(local.v), 0}, GetAsyncKeyState(VK_RBUTTON) < 0, nullptr);
    done = true;
  }
  if (!done) {
    const int32_t b = ViewButtonAtPoint(local);
    if (IsInViewButtonRegion(b, local)) {
      RgnHandle copy = NewRgn();
      // Tracking works on a copy, which stays valid even if gRegions is rebuilt meanwhile. It is
      // released before the command runs.
      CopyRgn(gRegions[b], copy);
      const bool released = TrackViewButton(b, copy);
      DisposeRgn(copy);
      if (released) DoViewCommand(b, flip, false);
    }
  }
  // The pen state belongs to a port, so the palette's port is selected again before the pen is
  // restored, whatever the calls above left current.
  SetPort(GetWindowPort(w));
  SetPenState(&pen);
  SetPort(saved);
}
