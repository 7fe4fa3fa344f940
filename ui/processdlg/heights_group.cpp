/*
 * Keeps a tab's height items in step with the current process's record. Items are reached by role
 * through the tab's item map, so one class serves tabs with different item numbers and passes over
 * roles a tab lacks. Commit methods carry items into the record, reload methods carry the record
 * into items, and Refresh settles what is shown and editable. Methods load their own copy of the
 * record, so a change must be saved before another method is called. In a linked process the
 * bottom is the linked bottom plus a base, and the depth is the linked bottom minus the top.
 */
#include "ui/processdlg/heights_group.h"

#include <cmath>
#include <cstring>

#include "document/op_info_setters.h"
#include "document/op_link_queries.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_def_seam.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/keys/tool_info.h"
#include "toolpaths/holes/hole_levels.h"
#include "ui/processdlg/attr_links.h"
#include "ui/processdlg/drill_pictures.h"
#include "ui/processdlg/mill_feature_tab.h"
#include "ui/processdlg/proc_popups.h"

namespace {

constexpr int16_t kN = -1;
// Empty until SetHoleTabStateHooks is called; the two query functions below then fall back to
// allowing depth items and not hiding pictures.
HoleTabStateHooks gHoleTab;

constexpr OpInfoField<uint8_t> kRapidIn{3207};
constexpr OpInfoField<int32_t> kHeightsLock{3238};
constexpr int16_t kAutoTextList = 121;

// The current process's record and its heights block; false for a slot not in use.
struct Current {
  // A working copy: changes to record or h reach the process only through Save, and two copies
  // alive at once do not see each other's changes.
  int16_t process = 0;
  ProcessRecord record{};
  trFeatHeights h{};
  trOpInfo& info() { return record.info; }
  int32_t kind() const { return record.info.kind(); }
  bool drilling() const { return record.info.machineType() == 0 && kind() == 0; }
  bool surface() const { return kind() == 4; }
  // The lock counts for process kinds 1 to 3 alone; a drilling or surface record is never treated
  // as locked, whatever the field holds.
  bool locked() const { return (kind() >= 1 && kind() <= 3) && record.info.get(kHeightsLock) == 1; }
  double ZTop() const { return record.info.get(OpInfoMill::kTopZ); }
  double ZBottom() const { return record.info.get(OpInfoMill::kBottomZ); }
  void setZTop(double v) { record.info.set(OpInfoMill::kTopZ, v); }
  // Through the record's bottom setter, so that the depth cuts follow the new bottom: a record
  // of one cut steps the whole new depth, one of several is recounted.
  void setZBottom(double v) { SetInfoTopDepth(record.tool, record.info, v); }
  bool Load() {
    process = GetCurrentProcess();
    if (process < 1 || process > kMaxProcesses || GetProcessStatus(process) == 0) return false;
    if (!GetProcessRecord(&record, process)) return false;
    // h is unpacked from the record once, here. Later changes to h do not show in record.info
    // until PutFeatHeights packs them again.
    GetFeatHeights(&h, record.info);
    return true;
  }
  void Save() {
    // h is packed before the record is stored, so the values in h win over anything written
    // straight into the heights block of info.
    PutFeatHeights(record.info, h);
    SetProcessOpInfo(process, record.info);
  }
  // Works on record.info, not on h. Callers that have changed h pack it first, so the record being
  // recounted already holds the new heights.
  void CalcNumCuts() { RecountDepthCuts(record.info, GetProcessTool(process)); }
};

double HoleZBottom() { return SelectionBottomZ(GetCurrentProcess(), nullptr); }
double HoleZTop() { return SelectionTopZ(GetCurrentProcess(), nullptr); }

bool IsPointedKind(int32_t kind) {
  switch (kind) {
    case 6: case 7: case 8: case 10: case 11: case 17: return true;
    default: return false;
  }
}

// The diagram's offset for a drilling process whose tool has a point.
int16_t DrillToolOffset(const Current& c) {
  if (!c.drilling()) return 0;
  const int16_t tool = GetProcessTool(c.process);
  const QVTools::QV_MillTool* mill = QVTools::GetMillTool(tool);
  if (!mill) return 0;
  if (!IsPointedKind(int32_t(mill->GetType()))) return 0;
  // The result is added to a picture number. A 118 degree tip differs from 180 by 62 and gives 10;
  // a flat 180 degree tip gives 0. The small tolerance keeps rounding in the stored angle from
  // making a flat tool look pointed.
  return std::fabs(GetMTlTipAngle(tool) - 180.0) > 5e-5 ? 10 : 0;
}

}  // namespace

// Role order: linked, unlinked, label, Z top, label, Z bottom, label, linked bottom, depth,
// label, CP1, CP1 incr, CP1 mode, then the rest.
const HeightsItemMap kCntrMainTabHeights = {94, 95, 102, 103, 111, 112, 108, 109, 100, 105, 106, 98, kN, kN, kN, kN, kN, kN,
                                            124, 96, 97, 114, kN, kN, kN, kN, kN, kN, kN, 123, kN, kN, 129, 128, 131, 130, 132, kN, kN};
// A number's position is its role, so entries cannot be reordered or left out; a role the tab
// lacks must stay as kN. Here the first two entries make 71 the linked radio and 72 the unlinked
// one.
const HeightsItemMap kCntrSolidsTabHeights = {71, 72, 81, 82, 90, 91, 87, 88, 79, 84, 85, 77, kN, kN, kN, kN, kN, kN,
                                              75, 73, 74, 93, kN, kN, kN, kN, kN, kN, kN, 95, kN, kN, 99, 98, 101, 100, 102, kN, kN};
// The two drilling maps fill a pair of positions, here items 3 and 5, that the contour, pocket and
// surface maps leave at kN.
const HeightsItemMap kHoleFeatureTabHeights = {38, 39, 93, 7, 92, 9, 95, 13, 40, 91, 1, 67, kN, kN, kN, kN, kN, kN,
                                               11, kN, kN, 94, kN, kN, kN, 3, 5, kN, kN, kN, kN, kN, 54, 55, 75, 57, 58, 96, 97};
