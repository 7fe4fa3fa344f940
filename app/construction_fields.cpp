/*
 * Fills the items of window 11 from a picked entity, a given point or the current selection, with
 * the palette state choosing which items take what. ConstructionToolStatePick sends states 0 to 39
 * to FillConstructionFields and other states to the handler registered for them. A pick mainly
 * writes numbers, and a call without one mainly writes labels of selected entities. Some states
 * first check through Ensure whether the selection calls for another mode, which can re-enter the
 * fill. The same palette state also carries the candidate pick, which puts window 15 in place of
 * window 11.
 */
#include "app/construction_fields.h"

#include "app/pick_handover.h"
#include "app/selection_buttons.h"
#include "app/window_helpers.h"
#include "app/window_table.h"
#include "display/geowindow/geo_repaint.h"
#include "document/undo/undo_seams.h"
#include "geometry/constructions/solution_list.h"
#include "geometry/joins.h"
#include "geometry/constructions/construction_io.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "geometry/selection_commands.h"
#include "services/alerts.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int16_t kW = kConstructionPalette;
ConstructionFieldHooks gHooks;
// Keyed by palette state, one handler each; an entry for states 0 to 39 is never called, because
// those go to the field filling.
std::map<int32_t, ToolStatePickHandler> gToolPicks;

// Inch parts show coordinates, angles and radii with 5 decimals, others with 3.
int16_t Decimals() { return PartUnitsInches() ? 5 : 3; }

void SetText(int16_t item, const std::string& text) { TKSetItemText(kW, item, text.c_str()); }

