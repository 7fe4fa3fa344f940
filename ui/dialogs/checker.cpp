#include "ui/dialogs/checker.h"

#include "platform/cursors.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/folders.h"
#include "toolkit/pictures/bitmap_pictures.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "toolkit/text/wizard_strings.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int16_t kContentH = 10;
constexpr int16_t kContentV = 20;
constexpr int16_t kFrameAllowance = 2;

std::string ProgramFolder() {
  char buf[1024] = "";
  return qv_GetFolderPath(0, buf, int32_t(sizeof buf)) == 0 ? std::string(buf) : std::string();
}

Rect FrameOf(PicHandle pic) {
  if (!pic || !*pic || GetHandleSize(reinterpret_cast<Handle>(pic)) < 10) return Rect{};
  return (**pic).picFrame;
}

void Alert1(int16_t index) { OK_Alert(GetWizardString1(index, nullptr)); }

}  // namespace

CChecker::CChecker(int16_t number, bool showAtOnce, bool withPicture)
    : CWind(kCheckerWind, number, false, false), showAtOnce_(showAtOnce), hasPicture_(withPicture) {
  if (!window) return;
  SetPort(window);
  TextFont(0);
  FontInfo fi{};
  GetFontInfo(&fi);
  lineSpacing_ = int16_t(fi.descent + 12);
  if (hasPicture_) {
    const bool wizard = number == kWizardCheckerWindow;
    const std::string folder = ProgramFolder();
    if (!folder.empty()) {
      BmpPicture bmp;
      if (bmp.LoadFromFile(folder + (wizard ? "flavor/w_checker.bmp" : "flavor/s_checker.bmp"))) {
        picture_ = bmp.TakePicture();
        ownPicture_ = picture_ != nullptr;
      }
    }
    if (!picture_) picture_ = GetPictFromResFiles(wizard ? 19053 : 20200);
    if (picture_) {
      HNoPurge(reinterpret_cast<Handle>(picture_));
      picFrame_ = FrameOf(picture_);
      picWidth_ = int16_t(picFrame_.right - picFrame_.left);
      picHeight_ = int16_t(picFrame_.bottom - picFrame_.top);
    }
  }
  SetBaseOffsets(kContentH, kContentV);
  SetTitle(GetWizardString0(number == kWizardCheckerWindow ? 155 : 156, nullptr));
  if (showAtOnce_) {
    ShowWindow(window);
    shownOnce_ = true;
  }
}

CChecker::~CChecker() {
  Clear();
  if (picture_) {
    if (ownPicture_)
      KillPicture(picture_);
    else
      HPurge(reinterpret_cast<Handle>(picture_));
  }
}

bool CChecker::AddLine(const char* text, int16_t style) {
  const std::string t = text ? text : "";
  if (t.size() > kCheckerLineMax) {
    Alert1(12);
    return false;
  }
  lines_.push_back(CheckerLine{t, style, nullptr, nullptr});
  return true;
}

void CChecker::Clear() {
  for (CheckerLine& l : lines_)
    if (l.data) DisposeHandle(l.data);
  lines_.clear();
}

void CChecker::SizeToContent() {
  if (!window) return;
  SetPort(window);
  TextFont(0);
  int16_t widest = 0, count = 0;
  for (const CheckerLine& l : lines_) {
    if (l.text.empty()) continue;
    TextFace(l.style | (l.callback ? 4 : 0));
    widest = std::max<int16_t>(widest, TextWidth(l.text.data(), 0, int16_t(l.text.size())));
    ++count;
  }
  TextFace(0);
  const int16_t width = int16_t(kCheckerGap + picWidth_ + 2 * kContentH + kFrameAllowance + widest);
  int16_t height = int16_t(2 * (kContentV - kContentH) + count * lineSpacing_ + kFrameAllowance);
  if (picture_) height = std::max<int16_t>(height, int16_t(2 * (kContentV - kContentH) + picHeight_ + kFrameAllowance));
  SizeWindow(window, width, height, true);
}

void CChecker::DrawContent(bool) {
  if (!window) return;
  SetPort(window);
  const Point origin = GetOrigin();
  if (picture_) {
    Rect r = picFrame_;
    OffsetRect(&r, int16_t(origin.h - picFrame_.left), int16_t(origin.v - picFrame_.top - 10));
    DrawPicture(picture_, &r);
  }
  TextFont(0);
  const RGBColor blue{0, 0, 65535}, black{0, 0, 0};
  int16_t i = 0;
  for (const CheckerLine& l : lines_) {
    if (l.text.empty()) continue;
    RGBForeColor(l.callback ? &blue : &black);
    TextFace(int16_t(l.style | (l.callback ? 4 : 0)));
    MoveTo(int16_t(origin.h + kCheckerGap + picWidth_), int16_t(origin.v + i * lineSpacing_));
    DrawText(l.text.data(), 0, int16_t(l.text.size()));
    ++i;
  }
  RGBForeColor(&black);
  TextFace(0);
}

