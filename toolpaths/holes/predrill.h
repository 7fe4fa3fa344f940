#pragma once
// Pre-drilled entry holes. A pocketing or contouring process can ask for drilling operations
// that drill where its milling tool plunges; the milling operation then enters through those
// holes. The pocket and contour creators collect one entry per plunge; these routines thin and
// order the entries, build the drilling operations from them and move the milling operations'
// plunges onto the holes.
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/vecmat.h"

class CPath;
struct trOpInfo;

// The entries as their creator keeps them, reached by index. Each creator hands in its own
// record through this view.
class PreDrillEntries {
 public:
  virtual ~PreDrillEntries() = default;
  virtual int32_t count() const = 0;
  virtual bool used(int32_t i) const = 0;  // false drops the entry
  virtual void setUsed(int32_t i, bool used) = 0;
  virtual CPath* path(int32_t i) = 0;  // the entry's own path; null when none
  virtual int32_t shapeIndex(int32_t i) const = 0;  // in the process geometry, -1 none
  // Key of the milling operation; negative: the key of the first entry of the same group.
  virtual int16_t opKey(int32_t i) const = 0;
  virtual int16_t groupKey(int32_t i) const = 0;
  virtual TPt3d entryPoint(int32_t i) const = 0;  // through the entry's point record
  virtual TPt3d orderPoint(int32_t i) const = 0;  // the copy ordering reads (x, y)
  virtual void swap(int32_t i, int32_t j) = 0;    // exchanges the whole records
  virtual PreDrillEntries* children(int32_t i) = 0;  // null when none
};

// One entry of a flattened list: the view that holds it and its index there.
using PreDrillEntryRef = std::pair<PreDrillEntries*, int32_t>;

// Each entry followed by its children, depth first.
std::vector<PreDrillEntryRef> FlattenEntries(PreDrillEntries& entries);

// Process-wide settings, set by the pocket creator before a run.
void SetPreDrillEnabled(bool on);
void SetPreDrillOverlap(double percent);
void SetPreDrillRadius(double radius);
bool PreDrillEnabled();
// (1 - overlap / 100) x 2 x radius.
double PreDrillMinDistance();

// Mill drilling records only: built from entries, from process geometry, from entries alone.
bool IsPreDrillFromEntries(const trOpInfo& info);
bool IsPreDrillFromGeometry(const trOpInfo& info);
bool IsPreDrillFromEntriesOnly(const trOpInfo& info);

// Drops (clears the used flag of) every used entry closer in XY than the minimum hole distance
// to a deeper used entry.
void ThinEntries(PreDrillEntries& entries);
// Orders the entries from `first` on by nearest neighbour, starting at a corner of their box:
// 0 top-left, 1 bottom-right, other values the origin. With usedOnly, unused entries keep
// their places and are not chosen.
void OrderEntries(int32_t first, PreDrillEntries& entries, int32_t corner, bool usedOnly);

// Status 1, stored paths of kinds 0, 3 and 14 deleted.
void MarkPreDrillOpFailed(int16_t op);
// Writes the drilling operation's pattern from the used entries and rebuilds its toolpath.
// False when no point was written.
bool BuildPreDrillFromEntries(int16_t op, PreDrillEntries& entries);
// One pair per process: first the operation built from entries, second the one built from
// process geometry (operation keys).
struct PreDrillOpPair {
  int16_t fromEntries;
  int16_t fromGeometry;
};
void BuildPreDrillOps(const std::vector<PreDrillOpPair>& pairs, PreDrillEntries* entries);

// Moves the plunges of operation h's toolpath within `minDistance` of a used entry onto it.
void MoveOpEntriesToHoles(int16_t h, const std::vector<PreDrillEntryRef>& entries,
                          double minDistance);
// For every milling operation that owns an entry.
void MoveEntriesToHoles(PreDrillEntries& entries);
// Closes the path of every entry and child.
void CloseEntryPaths(PreDrillEntries& entries);

// The used entries as holes: their XY, and the depth the record asks for (its bottom, the
// owning operation's bottom or its toolpath's depth there), plus the depth offset.
std::vector<TPt3d> UsedEntryHoles(const trOpInfo& info, PreDrillEntries& entries);
// Bores the used entries with operation op's boring cycle; false when nothing could be bored.
bool CreateBoringOpFromEntries(int16_t op, PreDrillEntries& entries);

// Services of subsystems not built yet (docs/pending.md): answers false.
bool ComputePreDrillPoints(int16_t op);