const HeightsItemMap kMainDrillTabHeights = {66, 67, 90, 78, 95, 80, 93, 84, 86, 91, 72, 88, kN, kN, kN, kN, kN, kN,
                                             82, kN, kN, 94, kN, kN, kN, 74, 76, kN, kN, 92, kN, kN, 100, 101, 102, 103, 104, kN, kN};
const HeightsItemMap kPockMainTabHeights = {156, 157, 164, 165, 173, 174, 170, 171, 162, 167, 168, 160, kN, kN, kN, kN, kN, kN,
                                            180, 158, 159, 176, kN, kN, kN, kN, kN, kN, kN, 179, kN, kN, 185, 184, 187, 186, 188, kN, kN};
const HeightsItemMap kPockSolidTabHeights = {88, 89, 96, 97, 105, 106, 102, 103, 94, 99, 100, 92, kN, kN, kN, kN, kN, kN,
                                             111, 90, 91, 108, kN, kN, kN, kN, kN, kN, kN, 110, kN, kN, 116, 115, 118, 117, 119, kN, kN};
const HeightsItemMap kSurfMainTabHeights = {130, 131, 136, 137, 145, 146, 142, 143, 134, 139, 140, 132, kN, kN, kN, kN, kN, kN,
                                            153, kN, kN, 148, 149, 150, kN, kN, kN, kN, kN, 152, kN, kN, 158, 157, 160, 159, 161, kN, kN};
const HeightsItemMap kSurfOptionsTabHeights = {84, 85, 90, 91, 99, 100, 96, 97, 88, 93, 94, 86, kN, kN, kN, kN, kN, kN,
                                               106, kN, kN, 102, 103, 104, kN, kN, kN, kN, kN, 105, kN, kN, 111, 110, 113, 112, 114, kN, kN};

void SetHoleTabStateHooks(const HoleTabStateHooks& hooks) { gHoleTab = hooks; }

bool HoleTabAllowsDepthItems() {
  const int16_t p = GetCurrentProcess();
  // The hook is asked for drilling processes alone. An unused slot, another machine type or
  // another process kind allows the depth items, and so does a missing hook.
  if (GetProcessStatus(p) == 0 || GetProcessMachineType(p) != 0 || GetMProcessType(p) != 0) return true;
  return gHoleTab.allowsDepthItems ? gHoleTab.allowsDepthItems() : true;
}

bool HoleTabHidesPictures() { return gHoleTab.hidesPictures && gHoleTab.hidesPictures(); }

double HeightsAttrValue(const FeatAttrName& name) { return FindAttrValue(name.get().c_str(), true); }

CHeightsGroup::CHeightsGroup(int16_t window, const HeightsItemMap& items) : window_(window), items_(items) {
  // The depth, the linked bottom and the item after each: the red frames of a linked process.
  frameItems_ = {items_[RoleDepth], items_[RoleLinkedBottom], int16_t(items_[RoleDepth] + 1),
                 int16_t(items_[RoleLinkedBottom] + 1)};
}

// An absent role reads as 0, so a sum or difference built on it goes on without that term.
double CHeightsGroup::Value(int role) const { return Has(role) ? GetItemReal(window_, items_[role]) : 0; }
void CHeightsGroup::SetValue(int role, double v) const {
  if (Has(role)) SetItemReal(window_, items_[role], v);
}
void CHeightsGroup::Display(int role, double v) const {
  if (Has(role)) ShowItemReal(window_, items_[role], v);
}
bool CHeightsGroup::RadioOn(int role) const { return Has(role) && TKGetItemValue(window_, items_[role]) != 0; }
int16_t CHeightsGroup::PopUpEntry(int role) const { return Has(role) ? TKGetPopUpValue(window_, items_[role]) : 0; }
void CHeightsGroup::SetShown(int role, bool shown) const {
  // The toolkit is called only when the state really changes, so repeated refreshes leave settled
  // items alone.
  if (Has(role) && TKIsItemVisible(window_, items_[role]) != shown) TKSetItemVisible(window_, items_[role], shown);
}
void CHeightsGroup::SetReadOnly(int role, bool ro) const {
  if (Has(role)) TKSetItemReadOnly(window_, items_[role], ro);
}
void CHeightsGroup::MarkAutoItem(int role) const {
  if (!Has(role)) return;
  char text[256] = {};
  getlocalresstr(text, kAutoTextList, 1);
  TKSetItemText(window_, items_[role], text);
  // The item is left read-only. A caller that also sets the read-only state by its own rule must
  // do so before this call, as Refresh does, or the field with the automatic text becomes
  // editable.
  TKSetItemReadOnly(window_, items_[role], true);
}

// ---- Reloads ------------------------------------------------------------------------------------

void CHeightsGroup::ReloadLinkRadios() {
  Current c;
  if (!c.Load()) return;
  if (Has(RoleLinked)) TKSetRadioValue(window_, items_[RoleLinked], c.h.linked ? 1 : 0);
  if (Has(RoleUnlinked)) TKSetRadioValue(window_, items_[RoleUnlinked], c.h.linked ? 0 : 1);
}

void CHeightsGroup::ReloadZTop() {
  Current c;
  if (!c.Load()) return;
  SetValue(RoleZTop, c.ZTop());
  // The record's own top is set first and then covered by the attribute's value, or by the hole's
  // top when the drill takes it from the hole.
  if (c.h.topMode == 2) Display(RoleZTop, HeightsAttrValue(c.h.topAttr));
  else if (IsDrillTopFromHole()) Display(RoleZTop, HoleZTop());
}

void CHeightsGroup::ReloadZBottom() {
  Current c;
  if (!c.Load()) return;
  // In a linked process this item holds the base, not an absolute Z. With a linked bottom of -10
  // and a base of -1 the item shows -1 while the record's bottom is -11.
  if (c.h.linked) SetValue(RoleZBottom, c.h.base);
  else if (IsDrillBottomFromHole()) SetValue(RoleZBottom, HoleZBottom());
  else if (c.h.bottomMode == 2) Display(RoleZBottom, HeightsAttrValue(c.h.bottomAttr));
  else SetValue(RoleZBottom, c.ZBottom());
}

