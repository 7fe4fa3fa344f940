// The plug-in interface's front ends of the post callback registries (post/run/): they check
// the event number or the name and pass the rest through. Plug-ins never replace a named
// function that is registered already; the program's own registrations may.
#include <cstddef>
#include <cstring>

#include "platform/mac_str.h"
#include "plugins/api/qv_plugin.h"
#include "post/run/named_functions.h"
#include "post/run/post_callbacks.h"

namespace {

// The structure plug-ins read for event 6 is the one the posting run passes.
static_assert(sizeof(qv_post_line) == sizeof(PostLineEvent) &&
              offsetof(qv_post_line, text) == offsetof(PostLineEvent, text) &&
              offsetof(qv_post_line, flag) == offsetof(PostLineEvent, flag));

bool BadEvent(int32_t event) { return static_cast<uint32_t>(event) >= static_cast<uint32_t>(kPostEventCount); }

// The name in the toolbox's character set, or false for a null name or one that does not fit
// the 256-byte conversion buffer (refused as a null name is).
bool ConvertName(const char* name, char (&out)[kPostFunctionNameMax + 1]) {
  if (!name || strnlen(name, kPostFunctionNameMax + 1) > kPostFunctionNameMax) return false;
  GetMacStr(name, out, sizeof out);
  return true;
}

template <typename Fn>
int32_t SetNamed(const char* name, Fn fn, bool (*add)(const char*, Fn, bool)) {
  char key[kPostFunctionNameMax + 1];
  if (!fn || !ConvertName(name, key)) return -2;
  return add(key, fn, false) ? 0 : -1;
}

int32_t ClearNamed(const char* name, bool (*remove)(const char*)) {
  char key[kPostFunctionNameMax + 1];
  if (!ConvertName(name, key)) return -2;
  return remove(key) ? 0 : -1;
}

}  // namespace

extern "C" {

int32_t qv_SetPostCallBack(int32_t event, qv_post_callback_proc proc) {
  if (BadEvent(event)) return -1;
  AddPostCallBack(event, proc);
  return 0;
}
int32_t qv_ClearPostCallBack(int32_t event, qv_post_callback_proc proc) {
  if (BadEvent(event)) return -1;
  RemovePostCallBack(event, proc);
  return 0;
}

int32_t qv_SetPostBooleanCallBack(const char* name, qv_post_boolean_proc proc) {
  return SetNamed<PostBooleanFunction>(name, proc, &AddPostBooleanFunction);
}
int32_t qv_SetPostCommandCallBack(const char* name, qv_post_command_proc proc) {
  return SetNamed<PostCommandFunction>(name, proc, &AddPostCommandFunction);
}
int32_t qv_SetPostNumberCallBack(const char* name, qv_post_number_proc proc) {
  return SetNamed<PostNumberCallBack>(name, proc, &AddPostNumberCallBack);
}
int32_t qv_SetPostStringCallBack(const char* name, qv_post_string_proc proc) {
  return SetNamed<PostStringCallBack>(name, proc, &AddPostStringCallBack);
}
int32_t qv_ClearPostBooleanCallBack(const char* name) { return ClearNamed(name, &RemovePostBooleanFunction); }
int32_t qv_ClearPostCommandCallBack(const char* name) { return ClearNamed(name, &RemovePostCommandFunction); }
int32_t qv_ClearPostNumberCallBack(const char* name) { return ClearNamed(name, &RemovePostNumberCallBack); }
int32_t qv_ClearPostStringCallBack(const char* name) { return ClearNamed(name, &RemovePostStringCallBack); }

}  // extern "C"
