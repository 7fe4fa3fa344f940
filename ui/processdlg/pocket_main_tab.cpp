/*
 * Runs the main page of the pocket dialog, carrying values between its items and the current
 * process's record. HitItem changes what the screen shows, StoreItem puts one item into a freshly
 * read record and writes that back, LoadItem goes the other way, and RefreshAll derives which
 * items are enabled or visible. The Z-level items belong to the heights group, which changes the
 * record itself, so a record copy taken before its commit is out of date afterwards. Values the
 * solids, entry and feature pages also show are passed on at once, directly or through the dialog
 * hooks.
 */
#include "ui/processdlg/pocket_main_tab.h"

#include <cmath>
#include <initializer_list>
#include <limits>

#include "document/defaults/process_sections.h"
#include "document/defaults/shared_process_defaults.h"
#include "document/op_info_setters.h"
#include "document/op_services.h"
#include "document/opcreate/creation_state.h"
#include "document/processes.h"
#include "platform/dialogs.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/font_resources.h"
#include "services/log.h"
#include "toolkit/dlog/item_handlers.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/text_style.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"
#include "document/process_axis_rotate.h"
#include "geometry/coord_systems.h"
#include "geometry/workgroups.h"
#include "geometry/machine_def_seam.h"
#include "machine/workpieces/tg_table.h"
#include "machine/workpieces/wp_table.h"
#include "platform/resources.h"
#include "toolkit/items/item_tracking.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/taborder/tab_order.h"
#include "tools/material/material_callbacks.h"
#include "ui/dialogs/machining_calculator.h"
#include "ui/dialogs/process_options.h"
#include "ui/framework/machine_popups.h"
#include "ui/processdlg/heights_group.h"
#include "ui/processdlg/machine_menus.h"
#include "ui/processdlg/pocket_dialog.h"
#include "ui/processdlg/option_palettes.h"
#include "ui/processdlg/pocket_solids_tab.h"