void CHeightsGroup::ReloadLinkedBottom() {
  Current c;
  if (!c.Load()) return;
  if (c.h.linked) {
    SetValue(RoleLinkedBottom, c.h.linkedBottom);
    const double t = c.h.topMode == 2 ? HeightsAttrValue(c.h.topAttr) : Value(RoleZTop);
    // Depth is signed and runs from the top to the linked bottom: a top of 2 and a linked bottom
    // of -10 give -12.
    SetValue(RoleDepth, c.h.linkedBottom - t);
    if (c.h.bottomMode == 2) SetValue(RoleDepth, c.h.linkedBottom - Value(RoleZTop));
  } else if (IsDrillBottomFromHole() && HasHoleFeatureSelection()) {
    ReloadBottoms();
  }
}

void CHeightsGroup::ReloadDepth() {
  Current c;
  if (!c.Load() || !c.h.linked) return;
  SetValue(RoleDepth, c.h.depth);
  if (c.h.bottomMode == 2) {
    // The top may itself come from an attribute, so it is resolved first; otherwise the depth
    // would be measured from the record's stored top.
    const double t = c.h.topMode == 2 ? HeightsAttrValue(c.h.topAttr) : c.ZTop();
    Display(RoleDepth, HeightsAttrValue(c.h.bottomAttr) - t);
  }
}

void CHeightsGroup::ReloadBottoms() {
  Current c;
  if (!c.Load()) return;
  const double a = c.h.bottomMode == 2 ? HeightsAttrValue(c.h.bottomAttr) : 0;
  const bool fromHole = IsDrillBottomFromHole();
  int role;
  // The hole's or record's bottom goes to the item the user sees: the linked bottom for a linked
  // process, or for a hole bottom with a hole feature selected, and the Z bottom item otherwise.
  if (c.h.linked || (fromHole && HasHoleFeatureSelection())) {
    role = RoleLinkedBottom;
    SetValue(role, fromHole ? HoleZBottom() : c.h.linkedBottom);
  } else {
    role = RoleZBottom;
    SetValue(role, fromHole ? HoleZBottom() : c.ZBottom());
  }
  // Comes last so that an attribute's value replaces the hole's or the record's.
  if (c.h.bottomMode == 2) SetValue(role, a);
}

void CHeightsGroup::ReloadCP1() {
  Current c;
  if (!c.Load()) return;
  SetValue(RoleCP1, c.info().get(OpInfoCommon::kClearance0));
  if (c.h.cp1Mode == 3) Display(RoleCP1, HeightsAttrValue(c.h.cp1Attr));
}

void CHeightsGroup::ReloadCP1Incr(bool subtractHole) {
  Current c;
  if (!c.Load()) return;
  // The counterpart of CommitCP1Incr with addHole: a stored increment of 15 with a hole offset of
  // 5 shows as 10, and committing 10 adds the 5 back.
  SetValue(RoleCP1Incr, c.h.cp1Incr - (subtractHole ? c.info().get(DrillHoleFields::kCP1HoleOffset) : 0.0));
}

void CHeightsGroup::ReloadCP2() {
  Current c;
  if (!c.Load()) return;
  SetValue(RoleCP2, c.info().get(OpInfoCommon::kClearance1));
  if (c.h.cp2Mode == 3) Display(RoleCP2, HeightsAttrValue(c.h.cp2Attr));
}

void CHeightsGroup::ReloadRapidIn(int16_t item) {
  Current c;
  // Surface processes are left out here and in CommitRapidIn, so their records' byte at this place
  // is neither shown nor written.
  if (!c.Load() || c.surface() || item < 0) return;
  TKSetItemValue(window_, item, c.info().get(kRapidIn), true);
}

// ---- Link switch -----------------------------------------------------------------------------------

void CHeightsGroup::PreviewLinkSwitch(int16_t item) {
  Current c;
  // Acts only if the radio that was hit is still off, so it must run before the radios change
  // over. Hitting the one already on leaves the typed values alone.
  if (!c.Load() || item < 0 || TKGetItemValue(window_, item) != 0) return;
  // The linked radio is still on, so the switch is towards unlinked and the Z bottom item changes
  // from the base to the absolute bottom. The other way, the stored base, depth and linked bottom
  // come back. Nothing is saved until CommitLinked.
  if (RadioOn(RoleLinked)) {
    SetValue(RoleZBottom, c.ZBottom());
  } else {
    SetValue(RoleZBottom, c.h.base);
    SetValue(RoleDepth, c.h.depth);
    SetValue(RoleLinkedBottom, c.h.linkedBottom);
  }
}

void CHeightsGroup::CommitLinked() {
  Current c;
  if (!c.Load()) return;
  const uint8_t radio = RadioOn(RoleLinked) ? 1 : 0;
  // The heights are derived anew only on a real change of state, so committing the same radio
  // again keeps the stored ones.
  if (c.h.linked != radio) {
    c.h.linked = radio;
    if (radio) {
      // The record's bottom stays put and the linked values are fitted to it. A bottom of -11, a
      // base of -1 and a top of 2 give a linked bottom of -10 and a depth of -12.
      c.h.linkedBottom = c.ZBottom() - c.h.base;
      c.h.depth = c.h.linkedBottom - c.ZTop();
    }
  }
  // Drilling records hold the same state a second time, inverted, and the two must change
  // together.
  if (c.drilling()) c.info().set(DrillHoleFields::kNotLinked, uint8_t(c.h.linked ? 0 : 1));
  // The reloads below read the stored record, so they would show the old link state if this came
  // after them.
  c.Save();
  if (c.h.linked) {
    ReloadDepth();
    ReloadBottoms();
  }
  ReloadZBottom();
  ApplyBottomAttr();
}

