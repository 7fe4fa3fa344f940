/*
 * Finds, adds, removes and copies resources by steering the process-wide current resource file, on
 * which the one-file Resource Manager calls act. Family accessors take their file from refnums and
 * leave it selected, while many of the file-given functions hold a CResFileSaver for their scope.
 * Outcomes travel through ResError, which the next Resource Manager call may overwrite, so the
 * order of calls and checks matters. RemoveResHandle adds to gDocFreedBytes for the document file,
 * and UpdateResFileCk sets it back to zero.
 */
#include "services/res_access.h"

#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "services/alerts.h"

#include <algorithm>
#include <cstring>
#include <string>

RefNums refnums;
int32_t gDocFreedBytes = 0;

namespace {

ResAccessObserver gObserver = nullptr;

uint32_t gNextSpinTick = 0;

// Limits the cursor to one step per 20 ticks or so, however fast the copy loops call: after a step
// at tick 100 the next comes at 121 or later.
void AdvanceBusyCursor() {
  uint32_t now = TickCount();
  if (now > gNextSpinTick) {
    SpinCursor(32);
    gNextSpinTick = now + 20;
  }
}

void AlertNumber(const char* prefix, OSErr err) {
  std::string text = prefix + std::to_string(int(err));
  OK_Alert(text.c_str());
}

// The error to report when a saver could not make its file current.
OSErr SwitchError(const CResFileSaver& saver) {
  if (saver.state() == 0) return noErr;
  // A failed switch need not leave an error: for a negative file the saver makes no switch call at
  // all. rfNumErr then stands in, so that a caller testing for noErr does not go on to work in the
  // wrong file.
  OSErr err = ResError();
  return err != noErr ? err : OSErr(rfNumErr);
}

// A family of accessors over one program file. The texts differ per family and are kept as
// they are.
struct ResFamily {
  // A member pointer instead of a value: the reference is looked up in refnums at the time of the
  // call, so the constant table stays right when files open and close.
  int16_t RefNums::*field;
  int16_t RefNums::*fallback;  // a second file that reads fall back to, or null
  bool unnamed;                // adds store an empty name
  const char* addName;
  const char* getName;
  const char* addFailure;
  const char* getFailure;
};

// These values index kFamilies, so their order must match the order of its rows.
enum FamilyIndex {
  kApp, kDoc, kDefault, kUserDefaults, kPrefs, kFlavor, kPrompt, kExchange, kLumStr,
};

constexpr ResFamily kFamilies[] = {
    {&RefNums::appRefNum, nullptr, false, "AddAppRes", "GetAppRes",
     "AddAppResCk: AddResource failure.", "GetAppResCk: Get1Resource failure."},
    {&RefNums::docRefNum, nullptr, true, "AddDocRes", "GetDocRes",
     "AddDocResCk: AddResource failure.", "GetDocResCk: Get1Resource failure."},
    {&RefNums::defaultRefNum, nullptr, false, "AddDefaultRes", "GetDefaultRes",
     "AddDefaultsRes: AddResource failure.", "GetDefaultResCk: Get1Resource failure."},
    {&RefNums::userDefaultsRefNum, nullptr, false, "AddUserDefaultsRes", "GetUserDefaultsRes",
     "AddUserDefaultsResCk: AddResource failure.", "GetUserDefaultsResCk: Get1Resource failure."},
    {&RefNums::prefsRefNum, nullptr, false, "AddPrefsRes", "GetPrefsRes",
     "AddPrefsResCk: AddResource failure.", "GetPrefsResCk: Get1Resource failure."},
    {&RefNums::flavorRefNum, nullptr, false, "AddFlavorRes", "GetFlavorRes",
     "AddFlavorResCk: AddResource failure.", "GetFlavorResCk: Get1Resource failure."},
    {&RefNums::promptRefNum, nullptr, false, "AddPromptRes", "GetPromptRes",
     "AddPromptResCk: AddResource failure.", "GetPromptRes: Get1Resource failure."},
    {&RefNums::exchangeRefNum, nullptr, false, "AddExchangeRes", "GetExchangeRes",
     "AddExchangeResCk: AddResource failure.", "GetExchangeResCk: Get1Resource failure."},
    {&RefNums::lumStrRefNum, &RefNums::wizardRefNum, false, "AddLumStrRes", "GetLumStrRes",
     "AddLumStrResCk: AddResource failure.", "GetLumStrResCk: Get1Resource failure."},
};

void AlertRefnums(const char* operation) {
  std::string text = std::string(operation) + ": problem with refnums.";
  OK_Alert(text.c_str());
}

// False when nothing was added because the family's file is not open or cannot be made
// current: adding to whatever file happens to be current would put the resource in the
// wrong file.
bool FamilyAdd(const ResFamily& f, Handle h, ResType type, int16_t id, const char* name) {
  int16_t file = refnums.*f.field;
  if (file < 1) {
    AlertRefnums(f.addName);
    return false;
  }
  if (UseResFileCk(file) != noErr) return false;
  addresource(h, type, id, f.unnamed ? "" : (name ? name : ""));
  // True means that the add was attempted, not that it worked; its outcome is still in ResError,
  // where FamilyAddCk looks for it.
  return true;
}

void FamilyAddCk(const ResFamily& f, Handle h, ResType type, int16_t id, const char* name) {
  if (!FamilyAdd(f, h, type, id, name)) {
    OK_Alert(f.addFailure);
    return;
  }
  if (ResError() == noErr) return;
  // One retry follows after writing the file. It goes through FamilyAdd again, which selects the
  // file anew, and the final verdict is that of the second attempt.
  UpdateResFileCk(refnums.*f.field);
  if (!FamilyAdd(f, h, type, id, name) || ResError() != noErr) OK_Alert(f.addFailure);
}

// load < 0 leaves the loading switch as it is.
Handle FamilyGet(const ResFamily& f, ResType type, int16_t id, int load) {
  int16_t file = refnums.*f.field;
  if (file < 1) {
    AlertRefnums(f.getName);
    return nullptr;
  }
  if (UseResFileCk(file) != noErr) return nullptr;
  Handle h;
  // The Doc getters are the ones that pass 0 or 1 here, and Doc has no fallback file, so the
  // fallback read below runs with the loading switch as the caller left it.
  if (load >= 0) {
    CResLoadSaver loadSaver(load != 0);
    h = Get1Resource(type, id);
  } else {
    h = Get1Resource(type, id);
  }
  // A miss in the first file is enough to try the second, which then remains the current file
  // after the call.
  if (!h && f.fallback) {
    int16_t second = refnums.*f.fallback;
    if (second >= 1 && UseResFileCk(second) == noErr) h = Get1Resource(type, id);
  }
  return h;
}

Handle FamilyGetCk(const ResFamily& f, ResType type, int16_t id, int load) {
  Handle h = FamilyGet(f, type, id, load);
  // A missing resource can come back as null with ResError still noErr, so both are tested. The
  // alert does not alter the result: the caller still gets whatever FamilyGet found.
  if (!h || ResError() != noErr) OK_Alert(f.getFailure);
  return h;
}

// A handle that RemoveResHandle left empty belongs to whoever asked for it; these callers own it.
void DisposeLeftover(Handle& h) {
  // When RemoveResHandle has already disposed a loaded handle, h is null and nothing happens, so
  // callers need not tell the two cases apart.
  if (h) {
    DisposeHandle(h);
    h = nullptr;
  }
}

}  // namespace

