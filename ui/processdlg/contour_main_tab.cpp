/*
 * Runs the contour dialog's main tab. Building the tab creates its items from the current
 * process's record, loads their values and applies the enable rules. After that HitItem changes
 * what the items show, StoreItem reads the record afresh, changes one field and writes it back,
 * and LoadItem goes the other way. Stores also update the process defaults and the mirrored items
 * of the solids, feature and entry tabs. The link, clearance and height items are handed to the
 * heights group, which writes the record itself. Free functions at the end let other windows reach
 * the open tab.
 */
#include "ui/processdlg/contour_main_tab.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>

#include "document/defaults/process_sections.h"
#include "document/feat_heights.h"
#include "document/process_class.h"
#include "document/defaults/shared_process_defaults.h"
#include "document/op_info_setters.h"
#include "document/op_services.h"
#include "document/process_axis_rotate.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_def_seam.h"
#include "geometry/workgroups.h"
#include "machine/workpieces/wp_table.h"
#include "platform/dialogs.h"
#include "platform/resources.h"
#include "services/alerts.h"
#include "platform/windows.h"
#include "services/font_resources.h"
#include "services/log.h"
#include "toolkit/dlog/item_handlers.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_tracking.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/text_style.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "toolkit/taborder/tab_order.h"
#include "toolkit/toolkit_hooks.h"
#include "toolpaths/contour/contour_utils.h"
#include "tools/material/material_callbacks.h"
#include "ui/dialogs/cnt_cam_tab.h"
#include "ui/dialogs/machining_calculator.h"
#include "ui/dialogs/process_options.h"
#include "ui/framework/machine_popups.h"
#include "ui/framework/tool_widths.h"
#include "ui/processdlg/contour_dialog.h"
#include "ui/processdlg/contour_solids_tab.h"
#include "ui/processdlg/drill_dialog.h"
#include "ui/processdlg/entry_exit_tab.h"
#include "ui/processdlg/heights_group.h"
#include "ui/processdlg/machine_menus.h"
#include "ui/processdlg/mill_feature_tab.h"
#include "ui/processdlg/option_palettes.h"
#include "ui/processdlg/proc_dlog.h"
#include "ui/processdlg/tab_marks.h"

