// Saves the open part of the program's own run under a path of the test's and closes it, as the
// end-to-end runs do before they post the saved copy in a second run.
#pragma once

#include <filesystem>
#include <string>

#include "document/partio/part_document.h"
#include "platform/files.h"
#include "platform/toolbox_util.h"

namespace partsave {

inline bool SaveOpenPartAndClose(const std::string& path) {
  const std::filesystem::path where(path);
  Str255 name{};
  c2pstrcpy(name, where.filename().string().c_str());
  const int16_t folder = zmk_storeWD((where.parent_path().string() + "/").c_str());
  const bool saved = folder > 0 && SavePartAs(name, folder);
  ClosePart(true, false);
  return saved;
}

}  // namespace partsave
