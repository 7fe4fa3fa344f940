/*
 * Draws and edits a chart with one column of blocks per flow, time running downwards and sync
 * points joining the columns. CSync works on a SyncItemList and keeps scale and scroll position in
 * two view banks, chosen by schematic_. An edit changes the list's items, WriteBack hands them on,
 * Rebuild computes times and problems again, and Relayout sets the scrolled area and asks for a
 * redraw. Code that reads the list's nodes must run between RebuildNodes and FreeNodes. The free
 * functions after the class find the chart by its window number, and InstallSyncChart gives them
 * to the rest of the program as hooks.
 */
#include "ui/syncchart/sync_chart.h"
#include "document/sync_mover.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "document/op_kinds.h"
#include "document/op_queries.h"
#include "document/op_rotary.h"
#include "document/op_setters.h"
#include "document/op_tile_list_state.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_def_seam.h"
#include "machine/def/mach_def.h"
#include "machine/workpieces/tg_table.h"
#include "machine/workpieces/wp_table.h"
#include "document/operations.h"
#include "document/palette_refresh.h"
#include "document/partio/dlog_defaults.h"
#include "document/undo/list_undo_states.h"
#include "document/undo/undo_manager.h"
#include "document/undo/undo_seams.h"
#include "document/undo_registry.h"
#include "platform/controls.h"
#include "platform/cursors.h"
#include "platform/events.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/font_resources.h"
#include "services/log.h"
#include "services/plugin_registries.h"
#include "services/res_access.h"
#include "services/port_utils.h"
#include "services/run_mode.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "ui/dialogs/balloon_help.h"
#include "ui/dialogs/checker.h"
#include "ui/dialogs/context_menu.h"
#include "ui/framework/tooltips.h"
#include "ui/syncchart/sync_chart_hooks.h"
#include "ui/syncchart/stroke_dlog.h"
#include "ui/syncchart/sync_prefs.h"

namespace {

constexpr int32_t kSyncUndoKind = 20;
// Limits on scaled times, set by 16-bit QuickDraw coordinates. A start past 30000 lowers the scale
// in SyncTimeY, while an end past 32767 makes SyncBlockRect fail.
constexpr double kMaxStart = 30000.0, kMaxEnd = 32767.0;
// While this is false UpdateSyncChartWindow returns without rebuilding; the sync mover switches it
// through its hook.
bool gUpdatesOn = true;

// Makes a port current for one scope and puts the earlier one back at its end, early returns
// included. GetMouse, GlobalToLocal and the drawing calls all work in the current port.
struct PortSaver {
  explicit PortSaver(GrafPtr port) {
    GetPort(&saved);
    SetPort(port);
  }
  ~PortSaver() { SetPort(saved); }
  GrafPtr saved = nullptr;
};

// Holds a coordinate at the 16-bit limits instead of letting the cast wrap: 40000 becomes 32767,
// where a plain cast would give -25536 and put the edge on the wrong side.
int16_t Clamp16(int32_t v) { return int16_t(std::clamp<int32_t>(v, -32768, 32767)); }

// The picture ids of the controls 1 to 16: normal, pressed, disabled (-1 none).
struct ControlLook {
  int16_t normal, pressed, disabled;
};
// Indexed by control number. The numbers start at 1, so entry 0 is only a filler.
constexpr ControlLook kLooks[17] = {
    {-1, -1, -1},          {20063, 20064, -1},    {20065, 20066, -1},    {20067, 20068, -1},
    {20069, 20070, -1},    {20004, 20005, 20060}, {20046, 20047, 20058}, {20048, 20049, 20059},
    {20050, 20051, 20056}, {20054, 20055, -1},    {20052, 20053, 20057}, {20032, 20033, -1},
    {20030, 20031, -1},    {20061, 20062, -1},    {20006, 20007, -1},    {20071, 20072, -1},
    {20073, 20074, -1},
};

// Packs h into the high half and v into the low half: (4, 30) gives 0x0004001E. The casts through
// unsigned keep a negative v from spreading its sign bits over h.
int32_t Off(int16_t h, int16_t v) { return int32_t(uint32_t(uint16_t(h)) << 16 | uint16_t(v)); }

void Fore(uint16_t r, uint16_t g, uint16_t b) {
  const RGBColor c{r, g, b};
  RGBForeColor(&c);
}

std::string FlowText(int16_t n) {
  char buf[256];
  getlocalresstr(buf, kFlowTextStrings, n);
  return buf[0] ? std::string(buf) : std::string("Flow");
}

// A slot's sync position: operation items hold their own positions, a change item holds
// position 2 of the operation before in slot 4 and position 3 of the one after in slot 1.
int32_t PositionOf(const SyncItem& it, int32_t slot) {
  if (it.kind != kSyncItemChange) return slot;
  return slot == 4 ? 2 : slot == 1 ? 3 : slot;
}

// Some work piece that spins the part is reached by turret groups of more than one flow: its
// spindle's speed needs an owner.
bool SharedLatheWorkPiece() {
  for (int32_t wp = 1; wp <= GetWPCount(); ++wp) {
    if (!WPSpinsPart(wp)) continue;
    std::vector<int32_t> flows;
    for (int32_t t = 1; t <= TGTableCount(); ++t) {
      const CTGDef* d = GetTGDef(t);
      if (!d) continue;
      for (int32_t a = 0; a < d->get_access_wps(); ++a)
        if (d->access_wp(a).wp_id() == wp && std::find(flows.begin(), flows.end(), d->get_flow()) == flows.end())
          flows.push_back(d->get_flow());
    }
    // A flow is entered once however many turret groups it has, so two groups of the same flow do
    // not make a work piece shared.
    if (flows.size() > 1) return true;
  }
  return false;
}

// Tells which operations may be given or refused a spindle's speed by the user. MarkOwners,
// OwnerClick and the drawing of the selection use this same test and must agree.
bool IsEligible(int16_t op) { return op > 0 && IsLatheOp(op) && !IsLUtilityOp(op); }

// Whether a slot attaches at the start (top) of its block.
bool AtStart(int32_t slot) { return slot == 2 || slot == 4 || slot == 5; }

// A large arrow is three lines, 14, 10 and 6 wide, a small one a single line of 6. For y = 100
// pointing down the lines lie at 97, 98 and 99, pointing up at 103, 102 and 101, so the narrowest
// is next to the edge and the edge itself stays uncovered.
void Arrow(int16_t x, int16_t y, bool down, bool large) {
  // A triangle of horizontal strokes pointing at the block edge y.
  const int16_t widths[3] = {14, 10, 6};
  const int n = large ? 3 : 1;
  for (int k = 0; k < n; ++k) {
    const int16_t w = large ? widths[k] : 6;
    const int16_t yy = int16_t(down ? y - (n - k) : y + (n - k));
    MoveTo(int16_t(x - w / 2), yy);
    LineTo(int16_t(x + w / 2), yy);
  }
}

// The toolkit's colours by number (11 the panel face, 13 the light face, 14 the shadow, 16 the
// dark edge; its 12 is the selection colour, so the separators' light line is the light face).
void ToolkitFore(int16_t n) {
  const RGBColor c = ZmkColor(n);
  RGBForeColor(&c);
}

// A raised panel: the face, light along the top and left, dark and shadow along the bottom
// and right.
void RaisedPanel(const Rect& r) {
  // The face fills the whole rectangle and so comes first. The edge lines share no pixel: the
  // light ones stop at right - 2 and bottom - 2, the dark ones take the last column and row, and
  // the shadow runs one pixel inside them.
  ToolkitFore(11);
  PaintRect(&r);
  ToolkitFore(13);
  MoveTo(r.left, int16_t(r.bottom - 2));
  LineTo(r.left, r.top);
  LineTo(int16_t(r.right - 2), r.top);
  ToolkitFore(16);
  MoveTo(r.left, int16_t(r.bottom - 1));
  LineTo(int16_t(r.right - 1), int16_t(r.bottom - 1));
  LineTo(int16_t(r.right - 1), r.top);
  ToolkitFore(14);
  MoveTo(int16_t(r.left + 1), int16_t(r.bottom - 2));
  LineTo(int16_t(r.right - 2), int16_t(r.bottom - 2));
  LineTo(int16_t(r.right - 2), int16_t(r.top + 1));
}

// The chart's cursors are the program's own: looked up from its file when the current one (a
// part opened before it, say) does not reach them.
void ShowSyncCursor(int16_t id) {
  CursHandle h = id != kSyncCursorArrow ? GetCursor(id) : nullptr;
  if ((!h || !*h) && id != kSyncCursorArrow && refnums.appRefNum > 0) {
    // The current resource file is global state, so it is put back right after the second lookup;
    // otherwise later resource calls would start their search in another file.
    const int16_t current = CurResFile();
    UseResFile(refnums.appRefNum);
    h = GetCursor(id);
    UseResFile(current);
  }
  // A cursor that neither lookup found shows as the arrow.
  SetCursor(h && *h ? *h : GetArrowCursor());
}

}  // namespace

// ---- Layout numbers ----

int16_t SyncChartWidthFor(int32_t flows) { return int16_t((flows == 1 ? 96 : 80) + kSyncColumn * flows - 2); }

// Sets the scale, in pixels per second, that makes the whole time fill the chart height less 23
// pixels: a height of 423 and 200 seconds give 2. A total of almost zero returns false before the
// division and leaves the bank as it was.
bool FitSyncScale(double total, int32_t chartHeight, SyncViewBank& bank) {
  if (std::fabs(total) <= 5e-5) return false;
  bank.fit = (chartHeight - 23) / total;
  // One pixel for 30 seconds; ZoomStep refuses to go below it.
  bank.smallest = 1.0 / 30.0;
  bank.largest = 300;
  bank.scale = bank.fit;
  return true;
}

// Turns seconds into a vertical chart position and may lower the caller's scale: 1000 seconds at
// scale 40 would be 40000, so the scale becomes 30000 / 1000 = 30. Most callers pass a local copy,
// which leaves the bank alone; Relayout stores the lowered value.
int32_t SyncTimeY(double seconds, double& scale) {
  if (seconds * scale > kMaxStart && seconds > 0) scale = kMaxStart / seconds;
  return kSyncTimeTop + int32_t(seconds * scale);
}

// The start goes first because it may lower the scale that the end is then measured with. At scale
// 30 an end at 1100 seconds gives 33000, past the limit, so the result is false and out is not
// written. The rectangle is in unscrolled chart coordinates.
bool SyncBlockRect(int32_t flow, double start, double end, double& scale, Rect& out) {
  const int32_t top = SyncTimeY(start, scale);
  if (end * scale > kMaxEnd) return false;
  const int32_t bottom = kSyncTimeTop + int32_t(end * scale);
  const int16_t left = int16_t(kSyncLeft + kSyncColumn * flow);
  out = Rect{Clamp16(top), int16_t(left + 8), Clamp16(bottom), int16_t(left + 54)};
  return true;
}

// Gives the tick distance in tenths of a second, the smallest listed step that puts ticks about 20
// pixels apart. Scale 2 wants 10 * 10 = 100, so a tick every 10 seconds or 20 pixels. Above scale
// 20 the division truncates to 0 and the step is 1.
int32_t SyncAxisStep(double scale) {
  const int32_t want = 10 * int32_t(20.0 / scale);
  for (int32_t b : {1, 10, 50, 100, 300, 600, 3000, 6000, 30000, 60000})
    if (b >= want) return b;
  return 60000;
}