namespace {

// Names a typed field of the operation record. The positions count bytes, as the neighbouring
// doubles at 3564, 3572 and 3580 show, so the type and the position must both agree with the
// record's layout.
template <class T>
constexpr OpInfoField<T> F(int32_t at) {
  return OpInfoField<T>{at};
}
constexpr auto kCoolant = F<int32_t>(9);
// Holds the opposite of its check: byte 0 shows item 53 on, and turning the item on stores 0.
constexpr auto kCheck53Inverted = F<uint8_t>(14);
constexpr auto kClearance2 = F<double>(57);
constexpr auto kMaterialValue = F<double>(65);
constexpr auto kBottomZ = F<double>(402);
constexpr auto kTopZ = F<double>(410);
constexpr auto kWorkgroupOn = F<uint8_t>(418);
constexpr auto kLinked = F<uint8_t>(508);
constexpr auto kBase = F<double>(492);
constexpr auto kFeed1 = F<double>(3161);
constexpr auto kFeed2 = F<double>(3169);
constexpr auto kActualStep = F<double>(3177);
constexpr auto kMaxStep = F<double>(3185);
constexpr auto kNumCuts = F<int16_t>(3201);
constexpr auto kRapidIn = F<uint8_t>(3207);
constexpr auto kOptionValue = F<double>(3250);
// Inverted like kCheck53Inverted, for item 133.
constexpr auto kCheck133Inverted = F<uint8_t>(3319);
constexpr auto kEntryMethod = F<int32_t>(3346);
constexpr auto kCusp = F<double>(3436);
constexpr auto kFinishDepth = F<double>(3504);
constexpr auto kChoice134 = F<uint8_t>(3520);
constexpr auto kAllowanceMode = F<int32_t>(3555);
constexpr auto kAllowanceSet = F<uint8_t>(3563);
constexpr auto kAllowanceSingle = F<double>(3564);
constexpr auto kAllowanceA = F<double>(3572);
constexpr auto kAllowanceB = F<double>(3580);
constexpr auto kCount117 = F<int16_t>(3817);
constexpr auto kCount78 = F<int16_t>(3374);

constexpr int16_t kMain = kContourMainWindow;
constexpr int16_t kSolids = kContourSolidsWindow;
constexpr int16_t kAxisRotateWin = 173;
constexpr int16_t kCoolantMenu = 34;
constexpr int16_t kEntryMenu = 45;
constexpr int16_t kChoiceMenu = 65;
constexpr int16_t kOptionStrings = 25;
// The entry dialogs of entry methods 1 to 3 and the windows an entry choice closes first.
constexpr int16_t kEntryWindows[] = {61, 62, 63, 373, 203};

struct CheckField {
  int16_t item;
  OpInfoField<uint8_t> field;
};
// Checks whose byte is their state.
constexpr CheckField kChecks[] = {{55, F<uint8_t>(3109)}, {62, F<uint8_t>(16)},    {65, F<uint8_t>(418)},
                                  {75, F<uint8_t>(3208)}, {84, F<uint8_t>(3392)},  {85, F<uint8_t>(3522)},
                                  {91, F<uint8_t>(3203)}, {92, F<uint8_t>(3204)},  {122, F<uint8_t>(3816)},
                                  {54, F<uint8_t>(3520)}};
struct RealField {
  int16_t item;
  OpInfoField<double> field;
};
// LoadItem and StoreItem fall back on this table for items without a case of their own. Some items
// listed here also have a case in StoreItem, because storing them changes cuts, mirrors or
// allowances as well.
constexpr RealField kReals[] = {{3, kMaterialValue},     {6, kFeed1},           {9, kFeed2},
                                {57, F<double>(3111)},  {60, F<double>(3119)}, {82, F<double>(3358)},
                                {120, F<double>(3819)}, {89, kFinishDepth},    {38, kClearance2},
                                {34, kTopZ},            {41, kBottomZ},        {45, kMaxStep},
                                {13, kAllowanceA},      {16, kAllowanceB},     {19, kAllowanceSingle}};

const CheckField* CheckOf(int16_t item) {
  for (const CheckField& c : kChecks)
    if (c.item == item) return &c;
  return nullptr;
}
const RealField* RealOf(int16_t item) {
  for (const RealField& r : kReals)
    if (r.item == item) return &r;
  return nullptr;
}

bool In(int16_t item, std::initializer_list<int16_t> list) {
  for (int16_t i : list)
    if (i == item) return true;
  return false;
}

// Returns a fresh copy. Changes to it have no effect until Store, and a copy taken before some
// other code stores is out of date.
trOpInfo Record() {
  trOpInfo r{};
  GetProcessOpInfo(&r, GetCurrentProcess());
  return r;
}

void Store(const trOpInfo& r) { SetProcessOpInfo(GetCurrentProcess(), r); }

int16_t Tool() { return GetProcessTool(GetCurrentProcess()); }
// 0 stands for no tool and for a tool whose type is not 0.
double ToolRadius(int16_t tool) { return tool > 0 && GetToolType(tool) == 0 ? GetMTlRad(tool) : 0.0; }

bool IsOpen(int16_t window) { return GetWindowOfNumber(window) != nullptr; }

// Does nothing when the window is closed or lacks the item, so callers can mirror values to the
// solids tab without asking whether it is open. It shows the value and leaves the record alone.
void ShowReal(int16_t window, int16_t item, double value) {
  if (IsOpen(window) && TKItemRec(window, item)) SetItemReal(window, item, value);
}

void CloseWindowNumber(int16_t window) {
  if (!IsOpen(window)) return;
  if (auto close = GetToolkitHooks().closeWindowByNumber) close(window);
}

// A window that is already open is just brought forward, and `changed` does not reach it. To pass
// `changed` on, the window must be closed first, as OpenEntryDialog does.
void OpenWindow(int16_t window, bool changed) {
  if (IsOpen(window)) {
    SelectWindowSlot(window, 1);
    return;
  }
  if (auto open = GetContourDialogHooks().openWindow)
    open(window, changed);
  else
    KvLogInfo("contour process dialog: window %d has no opener (changed: %d)", int(window), changed ? 1 : 0);
}

std::string ListText(int16_t list, int16_t index) {
  char text[256] = {};
  getlocalresstr(text, list, index);
  return text;
}

TextStyleBlock ButtonStyle(const std::string& text) {
  FontRec font{0, 0};
  GetFontRes(&font, kOptionButtonFontRecord);
  return TKTextStyle(text.c_str(), font.font, font.size);
}

// Makes a picture button that carries text and an on or off state. The title is set after the item
// is made, from the same text its style was measured for.
void InitTextSwitch(int16_t window, int16_t item, const std::string& text, bool on) {
  const TextStyleBlock style = ButtonStyle(text);
  TKInitTextPictCOCO(true, on, window, item, &style, 0, 0);
  TKSetItemTitle(window, item, text.c_str());
}

// The process-list class decides which option palette the button opens: 1 is a contour list.
int16_t OptionPaletteOfList() {
  const int16_t c = GetProcessListClass();
  return c == 1 ? kOptionPalette90 : kOptionPalette94;
}
bool ListTakesOptions() {
  const int16_t c = GetProcessListClass();
  return c >= 1 && c <= 4;
}

// The item 112 callback: while the heights are linked the base is not typed here.
void CommitItem112(int16_t window, int16_t item) {
  // Item 95 is the radio for unlinked heights. When it is off, whatever was typed is replaced by
  // the stored base and nothing is committed.
  if (TKGetItemValue(window, 95) == 0) {
    if (TKItemRec(window, item)) SetItemReal(window, item, Record().get(kBase));
    return;
  }
  if (CDlog* tab = DialogObjectOf(window)) tab->StoreItem(item);
}
// The callback gets just a window number, so the dialog object is looked up each time; a window
// without one is ignored.
void CommitOnChange(int16_t window, int16_t item) {
  if (CDlog* tab = DialogObjectOf(window)) tab->StoreItem(item);
}

// Makes the record the default for later contour processes. `allowances` is true only when the
// stored item was one of the allowance items.
void SaveDefaults(const trOpInfo& r, bool allowances) {
  SaveProcessDefaults(r, kContourDefaults);
  UpdateDefaultsRecord(r, true, allowances, true, true, true);
}

// The entry and exit tab's mirrors of the allowances (items 13, 16, 19 of this tab).
void MirrorAllowance(int16_t item, double value) { MirrorMainEntryValue(item, value); }

}  // namespace

// Keeps a single cut single: with one cut and no feature attributes the step is fitted to the
// depth. In other cases the number of cuts is worked out anew. The change is made in `r`, and the
// caller has to store it.
void RecalcContourCuts(trOpInfo& r, int16_t tool) {
  if (r.get(kNumCuts) == 1 && !UsesFeatureAttributes(r)) {
    SetSingleCutStep(r);
    return;
  }
  CalcNumCuts(r, ToolRadius(tool));
}

// Derives the cusp height from the maximum step and shows it on the solids tab, or shows the error
// there when the status is not 0. The cusp is written into `r` and lasts only if the caller stores
// `r`.
void ShowContourCusp(trOpInfo& r, int16_t tool) {
  double cusp = 0;
  const int16_t status = CuspFromStep(r.get(kMaxStep), tool, &cusp);
  r.set(kCusp, cusp);
  if (status == 0)
    ShowReal(kSolids, 30, cusp);
  else if (IsOpen(kSolids) && TKItemRec(kSolids, 30))
    ShowCuspError(status, kSolids, 30);
}

// Null when the window is closed or holds a dialog of another class. The free functions at the end
// of the file rely on this to do nothing in those cases.
CntrMainTab* ContourMainTab() { return dynamic_cast<CntrMainTab*>(DialogObjectOf(kMain)); }

CntrMainTab::CntrMainTab(int16_t windowNumber)
    : CDlog(kContourMainTabDialog, windowNumber, false),
      group_(std::make_unique<CHeightsGroup>(windowNumber, kCntrMainTabHeights)) {
  // Without a window there are no items to set up, so the rest is skipped.
  if (!HasWindow()) return;
  const ToolkitHooks& tk = GetToolkitHooks();
  if (tk.windowFullRect && GetWindow()) {
    const Rect full = tk.windowFullRect(131, true);
    // The tab fits inside the frame window with 20 units less in width and 37 less in height: a
    // frame 420 by 537 gives a tab 400 by 500.
    const int16_t w = int16_t(full.right - 20), h = int16_t(full.bottom - 37);
    if (w > 0 && h > 0) SizeWindow(GetWindow(), w, h, true);
  }
  // -1 marks that no picture has been shown yet, so that the first UpdatePictures sees a
  // difference and sets them.
  pictures_[0] = -1;
  SetUpItems();
  group_->Refresh();
  UpdatePictures();
}

