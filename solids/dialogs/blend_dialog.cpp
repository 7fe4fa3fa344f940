/*
 * Runs the blend dialog in round, chamfer and variable mode, together with the markers that hold a
 * radius at points along edges for variable mode. The chosen picture button is the only record of
 * the mode, so code that needs it asks Mode(), and RefreshItems must follow a change of button.
 * Apply hands the dialog's values to the edge operations, with the markers packed as VRMark
 * records in variable mode. Those same records carry markers to and from the undo hooks. Markers
 * refer to geometry by solid and entity, which is checked against the solid's present body before
 * use.
 */
#include "solids/dialogs/blend_dialog.h"

#include "solids/windows/adv_solids.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "document/undo/dialog_undo_hooks.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "pathdata/curves/modeller_units.h"
#include "platform/memory.h"
#include "platform/window_slots.h"
#include "services/alerts.h"
#include "services/callback_lists.h"
#include "services/font_resources.h"
#include "services/geo_tool.h"
#include "solids/build/solid_history.h"
#include "solids/modeller/edge_pick.h"
#include "solids/selection/solid_list.h"
#include "solids/table/screen_boxes.h"
#include "solids/table/solid_table.h"
#include "toolkit/dlog/slot_dialogs.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_font.h"
#include "toolkit/items/item_picks.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_tracking.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/text_style.h"

namespace {

constexpr int16_t kPictureGroup = 4;
constexpr int16_t kEditFontRecord = 8;
constexpr int16_t kApplyFontRecord = 20;
constexpr int16_t kMarkerKind = 5;

// The defaults record: mode, value, option; 13 bytes as stored.
#pragma pack(push, 1)
struct BlendDefaults {
  int32_t mode = kBlendModeRound;
  double value = 0.1;
  uint8_t option = 0;
};
#pragma pack(pop)
// Load and Save move sizeof(BlendDefaults) bytes, so padding would change the stored record:
// packed it is 4 + 8 + 1 = 13 bytes, while usual 8-byte alignment would make it 24.
static_assert(sizeof(BlendDefaults) == 13);

// Waits for the user's click when a marker is added. While it is null, the add button ends up
// deleting the marker it has just made.
bool (*gClick)(BlendClick* out) = nullptr;

std::string Text(int16_t list, int16_t item) {
  char buf[256] = {};
  getlocalresstr(buf, list, item);
  return buf;
}

// The entity still names something of the solid's present body.
bool EntityOfSolid(int32_t solid, UBiEntity entity) {
  // The solid is checked first, so its body is looked up only for a valid solid. An entity left
  // over from a body since replaced fails the comparison below.
  if (!IsValidGeo(GeoRef{solid, kGeoSolid})) return false;
  const CBiEntity e(entity);
  return e.is() && e.body_id() == GetSolidBiId(solid);
}

void DrawMarker(CVRTool* m) {
  if (m) m->Draw();
}

}  // namespace

int16_t GetBlendDialogId() { return kBlendDialogId; }

// ---- Markers ------------------------------------------------------------------------------

CVRTool::CVRTool() : CTool(kMarkerKind, kMarkerEdgePict, kMarkerMaskPict) {}

// Geometry type 3 is a vertex and type 1 an edge, here and in the methods below.
bool CVRTool::IsAtVertex() const {
  return EntityOfSolid(solid_, entity_) && CBiEntity(entity_).geometry_type() == 3;
}

// A marker on an edge is valid while that edge is in the solid selection list. One at a vertex
// needs just one of the edges meeting there to be listed, so it survives when the others are
// deselected.
bool CVRTool::IsValid() const {
  if (!EntityOfSolid(solid_, entity_)) return false;
  const CSolidList& list = GetSolidSelectList();
  const CBiGeometry g(entity_);
  if (g.type() == 1) return list.Contains(solid_, entity_);
  if (g.type() != 3) return false;
  const CBiVertex v(g);
  for (int k = 0; k < v.n_edges(); ++k)
    if (list.Contains(solid_, v.edge_n(k).entity())) return true;
  return false;
}

TPt3d CVRTool::GetPosition(TPt3d* out) const {
  const TPt3d q = Evaluate();
  if (out) *out = q;
  return q;
}

