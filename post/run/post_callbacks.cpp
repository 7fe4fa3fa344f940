#include "post/run/post_callbacks.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "services/qa_log.h"

namespace post_callbacks_detail {
// One bit for each event 0 to 30 that has a callback, bit 31 for any other event: the record
// loop asks twice a record, and an event without callbacks is then told by one test.
uint32_t eventMask = 0;
}  // namespace post_callbacks_detail

namespace {

uint32_t& gEventMask = post_callbacks_detail::eventMask;

std::vector<std::pair<int32_t, PostCallBack>>& CallBacks() {
  static std::vector<std::pair<int32_t, PostCallBack>> list;
  return list;
}

uint32_t EventBit(int32_t event) { return event >= 0 && event < 31 ? 1u << event : 1u << 31; }
void RemakeEventMask() {
  gEventMask = 0;
  for (const auto& e : CallBacks()) gEventMask |= EventBit(e.first);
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
  gEventMask |= EventBit(event);
  return true;
}

void RemovePostCallBack(int32_t event, PostCallBack cb) {
  auto& list = CallBacks();
  list.erase(std::remove(list.begin(), list.end(), std::make_pair(event, cb)), list.end());
  RemakeEventMask();
}

void ClearPostCallBacks() {
  CallBacks().clear();
  gEventMask = 0;
}

namespace {
// The callbacks of the event are copied first: a callback may register or remove callbacks
// while it runs. Kept out of line: the record loop asks twice a record, and the test for an
// event without callbacks then sets up no frame for the copy.
[[gnu::noinline]] int32_t RunPostCallBacks(int32_t event, void* data, bool stopEarly) {
  int32_t result = 0;
  if (!HavePostCallBacks(event)) return result;
  std::vector<PostCallBack> list;
  for (const auto& [ev, cb] : CallBacks())
    if (ev == event) list.push_back(cb);
  for (const PostCallBack cb : list) {
    result = cb(event, data);
    if (stopEarly && result < 0) break;
  }
  return result;
}
}  // namespace

int32_t CallPostCallBacks(int32_t event, void* data, bool stopEarly) {
  // Most events have none: told by one test.
  if (!(gEventMask & EventBit(event))) return 0;
  return RunPostCallBacks(event, data, stopEarly);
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
