/*
 * Cuts the moves of a lathe tool (feeds, arcs, rapids, threads and a full turn on the spot) out of
 * a displayed work piece, as polygon meshes of the tool turned about the spindle in 32 sectors.
 * Feeds and rapids reduce each tool profile to its swept outline and evaluate that ring by ring;
 * threads and full turns place the slot's ready revolved points directly. LatheMeshWriter holds
 * the rings and quads, and RenderLatheChunk turns a finished mesh into images and cuts the stock
 * with them. Arcs are fed chord by chord through the feed cut, which also takes threads without a
 * helix. Step matrices, revolved shapes and silhouettes are read from the lathe slot, so they must
 * be ready beforehand.
 */
#include "display/cutpart/lathe_moves.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "display/cutpart/cut_cursor.h"
#include "display/cutpart/depth_images.h"
#include "display/cutpart/facet_raster.h"
#include "display/cutpart/lathe_feature_cut.h"
#include "display/cutpart/lathe_slots.h"
#include "display/cutpart/poly_pool.h"
#include "display/cutpart/render_colors.h"
#include "display/cutpart/render_slots.h"
#include "display/cutpart/render_switches.h"
#include "display/cutpart/sector_breaks.h"
#include "display/cutpart/shape_meshes.h"
#include "display/cutpart/shape_records.h"
#include "display/cutpart/stock_cutting.h"
#include "display/cutpart/swept_outline.h"
#include "display/cutpart/thread_passes.h"
#include "display/cutpart/tool_images.h"
#include "display/view/display_cs_scope.h"
#include "display/view/view_matrices.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/spans/span_rgn.h"
#include "pathdata/steppers/feat_stepper.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "toolpaths/lathestock/swept_regions.h"
#include "tools/profiles/cell_outlines.h"

namespace {

// A full turn has 33 rings, 0 to 32: ring 32 closes the turn at the angle of ring 0, so it reads
// sector 0 of the revolved shape, which stores just 32 points per vertex.
constexpr int32_t kSectors = 32;

TPt3d Mapped(TPt3d p, const trMatrix& m) { return TransformPos(p, m); }
TPt3d MappedNormal(TPt3d v, const trMatrix& m) { return TransformNorm(v, m); }

uint16_t* Colours(ShapeFacet& f) { return reinterpret_cast<uint16_t*>(*f.colours); }
uint32_t* Indices(ShapeFacet& f) { return reinterpret_cast<uint32_t*>(*f.indices); }

// The slot's mesh buffer of one profile, seen as rings of n points and rows of n quads.
class LatheMeshWriter {
 public:
  // False when the mesh cannot hold an outline of n entries and no larger one can be had.
  bool Begin(ShapeRecord*& mesh, int32_t n, int32_t colourSlot) {
    // An outline of fewer than three entries encloses no area, so there is no mesh to build and
    // the caller goes on to its next profile.
    if (n < 3) return false;
    // A whole turn needs 33 rings of n points: with n = 10 a mesh of 330 points will do, one of
    // 329 is replaced. The new one is asked for 2n entries, so that slightly longer outlines of
    // later moves can reuse it. The mesh pointer is a reference into the slot, which therefore
    // sees the replacement, or the failure.
    if (!mesh || mesh->pointCount / 33 < n) {
      ReleaseShapeList(&mesh);
      mesh = AllocLatheMesh(2 * n, colourSlot);
      if (!mesh) return false;
    }
    rec_ = mesh;
    n_ = n;
    facetCount_ = rec_->facetCount;
    facets_ = reinterpret_cast<ShapeFacet*>(*rec_->facets);
    points_ = reinterpret_cast<TPt3d*>(*rec_->points);
    pending_.assign(size_t(facetCount_), 0);
    // The index table of 32 rows of quads; everything after them up to the caps stays unused.
    for (int32_t k = 0; k < facetCount_ - 2; ++k) facets_[k].visible = 0;
    for (int32_t r = 0; r < kSectors; ++r)
      for (int32_t j = 0; j < n; ++j) {
        // Quads are packed by the current n, not by the size the mesh was allocated for. With n =
        // 4, the quad of row 1 and j = 3 wraps round to the points 7, 4, 8, 11: corners 0 and 1
        // lie on its first ring, corners 3 and 2 on its second. The colour code below relies on
        // this corner order.
        ShapeFacet& q = facets_[r * n + j];
        q.vertexCount = 4;
        uint32_t* idx = Indices(q);
        const int32_t j1 = (j + 1) % n;
        idx[0] = uint32_t(r * n + j);
        idx[1] = uint32_t(r * n + j1);
        idx[2] = uint32_t((r + 1) * n + j1);
        idx[3] = uint32_t((r + 1) * n + j);
      }
    StartCap().vertexCount = n;
    EndCap().vertexCount = n;
    ResetBox();
    return true;
  }
  void ResetBox() {
    // Upper bounds come first and lower bounds last, both inside out, so that the first point put
    // in sets all six.
    const double b[6] = {-3.4e38, -3.4e38, -3.4e38, 3.4e38, 3.4e38, 3.4e38};
    std::memcpy(rec_->box, b, sizeof b);
  }
  void Put(int32_t ring, int32_t j, const TPt3d& p) {
    // Points are to be written through here, since the box follows them; a ring written past it
    // would leave the box too small.
    points_[ring * n_ + j] = p;
    double b[6];
    std::memcpy(b, rec_->box, sizeof b);
    GrowBox(b, p);
    std::memcpy(rec_->box, b, sizeof b);
  }
  ShapeFacet& Quad(int32_t row, int32_t j) { return facets_[row * n_ + j]; }
  ShapeFacet& StartCap() { return facets_[facetCount_ - 2]; }
  ShapeFacet& EndCap() { return facets_[facetCount_ - 1]; }
  // Notes that the facing stored for a quad does not hold over its whole length; FinishChunk then
  // works it out from the corner points. That has to wait until the quad's second ring is in
  // place.
  void MarkRecompute(int32_t row, int32_t j) { pending_[size_t(row * n_ + j)] = 1; }
  void ClearRecompute(int32_t row, int32_t j) { pending_[size_t(row * n_ + j)] = 0; }