// Gives the marker's point in the current coordinate system. When the entity is stale or the edge
// can't be evaluated, the last good point is returned, expressed in the system that was current
// when it was computed.
TPt3d CVRTool::Evaluate() const {
  if (!EntityOfSolid(solid_, entity_)) return last_;
  const CBiGeometry g(entity_);
  CBiPoint p;
  if (g.type() == 3) {
    p = CBiVertex(g).point();
  } else if (g.type() == 1) {
    const CBiEdge e(g);
    if (!e.eval(parameter_, &p)) return last_;
    p = SnapToEdgeDisplay(e, p);
  } else {
    return last_;
  }
  TPt3d q = p.pt3d();
  // The modeller's point is scaled to part units before the move from the solid's coordinate
  // system to the current one; the transform works on scaled values.
  const double f = ModellerFromFactor();
  q.x *= f, q.y *= f, q.z *= f;
  TransformPosCS(q, GetSolidCS(solid_), GetCurCS(), true);
  last_ = q;
  return q;
}

// The solid and entity must be stored before IsAtVertex is asked, since it reads them. The result
// tells the caller whether the marker sits at a vertex; the parameter matters just on edges.
bool CVRTool::PlaceOn(int32_t solid, UBiEntity entity, double parameter) {
  solid_ = solid;
  entity_ = entity;
  parameter_ = parameter;
  const bool atVertex = IsAtVertex();
  SetPict(atVertex ? kMarkerVertexPict : kMarkerEdgePict);
  SetPlaced(true);
  return atVertex;
}

void CVRTool::SetFromMark(const VRMark& mark) {
  radius_ = mark.radius;
  // A mark holds the entity's id, which is looked up in the body the solid has now. If nothing is
  // found the entity becomes 0.
  const CBiGeometry g(GetSolidBiId(mark.solid), CBiId(mark.id));
  PlaceOn(mark.solid, g.is() ? g.entity() : 0, mark.parameter);
}

VRMark CVRTool::GetMark() const {
  VRMark m;
  m.solid = solid_;
  // An id of 0 marks an entity that no longer belongs to the solid's body.
  m.id = EntityOfSolid(solid_, entity_) ? uint64_t(CBiEntity(entity_).id()) : 0;
  m.parameter = parameter_;
  m.radius = radius_;
  return m;
}

// True with noTarget set means the drop was handled but no selected edge lay under the point.
// Callers must test both values before keeping the marker.
bool CVRToolSet::AcceptDrop(Point pt, int32_t n, bool* noTarget, bool undoRecorded) {
  if (noTarget) *noTarget = false;
  if (!CToolSet::AcceptDrop(pt, n, noTarget, undoRecorded)) return false;
  EdgePick pick;
  if (!PickSelectedEdge(pt, &pick)) {
    if (noTarget) *noTarget = true;
    return true;
  }
  CVRTool* m = Marker(n);
  if (!m) return false;
  double t = 0;
  // Turns the picked point into the edge's own parameter, which Evaluate later feeds back to the
  // edge to find the position.
  CBiEdge(pick.edge).param(pick.point, &t);
  m->PlaceOn(pick.solid, pick.edge, t);
  return true;
}

void CVRToolSet::Select(int32_t n) {
  // The old marker gets its plain picture back before the base class changes the current index;
  // afterwards GetCurrent would no longer lead to it.
  if (CVRTool* old = Marker(GetCurrent())) {
    old->SetPict(old->IsAtVertex() ? kMarkerVertexPict : kMarkerEdgePict);
    DrawMarker(old);
  }
  CToolSet::Select(n);
  if (CVRTool* m = Marker(GetCurrent())) {
    m->SetPict(kMarkerCurrentPict);
    DrawMarker(m);
    if (CBlending* d = OpenBlending()) d->ShowMarkerRadius(GetCurrent());
  }
}

// ---- The dialog -----------------------------------------------------------------------------