std::vector<SyncAxisTick> SyncAxisTicks(double scale, double totalSeconds, int32_t bottom) {
  std::vector<SyncAxisTick> out;
  // A scale of zero or less would break the division in SyncAxisStep, so the axis gets no ticks.
  if (scale <= 0) return out;
  const int32_t b = SyncAxisStep(scale);
  // Also in tenths: the axis runs up to one step past the total time. From 60000 tenths, which is
  // 100 minutes, the minutes need three digits, and the shorter ticks leave the label more room.
  const double last = b + 10.0 * totalSeconds;
  const int16_t length = last >= 60000 ? 4 : 8;
  for (int32_t i = 0;; i += b) {
    const int32_t y = kSyncTimeTop + int32_t(i * scale / 10.0);
    if (y > bottom || i > last) break;
    SyncAxisTick t{i, y, length, {}};
    // At the finest step only whole seconds get a label. For i = 750 the parts are 750 / 600 = 1
    // and 150 / 10 = 15, shown as 01:15.
    if (b != 1 || i % 10 == 0) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%.2d:%.2d", int(i / 600), int(i % 600 / 10));
      t.label = buf;
    }
    out.push_back(t);
  }
  return out;
}

// ---- The window ----

CSync::CSync(bool silent) : CWind(kSyncChartWind, kSyncChartWindow, true, true), list_(std::make_unique<SyncItemList>()) {
  silent_ = silent;
  // Without a window nothing below can be set up; the other methods test window for this case.
  if (!window) return;
  defaults_ = std::make_unique<DlogDefaults>(kSyncChartWindow);
  defaults_->ForceEngV();
  // A record of another size is not ours: it is replaced by the defaults.
  Handle h = nullptr;
  if (defaults_->Exists() && refnums.defaultRefNum > 0 &&
      GetResFromFile(refnums.defaultRefNum, FourCC("EngV"), kSyncChartWindow, true, &h) == noErr && h &&
      GetHandleSize(h) != Size(sizeof settings_))
    defaults_->Delete();
  SyncChartSettings stored;
  defaults_->Load(&stored, sizeof stored);
  // The work piece table must be ready before MakeControls, which takes the name control's title
  // from it, and the list before its flows are counted.
  BuildWPTable();
  BuildList();
  settings_.banks[0] = settings_.banks[1] = SyncViewBank{};
  const int32_t flows = list_->FlowCount();
  bool any = false;
  for (int32_t f = 0; f < flows; ++f) any = any || list_->ItemCount(f) > 0;
  // With nothing to chart an interactive open tells the user and closes the window. Under a script
  // the window stays, without controls and with built_ not set.
  if (flows == 0 || !any) {
    if (!IsScript()) {
      OK_Alert(SyncChartString(7).c_str());
      CloseSlotWindow(kSyncChartWindow);
    }
    return;
  }
  // One entry per column for the item a shift-click extends from; -1 means none yet.
  anchors_.assign(size_t(flows), -1);
  // The controls come before the code below that presses, enables or looks them up.
  MakeControls();
  if (!Fit()) {
    OK_Alert(SyncChartString(11).c_str());
    CloseSlotWindow(kSyncChartWindow);
    return;
  }
  // The settings: the saved mode only with more than one flow.
  mode_ = flows > 1 ? stored.mode : kSyncModeOrder;
  // A stored mode outside 1 to 3 would match no radio control, so it is replaced.
  if (mode_ < 1 || mode_ > 3) mode_ = kSyncModeSyncs;
  for (int b = 0; b < 2; ++b)
    if (stored.banks[b].scale > 0) settings_.banks[b] = stored.banks[b];
  if (settings_.banks[schematic_ ? 1 : 0].scale <= 0) Fit();
  schematic_ = stored.schematic != 0;
  showChanges_ = stored.showChanges != 0;
  if (CWinCNTL* c = Control(kSyncCtlSchematic)) c->SetPressed(schematic_, false);
  if (CWinCNTL* c = Control(kSyncCtlChanges)) c->SetPressed(showChanges_, false);
  settings_.mode = mode_;
  settings_.schematic = stored.schematic;
  settings_.showChanges = stored.showChanges;
  // A width stored for another number of flows is given up; the width MakeControls has just set is
  // recorded in its place.
  if (stored.flowCount != flows) {
    settings_.flowCount = int16_t(flows);
    settings_.width = int16_t(window->portRect.right - window->portRect.left);
    SaveSettings();
  } else {
    settings_.flowCount = stored.flowCount;
    settings_.width = stored.width;
    // Within the grow limits the flows allow (a record written for a wider machine).
    const int16_t width = std::clamp<int16_t>(stored.width, 206, SyncChartWidthFor(flows));
    if (stored.width > 0) SetSize(width, int16_t(window->portRect.bottom - window->portRect.top));
  }
  ApplyView();
  EnterMode(mode_);
  // Set last, because BuildList lists problems and UpdateSyncChartWindow rebuilds only for a chart
  // that is built.
  built_ = true;
  if (!silent_) {
    ShowWindow(window);
    ShowProblems(false);
    SelectWindow(window);
  }
}

CSync::~CSync() {
  // The scroll position goes into the current bank before the save, as ApplyView reads it from
  // there when the chart is opened again. This has to happen while the window and its scroll bars
  // still exist.
  if (window) {
    Bank().hValue = hScrollValue;
    Bank().vValue = vScrollValue;
    Bank().hMax = hScrollBar ? GetControlMaximum(hScrollBar) : 0;
    Bank().vMax = vScrollBar ? GetControlMaximum(vScrollBar) : 0;
    settings_.flowCount = int16_t(list_->FlowCount());
    settings_.width = int16_t(window->portRect.right - window->portRect.left);
    SaveSettings();
  }
  DeleteControls();
  for (CGrafPtr& b : buffers_) {
    if (b) DisposeOffscreenPort(b);
    b = nullptr;
  }
  // A chart that is still silent leaves the checker and stroke windows alone and does not report
  // its closing.
  if (!silent_) {
    if (GetWindowOfNumber(kSyncCheckerWindow)) CloseSlotWindow(kSyncCheckerWindow);
    if (GetWindowOfNumber(kStrokeDlogWindow)) CloseSlotWindow(kStrokeDlogWindow);
    if (SyncChartLinks().chartClosed) SyncChartLinks().chartClosed();
  }
}

// Answers null for a number outside the table, and for every number while the table is empty,
// before MakeControls and after DeleteControls.
CWinCNTL* CSync::Control(int16_t n) const {
  return n >= 1 && size_t(n) < controls_.size() ? controls_[size_t(n)] : nullptr;
}

// The height left for blocks: the window less the part above kSyncTimeTop and the 16 pixels of the
// horizontal scroll bar. Fit scales the total time to it.
int16_t CSync::ChartHeight() const {
  if (!window) return 0;
  return int16_t(window->portRect.bottom - window->portRect.top - kSyncTimeTop - 16);
}

// Copies the live mode and view flags into the record first, so callers change only the members.
// Scroll values and width are not gathered here; callers that want them kept store them
// beforehand.
void CSync::SaveSettings() {
  settings_.mode = mode_;
  settings_.schematic = schematic_ ? 1 : 0;
  settings_.showChanges = showChanges_ ? 1 : 0;
  if (defaults_) defaults_->Save(&settings_, sizeof settings_);
}

void CSync::MakeControls() {
  const int32_t flows = list_->FlowCount();
  const int16_t w = SyncChartWidthFor(flows);
  // Grow limits hold the smallest height and width in top and left and the largest in bottom and
  // right. The chart can thus not grow wider than its columns need, and the bottom is replaced by
  // the screen height just below.
  Rect limits{100, 206, 32767, w};
  Rect screen{};
  GetMainDeviceBounds(&screen);
  limits.bottom = int16_t(screen.bottom - screen.top);
  SetGrowLimits(limits);
  SetSize(w, int16_t(window->portRect.bottom - window->portRect.top));
  DeleteControls();
  // Seventeen entries let a control's number serve as its index, with entry 0 left null.
  controls_.assign(17, nullptr);
  // The six places measured from the right edge are repeated in PlaceRightControls. Change both
  // together, or these controls jump at the next full draw.
  const int16_t right = w;
  struct Place {
    int16_t n, h, v;
  } places[] = {
      {1, 4, 2}, {2, 28, 2}, {3, 52, 2}, {4, int16_t(right - 18 - 22), 2},
      {6, 4, 30}, {7, 28, 30}, {5, 52, 30}, {14, 52, 54},
      {8, 4, 54}, {9, 28, 54}, {10, 80, 54},
      {12, int16_t(right - 18 - 44), 30}, {11, int16_t(right - 18 - 22), 30}, {13, int16_t(right - 18 - 22), 54},
      {15, int16_t(right - 18 - 62), 56}, {16, int16_t(right - 18 - 82), 56},
  };
  for (const Place& p : places) {
    const ControlLook& l = kLooks[p.n];
    CWinCNTL* c;
    if (p.n <= 3)
      c = new CWinRD(p.n, kSyncChartWindow, 1, l.normal, l.pressed, l.disabled, Off(p.h, p.v), "");
    else if (p.n >= 15)
      c = new CWinCK(p.n, kSyncChartWindow, l.normal, l.pressed, l.disabled, Off(p.h, p.v), "");
    else
      c = new CWinBT(p.n, kSyncChartWindow, l.normal, l.pressed, l.disabled, Off(p.h, p.v), "");
    controls_[size_t(p.n)] = c;
  }
  for (int16_t n : {5, 6, 7, 8, 9, 10, 13}) controls_[size_t(n)]->SetShown(flows > 1);
  controls_[kSyncCtlApply]->SetShown(false);
  // Modes 2 and 3 need a second flow, and mode 3 also a work piece reached from more than one
  // flow. Click and Key both respect a disabled radio, so this is what keeps the user out of these
  // modes.
  controls_[2]->SetEnabled(flows > 1, false);
  controls_[3]->SetEnabled(flows > 1 && SharedLatheWorkPiece(), false);
  if (!wps_.empty()) controls_[kSyncCtlWPName]->SetTitle(wps_[size_t(wpIndex_)].label.c_str(), false);
}

void CSync::DeleteControls() {
  for (CWinCNTL*& c : controls_) {
    delete c;
    c = nullptr;
  }
  controls_.clear();
}

// Moves each control by the difference between its wanted and its present left edge, so a repeated
// call at the same width moves nothing. Grow and each full draw call it.
void CSync::PlaceRightControls() {
  if (!window || controls_.empty()) return;
  const int16_t right = int16_t(window->portRect.right - window->portRect.left);
  auto move = [&](int16_t n, int16_t h) {
    CWinCNTL* c = Control(n);
    if (!c) return;
    c->OffsetRect(int16_t(h - c->GetRect().left), 0);
  };
  move(4, int16_t(right - 18 - 22));
  move(12, int16_t(right - 18 - 44));
  move(11, int16_t(right - 18 - 22));
  move(13, int16_t(right - 18 - 22));
  move(15, int16_t(right - 18 - 62));
  move(16, int16_t(right - 18 - 82));
}

// Makes the items anew and then works in a fixed order: times, nodes, removal of single and
// repeated syncs, and WriteBack only after the removals, so that what is handed on is the reduced
// set. Rebuild, in contrast, keeps the items and removes nothing.
void CSync::BuildList() {
  list_->BuildItems();
  list_->RunEstimate();
  list_->Simulate(schematic_, showChanges_);
  list_->RebuildNodes();
  list_->DropSingleSyncs();
  list_->DropRepeatedSyncs();
  list_->WriteBack();
  list_->Validate(true);
  list_->UpdateTimes(schematic_);
  list_->FreeNodes();
  if (!silent_ && built_) ShowProblems(false);
}

// The rebuild after an edit: times again, partners marked, laid out, the problems listed.
void CSync::Rebuild() {
  // The nodes are made twice: UpdateTimes works with the first set, and Validate gets a second set
  // made after the times have changed. Reusing the first would check outdated nodes.
  list_->RunEstimate();
  list_->Simulate(schematic_, showChanges_);
  list_->RebuildNodes();
  list_->UpdateTimes(schematic_);
  list_->FreeNodes();
  list_->RebuildNodes();
  list_->Validate(true);
  list_->FreeNodes();
  Relayout();
  if (!silent_) ShowProblems(false);
}

void CSync::Recalculate() { Rebuild(); }