  // Rows 0..rows-1 were written: the rest go, pending facings are recomputed and the caps close
  // the first and the last ring.
  void FinishChunk(int32_t rows, bool capColours = true) {
    // The mesh is reused from chunk to chunk, so rows left by a longer chunk before this one must
    // be hidden.
    for (int32_t k = rows * n_; k < facetCount_ - 2; ++k) facets_[k].visible = 0;
    for (int32_t k = 0; k < rows * n_; ++k)
      if (pending_[size_t(k)]) {
        UpdateCellFacing(facets_[k], rec_->points);
        pending_[size_t(k)] = 0;
      }
    ShapeFacet& end = EndCap();
    ShapeFacet& start = StartCap();
    uint32_t* ei = Indices(end);
    uint32_t* si = Indices(start);
    for (int32_t j = 0; j < n_; ++j) {
      // The end cap runs along the last ring forwards and the start cap along ring 0 backwards, so
      // the two face opposite ways. Both index lists are written afresh for each chunk, which also
      // drops the colour flags set for the last one.
      ei[j] = uint32_t(rows * n_ + j);
      si[j] = uint32_t(n_ - 1 - j);
    }
    if (capColours) {
      uint16_t* ec = Colours(end);
      uint16_t* sc = Colours(start);
      for (int32_t j = 0; j < n_; ++j) {
        const int32_t before = (j + n_ - 1) % n_;
        // A cap takes its colours from the quads that meet it. Corner 3 of quad j and corner 2 of
        // the quad before it are the same point; when their colours differ, the outline has a
        // colour step there and the index is flagged.
        ec[j] = Colours(Quad(rows - 1, j))[3];
        if (Colours(Quad(rows - 1, before))[2] != ec[j]) ei[j] |= kEdgeColourFlag;
        const int32_t e = n_ - 1 - j;
        const int32_t into = (e + n_ - 1) % n_;
        // The same for the reversed start cap. With n = 4 and j = 0 the point is e = 3: quad 2
        // reaches it with corner 1, quad 3 starts from it with corner 0.
        sc[j] = Colours(Quad(0, into))[1];
        if (Colours(Quad(0, e))[0] != sc[j]) si[j] |= kEdgeColourFlag;
      }
    }
    end.visible = start.visible = 1;
    // Comes after the indices and points are final, since the facing is taken from them.
    UpdateCellFacing(end, rec_->points);
    UpdateCellFacing(start, rec_->points);
  }
  // The next chunk starts at the last ring of this one, its first row coloured as the last.
  void NextChunk(int32_t rows) {
    ResetBox();
    // Copies the last ring to ring 0 before the rows after it are overwritten. It needs rows of 1
    // or more, and the box is reset first so that it covers the new chunk only.
    for (int32_t j = 0; j < n_; ++j) Put(0, j, points_[rows * n_ + j]);
    for (int32_t j = 0; j < n_; ++j) {
      ShapeFacet& last = Quad(rows - 1, j);
      ShapeFacet& first = Quad(0, j);
      // The far corners 3 and 2 of the old last row become the near corners 0 and 1 of the new
      // first row. The row callback does not run again for the shared ring, so without this copy
      // the first row would keep stale colours and facing.
      Colours(first)[0] = Colours(last)[3];
      Colours(first)[1] = Colours(last)[2];
      first.side = last.side;
      first.visible = last.visible;
      pending_[size_t(j)] = pending_[size_t((rows - 1) * n_ + j)];
    }
  }
  ShapeRecord* Record() { return rec_; }

