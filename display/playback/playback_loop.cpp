#include "display/playback/playback_loop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "display/cutpart/axis_moves.h"
#include "display/cutpart/depth_images.h"
#include "display/cutpart/feature_cut.h"
#include "display/cutpart/lathe_feature_cut.h"
#include "display/cutpart/lathe_stock_images.h"
#include "display/cutpart/lathe_tool_slot.h"
#include "display/cutpart/lathe_wp_stock.h"
#include "display/cutpart/render_switches.h"
#include "display/cutpart/mill_stock.h"
#include "display/cutpart/render_colors.h"
#include "display/cutpart/render_slots.h"
#include "display/cutpart/render_switches.h"
#include "display/cutpart/shape_records.h"
#include "display/cutpart/straight_moves.h"
#include "display/cutpart/tool_bodies.h"
#include "display/cutpart/tool_placement.h"
#include "display/cutpart/tool_reach.h"
#include "display/cutpart/tool_stamping.h"
#include "display/geowindow/geo_repaint.h"
#include "display/geowindow/render_ports.h"
#include "display/playback/playback_control.h"
#include "display/playback/playback_menu.h"
#include "display/playback/playback_prefs.h"
#include "display/playback/playback_rules.h"
#include "display/playback/render_callbacks.h"
#include "display/playback/playback_tables.h"
#include "display/playback/playback_timing.h"
#include "display/view/view_matrices.h"
#include "document/op_info.h"
#include "document/op_link_queries.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/operations.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "geometry/machine_def_seam.h"
#include "geometry/plane_geom.h"
#include "machine/progitr/prog_itr.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/elements/feature.h"
#include "pathdata/spans/span_rgn.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "services/alerts.h"
#include "services/log.h"
#include "tools/keys/tool_info.h"
#include "tools/classes/tool_store.h"

namespace {

constexpr int32_t kIdleSliceMs = 40;

RenderState gState;
std::unique_ptr<ProgItr> gItr;
FlowPos gLastPos[kRenderFlowSlots];
bool gFirstMove[kRenderFlowSlots];
// A skip stops at a position whose feature is still to be drawn: the next playback draws it
// before it advances.
bool gHeldPosition = false;
// A restart is skipping, without display, to the start operation of the preferences.
bool gStartSkipActive = false;

// Rectangles waiting to go to the window: a run that shows nothing between its steps sends
// them when it ends, or when this many have gathered.
constexpr size_t kHeldRects = 64;

size_t WaitingRects() {
  size_t n = 0;
  for (int32_t k = 0; k < kRenderFlowSlots; ++k) n += GetRenderSlot(k).rectList.size();
  return n;
}

bool AnyRenderCallbacks() {
  for (int32_t kind = 0; kind < kRenderCallbackKinds; ++kind)
    if (HasRenderCallbacks(kind)) return true;
  return false;
}

bool IsMotionKind(int32_t t) {
  return (t >= 1 && t <= 3) || t == 5 || t == 12 || (t >= 16 && t <= 19) || (t >= 32 && t <= 38) ||
         t == 44;
}

ProgItrSettings RenderSettings() {
  ProgItrSettings s;
  // No palette window yet: the playback runs without slowdown, so no step limits.
  double feed = -1, rapid = -1;
  SpeedStepLengths(false, 0, ViewScale(), &feed, &rapid);
  s.MaxFeedLength = feed;
  s.MaxRapidLength = rapid;
  s.MaxOnPartRapidLength = rapid;
  s.MaxThreadRevs = SpeedThreadRevs(false, 0);
  return s;
}

void ResetFlowStates() {
  for (int32_t k = 0; k < kRenderFlowSlots; ++k) {
    gLastPos[k] = FlowPos{};
    gFirstMove[k] = true;
    ReleaseFlowTool(k);
    SetSlotRapidMark(k, false);
  }
  SetRapidColouring(true);
  ClearPendingRects();
  ClearRectLists();
  ResetSweepMemory();
}

// The rectangles the step changed go from the render to the window, merged across the flows.
void FlushRenderRects() {
  std::vector<Rect> merged;
  for (int32_t k = 0; k < kRenderFlowSlots; ++k) {
    for (const Rect& r : GetRenderSlot(k).rectList) {
      Rect u = r;
      for (auto it = merged.begin(); it != merged.end();) {
        Rect common;
        if (SectRect(&u, &*it, &common)) {
          UnionRect(&u, &*it, &u);
          it = merged.erase(it);
        } else {
          ++it;
        }
      }
      merged.push_back(u);
    }
  }
  ClearRectLists();
  for (const Rect& r : merged) CopyRenderToWindow(&r);
}

int16_t FlowCS(ProgItr& itr, int32_t flow) {
  std::shared_ptr<std::vector<int16_t>> cs;
  itr.GetFlowCS(cs, flow);
  return cs && !cs->empty() ? cs->front() : int16_t(0);
}

int16_t FlowRenderCS(ProgItr& itr, int32_t flow) {
  std::shared_ptr<std::vector<int16_t>> cs;
  itr.GetFlowRenderCS(cs, flow);
  return cs && !cs->empty() ? cs->front() : int16_t(0);
}

}  // namespace

