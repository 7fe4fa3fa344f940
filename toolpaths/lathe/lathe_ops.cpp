/*
 * Makes the lathe operations of the chosen processes. CreateLatheOps loads the shared geometry
 * once, collects one work item per operation, sorts them by operation number and runs them in
 * turn. RunItem brings the operation's record up to date, finds the stock it starts from and
 * branches on the record's kind to a contour or rough, thread, drill or utility step. The cutting
 * steps work through a replaceable table of generators. Contours, roughs and drills also leave
 * their new stock behind for later operations, which is why the order of the items matters.
 */
#include "toolpaths/lathe/lathe_ops.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/opcreate/creation_run.h"
#include "document/opcreate/creation_state.h"
#include "document/opcreate/process_geometry.h"
#include "document/operations.h"
#include "document/process_selection.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "geometry/cs_find.h"
#include "geometry/machine_cs.h"
#include "pathdata/elements/feature.h"
#include "pathdata/loops/loop_interrupt.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/store/stored_path.h"
#include "platform/toolbox_util.h"
#include "services/alerts.h"
#include "services/custom_op_registries.h"
#include "services/progress.h"
#include "services/surface_warning.h"
#include "services/usage_stats.h"
#include "tools/keys/tool_info.h"
#include "toolpaths/contour/chain_contour.h"
#include "toolpaths/lathe/lathe_passes.h"
#include "toolpaths/lathe/lathe_rough.h"
#include "toolpaths/lathe/lathe_timeline.h"
#include "toolpaths/lathe/vbat_vectors.h"
#include "toolpaths/lathefinish/finish_region.h"
#include "toolpaths/lathefinish/one_way_pass.h"
#include "toolpaths/lathefinish/region_finish.h"
#include "toolpaths/lathestock/lathe_regions.h"
#include "toolpaths/lathestock/lathe_stock.h"
#include "toolpaths/lathestock/swept_regions.h"
#include "toolpaths/links/path_draw.h"

namespace OL = OpInfoLathe;
namespace OC = OpInfoCommon;

namespace {

constexpr double kAlignTolerance = 5e-5;
constexpr double kSharpNose = 5e-5;
constexpr int16_t kNoToolAlertItem = 37;
constexpr int16_t kRoughHolderWarning = -5282;

// The default answer for interactiveDoIt; with it RunContourOrRough does not raise the holder
// warning.
bool NotInteractive() { return false; }

// Built at first use, so the table is filled whatever the order of start-up; setting and reading
// share this one instance.
LatheOpGenerators& Generators() {
  static LatheOpGenerators g = DefaultLatheOpGenerators();
  return g;
}

// The creation's stop poll: while polling is on, the user is asked at most once every 20 ticks.
void PollCreationStop() {
  if (gPollAbort == 0) return;
  const uint32_t now = TickCount();
  if (now < gNextAbortPollTick) return;
  gNextAbortPollTick = now + 20;
  PollOpCreationStop();
}

// The generators called for one work item do not poll on their own; the switch comes back on
// every way out.
class PollSwitchOff {
 public:
  PollSwitchOff() : saved_(gPollAbort) { gPollAbort = 0; }
  ~PollSwitchOff() { gPollAbort = saved_; }
  PollSwitchOff(const PollSwitchOff&) = delete;
  PollSwitchOff& operator=(const PollSwitchOff&) = delete;

 private:
  int saved_;
};

class ProgressLevel {
 public:
  // The destructor pops the level, so pushes and pops stay balanced however the caller leaves its
  // loop body.
  ProgressLevel(CUtProgress& p, double fraction, const std::string& text) : p_(p) {
    p_.push(fraction, 1);
    p_(text.c_str());
  }
  ~ProgressLevel() { p_.pop(); }
  ProgressLevel(const ProgressLevel&) = delete;
  ProgressLevel& operator=(const ProgressLevel&) = delete;