// X is pasted into the function names: X = App defines AddAppRes and AddAppResCk. The index picks
// the row of kFamilies and must belong to the same family.
#define KV_RES_FAMILY_ADDS(X, index)                                              \
  void Add##X##Res(Handle h, ResType type, int16_t id, const char* name) {        \
    FamilyAdd(kFamilies[index], h, type, id, name);                               \
  }                                                                               \
  void Add##X##ResCk(Handle h, ResType type, int16_t id, const char* name) {      \
    FamilyAddCk(kFamilies[index], h, type, id, name);                             \
  }

#define KV_RES_FAMILY(X, index)                                                            \
  KV_RES_FAMILY_ADDS(X, index)                                                             \
  Handle Get##X##Res(ResType type, int16_t id) { return FamilyGet(kFamilies[index], type, id, -1); } \
  Handle Get##X##ResCk(ResType type, int16_t id) {                                         \
    return FamilyGetCk(kFamilies[index], type, id, -1);                                    \
  }

// Doc takes just the add half, because its getters set the loading switch and are written out
// below.
KV_RES_FAMILY(App, kApp)
KV_RES_FAMILY(Default, kDefault)
KV_RES_FAMILY(UserDefaults, kUserDefaults)
KV_RES_FAMILY(Prefs, kPrefs)
KV_RES_FAMILY(Flavor, kFlavor)
KV_RES_FAMILY(Prompt, kPrompt)
KV_RES_FAMILY(Exchange, kExchange)
KV_RES_FAMILY(LumStr, kLumStr)
KV_RES_FAMILY_ADDS(Doc, kDoc)

