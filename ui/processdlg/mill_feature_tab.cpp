/*
 * Runs the heights tab of the mill processes and of drilling, two dialogs that share one set of
 * item numbers. A click goes through ItemHit, which changes the items and their look, and then for
 * most value items through StoreItem, which commits by way of the heights group or the hole items,
 * refreshes the tab, passes the link state to the other tabs and saves the defaults. LoadItem is
 * the way back from the record to the items. The record is fetched anew where it is needed,
 * because other tabs write it too. Free functions at the end let those tabs reach this one by
 * window number.
 */
#include "ui/processdlg/mill_feature_tab.h"

#include <cmath>
#include <string>

#include "document/defaults/process_sections.h"
#include "document/defaults/shared_process_defaults.h"
#include "document/feat_heights.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "platform/dialogs.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/font_resources.h"
#include "services/res_access.h"
#include "toolkit/items/dlog_item_rec.h"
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
#include "toolkit/wind/cwind.h"
#include "toolpaths/holes/hole_module.h"
#include "ui/framework/cs_wg_popups.h"
#include "ui/processdlg/attr_links.h"
#include "ui/processdlg/contour_main_tab.h"
#include "ui/processdlg/contour_solids_tab.h"
#include "ui/processdlg/drill_dialog.h"
#include "ui/processdlg/drill_rules.h"
#include "ui/processdlg/height_texts.h"
#include "ui/processdlg/pocket_dialog.h"
#include "ui/processdlg/pocket_main_tab.h"
#include "ui/processdlg/pocket_solids_tab.h"
#include "ui/processdlg/rapid_in.h"
#include "ui/processdlg/surface_dialog.h"
#include "ui/processdlg/tab_marks.h"

namespace {

constexpr int16_t kN = -1;
constexpr OpInfoField<uint8_t> kMillRapidIn{3207};
constexpr OpInfoField<uint8_t> kSurfRapidIn{421};
constexpr OpInfoField<int32_t> kHeightsLock{3238};
constexpr OpInfoField<int32_t> kRetractMode{3163};
constexpr OpInfoField<double> kRetractHeight{41};

// The source menus and the attribute menus of the tab.
constexpr int16_t kCP1SourceMenu = 46;
constexpr int16_t kLevelSourceMenu = 47;
constexpr int16_t kCP1AttrMenu = 48;
constexpr int16_t kTopAttrMenu = 49;
constexpr int16_t kBottomAttrMenu = 50;
constexpr int16_t kCSAttrMenu = 53;
constexpr int16_t kCSListMenu = 54;
constexpr int16_t kCSSourceMenu = 55;
constexpr int16_t kCP2SourceMenu = 56;
constexpr int16_t kCP2AttrMenu = 57;
constexpr int16_t kDrillCP2SourceMenu = 58;
constexpr int16_t kRapidInTextList = 25;
constexpr int16_t kRapidInTextEntry = 19;
constexpr int16_t kRapidInFontRecord = 19;
constexpr int16_t kProcessWindow = 131;
constexpr int16_t kRapidInWindow = 231;

// The source pop-ups, the entry that takes the value from an attribute, and its name pop-up.
struct AttrSource {
  int16_t source, entry, attrItem;
};
// Row {10, 3, 11} means that while source pop-up 10 shows entry 3, its value comes from the
// attribute named in pop-up 11. The entry numbers must agree with the modes ReapplyAttrLinks
// tests: 3 for CP1, 2 for the top, the bottom and the CS.
constexpr AttrSource kAttrSources[] = {{10, 3, 11}, {12, 2, 13}, {14, 2, 15}, {34, 2, 35}, {44, 3, 45}};

// The numeric items, their frame partners and whether the commit follows each change.
struct Numeric {
  int16_t item, frame;
  bool commit;
};
constexpr Numeric kNumerics[] = {{5, 6, false},   {16, 17, false}, {19, 20, true}, {22, 23, true},
                                 {25, 26, true},  {28, 29, true},  {46, 47, true}};
constexpr Numeric kDrillNumerics[] = {{38, 39, true}, {40, 41, true}};
constexpr Numeric kHoleNumerics[] = {{62, 63, true}, {36, 37, true}};
// The order in which the edit items are visited from the keyboard. It begins with 22, the item
// GetFeatTabDefaultItem answers.
constexpr int16_t kEditOrder[] = {22, 5, 19, 16, 46, 40, 38, 28, 25, 62, 36};
// The position in this array is the stored retract mode: 57 is mode 0, 58 is 1, 59 is 2 and 67 is
// 3. Reordering it would change the meaning of stored records.
constexpr int16_t kRetractRadios[] = {57, 58, 59, 67};

bool In(int16_t item, std::initializer_list<int16_t> list) {
  for (int16_t i : list)
    if (i == item) return true;
  return false;
}

bool WindowIsOpen(int16_t window) { return GetWindowOfNumber(window) != nullptr; }

std::string LocalText(int16_t list, int16_t index) {
  char text[256] = {};
  getlocalresstr(text, list, index);
  return text;
}

// Copies out the current process's record and, when h is given, its heights block. On false
// neither is written, so a caller has to test the answer before reading them.
bool CurrentRecord(trOpInfo* info, trFeatHeights* h) {
  const int16_t p = GetCurrentProcess();
  if (p < 1 || p > kMaxProcesses || GetProcessStatus(p) == 0) return false;
  *info = ProcessOpInfo(p);
  if (h) GetFeatHeights(h, *info);
  return true;
}

// The defaults section of a process kind.
int16_t DefaultsSection(int32_t kind) {
  switch (kind) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 2;
    case 4: return 17;
    default: return 38;
  }
}

// A numeric item's commit after each change of its value.
void ForwardItemCommit(int16_t window, int16_t item) {
  // The toolkit's callback carries a window number and no object, so the dialog is looked up at
  // each change.
  if (CDlog* d = DialogObjectOf(window)) d->StoreItem(item);
}

}  // namespace