bool CSync::Fit() { return FitSyncScale(list_->TotalTime(), ChartHeight(), Bank()); }

// Measures the last block of each flow, as the lowest one there, and sizes the scrolled area by
// the deepest. The scale may be lowered on the way and is stored only when all flows fit; a false
// return leaves bank and scroll area untouched, which lets ZoomStep step back.
bool CSync::Relayout() {
  double scale = Bank().scale;
  int32_t lowest = kSyncTimeTop;
  for (int32_t f = 0; f < list_->FlowCount(); ++f) {
    const int32_t n = list_->ItemCount(f);
    if (n == 0) continue;
    const SyncItem* last = list_->Item(f, n - 1);
    Rect r;
    if (!SyncBlockRect(f, last->start, last->end, scale, r)) return false;
    lowest = std::max<int32_t>(lowest, r.bottom);
  }
  Bank().scale = scale;
  // The extra 37 pixels leave room under the deepest block, the 54 room beside the columns.
  SetContentRect(Rect{0, 0, Clamp16(lowest + 37), Clamp16(list_->FlowCount() * kSyncColumn + 54)});
  if (window) InvalidateAll();
  return true;
}

void CSync::ApplyView() {
  list_->Simulate(schematic_, showChanges_);
  list_->RebuildNodes();
  list_->UpdateTimes(schematic_);
  list_->FreeNodes();
  SyncViewBank& b = Bank();
  // A scale of zero marks a bank that has not been used yet; it is fitted instead of restored.
  if (b.scale != 0) {
    const int16_t dh = int16_t(hScrollValue - b.hValue), dv = int16_t(vScrollValue - b.vValue);
    // The maxima go in before the values, since a control's value is held within its maximum and a
    // larger stored position would be cut.
    if (hScrollBar) SetControlMaximum(hScrollBar, b.hMax);
    if (vScrollBar) SetControlMaximum(vScrollBar, b.vMax);
    SetScrollValue(false, b.hValue);
    SetScrollValue(true, b.vValue);
    if (dh || dv) InvalidateAll();
  } else {
    Fit();
  }
  Relayout();
}

void CSync::SetSchematic(bool on) {
  // The position belongs to the view being left, so it must be stored before schematic_ changes
  // and Bank() answers with the other bank. ApplyView then brings back the position of the view
  // being entered.
  Bank().hValue = hScrollValue;
  Bank().vValue = vScrollValue;
  schematic_ = on;
  SaveSettings();
  ApplyView();
  InvalidateAll();
}

void CSync::SetShowChanges(bool on) {
  // The bank stays the same here. Storing the vertical position lets ApplyView set it again after
  // the times have been simulated anew.
  Bank().vValue = vScrollValue;
  showChanges_ = on;
  SaveSettings();
  ApplyView();
  InvalidateAll();
}

void CSync::EnterMode(int16_t mode) {
  mode_ = mode;
  for (int16_t n : {8, 9, 10})
    if (CWinCNTL* c = Control(n)) c->SetEnabled(mode == kSyncModeSpindle, false);
  for (int16_t n : {5, 6, 7})
    if (CWinCNTL* c = Control(n)) c->SetEnabled(mode == kSyncModeSyncs, false);
  for (int16_t n : {1, 2, 3})
    if (CWinCNTL* c = Control(n)) c->SetPressed(n == mode, false);
  // The selection means something else in each mode: block halves, speed owners or operation list
  // tiles. It is emptied first, and the latter two modes then fill it from their own source.
  list_->ClearSelection();
  if (mode == kSyncModeSpindle) MarkOwners();
  if (mode == kSyncModeOrder) RefreshOrderSelection();
  Relayout();
  SaveSettings();
}

void CSync::ShowProblems(bool force) {
  OpenChecker(kSyncCheckerWindow, force);
  ClearChecker(kSyncCheckerWindow);
  // Counted after the clearing, so the difference below covers only what this run writes.
  const int32_t before = GetCheckerLineCount(kSyncCheckerWindow);
  list_->ReportProblems(false, schematic_, showChanges_);
  list_->ReportTooLong();
  for (int16_t op = NextOpWithStatus(0, kSyncLastOp); op > 0; op = NextOpWithStatus(op, kSyncLastOp)) {
    // Each operation with status 2 that ValidOp rejects gets three lines: its number, a line that
    // links to the operation, and a blank one.
    if (GetOpStatus(op) != 2 || ValidOp(op)) continue;
    char buf[256];
    std::snprintf(buf, sizeof buf, "%s %d", SyncChartString(15).c_str(), int(op));
    WriteSyncCheckerLine({buf, 0, 0, 0});
    WriteSyncCheckerLine({SyncChartString(16), 0, kSyncLinkSelectOp, op});
    WriteSyncCheckerLine({" ", 0, 0, 0});
  }
  // This counts lines, not problems: one rejected operation alone adds three. DrawSyncs passes the
  // number on to its callback.
  problems_ = GetCheckerLineCount(kSyncCheckerWindow) - before;
  if (problems_ > 0 || force) RefreshChecker(kSyncCheckerWindow);
}

void CSync::RestoreList(std::vector<uint8_t>& held) {
  std::vector<uint8_t> mine;
  // The present state is taken first and swapped into held at the end, so a second call with the
  // same buffer goes back again. When held cannot be read the function returns before the swap.
  list_->Serialize(mine);
  if (!list_->Deserialize(held)) return;
  held.swap(mine);
  for (int32_t f = 0; f < list_->FlowCount(); ++f)
    for (int32_t i = 0; i < list_->ItemCount(f); ++i) {
      const SyncItem* it = list_->Item(f, i);
      // The restored column decides the flow of these operations, so it is written into them
      // before WriteBack. Numbers with status 0 are passed over.
      if (it->kind == kSyncItemOp && GetOpStatus(it->op) != 0 && IsLUtilityOp(it->op))
        SetOpFlow(it->op, list_->FlowNumber(f));
    }
  list_->WriteBack();
  Relayout();
  if (!silent_) ShowProblems(false);
}

// Work pieces without a name are skipped, so a table index is not a work piece number; the number
// is therefore kept beside the label. The label, with its prefix and number, is cut to 16
// characters.
void CSync::BuildWPTable() {
  wps_.clear();
  wpIndex_ = 0;
  char prefix[256] = "";
  getlocalresstr(prefix, 0, 36);
  for (int32_t n = 1; n <= GetWPCount(); ++n) {
    std::string name;
    if (!WPNameOf(n, name) || name.empty()) continue;
    char buf[600];
    std::snprintf(buf, sizeof buf, "%s%d:%s", prefix, int(n), name.c_str());
    std::string label = buf;
    if (label.size() > 16) label.resize(16);
    wps_.push_back({n, label});
  }
}

// Without a work piece table each operation counts as belonging to the current one, so mode checks
// hide or hatch nothing.
bool CSync::OfCurrentWP(int16_t op) const {
  if (wps_.empty()) return true;
  return GetCSWorkpiece(GetOpCS(op)) == CurrentWP();
}

// Every item that cannot own the speed is an owner; the eligible owners of the current work
// piece are shown selected.
void CSync::MarkOwners() {
  // This only adds to the selection. EnterMode and StepWorkPiece clear it beforehand, or the
  // owners of the work piece shown earlier would stay marked.
  for (int32_t f = 0; f < list_->FlowCount(); ++f)
    for (int32_t i = 0; i < list_->ItemCount(f); ++i) {
      SyncItem* it = list_->Item(f, i);
      if (it->kind != kSyncItemOp) continue;
      if (!IsEligible(it->op)) {
        it->spindle = 1;
      } else if (it->spindle && OfCurrentWP(it->op)) {
        it->selected = 1;
        it->selEnd = 1;
      }
    }
}

void CSync::StepWorkPiece(bool next) {
  const int32_t n = int32_t(wps_.size());
  if (n == 0) return;
  // Steps round in both directions. Adding n before the step back keeps the index from going
  // negative: with three entries, 0 goes to (0 + 2) % 3 = 2.
  wpIndex_ = next ? (wpIndex_ + 1) % n : (wpIndex_ + n - 1) % n;
  if (CWinCNTL* c = Control(kSyncCtlWPName)) c->SetTitle(wps_[size_t(wpIndex_)].label.c_str(), true);
  list_->ClearSelection();
  MarkOwners();
  Relayout();
}

void CSync::SelectAll() {
  // The sync points' mode allows one chosen half per flow, so there is nothing to select as a
  // whole.
  if (mode_ == kSyncModeSyncs) return;
  std::vector<int16_t> ops;
  for (int32_t f = 0; f < list_->FlowCount(); ++f)
    for (int32_t i = 0; i < list_->ItemCount(f); ++i) {
      SyncItem* it = list_->Item(f, i);
      if (it->kind != kSyncItemOp) continue;
      if (mode_ == kSyncModeSpindle && (!OfCurrentWP(it->op) || it->selected)) continue;
      it->selected = 1;
      it->selEnd = 1;
      if (mode_ == kSyncModeSpindle) it->spindle = 1;
      ops.push_back(it->op);
    }
  // In the spindle mode the loop has changed owners, which belong to the operations; in the order
  // mode the selection belongs to the operation list. Each goes back to its own place.
  if (mode_ == kSyncModeSpindle) list_->WriteBack();
  else CopySelectionToOpList();
  InvalidateAll();
}

void CSync::CopySelectionToOpList() {
  for (int32_t f = 0; f < list_->FlowCount(); ++f)
    for (int32_t i = 0; i < list_->ItemCount(f); ++i) {
      const SyncItem* it = list_->Item(f, i);
      if (it->kind != kSyncItemOp || it->op <= 0) continue;
      // Only tiles whose state differs are set, so a call that changes nothing leaves the list
      // untouched.
      if (IsOpTileSelected(it->op) != (it->selected != 0)) SetOpTileSelected(it->op, it->selected != 0);
    }
}

void CSync::RefreshOrderSelection() {
  // The reverse of CopySelectionToOpList: here the operation list's tiles decide and the chart
  // follows. In other modes this would overwrite a selection that has another meaning.
  if (mode_ != kSyncModeOrder) return;
  for (int32_t f = 0; f < list_->FlowCount(); ++f)
    for (int32_t i = 0; i < list_->ItemCount(f); ++i) {
      SyncItem* it = list_->Item(f, i);
      if (it->kind != kSyncItemOp) continue;
      it->selected = IsOpTileSelected(it->op) ? 1 : 0;
      it->selEnd = 1;
    }
  InvalidateAll();
}

// Builds the text of a change block from its label number and the operations around it. Turret
// groups 1 and 2 give "TG1->2"; with no operation before, it is "->TG2". A number not handled here
// gives an empty text, and DrawBlocks then draws none.
std::string CSync::ChangeLabel(int32_t flow, int32_t item) const {
  const SyncItem* it = list_->Item(flow, item);
  if (!it || it->kind != kSyncItemChange) return {};
  const int16_t before = list_->PrevOpWithTool(flow, item), after = list_->NextOp(flow, item);
  char buf[300] = "";
  auto tg = [](int16_t op) { return int(GetOpToolTG(op)); };
  auto tool = [](int16_t op) { return int(int16_t(GetOpTool(op))); };
  auto wp = [](int16_t op) { return int(GetCSWorkpiece(GetOpCS(op))); };
  const int32_t k = it->label;
  if (k == 2) {
    if (before > 0) std::snprintf(buf, sizeof buf, "TG%d->%d", tg(before), tg(after));
    else std::snprintf(buf, sizeof buf, "->TG%d", tg(after));
  } else if (k >= 3 && k <= 6) {
    if (before > 0) std::snprintf(buf, sizeof buf, "T%d->%d", tool(before), tool(after));
    else std::snprintf(buf, sizeof buf, "->T%d", tool(after));
  } else if (k == 9) {
    return "1";
  } else if (k == 10 || k == 11) {
    return "2";
  } else if (k == 12 || k == 13) {
    std::snprintf(buf, sizeof buf, "P%d->%d", wp(list_->PrevOp(flow, item)), wp(after));
  } else if (k == 14 || k == 17) {
    char s[256] = "";
    getlocalresstr(s, kChangeLabelStrings, int16_t(k == 14 ? 1 : (item == 0 ? 3 : 2)));
    return s;
  } else if (k == 15) {
    return "M<->L";
  }
  return buf;
}

