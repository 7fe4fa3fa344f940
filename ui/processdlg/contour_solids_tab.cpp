/*
 * Builds and runs the tab in window 134, whose items mirror fields of the current process's
 * record. The constructor sets the items up from that record and shares the window with a heights
 * group, which handles the heights items. HitItem changes the controls after a click; StoreItem
 * takes a fresh copy of the record, writes the item's field, stores the copy and saves it as the
 * contour defaults. Values the main tab shows too are written straight into its items, and the
 * state of the heights link is then passed to the main and feature tabs.
 */
#include "ui/processdlg/contour_solids_tab.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "display/geowindow/util_markers.h"
#include "document/defaults/process_sections.h"
#include "document/defaults/shared_process_defaults.h"
#include "document/op_info_setters.h"
#include "document/op_services.h"
#include "document/opcreate/profiler_queries.h"
#include "document/process_class.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "platform/dialogs.h"
#include "platform/resources.h"
#include "services/alerts.h"
#include "platform/windows.h"
#include "services/font_resources.h"
#include "toolkit/dlog/item_handlers.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/text_style.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "toolkit/taborder/tab_order.h"
#include "toolkit/toolkit_hooks.h"
#include "ui/dialogs/process_options.h"
#include "ui/framework/tool_widths.h"
#include "ui/processdlg/contour_dialog.h"
#include "ui/processdlg/contour_main_tab.h"
#include "ui/processdlg/drill_dialog.h"
#include "ui/processdlg/heights_group.h"
#include "ui/processdlg/mill_feature_tab.h"
#include "ui/processdlg/option_palettes.h"
#include "ui/processdlg/proc_popups.h"

