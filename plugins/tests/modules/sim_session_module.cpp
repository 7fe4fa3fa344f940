// A stand-in for the machine-simulation module. Every slot call is written as one line,
// "slot <n> <arguments>", to the file named by KV_SIM_RECORD. Built four ways:
//   SIM_VERSION=<n>   the version slot 0 reports (26 is accepted by the program)
//   SIM_NO_ENTRY      no "GetSimSession" at all
//   SIM_NULL_SESSION  "GetSimSession" answers null
// What the boolean slots answer comes from KV_SIM_ANSWERS ("49=1,56=1"), read each time the
// object is handed out; others answer 7 so that a test sees the module's value come back.
// When KV_SIM_DEFAULTS_PREFS is set, slot 1 stores that text as the defaults file's record
// (code 3) and reads it back (code 2); KV_SIM_PART_PREFS is stored as the part's record
// (code 1) at the first render start (slots 8 and 78) or window request (slot 33) while a part
// is open.
#include "plugins/simbridge/sim_session.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Record(const std::string& line) {
  const char* path = std::getenv("KV_SIM_RECORD");
  FILE* f = path ? std::fopen(path, "a") : nullptr;
  if (!f) return;
  std::fprintf(f, "%s\n", line.c_str());
  std::fclose(f);
}

std::string Slot(int n) { return "slot " + std::to_string(n); }
std::string PtrText(const void* p) {
  char b[32];
  std::snprintf(b, sizeof b, "%s", p ? "ptr" : "null");
  return b;
}

int Answer(int slot, int fallback) {
  const char* s = std::getenv("KV_SIM_ANSWERS");
  if (!s) return fallback;
  const std::string key = std::to_string(slot) + "=";
  std::string all = std::string(",") + s;
  const size_t at = all.find("," + key);
  if (at == std::string::npos) return fallback;
  return std::atoi(all.c_str() + at + 1 + key.size());
}

SimHostProc gHost = nullptr;
bool gPartStored = false;

void StorePartPrefs() {
  const char* text = std::getenv("KV_SIM_PART_PREFS");
  if (!gHost || !text || gPartStored) return;
  // Code 0 asks for the part's record: stored only once a part is there to take it.
  void* data = nullptr;
  int32_t length = 0;
  gHost(0, reinterpret_cast<intptr_t>(&data), reinterpret_cast<intptr_t>(&length));
  gHost(1, reinterpret_cast<intptr_t>(text), intptr_t(std::strlen(text)));
  data = nullptr;
  length = 0;
  gHost(0, reinterpret_cast<intptr_t>(&data), reinterpret_cast<intptr_t>(&length));
  if (length == int32_t(std::strlen(text)) && std::memcmp(data, text, size_t(length)) == 0) {
    gPartStored = true;
    Record("part record stored");
  }
}