// ---- Hit tests and edits ----

bool CSync::HitItem(int32_t kind, Point local, SyncHit& out) const {
  // Brings the mouse into unscrolled chart coordinates, where SyncBlockRect works. The answer's
  // end is 1 for a block's start half and 0 for its end half.
  const int32_t h = local.h + hScrollValue, v = local.v + vScrollValue;
  double scale = settings_.banks[schematic_ ? 1 : 0].scale;
  for (int32_t f = 0; f < list_->FlowCount(); ++f) {
    const int32_t left = kSyncLeft + kSyncColumn * f;
    if (h < left + 8 || h >= left + 54) continue;
    const int32_t n = list_->ItemCount(f);
    for (int32_t i = 0; i < n; ++i) {
      const SyncItem* it = list_->Item(f, i);
      if (it->kind != kind) continue;
      if (mode_ == kSyncModeSpindle && it->kind == kSyncItemOp && !OfCurrentWP(it->op)) continue;
      Rect r;
      if (!SyncBlockRect(f, it->start, it->end, scale, r) || v < r.top || v >= r.bottom) continue;
      // The other modes take the block as a whole and report it as its start.
      if (mode_ != kSyncModeSyncs) {
        out = {f, i, 1};
        return true;
      }
      const bool change = it->kind == kSyncItemChange;
      // For a block from 100 to 140, v = 119 is in the start half and v = 120 in the end half.
      const bool top = v < (r.top + r.bottom) / 2;
      // A change block offers no start half when it is the first item, no end half when it is one
      // of the last two, and neither with label 18. A refused half ends the search with false.
      if (top && !(change && (i == 0 || it->label == 18))) {
        out = {f, i, 1};
        return true;
      }
      if (!top && !(change && (i >= n - 2 || it->label == 18))) {
        out = {f, i, 0};
        return true;
      }
      return false;
    }
  }
  return false;
}

// Finds a sync line within 7 pixels of the mouse in the column under it. It works in window
// coordinates, unlike HitItem, so the scroll is taken off the column and the line. The nodes are
// made and freed here, and the caller must not hold a set of its own.
bool CSync::GrabSync(Point local, SyncNode& out) const {
  list_->RebuildNodes();
  double scale = settings_.banks[schematic_ ? 1 : 0].scale;
  bool found = false;
  const int32_t flows = std::min(list_->FlowCount(), kSyncMaxFlows);
  for (int32_t f = 0; f < flows && !found; ++f) {
    const int32_t left = kSyncLeft + kSyncColumn * f - hScrollValue;
    if (local.h < left + 8 || local.h >= left + 54) continue;
    for (const SyncNode& n : list_->Nodes(f)) {
      // Nodes in slots 0 and 5 cannot be dragged, and one with a negative time has no line to take
      // hold of.
      if (n.slot == 0 || n.slot == 5 || n.time < 0) continue;
      int32_t partners = 0;
      for (int32_t g = 0; g < flows; ++g)
        for (const SyncNode& o : list_->Nodes(g))
          if (o.id == n.id) ++partners;
      // A sync with a single participant is not drawn as a line either.
      if (partners < 2) continue;
      // Node times are in minutes, item times in seconds, hence the factor 60.
      const int32_t y = SyncTimeY(n.time * 60.0, scale) - vScrollValue;
      if (std::abs(local.v - y) <= 7) {
        // Copied out, because the node's own storage is given up by FreeNodes below.
        out = n;
        found = true;
        break;
      }
    }
  }
  list_->FreeNodes();
  return found;
}

// Follows the mouse until the button is let go, shows the rectangles shifted by its distance from
// start, and returns the last place in window coordinates. The callback gets the place on each
// turn and answers 1 to scroll up, 2 to scroll down, anything else to stay.
template <class At>
Point CSync::TrackOutlines(const std::vector<Rect>& rects, Point start, At at) {
  PortSaver port(window);
  const Rect whole = window->portRect;
  const Rect chart{kSyncChartTop, int16_t(kSyncLeft - 4), int16_t(whole.bottom - 16), int16_t(whole.right - 16)};
  // Inverting twice at the same place puts the chart back, so each move takes the outlines off
  // where they were and draws them where the mouse is.
  auto frame = [&](Point p) {
    ClipRect(&chart);
    PenNormal();
    PenMode(patXor);
    for (Rect r : rects) {
      OffsetRect(&r, int16_t(p.h - start.h), int16_t(p.v - start.v));
      FrameRect(&r);
    }
    PenNormal();
    ClipRect(&whole);
  };
  Point m = start, shown = start;
  bool drawn = false;
  while (StillDown()) {
    GetMouse(&m);
    if (!drawn || m.h != shown.h || m.v != shown.v) {
      if (drawn) frame(shown);
      frame(m);
      shown = m;
      drawn = true;
    }
    // Asked on each turn, even when the mouse rests, so that holding it past an edge goes on
    // scrolling.
    const int scroll = at(m);
    if ((scroll == 1 || scroll == 2) && vScrollBar) {
      // The outlines come off before the scroll and go on again after the redraw. An inverted
      // frame left on moving content could not be taken off again by drawing it twice.
      frame(shown);
      ScrollAction(vScrollBar, scroll == 1 ? inUpButton : inDownButton, true);
      DrawContent(false);
      frame(shown);
    }
  }
  if (drawn) frame(shown);
  GetMouse(&m);
  return m;
}

void CSync::DragSyncEnd(const SyncNode& grabbed, Point start) {
  Point m{};
  // A drag begins only when the button is held in the same place for 11 ticks, about a fifth of a
  // second. Letting go or moving earlier returns with nothing changed.
  const uint32_t t0 = TickCount();
  for (;;) {
    if (!StillDown()) return;
    GetMouse(&m);
    if (m.h != start.h || m.v != start.v) return;  // moved at once: no drag
    if (TickCount() - t0 >= 11) break;
  }
  // The grabbed participant's block goes with the mouse as an outline; the cursor tells the end
  // the item under it offers.
  std::vector<Rect> outline;
  if (const SyncItem* it = list_->Item(grabbed.flow, grabbed.item)) {
    double scale = Bank().scale;
    Rect r;
    if (SyncBlockRect(grabbed.flow, it->start, it->end, scale, r)) {
      OffsetRect(&r, int16_t(-hScrollValue), int16_t(-vScrollValue));
      outline.push_back(r);
    }
  }
  m = TrackOutlines(outline, start, [&](Point p) {
    SyncHit h;
    const bool over = HitItem(kSyncItemOp, p, h) || HitItem(kSyncItemChange, p, h);
    ShowSyncCursor(over ? (h.end ? kSyncCursorStart : kSyncCursorEnd) : kSyncCursorArrow);
    return 0;
  });
  ShowSyncCursor(kSyncCursorArrow);
  SyncHit drop;
  if (!HitItem(kSyncItemOp, m, drop) && !HitItem(kSyncItemChange, m, drop)) return;
  const uint8_t grabbedEnd = AtStart(grabbed.slot) ? 1 : 0;
  // A participant can only move within its own flow, and dropping it on the end it already holds
  // is no change.
  if (drop.flow != grabbed.flow || (drop.item == grabbed.item && drop.end == grabbedEnd)) return;
  // The other participants keep their places; the grabbed one takes the drop's.
  list_->RebuildNodes();
  std::vector<SyncNode> others;
  for (int32_t g = 0; g < std::min(list_->FlowCount(), kSyncMaxFlows); ++g)
    for (const SyncNode& o : list_->Nodes(g))
      if (o.id == grabbed.id && g != grabbed.flow) {
        others.push_back(o);
        break;
      }
  list_->FreeNodes();
  // PlaceSyncPoint works from the selection, so the drag is turned into one: the other
  // participants' ends and the new end, as if the user had clicked them and pressed the button.
  // Undo and validation are then the same as there.
  list_->ClearSelection();
  for (const SyncNode& o : others) {
    SyncItem* it = list_->Item(o.flow, o.item);
    it->selected = 1;
    it->selEnd = AtStart(o.slot) ? 1 : 0;
  }
  SyncItem* target = list_->Item(drop.flow, drop.item);
  target->selected = 1;
  target->selEnd = drop.end;
  PlaceSyncPoint(grabbed.stroke != 0);
  list_->ClearSelection();
  InvalidateAll();
}

// Codes 1 and 2, above and below the chart, also serve as scroll requests to TrackOutlines. Code 3
// is a valid drop with flow, item and side, and the default means no drop here.
SyncDrop CSync::OpDropTarget(int16_t op, Point local) const {
  SyncDrop d;
  if (!window) return d;
  if (local.v < kSyncChartTop) {
    d.code = 1;
    return d;
  }
  if (local.v >= window->portRect.bottom - 16) {
    d.code = 2;
    return d;
  }
  int32_t f = -1;
  // An operation can only be dropped in the column of its own flow; without such a column there is
  // no target.
  for (int32_t g = 0; g < list_->FlowCount() && f < 0; ++g)
    if (list_->FlowNumber(g) == GetOpFlow(op)) f = g;
  if (f < 0) return d;
  const int32_t left = kSyncLeft + kSyncColumn * f - hScrollValue;
  if (local.h < left || local.h >= left + kSyncColumn) return d;
  const int32_t n = list_->ItemCount(f);
  const int32_t v = local.v + vScrollValue;
  double scale = settings_.banks[schematic_ ? 1 : 0].scale;
  int32_t firstOp = -1, lastOp = -1;
  for (int32_t i = 0; i < n; ++i)
    if (list_->Item(f, i)->kind == kSyncItemOp) {
      if (firstOp < 0) firstOp = i;
      lastOp = i;
    }
  // A column without operations takes a drop anywhere, with item -1; DropPosition turns that into
  // place 1.
  if (firstOp < 0) {
    d = {3, f, -1, false};
    return d;
  }
  Rect r;
  const SyncItem* first = list_->Item(f, 0);
  // Above the first block means before the first operation, even if that block is a change item.
  if (SyncBlockRect(f, first->start, first->end, scale, r) && v < r.top) {
    d = {3, f, firstOp, false};
    return d;
  }
  for (int32_t i = 0; i < n; ++i) {
    const SyncItem* it = list_->Item(f, i);
    if (it->kind != kSyncItemOp || !SyncBlockRect(f, it->start, it->end, scale, r)) continue;
    // A block from 100 to 150 takes 94 to 106 as before it and 144 to 156 as after it; the middle
    // is no target. Where two blocks touch, the earlier one answers first, with after set.
    if (std::abs(v - r.top) <= 6) {
      d = {3, f, i, false};
      return d;
    }
    if (std::abs(v - r.bottom) <= 6) {
      d = {3, f, i, true};
      return d;
    }
  }
  const SyncItem* last = list_->Item(f, n - 1);
  if (SyncBlockRect(f, last->start, last->end, scale, r) && v >= r.bottom) d = {3, f, lastOp, true};
  return d;
}

// Turns a drop into an operation number: dropping after operation 5 gives 6, before it gives 5.
int16_t CSync::DropPosition(const SyncDrop& drop) const {
  const SyncItem* it = drop.item >= 0 ? list_->Item(drop.flow, drop.item) : nullptr;
  if (!it) return 1;
  return drop.after ? int16_t(it->op + 1) : it->op;
}

