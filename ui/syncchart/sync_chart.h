#pragma once
// The synchronisation chart (window 201, 'WIND' 900): the operations of all flows side by side on
// one time scale, one 64-pixel column per flow, each item a block as tall as its duration, each
// sync point a line across the columns of the flows that wait for it. The user places, moves and
// removes sync points, reorders a flow's operations and chooses the owners of a shared spindle's
// speed; every edit is written straight back into the operations.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/wind/cwind.h"
#include "ui/syncchart/sync_item_list.h"

class DlogDefaults;

inline constexpr int16_t kSyncChartWindow = 201;
inline constexpr int16_t kSyncChartWind = 900;
inline constexpr int16_t kStrokeDlogWindow = 209;
// Window coordinates before scrolling: the left edge of the header band, the titles' line, the y
// of time 0 and the time axis' x.
inline constexpr int16_t kSyncLeft = 40;
inline constexpr int16_t kSyncTitleY = 110;
inline constexpr int16_t kSyncTimeTop = 114;
inline constexpr int16_t kSyncChartTop = 112;
inline constexpr int16_t kSyncAxisX = 36;
inline constexpr int16_t kSyncColumn = 64;

// The chart's cursors ('CURS'): the start and the end of a block, a place that takes dragged
// operations and no such place; 0 the arrow.
inline constexpr int16_t kSyncCursorArrow = 0, kSyncCursorStart = 2011, kSyncCursorEnd = 2012,
                         kSyncCursorDrop = 2013, kSyncCursorNoDrop = 2014;
// The plates of the header band's columns in modes 1 to 3 (this and the next two pictures).
inline constexpr int16_t kSyncModePlate = 20043;
// The help item of the chart's blocks (its balloon text is the window's help number 99).
inline constexpr int16_t kSyncBlockHelpItem = 99;

enum SyncMode : int16_t { kSyncModeSyncs = 1, kSyncModeOrder = 2, kSyncModeSpindle = 3 };
enum SyncControl : int16_t {
  kSyncCtlRemove = 5, kSyncCtlPlace = 6, kSyncCtlStroke = 7, kSyncCtlPrevWP = 8, kSyncCtlWPName = 9,
  kSyncCtlNextWP = 10, kSyncCtlZoomOut = 11, kSyncCtlZoomIn = 12, kSyncCtlRecalc = 13, kSyncCtlApply = 14,
  kSyncCtlSchematic = 15, kSyncCtlChanges = 16,
};

#pragma pack(push, 1)
struct SyncViewBank {
  double fit = 0;       // pixels per second
  double scale = 0;
  double smallest = 0;
  double largest = 0;   // kept, not a limit
  int16_t hValue = 0, hMax = 0, vValue = 0, vMax = 0;
};
static_assert(sizeof(SyncViewBank) == 40);

// 'EngV' 201.
struct SyncChartSettings {
  int16_t mode = kSyncModeSyncs;
  uint8_t schematic = 0;
  uint8_t showChanges = 0;
  int16_t flowCount = -1;
  int16_t width = 0;
  SyncViewBank banks[2];  // 0 timed, 1 schematic
};
static_assert(sizeof(SyncChartSettings) == 88);
#pragma pack(pop)

// ---- The layout numbers ----
// (96 with one flow, else 80) + 64 per flow - 2.
int16_t SyncChartWidthFor(int32_t flows);
// (chart height - 23) / total for the bank; false (bank unchanged) when the total is within
// 5e-5 of 0.
bool FitSyncScale(double total, int32_t chartHeight, SyncViewBank& bank);
// The y of a time in seconds; a scale that would put it below 30,000 pixels is lowered.
int32_t SyncTimeY(double seconds, double& scale);
// The block of an item of flow index f; false when its end lies below 32,767 pixels.
bool SyncBlockRect(int32_t flow, double start, double end, double& scale, Rect& out);
// The time axis: the tick spacing in tenths of a second, and the ticks down to the bottom.
int32_t SyncAxisStep(double scale);
struct SyncAxisTick {
  int32_t tenth = 0;
  int32_t y = 0;
  int16_t length = 8;
  std::string label;  // empty: no label
};
std::vector<SyncAxisTick> SyncAxisTicks(double scale, double totalSeconds, int32_t bottom);