// The place in the array is the role and the number there is the tab's item: place 3 (RoleZTop)
// holds 19 and place 5 (RoleZBottom) holds 28. Drilling adds the hole values and their labels, a
// surface the two rapid-in pictures; any other kind, -1 included, gets the rapid-in checks 3 and
// 4. A new role has to be added at its own place, or the ones after it shift.
HeightsItemMap FeatTabHeightsMap(int32_t kind) {
  HeightsItemMap m = {1,  2,  18, 19, 27, 28, 24, 25, 16, 21, 22, 5,  10, 11, 12, 13, 14, 15, 46, kN,
                      kN, 30, kN, kN, 34, kN, kN, 35, 73, 42, 44, 45, 50, 51, 52, 53, 54, kN, kN};
  if (kind == 0) {
    m[RoleHoleValueA] = 40;
    m[RoleHoleValueB] = 38;
    m[37] = 65;
    m[38] = 66;
  } else if (kind == 4) {
    m[RoleRapidInPictAbs] = 31;
    m[RoleRapidInPictIncr] = 32;
  } else {
    m[RoleRapidInAbs] = 3;
    m[RoleRapidInIncr] = 4;
  }
  return m;
}

CMillFeatTab::CMillFeatTab(int16_t windowNumber, int16_t dialogId)
    : CDlog(dialogId, windowNumber, false), dialogId_(dialogId) {
  if (!HasWindow()) return;
  const ToolkitHooks& tk = GetToolkitHooks();
  if (tk.windowFullRect && GetWindow()) {
    const Rect full = tk.windowFullRect(kProcessWindow, true);
    // The tab is sized to the process window less a margin: a full rectangle ending at 520, 437
    // gives 500 by 400. A result of zero or less leaves the size alone.
    const int16_t w = int16_t(full.right - 20), h = int16_t(full.bottom - 37);
    if (w > 0 && h > 0) SizeWindow(GetWindow(), w, h, true);
  }
  if (dialogId_ == kDrillFeatTabDialog) pictures_ = std::make_unique<DrillPictureSelector>(DrillFeatureTabSelector());
  const int16_t p = GetCurrentProcess();
  // -1 stands for a process slot that is not in use and matches none of the kinds tested.
  const int32_t kind = GetProcessStatus(p) ? GetMProcessType(p) : -1;
  drilling_ = kind == 0 && GetProcessMachineType(p) == 0;
  if (drilling_ && CDrillHoleItems::Available()) holeItems_ = std::make_unique<CDrillHoleItems>(windowNumber);
  group_ = std::make_unique<CHeightsGroup>(windowNumber, FeatTabHeightsMap(drilling_ ? 0 : kind));
  // No picture has been shown yet, and -1 makes the first UpdateFeatPictures set them unless it
  // works out -1 for both. The items are set up before the update because the update reads their
  // pop-ups and shows or hides them.
  lastDiagramPict_ = lastFocusPict_ = -1;
  InitFeatTabItems();
  UpdateFeatTabItems();
}

CMillFeatTab::~CMillFeatTab() = default;

// Reads the radio and not the record, so between a click and its commit this already gives the new
// state.
bool CMillFeatTab::Linked() const { return TKGetItemValue(GetWindowNumber(), 1) != 0; }

int32_t CMillFeatTab::Kind() const {
  const int16_t p = GetCurrentProcess();
  return GetProcessStatus(p) ? GetMProcessType(p) : -1;
}

bool CMillFeatTab::ReadOnly(int16_t item) const {
  DialogPtr d = TKDialogOf(GetWindowNumber());
  return d && ZMKXGetDialogItemReadOnlyFlag(d, item);
}

// The source pop-up must be set up before this call, since its entry decides whether the name
// pop-up is filled at all. The list is filled before a name is selected, because the name is
// looked up among its entries, and the link is applied once the name shows.
void CMillFeatTab::SetUpAttrPopUp(int16_t source, int16_t entry, int16_t attrItem, int16_t menu,
                                  const std::u16string& name) {
  const int16_t s = GetWindowNumber();
  TKInitPopUp(true, menu, 1, s, attrItem, 0, true);
  if (TKGetPopUpValue(s, source) != entry) return;
  group_->FillAttrPopUp(attrItem);
  group_->SelectAttrEntry(attrItem, name);
  group_->ApplyAttrLink(attrItem);
}

void CMillFeatTab::SetUpRapidInButtons() {
  const int16_t s = GetWindowNumber();
  FontRec font{0, 0};
  GetFontRes(&font, kRapidInFontRecord);
  const std::string text = LocalText(kRapidInTextList, kRapidInTextEntry);
  const TextStyleBlock style = TKTextStyle(text.c_str(), font.font, font.size);
  // The buttons tell whether the rapid-in palette is open, so they start from its present state;
  // ItemHit reads that value to choose between opening and closing.
  const bool open = WindowIsOpen(kRapidInWindow);
  for (int16_t item : {31, 32}) {
    TKInitTextPictCOCO(true, open, s, item, &style, 0, 5);
    TKSetItemTitle(s, item, text.c_str());
  }
}