bool CSync::DragOps(const SyncHit& hit, Point start) {
  const SyncItem* grabbed = list_->Item(hit.flow, hit.item);
  // A button that is already up means a plain click; false tells OrderClick to treat it as one.
  if (!window || !grabbed || grabbed->kind != kSyncItemOp || !StillDown()) return false;
  const int16_t op = grabbed->op;
  std::vector<Rect> outlines;
  double scale = Bank().scale;
  // Only the selected operations of the grabbed flow get an outline, already shifted into window
  // coordinates.
  for (int32_t i = 0; i < list_->ItemCount(hit.flow); ++i) {
    const SyncItem* it = list_->Item(hit.flow, i);
    Rect r;
    if (it->kind != kSyncItemOp || !it->selected || !SyncBlockRect(hit.flow, it->start, it->end, scale, r)) continue;
    OffsetRect(&r, int16_t(-hScrollValue), int16_t(-vScrollValue));
    outlines.push_back(r);
  }
  const uint32_t began = TickCount();
  const Rect chart{kSyncChartTop, 0, int16_t(window->portRect.bottom - 16), int16_t(window->portRect.right - 16)};
  const Point end = TrackOutlines(outlines, start, [&](Point m) {
    const SyncDrop d = OpDropTarget(op, m);
    if (d.code == 0 && PtInRect(m, &chart) && SyncChartLinks().retitleUtility) SyncChartLinks().retitleUtility();
    ShowSyncCursor(d.code == 3 ? kSyncCursorDrop : kSyncCursorNoDrop);
    return int(d.code);
  });
  ShowSyncCursor(kSyncCursorArrow);
  // Let go outside the window: no drop.
  const SyncDrop drop = PtInRect(end, &window->portRect) ? OpDropTarget(op, end) : SyncDrop{};
  SetCurrentOp(op);
  // A press shorter than 6 ticks counts as a click even when it ends on a valid target, so a small
  // slip of the mouse moves nothing.
  if (drop.code != 3 || TickCount() - began < 6) return false;
  const int16_t to = DropPosition(drop);
  if (to == op) {
    PushUndoState(kSyncUndoKind);
    Rebuild();
    return false;
  }
  // The tiles must carry the chart's selection before the move, because RefreshOrderSelection
  // reads it back from them once the items have been made again.
  CopySelectionToOpList();
  const SyncChartLinkHooks& links = SyncChartLinks();
  if (!links.moveOps || !links.moveOps(op, to, GetOpStatus(to) != 0)) {
    Rebuild();
    return false;
  }
  // The operations have new numbers: the items are made again and take the operation list's
  // selection, which moved with its tiles.
  BuildList();
  RefreshOrderSelection();
  Relayout();
  return true;
}

int16_t CSync::OpAt(Point local) const {
  // Point takes v before h. The scroll is added to the mouse rather than taken off each block.
  const Point at{int16_t(local.v + vScrollValue), int16_t(local.h + hScrollValue)};
  double scale = settings_.banks[schematic_ ? 1 : 0].scale;
  for (int32_t f = 0; f < list_->FlowCount(); ++f)
    for (int32_t i = 0; i < list_->ItemCount(f); ++i) {
      const SyncItem* it = list_->Item(f, i);
      Rect r;
      if (it->kind == kSyncItemOp && SyncBlockRect(f, it->start, it->end, scale, r) && PtInRect(at, &r)) return it->op;
    }
  return -1;
}

// Gives the block in window coordinates, or an empty rectangle when the operation has no item or
// its block does not fit the scale.
Rect CSync::OpRect(int16_t op) const {
  int32_t f, i;
  double scale = settings_.banks[schematic_ ? 1 : 0].scale;
  Rect r{};
  if (!list_->FindItemOfOp(op, &f, &i)) return r;
  const SyncItem* it = list_->Item(f, i);
  if (!SyncBlockRect(f, it->start, it->end, scale, r)) return Rect{};
  OffsetRect(&r, int16_t(-hScrollValue), int16_t(-vScrollValue));
  return r;
}

void CSync::HalfClick(const SyncHit& hit) {
  SyncItem* it = list_->Item(hit.flow, hit.item);
  if (!it) return;
  // Clicking the chosen half again clears it; the other half or another block takes over. Clearing
  // the rest of the column keeps one end per flow, which is what a sync point needs.
  if (it->selected && it->selEnd == hit.end) {
    it->selected = 0;
  } else {
    for (int32_t i = 0; i < list_->ItemCount(hit.flow); ++i) list_->Item(hit.flow, i)->selected = 0;
    it->selected = 1;
    it->selEnd = hit.end;
  }
  InvalidateAll();
}

void CSync::PlaceSyncPoint(bool stroke) {
  // The undo state is saved before anything changes, as the refusal below depends on it to get the
  // old list back.
  PushUndoState(kSyncUndoKind);
  int32_t count = 0, id = 0;
  if (!list_->PlaceSync(stroke, &count, &id)) return;
  list_->RebuildNodes();
  const int32_t result = list_->Validate(false);
  if (result != 0) {
    // The nodes describe the refused placement, so they go before the revert and are made again
    // from the restored items after it.
    list_->FreeNodes();
    RevertLastUndo();
    list_->RebuildNodes();
    OK_Alert(SyncChartString(int16_t(result == -3 ? 10 : result == -2 ? 9 : 8)).c_str());
  } else {
    list_->UpdateTimes(schematic_);
  }
  list_->FreeNodes();
  list_->WriteBack();
  Rebuild();
  // The dialog opens only for a placement that was accepted, and after the rebuild, as it reads
  // the operations.
  if (result == 0 && stroke) OpenStrokeFor(id);
  Relayout();
}

void CSync::OpenStrokeFor(int32_t id) {
  std::vector<std::pair<int32_t, int16_t>> ops;
  for (int32_t f = 0; f < list_->FlowCount(); ++f) {
    // A flow gives at most one operation, matching the dialog's one slot per flow, and its column
    // index serves as the slot.
    const int16_t op = list_->OpWithSync(f, id);
    if (op > 0) ops.push_back({f, op});
  }
  OpenStrokeDialog(id, ops);
}

// A control-click on a block whose start holds a stroke sync opens that sync's dialog.
void CSync::StrokeClick(const SyncHit& hit) {
  const SyncItem* it = list_->Item(hit.flow, hit.item);
  if (it && it->slots[4].id != 0 && it->stroke) OpenStrokeFor(it->slots[4].id);
}

void CSync::RemoveSyncPoints() {
  PushUndoState(kSyncUndoKind);
  if (!list_->RemoveSelectedSyncs()) return;
  list_->RebuildNodes();
  // Taking one end away can leave a sync with a single participant, which no longer joins
  // anything; it goes before WriteBack hands the list on.
  list_->DropSingleSyncs();
  list_->UpdateTimes(schematic_);
  list_->FreeNodes();
  list_->WriteBack();
  Rebuild();
}

bool CSync::ZoomStep(bool in) {
  SyncViewBank& b = Bank();
  const double before = b.scale, factor = GetSyncZoomFactor();
  b.scale = in ? b.scale * factor : b.scale / factor;
  if (!in && b.scale < b.smallest) {
    b.scale = before;
    return false;
  }
  if (!Relayout()) {
    b.scale = before;
    Relayout();
    return false;
  }
  return true;
}

bool CSync::TrackZoom(CWinCNTL* c, bool in) {
  const int16_t vMax = vScrollBar ? GetControlMaximum(vScrollBar) : 0;
  // The view keeps its relative height: scrolled to 50 of 200 the fraction is 0.25, and if the
  // zoom makes the maximum 400 the position becomes 100.
  const double fraction = vMax > 0 ? double(vScrollValue) / vMax : 0;
  const Rect r = c->GetRect();
  const Point at{int16_t((r.top + r.bottom) / 2), int16_t((r.left + r.right) / 2)};
  bool stepping = true;
  auto step = [&] {
    // After a refused step the loop below still runs until TrackRepeat ends it, but without
    // further zooming or drawing.
    if (!stepping) return;
    if (!ZoomStep(in)) {
      stepping = false;
      return;
    }
    // Read again on each step, because Relayout has just changed the scrolled area.
    const int16_t max = vScrollBar ? GetControlMaximum(vScrollBar) : 0;
    SetScrollValue(true, int16_t(std::lround(fraction * max)));
    DrawContent(false);
  };
  step();
  while (c->TrackRepeat(at, GetSyncRepeatTicks(), false)) step();
  c->SetPressed(false, true);
  // Saved once after the tracking instead of on each step.
  SaveSettings();
  return true;
}

// Sets owners in the spindle mode, keeping selected and spindle equal. A plain click toggles one
// operation and makes it the anchor. A shift-click takes the range from the anchor: with anchor 2
// and item 5, eligible operations from 2 to 5 become owners and the others in the flow lose it,
// while the anchor stays.
void CSync::OwnerClick(const SyncHit& hit, bool shift) {
  SyncItem* it = list_->Item(hit.flow, hit.item);
  if (!it || !IsEligible(it->op)) return;
  const int32_t anchor = anchors_[size_t(hit.flow)];
  if (shift && anchor >= 0) {
    const int32_t a = std::min(anchor, hit.item), z = std::max(anchor, hit.item);
    for (int32_t i = 0; i < list_->ItemCount(hit.flow); ++i) {
      SyncItem* x = list_->Item(hit.flow, i);
      if (x->kind != kSyncItemOp || !IsEligible(x->op)) continue;
      x->selected = x->spindle = (i >= a && i <= z) ? 1 : 0;
      x->selEnd = 1;
    }
  } else {
    it->selected = it->selected ? 0 : 1;
    it->spindle = it->selected;
    it->selEnd = 1;
    anchors_[size_t(hit.flow)] = hit.item;
  }
  list_->WriteBack();
  InvalidateAll();
}

void CSync::OrderClick(const SyncHit& hit, bool shift, bool command, Point at) {
  SyncItem* it = list_->Item(hit.flow, hit.item);
  if (!it) return;
  SetOpListInsertion(0, 0);
  lastOp_ = it->op;
  const int32_t anchor = anchors_[size_t(hit.flow)];
  auto select = [&] {
    // Without the command key the click replaces the whole selection; with it, only this block is
    // toggled.
    if (!command) list_->ClearSelection();
    it->selected = command ? uint8_t(!it->selected) : uint8_t(1);
    it->selEnd = 1;
    anchors_[size_t(hit.flow)] = hit.item;
    CopySelectionToOpList();
  };
  bool moved = false;
  if (shift && anchor >= 0) {
    const int32_t a = std::min(anchor, hit.item), z = std::max(anchor, hit.item);
    // A shift-click replaces the selection of its own flow only; with the command key it adds to
    // it.
    if (!command)
      for (int32_t i = 0; i < list_->ItemCount(hit.flow); ++i) list_->Item(hit.flow, i)->selected = 0;
    for (int32_t i = a; i <= z; ++i) {
      // An anchor outlives the items it was set on: past the flow's last item there is none.
      SyncItem* x = list_->Item(hit.flow, i);
      if (x && x->kind == kSyncItemOp) {
        x->selected = 1;
        x->selEnd = 1;
      }
    }
    CopySelectionToOpList();
    moved = DragOps(hit, at);
  } else if (!it->selected) {
    // The block is selected before the drag, since DragOps outlines and moves the selected
    // operations.
    select();
    moved = DragOps(hit, at);
  } else {
    // A selected block drags the selection; a click that moves nothing selects as on any other.
    moved = DragOps(hit, at);
    // After a successful move BuildList has made the items again and the pointer held here is out
    // of date, so select may run only when nothing moved.
    if (!moved) select();
  }
  if (!moved) CopySelectionToOpList();
  InvalidateAll();
}

// ---- Events ----