struct SyncHit {
  int32_t flow = -1;
  int32_t item = -1;
  uint8_t end = 0;  // 1 start (top half), 0 end
};

// Where a dragged operation lands in mode 2.
struct SyncDrop {
  int16_t code = 0;   // 0 no target, 1 above the chart (it scrolls up), 2 below it (down), 3 a place
  int32_t flow = -1;  // the flow index of a place
  int32_t item = -1;  // the operation item it lands before or after; -1 the flow has none
  bool after = false;
};

class CWinCNTL;

class CSync : public CWind {
 public:
  explicit CSync(bool silent);
  ~CSync() override;

  bool Click(EventRecord& event) override;
  bool Key(char c, EventRecord& event) override;
  void DrawContent(bool full) override;
  void Zoom(int16_t part, Point where) override;
  void Grow(EventRecord& event) override;
  void Scroll(int16_t dh, int16_t dv, bool redraw) override;

  // ---- model
  SyncItemList& List() { return *list_; }
  int16_t Mode() const { return mode_; }
  bool Built() const { return built_; }
  bool Silent() const { return silent_; }
  void SetSilent(bool on) { silent_ = on; }
  bool Schematic() const { return schematic_; }
  bool ShowChanges() const { return showChanges_; }
  const SyncChartSettings& Settings() const { return settings_; }
  SyncViewBank& Bank() { return settings_.banks[schematic_ ? 1 : 0]; }
  int16_t ChartHeight() const;
  CWinCNTL* Control(int16_t n) const;
  int16_t LastClickedOp() const { return lastOp_; }
  int32_t ProblemCount() const { return problems_; }

  // ---- what the window and the program do with it
  void BuildList();
  void Recalculate();
  void EnterMode(int16_t mode);
  bool Relayout();
  void ApplyView();
  bool Fit();
  void SaveSettings();
  void ShowProblems(bool force);
  void RestoreList(std::vector<uint8_t>& held);
  void SetSchematic(bool on);
  void SetShowChanges(bool on);

  // ---- edits, as functions of a point (window coordinates) and the modifiers
  bool HitItem(int32_t kind, Point local, SyncHit& out) const;
  // The operation block under a point whatever the mode; the block of an operation (window
  // coordinates, scrolled; empty when it has none).
  int16_t OpAt(Point local) const;
  Rect OpRect(int16_t op) const;
  void HalfClick(const SyncHit& hit);
  void PlaceSyncPoint(bool stroke);
  void RemoveSyncPoints();
  // One zoom step; false (the step taken back) when the scale leaves its limits.
  bool ZoomStep(bool in);
  void OwnerClick(const SyncHit& hit, bool shift);
  // Mode 2's click; `at` is where the button went down (a drag starts there while it is held).
  void OrderClick(const SyncHit& hit, bool shift, bool command, Point at = Point{});
  // Mode 2: the drop target of a dragged operation under a point. Only the operation's own flow
  // takes it: above its first block, within 6 pixels of an operation block's top or bottom edge,
  // below its last block, or anywhere in its column when it has no items.
  SyncDrop OpDropTarget(int16_t op, Point local) const;
  // The operation list position a drop moves to: the target operation, the number after it for
  // a drop after it, 1 in a flow without items.
  int16_t DropPosition(const SyncDrop& drop) const;
  // Mode 2: the outlines of the flow's selected blocks follow the held button; a drop on a
  // target at least 6 ticks after the drag began moves the selected operations there through
  // the operation list. True when operations moved (the items are then built again).
  bool DragOps(const SyncHit& hit, Point pressedAt);
  void StrokeClick(const SyncHit& hit);
  // A chart-placed sync line within 7 pixels of the point, in the column of one of its
  // participants: that participant's node (false when none).
  bool GrabSync(Point local, SyncNode& out) const;
  // Moving the grabbed end: after 11 ticks held still, the end goes where the button is let go
  // (an operation's or a change's start or end in the same flow) and the point is placed again.
  void DragSyncEnd(const SyncNode& grabbed, Point pressedAt);
  // Mode 3: every eligible operation of the current work piece selected and made owner; mode 2:
  // every operation selected and the selection copied to the operation list.
  void SelectAll();
  // Mode 2: the items of the operations the operation list has selected.
  void RefreshOrderSelection();
  // The work-piece selector (mode 3): the labels of the named work pieces and the current one.
  struct WPLabel {
    int32_t number;
    std::string label;
  };
  const std::vector<WPLabel>& WorkPieces() const { return wps_; }
  int32_t CurrentWP() const { return wpIndex_ < 0 || size_t(wpIndex_) >= wps_.size() ? 0 : wps_[size_t(wpIndex_)].number; }
  void StepWorkPiece(bool next);
  // The change block's label text of an item (empty for a picture or none).
  std::string ChangeLabel(int32_t flow, int32_t item) const;
  // Window 209 closed and opened again for the id, with each flow's operation that holds it.
  void OpenStrokeFor(int32_t id);

