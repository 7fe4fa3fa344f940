#include "solids/build/operation_edit.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "document/partio/part_document.h"
#include "document/undo/solid_undo_states.h"
#include "document/undo_registry.h"
#include "geometry/entity_access.h"
#include "geometry/select_list.h"
#include "geometry/selection_commands.h"
#include "platform/memory.h"
#include "platform/window_slots.h"
#include "services/alerts.h"
#include "solids/bi/body_interface.h"
#include "solids/build/solid_history.h"
#include "solids/dialogs/blend_dialog.h"
#include "solids/dialogs/draft_dialog.h"
#include "solids/dialogs/extend_surface_dialog.h"
#include "solids/dialogs/shell_dialog.h"
#include "solids/dialogs/sweep_dialog.h"
#include "solids/operations/sweep_options.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"
#include "solids/transforms/transform_hooks.h"
#include "solids/transforms/transform_windows.h"
#include "solids/windows/adv_solids.h"
#include "solids/windows/body_bag.h"
#include "solids/windows/body_bag_window.h"
#include "solids/windows/solid_palettes.h"
#include "toolkit/draw/item_drawing.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_tracking.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"

namespace {

OperationEditHooks gHooks;

constexpr int16_t kSolidMessages = 56, kNotEditableText = 11;
constexpr int16_t kTransformTitles = 10, kApplyTitles = 25;
constexpr double kProfileParam = 3.4e38;

// A window is open when its slot of the window table holds a window.
bool IsOpen(int16_t window) {
  const WindowSlotRec* s = WindowSlotOf(window);
  return s && s->window;
}

void MakeCS(const SolidRec& r) {
  if (gHooks.changeCurCS) gHooks.changeCurCS(r.opCS);
}
void MakeWGAndCS(const SolidRec& r) {
  if (gHooks.changeCurWG) gHooks.changeCurWG(r.opWorkgroup);
  MakeCS(r);
}
void ItemFive() {
  if (gHooks.showDisplayBarItem5) gHooks.showDisplayBarItem5();
}
void ItemEleven() {
  if (gHooks.turnOnDisplayBarItem11) gHooks.turnOnDisplayBarItem11();
}
void Inval(int16_t window) {
  if (gHooks.invalWindow) gHooks.invalWindow(window);
}
void ClearFaceList(bool redraw = true) { GetSolidSelectList().Clear(redraw); }
void ClearSelection() { GetGeoSelectList().Clear(true); }

// ---- The palettes brought up ----------------------------------------------------------------

constexpr int16_t kOffsetDialogWindow = 113, kDraftDialogWindow = 153;
constexpr int16_t kSweepSolidWindow = 126, kSweepSheetWindow = 111;

void Front(int16_t window) { SelectWindowSlot(window, 1); }

// A palette the actions palette shows (the Solid Modeling palette by its item 12, the Surface
// Modeling palette by 11): one that is up is brought to the front or redrawn.
void ActionsPalette(int16_t window, int16_t actionsItem, bool front) {
  if (IsOpen(window)) {
    if (front) Front(window);
    Inval(window);
    return;
  }
  if (gHooks.pressActionsItem) gHooks.pressActionsItem(actionsItem);
  // Without an actions palette to answer, the palette is opened directly.
  if (IsOpen(window)) return;
  if (window == kSolidModelingWindow) ToggleSolidModelingPalette(true);
  else ToggleSurfacePalette(true);
}
void ModelingPalette(bool front = false) { ActionsPalette(kSolidModelingWindow, 12, front); }
void SurfacePalette() { ActionsPalette(kSurfacePaletteWindow, 11, false); }

// An item of a palette pressed as the user's click on it.
void Press(int16_t palette, int16_t item) {
  switch (palette) {
    case kSolidModelingWindow: SolidModelingItemHit(item, false); break;
    case kSolidCreateWindow: SolidCreateItemHit(item); break;
    case kSurfacePaletteWindow: SurfacePaletteItemHit(item, false); break;
    case kAdvSolidsWindow:
      if (CAdvSolids* p = OpenAdvSolids()) {
        EventRecord e{};
        p->ItemHit(item, e);
      }
      break;
    default: break;
  }
}

// The window `target` that item `item` of `palette` opens: one that is up is brought to the
// front or redrawn; else the item is pressed. A switch that shows on while its window is closed
// would close it, so it is set off first.
void PressFor(int16_t target, int16_t palette, int16_t item, bool front = false) {
  if (IsOpen(target)) {
    if (front) Front(target);
    Inval(target);
    return;
  }
  if (!IsOpen(palette)) return;
  if (TKGetItemValue(palette, item) != 0) TKSetItemValue(palette, item, 0, true);
  Press(palette, item);
}

// The solid creation palette by item 1 of the Solid Modeling palette.
void CreatePalette(bool front = false) {
  ModelingPalette();
  PressFor(kSolidCreateWindow, kSolidModelingWindow, 1, front);
}
// The Advanced Solid Modeling palette by item 2 of the Solid Modeling palette.
void AdvancedPalette(bool modelingFront = false) {
  ModelingPalette(modelingFront);
  PressFor(kAdvSolidsWindow, kSolidModelingWindow, 2);
}

void Real(int16_t window, int16_t item, const SolidRec& r, int offset) {
  SetItemRealValue(window, item, SolidOpDouble(r, offset));
}

void AxisLabels(int16_t window) {
  if (const SolidPaletteHooks& h = GetSolidPaletteHooks(); h.updateAxisLabels) h.updateAxisLabels(window);
}

// The axis buttons of a revolve dialog: 2 for the recorded flag, 3 for its negation.
void RevolveAxis(int16_t window, const SolidRec& r) {
  const bool x = SolidOpByte(r, 56) != 0;
  TKSelectPictButton(window, x ? 2 : 3, true);
  TKSetItemValue(window, 2, x ? 1 : 0, true);
  TKSetItemValue(window, 3, x ? 0 : 1, true);
}

void SphereValues(const SolidRec& r) {
  CreatePalette();
  PressFor(kSphereWindow, kSolidCreateWindow, 1);
  if (!IsOpen(kSphereWindow)) return;
  const int16_t items[] = {2, 5, 8, 11};
  for (int i = 0; i < 4; ++i) Real(kSphereWindow, items[i], r, 56 + 8 * i);
}

void BlockValues(const SolidRec& r) {
  CreatePalette();
  PressFor(kBlockWindow, kSolidCreateWindow, 2);
  if (!IsOpen(kBlockWindow)) return;
  const int16_t first[] = {5, 11, 17}, second[] = {2, 8, 14};
  for (int i = 0; i < 3; ++i) {
    Real(kBlockWindow, first[i], r, 56 + 8 * i);
    Real(kBlockWindow, second[i], r, 80 + 8 * i);
  }
}

void ExtrudeValues(const SolidRec& r) {
  CreatePalette();
  PressFor(kExtrudeWindow, kSolidCreateWindow, 3);
  const int16_t w = kExtrudeWindow;
  if (!IsOpen(w)) return;
  Real(w, 2, r, 56);
  Real(w, 5, r, 64);
  Real(w, 9, r, 72);
  TKSetItemValue(w, 8, SolidOpByte(r, 80) ? 1 : 0, true);
  const bool draft = SolidOpByte(r, 81) != 0;
  TKSetItemValue(w, 11, draft ? 1 : 0, true);
  EnableExtrudeItems();
}

void RevolveValues(const SolidRec& r) {
  CreatePalette();
  PressFor(kRevolveWindow, kSolidCreateWindow, 4);
  const int16_t w = kRevolveWindow;
  if (!IsOpen(w)) return;
  RevolveAxis(w, r);
  Real(w, 4, r, 57);  // the axis offset
  Real(w, 7, r, 65);  // the angle
}

// The sheet revolve dialog holds the angle in item 4 and the offset in item 7 (the reverse of
// the solid revolve dialog), so each value goes where the dialog's apply reads it back.
void SheetRevolveValues(const SolidRec& r) {
  SurfacePalette();
  PressFor(kSheetRevolveWindow, kSurfacePaletteWindow, 2);
  const int16_t w = kSheetRevolveWindow;
  if (!IsOpen(w)) return;
  RevolveAxis(w, r);
  Real(w, 4, r, 65);
  Real(w, 7, r, 57);
}

void LoftValues(const SolidRec& r, int16_t window, int16_t palette, int16_t item) {
  PressFor(window, palette, item);
  if (IsOpen(window)) TKSetItemValue(window, 2, SolidOpByte(r, 56) ? 1 : 0, true);
}

void SheetsToSolidValues(const SolidRec& r) {
  CreatePalette(true);
  PressFor(kSheetsToSolidWindow, kSolidCreateWindow, 9);
  const int16_t w = kSheetsToSolidWindow;
  if (!IsOpen(w)) return;
  const int32_t mode = SolidOpInt(r, 72);
  static const int16_t kRadio[] = {0, 2, 3, 5, 4};
  if (mode >= 1 && mode <= 4) TKSetRadio(w, kRadio[mode]);
  if (mode == 2) Real(w, 6, r, 92);
  if (mode == 4) {
    Real(w, 9, r, 76);
    Real(w, 12, r, 84);
  }
  EnableSheetsToSolidItems();
}

// The dialog of the advanced palette's item for the kind: to the front when it is up, else the
// item pressed, when an opener of that dialog is there to answer the press.
void AdvancedDialog(int32_t kind, int16_t window, bool opener) {
  AdvancedPalette();
  if (IsOpen(window)) Front(window);
  else if (opener && OpenAdvSolids()) CAdvSolids::OpenDialogForOpType(kind);
}

// ---- The frames of the edited operation's item ---------------------------------------------

struct FramedItem {
  int16_t window, item;
};
std::vector<FramedItem> gFramed;

void UnframeAll() {
  for (const FramedItem& f : gFramed)
    if (IsOpen(f.window)) FramePaletteItem(f.window, f.item, false);
  gFramed.clear();
}

constexpr int16_t kMarkedPalettes[] = {kSolidModelingWindow, kSolidCreateWindow, kSurfacePaletteWindow,
                                       kAdvSolidsWindow};

void Operand(const SolidRec& r) { SelectOperandSolid(r.source, true, false); }
void BothOperands(const SolidRec& r) {
  SelectOperandSolid(r.source, true, false);
  SelectOperandSolid(r.secondSource, false, false);
}

GeoRef RefAt(const HandleListView& v, int32_t i) {
  const uint64_t raw = v.At(i);
  GeoRef g;
  std::memcpy(&g, &raw, sizeof g);
  return g;
}

// The recorded profiles selected again with their chains (only the first with firstOnly).
void Profiles(int32_t solid, bool firstOnly, bool clearWhenEmptyOnly = false) {
  HandleListView v;
  v.Attach(ReadSolidOpData(solid, nullptr, false), -1, true);
  ItemFive();
  if (!clearWhenEmptyOnly || !v.Empty()) ClearSelection();
  for (int32_t i = 0; i < v.Count(); ++i) {
    const GeoRef g = RefAt(v, i);
    if (!IsValidGeo(g)) continue;
    GetGeoSelectList().AddWithParam(g, kProfileParam, true);
    SelectChainFrom(g, true);
    if (firstOnly) break;
  }
}

// The selection made the valid entries of a recorded list of GeoRefs.
void SelectValidEntries(Handle h) {
  HandleListView v;
  v.Attach(h, -1, true);
  CSelectList& sel = GetGeoSelectList();
  sel.Clear(true);
  for (int32_t i = 0; i < v.Count(); ++i) {
    const GeoRef g = RefAt(v, i);
    if (IsValidGeo(g)) sel.Add(g, true);
  }
}

// Recorded entity ids that are still entities of the operand's body go into the face-and-edge
// list: by the modeller's geometry type when kind is 0, else as that kind. The number listed
// and whether an edge was among them.
int ListIds(int32_t operand, Handle h, int32_t kind, bool* edge = nullptr) {
  HandleListView v;
  v.Attach(h, -1, true);
  const CBiId body = GetSolidBiId(operand);
  int listed = 0;
  for (int32_t i = 0; i < v.Count(); ++i) {
    const CBiEntity e(body, CBiId(v.At(i)));
    if (!e.valid()) continue;
    int32_t k = kind;
    if (k == 0) {
      if (e.geometry_type() == 1) k = kSolidListEdge;
      else if (e.geometry_type() == 2) k = kSolidListFace;
      else continue;
    } else if ((k == kSolidListEdge && e.geometry_type() != 1) ||
               (k == kSolidListFace && e.geometry_type() != 2)) {
      continue;
    }
    GetSolidSelectList().Add(operand, e.entity(), k, true);
    if (edge && k == kSolidListEdge) *edge = true;
    ++listed;
  }
  return listed;
}

// ---- The dialogs filled -------------------------------------------------------------------

void BlendDialog(int32_t kind, int32_t mode, double value, bool option, Handle marks) {
  AdvancedPalette();
  if (OpenBlending()) SelectWindowSlot(kBlendDialogSlot, 1);
  else if (OpenAdvSolids()) CAdvSolids::OpenDialogForOpType(kind);
  if (!OpenBlending()) OpenBlendDialog(true);
  CBlending* d = OpenBlending();
  if (!d) return;
  d->SetValues(mode, value, option);
  if (mode == kBlendModeVariable) d->LoadMarkers(marks);
}

void TransformWindow(int16_t window) {
  if (IsOpen(window)) SelectWindowSlot(window, 1);
  else OpenTransformWindow(window, true, false);
}

void TransformValues(int32_t kind, const SolidRec& r, int16_t window) {
  if (!IsOpen(window)) return;
  if (kind == kOpMirror) {
    for (int i = 0; i < 3; ++i) {
      TKSetItemValue(window, int16_t(2 + 2 * i), SolidOpByte(r, 72 + i), true);
      SetItemRealValue(window, int16_t(3 + 2 * i), SolidOpDouble(r, 75 + 8 * i));
    }
  } else if (kind == kOpRotate) {
    SetItemRealValue(window, 2, SolidOpDouble(r, 72));
    SetItemRealValue(window, 4, SolidOpDouble(r, 80));
    SetItemRealValue(window, 8, SolidOpDouble(r, 100));
    TKSetRadioInGroup(window, SolidOpByte(r, 96) ? 6 : 7, 0);
    TKSetItemValue(window, 6, SolidOpByte(r, 96) ? 1 : 0, true);
    TKSetItemValue(window, 7, SolidOpByte(r, 96) ? 0 : 1, true);
    TKSetItemValue(window, 10, SolidOpByte(r, 108), true);
  } else {
    SetItemRealValue(window, 2, SolidOpDouble(r, 72));
    SetItemRealValue(window, 4, SolidOpDouble(r, 80));
    SetItemRealValue(window, 6, SolidOpDouble(r, 88));
    TKSetItemValue(window, 8, SolidOpByte(r, 96), true);
  }
  TKEnableItem(window, 1, true);
}

int16_t PlainTransformWindow(int32_t kind) {
  switch (kind) {
    case kOpMirror: case kOpMirrorCopies: return kXformMirror;
    case kOpRotate: case kOpRotateCopies: return kXformRotate;
    default: return kXformTranslate;
  }
}

// The copies' palette with only the kind's radio on, the copy count and its Do-it.
void CopiesPalette(int16_t radio, const SolidRec& r) {
  const int16_t window = PlainTransformWindow(r.opKind);
  if (IsOpen(window)) {
    SelectWindowSlot(window, 1);
  } else {
    OpenDupAndPalette(false);
    HandleDupAndItem(radio, false);
  }
  if (!IsOpen(kDupAndPaletteWindow)) return;
  for (int16_t item : {3, 4, 5, 6, 7, 11, 12})
    TKSetItemValue(kDupAndPaletteWindow, item, item == radio ? 1 : 0, true);
  SetItemRealValue(kDupAndPaletteWindow, kDupAndCopies, r.copyCount);
  TKEnableItem(kDupAndPaletteWindow, kDupAndDoIt, true);
}

// The absolute rotate (221) or translate (220) dialog with the recorded move: brought to the
// front when open; otherwise standalone for a single move, or through the duplicate-and-transform
// palette's radio for a run of copies, with the palette showing the run.
void AbsoluteMoveDialog(const SolidRec& r) {
  const bool rotate = r.opKind == kOpAbsRotate || r.opKind == kOpAbsRotateCopies;
  const bool copies = r.opKind == kOpAbsRotateCopies || r.opKind == kOpAbsTranslateCopies;
  const int16_t window = rotate ? kXformAbsRotate : kXformAbsTranslate;
  if (IsOpen(window)) {
    SelectWindowSlot(window, 1);
  } else if (!copies) {
    if (const TransformHooks& h = GetTransformHooks(); h.openAbsoluteStandalone) h.openAbsoluteStandalone(window);
  } else {
    OpenDupAndPalette(false);
    HandleDupAndItem(rotate ? kDupAndAbsRotate : kDupAndAbsTranslate, false);
  }
  if (copies && IsOpen(kDupAndPaletteWindow)) {
    // A translate run shows the plain translate radio on beside the absolute one.
    for (int16_t item : {3, 4, 5, 6, 7, 11, 12}) {
      const bool on = rotate ? item == kDupAndAbsRotate : item == kDupAndAbsTranslate || item == kDupAndTranslate;
      TKSetItemValue(kDupAndPaletteWindow, item, on ? 1 : 0, true);
    }
    SetItemRealValue(kDupAndPaletteWindow, kDupAndCopies, r.copyCount);
    TKEnableItem(kDupAndPaletteWindow, kDupAndDoIt, true);
  }
  if (!IsOpen(window)) return;
  // Doubles from offset 72 into the value items, then the all-workgroups byte.
  static const int16_t kRotateItems[] = {2, 5, 9, 12}, kTranslateItems[] = {2, 5, 8, 11, 14, 17};
  const int16_t* items = rotate ? kRotateItems : kTranslateItems;
  const int count = rotate ? 4 : 6;
  for (int i = 0; i < count; ++i) SetItemRealValue(window, items[i], SolidOpDouble(r, 72 + 8 * i));
  TKSetItemValue(window, rotate ? 18 : 23, SolidOpByte(r, 72 + 8 * count), true);
}

// Brings up what the operation needs, with its stored values; false for a kind that cannot be
// edited this way.
bool BringUp(int32_t solid, const SolidRec& r) {
  const int32_t kind = r.opKind;
  switch (kind) {
    case kOpSphere: case kOpBlock:
      if (kind == kOpSphere) SphereValues(r);
      else BlockValues(r);
      MakeCS(r);
      return true;
    case kOpExtrude: case kOpLoftedSheet: case kOpBoundarySurface:
      if (kind == kOpExtrude) {
        ExtrudeValues(r);
      } else {
        SurfacePalette();
        if (kind == kOpLoftedSheet) LoftValues(r, kSheetLoftWindow, kSurfacePaletteWindow, 3);
      }
      MakeWGAndCS(r);
      Profiles(solid, false);
      return true;
    case kOpRevolve: case kOpRevolvedSheet:
      if (kind == kOpRevolve) RevolveValues(r);
      else SheetRevolveValues(r);
      MakeWGAndCS(r);
      AxisLabels(kind == kOpRevolve ? kRevolveWindow : kSheetRevolveWindow);
      Profiles(solid, true);
      return true;
    case kOpPlanarSheets:
      SurfacePalette();
      MakeWGAndCS(r);
      Profiles(solid, false, true);
      return true;
    case kOpSweep: case kOpSweptSheet:
      // The sweep dialogs open from their palette items once an opener answers the press.
      if (kind == kOpSweep) {
        ClearFaceList();
        CreatePalette(true);
        if (GetSolidPaletteHooks().openSweepSolidDialog)
          PressFor(kSweepSolidWindow, kSolidCreateWindow, 6);
      } else {
        SurfacePalette();
        if (GetAdvSolidsHooks().openSweepSheetDialog) PressFor(kSweepSheetWindow, kSurfacePaletteWindow, 5);
      }
      MakeWGAndCS(r);
      ItemFive();
      ClearSelection();
      SelectValidEntries(ReadRecordedOpList(solid, 0, true));
      {
        // The sweep dialog shows the step's options and takes its rails back.
        SweepOptionsRecord stored;
        for (size_t i = 0; i < stored.size(); ++i) stored[i] = SolidOpByte(r, 56 + int(i));
        SweepOptions options;
        if (SweepOptionsFromRecord(stored, options)) {
          Handle rails = ReadRecordedOpList(solid, 1, true);
          ShowSweepValues(kind == kOpSweep, options, rails);
          if (rails) DisposeHandle(rails);
        }
      }
      return true;
    case kOpLoft:
      CreatePalette();
      LoftValues(r, kLoftWindow, kSolidCreateWindow, 5);
      MakeWGAndCS(r);
      ItemFive();
      ClearSelection();
      SelectValidEntries(ReadSolidOpData(solid, nullptr, false));
      return true;
    case kOpUnion: case kOpSubtract: case kOpIntersect: case kOpBodySlice:
      ModelingPalette(true);
      ClearFaceList();
      BothOperands(r);
      return true;
    case kOpRound: case kOpChamfer: {
      BlendDialog(kind, kind == kOpRound ? kBlendModeRound : kBlendModeChamfer, SolidOpDouble(r, 72),
                  kind == kOpRound && SolidOpByte(r, 80) != 0, nullptr);
      ClearFaceList();
      SelectOperandSolid(r.source, true, true);
      ListIds(r.source, ReadRecordedOpList(solid, 0, false), kSolidListEdge);
      ItemEleven();
      return true;
    }
    case kOpVariableRound: {
      Handle marks = ReadRecordedOpList(solid, 1, true);
      ClearFaceList();
      SelectOperandSolid(r.source, true, true);
      ListIds(r.source, ReadRecordedOpList(solid, 0, true), kSolidListEdge);
      ItemEleven();
      // The markers go on the listed edges, so the dialog takes them after the list is made.
      BlendDialog(kind, kBlendModeVariable, 0, false, marks);
      if (marks) DisposeHandle(marks);
      return true;
    }
    case kOpMirror: case kOpRotate: case kOpTranslate: {
      const int16_t window = PlainTransformWindow(kind);
      TransformWindow(window);
      TransformValues(kind, r, window);
      MakeCS(r);
      ClearSelection();
      ClearFaceList();
      Operand(r);
      return true;
    }
    case kOpMirrorCopies: case kOpRotateCopies: case kOpTranslateCopies: {
      const int16_t radio = kind == kOpMirrorCopies ? kDupAndMirror
                            : kind == kOpRotateCopies ? kDupAndRotate : kDupAndTranslate;
      CopiesPalette(radio, r);
      TransformValues(kind == kOpMirrorCopies ? kOpMirror : kind == kOpRotateCopies ? kOpRotate : kOpTranslate,
                      r, PlainTransformWindow(kind));
      MakeCS(r);
      ClearSelection();
      ClearFaceList();
      Operand(r);
      return true;
    }
    case kOpExplode:
      ModelingPalette(true);
      ClearFaceList();
      Operand(r);
      return true;
    case kOpPlaneSlice:
      ModelingPalette(true);
      MakeCS(r);
      ClearFaceList();
      Operand(r);
      return true;
    case kOpSolidify:
      SheetsToSolidValues(r);
      ClearFaceList();
      if (r.source > 0) Operand(r);
      return true;
    case kOpStitch:
      SurfacePalette();
      ClearFaceList();
      BothOperands(r);
      return true;
    // The extensions reopen the extend-surface dialog with their point or corners.
    case kOpExtendToPoint: case kOpExtendToBox: {
      MakeCS(r);
      ClearSelection();
      ClearFaceList();
      Operand(r);
      const TPt3d a{SolidOpDouble(r, 72), SolidOpDouble(r, 80), SolidOpDouble(r, 88)};
      const TPt3d b{SolidOpDouble(r, 96), SolidOpDouble(r, 104), SolidOpDouble(r, 112)};
      ShowExtendSurfaceValues(kind == kOpExtendToPoint ? 0 : 1, a, b);
      return true;
    }
    case kOpAbsRotate: case kOpAbsTranslate:
    case kOpAbsRotateCopies: case kOpAbsTranslateCopies:
      AbsoluteMoveDialog(r);
      MakeCS(r);
      ClearSelection();
      ClearFaceList();
      Operand(r);
      return true;
    case kOpScale:
      // The shrinkage window comes later: the edit state and the operand only.
      MakeCS(r);
      ClearSelection();
      ClearFaceList();
      Operand(r);
      return true;
    case kOpShell: {
      AdvancedDialog(kind, kOffsetDialogWindow, GetAdvSolidsHooks().openShellDialog != nullptr);
      // Byte 72 is the shell flag: off, the dialog shows offset mode.
      SetShellDialogValues(OpenShellOff(), SolidOpByte(r, 72) == 0, SolidOpDouble(r, 74));
      ClearFaceList();
      Operand(r);
      // The stored faces are the open ones: they leave the list.
      HandleListView v;
      v.Attach(ReadRecordedOpList(solid, 0, false), -1, true);
      const CBiId body = GetSolidBiId(r.source);
      for (int32_t i = 0; i < v.Count(); ++i) {
        const CBiEntity e(body, CBiId(v.At(i)));
        if (e.valid()) GetSolidSelectList().RemoveEntity(r.source, e.entity(), true);
      }
      return true;
    }
    case kOpUnstitch: {
      AdvancedPalette(true);
      SelectOperandSolid(r.source, true, true);
      ClearFaceList();
      bool edge = false;
      ListIds(r.source, ReadRecordedOpList(solid, 0, false), 0, &edge);
      if (edge) ItemEleven();
      return true;
    }
    case kOpDraft:
      MakeCS(r);
      AdvancedDialog(kind, kDraftDialogWindow, GetAdvSolidsHooks().openDraftDialog != nullptr);
      SetDraftDialogAngle(OpenDraft(), SolidOpDouble(r, 72));
      SelectOperandSolid(r.source, true, true);
      ClearFaceList();
      ListIds(r.source, ReadRecordedOpList(solid, 0, true), kSolidListFace);
      ListIds(r.source, ReadRecordedOpList(solid, 1, true), kSolidListEdge);
      ItemEleven();
      return true;
    case kOpTrimSheets:
      SurfacePalette();
      ClearFaceList();
      Operand(r);
      SelectValidEntries(ReadSolidOpData(solid, nullptr, false));
      return true;
    case kOpUntrimSheet:
      SurfacePalette();
      ClearFaceList();
      Operand(r);
      ClearSelection();
      return true;
    case kOpFacesToSheets: case kOpSeparateFaces:
      SurfacePalette();
      SelectOperandSolid(r.source, true, true);
      ClearFaceList(false);
      ListIds(r.source, ReadRecordedOpList(solid, 0, false), kSolidListFace);
      return true;
    default:
      return false;
  }
}

bool FamilyKind(int32_t kind) {
  switch (kind) {
    case kOpExplode: case kOpPlaneSlice: case kOpUnstitch: case kOpBodySlice: case kOpTrimSheets:
    case kOpFacesToSheets: case kOpSeparateFaces:
      return true;
    default:
      return false;
  }
}

void (*gEarlierInvalEditMarks)() = nullptr;
bool gInInvalEditMarks = false;

// The edit began, ended or moved to another solid: the frames drawn go, the palettes are
// redrawn, and the edited operation's item is framed again.
void InvalEditMarks() {
  if (gInInvalEditMarks) return;
  gInInvalEditMarks = true;
  UnframeAll();
  for (int16_t w : kMarkedPalettes) Inval(w);
  if (gEarlierInvalEditMarks) gEarlierInvalEditMarks();
  for (int16_t w : kMarkedPalettes) MarkEditedOpItem(w);
  gInInvalEditMarks = false;
}

void HideOne(int32_t solid) {
  const SolidRec* r = GetSolidRecPtr(solid);
  if (!r) return;
  if (r->stashed) {
    SyncBagHighlight(solid, false, false);
    return;
  }
  // The icon the bag draws for it stays off the window's scroll bars.
  SetBagClip(true);
  BagSolid(solid, true);
  SetBagClip(false);
}

}  // namespace

