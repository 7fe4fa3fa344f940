#include "toolkit/draw/item_drawing.h"

#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/themed_controls.h"
#include "platform/windows.h"
#include "toolkit/draw/item_looks.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/throttle_items.h"
#include "toolkit/pictures/pic_cache.h"
#include "toolkit/table/window_table.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

CPortContext::CPortContext() { GetPort(&saved_); }

CPortContext::~CPortContext() {
  if (saved_) SetPort(saved_);
}

namespace {

constexpr int16_t kPictureItemType = picItem;  // 'DITL' type 64

// The toolbox's hot item is this item of this window while its hot value is above 255 (the
// high byte set). The dialog manager's own hot flag of a draw request is the controls' business
// only: the self-drawn kinds look hot whenever they are drawn under the hot item, in a draw
// request or after a state change alike.
bool IsHotItem(WindowPtr dialog, int16_t item) {
  const ZMKXHotItem* hot = ZMKXGetHotItem();
  return dialog && hot->window == dialog && hot->item == item && hot->hot > 255;
}

bool IsHot(int16_t window, int16_t item) { return IsHotItem(TKDialogOf(window), item); }

// The tab the toolbox's hot item names in a strip: its tab while this strip is the hot item,
// else none (-1, the stored hot tab of a strip just set up). Tabs count from 1.
int32_t HotTabOf(WindowPtr dialog, int16_t item) {
  if (!IsHotItem(dialog, item)) return -1;
  const int32_t tab = ZMKXGetHotItem()->tab;
  return tab >= 1 ? tab : -1;
}

// The record of an item of one of the kinds, with its dialog; null otherwise.
const DlogItemRec* RecOf(int16_t window, int16_t item, std::initializer_list<int32_t> kinds, WindowPtr* dialog) {
  if (item < 1) return nullptr;
  const DlogItemRec* r = TKItemRec(window, item);
  WindowPtr d = TKDialogOf(window);
  if (!r || !d) return nullptr;
  const int32_t kind = r->kind;  // a copy: the record is packed
  if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) return nullptr;
  *dialog = d;
  return r;
}

// The toolbox draws pictures without a disabled rendition of their own: the disabled look is the
// dimming that follows.
void DrawPictureIn(PicHandle pic, const Rect& box) {
  if (pic && *pic) DrawPicture(pic, &box);
}

// State bits of the themed background: 4 on, 2 disabled, 8 hot.
int32_t NativeState(bool on, bool enabled, bool hot) { return (on ? 4 : 0) | (enabled ? 0 : 2) | (hot ? 8 : 0); }

int16_t DialogItemType(WindowPtr d, int16_t item) { return int16_t(GetDItemType(d, item) & 0x7F); }

// The picture-button looks shared by PictureButton and UserButton.
void DrawPictureFace(int16_t window, int16_t item, WindowPtr d, bool on, bool enabled, int16_t normal,
                     int16_t pressed, Rect box, bool pictureItemFallback) {
  CPortContext port;
  SetPort(d);
  PicHandle pic = TKGetCachedPict(on ? pressed : normal);
  if (ZMKXGetNativeMode()) ZMKXDrawControlBackground(1, NativeState(on, enabled, IsHot(window, item)), &box);
  if (pic && *pic)
    DrawPictureIn(pic, box);
  else if (pictureItemFallback && DialogItemType(d, item) == kPictureItemType)
    ZMKXDraw1DlogItem(d, item);
  if (!enabled) TKDimRect(&box);
}

// The state of a switch-like item's themed background: on and disabled, as PictureCOCO has it.
int32_t CocoState(bool on, bool enabled, bool hot) {
  int32_t s = on ? (enabled ? 4 : 6) : (enabled ? 0 : 2);
  return s | (hot ? 8 : 0);
}

// Port text state a text drawing changes, put back at its end.
class SavedTextState {
 public:
  explicit SavedTextState(GrafPtr port)
      : port_(port), font_(port->txFont), size_(port->txSize), face_(port->txFace), mode_(port->txMode) {
    GetForeColor(&fore_);
    clip_ = NewRgn();
    GetClip(clip_);
  }
  ~SavedTextState() {
    SetClip(clip_);
    DisposeRgn(clip_);
    TextMode(mode_);
    TextFont(font_);
    TextSize(size_);
    TextFace(face_);
    RGBForeColor(&fore_);
  }
  SavedTextState(const SavedTextState&) = delete;
  SavedTextState& operator=(const SavedTextState&) = delete;

