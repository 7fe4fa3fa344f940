/*
 * Shows message boxes and waits for an answer: the layout step measures text and buttons into
 * global rectangles, the drawing step paints them into a port, and RunModalBox loops over keys and
 * mouse until it has an answer. Open boxes stand on a shared stack, lowest first, which
 * DrawModalBoxLayer paints in that order. RunModalBox does not paint: it changes the box's state
 * and calls the installed presenter. Drawing and hit testing use the same rectangles, so a layout
 * has to be made before either.
 */
#include "platform/modal_box.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/events.h"
#include "platform/menus.h"
#include "platform/windows.h"

namespace {

// One running box, a local of its RunModalBox call; content points at the caller's object. held is
// the button shown pressed: -1 for none, the number of ordinary buttons for the extra one.
struct OpenBox {
  const ModalBoxContent* content = nullptr;
  ModalBoxLayout layout;
  int held = -1;
};

// open points at locals of RunModalBox calls still running, so each call has to take its own entry
// out before it returns.
struct BoxLayer {
  std::vector<OpenBox*> open;  // a box opened from another's extra button lies over it
  ModalBoxPresenter presenter = nullptr;
  ModalBoxGate gate = nullptr;
  ModalBoxLabelSource labels = nullptr;
};

BoxLayer& B() {
  static BoxLayer b;
  return b;
}

// The system font at size 12 on the port for a while; the port's settings after.
class TextScope {
 public:
  // The port has to be current already: the font fields are read from port itself, but the colour,
  // pen and text calls act on the current port.
  explicit TextScope(GrafPtr port) : port_(port) {
    font_ = port->txFont;
    size_ = port->txSize;
    face_ = port->txFace;
    mode_ = port->txMode;
    GetForeColor(&fore_);
    GetBackColor(&back_);
    GetPenState(&pen_);
    TextFont(0);
    TextSize(12);
    TextFace(normal);
    TextMode(srcOr);
  }
  ~TextScope() {
    // Makes the port current again in case it changed, as the colour and pen calls below act on
    // the current one. The users keep the scope in an inner block so that it ends before they set
    // back their saved port.
    SetPort(port_);
    port_->txFont = font_;
    port_->txSize = size_;
    port_->txFace = face_;
    port_->txMode = mode_;
    RGBForeColor(&fore_);
    RGBBackColor(&back_);
    SetPenState(&pen_);
  }
  TextScope(const TextScope&) = delete;
  TextScope& operator=(const TextScope&) = delete;

