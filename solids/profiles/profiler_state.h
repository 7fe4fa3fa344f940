#pragma once
// The solid profiler's state: on or off, its mode (1 plane section, 2 spun outline,
// 3 silhouette, 4 cylinder section), the profile plane (a temporary machine-side CS at the depth
// along the current CS's Z axis), the cylinder radius, and the lazy recomputation: whatever
// changes what the profiles depend on marks them stale, and they are computed at the next
// drawing of the geometry window. One profiler per program run; closing a part drops only the
// plane and the paths.
//
// The geometry window, its toolbar, the depth dialog and the stock box belong to higher layers,
// reached through ProfilerDisplayHooks; an empty hook gives the neutral answer (no part open,
// no viewport showing profiles, nothing drawn).
#include <cstddef>
#include <cstdint>

class CFeature;
#include <string>
#include <vector>

class CPath;

struct ProfilerDisplayHooks {
  bool (*partOpen)() = nullptr;
  // The Z range of the stock box of work piece wp in CS cs; false when there is none.
  bool (*stockZRange)(int32_t wp, int16_t cs, double* bottom, double* top) = nullptr;
  // Draw-callback list 0 of the geometry window.
  void (*addDrawCallback)(int32_t (*proc)()) = nullptr;
  void (*refreshGeoWindow)() = nullptr;  // RefreshGeoWindow (0)
  void (*redrawGeoWindow)() = nullptr;   // RedrawGeoWindow (9, 1, 0)
  // Item 6 of the display-options toolbar (the solids shown) turned on when it is off.
  void (*showSolids)() = nullptr;
  // A lathe part whose current CS has the lathe orientation (the spun view of mode 2).
  bool (*latheSpinView)() = nullptr;
  // Display state 5 (profiles) of any viewport in use.
  bool (*anyViewShowsProfiles)() = nullptr;
  // Item 16 of the display-options toolbar (window slot 121).
  bool (*buttonEnabled)() = nullptr;
  void (*setButton)(int16_t picture, bool value) = nullptr;
  // The depth dialog (window 334).
  bool (*depthDialogOpen)() = nullptr;
  void (*updateDepthDialog)(double value) = nullptr;
  void (*closeDepthDialog)() = nullptr;
  // The button click: the item's top and bottom and the mouse's height (window pixels); whether
  // the button came up within the double-click time; the pop-up menu 1023 of the texts with
  // `checked` ticked, answering the chosen item (1 up) or 0.
  void (*buttonSpan)(int16_t* top, int16_t* bottom, int16_t* mouseV) = nullptr;
  bool (*releasedInDoubleClickTime)() = nullptr;
  int32_t (*popUpMenu)(int16_t menu, const std::vector<std::string>& items, int32_t checked) = nullptr;
};
void SetProfilerDisplayHooks(const ProfilerDisplayHooks& hooks);
const ProfilerDisplayHooks& GetProfilerDisplayHooks();

// The work of one computation (the sections of the solids into the path list); the state's
// ComputeProfiles runs it behind its guards.
void SetProfileComputation(void (*compute)());

inline constexpr int16_t kProfilerButtonPictures[5] = {31300, 31425, 31426, 31427, 31428};