RenderState& GetRenderState() { return gState; }

void RenderIdleStep() {
  if (!gState.renderMode || !IsGeoWindowRendering()) return;
  if (const int32_t request = TakeRenderPlaybackRequest()) {
    HoldRenderPosition();
    RestartRenderDisplay(false);
    if (request == 2) gState.playing = true;
  }
  NotifyPlayState();
  if (gState.stockRebuildNeeded || IsPlaybackDue()) RunPlayback(true, true, false);
}

ProgItr* RenderIterator() {
  if (!gItr) gItr = std::make_unique<ProgItr>();
  return gItr.get();
}

int32_t MachineFlowCount() { return RenderIterator()->flow_count(); }

void ToRapidTwin(CFeature& f) {
  const int32_t t = f.type;
  if (t == kFeatLine) {
    f.set_type(kFeatRapid);
  } else if (t == kFeatLineIJK) {
    f.set_type(kFeatRapidIJK);
  } else if (t == kFeatLineABC) {
    // A change of type renews the custom data: the axis block goes over by hand.
    uint8_t block[kXYZABCBlockSize];
    const uint8_t* b = f.abc_block();
    if (b) std::memcpy(block, b, sizeof block);
    f.set_type(kFeatRapidABC);
    if (uint8_t* nb = b ? f.abc_block() : nullptr) std::memcpy(nb, block, sizeof block);
  }
}

bool IsRenderedOp(int16_t op) { return op > 0 && GetOpStatus(op) == 2; }

bool IsFeatureSkipped(const CFeature& f, bool firstMove) {
  const int32_t t = f.type;
  if (t == kFeatPoint || t == kFeatPartMove) return false;
  if (!IsMotionKind(t)) return true;
  if (firstMove) return false;
  const double tol = 0.0002 * UnitTolerance();
  const TPt3d s = f.start(), e = f.end();
  if (std::fabs(s.x - e.x) > tol || std::fabs(s.y - e.y) > tol || std::fabs(s.z - e.z) > tol)
    return false;
  if (t == kFeatLineABC || t == kFeatRapidABC) return f.abc_at(0) == f.abc_at(1);
  return !f.is_closed();
}

bool GetOpRenderBox(int16_t op, int16_t cs, CBox3d& box) {
  box.SetEmpty();
  if (GetOpStatus(op) != 2) return false;
  const int32_t tool = GetOpTool(op);
  if (GetToolStatus(tool) == 0 || GetToolType(tool) != 0) return false;
  const int16_t slot = GetOpDataIndex(op);
  if (slot < 0) return false;
  // The box of every feature of a stored path; false when it holds no moves.
  auto pathBox = [](int16_t kind, int16_t index, CBox3d& into) {
    CPath path;
    if (!path.open(kind, index)) return false;
    bool moves = false;
    for (int32_t i = 0; i < path.count(); ++i) {
      CFeature f;
      CBox3d b;
      if (!path.get(i, f) || !f.bbox_3d(b)) continue;
      into.Extend(b);
      moves = true;
    }
    path.close();
    return moves;
  };
  if (!pathBox(0, int16_t(OpSlotPathIndex(0, slot)), box)) return false;
  trOpInfo info;
  GetOpInfo(&info, op);
  const int32_t kind = info.kind();
  if (kind == 3) {
    // A thread mill's helical passes are kept in its canned path beside the toolpath.
    const int16_t canned = int16_t(OpSlotPathIndex(3, slot));
    if (StoredPathExists(3, canned)) pathBox(3, canned, box);
  } else if (kind != 0 && kind != 4) {
    const int32_t passes = info.get(OpInfoCut::kDepthCuts);
    if (passes > 1) box.min.z -= (passes - 1) * info.get(OpInfoCut::kCutDepth);
  }
  const std::vector<int16_t> csList = GetOpCSList(op);
  const std::vector<int16_t> baseList = GetOpBaseCSList(op);
  int16_t base = baseList.empty() ? (csList.empty() ? cs : csList.front()) : baseList.front();
  if (!csList.empty() && csList.front() != base) TransformBoxCS(box, csList.front(), base);
  const double r = ToolReachRadius(tool);
  box.max.x += r;
  box.min.x -= r;
  box.max.y += r;
  box.min.y -= r;
  box.max.z += ToolReachLength(tool);
  if (base != cs) TransformBoxCS(box, base, cs);
  return true;
}

