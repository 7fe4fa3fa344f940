#pragma once
// The free-hand coordinate-system drag: while Ctrl and Alt are held with a selection, the
// selected geometry (with everything connected to it) moves into temporary coordinate systems,
// one per home coordinate system, and a gizmo (three arrows, three rings and a centre cube)
// moves and turns it by changing those systems' matrices. When the keys are released the move
// is committed: a system used by nothing else is updated in place, any other gets a new system
// "FreeHand CS"; the gizmo offset is kept as the "FreehandCS" attribute. Main thread only.
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "display/geowindow/exploded_layout.h"
#include "geometry/georef.h"
#include "geometry/machine_cs.h"
#include "platform/quickdraw.h"
#include "platform/vecmat.h"

// Handle codes of the gizmo, in the order they are hit-tested after the rings.
enum : int32_t {
  kDragArrowX = 0, kDragArrowY = 1, kDragArrowZ = 2, kDragCube = 3,
  kDragRingX = 4, kDragRingY = 5, kDragRingZ = 6,
};
// Hit classes for the cursor: 1 an arrow, 2 a ring, 3 the cube, 0 none.
enum : int32_t { kDragHitNone = 0, kDragHitArrow = 1, kDragHitRing = 2, kDragHitCube = 3 };

struct DragSegment {
  TPt3d a, b;
};

struct DragHandle {
  int32_t code = -1;
  std::vector<DragSegment> segments;  // in the first group's temporary coordinates
  int32_t colour = 0;
  bool rectKnown = false;
  Rect rect{};
  // True when the handle's screen rectangle meets the square and one of its segments crosses it.
  bool Hit(const Rect& square, int16_t cs);
};

class GeoDragManipulator {
 public:
  struct Group {
    TempCSRef temp;
    trMatrix matrix;  // the temporary system's matrix, to make it anew after a rebuild
    std::set<GeoRef, GeoRefByTypeThenIndex> entities;
  };

  GeoDragManipulator();
  ~GeoDragManipulator();
  GeoDragManipulator(const GeoDragManipulator&) = delete;
  GeoDragManipulator& operator=(const GeoDragManipulator&) = delete;

  bool valid() const { return valid_; }
  const std::map<int16_t, Group>& groups() const { return groups_; }  // by home system
  const trMatrix& gizmo() const { return gizmo_; }
  int32_t attrKey() const { return attrKey_; }

  // Only entities of the first group's work piece take part.
  void AddEntity(const GeoRef& e);
  // The hit class under a screen point; with drag, a hit runs the drag, and the class is
  // returned only when the drag moved something.
  int32_t HitTest(Point screen, bool drag);
  // Polls the mouse until the button is up; true when a step was applied.
  bool TrackDrag(Point start, int32_t axis, bool turn);
  void ApplyDragStep(Point previous, Point current, int32_t axis, bool turn);
  void Draw();
  void Commit();
  bool CanUpdateInPlace(int16_t home, const Group& g) const;
  // The "FreehandCS" offset of system cs: false without the definition, the system's attribute
  // list or a text; p (when given) takes what the text holds.
  bool ReadPivot(int16_t cs, TPt3d* p) const;
  // The gizmo offset as system cs's "FreehandCS" text (nothing without the definition or list).
  void StorePivot(int16_t cs) const;
  // The gizmo centre in the first group's temporary coordinates.
  TPt3d GizmoCentre();
  const DragHandle& handle(int32_t code) const { return handles_[code]; }

 private:
  void ComputeSelectionBox();
  // A rebuild of the machine-side systems drops the temporary ones: each group gets a new one
  // with the matrix it had, and its entities move into it.
  void RenewTempCSs();
  void BuildHandles();
  TPt3d RotationCentre(int16_t cs);

  int16_t savedCS_ = 0;
  int32_t attrKey_ = -1;
  int32_t activeHandle_ = -1;
  trMatrix gizmo_;
  std::map<int16_t, Group> groups_;
  bool valid_ = false;
  bool boxStale_ = true;
  CBox3d box_;  // in the first work piece's coordinates
  Point press_{0, 0};
  DragHandle handles_[7];
  bool callbackRegistered_ = false;
};

// The live object (null when none).
GeoDragManipulator* LiveFreehandDrag();
// Ctrl and Alt down now (asked asynchronously) and a selection to drag.
bool FreehandDragKeysDown();
// The idle step: makes the object when the keys go down, commits and deletes it when they are up.
void UpdateFreehandDrag();
int32_t FreehandDragCursorKind();
bool FreehandDragMouseDown(Point pt, bool pass);
// The renderer's hook while it draws the geometry window.
void DrawFreehandDragGizmo();
// A selection change while the object lives: commit, delete, and build anew on the new selection.
void OnFreehandSelectionChanged();

// What the drag asks of the layers above; empty hooks: the geometry window's own refresh, no
// drag cursor, no readout, no selection-change callback.
struct FreehandDragHooks {
  void (*redrawGeoWindow)() = nullptr;
  // Every pass while a handle is dragged: the shell's drag cursor, then the mouse-position
  // readout after the step.
  void (*setDragCursor)() = nullptr;
  void (*updateMouseReadout)() = nullptr;
  // Selection-change callbacks of the shell.
  void (*addSelectionCallback)(void (*proc)()) = nullptr;
  void (*removeSelectionCallback)(void (*proc)()) = nullptr;
};
void SetFreehandDragHooks(const FreehandDragHooks& hooks);
const FreehandDragHooks& GetFreehandDragHooks();