void SetOperationEditHooks(const OperationEditHooks& hooks) { gHooks = hooks; }
const OperationEditHooks& GetOperationEditHooks() { return gHooks; }

// ---- The edited operation's palette item ---------------------------------------------------

int16_t EditedOpItemOf(int16_t window, int32_t kind) {
  switch (window) {
    case kSolidModelingWindow:
      switch (kind) {
        case kOpSphere: case kOpBlock: case kOpExtrude: case kOpRevolve: case kOpSweep: case kOpLoft:
          return 1;
        case kOpUnion: return 6;
        case kOpSubtract: return 7;
        case kOpIntersect: return 8;
        case kOpRound: case kOpChamfer: case kOpShell: case kOpUnstitch: case kOpVariableRound:
        case kOpDraft:
          return 2;
        case kOpExplode: return 9;
        case kOpPlaneSlice: case kOpBodySlice: return 3;
        default: return -1;
      }
    case kSolidCreateWindow:
      switch (kind) {
        case kOpSphere: return 1;
        case kOpBlock: return 2;
        case kOpExtrude: return 3;
        case kOpRevolve: return 4;
        case kOpSweep: return 6;
        case kOpLoft: return 5;
        case kOpSolidify: return 9;
        default: return -1;
      }
    case kSurfacePaletteWindow: return SurfaceItemForOpType(kind);
    case kAdvSolidsWindow: return AdvSolidsItemForOpType(kind);
    default: return -1;
  }
}

