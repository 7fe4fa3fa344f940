#pragma once
// What the pocket engine takes from the solid bridge and the program iterator to re-derive a
// level's shapes from the part's solid section. The solid bridge fills the hook when it is built.
#include <cstdint>
#include <functional>
#include <vector>

class CPathRgn;

struct ProcessCSRecord {
  int32_t cs = 0;  // the CS number of the process
};

// The CS record of a process. Not built yet: CS 0.
ProcessCSRecord GetProcessCSRecord(int16_t process);

struct ProcessSectionHooks {
  // The part section regions of the process at the listed heights, in CS cs, for operation op.
  std::function<int32_t(int16_t process, int16_t op, int32_t cs, int32_t flag, const std::vector<double>& heights,
                        CPathRgn& regions)>
      compute;
  static ProcessSectionHooks& Get();
};

// Non-zero on failure. Without the solid bridge the section cannot be computed: -1, regions
// unchanged.
int32_t ComputeProcessSections(int16_t process, int16_t op, int32_t cs, int32_t flag,
                               const std::vector<double>& heights, CPathRgn& regions);