 private:
  ShapeRecord* rec_ = nullptr;
  ShapeFacet* facets_ = nullptr;
  TPt3d* points_ = nullptr;
  int32_t n_ = 0;
  int32_t facetCount_ = 0;
  // One flag per facet, set while rows are filled and cleared when a chunk is finished.
  std::vector<uint8_t> pending_;
};

// Walks the rings from `first` to the last silhouette break in chunks that end at the breaks
// from index bi on: row(i, r, B) fills ring i as row r of the chunk ending at ring B, render()
// draws a finished chunk, and the next chunk starts at the last ring of the one before.
template <class Row, class Render>
void WalkSilhouetteChunks(LatheMeshWriter& mw, const std::vector<int32_t>& breaks, size_t bi, int32_t first,
                          Row&& row, Render&& render) {
  // With breaks {10, 32} and first 0, rings 0 to 10 become rows 0 to 10 of one chunk; ring 10 is
  // then carried over as row 0 and rings 11 to 32 become rows 1 to 22 of the next. The breaks must
  // ascend from bi on. The row callback runs once per ring in rising order, which the callers
  // count on because they step their transforms inside it.
  int32_t chunkStart = first, i = first;
  while (bi < breaks.size()) {
    const int32_t B = std::min(breaks[bi], kSectors);
    for (; i <= B; ++i) {
      SpinCutCursor();
      row(i, i - chunkStart, B);
    }
    const int32_t rows = B - chunkStart;
    // A break at the chunk's own start, or a repeated one, gives no rows: nothing is drawn and row
    // 0 stays as it is for the next break.
    if (rows >= 1) {
      mw.FinishChunk(rows);
      render();
    }
    ++bi;
    // The walk ends at the last break even when that lies below 32, which is how a partial thread
    // turn stops early.
    if (bi >= breaks.size() || B >= kSectors) break;
    if (rows >= 1) mw.NextChunk(rows);
    chunkStart = B;
    i = B + 1;
  }
}

// The revolved shape of profile k: 32 points per profile vertex and a face per vertex and sector.
struct RevolvedProfile {
  const TPt3d* points = nullptr;
  const ShapeFacet* faces = nullptr;
  int32_t faceCount = 0;
  int32_t colourSlot = 0;
};
bool GetRevolvedProfile(const LatheSlot& ls, size_t k, RevolvedProfile& out) {
  if (!ls.revolvedShapes || int32_t(k) >= ShapeListCount(ls.revolvedShapes)) return false;
  const ShapeRecord& r = ls.revolvedShapes[k];
  const CellRef& c = ls.profiles[k];
  // Guards the index rule vertex * 32 + sector used by the callers: a shape built for a profile
  // with another number of vertices is refused.
  if (!r.points || !r.facets || r.pointCount != int32_t(c->points.size()) * kSectors) return false;
  out.points = reinterpret_cast<const TPt3d*>(*r.points);
  out.faces = reinterpret_cast<const ShapeFacet*>(*r.facets);
  out.faceCount = r.facetCount;
  out.colourSlot = r.colourSlot;
  // Faces follow the same numbering as points, so there must be at least as many; further faces
  // may follow them.
  return out.faceCount >= r.pointCount;
}

void CopyFace(const RevolvedProfile& rp, int32_t face, ShapeFacet& q) {
  // A face number out of range leaves the quad's colours and facing as they were.
  if (face < 0 || face >= rp.faceCount) return;
  const ShapeFacet& f = rp.faces[face];
  q.side = f.side;
  q.visible = 1;
  if (f.colours && f.vertexCount >= 4) std::memcpy(Colours(q), *f.colours, 4 * sizeof(uint16_t));
}

bool SkipProfile(const CellRef& c) { return !c || ((c->flags & kCellHolder) && GetHoldersDoNotCut()); }

// A mirrored slot sweeps a mirrored copy. The caller's feature stays unchanged, and the tool's end
// position is still taken from it.
CFeature WorkingCopy(const CFeature& f, bool mirrored) {
  CFeature c = f;
  if (mirrored) c.mirror(1, 0);
  return c;
}

// The outline's first colour, second colour and facing of a tagged edge.
struct EdgeLook {
  uint16_t first = 0, second = 0;
  uint8_t facing = 0;
};
// The two join edges run along the move on opposite sides of the sweep, so their shades are
// swapped and their facings are opposite. The other tags mark cuts at constant radius, in the
// plain cap colour: the low one faces the viewer when the radial direction points away, the high
// one when it points towards the viewer.
EdgeLook TaggedLook(int32_t tag, uint16_t startSide, uint16_t endSide, uint16_t cap, bool facesUp,
                    bool endFacing) {
  EdgeLook l;
  if (tag == kTagJoinEnd) {
    l = {endSide, startSide, uint8_t(!facesUp)};
  } else if (tag == kTagJoinStart) {
    l = {startSide, endSide, uint8_t(facesUp)};
  } else {
    l = {cap, cap, uint8_t((tag == kTagRadialLow) == !endFacing)};
  }
  return l;
}

// Nine tenths of the way up the ramp: first 100 and count 50 give 145.
uint16_t CapColour(const RampDescriptor& ramp) { return uint16_t(ramp.first + (9 * ramp.count) / 10); }

// Puts the swept outline's points at the current sector as row r of the mesh, keeping each
// point's result and tag for the facing and colours of the quads.
void PutOutlineRow(SweepOutline& outline, LatheMeshWriter& mw, int32_t r, double adjust,
                   std::vector<int32_t>& results, std::vector<int32_t>& tags) {
  // The points depend on the sector, which the callback reads through its context, so results kept
  // from the ring before must go first. Both vectors must already have one entry per outline
  // entry.
  outline.ClearEvaluated();
  for (size_t j = 0; j < outline.order.size(); ++j) {
    TPt3d p;
    results[j] = outline.Evaluate(outline.order[j], p, tags[j]);
    p.z += adjust;
    mw.Put(r, int32_t(j), p);
  }
}

// The swept outline of one profile along the move, with its silhouette normal and side; false
// when nothing is to be cut (no silhouette, or no overlap with the stock).
struct SweepSetup {
  TPt3d normal{};
  bool overlap = false;
  std::vector<int32_t> pieces;
};
bool SweepProfile(const ProfileCell& profile, const CFeature& move, double axisOffset, int32_t wpSlot,
                  SweepOutline& outline, ProfilePointContext& ctx, SweepSetup& out) {
  int32_t pair[2];
  uint8_t side = 0;
  // No silhouette means that this profile sweeps nothing along the move.
  if (!FindSweepSilhouette(profile, move, out.normal, pair, side)) return false;
  const int32_t ring = BuildSweptRing(profile, move, pair, side, axisOffset);
  // The result tells whether the overlap could be found. True with no pieces means the sweep
  // misses the stock; false lets the caller cut the whole sweep unclipped. Pieces handed back are
  // rings of the pool that the caller must free.
  out.overlap = StockOverlapPieces(GetStockRing(wpSlot), ring, out.pieces);
  if (out.overlap && out.pieces.empty()) {
    FreePolyRing(ring);
    return false;
  }
  // The outline keeps a pointer to ctx, and ctx to the profile's points and the move, so all three
  // must outlive the outline's use of this callback. Callers switch to the revolved callback once
  // clipping is done.
  ctx = ProfilePointContext{&profile.points, &move, axisOffset};
  outline.callback = &ProfilePointAtMoveEnd;
  outline.context = &ctx;
  outline.FillFromRing(ring, pair, side);
  FreePolyRing(ring);
  return true;
}

void Clip(SweepOutline& o, bool keep, int32_t tag, const trMatrix* m) {
  int32_t prev[2], next[2];
  double t[2];
  // Only a line that crosses the outline exactly twice splits it into one kept and one dropped
  // part; otherwise the outline stays whole.
  if (o.FindCrossings(keep, prev, next, t, m) == 2) o.SpliceCrossings(prev, next, t, tag);
}

// The plane matrix that turns by (sine, cosine) and then moves y down by d.
trMatrix TurnAndLower(double sine, double cosine, double d) {
  trMatrix m;
  GetIdentityMatrix(m);
  // The new y is sine * x + cosine * y - d, the distance of the point beyond the line at d along
  // (sine, cosine). With (0, 1) and d = 3, a point at y = 8 comes to 5, and y = 3 lands on the
  // clipping line.
  m.m[0][0] = cosine;
  m.m[0][1] = -sine;
  m.m[1][0] = sine;
  m.m[1][1] = cosine;
  m.m[1][3] = -d;
  // Must follow the entries, since it classifies the matrix by their values.
  ClassifyMatrix(m);
  return m;
}

// The z shift that takes depths of the slot's revolved shape to those of the work piece's stock.
double DepthAdjust(int32_t wpSlot, int32_t s) { return StockSlot(wpSlot).depthOffset - SlotOffsets(s).revolvedZ; }

// The unit vector from the arc's centre to p in x, y ((1, 0) when shorter than 1e-15), negated
// for a clockwise arc.
TPt3d RadialOf(const CFeature& arc, const TPt3d& p) {
  const trCircleGeo g = FeatureCircleGeo(arc);
  double dx = p.x - g.centre.x, dy = p.y - g.centre.y;
  const double L = std::hypot(dx, dy);
  if (L < 1e-15) {
    dx = 1;
    dy = 0;
  } else {
    dx /= L;
    dy /= L;
  }
  if (g.direction == 0) {
    dx = -dx;
    dy = -dy;
  }
  return {dx, dy, 0};
}

}  // namespace

