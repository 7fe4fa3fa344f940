/*
 * Collects three pen positions with their typed part coordinates and turns them into the transform
 * that maps tablet packets to part points. Captures fill gRecord in order, with the captured count
 * serving both as progress and as the index of the next point. Typed values reach the record
 * through ItemHit, and the transform is solved when the dialog is destroyed. DigitiserToPart
 * applies the last solved transform without checking the calibration, so callers ask IsCalibrated
 * first.
 */
#include "ui/dialogs/digit_calib.h"

#include <cstdio>

#include "platform/dialogs.h"
#include "platform/window_slots.h"
#include "services/alerts.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"

namespace {

constexpr int16_t kHelp = 0;
constexpr int16_t kAlertList = 174, kCollinearAlert = 1;
constexpr char kNoReadout[] = "----------------------------------------";  // 40 hyphens

CalibrationRecord gRecord;
CalibrationTransform gTransform;
bool gMode = false;
TabletHooks gHooks;

// Items of point i (0 to 2): heading, X label, X field, X unit, Y label, Y field, Y unit.
int16_t PointItem(int32_t i, int32_t k) { return int16_t(7 * i + k); }

bool DialogOpen() { return DialogObjectOf(kDigitCalibWindow) != nullptr; }

void ShowDevice(int16_t item, int32_t dx, int32_t dy) {
  char text[64];
  std::snprintf(text, sizeof text, "%ld x %ld", long(dx), long(dy));
  TKSetItemText(kDigitCalibWindow, item, text);
}

}  // namespace

CalibrationRecord& GetCalibrationRecord() { return gRecord; }
const CalibrationTransform& GetCalibrationTransform() { return gTransform; }
bool DigitiserMode() { return gMode; }

void SetTabletHooks(const TabletHooks& hooks) { gHooks = hooks; }
const TabletHooks& GetTabletHooks() { return gHooks; }
bool IsTabletPresent() { return gHooks.present && gHooks.present(); }
void SetTabletInput(int32_t on) {
  if (gHooks.enableTablet) gHooks.enableTablet(on);
}

bool SolveCalibration(const CalibrationRecord& rec, CalibrationTransform& out) {
  const CalibrationPoint& p1 = rec.points[0];
  const CalibrationPoint& p2 = rec.points[1];
  const CalibrationPoint& p3 = rec.points[2];
  // Relative to point 1: device coordinates are whole numbers, so the determinant is exact
  // (differences of 32-bit values fit 33 bits, their products 66: 128-bit arithmetic).
  const __int128 ux2 = __int128(p2.deviceX) - p1.deviceX, uy2 = __int128(p2.deviceY) - p1.deviceY;
  const __int128 ux3 = __int128(p3.deviceX) - p1.deviceX, uy3 = __int128(p3.deviceY) - p1.deviceY;
  // Twice the signed area of the triangle of device points. Device points (100,100), (300,100),
  // (100,300) typed as (0,0), (10,0), (0,10) give det = 200 * 200 = 40000, a = 10 * 200 / 40000 =
  // 0.05 and c = 0 - 0.05 * 100 = -5, so device X 300 maps to 15 - 5 = 10.
  const __int128 det = ux2 * uy3 - ux3 * uy2;
  if (det == 0) return false;
  const double D = double(det);
  const double X2 = p2.x - p1.x, X3 = p3.x - p1.x, Y2 = p2.y - p1.y, Y3 = p3.y - p1.y;
  CalibrationTransform t;
  t.a = (X2 * double(uy3) - X3 * double(uy2)) / D;
  t.b = (double(ux2) * X3 - double(ux3) * X2) / D;
  t.c = p1.x - t.a * p1.deviceX - t.b * p1.deviceY;
  t.d = (Y2 * double(uy3) - Y3 * double(uy2)) / D;
  t.e = (double(ux2) * Y3 - double(ux3) * Y2) / D;
  t.f = p1.y - t.d * p1.deviceX - t.e * p1.deviceY;
  out = t;
  return true;
}

void SetTabletExtents(int32_t minX, int32_t maxX, int32_t minY, int32_t maxY) {
  gRecord.minX = minX, gRecord.maxX = maxX, gRecord.minY = minY, gRecord.maxY = maxY;
}

void ResetTabletExtents() {
  // Equal minimum and maximum already make IsCalibrated false. Clearing the count as well means
  // that new extents alone don't bring the calibration back: three points must be captured again.
  gRecord.minX = gRecord.maxX = gRecord.minY = gRecord.maxY = -1;
  gRecord.captured = 0;
}

bool IsCalibrated() {
  // The dialog must be closed because the transform is solved in its destructor. Until then three
  // captures may exist while gTransform still holds the earlier result.
  return gRecord.captured >= 3 && !DialogOpen() && gRecord.minX < gRecord.maxX && gRecord.minY < gRecord.maxY;
}

TPt3d DigitiserToPart(int32_t dx, int32_t dy) {
  const CalibrationTransform& t = gTransform;
  return TPt3d{t.a * dx + t.b * dy + t.c, t.d * dx + t.e * dy + t.f, gHooks.entryZ ? gHooks.entryZ() : 0.0};
}

void CalibrationReadout(int32_t dx, int32_t dy) {
  // With three points captured the next readout would be item 22 + 3 = 25, which is the mouse
  // radio, so the live display stops here.
  if (!DialogOpen() || gRecord.captured >= 3) return;
  ShowDevice(int16_t(kCalibFirstReadout + gRecord.captured), dx, dy);
}