bool CSync::Click(EventRecord& event) {
  if (!window) return false;
  SelectWindow(window);
  // The base window gets the press first; only what it does not take reaches the chart's controls
  // and blocks.
  if (CWind::Click(event)) return true;
  SetPort(window);
  Point local = event.where;
  GlobalToLocal(&local);
  // A control that is missing or disabled does not count as hit, and the press goes on to the
  // tests after it.
  auto hitControl = [&](int16_t n) {
    CWinCNTL* c = Control(n);
    return c && c->IsEnabled() && c->Hit(local);
  };
  if (hitControl(kSyncCtlRemove)) {
    if (Control(kSyncCtlRemove)->Track(local)) RemoveSyncPoints();
    return true;
  }
  for (int16_t n : {kSyncCtlPlace, kSyncCtlStroke})
    if (hitControl(n)) {
      if (Control(n)->Track(local)) PlaceSyncPoint(n == kSyncCtlStroke);
      return true;
    }
  for (int16_t n : {kSyncCtlZoomOut, kSyncCtlZoomIn})
    if (hitControl(n)) return TrackZoom(Control(n), n == kSyncCtlZoomIn);
  for (int16_t n : {1, 2, 3})
    if (hitControl(n)) {
      if (n != mode_) EnterMode(n);
      return true;
    }
  if (hitControl(4)) {
    if (Control(4)->Track(local)) ShowProblems(true);
    return true;
  }
  for (int16_t n : {kSyncCtlPrevWP, kSyncCtlNextWP})
    if (hitControl(n)) {
      if (Control(n)->Track(local)) StepWorkPiece(n == kSyncCtlNextWP);
      return true;
    }
  if (hitControl(kSyncCtlApply)) {
    if (Control(kSyncCtlApply)->Track(local)) list_->WriteBack();
    return true;
  }
  if (hitControl(kSyncCtlRecalc)) {
    if (Control(kSyncCtlRecalc)->Track(local)) Recalculate();
    return true;
  }
  if (hitControl(kSyncCtlSchematic)) {
    SetSchematic(!schematic_);
    Control(kSyncCtlSchematic)->SetPressed(schematic_, true);
    return true;
  }
  if (hitControl(kSyncCtlChanges)) {
    SetShowChanges(!showChanges_);
    Control(kSyncCtlChanges)->SetPressed(showChanges_, true);
    return true;
  }
  if (local.v < kSyncChartTop) return false;
  const bool shift = (event.modifiers & shiftKey) != 0, command = (event.modifiers & cmdKey) != 0;
  SyncHit hit;
  const bool control = (event.modifiers & controlKey) != 0;
  SyncNode grabbed;
  // Sync lines are tried before blocks because they lie on the blocks' edges, where a block would
  // otherwise take the press.
  if (mode_ == kSyncModeSyncs && GrabSync(local, grabbed)) {
    DragSyncEnd(grabbed, local);
    return true;
  }
  if (HitItem(kSyncItemOp, local, hit)) {
    if (mode_ == kSyncModeSyncs && control) StrokeClick(hit);
    else if (mode_ == kSyncModeSyncs) HalfClick(hit);
    else if (mode_ == kSyncModeOrder) {
      SyncItem* it = list_->Item(hit.flow, hit.item);
      // A double click needs the same operation both times, within the system's double-click time.
      const bool twice = it->op == lastClickOp_ && event.when - lastClickWhen_ <= GetDblTime();
      lastClickOp_ = it->op;
      lastClickWhen_ = event.when;
      if (control) {
        // The operation's context menu, over the item made the only selection.
        if (!it->selected) {
          list_->ClearSelection();
          it->selected = 1;
          it->selEnd = 1;
          anchors_[size_t(hit.flow)] = hit.item;
        }
        lastOp_ = it->op;
        DoContextMenu(event.where, kSyncChartWindow, command || shift, 0);
      } else {
        // The number is copied first, as a drag inside OrderClick can make the items again and
        // leave the item pointer invalid.
        const int16_t op = it->op;
        OrderClick(hit, shift, command, local);
        if (twice && SyncChartLinks().openOp) SyncChartLinks().openOp(op);
      }
      UpdateCurOpFromSel();
    }
    else OwnerClick(hit, shift);
    return true;
  }
  if (mode_ == kSyncModeSyncs && HitItem(kSyncItemChange, local, hit)) {
    if (control) StrokeClick(hit);
    else HalfClick(hit);
    return true;
  }
  return false;
}

bool CSync::Key(char c, EventRecord& event) {
  if (!window || FrontWindow() != window) return false;
  if ((c == 'z' || c == 'Z') && (event.modifiers & cmdKey) != 0) {
    // The program's Undo, the key then passed on.
    UndoLastStep();
    return false;
  }
  if (c >= '1' && c <= '3') {
    const int16_t m = int16_t(c - '0');
    CWinCNTL* radio = Control(m);
    // The key counts as handled even when the mode is already on or its radio is disabled; in
    // those cases nothing else happens.
    if (m != mode_ && (!radio || radio->IsEnabled())) EnterMode(m);
    return true;
  }
  return false;
}

void CSync::Zoom(int16_t, Point) {
  if (!window) return;
  const int16_t width = int16_t(window->portRect.right - window->portRect.left);
  // Switches between the full screen height less 48 pixels and the height kept in unzoomed_. The
  // width stays as it is both times.
  if (!zoomed_) {
    unzoomed_ = window->portRect;
    Rect screen{};
    GetMainDeviceBounds(&screen);
    SetSize(width, int16_t(screen.bottom - screen.top - 48));
    zoomed_ = true;
  } else {
    SetSize(width, int16_t(unzoomed_.bottom - unzoomed_.top));
    zoomed_ = false;
  }
  PlaceScrollBars();
  UpdateScrollBars();
  InvalidateAll();
}

void CSync::Grow(EventRecord& event) {
  CWind::Grow(event);
  // A size set by hand ends the zoomed state, so the next Zoom records it as the size to return
  // to.
  zoomed_ = false;
  PlaceRightControls();
  InvalidateAll();
}

void CSync::Scroll(int16_t, int16_t, bool) {
  // The titles and the axis follow the columns; the whole chart is drawn again.
  InvalidateAll();
}

// ---- Drawing ----

Point CSync::Scrolled(int32_t h, int32_t v) const {
  return Point{Clamp16(v - vScrollValue), Clamp16(h - hScrollValue)};
}

CGrafPtr CSync::Buffer(int k) {
  const Rect whole = window->portRect;
  CGrafPtr& b = buffers_[k];
  // A buffer is kept between draws and replaced only when the window's size has changed. The
  // result can be null, and DrawContent then draws into the window.
  if (b) {
    Rect have{};
    GetPortBounds(b, &have);
    if (have.right - have.left == whole.right - whole.left && have.bottom - have.top == whole.bottom - whole.top)
      return b;
    DisposeOffscreenPort(b);
    b = nullptr;
  }
  b = NewOffscreenPort(&whole, 32);
  return b;
}

// A full draw also places the right-hand controls and lays the chart out again. TrackOutlines and
// TrackZoom pass false, having already scrolled or laid it out.
void CSync::DrawContent(bool full) {
  if (!window) return;
  PortSaver port(window);
  if (full) {
    PlaceRightControls();
    Relayout();
  }
  const Rect whole = window->portRect;
  const int16_t right = int16_t(whole.right - 16), bottom = int16_t(whole.bottom - 16);
  // The band and the chart are drawn into their buffers and copied, so the window never shows
  // a half-drawn chart; without a buffer they are drawn straight into the window.
  CGrafPtr bandBuffer = Buffer(1), chartBuffer = Buffer(0);
  // Colours belong to a port, so the window's background is read here and given to each buffer
  // before it is erased.
  RGBColor back{};
  GetBackColor(&back);
  auto begin = [&](CGrafPtr buffer, const Rect& clip) {
    SetPort(buffer ? GrafPtr(buffer) : window);
    RGBBackColor(&back);
    ClipRect(&clip);
    EraseRect(&clip);
  };
  auto end = [&](CGrafPtr buffer, const Rect& area) {
    Fore(0, 0, 0);
    if (!buffer) return;
    SetPort(window);
    ClipRect(&whole);
    CopyBitsAsIs(GetPortBitMapForCopyBits(buffer), GetPortBitMapForCopyBits(GrafPtr(window)), &area, &area, nullptr);
  };
  ClipRect(&whole);
  // What the buffers do not cover: the controls' band and the strips under the scroll bars.
  for (const Rect& r : {Rect{0, 0, 90, whole.right}, Rect{90, right, whole.bottom, whole.right},
                        Rect{bottom, 0, whole.bottom, right}})
    EraseRect(&r);
  // 1. The mode strip as a raised panel in the toolkit's panel colours, then the controls.
  const Rect strip{0, 0, 24, whole.right};
  RaisedPanel(strip);
  Fore(0, 0, 0);
  for (CWinCNTL* c : controls_)
    if (c) c->Draw();
  // 2. The header band with its separators, the corner over the time axis, 4. the titles.
  const Rect header{90, 0, kSyncChartTop, right};
  begin(bandBuffer, header);
  const Rect corner{90, 0, kSyncChartTop, int16_t(kSyncLeft - 4)};
  // Each part of the band is clipped to itself, which keeps columns scrolled to the left from
  // painting over the corner.
  ClipRect(&corner);
  if (PicHandle p = GetPictFromResFiles(20035)) {
    Rect r{90, 0, 110, int16_t(kSyncLeft - 4)};
    DrawPicture(p, &r);
  }
  if (PicHandle p = GetPictFromResFiles(20002)) {
    Rect r{92, 10, 108, 26};
    DrawPicture(p, &r);
  }
  Rect band{90, int16_t(kSyncLeft - 4), kSyncChartTop, right};
  ClipRect(&band);
  const int32_t flows = list_->FlowCount();
  // The band's two ends, then one stretch of it over every column.
  if (PicHandle p = GetPictFromResFiles(20040)) {
    Rect r{90, int16_t(kSyncLeft - 4 - hScrollValue), 110, int16_t(kSyncLeft - hScrollValue)};
    DrawPicture(p, &r);
  }
  if (PicHandle p = GetPictFromResFiles(20042)) {
    const int16_t x = int16_t(kSyncLeft + kSyncColumn * flows - 2 - hScrollValue);
    Rect r{90, x, 110, int16_t(x + 4)};
    DrawPicture(p, &r);
  }
  for (int32_t i = 0; i < flows; ++i) {
    const int16_t x = int16_t(kSyncLeft + kSyncColumn * i - hScrollValue);
    if (PicHandle p = GetPictFromResFiles(20041)) {
      Rect r{90, x, 110, int16_t(x + 62)};
      DrawPicture(p, &r);
    }
    // The mode's plate along the top of every column.
    if (PicHandle p = GetPictFromResFiles(int16_t(kSyncModePlate + mode_ - 1))) {
      Rect r{91, x, 95, int16_t(x + 62)};
      DrawPicture(p, &r);
    }
    if (i > 0) {
      ToolkitFore(14);
      MoveTo(int16_t(x - 2), 90);
      LineTo(int16_t(x - 2), 111);
      ToolkitFore(13);
      MoveTo(int16_t(x - 1), 90);
      LineTo(int16_t(x - 1), 111);
    }
  }
  Fore(0, 0, 0);
  Rect titles{102, int16_t(kSyncLeft - 4), kSyncChartTop, right};
  ClipRect(&titles);
  DrawTitles();
  end(bandBuffer, header);
  // 3. The chart, 5. the time axis.
  const Rect below{kSyncChartTop, 0, bottom, right};
  begin(chartBuffer, below);
  Rect chart{kSyncChartTop, int16_t(kSyncLeft - 4), bottom, right};
  ClipRect(&chart);
  DrawBlocks();
  // The nodes are needed by DrawSyncs only. Syncs go on after the blocks so that their lines and
  // arrows lie on top.
  list_->RebuildNodes();
  DrawSyncs();
  DrawEndMarks();
  list_->FreeNodes();
  Rect axis{kSyncChartTop, 0, bottom, int16_t(kSyncLeft - 4)};
  ClipRect(&axis);
  DrawAxis();
  end(chartBuffer, below);
  SetPort(window);
  ClipRect(&whole);
  Fore(0, 0, 0);
}

