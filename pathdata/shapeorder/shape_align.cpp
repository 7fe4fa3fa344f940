/*
 * Gives each contour shape the start point at which it is written out. EmitAlignedShape copies a
 * shape into a scratch path, lets an aligner restart it and then appends a control pair and the
 * copy to the output. For the first shape of a column, candidate points are carried from level to
 * level by projecting along the contour normal, and the one usable on most levels wins. A
 * following shape is restarted where the normal at the end of the output so far crosses it. Both
 * ways meet in ProjectOntoLoop and RewriteFrom, and a position that was not found travels as index
 * -1 or a false result.
 */
#include "pathdata/shapeorder/shape_align.h"
#include "pathdata/store/scratch_path.h"

#include <cmath>
#include <memory>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/leads/loop_leads.h"
#include "pathdata/loops/loop_collect.h"
#include "pathdata/pockets/pocket_engine_hooks.h"
#include "pathdata/pockets/reader_scans.h"
#include "pathdata/readers/readers_algo.h"
#include "pathdata/readers/readers_reverse.h"
#include "pathdata/readers/readers_trim.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/op_access.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/store/stored_path.h"

namespace {

// Reach of the projection line on either side of the point. ProjectOntoLoop also uses it as the
// distance at which the point itself lies on that line.
constexpr double kProbeHalf = 200000.0;

// Without a record the flag counts as off, so no link test is made.
bool StraightLinkFlag(const trOpInfo* info) {
  return info && pathops::GetInfoOption(*info, pathops::kInfoOptionStraightLink) != 0;
}

// The last argument turns 2.6e-7 radians into degrees, about 1.49e-5.
PathBufParams DefaultWriterParams() {
  return PathBufParams(0, 1, 1, xAccuracy, 2.6e-7 * 180.0 / M_PI);
}

// A scratch path for the length of one step.
const CPathShape& ShapeOf(const ShapeID& id) { return id.region->shapes()[size_t(id.shape)]; }

// The index is tested before the region is touched, so a missed projection (index -1) or an empty
// id answers false here.
bool ElementAt(const ShapeStartPos& p, CFeature& f) {
  if (!p.id.valid() || p.index < 0) return false;
  return p.id.region->path()->get(p.index, f);
}

// Compares each axis on its own and ignores z, since the points compared may lie at different
// heights.
bool SamePointXY(const TPt3d& a, const TPt3d& b) {
  return std::fabs(a.x - b.x) <= xAccuracy && std::fabs(a.y - b.y) <= xAccuracy;
}

// loop, read once round from (index, parameter), rewritten into target through the default writer.
void RewriteFrom(CPathReader& loop, int32_t index, double parameter, CPath& target) {
  // The span goes on reading loop while the writer fills target, so target must not be the path
  // that loop reads.
  std::shared_ptr<CRandomReader> span = MakeReaderSpanAt(loop, CPathPos{index, parameter});
  span->reset();
  PathBuffer writer(&target, DefaultWriterParams());
  CopyAllToBuffer(*span, writer);
  writer.sync();
}

// Turns the XY part of the tangent by a quarter turn to the left: (3, 4, z) has length 5 and gives
// (-0.8, 0.6, 0). A purely vertical tangent has no XY length and fails.
bool NormalFromTangent(const TPt3d& t, TPt3d& normal) {
  const double len = std::hypot(t.x, t.y);
  if (len < 1e-15) return false;
  normal = TPt3d{-t.y / len, t.x / len, 0};
  return true;
}

}  // namespace

// A shape without the outer flag runs opposite to its region: region direction 1 gives 0, anything
// else gives 1. The answer is therefore only as good as the flag set by SetShapeDirectionFlag.
int32_t ShapeDirection(const ShapeID& id) {
  const int32_t d = id.region->direction();
  if (ShapeOf(id).outer) return d;
  return d != 1 ? 1 : 0;
}

bool ShapeRunsAgainstCut(const ShapeID& id, int32_t a) { return ShapeDirection(id) == (a == 0 ? 1 : 0); }

void AppendCToolCode(CPath& path, int32_t code) {
  CFeature f;
  MakeCToolFeature(code, TPt3d{0, 0, 0}, f);
  path.append(f);
}

// The code is the same whether or not AlignFirstShape found a start, because the first shape of a
// column is approached from elsewhere in either case.
int32_t CFirstShapeAligner::Align(CPath& loop, CInterrupter& interrupter) {
  AlignFirstShape(loop, column_, info_, a_, interrupter);
  return NextShapeJmpStart;
}