void GetWPOpsRenderBox(int32_t wp, CBox3d& box) {
  const int16_t cs = DefaultDisplayCS(wp);
  for (int32_t op = 1; op <= 16000; ++op) {
    if (GetOpStatus(int16_t(op)) != 2 || GetOpWorkpiece(int16_t(op)) != wp) continue;
    CBox3d b;
    if (GetOpRenderBox(int16_t(op), cs, b)) box.Extend(b);
  }
}

void LogRenderStockVolumes() {
  for (int32_t w = 0; w < kRenderFlowSlots; ++w)
    if (GetStockImage(w)) KvLogInfo("-render: stock volume of work piece %d: %.6f", int(w + 1), StockVolume(w));
}

void DisposeRenderData() {
  // The iterator holds the part's toolpaths open: it is emptied with the rest, and the next
  // playback starts it again.
  if (gItr) gItr->Clear();
  gState.iteratorResetNeeded = true;
  gState.flowStateResetNeeded = true;
  gState.stockRebuildNeeded = true;
  for (int32_t w = 0; w < kRenderFlowSlots; ++w) {
    DisposeStockImage(w);
    FreeSpanRgns(&StockSlot(w).spans);
    ShapeRecord* s = reinterpret_cast<ShapeRecord*>(StockSlot(w).shapes);
    ReleaseShapeList(&s);
    StockSlot(w).shapes = nullptr;
  }
  for (int32_t k = 0; k < kRenderFlowSlots; ++k) ReleaseFlowTool(k);
  // The lathe slots' shapes, meshes and images, and the stock outline rings.
  for (int32_t k = 0; k < kRenderFlowSlots; ++k) {
    ReleaseSlot(k);
    ReleaseStockRing(k);
  }
  FreeSweepImage();
  CloseRenderPort();
}

void BuildRenderStock() {
  gState.stockRebuildNeeded = false;
  SetRenderPhase(4);
  // The render ports follow the window's size; the stock is drawn again on black.
  OpenRenderPort();
  ResetRenderPorts();
  SetRenderCurrent(true, -1, false);
  RememberRenderView();
  // The shade table follows the render port.
  InitRenderColors();
  bool modeller = false;
  const int16_t saved = GetDisplayCS(&modeller);
  for (int32_t w = 0; w < kRenderFlowSlots; ++w) {
    DisposeStockImage(w);
    FreeSpanRgns(&StockSlot(w).spans);
  }
  for (int32_t wp = 1; wp <= kRenderFlowSlots; ++wp) {
    if (!WPExists(wp)) continue;
    const int32_t w = wp - 1;
    CBox3d box;
    const bool lathe = IsLatheWP(wp);
    if (lathe) {
      // A lathe work piece's stock box lies in its lathe plane (x along the spindle): its lathe
      // stock box (its own CS) when it has one, which also takes in a stock that is only a
      // stored region, else its stock box.
      const int16_t plane = WPStdCS(wp, kStdZX);
      if (GetLatheWPStockBox(wp, box) && !box.IsEmpty()) TransformBoxCS(box, WPStdCS(wp, kStdXY), plane);
      else if (!GetWPStockBox(wp, plane, box)) continue;
    } else if (!GetWPStockBox(wp, 0, box)) {
      continue;
    }
    if (box.IsEmpty()) continue;
    RenderWP(w).stockBox = box;
    CBox3d reach = box;
    if (lathe) {
      // A lathe tool sweeps about the spindle: the reach is taken in the lathe plane.
      WPOpsRenderBox(wp, reach);
    } else {
      GetWPOpsRenderBox(wp, reach);
    }
    StockSlot(w).depthScale = StockDepthScale(reach.min, reach);
    SetDisplayCS(DefaultDisplayCS(wp), false);
    TPt3d origin{0, 0, 0};
    WorldToView3d(&origin);
    RenderWP(w).stockOrigin = origin;
    if (IsWPShown(wp, true)) {
      // A turned work piece's stock is its lathe stock, with its outline ring for the sweeps.
      if (IsLatheWP(wp)) {
        BuildLatheWPStockAndSection(wp, 0, true);
      } else {
        BuildWPStockImage(box, wp);
      }
      BlitStockImage(w);
    }
  }
  SetDisplayCS(saved, modeller);
  // The tools are drawn over a copy of the clean picture.
  RestoreFromCleanPort(nullptr);
  DrawRenderInWindow();
}