 private:
  void MakeControls();
  void DeleteControls();
  // Buffer 0 takes the chart and its time axis, 1 the header band and the titles; each is as
  // large as the window (made again when its size changed), null when none can be made.
  CGrafPtr Buffer(int k);
  void PlaceRightControls();
  void DrawBlocks();
  void DrawSyncs();
  void DrawEndMarks();
  void DrawTitles();
  void DrawAxis();
  Point Scrolled(int32_t h, int32_t v) const;
  bool TrackZoom(CWinCNTL* c, bool in);
  // Follows the held button with the rectangles' outlines moved by the mouse's way from start,
  // drawn inverted over the chart; `at` hears every position and answers 1 or 2 to scroll the
  // chart a line up or down. The point where the button went up.
  template <class At>
  Point TrackOutlines(const std::vector<Rect>& rects, Point start, At at);
  void Rebuild();
  // Mode 2: the chart's selection into the operation list's selected bits, each change told to
  // the selection listeners.
  void CopySelectionToOpList();
  void BuildWPTable();
  void MarkOwners();
  bool OfCurrentWP(int16_t op) const;

  std::unique_ptr<SyncItemList> list_;
  std::vector<CWinCNTL*> controls_;  // index: control number 1 to 16
  std::unique_ptr<DlogDefaults> defaults_;
  SyncChartSettings settings_;
  std::vector<int32_t> anchors_;
  int16_t mode_ = kSyncModeSyncs;
  bool built_ = false, zoomed_ = false, axisShown_ = true, schematic_ = false, showChanges_ = false;
  bool silent_ = false;
  Rect unzoomed_{};
  int16_t lastOp_ = -1;
  uint32_t lastClickWhen_ = 0;
  int16_t lastClickOp_ = -1;
  std::vector<WPLabel> wps_;
  CGrafPtr buffers_[2] = {nullptr, nullptr};
  int32_t wpIndex_ = 0;
  int32_t problems_ = 0;
};

// ---- Entry points of the rest of the program ----
CSync* GetSyncChart();  // null when window 201 holds no chart
void OpenSyncChart();
void OpenSilentSyncChart();
void UpdateSyncChartWindow();
void SetSyncUpdates(bool on);
bool IsOrderMode();
void ScrollSyncChartLine(bool down);
bool SyncChartHitItem(int32_t kind, Point local, SyncHit* out);
int32_t SyncChartHover(Point local);
// The idle cursor over the chart: true when a block under the global point set it.
bool SyncChartHoverAt(Point global);
// The chart's state around an undo or a redo: held, it is silent and the steps that swap its
// list rebuild nothing; let go, it takes its flag back and is brought up to date once.
bool HoldSyncChart(bool hold, bool previous);
void SyncPrefsCallback(int32_t code);
void SyncChartSelectAll();
// The chart as the tooltips see it (window 201, local points): 0 over an operation's cell, 2
// over the header band, 1 elsewhere; the cell's operation (-1 none); the control under the
// point (0 none); the rectangles of a cell and of a control.
int16_t SyncChartHitTest(Point local);
int16_t SyncChartCellOp(Point local);
int16_t SyncChartItemAtMouse(Point local);
Rect SyncChartCellRect(int16_t op);
Rect SyncChartItemRect(int16_t item);
void RefreshOrderMode();
void ShowSyncProblems(bool force);
bool SaveSyncChartState(std::vector<uint8_t>& out);
void RestoreSyncChartState(std::vector<uint8_t>& held);
// The hooks the lower areas call: the palette refresh, undo's chart snapshot, the chart's
// operation. Start-up calls it once.
void InstallSyncChart();
