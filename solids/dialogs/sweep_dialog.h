#pragma once
// The sweep dialogs: the sheet sweep (window slot 111) and the solid sweep (126), one class for
// both. The user drags a first-rail marker (and then a second-rail marker) from the dialog onto
// curves of the geometry window, chooses the frame, rail, blend and corner options, and runs the
// sweep on the selected sections (sweep_ops.h). The markers follow their entities; the dialog
// forgets them when the workgroup is left, and the undo of a modelling step brings them back.
#include <cstdint>

#include "platform/events.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "services/geo_tool.h"
#include "solids/operations/sweep_ops.h"
#include "toolkit/dlog/cdlog.h"

constexpr int16_t kSweepSheetSlot = 111;
constexpr int16_t kSweepSolidSlot = 126;
constexpr int16_t kSweepSheetDialogId = 15008;
constexpr int16_t kSweepSolidDialogId = 15018;

enum : int16_t {
  kSweepRun = 1,
  kSweepValue2 = 2,
  kSweepValue2Label = 4,
  kSweepRail1Source = 5,
  kSweepRail2Source = 6,
  kSweepFrameWorld = 7,   // 7, 8, 9: frame modes 0, 1, 2
  kSweepRailMode1 = 11,   // 11, 12, 13: rail modes 1, 2, 3
  kSweepOptionOff = 15,   // 15, 16: option flag 0, 1
  kSweepChoice0 = 17,     // 17, 18, 19: option choice 0, 1, 2
  kSweepValue1 = 21,
  kSweepRailVariant = 24,
};

// Marker kinds and their picture slots: the first rail's, the second rail's.
constexpr uint16_t kSweepRail1Kind = 8;
constexpr uint16_t kSweepRail2Kind = 10;

// The 25 bytes kept as the dialog's defaults: value 1, the chosen items of the four radio
// groups, value 2, the check box.
#pragma pack(push, 1)
struct SweepDialogDefaults {
  double value1 = 0.1;
  int16_t radios[4] = {8, 13, 15, 17};
  double value2 = 0.1;
  uint8_t railVariant = 0;
};
#pragma pack(pop)
static_assert(sizeof(SweepDialogDefaults) == 25);

// Item 2's value kept between 0 and 1.
double ClampSweepFraction(double v);

class CSweep : public CDlog {
 public:
  explicit CSweep(int16_t slot);
  ~CSweep() override;
  void ItemHit(int16_t item, EventRecord& event) override;
  void SaveValues() override;
  int16_t GetItemPictID(int16_t item, int16_t variant) override;

  // The options the items give, and a record shown in them.
  SweepOptions GetValues() const;
  void SetValues(const SweepOptions& o);
  // The markers replaced by the records of the handle (null: none); records naming no valid
  // entity, or a point joined to nothing, are skipped.
  void SetRails(Handle rails);
  // A new handle of one SweepRail per marker in set order; null (both flags cleared) with none.
  void GetRails(Handle* out);
  void ClearRails();
  void DrawRails();
  // A mouse-down in the geometry window (event.where in its local coordinates): false when no
  // marker was hit.
  bool HandleToolClick(const EventRecord& event);
  void RemoveInvalidRails();
  int32_t CountRails() const { return markers_.CountTools(); }
  bool Rail1Placed() const { return rail1_; }
  bool Rail2Placed() const { return rail2_; }
  bool MakesSolid() const { return GetWindowNumber() == kSweepSolidSlot; }
  CGeoToolSet& Markers() { return markers_; }
  // The picture items 5 and 6 show for the present rail state.
  int16_t RailPictureId(int16_t item) const;

 private:
  void InitItems();
  void LoadDefaults();
  void UpdateValueItems();
  void EnableChoices(bool on);
  void AddMarker(uint16_t kind);
  void RedrawRailItems();

  CGeoToolSet markers_;
  bool rail1_ = false;
  bool rail2_ = false;
};

// The open dialog of a slot (111 or 126), null when it is closed.
CSweep* OpenSweep(int16_t slot);
// Opens the dialog (or brings it forward); false closes it.
void OpenSweepSheetDialog(bool open);
void OpenSweepSolidDialog(bool open);

// The dialog of the sheet or solid sweep opened (or brought forward) showing a recorded step: its
// options and its rails.
void ShowSweepValues(bool solid, const SweepOptions& options, Handle rails);

// Where the user lets go of a marker dragged from item 5 or 6, in the geometry window; headless,
// a test or script gives it. False: the drag was given up.
struct SweepDrop {
  Point where{};
};
void SetSweepTrackDrop(bool (*drop)(SweepDrop* out));

// The open dialogs' rail markers drawn into the geometry window (its redraw calls this).
void DrawSweepRails();

// After geometry was deleted: the open dialogs drop the markers whose entity is gone.
void RemoveInvalidSweepRails();

// Fills the hooks below the dialogs: the workgroup's forgetting of sweep geometry, the undo
// states' rails, the palettes' and the history edit's openers.
void InstallSweepDialogs();