void RenderLatheChunk(ShapeRecord* mesh, bool reachesAxis, bool trimThreshold, int32_t wpSlot, int32_t s) {
  SpanRgn* spans = nullptr;
  CPRImage* images = nullptr;
  struct Release {
    SpanRgn*& spans;
    CPRImage*& images;
    // Holds references, so it frees whatever the build step stored, on the early return as well.
    ~Release() {
      DisposeImages(&images);
      FreeSpanRgns(&spans);
    }
  } release{spans, images};
  BuildShapeImages(mesh, 1, &spans, &images, reachesAxis, wpSlot);
  if (!images || !spans) return;
  // A sweep that reaches the axis has its image layer normalised; the others have their spans
  // trimmed instead.
  if (reachesAxis) NormaliseImageLayer(spans, images);
  else TrimToolSpans(spans, images, wpSlot, trimThreshold);
  RecolourToolImages(images, spans, 0, ToolSlotModeFull(s));
  Rect changed{0, 0, 0, 0};
  // The screen area is marked for redraw only when the stock really changed.
  if (CutStockWithImages(images, spans, wpSlot, &changed)) AddDirtyRect(s, changed);
}

void CutLatheFeedMove(const CFeature& move, const CFeature* arc, int32_t wpSlot, int32_t s) {
  LatheSlot& ls = GetLatheSlot(s);
  const CFeature M = WorkingCopy(move, ls.mirrored);
  const CFeature A = arc ? WorkingCopy(*arc, ls.mirrored) : CFeature();
  // Display conversions below run in the work piece's own CS; slots count from 0 and these CS
  // numbers from 1.
  DisplayCSScope scope(DefaultDisplayCS(wpSlot + 1));
  bool moved = false;
  TPt3d endPos{};
  const double adjust = DepthAdjust(wpSlot, s);
  for (size_t k = 0; k < ls.profiles.size() && k < ls.meshes.size(); ++k) {
    const CellRef& cell = ls.profiles[k];
    if (SkipProfile(cell)) continue;
    RevolvedProfile rp;
    if (!GetRevolvedProfile(ls, k, rp)) continue;
    SweepOutline outline;
    ProfilePointContext pctx;
    SweepSetup sw;
    // Where the tool stands after the move, whether or not this profile cuts.
    TPt3d e = move.end();
    e.z = 0;
    ToRenderSpace(e, wpSlot);
    endPos = e;
    moved = true;
    if (!SweepProfile(*cell, M, ls.axisOffset, wpSlot, outline, pctx, sw)) continue;
    const TPt3d& n = sw.normal;
    bool reachesAxis = false;
    if (sw.overlap) {
      // Only the band where the sweep meets material is cut: across the move and radially.
      double low, high, low2, high2;
      PolyRingsYRange(sw.pieces, low, high);
      // Material on or across the axis is cut down to radius 0 only, and the flag then picks the
      // other image treatment in RenderLatheChunk.
      if (low <= 0) {
        low = 0;
        reachesAxis = true;
      }
      // The rings are turned in place, so the radial range must be read before this. Afterwards
      // their y measures the distance along the sweep's normal, and the second range gives the
      // band across the move.
      std::for_each(sw.pieces.begin(), sw.pieces.end(), RingRotator{n.x, n.y});
      PolyRingsYRange(sw.pieces, low2, high2);
      std::for_each(sw.pieces.begin(), sw.pieces.end(), RingFreer{});
      trMatrix m = TurnAndLower(n.x, n.y, low2);
      // Each bound has its own tag, by which the rows below colour and face the edge it leaves.
      // Low bounds clip with false, high bounds with true.
      Clip(outline, false, kTagJoinEnd, &m);
      m = TurnAndLower(n.x, n.y, high2);
      Clip(outline, true, kTagJoinStart, &m);
      m = TurnAndLower(0, 1, low);
      Clip(outline, false, kTagRadialLow, &m);
      m = TurnAndLower(0, 1, high);
      Clip(outline, true, kTagRadialHigh, &m);
    }
    // Without a stored silhouette the turn is drawn as one chunk that ends at ring 32.
    std::vector<int32_t> breaks = k < ls.silhouettes.size() ? ls.silhouettes[k] : std::vector<int32_t>{32};
    if (!ls.sideView) {
      int32_t a, b;
      // The flat sides of the sweep turn towards or away from the view at sectors of their own, so
      // the chunks must break there too.
      if (MoveSilhouetteSectors(M, ls.viewDir, a, b)) {
        InsertSectorBreak(breaks, a);
        InsertSectorBreak(breaks, b);
      }
    }
    // Positions and normals, stepped sector by sector.
    TPt3d P0 = Mapped(M.start(), ls.steps[kStepDepth]);
    TPt3d P1 = Mapped(M.end(), ls.steps[kStepDepth]);
    TPt3d u0 = n, u1 = n;
    if (arc) {
      // Each end is shaded by the arc's own radius there, so that neighbouring chords get the same
      // normal at the point they share and the surface does not look faceted.
      u0 = RadialOf(A, M.start());
      u1 = RadialOf(A, M.end());
    }
    const trMatrix& V = ls.steps[kStepViewRotation];
    u0 = MappedNormal(u0, V);
    u1 = MappedNormal(u1, V);
    TPt3d nm = MappedNormal(n, V);
    TPt3d up = MappedNormal(TPt3d{0, 1, 0}, V);
    const RampDescriptor& ramp = RenderRamp(rp.colourSlot);
    const uint16_t cap = CapColour(ramp);
    uint16_t startSide = 0, endSide = 0;
    bool facesUp = false, endFacing = false;
    auto shades = [&] {
      startSide = ShadeOfNormal(u0, ramp);
      endSide = ShadeOfNormal(u1, ramp);
      facesUp = nm.z > 0;
      endFacing = up.z > 0;
    };
    shades();
    int32_t sector = 0;
    // Holds pointers to sector, P0 and P1; changing these between rings is what moves the outline
    // round the spindle.
    RevolvedPointContext rctx{rp.points, &sector, &P0, &P1};
    outline.callback = &RevolvedPointAtSector;
    outline.context = &rctx;
    const int32_t count = int32_t(outline.order.size());
    LatheMeshWriter mw;
    if (!mw.Begin(ls.meshes[k], count, rp.colourSlot)) continue;
    std::vector<int32_t> results(static_cast<size_t>(count)), tags(static_cast<size_t>(count));
    size_t bi = 0;
    while (bi < breaks.size() && breaks[bi] < 1) ++bi;
    WalkSilhouetteChunks(
        mw, breaks, bi, 0,
        [&](int32_t i, int32_t r, int32_t B) {
          sector = i == kSectors ? 0 : i;
          PutOutlineRow(outline, mw, r, adjust, results, tags);
          for (int32_t j = 0; j < count; ++j) {
            const int32_t tag = tags[size_t(j)];
            if (tag == 0) {
              if (r >= 1) {
                const int32_t G = results[size_t(j)];
                // The quad behind ring i is the face between sectors i - 1 and i. For vertex 3,
                // ring 5 gives point 101 and face 100; ring 32 reads point 96, and its face is
                // 127, the last of that vertex.
                CopyFace(rp, i == kSectors ? G + 31 : G - 1, mw.Quad(r - 1, j));
                mw.ClearRecompute(r - 1, j);
              }
              continue;
            }
            const EdgeLook l = TaggedLook(tag, startSide, endSide, cap, facesUp, endFacing);
            // A tagged point colours two quads: the near corners of the row that starts here and,
            // below, the far corners of the row that ends here. The chunk's last ring starts no
            // row; NextChunk passes its colours on.
            if (i < B) {
              ShapeFacet& q = mw.Quad(r, j);
              Colours(q)[0] = l.first;
              Colours(q)[1] = l.second;
              q.side = l.facing;
              q.visible = 1;
            }
            if (r >= 1) {
              ShapeFacet& q = mw.Quad(r - 1, j);
              Colours(q)[3] = l.first;
              Colours(q)[2] = l.second;
              // The edge faces the view at one end and away at the other, so neither value holds
              // for the quad.
              if (q.side != l.facing) mw.MarkRecompute(r - 1, j);
            }
          }
          // Steps everything on by one sector after the ring is written; done earlier, ring 0
          // would be drawn one sector too far.
          TransformPos(P0, ls.steps[kStepDepthForward]);
          TransformPos(P1, ls.steps[kStepDepthForward]);
          for (TPt3d* v : {&u0, &u1, &nm, &up}) TransformNorm(*v, ls.steps[kStepViewForward]);
          shades();
        },
        [&] { RenderLatheChunk(mw.Record(), reachesAxis, true, wpSlot, s); });
  }
  // Left alone when every profile was skipped.
  if (moved) GetRenderSlot(s).lastToolPos = endPos;
}