void MarkEditedOpItem(int16_t window) {
  if (!IsEditing() || !IsOpen(window)) return;
  const SolidRec* r = GetSolidRecPtr(GetEditSolid());
  if (!r) return;
  // The advanced palette's items are its object's: no frame without the palette object.
  if (window == kAdvSolidsWindow && !OpenAdvSolids()) return;
  const int16_t item = EditedOpItemOf(window, r->opKind);
  if (item < 1 || !FramePaletteItem(window, item, true)) return;
  for (const FramedItem& f : gFramed)
    if (f.window == window && f.item == item) return;
  gFramed.push_back(FramedItem{window, item});
}

// ---- HandleListView -----------------------------------------------------------------------

void HandleListView::Attach(Handle h, int32_t count, bool owned) {
  Reset();
  h_ = h;
  owned_ = owned;
  capacity_ = h ? int32_t(GetHandleSize(h) / 8) : 0;
  count_ = count < 0 ? capacity_ : std::min(count, capacity_);
}

void HandleListView::Reset() {
  if (h_ && owned_) DisposeHandle(h_);
  h_ = nullptr;
  count_ = capacity_ = 0;
  owned_ = false;
}

uint64_t HandleListView::At(int32_t i) const {
  uint64_t v = 0;
  if (h_ && i >= 0 && i < count_) std::memcpy(&v, *h_ + size_t(i) * 8, 8);
  return v;
}