CntrMainTab::~CntrMainTab() = default;

// Creates every item, then loads values, then applies the enable rules. This order matters:
// loading skips items that do not exist yet, and the rules read the states of checks and radios.
void CntrMainTab::SetUpItems() {
  const int16_t s = GetWindowNumber();
  trOpInfo r = Record();
  // 1. Numeric items; those with a callback commit as soon as a pick fills them.
  struct Numeric {
    int16_t item, unit;
    bool cb;
  };
  // Each row gives the edit item, its unit item and whether a change commits at once through
  // CommitOnChange.
  const Numeric numerics[] = {{34, 35, true},   {41, 42, true},   {38, 39, true},   {3, 4, false},
                              {6, 7, false},    {9, 10, false},   {13, 14, false},  {16, 17, false},
                              {19, 20, false},  {23, 24, false},  {26, 27, false},  {29, 30, false},
                              {45, 46, false},  {57, 58, false},  {60, 61, false},  {78, 79, false},
                              {82, 83, false},  {89, 90, false},  {117, 118, false}, {120, 121, false}};
  for (const Numeric& n : numerics)
    TKInitNumericEditText(true, s, n.item, n.unit, kTKCheckAny, 0, 0, 0, 0,
                          n.cb ? reinterpret_cast<void*>(&CommitOnChange) : nullptr, nullptr, nullptr);
  // 2. Static texts.
  for (int16_t i : {48, 51, 56, 15, 25, 44, 47, 50, 59, 67, 77, 81, 88, 116, 119}) TKInitStaticText(true, s, i, 0);
  if (GetWPCount() > 1) TKInitStaticText(true, s, 87, 0);
  TKSetItemVisible(s, 87, GetWPCount() > 1);
  TKInitFrame(true, s, 135, -1);
  // 3. The material database and axis rotation switches, the lookup buttons.
  InitTextSwitch(s, 1, ListText(kOptionStrings, 3), CallMaterialDBCallback(4, nullptr, 0) != 0);
  InitTextSwitch(s, 76, FormatRotationSetting(GetCurrentProcess()), IsOpen(kAxisRotateWin));
  for (int16_t i : {72, 73, 74}) TKInitButton(true, s, i, 0);
  // 4. The option palette's button.
  SetUpOptionButton(r);
  // 5. The allowance radios.
  const int32_t mode = r.get(kAllowanceMode);
  const bool set = r.get(kAllowanceSet) != 0;
  TKInitRadio(true, 1, set && mode == 0, s, 12, 0);
  TKInitRadio(true, 1, set && mode == 1, s, 18, 0);
  // Item 22 is on for modes from 2 upwards and also while the allowance flag is 0, whatever the
  // mode says.
  TKInitRadio(true, 1, !set || mode >= 2, s, 22, 0);
  TKInitRadio(false, 2, false, s, 28, 0);
  // 6. Checks.
  for (const CheckField& c : kChecks) TKInitCheck(true, r.get(c.field) ? 1 : 0, s, c.item, 0);
  TKInitCheck(true, r.get(kCoolant) != 0 ? 1 : 0, s, 63, 0);
  TKInitCheck(true, r.get(kCheck53Inverted) == 0 ? 1 : 0, s, 53, 0);
  // Items 97 and 96 show the same byte, so they start equal.
  TKInitCheck(true, r.get(kRapidIn) ? 1 : 0, s, 97, 0);
  TKInitCheck(true, r.get(kRapidIn) ? 1 : 0, s, 96, 0);
  TKInitCheck(true, r.get(kCheck133Inverted) == 0 ? 1 : 0, s, 133, 0);
  // Menu entries count from 1 and the stored byte from 0, so byte 0 shows entry 1. StoreItem takes
  // the 1 off again.
  TKInitPopUp(true, kChoiceMenu, int16_t(r.get(kChoice134) + 1), s, 134, 0, true);
  // 7. Generic items and the coolant pop-up.
  TKInitGenericItem(true, s, 36, 0);
  TKInitGenericItem(true, s, 80, 0);
  const int32_t coolant = r.get(kCoolant);
  // Code 0 means no coolant and has no entry of its own; the pop-up shows entry 1 while check 63
  // is off.
  const int16_t coolantEntry = int16_t(coolant == 0 ? 1 : CoolCodeToMenu(coolant));
  TKInitPopUp(true, kCoolantMenu, coolantEntry, s, 64, 0, true);
  if (TKGetPopUpMenu(s, 64)) {
    BuildCoolantMenu(s, 64);
    // The entry is selected again because the menu has been built since the item was made.
    TKSetPopUpValue(s, 64, coolantEntry, false);
  }
  // 8. The entry method: a value outside 0 to 3 is reset to 0 and stored.
  int32_t entry = r.get(kEntryMethod);
  if (entry < 0 || entry > 3) {
    entry = 0;
    r.set(kEntryMethod, int32_t(0));
    Store(r);
  }
  TKInitPopUp(true, kEntryMenu, int16_t(entry + 1), s, 93, 0, true);
  // 9. The workgroup: one no longer in the part gives way to the first, stored at once.
  if (!InitWGPopUp(66, r, s) && GetWGListCount() > 0) Store(r);
  // 10. The work pieces.
  SetUpWorkPiecePopUp();
  // 11. The CS pop-up only on machines without a rotary axis.
  if (MachineHasRotaryAxis()) {
    TKSetItemVisible(s, 67, false);
    TKSetItemVisible(s, 68, false);
  } else {
    InitCSPopUp(s, 68, kCSTabMenu);
  }
  // 12. User texts, the CS title and frames.
  for (int16_t i : {11, 21}) {
    char text[256] = {};
    TKGetItemText(s, i, text);
    const TextStyleBlock style = TKTextStyle(text, 0, 0);
    TKInitUserText(true, s, i, &style, 0);
  }
  TKInitStaticText(true, s, 136, 0);
  SetCSTitle();
  TKInitFrame(true, s, 49, -1);
  TKInitFrame(true, s, 52, -1);
  // 13. The heights group: the link radios, labels, values and pictures.
  const bool linked = r.get(kLinked) != 0;
  TKInitRadio(true, 3, linked, s, 94, 0);
  TKInitRadio(true, 3, !linked, s, 95, 0);
  for (int16_t i : {102, 105, 108, 111}) TKInitStaticText(true, s, i, 0);
  TKInitStaticText(false, s, 114, 0);
  TKInitStaticText(true, s, 123, 0);
  // In the heights items the unit always follows its value: item 124 has unit 125. Items 98 and
  // 100 get no commit callback.
  for (int16_t i : {124, 98, 100, 103, 106, 109})
    TKInitNumericEditText(true, s, i, int16_t(i + 1), kTKCheckAny, 0, 0, 0, 0,
                          i == 98 || i == 100 ? nullptr : reinterpret_cast<void*>(&CommitOnChange), nullptr, nullptr);
  // Item 112 has its own callback because it may not be typed into while the heights are linked.
  TKInitNumericEditText(true, s, 112, 113, kTKCheckAny, 0, 0, 0, 0, reinterpret_cast<void*>(&CommitItem112), nullptr,
                        nullptr);
  const struct {
    int16_t item, pict;
  } pictures[] = {{126, 3800}, {127, 3800}, {129, 3804}, {131, 3804}, {128, 3803}, {130, 3803}, {132, 3803}};
  for (const auto& p : pictures) TKInitBGPict(true, s, p.item, p.pict, 0, false, false);
  // Loading waits until all the items exist; ShowReal would silently skip one that had not been
  // made.
  for (const Numeric& n : numerics) LoadItem(n.item);
  for (int16_t i : {124, 97, 96, 98, 100, 103, 106, 109, 112}) LoadItem(i);
  ShowCuts(r);
  // 14. Enable rules.
  ApplyEnableRules();
  // 15. Keyboard order.
  for (int16_t i : {3, 6, 9, 13, 16, 19, 23, 26, 29, 117, 120, 60, 89, 82, 78, 34, 38, 41, 32, 106, 98, 103, 100, 124,
                    112, 109, 45, 57})
    AppendTabOrderItem(s, i);
  // 16. Z top and Z bottom are edited through the heights items; the hidden ones still take
  // their values.
  for (int16_t i = 31; i <= 43; ++i) TKSetItemVisible(s, i, false);
  TKSetItemVisible(s, 80, false);
  items_ = {100, 109, 101, 110};
  // The feature tab may have been opened earlier, in which case it is brought up to date with the
  // new items.
  if (CMillFeatTab* feat = FeatTabOf(kContourFeatWindow)) feat->UpdateFeatTabItems();
}