 private:
  CUtProgress& p_;
};

// Only 0 and 1 change places; 2, which stands for no direction, stays.
int32_t SwapDirection(int32_t d) { return d == 0 ? 1 : d == 1 ? 0 : d; }

// The callers get the other axis as 1 - c, so c has to be 0 or 1.
double Coord(const TPt3d& p, int32_t c) { return c == 0 ? p.x : p.y; }
void SetCoord(TPt3d& p, int32_t c, double v) { (c == 0 ? p.x : p.y) = v; }

// The coordinate the roughing levels step along: the radius for turning sides, the axis for the
// two face directions.
int32_t CutAxis(const trOpInfo& info) {
  const int32_t side = info.get(OC::kInsideOutside);
  return side == 3 || side == 4 ? 0 : 1;
}

bool IsMotion(const CFeature& f) { return IsPathMotionType(f.type); }

// Deletes what the key held and opens it new for writing.
bool OpenNewPath(int32_t kind, int16_t slot, CPath& out) {
  if (slot < 0) return false;
  DeleteStoredPath(kind, slot);
  return out.open_ex(kind, slot, false, 1, 0);
}

void CopyPathTo(CPath& from, int32_t kind, int16_t slot) {
  if (StoredPathExists(kind, slot)) DeleteStoredPath(kind, slot);
  CPath to;
  if (!to.open_ex(kind, slot, false, 1, 0)) return;
  from.copy_to(to);
  to.close();
}

void UsageRow(const char* text) { RecordData(2, "CreateOps", text); }

// The stock of the operation's work piece when it starts, in the geometry's direction.
void StockAtStart(int16_t op, int32_t direction, CPathRgn& stock) {
  // Falls back in steps: the operation's own entry in the timeline, then the stock left by the
  // latest other operation that yields one, then the initial outline.
  stock.reset(1, 0);
  const int32_t w = GetOpWorkpiece(op);
  if (!GetLatheStockAtOp(w, op, true, stock)) {
    // The operation being made is not in the timeline yet: it starts from what the last
    // operation the timeline holds has left, or from the initial outline when none has run.
    bool found = false;
    const std::vector<LatheOpEvent>& events = GetLatheOpEvents();
    // Searches newest first and skips the operation itself, which must not start from its own
    // result.
    for (auto it = events.rbegin(); it != events.rend() && !found; ++it)
      if (it->start == 0 && it->op != op) found = GetLatheStockAtOp(w, it->op, false, stock);
    if (!found && !LoadLatheInitialStock(w, stock)) return;
  }
  // Direction 2 counts as side 1 here; only direction 0 asks for side 0.
  const int32_t side = direction != 0 ? 1 : 0;
  if (stock.direction() != side) stock = stock.reversed_copy(false);
}

// The clear of every contour or rough item, whatever it made.
void ClearTrimmer() {
  ClearLatheCutRgn();
  ClearLatheStockToolRgn();
  ClearRemainingStock();
}

// The references point at locals of RunItem and CreateLatheOps, so a context lives for one item
// only. The record is a private copy: changes to it reach the operation only through SetOpInfo.
// The selection is shared by all items of the run and must be left as it is.
struct ItemContext {
  const LatheOpWorkItem& item;
  int16_t op;
  int16_t slot;
  int32_t tool;
  int32_t toolClass;
  trOpInfo record;
  CPath& selection;
  int32_t direction;
  bool mirrored;
  CPathRgn& stock;
};

// Builds the path in a fixed order: checks, record, stock trimming, finish region, then the
// passes. The stock trimming is shared state, so once it is set up each way out must either finish
// the stock operation or clear the trimmer.
void RunContourOrRough(ItemContext& c, bool rough) {
  std::unique_ptr<CVBATCollector> vectors;
  if (c.record.get(OL::kToolVectors) != 0) vectors = std::make_unique<CVBATCollector>(c.mirrored);
  // Without geometry the operation stays at status 1. Nothing has been set up in the trimmer yet,
  // so there is nothing to clear.
  if (c.selection.has_no_moves(false)) {
    SetOpStatus(c.op, 1);
    RefreshOpDisplay(c.op);
    return;
  }
  // Contours, roughs and threads need tool class 1, drilling class 0.
  if (c.toolClass != 1) {
    RefreshOpDisplay(c.op);
    AlertToolNotForProcess(c.item.process);
    return;
  }
  trOpInfo& rec = c.record;
  CPath working;
  if (!working.open(2, -1)) return;
  // A copy, because the path may be reversed below while the next items still need the selection
  // in its own direction.
  c.selection.copy_to(working);
  const int32_t roughType = rec.get(OL::kRoughMethod);
  // This only warns; the operation is made all the same.
  if (rough && Generators().interactiveDoIt() && GetLTlType(c.tool) == 10 && roughType == 0 &&
      !InfoUsesAutoClearance(rec) && rec.get(OL::kFromRemainingStock) == 0 &&
      HasOwnClearanceMoves(rec))
    ReportSurfaceMachiningError(kRoughHolderWarning);

  if (!rough) {
    UsageRow("Lathe Contour");
  } else {
    std::string text = "Lathe Roughing -";
    switch (roughType) {
      // Turn and plunge roughing share one generator and are told apart by this field, so it is
      // set to match the method. The other two methods leave it alone.
      case 0: text += "Turn Rough"; rec.set(OL::kTurnLevels, uint8_t(1)); break;
      case 1: text += "Plunge Rough"; rec.set(OL::kTurnLevels, uint8_t(0)); break;
      case 2: text += "Pattern Shift"; break;
      case 3: text += "Offset Rough"; break;
      default: break;
    }
    UsageRow(text.c_str());
  }

  int32_t direction = c.direction;
  bool reversed = false;
  const int32_t option = rec.get(OL::kDirectionOption);
  // Walking the contour backwards puts the material on its other side, so the side is swapped
  // along with the path. Direction 2 has no side and stays.
  if (option == 1 || option == 2) {
    working.reverse();
    reversed = true;
    direction = SwapDirection(direction);
  }
  rec.set(OC::kToolSide, uint8_t(direction));
  // Acts only on a record whose tool side is already 2, so it has to follow the line above. The
  // record is then stored before the region is built, so that the operation and the local copy
  // agree.
  if (direction == 2) NormaliseNoDirectionRecord(rec);
  SetOpInfo(c.op, rec);
  SetLatheOpCutInfo(c.tool, rec, LatheStock().op_info);

  // A collector that cannot build its vectors is dropped: the operation is cut with the plain
  // stock trimming.
  if (vectors && !CollectOpVectors(*vectors, c.op, working)) vectors.reset();
  // The collector takes the place of the stock trimming, so the trimmer is set up only when there
  // is none.
  if (!vectors) {
    ResetLatheCutRgn();
    SetLatheStockToolRgn(c.tool, direction, reversed, c.stock);
  }

  CPath opPath, finishPath;
  if (!OpenNewPath(kOpPathToolpath, c.slot, opPath)) {
    ClearTrimmer();
    return;
  }
  if (rough && !finishPath.open(2, -1)) {
    ClearTrimmer();
    return;
  }
  CPathRgn contour(1, 0), allowance(1, 0);
  // The allowance region and the finish path are asked for only when roughing; a contour passes
  // null for both.
  PrepareFinishRegion(working, c.op, c.tool, direction, rec, contour,
                      rough ? &allowance : nullptr, rough ? &finishPath : nullptr);
  // With an empty region status 2 is not set and the path stays without moves, so the end of the
  // function clears the trimmer.
  if (contour.shape_count() == 0) {
    RefreshOpDisplay(c.op);
  } else {
    SetOpStatus(c.op, 2);
    RefreshOpDisplay(c.op);
    if (rough) {
      // The generator writes through this copy and the test below reads opPath itself, so both
      // must refer to the same stored path.
      std::vector<CPath> outputs{opPath};
      Generators().rough(contour, allowance, int16_t(c.tool), direction, &rec, outputs);
      if (opPath.has_no_moves(false)) {
        SetOpStatus(c.op, 1);
        RefreshOpDisplay(c.op);
      } else {
        // The start is aligned before the finish contour is appended, while the path holds only
        // roughing moves. The finish path is also stored on its own as the operation's second
        // path.
        AlignRoughStart(opPath, finishPath, rec);
        AppendAutoFinishContour(opPath, finishPath, rec);
        CopyPathTo(finishPath, kOpPathSecond, c.slot);
      }
    } else if (IsNonCuttingTool(c.tool) || direction == 2 || rec.get(OL::kAvoidStock) == 0) {
      WriteRegionFinishPasses(contour, c.tool, rec, true, opPath, vectors != nullptr);
      if (vectors) ApplyOpVectors(*vectors, c.op, working, opPath);
      DrawPathImmediately(opPath, int16_t(GetCurOpCS()));
    } else {
      CPath pass;
      if (pass.open(2, -1)) {
        WriteRegionFinishPasses(contour, c.tool, rec, false, pass, false);
        BuildOneWayFinishPass(rec, c.tool, pass, opPath, contour, true);
      }
      DrawPathImmediately(opPath, int16_t(GetCurOpCS()));
    }
  }

  // The stock is updated only when there are moves. The timeline is then invalidated, so the next
  // item's StockAtStart does not read the state from before this operation.
  if (!opPath.has_no_moves(false)) {
    EndLatheStockOp(c.slot, c.stock);
    InvalidateLatheOpTimeline();
  } else {
    ClearTrimmer();
  }
}

// The start of a threading or drilling operation: the tool class checked (an alert and no
// toolpath when it is not the one asked), the usage row, status 2 and the toolpath opened new.
bool StartPassOp(ItemContext& c, int32_t toolClass, const char* usage, CPath& opPath) {
  if (c.toolClass != toolClass) {
    RefreshOpDisplay(c.op);
    AlertToolNotForProcess(c.item.process);
    return false;
  }
  UsageRow(usage);
  SetOpStatus(c.op, 2);
  RefreshOpDisplay(c.op);
  return OpenNewPath(kOpPathToolpath, c.slot, opPath);
}

void RunThread(ItemContext& c) {
  CPath opPath;
  if (!StartPassOp(c, 1, "Lathe Threading", opPath)) return;
  const bool autoClearance = OpUsesAutoClearance(c.op);
  // The stock and tool regions are needed only while the generator runs and are cleared right
  // after it, so they don't reach the next item.
  if (autoClearance) SetLatheStockToolRgn(c.tool, 1, false, c.stock);
  if (c.record.get(OL::kThreadNoDirection) == 1) {
    c.record.set(OC::kToolSide, uint8_t(2));
    SetOpInfo(c.op, c.record);
  }
  Generators().thread(int16_t(c.tool), c.record, c.selection, opPath);
  if (autoClearance) {
    ClearLatheStockToolRgn();
    ClearRemainingStock();
  }
  DrawPathImmediately(opPath, int16_t(GetCurOpCS()));
}

void RunDrill(ItemContext& c) {
  CPath opPath;
  if (!StartPassOp(c, 0, "LatheDrill", opPath)) return;
  trOpInfo& rec = c.record;
  if (OpUsesAutoClearance(c.op)) {
    const double d = PartClearanceDistance();
    const double at = rec.get(OL::kDrillPosition);
    // Side 3 clears towards larger X, the others towards smaller: with the position at 0 and a
    // distance of 2, the clearance is 2 or -2.
    const double x = rec.get(OC::kInsideOutside) == 3 ? at + d : at - d;
    rec.set(OC::kClearance0, x);
    rec.set(OC::kClearance1, x);
  }
  if (rec.get(OL::kDrillCycle) == 14) {
    Generators().customDrill(c.op, rec.get(OL::kDrillCycle), opPath);
    SetOpInfo(c.op, rec);
  } else {
    Generators().drill(rec, opPath);
  }
  CPathRgn drilled(c.stock.direction(), 0);
  // Drilling does not go through the trimmer: the tool's region is built here, in the direction
  // opposite to the stock's, and subtracted from it. The drilled shape and the remaining stock are
  // both stored before the timeline is invalidated.
  BuildLatheToolRgnAt(c.tool, c.stock.direction() != 1 ? 1 : 0, rec, drilled);
  SubtractRgnGroups(c.stock, drilled, 0);
  StoreRegion(drilled, 4, OpSlotPathIndex(4, c.slot), 0);
  StoreRegion(c.stock, 5, OpSlotPathIndex(5, c.slot), 1);
  InvalidateLatheOpTimeline();
  DrawPathImmediately(opPath, int16_t(GetCurOpCS()));
}

// Writes no toolpath; the operation only gets a coordinate system. The work piece is the one it
// goes to, else the one it comes from, else 1.
void RunUtility(ItemContext& c) {
  UsageRow("Utility Op");
  SetOpStatus(c.op, 2);
  RefreshOpDisplay(c.op);
  int32_t w = GetUtilityOpToWP(c.op);
  if (w <= 0) w = GetUtilityOpFromWP(c.op);
  if (w <= 0) w = 1;
  CSMatchRec match;
  // Tries a system like the work piece's standard one, then its turning system, then 1, so the
  // operation does not end up with system 0.
  int16_t cs = WPStdCS(w, 0) != 0 ? FindCSLikeCS(match, WPStdCS(w, 0), 0).cs : int16_t(0);
  if (cs == 0) cs = FindTurningCS(w, false, nullptr);
  if (cs == 0) cs = 1;
  SetOpCS(c.op, cs);
  SetOpAltCS(c.op, cs);
}

void RunItem(const LatheOpWorkItem& item, bool utilityOnly, CPath& selection, int32_t direction,
             bool mirrored, std::vector<int16_t>& result) {
  const int16_t op = item.op;
  if (GetOpStatus(op) != 2 || !IsLUtilityOp(op)) UpdateRunTimeOpOrder();
  RegenerateLatheOp(item.process, op);
  // Listed before the generate test: an operation whose toolpath is not wanted still counts as
  // made.
  result.push_back(op);
  if (item.generate == 0) return;

  const int16_t slot = GetOpDataIndex(op);
  // An operation with status 2 keeps it while its starting stock is looked up and drops to 1 only
  // afterwards; the step that makes the toolpath raises it again.
  if (GetOpStatus(op) != 2) SetOpStatus(op, 1);
  CPathRgn stock(1, 0);
  StockAtStart(op, direction, stock);
  SetOpStatus(op, 1);
  const int32_t tool = GetOpTool(op);
  ItemContext c{item, op, slot, tool, GetToolType(tool), trOpInfo{}, selection, direction, mirrored,
                stock};
  // Read after RegenerateLatheOp, so the context holds the regenerated values.
  GetOpInfo(&c.record, op);

  int32_t kind = c.record.machineType() == 1 ? c.record.kind() : -1;
  // Kind 5 has no case below, so a utility-only run makes nothing for operations of other kinds. A
  // record of another machine type gets -1 and is passed over as well.
  if (utilityOnly && kind != 4) kind = 5;
  switch (kind) {
    case 0: RunContourOrRough(c, false); break;
    case 1: RunContourOrRough(c, true); break;
    case 2: RunThread(c); break;
    case 3: RunDrill(c); break;
    case 4: RunUtility(c); break;
    default: break;
  }
}

// The count a custom process's event-8 callback writes, and its answer; found is false when no
// callback answered for the process's name.
int32_t AskProcessEvent8(int16_t p, int32_t& extra, bool& found) {
  OpCallEventCallbacks(8, p, 0, nullptr);
  OpCustomTypeEvent("", 8, p, 0, nullptr);
  // Reset just before the call that passes its address, so it reads 0 unless the named callback
  // writes a count.
  extra = 0;
  int32_t answer = 0;
  const std::string name = GetProcessName(p);
  found = CustomOpEventCallbacks::Invoke(name.c_str(), 8, p,
                                         int64_t(reinterpret_cast<intptr_t>(&extra)), &answer);
  return answer;
}

// The process list views show the processes again (their tiles redrawn).
void RefreshProcessListViews() {
  const OpServiceHooks& hooks = GetOpServiceHooks();
  if (!hooks.refreshProcessTile) return;
  for (int16_t p = 1; p <= kMaxProcesses; ++p)
    if (GetProcessStatus(p) != 0) hooks.refreshProcessTile(p);
}

}  // namespace

