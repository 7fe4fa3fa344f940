/*
 * Writes the hole wizard's messages into the checker window and builds the two angle lists behind
 * the popups. The Report functions print a heading only before their first finding, and those that
 * check the hole return how many they found. The angle lists are gathered from the tools and from
 * the preference tables, without duplicates and in ascending order. Filling a popup refills its
 * list first, and ChamferAngleAt and TipAngleAt later turn a popup position back into an angle
 * through that same list.
 */
#include "ui/wizards/hole/hole_checker.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "geometry/select_list.h"
#include "platform/memory.h"
#include "services/alerts.h"
#include "solids/profiles/profiler_paths.h"
#include "toolkit/items/item_values.h"
#include "toolkit/text/wizard_strings.h"
#include "tools/keys/tool_info.h"
#include "document/op_services.h"
#include "ui/dialogs/checker.h"
#include "ui/wizards/hole/hole_prefs.h"
#include "ui/wizards/hole/wiz_hole.h"

namespace {

constexpr int16_t kChecker = kWizardCheckerWindow;
constexpr int32_t kLastTool = 999;

// Shared by all the pages and null until the first refill; Count treats null as an empty list.
Handle gChamferAngles = nullptr;
Handle gTipAngles = nullptr;

void Line(int16_t text, bool bold) { AddCheckerLine(kChecker, GetWizardString0(text, nullptr), bold ? 1 : 0); }
void Blank() { AddCheckerLine(kChecker, " ", 0); }

int32_t Count(Handle list) { return list ? int32_t(GetHandleSize(list) / Size(sizeof(double))) : 0; }

// Makes no range check, so callers must keep i between 0 and Count - 1. The bytes are copied out,
// so no pointer into the movable block is kept.
double Entry(Handle list, int32_t i) {
  double v = 0;
  std::memcpy(&v, *list + size_t(i) * sizeof v, sizeof v);
  return v;
}

bool Contains(Handle list, double x) {
  for (int32_t i = 0; i < Count(list); ++i)
    if (Entry(list, i) == x) return true;  // exact: 118 and 118.0000001 are two angles
  return false;
}

void Append(Handle list, double x) {
  const Size at = GetHandleSize(list);
  SetHandleSize(list, at + Size(sizeof x));
  // If the block could not grow, the angle is dropped and the list stays as it was.
  if (GetHandleSize(list) != at + Size(sizeof x)) return;
  std::memcpy(*list + at, &x, sizeof x);
}

void Sort(Handle list) {
  // A raw pointer into the block, valid only while nothing resizes the list or moves memory.
  auto* v = reinterpret_cast<double*>(*list);
  std::sort(v, v + Count(list), [](double a, double b) { return a < b; });
}

// Created on first use, emptied on every refill; never purged under the popups.
void Empty(Handle& list) {
  if (!list) {
    list = NewHandle(0);
    if (list) HNoPurge(list);
  } else {
    SetHandleSize(list, 0);
  }
}

int32_t MillType(int32_t t) { return GetMTlType(t); }
bool PointedType(int32_t type) { return type == 6 || type == 7 || type == 8 || type == 11; }
bool BoreKind() {
  const int32_t k = GetHoleKind();
  return k == kBoreHole || k == kBoreThruHole;
}

// Half the tip angle, so a 90 degree tool offers a 45 degree chamfer. The value -1 means the tool
// offers none.
double ChamferToolAngle(int32_t t) { return PointedType(MillType(t)) ? GetMTlTipAngle(t) / 2 : -1; }
double DraftChamferAngle(int32_t t) {
  const int32_t type = MillType(t);
  if (type == 7) return GetMTlDraftAngle(t);
  // Type 1 counts only for the two bore kinds, so the chamfer list depends on the current hole's
  // kind as well as on the tools.
  if (type == 1 && BoreKind() && GetMTlDraftAngle(t) > 0) return GetMTlDraftAngle(t);
  return -1;
}
double TipToolAngle(int32_t t) { return PointedType(MillType(t)) ? GetMTlTipAngle(t) : -1; }

void AddToolAngles(Handle list, double (*query)(int32_t)) {
  for (int32_t t = 1; t <= kLastTool; ++t) {
    // Only tools with status 2 and type 0 are asked for an angle.
    if (GetToolStatus(t) != 2 || GetToolType(t) != 0) continue;
    const double x = query(t);
    if (x == -1 || Contains(list, x)) continue;
    Append(list, x);
  }
  Sort(list);
}

void AddTableAngles(Handle list, int32_t count, double (*entry)(int32_t)) {
  for (int32_t i = 0; i < count; ++i)
    if (const double x = entry(i); !Contains(list, x)) Append(list, x);
  Sort(list);
}

void FillPopup(Handle list, int16_t window, int16_t item, const char* empty) {
  // The placeholder is shown but not added to the list, so Count stays 0 and AngleAt returns the
  // matching fallback. Otherwise popup entry i + 1 shows list entry i.
  if (Count(list) == 0) {
    TKAppendPopUpItem(window, item, empty);
    return;
  }
  for (int32_t i = 0; i < Count(list); ++i) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", Entry(list, i));
    TKAppendPopUpItem(window, item, text);
  }
}

// An empty list gives the fallback without a message. With a filled list, an index outside it
// raises the alert and gives -1, which callers must not take for an angle.
double AngleAt(Handle list, int32_t i, double none, int16_t alert) {
  if (Count(list) == 0) return none;
  if (i >= 0 && i < Count(list)) return Entry(list, i);
  OK_Alert(GetWizardString1(alert, nullptr));
  return -1;
}

