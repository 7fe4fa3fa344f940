/*
 * Decides what happens to a request to open a file, first by the program's state and then by the
 * file's name. Until start-up ends, OpenDocument only stores the request;
 * ProcessDeferredDocumentRequest then lifts the deferral and sends the stored one through
 * OpenDocument again. One shared state record holds the stored request and the flag that keeps a
 * second open from starting inside the first.
 */
#include "app/document_requests.h"

#include "app/event_pending.h"
#include "app/instance_socket.h"
#include "app/menu_tables.h"
#include "app/pending_calls.h"
#include "services/alerts.h"
#include "platform/events.h"
#include "services/log.h"
#include "solids/exchange/import_command.h"

#include <strings.h>

#include <cstring>

namespace {

struct RequestState {
  bool deferred = true;
  bool replaying = false;
  bool openInProgress = false;
  int32_t pendingKind = 0;
  std::string pendingPath;
};
RequestState gState;

bool IsPartExtension(const std::string& ext) {
  return strcasecmp(ext.c_str(), "ekvx") == 0 || strcasecmp(ext.c_str(), "kvx") == 0;
}

constexpr int32_t kPackageRefused = -999;

// The package plug-in refused the package: text 102 of string list 6 as error 1.
void ShowPackageMessage() {
  char text[256];
  getlocalresstr(text, 6, 102);
  AlertOnError(1, text);
}

// Tries the file name's extensions from the last one back: a backup name made by adding an
// unknown extension to a part file name still opens as a part. True when one was recognised.
bool OpenByExtension(const std::string& path) {
  // Only the last path component is searched, so dots in folder names do not count. For
  // "a.kvx.bak", "bak" is unknown, the name is cut to "a.kvx", and "kvx" opens it as a part, still
  // under its full path.
  const size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  for (size_t dot = name.rfind('.'); dot != std::string::npos; dot = name.rfind('.')) {
    const std::string ext = name.substr(dot + 1);
    if (IsPartExtension(ext)) {
      ShellOpenPart(path.c_str());
      return true;
    }
    if (strcasecmp(ext.c_str(), "eqvpkg") == 0) {
      if (ShellOpenFilePackage(path.c_str()) == kPackageRefused) ShowPackageMessage();
      return true;
    }
    if (strcasecmp(ext.c_str(), "mtk") == 0) {
      OpenMachineDefinitionFile(path.c_str());
      return true;
    }
    name.resize(dot);
  }
  // Foreign files come in as new parts made for them.
  if (OpenForeignFileAsNew(path.c_str()) != -2) return true;
  KvLogDebug("document \"%s\": no kind of file known for it", path.c_str());
  return false;
}

}  // namespace

bool OpenDocument(int32_t kind, const char* path) {
  if (GeoKeyModeActive()) return false;
  if (kind != kDocRequestArgument && kind != kDocRequestOpen) return false;
  const std::string p = path ? path : "";
  if (gState.deferred) {
    gState.pendingKind = kind;
    gState.pendingPath = p;
    return true;
  }
  // A replayed request passes even if the flag is already set, so the stored request is not lost.
  if (gState.openInProgress && !gState.replaying) return true;  // dropped
  gState.openInProgress = true;
  ZMKXFlushWinEvents(everyEvent);
  if (p.find('.') == std::string::npos) {
    gState.openInProgress = false;
    return false;
  }
  // The result is not passed on: a file of unknown kind is logged, and the request still counts as
  // taken.
  OpenByExtension(p);
  gState.openInProgress = false;
  UpdateMenus();
  return true;
}

bool OpenDocumentArgument(int32_t kind, const char* path) {
  std::string p = path ? path : "";
  if (!p.empty() && p.front() == '"') p.erase(0, 1);
  if (!p.empty() && p.back() == '"') p.pop_back();
  return OpenDocument(kind, p.c_str());
}

void ProcessDeferredDocumentRequest() {
  const bool wasDeferred = gState.deferred;
  // Cleared before the replay, or OpenDocument would just store the request again.
  gState.deferred = false;
  SetInstanceReady(true);
  if (!wasDeferred || gState.pendingKind == 0) return;
  const int32_t kind = gState.pendingKind;
  const std::string path = gState.pendingPath;
  gState.replaying = true;
  OpenDocument(kind, path.c_str());
  gState.replaying = false;
  gState.pendingKind = 0;
  gState.pendingPath.clear();
}

bool IsDocumentRequestDeferred() { return gState.deferred; }
bool IsOpenInProgress() { return gState.openInProgress; }
void SetOpenInProgress(bool inProgress) { gState.openInProgress = inProgress; }
int32_t GetPendingDocumentKind() { return gState.pendingKind; }
const std::string& GetPendingDocumentPath() { return gState.pendingPath; }
void ResetDocumentRequests() {
  gState = RequestState{};
  SetInstanceReady(false);
}
