// The open part's state and the application's named data as the program's own modules reach
// them: the changed flag, the hidden-save flag, the save dialogs' extra choices and the named
// byte blocks kept with the program's settings.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "document/part_io.h"
#include "document/partio/autosave_state.h"
#include "document/partio/defaults_store.h"
#include "document/partio/part_document.h"
#include "plugins/internal/qvi.h"
#include "plugins/internal/qvi_framing.h"

namespace {
bool PartOpen() { return rPart.open != 0; }
// The save-copy dialog offers this many older formats.
constexpr int32_t kSaveCopyChoices = 15;
}  // namespace

extern "C" {

int32_t qvi_GetPartDirty(char* out) {
  if (!PartOpen() || !out) return qvi::kRefused;
  *out = IsPartChanged() ? 1 : 0;
  return qvi::kOk;
}
int32_t qvi_SetPartDirty(int32_t changed) {
  if (!PartOpen()) return qvi::kRefused;
  SetPartChanged(changed != 0);
  return qvi::kOk;
}

int32_t qvi_GetHiddenSave(void) { return IsHiddenSave() ? 1 : 0; }
void qvi_SetHiddenSave(int32_t hidden) { SetHiddenSave(hidden != 0); }

int32_t qvi_GetNumSaveAsOpts(void) { return 0; }
int32_t qvi_GetSaveAsOpts(void) { return 0; }
int32_t qvi_GetNumSaveCopyOpts(int32_t* count) {
  if (!count) return qvi::kRefused;
  *count = kSaveCopyChoices;
  return qvi::kOk;
}

int32_t qvi_GetAppCustomDataSize(const char* name, int32_t* size) {
  if (!name || !size) return qvi::kRefused;
  std::vector<uint8_t> block;
  *size = GetCustomSetting(name, block) ? static_cast<int32_t>(block.size()) : 0;
  return qvi::kOk;
}
int32_t qvi_GetAppCustomData(const char* name, void* buffer) {
  if (!name || !buffer) return qvi::kRefused;
  std::vector<uint8_t> block;
  if (GetCustomSetting(name, block) && !block.empty()) std::memcpy(buffer, block.data(), block.size());
  return qvi::kOk;
}
int32_t qvi_SetAppCustomData(const char* name, int32_t length, const void* bytes) {
  // A block the caller did not hand over is refused rather than read from nowhere.
  if (!name || length < 0 || (length > 0 && !bytes)) return qvi::kRefused;
  PutCustomSetting(name, bytes, static_cast<size_t>(length));
  return qvi::kOk;
}

}  // extern "C"
