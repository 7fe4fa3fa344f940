#pragma once
// Work records of the region trees and their guards. The loop-tree node itself is the pass record
// (trEntryHole, pass_records.h): a plain value whose copy owns a deep copy of its subtree and
// shares its path and regions. Here: the node of mill contouring's region tree, the five-table
// region record, the lead work record, the element link record, a bound element test, a guard
// that brackets path output with control codes, and the guard that tracks the slicing kernel's
// memory for the length of a test run.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "pathdata/elements/feature.h"
#include "toolpaths/pocket/control_features.h"
#include "toolpaths/nckernel/nc_memory.h"

class CPath;
class CPathRgn;
struct CRgnContainer;

// A node of mill contouring's region tree. Members in layout order, so that the default
// destruction frees the map first, then the children, the regions and the two sets.
struct ContourTreeNode {
  uint8_t flag_a = 0;
  uint8_t flag_b = 0;
  uint8_t flag_c = 0;
  double value = 0;
  int32_t index = -1;
  std::set<int32_t> set_a;
  std::set<int32_t> set_b;
  double data[3] = {0, 0, 0};
  std::shared_ptr<CPathRgn> regions[3];
  std::vector<ContourTreeNode> children;
  std::map<double, int32_t> child_map;
  int32_t group = 0;
};

// Five region tables of a path and one region, all owned. Destroying it releases the region's
// path and the region first, then closes the tables from the last to the first (a changed table is
// written back to its path).
struct RegionTableSet {
  CRgnContainer* tables[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
  CPathRgn* region = nullptr;

  RegionTableSet() = default;
  RegionTableSet(const RegionTableSet&) = delete;
  RegionTableSet& operator=(const RegionTableSet&) = delete;
  ~RegionTableSet();
};

// The lead work record of finishing and contouring: four growable arrays and an ordered map.
struct LeadWorkRecord {
  std::vector<CFeature> leads_in;
  std::vector<CFeature> leads_out;
  std::vector<int32_t> elements;
  std::vector<double> lengths;
  std::map<int32_t, int32_t> by_element;
};

// An element with a shared companion. Ending the record drops the companion first, then the
// element's custom data, and leaves the element a NOTHING element.
struct ElementLinkRecord {
  int32_t index = -1;
  int32_t kind = 0;
  CFeature element;
  std::shared_ptr<void> link;

  ElementLinkRecord() = default;
  ElementLinkRecord(const ElementLinkRecord&) = default;
  ElementLinkRecord& operator=(const ElementLinkRecord&) = default;
  ~ElementLinkRecord();
};

// A test on an element bound to its three extra arguments, for the reader algorithms.
struct BoundElementTest {
  using Function = bool (*)(const CFeature& f, double value, void* data, TPt3d* point);
  Function function = nullptr;
  double value = 0;
  void* data = nullptr;
  TPt3d* point = nullptr;

  bool operator()(const CFeature& f) const { return function && function(f, value, data, point); }
  std::function<bool(const CFeature&)> as_test() const {
    const BoundElementTest copy = *this;
    return [copy](const CFeature& f) { return copy(f); };
  }
};

// Appends a control element with code to the path when made, and one with code 24 when it ends
// (also when an exception passes).
class ControlBlockGuard : public MarkMoves {
 public:
  ControlBlockGuard(CPath& path, int32_t code) : MarkMoves(path, code, 24) {}
};

// With on, the guard's own allocation table is initialised and made the slicing kernel's current
// table; otherwise no table is current. When the guard ends (also when an exception passes) the
// table's report is appended to the current part path without a trailing ".ekvx" (in any case)
// followed by "_MEMORY.txt", the same text being the report's title, and the table is released.
class MemoryStatsGuard {
 public:
  explicit MemoryStatsGuard(bool on);
  ~MemoryStatsGuard();
  MemoryStatsGuard(const MemoryStatsGuard&) = delete;
  MemoryStatsGuard& operator=(const MemoryStatsGuard&) = delete;

  NC_MemTable table;

 private:
  bool on_;
};

// The statistics file of a part path: a trailing ".ekvx" in any case removed, "_MEMORY.txt" added.
std::string MemoryStatsFileName(const std::string& part_path);
