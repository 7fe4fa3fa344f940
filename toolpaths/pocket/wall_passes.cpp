/*
 * Joins a pocket's wall passes into finished pass records, each holding entry, pass and exit in
 * one path. BuildRegionWallPass stacks the depths of one region into a scratch path, linking them
 * with AppendDepth, and then puts the outermost entry and exit round the whole stack.
 * BuildSegmentWallPasses copies the open wall pieces of several regions into a scratch path and
 * makes one record per piece, with leads clipped at the walls. Both take their lead pieces from
 * SideLeads, whose cutting order the writers of entries and exits depend on. The new records go to
 * the end of the pass list, so a record's index is the list size before it is added.
 */
#include "toolpaths/pocket/wall_passes.h"

#include <optional>
#include <utility>
#include <vector>

#include "document/op_info.h"
#include "document/processes.h"
#include "geometry/plane_geom.h"
#include "pathdata/leads/island_links.h"
#include "pathdata/leads/entry_moves.h"
#include "pathdata/leads/lead_settings.h"
#include "pathdata/leads/loop_leads.h"
#include "pathdata/pocketgraph/wall_runs.h"
#include "pathdata/pockets/pocket_engine_hooks.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/links/depth_passes.h"
#include "toolpaths/links/retract_links.h"
#include "toolpaths/pocket/control_features.h"
#include "toolpaths/pocket/direct_links.h"
#include "toolpaths/pocket/pass_records.h"
#include "toolpaths/pocket/pocket_buffer.h"
#include "toolpaths/pocket/pocket_fields.h"
#include "toolpaths/pocket/pocket_lookups.h"
#include "toolpaths/pocket/region_chains.h"

using namespace OpInfoPocket;

