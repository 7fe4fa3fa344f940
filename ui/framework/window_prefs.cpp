/*
 * Runs the native window preferences dialog and moves its settings between the controls, two
 * records and the user metrics. WM_INITDIALOG fills both records. Each check box then updates the
 * working record and writes it out from its own position to the end, while the transparency field
 * only updates the record. A timer keeps one check box in step with the control mode query.
 */
#include "ui/framework/window_prefs.h"

#include <algorithm>
#include <cstring>

#include "platform/oswin/native_controls.h"
#include "platform/port_services.h"
#include "platform/windows.h"
#include "services/res_access.h"
#include "services/text_files.h"
#include "toolkit/table/window_table.h"

namespace {

// The metric of each record position, in the order they are written.
constexpr int32_t kMetricOrder[7] = {11, 10, 0, 1, 2, 3, 4};

WindowMetricsRec gRead{};  // as the dialog opened
// Apply writes a whole tail of this record, so all its fields must hold valid values before the
// first control is used.
WindowMetricsRec gWork{};  // as the controls changed it
bool (*gControlMode)() = nullptr;

// With no query set the mode counts as off.
bool InControlMode() { return gControlMode && gControlMode(); }
bool TransparencyAvailable() { return ZMKXGetUserMetric(kTransparencyAvailableMetric, 0) != 0; }

// Position k of the write order as a field of the record.
int32_t* Field(WindowMetricsRec* r, int32_t k) {
  // This order must match kMetricOrder entry for entry; it is not the order of the record's own
  // fields. Position 0, for example, is metric 11 and startMaximised, which the record holds
  // second.
  int32_t* fields[7] = {&r->startMaximised, &r->enableCaption, &r->transparentDialogs, &r->snapPositioning,
                        &r->dialogsRollUp, &r->dialogsFollowApp, &r->transparency};
  return fields[k];
}

bool Checked(HWND h, int id) { return IsDlgButtonChecked(h, id) == BST_CHECKED; }

void Apply(int32_t from, bool reset = false) { ApplyWindowMetrics(&gWork, from, reset); }

// The help texts of the controls (string numbers of the resource library).
int32_t HelpString(int32_t control) {
  // 0 stands for a control without help text, and the WM_NOTIFY case then loads nothing.
  switch (control) {
    case 1020: return 507;
    case 1021: return 508;
    case 1022: return 509;
    case 1024: return 510;
    case 1025: return 511;
    case 1026: return 512;
    case 1027: return 513;
    case 1057: return 514;
    case 1056: return 515;
    default: return 0;
  }
}

}  // namespace

void SetGeomWinControlModeQuery(bool (*query)()) { gControlMode = query; }

void ReadWindowMetrics(WindowMetricsRec* r) {
  if (!r) return;
  r->startMaximised = ZMKXGetUserMetric(11, 1);
  r->enableCaption = ZMKXGetUserMetric(10, 1);
  r->transparentDialogs = ZMKXGetUserMetric(0, 0);
  r->snapPositioning = ZMKXGetUserMetric(1, 0);
  r->dialogsRollUp = ZMKXGetUserMetric(2, 0);
  r->dialogsFollowApp = ZMKXGetUserMetric(3, 0);
  r->transparency = ZMKXGetUserMetric(4, 0);
}

void ApplyWindowMetrics(const WindowMetricsRec* r, int32_t from, bool) {
  if (!r || from < 0 || from > 6) return;
  // Field hands out pointers it could be written through, so the constant record is copied first.
  WindowMetricsRec copy = *r;
  // From position 3 this writes metrics 1, 2, 3 and 4. A check box therefore also writes the
  // settings after its own, with the values they have in the record.
  for (int32_t k = from; k < 7; ++k) ZMKXSetUserMetric(kMetricOrder[k], *Field(&copy, k));
}

HWND CreateWindowPrefsDialog() {
  OSWinSetModuleFiles(refnums.appRefNum, gTextFileRefs.uiText);
  HWND dlg = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kWindowPrefsDialogTemplate),
                                OSKGetMainWin(), &WindowPrefsDlgProc, 0);
  if (!dlg) return nullptr;
  ZMKXSetCreationSubclassWin(dlg, 1, 0);
  return dlg;
}

void SetUpMonitorPrefItems() {
  WindowPtr w = GetWindowOfNumber(kMonitorPrefWindowNumber);
  if (!w || ZMKXWinIsWindowSubclassed(w)) return;
  // A window 95 without the native dialog has only the toolbox items of dialog 151, which the
  // dialog's item records already hold as they were opened.
}