namespace {

// The number is a position inside the record and the type says how it is read: the doubles from
// 3444 to 3504 lie eight apart. Nothing ties the number to the type, so both have to be changed
// together.
template <class T>
constexpr OpInfoField<T> F(int32_t at) {
  return OpInfoField<T>{at};
}
// The side is held twice, as this byte and as the int kSide; StoreItem writes both from radios 8
// and 9 so that they agree.
constexpr auto kSideByte = F<uint8_t>(15);
constexpr auto kClearance2 = F<double>(57);
constexpr auto kBottomZ = F<double>(402);
constexpr auto kTopZ = F<double>(410);
// 2 lights radio 67, 1 and 3 light radio 68, and another value lights neither. Storing writes only
// 2 or 1, so a 3 becomes 1 once radio 68 is stored.
constexpr auto kStockChoice = F<int32_t>(458);
constexpr auto kLinked = F<uint8_t>(508);
constexpr auto kBase = F<double>(492);
constexpr auto kMaxStep = F<double>(3185);
constexpr auto kRapidIn = F<uint8_t>(3207);
constexpr auto kOptionValue = F<double>(3250);
constexpr auto kSide = F<int32_t>(3342);
constexpr auto kDirection = F<int32_t>(3432);
constexpr auto kCusp = F<double>(3436);
constexpr auto kFinishDepth = F<double>(3504);
// One bit for each of checks 56 to 61: bit 0 is item 56 and bit 5 is item 61, so a stored 33 (1 +
// 32) ticks the first and the last.
constexpr auto kCheckBits = F<uint8_t>(3521);
constexpr auto kOwnValues = F<uint8_t>(3524);
constexpr auto kPartTolerance = F<int32_t>(3525);

constexpr int16_t kSolids = kContourSolidsWindow;
constexpr int16_t kMain = kContourMainWindow;

struct RealField {
  int16_t item;
  OpInfoField<double> field;
};
// LoadItem shows each item here from its field, except 30, whose value is computed. StoreItem uses
// the table without a null test for 2, 5, 34, 42, 45, 48 and 53, so those rows have to stay.
constexpr RealField kReals[] = {{2, F<double>(3444)},  {5, F<double>(3452)},  {34, F<double>(3472)},
                                {42, F<double>(3480)}, {45, F<double>(3488)}, {48, F<double>(3496)},
                                {53, F<double>(3460)}, {12, kFinishDepth},    {17, kTopZ},
                                {21, kClearance2},     {24, kBottomZ},        {27, kMaxStep},
                                {30, kCusp}};
struct CheckField {
  int16_t item;
  OpInfoField<uint8_t> field;
};
constexpr CheckField kChecks[] = {{37, F<uint8_t>(3520)}, {39, F<uint8_t>(3522)}, {41, F<uint8_t>(3523)}};

const RealField* RealOf(int16_t item) {
  for (const RealField& r : kReals)
    if (r.item == item) return &r;
  return nullptr;
}
const CheckField* CheckOf(int16_t item) {
  for (const CheckField& c : kChecks)
    if (c.item == item) return &c;
  return nullptr;
}

bool In(int16_t item, std::initializer_list<int16_t> list) {
  for (int16_t i : list)
    if (i == item) return true;
  return false;
}

// A copy that starts zeroed: a change to it reaches the process only through Store, and a copy
// taken before another routine stored is out of date.
trOpInfo Record() {
  trOpInfo r{};
  GetProcessOpInfo(&r, GetCurrentProcess());
  return r;
}

// The side radios follow the selection while the process palette is shown (item 4 of the
// actions palette) and the current process is an in-use mill contour process.
constexpr int16_t kActionsPalette = 2;
constexpr int16_t kProcessPaletteItem = 4;
bool SideRadiosApply() {
  if (!GetWindowOfNumber(kActionsPalette) || TKGetItemValue(kActionsPalette, kProcessPaletteItem) == 0) return false;
  const trOpInfo r = Record();
  return r.machineType() == 0 && r.kind() == 1 && GetProcessStatus(GetCurrentProcess()) == 2;
}

void Store(const trOpInfo& r) { SetProcessOpInfo(GetCurrentProcess(), r); }
int16_t Tool() { return GetProcessTool(GetCurrentProcess()); }
double ToolRadius(int16_t tool) { return tool > 0 && GetToolType(tool) == 0 ? GetMTlRad(tool) : 0.0; }
bool IsOpen(int16_t window) { return GetWindowOfNumber(window) != nullptr; }

// A closed window or an item not set up yet is passed over, so callers may write to the main tab
// without asking whether it is open.
void ShowReal(int16_t window, int16_t item, double value) {
  if (IsOpen(window) && TKItemRec(window, item)) SetItemReal(window, item, value);
}

void CloseWindowNumber(int16_t window) {
  if (!IsOpen(window)) return;
  if (auto close = GetToolkitHooks().closeWindowByNumber) close(window);
}

std::string ListText(int16_t list, int16_t index) {
  char text[256] = {};
  getlocalresstr(text, list, index);
  return text;
}

// Given to the toolkit as an untyped pointer, so the compiler cannot check the signature: it has
// to stay (window, item). The window number leads back to the dialog object, because a plain
// function carries no object of its own.
void CommitOnChange(int16_t window, int16_t item) {
  if (CDlog* tab = DialogObjectOf(window)) tab->StoreItem(item);
}
// Item 91 while the heights are linked keeps the base.
void CommitItem91(int16_t window, int16_t item) {
  // Radio 72 is the unlinked one, so 0 here means linked: what was typed is replaced by the stored
  // base and nothing is committed.
  if (TKGetItemValue(window, 72) == 0) {
    if (TKItemRec(window, item)) SetItemReal(window, item, Record().get(kBase));
    return;
  }
  CommitOnChange(window, item);
}

void ShowCutsOnMain(const trOpInfo& r) {
  if (!IsOpen(kMain)) return;
  char text[32];
  std::snprintf(text, sizeof text, "%d", int(r.get(F<int16_t>(3201))));
  TKSetItemTitle(kMain, 51, text);
  std::snprintf(text, sizeof text, "%.4f", r.get(F<double>(3177)));
  TKSetItemTitle(kMain, 48, text);
}

bool ListTakesOptions() {
  const int16_t c = GetProcessListClass();
  return c >= 1 && c <= 4;
}

}  // namespace