// ---- The edit -----------------------------------------------------------------------------

void EditSolidOperation(int32_t solid) {
  if (IsEditing()) {
    EndSolidEdit();
    return;
  }
  SolidRec r;
  if (!GetSolidRec(r, solid)) return;
  if (r.opKind == kOpImported || r.opKind == kOpFileImport || r.opKind == kOpApiTransform) {
    OK_Alert(kSolidMessages, kNotEditableText);
    return;
  }
  PushUndoState(10);
  SetEditSolid(true, solid);
  if (!BringUp(solid, r)) {
    SetEditSolid(false, solid);
    return;
  }
  RetitleOpDialogs(true);
  // The palettes came up after the edit began: their item is framed now.
  for (int16_t w : kMarkedPalettes) MarkEditedOpItem(w);
  if (!IsZizaRovOpen(false)) ShowZizaRov(true);
  HideEditedSolids(solid, FamilyKind(r.opKind));
  if (gHooks.refreshGeoWindow) gHooks.refreshGeoWindow();
}

void EndEditOnPick(int32_t solid) {
  if (!IsEditing()) return;
  const int32_t edited = GetEditSolid();
  if (EditFamilyCount() == 0) {
    if (solid == edited) EndSolidEdit();
    return;
  }
  const int32_t source = SolidOpSource(edited);
  for (int16_t i = 0; i < EditFamilyCount(); ++i) {
    if (EditFamilySolid(i) == solid && IsFamilyMember(solid, source)) {
      EndSolidEdit();
      return;
    }
  }
}