// The button shows as on while either option palette is open. Lists of a class outside 1 to 4 get
// no button.
void CntrMainTab::SetUpOptionButton(const trOpInfo& r) {
  if (!ListTakesOptions()) return;
  const int16_t s = GetWindowNumber();
  const bool on = IsOpen(kOptionPalette90) || IsOpen(kOptionPalette94);
  SetUpOptionOpener(s, 115, GetOptionMode(r), r.get(kOptionValue), on);
}

void CntrMainTab::SetUpWorkPiecePopUp() {
  const int16_t s = GetWindowNumber();
  if (GetWPCount() <= 1) {
    TKSetItemVisible(s, 86, false);
    return;
  }
  SetUpProcessWorkPiecePopUp(s, 86);
}

// Radio 12 opens the pair 13 and 16 with label 15, and radio 18 opens the single value 19. With
// radio 22 all of them are disabled.
void CntrMainTab::ApplyAllowanceDependents() {
  const int16_t s = GetWindowNumber();
  const bool two = TKGetItemValue(s, 12) != 0, one = TKGetItemValue(s, 18) != 0;
  for (int16_t i : {13, 15, 16}) TKEnableItem(s, i, two);
  TKEnableItem(s, 19, one);
}

void CntrMainTab::ApplyCheck55Rule() {
  const int16_t s = GetWindowNumber();
  const bool on = TKGetItemValue(s, 55) != 0;
  TKEnableItem(s, 56, on);
  TKEnableItem(s, 57, on);
  // The text cursor moves to item 57 when it has just become usable, otherwise to item 60, so that
  // it does not stay in a disabled item.
  if (WindowPtr w = GetWindow(); w && IsDialog(w)) SelectDialogItemText(w, on ? 57 : 60, 0, 32767);
}

// Turns a check off the way a click would, so that its dependents follow and the record is stored.
// An item already off is left alone; without that test the hit would turn it on.
void CntrMainTab::HitOff(int16_t item) {
  if (TKGetItemValue(GetWindowNumber(), item) == 0) return;
  EventRecord e{};
  ItemHit(item, e);
  StoreItem(item);
}

void CntrMainTab::ApplyCheck91Rule() {
  const int16_t s = GetWindowNumber();
  const bool on = TKGetItemValue(s, 91) != 0;
  // Check 92 is turned off before it is disabled, so a disabled check cannot stay on in the
  // record.
  if (!on) HitOff(92);
  TKEnableItem(s, 92, on);
}

// Check 92 depends on 91, and 91 on 85. With all three on, turning 85 off turns 91 off through
// HitOff; that hit runs ApplyCheck91Rule, which turns 92 off. The call at the end settles 92 when
// 91 did not change.
void CntrMainTab::ApplyCheck85Rule() {
  const int16_t s = GetWindowNumber();
  const bool on = TKGetItemValue(s, 85) != 0;
  if (!on) HitOff(91);
  TKEnableItem(s, 91, on);
  ApplyCheck91Rule();
}

// Sets the starting state of the items from the record and from the checks already shown. It can
// store, because EnableCheck122 and the check 85 rule turn dependent checks off.
void CntrMainTab::ApplyEnableRules() {
  const int16_t s = GetWindowNumber();
  const trOpInfo r = Record();
  const int16_t mode = GetOptionMode(r);
  EnableCheck122(mode == 0);
  const bool count = r.get(kCount117) > 0;
  TKEnableItem(s, 119, count);
  TKEnableItem(s, 120, count);
  ApplyCheck55Rule();
  for (int16_t i : {23, 25, 26, 29}) TKEnableItem(s, i, false);
  ApplyAllowanceDependents();
  TKEnableItem(s, 64, TKGetItemValue(s, 63) != 0);
  RefreshChecks();
  ApplyCheck85Rule();
  UpdateSolidsCSTitles();
  EnableTop(mode != 1);
  TKEnableItem(s, 66, TKGetItemValue(s, 65) != 0);
  if (mode != 0) EnableDepthStep(false);
  // Runs last, since a multi-chain contour overrides several of the items enabled above.
  UpdateItems();
}