CntrSolidsTab* ContourSolidsTab() { return dynamic_cast<CntrSolidsTab*>(DialogObjectOf(kSolids)); }

// Without a window the object stays empty and no item is touched. The items have to exist before
// the group is refreshed and the pictures chosen, so SetUpItems comes first.
CntrSolidsTab::CntrSolidsTab(int16_t windowNumber)
    : CDlog(kContourSolidsTabDialog, windowNumber, false),
      group_(std::make_unique<CHeightsGroup>(windowNumber, kCntrSolidsTabHeights)) {
  if (!HasWindow()) return;
  const ToolkitHooks& tk = GetToolkitHooks();
  if (tk.windowFullRect && GetWindow()) {
    // The tab fills window 131 less 20 across and 37 down: a rectangle reaching 620 by 440 gives
    // 600 by 403. A result that is not positive leaves the size alone.
    const Rect full = tk.windowFullRect(131, true);
    const int16_t w = int16_t(full.right - 20), h = int16_t(full.bottom - 37);
    if (w > 0 && h > 0) SizeWindow(GetWindow(), w, h, true);
  }
  pictures_[0] = -1;
  SetUpItems();
  group_->Refresh();
  UpdatePictures();
}

CntrSolidsTab::~CntrSolidsTab() = default;

// The order matters: the radios and checks come before SetGroupEnables, which reads 68 and 61
// back, and the numeric items before the LoadItem loops, because ShowReal passes over an item that
// has no toolkit record.
void CntrSolidsTab::SetUpItems() {
  const int16_t s = GetWindowNumber();
  trOpInfo r = Record();
  // 1. The option palette's button, as the main tab's.
  if (ListTakesOptions())
    SetUpOptionOpener(s, 94, GetOptionMode(r), r.get(kOptionValue),
                      IsOpen(kOptionPalette90) || IsOpen(kOptionPalette94));
  // 2. Radio groups.
  TKInitRadio(true, 1, r.get(kSide) != 1, s, 8, 0);
  TKInitRadio(true, 1, r.get(kSide) == 1, s, 9, 0);
  if (SideRadiosApply()) EnableSideRadios();
  TKInitRadio(true, 2, r.get(kDirection) == 0, s, 26, 0);
  TKInitRadio(true, 2, r.get(kDirection) == 1, s, 29, 0);
  TKInitRadio(true, 3, r.get(kPartTolerance) == 0, s, 63, 0);
  TKInitRadio(true, 3, r.get(kPartTolerance) == 1, s, 64, 0);
  const int32_t stock = r.get(kStockChoice);
  TKInitRadio(true, 4, stock == 2, s, 67, 0);
  TKInitRadio(true, 4, stock == 1 || stock == 3, s, 68, 0);
  const bool linked = r.get(kLinked) != 0;
  TKInitRadio(true, 5, !linked, s, 72, 0);
  TKInitRadio(true, 5, linked, s, 71, 0);
  // 3. Rapid-in checks and the heights labels.
  TKInitCheck(true, r.get(kRapidIn) ? 1 : 0, s, 73, 0);
  TKInitCheck(true, r.get(kRapidIn) ? 1 : 0, s, 74, 0);
  for (int16_t i : {81, 84, 87, 90, 93, 95}) TKInitStaticText(true, s, i, 0);
  // 4. Heights numbers and pictures.
  for (int16_t i : {75, 77, 79, 82, 85, 88})
    TKInitNumericEditText(true, s, i, int16_t(i + 1), kTKCheckAny, 0, 0, 0, 0,
                          i == 77 || i == 79 ? nullptr : reinterpret_cast<void*>(&CommitOnChange), nullptr, nullptr);
  TKInitNumericEditText(true, s, 91, 92, kTKCheckAny, 0, 0, 0, 0, reinterpret_cast<void*>(&CommitItem91), nullptr,
                        nullptr);
  TKInitBGPict(true, s, 96, 3800, 0, false, false);
  TKSetItemVisible(s, 97, false);
  for (int16_t i : {99, 101}) TKInitBGPict(true, s, i, 3804, 0, false, false);
  for (int16_t i : {98, 100, 102}) TKInitBGPict(true, s, i, 3803, 0, false, false);
  // 5. Checks.
  TKInitCheck(true, r.get(kRapidIn) ? 1 : 0, s, 32, 0);
  TKInitCheck(false, 0, s, 37, 0);
  TKSetItemVisible(s, 37, false);
  TKInitCheck(true, 0, s, 39, 0);
  TKSetItemVisible(s, 39, false);
  TKInitCheck(true, r.get(F<uint8_t>(3523)) ? 1 : 0, s, 41, 0);
  const uint8_t bits = r.get(kCheckBits);
  for (int16_t i = 56; i <= 61; ++i) TKInitCheck(true, (bits >> (i - 56)) & 1, s, i, 0);
  TKInitGenericItem(true, s, 19, 0);
  TKInitGenericItem(true, s, 43, 0);
  // 6. Numeric items.
  for (int16_t i : {2, 48, 17, 24, 21, 27, 30})
    TKInitNumericEditText(true, s, i, int16_t(i + 1), kTKCheckAny, 0, 0, 0, 0,
                          In(i, {17, 24, 21}) ? reinterpret_cast<void*>(&CommitOnChange) : nullptr, nullptr, nullptr);
  TKInitNumericEditText(false, s, 15, 16, kTKCheckAny, 0, 0, 0, 0, reinterpret_cast<void*>(&CommitOnChange), nullptr,
                        nullptr);
  // Hidden numbers are still set up in full, so the loads below can fill them and the keyboard
  // order can name them.
  const struct {
    int16_t item, unit;
  } hidden[] = {{12, 13}, {53, 54}, {5, 6}, {34, 35}, {42, 40}, {45, 46}};
  for (const auto& h : hidden) {
    TKInitNumericEditText(false, s, h.item, h.unit, kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr, nullptr);
    TKSetItemVisible(s, h.item, false);
  }
  // 7. Texts and user texts.
  for (int16_t i : {1, 50, 52, 69}) TKInitStaticText(true, s, i, 0);
  for (int16_t i : {4, 33, 11, 44, 47}) {
    TKInitStaticText(false, s, i, 0);
    TKSetItemVisible(s, i, false);
  }
  TKInitFrame(true, s, 70, -1);
  for (int16_t i : {7, 38, 55, 62, 66, 51, 10}) {
    char text[256] = {};
    TKGetItemText(s, i, text);
    const TextStyleBlock style = TKTextStyle(text, 0, 0);
    TKInitUserText(!In(i, {51, 10}), s, i, &style, 0);
  }
  for (int16_t i : {38, 51, 10}) TKSetItemVisible(s, i, false);
  // 8.
  SetGroupEnables();
  // 9. Own values: without the part-wide preference the process takes its own, stored once.
  if (!qvi_GetWorkFromSolidsPref() && r.get(kOwnValues) == 0) {
    r.set(kOwnValues, uint8_t(1));
    // Stored before EnableToleranceRadios runs below, which reads the record again and would
    // otherwise still find 0 and leave the radios on.
    Store(r);
    SaveProcessDefaults(r, kContourDefaults);
  }
  // 10. The advanced tolerance switch.
  {
    const std::string title = ListText(25, 18);
    FontRec font{0, 0};
    GetFontRes(&font, kOptionButtonFontRecord);
    const TextStyleBlock style = TKTextStyle(title.c_str(), font.font, font.size);
    TKInitTextPictCOCO(true, IsOpen(kAdvTolWindow), s, 65, &style, 0, 0);
    TKSetItemTitle(s, 65, title.c_str());
  }
  // 11. The mirrored heights never show.
  for (int16_t i = 14; i <= 25; ++i) TKSetItemVisible(s, i, false);
  TKSetItemVisible(s, 36, false);
  TKSetItemVisible(s, 43, false);
  for (const RealField& f : kReals) LoadItem(f.item);
  for (int16_t i : {75, 73, 74, 77, 79, 82, 85, 88, 91}) LoadItem(i);
  // 12. Keyboard order.
  for (int16_t i : {2, 12, 5, 53, 34, 42, 45, 48, 15, 17, 21, 24, 85, 77, 82, 79, 75, 91, 88, 27, 30})
    AppendTabOrderItem(s, i);
  // 13.
  EnableToleranceRadios();
  UpdateCSTitles();
}

