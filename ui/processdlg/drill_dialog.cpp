/*
 * Runs the drill process dialog: CMDrill builds the frame and its tabs through MakeDrillTab, and
 * the main tab carries the bulk of the work. The tabs edit the current process's record, and a
 * change goes into a fresh copy that is then stored. On the main tab a click goes through ItemHit
 * to StoreItem, and height items go on to CommitHeightItem, which keeps the heights group and the
 * derived diameter values in step. ApplyCycleRules shows and enables what the stored cycle uses.
 * Other tabs reach the main tab through the free functions at the end, which test that it exists.
 */
#include "ui/processdlg/drill_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "document/defaults/process_sections.h"
#include "document/defaults/shared_process_defaults.h"
#include "document/feat_heights.h"
#include "document/op_info.h"
#include "document/op_link_queries.h"
#include "document/op_services.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_def_seam.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "machine/workpieces/wp_table.h"
#include "platform/dialogs.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/font_resources.h"
#include "geometry/workgroups.h"
#include "services/log.h"
#include "services/plugin_registries.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_tracking.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/tab_items.h"
#include "toolkit/items/text_style.h"
#include "toolkit/table/window_table.h"
#include "toolkit/taborder/tab_order.h"
#include "toolkit/toolkit_hooks.h"
#include "tools/keys/tool_info.h"
#include "tools/material/material_callbacks.h"
#include "toolpaths/holes/hole_levels.h"
#include "toolpaths/holes/hole_module.h"
#include "ui/dialogs/machining_calculator.h"
#include "ui/dialogs/process_options.h"
#include "ui/framework/cs_wg_popups.h"
#include "platform/menus.h"
#include "ui/framework/machine_popups.h"
#include "ui/processdlg/drill_rules.h"
#include "ui/processdlg/height_texts.h"
#include "ui/processdlg/machine_menus.h"
#include "ui/processdlg/mill_feature_tab.h"
#include "ui/processdlg/proc_tab_values.h"
#include "ui/processdlg/tab_marks.h"

namespace {

namespace D = OpInfoDrill;
namespace DD = OpInfoDrillDialog;

constexpr int16_t kMain = kMainDrillTabWindow;
constexpr int16_t kPartStrings = 0;
constexpr int16_t kSolidQuestions = 25;
constexpr int16_t kTabStrings = 5;
constexpr int16_t kSwitchFont = 19;
constexpr int32_t kMaterialDBState = 4;
constexpr int16_t kWorkPieceMenu = 327;
// Mill tool kinds that choose a new process's cycle.
constexpr int32_t kBoreKind = 9, kTapKind = 10, kReamerKind = 12, kBackBoreKind = 16, kRigidTapKind = 17;

// Hooks of the cycle plug-in, replaced as a whole by SetDrillDialogCycleHooks; a member may be
// unset, so each is tested before it is called.
DrillDialogCycleHooks gCdc;
// Set near the end of the main tab's set-up and cleared first when the frame goes, so
// SetDrillLinked does nothing while the main tab is still being built.
bool gDialogOpen = false;

// The part-data change list the work-piece and turret-group setters call.
constexpr int32_t kMachineDataChangeList = 0;
void RefreshDrillCSTextsOnChange();

// A numeric item: its frame, its check code and what a geometry pick fills into it (the
// interrogation kind: 14 the picked Z in the operation CS, 8 a circle's diameter, 13 the Z,
// 15 item 80's own handling).
struct Numeric {
  int16_t item, frame;
  int32_t fieldClass;
  int32_t interrogation = 0;
};
constexpr Numeric kNumerics[] = {{19, 20, 5},     {21, 22, 3},     {23, 24, 5},     {25, 26, 4},
                                 {27, 28, 3},     {29, 30, 3},     {31, 32, 3},     {55, 56, 4},
                                 {61, 62, 5},     {64, 65, 5, 14}, {72, 73, 5, 14}, {74, 75, 5, 8},
                                 {76, 77, 5, 13}, {78, 79, 5, 14}, {80, 81, 5, kDrillBottomInterrogation},
                                 {82, 83, 5, 14}, {84, 85, 5, 14}, {86, 87, 5},     {88, 89, 5}};
constexpr int16_t kTabOrder[] = {19, 21, 23, 72, 88, 78, 86, 82, 74, 76, 80, 84, 61, 64, 27, 29, 31, 55, 25};
// The position is the stored retract plane: 15 is 0, 16 is 1, 63 is 2 and 106 is 3. StoreItem and
// ShowHeightItem spell out the same mapping, so the three have to change together.
constexpr int16_t kRetractRadios[] = {15, 16, 63, 106};
// Items whose unchanged value StoreItem does not commit. Each needs a case in StoredItemValue, or
// it is compared with -99.99 and counts as changed.
constexpr int16_t kFilteredItems[] = {72, 74, 76, 78, 80, 84};

bool In(int16_t item, std::initializer_list<int16_t> list) {
  for (int16_t i : list)
    if (i == item) return true;
  return false;
}

bool IsOpen(int16_t window) { return GetWindowOfNumber(window) != nullptr; }

std::string Text(int16_t list, int16_t index) {
  char text[256] = {};
  getlocalresstr(text, list, index);
  return text;
}

int16_t Process() { return GetCurrentProcess(); }
trOpInfo Record() { return ProcessOpInfo(Process()); }
void Store(const trOpInfo& info) { SetProcessOpInfo(Process(), info); }
int32_t Tool() { return GetProcessTool(Process()); }

trFeatHeights Heights(const trOpInfo& info) {
  trFeatHeights h{};
  GetFeatHeights(&h, info);
  return h;
}

// Tool-relative values: a fraction of the tool's diameter as stored, a length as shown. A tool
// that is no mill tool, or whose radius is not above 0, keeps the value as typed.
double ToolDiameter() {
  const int32_t tool = Tool();
  if (GetMTlType(tool) < 0) return 0;
  const double r = GetMTlRad(tool);
  return r > 0 ? 2 * r : 0;
}
double ToStored(double length) {
  const double d = ToolDiameter();
  return d > 0 ? length / d : length;
}
double ToShown(double fraction) {
  const double d = ToolDiameter();
  return d > 0 ? fraction * d : fraction;
}

// An unset hook answers 0, the same as a plug-in that says no.
int32_t CdcFlag(int32_t (*f)()) { return f ? f() : 0; }

// The entry that menu 8 shows (0 when there is no menu).
int16_t MenuEntry() { return IsOpen(kMain) && TKItemRec(kMain, 8) ? TKGetPopUpValue(kMain, 8) : int16_t(0); }

void ClearCustomData(int16_t process) {
  if (gCdc.changeProcessData) gCdc.changeProcessData(process, 0);
}

void Enable(int16_t item, bool on) { TKEnableItem(kMain, item, on); }
void Shown(int16_t item, bool on) { TKSetItemVisible(kMain, item, on); }

// A numeric item's commit after a geometry pick filled it.
void ForwardPickCommit(int16_t window, int16_t item) {
  if (CDlog* d = DialogObjectOf(window)) d->StoreItem(item);
}
// Item 80 commits from its value hook, which knows whether the pick gave it a value.
void PickHandledByHook(int16_t, int16_t) {}

DrillDialogPickHooks gPickHooks;

std::string FormatZ(double z) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", PartUnitsInches() ? 5 : 3, z);
  return text;
}

}  // namespace

namespace {
// A plain function, so that SetUpItems and the destructor can name the same pointer when they add
// and remove it. It asks for the tab each time and does nothing when there is none.
void RefreshDrillCSTextsOnChange() {
  if (CMainDrillTab* t = MainDrillTab()) t->RefreshCSTexts();
}
}  // namespace

void SetDrillDialogCycleHooks(const DrillDialogCycleHooks& hooks) { gCdc = hooks; }
void SetDrillDialogPickHooks(const DrillDialogPickHooks& hooks) { gPickHooks = hooks; }

// The value hook of item 80 for geometry picks. A pick for another window or item, a point or
// circle without a picked position, or geometry of another type ends without a change; the rest
// fill the item and commit it.
void OnDrillBottomPicked(int16_t window, int16_t item, const GeoRef& ref, bool, int32_t*, bool usePickPoint,
                         const TPt3d* pickPoint, int32_t, int32_t) {
  CMainDrillTab* tab = MainDrillTab();
  if (!tab || window != kMain || item != 80) return;
  if (ref.type == kGeoPoint || ref.type == kGeoCircle) {
    // The bottom is where the selection puts it for this process, taken once a point was picked.
    if (!pickPoint) return;
    SetItemRealValue(kMain, 80, SelectionBottomZ(Process(), nullptr));
  } else if (ref.type == kGeoHole) {
    if (!gPickHooks.fillItemFromPick) return;
    gPickHooks.fillItemFromPick(kMain, 80, ref, usePickPoint, pickPoint);
  } else {
    return;
  }
  // The commit is made here once, because the item's commit callback, PickHandledByHook, is empty.
  // Without this line item 80 would show the picked value and not store it.
  tab->StoreItem(80);
}
const DrillDialogCycleHooks& GetDrillDialogCycleHooks() { return gCdc; }

// A part that is not a lathe part gets text 18 at once. On a lathe the CS decides: the work piece
// axis in its plane gives 20, along its Z gives 18, and another position gives 3.
std::string GetCSAxisWord(int16_t cs) {
  if (!LathePart()) return Text(kPartStrings, 18);
  if (IsWPAxisInCSPlane(cs)) return Text(kPartStrings, 20);
  // The CS's origin on the work piece's turning axis: the axis runs along the CS's Z.
  if (IsWPAxisAlongCSZ(cs)) return Text(kPartStrings, 18);
  return Text(kPartStrings, 3);
}