void CutLatheRapidMove(const CFeature& move, int32_t wpSlot, int32_t s) {
  LatheSlot& ls = GetLatheSlot(s);
  const CFeature M = WorkingCopy(move, ls.mirrored);
  DisplayCSScope scope(DefaultDisplayCS(wpSlot + 1));
  bool moved = false;
  TPt3d endPos{};
  const double adjust = DepthAdjust(wpSlot, s);
  // The depth transform turned back one sector, with the slot's axis offset as a feed's: the
  // rapid is drawn where the tool goes, so one through the stock shows as a cut.
  const trMatrix& back = ls.steps[kStepDepthBack];
  const trMatrix& Vb = ls.steps[kStepViewBack];
  for (size_t k = 0; k < ls.profiles.size() && k < ls.meshes.size(); ++k) {
    const CellRef& cell = ls.profiles[k];
    if (SkipProfile(cell)) continue;
    RevolvedProfile rp;
    if (!GetRevolvedProfile(ls, k, rp)) continue;
    SweepOutline outline;
    ProfilePointContext pctx;
    SweepSetup sw;
    TPt3d e = move.end();
    e.z = 0;
    ToRenderSpace(e, wpSlot);
    endPos = e;
    moved = true;
    if (!SweepProfile(*cell, M, ls.axisOffset, wpSlot, outline, pctx, sw)) continue;
    bool reachesAxis = false;
    if (sw.overlap) {
      // A rapid needs to know only that it meets the stock, not where, so the pieces go at once.
      std::for_each(sw.pieces.begin(), sw.pieces.end(), RingFreer{});
      int32_t prev[2], next[2];
      double t[2];
      // Two crossings mean that the sweep passes over the axis: the part beyond it is clipped off.
      // No other band is clipped for a rapid.
      if (outline.FindCrossings(false, prev, next, t, nullptr) == 2) {
        outline.SpliceCrossings(prev, next, t, kTagRadialLow);
        reachesAxis = true;
      }
    }
    TPt3d P0 = Mapped(M.start(), back);
    TPt3d P1 = Mapped(M.end(), back);
    TPt3d nm = MappedNormal(sw.normal, Vb);
    TPt3d up = MappedNormal(TPt3d{0, 1, 0}, Vb);
    const TPt3d startCapNormal = MappedNormal(TPt3d{0, 0, -1}, Vb);
    const RampDescriptor& ramp = RenderRamp(rp.colourSlot);
    const uint16_t cap = CapColour(ramp);
    // A rapid draws one slice, the quads between sector 31 and sector 0, which is why its
    // transforms start one sector back.
    int32_t sector = kSectors - 1;
    RevolvedPointContext rctx{rp.points, &sector, &P0, &P1};
    outline.callback = &RevolvedPointAtSector;
    outline.context = &rctx;
    const int32_t count = int32_t(outline.order.size());
    LatheMeshWriter mw;
    if (!mw.Begin(ls.meshes[k], count, rp.colourSlot)) continue;
    std::vector<int32_t> results(static_cast<size_t>(count)), tags(static_cast<size_t>(count));
    for (int32_t r = 0; r <= 1; ++r) {
      sector = r == 0 ? kSectors - 1 : 0;
      const uint16_t side = ShadeOfNormal(nm, ramp);
      const bool facesUp = nm.z > 0, endFacing = up.z > 0;
      PutOutlineRow(outline, mw, r, adjust, results, tags);
      for (int32_t j = 0; j < count; ++j) {
        const int32_t tag = tags[size_t(j)];
        if (tag == 0) {
          // Row 1 stands at sector 0, so adding 31 gives the vertex's last face, the one between
          // sectors 31 and 0.
          if (r == 1) CopyFace(rp, results[size_t(j)] + 31, mw.Quad(0, j));
          continue;
        }
        const EdgeLook l = TaggedLook(tag, side, side, cap, facesUp, endFacing);
        ShapeFacet& q = mw.Quad(0, j);
        if (r == 0) {
          Colours(q)[0] = l.first;
          Colours(q)[1] = l.second;
          q.side = l.facing;
          q.visible = 1;
        } else {
          Colours(q)[3] = l.first;
          Colours(q)[2] = l.second;
          if (q.side != l.facing) mw.MarkRecompute(0, j);
        }
      }
      TransformPos(P0, ls.steps[kStepDepthForward]);
      TransformPos(P1, ls.steps[kStepDepthForward]);
      TransformNorm(nm, ls.steps[kStepViewForward]);
      TransformNorm(up, ls.steps[kStepViewForward]);
    }
    // The caps are coloured below, so FinishChunk is told not to take colours from the quads.
    mw.FinishChunk(1, false);
    // The end cap in the cap colour, the start cap in the shade of its own normal.
    ShapeFacet& ec = mw.EndCap();
    ShapeFacet& sc = mw.StartCap();
    const uint16_t startShade = ShadeOfNormal(startCapNormal, ramp);
    for (int32_t j = 0; j < count; ++j) {
      Colours(ec)[j] = cap;
      Colours(sc)[j] = startShade;
    }
    // Must come after FinishChunk, which sets the facing of this cap from its points.
    sc.side = startCapNormal.z > 0 ? 1 : 0;
    RenderLatheChunk(mw.Record(), reachesAxis, true, wpSlot, s);
  }
  if (moved) GetRenderSlot(s).lastToolPos = endPos;
}