class TestSession final : public SimSession {
 public:
  int32_t GetInterfaceVersion() override {
    Record(Slot(0));
    return SIM_VERSION;
  }
  void SetHostCallback(SimHostProc proc, intptr_t zero) override {
    Record(Slot(1) + " " + PtrText(reinterpret_cast<void*>(proc)) + " " + std::to_string(zero));
    gHost = proc;
    if (const char* text = std::getenv("KV_SIM_DEFAULTS_PREFS")) {
      proc(3, reinterpret_cast<intptr_t>(text), intptr_t(std::strlen(text)));
      void* data = nullptr;
      int32_t length = 0;
      proc(2, reinterpret_cast<intptr_t>(&data), reinterpret_cast<intptr_t>(&length));
      if (length == int32_t(std::strlen(text)) && std::memcmp(data, text, size_t(length)) == 0)
        Record("defaults record stored");
    }
  }
  int32_t OnLayoutSaved() override {
    Record(Slot(2));
    return 0;
  }
  void SetPlaybackFlag(bool playing) override { Record(Slot(4) + " " + std::to_string(playing)); }
  int32_t ReleaseGeomWindow(int32_t zero) override {
    Record(Slot(7) + " " + std::to_string(zero));
    return 7;
  }
  int32_t InitRender(int32_t mode) override {
    Record(Slot(8) + " " + std::to_string(mode));
    StorePartPrefs();
    return 7;
  }
  void SetPlaybackValue(int16_t value) override { Record(Slot(13) + " " + std::to_string(value)); }
  void Redraw() override { Record(Slot(14)); }
  void SetDisplayMode(int32_t mode) override { Record(Slot(20) + " " + std::to_string(mode)); }
  int32_t ShowSimWindow(void* mainWindow, int32_t flag) override {
    Record(Slot(33) + " " + PtrText(mainWindow) + " " + std::to_string(flag));
    StorePartPrefs();
    return 7;
  }
  void EndPlayback(int32_t zero) override { Record(Slot(34) + " " + std::to_string(zero)); }
  int32_t OnPlaybackPrefsChanged() override {
    Record(Slot(36));
    return 7;
  }
  const void* GetPreviewImage() override {
    Record(Slot(40));
    // Two pixels, blue then red; a byte count that does not match its size when
    // KV_SIM_ANSWERS holds "40=0".
    static struct {
      SimPreviewImage head;
      uint8_t pixels[6];
    } image = {{6, 2, 1, 0}, {255, 0, 0, 0, 0, 255}};
    image.head.byteCount = Answer(40, 1) ? 6 : 5;
    return &image;
  }
  int32_t SetDisplayToggles(bool first, bool second) override {
    Record(Slot(41) + " " + std::to_string(first) + " " + std::to_string(second));
    return 7;
  }
  bool ProbeRender(int32_t a, int32_t b, int32_t c, int32_t count, int32_t* outA, int32_t* outB, int32_t flag,
                   intptr_t zero, void* outRecord, intptr_t zero2) override {
    Record(Slot(45) + " " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " " +
           std::to_string(count) + " " + std::to_string(flag) + " " + std::to_string(zero) + " " +
           std::to_string(zero2));
    if (outA) *outA = 11;
    if (outB) *outB = 12;
    if (outRecord && flag == 2) {
      // A wall-thickness measurement: its two points and its thickness.
      const double wall[7] = {1, 2, 3, 1, 2, 3.25, 0.25};
      std::memcpy(outRecord, wall, sizeof wall);
    } else if (outRecord) {
      const double point[3] = {1.5, -2.5, 3.5};
      std::memcpy(outRecord, point, sizeof point);
    }
    return Answer(45, 1) != 0;
  }
  bool SaveImage(const char* path) override {
    Record(Slot(46) + " " + (path ? path : ""));
    return true;
  }
  bool PrintView(void* deviceContext, bool flag) override {
    Record(Slot(47) + " " + std::to_string(flag));
    return true;
  }
  bool GetViewPoint(double* point3) override {
    Record(Slot(48));
    if (point3) point3[0] = 1, point3[1] = 2, point3[2] = 3;
    return Answer(48, 1) != 0;
  }
  bool DrawsGeomWindow() override {
    Record(Slot(49));
    return Answer(49, 0) != 0;
  }
  int32_t GetMachinePath(char* buffer) override {
    Record(Slot(51));
    if (buffer) std::strcpy(buffer, "sim machine");
    return 7;
  }
  int32_t SetMachinePath(const char* path) override {
    Record(Slot(52) + " " + (path ? path : ""));
    return 7;
  }
  bool SuppressesUserMetric() override {
    Record(Slot(55));
    return Answer(55, 0) != 0;
  }
  bool IsStockReady(int32_t zero) override {
    Record(Slot(56) + " " + std::to_string(zero));
    return Answer(56, 1) != 0;
  }
  int32_t RewindStock(int32_t zero) override {
    Record(Slot(58) + " " + std::to_string(zero));
    return 7;
  }
  int32_t ClearStock(int32_t zero) override {
    Record(Slot(59) + " " + std::to_string(zero));
    return 7;
  }
  int32_t GetDisplaySettings(int32_t which, void* record) override {
    Record(Slot(60) + " " + std::to_string(which));
    if (record) std::memset(record, 0x5A, 4042);
    return 7;
  }
  int32_t SetDisplaySettings(int32_t which, const void* record) override {
    Record(Slot(61) + " " + std::to_string(which) + " " +
           std::to_string(record ? int(static_cast<const unsigned char*>(record)[0]) : -1));
    return 7;
  }
  double GetRenderVolume(int32_t workPiece, intptr_t zero) override {
    Record(Slot(67) + " " + std::to_string(workPiece) + " " + std::to_string(zero));
    return 7.5;
  }
  void OnViewportsChanged() override { Record(Slot(69)); }
  void SetViewportState(int32_t state, intptr_t zero) override {
    Record(Slot(70) + " " + std::to_string(state) + " " + std::to_string(zero));
  }
  int32_t ManageCustMachComponent(void* data, int32_t code, int64_t value) override {
    Record(Slot(71) + " " + PtrText(data) + " " + std::to_string(code) + " " + std::to_string(value));
    return 7;
  }
  int32_t SetSimulationCallback(int32_t kind, void* proc, intptr_t user) override {
    Record(Slot(72) + " " + std::to_string(kind) + " " + PtrText(proc) + " " + std::to_string(user));
    return 7;
  }
  int32_t ClearSimulationCallback(int32_t kind, intptr_t user) override {
    Record(Slot(73) + " " + std::to_string(kind) + " " + std::to_string(user));
    return 7;
  }
  int32_t SetRenderPalette(bool on, int32_t mode) override {
    Record(Slot(74) + " " + std::to_string(on) + " " + std::to_string(mode));
    return 7;
  }
  int32_t SetSimulationData(void* data, int32_t code, int64_t value) override {
    Record(Slot(75) + " " + PtrText(data) + " " + std::to_string(code) + " " + std::to_string(value));
    return 7;
  }
  int32_t GetSimulationData(void* data, int32_t code, void* out) override {
    Record(Slot(76) + " " + PtrText(data) + " " + std::to_string(code) + " " + PtrText(out));
    return 7;
  }
  int32_t AttachRenderWindow(int32_t one, void* nativeWindow, intptr_t zero) override {
    Record(Slot(77) + " " + std::to_string(one) + " " + PtrText(nativeWindow) + " " + std::to_string(zero));
    return 7;
  }
  int32_t StartRender(int32_t renderMode) override {
    Record(Slot(78) + " " + std::to_string(renderMode));
    StorePartPrefs();
    return 7;
  }
  int32_t PreviewMessage(void* window, int32_t message, intptr_t a, intptr_t b) override {
    std::string line = Slot(80) + " " + PtrText(window) + " " + std::to_string(message) + " " + std::to_string(a) + " ";
    // The tool picture message hands a 32-byte record: its bytes are written, in hex, instead of
    // its address.
    if (message == 11 && b) {
      const auto* bytes = reinterpret_cast<const unsigned char*>(b);
      char hex[3];
      for (int i = 0; i < 32; ++i) {
        std::snprintf(hex, sizeof hex, "%02x", bytes[i]);
        line += hex;
      }
    } else {
      line += std::to_string(b);
    }
    Record(line);
    return Answer(80, 7);
  }
  void SetPlaybackState(bool first, bool second) override {
    Record(Slot(81) + " " + std::to_string(first) + " " + std::to_string(second));
  }
  int32_t FrameBufferRender(int32_t value, int64_t a, int64_t b, int64_t c) override {
    Record(Slot(82) + " " + std::to_string(value) + " " + std::to_string(a) + " " + std::to_string(b) + " " +
           std::to_string(c));
    return 7;
  }
};

TestSession gSession;

}  // namespace

// A test asks the module to call the host back, as the real module does at its own times.
extern "C" __attribute__((visibility("default"))) int32_t SimTestHostCall(int32_t code, intptr_t a, intptr_t b) {
  return gHost ? gHost(code, a, b) : -99;
}

#ifndef SIM_NO_ENTRY
extern "C" __attribute__((visibility("default"))) SimSession* GetSimSession() {
#ifdef SIM_NULL_SESSION
  return nullptr;
#else
  return &gSession;
#endif
}
#endif