void CMillFeatTab::InitFeatTabItems() {
  const int16_t s = GetWindowNumber();
  trOpInfo r;
  trFeatHeights h{};
  if (!CurrentRecord(&r, &h)) return;
  const bool d314 = dialogId_ == kDrillFeatTabDialog;
  // 1. Pictures, link radios, rapid-in checks, labels, values and the source pop-ups.
  TKInitBGPict(true, s, 48, 3800, 0, false, false);
  TKInitBGPict(true, s, 49, 3800, 0, false, false);
  for (int16_t item : {50, 52}) TKInitBGPict(true, s, item, 3804, 0, false, false);
  for (int16_t item : {51, 53, 54}) TKInitBGPict(true, s, item, 3803, 0, false, false);
  TKInitRadio(true, 1, h.linked != 0, s, 1, 0);
  TKInitRadio(true, 1, h.linked == 0, s, 2, 0);
  // Checks 3 and 4 start from the same stored byte, so they agree.
  const uint8_t rapid = r.get(kMillRapidIn);
  TKInitCheck(true, rapid ? 1 : 0, s, 3, 0);
  TKInitCheck(true, rapid ? 1 : 0, s, 4, 0);
  for (int16_t item : {7, 8, 9, 18, 21, 24, 27, 30, 42, 65, 66}) TKInitStaticText(true, s, item, 0);
  for (const Numeric& n : kNumerics)
    TKInitNumericEditText(true, s, n.item, n.frame, kTKCheckAny, 0, 0, 0, 0,
                          n.commit ? reinterpret_cast<void*>(&ForwardItemCommit) : nullptr, nullptr, nullptr);
  if (d314)
    for (const Numeric& n : kDrillNumerics)
      TKInitNumericEditText(true, s, n.item, n.frame, kTKCheckAny, 0, 0, 0, 0, reinterpret_cast<void*>(&ForwardItemCommit),
                            nullptr, nullptr);
  // A source mode is the entry number of its pop-up and needs no mapping: cp1Mode 3 shows entry 3,
  // the attribute.
  TKInitPopUp(true, kCP1SourceMenu, int16_t(h.cp1Mode), s, 10, 0, true);
  TKInitPopUp(true, d314 ? kDrillCP2SourceMenu : kCP2SourceMenu, int16_t(h.cp2Mode), s, 44, 0, true);
  TKInitPopUp(true, kLevelSourceMenu, int16_t(h.topMode), s, 12, 0, true);
  TKInitPopUp(true, kLevelSourceMenu, int16_t(h.bottomMode), s, 14, 0, true);
  // 2. The attribute pop-ups, filled and applied when their source shows the attribute.
  SetUpAttrPopUp(10, 3, 11, kCP1AttrMenu, h.cp1Attr.get());
  SetUpAttrPopUp(44, 3, 45, kCP2AttrMenu, h.cp2Attr.get());
  SetUpAttrPopUp(12, 2, 13, kTopAttrMenu, h.topAttr.get());
  SetUpAttrPopUp(14, 2, 15, kBottomAttrMenu, h.bottomAttr.get());
  // 3. The CS source and the CS list.
  TKInitPopUp(true, kCSSourceMenu, int16_t(h.csMode), s, 34, 0, true);
  // Pop-up 73 has to exist before the CS attribute is set up, because applying that link selects
  // an entry in it.
  InitCSPopUp(s, 73, kCSListMenu);
  SetUpAttrPopUp(34, 2, 35, kCSAttrMenu, h.csAttr.get());
  // 4. The surface rapid-in buttons.
  SetUpRapidInButtons();
  // 5. The items of one dialog only.
  for (int16_t item : {65, 66, 40, 38}) TKSetItemVisible(s, item, d314);
  // A starting state only: UpdateFeatPictures later shows or hides 49 by whether there is a focus
  // picture.
  TKSetItemVisible(s, 49, !d314);
  // 6. The drilling extras.
  if (drilling_) {
    for (const Numeric& n : kHoleNumerics)
      TKInitNumericEditText(true, s, n.item, n.frame, kTKCheckAny, 0, 0, 0, 0, reinterpret_cast<void*>(&ForwardItemCommit),
                            nullptr, nullptr);
    for (int16_t item : {55, 60, 61, 68, 71}) TKInitStaticText(true, s, item, 0);
    for (int16_t item : kRetractRadios) TKInitRadio(true, 2, false, s, item, 0);
    for (int16_t item : {63, 70}) TKInitStaticFrame(true, s, item, 0);
    // The radios are set before the value item, whose visibility is read from radio 59.
    ShowRetractMode();
    ShowRetractValueItem();
    LoadItem(62);
    LoadItem(36);
    // The hole feature value shows while the hole feature tab lets the depth items show.
    TKSetItemVisible(s, 36, HoleTabAllowsDepthItems());
  }
  // 7. The reset button and the CP2 label.
  TKInitButton(true, s, 64, 0);
  ShowCP2Label();
  for (int16_t item : {46, 3, 4, 5, 16, 19, 22, 25, 28}) LoadItem(item);
  if (d314)
    for (int16_t item : {38, 40}) LoadItem(item);
  RegisterFeatEditOrder();
}

// Brings the tab in line with a record that was changed elsewhere. Unlike RefillAttrPopUp it
// selects the stored attribute name, not the first one, and does not call StoreItem.
void CMillFeatTab::RefreshSourceItem(int16_t item) {
  const int16_t s = GetWindowNumber();
  trOpInfo r;
  trFeatHeights h{};
  if (!CurrentRecord(&r, &h)) return;
  for (const AttrSource& a : kAttrSources) {
    if (a.source != item || TKGetPopUpValue(s, item) != a.entry) continue;
    // The last branch takes whatever is not 11, 13, 15 or 35, which today is 45. A further row in
    // kAttrSources needs its own branch, or it would show the CP2 name.
    const FeatAttrName& name = a.attrItem == 11   ? h.cp1Attr
                               : a.attrItem == 13 ? h.topAttr
                               : a.attrItem == 15 ? h.bottomAttr
                               : a.attrItem == 35 ? h.csAttr
                                                  : h.cp2Attr;
    group_->FillAttrPopUp(a.attrItem);
    group_->SelectAttrEntry(a.attrItem, name.get());
    group_->ApplyAttrLink(a.attrItem);
  }
  if (item == 44) ShowCP2Label();
  UpdateFeatTabItems();
}

