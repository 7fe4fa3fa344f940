/*
 * Edits a local copy of the import filter in a modal loop. A click arrives as an item number, is
 * dropped if that item is off at the moment, and otherwise changes one field of the copy. The two
 * number fields stay out of the loop: their text is read once after it, while the dialog still
 * exists, and the copy is then saved as a whole.
 */
#include "solids/exchange/import_filter_dialog.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "geometry/plane_geom.h"
#include "platform/dialogs.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/res_access.h"
#include "services/run_mode.h"
#include "solids/exchange/import_filter.h"

namespace {

// Groups of items become values by subtracting the first item of the group, so the items of a
// group must stay consecutive: item 20 gives SameZPlane 20 - 19 = 1.
enum : int16_t {
  kOk = 1,
  kTitle = 2,
  kFirstCheck = 3,  // 3..11: bytes 6..14 of the filter
  kLastCheck = 11,
  kModeNone = 12,   // 12..14: EndPointMode 0..2
  kModeJoin = 14,
  kUseTolerance = 15,
  kSameZOnly = 16,
  kTolerance = 17,
  kPlaneXY = 19,    // 19..21: SameZPlane 0..2
  kPlaneYZ = 21,
  kSecondPass = 22,
  kMatchByPlane = 26,
  kLayers = 27,
  kPerCS = 28,
  kUseBaseCS = 29,
  kFold = 30,
  kCancel = 33,
  kShrinkage = 37,
};

Handle Item(DialogPtr d, int16_t item) {
  int16_t type = 0;
  Handle h = nullptr;
  Rect box{};
  GetDialogItem(d, item, &type, &h, &box);
  return h;
}

void SetNumber(DialogPtr d, int16_t item, double v, int places) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", places, v);
  if (Handle h = Item(d, item)) setdialogitemtext(h, text);
}

// Reads the number at the start of the text and ignores what follows it: "2.5 mm" gives 2.5. Empty
// text, text that starts with no number, and infinite or NaN values give the fallback.
double Number(DialogPtr d, int16_t item, double fallback) {
  char text[256] = {};
  if (Handle h = Item(d, item)) getdialogitemtext(h, text);
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  return end == text || !std::isfinite(v) ? fallback : v;
}

// The array follows the item order, so item 5 gives ImportArcs. The index is not checked here: the
// caller must pass only items 3 to 11.
uint8_t* CheckByte(ImportFilter& f, int16_t item) {
  uint8_t* bytes[] = {&f.ImportPoints, &f.ImportLines, &f.ImportArcs,
                      &f.ImportConics, &f.ImportCurves, &f.ImportSolids,
                      &f.IgnoreEntityStatus, &f.ImportHidden, &f.ImportAnnotation};
  return bytes[item - kFirstCheck];
}

}  // namespace

bool RunImportFilterDialog(int32_t kind) {
  ImportFilter f;
  if (IsScript() || qvi_GetSilent() != 0) {
    LoadImportFilter(f);
    SaveImportFilter(f);
    return true;
  }
  if (refnums.exchangeRefNum <= 0) return false;
  DialogPtr d = nullptr;
  {
    // The block ends the saver's life as soon as the dialog is fetched, so the filter is loaded
    // outside it.
    CResFileSaver exchange(refnums.exchangeRefNum, true);
    d = GetNewDialog(kImportFilterDialogId, nullptr, reinterpret_cast<WindowPtr>(-1));
  }
  if (!d) return false;
  const int places = PartUnitsInches() ? 5 : 3;
  LoadImportFilter(f);
  const bool plainLathe = ImportOnPlainLathe();

  char title[512] = {}, part[256] = {};
  // Any other kind leaves the title empty, and string 10 then stands alone.
  if (kind == 0 || kind == 1) getlocalresstr(title, 7, int16_t(kind + 1));
  getlocalresstr(part, 7, 10);
  std::strncat(title, part, sizeof title - std::strlen(title) - 1);
  if (Handle h = Item(d, kTitle)) setdialogitemtext(h, title);
  SetNumber(d, kTolerance, f.UseJoinTolerance ? f.JoinTolerance : xAccuracy, places);
  SetNumber(d, kShrinkage, f.ShrinkagePercent, 3);

  int16_t hit = 0;
  // Items that are off in the dialog take no clicks.
  auto enabled = [&](int16_t item) {
    // Worked out from the copy at each click, so a change takes effect on the next one: mode 2
    // opens item 16, and item 16 in turn opens items 19 to 22 except the unlisted ones.
    const bool join = f.EndPointMode == 2;
    switch (item) {
      case kUseTolerance: case kSameZOnly: return join;
      case kTolerance: return join && f.UseJoinTolerance != 0;
      case kSecondPass: return join && f.SameZOnly != 0;
      case kUseBaseCS: return !plainLathe;
      case kFold: return f.UseBaseCS != 0;
      default:
        if (item >= kPlaneXY && item <= kPlaneYZ) return join && f.SameZOnly != 0;
        return true;
    }
  };
  ShowWindow(d);
  SelectWindow(d);
  do {
    ModalDialog(nullptr, &hit);
    // No answer at all (no dialog in front to answer for): taken as Cancel, never a loop.
    if (hit <= 0) hit = kCancel;
    // In a do loop this goes on to the end test. OK and Cancel count as enabled, so they still end
    // the dialog.
    if (!enabled(hit)) continue;
    if (hit >= kFirstCheck && hit <= kLastCheck) {
      uint8_t* b = CheckByte(f, hit);
      *b = !*b;
    } else if (hit >= kModeNone && hit <= kModeJoin) {
      f.EndPointMode = hit - kModeNone;
    } else if (hit >= kPlaneXY && hit <= kPlaneYZ) {
      f.SameZPlane = hit - kPlaneXY;
    } else {
      switch (hit) {
        case kUseTolerance: f.UseJoinTolerance = !f.UseJoinTolerance; break;
        case kSameZOnly: f.SameZOnly = !f.SameZOnly; break;
        case kSecondPass: f.SecondPassAnyZ = !f.SecondPassAnyZ; break;
        case kMatchByPlane: f.MatchByPlane = !f.MatchByPlane; break;
        case kLayers: f.LayersToWorkgroups = !f.LayersToWorkgroups; break;
        case kPerCS: f.WorkgroupPerCS = !f.WorkgroupPerCS; break;
        case kUseBaseCS: f.UseBaseCS = !f.UseBaseCS; break;
        case kFold: f.FoldWorkgroupFrames = !f.FoldWorkgroupFrames; break;
        // OK, Cancel and the number fields change nothing here.
        default: break;
      }
    }
  } while (hit != kOk && hit != kCancel);

  // Cancel keeps what was chosen as well: only the answer differs.
  if (f.UseJoinTolerance) {
    const double t = Number(d, kTolerance, f.JoinTolerance);
    // Zero or a negative entry becomes xAccuracy, so the stored tolerance does not drop to zero;
    // unreadable text has already fallen back to the loaded value.
    f.JoinTolerance = t > 0 ? t : xAccuracy;
  } else {
    f.JoinTolerance = xAccuracy;
  }
  f.ShrinkagePercent = Number(d, kShrinkage, f.ShrinkagePercent);
  // Clicks on this item are refused on a plain lathe, so the value is forced here, whatever was
  // loaded.
  if (plainLathe) f.UseBaseCS = 1;
  SaveImportFilter(f);
  DisposeDialog(d);
  return hit == kOk;
}