// A hit allows the step to the next level; a miss asks for a retract instead, although the loop
// may still have been restarted.
int32_t CNotFirstShapeAligner::Align(CPath& loop, CInterrupter&) {
  return AlignToPreviousEnd(previous_, loop) ? NextLevJmpStart : ForceRetractCT;
}

int32_t COpenShapeAligner::Align(CPath&, CInterrupter&) { return NextShapeJmpStart; }

uint16_t EmitAlignedShape(const ShapeID& shape, CShapeAligner& aligner, CPath* out) {
  ScratchPath q;
  {
    // The region is only read. All changes happen on the scratch copy, so the stored shape keeps
    // its element indices for later projections.
    CShapeIDReader r(shape);
    CFeature f;
    for (r.reset(); !r.at_end(); r.next()) q.p.append(r.current(f));
  }
  CProcInterrupter interrupter;
  // Align has to run before anything is appended: it supplies the code of the control pair, and
  // for a following shape it reads out itself as the previous path, which must still end with the
  // shape above.
  const int32_t code = aligner.Align(q.p, interrupter);
  if (out) {
    AppendCToolCode(*out, code);
    AppendCToolCode(*out, EndJump);
    q.p.copy_to(*out);
  }
  return interrupter.IsInterrupted() ? kShapeOrderStoppedUnsigned : 0;
}

// Both searches answer a position on the front shape. They differ in where the candidates lie: on
// the bottom shape, walked up, or on the front shape, walked down.
void AlignFirstShape(CPath& loop, const ShapeColumn& column, const trOpInfo* info, int32_t a,
                     CInterrupter& interrupter) {
  if (column.empty()) return;
  const bool up = ShapeRunsAgainstCut(column.front().id, a);
  const ShapeStartPos pos = up ? FindColumnStartUp(column, info, a, interrupter)
                               : FindColumnStartDown(column, info, a, interrupter);
  // A stop or a missing position leaves loop in its original order.
  if (interrupter.IsInterrupted() || pos.index < 0) return;
  // pos.index counts elements of the region's path, not of loop, so the shape is read again from
  // the region and loop can be emptied first.
  loop.clear();
  CShapeIDReader r(pos.id);
  RewriteFrom(r, pos.index, pos.param, loop);
}

// False has two outcomes: without a usable end on previous the loop is untouched, while after a
// missed projection it is restarted at the middle of element 0.
bool AlignToPreviousEnd(CPath& previous, CPath& loop) {
  PointWithNormal pn{};
  bool found = false;
  {
    CPathReader pr(&previous);
    CReverseReader rr(pr, true);
    CFeature f;
    // Read backwards, the first motion element is the last one of previous, and its parameter 0 is
    // the point where the tool stopped. Control records behind it are skipped.
    for (rr.reset(); !rr.at_end(); rr.next()) {
      rr.current(f);
      if (!IsMoveElemKind(f.type)) continue;
      TPt3d t{};
      if (!f.eval(0.0, &pn.point, &t) || !NormalFromTangent(t, pn.normal)) return false;
      found = true;
      break;
    }
  }
  if (!found) return false;
  CPathReader lr(&loop);
  ShapeStartPos pos;
  const bool hit = ProjectOntoLoop(lr, pn, pos);
  if (!hit) pos = ShapeStartPos{ShapeID{}, 0, 0.5};
  ScratchPath fresh;
  // Written to a second path because lr still reads loop; the swap follows once the copy is
  // complete.
  RewriteFrom(lr, pos.index, pos.param, fresh.p);
  loop.swap(fresh.p);
  return hit;
}