LatheOpGenerators DefaultLatheOpGenerators() {
  LatheOpGenerators g;
  g.rough = &CalcLatheRough;
  g.thread = &CreateLatheThreadToolpath;
  g.drill = &CreateLatheDrillToolpath;
  g.customDrill = &CreateCustomDrillToolpath;
  g.makeUtilityOps = &NewUtilityOps;
  g.interactiveDoIt = &NotInteractive;
  return g;
}

// A null entry takes its default, so the code that calls through the table needs no null checks,
// and a table of nulls restores all the defaults.
void SetLatheOpGenerators(const LatheOpGenerators& generators) {
  LatheOpGenerators& g = Generators();
  const LatheOpGenerators d = DefaultLatheOpGenerators();
  g.rough = generators.rough ? generators.rough : d.rough;
  g.thread = generators.thread ? generators.thread : d.thread;
  g.drill = generators.drill ? generators.drill : d.drill;
  g.customDrill = generators.customDrill ? generators.customDrill : d.customDrill;
  g.makeUtilityOps = generators.makeUtilityOps ? generators.makeUtilityOps : d.makeUtilityOps;
  g.interactiveDoIt = generators.interactiveDoIt ? generators.interactiveDoIt : d.interactiveDoIt;
}

const LatheOpGenerators& GetLatheOpGenerators() { return Generators(); }