void CMillFeatTab::MirrorSourceMode(int16_t item, int32_t mode) {
  const int16_t s = GetWindowNumber();
  if (!TKItemRec(s, item)) return;
  // The pop-ups list the modes in their own order, from entry 1; a mode the record never had
  // (0 in a cleared block) shows the first.
  TKSetPopUpValue(s, item, mode >= 1 ? int16_t(mode) : int16_t(1), true);
  RefreshSourceItem(item);
}

void CMillFeatTab::RegisterFeatEditOrder() {
  const int16_t s = GetWindowNumber();
  // Items the dialog lacks or hides at this moment are left out. This has to run after the
  // visibility is set, because nothing here registers the order again when it changes.
  for (int16_t item : kEditOrder)
    if (TKItemRec(s, item) && TKIsItemVisible(s, item)) AppendTabOrderItem(s, item);
}

// Sets the visibility that depends on the process kind, the tool and the CP1 source, then lets the
// group and the pictures follow. It changes only what is shown and commits nothing itself, so it
// can run before a click is stored as well as after.
void CMillFeatTab::UpdateFeatTabItems() {
  const int16_t s = GetWindowNumber();
  if (!WindowIsOpen(s)) return;
  const int32_t kind = Kind();
  const bool surface = kind == 4, contourOrPocket = kind == 1 || kind == 2;
  trOpInfo r;
  if (!CurrentRecord(&r, nullptr)) return;
  TKSetItemVisible(s, 31, surface);
  TKSetItemVisible(s, 32, surface && TKGetPopUpValue(s, 10) == 2);
  // Checks 3 and 4 are hidden for other kinds; for a contour or a pocket they are left as they are
  // here.
  if (!contourOrPocket) {
    TKSetItemVisible(s, 3, false);
    TKSetItemVisible(s, 4, false);
  }
  if (dialogId_ == kDrillFeatTabDialog && drilling_) {
    // Both flags start false, so the two diameter items are hidden unless the tool's picture class
    // sets at least one.
    bool a = false, b = false;
    GetDrillToolPictureClass(&a, &b);
    TKSetItemVisible(s, 40, a || b);
    TKSetItemVisible(s, 38, a || b);
  }
  // The lock counts for contours and pockets only; with the value 1 it takes labels 8 and 9 away.
  const bool locked = contourOrPocket && r.get(kHeightsLock) == 1;
  TKSetItemVisible(s, 8, !locked);
  TKSetItemVisible(s, 9, !locked);
  group_->Refresh();
  UpdateFeatPictures();
}

void CMillFeatTab::UpdateFeatPictures() {
  const int16_t s = GetWindowNumber();
  if (!WindowIsOpen(s)) return;
  int16_t a, b;
  if (dialogId_ == kDrillFeatTabDialog && pictures_) {
    a = GetDrillPictureID(*pictures_);
    const int16_t hole = GetDrillHolePictureID(*pictures_);
    // A hole picture, when there is one, replaces the drill picture in the diagram.
    if (hole > 0) a = hole;
    b = GetDrillFocusPictureID(*pictures_);
  } else {
    a = group_->MainPictureId();
    b = group_->FocusPictureId();
  }
  // Callers run this after each click, store and redraw. Leaving when both ids are unchanged
  // avoids setting the same pictures and redrawing the derived items every time.
  if (a == lastDiagramPict_ && b == lastFocusPict_) return;
  lastDiagramPict_ = a;
  lastFocusPict_ = b;
  TKSetItemPicture(s, 48, a, true);
  // A focus id of 0 or less means there is no focus picture, and 49 is hidden.
  TKSetItemVisible(s, 49, b > 0);
  TKSetItemPicture(s, 49, b, true);
  group_->RedrawDerivedItems();
}

void CMillFeatTab::DrawDecorations() {
  group_->DrawLinkFrames();
  UpdateFeatPictures();
}

void CMillFeatTab::Refresh() { DrawDecorations(); }

int16_t CMillFeatTab::GetItemPictID(int16_t item, int16_t variant) {
  (void)variant;
  // Both buttons follow one stored surface flag, so they change picture together. Other items, and
  // a record that cannot be read, answer -1.
  if ((item == 31 || item == 32) && Kind() == 4) {
    trOpInfo r;
    if (CurrentRecord(&r, nullptr)) return r.get(kSurfRapidIn) ? 31703 : 31702;
  }
  return -1;
}

int16_t CMillFeatTab::GetHelpIndex(int16_t item, int16_t defaultIndex) {
  (void)defaultIndex;
  int16_t index;
  // The special cases are tested before the general sums. Item 22 gives 23608 while drilling and
  // 23622 otherwise, item 28 gives 23629 while linked and 23628 otherwise, and item 120 gives
  // -23620.
  if (drilling_ && In(item, {10, 44, 22, 46})) {
    index = item == 10 ? 23606 : item == 44 ? 23607 : item == 22 ? 23608 : 23609;
  } else if (item == 28 && TKGetItemValue(GetWindowNumber(), 1) != 0) {
    index = 23629;
  } else if (item > 99) {
    index = int16_t(-(23500 + item));
  } else {
    index = int16_t(23600 + item);
  }
  helpIndex_ = index;
  return index;
}

