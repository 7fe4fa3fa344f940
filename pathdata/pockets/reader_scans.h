#pragma once
// Scans and filtered copies over readers of a pocket shape set's path. A scan starts at the
// reader's current element (it never resets the reader), stops on the first element that matches
// and returns the reader's index there; -1 when the reader comes to its end. A copy runs from the
// current element to the end and writes every element it keeps.
#include <cstdint>

#include "platform/vecmat.h"

class CFeature;
class CLoopReader;
class CRandomReader;
class CPathReader;
class CPath;
class CPathRgn;
class CIndexIncStamper;
class PathBuffer;
class trPockShapes;

// The first word of the source reference pair at byte 96: the index, in the shape set's path, of
// the feature this one came from (negative: none).
int32_t FeatureSourceId(const CFeature& f);
// Motion types of the scans: 0-3, 5, 12, 16-19, 24, 32-38, 44.
bool IsScanMotion(const CFeature& f);
// A link line of the pass builders: a motion element whose source pair is {4, 4}.
bool IsLinkFeature(const CFeature& f);

// ---- Scans ----
// Any element whose source shape is of region method Trim and wall class 2. An element whose
// source lies in no shape (no source, a gap) does not match.
int32_t FindTrimWallFeature(CLoopReader& r, trPockShapes& set);
int32_t FindFeatureUpToSourceId(CLoopReader& r, int32_t value);
int32_t FindMixedShapeFeature(CLoopReader& r, trPockShapes& set);
int32_t FindSourcedFeatureNotInAir(CLoopReader& r);
int32_t FindFeatureWithSourceId(CLoopReader& r, int32_t id);
int32_t FindSourceIdFeatureAtPoint(CLoopReader& r, int32_t id, const TPt3d& point);
int32_t FindFeatureThroughPoint(CLoopReader& r, const TPt3d& point);
int32_t FindFirstNonLinkFeature(CLoopReader& r);
int32_t FindFeatureWithNibble(CLoopReader& r, int n, int v);

// ---- Copies ----
void CopyAllToBuffer(CLoopReader& r, PathBuffer& buffer);
void CopyWithNibble(CLoopReader& r, int n, int v, bool keep_others, CPath& path);
// Works on a copy of the caller's stamper (its counter included).
void CopyWithIndexStamper(CLoopReader& r, const CIndexIncStamper& stamper, CPath& path);
void CopyWithoutRapids(CLoopReader& r, CPath& path);
void CopyLongWithNibble(CLoopReader& r, int n, int v, bool keep_others, CPath& path);
// Elements FeatureIsMarked (with the selection fallback) calls unmarked get nibble n := v and
// are put back into the reader's own path at their index.
void MarkUnmarkedInPlace(CPathReader& r, int n, int v, bool keep_others);
// The marking routine: every unmarked element of the reader's range gets move-class nibble 0 = 1,
// the other nibbles kept, written back in place.
void MarkReaderFeatures(CPathReader& r);

// ---- Pass scans: stock state is attribute nibble 1 (1 in material, 2 in air) ----
int32_t FindFirstMarked2(CRandomReader& r);
int32_t FindFirstMarked1(CRandomReader& r);

// Where the copies at Z write: motion elements are moved to z (state valid, not generated); with a
// source reader their source id becomes its current index. The region must have a shape open.
struct CopyAtZTarget {
  double z = 0;
  CLoopReader* source = nullptr;
  CPathRgn* region = nullptr;
};
void CopyAtZ(CPathReader& r, const CopyAtZTarget& target);
void CopyAtZFromSource(CRandomReader& r, const CopyAtZTarget& target);
// The same, stopping before the first element in air (the reader stays on it).
void CopyAtZToMark2(CPathReader& r, const CopyAtZTarget& target);
void CopyAtZFromSourceToMark2(CRandomReader& r, const CopyAtZTarget& target);
// Free entries: the target built from the pair and the region; the region returned.
CPathRgn& CopyAtZ(CPathReader& r, double z, CLoopReader* source, CPathRgn& region);
CPathRgn& CopyAtZFromSource(CRandomReader& r, double z, CLoopReader* source, CPathRgn& region);
CPathRgn& CopyAtZToMark2(CPathReader& r, double z, CLoopReader* source, CPathRgn& region);
CPathRgn& CopyAtZFromSourceToMark2(CRandomReader& r, double z, CLoopReader* source, CPathRgn& region);