// Crosses the loop with a long line through the point along its normal. out.id is left alone, so
// callers that need a shape set it themselves; on a miss out is not written at all.
bool ProjectOntoLoop(CLoopReader& loop, const PointWithNormal& pn, ShapeStartPos& out) {
  FeaturePair pair;
  const TPt3d& p = pn.point;
  const TPt3d& n = pn.normal;
  pair.set_line_probe(TPt3d{p.x + kProbeHalf * n.x, p.y + kProbeHalf * n.y, p.z + kProbeHalf * n.z},
                      TPt3d{p.x - kProbeHalf * n.x, p.y - kProbeHalf * n.y, p.z - kProbeHalf * n.z});
  loop.collect_intersections(pair);
  if (pair.hits.empty()) return false;
  const LoopHit* best = &pair.hits.front();
  // A single hit is taken however far away it is; the comparison is needed only among several.
  if (pair.hits.size() > 1) {
    double best_diff = 3.4e38;
    for (const LoopHit& h : pair.hits) {
      // Distances run from the far end of the line, so the point itself sits at 200000. Hits at
      // 199997 and 200010 are 3 and 10 away from it, and the first one wins.
      const double diff = std::fabs(h.distance - kProbeHalf);
      if (diff < best_diff) {
        best_diff = diff;
        best = &h;
      }
    }
  }
  // Seeking is done on a clone, so it does not move the caller's reader. The cast below relies on
  // random() having answered true; any other reader ends as a miss.
  CLoopReader* probe = loop.clone();
  std::unique_ptr<CLoopReader> keep(probe);
  CFeature f;
  bool got = false;
  if (probe->random()) {
    auto* rr = static_cast<CRandomReader*>(probe);
    got = rr->seek(best->index) && !rr->at_end();
    if (got) rr->current(f);
  }
  if (!got) return false;
  out.index = best->index;
  out.param = f.param(best->pt());
  return true;
}

ShapeStartPos ProjectOntoShape(const ShapeID& shape, const PointWithNormal& pn) {
  ShapeStartPos pos;
  CShapeIDReader r(shape);
  if (!ProjectOntoLoop(r, pn, pos)) return ShapeStartPos{shape, -1, 0};
  pos.id = shape;
  return pos;
}

bool StartPointAndNormal(const ShapeStartPos& p, PointWithNormal& out) {
  CFeature f;
  if (!ElementAt(p, f)) return false;
  TPt3d t{};
  if (!f.eval(p.param, &out.point, &t)) return false;
  return NormalFromTangent(t, out.normal);
}

// Marked elements and those with flag 4 are refused as a start even when they are motion elements.
bool IsStartUsable(const ShapeStartPos& p) {
  CFeature f;
  if (!ElementAt(p, f)) return false;
  return IsMoveElemKind(f.type) && !FeatureIsMarked(f) && !FeatureHasFlag4(f);
}

// Builds the leads at the position as a trial and tests them against the level; nothing is written
// to a path.
bool LeadsFit(const ShapeStartPos& p, const trOpInfo* info, int32_t a) {
  LeadSettings settings;
  const PocketEngineHooks& hooks = PocketEngineHooks::Get();
  // Reset to defaults also when the hook fails, so values it may have half filled in are not used.
  if (!info || !hooks.leadSettings || !hooks.leadSettings(*info, settings)) settings = LeadSettings{};
  const double sizes[6] = {settings.entry.extension, settings.exit.extension, settings.entry.line,
                           settings.exit.line,      settings.entry.radius,    settings.exit.radius};
  bool any = false;
  for (double s : sizes) any = any || s > xAccuracy;
  // With no size above the tolerance there are no leads that could collide, so any position fits.
  if (!any) return true;
  CFeature f;
  if (!ElementAt(p, f)) return false;
  if (IsCircleKind(f.type)) {
    const FeatCircle& arc = f.u.std_feat.feat_type.acircle;
    // A lead radius larger than the arc it starts on is refused when both comparisons agree. With
    // a 0 and shape direction 1, an arc of direction 1 is refused, while one of direction 0 goes
    // on to the full test.
    if (settings.entry.radius > arc.radius || settings.exit.radius > arc.radius) {
      const int32_t dir = ShapeDirection(p.id);
      if ((dir == (a == 0 ? 1 : 0)) == (dir == arc.direction)) return false;
    }
  }
  CFeature entry_arc, exit_arc, entry_ext, exit_ext, entry_line, exit_line;
  // Slots that BuildLoopLeads does not fill must read as kFeatNothing, because LeadsClearOfLevel
  // tells by that type which pieces exist.
  for (CFeature* s : {&entry_arc, &exit_arc, &entry_ext, &exit_ext, &entry_line, &exit_line}) s->set_type(kFeatNothing);
  const TPt3d start = f.point_at(p.param);
  uint8_t clean = 1, usable = 1;
  BuildLoopLeads(p.index, &start, *p.id.region->path(), a, settings, false, LeadWalls{}, clean, usable,
                 LoopLeadSlots{&entry_arc, &exit_arc, &entry_ext, &exit_ext, &entry_line, &exit_line});
  const CFeature* slots[6] = {&entry_arc, &exit_arc, &entry_ext, &exit_ext, &entry_line, &exit_line};
  return LeadsClearOfLevel(slots, *p.id.region);
}