Handle GetDocRes(ResType type, int16_t id, bool load) {
  return FamilyGet(kFamilies[kDoc], type, id, load ? 1 : 0);
}

Handle GetDocResCk(ResType type, int16_t id) { return FamilyGetCk(kFamilies[kDoc], type, id, 1); }

#undef KV_RES_FAMILY
#undef KV_RES_FAMILY_ADDS

static void ReadIndString(int16_t file, bool quiet, char* out, int16_t listId, int16_t index) {
  if (!out) return;
  // Emptied before the switch is tried, so a file that is not open (-1) yields an empty string and
  // not the buffer's old content.
  out[0] = '\0';
  CResFileSaver saver(file, quiet);
  if (saver.state() != 0) return;
  getindstring(out, listId, index);
}

void GetFlavorIndString(char* out, int16_t listId, int16_t index) {
  ReadIndString(refnums.flavorRefNum, false, out, listId, index);
}

void GetPrefsIndString(char* out, int16_t listId, int16_t index) {
  ReadIndString(refnums.prefsRefNum, true, out, listId, index);
}

// ---- Scope savers ----

CResFileSaver::CResFileSaver(int16_t file, bool quiet) : saved_(CurResFile()), alerting_(!quiet) {
  if (file < 0) {
    state_ = -1;
  } else if (file != saved_) {
    // Success is judged by whether the current file moved. When the file is already current no
    // call is made, so ResError is not refreshed by the constructor.
    Use(file);
    if (CurResFile() == saved_) state_ = -2;
  }
}

CResFileSaver::CResFileSaver(bool quiet) : saved_(CurResFile()), alerting_(!quiet) {}

CResFileSaver::~CResFileSaver() {
  // Switching back only when needed keeps the error of the scope's last call readable.
  if (CurResFile() != saved_) Use(saved_);
}

void CResFileSaver::Use(int16_t file) const {
  if (alerting_) {
    UseResFileCk(file);
  } else {
    UseResFile(file);
  }
}

// Nested savers unwind in reverse order, each putting back the value it found, so an inner scope
// cannot disturb an outer one.
CResLoadSaver::CResLoadSaver(bool load) : saved_(LMGetResLoad()) { LMSetResLoad(load); }
CResLoadSaver::~CResLoadSaver() { LMSetResLoad(saved_); }

// A null handle is accepted and ignored. Any other handle must stay valid until the scope ends,
// because the destructor writes its state byte.
CHandleStateSaver::CHandleStateSaver(Handle h) : h_(h), state_(h ? HGetState(h) : 0) {}
CHandleStateSaver::~CHandleStateSaver() {
  if (h_) HSetState(h_, state_);
}

void SetResAccessObserver(ResAccessObserver observer) { gObserver = observer; }

// ---- Alerting wrappers ----

OSErr UseResFileCk(int16_t file) {
  UseResFile(file);
  // Kept in a local, so the returned error does not depend on what the alert does to ResError.
  OSErr err = ResError();
  if (err != noErr) AlertNumber("UseResFileCk: error = ", err);
  return err;
}

OSErr UpdateResFileCk(int16_t file) {
  if (gObserver) gObserver(ResAccessEvent::kWritten, file, 0, 0);
  UpdateResFile(file);
  OSErr err = ResError();
  if (err != noErr) AlertNumber("UpdateResFileCk: error = ", err);
  // Also after a failed write: the count restarts with the next write attempt.
  if (file == refnums.docRefNum) gDocFreedBytes = 0;
  return err;
}

void ChangedResCk(Handle h) {
  ChangedResource(h);
  if (ResError() == noErr) return;
  // The retry writes the file the resource belongs to; a handle that is no resource has
  // nothing to write and gets no retry.
  int16_t home = HomeResFile(h);
  if (ResError() == noErr && home >= 0) {
    // The result of this write is not tested: ChangedResource is tried again regardless, and its
    // own outcome decides whether the failure alert appears.
    UpdateResFileCk(home);
    ChangedResource(h);
    if (ResError() == noErr) return;
  }
  OK_Alert("ChangedResCk: ChangedResource failure.");
}

