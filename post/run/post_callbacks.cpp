#include "post/run/post_callbacks.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "services/qa_log.h"

namespace {

std::vector<std::pair<int32_t, PostCallBack>>& CallBacks() {
  static std::vector<std::pair<int32_t, PostCallBack>> list;
  return list;
}

std::map<std::string, CustomPostCommand>& CustomCommands() {
  static std::map<std::string, CustomPostCommand> map;
  return map;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

bool AddPostCallBack(int32_t event, PostCallBack cb) {
  if (!cb) return false;
  CallBacks().emplace_back(event, cb);
  return true;
}

void RemovePostCallBack(int32_t event, PostCallBack cb) {
  auto& list = CallBacks();
  list.erase(std::remove(list.begin(), list.end(), std::make_pair(event, cb)), list.end());
}

void ClearPostCallBacks() { CallBacks().clear(); }

int32_t CallPostCallBacks(int32_t event, void* data, bool stopEarly) {
  int32_t result = 0;
  // The callbacks of the event are copied first: a callback may register or remove callbacks
  // while it runs. Most events have none, and this runs for every record, so an event without
  // callbacks copies nothing.
  if (CallBacks().empty() || !HavePostCallBacks(event)) return result;
  std::vector<PostCallBack> list;
  for (const auto& [ev, cb] : CallBacks())
    if (ev == event) list.push_back(cb);
  for (const PostCallBack cb : list) {
    result = cb(event, data);
    if (stopEarly && result < 0) break;
  }
  return result;
}

bool HavePostCallBacks(int32_t event) {
  for (const auto& e : CallBacks())
    if (e.first == event) return true;
  return false;
}

bool AddCustomPostCommand(const std::string& name, CustomPostCommand cb) {
  if (name.empty() || !cb) return false;
  CustomCommands()[Upper(name)] = cb;
  return true;
}

void RemoveCustomPostCommand(const std::string& name) { CustomCommands().erase(Upper(name)); }

CustomPostCommand FindCustomPostCommand(const std::string& name) {
  auto it = CustomCommands().find(Upper(name));
  return it == CustomCommands().end() ? nullptr : it->second;
}
