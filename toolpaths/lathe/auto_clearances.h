#pragma once
// Automatic clearances of lathe operations: the levels and points from which an operation is
// approached and to which it retracts, computed from the stock really left at each moment and
// from the order in which the machine runs the operations. Edits mark them stale with
// TriggerClearanceRecalc; AutoCalcClearances recomputes them lazily, and every reader below
// calls it first, so the stored values are current when used.
//
// The calculation keeps its run state in process-wide flags and answers a nested call (the
// timeline's program replay asks for clearances) at once. Main thread only.
#include <cstdint>
#include <map>
#include <stdexcept>
#include <utility>

#include "platform/vecmat.h"

// The six clearance values of a lathe operation.
enum OpClearance : int32_t {
  kApproachClearance = 0,  // level on the machining side from which the operation is approached
  kRetractClearance = 1,   // level on the machining side to which it retracts
  kApproachX = 2,          // approach point, radial
  kApproachZ = 3,          // approach point, axial
  kRetractX = 4,           // retract point, radial
  kRetractZ = 5,           // retract point, axial
};

// Thrown for a clearance kind outside 0 to 5.
class BadOpClearanceType : public std::out_of_range {
 public:
  BadOpClearanceType() : std::out_of_range("Bad OpClearance Type") {}
};

// The value of kind k stored in the operation's record; throws BadOpClearanceType for another
// kind, 0 for a missing operation.
double StoredOpClearance(int16_t op, int32_t kind);

// Values computed in one run, by operation and kind; a kind not computed answers the record's.
class ClearanceMap {
 public:
  double get(int16_t op, int32_t kind) const;
  void set(int16_t op, int32_t kind, double value);
  bool has(int16_t op, int32_t kind) const;
  size_t size() const { return values_.size(); }
  // Every entry into its operation's record.
  void WriteToOps() const;

 private:
  std::map<std::pair<int16_t, int32_t>, double> values_;
};

// ---- Requests and the run ----
// Marks the clearances stale (full: recompute every flow from its start) and the timeline out of
// date. Nothing while a calculation runs; on a part that is not a lathe part only the timeline is
// invalidated.
void TriggerClearanceRecalc(int32_t full);
// Recomputes them when a lathe part has a request pending, no calculation runs and the timeline
// is not being built.
void AutoCalcClearances();
bool ClearanceRecalcPending();
bool ClearanceFullRecalcRequested();
bool ClearanceCalcRunning();

// The part offsets of every work piece from the clearance distance and the top of its stock box,
// when the part's automatic-clearance switch is on.
void SetWPClearanceOffsets();

// ---- The route computation ----
// The values a route between two points around the remaining clearance stock (prepared by
// SetLatheStockToolRgnEx) gives: retract values of opA (kinds 1, 4, 5) when it is given, approach
// values of opB (kinds 0, 2, 3) when it is given; a and b are the machining sides (ID/OD codes)
// at the two ends, flag the cut direction of the tool of `tool`. Points are (Z, X) in x and y.
// Nothing is written when no route can be built.
void RouteClearances(int32_t a, int32_t b, const TPt3d& from, const TPt3d& to, bool flag, int16_t tool,
                     int16_t opA, int16_t opB, ClearanceMap& map);
// A point just outside the remaining clearance stock on the side opposite the machining side;
// returns that opposite side.
int32_t PointOutsideClearance(int16_t tool, bool flag, int32_t side, TPt3d& out);

// ---- Readers (each brings the values up to date first) ----
// Kinds 0 and 1, negated when `sign` is set, the machining side's axis is X and the operation's
// cut direction matches its tool's.
double GetOpApproachClearance(int16_t op, bool sign);
double GetOpRetractClearance(int16_t op, bool sign);
double GetOpApproachZ(int16_t op);
double GetOpRetractZ(int16_t op);
// Kinds 2 and 4, negated when `sign` is set and the operation's X-flip holds.
double GetOpApproachX(int16_t op, bool sign);
double GetOpRetractX(int16_t op, bool sign);

// A clearance point in the lathe plane: z axial, x radial.
struct ClearPair {
  double z = 0;
  double x = 0;
};
// The approach (kinds 3, 2) and retract (kinds 5, 4) points, X negated under the X-flip.
ClearPair OpApproachClearPair(int16_t op);
ClearPair OpRetractClearPair(int16_t op);

// The work piece's part offset (Z, X) from which operations without clearances of their own are
// approached. A coordinate never set (0, inside the stock box grown by the clearance distance; a
// spinning work piece's X always reads 0) is taken as the top of the stock box beyond the part's
// clearance distance (0.01 inch or 0.254 mm when the part has none), as the automatic clearances
// set it.
ClearPair WPClearanceOffset(int32_t wp);

// The operation works on the flipped side of its tool: a lathe operation other than a utility
// one when its cut direction matches its tool's; otherwise the lathe tool's flip flag.
bool GetOpXFlip(int16_t op);

// The link from a to b needs the whole retract and approach: a missing operation, a change of
// tool, a that ends off the part or b that starts off it.
bool LinkNeedsFullMove(int16_t a, int16_t b, bool strict);

// Services of neighbouring layers; an empty member does nothing.
struct AutoClearanceHooks {
  void (*flushOpDrawCache)() = nullptr;  // empties the display cache's operation maps
};
void SetAutoClearanceHooks(const AutoClearanceHooks& hooks);

// Fills the operation services' clearance slots, through which the layers below the toolpaths
// request and run the calculation.
void InstallAutoClearances();