std::string FormatProcessLabel(int16_t process) {
  char text[256];
  getlocalresstr(text, 911, 35);
  return std::string(text) + std::to_string(process);
}

void AlertToolNotForProcess(int16_t process) {
  char message[256];
  getlocalresstr(message, 911, kNoToolAlertItem);
  const std::string label = FormatProcessLabel(process);
  OK_Alert(label.c_str(), message);
}

// Writes at raw byte positions of the record, so a change to its layout must be carried over here.
// The last fill stops before 536 and sets the four bytes 532 to 535.
void NormaliseNoDirectionRecord(trOpInfo& info) {
  if (info.get(OC::kToolSide) != 2) return;
  info.bytes[437] = 1;
  for (int32_t at : {550, 575, 639, 647}) WriteLE<double>(info.bytes + at, 0.0);
  WriteLE<double>(info.bytes + 567, 0.05);
  WriteLE<int16_t>(info.bytes + 521, 0);
  std::fill(info.bytes + 443, info.bytes + 443 + 32, uint8_t(0));
  std::fill(info.bytes + 532, info.bytes + 536, uint8_t(1));
}

// On false the direction and the path are left as given. CreateLatheOps goes on with its defaults
// then, since drilling and utility operations don't use the selection.
bool LoadLatheProcessGeometry(CPath& path, int32_t& direction, bool& mirrored) {
  mirrored = false;
  ProcGeoPtr primary, secondary;
  BuildProcessGeometry(0, primary, secondary);
  if (!primary || primary->GetCount() <= 0) return false;
  for (int32_t i = 0; i < primary->GetCount(); ++i) primary->GetPath(i, path);
  path.set_coord(2, 0.0);
  direction = primary->GetSide(0);
  CBox3d box;
  // Geometry that reaches further below the axis than above it is turned over: Y from -5 to 1
  // becomes -1 to 5, while -1 to 5 stays. Mirroring changes sides, so the direction is swapped
  // too.
  if (path.count() > 0 && path.bbox(box) && box.max.y < -box.min.y) {
    path.mirror(1, 0.0);
    direction = SwapDirection(direction);
    mirrored = true;
  }
  return true;
}