// Switches between two sets of enabled items, depending on whether the record describes a
// multi-chain contour. It also covers the matching items of the solids tab and tab 5 of the frame.
void CntrMainTab::UpdateItems() {
  const int16_t s = GetWindowNumber();
  const trOpInfo r = Record();
  const int16_t mode = GetOptionMode(r);
  if (UseMultiChainContour(&r)) {
    for (int16_t i : {11, 12, 13, 15, 16, 18, 19, 21, 22, 23, 25, 26, 29, 55, 56, 57, 59, 60, 62, 77, 78, 81, 82, 115,
                      116, 117})
      TKEnableItem(s, i, false);
    if (IsOpen(kSolids)) TKEnableItem(kSolids, 94, false);
    // The palette is closed because the button that opens it, item 115, has just been disabled.
    CloseWindowNumber(kOptionPalette90);
    if (IsOpen(kProcDlogWindow)) TKSetTabEnabled(kProcDlogWindow, 1, 5, false);
    TKEnableItem(s, 119, false);
    TKEnableItem(s, 120, false);
  } else {
    if (IsOpen(kProcDlogWindow)) TKSetTabEnabled(kProcDlogWindow, 1, 5, true);
    // Undoes the whole multi-chain set first; the lines after it disable again what the option
    // mode, the count, check 55 and the allowance radios rule out. These finer rules have to come
    // second.
    for (int16_t i : {12, 18, 22, 11, 21, 59, 55, 115, 77, 78, 81, 82, 60, 117, 116}) TKEnableItem(s, i, true);
    if (IsOpen(kSolids)) TKEnableItem(kSolids, 94, true);
    // Check 62 is usable in option mode 0, and in the other modes while check 133 is off, because
    // its byte is inverted.
    TKEnableItem(s, 62, mode == 0 || r.get(kCheck133Inverted) != 0);
    EnableCheck122(mode == 0);
    const bool count = r.get(kCount117) > 0;
    TKEnableItem(s, 119, count);
    TKEnableItem(s, 120, count);
    ApplyCheck55Rule();
    for (int16_t i : {23, 25, 26, 29}) TKEnableItem(s, i, false);
    ApplyAllowanceDependents();
  }
  UpdateProcDlogItems();
}

void CntrMainTab::EnableDepthStep(bool on) {
  for (int16_t i : {44, 45, 47, 48, 50, 51}) TKEnableItem(GetWindowNumber(), i, on);
}

// The feature tab's link radios follow item 103, so both are changed together.
void CntrMainTab::EnableTop(bool on) {
  TKEnableItem(GetWindowNumber(), 103, on);
  if (CMillFeatTab* feat = FeatTabOf(kContourFeatWindow)) feat->ShowLinkRadios(on);
}

void CntrMainTab::EnableCheck122(bool on) {
  const int16_t s = GetWindowNumber();
  // Turned off through HitOff before it is disabled, so the stored byte is cleared as well.
  if (!on) HitOff(122);
  TKEnableItem(s, 122, on);
}

void CntrMainTab::RefreshChecks() {
  TKEnableItem(GetWindowNumber(), 75, true);
  TKEnableItem(GetWindowNumber(), 53, true);
}

void CntrMainTab::SetCSTitle() {
  const std::string title = GetCSAxisWord(int16_t(GetCurOpCS())) + " " + ListText(5, 45);
  TKSetItemTitle(GetWindowNumber(), 136, title.c_str());
}

void CntrMainTab::UpdatePictures() {
  const int16_t s = GetWindowNumber();
  const int16_t first = group_->MainPictureId(), second = group_->FocusPictureId();
  // Called after nearly every action, so it returns early when both picture ids are the ones
  // already shown.
  if (first == pictures_[0] && second == pictures_[1]) return;
  pictures_[0] = first;
  pictures_[1] = second;
  if (first > 0) TKInitBGPict(true, s, 126, first, 0, false, false);
  if (second > 0) TKInitBGPict(true, s, 127, second, 0, false, false);
  // With no second picture the item is hidden; its old picture would otherwise stay visible.
  TKSetItemVisible(s, 127, second > 0);
}

// Shows the cuts from the record passed in, which need not be stored yet. A step of 0.25 appears
// as 0.2500.
void CntrMainTab::ShowCuts(const trOpInfo& r) {
  const int16_t s = GetWindowNumber();
  char text[32];
  std::snprintf(text, sizeof text, "%d", int(r.get(kNumCuts)));
  TKSetItemTitle(s, 51, text);
  std::snprintf(text, sizeof text, "%.4f", r.get(kActualStep));
  TKSetItemTitle(s, 48, text);
}

// The maximum step shown on both tabs, with its cusp height on the solids tab.
void CntrMainTab::ShowStepAndCusp(const trOpInfo& r) {
  ShowReal(GetWindowNumber(), 45, r.get(kMaxStep));
  ShowReal(kSolids, 27, r.get(kMaxStep));
}

void CntrMainTab::RedoDepthCuts(trOpInfo& r) {
  // Noted before the recalculation, which may change the number of cuts. For a single cut the step
  // itself was refitted, so the step and cusp items have to be shown again.
  const bool single = r.get(kNumCuts) == 1 && !UsesFeatureAttributes(r);
  RecalcContourCuts(r, Tool());
  if (single) {
    ShowStepAndCusp(r);
    ShowContourCusp(r, Tool());
  }
  // The recalculated cuts are only in `r` at this point; the caller stores them.
  ShowCuts(r);
  RefreshChecks();
}

// Brings the tab into line with a link state already held in the record. The heights are loaded
// before the group previews the switch and the radios are set, and the cuts are stored before the
// pictures and the group are refreshed.
void CntrMainTab::ApplyHeightsLink(bool linked) {
  const int16_t s = GetWindowNumber();
  for (int16_t i : {124, 97, 96, 98, 100, 103, 106, 109, 112}) LoadItem(i);
  group_->PreviewLinkSwitch(linked ? 94 : 95);
  TKSetRadioValue(s, 94, linked ? 1 : 0);
  TKSetRadioValue(s, 95, linked ? 0 : 1);
  trOpInfo r = Record();
  RedoDepthCuts(r);
  Store(r);
  UpdatePictures();
  group_->Refresh();
  if (GetWPCount() > 1) {
    trFeatHeights h{};
    GetFeatHeights(&h, r);
    // In CS mode 2 the CS comes from an attribute, so the work piece pop-up and its label cannot
    // be used.
    const bool on = h.csMode != 2;
    TKEnableItem(s, 86, on);
    TKEnableItem(s, 87, on);
  }
}

