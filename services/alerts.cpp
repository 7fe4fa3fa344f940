/*
 * Joins up to three texts in a fixed buffer, converts them to the native character set and shows
 * them in a blocking box whose button becomes a bool. Most boxes run inside a guard object that
 * saves the geometry window's state and the front window before the box and restores them after
 * it. The plain OK path first checks the run mode and may log or drop its text, while the
 * questions go straight to the box. Everything needed from higher layers goes through one hook
 * record, in which any pointer may be null, so each is tested before its call.
 */
#include "services/alerts.h"

#include "platform/events.h"
#include "platform/os.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "services/qa_log.h"
#include "services/run_mode.h"

#include <cstdio>
#include <cstring>

namespace {

AlertShellHooks gHooks;

// Message-box style codes and the result codes read back.
constexpr uint32_t kStyleOK = kMBIconExclamation | kMBOk;                      // 48
constexpr uint32_t kStyleOKCancel = kMBIconExclamation | kMBOkCancel;          // 49
constexpr uint32_t kStyleYesNoCancel = kMBIconExclamation | kMBYesNoCancel;    // 51
constexpr uint32_t kStyleYesNo = kMBIconExclamation | kMBYesNo;                // 52
constexpr uint32_t kStyleContinue = kMBIconExclamation | kMBCancelTryContinue;  // 55

// After a box: every pending window event goes, then whatever the box left of mask 1.
constexpr EventMask kLeftoverEvents = 1;

// Needs len to be at most 1,023. With len at 1,000 and a 50-character s, room is 23, so 23
// characters are copied and later texts add nothing.
void AppendCapped(char* buf, size_t& len, const char* s) {
  if (!s) return;
  size_t n = std::strlen(s);
  size_t room = kAlertTextSize - 1 - len;
  if (n > room) n = room;
  std::memcpy(buf + len, s, n);
  len += n;
  buf[len] = 0;
}

// Kept around a box: while it is up repaints of the geometry window copy its offscreen image;
// after it the front window is restored and a stale image rebuilt.
class AlertScreenGuard {
 public:
  // The image's valid flag must be read before it is forced to true, and the front window noted
  // before the box takes its place. The clip is kept as a handle, not a copy, so the destructor
  // sees later changes to the region.
  AlertScreenGuard() {
    geoValid_ = gHooks.isGeoBufferValid ? gHooks.isGeoBufferValid() : false;
    if (gHooks.setGeoBufferValid) gHooks.setGeoBufferValid(true);
    clip_ = gHooks.getGeoUpdateClip ? gHooks.getGeoUpdateClip() : nullptr;
    front_ = FrontWindow();
  }
  // The order matters: the old valid flag goes back before the rebuild, so the refresh sees a
  // stale image as stale.
  ~AlertScreenGuard() {
    // The window may have been closed while the box was up, so it is checked before it is
    // selected.
    if (front_ && IsValidWindowPtr(front_)) {
      ZMKXFlushWinEvents(everyEvent);
      SelectWindow(front_);
    }
    FlushEvents(kLeftoverEvents, 0);
    if (gHooks.setGeoBufferValid) gHooks.setGeoBufferValid(geoValid_);
    if (!geoValid_ && gHooks.refreshGeoWindow) {
      // The clip's box as it is now: updates may have joined it while the box was up.
      if (clip_ && *clip_) {
        // Copied out of the region, so nothing the refresh does to the region can change the
        // rectangle it was given.
        const Rect r = (**clip_).rgnBBox;
        gHooks.refreshGeoWindow(false, &r);
      } else {
        gHooks.refreshGeoWindow(false, nullptr);
      }
    }
  }
  // A copy would run the destructor twice, flushing events and restoring the flag a second time.
  AlertScreenGuard(const AlertScreenGuard&) = delete;
  AlertScreenGuard& operator=(const AlertScreenGuard&) = delete;

 private:
  bool geoValid_;
  RgnHandle clip_;
  WindowPtr front_;
};

NativeWindow MainWindow() { return gHooks.mainWindow ? gHooks.mainWindow() : nullptr; }

// The return value is fixed before the guard's destructor runs, so the screen is restored after
// the box closes without touching the answer.
int32_t ShowBox(uint32_t style, const char* s1, const char* s2, const char* s3) {
  AlertScreenGuard guard;
  char text[kAlertTextSize];
  ComposeAlertText(text, s1, s2, s3);
  return OSKMessageBox(MainWindow(), text, "", style);
}

}  // namespace

