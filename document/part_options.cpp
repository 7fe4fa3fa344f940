/*
 * Holds one on/off option of the open part in a global and mirrors it in a one-byte resource of
 * the part. Loading prefers the resource and falls back on the presence of the option file,
 * storing that answer in the part; setting replaces the resource. LoadHaasLocalCP1 must run for
 * each part opened or made, or the global keeps the previous part's value.
 */
#include "document/part_options.h"

#include "document/part_io.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/folders.h"
#include "services/res_access.h"

#include <cstdio>
#include <string>

namespace {

const ResType kLocalCP1Type = FourCC("LCP1");
constexpr int16_t kLocalCP1Id = 0;

bool gLocalCP1 = false;

bool PartOpen() { return rPart.open != 0; }

// Whether the option file can be opened for reading in the system folder.
bool OptionFileExists() {
  char folder[kZmkPathMax] = {};
  if (zmk_getWDPath(GetSystemFolderVol(), folder, sizeof folder) != noErr) return false;
  const std::string path = std::string(folder) + kLocalCP1OptionFile;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

// A new 'LCP1' 0 of one byte in the part, purgeable. Without the part's file (a part that exists
// only in memory) nothing is written.
void AddOptionResource(bool value) {
  if (refnums.docRefNum <= 0) return;
  Handle h = NewHandle(1);
  if (!h) return;
  **h = value ? 1 : 0;
  AddDocRes(h, kLocalCP1Type, kLocalCP1Id, "");
  // The home file shows whether the add worked. If it did, the resource file owns the handle; if
  // not, it is still ours to dispose of.
  if (HomeResFile(h) == refnums.docRefNum) SetResAttrs(h, int16_t(GetResAttrs(h) | resPurgeable));
  else DisposeHandle(h);
}

}  // namespace

bool GetHaasLocalCP1() { return PartOpen() && gLocalCP1; }

void LoadHaasLocalCP1() {
  gLocalCP1 = false;
  if (!PartOpen()) return;
  if (refnums.docRefNum > 0) {
    if (Handle h = GetDocRes(kLocalCP1Type, kLocalCP1Id, true)) {
      // Only the byte 1 means on. An empty resource or a 2 reads as off, and the option file is
      // then not consulted.
      gLocalCP1 = GetHandleSize(h) >= 1 && **h == 1;
      return;
    }
  }
  gLocalCP1 = OptionFileExists();
  AddOptionResource(gLocalCP1);
}

void SetHaasLocalCP1Ex(bool value) {
  if (!PartOpen() || value == gLocalCP1) return;
  if (refnums.docRefNum > 0) {
    if (Handle old = GetDocRes(kLocalCP1Type, kLocalCP1Id, false)) {
      RemoveResource(old);
      DisposeHandle(old);
    }
  }
  AddOptionResource(value);
  gLocalCP1 = value;
}

extern "C" int32_t qvi_GetHaasLocalCP1(int32_t* out) {
  if (!out) return -1;
  *out = GetHaasLocalCP1() ? 1 : 0;
  return 0;
}
extern "C" int32_t qvi_SetHaasLocalCP1(int32_t flag) {
  SetHaasLocalCP1Ex(flag != 0);
  return 0;
}
