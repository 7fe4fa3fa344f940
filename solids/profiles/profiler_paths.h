#pragma once
// The profiler's path list: every closed or open curve of the current profile section as one
// path, which of them the user selected and in which order, stable references (solid and face)
// that find the same curve after the profiles are recomputed, and the selection block a process
// keeps so that its profile selection survives a recomputation and a save.
//
// Selection block, little-endian, no padding:
//   0   4       state word: byte 0 the profile kind (1 or 2), byte 1 the profiler mode, 2-3 zero
//   4   2       coordinate-system number
//   6   8       depth (double; the cylinder radius in mode 4)
//   14  4       number n of references
//   18  20 x n  references: int32 1, int32 path index, int32 solid index, int64 face id
// A block shorter than its header, with a negative count, or too short for its references is
// no block.
#include "pathdata/store/stored_path.h"
#include "platform/quickdraw.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CFeature;
struct TPt3d;

inline constexpr size_t kProfilerSelectionHeaderSize = 18;
inline constexpr size_t kProfilerRefSize = 20;

// A path (or feature) index, the solid whose section produced it and the face it was cut from.
struct ProfilerRef {
  int32_t index = -1;
  int32_t solid = 0;
  uint64_t face = 0;
};

struct ProfilerPathRec {
  CPath path;
  int32_t solid = 0;
  uint8_t selected = 0;
  uint8_t outer = 0;
  uint32_t sequence = 0;
  int16_t index = 0;
};

// What the list asks of the profiler and the modeller. An empty hook gives the neutral
// answer: the profiler inactive, no face id for a tag.
struct ProfilerPathHooks {
  bool (*active)() = nullptr;
  // The persistent id of the face that a modeller tag names (0 when none).
  uint64_t (*faceIdOfTag)(int32_t tag) = nullptr;
};
void SetProfilerPathHooks(const ProfilerPathHooks& hooks);

// The geometry window as the profiler's picking, dragging and drawing see it, filled by the
// window's layer; an empty hook sees nothing, draws nothing and holds no selection. Points are
// in the display CS (setDisplayCS) and window pixels.
struct ProfilerViewHooks {
  int32_t (*geoSelectionMode)() = nullptr;
  // The geometry selection and the solid face list emptied, with their redraw.
  void (*clearGeoSelection)() = nullptr;
  // The selection-changed notifications and the palette items that follow the selection.
  void (*selectionChanged)() = nullptr;
  // The profile path under a window pixel (hit kind 2048); false when none is.
  bool (*hitProfilePath)(Point pt, int16_t* path) = nullptr;
  // Context menu 9 at a window pixel (converted to global coordinates by the window).
  void (*contextMenu)(Point pt) = nullptr;
  void (*setDisplayCS)(int16_t cs) = nullptr;
  // The point under a pixel on the plane z = `z` of the display CS; false when the line of sight
  // runs parallel to that plane, out then holding a point of the line of sight.
  bool (*screenToWorld)(Point pt, double z, TPt3d* out) = nullptr;
  // The pixel of a point; false when the projection was clamped.
  bool (*worldToScreen)(const TPt3d& p, Point* out) = nullptr;
  // The point of the line through p along dir that lies under pixel pt on the screen.
  bool (*lineUnderMouse)(Point pt, const TPt3d& p, const TPt3d& dir, TPt3d* out) = nullptr;
  // The point of the drawn profile curves within a pixel of pt.
  bool (*pickDepthPoint)(Point pt, TPt3d* out) = nullptr;
  // The mouse while its button stays down; false once it came up.
  bool (*nextMouse)(Point* pt) = nullptr;
  // The mouse-position palette: following the mouse, and the depth it shows.
  void (*mouseFollow)(bool on) = nullptr;
  void (*showMouseDepth)(double depth) = nullptr;
  // One feature in a pen (7 plain, 8 selected) with the running feature counter; a line from a
  // pixel by (dh, dv).
  void (*drawFeature)(const CFeature& f, int16_t pen, int32_t counter) = nullptr;
  void (*drawLine)(Point from, int16_t dh, int16_t dv) = nullptr;
  // The drawing port of the geometry window made current, and the previous one back.
  void (*beginDraw)() = nullptr;
  void (*endDraw)() = nullptr;
};
void SetProfilerViewHooks(const ProfilerViewHooks& hooks);
const ProfilerViewHooks& GetProfilerViewHooks();

