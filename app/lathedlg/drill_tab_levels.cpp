/*
 * Keeps the linked level fields of a drilling tab in step with the edited process's record. Show
 * routines load the record and fill items; change routines load it, read the items, derive the
 * dependent levels, store the record and refresh the displays that follow from it. Nothing is
 * cached between calls, so the record and the dialog items hold all the state. Changes to the top
 * or the bottom go through StoreLevels, which recomputes the pecks on the same copy before it is
 * written back.
 */
#include "app/lathedlg/drill_tab_levels.h"

#include "app/lathedlg/lathe_dialog_services.h"
#include "document/op_info.h"
#include "document/processes.h"
#include "platform/windows.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "toolpaths/holes/drill_tip_geometry.h"
#include "toolpaths/holes/hole_levels.h"
#include "toolpaths/holes/hole_services.h"

namespace {

// The drilling record's level fields.
constexpr OpInfoField<double> kKind2Level = OpInfoCommon::kZValue;       // 41
constexpr OpInfoField<double> kClearanceZ = OpInfoCommon::kClearance0;   // 49
constexpr OpInfoField<double> kRetractZ = OpInfoCommon::kClearance1;     // 57
constexpr OpInfoField<double> kBottomZ = OpInfoMill::kBottomZ;           // 402
constexpr OpInfoField<double> kTopZ = OpInfoMill::kTopZ;                 // 410
constexpr OpInfoField<double> kRelativeDepthCopy{492};
constexpr OpInfoField<double> kRelativeClearance{517};
constexpr OpInfoField<int32_t> kClearanceMode{529};
constexpr OpInfoField<int32_t> kEndLevelKind = OpInfoDrill::kRetractPlane;  // 3163
// OnClearanceRelativeChanged adds this to the clearance item, so zero makes the item's number the
// level itself.
constexpr OpInfoField<double> kHoleTop{3271};
constexpr OpInfoField<uint8_t> kAbsoluteDepth{3341};
constexpr OpInfoField<double> kGeometryTop{3342};
constexpr OpInfoField<double> kRelativeDepth{3350};
constexpr OpInfoField<uint8_t> kTopChangedByte{3437};

int16_t Process() { return LatheDialogProcess(); }

trOpInfo Load() {
  trOpInfo info{};
  GetProcessOpInfo(&info, Process());
  return info;
}
void Store(const trOpInfo& info) { SetProcessOpInfo(Process(), info); }

// The bottom or the top changed: the pecks follow before the record is stored.
void StoreLevels(trOpInfo& info) {
  UpdatePeckTab(info);
  Store(info);
}

// An item number of zero or less means the tab lacks the item and the write is dropped, so callers
// need not test for it.
void Put(const DrillLevelItems& items, int16_t item, double value) {
  if (item > 0) SetItemRealValue(items.dialog, item, value);
}
// A missing item reads as 0 and so is neutral in sums: without a geometry top item, OnDepthChanged
// takes the depth item's number as the bottom.
double Read(const DrillLevelItems& items, int16_t item) { return item > 0 ? GetItemReal(items.dialog, item) : 0; }

int32_t Tool() { return GetProcessTool(Process()); }
double SelectionBottom() { return SelectionBottomZ(Process(), nullptr); }

void PutTipDiameter(const DrillLevelItems& items, const trOpInfo& info) {
  if (HoleFeatureTipLocked()) return;
  const double d = TipDiameterAtTop(info, Tool());
  Put(items, items.tipDiameter, d);
  Put(items, items.tipDiameter2, d);
}
// Works from the info passed in, not the stored record, so the new bottom must already be set in
// it.
void PutFullDepth(const DrillLevelItems& items, const trOpInfo& info) {
  const double z = FullDiameterDepth(info, Tool());
  Put(items, items.fullDepth, z);
  Put(items, items.fullDepth2, z);
}
void PutGeometryTop(const DrillLevelItems& items, const trOpInfo& info) {
  Put(items, items.geometryTop, info.get(kGeometryTop));
  Put(items, items.geometryTop2, info.get(kGeometryTop));
}

// Goes by the radio's state in the dialog, not by the record, so the radio must be set first. A
// tab without a kind-2 radio counts as another kind.
void ShowKindItems(const DrillLevelItems& items) {
  const int16_t radio = items.endLevelRadio[2];
  const bool kind2 = radio > 0 && TKGetItemValue(items.dialog, radio) != 0;
  if (items.kind2Level > 0) TKSetItemVisible(items.dialog, items.kind2Level, kind2);
  if (items.notKind2Item > 0) TKSetItemVisible(items.dialog, items.notKind2Item, !kind2);
}

// The depth item and the relative depth after the bottom moved: the bottom itself with an
// absolute depth, else its distance below the geometry top.
void PutDepthFromBottom(const DrillLevelItems& items, trOpInfo& info) {
  // The result is signed: a bottom of -12 with a geometry top of 2 gives -14, while an absolute
  // depth stays -12. Callers run this before StoreLevels, because it also changes the relative
  // depth in info.
  const double bottom = info.get(kBottomZ);
  const double depth = info.get(kAbsoluteDepth) != 0 ? bottom : bottom - Read(items, items.geometryTop);
  Put(items, items.depth, depth);
  info.set(kRelativeDepth, depth);
}

}  // namespace

