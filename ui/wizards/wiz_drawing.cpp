// The wizard pages' drawn items: the title oval with the wizard icon, the separator line, the page
// number oval and the picture items, and the centred text they share.
#include <cstring>

#include "display/geowindow/icon_obj.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "services/font_resources.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "ui/wizards/wiz_manager.h"

namespace {

constexpr int16_t kTitleFontRec = 34;
constexpr int16_t kIconPict = 19058, kIconMask = 19059;
constexpr int16_t kPageNumberFont = 20, kPageNumberSize = 22;

// The drawers share this single saved pair, so each save must be followed by its restore before
// the next save; a nested save would overwrite the outer colours.
RGBColor gSavedFore{}, gSavedBack{};

// Writes a length byte and then the bytes without a terminator. The length must fit one byte, so
// text past 255 bytes is cut; text must not be null.
void PascalOf(const char* text, Str255 out) {
  const size_t n = std::min<size_t>(std::strlen(text), 255);
  out[0] = uint8_t(n);
  std::memcpy(out + 1, text, n);
}

// The port of the dialog made current for the length of a drawing.
class DialogPort {
 public:
  explicit DialogPort(DialogPtr d) {
    GetPort(&saved_);
    SetPort(d);
  }
  ~DialogPort() { SetPort(saved_); }
  DialogPort(const DialogPort&) = delete;
  DialogPort& operator=(const DialogPort&) = delete;

 private:
  GrafPtr saved_ = nullptr;
};

Rect ItemRect(int16_t window, int16_t item) { return TKGetItemRecRect(window, item); }

// Leaves the foreground black, not as it was, so callers save the colours first.
void WhiteOval(const Rect& r) {
  const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
  RGBForeColor(&white);
  PaintOval(&r);
  ForeColor(blackColor);
}

// Null when the window has no dialog object or one that is not a wizard page; callers must test
// it.
CWizDlog* PageOf(int16_t window) { return dynamic_cast<CWizDlog*>(DialogObjectOf(window)); }

}  // namespace

// Answers the baseline start. With r top 10, left 20, bottom 40, right 120, width 50, ascent 12
// and descent 4, the text is 16 high in 30, so y is 10 + 7 = 17 and x is 20 + 50 - 25 = 45; the
// pen is v 28, h 45. Text as tall as the box or taller starts at its top.
Point CentredTextPen(int16_t width, int16_t ascent, int16_t descent, const Rect& r, int16_t dh, int16_t dv) {
  const int16_t height = int16_t(r.bottom - r.top);
  const int16_t textHeight = int16_t(ascent + descent);
  const int16_t y = textHeight < height ? int16_t(r.top + int16_t(height - textHeight) / 2) : r.top;
  const int16_t x = int16_t(r.left + int16_t(r.right - r.left) / 2 - width / 2);
  return Point{int16_t(y + dv + ascent - 1), int16_t(x + dh)};
}

void DrawCentredText(const char* text, const Rect& r, int16_t dh, int16_t dv) {
  if (!text) return;
  Str255 s;
  PascalOf(text, s);
  // The measuring uses the port's current font, so font, size and face must be set before the
  // call.
  FontInfo fi{};
  GetFontInfo(&fi);
  const Point pen = CentredTextPen(StringWidth(s), fi.ascent, fi.descent, r, dh, dv);
  MoveTo(pen.h, pen.v);
  DrawString(s);
}

// Restoring brings back only the two colours; font, size, face and mode go to fixed values (0, 12,
// plain, srcCopy), whatever they were before the save. The current port is left unchanged.
void SaveDrawState(int16_t window, bool save) {
  WindowPtr w = GetWindowOfNumber(window);
  if (!w) return;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(w);
  if (save) {
    GetForeColor(&gSavedFore);
    GetBackColor(&gSavedBack);
  } else {
    RGBForeColor(&gSavedFore);
    RGBBackColor(&gSavedBack);
    TextFont(0);
    TextSize(12);
    TextFace(0);
    TextMode(srcCopy);
  }
  SetPort(saved);
}

void DrawSeparatorItem(DialogPtr dialog, int16_t item) {
  const int16_t n = ZMKXGetWindowNumber(dialog);
  const Rect r = ItemRect(n, item);
  DialogPort port(dialog);
  SaveDrawState(n, true);
  ForeColor(blackColor);
  MoveTo(r.left, r.top);
  LineTo(r.right, r.top);
  ForeColor(whiteColor);
  MoveTo(r.left, int16_t(r.top + 1));
  LineTo(r.right, int16_t(r.top + 1));
  SaveDrawState(n, false);
}

