/*
 * Keeps one static block of fixed-size text fields about the program and its machine, ready to be
 * read from a memory dump or copied out by a plug-in. Registration fills in the machine facts and
 * hooks two procedures into the file events; those then renew the document path and the machine
 * texts, and the OpenGL set-up adds its own. The hooks must be set before registration, which
 * calls them at once.
 */
#include "services/crash_report.h"

#include "services/system_report.h"
#include "services/usage_stats.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

CrashReportBlock gBlock = {sizeof(CrashReportBlock), 1, 0, {}, {}, {}, {}, {}, {}, {},
                           0, 0, {}, {}, {}};
CrashReportHooks gHooks;
bool gRegistered = false;

// N is taken from the array, so a 256-byte field gets at most 255 characters and a terminator;
// null gives an empty field.
template <size_t N>
void CopyField(char (&field)[N], const char* text) {
  std::snprintf(field, N, "%s", text ? text : "");
}

void RefreshMachineTexts() {
  // Emptied first, so that without a hook no text of an earlier machine stays behind.
  gBlock.machineText1[0] = 0;
  gBlock.machineText2[0] = 0;
  if (!gHooks.getMachineText) return;
  gHooks.getMachineText(1, gBlock.machineText1, sizeof gBlock.machineText1);
  gHooks.getMachineText(2, gBlock.machineText2, sizeof gBlock.machineText2);
  // Whatever the hook left, the fields stay terminated.
  gBlock.machineText1[sizeof gBlock.machineText1 - 1] = 0;
  gBlock.machineText2[sizeof gBlock.machineText2 - 1] = 0;
}

}  // namespace

void SetCrashReportHooks(const CrashReportHooks& hooks) { gHooks = hooks; }

void RegisterCrashReportBlock() {
  gBlock.size = sizeof(CrashReportBlock);
  gBlock.version = 1;
  gBlock.documentPath[0] = 0;
  gBlock.machineText1[0] = 0;
  gBlock.glVendor[0] = 0;
  gBlock.glRenderer[0] = 0;
  gBlock.glVersion[0] = 0;
  gBlock.language = gHooks.getLanguage ? gHooks.getLanguage() : 0;
  gBlock.dpiX = 0;
  gBlock.dpiY = 0;
  if (gHooks.getScreenResolution) gHooks.getScreenResolution(&gBlock.dpiX, &gBlock.dpiY);
  CopyField(gBlock.cpu, ProcessorBrandText().c_str());
  CopyField(gBlock.memory, InstalledMemoryText().c_str());
  CopyField(gBlock.os, OperatingSystemText().c_str());
  if (gHooks.addFileEventCallback) {
    for (int32_t event : {0, 1, 4}) gHooks.addFileEventCallback(event, CrashBlockDocumentHook);
    gHooks.addFileEventCallback(5, CrashBlockPartHook);
  }
  gRegistered = true;
}

const CrashReportBlock& GetCrashReportBlock() { return gBlock; }
bool IsCrashReportBlockRegistered() { return gRegistered; }

void CrashBlockDocumentHook(const char* path) {
  CopyField(gBlock.documentPath, path);
  RefreshMachineTexts();
}

// The argument is ignored and the getOpenPartPath hook asked instead. With no part open the block
// keeps its former document path; the machine texts are renewed either way.
void CrashBlockPartHook(const char*) {
  char path[sizeof gBlock.documentPath];
  if (gHooks.getOpenPartPath && gHooks.getOpenPartPath(path, sizeof path)) {
    path[sizeof path - 1] = 0;
    CopyField(gBlock.documentPath, path);
  }
  RefreshMachineTexts();
}

void RecordOpenGLInfo(const char* vendor, const char* renderer, const char* version) {
  // A null or empty text leaves its field as it was, while the usage row is written regardless,
  // with nothing in that place.
  if (vendor && *vendor) CopyField(gBlock.glVendor, vendor);
  if (renderer && *renderer) CopyField(gBlock.glRenderer, renderer);
  if (version && *version) CopyField(gBlock.glVersion, version);
  const std::string row = std::string(vendor ? vendor : "") + " - " + (renderer ? renderer : "") +
                          " - " + (version ? version : "");
  RecordData(kUsageSystemInfo, "OpenGL Info", row.c_str());
}

size_t CopyWERData(void* buffer, size_t n) {
  if (buffer == nullptr) return 0;
  // A plug-in passes its own size: one larger than the block would read past it.
  const size_t count = n < sizeof gBlock ? n : sizeof gBlock;
  std::memcpy(buffer, &gBlock, count);
  return count;
}