// `before` is the entry shown before the menu was tracked. Picking the same entry again still
// opens its dialog, but with `changed` false.
void CntrMainTab::OpenEntryDialog(int16_t before) {
  const int16_t s = GetWindowNumber();
  if (TKTrackPopUp(s, 93, true, nullptr) == 0) return;
  const int16_t entry = TKGetPopUpValue(s, 93);
  // Entry 1 is method 0, which has no dialog.
  if (entry < 2 || entry > 4) return;
  const bool changed = entry != before;
  // Closed first so that OpenWindow does not merely bring an old window forward, which would lose
  // `changed`.
  for (int16_t w : kEntryWindows) CloseWindowNumber(w);
  // Entries 2, 3 and 4 open windows 61, 62 and 373.
  OpenWindow(entry == 2 ? int16_t(61) : entry == 3 ? int16_t(62) : int16_t(373), changed);
}

// Wraps HitItem so that the group and the pictures are refreshed after each hit, including hits
// made by HitOff and by the pop-up cases.
void CntrMainTab::ItemHit(int16_t item, EventRecord& event) {
  HitItem(item, event);
  group_->Refresh();
  if (item == 85) UpdateProcDlogItems();
  UpdatePictures();
}

// Changes what the items show and which of them are enabled. The record is written by StoreItem,
// which a few cases call themselves for a second item that they change along the way.
void CntrMainTab::HitItem(int16_t item, EventRecord& event) {
  (void)event;
  const int16_t s = GetWindowNumber();
  auto flip = [&](int16_t i) { TKSetItemValue(s, i, TKGetItemValue(s, i) != 0 ? 0 : 1, true); };
  switch (item) {
    case 1:
      TKToggleTextPictItem(s, 1);
      if (TKGetItemValue(s, 1) != 0) {
        // The database may refuse to open: the switch goes back off.
        if (CallMaterialDBCallback(0, nullptr, 0) == 0) TKToggleTextPictItem(s, 1);
      } else {
        CallMaterialDBCallback(0, nullptr, 1);
      }
      return;
    case 12:
    case 18:
    case 22:
      // Comes before the radio changes, while the old choice is still the one shown.
      StoreEntryExitAllowanceDefaults();
      TKSetRadio(s, item);
      ApplyAllowanceDependents();
      return;
    case 53: case 62: case 92: case 96: case 97: case 122: case 133:
      flip(item);
      return;
    case 54:
      flip(54);
      RefreshChecks();
      return;
    case 55:
      flip(55);
      ApplyCheck55Rule();
      return;
    case 63:
      flip(63);
      TKEnableItem(s, 64, TKGetItemValue(s, 63) != 0);
      return;
    case 64:
      // Picking a coolant turns the coolant on. Check 63 is hit and stored first, which also
      // enables the pop-up before it is tracked.
      if (TKGetItemValue(s, 63) == 0) {
        EventRecord e{};
        ItemHit(63, e);
        StoreItem(63);
      }
      TKTrackPopUp(s, 64, true, nullptr);
      return;
    case 65:
      flip(65);
      TKEnableItem(s, 66, TKGetItemValue(s, 65) != 0);
      return;
    case 66:
      // As with the coolant: using the workgroup pop-up first turns on check 65 and stores it.
      if (TKGetItemValue(s, 65) == 0) {
        EventRecord e{};
        ItemHit(65, e);
        StoreItem(65);
      }
      TKTrackPopUp(s, 66, true, nullptr);
      return;
    case 68:
      DoCSPopUp(s, 68);
      // The feature tab shows the same CS choice, so its entry follows.
      if (CMillFeatTab* feat = FeatTabOf(kContourFeatWindow)) feat->SelectFeatCSEntry(TKGetPopUpValue(s, 68));
      return;
    case 72:
    case 73:
    case 74:
      // The database's value goes into item 3, 6 or 9, which commits it.
      HandleMaterialLookupItem(item);
      return;
    case 75:
    case 84:
      flip(item);
      // Checks 75 and 53 may not both be off after this click: turning 75 off turns 53 on and
      // stores it.
      if (item == 75 && TKGetItemValue(s, 75) == 0 && TKGetItemValue(s, 53) == 0) {
        TKSetItemValue(s, 53, 1, true);
        StoreItem(53);
      }
      return;
    case 76:
      TKToggleTextPictItem(s, 76);
      if (IsOpen(kAxisRotateWin))
        CloseProcessOptionDialog(kAxisRotateWin);
      else
        OpenAxisRotate(s, 76);
      return;
    case 85:
      flip(85);
      ApplyCheck85Rule();
      return;
    case 86:
      if (GetWPCount() > 1) TrackWorkPiecePopUp(s, 86, kContourAxisWindow, kContourFeatWindow);
      return;
    case 91:
      flip(91);
      ApplyCheck91Rule();
      return;
    case 93:
      // The argument is read before the menu is tracked, which gives OpenEntryDialog the old entry
      // to compare with.
      OpenEntryDialog(TKGetPopUpValue(s, 93));
      return;
    case 94:
    case 95:
      // The group handles the switch before the radios show the new state.
      group_->HitItem(item);
      TKSetRadio(s, item);
      return;
    case 115: {
      const trOpInfo r = Record();
      const int16_t mode = GetOptionMode(r);
      // The click reverses the button, so the new state is on when the item still shows 0. The
      // same state is given to item 94 of the solids tab.
      const bool on = TKGetItemValue(s, 115) == 0;
      SetUpOptionOpener(s, 115, mode, r.get(kOptionValue), on);
      SetUpOptionOpener(kSolids, 94, mode, r.get(kOptionValue), on);
      EnableCheck122(mode == 0);
      if (on) {
        // Item 115 has no field of its own, so this stores the record unchanged, but it also saves
        // the defaults and refreshes the other tabs.
        StoreItem(115);
        OpenWindow(OptionPaletteOfList(), false);
      } else {
        // Both palettes are closed, so the result does not depend on the class of the process
        // list.
        CloseWindowNumber(kOptionPalette90);
        CloseWindowNumber(kOptionPalette94);
      }
      return;
    }
    case 117: {
      // Read from the item and not from the record, which does not hold the new count yet.
      const bool count = GetItemReal(s, 117) > 0;
      TKEnableItem(s, 119, count);
      TKEnableItem(s, 120, count);
      return;
    }
    case 134:
      TKTrackPopUp(s, 134, true, nullptr);
      return;
    default:
      return;
  }
}