 private:
  GrafPtr port_;
  int16_t font_, size_, face_, mode_;
  RGBColor fore_;
  RgnHandle clip_;
};

// Text stays inside its item and inside what the port may draw now: an update clips the port
// to the area it redraws, and a caption written past that area would land on a face that is not
// drawn again (nor dimmed) with it.
void ClipWithin(const Rect& box) {
  RgnHandle clip = NewRgn(), inside = NewRgn();
  GetClip(clip);
  RectRgn(inside, &box);
  SectRgn(clip, inside, clip);
  SetClip(clip);
  DisposeRgn(inside);
  DisposeRgn(clip);
}

void UseBlockFont(const TextStyleBlock& b) {
  TextFont(b.font);
  TextSize(b.size);
  TextFace(b.style);
}

size_t CTextLength(const char* text, size_t room) {
  size_t n = 0;
  while (n < room && text[n]) ++n;
  return n;
}

// The block's own text (counted, at most 255 characters).
std::string BlockText(const TextStyleBlock& b) {
  return std::string(reinterpret_cast<const char*>(b.text + 1), std::min<size_t>(b.text[0], 255));
}

void DrawTextAt(const std::string& text, int16_t h, int16_t v) {
  MoveTo(h, v);
  DrawText(text.data(), 0, int16_t(std::min<size_t>(text.size(), 32767)));
}

// The text of a text-and-picture button (steps 2 to 6 of its drawing).
void DrawButtonText(const std::string& text, const TextStyleBlock& block, bool shadow, bool on, bool enabled,
                    const Rect& box) {
  GrafPtr port = nullptr;
  GetPort(&port);
  if (!port) return;
  SavedTextState saved(port);
  ClipWithin(box);
  PenNormal();
  TextMode(srcOr);
  UseBlockFont(block);
  FontInfo fi{};
  GetFontInfo(&fi);
  const int16_t L = int16_t(box.left + 2), R = int16_t(box.right - 2);
  const int16_t W = TextWidth(text.data(), 0, int16_t(std::min<size_t>(text.size(), 32767)));
  const int16_t S = CharWidth(' ');
  Rect inner = box;
  InsetRect(&inner, 2, 2);
  // The baseline centred on the font's height within the rectangle.
  auto centredBaseline = [&fi](const Rect& r) {
    return int16_t(r.top + (r.bottom - r.top - (fi.ascent + fi.descent)) / 2 + fi.ascent);
  };
  Point pen{};
  GetPen(&pen);
  int16_t h = pen.h, v = centredBaseline(inner);
  const int16_t justification = block.justification;
  switch (justification) {
    case 0:
      h = int16_t(L + S);
      break;
    case 1:
      h = int16_t(R - S - W);
      break;
    case 2:
      h = int16_t(L + (R - L - W) / 2);
      break;
    case 3:
      h = int16_t(L + block.indent);
      break;
    case 5:
      h = int16_t(L + (R - L - W) / 2 + block.indent);
      v = int16_t(centredBaseline(box) + block.indent);
      break;
    default:
      v = pen.v;
      break;
  }
  if (on) {
    ++h;
    if (justification == 5) ++v;
  }
  RGBColor ink = block.color, shade{0xFFFF, 0xFFFF, 0xFFFF};
  if (!enabled) {
    shade = ZmkColor(13);
    ink = ZmkColor(8);
  }
  if (shadow) {
    RGBForeColor(&shade);
    DrawTextAt(text, int16_t(h + 1), int16_t(v + 1));
  }
  RGBForeColor(&ink);
  DrawTextAt(text, h, v);
}

// The fields the two text-and-picture kinds share, read from either record.
struct TextPictFields {
  bool on = false;
  int16_t normalPict = 0, pressedPict = 0;
  std::string normalText, pressedText;
  bool shadow = false;
  TextStyleBlock style{};
};

