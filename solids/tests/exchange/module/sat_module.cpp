// A SAT translator module for the tests: it reads nothing. The test hands it the neutral bodies
// to give out (opaque to the module) and the file unit to report, and reads back which entry
// points were called with what.
#include <cstdint>
#include <cstring>
#include <string>

namespace {
void** gBodies = nullptr;
int32_t gCount = 0;
double gUnit = -1;
std::string gLog;
void Log(const std::string& s) { gLog += s + ";"; }
}  // namespace

#define KV_EXPORT extern "C" __attribute__((visibility("default")))

KV_EXPORT void KvTestSatSetup(void** bodies, int32_t count, double fileUnit) {
  gBodies = bodies;
  gCount = count;
  gUnit = fileUnit;
  gLog.clear();
}
KV_EXPORT const char* KvTestSatLog() { return gLog.c_str(); }

KV_EXPORT void AiLibraryInit() { Log("init"); }
KV_EXPORT void AiLibraryExit() { Log("exit"); }
KV_EXPORT void AiUniversalSetAutoHeal(int32_t heal) { Log("heal " + std::to_string(heal)); }

static int32_t Import(const char* name, const char*, uint8_t* header, int32_t textForm, uint64_t* handle) {
  Log(std::string(name) + " " + std::to_string(textForm));
  // A header as a file gives it: version 7.00, four numbers, two texts of three, two reals.
  const int32_t version = 700, numbers[4] = {11, 22, 33, 44};
  static const char* const texts[3] = {"Test product", nullptr, "Sun Dec 20 2026"};
  const double reals[2] = {1e-6, 1e-10};
  std::memcpy(header, &version, 4);
  std::memcpy(header + 8, numbers, 16);
  std::memcpy(header + 24, texts, 24);
  std::memcpy(header + 48, &gUnit, 8);
  std::memcpy(header + 56, reals, 16);
  *handle = 7;
  return gCount;
}
KV_EXPORT int32_t AiSatImportC(const char* path, uint8_t* header, int32_t textForm, uint64_t* handle) {
  return Import("sat", path, header, textForm, handle);
}
KV_EXPORT int32_t AiASatImportC(const char* path, uint8_t* header, int32_t textForm, uint64_t* handle) {
  return Import("asat", path, header, textForm, handle);
}
KV_EXPORT void AiBoxC(uint64_t, double* box) {
  const double fixed[6] = {-1, -2, -3, 4, 5, 6};  // minimum, then maximum, in file units
  std::memcpy(box, fixed, sizeof fixed);
}
KV_EXPORT void AiTransformScaleC(uint64_t, double factor, int32_t) { Log("scale " + std::to_string(factor)); }
// Body i handed over (the caller owns it); a null slot is a body that fails conversion.
KV_EXPORT void* AiUniversalExportC(uint64_t, int32_t index, uint8_t convert) {
  Log("export " + std::to_string(index) + " " + std::to_string(convert));
  if (index < 0 || index >= gCount || !gBodies) return nullptr;
  void* b = gBodies[index];
  gBodies[index] = nullptr;
  return b;
}
