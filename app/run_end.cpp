/*
 * Ends a run while keeping unsaved work. The wish to end is posted as an event and recognised
 * again by its message code; the end itself first saves a copy of a changed part, reports the
 * outcome and then closes the part. The copy goes beside the part or, if that fails, into a
 * Recovered folder under the user's own folder.
 */
#include "app/run_end.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "app/pending_calls.h"
#include "document/part_io.h"
#include "document/partio/part_document.h"
#include "platform/events.h"
#include "platform/files.h"
#include "plugins/script/script_player.h"
#include "services/folders.h"
#include "services/log.h"
#include "services/qa_log.h"

namespace {

constexpr const char* kPartExtension = ".ekvx";
constexpr int32_t kUserFolder = 5;
constexpr int32_t kCurrentVersionCopy = 1;

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// Writes the copy into `folder` (ending in '/'); its path, or empty when it could not be
// written there.
std::string SaveCopyInto(const std::string& folder, const std::string& partName) {
  const std::string name = RecoveryFileName(folder, partName);
  // A Str255 keeps its length in the first byte, so 255 characters are the most it can carry. An
  // empty name means that no free one was found.
  if (name.empty() || name.size() > 255) return std::string();
  const int16_t wd = zmk_storeWD(folder.c_str());
  if (wd == 0) return std::string();
  Str255 counted;
  counted[0] = uint8_t(name.size());
  std::memcpy(counted + 1, name.data(), name.size());
  if (!SaveCopyOfPart(counted, wd, kCurrentVersionCopy)) return std::string();
  const std::string path = folder + name;
  // The path is reported to the user as the place of the saved work, so it is given back only if a
  // file is really there.
  return Exists(path) ? path : std::string();
}

void Say(const std::string& line) {
  KvLogInfo("%s", line.c_str());
  if (IsScriptRunning()) qv_Log_Write(line.c_str());
}

}  // namespace

void PostRunEndRequest(RunEndCause cause) {
  EventRecord e{};
  e.what = kHighLevelEvent;
  e.message = cause == RunEndCause::kSignal ? kEndOnSignalRequest : kEndOnWindowCloseRequest;
  PostEventRecord(e);
}

bool IsRunEndRequest(intptr_t message, RunEndCause* cause) {
  // On false, cause is left as it was; it may also be null when only the answer matters.
  if (message != kEndOnSignalRequest && message != kEndOnWindowCloseRequest) return false;
  if (cause) *cause = message == kEndOnSignalRequest ? RunEndCause::kSignal : RunEndCause::kWindowClosed;
  return true;
}

std::string RecoveryFileName(const std::string& folder, const std::string& partName) {
  std::string stem = partName;
  // The extension has five characters, so shorter names are not compared at all. "bracket.ekvx"
  // gives "bracket-recovered.ekvx", then "bracket-recovered-2.ekvx" if that exists; a bare ".ekvx"
  // leaves an empty stem and becomes "part". After 999 taken names the result is empty, which
  // SaveCopyInto treats as a failure.
  const size_t ext = stem.size() >= 5 ? stem.size() - 5 : std::string::npos;
  if (ext != std::string::npos && stem.compare(ext, 5, kPartExtension) == 0) stem.resize(ext);
  if (stem.empty()) stem = "part";
  // A copy an earlier end left is never written over: it may hold changes of its own.
  for (int n = 1; n < 1000; ++n) {
    const std::string name = stem + "-recovered" + (n == 1 ? "" : "-" + std::to_string(n)) + kPartExtension;
    if (!Exists(folder + name)) return name;
  }
  return std::string();
}

std::string KeepUnsavedChanges() {
  // Empty is the answer both when there is nothing to keep and when no copy could be written, so
  // EndRunKeepingChanges tests for changes itself before it reports a failure.
  if (!rPart.open || !IsPartChanged()) return std::string();
  const std::filesystem::path part(CurrentPartFullPath());
  const std::string partName = part.filename().string();
  std::string kept;
  // A part path without a folder skips this attempt and goes straight to the user's folder.
  if (part.has_parent_path()) kept = SaveCopyInto(part.parent_path().string() + "/", partName);
  if (kept.empty()) {
    // The part's folder refuses the copy (read-only, full): the user's own folder takes it.
    char user[kZmkPathMax];
    if (qv_GetFolderPath(kUserFolder, user, sizeof user) == 0) {
      const std::string folder = std::string(user) + "Recovered/";
      std::error_code ec;
      // With the error code passed in, a folder that cannot be made is reported through ec instead
      // of an exception, and the end of the run goes on.
      std::filesystem::create_directories(folder, ec);
      if (!ec) kept = SaveCopyInto(folder, partName);
    }
  }
  return kept;
}

bool EndRunKeepingChanges(RunEndCause cause) {
  const char* why = cause == RunEndCause::kSignal ? "ending on a termination signal"
                                                  : "ending as the window was closed";
  if (rPart.open && IsPartChanged()) {
    const std::string name = std::filesystem::path(CurrentPartFullPath()).filename().string();
    const std::string kept = KeepUnsavedChanges();
    if (!kept.empty()) {
      Say(std::string(why) + ": the unsaved changes to '" + name + "' are kept in '" + kept +
          "'; the part file is left as it was");
    } else {
      Say(std::string(why) + ": the unsaved changes to '" + name +
          "' could not be kept (no copy could be written beside it or in the user folder); the part "
          "file is left as it was");
    }
  }
  // Has to come last, because the copy is made from the open part. The part is closed even if no
  // copy could be kept.
  CloseOpenPart(true, false);
  return true;
}