template <class Data>
TextPictFields FieldsOf(const Data& t) {
  TextPictFields f;
  f.on = t.on != 0;
  f.normalPict = t.normalPict;
  f.pressedPict = t.pressedPict;
  f.normalText.assign(t.normalText, CTextLength(t.normalText, sizeof t.normalText));
  f.pressedText.assign(t.pressedText, CTextLength(t.pressedText, sizeof t.pressedText));
  f.shadow = t.shadow != 0;
  f.style = t.style;
  return f;
}

void DrawTextPict(int16_t window, int16_t item, WindowPtr d, const TextPictFields& t, bool enabled, Rect box) {
  CPortContext port;
  SetPort(d);
  PicHandle pic = TKGetCachedPict(t.on ? t.pressedPict : t.normalPict);
  if (ZMKXGetNativeMode()) ZMKXDrawControlBackground(1, CocoState(t.on, enabled, IsHot(window, item)), &box);
  DrawPictureIn(pic, box);
  std::string text = t.on ? t.pressedText : t.normalText;
  if (text.empty()) text = BlockText(t.style);
  DrawButtonText(text, t.style, t.shadow, t.on, enabled, box);
  if (!enabled) TKDimRect(&box);
}

// The kinds whose drawing routine shows the disabled look (the picture dimmed) itself.
bool DrawsItsDisabledLook(int32_t kind) {
  switch (kind) {
    case kTKPictureButton:
    case kTKPictureCOCO:
    case kTKTextPictCOCO:
    case kTKTextPictButton:
    case kTKUserButton:
    case kTKGenButton:
    case kTKTriButton:
    case kTKQuadButton:
    case kTKQuintButton:
      return true;
    default:
      return false;
  }
}

bool IsGenButtonKind(int32_t kind) {
  return kind == kTKGenButton || kind == kTKTriButton || kind == kTKQuadButton || kind == kTKQuintButton;
}

void DrawIfNeeded(int16_t window, int32_t kind, void (*draw)(int16_t, int16_t), bool all = false) {
  const int16_t last = TKGetLastItem(window);
  for (int16_t i = 1; i <= last; ++i) {
    const DlogItemRec* r = TKItemRec(window, i);
    if (!r || r->kind != kind) continue;
    if (all || TKItemNeedsDraw(window, i, kind)) draw(window, i);
  }
}

}  // namespace

void TKDrawPictButton(int16_t window, int16_t item) {
  WindowPtr d = nullptr;
  const DlogItemRec* r = RecOf(window, item, {kTKPictureButton}, &d);
  if (!r) return;
  const auto& p = r->data.pictButton;
  DrawPictureFace(window, item, d, p.on != 0, r->enabled != 0, p.normalPict, p.pressedPict, r->rect, true);
}

void TKDrawUserButton(int16_t window, int16_t item) {
  WindowPtr d = nullptr;
  const DlogItemRec* r = RecOf(window, item, {kTKUserButton}, &d);
  if (!r) return;
  const auto& u = r->data.userButton;
  DrawPictureFace(window, item, d, u.pressed != 0, r->enabled != 0, u.normalPict, u.pressedPict, r->rect, false);
}

void TKDrawPictCOCO(int16_t window, int16_t item) {
  WindowPtr d = nullptr;
  const DlogItemRec* r = RecOf(window, item, {kTKPictureCOCO}, &d);
  if (!r) return;
  const auto& c = r->data.pictCOCO;
  const bool on = c.on != 0, enabled = r->enabled != 0;
  const Rect box = r->rect;
  CPortContext port;
  SetPort(d);
  PicHandle pic = TKGetCachedPict(on ? c.pressedPict : c.normalPict);
  if (ZMKXGetNativeMode() && c.nativeFrame) {
    ZMKXDrawControlBackground(1, CocoState(on, enabled, IsHot(window, item)), &box);
  } else if (pic && *pic && !c.nativeFrame) {
    const Rect frame = (**pic).picFrame;
    Rect centred = TKPlacePicture(2, box, frame, true, Point{0, 0});
    ZMKXEraseUIRect(&centred);
  }
  DrawPictureIn(pic, box);
  if (!enabled) TKDimRect(&box);
}

void TKDrawTextPictButton(int16_t window, int16_t item) {
  WindowPtr d = nullptr;
  const DlogItemRec* r = RecOf(window, item, {kTKTextPictButton}, &d);
  if (!r) return;
  DrawTextPict(window, item, d, FieldsOf(r->data.textPictButton), r->enabled != 0, r->rect);
}

