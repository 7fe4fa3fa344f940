#include "tools/part/holder_solids.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "document/partio/file_dialogs.h"
#include "platform/types.h"
#include "services/folders.h"

namespace {

HolderSolidHooks gHooks;
constexpr int32_t kLastToolNumber = 999;

}  // namespace

std::string HolderSolidFileName(int32_t tool) {
  return "_solid_TH_temp_" + std::to_string(tool) + ".x_t";
}

std::string HolderSolidPath(int32_t tool) {
  const std::string name = HolderSolidFileName(tool);
  Str255 counted;
  const size_t n = std::min<size_t>(name.size(), 255);
  counted[0] = uint8_t(n);
  std::memcpy(counted + 1, name.data(), n);
  return MakeFilePath(counted, GetSystemFolderVol());
}

void SetHolderSolidHooks(const HolderSolidHooks& hooks) { gHooks = hooks; }

int32_t DeleteTempSolidFiles() {
  // Another instance may still read the files it wrote or loaded beside its tool files.
  if (gHooks.otherInstanceRunning && gHooks.otherInstanceRunning()) return 0;
  int32_t deleted = 0;
  for (int32_t i = 0; i <= kLastToolNumber; ++i) {
    const std::string path = HolderSolidPath(i);
    std::error_code ec;
    if (std::filesystem::remove(path, ec)) ++deleted;
    std::filesystem::remove(path + "_fbi", ec);  // the body file's companion, when written
  }
  return deleted;
}
