#pragma once
// The hole recognition module: a loadable module outside the program that recognises holes on
// solids and answers their levels. None ships with the program: LoadBoreFinder looks once per
// run for "BoreFinder.so" in the program folder, binds its "init_plugin" and its nineteen
// "qvhf_" entries (a module lacking one is freed and never tried again), and says once in the
// debug log why there is none. A test's double may instead install the level entries below.
// Every entry returns 0 on success and measures in the coordinate system it is given.
#include <cstdint>

// The reference a first hole sets for the depths of the holes after it (56 bytes, the module's).
struct HoleDepthRef {
  uint8_t bytes[56] = {};
};

struct HoleModuleEntries {
  int32_t (*getStartDepth)(int32_t hole, int16_t cs, const HoleDepthRef* ref, int32_t mode,
                           double* z) = nullptr;
  int32_t (*getEndDepth)(int32_t tool, int32_t hole, int16_t cs, const HoleDepthRef* ref,
                         int32_t mode, double* z, double* diameter, double* diameter2) = nullptr;
  int32_t (*getStartLevels)(int32_t hole, int16_t cs, double* first, double* second) = nullptr;
  int32_t (*setDepthFirstHole)(int32_t hole, int32_t count, const uint8_t* flags, bool useFlags,
                               HoleDepthRef* out) = nullptr;
  int32_t (*getTopZ)(int32_t hole, int16_t cs, double* z) = nullptr;
  int32_t (*createHoleCS)(int32_t hole, int16_t* cs) = nullptr;
  // Code 17: the hole's reference point (three doubles) in its work-piece CS.
  int32_t (*getInfoD)(int32_t hole, int32_t code, double* out) = nullptr;
  int16_t (*getWorkpieceCS)(int32_t hole) = nullptr;
};

// Installs (or, with null, removes) the module's entries.
void SetHoleModule(const HoleModuleEntries* entries);
// True when the hole recognition module is loaded (or a double's entries are installed) and a
// part is open.
bool LoadBoreFinder();
// Whether a part is open, for LoadBoreFinder (null: one is).
void SetBoreFinderPartOpenQuery(bool (*partOpen)());
// The module's "dispatch" (0), called inside the in-native-dialog flag (OpServiceHooks::
// setInWinDialog); -2 when the module is not loaded or has no "dispatch".
int32_t CallBoreFinderDispatch();
// Frees the module; loading is not tried again in this run.
void FreeBoreFinder();
// Tests: forget that loading was tried (the module, if loaded, is freed first).
void ResetBoreFinderForTests();

// The module's entries; -1 (or CS -1) when it is not loaded.
int32_t qv_GetHFStartDepth(int32_t hole, int16_t cs, const HoleDepthRef* ref, int32_t mode,
                           double* z);
int32_t qv_GetHFEndDepth(int32_t tool, int32_t hole, int16_t cs, const HoleDepthRef* ref,
                         int32_t mode, double* z, double* diameter, double* diameter2);
int32_t qv_GetHFRStartLevels(int32_t hole, int16_t cs, double* first, double* second);
int32_t qv_SetHFDepthFirstHole(int32_t hole, int32_t count, const uint8_t* flags, bool useFlags,
                               HoleDepthRef* out);
int32_t qv_GetHoleTopZ(int32_t hole, int16_t cs, double* z);
int32_t qv_CreateHoleFeatureCS(int32_t hole, int16_t* cs);
int32_t qv_GetHoleFeatureInfoD(int32_t hole, int32_t code, double* out);
int16_t qv_GetHoleFeatureWPCS(int32_t hole);