int32_t CChecker::LinkAt(Point local) const {
  if (!window) return -1;
  SetPort(window);
  const Point origin = GetOrigin();
  int16_t i = 0;
  for (size_t k = 0; k < lines_.size(); ++k) {
    const CheckerLine& l = lines_[k];
    if (l.text.empty()) continue;
    const int16_t left = int16_t(origin.h + kCheckerGap + picWidth_), base = int16_t(origin.v + i * lineSpacing_);
    ++i;
    if (!l.callback) continue;
    TextFace(int16_t(l.style | 4));
    const int16_t w = TextWidth(l.text.data(), 0, int16_t(l.text.size()));
    TextFace(0);
    if (local.h >= left && local.h < left + w && local.v >= base - 12 && local.v <= base) return int32_t(k);
  }
  return -1;
}

bool CChecker::Click(EventRecord& event) {
  if (window) SelectWindow(window);
  if (CWind::Click(event)) return true;
  if (!window) return false;
  SetPort(window);
  Point p = event.where;
  GlobalToLocal(&p);
  const int32_t k = LinkAt(p);
  if (k >= 0 && lines_[size_t(k)].callback) lines_[size_t(k)].callback(lines_[size_t(k)].data);
  return k >= 0;
}

// ---- By window number ----

CChecker* CheckerOf(int16_t window) { return dynamic_cast<CChecker*>(WindowObjectOf(window)); }

bool OpenChecker(int16_t window, bool show) {
  if (WindowPtr w = GetWindowOfNumber(window)) {
    if (reinterpret_cast<WindowPeek>(w)->visible) SelectWindow(w);
    return false;
  }
  if (window != kWizardCheckerWindow && window != kSyncCheckerWindow) return false;
  auto* c = new CChecker(window, show, true);
  if (!c->GetWindow()) {
    delete c;
    return false;
  }
  return true;
}

void AddCheckerLine(int16_t window, const char* text, int16_t style) {
  if (CChecker* c = CheckerOf(window)) c->AddLine(text, style);
}

void AddCheckerLink(int16_t window, const char* text, CheckerLinkProc callback, int32_t dataLength, const void* data,
                    int16_t style) {
  CChecker* c = CheckerOf(window);
  if (!c || !c->AddLine(text, style)) return;
  CheckerLine* l = c->Line(c->Lines().size() - 1);
  l->callback = callback;
  if (dataLength > 0 && data) {
    l->data = NewHandle(dataLength);
    if (l->data) std::memcpy(*l->data, data, size_t(dataLength));
  }
}

void EnsureCheckerText(int16_t window) {
  CChecker* c = CheckerOf(window);
  if (c && c->Lines().empty()) c->AddLine(GetWizardString0(157, nullptr), 1);
}

void ClearChecker(int16_t window) {
  if (CChecker* c = CheckerOf(window)) c->Clear();
}

std::string GetCheckerLine(int16_t window, int32_t index) {
  CChecker* c = CheckerOf(window);
  if (!c) return {};
  // A negative index is outside the lines as surely as one past the end.
  if (index < 0 || size_t(index) >= c->Lines().size()) {
    Alert1(13);
    return {};
  }
  return c->Lines()[size_t(index)].text;
}

int32_t GetCheckerLineCount(int16_t window) {
  CChecker* c = CheckerOf(window);
  return c ? int32_t(c->Lines().size()) : 0;
}

void RefreshChecker(int16_t window) {
  CChecker* c = CheckerOf(window);
  if (!c || !c->GetWindow()) return;
  if (!c->ShownOnce()) {
    ShowWindow(c->GetWindow());
    c->SetShownOnce();
  }
  c->SizeToContent();
  c->InvalidateAll();
  c->DrawContent(true);
}

bool CheckerTrackCursor(int16_t window) {
  CChecker* c = CheckerOf(window);
  if (!c || !c->GetWindow()) return false;
  // Asked from the shell's idle pass: the caller's port stays current.
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(c->GetWindow());
  Point p;
  GetMouse(&p);
  const bool overLink = c->LinkAt(p) >= 0;  // measures in the checker's port
  SetPort(saved);
  if (!overLink) return false;
  if (CursHandle hand = ZMKGetCursor(kCheckerLinkCursor)) ZMKSetCursor(hand);
  return true;
}

void SelectChecker(int16_t window) {
  if (CChecker* c = CheckerOf(window); c && c->GetWindow()) SelectWindow(c->GetWindow());
}
