#pragma once
// Holder solids beside a tool file: the solid a tool uses as its custom holder travels as our
// own body file "_solid_TH_temp_" + tool number + ".x_t" in the system-files folder. The files
// are shared by every running instance, so the last one to end removes them.
#include <cstdint>
#include <string>

std::string HolderSolidFileName(int32_t tool);  // no folder
std::string HolderSolidPath(int32_t tool);      // in the system-files folder

// What the application answers for the holder solid files. Empty: no other instance runs.
struct HolderSolidHooks {
  bool (*otherInstanceRunning)() = nullptr;
};
void SetHolderSolidHooks(const HolderSolidHooks& hooks);

// At exit: deletes every holder solid file of tool numbers 0 to 999 (with the body file's
// companion) unless another instance still runs. The number of files deleted.
int32_t DeleteTempSolidFiles();
