#include "app/picture_export.h"

#include "app/command_line.h"
#include "app/process_exit.h"
#include "platform/os.h"
#include "services/log.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/toolkit_hooks.h"

#include <cstring>
#include <filesystem>
#include <system_error>

namespace {
constexpr const char* kOption = "-pictures";
}  // namespace

std::string PictureExportFolder(bool* given) { return RunOptionPath(kOption, given); }

int32_t ExportPicturesTo(const std::string& folder, int16_t resFile) {
  if (folder.empty() || resFile <= 0) return -1;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(folder) / "24bpp", ec);
  if (ec) return -1;
  return ExportPictures(folder.c_str(), resFile);
}

void ExportPicturesAtEnd() {
  bool given = false;
  const std::string folder = PictureExportFolder(&given);
  if (!given) return;
  const ToolkitHooks& hooks = GetToolkitHooks();
  const int16_t images = hooks.imagesFile ? hooks.imagesFile() : -1;
  const int32_t exported = folder.empty() ? -1 : ExportPicturesTo(folder, images);
  if (exported < 0) {
    KvLogInfo("-pictures: the pictures could not be written to %s", folder.empty() ? "(no folder given)" : folder.c_str());
    NoteExitCode(kExitStartupFailed);
    return;
  }
  KvLogInfo("-pictures: %d pictures written to %s", int(exported), folder.c_str());
}
