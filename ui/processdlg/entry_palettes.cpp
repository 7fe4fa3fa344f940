/*
 * Builds three entry palettes for the current mill pocket or surface process and carries edits
 * between their items and the process record. The build, load and commit functions start from
 * GetCurrent, which copies the record and picks the field table for the process kind, so the same
 * code serves both kinds. A commit changes that copy and hands it to Store, which writes it to the
 * process and to the defaults of the palette's section. Palettes 62 and 63 show the radius through
 * the tool's cutting radius while the record keeps a factor. In palette 63 a pocket's radius,
 * slope and pitch are coupled, and the radios decide which items are enabled and which help
 * picture appears.
 */
#include "ui/processdlg/entry_palettes.h"

#include <cmath>
#include <initializer_list>
#include <string>

#include "document/defaults/process_sections.h"
#include "document/op_info.h"
#include "document/op_services.h"
#include "document/processes.h"
#include "geometry/plane_geom.h"
#include "platform/dialogs.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"
#include "ui/processdlg/drill_rules.h"

namespace {

constexpr int16_t kUnitList = 5;
constexpr int16_t kInchUnit = 20, kMetricUnit = 21;
constexpr int16_t kPicturesNoValue = 3201;

// Number of the help picture last set in palette 63, kept so that an unchanged picture is not set
// again. The value -1 matches no picture, so the next update after it sets one.
int16_t gLastPicture63 = -1;

bool IsOpen(int16_t window) { return GetWindowOfNumber(window) != nullptr; }

// The current process when it is a mill pocket (kind 2) or surface (kind 4); its record and
// entry fields.
struct Current {
  int16_t process = 0;
  trOpInfo record;
  // Points to one of the two constant field tables; it is set only when GetCurrent returns true,
  // so check that result before using it.
  const EntryBlockFields* fields = nullptr;
  bool pocket = false;
};

// Fails when the palette is closed, the process number is out of range, its status is 0, its
// machine type is not 0 or its kind is neither 2 nor 4. Callers return at once on false, because
// the struct may then be only partly filled.
bool GetCurrent(int16_t window, Current* c) {
  if (!IsOpen(window)) return false;
  const int16_t p = GetCurrentProcess();
  if (p < 1 || p > kMaxProcesses || GetProcessStatus(p) == 0) return false;
  c->process = p;
  c->record = ProcessOpInfo(p);
  if (c->record.machineType() != 0) return false;
  if (c->record.kind() == 2) {
    c->fields = &kPocketEntryFields;
    c->pocket = true;
  } else if (c->record.kind() == 4) {
    c->fields = &kSurfaceEntryFields;
  } else {
    return false;
  }
  return true;
}

// The defaults section of a palette for the process kind: 4, 5 and 6 for a pocket, 22, 23 and 24
// for a surface. Palette 63 takes the default case.
int16_t Section(int16_t window, bool pocket) {
  switch (window) {
    case kEntryPalette61: return pocket ? 4 : 22;
    case kEntryPalette62: return pocket ? 5 : 23;
    default: return pocket ? 6 : 24;
  }
}

// Changes to c.record are written back to the process here. The same record also becomes the
// source of the section's defaults, so an accepted edit affects both.
void Store(int16_t window, const Current& c) {
  SetProcessOpInfo(c.process, c.record);
  SaveProcessDefaults(c.record, Section(window, c.pocket));
}

// The cutting radius the radius factor scales: 0 (no scaling) for a tool that is not a mill tool
// or has no radius.
double CuttingRadius(int16_t process) {
  const int16_t tool = GetProcessTool(process);
  if (tool < 1 || GetToolType(tool) != 0) return 0.0;
  const double r = GetMTlRad(tool);
  return r > 0 && std::isfinite(r) ? r : 0.0;
}
// The record holds the radius as a multiple of the tool's cutting radius: a factor of 0.5 with a
// cutting radius of 10 shows 5. When CuttingRadius gives 0 the factor itself is shown.
double RadiusShown(const Current& c) {
  const double factor = c.record.get(c.fields->radiusFactor);
  const double r = CuttingRadius(c.process);
  return r > 0 ? factor * r : factor;
}
// Inverse of RadiusShown: 5 typed with a cutting radius of 10 gives 0.5. The test for 0 also keeps
// the division defined, and the typed number is then kept as the factor.
double FactorOf(const Current& c, double radius) {
  const double r = CuttingRadius(c.process);
  return r > 0 ? radius / r : radius;
}

// An item that has no toolkit record is passed over.
void Show(int16_t window, int16_t item, double value) {
  if (TKItemRec(window, item)) SetItemReal(window, item, value);
}

// The value is returned even when it is not finite, so the caller has to look at ok before storing
// anything.
double Read(int16_t window, int16_t item, bool* ok) {
  const double v = GetItemReal(window, item);
  *ok = std::isfinite(v);
  return v;
}

// The range 0 to 32767 selects the whole text of the item, so typing replaces it.
void SelectText(int16_t window, int16_t item) {
  if (WindowPtr w = GetWindowOfNumber(window); w && IsDialog(w)) SelectDialogItemText(w, item, 0, 32767);
}

// The dialog record counts its edit field from 0 and holds -1 when there is none, so adding 1
// gives the item number, or 0 for no edit item.
int16_t EditItem(int16_t window) {
  WindowPtr w = GetWindowOfNumber(window);
  if (!w || !IsDialog(w)) return 0;
  return int16_t(reinterpret_cast<DialogPeek>(w)->editField + 1);
}

// Sets up each listed edit item and also the item right after it as static text. An item may join
// the list only if its next number is a static text: 20 here also claims 21.
void InitNumeric(int16_t window, std::initializer_list<int16_t> items, TKItemProc commit) {
  for (int16_t item : items) {
    TKInitNumericEditText(true, window, item, 0, kTKCheckAny, 0, 0, 0, 0, reinterpret_cast<void*>(commit),
                          nullptr, nullptr);
    TKInitStaticText(true, window, int16_t(item + 1), 0);
  }
}

void InitStatics(int16_t window, std::initializer_list<int16_t> items) {
  for (int16_t item : items) TKInitStaticText(true, window, item, 0);
}

// "Z/" and the part's length unit.
void SetSlopeUnitText(int16_t window, int16_t item) {
  char unit[256] = {};
  getlocalresstr(unit, kUnitList, PartUnitsInches() ? kInchUnit : kMetricUnit);
  TKSetItemTitle(window, item, (std::string("Z/") + unit).c_str());
}

// ---- Palette 62 -----------------------------------------------------------------------------

constexpr int16_t kRadios62[] = {16, 17, 18, 19};

void Commit62Proc(int16_t, int16_t item) { CommitEntryItem62(item); }

// Item 20 edits the pitch, which can be entered only with choice 3; item 22 is shown and hidden
// with it.
void ApplyChoice62(int32_t choice) {
  TKEnableItem(kEntryPalette62, 20, choice == 3);
  TKSetItemVisible(kEntryPalette62, 22, choice == 3);
}

void Load62(const Current& c, int16_t item) {
  const int16_t s = kEntryPalette62;
  const EntryBlockFields& f = *c.fields;
  switch (item) {
    case 2: Show(s, 2, c.record.get(f.value1)); break;
    case 5: Show(s, 5, RadiusShown(c)); break;
    case 8: Show(s, 8, c.record.get(f.slope)); break;
    case 12: Show(s, 12, c.record.get(f.value4)); break;
    case 20: Show(s, 20, c.record.get(f.pitch)); break;
    case 23: Show(s, 23, AtanDegrees(c.record.get(kPocketEntryFields.slope))); break;
    default: break;
  }
}

// ---- Palette 63 -----------------------------------------------------------------------------

struct Radio63 {
  int16_t item;
  int32_t choice;
};
// The items are not in the order of their choices (22 is 2, 20 is 3, 21 is 4), so the pairs are
// listed instead of being worked out from the item number.
constexpr Radio63 kRadios63[] = {{15, 0}, {16, 1}, {22, 2}, {20, 3}, {21, 4}};

void Commit63Proc(int16_t, int16_t item) { CommitEntryItem63(item); }

// Reads the choice from the radios on screen, not from the record, so a radio must be set before
// this is asked. With none on it gives -1.
int32_t Choice63() {
  for (const Radio63& r : kRadios63)
    if (TKGetItemValue(kEntryPalette63, r.item) != 0) return r.choice;
  return -1;
}
int16_t ChoiceRadioOn63() {
  for (const Radio63& r : kRadios63)
    if (TKGetItemValue(kEntryPalette63, r.item) != 0) return r.item;
  return 0;
}
// Choices 0 and 1 use item 12 instead of the pitch. The rest, including -1 for no radio on, count
// as helix in the callers.
bool PlungeLike(int32_t choice) { return choice == 0 || choice == 1; }

void Load63(const Current& c, int16_t item) {
  const int16_t s = kEntryPalette63;
  const EntryBlockFields& f = *c.fields;
  switch (item) {
    case 2: Show(s, 2, c.record.get(f.value1)); break;
    case 5: Show(s, 5, RadiusShown(c)); break;
    case 8: Show(s, 8, c.record.get(f.slope)); break;
    case 12: Show(s, 12, c.record.get(f.value4)); break;
    case 18: Show(s, 18, c.record.get(f.pitch)); break;
    case 23:
    // Items 23 and 29 are two views of the same field, value6.
    case 29: Show(s, item, c.record.get(f.value6)); break;
    case 26: Show(s, 26, c.record.get(f.value7)); break;
    case 34: Show(s, 34, AtanDegrees(c.record.get(kPocketEntryFields.slope))); break;
    default: break;
  }
}

// The pitch of a helix of the shown radius at the slope: radius / (pi * slope), the radius
// itself for a slope of 0.
double PitchOf(const Current& c) { return PiQuotientOf(c.record.get(c.fields->slope), RadiusShown(c)); }

}  // namespace

