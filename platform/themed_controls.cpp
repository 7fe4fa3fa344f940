#include "platform/themed_controls.h"

#include <algorithm>
#include <string>

namespace {

std::vector<ZMKXThemedCall>* gLog = nullptr;

constexpr int32_t kStateOn = 1;
constexpr int32_t kStateInactive = 2;
constexpr int32_t kStatePressed = 4;
constexpr int32_t kStateDefault = 8;
constexpr int32_t kStateHot = 8;

ZMKXHotItem gHot;

void Note(ZMKXThemedCall::Kind kind, int16_t part, int32_t state, const Rect* r, ConstStr255Param title) {
  if (!gLog || !r) return;
  std::string text;
  if (title) text.assign(reinterpret_cast<const char*>(title + 1), title[0]);
  gLog->push_back(ZMKXThemedCall{kind, part, state, *r, std::move(text)});
}

// Colours as they were, whatever the drawing changed.
struct SavedColors {
  RGBColor fore, back;
  SavedColors() {
    GetForeColor(&fore);
    GetBackColor(&back);
  }
  ~SavedColors() {
    RGBForeColor(&fore);
    RGBBackColor(&back);
  }
};

void Paint(const Rect& r, int16_t colour) {
  const RGBColor c = ZmkColor(colour);
  RGBForeColor(&c);
  PaintRect(&r);
}

void Frame(const Rect& r, int16_t colour) {
  const RGBColor c = ZmkColor(colour);
  RGBForeColor(&c);
  FrameRect(&r);
}

}  // namespace

void ZMKXDrawControlBackground(int16_t part, int32_t state, const Rect* r) {
  Note(ZMKXThemedCall::kBackground, part, state, r, nullptr);
  if (!r || r->right <= r->left || r->bottom <= r->top) return;
  SavedColors saved;
  Rect box = *r;
  switch (part) {
    case 1:
      if (state & kStateDefault) {
        Frame(box, 16);
        InsetRect(&box, 1, 1);
      }
      Paint(box, (state & kStatePressed) ? 14 : 11);
      Frame(box, (state & kStateInactive) ? 14 : 16);
      break;
    case 5:
      Paint(box, 17);
      Frame(box, (state & kStateInactive) ? 14 : 16);
      if (state & kStateOn) {
        const RGBColor ink = ZmkColor((state & kStateInactive) ? 14 : 16);
        RGBForeColor(&ink);
        MoveTo(int16_t(box.left + 2), int16_t(box.top + 2));
        LineTo(int16_t(box.right - 3), int16_t(box.bottom - 3));
        MoveTo(int16_t(box.left + 2), int16_t(box.bottom - 3));
        LineTo(int16_t(box.right - 3), int16_t(box.top + 2));
      }
      break;
    case 6: {
      const RGBColor white = ZmkColor(17), ink = ZmkColor((state & kStateInactive) ? 14 : 16);
      RGBForeColor(&white);
      PaintOval(&box);
      RGBForeColor(&ink);
      FrameOval(&box);
      if (state & kStateOn) {
        InsetRect(&box, 4, 4);
        PaintOval(&box);
      }
      break;
    }
    case 3:
      Paint(box, 17);
      Frame(box, (state & kStateHot) ? 12 : (state & kStateInactive) ? 14 : 16);
      break;
    case 4: {
      const RGBColor shadow = ZmkColor(14), white = ZmkColor(17);
      RGBForeColor(&shadow);
      MoveTo(box.left, int16_t(box.bottom - 1));
      LineTo(box.left, box.top);
      LineTo(int16_t(box.right - 1), box.top);
      RGBForeColor(&white);
      LineTo(int16_t(box.right - 1), int16_t(box.bottom - 1));
      LineTo(int16_t(box.left + 1), int16_t(box.bottom - 1));
      break;
    }
    case 7: {
      // Rows of 7, 5, 3 and 1 pixels about the centre.
      const RGBColor ink = ZmkColor((state & kStateInactive) ? 14 : 16);
      RGBForeColor(&ink);
      const int16_t h = int16_t((box.left + box.right) / 2), v = int16_t((box.top + box.bottom) / 2 - 2);
      for (int16_t row = 0; row < 4; ++row) {
        MoveTo(int16_t(h - 3 + row), int16_t(v + row));
        LineTo(int16_t(h + 3 - row), int16_t(v + row));
      }
      break;
    }
    case 30:
      Paint(box, (state & kStateHot) ? 13 : 11);
      Frame(box, (state & kStateInactive) ? 14 : 16);
      break;
    case 35: {
      const int16_t mid = int16_t((box.top + box.bottom) / 2);
      const Rect groove{int16_t(mid - 2), int16_t(box.left + 1), int16_t(mid + 2), int16_t(box.right - 1)};
      if (groove.right <= groove.left) break;
      Paint(groove, 14);
      Frame(groove, (state & kStateInactive) ? 14 : 16);
      break;
    }
    default:
      break;
  }
}