void CalibrationCapture(int32_t dx, int32_t dy) {
  if (!DialogOpen() || gRecord.captured >= 3) return;
  const int32_t i = gRecord.captured;
  const int16_t w = kDigitCalibWindow;
  ShowDevice(int16_t(kCalibFirstReadout + i), dx, dy);
  // The labels and fields of this point open up for typing. Its heading and readout were enabled
  // earlier, by ResetReadouts for the first point or by the previous capture for the others.
  for (int32_t k : {2, 3, 5, 6}) TKEnableItem(w, PointItem(i, k), true);
  if (i < 2) {
    TKEnableItem(w, PointItem(i + 1, 1), true);
    TKEnableItem(w, int16_t(kCalibFirstReadout + i + 1), true);
  }
  // Selecting the whole X field lets the user type the part coordinate straight after the pen
  // press.
  if (CDlog* d = DialogObjectOf(w); d && d->GetWindow()) SelectDialogItemText(d->GetWindow(), PointItem(i, 3), 0, 32767);
  gRecord.points[i].deviceX = dx;
  gRecord.points[i].deviceY = dy;
  ++gRecord.captured;
}

// ---- CDigitCalib ------------------------------------------------------------------------------

CDigitCalib::CDigitCalib() : CDlog(kDigitCalibDialog, kDigitCalibWindow, false) {
  // The record is wiped before the window check, so even a dialog that gets no window ends the
  // current calibration. The extents and gTransform are left as they are.
  for (CalibrationPoint& p : gRecord.points) p = CalibrationPoint{};
  gRecord.captured = 0;
  if (!HasWindow()) return;
  const int16_t w = GetWindowNumber();
  TKInitRadio(true, 1, !gMode, w, kCalibMouse, kHelp);
  TKInitRadio(true, 1, gMode, w, kCalibDigitiser, kHelp);
  for (int32_t i = 0; i < 3; ++i) {
    for (int32_t k : {1, 2, 4, 5, 7}) TKInitStaticText(true, w, PointItem(i, k), kHelp);
    for (int32_t k : {3, 6}) {
      TKInitNumericEditText(true, w, PointItem(i, k), 0, 5, kHelp, 0, 0, 0, nullptr, nullptr, nullptr);
      SetItemRealValue(w, PointItem(i, k), k == 3 ? gRecord.points[i].x : gRecord.points[i].y);
    }
  }
  for (int16_t r = kCalibFirstReadout; r < kCalibFirstReadout + 3; ++r) TKInitStaticText(true, w, r, kHelp);
  ResetReadouts();
  ShowWindowSlot(w, true);
}

void CDigitCalib::ResetReadouts() {
  if (!HasWindow()) return;
  const int16_t w = GetWindowNumber();
  // The unit items (4, 7, 11, 14, 18 and 21) are left out and keep their state.
  for (int16_t item : {1, 2, 3, 5, 6, 8, 9, 10, 12, 13, 15, 16, 17, 19, 20}) TKEnableItem(w, item, false);
  for (int16_t r = kCalibFirstReadout; r < kCalibFirstReadout + 3; ++r) {
    TKEnableItem(w, r, false);
    TKSetItemText(w, r, kNoReadout);
  }
  // In digitiser mode the first heading and readout are enabled, since point 1 is the next to be
  // captured. In mouse mode everything listed above stays disabled.
  if (gMode) {
    TKEnableItem(w, 1, true);
    TKEnableItem(w, kCalibFirstReadout, true);
  }
}

CDigitCalib::~CDigitCalib() {
  // Solving waits until the dialog closes because part coordinates are typed after the captures
  // and can be changed up to then.
  if (gRecord.captured < 3) return;  // the previous transform stays
  CalibrationTransform t;
  if (SolveCalibration(gRecord, t)) {
    gTransform = t;
    return;
  }
  // Three device points on one line give no transform: the old one stays, and the capture
  // counts as not done, as after closing with fewer points.
  gRecord.captured = 0;
  char text[256] = {};
  getlocalresstr(text, kAlertList, kCollinearAlert);
  OK_Alert(text);
}

void CDigitCalib::Drag(Point where) { CWind::Drag(where); }

void CDigitCalib::ItemHit(int16_t item, EventRecord&) {
  if (!HasWindow()) return;
  const int16_t w = GetWindowNumber();
  switch (item) {
    case 3: case 6: case 10: case 13: case 17: case 20: {
      // Seven items per point: item 13 gives (13 - 1) / 7 = 1, the second point, and as it is not
      // PointItem(1, 3) = 10 it is that point's Y.
      const int32_t i = (item - 1) / 7;
      const double v = GetItemReal(w, item);
      if (item == PointItem(i, 3)) gRecord.points[i].x = v;
      else gRecord.points[i].y = v;
      break;
    }
    case kCalibMouse:
      TKSetRadio(w, item);
      gMode = false;
      SetTabletInput(0);
      ResetReadouts();
      break;
    case kCalibDigitiser:
      TKSetRadio(w, item);
      gMode = true;
      SetTabletInput(1);
      // Choosing the digitiser starts again at point 1, also when it was already chosen. Part
      // coordinates typed before stay in the record and the fields; new captures overwrite just
      // the device coordinates.
      gRecord.captured = 0;
      ResetReadouts();
      break;
    default: break;
  }
}

void OpenDigitCalib() {
  if (dynamic_cast<CDigitCalib*>(DialogObjectOf(kDigitCalibWindow))) {
    SelectSlot(kDigitCalibWindow, 1);
    return;
  }
  OpenNewDialog(new CDigitCalib());
}