// The states come from the controls and not from the record, so the radios have to be set before
// this is called. Text 69 takes entry 2 of list 150 with radio 68 on and entry 1 without.
void CntrSolidsTab::SetGroupEnables() {
  const int16_t s = GetWindowNumber();
  const bool up = TKGetItemValue(s, 68) != 0;
  for (int16_t i : {48, 50, 52, 53, 55, 60, 61}) TKEnableItem(s, i, up);
  // Check 61 governs 56 to 59 only while radio 68 is on; a ticked 61 under radio 67 leaves them
  // off.
  const bool flags = up && TKGetItemValue(s, 61) != 0;
  for (int16_t i = 56; i <= 59; ++i) TKEnableItem(s, i, flags);
  TKSetItemTitle(s, 69, ListText(150, int16_t(1 + (up ? 1 : 0))).c_str());
}

void CntrSolidsTab::EnableToleranceRadios() {
  const bool on = Record().get(kOwnValues) == 0;
  for (int16_t i : {62, 63, 64}) TKEnableItem(GetWindowNumber(), i, on);
}

void CntrSolidsTab::EnableSideRadios() {
  // The markers' chain or a profiler path sets the side itself.
  const bool markers = GetUtilMarkerHooks().markersApply && GetUtilMarkerHooks().markersApply();
  const bool on = !markers && !AnyProfilerPathSelected();
  TKEnableItem(GetWindowNumber(), 8, on);
  TKEnableItem(GetWindowNumber(), 9, on);
}