namespace {

// Makes a field descriptor from a byte position in the record. The type argument fixes how many
// bytes are read and written, so two descriptors for one position must agree on it.
template <class T>
constexpr OpInfoField<T> F(int32_t at) {
  return OpInfoField<T>{at};
}
constexpr auto kPockOpt79 = F<uint8_t>(14);
constexpr auto kPockOpt52B = F<uint8_t>(15);
constexpr auto kPockOpt58 = F<uint8_t>(16);
constexpr auto kTopZ = F<double>(410);
constexpr auto kBottomZ = F<double>(402);
constexpr auto kClearanceZ = F<double>(57);
constexpr auto kAuxZ = F<double>(49);
constexpr auto kZiv1 = F<double>(65);
constexpr auto kZiv2 = F<double>(3161);
// The three fields kZiv1, kZiv2 and kZiv3 back items 15, 17 and 19, the same items that the
// material lookup buttons 90, 91 and 92 fill.
constexpr auto kZiv3 = F<double>(3169);
constexpr auto kWorkgroupOn = F<uint8_t>(418);
constexpr auto kPockOpt51 = F<uint8_t>(3109);
// Kept beside kDepthStep because the two can differ: with a single cut over linked heights the
// actual step is the full depth less kZStock.
constexpr auto kActualDepthStep = F<double>(3177);
constexpr auto kDepthStep = F<double>(3185);
constexpr auto kNumCuts = F<int16_t>(3201);
constexpr auto kDirOption = F<uint8_t>(3206);
constexpr auto kDirXPositive = F<uint8_t>(3209);
constexpr auto kDirYPositive = F<uint8_t>(3210);
constexpr auto kDirAlongX = F<uint8_t>(3211);
constexpr auto kPocketStyle = F<int32_t>(3213);
constexpr auto kDirCorner = F<int32_t>(3218);
// The directional style keeps its step-over here, apart from kStepOverFrac, so each kind of style
// remembers its own value in item 21.
constexpr auto kDirStepOverFrac = F<double>(3230);
constexpr auto kWallMode = F<int32_t>(3238);
constexpr auto kStepOverFrac = F<double>(3326);
constexpr auto kPockOpt52 = F<int32_t>(3342);
constexpr auto kEntryMode = F<int32_t>(3346);
constexpr auto kPockCount99 = F<int16_t>(3374);
constexpr auto kWithCleanup = F<int32_t>(3384);
constexpr auto kZStock = F<double>(3504);
constexpr auto kCleanupPassA = F<uint8_t>(3520);
constexpr auto kCleanupPassB = F<uint8_t>(3800);
constexpr auto kStockMode = F<int32_t>(3555);
// Tells whether kStockMode has been chosen. While it is 0 the mode is not looked at and radio 153
// is the one shown on.
constexpr auto kStockModeSet = F<uint8_t>(3563);
constexpr auto kStockSingle = F<double>(3564);
constexpr auto kStockA = F<double>(3572);
constexpr auto kStockB = F<double>(3580);
constexpr auto kWallValue = F<double>(3250);
constexpr auto kZBase = F<double>(492);  // the first value of the Z-level block
constexpr auto kPositioningMode = F<int32_t>(545);
constexpr auto kWorkgroupField = F<int16_t>(420);

constexpr int16_t kAxisRotateWin = 173;
constexpr int16_t kWallsWindow = 89;
constexpr int16_t kFeaturePage = 133;
constexpr int16_t kAxisPage = 371;
// The entry windows: user plunge, ramp, helix, the fourth entry window and periphery ramp.
constexpr int16_t kEntryWindows[] = {61, 62, 63, 373, 203};
// The Z-level group's items on this page, in the order SetZGroupRadio reloads them.
constexpr int16_t kZReload[] = {180, 159, 158, 160, 162, 165, 168, 171, 174};
// The page's custom tab order.
constexpr int16_t kTabOrder[] = {15, 17, 19, 21, 118, 122, 125, 37, 34, 154, 43, 46, 149, 142, 146, 97, 99, 3,
                                 168, 160, 165, 5, 162, 7, 9, 54, 180, 174, 171, 12, 76, 95, 56, 132, 40};

constexpr int16_t kPocketDefaults = 2;

// The plain value items: item and field.
struct PockRealItem {
  int16_t item;
  OpInfoField<double> field;
};
// Two fields appear twice: 43 and 122 share 3119, 46 and 125 share 3334. The first item of each
// pair shows in the offset style and the second in the zigzag style, so one value serves both
// styles.
constexpr PockRealItem kPockRealItems[] = {{40, F<double>(3111)}, {43, F<double>(3119)},  {46, F<double>(3334)},
                                   {76, F<double>(3222)}, {97, F<double>(3358)},  {118, F<double>(3376)},
                                   {122, F<double>(3119)}, {125, F<double>(3334)}, {132, F<double>(3424)}};
// Checks whose field is their state.
struct PockCheckItem {
  int16_t item;
  OpInfoField<uint8_t> field;
};
// Items 52, 79 and 33 are left out because their state is not simply their field: the first two
// are inverted and the third follows the coolant code. The checks 116 and 189 use the fields that
// pop-up 190 sets.
constexpr PockCheckItem kChecks[] = {{50, F<uint8_t>(3203)},  {51, F<uint8_t>(3109)},  {93, F<uint8_t>(3208)},
                                 {112, F<uint8_t>(3204)}, {113, F<uint8_t>(3522)}, {114, F<uint8_t>(3392)},
                                 {116, F<uint8_t>(3520)}, {117, F<uint8_t>(3389)}, {128, F<uint8_t>(3388)},
                                 {129, F<uint8_t>(3391)}, {131, F<uint8_t>(3390)}, {136, F<uint8_t>(3212)},
                                 {137, F<uint8_t>(3399)}, {140, F<uint8_t>(3393)}, {141, F<uint8_t>(3394)},
                                 {178, F<uint8_t>(3796)}, {189, F<uint8_t>(3800)}, {58, F<uint8_t>(16)},
                                 {81, F<uint8_t>(418)}};

// Null tells the caller that the item is no plain check. HitItem and StoreItem both rely on that
// to tell checks from other items.
const PockCheckItem* CheckOf(int16_t item) {
  for (const PockCheckItem& c : kChecks)
    if (c.item == item) return &c;
  return nullptr;
}
const PockRealItem* RealOf(int16_t item) {
  for (const PockRealItem& r : kPockRealItems)
    if (r.item == item) return &r;
  return nullptr;
}

bool In(int16_t item, std::initializer_list<int16_t> list) {
  for (int16_t i : list)
    if (i == item) return true;
  return false;
}

// Returns a new copy at each call. Changes to it reach the process only through SetProcessOpInfo,
// which writes the whole record, so a copy held across another store would undo that store.
trOpInfo Record() {
  trOpInfo r{};
  GetProcessOpInfo(&r, GetCurrentProcess());
  return r;
}

int16_t Tool() { return GetProcessTool(GetCurrentProcess()); }

// The step-over length of a fraction of the tool's diameter and back.
double StepOverLength(double fraction) { return PercentOfToolDia(Tool(), fraction); }
// The inverse of StepOverLength. Both use the tool the process has at the time of the call, so
// changing the tool changes the length shown for the same stored fraction.
double StepOverFraction(double length) { return LengthToToolDiaFraction(Tool(), length); }

// The two tests let callers write to the solids page without first finding out whether it is open
// or has the item.
void ShowReal(int16_t window, int16_t item, double value) {
  if (GetWindowOfNumber(window) && TKItemRec(window, item)) SetItemReal(window, item, value);
}

// The commit a value picked from the geometry into an item makes.
void CommitOnPick(int16_t window, int16_t item) {
  if (CDlog* page = DialogObjectOf(window)) page->StoreItem(item);
}
// The Z bottom of the Z-level group (item 174): while the unlinked radio is off the item holds the
// linked base, which a pick does not change.
void CommitZBottomOnPick(int16_t window, int16_t item) {
  // Writing the linked base back discards the picked value, so the item keeps agreeing with the
  // record.
  if (TKGetItemValue(window, 157) == 0) {
    if (TKItemRec(window, item)) SetItemReal(window, item, Record().get(kZBase));
    return;
  }
  CommitOnPick(window, item);
}

bool WindowOpen(int16_t window) { return GetWindowOfNumber(window) != nullptr; }

void CloseWindowNumber(int16_t window) {
  if (!WindowOpen(window)) return;
  // The toolkit supplies the closing function; without one installed the window stays open.
  if (auto close = GetToolkitHooks().closeWindowByNumber) close(window);
}

// An open window comes to the front; otherwise the dialog host opens it.
void OpenOrFront(int16_t window, bool entryChanged) {
  if (WindowOpen(window)) {
    SelectWindowSlot(window, 1);
    return;
  }
  if (auto open = GetPocketDialogHooks().openPageWindow) open(window, entryChanged);
}

std::string ListText(int16_t list, int16_t index) {
  char text[256] = {};
  getlocalresstr(text, list, index);
  return text;
}

TextStyleBlock PromptStyle(const std::string& text) {
  FontRec font{0, 0};
  GetFontRes(&font, kOptionButtonFontRecord);
  // The style is computed from the text itself together with the option buttons' font record, so
  // it has to be made again for a new text.
  return TKTextStyle(text.c_str(), font.font, font.size);
}

void InitTextSwitch(int16_t window, int16_t item, const std::string& text, bool on) {
  const TextStyleBlock style = PromptStyle(text);
  TKInitTextPictCOCO(true, on, window, item, &style, 0, 0);
  TKSetItemTitle(window, item, text.c_str());
}

// The summary of the process's rotation about the rotary axis that switch 94 shows.
std::string AxisRotationText() {
  AxisRotateBlock block{};
  ReadAxisRotateBlock(&block, GetCurrentProcess());
  char number[64];
  // One decimal after a blank: 90 becomes 90.0. The buffer size is passed on, so a very large
  // number is cut off and not written past the end.
  std::snprintf(number, sizeof number, " %.1f", block.value1);
  return ListText(kProcessOptionStrings, 17) + GetRotaryAxisLabel() + number;
}

// The cast gives null when the page is closed or its window holds another class, so one test at
// the call covers both cases.
PockSolidTab* SolidsTab() { return dynamic_cast<PockSolidTab*>(DialogObjectOf(kPocketSolidsPage)); }

void MirrorEntryExit(int16_t item, double value) {
  if (auto mirror = GetPocketDialogHooks().mirrorEntryExitValue) mirror(item, value);
}

// Items shown in one style mode only, in two, and never.
constexpr int16_t kOnlyOffset[] = {34, 36, 37, 39, 43, 45, 46, 48, 49, 52, 53, 58, 97, 99, 102, 103, 142, 144, 152, 153, 154};
// The lists are judged against StyleMode: offset is 1, zigzag is 3 and directional is 2. An item
// that should follow a style belongs in just one of them, since a later list would overrule an
// earlier one.
constexpr int16_t kOnlyZigZag[] = {115, 117, 118, 120, 122, 124, 125, 127, 128, 129, 130, 131, 134, 136, 137, 140, 141, 149, 151};
constexpr int16_t kOffsetAndZigZag[] = {42, 50, 51, 112, 113, 177, 178, 190, 191};
constexpr int16_t kOnlyDirectional[] = {59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 135, 146, 148};
// Hidden is not the same as unused. Items 3, 5, 7 and 9 are still set up, loaded from the record
// and handled by StoreItem.
constexpr int16_t kNeverShown[] = {3, 5, 7, 9, 35, 38, 41, 44, 47, 54, 55, 56, 57, 77, 95, 101, 109, 110, 111, 116, 189};

}  // namespace

// Works on the caller's copy; the caller must store it. With one cut and no relative Z levels the
// step is the full depth: top 0 and bottom -10 give 10, and a kZStock of 0.5 makes the actual step
// 9.5. In other cases CalcNumCuts does the work, with the radius given as 0 when there is no tool
// or its type is not 0.
void ApplyPocketDepthStepRule(trOpInfo& r, int16_t tool) {
  if (r.get(kNumCuts) == 1 && !r.HasRelativeZLevels()) {
    const double step = r.get(kTopZ) - r.get(kBottomZ);
    r.set(kDepthStep, step);
    r.set(kActualDepthStep, step - r.get(kZStock));
    return;
  }
  CalcNumCuts(r, tool > 0 && GetToolType(tool) == 0 ? GetMTlRad(tool) : 0.0);
}

void SetUpPocketWallSwitch(int16_t window, int16_t item, const trOpInfo& r, bool on) {
  // Lets both pocket pages be updated in turn even when only one of them is open or has the
  // switch.
  if (!GetWindowOfNumber(window) || !TKItemRec(window, item)) return;
  SetUpOptionOpener(window, item, int16_t(r.get(kWallMode)), r.get(kWallValue), on);
}