// ---- Palette 61 ---------------------------------------------------------------------------------

void BuildEntryPalette61() {
  Current c;
  if (!GetCurrent(kEntryPalette61, &c)) return;
  const int16_t s = kEntryPalette61;
  // The lambda captures nothing, so the unary plus below can turn it into a plain function
  // pointer, which the cast to void* needs.
  auto commit = [](int16_t, int16_t item) { CommitEntryItem61(item); };
  for (int16_t item : {1, 2})
    TKInitNumericEditText(true, s, item, 0, kTKCheckAny, 0, 0, 0, 0, reinterpret_cast<void*>(+commit), nullptr,
                          nullptr);
  TKInitStaticText(true, s, 7, 0);
  LoadEntryItem61(1);
  LoadEntryItem61(2);
  SelectText(s, 1);
  ShowWindowSlot(s, true);
}

void LoadEntryItem61(int16_t item) {
  Current c;
  if (!GetCurrent(kEntryPalette61, &c)) return;
  if (item == 1) Show(kEntryPalette61, 1, c.record.get(c.fields->first));
  else if (item == 2) Show(kEntryPalette61, 2, c.record.get(c.fields->second));
}

// Either item commits both values together; if one of them does not read as a finite number,
// neither is stored.
void CommitEntryItem61(int16_t item) {
  Current c;
  if ((item != 1 && item != 2) || !GetCurrent(kEntryPalette61, &c)) return;
  bool ok1 = false, ok2 = false;
  const double a = Read(kEntryPalette61, 1, &ok1), b = Read(kEntryPalette61, 2, &ok2);
  if (!ok1 || !ok2) return;
  c.record.set(c.fields->first, a);
  c.record.set(c.fields->second, b);
  Store(kEntryPalette61, c);
}