// Makes turn roughing begin at the level, along the cut axis, of the finish contour's last point.
// Roughing from remaining stock keeps its own start.
void AlignRoughStart(CPath& rough, CPath& finish, const trOpInfo& info) {
  if (info.get(OL::kRoughMethod) != 0 || info.get(OL::kFromRemainingStock) != 0) return;
  TPt3d last;
  if (!finish.last_point(&last, nullptr)) return;
  int32_t at = -1;
  CFeature first;
  for (int32_t i = 0; i < rough.count(); ++i) {
    if (rough.get(i, first) && IsMotion(first)) {
      at = i;
      break;
    }
  }
  if (at < 0) return;
  const int32_t type = info.get(OL::kRapidApproach) != 0 ? kFeatRapid : kFeatLine;
  const int32_t c = CutAxis(info);
  TPt3d s = first.start();
  // When the first move has the right type and lines up with that point, its start is simply
  // moved. With cut axis Y and the last point at (0, 20), a start at (0, 15) becomes (0, 20); a
  // start at (3, 15) gets a new move from (3, 20) in front instead.
  if (first.type == type && std::fabs(Coord(s, 1 - c) - Coord(last, 1 - c)) <= kAlignTolerance) {
    SetCoord(s, c, Coord(last, c));
    first.set_start(s);
    rough.put(at, first);
    return;
  }
  TPt3d from = s;
  SetCoord(from, c, Coord(last, c));
  // The new move has to come first, so the path is rebuilt behind it and copied back. If the
  // temporary path can't be opened, the roughing stays unchanged.
  CPath moved;
  if (!moved.open(2, -1)) return;
  moved.append(MakeLatheMove(type, from, s));
  rough.copy_to(moved);
  rough.clear();
  moved.copy_to(rough);
}