void CntrSolidsTab::UpdateCSTitles() {
  const int16_t s = GetWindowNumber();
  const std::string axis = GetCSAxisWord(int16_t(GetCurOpCS()));
  TKSetItemTitle(s, 26, (ListText(5, 43) + " " + axis + " " + ListText(5, 45)).c_str());
  TKSetItemTitle(s, 33, (ListText(0, 24) + " " + axis + " " + ListText(0, 25)).c_str());
}

void CntrSolidsTab::UpdatePictures() {
  const int16_t s = GetWindowNumber();
  const int16_t first = group_->MainPictureId(), second = group_->FocusPictureId();
  // Both numbers are remembered and a change in either installs item 96 again; the same pair
  // returns early, which spares setting the item up anew.
  if (first == pictures_[0] && second == pictures_[1]) return;
  pictures_[0] = first;
  pictures_[1] = second;
  if (first > 0) TKInitBGPict(true, s, 96, first, 0, false, false);
}

// Brings this tab in line after the link was switched elsewhere. The items are reloaded from the
// record, the group is told which radio stands for the new state, and only then are the two radios
// set as a pair.
void CntrSolidsTab::ApplyHeightsLink(bool linked) {
  const int16_t s = GetWindowNumber();
  for (int16_t i : {75, 73, 74, 77, 79, 82, 85, 88, 91}) LoadItem(i);
  group_->PreviewLinkSwitch(linked ? 71 : 72);
  TKSetRadioValue(s, 71, linked ? 1 : 0);
  TKSetRadioValue(s, 72, linked ? 0 : 1);
  UpdatePictures();
  group_->Refresh();
}

