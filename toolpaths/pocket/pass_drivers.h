#pragma once
// The pass building of one Z level of an advanced pocket: once the offset levels of its region
// set exist, start regions are picked deepest level first and handed to the pass-record builders
// (region_chains.h), first the Trim regions from their stock side, then the open regions, then
// the closed ones.
#include <cstdint>
#include <memory>
#include <vector>

#include "pathdata/store/stored_path.h"
#include "toolpaths/pocket/direct_links.h"
#include "toolpaths/pocket/pass_records.h"

class CleanupRegionSet;
class G2StockTrimmer;
class trPockShapes;
struct trOpInfo;

// The stock trimmers of a level's boundary regions and the link context the starts of the Trim
// regions are looked for in (the level's region set and its stock-edge circles). Lives only while
// the Trim regions are built.
struct PocketStockTrimmerSet {
  std::vector<std::shared_ptr<G2StockTrimmer>> trimmers;
  CPath stock_edges;  // the stock-edge circles (none until they are marked)
  PocketLinkContext context;
};

// Builds the stock trimmer set of the level-0 boundary regions of set with the tool radius, the
// stock distance, the record, the direction setting and the tool.
void BuildStockTrimmerSet(PocketStockTrimmerSet& out, trPockShapes& set, double tool_radius, double stock_distance,
                          const trOpInfo& info, int32_t direction, int32_t tool);

// Builds every pass record of the level into passes. tool_radius is the distance the offsets add
// to the wall allowances of part walls, stock_distance the offset distance of material walls;
// direction is the process's direction setting; info is the pass step's working copy of the record.
void BuildAdvancedLevelPasses(trPockShapes& set, int16_t process, double tool_radius, double stock_distance,
                              trOpInfo& info, trPassList& passes, int32_t direction);

// The Trim regions, each started where a direct link from its stock side is found.
void BuildTrimRegionPasses(trPockShapes& set, const trOpInfo& info, int32_t tool, bool include_islands,
                           int32_t direction, PocketStockTrimmerSet& trimmers, CleanupRegionSet* cleanup,
                           trPassList& passes);
// The open regions (pieces and runs), each started at its first feature.
void BuildOpenRegionPasses(trPockShapes& set, const trOpInfo& info, int32_t tool, int32_t direction,
                           CleanupRegionSet* cleanup, trPassList& passes, bool force_late_entry);
// The closed regions, each started where FindShapeStart puts it; material_present lets the start
// search use the feature marks; entry_offset_only clips starts by the wall offset alone.
void BuildClosedRegionPasses(trPockShapes& set, const trOpInfo& info, int32_t tool, bool include_islands,
                             bool material_present, int32_t direction, CleanupRegionSet* cleanup, trPassList& passes,
                             bool force_late_entry, bool entry_offset_only);
