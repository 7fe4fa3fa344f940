#pragma once
// The profiler run over a list of bodies, its face test, and the at-sign command of the display
// toolbar that profiles the first solid of the face selection.
//
// The profile of bodies in a CS is their whole outline seen along the CS's Z axis, in the CS at
// height 0 (the profile with no depth: the callers of a depth's profile use the profiler's own
// silhouette mode, solids/profiles/profile_compute.h). The result names
// the profiled solids, the first of them the profile body; it stays pending until its owner has
// taken it, and its loops are freed by ReleaseProfilerResult (or with the result).
//
// The face test passes a face seen from the +Z side of the CS: somewhere on it (on a triangle of
// its tessellation) the outward normal has a positive Z component in that CS. Vertical faces and
// faces turned down fail.
#include <cstdint>
#include <memory>
#include <vector>

#include "solids/bi/body_interface.h"

class CPathRgn;

// One entry of the profiler's body list. role: 0 a part body (the only role the outline reads);
// use: 0 leaves the entry out of the profile.
struct ProfilerBody {
  int32_t solid = 0;
  int32_t role = 0;
  int32_t use = 1;
};

struct ProfilerResult {
  ProfilerResult();
  ~ProfilerResult();
  ProfilerResult(const ProfilerResult&) = delete;
  ProfilerResult& operator=(const ProfilerResult&) = delete;

  std::vector<int32_t> solids;        // the solids whose outline the profile holds, list order
  std::unique_ptr<CPathRgn> region;   // the outline loops, in the profile CS; null once released
  int16_t cs = 0;                     // the CS the profile was taken in
  bool pending = false;               // set by RunProfiler until the owner has taken the result

  // The profile body: the first profiled solid, 0 when the profile is empty or failed.
  int32_t FirstSolid() const { return solids.empty() ? 0 : solids.front(); }
};

// Computes the profile of the listed bodies in CS cs. Entries that are left out, name no live
// solid with a body or give no outline add nothing. True when some body gave an outline. The
// result is reset first, and pending afterwards either way.
bool RunProfiler(ProfilerResult& out, const std::vector<ProfilerBody>& bodies, int16_t cs);
void ClearProfilerPending(ProfilerResult& result);
// Frees the loops and the solid list; the result names no solid afterwards.
void ReleaseProfilerResult(ProfilerResult& result);

// The face test of a face of a body kept in CS solidCS, against CS cs. False for no face or a
// face the modeller cannot tessellate.
bool FaceSeenFromAbove(const CBiFace& face, int16_t solidCS, int16_t cs);
// Deselects every selected face of the solid's body that fails the face test in CS cs: its
// modeller selection flag is cleared and it leaves the current face selection. The count of
// faces deselected; 0 for solid 0 or a solid without a body.
int32_t DeselectFailingFaces(int32_t solid, int16_t cs);

// The drawing CS belongs to the display, which fills these; with none the command profiles in
// the current CS and has no drawing CS to keep.
struct ProfileKeyViewHooks {
  int16_t (*getDisplayCS)(int* modellerFlag) = nullptr;
  void (*setDisplayCS)(int16_t cs, int modellerFlag) = nullptr;
};
void SetProfileKeyViewHooks(const ProfileKeyViewHooks& hooks);
const ProfileKeyViewHooks& GetProfileKeyViewHooks();

// The at sign in the display toolbar: the first body entry of the face selection is made the
// modeller's selection (its body deselected, its listed faces selected again), profiled in the
// current CS (made the drawing CS for the run) and its selected faces that fail the face test
// are deselected; the drawing CS is put back. False, with nothing changed, when no solid is
// selected.
bool ProfileSelectedSolid();