void DrawTitleItem(DialogPtr dialog, int16_t item) {
  const int16_t n = ZMKXGetWindowNumber(dialog);
  CWizDlog* page = PageOf(n);
  const Rect r = ItemRect(n, item);
  DialogPort port(dialog);
  SaveDrawState(n, true);
  WhiteOval(r);
  FontRec font{0, 12};
  GetFontRes(&font, kTitleFontRec);
  TextFont(font.font);
  TextSize(font.size);
  TextFace(bold);
  // Transparent mode leaves the oval's white around the letters instead of painting their
  // background.
  TextMode(transparent);
  ForeColor(blackColor);
  DrawCentredText(page ? page->Title() : "", r, 0, 0);
  // The icon only when both its pictures are there: a page without its artwork still draws.
  if (PicHandle image = GetPictFromResFiles(kIconPict); image && GetPictFromResFiles(kIconMask)) {
    // The frame is moved to the origin and then to its place. A picture framed 50 to 82 both ways,
    // in an oval with right 300 and top 8, lands at left 276, top 13, right 308, bottom 45, so it
    // may stand out past the oval.
    Rect frame = (**image).picFrame;
    OffsetRect(&frame, int16_t(-frame.left), int16_t(-frame.top));
    OffsetRect(&frame, int16_t(r.right - 24), int16_t(r.top + 5));
    // The icon reads its pictures down the resource chain: from the file that holds them, so
    // that whichever file is current the two are found.
    const int16_t current = CurResFile();
    UseResFile(HomeResFile(reinterpret_cast<Handle>(image)));
    {
      // The inner block destroys the icon while its own resource file is still current.
      CIconObj icon(kIconPict, kIconMask);
      icon.Draw(dialog, frame, false);
    }
    UseResFile(current);
  }
  SaveDrawState(n, false);
}

void DrawPageNumberItem(DialogPtr dialog, int16_t item) {
  const int16_t n = ZMKXGetWindowNumber(dialog);
  CWizDlog* page = PageOf(n);
  const Rect r = ItemRect(n, item);
  DialogPort port(dialog);
  SaveDrawState(n, true);
  WhiteOval(r);
  TextFont(kPageNumberFont);
  TextSize(kPageNumberSize);
  TextFace(bold);
  TextMode(transparent);
  ForeColor(blackColor);
  DrawCentredText(page ? page->PageNumberText() : "", r, 0, 0);
  SaveDrawState(n, false);
}

void DrawPictureItem(DialogPtr dialog, int16_t item) {
  const int16_t n = ZMKXGetWindowNumber(dialog);
  CWizDlog* page = PageOf(n);
  if (!page || page->CountItemPictures() == 0) return;
  const int16_t pictId = page->FindItemPicture(item);
  if (pictId == -1) return;
  PicHandle pict = GetPictFromResFiles(pictId);
  if (!pict) return;
  const Rect r = ItemRect(n, item);
  DialogPort port(dialog);
  SaveDrawState(n, true);
  // The picture stays out of the other visible items (the framed kinds with their frames).
  RgnHandle savedClip = NewRgn(), clip = NewRgn(), other = NewRgn();
  GetClip(savedClip);
  // The clip starts as the whole item and loses the rectangle of each other visible item; hidden
  // items take nothing away. A framed item from 40 to 60 is cut out from 38 to 62, so its frame
  // survives too.
  RectRgn(clip, &r);
  const int16_t last = TKGetLastItem(n);
  for (int16_t i = 1; i <= last; ++i) {
    if (i == item || !TKIsItemVisible(n, i)) continue;
    Rect o = ItemRect(n, i);
    switch (TKGetItemKind(n, i)) {
      case 9: case 10: case 11: case 13: case 14: case 17: InsetRect(&o, -2, -2); break;
      default: break;
    }
    RectRgn(other, &o);
    DiffRgn(clip, other, clip);
  }
  SetClip(clip);
  DrawPicture(pict, &r);
  // The port gets its old clip back before the regions are disposed; SetClip copies the region, so
  // none of the three is needed afterwards.
  SetClip(savedClip);
  DisposeRgn(other);
  DisposeRgn(clip);
  DisposeRgn(savedClip);
  SaveDrawState(n, false);
}
