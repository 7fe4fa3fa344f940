#pragma once
// The lathe in-process stock: while lathe operations are made one after another, the material is
// kept as regions. The operation being computed records its cutting moves; when its toolpath is
// done, the area its tool swept is added to the cut region and removed from the stock the tool
// must stay out of, and both are stored in the part for the operations that follow. Roughing and
// finishing ask the same state for clearance regions.
//
// One LatheStockState holds it all. The lathe operation loop owns one through a LatheStockScope
// (tests make a fresh one the same way); the functions below act on the innermost scope's state,
// or on a module-wide one when no scope is open. Main thread only.
#include <cstdint>
#include <memory>

#include "pathdata/regions/path_region.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/lathestock/swept_regions.h"

class CLoopReader;
struct trOpInfo;

struct LatheStockState {
  CPath cut_path;              // the operation's cutting moves; open only while recording
  CPathRgn cut_rgn;            // area cut by the operation so far
  CPathRgn stock_tool_rgn;     // stock grown by the tool: where its reference point may not go
  CPathRgn start_stock;        // the stock the operation started from
  std::unique_ptr<CPathRgn> tip_stock_rgn;  // stock_tool_rgn swept along the tip direction
  struct Remaining {
    CPathRgn rgn;
    bool valid = false;
    int32_t tool = -1;
    bool flip = false;
    double distance = 0;
  } remaining;                 // cached clearance region
  LatheOpCutInfo op_info;

  LatheStockState() = default;
  LatheStockState(const LatheStockState&) = delete;
  LatheStockState& operator=(const LatheStockState&) = delete;
  ~LatheStockState();
};

// Makes a fresh state current for its lifetime; the one before comes back when it ends.
class LatheStockScope {
 public:
  LatheStockScope();
  ~LatheStockScope();
  LatheStockScope(const LatheStockScope&) = delete;
  LatheStockScope& operator=(const LatheStockScope&) = delete;
  LatheStockState& state() { return state_; }

 private:
  LatheStockState state_;
  LatheStockState* previous_;
};

LatheStockState& LatheStock();

// Filled by the application. currentWorkpiece: the work piece the stock records a cut in;
// empty: the work piece of the current operation coordinate system. ensureWPStockOutline: builds
// and stores a work piece's initial outline (kind 5 at WPStockOutlineIndex) from its stock when
// none is stored (EnsureWPStockOutline of the machine's work pieces); empty: only an outline
// already stored is read.
struct LatheStockHooks {
  int32_t (*currentWorkpiece)() = nullptr;
  bool (*ensureWPStockOutline)(int32_t w) = nullptr;
};
void SetLatheStockHooks(const LatheStockHooks& hooks);
const LatheStockHooks& GetLatheStockHooks();

void SetLatheOpCutInfo(int32_t tool, const trOpInfo& record, LatheOpCutInfo& out);

// The stock of work piece w before its first operation: its initial outline, built first when
// none is stored, in the stock's direction (1) at z 0. False, with stock empty, when there is no
// outline to read.
bool LoadLatheInitialStock(int32_t w, CPathRgn& stock);
// The start of one lathe operation: its cut info from the record, an empty cut region, and the
// stock the tool must stay out of made from `stock`, the stock before the operation. A stock
// without shapes is the operation's work piece before anything was cut: it is loaded with
// LoadLatheInitialStock first. False when the stock is still empty.
bool BeginLatheStockOp(int32_t tool, const trOpInfo& record, CPathRgn& stock);

// ---- Recording the cut ---------------------------------------------------------------------
void BeginStockCut();
// Recorded only while a cut is open; zero-length moves and non-motion elements are left out.
void AddStockCutFeature(const CFeature& f);
// Turns the recorded moves into the swept region (added to the cut region, removed from the
// stock) and closes the recording. With discard set, or nothing recorded, it only closes.
void EndStockCut(bool reverse, bool discard);
// From the reader's position: records each feature while pred(feature, data) holds.
void RecordReaderWhile(CLoopReader& reader, bool (*pred)(const CFeature&, void*), void* data);

// Begins a cut and, when the scope is left without EndStockCut (an exception, an early return),
// closes it discarding what was recorded.
class StockCutGuard {
 public:
  StockCutGuard() { BeginStockCut(); }
  ~StockCutGuard();
  StockCutGuard(const StockCutGuard&) = delete;
  StockCutGuard& operator=(const StockCutGuard&) = delete;
};

// ---- Regions -------------------------------------------------------------------------------
void ResetLatheCutRgn();
void ClearLatheCutRgn();
CPathRgn& GetLatheCutRgn();
CPathRgn& GetLatheStockToolRgn();
void SetLatheStockToolRgn(int32_t tool, int32_t side, bool reverse, CPathRgn& stock);
void SetLatheStockToolRgnEx(int32_t tool, bool flip, int32_t side, CPathRgn& stock, double distance);
void ClearLatheStockToolRgn();
// The returned regions are the caches themselves: hold them only until the state next changes.
CPathRgn& GetLatheToolBoundaryRgn(int32_t tool, bool flip);
CPathRgn& GetRemainingStock(int32_t tool, bool flip, double distance);
void ClearRemainingStock();
bool SameLatheTipGeometry(int32_t a, bool flipA, int32_t b, bool flipB);
void AddToLatheCutRgn(CPathRgn& region);
// The area of stock the operation's tool takes moving straight from a to b (part coordinates):
// what it sweeps of the stock the operation started from, less what the operation has cut so far.
// 0 without a stock operation.
double StockTakenByMove(const TPt3d& a, const TPt3d& b);
void RemoveCutFromStockToolRgn(CPathRgn& region);
// stock -= cut, one group (an outer shape and its islands) at a time, keeping one shape.
void SubtractRgnGroups(CPathRgn& stock, CPathRgn& cut, int32_t keepMode);
bool SubtractStoredCutRgn(CPathRgn& stock, int16_t slot, int32_t keepMode, const trMatrix* matrix);
// Stores the region a given path cuts as the operation's kind-4 region. False when the
// operation's key cannot be stored.
bool SetLOpCutRgnFromPath(int16_t op, const LatheOpCutInfo& info, CPath& path);
// The cut region a plug-in's path stands for: the path's region swept with the cut description,
// turned the other way when its first loop winds clockwise (a signed area below -2 xAccuracy),
// stored as the operation's kind-4 region in place of what was there. False when the operation's
// key cannot be stored.
bool LatheCutRegionFromPath(int16_t op, const LatheOpCutInfo& info, CPath& path);
// The signed area of a region's loop (positive counter-clockwise), its curves cut into segments.
double RgnShapeSignedArea(CPathRgn& region, int32_t shape);

// The end of one lathe operation: the stock loses the cut region (merged into one loop for a
// tool without nose radius), the cut region is stored at kind 4 and the stock at kind 5 of the
// slot, and the state is cleared. False when either key cannot be stored.
bool EndLatheStockOp(int16_t slot, CPathRgn& stock);
