#include "platform/themed_controls.h"

#include <string>

namespace {

std::vector<ZMKXThemedCall>* gLog = nullptr;

constexpr int32_t kStateOn = 1;
constexpr int32_t kStateInactive = 2;
constexpr int32_t kStatePressed = 4;
constexpr int32_t kStateDefault = 8;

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

void ZMKXSetThemedDrawingLogForTests(std::vector<ZMKXThemedCall>* log) { gLog = log; }