// Works in three stages: the switch changes the clicked item, the tab's look is brought up to
// date, and the items in the last list are committed. A new item that holds a value needs a place
// in that list or a store of its own, or the click stays on the screen only.
void CMillFeatTab::ItemHit(int16_t item, EventRecord& event) {
  (void)event;
  const int16_t s = GetWindowNumber();
  if (ReadOnly(item)) return;
  switch (item) {
    case 1:
    case 2:
      // The preview runs while the radio still shows the old state. ResetFeatLinks and
      // ReloadFeatTab keep the same order.
      group_->PreviewLinkSwitch(item);
      TKSetRadio(s, item);
      break;
    case 3:
    case 4: TKToggleCheck(s, item); break;
    case 10:
    case 12:
    case 14:
    case 34:
    case 44: {
      int16_t menu = 0;
      TKTrackPopUp(s, item, true, &menu);
      UpdateProcDlogItems();
      break;
    }
    case 11:
    case 13:
    case 15:
    case 35:
    case 45: {
      int16_t menu = 0;
      TKTrackPopUp(s, item, true, &menu);
      group_->ApplyAttrLink(item);
      // Applying the CS attribute may have moved pop-up 73, so the other tabs get the entry it
      // shows now.
      if (item == 35) SetCSPopUpOnTabs(TKGetPopUpValue(s, 73));
      break;
    }
    case 31:
    case 32: {
      // A pressed button means the palette is open, and this click closes it; otherwise the
      // palette is opened if need be and brought to the front.
      if (TKGetItemValue(s, item) != 0) {
        if (WindowIsOpen(kRapidInWindow)) CloseSlotWindow(kRapidInWindow);
      } else {
        if (!WindowIsOpen(kRapidInWindow)) OpenRapidInPalette();
        if (WindowPtr w = GetWindowOfNumber(kRapidInWindow)) BringToFront(w);
      }
      // Closing the palette has already turned the buttons off.
      if (WindowIsOpen(kRapidInWindow)) TKSetItemValue(s, item, 1, true);
      break;
    }
    case 57:
    case 58:
    case 59:
    case 67:
      if (!drilling_) return;
      TKSetRadio(s, item);
      // The hole items get the click first. Only when they do not take it does the mode go into
      // the process record, and the value item is shown or hidden to match.
      if (!holeItems_ || !holeItems_->RetractRadioHit(item)) {
        StoreRetractMode();
        ShowRetractValueItem();
      }
      break;
    // ResetFeatLinks stores each item it changes, which is why 64 is not in the commit list below.
    case 64: ResetFeatLinks(false); break;
    case 73:
      DoCSPopUp(s, 73);
      SetCSPopUpOnTabs(TKGetPopUpValue(s, 73));
      break;
    default: break;
  }
  // 44 and 45 get only the picture update here; the StoreItem that follows runs the full one for
  // them.
  if (In(item, {1, 2, 3, 4, 10, 11, 12, 13, 14, 15, 34, 35})) UpdateFeatTabItems();
  else UpdateFeatPictures();
  // The clicks that change a value commit it.
  if (In(item, {1, 2, 3, 4, 10, 11, 12, 13, 14, 15, 34, 35, 44, 45})) StoreItem(item);
}

// Tells a typed value from one that was only displayed. The item shows a rounded number, so
// storing it untouched would replace the exact value in the record with the rounded one.
bool ItemDiffersFromRecord(int16_t window, int16_t item) {
  trOpInfo r;
  trFeatHeights h{};
  // Without a record to compare with, the item counts as changed.
  if (!CurrentRecord(&r, &h)) return true;
  const double v = GetItemReal(window, item);
  const int16_t d = GetRealPrecision();
  double stored;
  switch (item) {
    case 19: stored = r.get(OpInfoMill::kTopZ); break;
    // Item 28 shows the base while linked and the bottom Z otherwise, so the comparison has to
    // follow the same choice.
    case 28: stored = h.linked ? h.base : r.get(OpInfoMill::kBottomZ); break;
    case 38:
    case 40: {
      // The hole items' routines compare with what they show.
      const CMillFeatTab* tab = FeatTabOf(window);
      if (tab && tab->holeItems() && tab->holeItems()->StoredValue(item, &stored)) break;
      ProcessRecord rec{};
      if (!GetProcessRecord(&rec, GetCurrentProcess())) return true;
      stored = item == 38 ? FullDiameterZ(rec) : DiameterAtTop(rec);
      break;
    }
    default: stored = -99.99; break;
  }
  // The stored value is rounded to the shown precision before comparing. With precision 3, a
  // stored 1.23456 becomes 1235 steps of 0.001, or 1.235; an item showing 1.235 is unchanged, one
  // showing 1.236 is not. The tolerance of 5e-8 absorbs floating-point noise.
  const double q = std::pow(10.0, -double(d));
  const double n = std::floor(stored / q + 0.5);
  return std::fabs(v - n * q) > 5e-5 * 0.001;
}

