#pragma once
// Loop intersection collector: one probe (a line, an arc, or any motion element) against every
// element of a loop, hits sorted by distance along the probe. Only the XY plane is looked at; z is
// carried along the probe.
//
// Elements without an exact line or arc form (splines, cubics, spirals, 3-D arcs, tool-axis moves,
// curve spans) are cut into chords within 10 x xAccuracy of the curve for the duration of a call.
// A hit on a chord keeps the index of its source element, and the joints between chords are not
// vertices (place 0), so such loops take part in every ray test like lines and arcs do.
#include <cstdint>
#include <memory>
#include <vector>

#include "pathdata/elements/feature.h"
#include "platform/vecmat.h"

class CLoopReader;
class CPath;

#pragma pack(push, 1)
struct LoopHit {
  double point[3];
  double distance;       // along the probe from its start; 0 for hits at the start
  int32_t probe_index;   // feature index on the probing loop (loop-to-loop intersection only)
  int32_t reserved[2];
  int32_t index;         // loop element that holds the hit
  int32_t probe_place;   // 0 inside, 2 at the probe's start, 3 at its end
  int32_t place;         // 0 inside, 2 at the element's start vertex, 3 end of an open loop
  uint8_t overlap;       // an end of a stretch where probe and loop run together; the loop
                         // intersection adds kOverlapOpposed where they run opposite ways
  uint8_t tangent;       // from a tangent touch

  TPt3d pt() const { return {point[0], point[1], point[2]}; }
};
static_assert(sizeof(LoopHit) == 58);

// LoopHit::overlap bit of a vertex hit whose stretch the two loops run along in opposite ways.
constexpr uint8_t kOverlapOpposed = 2;

struct PendingHit {
  uint8_t valid;
  uint8_t marker;
  uint8_t side;
  LoopHit hit;
};
static_assert(sizeof(PendingHit) == 61);
#pragma pack(pop)

// Position of a collection: the loop, whether it is closed, its first and last indices (random
// readers only; -1 otherwise).
struct LoopCursor {
  CLoopReader* loop = nullptr;
  bool closed = true;
  int32_t first = -1;
  int32_t last = -1;

  // Neighbours on the loop (closed loops wrap; pathdata/loops/loop_intersect.cpp). False for an open
  // loop at its end, or an index the reader cannot seek.
  bool next_index(int32_t& i);
  bool prev_index(int32_t& i);
  int32_t next_index_or(int32_t i, int32_t fallback) { return next_index(i) ? i : fallback; }
  int32_t prev_index_or(int32_t i, int32_t fallback) { return prev_index(i) ? i : fallback; }
  // The feature with that index, the reader's position kept. False when it cannot be sought.
  bool read_feature(int32_t i, CFeature& f);
  // Side class of the feature with that index against probe at point (null: the feature's end).
  // True when decided (class 0 or 1).
  bool side_at(int32_t i, int& cls, const TPt3d* point, const CFeature& probe,
               uint8_t* opposed = nullptr, uint8_t* not_parallel = nullptr);
};

struct FeaturePair;
using LoopHitCallback = void (*)(LoopCursor& cursor, FeaturePair& pair);

// The collector. The caller owns it and may reuse it; carried survives between collections so a
// chain of probes (the elements of another loop) hands the hit at one probe's end to the next.
struct FeaturePair {
  FeaturePair();

  CFeature probe;
  int32_t mode = 2;
  uint8_t helical_z = 0;
  uint8_t callback_flag = 1;
  uint8_t record_overlap_start = 0;
  uint8_t record_overlap_end = 0;
  uint8_t commit_last_vertex = 0;
  PendingHit carried{};
  PendingHit vertex{};
  uint8_t saved_valid = 0;
  LoopHit saved{};
  uint8_t overlap_seen = 0;
  std::vector<LoopHit> hits;
  uint8_t start_on_loop = 0;
  uint8_t start_carried = 0;  // the probe's start hit came from the previous probe's end
  CFeature feature;
  PendingHit end_hit{};
  PendingHit next_vertex{};
  // When set, every hit at the probe's end is also added here (end_hit keeps the first only).
  std::vector<LoopHit>* end_hits = nullptr;

