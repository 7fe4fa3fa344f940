/*
 * Reads and writes the posting preferences record in the user defaults, falling back to factory
 * values when no usable record exists. Reading may create the record, whereas storing only
 * overwrites one that is already there.
 */
#include "post/run/post_prefs.h"

#include "document/partio/defaults_store.h"
#include "platform/memory.h"
#include "platform/types.h"
#include "services/res_access.h"

#include <cstring>

namespace {

void (*gRefresh)() = nullptr;

ResType PrefsType() { return FourCC("EngV"); }

}  // namespace

void FactoryPostPrefs(uint8_t out[kPostPrefsSize]) {
  for (size_t i = 0; i < kPostPrefsSize; ++i) out[i] = 1;
  out[8] = 0;
  out[18] = 0;
}

uint8_t GetPostProcessDefault(uint8_t out[kPostPrefsSize]) {
  // Without a user defaults file (a posting run outside the program) the factory values stand.
  if (refnums.userDefaultsRefNum < 1) {
    FactoryPostPrefs(out);
    return out[kPostPrefsSize - 1];
  }
  Handle h = GetUserDefaultsRes(PrefsType(), kPostPrefsId);
  if (!h || !*h || GetHandleSize(h) < Size(kPostPrefsSize)) {
    // A short record is no record: the factory one takes its place.
    FactoryPostPrefs(out);
    Handle made = NewHandle(Size(kPostPrefsSize));
    // If no memory is available, nothing is added, but the caller still gets the factory values.
    if (made) {
      std::memcpy(*made, out, kPostPrefsSize);
      AddUserDefaultsRes(made, PrefsType(), kPostPrefsId, "Post Processor Prefs");
    }
    return out[kPostPrefsSize - 1];
  }
  std::memcpy(out, *h, kPostPrefsSize);
  return out[kPostPrefsSize - 1];
}

int32_t StorePostProcessPrefs(const uint8_t prefs[kPostPrefsSize]) {
  if (refnums.userDefaultsRefNum < 1) return -1;
  Handle h = GetUserDefaultsRes(PrefsType(), kPostPrefsId);
  // The size check keeps the copy below from writing past the end of a short record.
  if (!h || !*h || GetHandleSize(h) < Size(kPostPrefsSize)) return -1;
  std::memcpy(*h, prefs, kPostPrefsSize);
  MarkDlogDefaultsChanged(kPostPrefsId, h);
  // Runs after the copy, so a window that rereads the record sees the new values.
  if (gRefresh) gRefresh();
  return 0;
}

void SetPostPrefsWindowRefresh(void (*refresh)()) { gRefresh = refresh; }