int16_t GetCurResFile() { return CurResFile(); }

// ---- File-given operations ----

OSErr GetResFromFile(int16_t file, ResType type, int16_t id, bool load, Handle* out) {
  if (out) *out = nullptr;
  CResFileSaver saver(file, true);
  if (OSErr err = SwitchError(saver)) return err;
  if (OSErr err = ResError()) return err;
  Handle h;
  {
    CResLoadSaver loadSaver(load);
    h = Get1Resource(type, id);
  }
  OSErr err = ResError();
  // Get1Resource may report no error for an absent resource. With this substitution a noErr result
  // goes together with a non-null handle.
  if (err == noErr && !h) err = resNotFound;
  if (out) *out = h;
  return err;
}

OSErr GetIndResFromFile(int16_t file, ResType type, int16_t index, bool load, Handle* out) {
  if (out) *out = nullptr;
  CResFileSaver saver(file, true);
  if (OSErr err = SwitchError(saver)) return err;
  if (OSErr err = ResError()) return err;
  Handle h;
  {
    CResLoadSaver loadSaver(load);
    h = Get1IndResource(type, index);
  }
  OSErr err = noErr;
  // Here ResError counts only when there is no handle; GetResFromFile returns an error even beside
  // a handle.
  if (!h) {
    err = ResError();
    if (err == noErr) err = resNotFound;
  }
  if (out) *out = h;
  return err;
}

int16_t CountResInFile(int16_t file, ResType type) {
  CResFileSaver saver(file, false);
  if (saver.state() != 0) return 0;
  int16_t n = Count1Resources(type);
  if (OSErr err = ResError()) AlertOnError(err, "");
  return n;
}

int32_t CountAllResInFile(int16_t file) {
  CResFileSaver saver(file, false);
  if (saver.state() != 0) return 0;
  // The counts per type are 16-bit, but their sum can pass 32767.
  int32_t total = 0;
  int16_t types = Count1Types();
  for (int16_t i = 1; i <= types; ++i) {
    ResType type = 0;
    Get1IndType(&type, i);
    if (ResError() == noErr) total += Count1Resources(type);
  }
  return total;
}

Size GetResSizeInFile(int16_t file, ResType type, int16_t id) {
  CResFileSaver saver(file, false);
  if (saver.state() != 0) return 0;
  Handle h = Get1Resource(type, id);
  // Zero therefore stands for an absent resource as well as for one without data.
  if (!h) return 0;
  // With loading off the handle comes back empty; the stored size is still the answer.
  return *h ? GetHandleSize(h) : GetMaxResourceSize(h);
}

OSErr AddResToFile(Handle h, int16_t file, ResType type, int16_t id, const char* name) {
  CResFileSaver saver(file, false);
  if (OSErr err = SwitchError(saver)) return err;
  if (OSErr err = ResError()) return err;
  const char* n = name ? name : "";
  addresource(h, type, id, n);
  OSErr err = ResError();
  if (err == noErr) return noErr;
  // Retry after writing the file the handle already belongs to; a plain memory handle has no
  // such file and is not retried.
  int16_t home = HomeResFile(h);
  // HomeResFile has replaced ResError by now, so the first failure is returned from err.
  if (ResError() != noErr || home < 0) return err;
  UpdateResFileCk(home);
  addresource(h, type, id, n);
  return ResError();
}

OSErr RemoveResHandle(Handle& h, bool write) {
  if (!h) return nilHandleErr;
  int16_t home = HomeResFile(h);
  if (OSErr err = ResError()) return err;
  CResFileSaver saver(home, false);
  if (OSErr err = SwitchError(saver)) return err;
  // An unloaded resource still frees its stored size in the file.
  Size size = *h ? GetHandleSize(h) : GetMaxResourceSize(h);
  if (size < 0) size = 0;
  // The type and id must be read before RemoveResource, after which the handle is plain memory and
  // has neither.
  if (gObserver) {
    int16_t id = 0;
    ResType type = 0;
    char name[256];
    getresinfo(h, &id, &type, name);
    gObserver(ResAccessEvent::kRemoved, home, type, id);
  }
  RemoveResource(h);
  if (OSErr err = ResError()) return err;
  // Counted after a successful removal and before the optional write. Removing 100 and then 40
  // bytes from the document without writing leaves 140; a further removal with write set ends at
  // 0.
  if (home == refnums.docRefNum) gDocFreedBytes += size;
  if (write) UpdateResFileCk(home);
  if (*h) {
    DisposeHandle(h);
    h = nullptr;
  }
  return noErr;
}