void TogglePocketWallSwitches(int16_t window, int16_t item) {
  // The new state is the opposite of the clicked switch, read before either switch is set up
  // again.
  const bool on = TKGetItemValue(window, item) == 0;
  const trOpInfo r = Record();
  // Both pages' switches show the walls window's state.
  SetUpPocketWallSwitch(kPocketMainPage, 177, r, on);
  SetUpPocketWallSwitch(kPocketSolidsPage, 109, r, on);
  if (on) {
    // On the main page item 177 has no field of its own, so this StoreItem leaves the record alone
    // and only shares the defaults and updates the other pages.
    if (CDlog* page = DialogObjectOf(window)) page->StoreItem(item);
    OpenOrFront(kWallsWindow, false);
  } else {
    CloseWindowNumber(kWallsWindow);
  }
}

// The heights group is made for the same window before the body runs. Without a window the
// constructor stops early, and no item is set up.
PockMainTab::PockMainTab(int16_t windowNumber)
    : CDlog(kPocketMainPageDialog, windowNumber, false),
      group_(std::make_unique<CHeightsGroup>(windowNumber, kPockMainTabHeights)) {
  if (!HasWindow()) return;
  const ToolkitHooks& tk = GetToolkitHooks();
  if (tk.windowFullRect && GetWindow()) {
    const Rect full = tk.windowFullRect(131, true);
    const int16_t w = int16_t(full.right - 20), h = int16_t(full.bottom - 37);
    if (w > 0 && h > 0) SizeWindow(GetWindow(), w, h, true);
  }
  SetUpItems();
  // Comes after SetUpItems because the refresh decides from the values of radios, checks and the
  // style pop-up, which must already hold the record's state.
  RefreshAll(false);
  // The tab set builds its pages from the last to the first, so the feature page, tab 2, already
  // exists when this page, tab 1, is made.
  if (auto told = GetPocketDialogHooks().featurePageMainMade; told && DialogObjectOf(kFeaturePage)) told();
}

PockMainTab::~PockMainTab() = default;

// Creates the items with states taken from one copy of the record, then loads the numeric values,
// and lists the tab order last. The mappings from field to entry here are the reverse of those in
// StoreItem, so a change to one needs the same change in the other.
void PockMainTab::SetUpItems() {
  const int16_t s = GetWindowNumber();
  const trOpInfo r = Record();
  struct Numeric {
    int16_t item, companion;
  };
  const Numeric numerics[] = {{3, 4},     {5, 6},     {7, 8},     {9, 10},    {12, 13},   {15, 16},   {17, 18},
                              {19, 20},   {21, 22},   {34, 35},   {37, 38},   {154, 155}, {40, 41},   {43, 44},
                              {46, 47},   {54, 55},   {56, 57},   {95, 96},   {76, 77},   {97, 98},   {99, 100},
                              {118, 119}, {122, 123}, {125, 126}, {132, 133}, {142, 143}, {146, 147}, {149, 150}};
  for (const Numeric& n : numerics) {
    // These items commit a value picked from the geometry at once; the others in this table get no
    // pick callback.
    const bool onPick = In(n.item, {3, 5, 7, 9, 34, 40, 118});
    TKInitNumericEditText(true, s, n.item, n.companion, kTKCheckAny, 0, 0, 0, 0,
                          onPick ? reinterpret_cast<void*>(&CommitOnPick) : nullptr, nullptr, nullptr);
  }
  for (const PockCheckItem& c : kChecks) TKInitCheck(true, r.get(c.field) ? 1 : 0, s, c.item, 0);
  // Checks 52 and 79 are on when their field is 0; StoreItem turns the value round in the same
  // way.
  TKInitCheck(true, r.get(kPockOpt52) == 0 ? 1 : 0, s, 52, 0);
  TKInitCheck(true, r.get(kPockOpt79) == 0 ? 1 : 0, s, 79, 0);
  // Only the low byte of the coolant code decides the check, while the pop-up further down is
  // chosen from the whole code.
  TKInitCheck(true, (r.get(F<int32_t>(9)) & 0xFF) != 0 ? 1 : 0, s, 33, 0);
  const int32_t mode = r.get(kStockMode);
  const bool set = r.get(kStockModeSet) != 0;
  // A stored mode of 1 turns radio 152 on only when kStockModeSet is not 0. With the flag clear,
  // or with another mode, 153 is on, so exactly one of the three starts on.
  TKInitRadio(true, 10, set && mode == 0, s, 39, 0);
  TKInitRadio(true, 10, set && mode == 1, s, 152, 0);
  TKInitRadio(true, 10, !(set && (mode == 0 || mode == 1)), s, 153, 0);
  TKInitRadio(true, 5, r.get(kDirOption) == 0, s, 59, 0);
  TKInitRadio(true, 5, r.get(kDirOption) == 1, s, 60, 0);
  // Radios 61 to 64 stand for the stored values 0 to 3. Any other stored value leaves all four
  // off.
  for (int16_t i = 61; i <= 64; ++i) TKInitRadio(true, 6, r.get(kDirCorner) == i - 61, s, i, 0);
  const bool xPos = r.get(kDirXPositive) != 0, yPos = r.get(kDirYPositive) != 0, alongX = r.get(kDirAlongX) != 0;
  TKInitRadio(true, 7, xPos, s, 66, 0);
  TKInitRadio(true, 7, !xPos, s, 67, 0);
  TKInitRadio(true, 8, yPos, s, 68, 0);
  TKInitRadio(true, 8, !yPos, s, 69, 0);
  // One radio of 71 to 74 comes on from two flags: kDirAlongX picks the axis pair and that axis's
  // sign picks the radio. Along X with positive X gives 72.
  TKInitRadio(true, 9, alongX && !xPos, s, 71, 0);
  TKInitRadio(true, 9, alongX && xPos, s, 72, 0);
  TKInitRadio(true, 9, !alongX && !yPos, s, 73, 0);
  TKInitRadio(true, 9, !alongX && yPos, s, 74, 0);
  for (int16_t i : {25, 26, 28, 29, 31, 36, 42, 45, 48, 75, 84, 101, 102, 103, 109, 111, 120, 124, 127, 130, 139, 179, 192})
    TKInitStaticText(true, s, i, 0);
  const int32_t style = r.get(kPocketStyle);
  // Style 1 takes entry 1, or 2 with cleanup; style 3 takes entry 3 and style 2 takes entry 4. An
  // unknown style falls back to entry 1.
  const int16_t styleEntry = style == 1 ? (r.get(kWithCleanup) ? 2 : 1) : style == 3 ? 3 : style == 2 ? 4 : 1;
  TKInitPopUp(true, 42, styleEntry, s, 1, 0, true);
  const int32_t entry = r.get(kEntryMode);
  // Pop-up 53 offers modes 0 to 3, so mode 4 shows here as entry 1.
  TKInitPopUp(true, 40, int16_t(entry + 1 > 4 ? 1 : entry + 1), s, 53, 0, true);
  // Pop-up 134 offers modes 0, 2 and 4. Mode 2 is entry 2 and mode 4 is entry 3; mode 1 also shows
  // as entry 2, and mode 3 as entry 1.
  TKInitPopUp(true, 44, int16_t(entry == 1 || entry == 2 ? 2 : entry == 4 ? 3 : 1), s, 134, 0, true);
  const bool a = r.get(kCleanupPassA) != 0, b = r.get(kCleanupPassB) != 0;
  // Entry 1 is no pass, 2 the first field alone and 3 both. The second field is ignored while the
  // first is off.
  TKInitPopUp(true, 65, int16_t(!a ? 1 : b ? 3 : 2), s, 190, 0, true);
  // The coolant menu holds what the machine offers; the entry is selected once it has them.
  const int32_t coolant = r.get(F<int32_t>(9));
  const int16_t coolantEntry = int16_t(coolant == 0 ? 1 : CoolCodeToMenu(coolant));
  TKInitPopUp(TKGetItemValue(s, 33) != 0, 34, coolantEntry, s, 32, 0, true);
  if (TKGetPopUpMenu(s, 32)) {
    BuildCoolantMenu(s, 32);
    TKSetPopUpValue(s, 32, coolantEntry, false);
  }
  for (int16_t i : {90, 91, 92}) TKInitButton(true, s, i, 0);
  // The switches need the record for the wall mode and ask the window table which option windows
  // are open.
  SetUpSwitches(r);
  // The workgroup pop-up: a workgroup no longer in the part gives way to the first, stored at once.
  trOpInfo wg = r;
  if (!InitWGPopUp(82, wg, s)) SetProcessOpInfo(GetCurrentProcess(), wg);
  TKEnableItem(s, 82, r.get(kWorkgroupOn) != 0);
  // The CS pop-up and its label only on machines without a rotary axis.
  if (!MachineHasRotaryAxis()) {
    InitCSPopUp(s, 85, kCSTabMenu);
  } else {
    TKSetItemVisible(s, 84, false);
    TKSetItemVisible(s, 85, false);
  }
  SetUpWorkPiecePopUp();
  // The Z-level group: its link radios, the rapid-in checks, its values, labels and pictures.
  const bool linked = r.get(F<uint8_t>(508)) != 0;
  TKInitRadio(true, 3, linked, s, 156, 0);
  TKInitRadio(true, 3, !linked, s, 157, 0);
  // Checks 158 and 159 are two views of one byte, so both start in the same state.
  const uint8_t rapid = r.get(F<uint8_t>(3207));
  TKInitCheck(true, rapid ? 1 : 0, s, 158, 0);
  TKInitCheck(true, rapid ? 1 : 0, s, 159, 0);
  for (int16_t i : {164, 167, 170, 173, 176}) TKInitStaticText(false, s, i, 0);
  for (int16_t i : {160, 162, 165, 168, 171, 174, 180})
    TKInitNumericEditText(true, s, i, int16_t(i + 1), kTKCheckAny, 0, 0, 0, 0,
                          i == 174 ? reinterpret_cast<void*>(&CommitZBottomOnPick) : reinterpret_cast<void*>(&CommitOnPick),
                          nullptr, nullptr);
  const struct {
    int16_t item, pict;
  } pictures[] = {{182, 3800}, {183, 3800}, {184, 3803}, {185, 3804}, {186, 3803}, {187, 3804}, {188, 3803}};
  for (const auto& p : pictures) TKInitBGPict(true, s, p.item, p.pict, 0, false, false);
  // The second picture starts hidden; RefreshZPictures shows it only when the group names a
  // picture for it.
  TKSetItemVisible(s, 183, false);
  // Loading waits until the items exist, since some loads go through the heights group and
  // ShowReal skips an item that has not been set up.
  for (const Numeric& n : numerics) LoadItem(n.item);
  for (int16_t i : kZReload) LoadItem(i);
  ShowCuts(r);
  // The order of the calls is the order of the Tab key, so kTabOrder must keep its sequence.
  for (int16_t i : kTabOrder) AppendTabOrderItem(s, i);
}

