/*
 * Finds a preference record in the user defaults file or adds it from the given default bytes. A
 * returned handle belongs to the file, so callers write through it and mark it changed but do not
 * dispose of it.
 */
#include "document/prefs/pref_resources.h"

#include "document/prefs/deferred_marks.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/log.h"
#include "services/res_access.h"

Handle BytesToHandle(const std::vector<uint8_t>& bytes) {
  Handle h = nullptr;
  if (PtrToHand(bytes.data(), &h, Size(bytes.size())) != noErr) return nullptr;
  return h;
}

Handle FindOrMakeUserRecord(ResType type, int16_t id, const std::vector<uint8_t>& defaults,
                            const char* name) {
  if (refnums.userDefaultsRefNum < 1) return nullptr;
  // The file families leave their file current; the caller's current file comes back.
  CResFileSaver keep(true);
  Handle h = GetUserDefaultsRes(type, id);
  if (h && (!*h || size_t(GetHandleSize(h)) != defaults.size())) {
    char code[5];
    OSTypeToCString(type, code);
    KvLogInfo("the preference record '%s' %d is not one record of %zu bytes: made anew", code, id,
              defaults.size());
    // The deferred table must let go of the handle before it is freed, or a later flush would mark
    // a dead handle.
    ForgetDeferredResource(h);
    // When the removal fails, nothing is added, so no second record is made under the same id.
    if (RemoveResHandle(h, false) != noErr) return nullptr;
    if (h) DisposeHandle(h);  // an empty handle stays ours
    h = nullptr;
  }
  if (h) return h;
  Handle made = BytesToHandle(defaults);
  if (!made) return nullptr;
  AddUserDefaultsResCk(made, type, id, name);
  if (!IsResourceHandle(made)) {
    DisposeHandle(made);
    return nullptr;
  }
  return made;
}