// Kinds without a case, and the negative kind of a tool that is no mill tool, start on cycle 0. A
// back-bore tool takes cycle 8 only when the machine lists cycles, because 8 is reached through
// the cycle menu; otherwise it takes 12, which has a radio of its own.
int32_t CycleForToolKind(int32_t millKind, bool machineListsCycles) {
  switch (millKind) {
    case kBoreKind:
    case kReamerKind: return 1;
    case kTapKind: return 2;
    case kRigidTapKind: return 3;
    case kBackBoreKind: return machineListsCycles ? 8 : 12;
    default: return 0;
  }
}

// On the main and bore tabs items above 99 give negative numbers and the rest positive ones. Main
// tab item 72 gives 31472, or 31473 when read-only, and item 105 gives -31405; bore tab item 12
// gives 31612, or 31614 in cycle 15.
int32_t DrillTabHelpIndex(int16_t window, int16_t item, bool readOnly, int32_t cycle) {
  switch (window) {
    case kMainDrillTabWindow:
      if (item > 99) return -(31300 + item);
      if (readOnly && item == 72) return 31473;
      if (readOnly && item == 78) return 31490;
      if (readOnly && item == 84) return 31493;
      return 31400 + item;
    case kBoreTabWindow:
      if (item == 12 && cycle == 15) return 31614;
      if (item > 99) return -(31500 + item);
      return 31600 + item;
    case kPreDrillTabWindow:
      return item < 100 ? 32800 + item : -(32700 + item);
    default:
      return 0;
  }
}

// The stored value is rounded to the decimals the item shows before the two are compared. With a
// precision of 3 a stored 1.23456 shows as 1.235; leaving that text as it is gives no difference,
// so the exact value is not replaced by the rounded one. The sign of the precision is ignored.
bool DrillValueDiffers(double typed, double stored, int16_t precision, double lengthTolerance) {
  const int p = std::abs(int(precision));
  const double step = std::pow(10.0, -p);
  const double rounded = std::floor(stored / step + 0.5) * step;
  return std::fabs(typed - rounded) > 0.001 * lengthTolerance;
}

// ---- The hole feature tab (least form) ----------------------------------------------------------

namespace {

constexpr int16_t kHoleTabNote = 1;
constexpr int16_t kHoleTabLinked = 38;
constexpr int16_t kHoleTabOwn = 39;

// The link as every heights tab stores it: linking keeps the bottom where it is by deriving the
// linked bottom and the depth from it.
void StoreHoleTabLink(trOpInfo& info, const void* context) {
  const bool linked = *static_cast<const bool*>(context);
  trFeatHeights h{};
  GetFeatHeights(&h, info);
  // The heights are touched only when the link really changes. With a bottom of -2, a base of 0.25
  // and a top of 0, linking gives a linked bottom and a depth of -2.25, and -2.25 + 0.25 is still
  // the old bottom. Unlinking leaves those numbers as they are.
  if ((h.linked != 0) != linked) {
    h.linked = linked ? 1 : 0;
    if (linked) {
      h.linkedBottom = info.get(OpInfoMill::kBottomZ) - h.base;
      h.depth = h.linkedBottom - info.get(OpInfoMill::kTopZ);
    }
    PutFeatHeights(info, h);
  }
  // Written even when the heights already agreed, so that this flag and the heights' own mark do
  // not drift apart.
  info.set(DD::kNotLinkedFlag, uint8_t(linked ? 0 : 1));
}

}  // namespace

// The link radios are set up only with the bore finder loaded, a process in use and a dialog that
// has at least 39 items; linkRadios_ records that. In the other cases the radios are hidden,
// provided the dialog has them, and ApplyLinkState does nothing.
CHoleFeatureTab::CHoleFeatureTab() : CDlog(kHoleFeatureTabDlog, kHoleFeatureTabWindow, false) {
  if (!HasWindow()) return;
  const int16_t s = kHoleFeatureTabWindow;
  DialogPtr d = TKDialogOf(s);
  const bool module = LoadBoreFinder();
  if (d && CountDITL(d) >= kHoleTabOwn) {
    if (module && GetProcessStatus(Process()) != 0) {
      trFeatHeights h{};
      GetFeatHeights(&h, Record());
      TKInitRadio(true, 1, h.linked != 0, s, kHoleTabLinked, 0);
      TKInitRadio(true, 1, h.linked == 0, s, kHoleTabOwn, 0);
      linkRadios_ = true;
      TKSetItemVisible(s, kHoleTabNote, false);
    } else {
      TKSetItemVisible(s, kHoleTabLinked, false);
      TKSetItemVisible(s, kHoleTabOwn, false);
    }
  }
}

void CHoleFeatureTab::ApplyLinkState(bool linked) {
  if (!linkRadios_ || !LoadBoreFinder()) return;
  const int16_t p = Process();
  if (GetProcessStatus(p) == 0) return;
  TKSetItemValue(kHoleFeatureTabWindow, kHoleTabLinked, linked ? 1 : 0, true);
  TKSetItemValue(kHoleFeatureTabWindow, kHoleTabOwn, linked ? 0 : 1, true);
  // Passes the address of the parameter, which lives only until this method returns, so the
  // callback has to run within the call.
  CommitProcessRecord(p, StoreHoleTabLink, &linked);
}

CHoleFeatureTab* HoleFeatureTab() { return dynamic_cast<CHoleFeatureTab*>(DialogObjectOf(kHoleFeatureTabWindow)); }

bool HoleTabAllowsDepthItemsLeast() { return true; }
bool HoleTabHidesPicturesLeast() { return false; }
int32_t HoleTabPictureFlag() { return 0; }

// ---- The main tab ----------------------------------------------------------------------------------

CMainDrillTab* MainDrillTab() { return dynamic_cast<CMainDrillTab*>(DialogObjectOf(kMain)); }
bool DrillDialogOpen() { return gDialogOpen; }

// Without a window or a process in use the constructor stops before the heights group is made. A
// null group_ is therefore the sign of a tab that was not set up, and StoreItem, LoadItem and
// ReloadDepthItems test it.
CMainDrillTab::CMainDrillTab(bool existing)
    : CDlog(kMainDrillTabDlog, kMainDrillTabWindow, false), pictures_(MainDrillTabSelector()) {
  if (!HasWindow()) return;
  const int16_t p = Process();
  if (GetProcessStatus(p) == 0) return;
  group_ = std::make_unique<CHeightsGroup>(kMain, kMainDrillTabHeights);
  if (CDrillHoleItems::Available()) holeItems_ = std::make_unique<CDrillHoleItems>(kMain);
  rotary_ = MachineHasRotaryAxis();
  trOpInfo record = Record();
  // The machine's usable drill cycles, as the cycle menu lists them.
  LoadCustomDrillCycles();
  // A new process starts on the cycle its tool suggests.
  if (!existing) {
    record.set(D::kCycle, CycleForToolKind(GetMTlType(Tool()), HasDrillCycles()));
    // Stored at once, because the set-up that follows reads the record again in its helpers and
    // would find the old cycle there.
    Store(record);
  }
  SetUpItems(record);
}

CMainDrillTab::~CMainDrillTab() {
  // The list number and function have to match those given at the end of SetUpItems for the entry
  // to be found.
  RemovePluginCallback(PluginRegistry::kZurData, kMachineDataChangeList, RefreshDrillCSTextsOnChange);
}

bool CMainDrillTab::ReadOnly(int16_t item) const {
  DialogPtr d = TKDialogOf(kMain);
  return d && ZMKXGetDialogItemReadOnlyFlag(d, item);
}

// Answers from the radio, not the record. During a hit on 66 or 67 the radio changes first, so the
// two can differ until StoreItem has written the flag.
bool CMainDrillTab::Linked() const { return TKGetItemValue(kMain, 66) != 0; }

// Reads the stored cycle, so a caller that needs the cycle before a change has to ask before
// StoreItem, as ItemHit does with previous.
int32_t CMainDrillTab::Cycle() const { return Record().get(D::kCycle); }