void TKDrawTextPictCOCO(int16_t window, int16_t item) {
  WindowPtr d = nullptr;
  const DlogItemRec* r = RecOf(window, item, {kTKTextPictCOCO}, &d);
  if (!r) return;
  DrawTextPict(window, item, d, FieldsOf(r->data.textPictCOCO), r->enabled != 0, r->rect);
}

void TKDrawGenButton(int16_t window, int16_t item) {
  WindowPtr d = nullptr;
  if (item < 1) return;
  const DlogItemRec* rec = TKItemRec(window, item);
  if (!rec || !IsGenButtonKind(rec->kind) || !(d = TKDialogOf(window))) return;
  // A copy: drawing a picture may move memory, and the record is packed.
  DlogItemRec r;
  std::memcpy(&r, rec, sizeof r);
  const auto& g = r.data.genButton;
  const bool pressed = g.pressed != 0, enabled = r.enabled != 0;
  const Rect box = r.rect;
  CPortContext port;
  SetPort(d);
  const RGBColor face = g.face;
  TKDrawButtonFace(&box, !pressed, &face, g.isDefault != 0, IsHot(window, item));
  if (g.hasPictures) {
    const int16_t state = std::clamp<int16_t>(g.secondState, 0, 4);
    const GenButtonPictSpec& shown = g.picts[state];
    PicHandle pic = shown.picture;
    if (pic && *pic) {
      const Rect area = shown.ownRect ? shown.rect : box;
      const Rect frame = (**pic).picFrame;
      const Rect placed = TKPlacePicture(shown.placement, area, frame, !pressed, Point{shown.offsetV, shown.offsetH});
      DrawPictureIn(pic, placed);
    }
  }
  if (g.hasText) {
    GrafPtr p = nullptr;
    GetPort(&p);
    SavedTextState saved(p);
    const TextStyleBlock& block = g.style;
    const Point at = TKPlaceText(block.justification, box, !pressed, block);
    ClipWithin(box);
    PenNormal();
    TextMode(srcOr);
    UseBlockFont(block);
    const std::string text = BlockText(block);
    if (enabled) {
      const RGBColor ink = block.color;
      RGBForeColor(&ink);
      DrawTextAt(text, at.h, at.v);
    } else {
      const RGBColor shade = ZmkColor(13), ink = ZmkColor(8);
      RGBForeColor(&shade);
      DrawTextAt(text, int16_t(at.h + 1), int16_t(at.v + 1));
      RGBForeColor(&ink);
      DrawTextAt(text, at.h, at.v);
    }
  }
  if (!enabled) TKDimRect(&box);
}

void TKDrawItem(WindowPtr window, int16_t windowNumber, int16_t item, const ZMKXDrawItemHookData* data) {
  if (!window || TKDialogOf(windowNumber) != window || TKGetLastItem(windowNumber) < 1 || item < 1) return;
  const DlogItemRec* r = TKItemRec(windowNumber, item);
  if (!r) return;
  // The toolbox draws nothing of a self-drawn picture item: this is its only drawing in an
  // update, and its routine dims it while it is disabled. The toolbox's own controls are drawn
  // by the toolbox, disabled look included.
  if (!r->enabled && !DrawsItsDisabledLook(r->kind)) return;
  // The toolbox's drawing of a control item asked from here comes back as a request of its own:
  // the item is being drawn already.
  static std::vector<std::pair<WindowPtr, int16_t>> drawing;
  for (const auto& [w, i] : drawing)
    if (w == window && i == item) return;
  drawing.emplace_back(window, item);
  struct Pop {
    ~Pop() { drawing.pop_back(); }
  } pop;
  const bool hot = data && data->hot;
  switch (r->kind) {
    case kTKButton:
    case kTKTextButton:
    case kTKCheck:
    case kTKRadio:
      if (ControlHandle c = GetDialogItemControl(window, item)) (**c).hot = hot ? 1 : 0;
      ZMKXDraw1DlogItem(window, item);
      return;
    case kTKPopUp:
      TKDrawPopUp(window, item);
      return;
    case kTKPictureButton:
      TKDrawPictButton(windowNumber, item);
      return;
    case kTKPictureCOCO:
      TKDrawPictCOCO(windowNumber, item);
      return;
    case kTKTextPictCOCO:
      TKDrawTextPictCOCO(windowNumber, item);
      return;
    case kTKTextPictButton:
      TKDrawTextPictButton(windowNumber, item);
      return;
    case kTKThrottle:
      TKDrawThrottle(window, item);
      return;
    case kTKThrottleThumb:
      TKDrawThrottleThumb(window, item);
      return;
    case kTKUserButton:
      TKDrawUserButton(windowNumber, item);
      return;
    case kTKGenButton:
    case kTKTriButton:
    case kTKQuadButton:
    case kTKQuintButton:
      TKDrawGenButton(windowNumber, item);
      return;
    case kTKTabs: {
      // Its user procedure draws the strip with the dialog; here it is drawn again only when
      // the mouse moved onto another tab (or off the strip), without the panel below.
      const int32_t named = HotTabOf(window, item);
      DlogItemRec* tabs = TKItemRec(windowNumber, item);
      if (!tabs || tabs->data.tabs.hotTab == named) return;
      tabs->data.tabs.hotTab = named;
      TKDrawTabs(window, item, false);
      return;
    }
    default:
      return;
  }
}