CBlending::CBlending() : CDlog(kBlendDialogId, kBlendDialogSlot, false), markers_(kBlendDialogSlot) {
  LoadToolPictures(kMarkerKind, kMarkerEdgePict, kMarkerMaskPict);
  LoadToolPicture(7100, kMarkerCurrentPict);
  LoadToolPicture(7101, kMarkerVertexPict);
  InitItems();
  LoadDefaults();
  // The order matters: InitItems creates the buttons, LoadDefaults selects one, and RefreshItems
  // reads that choice to show the right items.
  RefreshItems();
  SetDefaultItem(kBlendApply);
  // The dialog's markers see a mouse-down in the geometry window before anything else.
  RegisterClickHandler(
      0, [](Point pt, bool, bool, void* self) { return static_cast<CBlending*>(self)->HandleToolClick(pt); }, this);
}

void CBlending::Open() {
  CDlog::Open();
  // Saved defaults may have restored variable mode without a button being hit, so the selected
  // edges get their markers here.
  if (Mode() == kBlendModeVariable) MarkSelectedEdges(true);
}

CBlending::~CBlending() {
  // The handler holds a bare pointer to this dialog, so it is removed first. SaveValues must also
  // run while the items can still be read.
  UnregisterClickHandler(0, this);
  SaveValues();
  // The advanced-solids palette's blend button comes up with the dialog.
  CAdvSolids::SetOpButton(kOpRound, false);
  // Markers go before the pictures they are drawn with are freed.
  markers_.RemoveAllTools();
  FreeToolPictures(kMarkerEdgePict, kMarkerMaskPict);
  FreeToolPictures(kMarkerCurrentPict, kMarkerVertexPict);
}

namespace {
// Round mode hands a pick (a picked circle's radius or a measured value) to the value item.
void BlendValueFilter(int16_t window, int16_t item, const ItemPick& pick) {
  if (TKGetItemValue(window, kBlendRoundButton) == 0 || pick.pointGiven) return;
  // The radius of the picked circle comes with the geometry window's pick (later): until then a
  // pick leaves the value as it is.
  (void)item;
}
}  // namespace

void CBlending::InitItems() {
  const int16_t s = GetWindowNumber();
  FontRec edit{0, 0};
  GetFontRes(&edit, kEditFontRecord);
  SetDlogEditFont(s, edit.font, edit.size, false);
  TKInitNumericEditText(true, s, kBlendValue, 0, kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr,
                        AsExtra(BlendValueFilter));
  TKInitStaticText(true, s, kBlendLabel, 0);
  TKInitPictureButton(true, true, s, kBlendRoundButton, 0, kPictureGroup);
  TKInitPictureButton(true, false, s, kBlendChamferButton, 0, kPictureGroup);
  TKInitPictureButton(true, false, s, kBlendVariableButton, 0, kPictureGroup);
  FontRec apply{0, 0};
  GetFontRes(&apply, kApplyFontRecord);
  const TextStyleBlock applyText = TKTextStyle(Text(25, IsEditing() ? 10 : 9).c_str(), apply.font, apply.size);
  TKInitTextPictButton(true, false, s, kBlendApply, &applyText, 0);
  TKInitCheck(true, 0, s, kBlendOption, 0);
  // The marker picture is the dialog resource's own picture item, drawn by the toolbox.
  TKInitGenericItem(true, s, kBlendAddMarker, 0);
}

void CBlending::LoadDefaults() {
  BlendDefaults d;
  // Without stored defaults the initialisers stand: round mode, 0.1 and the option off. A mode
  // that is neither variable nor chamfer also selects the round button.
  if (defaults) defaults->Load(&d, sizeof d);
  const int32_t mode = d.mode;
  const int16_t button = mode == kBlendModeVariable ? kBlendVariableButton
                         : mode == kBlendModeChamfer ? kBlendChamferButton
                                                     : kBlendRoundButton;
  const int16_t s = GetWindowNumber();
  TKSelectPictButton(s, button, true);
  SetItemRealValue(s, kBlendValue, double(d.value));
  TKSetItemValue(s, kBlendOption, d.option ? 1 : 0, false);
  if (WindowPtr w = GetWindow()) SelectDialogItemText(w, kBlendValue, 0, 32767);
}

void CBlending::SaveValues() {
  if (!HasWindow() || !defaults) return;
  const int16_t s = GetWindowNumber();
  BlendDefaults d;
  d.mode = Mode();
  d.value = GetItemReal(s, kBlendValue);
  d.option = uint8_t(TKGetItemValue(s, kBlendOption) != 0);
  defaults->Save(&d, sizeof d);
}

