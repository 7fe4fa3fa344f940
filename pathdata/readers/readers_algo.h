#pragma once
// Generic walks over a reader: find the first element that passes a test, apply an action to
// every element, copy elements into a path while a condition holds. Each starts at the reader's
// current element (never resets it) and leaves the reader on the element where it stopped, or
// wrapped to the first element with at_end set.
#include <cstdint>
#include <functional>
#include <vector>

#include "pathdata/elements/feature.h"
#include "pathdata/store/path_reader.h"

class CPath;
class PathBuffer;
class CAttStamper;

using FeatureTest = std::function<bool(const CFeature&)>;
using FeatureAction = std::function<void(CFeature&)>;

// What a copy does with one element.
enum class CopyStep { Append, Skip, Stop };
using CopyDecision = std::function<CopyStep(const CFeature&)>;

// Index of the first element from the current one on that passes; -1 when the reader comes to its
// end first (or was at its end already, then nothing is read).
int32_t FindFirstIndex(CLoopReader& r, const FeatureTest& test);
void ForEachFeature(CLoopReader& r, const FeatureAction& action);
// Appends the elements the decision accepts; a stopping element is not appended and stays current.
void CopyFeaturesWhile(CLoopReader& r, CPath& path, const CopyDecision& decide);

// ---- Element classes ----
bool IsReaderMotion(const CFeature& f);  // 0-3, 5, 12, 16-19, 24 DWELL, 32-38, 44
// Bit 0 of attribute field 0; an element without attribute fields counts as marked when
// useSelection is set and its source entity is selected (FeatureSourceSelected).
bool FeatureIsMarked(const CFeature& f, bool useSelection = false);
bool FeatureHasFlag4(const CFeature& f);   // bit 2 of attribute field 0
bool FeatureHasBit0Or3(const CFeature& f);    // values 1 or 8 of field 0
bool FeatureHasNoBit023(const CFeature& f);   // none of 1, 4, 8 (false without the field)
// No attribute field, and the source reference names a valid entity that is selected.
bool FeatureSourceSelected(const CFeature& f);
bool IsRapidKind(int32_t type);            // 3, 19, 33
// The control code of a type-4 element, -1 for any other element.
int32_t ControlCode(const CFeature& f);

// ---- Tests ----
bool IsMarkedOrFlag4Motion(const CFeature& f);
bool IsPlainMotion(const CFeature& f);  // motion, neither marked nor flag-4
bool IsNotMarkedOrFlag4Motion(const CFeature& f);
bool IsNotMarked(const CFeature& f);
bool IsNotInverted(const CFeature& f);  // element state (int32 at 113) not 2
FeatureTest IsControlWithCode(int32_t code);

// ---- Actions ----
FeatureAction WriteToBuffer(PathBuffer& buffer);
// Stamps (slot 1 with a and b), then writes.
FeatureAction StampThenWrite(CAttStamper& stamper, int32_t a, int32_t b, PathBuffer& buffer);
// Motion elements: state valid, not generated, both ends at level z; then written. Others are
// written unchanged.
FeatureAction SetLevelThenWrite(double z, PathBuffer& buffer);

// ---- Copy decisions ----
// Motion elements are copied, others skipped; a control element with code 15, 20, 22, 27, 39,
// 41 or 48 stops the copy.
CopyStep CopyMovesToControl(const CFeature& f);
// Every element is copied; the first marked or flag-4 motion element stops the copy.
CopyStep CopyToMarkedMotion(const CFeature& f);
// Motion elements are copied; the first other element stops the copy.
CopyStep CopyMovesOnly(const CFeature& f);

// Scans the elements before the first motion element (the reader stops on it): with code 10, a
// control element of code 25, 27 or 38 makes that the code. The code, changed or not.
int32_t ScanEntryCode(CLoopReader& r, int32_t code);

// Runs of flat cutting moves {first index, last index, Z}. Feed it every element of the reader
// it was made for, then call finish once.
class FlatRunCollector {
 public:
  struct Run {
    int32_t first;
    int32_t last;
    double z;
  };
  FlatRunCollector(CLoopReader& reader, double z_offset) : reader_(reader), z_offset_(z_offset) {}
  void operator()(const CFeature& f);
  void finish();  // closes the open run when no flag is set
  const std::vector<Run>& runs() const { return runs_; }

 private:
  void close();
  CLoopReader& reader_;
  std::vector<Run> runs_;
  bool flag_a_ = false, flag_b_ = false;
  int32_t first_ = -1, last_ = -1;
  double z_ = -10000;
  double z_offset_;
};
// ForEachFeature with the collector, closed after the last element.
std::vector<FlatRunCollector::Run> CollectFlatRuns(CLoopReader& r, double z_offset);