// ---- Palette 62 ---------------------------------------------------------------------------------

void BuildEntryPalette62() {
  Current c;
  if (!GetCurrent(kEntryPalette62, &c)) return;
  const int16_t s = kEntryPalette62;
  InitNumeric(s, {2, 5, 8, 12, 20, 23}, &Commit62Proc);
  const int32_t choice = c.record.get(c.fields->choice);
  for (int i = 0; i < 4; ++i) TKInitRadio(true, 1, choice == i, s, kRadios62[i], 0);
  InitStatics(s, {1, 4, 7, 10, 11, 14, 22});
  TKInitStaticText(true, s, 15, 0);
  SetSlopeUnitText(s, 11);
  for (int16_t item : {2, 5, 8, 12, 20, 23}) LoadEntryItem62(item);
  // Runs before the hiding below, because it makes item 22 visible for choice 3 and would
  // otherwise undo that hiding for pocket type 3.
  ApplyChoice62(choice);
  if (!c.pocket) {
    // The angle belongs to the pocket's slope field: a surface process does not show it.
    TKSetItemVisible(s, 23, false);
    TKSetItemVisible(s, 24, false);
  }
  // The pocket type is read only for a pocket. Type 3 has no choice to make here, so the four
  // radios, the pitch and their texts 15 and 22 are hidden, while the stored choice stays as it
  // is.
  if (c.pocket && c.record.get(OpInfoCut::kPocketType) == 3) {
    for (int16_t item = 16; item <= 20; ++item) TKSetItemVisible(s, item, false);
    TKSetItemVisible(s, 22, false);
    TKSetItemVisible(s, 15, false);
  }
  SelectText(s, 2);
  ShowWindowSlot(s, true);
}

