/*
 * Follows each shape of a region once as a finish stroke, or copies only its contour features when
 * leads are not wanted. ContourRun first picks the features to cut and the index behind them;
 * leads are then built at the run's first feature for the entry and at that following index for
 * the exit. A stroke is written as link or feed-in, entry leads, run and exit leads, in this
 * order, and after the last shape a feed-out through the in-process stock can follow. Shapes
 * without contour features are skipped.
 */
#include "toolpaths/lathefinish/region_finish.h"

#include <vector>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/op_setters.h"
#include "pathdata/elements/feature.h"
#include "pathdata/leads/loop_leads.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/lathefinish/finish_buffer.h"
#include "toolpaths/lathefinish/finish_joins.h"
#include "toolpaths/lathefinish/finish_links.h"
#include "toolpaths/lathestock/lathe_stock.h"

namespace {
constexpr OpInfoField<uint8_t> kOwnAllowanceFlag{522};
constexpr OpInfoField<double> kOwnAllowance{524};

bool Exists(const CFeature& f) { return f.type != kFeatNothing; }

// The span of a shape once round from its first boundary feature (its start when it has none):
// the indices of the first run of contour features, and the index that follows the run.
bool ContourRun(CPathRgn& region, int32_t shape, std::vector<int32_t>& run, int32_t& after) {
  run.clear();
  const CPathShape& s = region.shapes()[size_t(shape)];
  CPath& path = *region.path();
  CFeature f;
  int32_t start = s.first;
  for (int32_t i = s.first; i <= s.last; ++i) {
    if (path.get(i, f) && IsFinishBoundaryFeature(f)) {
      start = i;
      break;
    }
  }
  const int32_t n = s.last - s.first + 1;
  after = start;
  // The index wraps past the shape's last feature. With indices 10 to 14 and boundary features at
  // 12 and 13, start is 12, the run becomes 14, 10, 11 and after ends at 12. With no boundary
  // feature the run is the whole loop and after is its first index; with nothing but boundary
  // features the run is empty and the result is false.
  for (int32_t step = 0; step < n; ++step) {
    const int32_t i = s.first + (start - s.first + step) % n;
    if (!path.get(i, f)) continue;
    const bool boundary = IsFinishBoundaryFeature(f);
    if (boundary && !run.empty()) {
      after = i;
      return true;
    }
    if (!boundary) run.push_back(i);
    after = s.first + (i - s.first + 1) % n;
  }
  return !run.empty();
}
}  // namespace

double FinishStockAllowance(const trOpInfo& record) {
  if (!InfoUsesAutoClearance(record)) return 0;
  return record.get(kOwnAllowanceFlag) ? record.get(kOwnAllowance) : PartClearanceDistance();
}

