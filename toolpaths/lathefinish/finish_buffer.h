#pragma once
// What every lathe finish writer shares: the move buffer that draws and records each move as cut
// material, the ID/OD code of the operation (which axis the tool approaches along, from which
// side), the finish clearance, the boundary test of region features and the exit-lead order of
// the stroke protocol.
#include <cstdint>
#include <vector>

#include "pathdata/store/path_writer.h"
#include "platform/vecmat.h"

class CPath;
class CFeature;

// What the lathe finish code keeps between calls. One module-wide object; tests reset it.
struct LatheFinishState {
  int32_t idod = 0;               // the ID/OD code the one-direction writer copied from its record
  std::vector<TPt3d> plunges;     // groove plunge points of the pass being written
  bool rapid_feed_out = false;    // set by lathe roughing: feed-outs along an axis may be rapids
};
LatheFinishState& LatheFinish();
void ResetLatheFinishState();
void SetRapidFeedOut(bool flag);

// Records a written move in the in-process stock stroke and draws it; NOTHING is left out.
void RecordFinishFeature(const CFeature& f);

// The finish move buffer: always on an open path, buffer type 0, attribute merge on, xAccuracy,
// 2.6e-7 radians. With record_cut set every written move goes through RecordFinishFeature.
class CFinPathBuffer : public PathBuffer {
 public:
  CFinPathBuffer(CPath* path, bool record_cut);
  ~CFinPathBuffer() override;
  void on_write(CFeature& element) override;
  bool record_cut() const { return record_cut_ != 0; }

 private:
  uint8_t record_cut_;
};

// ---- ID/OD code ----------------------------------------------------------------------------
// 0 (x) for codes 3 and 4, 1 (y) for every other code.
int32_t IdOdAxis(int32_t q);
// The approach side along the ID/OD axis: +1 for codes 0 and 3, -1 otherwise.
double IdOdSide(int32_t q);
// Cross flag and side flag of the current code (LatheFinish().idod).
void IdOdFlags(bool& cross, bool& side);
// axis 0: the cross axis, 1: the ID/OD axis of the current code. The distance is negated where
// the matching flag is clear, so on axis 1 a positive distance goes towards the approach side.
double OffsetAlongIdOdAxis(int32_t axis, TPt3d& point, double distance, bool write_back);
void SetIdOdAxisCoord(int32_t axis, TPt3d& point, double value);
// The box's edge on the approach side: the maximum corner's ID/OD coordinate for side +1, the
// minimum corner's for side -1.
double BoxIdOdLimit(int32_t q, const CBox3d& box);
void SetBoxIdOdLimit(int32_t q, double value, CBox3d& box);
// The coordinate of p along axis 0 (x), 1 (y) or 2 (z).
double AxisCoord(const TPt3d& p, int32_t axis);
void SetAxisCoord(TPt3d& p, int32_t axis, double value);

// 0.008 in an inch part, 0.2 in a millimetre part.
double FinishClearance();

// A motion feature that only closes a region shape (stock limit, closing or extension feature):
// bit 0 or 3 of its move-class nibble. No move class counts as not boundary.
bool IsFinishBoundaryFeature(const CFeature& f);

// A straight move of the given type (LINE, RAPID) from a to b with default attributes.
CFeature StraightMove(int32_t type, const TPt3d& a, const TPt3d& b);

// Appends a CTOOL control feature (position 0) through the buffer.
void AddControl(PathBuffer& buffer, int32_t code);

// The exit leads in stroke order: the arc first; then CRCOffCT at once when the line or the
// extension is missing (the line after it), else the line then CRCOffCT; the extension last.
// Null: that lead does not exist.
void WriteExitLeads(PathBuffer& buffer, const CFeature* arc, const CFeature* line,
                    const CFeature* extension);