void SetAlertShellHooks(const AlertShellHooks& hooks) { gHooks = hooks; }
const AlertShellHooks& GetAlertShellHooks() { return gHooks; }

// Clearing the buffer first leaves a valid empty text even when all three parts are null.
void ComposeAlertText(char* buf, const char* s1, const char* s2, const char* s3) {
  std::memset(buf, 0, kAlertTextSize);
  size_t len = 0;
  AppendCapped(buf, len, s1);
  AppendCapped(buf, len, s2);
  AppendCapped(buf, len, s3);
  ZMKXConvertToNativeString(buf, kAlertTextSize);
}

// The script test comes before the silent test, so a silent script run still logs its text. The
// guard spans all the branches, so its event flush and window selection happen even when no box is
// shown.
void OK_Alert(const char* s1, const char* s2, const char* s3) {
  AlertScreenGuard guard;
  char text[kAlertTextSize];
  if (IsScript()) {
    ComposeAlertText(text, s1, s2, s3);
    qv_Log_WriteError(text);
  } else if (!qvi_GetSilent()) {
    ComposeAlertText(text, s1, s2, s3);
    OSKMessageBox(MainWindow(), text, "", kStyleOK);
  }
}

void OK_Alert(int16_t listId, int16_t index) {
  char text[256];
  getlocalresstr(text, listId, index);
  OK_Alert(text, nullptr, nullptr);
}

bool Yes_No_Alert(const char* s1, const char* s2, const char* s3) {
  return ShowBox(kStyleYesNo, s1, s2, s3) == kIDYES;
}

bool Yes_No_Alert(int16_t listId, int16_t index) {
  char text[256];
  getlocalresstr(text, listId, index);
  return Yes_No_Alert(text, nullptr, nullptr);
}

bool OK_Cancel_Alert(const char* s1, const char* s2, const char* s3) {
  return ShowBox(kStyleOKCancel, s1, s2, s3) == kIDOK;
}

// No and Cancel both return false; only *cancelled tells them apart, and a caller that passes null
// gives up that distinction.
bool Yes_No_Cancel_Alert(const char* s1, const char* s2, const char* s3, bool* cancelled) {
  int32_t result = ShowBox(kStyleYesNoCancel, s1, s2, s3);
  if (cancelled) *cancelled = result == kIDCANCEL;
  return result == kIDYES;
}

// Does not go through ShowBox, which passes an empty caption; the title gets the same cut and
// character conversion as the text.
bool Yes_No_Cancel_Alert_Titled(const char* title, const char* text, bool* cancelled) {
  AlertScreenGuard guard;
  char composed[kAlertTextSize], caption[kAlertTextSize];
  ComposeAlertText(composed, text, nullptr, nullptr);
  ComposeAlertText(caption, title, nullptr, nullptr);
  const int32_t result = OSKMessageBox(MainWindow(), composed, caption, kStyleYesNoCancel);
  if (cancelled) *cancelled = result == kIDCANCEL;
  return result == kIDYES;
}

// Only Continue gives true; every other answer counts as a refusal.
bool Continue_Cancel_Alert(const char* s1, const char* s2, const char* s3) {
  return ShowBox(kStyleContinue, s1, s2, s3) == kIDCONTINUE;
}

// For err -43 the box text starts with "Error -43: "; the longest int16_t value still fits head
// easily.
void AlertOnError(int16_t err, const char* text) {
  if (err == 0) return;
  char head[32];
  std::snprintf(head, sizeof head, "Error %d: ", int(err));
  OK_Alert(head, text, "");
}

// True reports that there was an error, not that a box appeared: OK_Alert may have logged or
// dropped the text.
bool AlertOpenError(int16_t fileErr) {
  if (fileErr == 0) return false;
  // Whatever the file error, the user sees error 1 with the generic open-failure text.
  char text[256];
  getlocalresstr(text, 6, 102);
  AlertOnError(1, text);
  return true;
}

