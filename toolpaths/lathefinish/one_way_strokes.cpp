/*
 * Writes an ordered one-direction pass as separate strokes, each with its entry leads,
 * compensation code and exit leads. Features that touch in x and y stay in one stroke; a gap ends
 * the stroke, flips b and starts the next. b picks the contour or its reversed copy for the leads,
 * and ContourIndexForStroke gives the matching index in it. Strokes go through a buffer while
 * links are written straight into the output, so the buffer is synced before and after each link.
 */
#include "toolpaths/lathefinish/one_way_strokes.h"

#include <cmath>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/leads/loop_leads.h"
#include "pathdata/loops/loop_collect.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/lathefinish/finish_buffer.h"
#include "toolpaths/lathefinish/finish_joins.h"
#include "toolpaths/lathefinish/finish_links.h"
#include "toolpaths/lathestock/lathe_stock.h"

namespace {
constexpr OpInfoField<uint8_t> kOwnAllowanceFlag{522};
constexpr OpInfoField<uint8_t> kGrooveFinish{793};
// Compensation on for a stroke cut against the contour's direction.
constexpr int32_t kCRCReverse = 12;

bool Exists(const CFeature& f) { return f.type != kFeatNothing; }
void Clear(CFeature& f) { f.set_type(kFeatNothing); }
bool SameXY(const TPt3d& a, const TPt3d& b) {
  return std::fabs(a.x - b.x) <= xAccuracy && std::fabs(a.y - b.y) <= xAccuracy;
}
}  // namespace

int32_t ContourIndexForStroke(int32_t b, const CFeature& f, int32_t count) {
  const int32_t id = f.u.std_feat.ref.slot;
  // With 10 features, index 3 in the contour is index 6 in the reversed copy, as 10 - 1 - 3 = 6.
  return b == 0 ? id : count - 1 - id;
}

void BuildStrokeEntryLeads(int32_t index, const TPt3d& start, int32_t side, const trOpInfo& record,
                           CPath& contour, CFeature& arc, CFeature& extension, CFeature& line) {
  Clear(arc), Clear(extension), Clear(line);
  if (record.get(OpInfoCommon::kToolSide) == 2) return;
  // The lead builder has slots for both sides of the loop; s1 to s3 take the exit half, which is
  // not wanted here.
  CFeature s1, s2, s3;
  Clear(s1), Clear(s2), Clear(s3);
  uint8_t clean = 1, usable = 1;
  BuildLoopLeads(index, &start, contour, side, record, false, LeadWalls{}, clean, usable,
                 LoopLeadSlots{&arc, &s1, &extension, &s2, &line, &s3});
  if (!clean || !usable) Clear(arc), Clear(extension), Clear(line);
}

void BuildStrokeExitLeads(int32_t index, const TPt3d& end, int32_t side, const trOpInfo& record,
                          CPath& contour, CFeature& arc, CFeature& extension, CFeature& line,
                          CPathRgn& region) {
  Clear(arc), Clear(extension), Clear(line);
  if (record.get(OpInfoCommon::kToolSide) == 2) return;
  CFeature s1, s2, s3;
  Clear(s1), Clear(s2), Clear(s3);
  uint8_t clean = 1, usable = 1;
  BuildLoopLeads(index, &end, contour, side, record, false, LeadWalls{}, clean, usable,
                 LoopLeadSlots{&s1, &arc, &s2, &extension, &s3, &line});
  if (!Exists(arc) && !Exists(extension) && !Exists(line)) return;
  if (!clean || !usable) {
    Clear(arc), Clear(extension), Clear(line);
    return;
  }
  if (index == contour.count() - 1) return;
  // The test runs on a copy of one lead, the arc first, then the line, then the extension, cut
  // back at the first shape of the region that it crosses. The leads themselves keep their full
  // length and are either kept together or all dropped.
  CFeature copy = Exists(arc) ? arc : Exists(line) ? line : extension;
  for (int32_t s = 0; s < int32_t(region.shapes().size()); ++s) {
    CPathShapeReader rd(region, s);
    FeaturePair pair;
    pair.probe = copy;
    rd.collect_intersections(pair, nullptr);
    if (pair.hits.empty()) continue;
    copy.set_end(pair.hits.front().pt(), true);
    copy.trim_at(0.5, nullptr, true);
    break;
  }
  bool on = false;
  if (!region.contains_point(copy.end(), &on)) Clear(arc), Clear(extension), Clear(line);
}

bool UseGrooveFinish(int32_t tool, const trOpInfo& record) {
  return GetToolType(tool) == 1 && GetLTlType(tool) == 10 && record.get(kGrooveFinish) != 0;
}