void TKDrawVisiblePictButtons(int16_t window) { DrawIfNeeded(window, kTKPictureButton, TKDrawPictButton); }
void TKDrawVisiblePictCOCO(int16_t window) { DrawIfNeeded(window, kTKPictureCOCO, TKDrawPictCOCO); }
void TKDrawVisibleTextPictButtons(int16_t window) {
  DrawIfNeeded(window, kTKTextPictButton, TKDrawTextPictButton);
}
void TKDrawVisibleTextPictCOCO(int16_t window) { DrawIfNeeded(window, kTKTextPictCOCO, TKDrawTextPictCOCO); }
void TKDrawAllPictCOCO(int16_t window) { DrawIfNeeded(window, kTKPictureCOCO, TKDrawPictCOCO, true); }

void TKDrawVisibleItems(int16_t window) {
  const int16_t last = TKGetLastItem(window);
  for (int16_t i = 1; i <= last; ++i) {
    DlogItemRec* r = TKItemRec(window, i);
    if (!r) continue;
    const int32_t kind = r->kind;
    if (kind == kTKStaticText) {
      uint8_t flag = 0;
      TKMarkStaticTextDirty(&flag, window, i);
      if (DlogItemRec* again = TKItemRec(window, i)) again->data.staticText.needsRedraw = flag;
      continue;
    }
    void (*draw)(int16_t, int16_t) = nullptr;
    switch (kind) {
      case kTKPictureButton: draw = TKDrawPictButton; break;
      case kTKPictureCOCO: draw = TKDrawPictCOCO; break;
      case kTKTextPictCOCO: draw = TKDrawTextPictCOCO; break;
      case kTKTextPictButton: draw = TKDrawTextPictButton; break;
      case kTKUserButton: draw = TKDrawUserButton; break;
      case kTKGenButton:
      case kTKTriButton:
      case kTKQuadButton:
      case kTKQuintButton: draw = TKDrawGenButton; break;
      default: break;
    }
    if (draw && TKItemNeedsDraw(window, i, kind)) draw(window, i);
  }
}

void TKUpdateStaticTexts(int16_t window, bool mark) {
  const int16_t last = TKGetLastItem(window);
  for (int16_t i = 1; i <= last; ++i) {
    DlogItemRec* r = TKItemRec(window, i);
    if (!r || r->kind != kTKStaticText) continue;
    if (mark) {
      uint8_t flag = 0;
      TKMarkStaticTextDirty(&flag, window, i);
      if (DlogItemRec* again = TKItemRec(window, i)) again->data.staticText.needsRedraw = flag;
    } else if (r->data.staticText.needsRedraw && !r->enabled) {
      WindowPtr d = TKDialogOf(window);
      if (!d) return;
      CPortContext port;
      SetPort(d);
      const Rect box = r->rect;
      TKDimRect(&box);
    }
  }
}

