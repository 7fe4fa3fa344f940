/*
 * Runs three option palettes with one set of routines, each palette described by a constant table
 * that maps the fields of the process record to item numbers. The routines fetch the current
 * process's record on entry and do nothing when the palette is closed or the process does not fit.
 * A hit first changes the radio or check on screen, then Commit reads that item back and stores
 * it, and only then are the enabling, the opener labels, the tabs and the markers brought up to
 * date. The contour tabs are told through a replaceable set of hooks, the pocket pages through
 * their dialog objects.
 */
#include "ui/processdlg/option_palettes.h"

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "document/defaults/process_sections.h"
#include "document/op_info.h"
#include "document/processes.h"
#include "geometry/macro_number.h"
#include "platform/dialogs.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/font_resources.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/text_style.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "ui/dialogs/process_options.h"
#include "ui/framework/tool_widths.h"
#include "ui/processdlg/mill_feature_tab.h"
#include "ui/processdlg/pocket_dialog.h"
#include "ui/processdlg/pocket_main_tab.h"
#include "ui/processdlg/pocket_solids_tab.h"
#include "ui/processdlg/proc_popups.h"

namespace {

using namespace OpInfoOption;

// Replaced as a whole by SetOptionPaletteHooks: a later set does not merge with the earlier one,
// so a member it leaves null goes quiet.
OptionPaletteHooks gHooks;

// Serves two tests: a G or H below it counts as not set and may take the record's depth, and an
// angle B within it of zero switches off the coupling of H and K.
constexpr double kUnset = 5e-5;
constexpr int16_t kContourMainTab = 132;
constexpr int16_t kContourSolidsTab = 134;

// Index shared by kValueFields, kValueChecks and Palette::value, so all three must keep this
// order. The letters skip from H to K, which makes kK 8 and the count 9.
enum Value { kA, kB, kC, kD, kE, kF, kG, kH, kK, kValueCount };
constexpr OpInfoField<double> kValueFields[kValueCount] = {kValueA, kValueB, kValueC, kValueD, kValueE,
                                                           kValueF, kValueG, kValueH, kValueK};
// The check codes of the value items: lengths at least 0, the angles any number, G and H above 0.
constexpr int32_t kValueChecks[kValueCount] = {kTKCheckNonNegative, kTKCheckAny,      kTKCheckNonNegative,
                                               kTKCheckNonNegative, kTKCheckAny,      kTKCheckNonNegative,
                                               kTKCheckPositive,    kTKCheckPositive, kTKCheckNonNegative};

// One palette of the family: its items for each field of the block (0: not on the palette).
struct Palette {
  // The members are filled by position in the tables below, so a new one must be added at the same
  // place in all three.
  int16_t window;
  int16_t section, kindSection;
  int16_t mode[3];
  // Indexed by Value. The text beside a value item is taken to be the next item number, so the two
  // must stay adjacent.
  int16_t value[kValueCount];
  int16_t sub[2];
  // Each pair holds the radio for the stored value 1 and the one for 0; the third pair is listed
  // the other way round, zero first.
  int16_t switch1On, switch1Off, switch2On, switch2Off, switch3Zero, switch3One;
  int16_t flag1, flag2;
  int16_t kText;  // the text beside K, enabled with it
  std::vector<int16_t> statics;
  std::vector<int16_t> mode2Only;  // value items and their texts enabled only in mode 2
  // Named after the sub-mode in which the items are hidden: hiddenSub0 holds H, K and their texts,
  // hiddenSub1 holds G and its text.
  std::vector<int16_t> hiddenSub0, hiddenSub1;
};

// Reading example: value A is item 1 with its text at 2, G is item 35 with its text at 36, and the
// two zeros after 28 and 29 say that switch 2 is not on this palette.
const Palette k94{94, kContourOptionDefaults, 1, {17, 18, 19}, {1, 3, 5, 7, 9, 11, 35, 13, 15}, {30, 31},
                  28, 29, 0, 0, 33, 34, 37, 38, 32,
                  {20, 21, 22, 23, 24, 25, 26, 27, 32},
                  {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 20, 21, 22, 23, 24, 25, 26, 27},
                  {13, 14, 15, 16, 32}, {35, 36}};
// D, E and F are 0 here, as are both flags; the routines skip these fields and their stored values
// stay as they are.
const Palette k90{90, kContourOptionDefaults, 1, {10, 11, 12}, {1, 3, 5, 0, 0, 0, 26, 15, 17}, {13, 14},
                  20, 21, 22, 23, 24, 25, 0, 0, 19,
                  {7, 8, 9, 19},
                  {1, 2, 3, 4, 5, 6, 7, 8, 9},
                  {15, 16, 17, 18, 19}, {26, 27}};
// Has neither switch 1 nor switch 2, and its kind section is 2 where the contour palettes use 1.
const Palette k89{89, kPocketOptionDefaults, 2, {21, 22, 23}, {1, 3, 5, 7, 9, 11, 33, 26, 28}, {24, 25},
                  0, 0, 0, 0, 31, 32, 35, 36, 30,
                  {13, 14, 15, 16, 17, 18, 19, 20, 30},
                  {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20},
                  {26, 27, 28, 29, 30}, {33, 34}};

// Null for another window number, which is how DefaultOptionDepth comes to ignore windows outside
// the family.
const Palette* PaletteOf(int16_t window) {
  switch (window) {
    case 89: return &k89;
    case 90: return &k90;
    case 94: return &k94;
    default: return nullptr;
  }
}

bool IsOpen(int16_t window) { return GetWindowOfNumber(window) != nullptr; }

// False for a process number outside 1 to kMaxProcesses or with status 0; r is then left
// untouched, so callers must not read it.
bool CurrentRecord(trOpInfo* r) {
  const int16_t p = GetCurrentProcess();
  if (p < 1 || p > kMaxProcesses || GetProcessStatus(p) == 0) return false;
  *r = ProcessOpInfo(p);
  return true;
}

// The palette's hooks run only while it is open and over a mill contour or pocket process.
bool Usable(const Palette& p, trOpInfo* r) {
  // Also fills r for the caller. The window is tested first, so a closed palette costs no record
  // lookup.
  if (!IsOpen(p.window) || !CurrentRecord(r)) return false;
  return r->machineType() == 0 && (r->kind() == 1 || r->kind() == 2);
}

int16_t Tool() { return GetProcessTool(GetCurrentProcess()); }

// modeChanged compares modes as ModeOf reads them, so the kind's defaults are left alone by edits
// of values, sub-mode, switches and flags.
void Store(const Palette& p, const trOpInfo& r, bool modeChanged) {
  SetProcessOpInfo(GetCurrentProcess(), r);
  SaveProcessDefaults(r, p.section);
  if (modeChanged) SaveProcessDefaults(r, p.kindSection);
}

int16_t ValueOfItem(const Palette& p, int16_t item) {
  // Fields missing from a palette are stored as item 0, so without this test item 0 would match D
  // on palette 90.
  if (item <= 0) return -1;
  for (int v = 0; v < kValueCount; ++v)
    if (p.value[v] == item) return int16_t(v);
  return -1;
}

// Position of the item in the list, which is also the mode or sub-mode value it stands for, or -1.
// Entries of 0 never match.
int16_t IndexIn(const int16_t* items, int n, int16_t item) {
  for (int i = 0; i < n; ++i)
    if (items[i] != 0 && items[i] == item) return int16_t(i);
  return -1;
}

// Like Show, ignores item 0, so the rules can name every field without asking whether the palette
// has it.
void Enable(int16_t window, int16_t item, bool on) {
  if (item > 0) TKEnableItem(window, item, on);
}
void Show(int16_t window, int16_t item, bool shown) {
  if (item > 0) TKSetItemVisible(window, item, shown);
}

// The range 0 to 32767 covers the whole text, so typing replaces the old value.
void SelectText(int16_t window, int16_t item) {
  if (item <= 0) return;
  if (WindowPtr w = GetWindowOfNumber(window); w && IsDialog(w)) SelectDialogItemText(w, item, 0, 32767);
}

// Skips a field that is not on the palette and an item without a record in the window's table.
void ShowValue(const Palette& p, int v, double value) {
  if (p.value[v] > 0 && TKItemRec(p.window, p.value[v])) SetItemReal(p.window, p.value[v], value);
}

// A stored mode outside 0 to 2 is treated as mode 0, so 3 or -1 lights the first radio; the record
// itself is not corrected here.
int16_t ModeOf(const trOpInfo& r) {
  const int32_t m = r.get(kMode);
  return m >= 0 && m <= 2 ? int16_t(m) : int16_t(0);
}
// Every stored value other than 1 counts as sub-mode 0.
int16_t SubModeOf(const trOpInfo& r) { return r.get(kSubMode) == 1 ? int16_t(1) : int16_t(0); }

// Puts the edit selection on the value the user is likely to type next: H or G in mode 1, A in
// mode 2. Mode 0 leaves the selection alone.
void SelectForMode(const Palette& p, int16_t mode, int16_t sub) {
  if (mode == 1) SelectText(p.window, sub == 1 ? p.value[kH] : p.value[kG]);
  else if (mode == 2) SelectText(p.window, p.value[kA]);
}

// K and its text: enabled in mode 2 only, and only while the sub-mode shows them.
void EnableK(const Palette& p, int16_t mode, int16_t sub) {
  const bool on = mode == 2 && sub != 0;
  for (int16_t i : {p.value[kK], int16_t(p.value[kK] + 1), p.kText}) Enable(p.window, i, on);
}

// The sub-mode group: G for sub-mode 0, H and K for 1, enabled while the mode is not 0.
// The toolkit shows a numeric item when it enables it, so the sub-mode's hiding comes last.
void ApplySubModeRules(const Palette& p, int16_t mode, int16_t sub) {
  // In mode 0 both sub-mode radios and G and H are disabled, whatever the sub-mode.
  const bool group = mode != 0;
  for (int16_t i : p.sub) Enable(p.window, i, group);
  // All three palettes have G and H; with a G or H of 0 the added 1 would address item 1, which is
  // value A.
  for (int16_t i : {p.value[kG], int16_t(p.value[kG] + 1), p.value[kH], int16_t(p.value[kH] + 1)})
    Enable(p.window, i, group);
  // K is stricter than G and H: in mode 1 with sub-mode 1, H can be edited while K stays disabled.
  EnableK(p, mode, sub);
  for (int16_t i : p.hiddenSub1) Show(p.window, i, sub == 0);
  for (int16_t i : p.hiddenSub0) Show(p.window, i, sub != 0);
  // Shown again above: a disabled numeric item stays hidden, as the toolkit keeps it.
  for (int16_t i : {p.value[kG], p.value[kH], p.value[kK]})
    if (i > 0 && !TKIsItemEnabled(p.window, i)) Show(p.window, i, false);
}

// Mode 2 frees the values A to F that the palette has, mode 1 the third switch and the flags. The
// sub-mode rules run last because they also decide visibility.
void ApplyModeRules(const Palette& p, int16_t mode, int16_t sub) {
  for (int16_t i : p.mode2Only) Enable(p.window, i, mode == 2);
  for (int16_t i : {p.switch3Zero, p.switch3One, p.flag1, p.flag2}) Enable(p.window, i, mode == 1);
  // Only palette 90 ties these radios to the mode; the switch 1 radios of palette 94 are left as
  // Build set them.
  if (p.window == kOptionPalette90) {
    for (int16_t i : {p.switch1On, p.switch1Off, p.switch2On, p.switch2Off}) Enable(p.window, i, mode != 0);
    // Switch 2 is loaded with the block but never edited on this palette.
    Show(p.window, p.switch2On, false);
    Show(p.window, p.switch2Off, false);
  }
  ApplySubModeRules(p, mode, sub);
}

// ---- Opener buttons -------------------------------------------------------------------------

std::string ListText(int16_t list, int16_t index) {
  char text[256] = {};
  getlocalresstr(text, list, index);
  return text;
}

// Accepts both kinds because SetUpOptionOpener turns the same item from a plain picture into a
// text picture and back as the mode changes. An item without a record gives false.
bool IsSwitch(int16_t window, int16_t item) {
  const DlogItemRec* r = TKItemRec(window, item);
  if (!r) return false;
  switch (r->kind) {
    case kTKPictureCOCO:
    case kTKTextPictCOCO: return true;
    default: return false;
  }
}

bool ContourPaletteOpen() { return IsOpen(kOptionPalette90) || IsOpen(kOptionPalette94); }

// The pocket pages' wall buttons and the contour tabs' option buttons, as the palette's mode.
void RelabelOpeners(const Palette& p) {
  // Reads the record again, so a change must be stored before this is called or the buttons keep
  // the old label.
  trOpInfo r;
  if (!CurrentRecord(&r)) return;
  if (p.window == kOptionPalette89) {
    for (auto [window, item] : {std::pair<int16_t, int16_t>{kPocketMainPage, 177}, {kPocketSolidsPage, 109}})
      SetUpPocketWallSwitch(window, item, r, IsOpen(kOptionPalette89));
    return;
  }
  SetUpContourOptionOpeners();
}

// ---- The contour tabs and the markers ---------------------------------------------------------

void Call(void (*f)()) {
  if (f) f();
}
void Call(void (*f)(bool), bool on) {
  if (f) f(on);
}

void RebuildMarkers() { Call(GetProcMarkerHooks().rebuildUtilMarkers); }

// Mode 1 switches off the top item and hides the link radios; the depth step items are free in
// mode 0 only. In mode 2, for example, the top item is on, the radios are shown and the depth
// steps are off.
void TellContourTabs(int16_t mode) {
  Call(gHooks.enableTopItem, mode != 1);
  Call(gHooks.showLinkRadios, mode != 1);
  Call(gHooks.enableDepthStepItems, mode == 0);
  Call(gHooks.refreshMainTabChecks);
}

// Item 19 is the mode 2 radio of palette 94; the answer comes from the screen, not from the
// record.
bool Palette94ShowsMode2() { return IsOpen(kOptionPalette94) && TKGetItemValue(kOptionPalette94, 19) != 0; }

// The markers after a mode change of palette 90.
void UpdateMarkers90(int16_t oldMode, int16_t mode) {
  // Entering or leaving mode 1 rebuilds the markers, while moves between 0 and 2 do not. The
  // chain's CS is adopted as well, depending on palette 94: going from 0 to 2 adopts it unless
  // that palette already shows mode 2, and going from 2 to 0 adopts it only if it does.
  const bool shows2 = Palette94ShowsMode2();
  switch (mode) {
    case 0:
      if (oldMode == 1) {
        RebuildMarkers();
        Call(gHooks.adoptChainCSAndRedraw);
      } else if (shows2) {
        Call(gHooks.adoptChainCSAndRedraw);
      }
      break;
    case 1:
      if (oldMode == 1) break;
      RebuildMarkers();
      if (!shows2) Call(gHooks.adoptChainCSAndRedraw);
      break;
    case 2:
      if (oldMode == 1) RebuildMarkers();
      else if (!shows2) Call(gHooks.adoptChainCSAndRedraw);
      break;
    default: break;
  }
}

void UpdateFeatureTab() {
  if (CMillFeatTab* tab = FeatTabOf(kMillFeatTabWindow)) tab->UpdateFeatTabItems();
}

// What every hit ends with: the contour main tab's check 122 is free in mode 0 only; the pocket
// pages and the feature tab follow palette 89.
void AfterHit(const Palette& p) {
  trOpInfo r;
  // Fetched after Commit has stored, so the mode used below is the new one.
  if (!CurrentRecord(&r)) return;
  if (p.window == kOptionPalette89) {
    if (auto* main = dynamic_cast<PockMainTab*>(DialogObjectOf(kPocketMainPage))) main->RefreshAll(true);
    if (auto* solids = dynamic_cast<PockSolidTab*>(DialogObjectOf(kPocketSolidsPage))) solids->RefreshRules();
    UpdateFeatureTab();
    return;
  }
  Call(gHooks.enableMainCheck122, ModeOf(r) == 0);
  if (p.window == kOptionPalette90) {
    Call(gHooks.refreshHeightsControllers);
    UpdateFeatureTab();
  }
}

// ---- The palette operations ---------------------------------------------------------------------

void Build(const Palette& p) {
  // The items are set up first, then the mode rules enable and hide them, and the window is shown
  // last, so it never appears half set. Running the rules earlier would act on items not yet
  // initialised.
  trOpInfo r;
  if (!Usable(p, &r)) return;
  const int16_t s = p.window;
  const int16_t mode = ModeOf(r), sub = SubModeOf(r);
  for (int v = 0; v < kValueCount; ++v) {
    const int16_t item = p.value[v];
    if (item <= 0) continue;
    TKInitNumericEditText(true, s, item, 0, kValueChecks[v], 0, 0, 0, 0, nullptr, nullptr, nullptr);
    TKInitStaticText(true, s, int16_t(item + 1), 0);
    SetItemReal(s, item, r.get(kValueFields[v]));
  }
  for (int i = 0; i < 3; ++i) TKInitRadio(true, 1, mode == i, s, p.mode[i], 0);
  if (p.switch1On > 0) {
    const bool on = r.get(kSwitch1) != 0;
    TKInitRadio(true, 2, on, s, p.switch1On, 0);
    TKInitRadio(true, 2, !on, s, p.switch1Off, 0);
  }
  for (int i = 0; i < 2; ++i) TKInitRadio(true, 3, sub == i, s, p.sub[i], 0);
  {
    const bool one = r.get(kSwitch3) != 0;
    TKInitRadio(true, 4, !one, s, p.switch3Zero, 0);
    TKInitRadio(true, 4, one, s, p.switch3One, 0);
  }
  if (p.switch2On > 0) {
    const bool on = r.get(kSwitch2) != 0;
    TKInitRadio(true, 5, on, s, p.switch2On, 0);
    TKInitRadio(true, 5, !on, s, p.switch2Off, 0);
  }
  if (p.flag1 > 0) TKInitCheck(true, r.get(kFlag1) != 0 ? 1 : 0, s, p.flag1, 0);
  if (p.flag2 > 0) TKInitCheck(true, r.get(kFlag2) != 0 ? 1 : 0, s, p.flag2, 0);
  for (int16_t i : p.statics) TKInitStaticText(true, s, i, 0);
  ApplyModeRules(p, mode, sub);
  SelectForMode(p, mode, sub);
  if (p.window == kOptionPalette90) {
    // Mode 0 stores the record as it stands; the main tab's item 62 is free in mode 0 only.
    if (mode == 0) SetProcessOpInfo(GetCurrentProcess(), r);
    Call(gHooks.enableMainItem62, mode == 0);
  }
  ShowWindowSlot(s, true);
}

void Load(const Palette& p, int16_t item) {
  trOpInfo r;
  if (!Usable(p, &r)) return;
  // Radios, checks and texts give -1 and are left alone; only value items are refilled.
  const int16_t v = ValueOfItem(p, item);
  if (v >= 0) ShowValue(p, v, r.get(kValueFields[v]));
}

void Commit(const Palette& p, int16_t item) {
  trOpInfo r;
  if (!Usable(p, &r)) return;
  const int16_t s = p.window;
  // Taken before the edit, so that Store can tell whether the mode moved.
  const int16_t oldMode = ModeOf(r);
  bool relabel = false;
  if (const int16_t v = ValueOfItem(p, item); v >= 0) {
    const double value = GetItemReal(s, item);
    // A number that cannot be used leaves the record and the defaults as they were.
    if (!std::isfinite(value)) return;
    r.set(kValueFields[v], value);
    const double angle = r.get(kValueB);
    // A new angle keeps H and recomputes K from it, for a zero angle too. Editing H or K instead
    // recomputes the other, and only while the angle is not practically zero.
    if (v == kB) {
      relabel = true;
      const double k = OptionHeightFromWidth(r.get(kValueH), Tool(), angle);
      r.set(kValueK, k);
      ShowValue(p, kK, k);
    } else if (v == kH && std::fabs(angle) > kUnset) {
      const double k = OptionHeightFromWidth(value, Tool(), angle);
      r.set(kValueK, k);
      ShowValue(p, kK, k);
    } else if (v == kK && std::fabs(angle) > kUnset) {
      const double h = OptionWidthFromHeight(value, Tool(), angle);
      r.set(kValueH, h);
      ShowValue(p, kH, h);
    }
  } else if (const int16_t m = IndexIn(p.mode, 3, item); m >= 0) {
    // A radio is stored only when it is already on, so Hit must call TKSetRadio before Commit. An
    // unchanged mode returns here without writing the defaults again.
    if (TKGetItemValue(s, item) == 0 || r.get(kMode) == m) return;
    r.set(kMode, int32_t(m));
    // Mode 2 is the one whose opener label carries value B; Hit relabels the openers for the other
    // modes.
    relabel = m == 2;
  } else if (const int16_t sm = IndexIn(p.sub, 2, item); sm >= 0) {
    if (TKGetItemValue(s, item) == 0 || r.get(kSubMode) == sm) return;
    r.set(kSubMode, sm);
  } else if (item == p.switch1On || item == p.switch1Off) {
    const uint8_t b = item == p.switch1On ? 1 : 0;
    if (TKGetItemValue(s, item) == 0 || r.get(kSwitch1) == b) return;
    r.set(kSwitch1, b);
  } else if (item == p.switch2On || item == p.switch2Off) {
    const uint8_t b = item == p.switch2On ? 1 : 0;
    if (TKGetItemValue(s, item) == 0 || r.get(kSwitch2) == b) return;
    r.set(kSwitch2, b);
  } else if (item == p.switch3Zero || item == p.switch3One) {
    const int32_t b = item == p.switch3One ? 1 : 0;
    if (TKGetItemValue(s, item) == 0 || r.get(kSwitch3) == b) return;
    r.set(kSwitch3, b);
  } else if (item == p.flag1 || item == p.flag2) {
    const OpInfoField<uint8_t> f = item == p.flag1 ? kFlag1 : kFlag2;
    const uint8_t b = TKGetItemValue(s, item) != 0 ? 1 : 0;
    if (r.get(f) == b) return;
    r.set(f, b);
  } else {
    return;
  }
  // Must precede the relabelling, which reads the stored record and not r.
  Store(p, r, ModeOf(r) != oldMode);
  if (relabel) RelabelOpeners(p);
}

void Hit(const Palette& p, int16_t item) {
  trOpInfo r;
  if (!Usable(p, &r)) return;
  const int16_t s = p.window;
  if (const int16_t m = IndexIn(p.mode, 3, item); m >= 0) {
    // A click on the radio that is already on ends here, without even the final AfterHit.
    if (TKGetItemValue(s, item) != 0) return;
    // The old mode is kept from the record read on entry, since Commit is about to overwrite it
    // and the marker rules need both.
    const int16_t oldMode = ModeOf(r), sub = SubModeOf(r);
    TKSetRadio(s, item);
    // Runs before Commit because it stores the record itself; Commit then reads that record, adds
    // the mode and saves the defaults with the filled-in depth included.
    if (m != 0) DefaultOptionDepth(m, sub, s);
    Commit(p, item);
    RelabelOpeners(p);
    ApplyModeRules(p, m, sub);
    SelectForMode(p, m, sub);
    if (p.window != kOptionPalette89) {
      TellContourTabs(m);
      if (p.window == kOptionPalette94) {
        // Only a move into or out of mode 1 matters here: 0 to 1 rebuilds the markers, 0 to 2 does
        // not.
        if ((oldMode == 1) != (m == 1)) RebuildMarkers();
      } else {
        UpdateMarkers90(oldMode, m);
      }
    }
  } else if (const int16_t sm = IndexIn(p.sub, 2, item); sm >= 0) {
    if (TKGetItemValue(s, item) != 0) return;
    const int16_t mode = ModeOf(r);
    TKSetRadio(s, item);
    // Gives the newly chosen value a depth if it has none, before the rules below reveal it; in
    // mode 0 it does nothing.
    DefaultOptionDepth(mode, sm, s);
    Commit(p, item);
    ApplySubModeRules(p, mode, sm);
    SelectText(s, sm == 0 ? p.value[kG] : p.value[kH]);
  } else if (item > 0 && (item == p.switch1On || item == p.switch1Off || item == p.switch2On ||
                          item == p.switch2Off || item == p.switch3Zero || item == p.switch3One)) {
    if (TKGetItemValue(s, item) != 0) return;
    TKSetRadio(s, item);
    Commit(p, item);
  } else if (item > 0 && (item == p.flag1 || item == p.flag2)) {
    // Checks have no early return: each hit flips the box and Commit stores the new state.
    TKToggleCheck(s, item);
    Commit(p, item);
  }
  // Also reached by hits on value items and texts, which match none of the branches above.
  AfterHit(p);
}

void SelectOptionText(const Palette& p) {
  trOpInfo r;
  if (!Usable(p, &r)) return;
  const int16_t sub = SubModeOf(r);
  SelectText(p.window, sub == 1 ? p.value[kH] : p.value[kG]);
}

}  // namespace