void AppendAutoFinishContour(CPath& rough, CPath& finish, const trOpInfo& info) {
  if (!HasOwnClearanceMoves(info) || info.get(OL::kRoughFlag) == 0) return;
  TPt3d first, last;
  if (!finish.first_point(&first, nullptr) || !finish.last_point(&last, nullptr)) return;
  const int32_t type = info.get(OL::kRoughMethod);
  const int32_t c = CutAxis(info);
  {
    PathBuffer buffer(&rough, 0, kAlignTolerance, 180.0 / M_PI * 2.6e-7);
    TPt3d e;
    // Without an end point to continue from, nothing is appended and the stock below isn't cut
    // either.
    if (!buffer.last_point(&e)) return;
    CFeature marker;
    buffer.add(MakeMarkerFeature("MRK.PI.AutoFinConStart", marker));
    TPt3d at = e;
    // Turn roughing goes round the part: out to the last point's level, along to the first point,
    // then in. With cut axis Y, from (-30, 10) to a contour from (0, 8) to (-30, 20), it passes
    // (-30, 20) and (0, 20). The other methods go straight to the first point.
    if (type == 0) {
      TPt3d a = e;
      SetCoord(a, c, Coord(last, c));
      buffer.add(MakeLatheMove(kFeatRapid, e, a));
      TPt3d b = a;
      SetCoord(b, 1 - c, Coord(first, 1 - c));
      buffer.add(MakeLatheMove(kFeatRapid, a, b));
      at = b;
    }
    buffer.add(MakeLatheMove(info.get(OL::kRapidApproach) != 0 ? kFeatRapid : kFeatLine, at, first));
    buffer.flush();
    CFeature feed;
    MakeCToolFeature(UserFeedCT, TPt3d{0, 0, 0}, feed);
    feed.u.ctool.level[0] = info.get(OL::kAutoFinishFeed);
    buffer.add(feed);
    buffer.add(MakeMarkerFeature("MRK.PI.AutoFinConEnd", marker));
    CFeature f;
    for (int32_t i = 0; i < finish.count(); ++i)
      if (finish.get(i, f)) buffer.add(f);
    // Pattern shift goes back to the point where the roughing ended.
    if (type == 2) buffer.add(MakeLatheMove(kFeatRapid, last, e));
  }
  // Only the finish contour's own moves are taken off the remaining stock; the linking moves
  // written above are left out.
  StockCutGuard cut;
  CFeature f;
  for (int32_t i = 0; i < finish.count(); ++i)
    if (finish.get(i, f)) AddStockCutFeature(f);
  EndStockCut(false, false);
}