// Sets the items up in an order later steps rely on: the radios before the depth items that read
// them, the cycle menu before a custom cycle asks for its entry, and all of these before
// ApplyCycleRules shows and enables items. The steps after that commit a few values and pass the
// link state on.
void CMainDrillTab::SetUpItems(const trOpInfo& recordIn) {
  const int16_t s = kMain;
  trOpInfo record = recordIn;
  const int32_t cycle = record.get(D::kCycle);
  const trFeatHeights h = Heights(record);
  // 3. Switches, buttons and pictures.
  FontRec font{0, 0};
  GetFontRes(&font, kSwitchFont);
  const std::string matText = Text(kSolidQuestions, 3);
  const TextStyleBlock matStyle = TKTextStyle(matText.c_str(), font.font, font.size);
  TKInitTextPictCOCO(true, CallMaterialDBCallback(kMaterialDBState, nullptr, 0) != 0, s, 17, &matStyle, 0, 0);
  // The rotation switch names the process's rotation about the rotary axis.
  const std::string rotText = FormatRotationSetting(Process());
  const TextStyleBlock rotStyle = TKTextStyle(rotText.c_str(), font.font, font.size);
  TKInitTextPictCOCO(true, IsOpen(kAxisRotateWindow), s, 51, &rotStyle, 0, 0);
  TKSetItemTitle(s, 51, rotText.c_str());
  for (int16_t item : {49, 50, 54, 60, 69}) TKInitButton(true, s, item, 0);
  TKInitBGPict(true, s, 98, 3305, 0, false, false);
  TKInitBGPict(true, s, 99, 3305, 0, false, false);
  Shown(99, false);
  const int16_t diagram[5] = {3804, 3803, 3804, 3803, 3803};
  for (int16_t i = 0; i < 5; ++i) TKInitBGPict(true, s, int16_t(100 + i), diagram[i], 0, false, false);
  // 5. Radios, checks, texts and numbers.
  for (int16_t item = 1; item <= 6; ++item) TKInitRadio(true, 1, cycle == item - 1, s, item, 0);
  // Cycles 0 to 5 have radios 1 to 6, and 12, 13 and 15 have radios of their own. The remaining
  // ones, 6 to 11 and 14, share radio 7 and are told apart by menu 8.
  const bool menuCycle = (cycle >= 6 && cycle <= 11) || cycle == 14;
  TKInitRadio(true, 1, menuCycle, s, 7, 0);
  TKInitRadio(true, 1, cycle == 12, s, 52, 0);
  TKInitRadio(true, 1, cycle == 13, s, 53, 0);
  TKInitRadio(true, 1, cycle == 15, s, 105, 0);
  Shown(7, HasDrillCycles());
  const int32_t retract = record.get(D::kRetractPlane);
  for (int i = 0; i < 4; ++i) TKInitRadio(true, 2, retract == i, s, kRetractRadios[i], 0);
  const bool own = record.get(DD::kNotLinkedFlag) != 0;
  TKInitRadio(true, 3, !own, s, 66, 0);
  TKInitRadio(true, 3, own, s, 67, 0);
  TKInitCheck(true, record.get(D::kPositiveApproach) ? 1 : 0, s, 18, 0);
  TKInitCheck(true, record.get(OpInfoCommon::kCoolant) != 0 ? 1 : 0, s, 33, 0);
  TKInitCheck(true, record.get(DD::kMainCheck59) ? 1 : 0, s, 59, 0);
  TKInitCheck(true, record.get(DD::kMainCheck68) ? 1 : 0, s, 68, 0);
  TKInitCheck(true, record.get(DD::kUseWorkgroup) ? 1 : 0, s, 70, 0);
  for (int16_t item : {11, 13, 35, 36, 37, 38, 39, 40, 41, 44, 47, 58, 90, 91, 92, 93, 94, 95, 96, 97, 107, 110})
    TKInitStaticText(true, s, item, 0);
  TKInitFrame(true, s, 109, -1);
  for (const Numeric& n : kNumerics) {
    const bool own = n.interrogation == kDrillBottomInterrogation;
    TKInitNumericEditText(true, s, n.item, n.frame, n.fieldClass, 0, 0, n.interrogation, 0,
                          own ? reinterpret_cast<void*>(&PickHandledByHook) : reinterpret_cast<void*>(&ForwardPickCommit),
                          nullptr, own ? reinterpret_cast<void*>(&OnDrillBottomPicked) : nullptr);
  }
  Shown(58, GetWPCount() > 1);
  // Needs radios 66 and 67 as just set: they decide which bottom item 80 shows and whether 84 and
  // 86 are loaded.
  ReloadDepthItems();
  // 6. The machine's drill cycles.
  SetUpCyclePopUp(cycle);
  // 7. The workgroup: one no longer in the part gives way to the first.
  // A part without workgroups has none to give: the record keeps its number.
  if (!InitWGPopUp(71, record, s) && GetWGListCount() > 0) Store(record);
  // 8. A custom cycle hands the plug-in its entry; any other cycle clears the custom data.
  if (cycle == 14 && gCdc.changeProcessData) {
    // The entry can be read only now that SetUpCyclePopUp has selected it.
    const int16_t entry = MenuEntry();
    gCdc.changeProcessData(Process(), entry);
    if (gCdc.menuItemFlags) gCdc.menuItemFlags(0, entry);
    Shown(69, CdcFlag(gCdc.useMacro) != 0);
  } else {
    ClearCustomData(Process());
    Shown(69, false);
  }
  // 9. Coolant.
  TKInitPopUp(true, kDrillCoolantMenu, 1, s, 34, 0, true);
  BuildCoolantMenu(s, 34);
  const int32_t coolant = record.get(OpInfoCommon::kCoolant);
  // Coolant 0 has no entry of its own, so the menu rests on entry 1 while check 33 is off.
  TKSetPopUpValue(s, 34, coolant == 0 ? int16_t(1) : int16_t(CoolCodeToMenu(coolant)), false);
  // 10. The work piece.
  SetUpWorkPiecePopUp();
  // 11. The CS pop-up, not on a rotary machine (the axis tab positions the part there).
  if (rotary_) {
    Shown(45, false);
    Shown(44, false);
  } else {
    InitCSPopUp(s, 45, kCSTabMenu);
    SetCSPopUpOnTabs(TKGetPopUpValue(s, 45));
  }
  // 12. Frames, the cycle rules, the dependent pop-ups, texts and the first commits.
  TKInitStaticFrame(true, s, 48, 0);
  TKInitStaticFrame(true, s, 65, 0);
  ApplyCycleRules(cycle);
  Enable(34, TKGetItemValue(s, 33) != 0);
  Enable(71, TKGetItemValue(s, 70) != 0);
  RefreshCSTexts();
  SetItemRealValue(s, 11, Record().get(DD::kCP1));
  StoreItem(80);
  // The clamp keeps a stored plane outside 0 to 3 from reading past the four radios.
  StoreItem(kRetractRadios[std::clamp(Record().get(D::kRetractPlane), 0, 3)]);
  // 13. Keyboard order and pictures.
  for (int16_t item : kTabOrder) AppendTabOrderItem(s, item);
  ForgetPictures();
  RefreshPictures();
  // 14. Open: the heights and the link state.
  gDialogOpen = true;
  if (CMillFeatTab* feat = FeatTabOf(kDrillFeatTabWindow)) feat->ApplyLinkedCS();
  group_->Refresh();
  ApplyLinkState(Linked());
  Shown(97, Heights(Record()).cp2Mode != 2);
  ShowDrillHeightTexts();
  // The CS texts follow the part's work-piece and turret-group settings while the tab is open.
  qv_AddZURDataCB(kMachineDataChangeList, RefreshDrillCSTextsOnChange);
  (void)h;
}

void CMainDrillTab::SetUpCyclePopUp(int32_t cycle) {
  const int16_t s = kMain;
  if (!HasDrillCycles()) {
    Shown(7, false);
    Shown(8, false);
    return;
  }
  TKInitPopUp(true, kDrillCycleMenu, 1, s, 8, 0, true);
  BuildDrillCycleMenu(s, 8);
  char macro[64] = {};
  if (cycle == 14 && gCdc.processMacroName) gCdc.processMacroName(Process(), macro);
  // Type 14 alone does not tell custom cycles apart, so the process's macro name goes along with
  // it. A cycle the menu does not hold shows entry 1; the record is not changed here.
  const int32_t at = FindDrillCycle(cycle, cycle == 14 ? macro : nullptr);
  TKSetPopUpValue(s, 8, at > 0 ? int16_t(at) : int16_t(1), false);
}

void CMainDrillTab::SetUpWorkPiecePopUp() {
  const int16_t s = kMain;
  if (GetWPCount() <= 1) {
    Shown(57, false);
    Shown(58, false);
    return;
  }
  const int32_t tg = GetProcessToolTG(Process());
  int32_t wp = GetCSWorkpiece(int16_t(GetCurOpCS()));
  // When the turret group cannot reach the work piece of the current CS, the first one it can
  // reach becomes current, and with it the CS. With no reachable work piece at all the current one
  // stays.
  if (!IsWPAccessibleByTG(tg, wp)) {
    const std::vector<int32_t> list = GetTGAccessWPList(tg);
    if (!list.empty()) {
      SetCurCSForWP(list.front());
      wp = list.front();
      if (auto tiles = GetMachinePopUpHooks().refreshProcessTiles) tiles();
    }
  }
  // The pop-up lists the group's work pieces only: the menu's own entries go first.
  TKInitPopUp(true, kWorkPieceMenu, 1, s, 57, 0, true);
  // Entries are deleted from the last to the first, so the numbers of those still to go do not
  // shift.
  if (MenuHandle menu = TKGetPopUpMenu(s, 57))
    for (int16_t n = CountMItems(menu); n > 0; --n) DeleteMenuItem(menu, n);
  FillTGWorkPiecePopUp(tg, wp, s, 57, nullptr);
  const int32_t cs = Heights(Record()).csMode;
  Enable(57, cs != 2 && cs != 4);
  Enable(58, cs != 2 && cs != 4);
}