bool LeadsClearOfLevel(const CFeature* slots[6], CPathRgn& region) {
  const CFeature& entry_arc = *slots[0];
  const CFeature& exit_arc = *slots[1];
  const CFeature& entry_ext = *slots[2];
  const CFeature& exit_ext = *slots[3];
  const CFeature& entry_line = *slots[4];
  const CFeature& exit_line = *slots[5];
  auto none = [](const CFeature& f) { return f.type == kFeatNothing; };
  bool all_none = true;
  for (int i = 0; i < 6; ++i) all_none = all_none && none(*slots[i]);
  // LeadsFit gets here only when some lead size is set, so six empty slots mean that no lead could
  // be built, which is a failure.
  if (all_none) return false;
  for (int32_t i = 0; i < region.shape_count(); ++i) {
    CShapeIDReader r(ShapeID{&region, i});
    // Only the piece next to the contour may touch it: the arc, or the line when there is no arc,
    // or the extension when there is neither. Entry pieces touch with their end, exit pieces with
    // their start.
    if (FeatureMeetsLoop(entry_ext, r, none(entry_arc) && none(entry_line), true)) return false;
    if (FeatureMeetsLoop(entry_line, r, none(entry_arc), true)) return false;
    if (FeatureMeetsLoop(entry_arc, r, true, true)) return false;
    if (FeatureMeetsLoop(exit_arc, r, true, false)) return false;
    if (FeatureMeetsLoop(exit_line, r, none(exit_arc), false)) return false;
    if (FeatureMeetsLoop(exit_ext, r, none(exit_arc) && none(exit_line), false)) return false;
  }
  return true;
}

// An empty slot is no motion element and so meets nothing. The allowed touch is exactly one hit at
// the named end; a second hit, or a single hit elsewhere, counts as a collision.
bool FeatureMeetsLoop(const CFeature& f, CLoopReader& loop, bool allow_touch, bool at_end) {
  if (!IsMoveElemKind(f.type)) return false;
  FeaturePair pair;
  pair.probe = f;
  loop.collect_intersections(pair);
  if (pair.hits.empty()) return false;
  if (allow_touch && pair.hits.size() == 1)
    return !SamePointXY(pair.hits.front().pt(), at_end ? f.end() : f.start());
  return true;
}

// Tests the link only against the shapes of the level it leaves. A position that cannot be read or
// evaluated counts as blocked.
bool StraightLinkClear(const ShapeStartPos& from, const ShapeStartPos& to) {
  CFeature a, b;
  if (!ElementAt(from, a) || !ElementAt(to, b)) return false;
  TPt3d pa{}, pb{};
  if (!a.eval(from.param, &pa, nullptr) || !b.eval(to.param, &pb, nullptr)) return false;
  CPathRgn& region = *from.id.region;
  for (int32_t i = 0; i < region.shape_count(); ++i) {
    CShapeIDReader r(ShapeID{&region, i});
    FeaturePair pair;
    pair.set_line_probe(pa, pb);
    r.collect_intersections(pair);
    for (const LoopHit& h : pair.hits)
      if (h.probe_place != 2 && h.probe_place != 3) return false;
  }
  return true;
}

namespace {

// One step of a walk through the column from p onto the shape of entry: false ends the walk
// with no score (a stop, a failed evaluation or a missed projection).
bool StepOnto(ShapeStartPos& p, const ColumnEntry& entry, const trOpInfo* info, int32_t a,
              CInterrupter& interrupter, int32_t& count) {
  if (interrupter.IsInterrupted()) return false;
  PointWithNormal pn{};
  if (!StartPointAndNormal(p, pn)) return false;
  // The normal is taken from the point on the level just left, so the start can drift a little
  // from level to level instead of staying on one vertical line.
  const ShapeStartPos n = ProjectOntoShape(entry.id, pn);
  if (n.index < 0) return false;
  // A blocked link costs this level its point but does not end the walk; the next level is
  // projected from the new position.
  if (StraightLinkFlag(info) && !StraightLinkClear(p, n)) {
    p = n;
    return true;
  }
  if (IsStartUsable(n) && LeadsFit(n, info, a)) ++count;
  p = n;
  return true;
}

}  // namespace