void UpdatePeckTab(trOpInfo& info) {
  // The record's steps are recomputed even while the peck tab is closed; only the display needs
  // the window.
  UpdatePeckSteps(info);
  if (!GetWindowOfNumber(kPeckTabWindow)) return;
  SetItemRealValue(kPeckTabWindow, kPeckStepItem, info.get(OpInfoDrill::kBoreEqualZStep));
  SetItemRealPrec(kPeckTabWindow, kPeckCountItem, double(info.get(OpInfoDrill::kBoreZLevels)), 0);
}

// ---- Show routines ------------------------------------------------------------------------

void ShowClearance(const DrillLevelItems& items) {
  const trOpInfo info = Load();
  Put(items, items.clearance, info.get(kClearanceZ));
  const int32_t mode = info.get(kClearanceMode);
  if (mode == 1 || mode == 4) Put(items, items.absClearance, info.get(kClearanceZ));
}

void ShowHoleTopClearance(const DrillLevelItems& items) {
  if (items.holeTop <= 0) return;
  const trOpInfo info = Load();
  const double holeTop = info.get(kHoleTop), clearance = info.get(kClearanceZ);
  Put(items, items.holeTop, holeTop);
  // The clearance item shows the height above the hole top: a clearance of 8 over a hole top of 5
  // shows 3. OnClearanceOffsetChanged adds the two again.
  Put(items, items.clearance, clearance - holeTop);
  if (info.get(kClearanceMode) != 2) Put(items, items.absClearance, clearance);
}

void ShowRetract(const DrillLevelItems& items) { Put(items, items.retract, Load().get(kRetractZ)); }
void ShowKind2EndLevel(const DrillLevelItems& items) { Put(items, items.kind2Level, Load().get(kKind2Level)); }
void ShowGeometryTop(const DrillLevelItems& items) { PutGeometryTop(items, Load()); }

void ShowTopOffset(const DrillLevelItems& items) {
  const trOpInfo info = Load();
  Put(items, items.topOffset, info.get(kGeometryTop) - info.get(kTopZ));
}

void ShowTop(const DrillLevelItems& items) { Put(items, items.top, Load().get(kTopZ)); }
void ShowBottom(const DrillLevelItems& items) { Put(items, items.depth, Load().get(kBottomZ)); }
void ShowRelativeDepth(const DrillLevelItems& items) { Put(items, items.depth, Load().get(kRelativeDepth)); }
void ShowFullDiameterDepth(const DrillLevelItems& items) { PutFullDepth(items, Load()); }
void ShowTipDiameter(const DrillLevelItems& items) { PutTipDiameter(items, Load()); }