// Takes one item's value into the record, stores the record, saves it as defaults and then
// refreshes the other tabs. Returns 1 on every path, including those where a value was refused and
// the stored one shown again.
int16_t CntrMainTab::StoreItem(int16_t item) {
  const int16_t s = GetWindowNumber();
  trOpInfo r = Record();
  const DlogItemRec* rec = TKItemRec(s, item);
  // Only numeric edit items are read as numbers; for the others `value` stays 0 and is not used by
  // their cases.
  const bool numeric = rec && rec->kind == kTKNumericEditText;
  const double value = numeric ? GetItemReal(s, item) : 0;
  // A typed value that is not a finite number is not taken: the item shows the record again.
  if (numeric && !std::isfinite(value)) {
    LoadItem(item);
    return 1;
  }
  const auto state = [&](int16_t i) { return uint8_t(TKGetItemValue(s, i) != 0 ? 1 : 0); };
  bool allowances = false, stored = false;
  switch (item) {
    case 12:
    case 18:
    case 22:
      // Items 12, 18 and 22 become stock modes 0, 1 and 2. The entry and exit tab is told the same
      // choice with its own codes 1, 2 and 9.
      r.SetStockMode(item == 12 ? 0 : item == 18 ? 1 : 2);
      r.set(kAllowanceSet, uint8_t(1));
      allowances = true;
      SelectEntryExitAllowanceMode(item == 12 ? 1 : item == 18 ? 2 : 9);
      break;
    case 13:
    case 19:
      r.SetStockA(value);
      allowances = true;
      MirrorAllowance(item, value);
      break;
    case 16:
      r.SetStockB(value);
      allowances = true;
      MirrorAllowance(16, value);
      break;
    case 34:
    case 41:
      r.set(item == 34 ? kTopZ : kBottomZ, value);
      // A new top or bottom changes the depth, so the cuts are worked out again before the record
      // is stored.
      RedoDepthCuts(r);
      ShowReal(kSolids, item == 34 ? 17 : 24, value);
      break;
    case 38:
      r.set(kClearance2, value);
      ShowReal(kSolids, 21, value);
      break;
    case 45:
      // The step is stored without its sign: -0.5 becomes 0.5.
      r.set(kMaxStep, std::fabs(value));
      // Calls CalcNumCuts directly. RecalcContourCuts would treat a single cut as fixed and
      // replace the step just typed.
      CalcNumCuts(r, ToolRadius(Tool()));
      ShowCuts(r);
      RefreshChecks();
      ShowReal(kSolids, 27, value);
      ShowContourCusp(r, Tool());
      break;
    case 53:
      r.set(kCheck53Inverted, uint8_t(state(53) ? 0 : 1));
      break;
    case 63:
      // The check stores code 1 or 0; picking from the pop-up, item 64, then replaces it with the
      // code of the chosen coolant.
      r.set(kCoolant, int32_t(state(63)));
      break;
    case 64: {
      const int16_t e = TKGetPopUpValue(s, 64);
      if (e >= 1) r.set(kCoolant, CoolMenuToCode(e));
      break;
    }
    case 66: {
      int16_t index = int16_t(TKGetPopUpValue(s, 66) - 1);
      // An entry outside the list falls back to the first workgroup. Entry 3 gives index 2 and so
      // list entry 3 again; with an empty list the field is left as it was.
      if (index < 0 || index >= GetWGListCount()) index = 0;
      if (GetWGListCount() > 0) r.set(OpInfoMill::WorkgroupField(r), uint16_t(GetWGListEntry(int16_t(index + 1))));
      break;
    }
    case 78:
    case 117: {
      // Checked before the cast, since converting a double outside int16_t is undefined. A value
      // out of range is dropped and the stored count shown again. Fractions are cut towards zero:
      // 2.9 is stored as 2.
      if (!(value >= std::numeric_limits<int16_t>::min() && value <= std::numeric_limits<int16_t>::max())) {
        LoadItem(item);
        return 1;
      }
      r.set(item == 78 ? kCount78 : kCount117, int16_t(std::trunc(value)));
      if (item == 78) RefreshChecks();
      break;
    }
    case 82:
      r.set(F<double>(3358), value);
      RefreshChecks();
      break;
    case 89:
      r.set(kFinishDepth, value);
      CalcNumCuts(r, ToolRadius(Tool()));
      ShowCuts(r);
      RefreshChecks();
      ShowReal(kSolids, 12, value);
      break;
    case 93: {
      const int16_t e = TKGetPopUpValue(s, 93);
      if (e >= 1 && e <= 4) r.set(kEntryMethod, int32_t(e - 1));
      break;
    }
    case 94: case 95: case 96: case 97: case 98: case 100: case 103: case 106: case 109: case 112: case 124: {
      // The group writes the record itself, so the copy taken at the start is out of date. It is
      // read again; storing the old copy would undo the group's change.
      group_->CommitItem(item);
      r = Record();
      // These four items move a height that the depth depends on, so the cuts are redone and
      // stored here; `stored` then keeps the common store below from running.
      if (In(item, {100, 103, 109, 112})) {
        RedoDepthCuts(r);
        Store(r);
        if (item == 103) ShowReal(kSolids, 17, r.get(kTopZ));
      }
      stored = true;
      break;
    }
    case 133:
      r.set(kCheck133Inverted, uint8_t(state(133) ? 0 : 1));
      break;
    case 134: {
      const int16_t e = TKGetPopUpValue(s, 134);
      if (e >= 1) r.set(kChoice134, uint8_t(e - 1));
      break;
    }
    default:
      // The remaining items are plain ones: a check writes its state, a real item its value. An
      // item in neither table leaves the record unchanged.
      if (const CheckField* c = CheckOf(item))
        r.set(c->field, state(item));
      else if (const RealField* v = RealOf(item))
        r.set(v->field, value);
      break;
  }
  if (!stored) Store(r);
  SaveDefaults(r, allowances);
  // The solids and feature tabs are refreshed after the store, once the record holds the new
  // value.
  ApplyHeightsLinkSolids(TKGetItemValue(s, 94) != 0);
  if (CMillFeatTab* feat = FeatTabOf(kContourFeatWindow)) feat->ReloadFeatTab(TKGetItemValue(s, 94) != 0);
  UpdatePictures();
  return 1;
}