void LoadEntryItem62(int16_t item) {
  Current c;
  if (GetCurrent(kEntryPalette62, &c)) Load62(c, item);
}

// Takes an edit item or a radio. Items 8 and 23 both write the slope, 23 after turning the angle
// into its tangent, so 45 degrees is stored as a slope of 1.
void CommitEntryItem62(int16_t item) {
  Current c;
  if (!GetCurrent(kEntryPalette62, &c)) return;
  const int16_t s = kEntryPalette62;
  const EntryBlockFields& f = *c.fields;
  bool ok = true;
  switch (item) {
    case 2: c.record.set(f.value1, Read(s, 2, &ok)); break;
    case 5: c.record.set(f.radiusFactor, FactorOf(c, Read(s, 5, &ok))); break;
    case 8: c.record.set(f.slope, Read(s, 8, &ok)); break;
    case 12: c.record.set(f.value4, Read(s, 12, &ok)); break;
    case 20: c.record.set(f.pitch, Read(s, 20, &ok)); break;
    case 23:
      if (!c.pocket) return;
      c.record.set(f.slope, TanDegrees(Read(s, 23, &ok)));
      break;
    default: {
      int32_t choice = -1;
      for (int i = 0; i < 4; ++i)
        if (kRadios62[i] == item) choice = i;
      // Only a radio that is already on stores its choice; other items, and a radio that is off,
      // leave the record alone.
      if (choice < 0 || TKGetItemValue(s, item) == 0) return;
      c.record.set(f.choice, choice);
      break;
    }
  }
  if (!ok) return;
  Store(s, c);
}

// Keeps slope and angle in step on screen: a slope of 1 in item 8 shows 45 in item 23, and the
// reverse. These two branches touch only the items; the record is written by CommitEntryItem62.
void EntryPaletteHit62(int16_t item) {
  Current c;
  if (!GetCurrent(kEntryPalette62, &c)) return;
  const int16_t s = kEntryPalette62;
  if (item == 8) {
    bool ok = false;
    const double slope = Read(s, 8, &ok);
    if (ok && c.pocket) SetItemReal(s, 23, AtanDegrees(slope));
  } else if (item == 23 && c.pocket) {
    bool ok = false;
    const double angle = Read(s, 23, &ok);
    if (ok) SetItemReal(s, 8, TanDegrees(angle));
  } else {
    for (int i = 0; i < 4; ++i) {
      if (kRadios62[i] != item) continue;
      // The radio has to be switched on first, since the commit ignores one that is off.
      TKSetRadio(s, item);
      CommitEntryItem62(item);
      ApplyChoice62(i);
      // Choice 3 has just enabled the pitch item, so the text cursor goes there.
      if (i == 3) SelectText(s, 20);
    }
  }
}

// ---- Palette 63 ---------------------------------------------------------------------------------

void UpdateEntryChoiceItems63() {
  const int16_t s = kEntryPalette63;
  if (!IsOpen(s)) return;
  const int32_t choice = Choice63();
  const bool helix = !PlungeLike(choice);
  for (int16_t item : {18, 17}) TKEnableItem(s, item, helix);
  for (int16_t item : {12, 14}) TKEnableItem(s, item, !helix);
  const int16_t radio = ChoiceRadioOn63();
  for (int16_t item : {23, 25, 26, 28}) TKEnableItem(s, item, radio == 21);
  for (int16_t item : {29, 31}) TKEnableItem(s, item, radio == 22);
  SelectText(s, helix ? 18 : 12);
}