// Commits one item, then brings everything that depends on it up to date. Except for the early
// return below, that second half runs for every item number, also for one that has no case in the
// switch.
int16_t CMillFeatTab::StoreItem(int16_t item) {
  const int16_t s = GetWindowNumber();
  // An unchanged value leaves before any commit, so neither the exact number in the record nor the
  // saved defaults are touched by passing through the field.
  if (In(item, {19, 25, 28, 38, 40}) && !ItemDiffersFromRecord(s, item)) return 1;
  CHeightsGroup& H = *group_;
  switch (item) {
    case 1:
    case 2: H.CommitLinked(); break;
    case 3:
    case 4: H.CommitRapidIn(item); break;
    case 5:
      H.CommitCP1Incr(false);
      ShowDrillHeightTexts();
      break;
    case 10:
      H.CommitCP1Mode();
      // This calls StoreItem again for the attribute item when the source has just been set to its
      // attribute entry. The inner call goes no deeper, since attribute items refill nothing.
      RefillAttrPopUp(10);
      if (drilling_) ShowDrillHeightTexts();
      break;
    case 11: H.CommitCP1Attr(); H.ApplyAttrLink(item); break;
    case 13: H.CommitTopAttr(); H.ApplyAttrLink(item); break;
    case 15: H.CommitBottomAttr(); H.ApplyAttrLink(item); break;
    case 35: H.CommitCSAttr(); H.ApplyAttrLink(item); break;
    case 45: H.CommitCP2Attr(); H.ApplyAttrLink(item); break;
    case 12: H.CommitTopMode(); RefillAttrPopUp(12); break;
    case 14: H.CommitBottomMode(); RefillAttrPopUp(14); break;
    case 16: H.CommitDepth(); break;
    case 19:
      H.CommitZTop();
      // The group has already stored the top; the hole items then do their own commit, told
      // whether the heights are linked.
      if (holeItems_) holeItems_->Commit(19, Linked());
      break;
    case 22:
      H.CommitCP1();
      ShowDrillHeightTexts();
      break;
    case 25: H.CommitLinkedBottom(); break;
    case 28:
      // The hole items store the drilling bottom (the selection's when the depth comes from the
      // geometry, so the item shows what was stored); the group then keeps the linked relation.
      if (holeItems_ && holeItems_->Commit(28, Linked())) {
        H.CommitZBottom();
        LoadItem(28);
      } else {
        H.CommitZBottom();
      }
      break;
    case 34:
      H.CommitCSMode();
      RefillAttrPopUp(34);
      SetCSPopUpOnTabs(TKGetPopUpValue(s, 73));
      break;
    case 36:
      if (drilling_) CommitProcessField(GetCurrentProcess(), OpInfoDrillDialog::kHoleFeatureValue, GetItemReal(s, 36));
      break;
    case 38:
    case 40:
      // The bottom follows the diameter or the full-diameter Z.
      if (holeItems_ && holeItems_->Commit(item, Linked())) {
        H.CommitZBottom();
        LoadItem(28);
      } else if (item == 40) {
        H.CommitZBottom();
      }
      break;
    case 44:
      H.CommitCP2Mode();
      RefillAttrPopUp(44);
      ShowCP2Label();
      break;
    case 46: H.CommitCP2(); break;
    case 62:
      if (holeItems_ && holeItems_->Commit(62, Linked())) break;
      if (drilling_) CommitProcessField(GetCurrentProcess(), kRetractHeight, GetItemReal(s, 62));
      break;
    default: break;
  }
  // The new value may change which items and pictures apply, so both are refreshed before other
  // tabs hear of it.
  UpdateFeatTabItems();
  UpdateFeatPictures();
  SetLinkedHeightsOnTabs(TKGetItemValue(s, 1) != 0);
  // The drilling main tab shows the heights just stored.
  if (drilling_) ReloadDrillDepthItems();
  trOpInfo r;
  // Read again after the commits and the other tabs' own stores, so that the defaults are saved
  // from the final record.
  if (CurrentRecord(&r, nullptr)) {
    const int32_t kind = r.kind();
    SaveProcessDefaults(r, DefaultsSection(drilling_ ? 0 : kind));
    // The flag for the process's own kind is false: a pocket (2) passes true, true, false, false,
    // true.
    UpdateDefaultsRecord(r, kind != 0, kind != 1, kind != 2, false, kind != 4);
  }
  UpdateProcDlogItems();
  return 1;
}

// Shows the stored value of an item and writes nothing back to the record itself. Items without a
// case are left as they are and still answer 1.
int16_t CMillFeatTab::LoadItem(int16_t item) {
  const int16_t s = GetWindowNumber();
  CHeightsGroup& H = *group_;
  switch (item) {
    case 3:
    case 4: H.ReloadRapidIn(item); break;
    case 5: H.ReloadCP1Incr(false); break;
    case 16: H.ReloadDepth(); break;
    case 19:
      H.ReloadZTop();
      // The group's value is shown first and the hole items come second, so that a value of theirs
      // is the one that stays.
      if (holeItems_) holeItems_->Show(19, Linked());
      break;
    case 22: H.ReloadCP1(); break;
    case 25: H.ReloadLinkedBottom(); break;
    case 28:
      H.ReloadZBottom();
      if (holeItems_) holeItems_->Show(28, Linked());
      break;
    case 36:
    case 62:
      // The other way round from items 19 and 28: the hole items are asked first, and the record's
      // own value is shown only when they have none. Item 36 is not theirs and comes from the
      // record.
      if (item == 62 && holeItems_ && holeItems_->Show(62, Linked())) break;
      if (drilling_ && TKItemRec(s, item)) {
        trOpInfo r;
        if (CurrentRecord(&r, nullptr)) SetItemReal(s, item, r.get(item == 36 ? OpInfoDrillDialog::kHoleFeatureValue : kRetractHeight));
      }
      break;
    case 38:
    case 40:
      if (holeItems_ && holeItems_->Show(item, Linked())) break;
      if (dialogId_ == kDrillFeatTabDialog && TKItemRec(s, item)) {
        ProcessRecord rec{};
        if (GetProcessRecord(&rec, GetCurrentProcess()))
          SetItemReal(s, item, item == 38 ? FullDiameterZ(rec) : DiameterAtTop(rec));
      }
      break;
    case 46: H.ReloadCP2(); break;
    default: break;
  }
  return 1;
}

// For a source that has just been switched to its attribute: the name list is rebuilt, its first
// name is chosen and then stored with the values it gives, so an earlier name is not kept. With an
// empty list entry 1 is no name and the name commit stores nothing. A source showing another entry
// only gets the visibility update.
void CMillFeatTab::RefillAttrPopUp(int16_t item) {
  const int16_t s = GetWindowNumber();
  for (const AttrSource& a : kAttrSources) {
    if (a.source != item || TKGetPopUpValue(s, item) != a.entry) continue;
    group_->FillAttrPopUp(a.attrItem);
    TKSetPopUpValue(s, a.attrItem, 1, false);
    StoreItem(a.attrItem);
  }
  UpdateFeatTabItems();
}