void CHeightsGroup::ApplyBottomAttr() {
  Current c;
  if (!c.Load() || c.h.bottomMode != 2) return;
  const double b = HeightsAttrValue(c.h.bottomAttr);
  if (c.h.linked) {
    const double t = c.h.topMode == 2 ? HeightsAttrValue(c.h.topAttr) : Value(RoleZTop);
    // Display alone, with no save: the attribute's value covers the depth and linked bottom items,
    // and the heights in the record stay as they were.
    Display(RoleDepth, b - t);
    Display(RoleLinkedBottom, b);
  } else {
    Display(RoleZBottom, b);
  }
}

// ---- Value commits -------------------------------------------------------------------------------

void CHeightsGroup::CommitZTop() {
  Current c;
  if (!c.Load()) return;
  // With a hole feature selected the typed top is not taken over. Items that follow the hole are
  // refreshed and the record is stored with its old top.
  if (HasHoleFeatureSelection()) {
    if (IsDrillTopFromHole()) SetValue(RoleZTop, c.ZTop());
    if (IsDrillBottomFromHole() && c.h.linked) SetValue(RoleDepth, HoleZBottom() - c.ZTop());
    c.Save();
    return;
  }
  c.setZTop(Value(RoleZTop));
  double m, shown;
  if (c.h.linked) {
    m = Value(RoleLinkedBottom) - c.ZTop();
    shown = m;
  } else {
    m = Value(RoleZBottom) - c.ZTop();
    // Unlinked, the Z bottom item is absolute and includes the base, which is taken off so that
    // the stored depth fits the linked rule. A bottom of -11, a top of 2 and a base of -1 give -13
    // for m and -12 for the depth kept.
    shown = m - c.h.base;
  }
  c.h.depth = shown;
  SetValue(RoleDepth, m);
  Display(RoleDepth, shown);
  // Save packs the heights too, but the recount in between works on the record and needs the new
  // depth there already.
  PutFeatHeights(c.info(), c.h);
  c.CalcNumCuts();
  c.Save();
}

void CHeightsGroup::CommitZBottom() {
  Current c;
  if (!c.Load()) return;
  if (IsDrillBottomFromHole()) {
    if (c.h.linked) {
      // In a linked process the item holds the base, so it is stored as such and the absolute
      // bottom is the sum of the two items.
      c.h.base = Value(RoleZBottom);
      c.setZBottom(Value(RoleLinkedBottom) + Value(RoleZBottom));
    }
  } else if (c.h.linked) {
    c.h.base = Value(RoleZBottom);
    c.setZBottom(Value(RoleLinkedBottom) + (c.drilling() ? c.info().get(DrillHoleFields::kBottomBase) : c.h.base));
  } else {
    // The two values below are derived from the record's bottom, so the typed one has to go in
    // first. A drilling record keeps the bottom it had.
    if (!c.drilling()) c.setZBottom(Value(RoleZBottom));
    // Kept in the relation every linked rule keeps, so that linking later starts from it.
    c.h.linkedBottom = c.ZBottom() - c.h.base;
    // Continuing from a bottom of -11 and a base of -1, the linked bottom is -10; with a top of 2
    // the depth kept is -12.
    c.h.depth = c.h.linkedBottom - c.ZTop();
  }
  c.Save();
}

void CHeightsGroup::CommitLinkedBottom() {
  Current c;
  // Unlinked, the item is not in use and its content must not reach the record.
  if (!c.Load() || !c.h.linked) return;
  c.h.linkedBottom = Value(RoleLinkedBottom);
  c.h.depth = c.h.linkedBottom - Value(RoleZTop);
  SetValue(RoleDepth, c.h.depth);
  // The Z bottom item holds the base here: typing -10 with a base of -1 and a top of 2 stores a
  // bottom of -11 and a depth of -12.
  c.setZBottom(Value(RoleZBottom) + c.h.linkedBottom);
  PutFeatHeights(c.info(), c.h);
  c.CalcNumCuts();
  c.Save();
  // Loads the record again and passes on the stored linked bottom, so it has to follow Save.
  PropagateLinkedBottom();
}

void CHeightsGroup::CommitDepth() {
  Current c;
  if (!c.Load()) return;
  if (c.h.linked) {
    // The reverse of CommitLinkedBottom: the depth is given and the bottom follows. A top of 2 and
    // a depth of -12 give a linked bottom of -10, to which the base is added for the record.
    const double x = Value(RoleZTop) + Value(RoleDepth);
    SetValue(RoleLinkedBottom, x);
    c.h.depth = Value(RoleDepth);
    c.h.linkedBottom = x;
    c.setZBottom(x + c.h.base);
  }
  c.Save();
  PropagateLinkedBottom();
}

void CHeightsGroup::CommitLinkedHeights() {
  Current c;
  if (!c.Load() || !c.h.linked) return;
  // A bottom taken from the hole is the hole's Z plus the drill's own base field; otherwise both
  // parts are read from the items.
  if (IsDrillBottomFromHole()) c.setZBottom(HoleZBottom() + c.info().get(DrillHoleFields::kBottomBase));
  else c.setZBottom(Value(RoleLinkedBottom) + Value(RoleZBottom));
  c.h.linkedBottom = Value(RoleLinkedBottom);
  // Taken from the two items as they stand, so they must be up to date before this is called.
  c.h.depth = Value(RoleLinkedBottom) - Value(RoleZTop);
  SetValue(RoleDepth, c.h.depth);
  PutFeatHeights(c.info(), c.h);
  c.CalcNumCuts();
  c.Save();
  PropagateLinkedBottom();
}

void CHeightsGroup::CommitCP1() {
  Current c;
  if (!c.Load()) return;
  c.info().set(OpInfoCommon::kClearance0, Value(RoleCP1));
  c.Save();
}