void ZMKXDrawControlText(int16_t part, int32_t state, const Rect* r, ConstStr255Param title) {
  Note(ZMKXThemedCall::kText, part, state, r, title);
  if (!r || !title || title[0] == 0) return;
  SavedColors saved;
  const RGBColor ink = ZmkColor((state & kStateInactive) ? 8 : 1);
  RGBForeColor(&ink);
  FontInfo fi;
  GetFontInfo(&fi);
  const int16_t height = int16_t(r->bottom - r->top);
  const int16_t baseline = int16_t(r->top + (height - (fi.ascent + fi.descent)) / 2 + fi.ascent);
  int16_t h = r->left;
  if (part == 1) h = int16_t(r->left + ((r->right - r->left) - StringWidth(title)) / 2);
  MoveTo(h, baseline);
  DrawString(title);
}

void ZMKXEraseUIRect(const Rect* r) {
  Note(ZMKXThemedCall::kErase, 0, 0, r, nullptr);
  if (!r) return;
  SavedColors saved;
  Paint(*r, 11);
}

void ZMKXEraseUIRgn(RgnHandle rgn) {
  if (!rgn) return;
  SavedColors saved;
  const RGBColor c = ZmkColor(11);
  RGBForeColor(&c);
  PaintRgn(rgn);
}

void ZMKXDrawControlTabs(WindowPtr window, const Rect* area, const uint8_t* labels, size_t labelBytes,
                         int16_t count, int16_t selected, const uint32_t* flags, Rect* rects, int32_t hot,
                         bool redraw) {
  if (!area || count < 1) return;
  // The labels as the strip reads them: counted strings, none past the buffer's end.
  std::vector<std::string> names(static_cast<size_t>(count));
  size_t at = 0;
  for (int16_t i = 0; i < count && labels; ++i) {
    if (at >= labelBytes) break;
    const size_t n = labels[at];
    if (at + 1 + n > labelBytes) break;
    names[size_t(i)].assign(reinterpret_cast<const char*>(labels + at + 1), n);
    at += 1 + n;
  }
  if (gLog) {
    ZMKXThemedCall call{ZMKXThemedCall::kTabs, count, selected, *area, std::string()};
    call.labels = names;
    call.hot = hot;
    call.redraw = redraw;
    gLog->push_back(std::move(call));
  }
  GrafPtr savedPort = nullptr;
  GetPort(&savedPort);
  if (window) SetPort(window);
  {
    SavedColors saved;
    const int16_t bottom = int16_t(area->top + kZMKXTabHeight);
    if (redraw && area->bottom > bottom) {
      const Rect panel{bottom, area->left, area->bottom, area->right};
      Paint(panel, 11);
      Frame(panel, 16);
    }
    int32_t h = area->left + 2;
    for (int16_t i = 0; i < count; ++i) {
      Str255 label;
      label[0] = uint8_t(std::min<size_t>(names[size_t(i)].size(), 255));
      std::copy_n(names[size_t(i)].data(), label[0], label + 1);
      const int32_t right = std::min<int32_t>(h + StringWidth(label) + 12, INT16_MAX);
      const Rect tab{int16_t(i == selected ? area->top : area->top + 2), int16_t(h), bottom, int16_t(right)};
      if (rects) rects[i] = tab;
      Paint(tab, i == selected ? 11 : 13);
      Frame(tab, 16);
      const bool enabled = !flags || (flags[i] & 1u);
      const RGBColor ink = ZmkColor(!enabled ? 8 : hot == i + 1 ? 12 : 1);
      RGBForeColor(&ink);
      MoveTo(int16_t(h + 6), int16_t(bottom - 6));
      DrawString(label);
      h = right;
    }
  }
  SetPort(savedPort);
}

const ZMKXHotItem* ZMKXGetHotItem() { return &gHot; }

void ZMKXSetHotItemForTests(const ZMKXHotItem* hot) { gHot = hot ? *hot : ZMKXHotItem{}; }

void ZMKXSetThemedDrawingLogForTests(std::vector<ZMKXThemedCall>* log) { gLog = log; }