  // A fresh ray: forgets the carried start hit and the saved hit.
  void clear_carried() {
    carried.valid = carried.marker = 0;
    saved_valid = 0;
  }
  // The probe becomes a LINE from start to end.
  void set_line_probe(const TPt3d& start, const TPt3d& end);
};

// Clears hits and collects. box: the loop's XY box, or null for no box pre-test.
void CollectLoopIntersections(CLoopReader& loop, const CBox3d* box, FeaturePair& pair,
                              LoopHitCallback callback = nullptr);
// The same with xAccuracy set to tolerance for the call (restored on every path).
void CollectLoopIntersectionsTol(CLoopReader& loop, const CBox3d* box, FeaturePair& pair,
                                 LoopHitCallback callback, double tolerance);

// A loop read once for many probes while it stays unchanged. collect gives exactly what
// CollectLoopIntersectionsTol(loop, box, pair, nullptr, tolerance) gives on the loop as it was read
// (the same hits in the same order), without reading the loop again and without testing its
// elements that lie away from the probe: one probe costs about the elements near it, not the
// whole loop. The reader is not kept.
class CPreparedLoop {
 public:
  CPreparedLoop(CLoopReader& loop, double tolerance);
  // The features [first, last] of a path, read as a path reader over them reads them.
  CPreparedLoop(CPath& path, int32_t first, int32_t last, double tolerance);
  ~CPreparedLoop();
  CPreparedLoop(const CPreparedLoop&) = delete;
  CPreparedLoop& operator=(const CPreparedLoop&) = delete;

  void collect(const CBox3d* box, FeaturePair& pair) const;
  // The plan box LoopPlanBox gives for the loop as it was read; false when it has no element.
  bool plan_box(CBox3d& box) const;
  // The tolerance it was made with: contacts within it of an element's end are reported at the
  // vertex there.
  double tolerance() const { return tolerance_; }
  // The elements with reader indices from..to alone, taken as a loop of their own: exactly the
  // hits CollectLoopIntersectionsTol(reader, nullptr, pair, nullptr, tolerance) gives on a path
  // reader over that run (indices as a path reader gives them). pair.feature is left alone.
  void collect_range(int32_t from, int32_t to, FeaturePair& pair) const;
  // The element with that reader index now reads as f: its primitives are made again, so that
  // later collections see it as it is.
  void refresh(int32_t index, const CFeature& f);

 private:
  friend class CProbeRun;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  double tolerance_;
};

// Probes known before they are collected, as the elements of another loop are: the primitives of
// the prepared loop near each probe are found for all of them at once, by walking a tree over the
// probes against the loop's, where a collection per probe queries the loop's tree from its root.
// collect(k, ...) gives exactly what loop.collect gives with probe k as pair.probe (it sets it).
// The prepared loop must outlive the run and stay as it was (no refresh in between).
class CProbeRun {
 public:
  CProbeRun(const CPreparedLoop& loop, std::vector<CFeature> probes);
  // The probes are the elements probes.first to probes.last of a random reader, up to the first it
  // cannot read, and only their primitives are kept: collect gives the same hits and leaves
  // pair.probe as it was. A long loop's elements then need not all be held as features.
  CProbeRun(const CPreparedLoop& loop, LoopCursor& probes);
  ~CProbeRun();
  CProbeRun(const CProbeRun&) = delete;
  CProbeRun& operator=(const CProbeRun&) = delete;

  int size() const;
  void collect(int k, const CBox3d* box, FeaturePair& pair) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Point and unit-free tangent of any motion element at t (splines and other curve kinds through
// their element forms). False for a point element or a missing curve.
bool LoopElementEval(const CFeature& f, double t, TPt3d* point, TPt3d* tangent);
// Motion kinds the loop tests look at.
bool IsLoopMotionKind(int32_t type);
// Plan box of every motion element the tests look at, curves by their chords (whole circles for
// arcs, so the box may be larger than the loop, never smaller). False for a loop without one.
bool LoopPlanBox(CLoopReader& loop, CBox3d& box);