int16_t CntrMainTab::LoadItem(int16_t item) {
  const int16_t s = GetWindowNumber();
  trOpInfo r = Record();
  // The heights group gets the first chance at items 94 to 124. Those it does not handle, such as
  // 117 and 120, go on to the cases below.
  if (item >= 94 && item <= 124 && group_->ReloadItem(item)) return 1;
  switch (item) {
    case 34:
      ShowReal(s, 34, r.get(kTopZ));
      ShowReal(kSolids, 17, r.get(kTopZ));
      break;
    case 38:
      ShowReal(s, 38, r.get(kClearance2));
      ShowReal(kSolids, 21, r.get(kClearance2));
      break;
    case 41:
      ShowReal(s, 41, r.get(kBottomZ));
      ShowReal(kSolids, 24, r.get(kBottomZ));
      break;
    case 45:
      ShowStepAndCusp(r);
      // Here the cusp is only shown: `r` is a local copy that is not stored.
      ShowContourCusp(r, Tool());
      break;
    case 78:
      ShowReal(s, 78, double(r.get(kCount78)));
      break;
    case 117:
      ShowReal(s, 117, double(r.get(kCount117)));
      break;
    case 96:
    case 97:
      TKSetItemValue(s, item, r.get(kRapidIn) ? 1 : 0, true);
      break;
    default:
      if (const RealField* v = RealOf(item)) ShowReal(s, item, r.get(v->field));
      break;
  }
  return 1;
}

int16_t CntrMainTab::ItemSyncQuery() {
  Slot23(1);
  return 1;
}

void CntrMainTab::Slot23(int value) {
  (void)value;
  UpdatePictures();
}

// Items below 100 map upwards from 32000 and the others to negative numbers: item 57 gives 32057
// and item 112 gives -32012. While the heights are linked, item 112 has a help text of its own at
// -32013.
int16_t CntrMainTab::GetHelpIndex(int16_t item, int16_t defaultIndex) {
  (void)defaultIndex;
  if (item < 100) return int16_t(32000 + item);
  int32_t index = -(31900 + item);
  if (item == 112 && TKGetItemValue(GetWindowNumber(), 94) != 0) index -= 1;
  return int16_t(index);
}

int16_t CntrMainTab::GetItemPictID(int16_t item, int16_t variant) {
  (void)variant;
  if (item == 1) return 3301;
  if (item == 76) return 3303;
  if (item == 115) {
    // Read from the record, so the button's picture follows the option mode; modes other than 1
    // and 2 share picture 3651.
    const int16_t mode = GetOptionMode(Record());
    return mode == 1 ? 3650 : mode == 2 ? 3652 : 3651;
  }
  return -1;
}

void CntrMainTab::SelectCSEntry(int16_t entry, bool enabled) {
  // With a rotary axis the tab's CS pop-up is hidden and was never set up, so it must not be
  // touched. RebuildCSPopUp has the same guard.
  if (MachineHasRotaryAxis()) return;
  TKSetPopUpValue(GetWindowNumber(), 68, entry, true);
  TKEnableItem(GetWindowNumber(), 68, enabled);
}

void CntrMainTab::RebuildCSPopUp() {
  if (MachineHasRotaryAxis()) return;
  // The old pop-up has to be disposed of before another is made for the same item.
  TKDisposePopUp(GetWindowNumber(), 68);
  InitCSPopUp(GetWindowNumber(), 68, kCSTabMenu);
}

bool OpenCntrMainTab(int16_t window) { return OpenNewDialog(new CntrMainTab(window)); }
bool OpenContourCamTab(int16_t window) { return OpenNewDialog(new CCntCamTab(window)); }

void EnableTopItem(bool on) {
  if (CntrMainTab* t = ContourMainTab()) t->EnableTop(on);
}
void EnableDepthStepItems(bool on) {
  if (CntrMainTab* t = ContourMainTab()) t->EnableDepthStep(on);
}
void EnableMainCheck122(bool on) {
  if (CntrMainTab* t = ContourMainTab()) t->EnableCheck122(on);
}
void RefreshMainTabChecks() {
  if (CntrMainTab* t = ContourMainTab()) t->RefreshChecks();
}
// Refreshes the heights groups of both tabs, because they show the same record.
void RefreshHeightsController() {
  if (CntrMainTab* t = ContourMainTab()) t->heights()->Refresh();
  RefreshSolidsHeightsController();
}
void RefreshContourMainItems() {
  if (CntrMainTab* t = ContourMainTab()) t->UpdateItems();
}
void UpdateContourMainItems() { RefreshContourMainItems(); }
void ApplyHeightsLinkMain(bool linked) {
  if (CntrMainTab* t = ContourMainTab()) t->ApplyHeightsLink(linked);
}
void SetMainCSPopUp(int16_t entry, bool enabled) {
  if (CntrMainTab* t = ContourMainTab()) t->SelectCSEntry(entry, enabled);
}
void RebuildMainCSPopUp() {
  if (CntrMainTab* t = ContourMainTab()) t->RebuildCSPopUp();
}
void SetMainCSTitle() {
  if (CntrMainTab* t = ContourMainTab()) t->SetCSTitle();
  UpdateSolidsCSTitles();
}

void InstallContourOptionHooks() {
  // Starts from the hooks already installed, so members that are not set here keep their present
  // values.
  OptionPaletteHooks h = GetOptionPaletteHooks();
  h.enableTopItem = EnableTopItem;
  h.showLinkRadios = [](bool shown) {
    if (CMillFeatTab* feat = FeatTabOf(kContourFeatWindow)) feat->ShowLinkRadios(shown);
  };
  h.enableDepthStepItems = EnableDepthStepItems;
  h.refreshMainTabChecks = RefreshMainTabChecks;
  h.enableMainCheck122 = EnableMainCheck122;
  h.enableMainItem62 = [](bool on) {
    if (ContourMainTab()) TKEnableItem(kContourMainWindow, 62, on);
  };
  h.refreshHeightsControllers = RefreshHeightsController;
  SetOptionPaletteHooks(h);
}
