// A private home's defaults file holding the display toolbar's record with annotations shown:
// the runs of the annotation pictures start from it, since a fresh defaults file's factory
// record keeps annotations hidden.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/memory.h"
#include "platform/resources.h"
#include "services/res_access.h"

namespace toolbarseed {

// 'EngV' 121 "Toolbar.Eng": geometry, solids and annotations (+10) shown, items 8 and 18 off.
inline bool SeedAnnotationsShown(const std::string& configDir) {
  const std::string dir = configDir + "/korvanex";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const std::string path = dir + "/sysdef.rsc";
  if (!std::filesystem::exists(path)) createresfile(path.c_str());
  const int16_t saved = CurResFile();
  const int16_t ref = openresfile(path.c_str(), fsRdWrPerm);
  if (ref <= 0) return false;
  const std::vector<uint8_t> rec = {1, 1, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1};
  Handle h = nullptr;
  bool ok = PtrToHand(rec.data(), &h, Size(rec.size())) == noErr &&
            AddResToFile(h, ref, FourCC("EngV"), 121, "Toolbar.Eng") == noErr;
  CloseResFile(ref);
  UseResFile(saved);
  return ok;
}

}  // namespace toolbarseed