std::string RefText(const GeoRef& ref) {
  Str255 s{};
  FormatGeoRefText(s, ref);
  // A Str255 holds its length in byte 0 and its characters from byte 1.
  return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

// label(k, n) -> item: the n-th selected entity of the kind, or the "none" text; the text
// selection moves on to the next input.
void Label(int32_t kind, int32_t n, int16_t item) {
  // n counts from 1 and the lookup from 0: Label(kGeoLine, 2, 7) asks for index 1.
  const GeoRef ref = NthSelectedOfKindCollected(kind, n - 1);
  if (ref.slot >= 0 && ref.type == kind) {
    SetText(item, RefText(ref));
  } else {
    Str255 none{};
    GetLocalResPStr(none, 0, 7);
    SetText(item, std::string(reinterpret_cast<const char*>(none + 1), none[0]));
  }
  // Runs for the "none" text too, so with several labels the last call decides where the text
  // selection ends: after item 5 that is item 7.
  SelectDialogItemTextSlot(kW, int16_t(item + 2));
}

// The position a pick gives, in the current CS (where the palette's fields are read): a point,
// a circle's centre, a kind-0 solid's stored place, or the given point.
bool PickedPosition(const GeoRef& ref, bool pointGiven, const TPt3d& given, TPt3d* out) {
  // A given point wins over the entity and is used as it stands, with no conversion to the current
  // CS.
  if (pointGiven) {
    *out = given;
    return true;
  }
  if (ref.type == kGeoPoint) {
    trPoint p{};
    if (!GetPointInCS(ref.slot, GetCurCS(), p)) return false;
    *out = TPt3d{p.x, p.y, p.z};
    return true;
  }
  if (ref.type == kGeoCircle) {
    double c[3] = {};
    if (!GetCircleCenterInCS(ref, GetCurCS(), c)) return false;
    *out = TPt3d{c[0], c[1], c[2]};
    return true;
  }
  // Without the hook a solid has no position, just like a line.
  if (ref.type == kGeoSolid) return gHooks.solidPosition && gHooks.solidPosition(ref.slot, out);
  return false;
}

double Axis(const TPt3d& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

bool IsCoordinateItem(int16_t item) {
  // Accepts 31, 34, 37 and the same places in the next two tens: 44 gives 13 % 10 = 3 and passes,
  // while 45 gives 4 and fails.
  if (item < 31 || item > 57) return false;
  const int16_t inTriple = int16_t((item - 31) % 10);
  return inTriple == 0 || inTriple == 3 || inTriple == 6;
}

// The coordinate item being edited takes the picked position's coordinate (the whole triple
// with allFields); whether it did.
bool Coordinate(const GeoRef& ref, bool allFields, bool pointGiven, const TPt3d& given) {
  const int16_t edit = GetCurEditItem(kW);
  TPt3d p{};
  // False means that no coordinate item is being edited or that the pick has no position, so the
  // caller can try it as an angle or a radius instead.
  if (!IsCoordinateItem(edit) || !PickedPosition(ref, pointGiven, given, &p)) return false;
  // Integer division finds the X item of the triple: for 47, (47 - 31) / 10 * 10 is 10, so first
  // is 41 and the axis below is (47 - 41) / 3 = 2, Z.
  const int16_t first = int16_t(31 + (edit - 31) / 10 * 10);
  if (allFields) {
    for (int axis = 0; axis < 3; ++axis) SetItemRealPrec(kW, int16_t(first + 3 * axis), Axis(p, axis), Decimals());
  } else {
    SetItemRealPrec(kW, edit, Axis(p, (edit - first) / 3), Decimals());
  }
  return true;
}

// The direction of a picked line in the current CS.
void Angle(const GeoRef& ref, int16_t item) {
  trLine l{};
  if (ref.type != kGeoLine || !GetLineInCS(ref.slot, GetCurCS(), false, l)) return;
  // Measured from the line's start to its end in X and Y; Z plays no part. atan2 gives -180 to
  // 180, so a line from (0, 0) to (1, -1) comes out as -45 and is written as 315.
  double a = std::atan2(l.end[1] - l.start[1], l.end[0] - l.start[0]) * 180.0 / M_PI;
  if (a < 0) a += 360.0;
  SetItemRealPrec(kW, item, a, Decimals());
}

// Other types, and a circle whose record cannot be read, leave the item as it was.
void Radius(const GeoRef& ref, int16_t item) {
  if (ref.type == kGeoCircle) {
    trCircle c{};
    if (GetCircleRecord(ref.slot, false, c)) SetItemRealPrec(kW, item, c.radius, Decimals());
  } else if (ref.type == kGeoSolid && gHooks.solidRadius) {
    SetItemRealPrec(kW, item, gHooks.solidRadius(ref.slot), Decimals());
  }
}

// The group whose selection code decides the palette's mode: 0 points, 1 lines, 2 circles.
int32_t GroupOf(int32_t state) {
  // State 39 and all other states outside these ranges give -1, for which Ensure never changes the
  // mode.
  if ((state >= 4 && state <= 6) || (state >= 36 && state <= 38)) return 0;
  if (state >= 16 && state <= 18) return 1;
  if (state >= 24 && state <= 29) return 2;
  return -1;
}

// Re-opens the palette in the mode the selection implies; true when it did (the step ends).
bool Ensure(int32_t state) {
  const int32_t group = GroupOf(state);
  if (group < 0) return false;
  const int32_t code = SelectionConstructionCode(group);
  // The mode stays when the selection already fits it, or when the code is the resting state or
  // negative; the caller then goes on with its own step.
  if (code == state || code == kPaletteResting || code < 0) return false;
  if (gHooks.reopenPalette) {
    gHooks.reopenPalette(code);
  } else {
    // The state is set before the fill because the nested call reads it to choose its case. That
    // call has no pick, so it works from the selection, and its own Ensure stops when the
    // selection code equals the state.
    SetPaletteState(code);
    FillConstructionFields(false, kNoGeoRef, false, false, TPt3d{});
  }
  return true;
}

// field is the box number 4, 6 or 8, one below the input item 5, 7 or 9 it governs.
bool FromPanel(int16_t field) { return Inputs().HasPanelPoint(field); }

// The point labels of inputs 5 and 7 for the inputs the coordinate panel does not give.
void PointLabels() {
  if (!FromPanel(4)) Label(kGeoPoint, 1, 5);
  // A typed input 5 uses up no selected point, so the first one goes to item 7; otherwise item 7
  // takes the second.
  if (!FromPanel(6)) Label(kGeoPoint, FromPanel(4) ? 1 : 2, 7);
}

void LineEnds() {
  // The first entity the user selected decides, in selection order.
  GeoRef first = kNoGeoRef;
  std::vector<GeoRef> all;
  GetGeoSelectList().CollectAll(all);
  for (const GeoRef& r : all) {
    if (r.type == kGeoPoint || r.type == kGeoLine || r.type == kGeoCircle || r.type == kGeoCurve) {
      first = r;
      break;
    }
  }
  if (first.slot < 0) {
    SetText(5, "");
    TKSetItemVisible(kW, 6, false);
    TKSetItemVisible(kW, 7, false);
    return;
  }
  SetText(5, RefText(first));
  // Only a point needs a second point; another entity hides items 6 and 7 and leaves the text of 7
  // alone.
  const bool point = first.type == kGeoPoint;
  TKSetItemVisible(kW, 6, point);
  TKSetItemVisible(kW, 7, point);
  if (!point) return;
  // Index 1 is the second selected point; without one, item 7 is emptied rather than given the
  // "none" text.
  const GeoRef next = NthSelectedOfKindCollected(kGeoPoint, 1);
  SetText(7, next.slot >= 0 && next.type == kGeoPoint ? RefText(next) : std::string());
}

void StateZero(const GeoRef& ref, bool allFields, bool pointGiven, const TPt3d& given) {
  TPt3d p{};
  if (!PickedPosition(ref, pointGiven, given, &p)) return;
  const int16_t edit = GetCurEditItem(kW);
  const int16_t items[3] = {5, 7, 9};
  // Items 5, 7 and 9 hold X, Y and Z. Editing item 7 takes only Y; editing item 11, or allFields,
  // takes all three.
  for (int axis = 0; axis < 3; ++axis)
    if (allFields || edit == 11 || edit == items[axis]) SetItemRealPrec(kW, items[axis], Axis(p, axis), Decimals());
  if (ref.type == kGeoPoint && !pointGiven) SetText(11, RefText(ref));
}

}  // namespace

void SetConstructionFieldHooks(const ConstructionFieldHooks& hooks) { gHooks = hooks; }
const ConstructionFieldHooks& GetConstructionFieldHooks() { return gHooks; }

// A closed palette, or a state without a case such as 3 or 15, changes nothing.
void FillConstructionFields(bool picked, const GeoRef& ref, bool allFields, bool pointGiven, const TPt3d& given) {
  if (!GetWindowOfNumber(kW)) return;
  const int32_t state = GetPaletteState();
  auto stateOne = [&] {
    if (!FromPanel(4)) Label(kGeoPoint, 1, 5);
  };
  switch (state) {
    case 0:
      if (picked) StateZero(ref, allFields, pointGiven, given);
      return;
    case 1:
    case 10:
    case 20:
      if (!picked) return stateOne();
      // Coordinates come first: a circle picked while item 34 is edited gives its centre's Y, but
      // while item 7 is edited in state 1 it gives its radius.
      if (Coordinate(ref, allFields, pointGiven, given)) return;
      if (state == 1) {
        Angle(ref, 9);
        if (ref.type != kGeoPoint) Radius(ref, 7);
      } else if (state == 10) {
        Angle(ref, 7);
      } else {
        Radius(ref, 7);
      }
      return;
    case 2: return Label(kGeoCircle, 1, 5);
    // The second line is written first so that the text selection, moved by each Label, ends on
    // item 7 and not on item 9.
    case 4: if (Ensure(state)) return; Label(kGeoLine, 2, 7); return Label(kGeoLine, 1, 5);
    case 5: if (Ensure(state)) return; Label(kGeoLine, 1, 5); return Label(kGeoCircle, 1, 7);
    case 6: if (Ensure(state)) return; Label(kGeoCircle, 1, 5); return Label(kGeoCircle, 2, 7);
    case 11:
      if (picked) return Angle(ref, 7);
      return Label(kGeoCircle, 1, 5);
    case 12: return Label(kGeoLine, 1, 5);
    case 13:
      if (picked) {
        Coordinate(ref, allFields, pointGiven, given);
        return;
      }
      Label(kGeoPoint, 1, 5);
      return Label(kGeoLine, 1, 7);
    case 14: {
      if (!picked) return;
      TPt3d p{};
      if (!PickedPosition(ref, pointGiven, given, &p)) return;
      // The option box chooses the axis item 7 takes; Z goes to item 11 in both cases.
      const bool x = gHooks.optionBoxOn && gHooks.optionBoxOn();
      SetItemRealPrec(kW, 7, x ? p.x : p.y, Decimals());
      SetItemRealPrec(kW, 11, p.z, Decimals());
      return;
    }
    case 16:
      // Ensure comes before the pick here, so a pick can also switch the mode; in state 24 a pick
      // is handled first and the mode stays.
      if (Ensure(state)) return;
      if (picked) {
        Coordinate(ref, allFields, pointGiven, given);
        return;
      }
      return PointLabels();
    case 17: if (Ensure(state)) return; Label(kGeoPoint, 1, 5); return Label(kGeoCircle, 1, 7);
    case 18: if (Ensure(state)) return; Label(kGeoCircle, 1, 5); return Label(kGeoCircle, 2, 7);
    case 21:
      // There is no return after the labels: a point given without a picked entity still reaches
      // the coordinate item being edited.
      if (!picked) PointLabels();
      Coordinate(ref, allFields, pointGiven, given);
      return;
    case 22:
    case 23: {
      if (picked) {
        Coordinate(ref, allFields, pointGiven, given);
        return;
      }
      std::vector<GeoRef> all;
      GetGeoSelectList().CollectAll(all);
      const int16_t items[3] = {5, 7, 9};
      // Entities of any type are taken, three at most; an item without an entity keeps its text.
      for (int i = 0; i < 3 && i < int(all.size()); ++i)
        if (!FromPanel(int16_t(items[i] - 1))) SetText(items[i], RefText(all[size_t(i)]));
      return;
    }
    case 24:
      if (picked) {
        if (!Coordinate(ref, allFields, pointGiven, given)) Radius(ref, 9);
        return;
      }
      if (Ensure(state)) return;
      return PointLabels();
    case 25: case 26: case 27: case 28: case 29: {
      if (picked) return Radius(ref, 9);
      if (Ensure(state)) return;
      static const int32_t kinds[5][3] = {{kGeoPoint, 1, kGeoLine}, {kGeoPoint, 1, kGeoCircle}, {kGeoLine, 1, kGeoLine},
                                          {kGeoLine, 1, kGeoCircle}, {kGeoCircle, 1, kGeoCircle}};
      // State 28 reads row 3: the first line goes to item 5 and the first circle to item 7. State
      // 27 reads row 2, two lines, so item 7 asks for the second.
      const int32_t* k = kinds[state - 25];
      Label(k[0], 1, 5);
      // Two of one kind: the second one goes to input 7.
      return Label(k[2], k[0] == k[2] ? 2 : 1, 7);
    }
    case 36: if (Ensure(state)) return; Label(kGeoLine, 1, 5); return Label(kGeoCurve, 1, 7);
    case 37: if (Ensure(state)) return; Label(kGeoCircle, 1, 5); return Label(kGeoCurve, 1, 7);
    case 38: if (Ensure(state)) return; Label(kGeoCurve, 1, 5); return Label(kGeoCurve, 2, 7);
    case 39: return LineEnds();
    default: return;
  }
}

// A second registration for a state replaces the first, and a null handler removes it.
void RegisterToolStatePick(int32_t state, ToolStatePickHandler handler) {
  if (handler) gToolPicks[state] = handler;
  else gToolPicks.erase(state);
}

void ConstructionToolStatePick(bool option, const GeoRef& ref, bool shift, bool usePoint, const TPt3d* point,
                               int32_t value1, int32_t value2) {
  const int32_t state = GetPaletteState();
  if (state >= 0 && state <= 39) {
    const bool picked = ref.slot >= 0 && ref.type != kGeoNone;
    // option arrives as allFields; shift and the two values are not used for these states. A null
    // point passes a default one, but pointGiven is then false and it is not read.
    FillConstructionFields(picked, ref, option, usePoint && point, point ? *point : TPt3d{});
    return;
  }
  const auto it = gToolPicks.find(state);
  if (it != gToolPicks.end()) it->second(option, ref, shift, usePoint, point, value1, value2);
}

bool EnterCandidatePick() {
  // Set before anything can fail, so the state holds even when false is returned.
  SetPaletteState(kPalettePicking);
  bool opened = false;
  if (!GetWindowOfNumber(kCandidatePalette)) {
    const WindowTableHooks& table = GetWindowTableHooks();
    // Success needs the opener to be installed, to report success and to have left the window
    // findable under its number.
    if (!table.openDialogWindow || !table.openDialogWindow(kCandidatePaletteDlog, kCandidatePalette) ||
        !GetWindowOfNumber(kCandidatePalette))
      return false;
    opened = true;
    TKInitButton(true, kCandidatePalette, kPickCommit, 0);
    // The shape spreadsheet takes the result itself: nothing to discard from the palette.
    if (GetSheetLinkMode()) TKSetItemVisible(kCandidatePalette, kPickDiscard, false);
    else TKInitButton(true, kCandidatePalette, kPickDiscard, 0);
    TKInitCheck(true, 0, kCandidatePalette, kPickCheckBox, 0);
  }
  // Visibility is tested and the place copied before HideWindow, which clears the visible flag.
  if (WindowPtr w = GetWindowOfNumber(kW)) {
    // The coordinate rows are the construction palette's own items and go with it. The new
    // candidate palette takes the palette's place, where the inputs were being given; the
    // palette keeps its own place (under the CAD palette) for when it comes back.
    if (opened && w->visible) AlignWindowTo(kW, kCandidatePalette, false);
    HideWindow(w);
  }
  WindowPtr w = GetWindowOfNumber(kCandidatePalette);
  ShowWindow(w);
  SelectWindow(w);
  UpdateDeleteButton();
  return true;
}

void ShowCandidateSolutions() {
  GetGeoSelectList().Clear(!IsSpreadWalkerActive());
  // With window 15 already open just the state is set: window 11 is not hidden and window 15 is
  // not brought forward.
  if (!GetWindowOfNumber(kCandidatePalette)) EnterCandidatePick();
  else SetPaletteState(kPalettePicking);
  RefreshGeoWindow(false, nullptr);
}

void WireConstructionFields() {
  // Starts from the installed hooks so that their other members survive the set.
  PickHandoverHooks hooks = GetPickHandoverHooks();
  hooks.toolStatePick = ConstructionToolStatePick;
  SetPickHandoverHooks(hooks);
  SetShowSolutionsEntry(ShowCandidateSolutions);
}