void CutLatheArcMove(const CFeature& arc, int32_t wpSlot, int32_t s) {
  CFeature line;
  line.set_type(kFeatLine);
  line.init_attributes();
  auto stepper = MakeArcStepper(FeatureCircleGeo(arc), ArcStepTable(), kArcStepRows);
  // Without a stepper nothing is cut and the tool position stays.
  if (!stepper) return;
  for (; !stepper->at_end(); stepper->next()) {
    SpinCutCursor();
    line.set_start(stepper->start_pos());
    line.set_end(stepper->end_pos());
    // The arc goes along for shading only; the chord gives the path. Each chord also sets the tool
    // position, so the last one leaves it at the arc's end.
    CutLatheFeedMove(line, &arc, wpSlot, s);
  }
}

TPt3d& AdvanceThreadStep(TPt3d& step, int32_t wpSlot, int32_t s) {
  const double v = ViewScale();
  const double d = StockSlot(wpSlot).depthScale;
  // A zero scale could not be divided out, so the step is returned unturned.
  if (v == 0 || d == 0) return step;
  // The step is in screen units with y downwards, while the rotation needs equal scales and y
  // upwards. With a view scale of 2 and a depth scale of 4, (4, 6, 8) is turned as (2, -3, 2) and
  // then scaled back. The argument itself is changed.
  step.x /= v;
  step.y = -step.y / v;
  step.z /= d;
  TransformNorm(step, GetLatheSlot(s).steps[kStepViewForward]);
  step.x *= v;
  step.y *= -v;
  step.z *= d;
  return step;
}