// With size 4, "a%sb" and "xyz" give "axy": put drops whatever would take the last byte, which is
// kept for the zero. Characters of arg are not scanned, so a "%" in it stays literal, and a second
// "%s" is copied unchanged.
void FormatOneString(char* out, size_t size, const char* fmt, const char* arg) {
  if (size == 0) return;
  size_t len = 0;
  auto put = [&](char c) {
    if (len + 1 < size) out[len++] = c;
  };
  bool argUsed = false;
  for (const char* p = fmt ? fmt : ""; *p; ++p) {
    if (p[0] == '%' && p[1] == 's' && !argUsed) {
      for (const char* a = arg ? arg : ""; *a; ++a) put(*a);
      argUsed = true;
      ++p;
    } else if (p[0] == '%' && p[1] == '%') {
      put('%');
      ++p;
    } else {
      put(*p);
    }
  }
  out[len] = 0;
}

// For 121 numbers, indexes 0 to 94 are written, then the gap, then 116 to 120. The first line
// break comes before index 21, after its comma.
std::string FormatNumberList(const NumberList& list) {
  constexpr size_t kWhole = 120, kHead = 95, kTail = 5, kPerLine = 21;
  const size_t n = list.size();
  const size_t head = n <= kWhole ? n : kHead;
  std::string text;
  for (size_t i = 0; i < head; ++i) {
    if (i > 0) {
      text += ',';
      if (i % kPerLine == 0) text += '\n';
    }
    text += std::to_string(list[i]);
  }
  if (n > kWhole) {
    text += "  ....................  ";
    for (size_t i = n - kTail; i < n; ++i) {
      if (i > n - kTail) text += ',';
      text += std::to_string(list[i]);
    }
  }
  return text;
}

void AlertNumberList(const NumberList& list, int16_t listId, int16_t index) {
  // Testing IsScript here keeps the list out of the QA log, where OK_Alert would otherwise write
  // it.
  if (qvi_GetSilent() || IsScript() || list.empty()) return;
  std::string numbers = FormatNumberList(list);
  char fmt[256];
  getlocalresstr(fmt, listId, index);
  char text[kAlertTextSize];
  FormatOneString(text, sizeof text, fmt, numbers.c_str());
  OK_Alert(text, nullptr, nullptr);
}

namespace {

void OpenAdjustedDataHelp(void*) {
  // The button depends on isHelpAvailable alone, so this hook still needs its own test.
  if (gHooks.showHelpContext) gHooks.showHelpContext("5208041");
}

// The string-table text of id, or the given text when the table lacks it.
std::string TableTextOr(int32_t id, const char* fallback) {
  std::vector<std::string> texts = LoadStringList(id, false);
  return texts.empty() ? std::string(fallback) : texts.front();
}

}  // namespace

void ShowAdjustedDataMessage(const NumberList& list) {
  if (qvi_GetSilent() || IsScript() || list.empty()) return;
  std::string caption = TableTextOr(44, "Adjusted Data");
  std::string fmt = TableTextOr(
      46,
      "To prevent gouging, the value for Top Surface Z has been\nadjusted in the following "
      "Contour operations that use\nThread Mill tools:\n%s\n\nFor tapered threads, follow these "
      "guidelines:\n\xE2\x80\xA2 For Top Surface Z, use the thread's top point.\n\xE2\x80\xA2 For "
      "Finish Depth Z, use the thread's bottom point.");
  std::string label = TableTextOr(47, "Online Help");
  std::string numbers = FormatNumberList(list);
  // Larger than kAlertTextSize because 120 eight-digit numbers with their commas already take
  // 1,079 characters.
  std::vector<char> text(8192);
  FormatOneString(text.data(), text.size(), fmt.c_str(), numbers.c_str());

  // Without help the record stays empty and the box has no extra button.
  OSKMessageBoxParams params{};
  if (gHooks.isHelpAvailable && gHooks.isHelpAvailable()) {
    std::snprintf(params.buttonLabel, sizeof params.buttonLabel, "%s", label.c_str());
    params.callback = OpenAdjustedDataHelp;
  }
  OSKMessageBox(MainWindow(), text.data(), caption.c_str(), kStyleOK, &params);
}