void CSync::DrawBlocks() {
  FontRec font{0, 9};
  GetFontRes(&font, 5);
  TextFont(font.font);
  TextSize(font.size);
  // A local copy: a block that starts too far down can lower it without changing the bank's scale.
  double scale = Bank().scale;
  for (int32_t f = 0; f < list_->FlowCount(); ++f)
    for (int32_t i = 0; i < list_->ItemCount(f); ++i) {
      const SyncItem* it = list_->Item(f, i);
      const bool change = it->kind == kSyncItemChange;
      if (it->kind != kSyncItemOp && !(change && showChanges_)) continue;
      Rect r;
      if (!SyncBlockRect(f, it->start, it->end, scale, r)) continue;
      OffsetRect(&r, int16_t(-hScrollValue), int16_t(-vScrollValue));
      // A block scrolled up behind the header is skipped before any of the costlier drawing.
      if (r.bottom <= 90) continue;
      const int16_t height = int16_t(r.bottom - r.top);
      // A block too low for its content, under 20 pixels for a change and under 34 for an
      // operation, becomes a grey box; so do label 18 and items without an operation number.
      const bool plain = change ? (height < 20 || it->label == 18) : (height < 34 || it->op <= 0);
      if (!plain && change) {
        // A raised panel with the change's label or picture in its middle.
        RaisedPanel(r);
        Fore(0, 0, 0);
        const Point mid{int16_t((r.top + r.bottom) / 2), int16_t((r.left + r.right) / 2)};
        const int32_t k = it->label;
        // Labels 9 to 11 share one picture and are told apart by the "1" or "2" from ChangeLabel,
        // set to the upper right of the middle.
        const int16_t pict = k == 7 ? 26002 : k == 8 ? 26003 : (k >= 9 && k <= 11) ? 26001 : 0;
        if (pict) {
          if (PicHandle p = GetPictFromResFiles(pict)) {
            const Rect frame = (**p).picFrame;
            const int16_t pw = int16_t(frame.right - frame.left), ph = int16_t(frame.bottom - frame.top);
            Rect at{int16_t(mid.v - ph / 2), int16_t(mid.h - pw / 2), int16_t(mid.v - ph / 2 + ph), int16_t(mid.h - pw / 2 + pw)};
            DrawPicture(p, &at);
          }
        }
        const std::string text = ChangeLabel(f, i);
        if (!text.empty()) {
          const int16_t tw = TextWidth(text.data(), 0, int16_t(text.size()));
          if (pict) MoveTo(int16_t(mid.h + 7 - tw / 2), int16_t(mid.v - 7));
          else MoveTo(int16_t(mid.h - tw / 2), int16_t(mid.v + font.size / 2));
          DrawText(text.data(), 0, int16_t(text.size()));
        }
      } else if (!plain && !change && SyncChartLinks().drawOpTile) {
        SyncChartLinks().drawOpTile(r, it->op);
      } else {
        Fore(0xBEBE, 0xBEBE, 0xBEBE);
        PaintRect(&r);
        Fore(0, 0, 0);
        FrameRect(&r);
      }
      if (it->selected) {
        Rect s = r;
        // In the sync points' mode only the chosen half is framed, since the ends are selected
        // apart.
        if (mode_ == kSyncModeSyncs) {
          const int16_t mid = int16_t((r.top + r.bottom) / 2);
          if (it->selEnd == 1) s.bottom = mid;
          else s.top = mid;
          InsetRect(&s, -2, -2);
        }
        const bool owner = mode_ == kSyncModeSpindle && !change && IsEligible(it->op);
        if (SyncChartLinks().drawSelection) {
          SyncChartLinks().drawSelection(s, owner);
        } else {
          Fore(0, 0, 0xFFFF);
          PenSize(2, 2);
          FrameRect(&s);
          PenSize(1, 1);
        }
        Fore(0, 0, 0);
      }
      if (change) continue;
      if (mode_ == kSyncModeSpindle && !OfCurrentWP(it->op)) {
        // Another work piece's operation: hatched over.
        Fore(0x7373, 0x7373, 0x7373);
        // Diagonals 6 pixels apart. For d = -12 the line starts at the left edge 12 above the last
        // row, for d = 12 on the last row 12 in from the left; len ends it at the top or the right
        // edge, whichever comes first.
        for (int16_t d = int16_t(-(r.bottom - r.top)); d < r.right - r.left; d = int16_t(d + 6)) {
          const int16_t x0 = int16_t(std::max<int32_t>(r.left, r.left + d));
          const int16_t y0 = int16_t(r.bottom - 1 - std::max<int32_t>(0, -d));
          const int16_t len = int16_t(std::min<int32_t>(y0 - r.top, r.right - 1 - x0));
          MoveTo(x0, y0);
          LineTo(int16_t(x0 + len), int16_t(y0 - len));
        }
        Fore(0, 0, 0);
      }
      // The operation number, one digit per line, centred 4 pixels left of the block.
      const std::string digits = std::to_string(it->op);
      const int16_t n = int16_t(digits.size());
      const int16_t mid = int16_t((r.top + r.bottom) / 2);
      // Centres the stack of digits on the block: for 12 with size 9 and middle 100 the baselines
      // are 100 - 9 + 9 = 100 and 109.
      int16_t y = int16_t(mid - n * font.size / 2 + font.size);
      for (char d : digits) {
        const int16_t w = CharWidth(d);
        MoveTo(int16_t(r.left - 4 - w / 2), y);
        DrawChar(d);
        y = int16_t(y + font.size);
      }
    }
}

// Draws each sync once, from the leftmost flow that holds it, with one node per further flow.
// Slots 0 and 5 are drawn in the first pass and the others in the second, so ordinary syncs lie
// over them. The caller must have made the nodes.
void CSync::DrawSyncs() {
  double scale = Bank().scale;
  const int32_t flows = std::min(list_->FlowCount(), kSyncMaxFlows);
  auto blockOf = [&](const SyncNode& n, Rect& r) {
    const SyncItem* it = list_->Item(n.flow, n.item);
    if (!it || !SyncBlockRect(n.flow, it->start, it->end, scale, r)) return false;
    OffsetRect(&r, int16_t(-hScrollValue), int16_t(-vScrollValue));
    return true;
  };
  NamedCallbackProc macro = nullptr;
  using MacroProc = int32_t (*)(int32_t, int32_t);
  for (int pass = 0; pass < 2; ++pass) {
    MacroProc m = nullptr;
    if (qv_GetNamedCallback("cbMacroSyncData", &macro) == 0 && macro) {
      // The callback is told of the start of each pass with 0 and the problem count, then of each
      // level line with its id and height, and of the end with -1. A non-zero answer at the start
      // stops the calls for that pass.
      m = reinterpret_cast<MacroProc>(macro);
      if (m(0, problems_) != 0) m = nullptr;
    }
    std::vector<int32_t> drawn;
    for (int32_t f = 0; f + 1 < flows; ++f)
      for (const SyncNode& n : list_->Nodes(f)) {
        const bool own = n.slot == 0 || n.slot == 5;
        const SyncItem* first = list_->Item(n.flow, n.item);
        // The list of ids already drawn keeps a sync that starts in flow 0 from being drawn again
        // when the loop reaches its node in flow 1.
        if (!first || own != (pass == 0) || std::find(drawn.begin(), drawn.end(), n.id) != drawn.end()) continue;
        std::vector<SyncNode> parts{n};
        for (int32_t g = f + 1; g < flows; ++g)
          for (const SyncNode& o : list_->Nodes(g))
            if (o.id == n.id) {
              parts.push_back(o);
              break;
            }
        if (parts.size() < 2) continue;
        drawn.push_back(n.id);
        const int32_t position = PositionOf(*first, n.slot);
        bool conflict = false, strokeStart = false;
        for (const SyncNode& p : parts) {
          const SyncItem* it = list_->Item(p.flow, p.item);
          // Only slots 1 and 4 carry a validity mark that is looked at here; one invalid
          // participant puts the whole sync in conflict.
          if ((p.slot == 1 || p.slot == 4) && it->slots[p.slot].valid == 0) conflict = true;
          if (p.stroke && AtStart(p.slot)) strokeStart = true;
        }
        const bool large = position == 0 || position == 5;
        if (conflict) {
          if (large) Fore(0x8787, 0, 0);
          else Fore(0xFFFF, 0, 0);
          // A sync in conflict is drawn from block edge to block edge, which may slant, as the
          // edges need not lie at one height. The others get a level line at the node's time.
          Point prev{};
          for (size_t k = 0; k < parts.size(); ++k) {
            Rect r;
            if (!blockOf(parts[k], r)) continue;
            const bool top = AtStart(parts[k].slot);
            const Point at{top ? r.top : r.bottom, int16_t((r.left + r.right) / 2)};
            if (k > 0) {
              MoveTo(prev.h, prev.v);
              LineTo(at.h, at.v);
              // The same line one pixel lower makes it two pixels thick.
              MoveTo(prev.h, int16_t(prev.v + 1));
              LineTo(at.h, int16_t(at.v + 1));
            }
            Arrow(at.h, at.v, top, large);
            prev = at;
          }
          Fore(0, 0, 0);
          continue;
        }
        if (n.time < 0) continue;
        const int32_t y = SyncTimeY(n.time * 60.0, scale) - vScrollValue;
        // A stroke sync at a block's start is black unless it is of the large kind; without the
        // stroke flag positions 1 and 4 would be blue.
        if (strokeStart) {
          if (large) Fore(0x0202, 0xABAB, 0xEAEA);
          else Fore(0, 0, 0);
        } else if (large) {
          Fore(0x0202, 0xABAB, 0xEAEA);
        } else if (position == 1 || position == 4) {
          Fore(0, 0, 0xFFFF);
        } else {
          Fore(0, 0, 0);
        }
        Rect a, z;
        if (!blockOf(parts.front(), a) || !blockOf(parts.back(), z)) continue;
        MoveTo(a.left, Clamp16(y));
        LineTo(int16_t(z.right - 1), Clamp16(y));
        MoveTo(a.left, Clamp16(y + 1));
        LineTo(int16_t(z.right - 1), Clamp16(y + 1));
        for (const SyncNode& p : parts) {
          Rect r;
          if (!blockOf(p, r)) continue;
          const bool top = AtStart(p.slot);
          Arrow(int16_t((r.left + r.right) / 2), top ? r.top : r.bottom, top, large);
        }
        if (m) m(n.id, y);
        Fore(0, 0, 0);
      }
    if (m) m(-1, 0);
  }
}

void CSync::DrawEndMarks() {
  double scale = Bank().scale;
  // The mark stands at the same height in all columns, the end of the whole chart, even where a
  // flow's last block ends earlier. The block's rectangle only gives the left and right sides.
  const int32_t y = SyncTimeY(list_->EndTime(), scale) - vScrollValue;
  for (int32_t f = 0; f < list_->FlowCount(); ++f) {
    const int32_t n = list_->ItemCount(f);
    if (n == 0) continue;
    const SyncItem* last = list_->Item(f, n - 1);
    Rect b;
    if (!SyncBlockRect(f, last->start, last->end, scale, b)) continue;
    Rect r{Clamp16(y), int16_t(b.left - 6 - hScrollValue), Clamp16(y + 3), int16_t(b.right + 6 - hScrollValue)};
    Fore(0, 0xFFFF, 0);
    PaintRect(&r);
    Fore(0, 0, 0);
    FrameRect(&r);
  }
}

void CSync::DrawTitles() {
  FontRec font{0, 9};
  GetFontRes(&font, 5);
  TextFont(font.font);
  TextSize(font.size);
  Fore(0, 0, 0);
  for (int32_t i = 0; i < list_->FlowCount(); ++i) {
    char buf[280];
    std::snprintf(buf, sizeof buf, "%s %d", FlowText(1).c_str(), int(list_->FlowNumber(i)));
    const int16_t w = TextWidth(buf, 0, int16_t(std::strlen(buf)));
    // 31 is the middle of a block's span from 8 to 54 in its column, so the title stands centred
    // over the blocks.
    MoveTo(int16_t(kSyncLeft + kSyncColumn * i + 31 - w / 2 - hScrollValue), kSyncTitleY);
    DrawText(buf, 0, int16_t(std::strlen(buf)));
  }
}

