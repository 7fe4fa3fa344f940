#pragma once
// The stock left at each depth of a process after the earlier operations of the part: the stock
// sections at the depths, less the regions every earlier operation cut, grown by its tool. A
// subtraction the region booleans cannot do leaves the stock as it was: the stock is never shown
// as less than it is.
#include <cstdint>
#include <vector>

class CPathRgn;
struct CRgnContainer;
struct RgnBoolOptions;
struct RgnBoolStatus;

// The answer of a computation the user stopped.
inline constexpr uint16_t kRemainingStockUserStop = 60280;

// The process subtracts the earlier operations: it machines the current selection as it lies
// (the flag at +3203) and is not a pocket of style 2 (+3213).
bool ProcessUsesMatRemoved(int16_t process);
// The earlier operations are grown by their tools' full radius (the flag at +3204) rather than by
// the radius at the height of the level above their cut.
bool ProcessUsesFullToolRadius(int16_t process);

// The first CS of op's first instance (0 when it has none); sameStart, when given, tells whether
// its base and effective CS lists are both empty or start with the same CS.
int16_t FirstInstanceCS(int16_t op, bool* sameStart);

// The earlier mill operations 1 .. op - 1 of status 2 whose cuts lie in planes of cs: not of op's
// own process item, no cylindrical interpolation and no tool-axis moves, both CS lists of the
// first instance starting alike, with that CS (0 for empty lists) cs or sharing its Z axis.
void CollectMatRemovedOps(int16_t cs, int16_t op, std::vector<int16_t>& list);

// The distance op's cut regions grow by at a level h above the cut: its tool's radius at height
// max(h, 0) when atHeight, else its full radius; drills and pockets (kinds 0 and 2) less
// 1.000001 x tolerance, never below 0.
double OpCutRadius(int16_t op, bool atHeight, double h);

// Q loses every outer shape of R with its islands, grown by r (each group by SubtractGroupOffset).
void SubtractRegionGroups(CPathRgn& q, CPathRgn& r, double distance);
// Q loses the group G grown by r, when their boxes (G's widened by r + tolerance) meet. A failed
// boolean is tried again at r - tolerance (0 when negative); when that fails too Q stays as it
// was, and the failure is logged.
void SubtractGroupOffset(CPathRgn& q, CPathRgn& g, double r);
// result = Q less G grown by r (at Q's z); true when the boolean reported success.
bool SubtractOffsetRegion(CPathRgn& q, CPathRgn& g, double r, CPathRgn& result);

// Every region of the level set loses op's cut regions at or below its level (moved from op's CS
// into cs, once per pattern instance). 0, or kRemainingStockUserStop with the set unchanged.
uint16_t SubtractOpFromLevels(int16_t op, int16_t cs, bool atHeight, CRgnContainer** levels);

// The stock of cs's work piece at each depth, with the bottom allowance of the process, less the
// earlier operations when the process subtracts them; op is the operation made for the process
// (0 for none). The set is replaced. 0, or kRemainingStockUserStop; depths is emptied.
uint16_t GetRemainingStockRegions(int16_t process, int16_t op, int16_t cs, int32_t kind,
                                  std::vector<double>& depths, CRgnContainer** levels);

// The same for the solid-based machining support, from the process alone: the operation op made
// for it counts only when the process subtracts the earlier operations (else 0), in the
// process's first CS, the sections of the kind opposite to the process's cut setting.
uint16_t GetProcessRemainingStock(int16_t process, int16_t op, std::vector<double>& depths, CRgnContainer** levels);

// ---- Measuring and testing ----------------------------------------------------------------
// The box test of SubtractGroupOffset may be switched off (a benchmark compares the two); the
// region difference may be replaced (tests make it fail). Null: RgnSubtract.
using RegionSubtractProc = void (*)(RgnBoolStatus& status, CPathRgn& a, CPathRgn& b, CPathRgn& result,
                                    const RgnBoolOptions& options);
struct RemainingStockSwitches {
  bool boxTest = true;
  RegionSubtractProc subtract = nullptr;
};
RemainingStockSwitches& GetRemainingStockSwitches();

struct RemainingStockCounters {
  int64_t groups = 0;        // groups that came to SubtractGroupOffset
  int64_t skipped = 0;       // of them, left out by the box test
  int64_t subtractions = 0;  // booleans run
  int64_t retried = 0;       // groups whose first boolean failed
  int64_t kept = 0;          // groups whose both booleans failed (Q kept)
};
RemainingStockCounters& GetRemainingStockCounters();

// Fills the contour engine's merge of flagged shapes with SubtractRegionGroups, and the pocket
// engine's section of a process with GetProcessRemainingStock (its levels joined in one region).
void InstallRemainingStockHooks();
