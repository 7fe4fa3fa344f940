#pragma once
// The loops of one pocket Z level on their way from a region to the pocket shapes the pass step
// reads: a list of index ranges of one temporary level path, whose loops are repaired, oriented,
// freed of outer islands (or framed by the stock) and turned into pocket shapes.
#include <cstdint>
#include <memory>

#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/store/path_reader.h"

class CPath;
class CPathRgn;
struct CRgnContainer;
struct trOpInfo;

// One loop of a level path.
struct LevelShape {
  int32_t first = 0;
  int32_t last = -1;      // last < first: empty
  uint8_t valid = 1;      // cleared by the loop repair when the loop could not be rebuilt
  int32_t island = 3;     // 1 runs the island way for the cut-direction setting; 3 until oriented
  int32_t kind = 2;       // 2 part-region loops, 1 stock-region loops and the stock frame
  int32_t direction = 2;  // 1 counter-clockwise, 0 clockwise, 2 undetermined
};

// A growable array of LevelShape that owns its records. Storage grows to block x 2^k records, k
// the smallest that holds what is needed (the growth block is doubled, not the old capacity).
class LevelShapeList {
 public:
  LevelShapeList() = default;
  LevelShapeList(const LevelShapeList&) = delete;
  LevelShapeList& operator=(const LevelShapeList&) = delete;

  int32_t count() const { return count_; }
  int32_t capacity() const { return capacity_; }
  int32_t block() const { return block_; }
  LevelShape& operator[](int32_t i) { return records_[size_t(i)]; }
  const LevelShape& operator[](int32_t i) const { return records_[size_t(i)]; }

  // Opens n records at index, moving the rest up; copies them from source when given.
  void insert(int32_t index, int32_t n, const LevelShape* source = nullptr);
  // insert at the end; the old count.
  int32_t append(const LevelShape* source = nullptr);
  void erase(int32_t index, int32_t n);
  // exact: capacity = count; otherwise the capacity grows as insert grows it and never shrinks.
  void resize(int32_t count, bool exact);

  // Each loop rebuilt without its self-intersection loops and features shorter than 5e-5 into a
  // new level path that replaces the old; nothing while the loop repair switch is off.
  void repair_loops(CPath& level_path);
  // Direction of every loop (2 when it cannot be told) and its island flag for setting s.
  void orient(CPath& level_path, int32_t s);
  // The loop no other loop of the list lies outside of: the last loop found to contain the
  // candidate so far (0 for a single loop).
  int32_t outermost(CPath& level_path);
  // One pocket shape per record (kind, range, cached data), then the set's nesting; every shape
  // in use.
  void to_pocket_shapes(CPath& level_path, trShapeList& shapes);

 private:
  void reserve_for(int32_t needed);

  std::unique_ptr<LevelShape[]> records_;
  int32_t count_ = 0;
  int32_t capacity_ = 0;
  int32_t block_ = 16;
};

// A reader over one loop of a level path, given as {first, last}; an empty range reads nothing.
class CStartEndReader : public CPathReader {
 public:
  CStartEndReader(CPath* path, const LevelShape& shape);
  ~CStartEndReader() override = default;
};

// The loop repair switch (on at start; item 2 of menu 128 toggles it).
bool IsLoopRepairOn();
void SetLoopRepair(bool on);
// The switch's menu answers: the check mark of "SolidRebuildFlag2", and the toggle of menu 128's
// item 2 given as a menu choice (menu << 16 | item). False for any other choice.
bool ToggleLoopRepairFromMenu(int32_t menu_choice);

// One record per shape of the region (valid, island 3, kind), its features copied to the level
// path at height z.
bool AddRgnShapes(CPathRgn& region, double z, int32_t kind, LevelShapeList& list, CPath& level_path);
// The same with the set's region at z; false when the set has none there.
bool AddRgnShapesAt(CRgnContainer* set, double z, int32_t kind, LevelShapeList& list, CPath& level_path);
// The stock box of the current operation CS's work piece grown on every side by twice its larger
// side, as four lines at z (counter-clockwise when s is 0), recorded as a kind-1 loop. False (and
// nothing added) when there is no stock box.
bool AddStockFrame(CPath& level_path, LevelShapeList& list, int32_t s, double z);
// Lines, rapids and their tool-axis forms shorter than d in XY, and arcs of radius below d, are
// dropped; every kept move after the first starts where the previous kept move ends.
void DropTinyFeatures(CPath& path, double d);
// The loop [first, last] rotated to start at successive elements and written into out without its
// self-intersection loops, until out keeps more than half the elements. False when no start does
// (out keeps the last attempt).
bool RebuildLoop(CPath& path, int32_t first, int32_t last, CPath& out);
// Repair and orientation of the loops, the stock frame for a level without loops or (with the
// record's from-stock flag) around an island outermost loop, outer islands dropped otherwise, then
// the pocket shapes.
void BuildLevelShapes(const trOpInfo& info, int32_t s, double z, LevelShapeList& list, CPath& level_path,
                      trShapeList& shapes);
// Shapes that are not islands, hold no child and whose every move carries move-class bit 4 (from
// extra regions only) leave the list.
void DropExtraOnlyShapes(CPath& level_path, trShapeList& shapes);
