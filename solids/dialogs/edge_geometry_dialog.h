#pragma once
// The edges-to-geometry dialog (window 114): its button makes part geometry of the listed
// solid edges and faces' borders with the tolerance of its one value, as one undo step, and
// then of the selected profiler paths, as another. The value is kept as the dialog's default
// when it closes.
#include <cstdint>

#include "toolkit/dlog/cdlog.h"

constexpr int16_t kEdgesToGeometryDialogId = 15005;
constexpr int16_t kEdgesToGeometrySlot = 114;

enum : int16_t { kEdgesToGeometryConvert = 1, kEdgesToGeometryTolerance = 2 };

class CEdgesToGeometry : public CDlog {
 public:
  CEdgesToGeometry();
  ~CEdgesToGeometry() override;
  void ItemHit(int16_t item, EventRecord& event) override;
  void SaveValues() override;
  // The button is enabled exactly when it has something to convert; true when that changed
  // (its rectangle is then marked for repaint).
  bool UpdateButton();
};

// The open dialog (the object of slot 114), null when it is closed.
CEdgesToGeometry* OpenEdgesToGeometry();
// Opens the dialog, or brings it to the front when it is open; false closes it.
void ToggleEdgesToGeometryDialog(bool open);
// When the dialog is open: its button follows what there is to convert (the selection changed).
void UpdateEdgesToGeometryButton();

// The profiler's part: geometry made of the selected profiler paths with a tolerance. Empty
// until the profiler's path commands make geometry: the dialog then converts solid edges only.
void SetProfilerPathsToGeometry(void (*make)(double tolerance));