inline constexpr int16_t kProfilerPathPen = 7;
inline constexpr int16_t kSelectedProfilerPathPen = 8;
// Every path in its selection state, in the profiler's CS; an open feature gets a cross at its
// end point. DrawProfilerPathAt draws one path of an active profiler.
void DrawProfilerPaths();
void DrawProfilerPathAt(int32_t i);
// A pick of path `path` (-1 none) at window pixel pt: without extend the path alone is selected,
// with extend its state turns over; a state that changes gives the path the next sequence
// number. With batch and neither extend nor keepGeometry the geometry selection is emptied
// first, and the markers too unless keepMarkers.
void PickProfilerPath(bool batch, Point pt, int32_t path, bool extend, bool keepGeometry, bool keepMarkers);

// The face a feature was cut from: the tag in its source reference when its kind carries
// attributes and the tag is a real one (non-negative, not the null tag 0).
int32_t FeatureFaceTag(CFeature& f);
uint64_t FeatureFaceId(CFeature& f);

void AddProfilerPath(int32_t solid, const CPath& path, uint8_t outer);
void ClearProfilerPaths();
void ClearProfilerPathsIfActive();
// The count (ProfilerPathCount), the selected flags (IsProfilerPathSelected), a path's features
// (GetProfilerPath) and AnyProfilerPathSelected are asked through the process-geometry and
// profiler-query calls of the document layer, which this list answers once
// InstallProfilerPathHooks has run; a path's reference there is its solid and its face id.
void InstallProfilerPathHooks();
ProfilerPathRec& GetProfilerPath(int32_t i);  // no bounds test
int32_t ProfilerPathListCount();              // the paths held, active or not
int32_t ProfilerPathSolid(int32_t i);
int32_t ProfilerPathFeatureCount(int32_t i);
int32_t SelectedProfilerPathCount();
// The profiler is active and one of its entries yields a profile (a path with features),
// selected or not: the wizards' "is there geometry to work on" (not AnyProfilerPathSelected).
bool ProfilerHasProfile();
bool IsProfilerPathOuter(int32_t i);
// The profiler's hole flag: the path is an island of its section (its outer byte clear), a loop
// with the solid's material round it, as the section of a drilled hole is. False while inactive
// and for an index outside the list.
bool IsProfilerPathHole(int32_t i);
// The list's places in the profiler's sorted order: by ascending sequence number, the order the
// selection block is written in (selections renumber paths without moving them in the list).
std::vector<int32_t> ProfilerPathsInSequence();
void SetProfilerPathSelected(int32_t i, bool flag);
void UnselectAllProfilerPaths();
bool GetProfilerPathRef(int32_t i, ProfilerRef* out);
bool GetProfilerFeatureRef(int32_t path, int32_t feature, ProfilerRef* out);
int32_t FindProfilerFeature(int32_t path, const ProfilerRef& ref);
// The path a stored reference designates now: its stored index when that path is of the
// reference's solid and carries its face, else the first other such path; -1 when none.
int32_t MatchProfilerPathRef(const ProfilerRef& ref);

struct ProfilerSelectionHeader {
  uint32_t state = 0;
  int16_t cs = 0;
  double depth = 0;
};

size_t ProfilerSelectionSize();  // 18 + 20 per selected path
// The block of the current selection, references in selection order.
std::vector<uint8_t> EncodeProfilerSelection(const ProfilerSelectionHeader& header);
// False (outputs untouched) for a block that does not hold its header and references.
bool DecodeProfilerSelection(const uint8_t* data, size_t length, ProfilerSelectionHeader* header,
                             std::vector<ProfilerRef>* refs);
// After a recomputation: the stored references, in their order, select the paths they match
// with the next sequence numbers; every unselected path then follows in list order. References
// that match nothing are dropped.
void ApplyProfilerSelection(const std::vector<ProfilerRef>& refs);

// In-place edits of a stored block; false for a block that is no block.
bool OffsetProfilerSelectionDepth(uint8_t* data, size_t length, double d);
bool ReplaceProfilerSelectionSolid(uint8_t* data, size_t length, int32_t from, int32_t to);
std::vector<int32_t> ListProfilerSelectionSolids(const uint8_t* data, size_t length);

// The program-wide state word the last block carried or wrote.
uint32_t ProfilerStateWord();