namespace {

// A temporary path that is released when it goes out of scope.
struct Scratch {
  // The constructor opens p and the destructor closes it, so early returns release it too. Copying
  // is deleted because two owners would close the same path.
  CPath p;
  Scratch() { p.open(2, -1); }
  ~Scratch() {
    if (p.is_open()) p.close();
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
};

bool Present(const CFeature& f) { return f.type != kFeatNothing; }

void WriteCode(int32_t code, CPath& out) {
  CFeature f;
  MakeControlCodeFeature(code, f);
  out.append(f);
}

bool HasMoves(CPath& p) { return p.is_open() && !p.has_no_moves(false); }

// The lead pieces of one side of the pass at feature a (point p), in cutting order: the entry's
// outermost piece first, the exit's piece at the pass first. No walls are tested here.
void SideLeads(CPath& path, int32_t a, const TPt3d& p, bool entry, int32_t side, const trOpInfo& info,
               CFeature out[3]) {
  // Cleared first, so a missing hook or a failed settings call leaves three absent pieces, which
  // the writers treat as a pass without leads.
  for (int k = 0; k < 3; ++k) out[k].clear();
  LeadSettings settings;
  const PocketEngineHooks& hooks = PocketEngineHooks::Get();
  if (!hooks.leadSettings || !hooks.leadSettings(info, settings)) return;
  // The settings of the other side are reset to defaults, so that only the wanted end contributes
  // its leads.
  if (entry) settings.exit = LeadSideSettings{};
  else settings.entry = LeadSideSettings{};
  CFeature slots[6];
  LoopLeadSlots s{&slots[0], &slots[1], &slots[2], &slots[3], &slots[4], &slots[5]};
  uint8_t clean = 1, usable = 1;
  BuildLoopLeads(a, &p, path, side != 0 ? 1 : 0, settings, false, LeadWalls{}, clean, usable, s);
  // The extension lies beyond the lead line, which lies beyond the lead.
  if (entry) {
    // Slots 0 to 2 and slot 4 serve the entry, 3 to 5 and slot 1 the exit, as far as they are read
    // here. The entry runs inwards (2, 4, 0) and the exit outwards (1, 5, 3).
    out[0] = slots[2];
    out[1] = slots[4];
    out[2] = slots[0];
  } else {
    out[0] = slots[1];
    out[1] = slots[5];
    out[2] = slots[3];
  }
}

}  // namespace

// Writes the entry codes, the approach to the first piece present (or to first when none is),
// and the pieces.
void WriteEntryPieces(const trOpInfo& info, int32_t tool, int32_t approach_side, const CFeature& first,
                      const CFeature pieces[3], CPath& out, int32_t compensation) {
  // When the feed pair is wanted it is constructed before the marks. Locals are destroyed in
  // reverse order, so the marks end first and the feed codes enclose them.
  const bool feed_pair = info.IsLimitPairAscending();
  const bool any = Present(pieces[0]) || Present(pieces[1]) || Present(pieces[2]);
  Scratch a;
  if (!any) {
    // With no lead piece the approach goes straight to the pass. It is built in a scratch path so
    // that an approach without motion can be left out together with its marks.
    BuildPassEntry(approach_side, first, info, tool, a.p);
    if (HasMoves(a.p)) {
      std::optional<MarkMoves> feed;
      if (feed_pair) feed.emplace(out, StartEntryCT, EndEntryCT);
      MarkMoves marks(out, StartEntryMark, EndEntryMark);
      a.p.copy_to(out);
    }
    // Reached after the marks have gone out of scope. The code is added only while out still holds
    // no motion, that is, when neither the approach nor earlier content brought any.
    if (out.has_no_moves(false)) WriteCode(EndEntryCT, out);
    WriteCode(compensation, out);
    return;
  }
  std::optional<MarkMoves> feed;
  if (feed_pair) feed.emplace(out, StartEntryCT, EndEntryCT);
  MarkMoves marks(out, StartEntryMark, EndEntryMark);
  // Pieces are in cutting order, so the first one present is the outermost, and the approach must
  // end there. With pieces[0] absent and pieces[1] present, the target is pieces[1].
  const CFeature& target = Present(pieces[0]) ? pieces[0] : Present(pieces[1]) ? pieces[1] : pieces[2];
  BuildPassEntry(approach_side, target, info, tool, a.p);
  a.p.copy_to(out);
  WriteCode(compensation, out);
  for (int k = 0; k < 3; ++k)
    if (Present(pieces[k])) out.append(pieces[k]);
}

namespace {

// Running a pass backwards puts its leads on the other side, so 0 and 1 change places. Kind 2,
// which builds no leads, stays 2.
int32_t Toggled(int32_t kind) { return kind == 0 ? 1 : kind == 1 ? 0 : kind; }

// dest := source with every z set to z.
void CopyAtHeight(CPath& source, double z, CPath& dest) {
  // copy_to is used elsewhere here to append, so dest is emptied first. Unlike CopyLowered, this
  // flattens a path whose z varies.
  dest.clear();
  source.copy_to(dest);
  dest.set_coord(2, z);
}

// dest := source moved down by drop.
void CopyLowered(CPath& source, double drop, CPath& dest) {
  dest.clear();
  source.copy_translated_to(dest, TPt3d{0, 0, -drop});
}

// A path without a first point yields 0, which callers can't tell from a real height of 0.
double FirstZ(CPath& p) {
  TPt3d q;
  int32_t i = 0;
  return p.first_point(&q, &i) ? q.z : 0.0;
}

// The run of a closed pass on past its own start by d.
void AppendOverlap(CPath& pass, double d) {
  TPt3d p;
  int32_t a = 0;
  if (!pass.first_point(&p, &a)) return;
  // The extra run is collected in a path of its own, because pass is being read while the run is
  // made. It is appended only when the run succeeds.
  Scratch run;
  TPt3d end;
  int32_t index = 0;
  if (OffsetLoopFromPoint(p, a, nullptr, d, pass, run.p, end, index, false)) run.p.copy_to(pass);
}

// Z counts as well: a ramp that ends below its start is open even when it closes in x and y. A
// path without end points is not closed.
bool IsClosedPass(CPath& p) {
  TPt3d a, b;
  int32_t i = 0, j = 0;
  if (!p.first_point(&a, &i) || !p.last_point(&b, &j)) return false;
  return std::fabs(a.x - b.x) <= xAccuracy && std::fabs(a.y - b.y) <= xAccuracy && std::fabs(a.z - b.z) <= xAccuracy;
}

// A depth pass T joined onto g: its entry, T itself, the jump, and (with exit) its exit.
void AppendDepth(const trOpInfo& info, int32_t tool, int32_t approach, int32_t kind, bool reversed, CPath& t,
                 CPath& g, int32_t link, bool exit) {
  // Entry and pass are put together in k first, so that the jump from g leads to the start of the
  // entry and not to the pass. The exit then leaves from the end of k, which is the end of t. With
  // exit false the caller must write the exit itself.
  Scratch k;
  WritePassEntry(info, tool, approach, kind, t, k.p, reversed);
  t.copy_to(k.p);
  JumpToPath(g, k.p, link, false);
  if (exit) WritePassExit(info, kind, k.p, g);
}

// The lead pieces tested against the walls from the one at the piece outwards: when a test cuts a
// piece at a wall, the pieces beyond it are dropped.
void ClipLeadsAtWalls(CFeature pieces[3], bool entry, int32_t source, trPockShapes& set) {
  // The piece touching the pass is the last one of an entry and the first one of an exit, so the
  // order is 2, 1, 0 or 0, 1, 2. If an entry is cut at piece 1, piece 0 is dropped, since it would
  // start from beyond the wall; piece 2 stays.
  const int order[3] = {entry ? 2 : 0, 1, entry ? 0 : 2};
  for (int k = 0; k < 3; ++k) {
    CFeature& f = pieces[order[k]];
    if (!Present(f)) continue;
    if (!ClipLinkAtWalls(source, !entry, f, set)) continue;
    for (int j = k + 1; j < 3; ++j) pieces[order[j]].clear();
    return;
  }
}

}  // namespace

void WriteExitPieces(const CFeature pieces[3], CPath& out) {
  if (!Present(pieces[0]) && !Present(pieces[1]) && !Present(pieces[2])) {
    WriteCode(CRCOffCT, out);
    return;
  }
  MarkMoves marks(out, StartExitMark, EndExitMark);
  if (Present(pieces[0])) out.append(pieces[0]);
  // The two conditions exclude each other, so the off code is written exactly once. Pieces 0 and 1
  // give 0, off, 1; all three give 0, 1, off, 2; piece 1 alone gives off, 1.
  if (!Present(pieces[1]) || !Present(pieces[2])) WriteCode(CRCOffCT, out);
  if (Present(pieces[1])) out.append(pieces[1]);
  if (Present(pieces[1]) && Present(pieces[2])) WriteCode(CRCOffCT, out);
  if (Present(pieces[2])) out.append(pieces[2]);
}

void WritePassEntry(const trOpInfo& info, int32_t tool, int32_t approach_side, int32_t kind, CPath& pass,
                    CPath& out, bool reversed) {
  TPt3d p;
  int32_t a = 0;
  if (!pass.first_point(&p, &a)) return;
  CFeature first;
  if (!pass.get(a, first)) return;
  CFeature pieces[3];
  // Kind 2 leaves the pieces absent, so WriteEntryPieces approaches the pass's first feature
  // directly. CRCOnCT or CRCRevCT is written either way.
  if (kind != 2) SideLeads(pass, a, p, true, kind != 0 ? 1 : 0, info, pieces);
  WriteEntryPieces(info, tool, approach_side, first, pieces, out, reversed ? CRCRevCT : CRCOnCT);
}

void WritePassExit(const trOpInfo& info, int32_t kind, CPath& pass, CPath& out) {
  TPt3d p;
  int32_t a = 0;
  if (!pass.last_point(&p, &a)) return;
  CFeature pieces[3];
  if (kind != 2) SideLeads(pass, a, p, false, kind != 0 ? 1 : 0, info, pieces);
  WriteExitPieces(pieces, out);
}

void BuildRegionWallPass(int32_t i, trPockShapes& set, int32_t first, int32_t last, CPath* other, int32_t other_first,
                         int32_t other_last, trPassList& passes, trOpInfo& info, int32_t tool, int32_t approach_side) {
  if (!set.valid_shape(i)) return;
  // When other has no motion, its range is ignored too and the set's own path is used, so path and
  // range always belong together.
  const bool use_other = other && HasMoves(*other);
  CPath& source = use_other ? *other : set.path;
  const int32_t from = use_other ? other_first : first, to = use_other ? other_last : last;

  Scratch p_path, q_path;
  CPath* P = &p_path.p;
  CPath* Q = &q_path.p;
  {
    // The block ends the buffer's life before P is read; sync comes after the last feature has
    // been added.
    CPocketBuffer buffer(P);
    CFeature f;
    for (int32_t k = from; k <= to; ++k)
      if (source.get(k, f)) buffer.add(f);
    buffer.sync();
  }

  trEntryHole record;
  InitContourSliceContext(record);
  record.start_clip = 0;
  record.index = int32_t(passes.size());
  record.region = i;
  record.group = GetRegionGroup(i, set.shapes);
  CFeature f0;
  if (source.get(from, f0)) record.start = f0.start();
  record.path.open(2, -1);
  // R is taken before the record is moved into the list, and the finished pass is written through
  // R at the very end. The code thus depends on R naming the record's own stored path. Using R
  // also avoids holding a reference into passes.
  CPath R = record.path;
  passes.push_back(std::move(record));
  set.shape(i).pass_record = int32_t(passes.size()) - 1;

  // D is the lead side of the pass being written and E tells whether it runs reversed. Both change
  // together with the path that P points to, and at the end D must describe the last pass for its
  // exit.
  int32_t D = info.get(kDirectionSetting);
  const bool C = set.shape(i).continuous_cut != 0;
  bool E = false;
  const int32_t n = info.get(kNumCuts);
  const double s = info.get(kActualDepthStep);
  const bool one_direction = info.get(kOneDirection) != 0;
  const double overlap = PocketOverlapDistance(info);

  Scratch result;
  if (info.get(kRampBetweenDepths) != 0) {
    const int32_t link = info.get(kLinkOption) != 0 ? 5 : 0;
    if (!one_direction) {
      // Reversed before P is ramped: the backward ramp has to descend along its own direction, so
      // each copy gets its own ramp from the level height.
      P->copy_reversed_to(*Q);
      RampPathZ(*Q, FirstZ(*Q) + s, s);
    }
    RampPathZ(*P, FirstZ(*P) + s, s);
    CPath& G = result.p;
    // Path, lead side and reversed flag must change together; otherwise the leads would be built
    // for the wrong running direction.
    auto exchange = [&] {
      std::swap(P, Q);
      D = Toggled(D);
      E = !E;
    };
    for (int32_t d = 0; d < n; ++d) {
      if (d == 0) {
        P->copy_to(G);
        // A continuous cut in one direction gets no exits or entries between its ramps: each
        // lowered copy is appended straight after the one before.
        if (!C || !one_direction) WritePassExit(info, D, *P, G);
        continue;
      }
      if (!one_direction) exchange();
      Scratch t;
      CopyLowered(*P, d * s, t.p);
      if (!C || !one_direction) AppendDepth(info, tool, approach_side, D, E, t.p, G, link, true);
      else t.p.copy_to(G);
    }
    // The flat pass goes on alternating, so it runs against the last ramp. With a single depth it
    // keeps the direction of the ramp.
    if (!one_direction && n > 1) exchange();
    Scratch j;
    // The flat pass clears what the last ramp leaves standing. If the first ramp starts at 0 with
    // s = 2 and n = 3, the ramps start at 0, -2 and -4, and the flat pass lies at 0 - 3 x 2 = -6.
    CopyAtHeight(*P, FirstZ(G) - n * s, j.p);
    for (int16_t k = 0; k < info.get(kSpringPasses); ++k) {
      WriteCode(SpringStartCT, G);
      if (!C || !one_direction) AppendDepth(info, tool, approach_side, D, E, j.p, G, link, true);
      else j.p.copy_to(G);
      WriteCode(SpringEndCT, G);
    }
    // Done after the spring passes, so they run without the overlap and only the closing flat pass
    // carries it.
    if (overlap > 0 && HasMoves(j.p) && IsClosedPass(j.p)) AppendOverlap(j.p, overlap);
    // No exit here, because the common end of the method writes the exit of the last pass.
    if (C && one_direction) j.p.copy_to(G);
    else AppendDepth(info, tool, approach_side, D, E, j.p, G, link, false);
    P = &G;
    info.set(kMultiDepthDone, uint8_t(1));
  } else {
    // Must come before the reversed copy is made, so that the backward depths carry the overlap as
    // well.
    if (overlap > 0 && HasMoves(*P) && C) AppendOverlap(*P, overlap);
    if (n < 2) {
      E = false;
    } else {
      const int32_t link = info.get(kLinkOption) != 0 ? 1 : 0;
      P->copy_reversed_to(*Q);
      CPath& F = result.p;
      for (int32_t d = 0; d < n; ++d) {
        // Each depth after the first runs against the one before, whatever the one-direction
        // setting: a starting side 0 gives 0, 1, 0 for three depths.
        int32_t H = Toggled(D);
        bool E2 = !E;
        if (d == 0) {
          P->copy_to(F);
          WritePassExit(info, D, *P, F);
          H = D;
          E2 = E;
        } else {
          std::swap(P, Q);
          Scratch t;
          // Depths between the first and the last are shifted, while the last is set flat at its
          // computed height. With a first z of -2, s = 2 and n = 3 they lie at -2, -4 and -6.
          if (d < n - 1) CopyLowered(*P, d * s, t.p);
          else CopyAtHeight(*P, FirstZ(F) - (n - 1) * s, t.p);
          // The last depth gets no exit, as it is written once below.
          AppendDepth(info, tool, approach_side, H, E2, t.p, F, link, d < n - 1);
        }
        D = H;
        E = E2;
      }
      P = &F;
    }
  }
  // The entry belongs to the first pass and so takes the side from the setting; the exit further
  // down takes D, the side the last pass ended with.
  WritePassEntry(info, tool, approach_side, info.get(kDirectionSetting), *P, R, E);
  P->copy_to(R);
  WritePassExit(info, D, *P, R);
}

void BuildSegmentWallPasses(int32_t region, trPockShapes& set, int32_t first, int32_t last, trPassList& passes,
                            const trOpInfo& info, int32_t tool, int32_t side, int32_t record_option) {
  const int32_t group = GetRegionGroup(region, set.shapes);
  struct Piece {
    int32_t first, last;            // in S
    int32_t source_first, source_last;
  };
  Scratch pieces_path;
  CPath& S = pieces_path.p;
  std::vector<Piece> pieces;
  for (int32_t r = first; r <= last; ++r) {
    if (!set.valid_shape(r) || !set.shape(r).has_features()) continue;
    const trShape& shape = set.shape(r);
    std::vector<RangePair> material, walls;
    // Only the wall runs are used below; the material runs get no pass.
    if (!SplitMarkedRuns(set.path, RangePair{shape.first, shape.last}, material, walls)) continue;
    for (const RangePair& w : walls) {
      // S has its own numbering, so a piece keeps both ranges: the one in S for copying and leads,
      // and the one in the set's path for the wall tests.
      Piece piece{S.count(), -1, w.first, w.last};
      CFeature f;
      // A run may pass over the end of the closed boundary. In a shape 10..15 the run 14..11
      // visits 14, 15, 10, 11. The test at the bottom lets a run of one feature be copied once.
      for (int32_t k = w.first;; k = k >= shape.last ? shape.first : k + 1) {
        if (set.path.get(k, f)) S.append(f);
        if (k == w.last) break;
      }
      piece.last = S.count() - 1;
      if (piece.last >= piece.first) pieces.push_back(piece);
    }
  }
  const int32_t link = info.get(kLinkOption) != 0 ? 1 : 0;
  for (const Piece& piece : pieces) {
    trEntryHole record;
    InitContourSliceContext(record);
    record.path.open(2, -1);
    CPath R = record.path;

    CFeature first_f, last_f;
    S.get(piece.first, first_f);
    S.get(piece.last, last_f);
    CFeature in[3], out[3];
    SideLeads(S, piece.first, first_f.start(), true, side, info, in);
    // The wall test needs the feature's index in the set's path, not in S.
    ClipLeadsAtWalls(in, true, piece.source_first, set);
    // No approach is built here, unlike in WriteEntryPieces: the record begins with its first
    // lead, or with the piece itself.
    if (!Present(in[0]) && !Present(in[1]) && !Present(in[2])) {
      WriteCode(CRCOnCT, R);
    } else {
      std::optional<MarkMoves> feed;
      if (info.IsLimitPairAscending()) feed.emplace(R, StartEntryCT, EndEntryCT);
      WriteCode(CRCOnCT, R);
      for (int k = 0; k < 3; ++k)
        if (Present(in[k])) R.append(in[k]);
    }
    S.copy_to(R, piece.first, piece.last);
    SideLeads(S, piece.last, last_f.end(), false, side, info, out);
    ClipLeadsAtWalls(out, false, piece.source_last, set);
    WriteExitPieces(out, R);
    {
      // The spring passes are built from R, leads included, so they are collected apart and joined
      // on only when complete.
      Scratch springs;
      TPt3d p;
      int32_t a = 0;
      if (R.first_point(&p, &a) && BuildSpringPasses(p, a, nullptr, info, R, springs.p) && HasMoves(springs.p))
        JumpToPath(R, springs.p, link, true);
    }
    // Every piece is booked under the given region and its group, even when it comes from another
    // region of the range.
    record.region = region;
    record.group = group;
    record.index = int32_t(passes.size());
    TPt3d start;
    int32_t a = 0;
    if (R.first_point(&start, &a)) record.start = start;
    // Has to follow the setting of region, group, index and start, and precede the move into the
    // list, after which record must not be used.
    AttachPassRecordRegions(record, info, tool, record_option, set, nullptr);
    passes.push_back(std::move(record));
  }
}

// BuildRegionWallPass reads its number of depths from this field, so a caller that changed it for
// a level restores it here, both in its own copy and in the process.
void RestoreWallPassCount(uint16_t saved, int16_t process, trOpInfo& info) {
  info.set(kNumCuts, saved);
  SetProcessOpInfo(process, info);
}