namespace {

bool HasCuttingVertex(const ProfileCell& c) {
  // Tags below -1 mark the cutting vertices of a profile.
  return std::any_of(c.points.begin(), c.points.end(), [](const CellVertex& v) { return v.tag < -1; });
}

// One turn (or part of one) of profile k along the helix from position `at` (depth space),
// from ring `first` to the last entry of the break list.
void DrawThreadTurn(LatheSlot& ls, size_t k, const RevolvedProfile& rp, std::vector<int32_t> breaks, int32_t first,
                    TPt3d at, TPt3d step, bool radialChange, double adjust, int32_t w, int32_t s) {
  const int32_t n = int32_t(ls.profiles[k]->points.size());
  LatheMeshWriter mw;
  if (!mw.Begin(ls.meshes[k], n, rp.colourSlot)) return;
  size_t bi = 0;
  while (bi < breaks.size() && breaks[bi] <= first) ++bi;
  WalkSilhouetteChunks(
      mw, breaks, bi, first,
      [&](int32_t i, int32_t r, int32_t) {
        const int32_t sector = i == kSectors ? 0 : i;
        for (int32_t v = 0; v < n; ++v) {
          // The revolved point of the sector plus the helix position of the ring. Ring 32 repeats
          // the angle of ring 0 but lies a whole turn's travel further on.
          TPt3d p = rp.points[v * kSectors + sector] + at;
          p.z += adjust;
          mw.Put(r, v, p);
          if (r >= 1) {
            // The helix moves each ring along the axis, which turns the flanks of the profile
            // towards the view: the facing is that of the quad itself, not of the revolved cell.
            CopyFace(rp, v * kSectors + i - 1, mw.Quad(r - 1, v));
            mw.MarkRecompute(r - 1, v);
          }
        }
        // After each ring but the last, the position is turned by one sector and moved by 1/32 of
        // the pitch. A step with a radial part must be turned as well, before it is added; a
        // purely axial one is not changed by turning.
        if (i < kSectors) {
          TransformPos(at, ls.steps[kStepDepthForward]);
          if (radialChange) AdvanceThreadStep(step, w, s);
          at += step;
        }
      },
      [&] { RenderLatheChunk(mw.Record(), false, true, w, s); });
}

}  // namespace

void CutLatheFullRevolution(int32_t wpSlot, int32_t s) {
  LatheSlot& ls = GetLatheSlot(s);
  // Without a stock image there is nothing to cut.
  if (!GetStockImage(wpSlot)) return;
  DisplayCSScope scope(DefaultDisplayCS(wpSlot + 1));
  const double adjust = DepthAdjust(wpSlot, s);
  for (size_t k = 0; k < ls.profiles.size() && k < ls.meshes.size(); ++k) {
    if (SkipProfile(ls.profiles[k])) continue;
    RevolvedProfile rp;
    if (!GetRevolvedProfile(ls, k, rp)) continue;
    const int32_t n = int32_t(ls.profiles[k]->points.size());
    LatheMeshWriter mw;
    if (!mw.Begin(ls.meshes[k], n, rp.colourSlot)) continue;
    const std::vector<int32_t> breaks = k < ls.silhouettes.size() ? ls.silhouettes[k] : std::vector<int32_t>{32};
    size_t bi = 0;
    while (bi < breaks.size() && breaks[bi] < 1) ++bi;
    // The tool turns on the spot, so the revolved points and faces are used as they are, with no
    // step and no change to the tool position.
    WalkSilhouetteChunks(
        mw, breaks, bi, 0,
        [&](int32_t i, int32_t r, int32_t) {
          const int32_t sector = i == kSectors ? 0 : i;
          for (int32_t v = 0; v < n; ++v) {
            TPt3d p = rp.points[v * kSectors + sector];
            p.z += adjust;
            mw.Put(r, v, p);
            if (r >= 1) CopyFace(rp, v * kSectors + i - 1, mw.Quad(r - 1, v));
          }
        },
        [&] { RenderLatheChunk(mw.Record(), false, false, wpSlot, s); });
  }
}

