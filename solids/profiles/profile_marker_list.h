#pragma once
// The program's profile marker sets (at most one), the plug-in functions on them, the profile
// selections a process keeps in the part (the 'pslc' resource "Process slices") and the marked
// stretches offered to the machining code as process geometry.
//
// 'pslc' record, little-endian, no padding:
//   int32 1 (version); the profile path selection block (profiler_paths.h); the marker block:
//   int32 1, int32 set count, then 160 bytes a set:
//     int32 1, int32 side, int32 single feature;
//     path reference: int32 1, int32 path, int32 solid, int64 face id of its first feature;
//     markers 0 to 3, 32 bytes each: int32 extension code (1 for mode 1, 2 for mode 0),
//       feature reference (int32 1, int32 feature, int32 solid, int64 face id), double parameter.
// A record whose blocks, count or references run past its length is no selection.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "solids/profiles/profile_markers.h"
#include "solids/profiles/profiler_paths.h"

class CPath;
class CProcGeo;

inline constexpr size_t kMarkerEntrySize = 160;

// Profile markers are in use: never while the profiler is off; else the answer of the first
// process (1 to 99, status 2, custom name) whose event-31 callback answers a positive number
// (markers on exactly when it is 1), or, when none answers, a current process list of class 1,
// 6, 7 or 8.
bool ProfilerMarkersEnabled();

// ---- the list ----
int32_t MarkerSetCount();
SliceToolSet* GetMarkerSet(int32_t i);  // null outside the list
bool AddMarkerSet(int16_t path, const Point* pt, bool redraw);
// A set for the path whatever the list holds (enabled only): the plug-in interface's pick of
// every path gives each one its set.
bool AppendMarkerSet(int16_t path, bool redraw);
void ClearMarkerSets(bool redraw);
void RemoveMarkerSet(int32_t i);
int32_t FindMarkerSet(int16_t path);
bool IsMarkerListEmpty();
bool RebuildAllMarkerArrows();
void DrawAllMarkerSets();
bool HitAnyMarkerArrow(Point pt, int32_t* set, int32_t* arrow);
bool HitAnyMarker(Point pt, int32_t* set, int32_t* marker);
// Balloon help over the geometry window: while the markers are in use, a side arrow under the
// point gives 11 + its number (0 forward, 1 reverse), else a marker 15 + its number; -1 for
// none. The help rectangle of such an item, of the set last found (empty for none).
int16_t ProfilerMarkerHelpItemAt(Point pt);
Rect ProfilerMarkerHelpRect(int16_t item);
bool ClickAnyMarkerArrow(Point pt);
bool ClickAnyMarker(Point pt, bool context, bool doubleClick);
void MoveMarkerToPoint(int32_t set, int32_t marker, Point pt);
void PlaceEndMarkers(Point pt);
void PlaceMarkersPair(Point pt, bool start);
int32_t GetMarkerSetSide(int32_t i);
bool GetMarkerSetSingle(int32_t i);
int16_t GetMarkerSetPath(int32_t i);
// The marked stretch with attribute nibble 0 cleared on every feature.
bool GetMarkerSetPathGeometry(int32_t i, CPath& out);
// The feature of marker m on the set's path, reversed when the side is 0.
bool GetMarkerSetFeatureGeometry(int32_t i, int32_t m, CFeature& out);
// List-level accessors: with markers disabled the getters answer -1 (the offset 0) and the
// setters of feature, parameter and single feature do nothing; the side setter always stores.
int32_t ListMarkerFeature(int32_t set, int32_t m);
double ListMarkerParam(int32_t set, int32_t m);
double ListMarkerOffset(int32_t set, int32_t m);
void ListSetMarkerFeature(int32_t set, int32_t m, int32_t feature);
void ListSetMarkerParam(int32_t set, int32_t m, double param);
void ListSetMarkerSingle(int32_t set, bool on);
void ListSetMarkerSide(int32_t set, int32_t side);

// ---- the plug-in functions' bodies (-1 no part, -2 null output, -3 markers off or set out of
// range, -4 marker out of 0-3) ----
int32_t MarkerApiGetMode(int32_t* mode);
int32_t MarkerApiGetSetCount(int32_t* count);
int32_t MarkerApiGetSide(int32_t set, int32_t* side);
int32_t MarkerApiGetSingleFeature(int32_t set, int32_t* single);
int32_t MarkerApiGetMarker(int32_t set, int32_t marker, int32_t* path, int32_t* feature, double* param);
int32_t MarkerApiSetMarker(int32_t set, int32_t marker, int32_t feature, double param);
int32_t MarkerApiSetSide(int32_t set, int32_t side);
int32_t MarkerApiSetSingleFeature(int32_t set, int32_t single);

// ---- the 160-byte set record ----
struct ProfilerMarkerEntry {
  int32_t side = 0;
  int32_t single = 0;
  ProfilerRef path;
  struct Marker {
    int32_t extCode = 2;
    ProfilerRef feature;
    double param = 0;
  } markers[4];

  static size_t StreamSize() { return kMarkerEntrySize; }
  // False (entry unchanged) when fewer than 160 bytes are given.
  bool Read(const uint8_t* in, size_t length);
  void Write(uint8_t* out) const;
  // The solid number from replaced by to in the path and every feature reference.
  void Renumber(int32_t from, int32_t to);
};

// ---- the list of sets as one stream: int32 1, int32 count, then 160 bytes a set ----
inline constexpr size_t kMarkerListHeaderSize = 8;
inline constexpr size_t MarkerListStreamSize(size_t entries) {
  return kMarkerListHeaderSize + kMarkerEntrySize * entries;
}
std::vector<uint8_t> WriteMarkerListStream(const std::vector<ProfilerMarkerEntry>& entries);
// False (out emptied) when the stream does not start with 1, its count is negative or its
// entries do not all lie within length; bytes after the last entry are not read. used: the
// stream's own size.
bool ReadMarkerListStream(const uint8_t* data, size_t length, std::vector<ProfilerMarkerEntry>& out,
                          size_t* used = nullptr);

// ---- the profile selection handler ----
int32_t SelectionsSize();
// The record of SelectionsSize bytes; empty while the profiler is off.
std::vector<uint8_t> WriteSelections();
// Null: no selection (the path block reader told so, the marker list emptied). A record that
// does not hold what it announces is read as no selection, and logged.
void ReadSelections(const uint8_t* data, size_t length);
// The record's blocks checked against its length: the path block's size and the marker block's
// offset; false when the record does not hold them.
bool CheckSelectionsRecord(const uint8_t* data, size_t length, size_t* pathBlock, size_t* markerBlock);
bool OffsetSelections(uint8_t* data, size_t length, double value);
bool ReplaceSelectionSolid(uint8_t* data, size_t length, int32_t from, int32_t to);
void InvalidateMarkers();

// The marker sets as process geometry.
std::shared_ptr<CProcGeo> MakeCSToolSetProcGeo(bool keepAsIs, double tolerance);

// Fills the process geometry source, the group writer and reader of 'pslc', the undo snapshot
// of the profile selections and the current set of the offset dialogs.
void InstallProfileMarkers();
// Tests: an empty list.
void ResetProfileMarkers();