int32_t CBlending::Mode() const {
  if (TKGetItemValue(GetWindowNumber(), kBlendVariableButton)) return kBlendModeVariable;
  if (TKGetItemValue(GetWindowNumber(), kBlendChamferButton)) return kBlendModeChamfer;
  return kBlendModeRound;
}

int16_t CBlending::GetItemPictID(int16_t item, int16_t variant) {
  // For example, item 5 gives 31535, or 31635 for variant 1; the apply item while editing gives
  // 30081 or 30181. The sum must stay within 32767 to fit the 16-bit result.
  int32_t id = item == kBlendApply ? (IsEditing() ? 30081 : 30080) : 31530 + item;
  if (variant == 1) id += 100;
  return int16_t(id);
}

// Writes just what the mode uses: the value for round and chamfer, the option for round alone. In
// variable mode both items keep their contents, as the radii belong to the markers.
void CBlending::SetValues(int32_t mode, double value, bool option) {
  const int16_t button = mode == kBlendModeVariable ? kBlendVariableButton
                         : mode == kBlendModeChamfer ? kBlendChamferButton
                                                     : kBlendRoundButton;
  const int16_t s = GetWindowNumber();
  TKSelectPictButton(s, button, true);
  if (mode == kBlendModeChamfer || mode == kBlendModeRound) SetItemRealValue(s, kBlendValue, value);
  if (mode == kBlendModeRound) TKSetItemValue(s, kBlendOption, option ? 1 : 0, false);
  RefreshItems();
}

void CBlending::RefreshItems() {
  const int32_t mode = Mode();
  const int16_t s = GetWindowNumber();
  TKSetItemVisible(s, kBlendAddMarker, mode == kBlendModeVariable);
  TKSetItemVisible(s, kBlendOption, mode != kBlendModeChamfer);
  TKSetItemTitle(s, kBlendLabel, Text(5, mode == kBlendModeChamfer ? 6 : 9).c_str());
  TKSetItemTitle(s, kBlendOption, Text(5, mode == kBlendModeVariable ? 34 : 35).c_str());
  UpdateApply();
}

void CBlending::UpdateApply() {
  // The value item and its label are disabled in one case, variable mode with no markers, where
  // there is no marker for a typed radius to go to.
  const bool on = !(Mode() == kBlendModeVariable && markers_.CountTools() == 0);
  const int16_t s = GetWindowNumber();
  TKEnableItem(s, kBlendValue, on);
  TKEnableItem(s, kBlendLabel, on);
  if (WindowPtr w = GetWindow(); w && on) SelectDialogItemText(w, kBlendValue, 0, 32767);
}

void CBlending::ItemHit(int16_t item, EventRecord& event) {
  const int16_t s = GetWindowNumber();
  switch (item) {
    case kBlendApply: {
      if (!TKTrackDrawnButton(s, item)) return;
      // Holding the option key at the time of the hit turns replace off.
      const bool replace = !EventHasOptionKey(&event);
      const bool option = TKGetItemValue(s, kBlendOption) != 0;
      const double value = GetItemReal(s, kBlendValue);
      switch (Mode()) {
        case kBlendModeRound: RoundEdges(option, value, replace); break;
        case kBlendModeChamfer: ChamferEdges(value, replace); break;
        default: {
          Handle marks = nullptr;
          // GetMarks leaves the handle null when there are no markers. Otherwise it belongs to
          // this code, which disposes of it after the operation.
          GetMarks(&marks);
          RoundEdgesVariable(marks, option, replace);
          if (marks) DisposeHandle(marks);
        }
      }
      return;
    }
    case kBlendValue:
      // In variable mode a typed value goes straight to the current marker. The other modes read
      // the item when Apply is hit.
      if (Mode() == kBlendModeVariable) SetMarkerRadius(markers_.GetCurrent(), GetItemReal(s, kBlendValue));
      return;
    case kBlendOption:
      TKToggleCheck(s, item);
      return;
    case kBlendRoundButton:
    case kBlendVariableButton:
    case kBlendChamferButton:
      TKSelectPictButton(s, item, false);
      RefreshItems();
      // RefreshItems has already run with the new mode, which MarkSelectedEdges requires, as it
      // returns at once in any other mode. Choosing round or chamfer discards the markers instead.
      if (item == kBlendVariableButton) {
        MarkSelectedEdges(true);
        return;
      }
      markers_.RemoveAllTools();
      break;
    case kBlendAddMarker: {
      auto* m = new CVRTool();
      // The marker joins the set before the click because AcceptDrop addresses it by index. It is
      // deleted again unless the drop was accepted and found an edge; missed starts true so that a
      // cancelled click counts as a miss.
      const int32_t n = markers_.AddTool(m) - 1;
      m->SetRadius(GetItemReal(s, kBlendValue));
      BlendClick click;
      bool missed = true;
      bool dropped = false;
      if (gClick && gClick(&click)) dropped = markers_.AcceptDrop(click.where, n, &missed, false);
      if (!dropped || missed) markers_.DeleteTool(n);
      else markers_.Select(n);
      break;
    }
    default:
      return;
  }
  UpdateApply();
}