void PockMainTab::SetUpSwitches(const trOpInfo& r) {
  const int16_t s = GetWindowNumber();
  // The custom material database's switch, on while the database says so.
  InitTextSwitch(s, 14, ListText(25, 3), CallMaterialDBCallback(4, nullptr, 0) != 0);
  // The switch is on while its window is open; the text carries the angle, so it is built anew
  // whenever the switches are set up.
  InitTextSwitch(s, 94, AxisRotationText(), WindowOpen(kAxisRotateWin));
  SetUpPocketWallSwitch(s, 177, r, WindowOpen(kWallsWindow));
}

void PockMainTab::SetUpWorkPiecePopUp() {
  const int16_t s = GetWindowNumber();
  // With one work piece or none there is nothing to choose, so label and pop-up are hidden and not
  // initialised. EnableWorkPieceItems makes the same test.
  if (GetWPCount() <= 1) {
    TKSetItemVisible(s, 138, false);
    TKSetItemVisible(s, 139, false);
    return;
  }
  SetUpProcessWorkPiecePopUp(s, 138);
  TKInitStaticText(true, s, 139, 0);
  EnableWorkPieceItems();
}

void PockMainTab::EnableWorkPieceItems() {
  if (GetWPCount() <= 1) return;
  // The record is read here each time because the positioning mode can change while the page is
  // open. Mode 2 disables the pop-up and its label.
  const bool on = Record().get(kPositioningMode) != 2;
  TKEnableItem(GetWindowNumber(), 138, on);
  TKEnableItem(GetWindowNumber(), 139, on);
}

void PockMainTab::RefreshZPictures() {
  const int16_t s = GetWindowNumber();
  const int16_t first = group_->MainPictureId(), second = group_->FocusPictureId();
  // This runs after each hit and each store, so unchanged pictures are left alone and not set up
  // again.
  if (first == pictures_[0] && second == pictures_[1]) return;
  pictures_[0] = first;
  pictures_[1] = second;
  TKInitBGPict(true, s, 182, first, 0, false, false);
  // An id of 0 or less means no focus picture: the old one is kept but hidden in the next line.
  if (second > 0) TKInitBGPict(true, s, 183, second, 0, false, false);
  TKSetItemVisible(s, 183, second > 0);
}

// Sets the link state from outside the page, for example when another page changed it. The items
// are reloaded first, then the group previews the switch, and the radios follow, so values and
// radios agree when the group is refreshed at the end.
void PockMainTab::SetZGroupRadio(bool on) {
  const int16_t s = GetWindowNumber();
  for (int16_t i : kZReload) group_->ReloadItem(i);
  group_->PreviewLinkSwitch(on ? 156 : 157);
  TKSetRadioValue(s, 156, on ? 1 : 0);
  TKSetRadioValue(s, 157, on ? 0 : 1);
  // A one-time request: the cuts are worked out again from the current record, stored and shown,
  // and the flag is cleared so that the next call does not repeat it.
  if (recompute_) {
    trOpInfo r = Record();
    ApplyPocketDepthStepRule(r, Tool());
    SetProcessOpInfo(GetCurrentProcess(), r);
    ShowReal(s, 12, r.get(kDepthStep));
    ShowCuts(r);
    recompute_ = false;
  }
  RefreshZPictures();
  group_->Refresh();
  EnableWorkPieceItems();
}

void PockMainTab::SetCSPopUp(int16_t entry, bool enabled) {
  if (MachineHasRotaryAxis()) return;
  const int16_t s = GetWindowNumber();
  TKSetPopUpValue(s, 85, entry, true);
  TKEnableItem(s, 85, enabled);
}

void PockMainTab::RebuildCSPopUp() {
  if (MachineHasRotaryAxis()) return;
  const int16_t s = GetWindowNumber();
  // The old menu is disposed of before a new one is made for the same item, because the entries
  // are rebuilt from the start.
  TKDisposePopUp(s, 85);
  InitCSPopUp(s, 85, kCSTabMenu);
}

// Reads the pop-up and not the record, so it gives the new style even before StoreItem has run.
// Entries 1 and 2 both mean style 1 and differ only in cleanup; no selection gives 0, which
// matches no style list.
int32_t PockMainTab::StyleMode() const {
  switch (TKGetPopUpValue(GetWindowNumber(), 1)) {
    case 1:
    case 2:
      return 1;
    case 3:
      return 3;
    case 4:
      return 2;
    default:
      return 0;
  }
}