double ToolClipHeight(ProgItr& itr, int32_t tool, int32_t flowSlot, int32_t wpSlot) {
  const std::unique_ptr<ProgItr> walk(CloneProgItr(itr));
  if (!walk) return 0;
  walk->SetMaxFeedLength(-1);
  walk->SetMaxRapidLength(-1);
  const int32_t flow = flowSlot + 1;
  FlowPos pos;
  if (!walk->GetFlowInfo(flow, pos)) return 0;
  const int32_t wp = wpSlot + 1;
  const int16_t stockCS = IsLatheWP(wp) ? WPStdCS(wp, kStdZX) : WPStdCS(wp, kStdXY);
  // From the top of the stock to the lowest the operation cuts, plus 5 pixels.
  auto reach = [&](int16_t op, double& h) {
    const int16_t cs = GetOpCS(op);
    CBox3d box;
    if (!GetOpRenderBox(op, cs, box)) return false;
    CBox3d stock = RenderWP(wpSlot).stockBox;
    TransformBoxCS(stock, stockCS, cs);
    const double scale = ViewScale();
    h = (scale > 0 ? 5 / scale : 0) + stock.max.z - box.min.z;
    return true;
  };
  double best = 0;
  if (!reach(pos.CurOp.op, best)) return 0;
  FlowPos was = pos;
  while (walk->Next()) {
    if (walk->FlowIsDone(flow)) break;
    if (!walk->GetFlowInfo(flow, pos) || pos.CurOp.op == 0) continue;
    if (pos.CurOp.op == was.CurOp.op && pos.CurOp.inst == was.CurOp.inst) continue;
    was = pos;
    const int16_t op = pos.CurOp.op;
    if (GetOpWorkpiece(op) != wp || GetOpTool(op) != tool) break;
    double h = 0;
    if (!reach(op, h)) break;
    best = std::max(best, h);
  }
  return best;
}

bool SetupFlowTool(ProgItr& itr, int32_t flow) {
  const int32_t f = flow - 1;
  FlowPos pos;
  if (!itr.GetFlowInfo(flow, pos)) return false;
  const int16_t op = pos.CurOp.op;
  if (op == 0 || !IsRenderedOp(op)) return false;
  int32_t tool = GetOpTool(op);
  int32_t wp = GetOpWorkpiece(op);
  CFeature feat;
  if (itr.GetFlowFeat(flow, feat) && (feat.type == kFeatLineABC || feat.type == kFeatRapidABC)) {
    // An XYZABC move names its own tool and work piece.
    tool = XYZABCTool(feat);
    wp = XYZABCWorkpiece(feat);
  }
  if (tool < 1 || wp < 1) return false;
  const int16_t cs = FlowRenderCS(itr, flow);
  RenderSlot& rs = GetRenderSlot(f);
  const bool rebuild = !ToolSlot(f).shapes || tool != rs.lastTool || wp - 1 != rs.workPieceSlot;
  if (!rebuild) {
    if (cs == rs.toolCS) return false;
    // A tool still to be drawn is drawn with the body it was stamped with.
    ShowDeferredTool(f);
    const int32_t kind = GetMTlType(tool);
    if (kind != 18 && kind != 19) {
      MoveSlotToolsToCS(f, rs.toolCS, cs);
      rs.toolCS = cs;
      return true;
    }
  }
  ShowDeferredTool(f);
  ReleaseFlowTool(f);
  // A turning tool's slot holds its insert and holder profiles for the revolved cut.
  if (QVTools::GetLatheTool(tool)) {
    BuildLatheToolSlot(tool, f, wp - 1, &itr);
    rs.toolCS = cs;
    rs.lastTool = int16_t(tool);
    rs.workPieceSlot = wp - 1;
    return true;
  }
  // Clipped tools show only the length that can reach the stock.
  double clip = 0;
  if (IsClipTools())
    clip = GetOpMachineType(op) == 1 ? GetMTlFluteLen(tool) : ToolClipHeight(itr, tool, f, wp - 1);
  BuildSlotTool(tool, clip, cs, f, wp - 1);
  rs.toolCS = cs;
  rs.lastTool = int16_t(tool);
  return true;
}

