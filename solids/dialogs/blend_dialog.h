#pragma once
// The blend dialog: chamfer, round or variable round of the selected solid edges, from window
// slot 50. In variable mode the user places markers on the selected edges and at their
// vertices, each with its own radius; Apply runs the blend operations (blend_ops.h).
#include <cstdint>

#include "platform/quickdraw.h"
#include "services/ctool.h"
#include "solids/bi/body_interface.h"
#include "solids/dialogs/dialog_kit.h"
#include "solids/operations/blend_ops.h"
#include "toolkit/dlog/cdlog.h"

constexpr int16_t kBlendDialogId = 15023;
constexpr int16_t kBlendDialogSlot = 50;
int16_t GetBlendDialogId();

// Items of the dialog.
enum : int16_t {
  kBlendApply = 1,
  kBlendValue = 2,
  kBlendLabel = 4,
  kBlendOption = 5,
  kBlendRoundButton = 6,
  kBlendVariableButton = 7,
  kBlendChamferButton = 8,
  kBlendAddMarker = 9,
};
enum : int32_t { kBlendModeChamfer = 0, kBlendModeRound = 1, kBlendModeVariable = 2 };

// Picture slots of the markers: edge marker, the mask of every marker, the current marker,
// vertex marker.
enum : int16_t { kMarkerEdgePict = 34, kMarkerMaskPict = 35, kMarkerCurrentPict = 36, kMarkerVertexPict = 37 };

// One marker: on an edge at a parameter, or at a vertex; its radius in part units.
class CVRTool : public CTool {
 public:
  CVRTool();
  // The marker's point in the current CS (part units); its last one when the entity is gone.
  TPt3d GetPosition(TPt3d* out) const override;
  CTool* Clone() const override { return new CVRTool(*this); }

  bool IsAtVertex() const;
  // The solid and entity exist, and the edge (or an edge at the vertex) is selected.
  bool IsValid() const override;
  // The vertex flag.
  bool PlaceOn(int32_t solid, UBiEntity entity, double parameter);
  void SetFromMark(const VRMark& mark);
  VRMark GetMark() const;
  void SetRadius(double r) { radius_ = r; }
  double GetRadius() const { return radius_; }
  int32_t Solid() const { return solid_; }
  UBiEntity Entity() const { return entity_; }
  double Parameter() const { return parameter_; }

 private:
  int32_t solid_ = 0;
  UBiEntity entity_ = 0;
  double parameter_ = 0;
  double radius_ = 0;
  mutable TPt3d last_{};
  TPt3d Evaluate() const;
};

class CVRToolSet : public CToolSet {
 public:
  explicit CVRToolSet(int16_t slot) : CToolSet(slot) {}
  CVRTool* Marker(int32_t n) const { return static_cast<CVRTool*>(GetTool(n)); }
  // A drop of marker n at a point of the graphics window: false when the base refuses it;
  // *noTarget when no selected edge lies under it (the marker then stays where it was).
  bool AcceptDrop(Point pt, int32_t n, bool* noTarget, bool undoRecorded) override;
  void Select(int32_t n) override;
};

class CBlending : public CDlog {
 public:
  CBlending();
  ~CBlending() override;
  void ItemHit(int16_t item, EventRecord& event) override;
  void SaveValues() override;
  int16_t GetItemPictID(int16_t item, int16_t variant) override;
  // Shows the dialog; in variable mode the selected edges get their markers.
  void Open() override;

  void SetValues(int32_t mode, double value, bool option);
  int32_t Mode() const;
  void RefreshItems();
  void UpdateApply();
  // Null marks: every marker goes.
  void LoadMarkers(Handle marks);
  // A new handle of the markers' records in set order; null when there is none.
  void GetMarks(Handle* out) const;
  void MarkSelectedEdges(bool add);
  // A click in the graphics window: the marker under it made current; false when none.
  bool HandleToolClick(const Point& where);
  // n < 0: the marker count; n beyond the last: count - 1; else marker n's radius is set.
  int32_t SetMarkerRadius(int32_t n, double radius);
  void ShowMarkerRadius(int32_t n);
  CVRToolSet& Markers() { return markers_; }

 private:
  void InitItems();
  void LoadDefaults();

  CVRToolSet markers_;
};

// The open dialog (the object of slot 50), null when it is closed.
CBlending* OpenBlending();
void OpenBlendDialog(bool open);

// The point (geometry window) the user clicks after item 9; headless, a test or script gives
// it. Null: the click is in empty space. Whether the point lies on the dialog or the trash is
// the tool set's drop rule.
struct BlendClick {
  Point where{};
};
void SetBlendTrackClick(bool (*click)(BlendClick* out));

// Fills the hooks below the dialog: the solid table's status change, the operations' marker
// clearing and the undo states' markers.
void InstallBlendDialog();