void CutLatheThreadMove(const CFeature& T, bool cuttingOnly, int16_t tool, double p, int32_t sense, int32_t w,
                        int32_t s) {
  LatheSlot& ls = GetLatheSlot(s);
  // Without a pitch there is no helix: the move is cut as a feed.
  const ThreadPlan plan = std::fabs(p) > xAccuracy ? PlanThreadMove(T, p, s, ls.mirrored) : ThreadPlan{true};
  if (plan.asFeed) {
    // Sets the tool at the thread's start first, as the feed cut itself records only the end of
    // the move.
    MoveSlotToolTo(T.start(), w, s);
    CutLatheFeedMove(T, nullptr, w, s);
    return;
  }
  DisplayCSScope scope(DefaultDisplayCS(w + 1));
  const ThreadState& st = SlotThreadState(s);
  const double tol = xAccuracy;
  // Two helices run side by side: hf with vf, mirrored when the slot is, for drawing; ht with vt,
  // unmirrored, for the tool position.
  const TPt3d& vf = st.perPitchMirrored;
  const TPt3d& vt = st.perPitch;
  const bool radialChange = std::fabs(vf.y) > tol;
  // The helix starts on the grid (one pitch on when it is drawn backwards).
  TPt3d hf = plan.startPoint;
  TPt3d ht{plan.startPoint.x, ls.mirrored ? -plan.startPoint.y : plan.startPoint.y, T.start().z};
  if (sense == 0) {
    // Sense 0 draws each turn from its far end back: with a start at x = 10 and a pitch of 2 it
    // begins at 12 and its steps lead back to 10.
    hf.x += plan.pitch;
    ht.x += plan.pitch;
    if (radialChange) {
      hf.y += vf.y;
      ht.y += vt.y;
    }
  }
  ht.y += ls.axisOffset;
  const trMatrix& depth = ls.steps[kStepDepth];
  TransformPos(hf, depth);
  TransformPos(ht, depth);
  TPt3d pf = vf, pt = vt;
  TransformNorm(pf, depth);
  TransformNorm(pt, depth);
  // The travel per sector: a pitch of 3.2 gives 0.1, negative when drawn backwards.
  const TPt3d step0 = pf * (sense != 0 ? 1.0 / 32 : -1.0 / 32);
  // With the cutting-only flag, profiles without a cutting vertex are left out, unless the tool is
  // of a non-cutting kind, which would then draw nothing.
  const bool cutting = cuttingOnly && !IsNonCuttingTool(tool);
  const double adjust = DepthAdjust(w, s);
  for (int32_t j = 0; j < plan.intervals; ++j) {
    SpinCutCursor();
    if (j > 0) {
      hf += pf;
      ht += pt;
    }
    // A count of 0 draws nothing for this turn, though the tool position is still set below.
    const int32_t sectors = plan.sectors[size_t(j)];
    const bool lastTurn = j >= plan.intervals - 1;
    if (sectors > 0) {
      for (size_t k = 0; k < ls.profiles.size() && k < ls.meshes.size(); ++k) {
        const CellRef& cell = ls.profiles[k];
        if (SkipProfile(cell) || (cutting && !HasCuttingVertex(*cell))) continue;
        RevolvedProfile rp;
        if (!GetRevolvedProfile(ls, k, rp)) continue;
        std::vector<int32_t> breaks = k < ls.silhouettes.size() ? ls.silhouettes[k] : std::vector<int32_t>{32};
        TPt3d at = hf, step = step0;
        int32_t first = 0;
        if (lastTurn && sectors < kSectors) {
          if (sense != 0) {
            // Breaks {6, 20, 32} with 12 sectors become {6, 12}, so the walk stops at ring 12.
            breaks.erase(std::remove_if(breaks.begin(), breaks.end(), [&](int32_t b) { return b >= sectors; }),
                         breaks.end());
            breaks.push_back(sectors);
          } else {
            // Drawn backwards, the partial turn is the end of a whole one.
            first = kSectors - sectors;
            // With 12 sectors, drawing starts at ring 20 and runs to 32. The position and the step
            // must first be taken through the 20 skipped sectors exactly as DrawThreadTurn would
            // take them.
            for (int32_t q = 0; q < first; ++q) {
              TransformPos(at, ls.steps[kStepDepthForward]);
              if (radialChange) AdvanceThreadStep(step, w, s);
              at += step;
            }
          }
        }
        DrawThreadTurn(ls, k, rp, breaks, first, at, step, radialChange, adjust, w, s);
      }
    }
    // For senses 1 and 0 alike the tool ends one pitch on after a whole turn and at the turn's
    // start after a partial one. With a turn from x = 10 and a pitch of 2 that is 12 or 10; ht
    // stands at 10 for sense 1 but already at 12 for sense 0, hence the opposite corrections.
    TPt3d tool_at = ht;
    if (sense == 1 && sectors == kSectors) tool_at += pt;
    else if (sense != 1 && sectors < kSectors) tool_at -= pt;
    GetRenderSlot(s).lastToolPos = tool_at;
  }
}