// CalcNumCuts changes the caller's copy and nothing is stored here, so the caller has to store r
// afterwards.
void CntrSolidsTab::RecountCuts(trOpInfo& r) {
  CalcNumCuts(r, ToolRadius(Tool()));
  ShowCutsOnMain(r);
  RefreshMainTabChecks();
}

// Each hit ends with the same follow-up, whatever the item: the group and the pictures are
// refreshed and the link state is passed on, read from radio 71 after HitItem may have moved it.
void CntrSolidsTab::ItemHit(int16_t item, EventRecord& event) {
  (void)event;
  HitItem(item);
  group_->Refresh();
  UpdatePictures();
  const bool linked = TKGetItemValue(GetWindowNumber(), 71) != 0;
  ApplyHeightsLinkMain(linked);
  if (CMillFeatTab* feat = FeatTabOf(kContourFeatWindow)) feat->ReloadFeatTab(linked);
}

void CntrSolidsTab::HitItem(int16_t item) {
  const int16_t s = GetWindowNumber();
  auto flip = [&](int16_t i) { TKSetItemValue(s, i, TKGetItemValue(s, i) != 0 ? 0 : 1, true); };
  switch (item) {
    case 8: case 9: case 63: case 64:
      TKSetRadio(s, item);
      return;
    case 26: case 29:
      TKSetRadio(s, item);
      RefreshMainTabChecks();
      return;
    case 37: case 39: case 56: case 57: case 58: case 59: case 60: case 73: case 74:
      flip(item);
      return;
    case 41: {
      flip(41);
      const UtilMarkerHooks& m = GetUtilMarkerHooks();
      const bool shown = m.markersOn && m.markersOn(), apply = m.markersApply && m.markersApply();
      // A redraw is asked for only when what is shown and what should be shown disagree. A missing
      // hook counts as false, so with neither hook set the two agree.
      if (shown != apply)
        if (auto redraw = GetContourDialogHooks().redrawGraphics) redraw();
      RefreshContourMainItems();
      return;
    }
    case 61:
      flip(61);
      SetGroupEnables();
      return;
    case 65:
      TKToggleTextPictItem(s, 65);
      if (TKGetItemValue(s, 65) != 0) {
        if (IsOpen(kAdvTolWindow))
          SelectWindowSlot(kAdvTolWindow, 1);
        else
          OpenAdvTol(1);
      } else {
        CloseProcessOptionDialog(kAdvTolWindow);
      }
      return;
    case 67: case 68:
      TKSetRadio(s, item);
      SetGroupEnables();
      if (IsOpen(kAdvTolWindow)) {
        for (int16_t i : {6, 7, 19, 20}) TKSetItemVisible(kAdvTolWindow, i, false);
        if (CDlog* tol = DialogObjectOf(kAdvTolWindow)) tol->LoadItem(10);
      }
      return;
    case 71: case 72:
      group_->HitItem(item);
      TKSetRadio(s, item);
      return;
    case 94: {
      const trOpInfo r = Record();
      const int16_t mode = GetOptionMode(r);
      const bool on = TKGetItemValue(s, 94) == 0;
      SetUpOptionOpener(s, 94, mode, r.get(kOptionValue), on);
      SetUpOptionOpener(kMain, 115, mode, r.get(kOptionValue), on);
      if (on) {
        // StoreItem has no case for 94: no field is written, but the defaults record and the other
        // tabs are still brought up to date.
        StoreItem(94);
        const int16_t window = GetProcessListClass() == 1 ? kOptionPalette90 : kOptionPalette94;
        if (IsOpen(window))
          SelectWindowSlot(window, 1);
        else if (auto open = GetContourDialogHooks().openWindow)
          open(window, false);
      } else {
        // Both palettes are closed because which one was opened is not remembered.
        CloseWindowNumber(kOptionPalette90);
        CloseWindowNumber(kOptionPalette94);
      }
      return;
    }
    default:
      return;
  }
}