void WriteRegionFinishPasses(CPathRgn& region, int32_t tool, const trOpInfo& record,
                             bool withLeads, CPath& output, bool quiet) {
  const bool inProcess = InfoUsesAutoClearance(record);
  const double allowance = withLeads ? FinishStockAllowance(record) : 0;
  const int32_t leadSide = region.direction() != 1 ? 1 : 0;
  const bool xPlus = IsOpCutXPlusAgreed(record, tool);
  const int32_t q = record.get(OpInfoCommon::kInsideOutside);
  const bool noLeads = record.get(OpInfoCommon::kToolSide) == 2;
  CPath& src = *region.path();

  for (int32_t s = 0; s < int32_t(region.shapes().size()); ++s) {
    std::vector<int32_t> run;
    int32_t after = 0;
    if (!ContourRun(region, s, run, after)) continue;
    if (!withLeads) {
      CFinPathBuffer buffer(&output, false);
      CFeature f;
      for (int32_t i : run)
        if (src.get(i, f)) buffer.add(f);
      continue;
    }
    CFeature entryArc, exitArc, entryExt, exitExt, entryLine, exitLine;
    // A slot left at kFeatNothing means a lead that is not there, so all six are set before the
    // builder runs.
    for (CFeature* f : {&entryArc, &exitArc, &entryExt, &exitExt, &entryLine, &exitLine})
      f->set_type(kFeatNothing);
    const LoopLeadSlots slots{&entryArc, &exitArc, &entryExt, &exitExt, &entryLine, &exitLine};
    uint8_t clean = 1, usable = 1;
    CFeature first;
    src.get(run.front(), first);
    // Without leads the entry is the run's first point; otherwise the first lead in writing order
    // moves it.
    TPt3d entry = first.start();
    if (!noLeads) {
      BuildLoopLeads(run.front(), nullptr, src, leadSide, record, false, LeadWalls{}, clean, usable,
                     slots);
      if (Exists(entryExt)) entry = entryExt.start();
      else if (Exists(entryLine)) entry = entryLine.start();
      else if (Exists(entryArc)) entry = entryArc.start();
    }
    // Only an output that is still empty gets the feed-in through the stock; otherwise the new
    // stroke is linked from the path's end.
    if (output.count() > 0) {
      JoinPathTo(output, entry, tool, record, true, false);
    } else if (inProcess && !GetRemainingStock(tool, xPlus, allowance).shapes().empty()) {
      StockCutGuard guard;
      FeedIn(entry, 0, tool, xPlus, q, q, false, GetRemainingStock(tool, xPlus, allowance),
             0, true, output);
      EndStockCut(false, false);
    }
    {
      StockCutGuard guard;
      {
        // Each buffer lives in its own block, so it is gone before the next step writes to output,
        // and entry leads, run and exit leads stay in order.
        PathBuffer buffer(&output, PathBufParams());
        AddControl(buffer, StartEntryCT);
        AddControl(buffer, StrokeStartCT);
        AddControl(buffer, CRCOnCT);
        for (CFeature* f : {&entryExt, &entryLine, &entryArc}) {
          if (!Exists(*f)) continue;
          buffer.add(*f);
          if (!quiet) RecordFinishFeature(*f);
        }
        AddControl(buffer, EndEntryCT);
      }
      CPath tmp;
      // The run goes through a path of its own, so the finish buffer works on the contour features
      // alone and not on the entry leads already in output.
      if (tmp.open(2, -1)) {
        {
          CFinPathBuffer buffer(&tmp, true);
          CFeature f;
          for (int32_t i : run)
            if (src.get(i, f)) buffer.add(f);
        }
        tmp.copy_to(output);
      }
      if (!noLeads) {
        // Leads of the loop entered where the run ends: their exit side meets the run's end.
        CFeature scratch[3];
        for (CFeature& f : scratch) f.set_type(kFeatNothing);
        const LoopLeadSlots exits{&scratch[0], &exitArc, &scratch[1], &exitExt, &scratch[2],
                                  &exitLine};
        // The exit slots were passed to the first call too; what they hold after this second call
        // is what gets written.
        BuildLoopLeads(after, nullptr, src, leadSide, record, false, LeadWalls{}, clean, usable,
                       exits);
      }
      {
        PathBuffer buffer(&output, PathBufParams());
        AddControl(buffer, StrokeEndCT);
        const CFeature* arc = Exists(exitArc) ? &exitArc : nullptr;
        const CFeature* line = Exists(exitLine) ? &exitLine : nullptr;
        const CFeature* ext = Exists(exitExt) ? &exitExt : nullptr;
        WriteExitLeads(buffer, arc, line, ext);
        if (!quiet) {
          for (const CFeature* f : {arc, line, ext})
            if (f) RecordFinishFeature(*f);
        }
      }
      EndStockCut(false, quiet);
    }
  }

  if (withLeads && inProcess) {
    TPt3d last;
    if (output.last_point(&last, nullptr) &&
        !GetRemainingStock(tool, xPlus, allowance).shapes().empty()) {
      // The stock is fetched anew here, after the strokes, and not held from the feed-in.
      MaxFeedOut(last, 0, tool, xPlus, q, q, GetRemainingStock(tool, xPlus, allowance), 0, true,
                 output);
    }
  }
}