OSErr DeleteResFromFile(int16_t file, ResType type, int16_t id, bool write) {
  Handle h = nullptr;
  // Loading is off to avoid reading data that is about to go. A resource not yet in memory arrives
  // as an empty handle, which DisposeLeftover frees; data already in memory is disposed by
  // RemoveResHandle.
  if (OSErr err = GetResFromFile(file, type, id, false, &h)) return err;
  OSErr err = RemoveResHandle(h, write);
  if (err == noErr) DisposeLeftover(h);
  return err;
}

OSErr DeleteAllResOfType(int16_t file, ResType type, bool write) {
  // Highest index first, so the indexes still to come stay valid.
  for (int16_t n = CountResInFile(file, type); n > 0; --n) {
    Handle h = nullptr;
    if (OSErr err = GetIndResFromFile(file, type, n, false, &h)) return err;
    // The write is put off to a single update after the loop. An error return skips that update,
    // and the removals already made stay in the resource map in memory.
    if (OSErr err = RemoveResHandle(h, false)) return err;
    DisposeLeftover(h);
  }
  if (write) UpdateResFileCk(file);
  return noErr;
}

void CopyIndResource(int16_t from, int16_t to, ResType fromType, ResType toType, int16_t index) {
  // With one file and one type, the step that clears the way in the target would remove the very
  // resource being copied.
  if (from == to) return;
  // Asking with loading off first shows whether the data was already in memory, which decides how
  // the source is left at the end.
  Handle src = Get1IndResInFile(from, fromType, index, false);
  if (!src) return;
  bool wasLoaded = *src != nullptr;
  SignedByte savedState = 0;
  if (wasLoaded) {
    savedState = HGetState(src);
  } else {
    src = Get1IndResInFile(from, fromType, index, true);
    if (!src || !*src) return;
  }
  // Allocating the copy below may purge memory, and the source data must survive that.
  HNoPurge(src);
  int16_t id = 0;
  ResType type = 0;
  Str255 name;
  name[0] = 0;
  GetResInfo(src, &id, &type, name);
  if (ResError() == noErr) {
    CResFileSaver saver(to, false);
    if (saver.state() == 0) {
      // A resource with the same id in the target is replaced. Its removal is not written here,
      // but it counts as freed bytes when the target is the document.
      if (Handle existing = Get1Resource(toType, id)) {
        if (RemoveResHandle(existing, false) == noErr) DisposeLeftover(existing);
      }
      // HandToHand replaces this pointer with a duplicate. AddResource needs a handle that is not
      // yet a resource, and src still belongs to the source file.
      Handle copy = src;
      if (HandToHand(&copy) == noErr) {
        AddResource(copy, toType, id, name);
        if (ResError() == noErr) {
          // Once added, the copy belongs to the Resource Manager and may be made purgeable; after
          // a failed add it is still plain memory and is disposed here.
          HPurge(copy);
        } else {
          DisposeHandle(copy);
        }
      }
    }
  }
  // Leaves the source as it was found: a loaded one gets its state byte back, which undoes
  // HNoPurge, and one loaded just for the copy is emptied again.
  if (wasLoaded) {
    HSetState(src, savedState);
  } else {
    HPurge(src);
    EmptyHandle(src);
  }
}

void CopyIndResourceSameType(int16_t from, int16_t to, ResType type, int16_t index) {
  CopyIndResource(from, to, type, type, index);
}

void CopyResourcesOfType(int16_t from, int16_t to, ResType fromType, ResType toType) {
  if (UseResFileCk(from) != noErr) return;
  int16_t n = Count1Resources(fromType);
  for (int16_t i = 1; i <= n; ++i) {
    AdvanceBusyCursor();
    CopyIndResource(from, to, fromType, toType, i);
  }
}

void CopyAllResources(int16_t from, int16_t to) {
  if (UseResFileCk(from) != noErr) return;
  int16_t types = Count1Types();
  for (int16_t t = 1; t <= types; ++t) {
    ResType type = 0;
    // Get1IndType and Count1Resources read the current file, so this loop relies on
    // CopyIndResource switching back to the source file after its work.
    Get1IndType(&type, t);
    if (ResError() != noErr) continue;
    int16_t n = Count1Resources(type);
    for (int16_t i = 1; i <= n; ++i) {
      AdvanceBusyCursor();
      CopyIndResourceSameType(from, to, type, i);
    }
  }
}

