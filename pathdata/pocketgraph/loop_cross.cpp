// Crossings between loops of different shapes, added as two-branch nodes that remember the loop
// each branch was cut from, and the second-stage tracer that walks along the existing loops
// through those nodes.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature_locate.h"
#include "pathdata/loops/loop_collect.h"
#include "pathdata/pocketgraph/pocket_loop_graph.h"
#include "pathdata/pockets/pock_shape_reader.h"
#include "pathdata/readers/readers_trim.h"

std::shared_ptr<CRandomReader> RangeReaderByIndex(CPathReader& reader, int32_t first, int32_t last,
                                                  bool wrap) {
  CPathPos from, to;
  // Parameters 0 and 1 make the range take the first and last elements whole; callers trim to the
  // node points themselves.
  from.index = first;
  from.parameter = 0.0;
  to.index = last;
  to.parameter = 1.0;
  return MakeRangeReader(reader, from, to, wrap);
}

namespace {

struct ProbeFeature {
  int32_t index;
  CFeature feature;
};

// Boxes that merely touch count as overlapping, and z is not compared.
bool BoxesOverlap(const CBox3d& a, const CBox3d& c) {
  return a.max.x >= c.min.x && c.max.x >= a.min.x && a.max.y >= c.min.y && c.max.y >= a.min.y;
}

// Reads branch 0 of the loop's first node, whichever branch the loop itself leaves by. A loop
// without crossings gives -1.
int32_t BranchShape0(PocketLoopBuilder& b, int32_t loop) {
  const trPocketLoop& l = b.loops[size_t(loop)];
  if (l.crossings.empty()) return -1;
  return b.nodes[size_t(l.crossings[0].node)].branches[0].shape;
}

// Gives -1 for a bad shape index or a missing parent, so two shapes without parents compare as the
// same group. The parent list is used when the builder has one, otherwise its own shapes.
int32_t ShapeGroupRoot(PocketLoopBuilder& b, int32_t shape) {
  if (shape < 0 || shape >= b.shape_count()) return -1;
  const int32_t p = b.shape(shape).parent_shape;
  trShapeList* list = b.parents ? b.parents : b.shapes;
  if (!list || p < 0 || size_t(p) >= list->size()) return -1;
  return GetRegionGroup(p, *list);
}

const trLoopBranch& Branch(PocketLoopBuilder& b, int32_t node, int32_t k) {
  return b.nodes[size_t(node)].branches[size_t(k)];
}

// Reads the loop into a list of its features (as the loop reader trims them).
std::vector<ProbeFeature> ReadLoop(PocketLoopBuilder& b, int32_t loop) {
  std::vector<ProbeFeature> out;
  if (b.loops[size_t(loop)].crossings.empty()) return out;
  PocketLoopReader r = LoopReaderOf(b, loop);
  // Caps the walk in case the reader never reports its end: 10 source elements and 3 crossings
  // allow 12 * 5 = 60 steps. The 64-bit product avoids overflow on long paths.
  int64_t guard = int64_t(b.source->count() + 2) * int64_t(b.loops[size_t(loop)].crossings.size() + 2);
  CFeature f;
  for (r.reset(); !r.at_end() && guard-- > 0; r.next()) out.push_back({r.index(), r.current(f)});
  return out;
}

enum class CrossStep { Islands, Boundaries };

// Takes each eligible loop as a probe, feature by feature, against the pieces of the other loops,
// a piece being the stretch between two successive crossings. The Islands step pairs loops of
// non-zero kind with later loops of kind 1, the Boundaries step loops of kind 0 with loops of
// other kinds. Hits are gathered per pair and become nodes only at the end, so any early return
// adds no node.
void CrossLoops(PocketLoopBuilder& b, bool& stop, CrossStep step) {
  using PairKey = std::pair<int32_t, int32_t>;
  std::map<PairKey, std::vector<trLoopNode>> candidates;
  std::map<PairKey, FeaturePair> memory;  // keyed by (other loop, piece)
  // Boxes of the pieces, grown by xAccuracy: a probe feature is collected only against the pieces
  // it can meet, so that a long loop costs about the pieces near the probe.
  std::map<PairKey, CBox3d> piece_boxes;
  // The pieces read once for all the probes that come near them: the loops and their nodes stay as
  // they are until the candidates are added at the end.
  std::map<PairKey, std::unique_ptr<CPreparedLoop>> prepared_pieces;
  const auto piece_box = [&](int32_t o, int32_t piece, int32_t first, int32_t last, const trShape& rs) {
    auto it = piece_boxes.find({o, piece});
    if (it != piece_boxes.end()) return it->second;
    CBox3d box;
    CFeature f;
    // Limits the walk to one round of the shape should last never be met. The index wraps at the
    // shape's end: in a shape 10 to 14, a piece from 13 to 11 visits 13, 14, 10, 11.
    const int32_t n = rs.last - rs.first + 1;
    for (int32_t i = first, k = 0; k < n; ++k) {
      CBox3d fb;
      // Straight kinds leave z of their box unwritten: only x and y are looked at.
      if (b.source->get(i, f) && f.bbox(fb) && fb.min.x <= fb.max.x && fb.min.y <= fb.max.y) {
        box.max.x = std::max(box.max.x, fb.max.x);
        box.max.y = std::max(box.max.y, fb.max.y);
        box.min.x = std::min(box.min.x, fb.min.x);
        box.min.y = std::min(box.min.y, fb.min.y);
      }
      if (i == last) break;
      i = i + 1 > rs.last ? rs.first : i + 1;
    }
    box.max.x += xAccuracy;
    box.max.y += xAccuracy;
    box.min.x -= xAccuracy;
    box.min.y -= xAccuracy;
    piece_boxes[{o, piece}] = box;
    return box;
  };
  const int32_t n = int32_t(b.loops.size());
  const double fine = xAccuracy / 1000.0;

  for (int32_t p = 0; p < n && !stop; ++p) {
    // This reference, and O below, stay valid because no loop is added to b.loops during the whole
    // step.
    const trPocketLoop& P = b.loops[size_t(p)];
    if (P.flags != 0 || P.crossings.empty()) continue;
    if (step == CrossStep::Islands && (P.kind == 0 || p == n - 1)) continue;
    if (step == CrossStep::Boundaries && (P.kind != 0 || P.stock_flag != 0)) continue;

    std::vector<int32_t> others;
    for (int32_t o = 0; o < n; ++o) {
      const trPocketLoop& O = b.loops[size_t(o)];
      if (o == p || O.flags != 0 || O.crossings.empty()) continue;
      if (step == CrossStep::Islands) {
        // Looking only at later loops handles each pair once. Loops of the same shape are skipped,
        // as are shapes from different groups.
        if (o <= p || O.kind != 1 || O.stock_flag != P.stock_flag) continue;
        const int32_t sp = BranchShape0(b, p), so = BranchShape0(b, o);
        if (sp == so || ShapeGroupRoot(b, sp) != ShapeGroupRoot(b, so)) continue;
      } else if (O.kind == 0 || O.stock_flag != 0) {
        continue;
      }
      others.push_back(o);
    }
    if (others.empty()) continue;

    const std::vector<ProbeFeature> probe_features = ReadLoop(b, p);
    const int32_t pn = int32_t(probe_features.size());
    // The carried state belongs to one probe loop's run of features and must not leak into the
    // next probe loop.
    memory.clear();
    for (int32_t k = 0; k < pn && !stop; ++k) {
      // Returns without setting stop, so the caller has to test LoopGraphAborted as well, as
      // PockLoopBuildFull does.
      if (PollLoopGraphStop()) return;
      const ProbeFeature& pf = probe_features[size_t(k)];
      // Adding pn keeps the remainder from going negative: with 5 features and k = 0 the previous
      // one is 4. A loop of one feature is its own neighbour on both sides.
      const int32_t prev_index = probe_features[size_t((k + pn - 1) % pn)].index;
      const int32_t next_index = probe_features[size_t((k + 1) % pn)].index;
      CBox3d pbox;
      if (!pf.feature.bbox(pbox)) continue;
      // Pieces are grown by the same amount, so features up to twice xAccuracy apart on an axis
      // still get compared.
      pbox.max.x += xAccuracy;
      pbox.max.y += xAccuracy;
      pbox.min.x -= xAccuracy;
      pbox.min.y -= xAccuracy;
      const int32_t probe_shape = RegionOfFeature(pf.index, *b.shapes);

      for (int32_t o : others) {
        const trPocketLoop& O = b.loops[size_t(o)];
        if (!BoxesOverlap(pbox, O.box)) continue;
        const int32_t m = int32_t(O.crossings.size());
        for (int32_t piece = 0; piece < m; ++piece) {
          const trLoopCrossing& c0 = O.crossings[size_t(piece)];
          // The last piece ends at the first crossing again. With a single crossing c0 and c1 are
          // the same and the piece is the whole loop.
          const trLoopCrossing& c1 = O.crossings[size_t((piece + 1) % m)];
          const int32_t piece_shape = Branch(b, c0.node, c0.out_branch).shape;
          if (step == CrossStep::Boundaries &&
              (piece_shape == probe_shape ||
               ShapeGroupRoot(b, piece_shape) != ShapeGroupRoot(b, probe_shape)))
            continue;
          // Without a recorded arrival branch there is no way to tell on which feature the piece
          // ends.
          if (c1.in_branch < 0) continue;
          const int32_t read_shape = step == CrossStep::Boundaries ? piece_shape : BranchShape0(b, o);
          if (read_shape < 0 || read_shape >= b.shape_count()) continue;
          // The piece starts on the feature by which the loop leaves c0's node and ends on the one
          // by which it reaches c1's node.
          const int32_t first = Branch(b, c0.node, c0.out_branch).out;
          const int32_t last = Branch(b, c1.node, c1.in_branch).in;
          trShape& rs = b.shape(read_shape);
          if (!BoxesOverlap(pbox, piece_box(o, piece, first, last, rs))) {
            // Nothing of this piece lies near the probe: no hit, and none carried on.
            memory.erase({o, piece});
            continue;
          }

          FeaturePair pair;
          auto mem = memory.find({o, piece});
          if (mem != memory.end()) {
            // Resumes the state left by the previous probe feature on this piece; the three
            // settings below travel with it, so only a fresh pair needs them.
            pair = mem->second;
          } else {
            pair.helical_z = 1;
            pair.record_overlap_start = 1;
            pair.commit_last_vertex = 1;
            pair.clear_carried();
          }
          pair.probe = pf.feature;
          auto& piece_loop = prepared_pieces[{o, piece}];
          if (!piece_loop) {
            CPockShapeReader shape_reader(rs, *b.source);
            auto range = RangeReaderByIndex(shape_reader, first, last, true);
            // Both readers end with this block, so the prepared loop must not depend on them
            // afterwards.
            piece_loop = std::make_unique<CPreparedLoop>(*range, fine);
          }
          piece_loop->collect(nullptr, pair);
          memory[{o, piece}] = pair;
          // A saved overlap serves one probe feature only; the hit loop below sets it again if
          // this feature leaves a new one.
          memory[{o, piece}].saved_valid = 0;

          CFeature ffirst, flast;
          b.source->get(first, ffirst);
          // Wholeness is noted before the ends are moved, since a trimmed circle can no longer be
          // recognised as having been whole. FixTrimmedArc needs the earlier answer.
          const bool first_whole = IsWholeCircle(ffirst);
          ffirst.set_start(b.nodes[size_t(c0.node)].point());
          // A piece on a single feature gets both ends set on the same copy before it is fixed,
          // and both names then refer to equal geometry.
          if (first == last) {
            ffirst.set_end(b.nodes[size_t(c1.node)].point());
            FixTrimmedArc(ffirst, first_whole);
            flast = ffirst;
          } else {
            FixTrimmedArc(ffirst, first_whole);
            b.source->get(last, flast);
            const bool last_whole = IsWholeCircle(flast);
            flast.set_end(b.nodes[size_t(c1.node)].point());
            FixTrimmedArc(flast, last_whole);
          }
          std::vector<LoopHit> hits = pair.hits;
          const bool probe_whole = IsWholeCircle(pf.feature);
          // A full circle met twice at practically one point is only touched there, so both hits
          // are marked tangent and dropped further down.
          if ((probe_whole || (first == last && first_whole)) && hits.size() == 2 &&
              std::fabs(hits[0].point[0] - hits[1].point[0]) <= xAccuracy &&
              std::fabs(hits[0].point[1] - hits[1].point[1]) <= xAccuracy)
            hits[0].tangent = hits[1].tangent = 1;

          for (LoopHit h : hits) {
            // An overlap has three outcomes: with stop_on_overlap the whole step ends, with
            // keep_overlaps it is treated like a crossing, and otherwise it is kept aside for the
            // next probe feature.
            if (h.overlap) {
              if (b.options.stop_on_overlap) {
                stop = true;
                return;
              }
              if (!b.options.keep_overlaps) {
                memory[{o, piece}].saved = h;
                memory[{o, piece}].saved_valid = 1;
                continue;
              }
            }
            const bool on_first = h.index == first;
            const bool on_last = h.index == last;
            if (on_first || on_last) {
              // The collector saw the end features untrimmed, so a hit there is located again on
              // the trimmed copy. Code 1 drops it; any other code replaces the place found
              // earlier.
              const int code = LocateOnFeatureTol(on_first ? ffirst : flast, h.pt(), xAccuracy, false);
              if (code == 1) continue;
              h.place = code;
            }
            if (h.tangent && (probe_whole || (on_first && first_whole))) continue;

            trLoopNode cand;
            cand.x = h.point[0];
            cand.y = h.point[1];
            cand.z = h.point[2];
            // Both branches begin with the hit feature as way in and way out, no loop assigned
            // (-1), and the loop they were cut from, which RetraceLoop follows later.
            trLoopBranch b0{pf.index, pf.index, probe_shape, -1, p};
            // A hit at the probe's start arrives on the previous feature, one at its end leaves on
            // the next. On a loop of features 4, 5, 6 a hit at the start of 5 gives in 4 and out
            // 5.
            if (h.probe_place == 2) b0.in = prev_index;
            if (h.probe_place == 3) b0.out = next_index;
            trLoopBranch b1{h.index, h.index, read_shape, -1, o};
            if (h.place == 2) {
              if (on_first) {
                // Before the piece's first feature the loop comes from whatever feature led into
                // c0's node, which need not be the neighbouring index. Without an arrival branch
                // the leaving branch's own way in is used.
                b1.in = Branch(b, c0.node, c0.in_branch >= 0 ? c0.in_branch : c0.out_branch).in;
              } else {
                // Inside the piece the neighbour is the previous index, wrapped within the shape:
                // in a shape 10 to 14, index 10 is preceded by 14.
                b1.in = h.index - 1 < rs.first ? rs.last : h.index - 1;
              }
            }
            if (h.place == 3) {
              if (on_last) {
                // Likewise, past the piece's last feature the loop continues on the feature by
                // which it leaves c1's node.
                b1.out = Branch(b, c1.node, c1.out_branch).out;
              } else {
                b1.out = h.index + 1 > rs.last ? rs.first : h.index + 1;
              }
            }
            cand.branches = {b0, b1};
            if (b.loops[size_t(p)].mark != b.loops[size_t(o)].mark) {
              b.loops[size_t(p)].mark = 0;
              b.loops[size_t(o)].mark = 0;
            }
            if (step == CrossStep::Islands) {
              // Recorded in both directions for each hit, even when the pair turns out to meet
              // only once and gets no node.
              b.crossing_map[p].insert(o);
              b.crossing_map[o].insert(p);
            }
            candidates[{p, o}].push_back(cand);
          }
        }
      }
    }
  }
  // A pair of loops that meet once only touches: it adds no node.
  for (auto& [key, list] : candidates)
    if (list.size() != 1)
      for (const trLoopNode& cand : list) AddLoopNode(b, cand);
}

}  // namespace