void SelectOperandSolid(int32_t solid, bool first, bool fromBag) {
  SolidRec* r = GetSolidRecPtr(solid);
  if (!r || solid < 1) return;
  const bool dormant = r->status == 3;
  if (dormant) {
    SetSolidStatus(solid, 0);
  } else if (fromBag && r->stashed) {
    if (const int16_t row = FindBaggedSolid(solid)) RestoreBagRow(row);
  }
  SetGeoSelected(MakeGeoRef(solid, kGeoSolid), false, false);
  GetSolidSelectList().AddBody(solid, true);
  SetEditOperandDormant(first, dormant);
}

void HideEditedSolids(int32_t solid, bool family) {
  if (!family) {
    HideOne(solid);
    return;
  }
  BuildEditFamily(solid);
  const int32_t source = SolidOpSource(solid);
  for (int16_t i = 0; i < EditFamilyCount(); ++i) {
    const int32_t s = EditFamilySolid(i);
    if (IsFamilyMember(s, source)) HideOne(s);
  }
}

void RestoreEditedSolids(int32_t solid) {
  auto restore = [](int32_t s, bool dormant) {
    if (dormant) RemoveFromBag(s);
    else SyncBagHighlight(s, false, false);
  };
  restore(solid, GetSolidStatus(solid) == 3);
  const int32_t source = SolidOpSource(solid);
  for (int16_t i = 0; i < EditFamilyCount(); ++i) {
    const int32_t s = EditFamilySolid(i);
    if (s != solid && IsFamilyMember(s, source)) restore(s, EditFamilyWasDormant(i));
  }
}