// The pair of allowances 34 and 37 is for radio 39 and the single one, 154, for radio 152. With
// radio 153, or outside the offset style, all three are disabled.
void PockMainTab::EnableAllowances() {
  const int16_t s = GetWindowNumber();
  const bool offset = StyleMode() == 1;
  const bool two = TKGetItemValue(s, 39) != 0, one = TKGetItemValue(s, 152) != 0;
  for (int16_t i : {34, 36, 37}) TKEnableItem(s, i, offset && two);
  TKEnableItem(s, 154, offset && one);
  for (int16_t i : {39, 49, 152, 153}) TKEnableItem(s, i, offset);
}

// Sets the visibility of each item by the style on the screen, then the enabled state. It ends
// with EnableAllowances, because those items depend on the radios as well as on the style.
void PockMainTab::ApplyStyleRules() {
  const int16_t s = GetWindowNumber();
  const int32_t m = StyleMode();
  const bool o = m == 1, z = m == 3, d = m == 2;
  for (int16_t i : kOnlyOffset) TKSetItemVisible(s, i, o);
  for (int16_t i : kOnlyZigZag) TKSetItemVisible(s, i, z);
  // Item 132 is in none of the lists as it needs two conditions: the zigzag style and check 131
  // on. Item 40 is handled likewise with check 51.
  TKSetItemVisible(s, 132, z && TKGetItemValue(s, 131) != 0);
  for (int16_t i : kOffsetAndZigZag) TKSetItemVisible(s, i, o || z);
  TKSetItemVisible(s, 40, (o || z) && TKGetItemValue(s, 51) != 0);
  for (int16_t i : kOnlyDirectional) TKSetItemVisible(s, i, d);
  for (int16_t i : kNeverShown) TKSetItemVisible(s, i, false);
  const bool byCheck = d || TKGetItemValue(s, 51) != 0;
  TKEnableItem(s, 40, byCheck);
  TKEnableItem(s, 42, byCheck);
  EnableAllowances();
}

// Shows the values in the copy it is given, so callers pass the record after the cuts have been
// recalculated.
void PockMainTab::ShowCuts(const trOpInfo& r) {
  const int16_t s = GetWindowNumber();
  char text[32];
  std::snprintf(text, sizeof text, "%d", int(r.get(kNumCuts)));
  TKSetItemTitle(s, 29, text);
  std::snprintf(text, sizeof text, "%.4f", r.get(kActualDepthStep));
  TKSetItemTitle(s, 26, text);
}

// Derives the whole page's enabled and visible states again. It may call itself through the
// StoreItem calls below, but each of them first turns a check off, so the nested call finds that
// condition gone and the recursion ends.
void PockMainTab::RefreshAll(bool skipTabs) {
  const int16_t s = GetWindowNumber();
  const trOpInfo r = Record();
  TKEnableItem(s, 93, true);
  TKEnableItem(s, 79, true);
  const bool xOn = TKGetItemValue(s, 66) != 0, yOn = TKGetItemValue(s, 68) != 0;
  TKEnableItem(s, 71, !xOn);
  TKEnableItem(s, 72, xOn);
  TKEnableItem(s, 73, !yOn);
  TKEnableItem(s, 74, yOn);
  // Check 112 depends on 50. If it was left on, it is hit to turn it off and stored too, so that
  // screen and record agree before it is disabled.
  if (TKGetItemValue(s, 50) == 0 && TKGetItemValue(s, 112) != 0) {
    EventRecord e{};
    ItemHit(112, e);
    StoreItem(112);
  }
  TKEnableItem(s, 112, TKGetItemValue(s, 50) != 0);
  // The depth items are live in the directional style whatever the walls are, and in the other
  // styles only with wall mode 0.
  const bool depth = StyleMode() == 2 || r.get(kWallMode) == 0;
  for (int16_t i : {12, 25, 26, 28, 29, 31}) TKEnableItem(s, i, depth);
  // Check 50 depends on 113 in the same way, and turning 50 off takes 112 with it through HitItem.
  if (TKGetItemValue(s, 113) == 0 && TKGetItemValue(s, 50) != 0) {
    EventRecord e{};
    ItemHit(50, e);
    StoreItem(50);
  }
  TKEnableItem(s, 50, TKGetItemValue(s, 113) != 0);
  TKEnableItem(s, 178, TKGetItemValue(s, 113) != 0);
  TKEnableItem(s, 189, TKGetItemValue(s, 116) != 0);
  if (!skipTabs && GetWindowOfNumber(131)) {
    const int32_t style = r.get(kPocketStyle);
    // Tab 4 is closed to the directional style only, while tabs 5 and 6 are open to the offset
    // style only. The style is the stored one, so StoreItem must write the record before it
    // refreshes.
    TKSetTabEnabled(131, kPocketTabStrip, 4, style != 2);
    TKSetTabEnabled(131, kPocketTabStrip, 5, style == 1);
    TKSetTabEnabled(131, kPocketTabStrip, 6, style == 1);
  }
  if (!MachineHasRotaryAxis()) {
    TKSetItemVisible(s, 84, true);
    TKSetItemVisible(s, 85, true);
  }
  TKEnableItem(s, 82, TKGetItemValue(s, 81) != 0);
  TKSetItemVisible(s, 134, r.get(kPocketStyle) == 3);
  for (int16_t i : {54, 56, 95, 101}) TKSetItemVisible(s, i, false);
  TKSetItemVisible(s, 58, StyleMode() == 1);
  RefreshPocketCSTitles();
  group_->Refresh();
  RefreshZPictures();
  // Runs last so that its rules settle the visibility of items that were set above, such as 58 and
  // 134.
  ApplyStyleRules();
}

void PockMainTab::ItemHit(int16_t item, EventRecord& event) {
  HitItem(item, event);
  RefreshZPictures();
  // The process dialog's items are told only about check 113, and only after HitItem has finished
  // the checks that depend on it.
  if (item == 113)
    if (auto update = GetPocketDialogHooks().updateProcDlogItems) update();
}

// Handles both entry pop-ups. A new choice closes the entry windows, stores the mode, loads that
// entry's defaults and opens its window. Choosing the same entry again only brings its window up
// and leaves the values as they are.
void PockMainTab::OpenEntryWindow(int16_t popUp, int16_t before) {
  const int16_t s = GetWindowNumber();
  if (TKTrackPopUp(s, popUp, true, nullptr) == 0) return;
  const int16_t entry = TKGetPopUpValue(s, popUp);
  const bool changed = entry != before;
  if (changed) {
    for (int16_t w : kEntryWindows) CloseWindowNumber(w);
    // The mode is stored before the defaults are loaded. loadDefaults reads the record again, so
    // its write keeps the mode just chosen.
    StoreItem(popUp);
  }
  // The entry's own values come from their defaults when the entry is chosen anew.
  const auto loadDefaults = [&](int16_t section) {
    if (!changed) return;
    trOpInfo r = Record();
    // The record is written back only when the load returns 0; any other result leaves the process
    // unchanged.
    if (LoadProcessDefaults(r, section) == 0) SetProcessOpInfo(GetCurrentProcess(), r);
  };
  // The same entry number means different things in the two pop-ups: entry 3 opens window 63's
  // neighbour 62 from item 53, but 203 from item 134. Entry 1 opens no window in either.
  if (popUp == 53) {
    if (entry == 2) {
      OpenOrFront(61, changed);
    } else if (entry == 3) {
      loadDefaults(5);
      OpenOrFront(62, changed);
    } else if (entry == 4) {
      loadDefaults(6);
      OpenOrFront(63, changed);
    }
  } else if (entry == 2) {
    loadDefaults(5);
    OpenOrFront(62, changed);
  } else if (entry == 3) {
    loadDefaults(25);
    OpenOrFront(203, changed);
  }
}

