#pragma once
// The two profile paths a pocket machined from solids needs for the start and end processing of
// its readers: the part-side path and the stock-side path, built in two stages by the solid
// profile builders. Status codes: 0 success, 60281 nothing produced, 60280 stopped by the user,
// 60264 and 60265 failures.
#include <cstdint>
#include <functional>
#include <vector>

class CPath;
struct CRgnContainer;
struct trOpInfo;

inline constexpr uint16_t kSolidProfileNothing = 60281;
inline constexpr uint16_t kSolidProfileStopped = 60280;
inline constexpr uint16_t kSolidProfileFailed = 60264;

// What the solids side offers the two entry points. Until the solids subsystems install them the
// builders produce nothing (kSolidProfileNothing) and the switches do nothing.
struct SolidProfileHooks {
  // The profile builder with progress: stage 0 the part side, 1 the stock side, at offset.
  std::function<uint16_t(const trOpInfo& info, int32_t tool, CPath& path, int32_t stage, double offset,
                         bool& flag, const std::vector<int32_t>& faces, const std::vector<int32_t>& bodies)>
      buildProfilePath;
  // The second builder, without progress.
  std::function<uint16_t(const trOpInfo& info, int32_t tool, CPath& path, int32_t stage,
                         const std::vector<int32_t>& faces, const std::vector<int32_t>& bodies)>
      buildSectionPath;
  // The modeller's error reports silent (true) or not; returns the previous setting.
  std::function<bool(bool silent)> errorSilent;
  // The solid routines' shared tolerance.
  std::function<void(double tolerance)> setSharedTolerance;

  static SolidProfileHooks& Get();
};

// Both paths with progress; the stock side's moves get move class 4. A part stage that fails
// returns its status without building the stock side; a stock stage that produces nothing counts
// as success.
uint16_t BuildPocketSolidPaths(trOpInfo& info, int32_t tool, CPath& part, CPath& stock, bool& flag,
                               const std::vector<int32_t>& faces, const std::vector<int32_t>& bodies);
// The same without progress, through the second builder; a stock stage stopped or failing with
// 60264 returns that status.
uint16_t BuildPocketSolidPathsQuiet(trOpInfo& info, int32_t tool, CPath& part, CPath& stock,
                                    const std::vector<int32_t>& faces, const std::vector<int32_t>& bodies);

// The region sets of a pocket machined from chosen solid faces: both profile paths built with
// progress (BuildPocketSolidPaths, the record's face list as the selection holds it) and read
// back as regions, the part side's into part and the stock side's into extra; levels gets the
// part regions' heights, highest first. The status as BuildPocketSolidPaths answers it (also
// kSolidProfileNothing when the part side gave no region); the sets are filled only on success.
int32_t PocketRegionsFromSolidPaths(const trOpInfo& info, int32_t tool, CRgnContainer* part, CRgnContainer* extra,
                                    std::vector<double>& levels);