 private:
  GrafPtr port_;
  int16_t font_ = 0, size_ = 0, mode_ = 0;
  uint8_t face_ = 0;
  RGBColor fore_{}, back_{};
  PenState pen_{};
};

int16_t Width(const std::string& s) { return TextWidth(s.data(), 0, int16_t(std::min<size_t>(s.size(), 32767))); }

// The text's lines at `width` pixels: its own breaks kept, then broken at blanks; a word wider
// than the line is cut where it stops fitting.
std::vector<std::string> Wrap(const std::string& text, int16_t width) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    std::string para = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Text with return and newline pairs leaves the return at the end of the paragraph.
    if (!para.empty() && para.back() == '\r') para.pop_back();
    std::string line;
    size_t i = 0;
    while (i <= para.size()) {
      const size_t blank = para.find(' ', i);
      const std::string word = para.substr(i, blank == std::string::npos ? std::string::npos : blank - i);
      // On an empty line the word is taken without a blank, so blanks at the start of a paragraph
      // disappear.
      const std::string candidate = line.empty() ? word : line + " " + word;
      if (Width(candidate) <= width) {
        line = candidate;
      } else {
        if (!line.empty()) out.push_back(line);
        std::string rest = word;
        while (!rest.empty() && Width(rest) > width) {
          // n stops at 1, so each round removes at least one byte and the loop ends even when a
          // single character is too wide. A ten-letter word of which four fit gives pieces of 4
          // and 4; the last 2 stay in line, where the next word may join them.
          size_t n = rest.size();
          while (n > 1 && Width(rest.substr(0, n)) > width) --n;
          out.push_back(rest.substr(0, n));
          rest = rest.substr(n);
        }
        line = rest;
      }
      if (blank == std::string::npos) break;
      i = blank + 1;
    }
    // An empty paragraph adds an empty line here, so blank lines in the text are kept.
    out.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

int16_t ButtonWidth(const std::string& label) {
  // Leaves 12 pixels on each side of a long label, as DrawButton centres it.
  return int16_t(std::max<int32_t>(kModalBoxButtonWidth, Width(label) + 24));
}

int ButtonAt(const ModalBoxContent& content, const ModalBoxLayout& layout, Point p) {
  // The answer is an index: with two ordinary buttons they are 0 and 1 and the extra one is 2. p
  // and the rectangles are both global.
  for (size_t i = 0; i < layout.buttons.size(); ++i)
    if (PtInRect(p, &layout.buttons[i])) return int(i);
  if (!content.extraLabel.empty() && PtInRect(p, &layout.extra)) return int(content.buttons.size());
  return -1;
}

void Present() {
  if (ModalBoxPresenter p = B().presenter) p();
}

void DrawButton(const Rect& r, const std::string& label, bool held, bool ringed) {
  const RGBColor white = ZmkColor(0), black = ZmkColor(1);
  RGBForeColor(held ? &black : &white);
  PaintRect(&r);
  RGBForeColor(&black);
  FrameRect(&r);
  if (ringed) {
    Rect ring = r;
    // The negative inset grows the rectangle by 3 on each side. With a pen 2 wide this leaves one
    // pixel between ring and button frame.
    InsetRect(&ring, -3, -3);
    PenSize(2, 2);
    FrameRect(&ring);
    PenNormal();
  }
  FontInfo fi{};
  GetFontInfo(&fi);
  RGBForeColor(held ? &white : &black);
  // Centres the label both ways; the baseline is half the spare height plus the ascent. With
  // height 20, ascent 9 and descent 3 it lies 4 + 9 = 13 below the top.
  MoveTo(int16_t((r.left + r.right - Width(label)) / 2),
         int16_t(r.top + (r.bottom - r.top - (fi.ascent + fi.descent)) / 2 + fi.ascent));
  DrawText(label.data(), 0, int16_t(label.size()));
}

}  // namespace

ModalBoxLayout LayOutModalBox(const ModalBoxContent& content) {
  ModalBoxLayout l;
  GDHandle gd = GetMainDevice();
  // Without a main device a screen 640 wide and 480 high is assumed; Rect runs top, left, bottom,
  // right.
  const Rect d = (gd && *gd) ? (**gd).gdRect : Rect{0, 0, 480, 640};
  GrafPtr saved = GetQDPort();
  const Rect one{0, 0, 1, 1};
  // Text can only be measured on a port with its font set. One pixel is enough, as nothing is
  // drawn, and the caller's port keeps its settings.
  CGrafPtr measure = NewOffscreenPort(&one, 32);
  if (!measure) return l;
  SetPort(measure);
  {
    TextScope scope(measure);
    FontInfo fi{};
    GetFontInfo(&fi);
    const int32_t deviceWidth = d.right - d.left;
    const int16_t width = int16_t(std::clamp<int32_t>(deviceWidth - 20, 160, kModalBoxWidth));
    // Takes off the 2-pixel frame and the margin on both sides.
    const int16_t inside = int16_t(width - 4 - 2 * kModalBoxMargin);
    l.lines = Wrap(content.text, inside);
    l.lineHeight = int16_t(fi.ascent + fi.descent + fi.leading);
    const int32_t height = 4 + kModalBoxTitleHeight + kModalBoxMargin + int32_t(l.lines.size()) * l.lineHeight +
                           kModalBoxMargin + kModalBoxButtonHeight + kModalBoxMargin;
    const int32_t below = d.top + GetMBarHeight();
    // A third of the free height goes above the box. On a 480-high device with a 20-pixel menu
    // bar, a box 160 high gets (460 - 160) / 3 = 100, so its top is 120. The max keeps a box that
    // is too tall from sliding under the menu bar.
    const int32_t top = std::max<int32_t>(below, below + (d.bottom - below - height) / 3);
    const int32_t left = d.left + (deviceWidth - width) / 2;
    l.frame = Rect{int16_t(top), int16_t(left), int16_t(std::min<int32_t>(top + height, 32767)), int16_t(left + width)};
    l.titleBar = Rect{int16_t(l.frame.top + 2), int16_t(l.frame.left + 2), int16_t(l.frame.top + 2 + kModalBoxTitleHeight),
                      int16_t(l.frame.right - 2)};
    l.textLeft = int16_t(l.frame.left + 2 + kModalBoxMargin);
    l.firstBaseline = int16_t(l.titleBar.bottom + kModalBoxMargin + fi.ascent);
    const int16_t rowTop = int16_t(l.frame.bottom - 2 - kModalBoxMargin - kModalBoxButtonHeight);
    int16_t right = int16_t(l.frame.right - 2 - kModalBoxMargin);
    l.buttons.resize(content.buttons.size());
    // Placed from the right edge inwards, so the last button is rightmost and the order still
    // reads left to right, with gaps of 10 pixels.
    for (size_t i = content.buttons.size(); i-- > 0;) {
      const int16_t w = ButtonWidth(content.buttons[i].label);
      l.buttons[i] = Rect{rowTop, int16_t(right - w), int16_t(rowTop + kModalBoxButtonHeight), right};
      right = int16_t(right - w - 10);
    }
    if (!content.extraLabel.empty()) {
      const int16_t x = int16_t(l.frame.left + 2 + kModalBoxMargin);
      l.extra = Rect{rowTop, x, int16_t(rowTop + kModalBoxButtonHeight), int16_t(x + ButtonWidth(content.extraLabel))};
    }
  }
  // The measuring port must no longer be current when it is disposed.
  SetPort(saved);
  DisposeOffscreenPort(measure);
  return l;
}