// Works in two passes: the switch turns the cycle into flags, and the steps below put the flags on
// the items. The flags start from a plain cycle such as 0, so a case names only what differs. The
// cycle comes from the argument, so a caller that has just changed it stores the record first and
// passes the stored value.
void CMainDrillTab::ApplyCycleRules(int32_t t) {
  const int16_t s = kMain;
  bool clearance = false, peck = false, retract = false, dwell = true, item27 = true, entry = true, menu = false;
  bool check18 = true, boreTab = false, tap = false, rigid = false, bore = false;
  int16_t labels = 3;  // STR# 55 entries 3 and 4; cycle 10 takes 1 and 2
  bool pulloff = t == 6 || t == 8;
  switch (t) {
    case 2: tap = true; entry = false; break;
    case 3: rigid = true; entry = false; break;
    case 4:
      TKSetEditCheckCode(s, 21, 3);
      clearance = peck = true;
      break;
    case 5:
      TKSetEditCheckCode(s, 21, 3);
      peck = retract = true;
      break;
    case 6:
    case 8: menu = retract = true; break;
    case 10:
      labels = 1;
      clearance = peck = true;
      TKSetEditCheckCode(s, 21, 5);
      menu = true;
      break;
    case 12:
    case 13:
    case 15: bore = true; check18 = false; boreTab = true; break;
    case 14: {
      // The plug-in is told the chosen entry first, because the flag hooks below take no argument
      // and can only answer for an entry it already knows.
      if (gCdc.menuItemFlags) gCdc.menuItemFlags(0, MenuEntry());
      peck = CdcFlag(gCdc.peck) != 0;
      clearance = CdcFlag(gCdc.clearance) != 0;
      retract = CdcFlag(gCdc.retract) != 0;
      tap = CdcFlag(gCdc.tap) != 0;
      rigid = CdcFlag(gCdc.rigidTap) != 0;
      // Without the plug-in's answers the flags keep their reset values: dwell on.
      dwell = gCdc.dwell ? gCdc.dwell() != 0 : true;
      // The same rule as cases 2 and 3: a tapping cycle has no use for item 29.
      entry = !(tap || rigid);
      Shown(69, CdcFlag(gCdc.useMacro) != 0);
      pulloff = CdcFlag(gCdc.pulloff) != 0;
      menu = true;
      break;
    }
    case 7:
    case 9:
    case 11: menu = true; break;
    default: break;
  }
  if (t > 15) item27 = entry = false;
  // 1. The labels of 19 and 21.
  TKSetItemTitle(s, 35, Text(kDrillLabelList, labels).c_str());
  TKSetItemTitle(s, 36, Text(kDrillLabelList, int16_t(labels + 1)).c_str());
  // 2. The tap items.
  Shown(47, rigid);
  Shown(48, rigid);
  for (int16_t item : {41, 29, 30, 50}) Shown(item, !(tap || rigid));
  // Item 40 stands in for 41, 29, 30 and 50 in a tapping cycle, so one of the two sets shows and
  // the other is hidden.
  Shown(40, tap || rigid);
  Shown(31, tap);
  Shown(32, tap);
  // 3. The milled bores.
  Enable(55, bore);
  Shown(54, bore);
  Shown(38, !bore);
  // Tab 3, the bore tab, can be chosen only for cycles 12, 13 and 15. The frame and the bore
  // window are tested first, as this also runs while the tabs are still being built.
  if (IsOpen(kProcDlogWindow)) TKSetTabEnabled(kProcDlogWindow, kProcTabBarItem, 3, boreTab);
  if (IsOpen(kBoreTabWindow)) {
    TKSetItemVisible(kBoreTabWindow, 50, t == 12);
    TKSetItemVisible(kBoreTabWindow, 51, t == 12);
  }
  // 4. What each value takes.
  Enable(25, dwell && !bore);
  Enable(38, dwell && !bore);
  Enable(21, peck);
  Enable(36, peck);
  Enable(23, retract);
  Enable(37, retract);
  Enable(19, clearance);
  Enable(35, clearance);
  // The range test also covers a negative cycle, for which item27 still holds its starting value.
  Enable(27, item27 && t >= 0 && t <= 15);
  Enable(39, item27 && t >= 0 && t <= 15);
  Enable(29, entry);
  Enable(41, entry);
  Enable(8, menu);
  Enable(18, check18);
  Enable(68, true);
  // 5. The depth button.
  UpdateDepthButton();
  // 6. The value the cycle is about takes the text cursor.
  int16_t focus = 25;
  // The cursor goes to 19 in cycles 4 and 10, to 21 in 5, to 23 in 6 and 8 and to 27 in the milled
  // bores; the other cycles keep 25. The range 0 to 32767 then selects the whole text.
  if (t == 4 || t == 10) focus = 19;
  else if (t == 5) focus = 21;
  else if (t == 6 || t == 8) focus = 23;
  else if (bore) focus = 27;
  if (WindowPtr w = GetWindowOfNumber(s)) SelectDialogItemText(w, focus, 0, 32767);
  // 7. The retract reads "pull-off" where the cycle pulls off the wall.
  TKSetItemTitle(s, 37, Text(kDrillLabelList, pulloff ? 15 : 14).c_str());
  RefreshPictures();
}

// The store comes before Cycle() is read back, or the rules would be applied for the old cycle.
// Leaving cycle 14 clears the custom data the plug-in holds for the process.
void CMainDrillTab::HitCycleRadio(int16_t item, int32_t previous) {
  TKSetRadio(kMain, item);
  StoreItem(item);
  ApplyCycleRules(Cycle());
  Shown(69, false);
  if (previous == 14) ClearCustomData(Process());
}

// Radio 7 means the cycle of the current menu entry, which StoreItem(7) looks up. A custom cycle
// gives its entry to the plug-in before the macro flag is asked; another cycle clears the custom
// data if the last one was custom.
void CMainDrillTab::HitMenuCycle(int32_t previous) {
  TKSetRadio(kMain, 7);
  StoreItem(7);
  const int32_t cycle = Cycle();
  ApplyCycleRules(cycle);
  if (cycle == 14 && gCdc.changeProcessData) {
    const int16_t entry = MenuEntry();
    gCdc.changeProcessData(Process(), entry);
    if (gCdc.menuItemFlags) gCdc.menuItemFlags(0, entry);
    Shown(69, CdcFlag(gCdc.useMacro) != 0);
  } else {
    if (previous == 14) ClearCustomData(Process());
    Shown(69, false);
  }
}

void CMainDrillTab::ItemHit(int16_t item, EventRecord& event) {
  (void)event;
  const int16_t s = kMain;
  if (ReadOnly(item)) return;
  // Unit labels do nothing.
  if ((item >= 20 && item <= 32 && item % 2 == 0) || item == 56 || item == 65 || (item >= 73 && item <= 89 && item % 2 == 1))
    return;
  const int32_t previous = Cycle();
  switch (item) {
    case 1: case 2: case 3: case 4: case 5: case 6:
      HitCycleRadio(item, previous);
      break;
    case 52: case 53: case 105:
      HitCycleRadio(item, previous);
      UpdateBoreTabItems();
      break;
    case 7: HitMenuCycle(previous); break;
    case 8: {
      int16_t menuId = 0;
      const int16_t chosen = TKTrackPopUp(s, 8, true, &menuId);
      // A menu closed without a choice leaves the entry as it was, but the hit still selects radio
      // 7 and that entry's cycle.
      if (chosen > 0) TKSetPopUpValue(s, 8, chosen, true);
      HitMenuCycle(previous);
      break;
    }
    case 15: case 16: case 63: case 106:
      TKSetRadio(s, item);
      StoreItem(item);
      break;
    case 17: {
      TKToggleTextPictItem(s, 17);
      const bool on = TKGetItemValue(s, 17) != 0;
      // Switching on needs the database's consent: an answer of 0 turns the switch back off.
      if (!on) CallMaterialDBCallback(0, nullptr, 1);
      else if (CallMaterialDBCallback(0, nullptr, 0) == 0) TKToggleTextPictItem(s, 17);
      break;
    }
    case 18: case 59: case 68:
      TKToggleCheck(s, item);
      StoreItem(item);
      break;
    case 33:
      TKToggleCheck(s, 33);
      Enable(34, TKGetItemValue(s, 33) != 0);
      StoreItem(33);
      break;
    case 34: {
      // Choosing a coolant turns the coolant on. The check is hit through ItemHit itself, so its
      // store and the enabling of the menu happen as for a click; item 71 does the same with check
      // 70.
      if (TKGetItemValue(s, 33) == 0) {
        EventRecord e{};
        ItemHit(33, e);
      }
      int16_t menuId = 0;
      const int16_t chosen = TKTrackPopUp(s, 34, true, &menuId);
      if (chosen > 0) TKSetPopUpValue(s, 34, chosen, true);
      StoreItem(34);
      ApplyCycleRules(Cycle());
      break;
    }
    case 70:
      TKToggleCheck(s, 70);
      Enable(71, TKGetItemValue(s, 70) != 0);
      StoreItem(70);
      break;
    case 71: {
      if (TKGetItemValue(s, 70) == 0) {
        EventRecord e{};
        ItemHit(70, e);
      }
      int16_t menuId = 0;
      const int16_t chosen = TKTrackPopUp(s, 71, true, &menuId);
      if (chosen > 0) TKSetPopUpValue(s, 71, chosen, true);
      StoreItem(71);
      break;
    }
    case 45:
      DoCSPopUp(s, 45);
      RefreshDrillAxisLabels();
      SetCSPopUpOnTabs(TKGetPopUpValue(s, 45));
      break;
    case 51:
      TKToggleTextPictItem(s, 51);
      if (IsOpen(kAxisRotateWindow)) CloseProcessOptionDialog(kAxisRotateWindow);
      else OpenAxisRotate(s, 51);
      break;
    case 57:
      // The chosen work piece's CS becomes current only for a work piece the machine has; with a
      // rotary axis the main tab's CS pop-up and the feature tab follow it.
      if (FeatTabOf(kDrillFeatTabWindow)) TrackWorkPiecePopUp(s, 57, s, kDrillFeatTabWindow);
      break;
    case 49:
    case 50:
    case 54:
      // The material database's speed, entry feed or bore feed into items 27, 29 and 55.
      HandleMaterialLookupItem(item);
      break;
    case 60: SetDepthFromGeometry(); break;
    case 61: StoreItem(61); break;
    case 66:
    case 67:
      // A hit on the radio already chosen changes nothing. Otherwise ConvertBottoms works out the
      // values of the new state from the record, the radio moves, and StoreItem takes the flag
      // from radio 67, so the store has to come last.
      if (TKGetItemValue(s, item) == 0) {
        ConvertBottoms(item);
        TKSetRadio(s, item);
        ShowDrillPictures();
        StoreItem(item);
      }
      break;
    case 69: {
      NamedCallbackProc proc = nullptr;
      char macro[64] = {};
      const int16_t entry = MenuEntry();
      if (qv_GetNamedCallback("cbCustomDrillCycleDialog", &proc) != 0 || !proc) break;
      if (entry < 1 || DrillCycleMenuToType(entry) != 14 || !GetDrillCycleMacroName(entry, macro) || !macro[0]) break;
      using DialogProc = int32_t (*)(int32_t process, int32_t context, const char* macro);
      reinterpret_cast<DialogProc>(proc)(Process(), 0, macro);
      break;
    }
    default:
      break;
  }
  RefreshPictures();
  if (group_) group_->Refresh();
  UpdateProcDlogItems();
}