bool RunPlayback(bool interactive, bool slowed, bool runThrough) {
  (void)slowed;
  (void)runThrough;
  // From the idle loop the playback gives the events a turn after a slice of drawing steps and
  // goes on from there at the next call.
  const auto sliceEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(kIdleSliceMs);
  if (!gItr) gItr = std::make_unique<ProgItr>();
  const int32_t flows = gItr->flow_count();
  if (!PlaybackFlowsFit(flows)) {
    OK_Alert(TooManyFlowsText(flows).c_str());
    gState.renderMode = false;
    return false;
  }
  if (gState.iteratorResetNeeded) gState.stockRebuildNeeded = true;
  // A run through the program that shows nothing between its steps (no slices, no plug-in
  // looking on) draws the tool only where the run ends, not at every move; the picture and the
  // stock end the same.
  bool defer = runThrough && !interactive && flows == 1 && !AnyRenderCallbacks();
  struct DeferOff {
    ~DeferOff() { SetToolDrawingDeferred(false); }
  } deferOff;
  // The tool the run ends on goes into the picture before the picture is shown; true when the
  // run was deferring, and the window then takes the tool's rectangle.
  auto showDeferred = [&defer]() {
    if (!std::exchange(defer, false)) return false;
    SetToolDrawingDeferred(false);
    try {
      ShowDeferredTools();
    } catch (const RenderRecovery&) {
      ReleaseImageAllocJournal();
    }
    return true;
  };
  try {
    if (gState.stockRebuildNeeded) BuildRenderStock();
    defer = defer && IsRenderCurrent();
    SetToolDrawingDeferred(defer);
    SetRenderPhase(0);
    SetRenderBusySlot(-1);
    if (gState.iteratorResetNeeded) {
      gItr->Reset(RenderSettings());
      gState.iteratorResetNeeded = false;
      gState.programEnded = false;
      SetStartSkipLatch(true);
      ResetStopLatches();
      gStartSkipActive = !IsSeekPending() && StartOpSkipping(1);
    }
    if (gState.flowStateResetNeeded) {
      gState.flowStateResetNeeded = false;
      RenderStepData zero;
      RunRenderCallbacks(2, &zero);
      ResetFlowStates();
      PlaceInitialTools(*gItr, gFirstMove);
    }
    const bool seekAtStart = IsSeekPending();
    // The operation record of the latest drawn operation, read again when the operation changes
    // (nothing edits operations during a deferring run).
    int16_t infoOp = 0;
    bool infoLathe = false;
    trOpInfo info;
    while (std::exchange(gHeldPosition, false) || gItr->Next()) {
      bool drawnAny = false;
      bool stopRequest = false;
      // Operation boundaries first: the callbacks of flows leaving and entering operations.
      int16_t lastOp = 0;
      for (int32_t k = 0; k < flows && k < kRenderFlowSlots; ++k) {
        const int32_t flow = k + 1;
        if (gItr->FlowIsDone(flow)) {
          if (gLastPos[k].FlowNum) {
            NotifyFlowOpChange(gLastPos[k], FlowPos{});
            gLastPos[k].FlowNum = 0;
          }
        } else if (!gItr->FlowHasPending(flow)) {
          FlowPos pos;
          if (gItr->GetFlowInfo(flow, pos)) {
            NotifyFlowOpChange(gLastPos[k], pos);
            lastOp = pos.CurOp.op;
          }
        }
      }
      const bool skipping = StartOpSkipping(lastOp);
      if (gStartSkipActive && !skipping) {
        // The start operation is reached: the playback waits there.
        gStartSkipActive = false;
        if (!seekAtStart) {
          if (showDeferred()) FlushRenderRects();
          SetPlaying(false);
          NotifyPlayState();
          gHeldPosition = true;
          return true;
        }
      }
      for (int32_t k = 0; k < flows && k < kRenderFlowSlots; ++k) {
        const int32_t flow = k + 1;
        FlowPos pos;
        CFeature feat;
        if (!gItr->GetFlowInfo(flow, pos) || pos.CurOp.op <= 0 || !gItr->GetFlowFeat(flow, feat)) {
          if (gLastPos[k].FlowNum && gItr->FlowIsDone(flow)) gLastPos[k].FlowNum = 0;
          continue;
        }
        if (gItr->FlowIsRapid(flow)) ToRapidTwin(feat);
        const int16_t op = pos.CurOp.op;
        if (interactive && CheckStopAtOp(gLastPos[k], pos, IsSeekPending())) stopRequest = true;
        SetupFlowTool(*gItr, flow);
        const bool complete = pos.StepEnd == 1.0;
        const bool skipped = IsFeatureSkipped(feat, gFirstMove[k]);
        bool result = false;
        if (!skipped && !ShouldSkipFeature(feat, pos, true, true, true)) {
          const int16_t cs = FlowRenderCS(*gItr, flow);
          const int16_t featCS = FlowCS(*gItr, flow);
          const bool showTool = flows == 1 && !skipping;
          SetFlowWrapMode(gItr->FlowIsWrapped(flow), k);
          if (gItr->FlowIsWrapped(flow)) {
            ProgItr::WrappedFeature w;
            gItr->GetFlowWrappedFeature(flow, w);
            SetFlowWrapRadius(w.wrap_value, k);
          }
          // The tool moves on: the picture under its last drawing comes back first.
          RestoreToolRect(k);
          // Lathe operations cut through the revolved sweeps of the lathe render.
          if (!defer || op != infoOp) {
            infoLathe = GetOpInfo(&info, op) && info.machineType() == 1;
            infoOp = defer ? op : 0;
          }
          if (infoLathe) {
            result = RenderLatheFeatureCut(feat, &info, cs, int16_t(GetOpTool(op)), GetOpWorkpiece(op) - 1, k,
                                           gItr.get(), flow);
          } else {
            result = RenderFeatureCut(feat, int16_t(GetOpTool(op)), op, gFirstMove[k], showTool,
                                      complete, cs, featCS, GetOpWorkpiece(op) - 1, k);
          }
        }
        if (!skipped && IsRenderedOp(op)) gFirstMove[k] = !result;
        drawnAny |= result;
        gLastPos[k] = pos;
      }
      RenderStepData step;
      if (HasRenderCallbacks(2)) {
        GetRenderFlowPos(1, &step.pos, &step.axis);
        RunRenderCallbacks(2, &step);
      }
      if (drawnAny && (!defer || WaitingRects() >= kHeldRects)) FlushRenderRects();
      if (drawnAny && gState.stepCount > 0 && --gState.stepCount == 0) {
        if (showDeferred()) FlushRenderRects();
        return true;
      }
      if (step.status == 2 || stopRequest) {
        if (showDeferred()) FlushRenderRects();
        SetRenderTarget(nullptr);
        SetPlaying(false);
        NotifyPlayState();
        return true;
      }
      if (RenderTargetReached()) {
        showDeferred();
        FlushRenderRects();
        return true;
      }
      if (drawnAny && interactive && std::chrono::steady_clock::now() >= sliceEnd) return true;
    }
  } catch (const RenderRecovery&) {
    ReleaseImageAllocJournal();
    FreeSweepImage();
    if (showDeferred()) FlushRenderRects();
    SetRenderPhase(6);
    return true;
  }
  showDeferred();
  if (HasRenderCallbacks(1))
    for (int32_t k = 0; k < flows && k < kRenderFlowSlots; ++k) NotifyFlowOpChange(gLastPos[k], FlowPos{});
  FlushRenderRects();
  gState.programEnded = true;
  gState.stepCount = 0;
  SetRenderPhase(6);
  NotifyPlayState();
  if (GetRenderLoop()) RestartRenderDisplay(true);
  return true;
}