INT_PTR WindowPrefsDlgProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_INITDIALOG: {
      ReadWindowMetrics(&gRead);
      CheckDlgButton(h, 1020, gRead.startMaximised ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(h, 1021, gRead.enableCaption ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(h, 1022, gRead.transparentDialogs ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(h, 1024, gRead.snapPositioning ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(h, 1025, gRead.dialogsRollUp ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(h, 1026, gRead.dialogsFollowApp ? BST_CHECKED : BST_UNCHECKED);
      // SetDlgItemInt sends EN_CHANGE before it returns, so the 1027 case already runs on gWork
      // inside the next call. If 120 was read, gWork ends up with 100 while gRead keeps 120.
      gWork = gRead;  // before the field's text tells its change
      SetDlgItemInt(h, 1027, UINT(gRead.transparency), FALSE);

      // The caption check can be used only while starting maximised is on; the 1020 case repeats
      // this rule on each click.
      EnableWindow(GetDlgItem(h, 1021), gRead.startMaximised ? TRUE : FALSE);
      EnableWindow(GetDlgItem(h, 1022), !InControlMode() && TransparencyAvailable() ? TRUE : FALSE);
      EnableWindow(GetDlgItem(h, 1027), TransparencyAvailable() ? TRUE : FALSE);
      // The control mode is polled every 250 ms; WM_DESTROY stops the timer again.
      SetTimer(h, kWindowPrefsTimer, 250, nullptr);
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(w);
      const WORD code = HIWORD(w);
      switch (id) {
        case 1020:
          gWork.startMaximised = Checked(h, 1020) ? 1 : 0;
          EnableWindow(GetDlgItem(h, 1021), gWork.startMaximised ? TRUE : FALSE);
          Apply(0);
          return TRUE;
        case 1021:
          gWork.enableCaption = Checked(h, 1021) ? 1 : 0;
          Apply(1);
          return TRUE;
        case 1022:
          // A click can come in before the timer has disabled the box. The check is then put back
          // from gRead, the box is disabled and no metric is written.
          if (InControlMode()) {
            CheckDlgButton(h, 1022, gRead.transparentDialogs ? BST_CHECKED : BST_UNCHECKED);
            EnableWindow(GetDlgItem(h, 1022), FALSE);
            return TRUE;
          }
          gWork.transparentDialogs = Checked(h, 1022) ? 1 : 0;
          Apply(2);
          return TRUE;
        case 1024:
          gWork.snapPositioning = Checked(h, 1024) ? 1 : 0;
          Apply(3);
          return TRUE;
        case 1025:
          gWork.dialogsRollUp = Checked(h, 1025) ? 1 : 0;
          Apply(4);
          return TRUE;
        case 1026:
          gWork.dialogsFollowApp = Checked(h, 1026) ? 1 : 0;
          Apply(5);
          return TRUE;
        case 1027: {
          // The edit field sends other notifications too, such as focus changes; they are taken
          // without reading the text.
          if (code != EN_CHANGE) return TRUE;
          BOOL ok = FALSE;
          // Read as signed, so that a typed -5 arrives as a negative number and can be held to 0.
          int32_t v = int32_t(GetDlgItemInt(h, 1027, &ok, TRUE));
          if (!ok) return TRUE;  // an empty or unfinished field waits for its number
          if (v < 0 || v > 100) {
            v = v < 0 ? 0 : 100;
            MessageBeep(MB_ICONWARNING);
            // Replacing the text raises EN_CHANGE again. That nested pass finds a value in range
            // and stores it, so there is no further round: 150 beeps once and becomes 100.
            SetDlgItemInt(h, 1027, UINT(v), FALSE);
          }
          // Typing only changes the record. The metric is written by 1056 or 1057, or along with
          // the next check box, whose write runs through position 6.
          gWork.transparency = v;
          return TRUE;
        }
        case 1056:
          Apply(6, true);
          return TRUE;
        case 1057:
          Apply(6);
          return TRUE;
        default:
          return FALSE;
      }
    }
    case WM_TIMER:
      if (w != kWindowPrefsTimer) return FALSE;
      if (InControlMode())
        EnableWindow(GetDlgItem(h, 1022), FALSE);
      else if (!IsWindowEnabled(GetDlgItem(h, 1022)))
        EnableWindow(GetDlgItem(h, 1022), TRUE);
      return TRUE;
    case WM_NOTIFY: {
      const auto* nm = reinterpret_cast<const NMHDR*>(l);
      // The code is tested through the plain header first; only this code makes the larger request
      // structure behind the same pointer valid to read.
      if (!nm || nm->code != kZMKXWrappedWindowRequestCode) return FALSE;
      auto* request = reinterpret_cast<ZMKXWrappedWindowRequest*>(l);
      if (request->kind != 1 || !request->buffer || request->bufferSize <= 0) return FALSE;
      // Emptied first, so that a string that fails to load leaves an empty text and an unchanged
      // result.
      request->buffer[0] = '\0';
      if (const int32_t s = HelpString(request->controlId)) {
        // The size passed to LoadStringA includes the terminator, so a text has at most 254
        // characters here.
        LoadStringA(GetModuleHandleA(nullptr), UINT(s), request->buffer, std::min(request->bufferSize, 255));
        if (request->buffer[0] != '\0') request->result = 5;
      }
      return TRUE;
    }
    case WM_DESTROY:
      KillTimer(h, kWindowPrefsTimer);
      return FALSE;
    default:
      return FALSE;
  }
}
