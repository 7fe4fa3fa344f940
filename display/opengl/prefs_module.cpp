/*
 * Converts the display preferences record between bytes and hex text and passes copies of it to
 * one registered callback. Registration loads the stored text, or asks the callback itself to fill
 * the record when that fails, and then hands the result over. Applying a record writes it first
 * and hands it over after a successful write. The callback and the run's OpenGL switch share one
 * static state, and without a callback a hand-over does nothing.
 */
#include "display/opengl/prefs_module.h"

#include "display/opengl/opengl_render.h"
#include "display/opengl/prefs_view_sets.h"
#include "platform/settings.h"
#include "services/log.h"

#include <array>
#include <string>

namespace {

using Callback = int64_t (*)(int32_t, int64_t, void*);

struct ModuleState {
  Callback callback = nullptr;
  bool runOpenGL = false;
};
ModuleState& M() {
  static ModuleState s;
  return s;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The stored record, or false when there is none or it is not a whole record.
bool LoadStoredRecord(std::array<uint8_t, kDisplayPrefsSize>* out) {
  SettingsStatus status = SettingsStatus::ok;
  const std::string text = SettingsReadString(kPrefsModuleKey, kPrefsModuleValue, "", &status);
  if (status != SettingsStatus::ok) return false;
  bool hex = text.size() % 2 == 0;
  for (size_t i = 0; hex && i < text.size(); ++i) hex = HexDigit(text[i]) >= 0;
  // An odd length or a stray character makes `hex` false, which picks the log line below; the
  // decoding after this test can then rely on two valid digits for each byte.
  if (!hex || text.size() != 2 * kDisplayPrefsSize) {
    if (hex)
      KvLogInfo("display preferences: the stored record has %zu bytes, not %zu; the defaults stay",
                text.size() / 2, kDisplayPrefsSize);
    else
      KvLogInfo("display preferences: the stored record is not hex text; the defaults stay");
    return false;
  }
  for (size_t i = 0; i < kDisplayPrefsSize; ++i)
    (*out)[i] = uint8_t(HexDigit(text[2 * i]) * 16 + HexDigit(text[2 * i + 1]));
  return true;
}

// The high half comes first, so 0xA7 becomes "a7", the order LoadStoredRecord multiplies back.
bool StoreRecord(const uint8_t* record) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text(2 * kDisplayPrefsSize, '0');
  for (size_t i = 0; i < kDisplayPrefsSize; ++i) {
    text[2 * i] = kDigits[record[i] >> 4];
    text[2 * i + 1] = kDigits[record[i] & 15];
  }
  return SettingsWriteString(kPrefsModuleKey, kPrefsModuleValue, text.c_str()) == SettingsStatus::ok;
}

// The record is taken by value: the switch is written into this copy and does not reach the bytes
// that were stored.
void HandOver(std::array<uint8_t, kDisplayPrefsSize> record, bool redraw) {
  if (!M().callback) return;
  if (M().runOpenGL) PutPrefsInt(record.data(), kPrefsOpenGLSwitch, 1);
  M().callback(8194, redraw ? 1 : 0, record.data());
}

}  // namespace

int64_t PrefsModuleGetInfo(int32_t message, int64_t argument, void* pointer) {
  switch (message) {
    case 8192: {
      M().callback = reinterpret_cast<Callback>(argument);
      // A zero argument therefore disconnects the present callback and answers 0.
      if (!M().callback) return 0;
      std::array<uint8_t, kDisplayPrefsSize> record{};
      // Without a stored record the renderer's own one goes back, so "-gl" still reaches it.
      if (!LoadStoredRecord(&record)) M().callback(8193, 0, record.data());
      HandOver(record, false);
      return 0;
    }
    case 4097:
      return 0;
    default: {
      int64_t result = 0;
      if (PrefsModuleViewSetMessage(message, argument, pointer, &result)) return result;
      return 0;
    }
  }
}

bool PrefsModuleApply(const uint8_t* record, size_t size, bool redraw) {
  if (!record || size != kDisplayPrefsSize) return false;
  // Storing comes first, so after a failed write the renderer is not given a record that the next
  // run would not find.
  if (!StoreRecord(record)) return false;
  std::array<uint8_t, kDisplayPrefsSize> copy{};
  std::copy(record, record + kDisplayPrefsSize, copy.begin());
  HandOver(copy, redraw);
  return true;
}

void PrefsModuleSetRunOpenGL(bool on) { M().runOpenGL = on; }
bool PrefsModuleRunOpenGL() { return M().runOpenGL; }
void PrefsModuleEnd() { M().callback = nullptr; }
bool PrefsModuleConnected() { return M().callback != nullptr; }
