/*
 * Cleanup code for the work records, where the order of release matters, and the guard that
 * directs the slicing kernel's allocation counts into its own table and writes the report when it
 * ends.
 */
#include "toolpaths/pocket/loop_tree_nodes.h"

#include <cctype>

#include "document/partio/part_document.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/store/stored_path.h"

RegionTableSet::~RegionTableSet() {
  if (region) {
    region->release_path();
    delete region;
    region = nullptr;
  }
  for (int k = 4; k >= 0; --k)
    if (tables[k]) CloseRgnPath(&tables[k]);
}

ElementLinkRecord::~ElementLinkRecord() {
  link.reset();
  element.clear_custom_ptr();
  element.set_type(kFeatNothing);
}

std::string MemoryStatsFileName(const std::string& part_path) {
  std::string base = part_path;
  static const char kExt[] = ".ekvx";
  // sizeof counts the closing null, so n is 5. Only the path's characters are lowered below, so
  // kExt itself must stay in lower case.
  const size_t n = sizeof(kExt) - 1;
  if (base.size() >= n) {
    bool match = true;
    for (size_t i = 0; i < n; ++i)
      match = match && std::tolower(static_cast<unsigned char>(base[base.size() - n + i])) == kExt[i];
    if (match) base.resize(base.size() - n);
  }
  return base + "_MEMORY.txt";
}

MemoryStatsGuard::MemoryStatsGuard(bool on) : on_(on) {
  // Cleared even with on false, so a table left current by someone else stops counting from here.
  NC_CurrentMemTable = nullptr;
  if (!on) return;
  NC_MemTable_Init(&table);
  NC_CurrentMemTable = &table;
}

MemoryStatsGuard::~MemoryStatsGuard() {
  // Detached before the report and the release, so the kernel no longer points at a table whose
  // arrays are about to go. A table made current by other code meanwhile is left alone.
  if (NC_CurrentMemTable == &table) NC_CurrentMemTable = nullptr;
  if (!on_) return;
  // After the run's last kernel allocation: the report, then the table's arrays go.
  const char* part = GetCurrentPartPath();
  const std::string file = MemoryStatsFileName(part ? part : "");
  NC_MemReport(&table, file.c_str());
  NC_MemTable_Release(&table);
}