// ---- Quiet family ----

OSErr AddResInFile(Handle h, int16_t file, ResType type, int16_t id, const char* name) {
  CResFileSaver saver(file, true);
  if (OSErr err = SwitchError(saver)) return err;
  addresource(h, type, id, name ? name : "");
  // The result is taken before the saver's destructor runs, so switching back cannot replace it.
  return ResError();
}

int16_t Count1ResInFile(int16_t file, ResType type) {
  CResFileSaver saver(file, true);
  if (saver.state() != 0) return 0;
  return Count1Resources(type);
}

Handle Get1ResInFile(int16_t file, ResType type, int16_t id, bool load) {
  CResFileSaver saver(file, true);
  if (saver.state() != 0) return nullptr;
  CResLoadSaver loadSaver(load);
  return Get1Resource(type, id);
}

Handle Get1IndResInFile(int16_t file, ResType type, int16_t index, bool load) {
  CResFileSaver saver(file, true);
  if (saver.state() != 0) return nullptr;
  CResLoadSaver loadSaver(load);
  return Get1IndResource(type, index);
}

bool Get1StringInFile(int16_t file, int16_t id, std::string* out) {
  // Zero is refused here too, while CResFileSaver turns away just negative references.
  if (file <= 0) return false;
  Handle h = Get1ResInFile(file, FourCC("STR "), id, true);
  if (!h || !*h || GetHandleSize(h) < 1) return false;
  const auto* p = reinterpret_cast<const uint8_t*>(*h);
  // The first byte is the length, cut to what the handle holds: a 10-byte handle whose length byte
  // says 200 gives 9 characters.
  const size_t n = std::min<size_t>(p[0], size_t(GetHandleSize(h)) - 1);
  out->assign(reinterpret_cast<const char*>(p + 1), n);
  return true;
}

static void RemoveAndDispose(Handle h) {
  RemoveResource(h);
  // A removed resource is plain memory and ours to dispose. If the removal failed, the handle
  // still belongs to the Resource Manager and must be left alone.
  if (ResError() == noErr) DisposeHandle(h);
}

void RemoveResInFile(int16_t file, ResType type, int16_t id) {
  if (Handle h = Get1ResInFile(file, type, id, false)) RemoveAndDispose(h);
}

void RemoveAllResInFile(int16_t file, ResType type) {
  // Counts down because a removal shifts the indexes above it. A resource that cannot be fetched
  // or removed is passed over, whereas DeleteAllResOfType stops at the first error.
  for (int16_t n = Count1ResInFile(file, type); n > 0; --n) {
    if (Handle h = Get1IndResInFile(file, type, n, false)) RemoveAndDispose(h);
  }
}

// ---- Handle queries ----

int16_t GetResID(Handle h) {
  int16_t id = 0;
  ResType type = 0;
  char name[256];
  getresinfo(h, &id, &type, name);
  // Zero can also be a genuine id; ResError still tells the two apart after the return.
  return ResError() == noErr ? id : 0;
}

ResType GetResType(Handle h) {
  int16_t id = 0;
  ResType type = 0;
  char name[256];
  getresinfo(h, &id, &type, name);
  return ResError() == noErr ? type : 0;
}

OSErr GetResName(Handle h, char* out) {
  int16_t id = 0;
  ResType type = 0;
  char name[256] = {};
  getresinfo(h, &id, &type, name);
  OSErr err = ResError();
  if (out) {
    if (err == noErr) {
      // Forces an end inside the buffer, so at most 255 characters and the zero reach out.
      name[255] = '\0';
      std::memcpy(out, name, std::strlen(name) + 1);
    } else {
      out[0] = '\0';
    }
  }
  return err;
}

bool IsResourceHandle(Handle h) {
  if (!h) return false;
  SignedByte before = HGetState(h);
  // Setting the resource bit (0x20) changes nothing if it was already set. A purgeable plain
  // handle goes from 0x40 to 0x60 and so differs, while a purgeable resource stays at 0x60; the
  // old state is put back either way.
  HSetRBit(h);
  SignedByte after = HGetState(h);
  HSetState(h, before);
  return before == after;
}

void OSTypeToCString(ResType type, char* out) {
  // The caller's buffer needs five bytes; no byte order conversion is made.
  std::memcpy(out, &type, 4);
  out[4] = '\0';
}
