#include "post/run/post_callbacks.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/in_win_dialog.h"

namespace post_callbacks_detail {
uint32_t eventMask = 0;
}  // namespace post_callbacks_detail

namespace {

using List = std::vector<PostCallBack>;

std::array<List, kPostEventCount>& Lists() {
  static std::array<List, kPostEventCount> lists;
  return lists;
}

bool ValidEvent(int32_t event) { return event >= 0 && event < kPostEventCount; }

void MarkEvent(int32_t event) {
  const uint32_t bit = 1u << event;
  if (Lists()[static_cast<size_t>(event)].empty()) post_callbacks_detail::eventMask &= ~bit;
  else post_callbacks_detail::eventMask |= bit;
}

// The events whose callbacks answer a question: the first that answers anything but 0 decides.
bool StopsOnAnyAnswer(int32_t event) { return event == 7 || event == 8 || event == 9 || event == 11; }

// Kept out of line: the record loop asks twice a record, and the test for an event without
// callbacks then sets up no frame for the copy.
[[gnu::noinline]] int32_t WalkPostCallBacks(int32_t event, void* argument, bool stop) {
  // The walk calls the functions listed when it began: a callback may register or remove
  // callbacks while it runs, and a removal must not leave the walk on a slot that moved.
  const List list = Lists()[static_cast<size_t>(event)];
  bInWinDialog = true;
  int32_t result = 0;
  for (const PostCallBack cb : list) {
    const int32_t r = cb(argument);
    if (stop && r != 0 && (r < 0 || StopsOnAnyAnswer(event))) {
      result = r;
      break;
    }
  }
  bInWinDialog = false;
  return result;
}

}  // namespace

bool AddPostCallBack(int32_t event, PostCallBack cb) {
  if (!cb || !ValidEvent(event)) return false;
  List& list = Lists()[static_cast<size_t>(event)];
  if (std::find(list.begin(), list.end(), cb) == list.end()) list.push_back(cb);
  MarkEvent(event);
  return true;
}

void RemovePostCallBack(int32_t event, PostCallBack cb) {
  if (!ValidEvent(event)) return;
  List& list = Lists()[static_cast<size_t>(event)];
  const auto it = std::find(list.begin(), list.end(), cb);
  if (it != list.end()) list.erase(it);
  MarkEvent(event);
}

void ClearPostCallBacks() {
  for (List& list : Lists()) list.clear();
  post_callbacks_detail::eventMask = 0;
}

bool HavePostCallBacks(int32_t event) {
  return ValidEvent(event) && !Lists()[static_cast<size_t>(event)].empty();
}

int32_t CallPostCallBacks(int32_t event, void* argument, bool stop) {
  if (!HavePostCallBacks(event)) return 0;
  return WalkPostCallBacks(event, argument, stop);
}

bool PostCallBacksAllow() { return CallPostCallBacks(kPostEvPaletteAction, nullptr, true) == 0; }