// Works on a copy: each case writes its fields into r, and the copy is stored once at the end. The
// result is 1 on each path, also when a number was refused.
int16_t CntrSolidsTab::StoreItem(int16_t item) {
  const int16_t s = GetWindowNumber();
  trOpInfo r = Record();
  const DlogItemRec* rec = TKItemRec(s, item);
  const bool numeric = rec && rec->kind == kTKNumericEditText;
  const double value = numeric ? GetItemReal(s, item) : 0;
  // An infinity or NaN does not reach the record; the item is loaded again from the stored value.
  if (numeric && !std::isfinite(value)) {
    LoadItem(item);
    return 1;
  }
  const auto state = [&](int16_t i) { return uint8_t(TKGetItemValue(s, i) != 0 ? 1 : 0); };
  bool stored = true, byGroup = false;
  switch (item) {
    case 2: case 5: case 34: case 42: case 45: case 48: case 53:
      r.set(RealOf(item)->field, value);
      break;
    case 8: case 9:
      r.set(kSide, int32_t(item == 9 ? 1 : 0));
      r.set(kSideByte, uint8_t(item == 9 ? 1 : 0));
      break;
    case 12:
      r.set(kFinishDepth, value);
      RecountCuts(r);
      ShowReal(kMain, 89, value);
      break;
    case 17:
    case 24: {
      r.set(item == 17 ? kTopZ : kBottomZ, value);
      // Read before the recount, which may change the number of cuts. A record of one cut can take
      // the whole depth as its step, so only then are the step items on both tabs shown again.
      const bool single = r.get(F<int16_t>(3201)) == 1;
      RecalcContourCuts(r, Tool());
      if (single) {
        ShowReal(s, 27, r.get(kMaxStep));
        ShowReal(kMain, 45, r.get(kMaxStep));
      }
      ShowCutsOnMain(r);
      RefreshMainTabChecks();
      ShowReal(kMain, item == 17 ? 34 : 41, value);
      break;
    }
    case 21:
      r.set(kClearance2, value);
      ShowReal(kMain, 38, value);
      break;
    case 26: case 29:
      r.set(kDirection, int32_t(item == 29 ? 1 : 0));
      break;
    case 27:
      r.set(kMaxStep, std::fabs(value));
      RecountCuts(r);
      ShowReal(kMain, 45, value);
      // ShowContourCusp writes the new height into r, so it has to come before the store at the
      // end.
      ShowContourCusp(r, Tool());
      break;
    case 30: {
      // A failed conversion keeps the stored step: the typing mistake costs nothing but the
      // error text in both step items.
      r.set(kCusp, value);
      double step = 0;
      const int16_t status = StepFromCusp(value, Tool(), &step);
      if (status == 0) {
        // Only a tool of type 0 takes the converted step. The items below show the step from r and
        // not the local result, so for another tool they show the step that was kept.
        if (Tool() > 0 && GetToolType(Tool()) == 0) r.set(kMaxStep, step);
        ShowReal(s, 27, r.get(kMaxStep));
        ShowReal(kMain, 45, r.get(kMaxStep));
        RecountCuts(r);
      } else {
        ShowCuspError(status, s, 27);
        if (IsOpen(kMain)) ShowCuspError(status, kMain, 45);
      }
      break;
    }
    case 37: case 39: case 41:
      r.set(CheckOf(item)->field, state(item));
      break;
    case 56: case 57: case 58: case 59: case 60: case 61: {
      // Item 59 gives 1 << 3 = 8: ticked, it is or-ed in; cleared, the and with ~8 drops that bit
      // and leaves the other checks.
      const uint8_t bit = uint8_t(1u << (item - 56));
      r.set(kCheckBits, uint8_t(state(item) ? (r.get(kCheckBits) | bit) : (r.get(kCheckBits) & ~bit)));
      break;
    }
    case 63: case 64:
      r.set(kPartTolerance, int32_t(item == 64 ? 1 : 0));
      break;
    case 67: case 68:
      r.set(kStockChoice, int32_t(item == 67 ? 2 : 1));
      break;
    case 71: case 72: case 73: case 74: case 75: case 77: case 79: case 82: case 85: case 88: case 91:
      // The group writes the process's record itself, which leaves the copy taken at the top out
      // of date. It is read again for the defaults below, and byGroup skips the second store.
      group_->CommitItem(item);
      r = Record();
      byGroup = true;
      break;
    default:
      stored = false;
      break;
  }
  if (stored) {
    if (!byGroup) Store(r);
    SaveProcessDefaults(r, kContourDefaults);
  }
  UpdateDefaultsRecord(r, true, !stored, true, true, true);
  UpdatePictures();
  const bool linked = TKGetItemValue(s, 71) != 0;
  ApplyHeightsLinkMain(linked);
  if (CMillFeatTab* feat = FeatTabOf(kContourFeatWindow)) feat->ReloadFeatTab(linked);
  return 1;
}