// Shows the record's values again together with a link state given by the caller, which may differ
// from what the radios show now.
void CMillFeatTab::ReloadFeatTab(bool linked) {
  const int16_t s = GetWindowNumber();
  for (int16_t item : {46, 3, 4, 5, 16, 19, 22, 25, 28}) LoadItem(item);
  if (drilling_)
    for (int16_t item : {38, 40, 36}) LoadItem(item);
  group_->PreviewLinkSwitch(linked ? 1 : 2);
  // The radios are set by value and not through StoreItem, which would commit the state and pass
  // it on to the other tabs.
  TKSetItemValue(s, 1, linked ? 1 : 0, true);
  TKSetItemValue(s, 2, linked ? 0 : 1, true);
  UpdateFeatPictures();
  trOpInfo r;
  trFeatHeights h{};
  if (CurrentRecord(&r, &h)) {
    TKSetPopUpValue(s, 12, int16_t(h.topMode), true);
    TKSetPopUpValue(s, 14, int16_t(h.bottomMode), true);
  }
  group_->Refresh();
  RefreshRetractItems();
}

// Unlinks the heights and puts each source pop-up back to its first entry, storing every step. The
// unlinked state is stored first, so the sources are committed with the heights already apart.
void CMillFeatTab::ResetFeatLinks(bool keepHoleMode) {
  (void)keepHoleMode;
  const int16_t s = GetWindowNumber();
  auto hit = [&](int16_t item) {
    group_->PreviewLinkSwitch(item);
    TKSetRadio(s, item);
  };
  hit(2);
  StoreItem(2);
  // Entry 1 is no source's attribute entry, so the refill inside StoreItem finds nothing to do for
  // these items.
  for (int16_t item : {10, 44, 12, 14, 34}) {
    TKSetPopUpValue(s, item, 1, true);
    StoreItem(item);
  }
  // The stores above refresh the whole tab and the tabs beside it; the unlinked choice is shown
  // once more so that the reset ends in that state.
  hit(2);
  SetLinkedHeightsOnTabs(false);
  group_->Refresh();
}

// An attribute link only fills the items; the StoreItem calls put the values into the record. The
// CP1 link feeds items 22 and 5, the top link 19, the bottom link 25 and 28. The modes come from
// the copy read at the start, so the stores in between do not change which links are applied.
void CMillFeatTab::ReapplyAttrLinks() {
  const int16_t s = GetWindowNumber();
  trOpInfo r;
  trFeatHeights h{};
  if (!CurrentRecord(&r, &h)) return;
  if (h.cp1Mode == 3) {
    group_->ApplyAttrLink(11);
    StoreItem(22);
    StoreItem(5);
  }
  if (h.topMode == 2) {
    group_->ApplyAttrLink(13);
    StoreItem(19);
  }
  if (h.bottomMode == 2) {
    group_->ApplyAttrLink(15);
    StoreItem(25);
    StoreItem(28);
  }
  if (h.csMode == 2) {
    group_->ApplyAttrLink(35);
    SetCSPopUpOnTabs(TKGetPopUpValue(s, 73));
  }
  SetLinkedHeightsOnTabs(TKGetItemValue(s, 1) != 0);
}

void CMillFeatTab::SelectFeatCSEntry(int16_t entry) { TKSetPopUpValue(GetWindowNumber(), 73, entry, true); }

void CMillFeatTab::SelectFeatCSUnlessLinked(int16_t entry) {
  // Entry 2 of pop-up 34 takes the CS from an attribute, and a choice made elsewhere must not
  // replace it.
  if (TKGetPopUpValue(GetWindowNumber(), 34) != 2) SelectFeatCSEntry(entry);
}

void CMillFeatTab::SelectCSEntry(int16_t entry, bool enabled) {
  (void)enabled;
  SelectFeatCSEntry(entry);
}

// Builds the CS list afresh, for instance after a CS was added. Disposing the pop-up loses its
// entry, so the current operation's CS is mapped back to a menu entry. A CS taken from an
// attribute is applied last and so wins over that one.
void CMillFeatTab::RebuildCSPopUp() {
  const int16_t s = GetWindowNumber();
  TKDisposePopUp(s, 73);
  InitCSPopUp(s, 73, kCSListMenu);
  TKSetPopUpValue(s, 73, CS2MenuCS(int16_t(GetCurOpCS())), false);
  trOpInfo r;
  trFeatHeights h{};
  if (CurrentRecord(&r, &h) && h.csMode == 2) group_->ApplyAttrLink(35);
}

void CMillFeatTab::ApplyLinkedCS() {
  const int16_t s = GetWindowNumber();
  if (TKGetPopUpValue(s, 34) == 2) SetCSPopUpOnTabs(TKGetPopUpValue(s, 73));
}

void CMillFeatTab::ShowLinkRadios(bool shown) {
  TKSetItemVisible(GetWindowNumber(), 1, shown);
  TKSetItemVisible(GetWindowNumber(), 2, shown);
}

void CMillFeatTab::StoreRetractMode() {
  const int16_t s = GetWindowNumber();
  // Stays -1 when no radio is on, and then the stored mode is kept. Radio 59 stores 2.
  int32_t mode = -1;
  for (int i = 0; i < 4; ++i)
    if (TKGetItemValue(s, kRetractRadios[i]) != 0) mode = i;
  if (mode < 0) return;
  CommitProcessField(GetCurrentProcess(), kRetractMode, mode);
}

void CMillFeatTab::ShowRetractMode() {
  const int16_t s = GetWindowNumber();
  // When the hole items show a retract mode of their own, the record's mode must not overwrite the
  // radios.
  if (holeItems_ && holeItems_->ShowRetract()) return;
  trOpInfo r;
  if (!CurrentRecord(&r, nullptr)) return;
  const int32_t mode = r.get(kRetractMode);
  for (int i = 0; i < 4; ++i) TKSetRadioValue(s, kRetractRadios[i], mode == i ? 1 : 0);
}

