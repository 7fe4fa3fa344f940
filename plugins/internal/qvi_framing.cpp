#include "plugins/internal/qvi_framing.h"

#include <cstring>

#include "services/plugin_registries.h"

namespace qvi {

int32_t CopyText(std::string_view text, char* buffer, int32_t length) {
  if (!buffer || text.empty()) return kRefused;
  if (length < 0 || static_cast<size_t>(length) < text.size() + 1) return kUndeliverable;
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  return kOk;
}

int32_t CopyTextUpTo(std::string_view text, char* buffer, size_t maximum) {
  if (!buffer) return kRefused;
  if (text.size() + 1 > maximum) return kUndeliverable;
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  return kOk;
}

void (*NamedCallbackEntry(const char* name))() {
  NamedCallbackProc proc = nullptr;
  if (!name || qv_GetNamedCallback(name, &proc) != 0) return nullptr;
  return proc;
}

}  // namespace qvi