void ShowEndLevelKind(const DrillLevelItems& items, int32_t kind) {
  if (kind < 0 || kind > 3) return;
  const int16_t radio = items.endLevelRadio[kind];
  // Sets this kind's radio alone, on or off, so a full refresh takes one call per kind. It comes
  // before ShowKindItems, which reads the radio.
  if (radio > 0) TKSetItemValue(items.dialog, radio, Load().get(kEndLevelKind) == kind ? 1 : 0, true);
  ShowKindItems(items);
}

// ---- Change routines ----------------------------------------------------------------------

void OnClearanceOffsetChanged(const DrillLevelItems& items) {
  trOpInfo info = Load();
  if (items.holeTop > 0) {
    // Hole top 5 plus clearance 3 stores a level of 8; in mode 2 with a top of 1 the relative
    // clearance becomes 7.
    const double holeTop = Read(items, items.holeTop);
    info.set(kHoleTop, holeTop);
    info.set(kClearanceZ, holeTop + Read(items, items.clearance));
    if (info.get(kClearanceMode) == 2) info.set(kRelativeClearance, info.get(kClearanceZ) - info.get(kTopZ));
    Put(items, items.absClearance, info.get(kClearanceZ));
  } else {
    info.set(kHoleTop, 0.0);
  }
  Store(info);
}

void OnClearanceRelativeChanged(const DrillLevelItems& items) {
  trOpInfo info = Load();
  info.set(kClearanceZ, Read(items, items.clearance) + info.get(kHoleTop));
  if (info.get(kClearanceMode) == 2)
    info.set(kRelativeClearance, info.get(kClearanceZ) - info.get(kTopZ));
  else
    Put(items, items.absClearance, info.get(kClearanceZ));
  Store(info);
}

void OnClearanceChanged(const DrillLevelItems& items) {
  trOpInfo info = Load();
  info.set(kClearanceZ, Read(items, items.absClearance));
  // An absolute level has no hole top under it; one left here would be added in by the next
  // OnClearanceRelativeChanged.
  info.set(kHoleTop, 0.0);
  Put(items, items.absClearance, info.get(kClearanceZ));
  Store(info);
}

void OnRetractChanged(const DrillLevelItems& items) {
  trOpInfo info = Load();
  info.set(kRetractZ, Read(items, items.retract));
  Store(info);
}

void OnKind2EndLevelChanged(const DrillLevelItems& items) {
  trOpInfo info = Load();
  info.set(kKind2Level, Read(items, items.kind2Level));
  Store(info);
}

void OnEndLevelKindChanged(const DrillLevelItems& items, int32_t kind) {
  if (kind < 0 || kind > 3) return;
  const int16_t radio = items.endLevelRadio[kind];
  // A radio that is off stores nothing, so a call for the kind just left cannot overwrite the new
  // choice. The visible items are updated either way.
  if (radio > 0 && TKGetItemValue(items.dialog, radio) != 0) {
    trOpInfo info = Load();
    info.set(kEndLevelKind, kind);
    Store(info);
  }
  ShowKindItems(items);
}

void OnTopChanged(const DrillLevelItems& items) {
  trOpInfo info = Load();
  info.set(kTopZ, Read(items, items.top));
  if (info.get(kAbsoluteDepth) == 0) Put(items, items.topOffset, Read(items, items.geometryTop) - Read(items, items.top));
  info.set(kTopChangedByte, uint8_t(0));
  StoreLevels(info);
  PutTipDiameter(items, info);
}

void OnDepthChanged(const DrillLevelItems& items) {
  trOpInfo info = Load();
  if (ProcessDepthFromSelection(Process())) {
    // A depth taken from the selection puts the geometry top at the bottom too, and the items are
    // not read. Otherwise depth -10 with geometry top 2 stores a bottom of -8.
    const double bottom = SelectionBottom();
    info.set(kBottomZ, bottom);
    info.set(kGeometryTop, bottom);
  } else {
    info.set(kBottomZ, Read(items, items.depth) + Read(items, items.geometryTop));
    info.set(kGeometryTop, Read(items, items.geometryTop));
  }
  StoreLevels(info);
  PutTipDiameter(items, info);
  Put(items, items.topOffset, info.get(kGeometryTop) - info.get(kTopZ));
  PutFullDepth(items, info);
}