bool ProfilerOn();
int32_t ProfilerMode();  // 1 to 4, kept while off
void SetProfilerMode(int32_t mode);
// The CS number of the profile plane, 0 when there is none; the document layer's GetProfilerCS
// answers it (the current CS while there is no plane).
int16_t ProfilerPlaneCS();
void ReleaseProfilerCS();
double GetProfilerDepth();
void SetProfilerDepth(double depth);
bool GetProfilerDepthRange(double* upper, double* lower);
void SetProfilerDepthClamped(double depth);
bool MoveProfilerDepth(double depth, bool force);
void SetProfilerDepthAndRefresh(double depth);
void ConvertProfilerDepthUnits(bool nowInches);
double GetProfilerRadius();
void SetProfilerRadius(double r);
void InstallProfilerDrawCallback();
bool ProfilesUpToDate();
void ComputeProfiles();
void UpdateProfiles();
// The names the profile depth dialog uses (its mode is GetProfilerMode, solid_profile_seam.h):
// the depth of mode 4 (the cylinder's radius) and the profiles computed again with the geometry
// window redrawn.
inline double GetProfilerMode4Depth() { return GetProfilerRadius(); }
inline void SetProfilerMode4Depth(double depth) { SetProfilerRadius(depth); }
inline void RefreshProfilerView() { UpdateProfiles(); }
// The texts of the mode menu, modes 1 to 4: the first entries of the string table's texts 50,
// 49, 48 and 45.
std::vector<std::string> ProfilerModeMenuTexts();
void ShowProfilerModeMenu(bool state);
// At a switch of the current CS: the plane at the working Z stored with the new CS, clamped.
void ProfilerFollowCurrentCS();
// The selection block of the current selection (profiler_paths.h), with the current CS and the
// depth (the radius in mode 4); reading one makes its CS current, sets its mode and depth,
// recomputes the profiles and selects the paths it names in its order. A block that is none
// switches the profiler off.
std::vector<uint8_t> WriteProfilerSelection();
void ReadProfilerSelection(const uint8_t* data, size_t length);
void SaveProfilerState();
void RestoreProfilerState();
// The part keeps the selection as its named custom data kProfilerSelectionRecord (the block
// above): written at every save while paths are selected, removed otherwise. Opening a part with
// the profiler on takes its CS, mode and depth from the record and selects its paths, in their
// order, at the next computation. A record that does not hold its references is logged and
// selects nothing; the profiler is left as it was.
inline constexpr const char* kProfilerSelectionRecord = "KV_PROFILER_SELECTION";
void StoreProfilerSelectionRecord();
bool LoadProfilerSelectionRecord();

// The plug-in functions' bodies (their exports are solids/profiles/profiler_plugin_api.h): -1
// when no part is open, -2 for a null out pointer, a refused mode or setting the depth or a
// selection of an inactive profiler, -3 for reading the depth or a path of an inactive profiler
// and for selecting a path past the end, -4 for reading a path outside the list; 0 when done.
// The mode of an inactive profiler reads 0, its path count 0. A path is handed out as a copy the
// caller releases (qv_PathDelete). A negative index selects (flag non-zero) or deselects every
// path, in path order.
int32_t ProfilerApiGetMode(int32_t* mode);
int32_t ProfilerApiSetMode(uint32_t mode);
int32_t ProfilerApiGetDepth(double* depth);
int32_t ProfilerApiSetDepth(double depth);
int32_t ProfilerApiPathCount(int32_t* count);
int32_t ProfilerApiGetPath(int32_t index, CPath** path);
int32_t ProfilerApiPathOuter(int32_t index, int32_t* outer);
int32_t ProfilerApiPathSelected(int32_t index, int32_t* selected);
int32_t ProfilerApiSetPathSelected(int32_t index, int32_t flag);
// Path `index` read as a circle: a path of one closed circle element, copied to *out; false for
// any other path (or an index outside the list). As a hole: the path at `index` of the list in
// its sorted order (ProfilerPathsInSequence) when it carries the hole flag (IsProfilerPathHole)
// and holds one or two elements, all circles; *out the last of them.
bool GetProfilerCircle(int32_t index, CFeature* out);
bool GetProfilerHole(int32_t index, CFeature* out);
// Path `index` as a circle (or, with hole, a hole): the path readers' codes (-1 no part, -2 a
// null output, -3 the profiler off, -4 an index outside the list), -5 when the path is not of
// that kind; on success its centre and a pointer to the element, a copy the profiler keeps until
// the next call. The outputs are left alone on failure.
int32_t ProfilerApiGetFeature(bool hole, int32_t index, double centre[3], const CFeature** data);

// Fills the document's and the geometry's calls to the profiler (the CS switch, the machine CS
// rebuild, the profile queries of the geometry window and the path list's activity).
void InstallProfiler();
// Back to the start of the program (tests): off, mode 1, radius 1.0, no plane.
void ResetProfilerState();