// Returns the index that was set, or a substitute when n is out of range. With three markers, 1
// sets that marker and returns 1, -1 returns 3 and 5 returns 2, both without storing anything.
int32_t CBlending::SetMarkerRadius(int32_t n, double radius) {
  const int32_t count = markers_.CountTools();
  if (n < 0) return count;
  if (n >= count) return count - 1;
  markers_.Marker(n)->SetRadius(radius);
  return n;
}

void CBlending::ShowMarkerRadius(int32_t n) {
  const CVRTool* m = markers_.Marker(n);
  if (!m) return;
  SetItemRealValue(GetWindowNumber(), kBlendValue, m->GetRadius());
  if (WindowPtr w = GetWindow()) SelectDialogItemText(w, kBlendValue, 0, 32767);
}

// With add false, no markers are created; the existing ones are purged and the first that remains
// is selected.
void CBlending::MarkSelectedEdges(bool add) {
  if (Mode() != kBlendModeVariable) return;
  markers_.PurgeInvalidTools();
  if (add) {
    CSolidList& list = GetSolidSelectList();
    list.ResetIterator(kSolidListEdge);
    int32_t solid = 0;
    SolidListItem item;
    while (list.NextEntity(&solid, &item)) {
      const CBiEdge e{UBiEntity(item.tag)};
      if (!e.is()) continue;
      for (int k = 0; k < e.n_vertices(); ++k) {
        const CBiVertex v = e.vertex_n(k);
        if (!v.is()) continue;
        // Edges that meet share a vertex, so solid and id are compared first. Two edges joined at
        // a corner have four ends but get three markers.
        bool have = false;
        for (int32_t i = 0; i < markers_.CountTools() && !have; ++i) {
          const VRMark m = markers_.Marker(i)->GetMark();
          have = m.solid == solid && m.id == uint64_t(v.id());
        }
        if (have) continue;
        auto* m = new CVRTool();
        m->SetRadius(GetItemReal(GetWindowNumber(), kBlendValue));
        m->PlaceOn(solid, v.entity(), 0);
        markers_.AddTool(m);
        m->Draw();
      }
    }
  }
  if (markers_.CountTools() > 0) {
    markers_.Select(0);
    UpdateApply();
    SelectSlot(GetWindowNumber(), 1);
  }
}

void CBlending::LoadMarkers(Handle marks) {
  markers_.RemoveAllTools();
  if (!marks) return;
  // Integer division ignores an incomplete record at the end.
  const int32_t n = int32_t(GetHandleSize(marks) / Size(sizeof(VRMark)));
  for (int32_t i = 0; i < n; ++i) {
    VRMark r;
    std::memcpy(&r, *marks + size_t(i) * sizeof r, sizeof r);
    // Marks whose id no longer resolves in the solid's body are dropped, so fewer markers may
    // result than there were records.
    if (!CBiGeometry(GetSolidBiId(r.solid), CBiId(r.id)).is()) continue;
    auto* m = new CVRTool();
    m->SetRadius(GetItemReal(GetWindowNumber(), kBlendValue));
    m->SetFromMark(r);
    markers_.AddTool(m);
    m->Draw();
  }
  if (markers_.CountTools() > 0) markers_.Select(markers_.CountTools() - 1);
  UpdateApply();
}