// Changes the screen for one click. Pop-ups, switches and link radios are dealt with first, then
// checks, then the plain radio groups. For checks and radios the record is left alone here, apart
// from dependent checks, which are stored on the spot.
void PockMainTab::HitItem(int16_t item, EventRecord& event) {
  (void)event;
  const int16_t s = GetWindowNumber();
  switch (item) {
    case 14:
      TKToggleTextPictItem(s, 14);
      if (TKGetItemValue(s, 14) != 0) {
        // The database may refuse to switch on: the switch goes back off.
        if (CallMaterialDBCallback(0, nullptr, 0) == 0) TKToggleTextPictItem(s, 14);
      } else {
        CallMaterialDBCallback(0, nullptr, 1);
      }
      return;
    case 53:
    case 134:
      // The entry is read before the pop-up is tracked, which is how OpenEntryWindow can tell a
      // new choice from a repeated one.
      OpenEntryWindow(item, TKGetPopUpValue(s, item));
      return;
    case 82:
    case 190:
      TKTrackPopUp(s, item, true, nullptr);
      return;
    case 85:
      DoCSPopUp(s, 85);
      // The choice is handed on so that the CS pop-ups of the other tabs show the same system.
      SetCSPopUpOnTabs(TKGetPopUpValue(s, 85));
      return;
    case 94:
      TKToggleTextPictItem(s, 94);
      if (WindowOpen(kAxisRotateWin))
        CloseProcessOptionDialog(kAxisRotateWin);
      else
        OpenAxisRotate(s, 94);
      return;
    case 138:
      TrackWorkPiecePopUp(s, 138, kAxisPage, kFeaturePage);
      return;
    case 156:
    case 157:
      group_->HitItem(item);
      TKSetRadio(s, item);
      return;
    case 158:
    case 159:
      TKSetItemValue(s, item, TKGetItemValue(s, item) != 0 ? 0 : 1, true);
      return;
    case 177:
      TogglePocketWallSwitches(s, 177);
      return;
    default:
      break;
  }
  // A check flips whether or not it is enabled: the chained hits turn off checks that an earlier
  // refresh has already disabled.
  auto flip = [&](int16_t i) { TKSetItemValue(s, i, TKGetItemValue(s, i) != 0 ? 0 : 1, true); };
  // Turns a dependent check off as a click would, so its own dependents follow, and stores it
  // because the hit alone changes only the screen. A check that is already off is left alone;
  // hitting it would turn it on.
  auto hitOff = [&](int16_t i) {
    if (TKGetItemValue(s, i) != 0) {
      EventRecord e{};
      ItemHit(i, e);
      StoreItem(i);
    }
  };
  if (CheckOf(item) || In(item, {33, 52, 79})) {
    flip(item);
    switch (item) {
      case 33:
        TKEnableItem(s, 32, TKGetItemValue(s, 33) != 0);
        break;
      case 50:
        // Check 112 goes off before it is disabled, so it cannot stay on in the record while the
        // user has no way to change it.
        if (TKGetItemValue(s, 50) == 0) hitOff(112);
        TKEnableItem(s, 112, TKGetItemValue(s, 50) != 0);
        break;
      case 51: {
        const bool on = TKGetItemValue(s, 51) != 0;
        TKEnableItem(s, 40, on);
        TKEnableItem(s, 42, on);
        // Item 40 appears only in the offset and zigzag styles; in the directional style turning
        // 51 on still does not show it.
        TKSetItemVisible(s, 40, on && (StyleMode() == 1 || StyleMode() == 3));
        break;
      }
      case 81:
        TKEnableItem(s, 82, TKGetItemValue(s, 81) != 0);
        break;
      case 113: {
        const bool on = TKGetItemValue(s, 113) != 0;
        // Checks 50 and 178 both hang on 113. Turning 50 off also clears 112, so one click can
        // switch off three further checks.
        if (!on) hitOff(50);
        TKEnableItem(s, 50, on);
        if (!on) hitOff(178);
        TKEnableItem(s, 178, on);
        break;
      }
      case 116:
        if (TKGetItemValue(s, 116) == 0) hitOff(189);
        TKEnableItem(s, 189, TKGetItemValue(s, 116) != 0);
        break;
      case 117:
        TKEnableItem(s, 129, TKGetItemValue(s, 117) != 0);
        break;
      case 131:
        TKEnableItem(s, 132, TKGetItemValue(s, 131) != 0);
        TKEnableItem(s, 130, TKGetItemValue(s, 131) != 0);
        break;
      case 137:
        TKEnableItem(s, 136, TKGetItemValue(s, 137) != 0);
        break;
      default:
        break;
    }
    return;
  }
  if (In(item, {39, 152, 153})) {
    if (auto store = GetPocketDialogHooks().storeEntryExitAllowances) store();
    TKSetRadio(s, item);
    EnableAllowances();
    return;
  }
  if (In(item, {59, 60, 61, 62, 63, 64, 71, 72, 73, 74})) {
    TKSetRadio(s, item);
    return;
  }
  if (In(item, {66, 67, 68, 69})) {
    TKSetRadio(s, item);
    const bool xOn = TKGetItemValue(s, 66) != 0, yOn = TKGetItemValue(s, 68) != 0;
    // Each of the radios 71 to 74 can be chosen only if it agrees with the sign radio of its axis:
    // with 66 on, 72 is open and 71 is not.
    TKEnableItem(s, 71, !xOn);
    TKEnableItem(s, 72, xOn);
    TKEnableItem(s, 73, !yOn);
    TKEnableItem(s, 74, yOn);
    return;
  }
  if (In(item, {90, 91, 92})) {
    // The material database's value goes into item 15, 17 or 19, which commits it.
    HandleMaterialLookupItem(item);
    return;
  }
  if (item == 32) {
    // Using the coolant menu while coolant is off turns check 33 on first, which also enables the
    // menu before it is tracked.
    if (TKGetItemValue(s, 33) == 0) {
      EventRecord e{};
      ItemHit(33, e);
      StoreItem(33);
    }
    TKTrackPopUp(s, 32, true, nullptr);
    return;
  }
  if (item == 1) {
    const int16_t before = TKGetPopUpValue(s, 1);
    // A cancelled menu or the same style again ends here, so nothing is stored and no palette is
    // updated.
    if (TKTrackPopUp(s, 1, true, nullptr) == 0 || TKGetPopUpValue(s, 1) == before) return;
    // Stored first: StoreItem adjusts the entry mode and refreshes the page, and only then are the
    // style rules applied.
    StoreItem(1);
    ApplyStyleRules();
    TKSetItemVisible(s, 58, StyleMode() == 1);
    if (auto update = GetPocketDialogHooks().updateCAMPaletteItems) update();
  }
}