// Items 7 and 39 take turns: 7 is visible for radios 15 and 16, 39 for the others or when no radio
// is on.
void UpdateEntryPitchItems63() {
  const int16_t s = kEntryPalette63;
  if (!IsOpen(s)) return;
  const int16_t radio = ChoiceRadioOn63();
  const bool plunge = radio == 15 || radio == 16;
  TKSetItemVisible(s, 7, plunge);
  TKSetItemVisible(s, 39, !plunge);
}

// Picks the picture from the item holding the text cursor, and for the slope (8) and angle (34)
// also from the choice: item 8 gives 3205 for a helix and 3200 otherwise. Edit items without a
// picture of their own get 3201.
void UpdateEntryHelpPicture63() {
  const int16_t s = kEntryPalette63;
  if (!IsOpen(s)) return;
  const bool helix = !PlungeLike(Choice63());
  int16_t pict = kPicturesNoValue;
  switch (EditItem(s)) {
    case 5: pict = 3202; break;
    case 8: pict = helix ? 3205 : 3200; break;
    case 18: pict = 3204; break;
    case 34: pict = helix ? 3203 : 3199; break;
    default: break;
  }
  if (pict == gLastPicture63) return;
  TKSetItemPicture(s, kEntryHelpItem63, pict, true);
  gLastPicture63 = pict;
}

int16_t LastEntryHelpPicture63() { return gLastPicture63; }

void BuildEntryPalette63() {
  Current c;
  if (!GetCurrent(kEntryPalette63, &c)) return;
  const int16_t s = kEntryPalette63;
  // A rebuilt palette starts with a fresh picture item, so the remembered number is dropped and
  // the update at the end of the build sets the picture again.
  gLastPicture63 = -1;
  InitNumeric(s, {2, 5, 34, 8, 12, 18, 23, 29, 26}, &Commit63Proc);
  const int32_t choice = c.record.get(c.fields->choice);
  for (const Radio63& r : kRadios63) TKInitRadio(true, 1, choice == r.choice, s, r.item, 0);
  InitStatics(s, {7, 11, 14, 17, 25, 28, 31, 33, 36, 37, 39});
  SetSlopeUnitText(s, 11);
  TKInitFrame(true, s, 32, 0);
  TKInitBGPict(true, s, kEntryHelpItem63, kPicturesNoValue, 0, false, false);
  for (int16_t item : {2, 5, 8, 12, 18, 23, 26, 29, 34}) LoadEntryItem63(item);
  if (!c.pocket) {
    TKSetItemVisible(s, 34, false);
    TKSetItemVisible(s, 35, false);
  }
  // These read the radios, so they follow the radio setup above. The first one selects item 18 or
  // 12; selecting item 2 has to come after it, and the help picture after that, because it depends
  // on the selected item.
  UpdateEntryChoiceItems63();
  UpdateEntryPitchItems63();
  SelectText(s, 2);
  UpdateEntryHelpPicture63();
  ShowWindowSlot(s, true);
}

void LoadEntryItem63(int16_t item) {
  Current c;
  if (GetCurrent(kEntryPalette63, &c)) Load63(c, item);
}