void CSync::DrawAxis() {
  // The schematic view has no time axis.
  if (schematic_) return;
  if (list_->TotalTime() > kSyncTooLongSeconds) {
    axisShown_ = false;
    return;
  }
  // When the total time is back under the limit the chart is fitted once; axisShown_ keeps later
  // draws from undoing the user's zoom.
  if (!axisShown_) {
    axisShown_ = true;
    Fit();
  }
  FontRec font{0, 9};
  GetFontRes(&font, 35);
  TextFont(font.font);
  TextSize(font.size);
  Fore(0, 0, 0);
  const int16_t bottom = int16_t(window->portRect.bottom - 16);
  MoveTo(kSyncAxisX, int16_t(kSyncTimeTop - vScrollValue));
  LineTo(kSyncAxisX, int16_t(bottom + 5));
  // The lower edge is passed in chart coordinates, so no ticks are made below the visible part.
  for (const SyncAxisTick& t : SyncAxisTicks(Bank().scale, list_->TotalTime(), bottom + vScrollValue)) {
    const int16_t y = Clamp16(t.y - vScrollValue);
    MoveTo(kSyncAxisX, y);
    LineTo(int16_t(kSyncAxisX - t.length), y);
    if (t.label.empty()) continue;
    const int16_t w = TextWidth(t.label.data(), 0, int16_t(t.label.size()));
    MoveTo(int16_t(kSyncAxisX - t.length - 2 - w), int16_t(y + 7));
    DrawText(t.label.data(), 0, int16_t(t.label.size()));
  }
}

// ---- Entry points ----

CSync* GetSyncChart() { return dynamic_cast<CSync*>(WindowObjectOf(kSyncChartWindow)); }

namespace {
void OpenChart(bool silent) {
  // An open chart is used again: an interactive call brings a silent one to the screen, and a
  // silent call leaves it as it is.
  if (CSync* c = GetSyncChart()) {
    if (!silent && c->GetWindow()) {
      c->SetSilent(false);
      ShowWindow(c->GetWindow());
      SelectWindow(c->GetWindow());
    }
    return;
  }
  auto* chart = new CSync(silent);
  if (!chart->GetWindow() || GetSyncChart() != chart) {
    if (GetSyncChart() != chart) delete chart;
  }
}
}  // namespace

void OpenSyncChart() { OpenChart(false); }
void OpenSilentSyncChart() {
  if (!GetSyncChart()) OpenChart(true);
}

void UpdateSyncChartWindow() {
  CSync* c = GetSyncChart();
  // A chart still being constructed, or one that gave up on the way, has not set built_ and is
  // passed over.
  if (!gUpdatesOn || !c || !c->Built()) return;
  c->BuildList();
  c->Relayout();
  // BuildList makes the items again, so the spindle and order modes have to mark them anew;
  // EnterMode does that. The sync points' mode starts with nothing selected.
  if (c->Mode() != kSyncModeSyncs) c->EnterMode(c->Mode());
}

void SetSyncUpdates(bool on) { gUpdatesOn = on; }

bool IsOrderMode() {
  CSync* c = GetSyncChart();
  return c && c->Mode() == kSyncModeOrder;
}

void ScrollSyncChartLine(bool down) {
  CSync* c = GetSyncChart();
  if (!c || !c->GetScrollBar(true)) return;
  c->ScrollAction(c->GetScrollBar(true), down ? inDownButton : inUpButton, true);
  c->InvalidateAll();
}

bool SyncChartHitItem(int32_t kind, Point local, SyncHit* out) {
  CSync* c = GetSyncChart();
  SyncHit h;
  if (!c || !c->HitItem(kind, local, h)) return false;
  // The result is optional: a caller that only wants to know whether something is there may pass
  // null.
  if (out) *out = h;
  return true;
}

namespace {

// The operation or change block under a local point of the chart's area.
bool BlockUnder(CSync* c, Point local, SyncHit& h) {
  return local.v >= kSyncChartTop && (c->HitItem(kSyncItemOp, local, h) || c->HitItem(kSyncItemChange, local, h));
}

int16_t BalloonItemAt(Point local) {
  CSync* c = GetSyncChart();
  SyncHit h;
  return c && BlockUnder(c, local, h) ? kSyncBlockHelpItem : int16_t(-1);
}

Rect BalloonItemRect(int16_t item) {
  CSync* c = GetSyncChart();
  if (!c || !c->GetWindow() || item != kSyncBlockHelpItem) return Rect{};
  PortSaver port(c->GetWindow());
  Point local{0, 0};
  GetMouse(&local);
  SyncHit h;
  if (!BlockUnder(c, local, h)) return Rect{};
  // The balloon is tied to a single pixel at the mouse rather than to the block.
  return Rect{local.v, local.h, int16_t(local.v + 1), int16_t(local.h + 1)};
}

}  // namespace

// Answers the number of the control under the point, 1 over a block and 0 elsewhere. Controls are
// tried first and leave the cursor alone.
int32_t SyncChartHover(Point local) {
  CSync* c = GetSyncChart();
  if (!c) return 0;
  for (int16_t n = 1; n <= 16; ++n)
    if (CWinCNTL* ctl = c->Control(n); ctl && ctl->Hit(local)) return n;
  SyncHit h;
  if (!BlockUnder(c, local, h)) return 0;
  // Only the sync points' mode clicks a block's ends; the other modes take the whole block.
  ShowSyncCursor(c->Mode() == kSyncModeSyncs ? (h.end ? kSyncCursorStart : kSyncCursorEnd) : kSyncCursorArrow);
  if (GetTooltipHooks().balloonHelpOn && GetTooltipHooks().balloonHelpOn()) {
    unsigned char text[256] = {};
    if (GetHelpString(GetItemHelpIndex(kSyncChartWindow, kSyncBlockHelpItem), text)) {
      ExpandHelpText(kSyncChartWindow, text);
      const Rect r{local.v, local.h, int16_t(local.v + 1), int16_t(local.h + 1)};
      ShowBalloonFor(kSyncChartWindow, kSyncBlockHelpItem, 0, local, text, &r, 5);
    }
  }
  return 1;
}

bool SyncChartHoverAt(Point global) {
  CSync* c = GetSyncChart();
  if (!c || !c->GetWindow()) return false;
  PortSaver port(c->GetWindow());
  Point local = global;
  GlobalToLocal(&local);
  return SyncChartHover(local) == 1;
}

// With hold true the chart is silenced and its earlier state returned; the caller gives that state
// back as previous to end the hold. A silent chart does not list problems, and letting go rebuilds
// it with the restored state.
bool HoldSyncChart(bool hold, bool previous) {
  CSync* c = GetSyncChart();
  if (!c) return false;
  const bool was = c->Silent();
  if (hold) {
    c->SetSilent(true);
    return was;
  }
  c->SetSilent(previous);
  UpdateSyncChartWindow();
  return was;
}

void SyncPrefsCallback(int32_t code) {
  if (code == 1) {
    OpenSyncPrefs();
    return;
  }
  CSync* c = GetSyncChart();
  // Code 2 fits and redraws an open chart, which discards its zoom; other codes do nothing.
  if (code != 2 || !c) return;
  c->Fit();
  c->Relayout();
  c->SaveSettings();
}

void SyncChartSelectAll() {
  if (CSync* c = GetSyncChart()) c->SelectAll();
}

void RefreshOrderMode() {
  if (CSync* c = GetSyncChart(); c && c->Mode() == kSyncModeOrder) c->RefreshOrderSelection();
}

int16_t SyncChartHitTest(Point local) {
  CSync* c = GetSyncChart();
  if (!c) return -1;
  // Answers 2 for the header band, 0 over an operation, 1 anywhere else in the window and -1
  // without a chart.
  if (local.v >= 90 && local.v < kSyncChartTop) return 2;
  return local.v >= kSyncChartTop && c->OpAt(local) > 0 ? 0 : 1;
}

int16_t SyncChartCellOp(Point local) {
  CSync* c = GetSyncChart();
  return c && local.v >= kSyncChartTop ? c->OpAt(local) : int16_t(-1);
}

int16_t SyncChartItemAtMouse(Point local) {
  CSync* c = GetSyncChart();
  if (!c) return 0;
  for (int16_t n = 1; n <= 16; ++n)
    if (CWinCNTL* ctl = c->Control(n); ctl && ctl->Hit(local)) return n;
  return 0;
}

Rect SyncChartCellRect(int16_t op) {
  CSync* c = GetSyncChart();
  return c ? c->OpRect(op) : Rect{};
}

Rect SyncChartItemRect(int16_t item) {
  CSync* c = GetSyncChart();
  CWinCNTL* ctl = c ? c->Control(item) : nullptr;
  return ctl ? ctl->GetRect() : Rect{};
}

void ShowSyncProblems(bool force) {
  if (CSync* c = GetSyncChart()) c->ShowProblems(force);
}

bool SaveSyncChartState(std::vector<uint8_t>& out) {
  CSync* c = GetSyncChart();
  if (!c) return false;
  c->List().Serialize(out);
  return true;
}

void RestoreSyncChartState(std::vector<uint8_t>& held) {
  if (CSync* c = GetSyncChart()) c->RestoreList(held);
}

namespace {
bool ChartExists() { return GetSyncChart() != nullptr; }
void CopyData(std::vector<uint8_t>& out) { SaveSyncChartState(out); }
void SwapData(std::vector<uint8_t>& held) { RestoreSyncChartState(held); }
int16_t ChartOp() {
  CSync* c = GetSyncChart();
  // Outside the order mode the last clicked operation means nothing to others, so the answer is
  // -1.
  return c && c->Mode() == kSyncModeOrder ? c->LastClickedOp() : int16_t(-1);
}
}  // namespace

// The shared hook records are read, changed and set again, so that fields filled by other parts of
// the program survive. Only the chart's own record is built from new.
void InstallSyncChart() {
  SyncChartHooks s;
  s.chartExists = ChartExists;
  s.copyData = CopyData;
  s.swapData = SwapData;
  SetSyncChartHooks(s);
  OpKindHooks k = GetOpKindHooks();
  k.syncChartOp = ChartOp;
  SetOpKindHooks(k);
  // After an undo or a redo the chart is rebuilt from the operations the step put back (which
  // also drops the selection the snapshot carried), once, when the hold is let go.
  SetSyncWindowHold(HoldSyncChart);
  TooltipHooks tips = GetTooltipHooks();
  tips.syncChartHitTest = SyncChartHitTest;
  tips.syncChartCellOp = SyncChartCellOp;
  tips.syncChartItemAt = SyncChartItemAtMouse;
  tips.syncChartCellRect = SyncChartCellRect;
  tips.syncChartItemRect = SyncChartItemRect;
  SetTooltipHooks(tips);
  // An undo of the operation list asks for the chart by name.
  SetUndoRefreshHandler("UpdateSyncWindow", [](int32_t, int32_t) { UpdateSyncChartWindow(); });
  HelpBalloonHooks help = GetHelpBalloonHooks();
  help.syncChartItemAt = BalloonItemAt;
  help.syncChartItemRect = BalloonItemRect;
  SetHelpBalloonHooks(help);
  PaletteRefreshHooks p = GetPaletteRefreshHooks();
  p.updateSyncWindow = UpdateSyncChartWindow;
  SetPaletteRefreshHooks(p);
  SyncMoverHooks mover = GetSyncMoverHooks();
  mover.buildSyncList = BuildSyncPlacementList;
  mover.setSyncChartUpdate = SetSyncUpdates;
  SetSyncMoverHooks(mover);
}