void CHeightsGroup::CommitCP1Incr(bool addHole) {
  Current c;
  if (!c.Load()) return;
  if (c.surface()) {
    c.h.cp1Incr = Value(RoleCP1Incr);
  } else {
    // Without addHole the typed number is the whole increment. The offset is cleared so that a
    // later reload that subtracts it does not take it off a value that never included it.
    if (c.drilling() && !addHole) c.info().set(DrillHoleFields::kCP1HoleOffset, 0.0);
    c.h.cp1Incr = Value(RoleCP1Incr) + (addHole ? c.info().get(DrillHoleFields::kCP1HoleOffset) : 0.0);
  }
  c.Save();
}

void CHeightsGroup::CommitCP2() {
  Current c;
  if (!c.Load()) return;
  c.info().set(OpInfoCommon::kClearance1, Value(RoleCP2));
  c.Save();
}

void CHeightsGroup::CommitRapidIn(int16_t item) {
  Current c;
  if (!c.Load() || c.surface() || item < 0) return;
  c.info().set(kRapidIn, uint8_t(TKGetItemValue(window_, item) != 0));
  c.Save();
}

void CHeightsGroup::CommitCP1Mode() {
  Current c;
  if (!c.Load() || !Has(RoleCP1Mode)) return;
  // Kept because the item's content depends on the mode being left as well as on the one chosen.
  const int32_t old = c.h.cp1Mode;
  c.h.cp1Mode = PopUpEntry(RoleCP1Mode);
  c.Save();
  // A change made in the drill feature tab itself is not sent back to it; changes from other
  // windows are, and after Save.
  if (window_ != kDrillFeatTabWindow) SyncFeatureCP1Mode();
  const double cp1 = c.info().get(OpInfoCommon::kClearance0);
  // Modes 3 and 4 may have left a derived value in the item, so the record's own clearance is put
  // back on leaving them.
  if (old == 3 || old == 4) SetValue(RoleCP1, cp1);
  if (c.h.cp1Mode == 1) SetValue(RoleCP1, cp1);
  else if (c.h.cp1Mode == 2) SetValue(RoleCP1Incr, c.h.cp1Incr);
}

void CHeightsGroup::CommitCP2Mode() {
  Current c;
  if (!c.Load() || !Has(RoleCP2Mode)) return;
  const int32_t old = c.h.cp2Mode;
  c.h.cp2Mode = PopUpEntry(RoleCP2Mode);
  c.Save();
  if (window_ != kDrillFeatTabWindow) SyncFeatureCP2Mode();
  // The item is refilled only on a change into mode 1, so choosing mode 1 again does not overwrite
  // what it shows.
  if (old != c.h.cp2Mode && c.h.cp2Mode == 1) SetValue(RoleCP2, c.info().get(OpInfoCommon::kClearance1));
}

void CHeightsGroup::CommitTopMode() {
  Current c;
  if (!c.Load() || !Has(RoleTopMode)) return;
  const int32_t old = c.h.topMode;
  c.h.topMode = PopUpEntry(RoleTopMode);
  // Drilling and surface processes are stored without a recount of their depth cuts.
  const bool recount = !c.drilling() && !c.surface();
  if (old != 1 && c.h.topMode == 1) {
    SetValue(RoleZTop, c.ZTop());
    // Back in mode 1 the record's top counts again, so the depth is measured from it: a linked
    // bottom of -10 and a record top of 0 give -10, whatever the attribute or hole had given.
    c.h.depth = c.h.linkedBottom - c.ZTop();
    SetValue(RoleDepth, c.h.depth);
  } else if (c.h.topMode == 3 && c.drilling()) {
    // A drilling record has its own field for where the top comes from, and mode 3 must set it as
    // well.
    c.info().set(DrillHoleFields::kHoleTopSource, int32_t(1));
  }
  PutFeatHeights(c.info(), c.h);
  if (recount && !(c.h.topMode == 3 && c.drilling())) c.CalcNumCuts();
  c.Save();
}

void CHeightsGroup::CommitBottomMode() {
  Current c;
  if (!c.Load() || !Has(RoleBottomMode)) return;
  const int32_t old = c.h.bottomMode;
  c.h.bottomMode = PopUpEntry(RoleBottomMode);
  if (old != 1 && c.h.bottomMode == 1) {
    // On the return to mode 1 the record's absolute bottom is the starting point, and linked
    // bottom and depth are worked back from it as in CommitLinked.
    c.h.linkedBottom = c.ZBottom() - c.h.base;
    c.h.depth = c.h.linkedBottom - c.ZTop();
    if (c.h.linked) SetValue(RoleLinkedBottom, c.h.linkedBottom);
    else SetValue(RoleZBottom, c.ZBottom());
    SetValue(RoleDepth, c.h.depth);
  }
  PutFeatHeights(c.info(), c.h);
  // The heights were packed just above, so the recount meets the new mode. A drilling process has
  // no recount; in mode 3 its own depth-source field is set instead.
  if (c.kind() >= 1 && c.kind() <= 3) c.CalcNumCuts();
  else if (c.drilling() && c.h.bottomMode == 3) c.info().set(DrillHoleFields::kHoleDepthSource, int32_t(3));
  c.Save();
}

void CHeightsGroup::CommitCSMode() {
  Current c;
  if (!c.Load() || !Has(RoleCSMode)) return;
  c.h.csMode = PopUpEntry(RoleCSMode);
  c.Save();
  if (window_ != kDrillFeatTabWindow) SyncFeatureCSMode();
  // Mode 1 is the one for which the coordinate-system pop-ups are rebuilt, and only in a tab that
  // has such a pop-up.
  if (c.h.csMode == 1 && Has(RoleCS)) RebuildCSPopUps();
}