int16_t CMainDrillTab::GetItemPictID(int16_t item, int16_t variant) {
  const bool on = TKGetItemValue(kMain, item) != 0 || variant == 1;
  if (item == 17) return on ? 3401 : 3301;
  if (item == 51) return on ? 3403 : 3303;
  return -1;
}

// What StoreItem compares a typed value with. Item 80 depends on the link: unlinked it is the
// bottom itself, linked it is the distance from the linked bottom. Item 86 is a difference and is
// not stored as such.
double CMainDrillTab::StoredItemValue(int16_t item) const {
  const trOpInfo r = Record();
  ProcessRecord record{};
  GetProcessRecord(&record, Process());
  switch (item) {
    case 72: return r.get(DD::kCP1);
    case 74: return DiameterAtTop(record);
    case 76: return FullDiameterZ(record);
    case 78: return r.get(OpInfoMill::kTopZ);
    case 80: return r.get(DD::kNotLinkedFlag) ? r.get(OpInfoMill::kBottomZ) : r.get(DD::kDrillBottomBase);
    case 84: return r.get(DD::kDrillLinkedBottom);
    case 86: return r.get(DD::kDrillLinkedBottom) - r.get(OpInfoMill::kTopZ);
    default: return -99.99;
  }
}

// The hole heights: the hole items' routines where the program has them, the heights group's
// commit where it has one, else the field itself.
void CMainDrillTab::CommitHeightItem(int16_t item) {
  const int16_t s = kMain;
  const bool linked = Linked();
  // Runs before the record is read, so r already holds what the hole items' commit stored.
  const bool handled = holeItems_ && holeItems_->Commit(item, linked);
  trOpInfo r = Record();
  switch (item) {
    case 64:
      if (!handled) {
        r.set(DD::kRetractHeight, GetItemReal(s, 64));
        Store(r);
      }
      ForwardDrillFeatureValue(62);
      break;
    // Nothing is written to the record here for the two derived values; a change to them counts
    // only through the hole items.
    case 74:
    case 76:
      break;
    case 78:
      if (!handled) {
        r.set(OpInfoMill::kTopZ, GetItemReal(s, 78));
        Store(r);
      }
      group_->CommitItem(78);
      break;
    case 80: {
      const double v = GetItemReal(s, 80);
      // Linked, item 80 is an offset: with a linked bottom of -2 a typed -0.1 makes the bottom
      // -2.1. Unlinked, the typed value is the bottom.
      if (linked) {
        r.set(DD::kDrillBottomBase, v);
        r.set(OpInfoMill::kBottomZ, r.get(DD::kDrillLinkedBottom) + v);
      } else {
        r.set(OpInfoMill::kBottomZ, v);
      }
      // Stored before the group commits: CommitItem is given only the item number, so the new
      // value has to be in the process's record by then.
      Store(r);
      group_->CommitItem(80);
      break;
    }
    case 84:
      r.set(DD::kDrillLinkedBottom, GetItemReal(s, 84));
      if (linked) r.set(OpInfoMill::kBottomZ, r.get(DD::kDrillLinkedBottom) + r.get(DD::kDrillBottomBase));
      Store(r);
      group_->CommitItem(84);
      break;
    case 86: {
      // The depth counts from the top: a top of 0.5 and a typed -2 give a linked bottom of -1.5,
      // and with a base of -0.1 the bottom becomes -1.6.
      const double linkedBottom = r.get(OpInfoMill::kTopZ) + GetItemReal(s, 86);
      r.set(DD::kDrillLinkedBottom, linkedBottom);
      if (linked) r.set(OpInfoMill::kBottomZ, linkedBottom + r.get(DD::kDrillBottomBase));
      Store(r);
      group_->CommitItem(86);
      break;
    }
    default:
      group_->CommitItem(item);
      break;
  }
  // The values the tool's point derives follow the heights.
  ProcessRecord record{};
  GetProcessRecord(&record, Process());
  if (item != 74) SetItemRealValue(s, 74, DiameterAtTop(record));
  if (item != 76) SetItemRealValue(s, 76, FullDiameterZ(record));
  // The feature tab shows the same two values (its 40 and 38).
  ForwardDrillFeatureValue(40);
  ForwardDrillFeatureValue(38);
}

// Commits one item. A plain case only changes r, which is stored once after the switch; cases that
// store through the group or a helper clear that flag, so that r, by then out of date, is not
// written over their work. The defaults flag decides likewise whether the record is also kept as
// the defaults. The result is 0 only for a tab without a process in use or without a group.
int16_t CMainDrillTab::StoreItem(int16_t item) {
  const int16_t s = kMain;
  const int16_t p = Process();
  if (GetProcessStatus(p) == 0 || !group_) return 0;
  // The height items commit only a value that differs from the one the record implies.
  for (int16_t f : kFilteredItems)
    if (f == item && !DrillValueDiffers(GetItemReal(s, item), StoredItemValue(item), GetRealPrecision(), xAccuracy))
      return 1;
  // While this is set LoadItem passes over the item, so a reload set off by the commit cannot
  // replace the text in the middle of it. It is cleared at the end, so a new early return below
  // has to clear it too.
  committing_ = item;
  trOpInfo r = Record();
  bool plain = true, defaults = true;
  switch (item) {
    case 1: case 2: case 3: case 4: case 5: case 6:
      r.set(D::kCycle, int32_t(item - 1));
      SetItemRealValue(s, 25, r.get(D::kDwell));
      break;
    case 7:
    case 8: {
      // An entry beyond the machine's list takes the first cycle of the list.
      const int16_t entry = MenuEntry();
      r.set(D::kCycle, DrillCycleMenuToType(entry >= 1 && entry <= CountDrillCycles() ? entry : 1));
      SetItemRealValue(s, 25, r.get(D::kDwell));
      break;
    }
    case 52: case 53: case 105:
      r.set(D::kCycle, item == 52 ? 12 : item == 53 ? 13 : 15);
      CalcDrillCuts(r);
      if (IsOpen(kBoreTabWindow)) SetItemRealValue(kBoreTabWindow, 18, double(r.get(D::kBoreZLevels)));
      SetItemRealValue(s, 55, r.get(D::kSpecialFeed));
      break;
    case 15: case 16: case 63: case 106: {
      plain = false;
      const bool handled = holeItems_ && holeItems_->RetractRadioHit(item);
      if (!handled) {
        const int32_t mode = item == 15 ? 0 : item == 16 ? 1 : item == 63 ? 2 : 3;
        // Only a radio that is on writes its plane, so storing one that was just turned off cannot
        // overwrite the choice.
        if (TKGetItemValue(s, item) != 0) {
          r.set(D::kRetractPlane, mode);
          Store(r);
        }
        Shown(64, TKGetItemValue(s, 63) != 0);
        Shown(65, TKGetItemValue(s, 63) == 0);
      }
      break;
    }
    case 18: r.set(D::kPositiveApproach, uint8_t(TKGetItemValue(s, 18) != 0)); break;
    case 19: r.set(D::kPeckClear, GetItemReal(s, 19)); break;
    case 21: r.set(D::kPeckDepth, ToStored(GetItemReal(s, 21))); break;
    case 23: r.set(D::kPeckRetract, GetItemReal(s, 23)); break;
    case 25: r.set(D::kDwell, GetItemReal(s, 25)); break;
    case 27:
    case 49: r.set(DD::kMaterialValue, GetItemReal(s, 27)); break;
    case 29:
    case 50: r.set(D::kEntryFeed, GetItemReal(s, 29)); break;
    case 31: r.set(D::kTapPercent, GetItemReal(s, 31)); break;
    case 55: r.set(D::kSpecialFeed, GetItemReal(s, 55)); break;
    case 61: r.set(DD::kHoleFeatureValue, GetItemReal(s, 61)); break;
    case 33:
      // Unticked stores 0 but leaves the menu's entry, so ticking again brings the same coolant
      // back.
      r.set(OpInfoCommon::kCoolant, TKGetItemValue(s, 33) != 0 ? CoolMenuToCode(TKGetPopUpValue(s, 34)) : 0);
      break;
    case 34: r.set(OpInfoCommon::kCoolant, CoolMenuToCode(TKGetPopUpValue(s, 34))); break;
    case 45:
      RecalcDrillDepth();
      plain = false;
      break;
    case 59: r.set(DD::kMainCheck59, uint8_t(TKGetItemValue(s, 59) != 0)); break;
    case 68: r.set(DD::kMainCheck68, uint8_t(TKGetItemValue(s, 68) != 0)); break;
    case 70: r.set(DD::kUseWorkgroup, uint8_t(TKGetItemValue(s, 70) != 0)); break;
    case 60:
      plain = false;
      defaults = false;
      SetDepthFromGeometry();
      break;
    case 64: case 72: case 74: case 76: case 78: case 80: case 82: case 84: case 86:
      plain = false;
      CommitHeightItem(item);
      break;
    case 66:
    case 67:
      r.set(DD::kNotLinkedFlag, uint8_t(TKGetItemValue(s, 67) != 0));
      Store(r);
      plain = false;
      group_->CommitLinked();
      break;
    case 71: {
      // An entry beyond the part's list stores the first workgroup; without workgroups nothing.
      const int16_t e = TKGetPopUpValue(s, 71);
      const int16_t n = GetWGListCount();
      if (n > 0) r.set(OpInfoMill::WorkgroupField(r), uint16_t(GetWGListEntry(e >= 1 && e <= n ? e : int16_t(1))));
      else plain = false;
      break;
    }
    case 88:
      plain = false;
      defaults = false;
      group_->CommitItem(88);
      break;
    default:
      plain = false;
      defaults = false;
      break;
  }
  if (plain) Store(r);
  // Read again because the cases that are not plain may have changed the record themselves.
  r = Record();
  if (defaults) SaveProcessDefaults(r, 0);
  UpdateDefaultsRecord(r, false, true, true, true, true);
  if (CMillFeatTab* feat = FeatTabOf(kDrillFeatTabWindow)) feat->ReloadFeatTab(Linked());
  committing_ = -1;
  return 1;
}