// The caller owns the handle and must dispose of it. A null result means either no markers or no
// memory.
void CBlending::GetMarks(Handle* out) const {
  if (!out) return;
  *out = nullptr;
  const int32_t n = markers_.CountTools();
  if (n == 0) return;
  Handle h = NewHandle(Size(n) * Size(sizeof(VRMark)));
  if (!h) return;
  for (int32_t i = 0; i < n; ++i) {
    const VRMark m = markers_.Marker(i)->GetMark();
    std::memcpy(*h + size_t(i) * sizeof m, &m, sizeof m);
  }
  *out = h;
}

bool CBlending::HandleToolClick(const Point& where) {
  const SolidViewHooks& view = GetSolidViewHooks();
  if (!view.worldToView || markers_.CountTools() == 0) return false;
  // Marker positions come in the current coordinate system, so the view is set to it before they
  // are projected.
  if (view.setDisplayCS) view.setDisplayCS(GetCurCS(), 0);
  int32_t hit = -1;
  // Squared distances are compared, which spares the square root. Because the test is d <= best, a
  // marker exactly at the limit still counts, and of two equally near the later one wins.
  double best = kEdgePickPixels * kEdgePickPixels;
  for (int32_t i = 0; i < markers_.CountTools(); ++i) {
    double x = 0, y = 0;
    if (!view.worldToView(markers_.Marker(i)->GetPosition(nullptr), &x, &y)) continue;
    const double d = (x - where.h) * (x - where.h) + (y - where.v) * (y - where.v);
    if (d <= best) best = d, hit = i;
  }
  // False reports that no marker was close enough; the selection is then unchanged.
  if (hit < 0) return false;
  markers_.Select(hit);
  UpdateApply();
  SelectSlot(GetWindowNumber(), 1);
  return true;
}

// Null when the slot is empty or holds a dialog of another class, so callers test the result.
CBlending* OpenBlending() { return dynamic_cast<CBlending*>(SlotDialog(kBlendDialogSlot, kBlendDialogId)); }

void OpenBlendDialog(bool open) {
  if (open) {
    if (OpenBlending()) {
      SelectSlot(kBlendDialogSlot, 1);
      return;
    }
    OpenNewDialog(new CBlending());
    return;
  }
  CloseSlotDialog(kBlendDialogSlot);
}

void SetBlendTrackClick(bool (*click)(BlendClick* out)) { gClick = click; }

void InstallBlendDialog() {
  SetBlendDialogHooks(BlendDialogHooks{[] {
    if (CBlending* d = OpenBlending()) d->LoadMarkers(nullptr);
  }});
  // The current table is copied and one entry replaced, which keeps the hooks others have set.
  SolidTableHooks t = GetSolidTableHooks();
  t.refreshBlendingDialog = [] {
    if (CBlending* d = OpenBlending()) d->MarkSelectedEdges(false);
  };
  SetSolidTableHooks(t);
  BlendMarkerUndoHooks u;
  u.getMarks = [](std::vector<uint8_t>* out) {
    CBlending* d = OpenBlending();
    // False means no dialog is open, while true with empty bytes means it is open without markers.
    if (!d) return false;
    Handle h = nullptr;
    d->GetMarks(&h);
    out->clear();
    if (h) {
      out->assign(*h, *h + GetHandleSize(h));
      DisposeHandle(h);
    }
    return true;
  };
  u.loadMarkers = [](const std::vector<uint8_t>& records) {
    // Restoring markers opens the dialog if needed. Any markers that opening adds for selected
    // edges are removed by LoadMarkers.
    if (!OpenBlending()) OpenBlendDialog(true);
    CBlending* d = OpenBlending();
    if (!d) return;
    if (records.empty()) {
      d->LoadMarkers(nullptr);
      d->UpdateApply();
      return;
    }
    if (d->Mode() != kBlendModeVariable) {
      // Selecting the button directly avoids ItemHit, which would also mark the selected edges.
      TKSelectPictButton(d->GetWindowNumber(), kBlendVariableButton, true);
      d->RefreshItems();
    }
    Handle h = nullptr;
    if (PtrToHand(records.data(), &h, Size(records.size())) != 0) return;
    d->LoadMarkers(h);
    DisposeHandle(h);
  };
  SetBlendMarkerUndoHooks(u);
}