void CHeightsGroup::PropagateLinkedBottom() {
  Current c;
  if (!c.Load() || !c.h.linked) return;
  // A drilling process passes its bottom on only if at least one of its two propagate bytes is
  // set; other linked processes always do.
  if (c.drilling() && c.info().bytes[DrillHoleFields::kPropagateA] == 0 &&
      c.info().bytes[DrillHoleFields::kPropagateB] == 0)
    return;
  // Every process slot, the last one included: the part's linked processes share one bottom.
  for (int16_t i = 1; i <= kMaxProcesses; ++i) {
    if (i == c.process) continue;
    const int32_t status = GetProcessStatus(i);
    // Slots with status 0 or 1 are left untouched, as are records of another machine type and
    // unlinked ones further down.
    if (status == 0 || status == 1) continue;
    ProcessRecord other{};
    if (!GetProcessRecord(&other, i) || other.info.machineType() != 0) continue;
    trFeatHeights h{};
    GetFeatHeights(&h, other.info);
    if (!h.linked) continue;
    h.linkedBottom = c.h.linkedBottom;
    // Its depth cuts follow its new bottom, or its operation would keep cutting to the old one.
    SetInfoTopDepth(other.tool, other.info, h.base + c.h.linkedBottom);
    h.depth = c.h.linkedBottom - other.info.get(OpInfoMill::kTopZ);
    // The record passed on is a copy, so both this packing and the store that follows are needed
    // for the slot to change.
    PutFeatHeights(other.info, h);
    SetProcessOpInfo(i, other.info);
  }
}

// ---- Item dispatch --------------------------------------------------------------------------------

int CHeightsGroup::RoleOfItem(int16_t item) const {
  // Absent roles are held as -1 in the map, so without this test an item number of -1 would match
  // the first role the tab lacks.
  if (item < 1) return -1;
  for (int role = 0; role < kHeightsRoleCount; ++role)
    if (items_[size_t(role)] == item) return role;
  return -1;
}

bool CHeightsGroup::HitItem(int16_t item) {
  const int role = RoleOfItem(item);
  if (role != RoleLinked && role != RoleUnlinked) return false;
  // Runs on the hit, while the old radio is still on; CommitItem later stores the new state.
  PreviewLinkSwitch(item);
  return true;
}

bool CHeightsGroup::CommitItem(int16_t item) {
  const int role = RoleOfItem(item);
  switch (role) {
    case RoleLinked:
    // Returns without forwarding, because the link state is no single value that the feature tab
    // could take over.
    case RoleUnlinked: CommitLinked(); return true;
    case RoleRapidInAbs:
    case RoleRapidInIncr: CommitRapidIn(item); break;
    case RoleCP1Incr: CommitCP1Incr(false); break;
    case RoleDepth: CommitDepth(); break;
    case RoleZTop: CommitZTop(); break;
    case RoleCP1: CommitCP1(); break;
    case RoleLinkedBottom: CommitLinkedBottom(); break;
    case RoleZBottom: CommitZBottom(); break;
    case RoleCP2: CommitCP2(); break;
    // Also catches -1 for an item that is not in the map, so role is a valid index once the switch
    // is passed.
    default: return false;
  }
  // The feature tab of the dialog shows the same value in its own item.
  const int16_t feat = CurrentFeatTabWindow();
  // Nothing is forwarded when no feature tab is current or when this window is that tab. Otherwise
  // the role is looked up in the other tab's map, since the same value has a different item number
  // there.
  if (feat != 0 && feat != window_) {
    const int16_t p = GetCurrentProcess();
    ForwardFeatureTabValue(FeatTabHeightsMap(feat == kDrillFeatTabWindow ? 0 : GetMProcessType(p))[size_t(role)]);
  }
  return true;
}

bool CHeightsGroup::ReloadItem(int16_t item) {
  // Covers the same roles as CommitItem and returns false for others, leaving those items to the
  // caller.
  switch (RoleOfItem(item)) {
    case RoleLinked:
    case RoleUnlinked: ReloadLinkRadios(); return true;
    case RoleRapidInAbs:
    case RoleRapidInIncr: ReloadRapidIn(item); return true;
    case RoleCP1Incr: ReloadCP1Incr(false); return true;
    case RoleDepth: ReloadDepth(); return true;
    case RoleZTop: ReloadZTop(); return true;
    case RoleCP1: ReloadCP1(); return true;
    case RoleLinkedBottom: ReloadLinkedBottom(); return true;
    case RoleZBottom: ReloadZBottom(); return true;
    case RoleCP2: ReloadCP2(); return true;
    default: return false;
  }
}

// ---- Presentation ----------------------------------------------------------------------------------