void SetOptionPaletteHooks(const OptionPaletteHooks& hooks) { gHooks = hooks; }
const OptionPaletteHooks& GetOptionPaletteHooks() { return gHooks; }

// The entry points below only bind a window number to its table, so a change in behaviour belongs
// in the shared routines.
void BuildOptionPalette89() { Build(k89); }
void BuildOptionPalette90() { Build(k90); }
void BuildOptionPalette94() { Build(k94); }
void LoadOptionItem89(int16_t item) { Load(k89, item); }
void LoadOptionItem90(int16_t item) { Load(k90, item); }
void LoadOptionItem94(int16_t item) { Load(k94, item); }
void CommitOptionItem89(int16_t item) { Commit(k89, item); }
void CommitOptionItem90(int16_t item) { Commit(k90, item); }
void CommitOptionItem94(int16_t item) { Commit(k94, item); }
void OptionPaletteHit89(int16_t item) { Hit(k89, item); }
void OptionPaletteHit90(int16_t item) { Hit(k90, item); }
void OptionPaletteHit94(int16_t item) { Hit(k94, item); }
void SelectOptionText89() { SelectOptionText(k89); }
void SelectOptionText90() { SelectOptionText(k90); }
void SelectOptionText94() { SelectOptionText(k94); }

void DefaultOptionDepth(int16_t mode, int16_t subMode, int16_t window) {
  const Palette* p = PaletteOf(window);
  trOpInfo r;
  if (!p || mode == 0 || !Usable(*p, &r)) return;
  // The distance is taken without sign: a top of 0 and a bottom of -12.5 give 12.5. A G of 0 then
  // becomes 12.5, while a G of 3 is kept.
  const double depth = std::fabs(r.get(OpInfoMill::kTopZ) - r.get(OpInfoMill::kBottomZ));
  if (subMode == 0) {
    if (r.get(kValueG) >= kUnset) return;
    r.set(kValueG, depth);
  } else if (subMode == 1) {
    if (r.get(kValueH) >= kUnset) return;
    r.set(kValueH, depth);
    // K is cleared with it, so an old K does not stand beside the new H.
    r.set(kValueK, 0.0);
  } else {
    return;
  }
  // Stores into the process only; the defaults are written by the Commit that follows in Hit.
  SetProcessOpInfo(GetCurrentProcess(), r);
  for (int v : {kG, kH, kK}) ShowValue(*p, v, r.get(kValueFields[v]));
}