void OnGeometryTopChanged(const DrillLevelItems& items) {
  // With the switch present but off, the record and the displays stay as they are.
  if (items.geometryTopSwitch > 0 && TKGetItemValue(items.dialog, items.geometryTopSwitch) == 0) return;
  trOpInfo info = Load();
  if (ProcessDepthFromSelection(Process())) {
    const double bottom = SelectionBottom();
    info.set(kGeometryTop, bottom);
    info.set(kBottomZ, bottom);
  } else {
    // The geometry top is derived from the offset, not read: offset -3 plus top 5 gives 2. It must
    // be set before the next line, which adds the depth to it: -10 gives a bottom of -8.
    info.set(kGeometryTop, Read(items, items.topOffset) + Read(items, items.top));
    info.set(kBottomZ, Read(items, items.depth) + info.get(kGeometryTop));
  }
  StoreLevels(info);
  PutGeometryTop(items, info);
  PutTipDiameter(items, info);
  PutFullDepth(items, info);
}

void OnRelativeDepthChanged(const DrillLevelItems& items) {
  trOpInfo info = Load();
  if (ProcessDepthFromSelection(Process())) {
    info.set(kBottomZ, SelectionBottom());
    info.set(kRelativeDepth, 0.0);
  } else {
    info.set(kRelativeDepth, Read(items, items.depth));
    info.set(kBottomZ, Read(items, items.geometryTop) + info.get(kRelativeDepth));
  }
  // Set from the value just stored, so both fields agree after either branch.
  info.set(kRelativeDepthCopy, info.get(kRelativeDepth));
  StoreLevels(info);
  PutTipDiameter(items, info);
  PutFullDepth(items, info);
}

void OnDepthFormChanged(const DrillLevelItems& items) {
  trOpInfo info = Load();
  const bool fromSelection = ProcessDepthFromSelection(Process());
  if (info.get(kAbsoluteDepth) != 0)
    info.set(kBottomZ, fromSelection ? SelectionBottom() : Read(items, items.depth));
  else
    info.set(kBottomZ, (fromSelection ? SelectionBottom() : Read(items, items.geometryTop)) - Read(items, items.depth));
  StoreLevels(info);
  PutFullDepth(items, info);
  PutTipDiameter(items, info);
}

void OnSelectionDepthChanged(const DrillLevelItems& items) {
  trOpInfo info = Load();
  const double d = SelectionBottom();
  if (info.get(kAbsoluteDepth) != 0) {
    info.set(kBottomZ, d);
    Put(items, items.depth, d);
  } else {
    // A relative depth keeps its distance and moves with the selection: a selection bottom of -20
    // and a depth of -5 give a bottom of -25. The offset changes as well, since the geometry top
    // moved and the top did not.
    info.set(kGeometryTop, d);
    Put(items, items.geometryTop, d);
    info.set(kBottomZ, Read(items, items.depth) + d);
    Put(items, items.topOffset, d - info.get(kTopZ));
  }
  StoreLevels(info);
  PutTipDiameter(items, info);
  PutFullDepth(items, info);
}

void OnFullDiameterDepthChanged(const DrillLevelItems& items) {
  trOpInfo info = Load();
  // The point reaches below the full diameter by the tip length: full depth -10 with a tip of 3
  // gives a bottom of -13. The full depth item is the input and is not written back.
  info.set(kBottomZ, Read(items, items.fullDepth) - DrillTipLength(DrillTipToolOf(Tool())));
  PutDepthFromBottom(items, info);
  StoreLevels(info);
  PutTipDiameter(items, info);
}

void OnTipDiameterChanged(const DrillLevelItems& items) {
  trOpInfo info = Load();
  // Takes the top from the record, not from its item, and passes the present bottom along. The
  // full depth is refreshed afterwards; the diameter item is the input and stays as entered.
  info.set(kBottomZ, BottomForTipDiameter(DrillTipToolOf(Tool()), info.get(kTopZ), info.get(kBottomZ),
                                          Read(items, items.tipDiameter)));
  PutDepthFromBottom(items, info);
  StoreLevels(info);
  PutFullDepth(items, info);
}