void CHeightsGroup::Refresh() {
  Current c;
  if (!c.Load()) return;
  const bool drilling = c.drilling(), locked = c.locked(), surface = c.surface();
  const trFeatHeights& h = c.h;
  const bool bottomHole = IsDrillBottomFromHole(), topHole = IsDrillTopFromHole();
  const bool allows = HoleTabAllowsDepthItems();
  for (int role : kHeightsLabelRoles) SetShown(role, false);
  SetShown(RoleLinked, !locked);
  SetShown(RoleUnlinked, !locked);

  // A value that comes from an attribute or the hole, and not from typing, is read-only; mode 1 is
  // the typed one for top and bottom.
  const bool roZTop = h.topMode != 1 || (drilling && topHole);
  const bool roCP1 = h.cp1Mode == 3 || (drilling && h.cp1Mode == 4);
  // Linked bottom and depth both rest on the top as well as the bottom, so a derived top makes
  // them read-only just as a derived bottom does.
  const bool roL = (h.linked && h.bottomMode != 1) || (drilling && bottomHole) || (h.linked && h.topMode != 1);
  const bool roZ = !h.linked && (h.bottomMode != 1 || (drilling && bottomHole));

  // Where the tab has the mode pop-up its present entry decides, even if it is not committed yet;
  // a tab without one goes by the record.
  const bool incremental = Has(RoleCP1Mode) ? PopUpEntry(RoleCP1Mode) == 2 : h.cp1Mode == 2;
  const bool C = RadioOn(RoleLinked);

  SetShown(RoleRapidInIncr, incremental && !surface);
  SetShown(RoleRapidInAbs, !incremental && !surface);
  SetShown(RoleRapidInPictAbs, surface && !incremental);
  SetShown(RoleRapidInPictIncr, surface && incremental);

  SetShown(RoleCP1Incr, incremental);
  SetShown(RoleCP1, !incremental);
  SetReadOnly(RoleCP1, roCP1);

  // A first setting from the radio; the linked and unlinked branches further down decide again
  // from the stored state and have the last word.
  SetShown(RoleLinkedBottom, C && !locked);
  SetShown(RoleDepth, C && !locked && allows);

  SetShown(RoleTopMode, !locked);
  SetShown(RoleBottomMode, !locked);
  SetShown(RoleCP1Attr, PopUpEntry(RoleCP1Mode) == 3);
  SetShown(RoleTopAttr, h.topMode == 2 && !locked);
  SetShown(RoleBottomAttr, h.bottomMode == 2 && !locked);

  if (Has(RoleCSMode)) {
    TKEnableItem(window_, items_[RoleCSMode], true);
    SetShown(RoleCSAttr, h.csMode == 2 && !locked);
    if (Has(RoleCS)) TKEnableItem(window_, items_[RoleCS], h.csMode != 2);
  }
  if (Has(RoleCP2Mode)) SetShown(RoleCP2Attr, h.cp2Mode == 3);

  // Both stay false for processes other than drilling, which hides the two hole values there.
  bool a = false, b = false;
  if (drilling) GetDrillToolPictureClass(&a, &b);
  if (allows) {
    SetShown(RoleHoleValueA, a);
    SetShown(RoleHoleValueB, b);
    SetReadOnly(RoleHoleValueA, !C && roZ);
    SetReadOnly(RoleHoleValueB, !C && roZ);
  } else {
    SetShown(RoleHoleValueA, false);
    SetShown(RoleHoleValueB, false);
    SetReadOnly(RoleHoleValueA, true);
    SetReadOnly(RoleHoleValueB, true);
  }

  // A locked process takes this branch even when linked, and then its Z bottom is hidden too.
  if (!h.linked || locked) {
    SetShown(RoleLinkedBottom, false);
    SetShown(RoleDepth, false);
    SetShown(RoleZBottom, !locked && allows);
    SetReadOnly(RoleZBottom, roZ);
    // Has to follow SetReadOnly: with the order reversed, the rule's own flag would replace the
    // read-only state set with the automatic text.
    if (h.bottomMode == 3) MarkAutoItem(RoleZBottom);
  } else {
    // The base stays editable in a linked process even when the bottom itself is derived, as it is
    // an addition of the user's own.
    SetReadOnly(RoleZBottom, false);
    SetShown(RoleZBottom, allows);
    SetShown(RoleLinkedBottom, true);
    SetReadOnly(RoleLinkedBottom, roL);
    SetReadOnly(RoleDepth, roL);
    SetShown(RoleDepth, allows);
    if (h.bottomMode == 3) {
      MarkAutoItem(RoleLinkedBottom);
      MarkAutoItem(RoleDepth);
    }
  }

  SetReadOnly(RoleZTop, roZTop);
  SetShown(RoleZTop, !locked);
  if (h.topMode == 3 && !locked) {
    MarkAutoItem(RoleZTop);
    // The depth is measured from the automatic top, so no fixed number can stand in it either.
    MarkAutoItem(RoleDepth);
  }

  SetShown(RoleCP2, h.cp2Mode != 2 && h.cp2Mode != 3);

  // The picture roles are consecutive: 0 and 1 belong to the absolute clearance, 2 and 3 to the
  // incremental one, 1 and 3 need second clearance mode 2, and 4 is for the other modes.
  SetShown(RolePictures + 4, h.cp2Mode != 2);
  SetShown(RolePictures + 0, !incremental);
  SetShown(RolePictures + 1, !incremental && h.cp2Mode == 2);
  SetShown(RolePictures + 2, incremental);
  SetShown(RolePictures + 3, incremental && h.cp2Mode == 2);

  // Sets the same pictures again from the stored mode, so where the pop-up differs from the
  // record, the record wins unless the hole tab hides the pictures.
  ShowCP2Pictures();

  if (Has(RoleLinked)) TKEnableItem(window_, items_[RoleLinked], allows);
  if (Has(RoleUnlinked)) TKEnableItem(window_, items_[RoleUnlinked], allows);
}

void CHeightsGroup::ShowCP2Pictures() {
  // Leaves the pictures as they are; hiding them is up to the hole tab.
  if (HoleTabHidesPictures()) return;
  Current c;
  if (!c.Load()) return;
  const bool incremental = c.h.cp1Mode == 2;
  SetShown(RolePictures + 4, c.h.cp2Mode != 2);
  SetShown(RolePictures + 0, !incremental);
  SetShown(RolePictures + 1, !incremental && c.h.cp2Mode == 2);
  SetShown(RolePictures + 2, incremental);
  SetShown(RolePictures + 3, incremental && c.h.cp2Mode == 2);
}

void CHeightsGroup::ShowHoleCP1Items() {
  Current c;
  if (!c.Load() || !HasHoleFeatureSelection()) return;
  const int32_t m = c.h.cp1Mode;
  // In mode 3 the increment is shown and the absolute clearance hidden; mode 4 does the opposite.
  // Modes 1 and 2 show the item of that mode, and any other value hides both.
  if (m == 3) {
    SetShown(RoleCP1, false);
    SetShown(RoleCP1Incr, true);
  } else if (m == 4) {
    SetShown(RoleCP1, true);
    SetShown(RoleCP1Incr, false);
  } else {
    SetShown(RoleCP1, m == 1);
    SetShown(RoleCP1Incr, m == 2);
  }
  SetReadOnly(RoleCP1, m == 3 || m == 4);
}

void CHeightsGroup::ShowHoleTopItem() {
  Current c;
  if (!c.Load() || !HasHoleFeatureSelection()) return;
  const bool fromHole = c.info().get(DrillHoleFields::kHoleTopSource) != 0;
  // Remembered as 1 for a typed top and 0 for one taken from the hole, in step with the read-only
  // flag set below.
  holeTopEditable_ = fromHole ? 0 : 1;
  SetShown(RoleZTop, true);
  SetReadOnly(RoleZTop, fromHole);
  SetShown(RoleDepth, !RadioOn(RoleUnlinked) && HoleTabAllowsDepthItems());
}