void CrossIslandLoops(PocketLoopBuilder& b, bool& stop) { CrossLoops(b, stop, CrossStep::Islands); }
void CrossBoundaryLoops(PocketLoopBuilder& b, bool& stop) { CrossLoops(b, stop, CrossStep::Boundaries); }

namespace {

// The reader over source loop s positioned where it leaves node through branch; false when the
// branch cannot be found on s.
bool SeekSource(PocketLoopBuilder& b, int32_t s, int32_t node, int32_t branch, PocketLoopReader& r) {
  if (s < 0 || s >= int32_t(b.loops.size()) || b.loops[size_t(s)].crossings.empty()) return false;
  // The caller's reader is replaced even when the branch is then not found, so it must not be used
  // after a false result.
  r = LoopReaderOf(b, s);
  return PocketLoopReader::seek_crossing(r, node, branch) == 1;
}

void TakeSourceKind(PocketLoopBuilder& b, int32_t index, trPocketLoop& loop, int32_t s) {
  const trPocketLoop& S = b.loops[size_t(s)];
  // A source of kind 1 leaves the loop's kind alone, while any other kind overrides it, so an
  // island merged into another loop takes that loop's kind.
  if (S.kind != 1) {
    loop.kind = S.kind;
    if (S.kind == 2) {
      const auto it = b.container_map.find(s);
      if (it != b.container_map.end()) {
        // The new loop takes over the container entry and the old one leaves kind2; RetraceLoops
        // adds the new index once the loop has closed without flags.
        b.kind2.erase(s);
        b.container_map[index] = it->second;
      }
    }
  }
  // Value 3 marks a mixture, and it sticks: whatever source follows, the result is 3 again.
  if (S.shape_kind != loop.shape_kind) loop.shape_kind = 3;
}

}  // namespace