void CollectLatheOpWork(std::vector<LatheOpWorkItem>& work, bool utilityOnly) {
  work.clear();
  for (int16_t p = 1; p <= kMaxProcesses; ++p) {
    if (GetProcessStatus(p) != 2) continue;
    const bool utility = IsLatheUtilityProcess(p);
    if (utilityOnly && !utility) continue;
    uint8_t generate = 1;
    int32_t extra = 0;
    bool found = false;
    const int32_t answer = AskProcessEvent8(p, extra, found);
    const bool custom = HasProcessCustomName(p);
    // The callback's answer counts only for a process with a custom name: 2 drops the process, 1
    // makes its operations without toolpaths.
    if (found && custom) {
      if (answer == 2) continue;
      if (answer == 1) generate = 0;
    }
    if (utility) {
      PollCreationStop();
      // A stop ends the collecting but keeps the items found so far; CreateLatheOps tests for the
      // stop again before it runs one.
      if (IsOpCreationAborted()) break;
      std::vector<int16_t> ops;
      Generators().makeUtilityOps(p, ops);
      for (int16_t op : ops) work.push_back(LatheOpWorkItem{p, op, generate});
      continue;
    }
    // The callback's count comes on top of the one operation each process gets: a count of 2 gives
    // three.
    const int32_t count = 1 + (custom && extra > 0 ? extra : 0);
    for (int32_t i = 0; i < count; ++i) {
      const int16_t op = NextOperation(p);
      if (op != 0) work.push_back(LatheOpWorkItem{p, op, generate});
    }
  }
  // Operation order lets each item start from the stock that the ones before it left.
  std::stable_sort(work.begin(), work.end(),
                   [](const LatheOpWorkItem& a, const LatheOpWorkItem& b) { return a.op < b.op; });
}