void GetCurrentRenderPos(FlowPos* out) {
  ProgItr* itr = RenderIterator();
  const int32_t flows = itr->flow_count();
  for (int32_t f = 1; f <= flows; ++f)
    if (!itr->FlowIsDone(f) && !itr->FlowHasPending(f) && itr->GetFlowInfo(f, *out)) return;
  for (int32_t f = 1; f <= flows; ++f)
    if (!itr->FlowIsDone(f) && itr->GetFlowInfo(f, *out)) return;
  *out = FlowPos{};
  itr->GetFlowInfo(1, *out);
}

namespace {

// Fast-forwards the render's iterator without drawing, giving the operation callbacks their
// turn, until reached(previous, position) holds for some flow. The step limits are off for the
// walk and restored afterwards.
template <class Reached>
bool SkipRenderIterator(Reached reached) {
  ProgItr* itr = RenderIterator();
  if (!gState.iteratorResetNeeded && (gState.programEnded || itr->IsDone())) return false;
  gState.stepCount = 0;
  if (gState.iteratorResetNeeded || !itr->AllFlowsReady()) {
    itr->Reset(RenderSettings());
    gState.iteratorResetNeeded = false;
    gState.programEnded = false;
    gHeldPosition = false;
  }
  const double feed = itr->GetMaxFeedLength(), rapid = itr->GetMaxRapidLength();
  const int32_t frames = itr->GetMinTCIndexFrames();
  itr->SetMaxFeedLength(-1);
  itr->SetMaxRapidLength(-1);
  itr->SetMinTCIndexFrames(0);
  struct Restore {
    ProgItr* itr;
    double feed, rapid;
    int32_t frames;
    ~Restore() {
      itr->SetMaxFeedLength(feed);
      itr->SetMaxRapidLength(rapid);
      itr->SetMinTCIndexFrames(frames);
    }
  } restore{itr, feed, rapid, frames};
  const int32_t flows = std::min(itr->flow_count(), kRenderFlowSlots);
  FlowPos entry[kRenderFlowSlots];
  for (int32_t f = 1; f <= flows; ++f)
    if (!itr->FlowIsDone(f)) itr->GetFlowInfo(f, entry[f - 1]);
  // A position held by an earlier skip is where this one starts from.
  gHeldPosition = false;
  while (itr->Next()) {
    bool done = false;
    for (int32_t f = 1; f <= flows; ++f) {
      FlowPos pos;
      if (itr->FlowIsDone(f) || !itr->GetFlowInfo(f, pos)) continue;
      const FlowPos& was = entry[f - 1];
      NotifyFlowOpChange(was, pos);
      if (reached(was, pos)) done = true;
      entry[f - 1] = pos;
      // The playback goes on from here: these positions have had their callbacks.
      gLastPos[f - 1] = pos;
    }
    if (done) {
      // The tools jump to the new operation: each is placed afresh where it next cuts.
      for (int32_t k = 0; k < kRenderFlowSlots; ++k) gFirstMove[k] = true;
      gHeldPosition = true;
      return true;
    }
  }
  gState.programEnded = true;
  return false;
}

}  // namespace

bool SkipToNextOperation() {
  return SkipRenderIterator([](const FlowPos& was, const FlowPos& pos) {
    return pos.CurOp.op != was.CurOp.op || pos.CurOp.inst != was.CurOp.inst;
  });
}

bool SkipToStartOperation() {
  if (!StartOpInForce() || !GetStartSkipLatch()) return false;
  PlaybackPrefs prefs;
  GetPlaybackPrefs(prefs);
  const int16_t start = prefs.startOp;
  const bool reached = SkipRenderIterator([start](const FlowPos&, const FlowPos& pos) {
    return pos.CurOp.op > start || (pos.CurOp.op == start && pos.CurOp.op > 0 && pos.CurOp.inst >= 1);
  });
  SetStartSkipLatch(false);
  return reached;
}