bool TKItemNeedsDraw(int16_t window, int16_t item, int32_t kind) {
  const DlogItemRec* r = TKItemRec(window, item);
  if (!r || item < 1) return false;
  const Rect box = r->rect;
  return TKRectNeedsDraw(window, box, kind);
}

bool TKRectNeedsDraw(int16_t window, const Rect& rect, int32_t kind) {
  WindowPtr w = GetWindowOfNumber(window);
  if (!w) return false;
  Rect r = rect;
  if (kind == kTKList) InsetRect(&r, -4, -4);
  RgnHandle region = NewRgn();
  GetWindowUpdateRgn(w, region);
  // Between BeginUpdate and EndUpdate the update region is empty and what is being drawn is the
  // visible region the bracket narrowed to it.
  if (EmptyRgn(region) && w->savedVisRgn && w->visRgn) CopyRgn(w->visRgn, region);
  const bool meets = RectInRgn(&r, region);
  DisposeRgn(region);
  return meets;
}

void TKMarkStaticTextDirty(uint8_t* flag, int16_t window, int16_t item) {
  const bool needs = TKItemNeedsDraw(window, item, kTKStaticText);
  if (flag) *flag = needs ? 1 : 0;
  if (needs) TKInvalItem(window, item, 0, 0);
}

void TKInvalItem(int16_t window, int16_t item, int16_t dh, int16_t dv) {
  const DlogItemRec* r = item >= 1 ? TKItemRec(window, item) : nullptr;
  WindowPtr w = GetWindowOfNumber(window);
  if (!r || !w) return;
  Rect box = r->rect;
  InsetRect(&box, dh, dv);
  InvalWindowRect(w, &box);
}

Rect TKPlacePicture(int16_t code, const Rect& rect, const Rect& picture, bool raised, Point offset) {
  const int16_t h = int16_t(picture.bottom - picture.top), w = int16_t(picture.right - picture.left);
  const int16_t midLeft = int16_t(rect.left + (rect.right - rect.left - w) / 2);
  const int16_t midTop = int16_t(rect.top + (rect.bottom - rect.top - h) / 2);
  int16_t left = rect.left, top = rect.top;
  switch (code) {
    case 2: left = midLeft; top = midTop; break;
    case 7: left = midLeft; top = rect.top; break;
    case 8: left = int16_t(rect.right - w); top = midTop; break;
    case 9: left = midLeft; top = int16_t(rect.bottom - h); break;
    case 10: left = rect.left; top = midTop; break;
    default: break;
  }
  left = int16_t(left + offset.h + (raised ? 0 : 1));
  top = int16_t(top + offset.v);
  return Rect{top, left, int16_t(top + h), int16_t(left + w)};
}

Point TKPlaceText(int16_t code, const Rect& rect, bool raised, const TextStyleBlock& block) {
  GrafPtr port = nullptr;
  GetPort(&port);
  if (!port) return Point{0, 0};
  const int16_t font = port->txFont, size = port->txSize, face = port->txFace;
  UseBlockFont(block);
  const std::string text = BlockText(block);
  const int16_t W = TextWidth(text.data(), 0, int16_t(text.size()));
  FontInfo fi{};
  GetFontInfo(&fi);
  TextFont(font);
  TextSize(size);
  TextFace(face);
  const int16_t width = int16_t(rect.right - rect.left), height = int16_t(rect.bottom - rect.top);
  const int16_t centred = int16_t(rect.left + (width - W) / 2);
  const int16_t middle = int16_t(rect.top + (block.size + height) / 2);
  Point p{0, 0};
  switch (code) {
    case 2: p = Point{int16_t(middle + block.indent), int16_t(centred + block.indent)}; break;
    case 7: p = Point{int16_t(rect.top + block.size + block.indent), centred}; break;
    case 8: p = Point{middle, int16_t(rect.right + block.indent - W)}; break;
    case 9: p = Point{int16_t(rect.bottom - fi.descent + block.indent), centred}; break;
    case 10: p = Point{middle, int16_t(rect.left + block.indent)}; break;
    default: return Point{0, 0};
  }
  if (!raised) ++p.h;
  return p;
}

void TKLineTo(int16_t h, int16_t v) { LineTo(h, v); }
void TKMove(int16_t h, int16_t v) { Move(h, v); }
void TKMoveTo(int16_t h, int16_t v) { MoveTo(h, v); }