namespace Lathe {

// A stop between items ends the loop, but operations already handled stay in result and the
// process views are still refreshed.
void CreateLatheOps(std::vector<int16_t>& result, bool utilityOnly) {
  result.clear();
  ProgressScope progress(CUtString(""), 1);
  CPath selection;
  if (!selection.open(2, -1)) return;
  int32_t direction = 1;
  bool mirrored = false;
  LoadLatheProcessGeometry(selection, direction, mirrored);
  SetDisplayCS(int16_t(GetCurOpCS()), 0);
  std::vector<LatheOpWorkItem> work;
  CollectLatheOpWork(work, utilityOnly);
  const size_t n = work.size();
  for (size_t done = 0; done < n; ++done) {
    // Stops are noticed here, between items, because polling is off while an item runs.
    PollCreationStop();
    if (IsOpCreationAborted()) break;
    const LatheOpWorkItem& item = work[done];
    // The fraction is one over the items still to do: 1/4, 1/3, 1/2 and 1 for four items, equal
    // quarters when each is taken of what remains.
    ProgressLevel level(*progress, 1.0 / double(n - done), FormatProcessLabel(item.process));
    PollSwitchOff quiet;
    RunItem(item, utilityOnly, selection, direction, mirrored, result);
  }
  RefreshProcessListViews();
  if (!utilityOnly)
    for (int16_t op : result) AnnounceNewOp(op);
}

bool CreateUtilityOpsForSelection(std::vector<int16_t>& ops) {
  // CreateLatheOps empties the list it is given, so it gets one of its own and the caller's
  // earlier entries survive.
  std::vector<int16_t> made;
  Lathe::CreateLatheOps(made, true);
  ops.insert(ops.end(), made.begin(), made.end());
  return !made.empty();
}

}  // namespace Lathe

void InstallLatheOpCreator() { SetLatheOpCreator(&Lathe::CreateLatheOps); }