// The hole items may show the value themselves; only what they decline is taken from the record.
// Each retract radio is set on its own here, so a caller has to ask for all four.
void CMainDrillTab::ShowHeightItem(int16_t item) {
  const int16_t s = kMain;
  if (holeItems_ && holeItems_->Show(item, Linked())) return;
  const trOpInfo r = Record();
  ProcessRecord record{};
  GetProcessRecord(&record, Process());
  switch (item) {
    case 64: SetItemRealValue(s, 64, r.get(DD::kRetractHeight)); break;
    case 72: SetItemRealValue(s, 72, r.get(DD::kCP1)); break;
    case 74: SetItemRealValue(s, 74, DiameterAtTop(record)); break;
    case 76: SetItemRealValue(s, 76, FullDiameterZ(record)); break;
    case 78: SetItemRealValue(s, 78, r.get(OpInfoMill::kTopZ)); break;
    case 80:
      SetItemRealValue(s, 80, TKGetItemValue(s, 67) != 0 ? r.get(OpInfoMill::kBottomZ) : r.get(DD::kDrillBottomBase));
      break;
    case 82: SetItemRealValue(s, 82, r.get(DD::kCP2)); break;
    case 84: SetItemRealValue(s, 84, r.get(DD::kDrillLinkedBottom)); break;
    case 86: SetItemRealValue(s, 86, r.get(DD::kDrillLinkedBottom) - r.get(OpInfoMill::kTopZ)); break;
    case 15: case 16: case 63: case 106: {
      const int32_t mode = r.get(D::kRetractPlane);
      const int32_t mine = item == 15 ? 0 : item == 16 ? 1 : item == 63 ? 2 : 3;
      TKSetItemValue(s, item, mode == mine ? 1 : 0, true);
      Shown(64, mode == 2);
      Shown(65, mode != 2);
      break;
    }
    default: group_->ReloadItem(item); break;
  }
}

int16_t CMainDrillTab::LoadItem(int16_t item) {
  const int16_t s = kMain;
  // Nothing is loaded without the frame, into the item now being committed, or before the heights
  // group exists.
  if (!IsOpen(kProcDlogWindow) || item == committing_ || !group_) return 1;
  const trOpInfo r = Record();
  switch (item) {
    case 19: SetItemRealValue(s, 19, r.get(D::kPeckClear)); break;
    case 21: SetItemRealValue(s, 21, ToShown(r.get(D::kPeckDepth))); break;
    case 23: SetItemRealValue(s, 23, r.get(D::kPeckRetract)); break;
    case 25: SetItemRealValue(s, 25, r.get(D::kDwell)); break;
    case 27: SetItemRealValue(s, 27, r.get(DD::kMaterialValue)); break;
    case 29: SetItemRealValue(s, 29, r.get(D::kEntryFeed)); break;
    case 31: SetItemRealValue(s, 31, r.get(D::kTapPercent)); break;
    case 55: SetItemRealValue(s, 55, r.get(D::kSpecialFeed)); break;
    case 61: SetItemRealValue(s, 61, r.get(DD::kHoleFeatureValue)); break;
    case 66:
    case 67: {
      const bool own = r.get(DD::kNotLinkedFlag) != 0;
      TKSetItemValue(s, 66, own ? 0 : 1, true);
      TKSetItemValue(s, 67, own ? 1 : 0, true);
      group_->CommitLinked();
      break;
    }
    case 15: case 16: case 63: case 64: case 106: case 72: case 74: case 76: case 78: case 80: case 82: case 84: case 86:
    case 88:
      ShowHeightItem(item);
      break;
    default: break;
  }
  return 1;
}

// 84 and 86 are loaded only while the bottom is linked, as radio 66 says, so callers set the
// radios before they come here.
void CMainDrillTab::ReloadDepthItems() {
  if (!group_) return;
  for (int16_t item : {72, 82, 74, 76, 78, 80}) ShowHeightItem(item);
  if (TKGetItemValue(kMain, 66) != 0)
    for (int16_t item : {84, 86}) ShowHeightItem(item);
  for (int16_t item : {15, 16, 63, 64, 106}) ShowHeightItem(item);
  LoadItem(61);
  RefreshDrillFeatureTab();
}

void CMainDrillTab::Refresh() {
  CDlog::Refresh();
  if (group_) group_->DrawLinkFrames();
  RefreshPictures();
}

int16_t CMainDrillTab::GetHelpIndex(int16_t item, int16_t) {
  return int16_t(DrillTabHelpIndex(kMain, item, ReadOnly(item), Cycle()));
}

void CMainDrillTab::RefreshPictures() {
  const int16_t s = kMain;
  if (!IsOpen(s)) return;
  const int16_t hole = GetDrillHolePictureID(pictures_);
  const int16_t first = hole > 0 ? hole : GetDrillPictureID(pictures_);
  const int16_t second = GetDrillFocusPictureID(pictures_);
  // Comparing with the last pair spares setting the same pictures up again; the derived items at
  // the end are redrawn only when a number changed.
  if (first == pict98_ && second == pict99_) return;
  pict98_ = first;
  pict99_ = second;
  TKInitBGPict(true, s, 98, first, 0, false, false);
  if (second > 0) TKInitBGPict(true, s, 99, second, 0, false, false);
  Shown(99, second > 0);
  if (group_) group_->RedrawDerivedItems();
}

// The item for the text cursor when tab 1 is shown. 72 wins unless the CP1 mode is 3 or 4; then a
// nonzero hole top source lets the depth source choose between 27 and 80 (6 gives 80), and
// otherwise it is 78.
int16_t CMainDrillTab::FocusItem() const {
  const trOpInfo r = Record();
  const trFeatHeights h = Heights(r);
  if (h.cp1Mode != 3 && h.cp1Mode != 4) return 72;
  if (r.get(DD::kHoleTopSource) != 0) return r.get(DD::kHoleDepthSource) != 6 ? 27 : 80;
  return 78;
}

void CMainDrillTab::RefreshCSTexts() {
  const int16_t s = kMain;
  RecalcDrillDepth();
  const std::string axis = GetCSAxisWord(int16_t(GetCurOpCS()));
  TKSetItemTitle(s, 63, (Text(kPartStrings, 41) + axis).c_str());
  ShowDrillPictures();
  if (Cycle() != 15 && IsOpen(kBoreTabWindow)) {
    TKSetItemTitle(kBoreTabWindow, 10, (Text(kTabStrings, 43) + " " + axis + " " + Text(kTabStrings, 45)).c_str());
    TKSetItemTitle(kBoreTabWindow, 14, (Text(kTabStrings, 44) + " " + axis + " " + Text(kTabStrings, 45)).c_str());
  }
}

// Switching the bottom's link: the bottom values the other state shows.
void CMainDrillTab::ConvertBottoms(int16_t radio) {
  const int16_t s = kMain;
  trOpInfo r = Record();
  // With a depth source other than 6 the hole gives the depth, so 84 and 86 on linking, and 80 on
  // unlinking, are not rewritten here.
  const bool fromHole = r.get(DD::kHoleDepthSource) != 6;
  // Linking keeps the real bottom: with a bottom of -2 and a linked bottom of -1.75 the base
  // becomes -0.25, and -1.75 - 0.25 gives -2 again. The base is written to its own field and
  // through the heights.
  if (radio == 66) {
    const double d = r.get(OpInfoMill::kBottomZ), top = r.get(OpInfoMill::kTopZ), f = r.get(DD::kDrillLinkedBottom);
    if (!fromHole) {
      SetItemRealValue(s, 84, f);
      SetItemRealValue(s, 86, f - top);
    }
    SetItemRealValue(s, 80, d - f);
    r.set(DD::kDrillBottomBase, d - f);
    trFeatHeights h = Heights(r);
    h.base = d - f;
    PutFeatHeights(r, h);
  } else if (!fromHole) {
    SetItemRealValue(s, 80, r.get(OpInfoMill::kBottomZ));
  }
  Store(r);
}

