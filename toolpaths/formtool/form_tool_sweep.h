#pragma once
// The region a lathe tool's whole outline covers while its reference point runs along a path,
// and the path tools the sweep works with.
//
// The sweep works on straight segments only: arcs of the path and of the tool are flattened into
// chords that remember which arc they came from (their reference pair: (0, 1) for a straight
// element, (arc number, 2) for a chord; path arcs are numbered from 5000, tool arcs from 40001),
// so that outlines merge only segments of one origin and an open profile gets its arcs back.
// Paths lie in the turning plane; the tool outline is a closed path in tool coordinates with the
// reference point at the origin.
#include <cstdint>
#include <vector>

#include "pathdata/store/path_writer.h"

class CFeature;
class CPath;
class CPathRgn;

// A path writer whose merges keep to one origin: elements merge only when both their attribute
// words and their reference pairs are equal.
class CFormToolPathBuffer : public PathBuffer {
 public:
  // Distance tolerance as given, angle tolerance 2.6e-7 radian.
  CFormToolPathBuffer(CPath* path, double tolerance);
  ~CFormToolPathBuffer() override;
  bool same_attrs(const CFeature& a, const CFeature& b) override;
};

// Rewrites a closed path to start at its first element with the extreme midpoint: kind 0 highest
// X, 1 lowest X, 2 highest Y, 3 lowest Y. False when the path has no element.
bool RotateToExtreme(CPath& path, int kind);

class FormToolSweep {
 public:
  // side 1: the tool lies right of the shape path as seen along it, else left. startMode: where
  // the result outline starts (0 highest Y, 1 lowest Y, 2 lowest X, 3 highest X). profile: mirror
  // the tool, and for an open path give back the swept profile on the tool side instead of the
  // region. convex: sweep the tool outline's convex hull. Both paths are changed in place.
  FormToolSweep(CPath& shape, CPath& tool, bool profile, uint32_t side, int32_t startMode,
                double tolerance, bool convex);

  // True when out holds the swept region (or the open profile); false, out emptied, when either
  // path has no motion, a piece's outline came out empty, or the user stopped it.
  bool Build(CPathRgn& out);

  // ---- Outline tools ----
  // Chords in place of arcs (within the tolerance, the end chords half a step), every element
  // retagged; which 0 numbers arcs from the path counter, 1 from the tool counter.
  void TagAndFlatten(CPath& path, int which);
  // 0 a corner; 1 b runs on in a's direction; 2 b doubles back along a; 3 b does not start where
  // a ends.
  int ClassifyJoin(const CFeature& a, const CFeature& b) const;
  // Drops empty segments, merges straight runs of one origin, cuts spikes and closes gaps.
  void CleanOutline(CPath& outline);
  // Runs of chords of one arc become that arc again (a radius below 0.001 stays chords).
  void RefitArcs(CPath& path);

  double tolerance() const { return tolerance_; }
  double angle_tolerance() const { return angle_tol_; }
  bool closed() const { return closed_; }

 private:
  struct Contact {
    int32_t index = 0;  // vertex of the piece: the start of its edge `index`
    TPt3d point;
  };
  using Segs = std::vector<CFeature>;

  bool Run(CPathRgn& out);
  void MirrorTool();
  void CloseOpenPath(Segs& loop);
  void MakeToolConvex(Segs& tool);
  void OrientPiece(Segs& piece) const;
  void RestoreToolRefs(Segs& piece, const Segs& tool) const;
  bool SweepPiece(const Segs& loop, const Segs& piece, CPath& outline);
  Contact SupportPoint(const Segs& piece, const TPt3d& offset, TPt3d direction) const;
  void JoinCorner(const Segs& piece, const TPt3d& offset, CFeature& prev, const Contact& prevAt,
                  const TPt3d& prevDir, CFeature& cur, const Contact& curAt, const TPt3d& dir, Segs& out) const;
  bool OpenResult(CPathRgn& region, CPath& out);
  bool Untangle(CPath& outline);

  CPath& shape_;
  CPath& tool_;
  uint32_t side_;
  int32_t start_mode_;
  double tolerance_;
  double angle_tol_;
  bool profile_;
  bool closed_ = false;
  bool convex_;
  int32_t next_path_ref_ = 5000;
  int32_t next_tool_ref_ = 40001;
  TPt3d path_first_{0, 0, 0}, path_last_{0, 0, 0};
};