// Writes one item into the record. The switch edits a local copy and picks the outcome; the end of
// the method then stores it, saves and shares the defaults, refreshes and informs the other pages,
// so a new case needs only to set the fields and the flags. The cases that leave early do so
// before anything is written.
int16_t PockMainTab::StoreItem(int16_t item) {
  const int16_t s = GetWindowNumber();
  const int16_t process = GetCurrentProcess();
  trOpInfo r = Record();
  // kStored writes the record and the pocket defaults, kNoDefaults writes the record only, and
  // kNothing writes neither.
  enum Finish { kStored, kNoDefaults, kNothing } finish = kStored;
  bool refresh = false, shareAll = false;
  // Only numeric items of the plain kind are read as numbers; for the others the value is 0 and is
  // not used.
  const double value = TKItemRec(s, item) && TKItemRec(s, item)->kind == kTKNumericEditText ? GetItemReal(s, item) : 0;
  // A typed value that is not a finite number is not taken: the item shows the record again.
  if (TKItemRec(s, item) && TKItemRec(s, item)->kind == kTKNumericEditText && !std::isfinite(value)) {
    LoadItem(item);
    return 1;
  }
  const auto state = [&](int16_t i) { return uint8_t(TKGetItemValue(s, i) != 0 ? 1 : 0); };
  switch (item) {
    case 1: {
      finish = kNoDefaults;
      refresh = shareAll = true;
      const int16_t e = TKGetPopUpValue(s, 1);
      if (e == 1 || e == 2) {
        r.set(kWithCleanup, int32_t(e == 2 ? 1 : 0));
        r.set(kPocketStyle, int32_t(1));
        // A mode the new style's pop-up does not offer goes back to 0. The offset style has no
        // mode 4, and the zigzag style below has neither 1 nor 3.
        if (r.get(kEntryMode) == 4) r.set(kEntryMode, int32_t(0));
      } else if (e == 3) {
        r.set(kPocketStyle, int32_t(3));
        if (r.get(kEntryMode) == 1 || r.get(kEntryMode) == 3) r.set(kEntryMode, int32_t(0));
      } else if (e == 4) {
        r.set(kPocketStyle, int32_t(2));
      } else {
        finish = kStored;
      }
      break;
    }
    case 53:
    case 134: {
      finish = kNoDefaults;
      refresh = shareAll = true;
      const int16_t e = TKGetPopUpValue(s, item);
      // These tables turn pop-up entries into modes: entry 3 of item 53 gives 2, while entry 3 of
      // item 134 gives 4.
      static constexpr int32_t kOffsetModes[] = {0, 1, 2, 3}, kZigZagModes[] = {0, 2, 4};
      if (item == 53 && e >= 1 && e <= 4)
        r.set(kEntryMode, kOffsetModes[e - 1]);
      else if (item == 134 && e >= 1 && e <= 3)
        r.set(kEntryMode, kZigZagModes[e - 1]);
      else
        finish = kStored;
      break;
    }
    case 5:
    case 9:
      r.set(item == 5 ? kTopZ : kBottomZ, value);
      // A new top or bottom changes the depth, so step and cuts are worked out before they are
      // shown here and on the solids page.
      ApplyPocketDepthStepRule(r, Tool());
      ShowReal(s, 12, r.get(kDepthStep));
      ShowReal(kPocketSolidsPage, item == 5 ? 20 : 26, value);
      ShowReal(kPocketSolidsPage, 28, r.get(kDepthStep));
      ShowCuts(r);
      break;
    case 3:
      r.set(kAuxZ, value);
      ShowReal(kPocketSolidsPage, 17, value);
      break;
    case 7:
      r.set(kClearanceZ, value);
      ShowReal(kPocketSolidsPage, 22, value);
      break;
    case 12:
      // The sign is dropped: typing -2 stores 2. The solids page is shown the stored step, not the
      // typed text.
      r.set(kDepthStep, std::fabs(value));
      CalcNumCuts(r, Tool() > 0 && GetToolType(Tool()) == 0 ? GetMTlRad(Tool()) : 0.0);
      ShowCuts(r);
      ShowReal(kPocketSolidsPage, 28, r.get(kDepthStep));
      break;
    case 15:
      r.set(kZiv1, value);
      break;
    case 17:
      r.set(kZiv2, value);
      break;
    case 19:
      r.set(kZiv3, value);
      break;
    case 21:
      // The field depends on the stored style. LoadItem makes the same choice; if the two
      // differed, the item would show another number than was typed.
      r.set(r.get(kPocketStyle) == 1 || r.get(kPocketStyle) == 3 ? kStepOverFrac : kDirStepOverFrac,
            StepOverFraction(value));
      break;
    case 32: {
      const int16_t e = TKGetPopUpValue(s, 32);
      if (e < 1) {
        finish = kNothing;
        break;
      }
      r.set(F<int32_t>(9), CoolMenuToCode(e));
      break;
    }
    case 33:
      r.set(F<int32_t>(9), int32_t(state(33)));
      break;
    case 34:
    case 37:
    case 154: {
      if (item == 34)
        r.SetStockB(value);
      else
        r.SetStockA(value);
      shareAll = true;
      // The entry and exit page shows the same allowances.
      const int16_t mirrors[2] = {int16_t(item == 34 ? 5 : item == 37 ? 3 : 7), int16_t(item == 34 ? 63 : item == 37 ? 61 : 65)};
      for (int16_t m : mirrors) MirrorEntryExit(m, value);
      break;
    }
    case 39:
    case 152:
    case 153:
      r.SetStockMode(item == 39 ? 0 : item == 152 ? 1 : 2);
      // Marks the mode as chosen; without it the next set-up of the page would show radio 153
      // whatever was stored.
      r.set(kStockModeSet, uint8_t(1));
      refresh = shareAll = true;
      if (auto select = GetPocketDialogHooks().selectEntryExitMode) select(item == 39 ? 1 : item == 152 ? 2 : 9);
      break;
    case 82: {
      // A pop-up without a selection leaves the record as it is.
      const int16_t e = TKGetPopUpValue(s, 82);
      if (e < 1) {
        finish = kNothing;
        break;
      }
      // An entry past the end of the part's workgroups takes the first.
      const int16_t wg = GetWGListEntry(e <= GetWGListCount() ? e : int16_t(1));
      r.set(OpInfoMill::WorkgroupField(r), uint16_t(wg));
      break;
    }
    case 156:
    case 157:
    case 158:
    case 159:
    case 160:
    case 168:
    case 180:
      group_->CommitItem(item);
      // The group has written its change to the process, so the copy from the start of the method
      // is stale. Storing that copy below would undo the commit.
      r = Record();
      refresh = item <= 159;
      break;
    case 162:
    case 165:
    case 171:
    case 174: {
      // The group counts the cuts of its new heights itself; the rule decides on the count the
      // process had before (one cut takes the whole new depth as its step).
      const int16_t cuts = r.get(kNumCuts);
      group_->CommitItem(item);
      r = Record();
      // Puts back the earlier count. If it was 1 and the heights are not relative, the rule makes
      // the step the full new depth; otherwise CalcNumCuts works from the new heights.
      r.set(kNumCuts, cuts);
      ApplyPocketDepthStepRule(r, Tool());
      ShowReal(s, 12, r.get(kDepthStep));
      ShowReal(kPocketSolidsPage, 28, r.get(kDepthStep));
      ShowCuts(r);
      TKEnableItem(s, 93, true);
      TKEnableItem(s, 79, true);
      break;
    }
    case 99:
      // A count outside the 16-bit range is not taken.
      if (!(value >= std::numeric_limits<int16_t>::min() && value <= std::numeric_limits<int16_t>::max())) {
        LoadItem(item);
        return 1;
      }
      // The fraction is cut off, not rounded: 3.9 stores 3 and -3.9 stores -3.
      r.set(kPockCount99, int16_t(std::trunc(value)));
      break;
    case 52:
      // Both fields get the opposite of the check, since the item is on when the option is 0. The
      // two are written together so that they stay alike.
      r.set(kPockOpt52, int32_t(state(52) ? 0 : 1));
      r.set(kPockOpt52B, uint8_t(state(52) ? 0 : 1));
      refresh = true;
      break;
    case 79:
      r.set(kPockOpt79, uint8_t(state(79) ? 0 : 1));
      refresh = true;
      break;
    case 59:
    case 60:
      r.set(kDirOption, uint8_t(item == 60 ? 1 : 0));
      refresh = true;
      break;
    case 61:
    case 62:
    case 63:
    case 64:
      r.set(kDirCorner, int32_t(item - 61));
      refresh = true;
      break;
    case 71:
    case 72:
    case 73:
    case 74:
      r.set(kDirAlongX, uint8_t(item <= 72 ? 1 : 0));
      refresh = true;
      break;
    case 66:
    case 67:
      r.set(kDirXPositive, uint8_t(item == 66 ? 1 : 0));
      // While the cut runs along X, the start radio must change its sign with the axis: picking 67
      // moves the choice to 71. Along the other axis 73 or 74 is on and stays.
      if (r.get(kDirAlongX)) TKSetRadio(s, item == 66 ? 72 : 71);
      refresh = true;
      break;
    case 68:
    case 69:
      r.set(kDirYPositive, uint8_t(item == 68 ? 1 : 0));
      if (!r.get(kDirAlongX)) TKSetRadio(s, item == 68 ? 74 : 73);
      refresh = true;
      break;
    case 142:
    case 146:
    case 149:
      r.set(kZStock, value);
      // The allowance enters the cut calculation, so count and actual step are worked out again
      // before they are shown.
      CalcNumCuts(r, Tool() > 0 && GetToolType(Tool()) == 0 ? GetMTlRad(Tool()) : 0.0);
      ShowCuts(r);
      break;
    case 190: {
      const int16_t e = TKGetPopUpValue(s, 190);
      if (e < 1 || e > 3) {
        finish = kNothing;
        break;
      }
      // Entry 2 sets the first field alone and entry 3 both, matching the way SetUpItems chooses
      // the entry.
      r.set(kCleanupPassA, uint8_t(e >= 2 ? 1 : 0));
      r.set(kCleanupPassB, uint8_t(e == 3 ? 1 : 0));
      break;
    }
    default:
      if (const PockRealItem* v = RealOf(item)) {
        r.set(v->field, value);
      } else if (const PockCheckItem* c = CheckOf(item)) {
        r.set(c->field, state(item));
        // Nearly all of these checks steer other items, so the page is refreshed; 58 does not ask
        // for it.
        refresh = item != 58;
      } else {
        finish = kNothing;
        shareAll = true;
      }
      break;
  }
  if (finish != kNothing) {
    // Must come before the refresh and before the other pages are told, because RefreshAll reads
    // the record again and would otherwise show the old state.
    SetProcessOpInfo(process, r);
    if (finish == kStored) SaveProcessDefaults(r, kPocketDefaults);
  }
  ShareProcessDefaults(r, true, true, shareAll, true, true);
  if (refresh) RefreshAll(false);
  RefreshZPictures();
  // The other pages with a Z-level group follow the link radio.
  const bool linked = TKGetItemValue(s, 156) != 0;
  // This runs after any stored item, not just the link radios, so the solids page stays in step
  // whichever item led here.
  if (PockSolidTab* solids = SolidsTab()) solids->SetZGroupRadio(linked);
  if (auto feature = GetPocketDialogHooks().featurePageZGroupRadio; feature && DialogObjectOf(kFeaturePage)) feature(linked);
  return 1;
}