// The score is the number of levels where the start works. An unusable level only lowers it, but a
// broken walk drops it to 0: in a column of four, one bad level gives 3, a missed projection on
// the last level gives 0.
int32_t PropagateStartDown(ShapeStartPos p, const ShapeColumn& column, const trOpInfo* info, int32_t a,
                           CInterrupter& interrupter) {
  int32_t count = IsStartUsable(p) && LeadsFit(p, info, a) ? 1 : 0;
  if (column.size() < 2) return count;
  for (size_t i = 1; i < column.size(); ++i)
    if (!StepOnto(p, column[i], info, a, interrupter, count)) return 0;
  return count;
}

// Here p lies on the bottom shape and the walk ends on the front one.
int32_t PropagateStartUp(ShapeStartPos p, const ShapeColumn& column, const trOpInfo* info, int32_t a,
                         CInterrupter& interrupter, ShapeStartPos* reached) {
  int32_t count = IsStartUsable(p) && LeadsFit(p, info, a) ? 1 : 0;
  // After a broken walk reached still names the bottom shape; the score of 0 keeps
  // FindColumnStartUp from using it.
  if (reached) *reached = p;
  if (column.size() < 2) return count;
  // The test comes before the decrement: with three shapes i takes the values 1 and 0, which skips
  // the bottom shape that p is already on.
  for (size_t i = column.size() - 1; i-- > 0;)
    if (!StepOnto(p, column[i], info, a, interrupter, count)) return 0;
  if (reached) *reached = p;
  return count;
}

namespace {

// A shape of one element is sampled at 0, 0.125 up to 0.875; parameter 1 is left out because on a
// closed element it is the same point as 0. Other shapes offer the middle of each element, away
// from the corners.
std::vector<ShapeStartPos> Candidates(const ShapeID& id) {
  const CPathShape& s = ShapeOf(id);
  std::vector<ShapeStartPos> out;
  if (s.first == s.last) {
    for (int i = 0; i < 8; ++i) out.push_back(ShapeStartPos{id, s.first, i * 0.125});
  } else {
    for (int32_t e = s.first; e <= s.last; ++e) out.push_back(ShapeStartPos{id, e, 0.5});
  }
  return out;
}

}  // namespace

// The column must not be empty. After a stop the best so far is returned, and AlignFirstShape
// discards it.
ShapeStartPos FindColumnStartDown(const ShapeColumn& column, const trOpInfo* info, int32_t a,
                                  CInterrupter& interrupter) {
  const ShapeID first = column.front().id;
  ShapeStartPos best;
  int32_t best_score = 0;
  for (const ShapeStartPos& c : Candidates(first)) {
    if (interrupter.IsInterrupted()) break;
    const int32_t score = PropagateStartDown(c, column, info, a, interrupter);
    // No candidate can score more than one point per level, so the first full score ends the
    // search. Below that, the earlier of two equal candidates stays.
    if (score == int32_t(column.size())) return c;
    if (score > best_score) {
      best_score = score;
      best = c;
    }
  }
  if (best_score > 0) return best;
  // No candidate scored: the middle of the first element is used without any test.
  return ShapeStartPos{first, ShapeOf(first).first, 0.5};
}

ShapeStartPos FindColumnStartUp(const ShapeColumn& column, const trOpInfo* info, int32_t a,
                                CInterrupter& interrupter) {
  const ShapeID first = column.front().id;
  ShapeStartPos best;
  int32_t best_score = 0;
  for (const ShapeStartPos& c : Candidates(column.back().id)) {
    if (interrupter.IsInterrupted()) break;
    ShapeStartPos reached;
    const int32_t score = PropagateStartUp(c, column, info, a, interrupter, &reached);
    // The candidate lies on the bottom shape, but the first shape is the one to be restarted, so
    // the point reached at the top is returned.
    if (score == int32_t(column.size())) return reached;
    if (score > best_score) {
      best_score = score;
      best = reached;
    }
  }
  if (best_score > 0) return best;
  // The middle of the longest motion element of the first shape.
  const CPathShape& s = ShapeOf(first);
  // Stays at the first element if no motion element has a length. Of lengths 10, 25 and 25 the
  // second is chosen, as an equal length does not replace it.
  int32_t index = s.first;
  double longest = 0;
  CFeature f;
  for (int32_t e = s.first; e <= s.last; ++e) {
    if (!first.region->path()->get(e, f) || !IsMoveElemKind(f.type)) continue;
    const double len = f.length();
    if (len > longest) {
      longest = len;
      index = e;
    }
  }
  return ShapeStartPos{first, index, 0.5};
}
