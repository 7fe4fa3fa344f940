#include "post/run/named_functions.h"

#include <cstring>
#include <map>

namespace {

// The name in upper case (the C library's ASCII conversion), or false when there is none or it
// would not fit the 256-byte conversion buffer.
bool UpperName(const char* name, std::string& out) {
  if (!name) return false;
  const size_t n = strnlen(name, kPostFunctionNameMax + 1);
  if (n > kPostFunctionNameMax) return false;
  out.assign(name, n);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return true;
}

// One map per function form; the custom commands have the command form, so they get a tag of
// their own.
template <typename Fn, int Tag = 0>
std::map<std::string, Fn>& Map() {
  static std::map<std::string, Fn> map;
  return map;
}

template <typename Fn, int Tag = 0>
bool Set(const char* name, Fn fn, bool overwrite) {
  std::string key;
  if (!fn || !UpperName(name, key)) return false;
  auto& map = Map<Fn, Tag>();
  const auto it = map.find(key);
  if (it != map.end() && !overwrite) return false;
  map[key] = fn;
  return true;
}

template <typename Fn, int Tag = 0>
bool Remove(const char* name) {
  std::string key;
  return UpperName(name, key) && Map<Fn, Tag>().erase(key) > 0;
}

template <typename Fn, int Tag = 0>
Fn Find(const char* name) {
  std::string key;
  if (!UpperName(name, key)) return nullptr;
  const auto& map = Map<Fn, Tag>();
  const auto it = map.find(key);
  return it == map.end() ? nullptr : it->second;
}

constexpr int kCustomTag = 1;

}  // namespace

bool AddPostBooleanFunction(const char* name, PostBooleanFunction fn, bool overwrite) { return Set(name, fn, overwrite); }
bool RemovePostBooleanFunction(const char* name) { return Remove<PostBooleanFunction>(name); }
PostBooleanFunction FindPostBooleanFunction(const char* name) { return Find<PostBooleanFunction>(name); }

bool AddPostCommandFunction(const char* name, PostCommandFunction fn, bool overwrite) { return Set(name, fn, overwrite); }
bool RemovePostCommandFunction(const char* name) { return Remove<PostCommandFunction>(name); }
PostCommandFunction FindPostCallBacks(const char* name) { return Find<PostCommandFunction>(name); }

bool AddCustomPostCommand(const char* name, CustomPostCommand fn, bool overwrite) {
  return Set<CustomPostCommand, kCustomTag>(name, fn, overwrite);
}
bool RemoveCustomPostCommand(const char* name) { return Remove<CustomPostCommand, kCustomTag>(name); }
CustomPostCommand FindCustomPostCommand(const char* name) { return Find<CustomPostCommand, kCustomTag>(name); }

bool AddPostNumberCallBack(const char* name, PostNumberCallBack fn, bool overwrite) { return Set(name, fn, overwrite); }
bool RemovePostNumberCallBack(const char* name) { return Remove<PostNumberCallBack>(name); }
PostNumberCallBack FindPostNumberCallBack(const char* name) { return Find<PostNumberCallBack>(name); }

bool AddPostStringCallBack(const char* name, PostStringCallBack fn, bool overwrite) { return Set(name, fn, overwrite); }
bool RemovePostStringCallBack(const char* name) { return Remove<PostStringCallBack>(name); }
PostStringCallBack FindPostStringCallBack(const char* name) { return Find<PostStringCallBack>(name); }

void ClearNamedPostFunctions() {
  Map<PostBooleanFunction>().clear();
  Map<PostCommandFunction>().clear();
  Map<CustomPostCommand, kCustomTag>().clear();
  Map<PostNumberCallBack>().clear();
  Map<PostStringCallBack>().clear();
}