// Shows the record's value in an item, and for the heights and the depth step on the solids page
// too. Nothing is written to the record, so it also serves to throw away a typed value that was
// not accepted.
int16_t PockMainTab::LoadItem(int16_t item) {
  const int16_t s = GetWindowNumber();
  const trOpInfo r = Record();
  // The heights group gets the first try at numbers 156 to 180. If it does not know the item, the
  // switch below handles it.
  if (item >= 156 && item <= 180 && group_->ReloadItem(item)) return 1;
  switch (item) {
    case 3:
      ShowReal(s, 3, r.get(kAuxZ));
      break;
    case 5:
      ShowReal(s, 5, r.get(kTopZ));
      ShowReal(kPocketSolidsPage, 20, r.get(kTopZ));
      break;
    case 7:
      ShowReal(s, 7, r.get(kClearanceZ));
      ShowReal(kPocketSolidsPage, 22, r.get(kClearanceZ));
      break;
    case 9:
      ShowReal(s, 9, r.get(kBottomZ));
      ShowReal(kPocketSolidsPage, 26, r.get(kBottomZ));
      break;
    case 12:
      ShowReal(s, 12, r.get(kDepthStep));
      ShowReal(kPocketSolidsPage, 28, r.get(kDepthStep));
      break;
    case 15:
      ShowReal(s, 15, r.get(kZiv1));
      break;
    case 17:
      ShowReal(s, 17, r.get(kZiv2));
      break;
    case 19:
      ShowReal(s, 19, r.get(kZiv3));
      break;
    case 21:
      ShowReal(s, 21,
               StepOverLength(r.get(r.get(kPocketStyle) == 1 || r.get(kPocketStyle) == 3 ? kStepOverFrac : kDirStepOverFrac)));
      break;
    case 34:
      ShowReal(s, 34, r.get(kStockB));
      break;
    case 37:
      ShowReal(s, 37, r.get(kStockA));
      break;
    case 154:
      ShowReal(s, 154, r.get(kStockSingle));
      break;
    case 99:
      ShowReal(s, 99, double(r.get(kPockCount99)));
      break;
    case 142:
    case 146:
    case 149:
      ShowReal(s, item, r.get(kZStock));
      break;
    default:
      if (const PockRealItem* v = RealOf(item)) ShowReal(s, item, r.get(v->field));
      // Only these checks are set again from the record here; the rest got their state in
      // SetUpItems and follow clicks after that.
      if (In(item, {114, 117, 128, 129, 131}))
        if (const PockCheckItem* c = CheckOf(item)) TKSetItemValue(s, item, r.get(c->field) ? 1 : 0, true);
      break;
  }
  return 1;
}

int16_t PockMainTab::ItemSyncQuery() {
  Slot23(1);
  return 1;
}

int16_t PockMainTab::GetHelpIndex(int16_t item, int16_t defaultIndex) {
  (void)defaultIndex;
  // While the levels are linked, item 174 holds the linked base and gets the help of number 175:
  // -32375 in place of -32374. Items below 100 count up from 32300, so 15 gives 32315.
  if (item == 174 && TKGetItemValue(GetWindowNumber(), 156) != 0) item = 175;
  return item < 100 ? int16_t(32300 + item) : int16_t(-(32200 + item));
}

int16_t PockMainTab::GetItemPictID(int16_t item, int16_t variant) {
  (void)variant;
  if (item == 14) return 3301;
  if (item == 94) return 3303;
  if (item == 177) {
    // The picture of the wall switch follows the stored wall mode, read at each call: mode 1 gives
    // 3650, mode 2 gives 3652 and any other 3651.
    const int32_t wall = Record().get(kWallMode);
    return wall == 1 ? 3650 : wall == 2 ? 3652 : 3651;
  }
  return -1;
}

// Brings the Z-level pictures up to date; the argument has no effect. ItemSyncQuery comes through
// here as well and then answers 1.
void PockMainTab::Slot23(int value) {
  (void)value;
  RefreshZPictures();
}

bool OpenPockMainTab(int16_t window) { return OpenNewDialog(new PockMainTab(window)); }
