#include "platform/native_windows.h"

#include <map>
#include <string>

namespace {

struct PromptState {
  int32_t state = 0;
  std::string text;
};

// By window record; a record that is no longer a live window answers none.
std::map<WindowPtr, PromptState>& States() {
  static std::map<WindowPtr, PromptState> states;
  return states;
}

const PromptState* Find(WindowPtr window) {
  auto& s = States();
  auto it = s.find(window);
  if (it == s.end()) return nullptr;
  if (!IsValidWindowPtr(window)) {
    s.erase(it);
    return nullptr;
  }
  return &it->second;
}

}  // namespace

void ZMKXSetPromptState(WindowPtr window, int32_t state, const char* text) {
  if (!window || !IsValidWindowPtr(window)) return;
  if (state == 0) {
    States().erase(window);
    return;
  }
  States()[window] = PromptState{state, text ? std::string(text) : std::string()};
}

int32_t ZMKXGetPromptState(WindowPtr window) {
  const PromptState* p = Find(window);
  return p ? p->state : 0;
}

const char* ZMKXGetPromptStateText(WindowPtr window) {
  const PromptState* p = Find(window);
  return p ? p->text.c_str() : "";
}
