#pragma once
// The effective toolpath of an operation: its stored path with one feature per chosen utility
// tool inserted at the tool's position, automatic compensation on/off pairs, and, where the
// control compensates, the geometry the tool centre follows (control_crc.h). Posting, replay
// and drawing read an operation's toolpath through GetOpPathWithUTools.
#include <cstdint>
#include <vector>

#include "pathdata/elements/feature.h"
#include "pathdata/readers/readers_trim.h"
#include "pathdata/store/stored_path.h"

class UTool;
class CRandomReader;
class CLoopReader;

// Chooses the utility tools that become features. The base accepts every tool.
class UToolSelector {
 public:
  virtual ~UToolSelector() = default;
  virtual bool accept(const UTool& tool);
};

// Feed, spindle, offset, text, dwell, stop and sub-position tools with allKinds; compensation
// tools only while tracked, and only when their mode changes; never an angle minimum.
class AddUTool : public UToolSelector {
 public:
  AddUTool(bool allKinds, bool trackCompensation)
      : allKinds_(allKinds), track_(trackCompensation) {}
  // Tracks compensation when (all kinds and the operation uses compensation) or the control
  // compensates for it.
  AddUTool(int16_t op, bool allKinds);
  bool accept(const UTool& tool) override;
  bool tracksCompensation() const { return track_; }

 private:
  bool allKinds_;
  bool track_;
  int32_t lastMode_ = 0;
};

struct UToolPos {
  int32_t feature = 0;
  double parameter = 0;
  int32_t index = -1;  // the tool's index in its set; -1 for automatic records
  CPathPos pos() const { return {feature, parameter}; }
};
bool operator<(const UToolPos& a, const UToolPos& b);

struct UToolFeatureRec {
  UToolPos pos;
  CFeature feature;
};
using UToolFeatureList = std::vector<UToolFeatureRec>;
using UToolRecIter = UToolFeatureList::const_iterator;

// Marker names of the utility features.
inline constexpr const char* kUToolTextMarker = "MRK.UTool.Text";
inline constexpr const char* kUToolProgStopMarker = "MRK.UTool.ProgStop";
inline constexpr const char* kUToolSubPosMarker = "MRK.UTool.SubPos";

void MakeUToolFeature(const UTool& tool, int16_t op, CFeature& f);
int32_t ResolveTlOffsetNum(int32_t number, int16_t op);
bool IsLatheRapidFeed(int16_t op, double value);
void CollectUToolFeatures(int16_t op, UToolFeatureList& list, UToolSelector& selector);

// compensated (may be null) tells whether the path holds the control's compensated geometry.
CPath GetOpPathWithUTools(int16_t op, bool allKinds, bool alternate, bool* compensated);
// Whether a new operation with compensation on and no compensation tools needs automatic pairs
// (the body of the operation table's CheckOpCRCUTools, document/op_utools.h).
namespace UTools {
bool CheckOpCRCUTools(int16_t op);
}
bool OpNeedsAutoCRC(int16_t op, const UToolFeatureList& list);
bool AddAutoCRCIfNeeded(int16_t op, CPath& path, UToolFeatureList& list);
void AddAutoCRCPairs(CPath& path, UToolFeatureList& list);
void InsertCRCPair(const UToolPos& on, const UToolPos& off, UToolFeatureList& list);

void MergeUToolFeatures(CPath& path, CPathPos from, CPathPos to, UToolRecIter first,
                        UToolRecIter last, CPath& out);
void MergeJoined(CPath& path, CPathPos from, CPathPos to, UToolRecIter first, UToolRecIter last,
                 CPath& out);
void MergeWithCRCSections(int16_t op, bool allKinds, CPath& path, const UToolFeatureList& list,
                          CPath& out);

// The cache of compensated paths (filled by requests with all kinds).
void ForgetOpUToolPath(int16_t op);
void ClearUToolPathCache();
bool UToolPathCached(int16_t op);
void RegisterUToolPathCacheCallbacks();

// Reader searches from the reader's position; the index found (reader left on it) or -1.
bool IsUToolMotionFeature(const CFeature& f);
int32_t FindNextMotionFeature(CRandomReader& r, CFeature& f);
int32_t FirstCRCOnIndex(CRandomReader& r, CFeature& f);
int32_t FirstCRCOffIndex(CRandomReader& r, CFeature& f);
int32_t FirstMotionOrCRCOnIndex(CRandomReader& r, CFeature& f);
int32_t FirstMatchIndex(CRandomReader& r, CFeature& f, bool (*predicate)(const CFeature&));
void CopyUnless(CLoopReader& r, bool (*predicate)(const CFeature&), CPath& out);
// Appends features until the first motion feature or tool-axis marker (left unread).
void CopyUntilMotion(CRandomReader& r, CPath& out);

// Installs the body of the operation creation's compensation check (document/op_utools.h).
void InstallEffectivePathServices();