void SetUpOptionOpener(int16_t window, int16_t item, int16_t mode, double value, bool on) {
  if (!IsOpen(window) || !TKItemRec(window, item)) return;
  // Every mode other than 1 and 2 gets the plain picture, so an unexpected value still leaves a
  // working switch.
  if (mode != 1 && mode != 2) {
    TKInitPictureCOCO(true, on, window, item, 0, false);
    return;
  }
  std::string text;
  if (mode == 1) {
    text = ListText(25, 4);
  } else {
    char number[256];
    FormatMacroNumber(value, number);
    text = std::string(number) + ListText(143, 4);
  }
  FontRec font{0, 0};
  GetFontRes(&font, kOptionButtonFontRecord);
  TextStyleBlock style = TKTextStyle(text.c_str(), font.font, font.size);
  // Style 2 for the profile mode's label, 3 for the value of the tapered mode.
  style.style = mode == 1 ? 2 : 3;
  TKInitTextPictCOCO(true, on, window, item, &style, 0, 0);
  TKSetItemTitle(window, item, text.c_str());
}

void SetUpContourOptionOpeners() {
  trOpInfo r;
  if (!CurrentRecord(&r) || r.machineType() != 0 || r.kind() != 1) return;
  // The two contour palettes share these buttons, so either one being open turns them on.
  const bool on = ContourPaletteOpen();
  const int16_t mode = GetOptionMode(r);
  const double b = r.get(kValueB);
  // Only the contour tabs' switches: other dialogs' windows 132 and 134 hold other items there.
  if (IsSwitch(kContourMainTab, 115)) SetUpOptionOpener(kContourMainTab, 115, mode, b, on);
  if (IsSwitch(kContourSolidsTab, 94)) SetUpOptionOpener(kContourSolidsTab, 94, mode, b, on);
}
