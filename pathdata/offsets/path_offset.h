#pragma once
// The path offsetter: the chain of 2-D lines and arcs that runs parallel to a source chain at a
// distance on one side, with inside corners closed by trimming, outside corners by an arc about
// the source corner (or a straight bridge, or the sides extended to meet), optional fillets, and
// a closed chain wrapped round so that its last and first elements are joined as well. Every
// element written is stamped with the index of the source element it came from.
#include <cstdint>
#include <memory>
#include <vector>

#include "pathdata/elements/feature.h"
#include "pathdata/readers/readers_stamp.h"
#include "pathdata/store/path_reader.h"

class CPath;

#pragma pack(push, 1)
struct OffsetSettings {
  double distance = 0;          // negative: made positive, side swapped, default class inverted
  int32_t side = 0;             // 0 left of the direction of travel, other values right
  int32_t sharpCorners = 0;     // non-zero: never insert corner fillets
  int32_t closed = 0;           // 1: the chain is a loop
  int32_t defaultCornerClass = 1;  // when a corner cannot be classed: 1 outside (arc), 0 inside
  double filletRadius = 0;      // corner fillets of the source; offset radius filletRadius + distance
  double cornerThreshold = 0;   // sine below which a corner is tangent; <= 0: computed
  double smallFactor = 0.0002;  // times xAccuracy: the closure test
  uint8_t useSourceTangents = 0;
  uint8_t dropNonMotion = 1;    // 0: non-motion elements are written between the offsets
};
#pragma pack(pop)
static_assert(sizeof(OffsetSettings) == 50);

// The sine of the smallest turning angle a corner must make to be more than tangent at distance d.
double CornerSine(double d);

// The corner class of the corner from a to b (0 inside, 1 outside, 2 tangent, 3 undetermined);
// sine: the turn's sine (1 for reversals), left: for tangent corners, whether the turn is towards
// the offset side.
int TurnClass(const CFeature& a, const CFeature& b, int32_t side, double threshold, bool useSourceTangents,
              double* sine, bool* left);

class CPathOffsetter {
 public:
  CPathOffsetter(const OffsetSettings& settings, const CAttStamper& stamper);
  void set_stamper(const CAttStamper& stamper);
  // The whole offset of the reader's chain, appended to out.
  void Run(CLoopReader& reader, CPath& out);
  const OffsetSettings& settings() const { return s_; }

 private:
  void apply_settings();
  void stamp(CFeature& f, int32_t source, int32_t second);
  bool next_motion(CLoopReader& r);
  void offset_element(const CFeature& source, CFeature& target) const;
  void offset_line(CFeature& f) const;
  void offset_arc(CFeature& f) const;
  bool next_offset(CLoopReader& r);
  void flush_pending(CPath& out);
  bool close_concave();
  bool trim_to_intersection(bool outside, double tol);
  bool fillet_corner();
  bool bridge_corner(CFeature& p, const CFeature& q);
  void join_elements(CFeature& p, CFeature& q) const;
  bool make_corner_from(const CFeature& e, const TPt3d& from, const TPt3d& to);

  OffsetSettings s_;
  std::shared_ptr<CAttStamper> stamper_;
  bool cornerPending_ = false;
  int32_t prevIndex_ = -1, curIndex_ = -1;
  CFeature prevSource_, curSource_, prevOffset_, curOffset_, corner_;
  std::vector<CFeature> pending_;
};

// Offsets with a CNullStamper, or a CIndexStamper when stampIndices is set (distance 0 with sharp
// corners: a stamped copy).
CPath& StampPathCopy(CLoopReader& reader, CPath& out, const OffsetSettings& settings, bool stampIndices);
CPath& StampPathCopyWith(CLoopReader& reader, CPath& out, const OffsetSettings& settings, const CAttStamper& stamper);