// Sets the state without a click, so ConvertBottoms does not run. The flag is stored and the
// radios are set before ReloadDepthItems, whose items depend on both.
void CMainDrillTab::ApplyLinkState(bool linked) {
  const int16_t s = kMain;
  trOpInfo r = Record();
  r.set(DD::kNotLinkedFlag, uint8_t(linked ? 0 : 1));
  Store(r);
  if ((TKGetItemValue(s, 66) != 0) != linked) {
    TKSetItemValue(s, 66, linked ? 1 : 0, true);
    TKSetItemValue(s, 67, linked ? 0 : 1, true);
  }
  ReloadDepthItems();
  ShowHeightItem(88);
  if (group_) group_->Refresh();
  const trFeatHeights h = Heights(Record());
  Shown(97, h.cp2Mode != 2);
  if (group_) {
    group_->ShowHoleTopItem();
    group_->ShowHoleBottomItems();
  }
  if (GetWPCount() > 1) {
    Enable(57, h.csMode != 2 && h.csMode != 4);
    Enable(58, h.csMode != 2 && h.csMode != 4);
  }
}

// With holes selected the depth button works only when the depth source is 6; otherwise it needs
// at least one selected entry of kind 0 or 2.
void CMainDrillTab::UpdateDepthButton() {
  bool on;
  if (HoleFeaturesSelected()) {
    on = Record().get(DD::kHoleDepthSource) == 6;
  } else {
    CSelectList& list = GetGeoSelectList();
    on = list.CountOfKind(0) + list.CountOfKind(2) > 0;
  }
  Enable(60, on);
}

// Takes the bottom of the selection into item 80, or when linked into 84 and 86: at -1.5 with a
// top of 0.5, item 86 reads -2. It calls CommitHeightItem directly and so passes by StoreItem's
// test for an unchanged value.
void CMainDrillTab::SetDepthFromGeometry() {
  const int16_t s = kMain;
  const double z = SelectionBottomZ(Process(), nullptr);
  trOpInfo r = Record();
  int16_t target;
  if (TKGetItemValue(s, 67) != 0) {
    SetItemRealValue(s, 80, z);
    target = 80;
  } else {
    SetItemRealValue(s, 84, z);
    SetItemRealValue(s, 86, z - r.get(OpInfoMill::kTopZ));
    target = 84;
  }
  CommitHeightItem(target);
  if (WindowPtr w = GetWindowOfNumber(s)) SelectDialogItemText(w, target, 0, 32767);
}

void CMainDrillTab::SelectCSEntry(int16_t entry, bool enabled) {
  // With a rotary axis item 45 was hidden and not set up as a pop-up, so it is left alone.
  if (rotary_ || !TKItemRec(kMain, 45)) return;
  TKSetPopUpValue(kMain, 45, entry, true);
  Enable(45, enabled);
}

void CMainDrillTab::RebuildCSPopUp() {
  if (rotary_) return;
  // The old menu is disposed of before the new one is made. The entry is not chosen again here;
  // RebuildDrillCSPopUp does that afterwards.
  TKDisposePopUp(kMain, 45);
  InitCSPopUp(kMain, 45, kCSTabMenu);
}

// ---- The bore and pre-drill tabs ------------------------------------------------------------------

CBoreTab::CBoreTab() : CDlog(kBoreTabDlog, kBoreTabWindow, false) {
  if (!HasWindow()) return;
  const int16_t s = kBoreTabWindow;
  const trOpInfo r = Record();
  struct N {
    int16_t item, frame;
    int32_t fieldClass;
  };
  const N numerics[] = {{2, 3, 3},   {5, 6, 4},   {8, 9, 4},   {12, 13, 3}, {22, 23, 4}, {28, 29, 4},
                        {31, 32, 4}, {34, 35, 4}, {41, 42, 4}, {44, 45, 4}, {47, 48, 4}, {51, 52, 3},
                        {54, 55, 4}, {57, 58, 5}, {60, 61, 2}, {63, 64, 4}};
  for (const N& n : numerics)
    TKInitNumericEditText(true, s, n.item, n.frame, n.fieldClass, 0, 0, 0, 0, reinterpret_cast<void*>(&ForwardPickCommit),
                          nullptr, nullptr);
  for (int16_t item : {1, 4, 7, 10, 11, 14, 15, 17, 18, 24, 27, 30, 33, 40, 43, 46, 50, 53, 56, 59, 62})
    TKInitStaticText(true, s, item, 0);
  TKInitCheck(true, r.get(D::kBoreRapidLinks) ? 1 : 0, s, 20, 0);
  TKInitCheck(true, r.get(D::kBoreFinalAngleFlag) ? 1 : 0, s, 21, 0);
  TKInitCheck(true, r.get(DD::kBoreCheck36) ? 1 : 0, s, 36, 0);
  const int32_t alt = r.get(D::kAltAllowanceMode);
  TKInitCheck(true, alt == 1 || alt == 2 ? 1 : 0, s, 37, 0);
  TKInitCheck(true, r.get(DD::kBoreCheck49) ? 1 : 0, s, 49, 0);
  TKInitCheck(true, r.get(DD::kBoreCheck65) ? 1 : 0, s, 65, 0);
  TKInitCheck(true, r.get(DD::kBoreCheck68) ? 1 : 0, s, 68, 0);
  TKInitRadio(true, 1, r.get(D::kAllowanceMode) == 2, s, 25, 0);
  TKInitRadio(true, 1, r.get(D::kAllowanceMode) != 2, s, 26, 0);
  TKInitRadio(true, 2, alt == 2, s, 38, 0);
  TKInitRadio(true, 2, alt == 1, s, 39, 0);
  TKInitRadio(true, 3, r.get(D::kBoreDirection) == 0, s, 66, 0);
  TKInitRadio(true, 3, r.get(D::kBoreDirection) != 0, s, 67, 0);
  TKInitFrame(true, s, 16, -1);
  TKInitFrame(true, s, 19, -1);
  // 15 and 18 are static texts, so they are filled here and not by an edit; the main tab writes 18
  // again when a milled bore cycle is chosen.
  SetItemRealValue(s, 15, r.get(D::kBoreEqualZStep));
  SetItemRealValue(s, 18, double(r.get(D::kBoreZLevels)));
}

// The control changes first, so CommitProcTabItem finds the new state. 27, 30, 33, 40, 43 and 46
// change no control here but are committed all the same.
void CBoreTab::ItemHit(int16_t item, EventRecord&) {
  const int16_t s = kBoreTabWindow;
  switch (item) {
    case 20: case 21: case 36: case 37: case 49: case 68: case 65:
      TKToggleCheck(s, item);
      break;
    case 25: case 26: case 38: case 39: case 66: case 67:
      TKSetRadio(s, item);
      break;
    default: break;
  }
  if (In(item, {27, 30, 33, 40, 43, 46, 65, 66, 67, 20, 21, 36, 37, 49, 68, 25, 26, 38, 39})) CommitProcTabItem(s, item);
}

int16_t CBoreTab::StoreItem(int16_t item) {
  CommitProcTabItem(kBoreTabWindow, item);
  return 1;
}
int16_t CBoreTab::LoadItem(int16_t item) {
  // The 3, and the 4 on the pre-drill tab, match the tab numbers in MakeDrillTab.
  LoadProcTabItem(item, 3);
  return 1;
}
int16_t CBoreTab::GetHelpIndex(int16_t item, int16_t) {
  return int16_t(DrillTabHelpIndex(kBoreTabWindow, item, false, Record().get(D::kCycle)));
}

// Items 21 to 23 depend on check 1 and the ten items from 6 to 18 on check 2. ItemHit repeats both
// lists, so a new item has to be added there as well.
CPreDrillTab::CPreDrillTab() : CDlog(kPreDrillTabDlog, kPreDrillTabWindow, false) {
  if (!HasWindow()) return;
  const int16_t s = kPreDrillTabWindow;
  const trOpInfo r = Record();
  struct N {
    int16_t item, frame;
    int32_t fieldClass;
  };
  const N numerics[] = {{4, 5, 5}, {7, 8, 3}, {11, 12, 4}, {15, 16, 4}, {18, 19, 3}, {23, 24, 5}};
  for (const N& n : numerics)
    TKInitNumericEditText(true, s, n.item, n.frame, n.fieldClass, 0, 0, 0, 0, reinterpret_cast<void*>(&ForwardPickCommit),
                          nullptr, nullptr);
  for (int16_t item : {3, 6, 10, 14, 17, 20, 22}) TKInitStaticText(true, s, item, 0);
  TKInitCheck(true, r.get(DD::kPreDrillOn) ? 1 : 0, s, 1, 0);
  TKInitCheck(true, r.get(DD::kPreDrillRows) ? 1 : 0, s, 2, 0);
  TKInitCheck(true, r.get(DD::kPreDrillCheck9) ? 1 : 0, s, 9, 0);
  TKInitCheck(true, r.get(DD::kPreDrillCheck13) ? 1 : 0, s, 13, 0);
  TKInitCheck(true, r.get(DD::kPreDrillAxisCheck) ? 1 : 0, s, 21, 0);
  const std::string axis = GetCSAxisWord(int16_t(GetCurOpCS()));
  TKSetItemTitle(s, 21, (Text(kPartStrings, 26) + " " + axis).c_str());
  TKSetItemTitle(s, 22, (axis + " " + Text(kDrillLabelList, 3)).c_str());
  const bool first = r.get(DD::kPreDrillOn) != 0, rows = r.get(DD::kPreDrillRows) != 0;
  for (int16_t item : {21, 22, 23}) TKEnableItem(s, item, first);
  for (int16_t item : {6, 7, 9, 10, 11, 13, 14, 15, 17, 18}) TKEnableItem(s, item, rows);
  for (int16_t item : {4, 23, 7, 11, 15, 18}) AppendTabOrderItem(s, item);
}