int16_t CntrSolidsTab::LoadItem(int16_t item) {
  const int16_t s = GetWindowNumber();
  trOpInfo r = Record();
  if (item >= 71 && item <= 91 && group_->ReloadItem(item)) return 1;
  if (item == 30) {
    // The height is worked out again from the stored step and the current tool, so another tool
    // shows another height. What goes into r is dropped, as this method does not store it.
    ShowContourCusp(r, Tool());
    return 1;
  }
  if (const RealField* v = RealOf(item)) ShowReal(s, item, r.get(v->field));
  return 1;
}

int16_t CntrSolidsTab::ItemSyncQuery() {
  Slot23(1);
  return 1;
}

void CntrSolidsTab::Slot23(int value) {
  (void)value;
  UpdatePictures();
}

// Items below 100 give 32100 plus the item and the rest a negative number: 48 gives 32148 and 101
// gives -32101. Item 91 shares the number of item 90 while the heights are linked.
int16_t CntrSolidsTab::GetHelpIndex(int16_t item, int16_t defaultIndex) {
  (void)defaultIndex;
  if (item < 100) {
    if (item == 91 && TKGetItemValue(GetWindowNumber(), 71) != 0) return 32190;
    return int16_t(32100 + item);
  }
  return int16_t(-(32000 + item));
}

int16_t CntrSolidsTab::GetItemPictID(int16_t item, int16_t variant) {
  (void)variant;
  if (item == 65) return Record().get(kOwnValues) ? 31701 : 31700;
  if (item == 94) {
    const int16_t mode = GetOptionMode(Record());
    return mode == 1 ? 3650 : mode == 2 ? 3652 : 3651;
  }
  return -1;
}

bool OpenCntrSolidsTab(int16_t window) { return OpenNewDialog(new CntrSolidsTab(window)); }

void ApplyHeightsLinkSolids(bool linked) {
  if (CntrSolidsTab* t = ContourSolidsTab()) t->ApplyHeightsLink(linked);
}
void UpdateSolidsCSTitles() {
  if (CntrSolidsTab* t = ContourSolidsTab()) t->UpdateCSTitles();
}
void SetSolidsGroupEnables() {
  if (CntrSolidsTab* t = ContourSolidsTab()) t->SetGroupEnables();
}
void EnableSolidsToleranceRadios() {
  if (CntrSolidsTab* t = ContourSolidsTab()) t->EnableToleranceRadios();
}
void RefreshSolidsHeightsController() {
  if (CntrSolidsTab* t = ContourSolidsTab()) t->heights()->Refresh();
}
bool EnableSolidsSideRadios() {
  // The result tells whether the side rule applies, not whether radios were changed: it is true
  // even with the tab closed.
  if (!SideRadiosApply()) return false;
  if (CntrSolidsTab* t = ContourSolidsTab()) t->EnableSideRadios();
  return true;
}