void CMillFeatTab::ShowRetractValueItem() {
  const int16_t s = GetWindowNumber();
  const bool on = TKGetItemValue(s, 59) != 0;
  // 62 and 63 take turns: radio 59 shows the value item, any other choice shows 63 in its place.
  TKSetItemVisible(s, 62, on);
  TKSetItemVisible(s, 63, !on);
}

void CMillFeatTab::ShowCP2Label() {
  if (!drilling_) return;
  const int16_t s = GetWindowNumber();
  TKSetItemVisible(s, 55, TKGetPopUpValue(s, 44) != 2);
}

// Null when the window holds no dialog object or one of another class, so the answer has to be
// tested before use.
CMillFeatTab* FeatTabOf(int16_t window) { return dynamic_cast<CMillFeatTab*>(DialogObjectOf(window)); }

bool OpenMillFeatTab(int16_t window) { return OpenNewDialog(new CMillFeatTab(window, kMillFeatTabDialog)); }

void FeatTabSourceChanged(int16_t item) {
  if (CMillFeatTab* tab = FeatTabOf(kDrillFeatTabWindow)) tab->RefillAttrPopUp(item);
}

void RefreshRetractItems() {
  CMillFeatTab* tab = FeatTabOf(kDrillFeatTabWindow);
  if (!tab || !tab->drilling()) return;
  tab->ShowRetractMode();
  tab->ShowRetractValueItem();
  // The value is set up after the radios and the visibility, in the order used when the tab is
  // built.
  tab->ItemSetUp(62);
}

int16_t GetFeatTabDefaultItem() { return 22; }

void ShowFeatItem36() {
  CMillFeatTab* tab = FeatTabOf(kDrillFeatTabWindow);
  if (!tab || !tab->drilling() || !TKItemRec(kDrillFeatTabWindow, 36)) return;
  TKSetItemVisible(kDrillFeatTabWindow, 36, HoleTabAllowsDepthItems());
}

void SetLinkedHeightsOnTabs(bool linked) {
  // Each kind's own tabs set their linked or unlinked items and store the record: the drilling
  // main tab and, with the hole recognition module, the hole feature tab, the contour main and
  // solids tabs, the pocket pages' Z-level groups, the surface main and options tabs' Z-level
  // radios.
  const int16_t p = GetCurrentProcess();
  // Slots not in use and other machine types are left alone, as they have none of the tabs below.
  if (GetProcessStatus(p) == 0 || GetProcessMachineType(p) != 0) return;
  switch (GetMProcessType(p)) {
    case 0:
      if (CMainDrillTab* main = MainDrillTab()) main->ApplyLinkState(linked);
      if (LoadBoreFinder())
        if (CHoleFeatureTab* hole = HoleFeatureTab()) hole->ApplyLinkState(linked);
      return;
    case 1:
      ApplyHeightsLinkMain(linked);
      ApplyHeightsLinkSolids(linked);
      return;
    case 2:
      // A page that is not open gives a null pointer here and is skipped, so either pocket page
      // can be open without the other.
      if (auto* main = dynamic_cast<PockMainTab*>(DialogObjectOf(kPocketMainPage))) main->SetZGroupRadio(linked);
      if (auto* solids = dynamic_cast<PockSolidTab*>(DialogObjectOf(kPocketSolidsPage))) solids->SetZGroupRadio(linked);
      return;
    case 4:
      SyncMainZLevelChoice(linked);
      SyncOptionsZLevelChoice(linked);
      return;
    default:
      return;
  }
}

namespace {

// The drilling dialog's mill feature tab, when it is open over a drilling process.
CMillFeatTab* DrillFeatTab() {
  CMillFeatTab* tab = FeatTabOf(kDrillFeatTabWindow);
  return tab && tab->drilling() ? tab : nullptr;
}

// The block is packed: its modes are read by value.
void SyncMode(int16_t item) {
  CMillFeatTab* tab = DrillFeatTab();
  trOpInfo r;
  trFeatHeights h{};
  if (!tab || !CurrentRecord(&r, &h)) return;
  // Any item other than 10 and 34 reads the CP2 mode, so 10, 34 and 44 are the only numbers to
  // pass.
  const int32_t mode = item == 10 ? int32_t(h.cp1Mode) : item == 34 ? int32_t(h.csMode) : int32_t(h.cp2Mode);
  tab->MirrorSourceMode(item, mode);
}

}  // namespace

// Contours, pockets and surfaces share one window number and drilling has its own. 0 means the
// current process has no feature tab: its slot is not in use, or its machine type or kind is
// another.
int16_t CurrentFeatTabWindow() {
  const int16_t p = GetCurrentProcess();
  if (GetProcessStatus(p) == 0 || GetProcessMachineType(p) != 0) return 0;
  switch (GetMProcessType(p)) {
    case 0: return kDrillFeatTabWindow;
    case 1:
    case 2:
    case 4: return kMillFeatTabWindow;
    default: return 0;
  }
}

void SyncFeatureCP1Mode() { SyncMode(10); }
void SyncFeatureCSMode() { SyncMode(34); }
void SyncFeatureCP2Mode() { SyncMode(44); }

void ForwardFeatureTabValue(int16_t item) {
  const int16_t w = CurrentFeatTabWindow();
  if (w == 0 || item < 1) return;
  CMillFeatTab* tab = FeatTabOf(w);
  // An item the open tab does not have is dropped, so callers need not know which of the two
  // dialogs is showing.
  if (!tab || !TKItemRec(w, item)) return;
  tab->ItemSetUp(item);
}

void ForwardDrillFeatureValue(int16_t item) {
  // The same number can be a different item, or none, in the other dialog, so a drilling item is
  // passed on only while the current process uses the drilling tab.
  if (CurrentFeatTabWindow() == kDrillFeatTabWindow) ForwardFeatureTabValue(item);
}

void RefreshDrillFeatureTab() {
  if (CMillFeatTab* tab = DrillFeatTab()) tab->UpdateFeatTabItems();
}