void CPreDrillTab::ItemHit(int16_t item, EventRecord&) {
  const int16_t s = kPreDrillTabWindow;
  switch (item) {
    case 1: case 9: case 13: case 21:
      TKToggleCheck(s, item);
      CommitProcTabItem(s, item);
      for (int16_t i : {21, 23, 22}) TKEnableItem(s, i, TKGetItemValue(s, 1) != 0);
      break;
    case 2: {
      TKToggleCheck(s, 2);
      const bool on = TKGetItemValue(s, 2) != 0;
      for (int16_t i : {6, 7, 9, 10, 11, 13, 14, 15, 17, 18}) TKEnableItem(s, i, on);
      CommitProcTabItem(s, 2);
      break;
    }
    default: break;
  }
}

int16_t CPreDrillTab::StoreItem(int16_t item) {
  CommitProcTabItem(kPreDrillTabWindow, item);
  return 1;
}
int16_t CPreDrillTab::LoadItem(int16_t item) {
  LoadProcTabItem(item, 4);
  return 1;
}
int16_t CPreDrillTab::GetHelpIndex(int16_t item, int16_t) {
  return int16_t(DrillTabHelpIndex(kPreDrillTabWindow, item, false, 0));
}

// ---- The frame -------------------------------------------------------------------------------------

namespace {

// Lives on the stack of CMDrill's constructor and reaches MakeDrillTab as an untyped pointer, so
// it is good only during the build.
struct BuildContext {
  bool existing;
};

// Opens one tab and returns its default item, or 0 when the tab could not be made. The existing
// flag matters only to tab 1, which chooses a cycle for a new process.
int16_t MakeDrillTab(void* context, int16_t tab, int16_t window) {
  const bool existing = static_cast<BuildContext*>(context)->existing;
  switch (tab) {
    case 6:
      if (!OpenAxisTab(kDrillAxisTabWindow, false)) return 0;
      if (CDlog* axis = DialogObjectOf(kDrillAxisTabWindow); axis && axis->GetDefaultItem() > 0) return axis->GetDefaultItem();
      return 0;
    case 5:
      return OpenNewDialog(new CMillFeatTab(window, kDrillFeatTabDialog)) ? GetFeatTabDefaultItem() : int16_t(0);
    case 4: return OpenNewDialog(new CPreDrillTab) ? int16_t(4) : int16_t(0);
    case 3: return OpenNewDialog(new CBoreTab) ? int16_t(2) : int16_t(0);
    case 2: {
      auto* hole = new CHoleFeatureTab;
      // Asked before OpenNewDialog, so the object is not used after it has been handed over.
      const int16_t item = hole->DefaultEditItem();
      return OpenNewDialog(hole) ? item : int16_t(0);
    }
    case 1: return OpenNewDialog(new CMainDrillTab(existing)) ? int16_t(72) : int16_t(0);
    default: return 0;
  }
}

}  // namespace

CMDrill::CMDrill(bool existing) : CProcDlog(kDrillFrameDlog, kProcDlogWindow) {
  if (!HasWindow()) return;
  const int16_t p = Process();
  SetProcDlogTitle(p);
  BuildContext context{existing};
  BuildProcDlogTabs(this, ProcDlogTabCount(0, MachineHasRotaryAxis()), kDrillTabTitles, MakeDrillTab, &context);
  // A back-bore tool works from absolute heights only: its feature tab is not used.
  if (GetMTlType(Tool()) == kBackBoreKind) {
    trOpInfo r = Record();
    trFeatHeights h = Heights(r);
    h.cp1Mode = h.bottomMode = h.topMode = h.csMode = 1;
    PutFeatHeights(r, h);
    Store(r);
    SyncFeatureCP1Mode();
    SyncFeatureCSMode();
    TKSetTabEnabled(kProcDlogWindow, kProcTabBarItem, 5, false);
  }
  // The main tab applied the rules during its own set-up, when the bore tab may not have been
  // open. Now that the tabs stand, this pass reaches the bore tab's items and the tab bar. A main
  // tab that stopped early has no heights group and takes cycle 0.
  if (CMainDrillTab* main = MainDrillTab()) main->ApplyCycleRules(main->heights() ? Record().get(D::kCycle) : 0);
  FinishProcDlog();
  ShowDrillHoleFeatureValue();
}

CMDrill::~CMDrill() {
  // Cleared before the windows close, so a link change during the closing is not passed on to tabs
  // that are going away.
  gDialogOpen = false;
  auto close = GetToolkitHooks().closeWindowByNumber;
  if (!close) return;
  if (IsOpen(kAxisRotateWindow)) close(kAxisRotateWindow);
  if (MachineHasRotaryAxis() && IsOpen(kDrillAxisTabWindow)) close(kDrillAxisTabWindow);
  for (int16_t w : {kPreDrillTabWindow, kBoreTabWindow, kHoleFeatureTabWindow, kMainDrillTabWindow})
    if (IsOpen(w)) close(w);
}

int16_t CMDrill::TabShown(int16_t tab) {
  if (tab == 1) {
    if (CMainDrillTab* main = MainDrillTab()) {
      main->ForgetPictures();
      if (WindowPtr w = GetWindowOfNumber(kMain)) SelectDialogItemText(w, main->FocusItem(), 0, 32767);
      main->RefreshPictures();
    }
  }
  return 0;
}

// The process is made current first, because the tabs ask for the current one and are not given a
// number. Mode 0 means a new process, whose stored cycle is replaced by the one its tool suggests.
// A dialog without a window is deleted here; otherwise the object is left alive.
void OpenDrillProcessDialog(int16_t process, int16_t mode) {
  if (GetCurrentProcess() != process) SetCurrentProcess(process);
  auto* dialog = new CMDrill(mode != 0);
  if (!dialog->HasWindow()) {
    KvLogInfo("OpenDrillProcessDialog: dialog %d could not be made", int(kDrillFrameDlog));
    delete dialog;
  }
}

// ---- What the other tabs call -------------------------------------------------------------------

void ReloadDrillDepthItems() {
  if (CMainDrillTab* t = MainDrillTab()) t->ReloadDepthItems();
}

// The pre-drill tab builds titles 21 and 22 in its constructor in the same way, so both places
// have to change together.
void RefreshDrillAxisLabels() {
  if (IsOpen(kPreDrillTabWindow)) {
    const std::string axis = GetCSAxisWord(int16_t(GetCurOpCS()));
    TKSetItemTitle(kPreDrillTabWindow, 21, (Text(kPartStrings, 26) + " " + axis).c_str());
    TKSetItemTitle(kPreDrillTabWindow, 22, (axis + " " + Text(kDrillLabelList, 3)).c_str());
  }
  if (CMainDrillTab* t = MainDrillTab()) t->RefreshCSTexts();
}

void ShowDrillHoleFeatureValue() {
  // Item 61 shows only while the hole feature tab drives the depths, which needs the hole
  // recognition module.
  if (MainDrillTab()) TKSetItemVisible(kMain, 61, HoleFeaturesSelected() && Record().get(DD::kHoleDepthSource) != 6);
}

void SetDrillCSPopUp(int16_t entry, bool enabled) {
  if (CMainDrillTab* t = MainDrillTab()) t->SelectCSEntry(entry, enabled);
}

void RebuildDrillCSPopUp() {
  if (CMainDrillTab* t = MainDrillTab()) {
    t->RebuildCSPopUp();
    TKSetPopUpValue(kMain, 45, int16_t(CS2MenuCS(int16_t(GetCurOpCS()))), true);
  }
}

void SetDrillLinked(bool linked) {
  if (!gDialogOpen) return;
  if (CMillFeatTab* feat = FeatTabOf(kDrillFeatTabWindow)) feat->ReloadFeatTab(linked);
  if (CMainDrillTab* t = MainDrillTab()) t->ApplyLinkState(linked);
}

// Beyond the button, the values that the holes drive are brought up to date: the top is loaded
// when it has a hole source, and 84, 86 and 80 are committed when the depth source is not 6.
// Without holes selected those three stay as they are.
void UpdateDepthFromGeometryButton() {
  CMainDrillTab* t = MainDrillTab();
  if (!t) return;
  t->UpdateDepthButton();
  const trOpInfo r = Record();
  if (r.get(DD::kHoleTopSource) != 0) t->LoadItem(78);
  if (HoleFeaturesSelected() && r.get(DD::kHoleDepthSource) != 6)
    for (int16_t item : {84, 86, 80}) t->StoreItem(item);
  TKSetItemTitle(kMain, 107, FormatZ(SelectionZForTop(false)).c_str());
}

void ShowDrillPictures() {
  if (CMainDrillTab* t = MainDrillTab()) t->RefreshPictures();
}