void WriteFinishStrokes(int32_t tool, int32_t b, bool xPlus, const trOpInfo& record,
                        const TPt3d& contourFirst, const TPt3d& contourLast, CPath& pass,
                        CPath& contour, CPath& output, CPathRgn& region) {
  const bool inProcess = InfoUsesAutoClearance(record);
  const bool own = record.get(kOwnAllowanceFlag) != 0;
  const double a = FinishLinkAllowance(record);
  const int32_t toolSide = record.get(OpInfoCommon::kToolSide);
  const int32_t q = record.get(OpInfoCommon::kInsideOutside);
  const int32_t n = contour.count();
  CPath reversed;
  if (!reversed.open(2, -1)) return;
  contour.copy_reversed_to(reversed);
  auto leadPath = [&](int32_t dir) -> CPath& { return dir ? reversed : contour; };
  auto awayFromEnds = [&](const TPt3d& p) {
    return !SameXY(p, contourFirst) && !SameXY(p, contourLast);
  };

  CFinPathBuffer buffer(&output, true);
  CFeature g, f;
  int32_t i = 0;
  for (int32_t k = 0; k < pass.count(); ++k) {
    if (!pass.get(k, f) || !IsMoveElemKind(f.type)) continue;
    // i stays 0 until the first stroke has begun, which keeps g from being read before it is set.
    if (i > 0 && SameXY(f.start(), g.end())) {
      buffer.add(f);
      g = f;
      ++i;
      continue;
    }
    if (i > 0) {
      buffer.sync();
      AddControl(buffer, StrokeEndCT);
      CFeature arc, ext, line;
      // b still belongs to the stroke being closed, so its leads and EndStockCut must come before
      // the flip. b ^ toolSide swaps sides 0 and 1 for a reversed stroke; with tool side 2 the
      // lead builders return before they use the side.
      BuildStrokeExitLeads(ContourIndexForStroke(b, g, n), g.end(), b ^ toolSide, record,
                           leadPath(b), arc, ext, line, region);
      WriteExitLeads(buffer, Exists(arc) ? &arc : nullptr, Exists(line) ? &line : nullptr,
                     Exists(ext) ? &ext : nullptr);
      buffer.sync();
      EndStockCut(b != 0, false);
      b = !b;
    }
    CFeature arc, ext, line;
    BuildStrokeEntryLeads(ContourIndexForStroke(b, f, n), f.start(), b ^ toolSide, record,
                          leadPath(b), arc, ext, line);
    // The link must end where the first written element begins, so this follows the order
    // extension, line, arc, feature in which they are added below.
    const TPt3d d = Exists(ext) ? ext.start() : Exists(line) ? line.start()
                                                : Exists(arc) ? arc.start() : f.start();
    buffer.sync();
    if (i == 0) {
      // Without automatic clearance but with the own allowance flag, the feed-in through the stock
      // is made only when the entry point is not an end of the contour.
      if (inProcess || (own && awayFromEnds(d))) {
        CPathRgn& stock = GetRemainingStock(tool, xPlus, a);
        if (!stock.shapes().empty()) {
          BeginStockCut();
          // A throw from FeedIn must not leave the stock cut open, so it is ended here before the
          // exception goes on.
          try {
            FeedIn(d, 0, tool, xPlus, q, q, false, stock, 0, true, output);
          } catch (...) {
            EndStockCut(b != 0, false);
            throw;
          }
          EndStockCut(b != 0, false);
        }
      }
    } else {
      JoinPathTo(output, d, tool, record, true, false);
    }
    buffer.sync();  // the link went into the path behind the buffer: not to be taken back
    BeginStockCut();
    AddControl(buffer, StrokeStartCT);
    AddControl(buffer, b ? kCRCReverse : CRCOnCT);
    for (CFeature* e : {&ext, &line, &arc})
      if (Exists(*e)) buffer.add(*e);
    buffer.add(f);
    g = f;
    ++i;
  }
  buffer.sync();
  // No stroke was started, so there is no stock cut to end and no g to build exit leads from.
  if (i == 0) return;
  CFeature arc, ext, line;
  BuildStrokeExitLeads(ContourIndexForStroke(b, g, n), g.end(), b ^ toolSide, record, leadPath(b),
                       arc, ext, line, region);
  WriteExitLeads(buffer, Exists(arc) ? &arc : nullptr, Exists(line) ? &line : nullptr,
                 Exists(ext) ? &ext : nullptr);
  AddControl(buffer, StrokeEndCT);
  buffer.sync();
  EndStockCut(b != 0, false);
  TPt3d last;
  // The point tested is the end of the output with its exit leads, not the end of the contour
  // piece.
  if (output.last_point(&last, nullptr) && (inProcess || (own && awayFromEnds(last)))) {
    CPathRgn& stock = GetRemainingStock(tool, xPlus, a);
    if (!stock.shapes().empty()) MaxFeedOut(last, 0, tool, xPlus, q, q, stock, 0, true, output);
  }
}