// Follows the existing loops from branch b0 of node n0, changing to another source loop at each
// node it meets, until it is back at n0. The index is the place the loop will get in b.loops;
// branches are stamped with it before the loop is stored there. Failures set the pocket status to
// -1, except a stop by the user.
bool RetraceLoop(PocketLoopBuilder& b, int32_t index, trPocketLoop& loop, int32_t n0, int32_t b0) {
  loop = trPocketLoop();
  // The arrival branch and turn of the first crossing are unknown until the walk returns to n0.
  loop.crossings.push_back({n0, -1, b0, -1});
  b.nodes[size_t(n0)].branches[size_t(b0)].loop = index;
  int32_t s = b.nodes[size_t(n0)].branches[size_t(b0)].source_loop;
  if (s < 0 || s >= int32_t(b.loops.size())) {
    SetPocketStatus(-1);
    return false;
  }
  // Flagged as soon as one piece is used, so the source loop no longer counts beside the loop that
  // replaces it.
  b.loops[size_t(s)].flags |= LoopAbsorbed;
  PocketLoopReader r;
  if (!SeekSource(b, s, n0, b0, r)) {
    SetPocketStatus(-1);
    return false;
  }
  {
    const trPocketLoop& S = b.loops[size_t(s)];
    loop.kind = S.kind;
    loop.shape_kind = S.shape_kind;
    loop.stock_flag = S.stock_flag;
    loop.mark = S.mark;
    if (S.kind == 2) {
      const auto it = b.container_map.find(s);
      if (it != b.container_map.end()) {
        b.kind2.erase(s);
        b.container_map[index] = it->second;
      }
    }
  }
  int32_t cur_node = n0;
  bool start_trim = true;
  // Bounds a walk that never returns to n0: 10 source elements and 4 nodes allow 12 * 6 * 2 = 144
  // steps, after which the trace fails.
  int64_t guard = int64_t(b.source->count() + 2) * int64_t(b.nodes.size() + 2) * 2;
  while (guard-- > 0) {
    if (PollLoopGraphStop()) return false;
    CFeature f;
    r.current(f);
    const int32_t feature = r.index();
    const bool was_whole = IsWholeCircle(f);
    // Only the first feature after a node starts at the node's point; later ones are used as the
    // reader gives them.
    if (start_trim) {
      f.set_start(b.nodes[size_t(cur_node)].point());
      FixTrimmedArc(f, was_whole);
      start_trim = false;
    }
    int32_t node = -1, arrival = -1;
    FindNextNode(b, feature, f, was_whole, n0, node, arrival);
    GrowLoopBox(loop, f);
    // Reaching n0 by any branch closes the loop and fills in what the first crossing still lacked.
    if (node == n0) {
      loop.crossings[0].in_branch = arrival;
      loop.crossings[0].turn = NodeTurn(b, n0, arrival, b0);
      return true;
    }
    if (node < 0) {
      const int32_t before = r.current_entry();
      r.next();
      bool passed = false;
      if (r.at_end()) {
        r.reset();
        passed = true;
      } else {
        // A changed entry means the reader has gone by a node of the old loop that this walk did
        // not stop at; running off the end and restarting counts as such a passage too.
        passed = r.at_node() && r.current_entry() != before;
      }
      if (passed) {
        // Works on a copy, so the turn of 2 does not alter the source loop's own record. The old
        // node stays in the new loop's crossings, and its leaving branch is reassigned to the new
        // index.
        trLoopCrossing e = r.loop().crossings[size_t(r.current_entry())];
        e.turn = 2;
        b.nodes[size_t(e.node)].branches[size_t(e.out_branch)].loop = index;
        loop.crossings.push_back(e);
      }
      continue;
    }
    const int32_t t = NextFreeBranch(b, node, arrival);
    trLoopBranch& out = b.nodes[size_t(node)].branches[size_t(t)];
    // A branch already owned by a loop cannot be left through a second time, so the trace fails
    // rather than sharing it.
    if (out.loop >= 0) {
      SetPocketStatus(-1);
      return false;
    }
    out.loop = index;
    s = out.source_loop;
    if (s < 0 || s >= int32_t(b.loops.size())) {
      SetPocketStatus(-1);
      return false;
    }
    b.loops[size_t(s)].flags |= LoopAbsorbed;
    if (!SeekSource(b, s, node, t, r)) {
      SetPocketStatus(-1);
      return false;
    }
    TakeSourceKind(b, index, loop, s);
    loop.crossings.push_back({node, arrival, t, NodeTurn(b, node, arrival, t)});
    cur_node = node;
    // The reader now stands on the chosen branch's source loop, so its first feature must be
    // trimmed to this node.
    start_trim = true;
  }
  SetPocketStatus(-1);
  return false;
}

bool RetraceLoops(PocketLoopBuilder& b) {
  int32_t node = 0, branch = -1;
  const int32_t expected = b.options.direction != 0 ? 1 : 0;
  // Each trace claims at least its starting branch, so the search for open branches runs out and
  // the loop ends.
  while (NextOpenBranch(b, node, branch)) {
    trPocketLoop loop;
    const int32_t index = int32_t(b.loops.size());
    const bool ok = RetraceLoop(b, index, loop, node, branch);
    if (ok) MarkTurnFlag(loop, expected);
    // Worked out before the move below, which may empty the local loop.
    const bool joins_kind2 = ok && loop.flags == 0 && loop.kind == 2;
    // Stored even when the trace failed, because branches already carry this index.
    b.loops.push_back(std::move(loop));
    if (joins_kind2) b.kind2.insert(index);
    if (!ok) return false;
  }
  return true;
}