// The step names of the summary.
std::string StepName(int32_t step) {
  static const int16_t kText[kHoleStepCount] = {106, 107, 107, 127, 108, 109, 110, 111, 112,
                                                113, 128, 114, 129, 130, 115, 116, 117, 118};
  if (step < 0 || step >= kHoleStepCount) return "";
  std::string name = GetWizardString0(kText[step], nullptr);
  // Steps 1 and 2 share text 107, so step 2 gets a second text added to tell them apart.
  if (step == 2) {
    const std::string second = GetWizardString0(126, nullptr);
    name = JoinWithSpaces(nullptr, name.c_str(), second.c_str());
  }
  return name;
}

}  // namespace

int32_t ReportStepConflicts(CWizHole& h) {
  const int32_t kind = h.Kind();
  const bool bore = kind == kBoreHole || kind == kBoreThruHole;
  // Each entry pairs with the text at the same position: a bore with steps 10 and 8 both wanted
  // prints text 146. The last entry is no step conflict but a negative chamfer size, which is not
  // checked for back bores.
  const bool lines[4] = {bore && h.stepWanted[10] && h.stepWanted[8], bore && h.stepWanted[14] && h.stepWanted[9],
                         bore && h.stepWanted[11] && h.stepWanted[12], kind != kBackBoreHole && h.chamferSize < 0};
  const int16_t texts[4] = {146, 147, 148, 149};
  int32_t count = 0;
  for (int i = 0; i < 4; ++i) {
    if (!lines[i]) continue;
    if (count++ == 0) Line(145, true);
    Line(texts[i], false);
  }
  if (count > 0) Blank();
  return count;
}

int32_t ReportAngleLists(CWizHole& h) {
  int32_t count = 0;
  auto report = [&](int16_t text) {
    if (count++ == 0) Line(91, true);
    Line(text, false);
  };
  // The lists are tested as they stand and not refilled here, so one that was never filled also
  // counts as empty.
  if (h.Kind() != kBackBoreHole && ChamferAngleCount() == 0) report(95);
  if (UsesFullDiameterDepth(h) && TipAngleCount() == 0) report(94);
  if (count > 0) Blank();
  return count;
}

int32_t ReportNoGeometry() {
  const CSelectList& sel = GetGeoSelectList();
  // One selected item of kind 0, 2 or 6, or a profile in the profiler, is enough to report
  // nothing.
  if (sel.CountOfKind(0) > 0 || sel.CountOfKind(2) > 0 || sel.CountOfKind(6) > 0 || ProfilerHasProfile()) return 0;
  Line(91, true);
  Line(93, false);
  Blank();
  return 1;
}

void ReportAngleNotInList(int32_t which, double value, bool first) {
  // The heading is printed before the range check, so an unknown which can still leave a heading
  // without a line below it.
  if (first) Line(182, true);
  if (which != 0 && which != 1) return;
  const std::string note = GetWizardString0(which == 0 ? 183 : 184, nullptr);
  char text[kCheckerLineMax + 1];
  std::snprintf(text, sizeof text, "[%g] %s", value, note.c_str());
  AddCheckerLine(kChecker, text, 0);
}

void ShowWizardNote(int32_t n) {
  int16_t text = 0;
  switch (n) {
    case 0: text = 90; break;
    case 1: text = 180; break;
    case 2: text = 92; break;
    case 3: ShowStepSummary(); return;
    case 4: text = 154; break;
    default: return;
  }
  Line(text, true);
  Blank();
}

// Prints the heading even without a current hole. A wanted step with a tool above 0 shows its
// number, as in " #5"; the others show text 120.
void ShowStepSummary() {
  Line(137, true);
  CWizHole* h = CurrentWizHole();
  for (int32_t s = 0; h && s < kHoleStepCount; ++s) {
    if (!h->stepWanted[s]) continue;
    std::string text = StepName(s) + " : ";
    if (h->stepTool[s] > 0) {
      char number[16];
      std::snprintf(number, sizeof number, " #%d", int(h->stepTool[s]));
      text += std::string(GetWizardString0(119, nullptr)) + number;
    } else {
      text += GetWizardString0(120, nullptr);
    }
    AddCheckerLine(kChecker, text.c_str(), 0);
  }
  Blank();
}

void RefillChamferAngleList() {
  Empty(gChamferAngles);
  if (!gChamferAngles) return;
  // Tool angles go in before the table's, but the order does not matter, since each pass skips
  // values already present and sorts the whole list again.
  AddToolAngles(gChamferAngles, ChamferToolAngle);
  AddToolAngles(gChamferAngles, DraftChamferAngle);
  AddTableAngles(gChamferAngles, ChamferAngleTableCount(), ChamferAngleTableEntry);
}

void RefillTipAngleList() {
  Empty(gTipAngles);
  if (!gTipAngles) return;
  AddToolAngles(gTipAngles, TipToolAngle);
  AddTableAngles(gTipAngles, TipAngleTableCount(), TipAngleTableEntry);
}

void FillChamferAnglePopup(int16_t window, int16_t item) {
  // The refill has to come first, because positions in the popup are later used as list indexes.
  // Refilling the list without rebuilding the popup could make an entry stand for another angle.
  RefillChamferAngleList();
  FillPopup(gChamferAngles, window, item, "[ 45 ]");
}

void FillTipAnglePopup(int16_t window, int16_t item) {
  RefillTipAngleList();
  FillPopup(gTipAngles, window, item, "[ 118 ]");
}

// The fallbacks equal the placeholders "[ 45 ]" and "[ 118 ]" shown in empty popups, so each pair
// must be changed together.
double ChamferAngleAt(int32_t i) { return AngleAt(gChamferAngles, i, 45, 6); }
double TipAngleAt(int32_t i) { return AngleAt(gTipAngles, i, 118, 7); }
int32_t ChamferAngleCount() { return Count(gChamferAngles); }
int32_t TipAngleCount() { return Count(gTipAngles); }