// For a pocket, radius, slope, angle and pitch are kept consistent: changing the radius, slope or
// angle recomputes the pitch, while changing the pitch recomputes the radius and leaves the slope.
// The dependent items are refreshed on the way, and the record is stored at the end only if the
// typed value was finite.
void CommitEntryItem63(int16_t item) {
  Current c;
  if (!GetCurrent(kEntryPalette63, &c)) return;
  const int16_t s = kEntryPalette63;
  const EntryBlockFields& f = *c.fields;
  bool ok = true;
  bool picture = false;
  if (!c.pocket) {
    // Surface processes keep the values as typed, without the couplings; the angle is not theirs.
    switch (item) {
      case 2: c.record.set(f.value1, Read(s, 2, &ok)); break;
      case 5: c.record.set(f.radiusFactor, FactorOf(c, Read(s, 5, &ok))); break;
      case 8: c.record.set(f.slope, Read(s, 8, &ok)); break;
      case 12: c.record.set(f.value4, Read(s, 12, &ok)); break;
      case 18: c.record.set(f.pitch, Read(s, 18, &ok)); break;
      case 23:
      case 29: c.record.set(f.value6, Read(s, item, &ok)); break;
      case 26: c.record.set(f.value7, Read(s, 26, &ok)); break;
      default: {
        bool found = false;
        for (const Radio63& r : kRadios63)
          if (r.item == item && TKGetItemValue(s, item) != 0) {
            c.record.set(f.choice, r.choice);
            found = true;
          }
        if (!found) return;
      }
    }
    if (ok) Store(s, c);
    return;
  }
  switch (item) {
    case 2:
      c.record.set(f.value1, Read(s, 2, &ok));
      if (ok) ShowItemReal(s, 18, PitchOf(c));
      picture = true;
      break;
    case 5:
      // The factor goes into the record first because PitchOf takes the radius from there. With a
      // slope of 0.05, typing 5 gives a pitch of about 31.83.
      c.record.set(f.radiusFactor, FactorOf(c, Read(s, 5, &ok)));
      c.record.set(f.pitch, PitchOf(c));
      Show(s, 18, c.record.get(f.pitch));
      picture = true;
      break;
    case 8:
      c.record.set(f.slope, Read(s, 8, &ok));
      // The angle item is brought in line with the typed slope before the pitch is worked out from
      // it; case 34 does the same in the other direction.
      Show(s, 34, AtanDegrees(c.record.get(f.slope)));
      c.record.set(f.pitch, PitchOf(c));
      Show(s, 18, c.record.get(f.pitch));
      picture = true;
      break;
    case 34:
      c.record.set(f.slope, TanDegrees(Read(s, 34, &ok)));
      Show(s, 8, c.record.get(f.slope));
      c.record.set(f.pitch, PitchOf(c));
      Show(s, 18, c.record.get(f.pitch));
      picture = true;
      break;
    case 18: {
      const double pitch = Read(s, 18, &ok);
      // Here the slope is held and the radius follows: slope 0.05 and pitch 20 give a radius of
      // about 3.14, stored as a factor of about 0.314 when the cutting radius is 10.
      const double radius = PiProductOf(c.record.get(f.slope), pitch);
      Show(s, 5, radius);
      c.record.set(f.radiusFactor, FactorOf(c, radius));
      c.record.set(f.pitch, pitch);
      picture = true;
      break;
    }
    case 12: c.record.set(f.value4, Read(s, 12, &ok)); break;
    case 23:
    case 29: {
      const double v = Read(s, item, &ok);
      c.record.set(f.value6, v);
      // The twin item is refreshed too, so that changing the radio does not uncover an old number
      // for the same field.
      if (ok) Show(s, item == 23 ? 29 : 23, v);
      break;
    }
    case 26: c.record.set(f.value7, Read(s, 26, &ok)); break;
    default: {
      bool found = false;
      for (const Radio63& r : kRadios63)
        if (r.item == item && TKGetItemValue(s, item) != 0) {
          c.record.set(f.choice, r.choice);
          found = true;
        }
      // Reached by a radio that is off or an item this palette does not store; nothing is written.
      if (!found) return;
    }
  }
  if (!ok) return;
  Store(s, c);
  if (picture) UpdateEntryHelpPicture63();
}

void EntryPaletteHit63(int16_t item) {
  Current c;
  if (!GetCurrent(kEntryPalette63, &c)) return;
  const int16_t s = kEntryPalette63;
  for (const Radio63& r : kRadios63) {
    if (r.item != item) continue;
    // The order matters: the commit stores only a radio that is on, and the three updates read the
    // radios to set the enabled items, the visible texts and the picture.
    TKSetRadio(s, item);
    CommitEntryItem63(item);
    UpdateEntryChoiceItems63();
    UpdateEntryPitchItems63();
    UpdateEntryHelpPicture63();
    return;
  }
}

// Does nothing when the toolkit has no close hook installed. Windows 373 and 203 are closed along
// with the three palettes.
void CloseEntryPalettes() {
  auto close = GetToolkitHooks().closeWindowByNumber;
  if (!close) return;
  for (int16_t w : {kEntryPalette61, kEntryPalette62, kEntryPalette63, int16_t(373), int16_t(203)}) close(w);
}