void DrawModalBox(GrafPtr port, const ModalBoxContent& content, const ModalBoxLayout& l, int held) {
  if (!port) return;
  GrafPtr saved = GetQDPort();
  SetPort(port);
  {
    TextScope scope(port);
    // Global zero in local coordinates is the offset to add to global positions. If local zero
    // lies at global h 100, o.h is -100 and a left edge of 150 becomes 50.
    Point o{0, 0};
    GlobalToLocal(&o);
    auto local = [&](Rect r) {
      OffsetRect(&r, o.h, o.v);
      return r;
    };
    PenNormal();
    const RGBColor white = ZmkColor(0), black = ZmkColor(1), blue = ZmkColor(20), onBlue = ZmkColor(17);
    Rect f = local(l.frame);
    RGBForeColor(&white);
    PaintRect(&f);
    RGBForeColor(&black);
    FrameRect(&f);
    // A second frame one pixel further in makes the border 2 pixels wide, the space the layout
    // leaves for it.
    InsetRect(&f, 1, 1);
    FrameRect(&f);
    const Rect bar = local(l.titleBar);
    RGBForeColor(&blue);
    PaintRect(&bar);
    FontInfo fi{};
    GetFontInfo(&fi);
    RGBForeColor(&onBlue);
    MoveTo(int16_t(bar.left + 8), int16_t(bar.top + (bar.bottom - bar.top - (fi.ascent + fi.descent)) / 2 + fi.ascent));
    DrawText(content.caption.data(), 0, int16_t(std::min<size_t>(content.caption.size(), 255)));
    RGBForeColor(&black);
    for (size_t i = 0; i < l.lines.size(); ++i) {
      MoveTo(int16_t(l.textLeft + o.h), int16_t(l.firstBaseline + int32_t(i) * l.lineHeight + o.v));
      const std::string& line = l.lines[i];
      DrawText(line.data(), 0, int16_t(line.size()));
    }
    // Checks both sizes, because a layout made without a measuring port has no button rectangles.
    for (size_t i = 0; i < content.buttons.size() && i < l.buttons.size(); ++i)
      DrawButton(local(l.buttons[i]), content.buttons[i].label, held == int(i), int(i) == content.defaultButton);
    if (!content.extraLabel.empty()) DrawButton(local(l.extra), content.extraLabel, held == int(content.buttons.size()), false);
  }
  SetPort(saved);
}

void DrawModalBoxLayer(GrafPtr port) {
  for (const OpenBox* box : B().open) DrawModalBox(port, *box->content, box->layout, box->held);
}

bool IsModalBoxOpen() { return !B().open.empty(); }