void RetitleTransformDialog(int16_t window, bool on) {
  if (!IsOpen(window)) return;
  Str255 title;
  GetLocalResPStr(title, kTransformTitles, on ? 7 : 5);
  TKSetItemTitlePStr(window, 1, title);
}

void RetitleOpDialogs(bool on) {
  // The parameter windows have their own Do-it only while the palette is closed.
  if (!IsOpen(kDupAndPaletteWindow))
    for (int16_t w = 33; w <= 36; ++w) RetitleTransformDialog(w, on);
  static const int16_t kOpDialogs[] = {50, 107, 108, 109, 110, 111, 113, 114, 118, 125, 126, 153};
  Str255 title;
  GetLocalResPStr(title, kApplyTitles, on ? 10 : 9);
  char caption[256];
  std::memcpy(caption, title + 1, title[0]);
  caption[title[0]] = 0;
  for (int16_t w : kOpDialogs) {
    if (!IsOpen(w)) continue;
    // The dialogs' action button is a text-and-picture button, whose caption is its own text
    // pair, not a control title.
    if (TKGetItemKind(w, 1) == kTKTextPictButton) TKSetTextPictButtonText(w, 1, caption);
    else TKSetItemTitlePStr(w, 1, title);
    TKInvalItem(w, 1, 0, 0);
  }
}

void InstallOperationEdit() {
  SolidHistoryHooks h = GetSolidHistoryHooks();
  h.retitleOpDialogs = RetitleOpDialogs;
  h.restoreEditedSolids = RestoreEditedSolids;
  if (h.invalEditMarks != InvalEditMarks) gEarlierInvalEditMarks = h.invalEditMarks;
  h.invalEditMarks = InvalEditMarks;
  SetSolidHistoryHooks(h);
  // A part that closes, and a workgroup undo state that is applied, end an open edit first.
  RegisterPartFlowStep("EndSolidEdit", [] {
    EndSolidEdit();
    return true;
  });
  SolidUndoHooks u = GetSolidUndoHooks();
  u.endSolidEdit = EndSolidEdit;
  SetSolidUndoHooks(u);
}