void CHeightsGroup::ShowHoleBottomItems() {
  Current c;
  if (!c.Load()) return;
  // Goes by the radio and not the stored link state, so the items can follow a switch that is not
  // committed yet.
  if (RadioOn(RoleUnlinked)) {
    SetReadOnly(RoleZBottom, IsDrillBottomFromHole() || c.h.bottomMode != 1);
    SetShown(RoleLinkedBottom, false);
  } else {
    SetShown(RoleZBottom, HoleTabAllowsDepthItems());
    SetShown(RoleLinkedBottom, true);
  }
}

int16_t CHeightsGroup::MainPictureId() const {
  Current c;
  if (!c.Load()) return -1;
  // A pointed drill starts at 10, so linked and incremental it gets 3840, or 3890 on a lathe part
  // whose axis lies in the plane. A flat tool, unlinked and absolute, gets 3800. -1 means there is
  // no process to picture.
  int16_t id = DrillToolOffset(c);
  const bool incremental = c.h.cp1Mode == 2;
  const bool lockedCntr = (c.kind() == 1 || c.kind() == 2) && c.info().get(kHeightsLock) == 1;
  // A locked contour is drawn with the unlinked pictures even if its link flag is set.
  if (!c.h.linked || lockedCntr) id += incremental ? 3802 : 3800;
  else id += incremental ? 3830 : 3820;
  if (LathePart() && IsWPAxisInCSPlane(int16_t(GetCurOpCS()))) id += 50;
  return id;
}

int16_t CHeightsGroup::FocusPictureId() const {
  Current c;
  if (!c.Load() || !c.h.linked) return -1;
  const int16_t e = GetCurEditItem(window_);
  if (e < 1) return -1;
  // A read-only field gets no focus picture, as its value cannot be changed there.
  if (DialogPtr d = TKDialogOf(window_); d && ZMKXGetDialogItemReadOnlyFlag(d, e)) return -1;
  int16_t id;
  if (Has(RoleDepth) && e == items_[RoleDepth]) id = 3821;
  else if (Has(RoleLinkedBottom) && e == items_[RoleLinkedBottom]) id = 3822;
  else if (Has(RoleZTop) && e == items_[RoleZTop]) id = 3823;
  else return -1;
  // With the linked bottom being edited, a pointed drill gives 3832 and a flat one 3822.
  return int16_t(id + DrillToolOffset(c));
}

// Marks the items whose values are derived for redrawing. It writes no values, so it suits a
// change in the source once the items have been reloaded.
void CHeightsGroup::RedrawDerivedItems() {
  Current c;
  if (!c.Load()) return;
  const bool bottomHole = IsDrillBottomFromHole();
  std::vector<int> roles;
  if (c.h.topMode != 1 || IsDrillTopFromHole()) roles.push_back(RoleZTop);
  if (c.h.cp1Mode == 3 || c.h.cp1Mode == 4) roles.insert(roles.end(), {RoleCP1, RoleCP1Incr});
  if ((c.h.linked && c.h.bottomMode != 1) || bottomHole) roles.insert(roles.end(), {RoleLinkedBottom, RoleDepth});
  if (!c.h.linked && (c.h.bottomMode != 1 || bottomHole)) roles.push_back(RoleZBottom);
  WindowPtr w = GetWindowOfNumber(window_);
  if (!w) return;
  for (int role : roles) {
    if (!Has(role)) continue;
    Rect r = TKGetItemRecRect(window_, items_[role]);
    InvalWindowRect(w, &r);
  }
}

void CHeightsGroup::DrawLinkFrames() {
  WindowPtr w = GetWindowOfNumber(window_);
  Current c;
  // No frames are drawn when the bottom comes from the hole, since the linked bottom is then not a
  // typed value.
  if (!w || !c.Load() || IsDrillBottomFromHole()) return;
  const bool lockedCntr = (c.kind() == 1 || c.kind() == 2) && c.info().get(kHeightsLock) == 1;
  bool applies = !lockedCntr;
  // For drilling the propagate bytes replace the lock rule: the frames appear under the same
  // condition that lets PropagateLinkedBottom pass the bottom on.
  if (c.drilling())
    applies = c.info().bytes[DrillHoleFields::kPropagateA] != 0 || c.info().bytes[DrillHoleFields::kPropagateB] != 0;
  if (!applies || !RadioOn(RoleLinked)) return;
  // The port and its foreground colour are saved here and put back at the end, so that later
  // drawing does not go to this window or come out red.
  GrafPtr savedPort;
  GetPort(&savedPort);
  SetPort(GetWindowPort(w));
  RGBColor savedFore;
  GetForeColor(&savedFore);
  const RGBColor red{65535, 0, 0};
  RGBForeColor(&red);
  for (int16_t item : frameItems_) {
    if (item < 1) continue;
    // The dialog manager keeps a hidden item 16384 pixels to the right.
    constexpr int16_t kHiddenLeft = 8193, kHiddenShift = 16384;
    Rect r = TKGetItemRecRect(window_, item);
    if (TKGetItemKind(window_, item) == kTKFrame) {
      // A numeric item's frame partner is set up disabled, and the toolkit hides a disabled
      // frame: its link frame goes round its box where it would be shown, for as long as the
      // field it frames (the item before it) is shown.
      if (!TKIsItemVisible(window_, int16_t(item - 1))) continue;
      // A hidden frame with its left edge at 16484 is brought back to 100. Other kinds of items
      // are not moved, so hidden ones are dropped by the test below.
      if (r.left >= kHiddenLeft) OffsetRect(&r, -kHiddenShift, 0);
    }
    if (EmptyRect(&r) || r.left >= kHiddenLeft) continue;
    // A negative inset widens the box by 4 pixels on every side, so edges at 100 and 150 become 96
    // and 154 and the frame clears the field.
    InsetRect(&r, -4, -4);
    FrameRoundRect(&r, 4, 4);
  }
  RGBForeColor(&savedFore);
  SetPort(savedPort);
}