void SetModalBoxPresenter(ModalBoxPresenter presenter) { B().presenter = presenter; }
void SetModalBoxGate(ModalBoxGate gate) { B().gate = gate; }
// A missing gate counts as consent; a missing presenter means no box can be shown.
bool CanShowModalBox() { return B().presenter != nullptr && (B().gate == nullptr || B().gate()); }

const ModalBoxContent* TopModalBoxContent() { return B().open.empty() ? nullptr : B().open.back()->content; }

void SetModalBoxLabelSource(ModalBoxLabelSource source) { B().labels = source; }

std::string ModalBoxLabelText(int16_t index, const char* english) {
  std::string text;
  // The source has to answer true and give some text; otherwise the English label is used.
  if (B().labels && B().labels(index, &text) && !text.empty()) return text;
  return english ? std::string(english) : std::string();
}

int32_t RunModalBox(const ModalBoxContent& content) {
  // The default index is clamped into range: 5 with two buttons means the second. Without buttons
  // the answer is 0.
  const int32_t fallback = content.buttons.empty() ? 0 : content.buttons[size_t(std::clamp<int>(content.defaultButton, 0, int(content.buttons.size()) - 1))].answer;
  OpenBox box;
  box.content = &content;
  box.layout = LayOutModalBox(content);
  B().open.push_back(&box);
  Present();
  int armed = -1;
  bool down = false;
  bool done = false;
  int32_t answer = fallback;
  auto press = [&](Point p) {
    down = true;
    armed = ButtonAt(content, box.layout, p);
    box.held = armed;
  };
  // A click counts only when it ends on the button where it began; sliding off before letting go
  // cancels it.
  auto release = [&](Point p) {
    down = false;
    const int at = ButtonAt(content, box.layout, p);
    const int was = armed;
    // Reset before the extra button's procedure runs, since that may open another box and have
    // this one drawn beneath it.
    armed = -1;
    box.held = -1;
    if (was < 0 || at != was) return;
    // The extra button does not set done, so the box stays open after its procedure returns.
    if (was == int(content.buttons.size())) {
      Present();
      if (content.extra) content.extra(content.extraContext);
      return;
    }
    answer = content.buttons[size_t(was)].answer;
    done = true;
  };
  constexpr EventMask kInput = keyDownMask | autoKeyMask | mDownMask | mUpMask;
  while (!done) {
    const int heldBefore = box.held;
    EventRecord e;
    while (!done && GetNextEvent(kInput, &e)) {
      if (e.what == keyDown || e.what == autoKey) {
        const uint8_t c = uint8_t(e.message & charCodeMask);
        // Return and Enter take the default answer. Escape counts only when cancelButton names an
        // existing button.
        if ((c == 0x0D || c == 0x03) && !content.buttons.empty()) {
          answer = fallback;
          done = true;
        } else if (c == 0x1B && content.cancelButton >= 0 && size_t(content.cancelButton) < content.buttons.size()) {
          answer = content.buttons[size_t(content.cancelButton)].answer;
          done = true;
        }
      } else if (e.what == mouseDown) {
        press(e.where);
      } else if (e.what == mouseUp && down) {
        release(e.where);
      }
    }
    if (done) break;
    // Compared with down, which the events above have already updated: a press taken from an event
    // is not taken again while the button is held, and one that shows only in the button state
    // still counts.
    const bool now = Button();
    Point p{0, 0};
    GetGlobalMouse(&p);
    if (now != down) {
      if (now) press(p);
      else release(p);
    } else if (down && armed >= 0) {
      // A held button shows pressed only while the mouse is on it.
      box.held = ButtonAt(content, box.layout, p) == armed ? armed : -1;
    }
    if (done) break;
    if (box.held != heldBefore) Present();
    // With no pump, no queued mouse state and no waiting event, nothing more can arrive, so the
    // loop ends with the default answer instead of waiting for ever.
    if (!HasEventSourcePump() && QueuedMouseStatesLeft() == 0 && !EventAvail(kInput, &e)) break;
    // The short sleep keeps the wait from using a whole processor; queued mouse states are worked
    // through without it.
    if (QueuedMouseStatesLeft() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Removed before the last Present, so that the picture is made without this box.
  B().open.erase(std::remove(B().open.begin(), B().open.end(), &box), B().open.end());
  Present();
  return answer;
}
