#pragma once
// The posting registries of the plug-in host, in process: the post callbacks by event and the
// custom post commands by name. Both are empty until plug-ins (or the program itself) register.
// Events of a run: 0 start (a negative answer vetoes), 1 finished, 2 test text, 3 before and
// 4 after every record, 5 run ending, 10 post error.
#include <cstdint>
#include <string>

using PostCallBack = int32_t (*)(int32_t event, void* data);

inline constexpr int32_t kPostEvStart = 0;
inline constexpr int32_t kPostEvFinished = 1;
inline constexpr int32_t kPostEvTestText = 2;
inline constexpr int32_t kPostEvBeforeRecord = 3;
inline constexpr int32_t kPostEvAfterRecord = 4;
inline constexpr int32_t kPostEvEnding = 5;
inline constexpr int32_t kPostEvError = 10;

// Appends a callback for the event (a callback registered twice for one event is called
// twice). False for a null callback.
bool AddPostCallBack(int32_t event, PostCallBack cb);
// Removes every registration of the callback for the event.
void RemovePostCallBack(int32_t event, PostCallBack cb);
void ClearPostCallBacks();
// Calls the event's callbacks in registration order; with stopEarly the first negative result
// ends the calls. Returns the last result, 0 when none is registered.
int32_t CallPostCallBacks(int32_t event, void* data, bool stopEarly);
// The same for an event 0 to 30 told inline: the record loop asks twice a record, and an event
// without callbacks then costs one test of the registry's event mask.
namespace post_callbacks_detail {
extern uint32_t eventMask;  // one bit for each event 0 to 30 with a callback, bit 31 for any other
}
inline int32_t CallPostCallBacksOf(int32_t event, void* data, bool stopEarly) {
  if (event >= 0 && event < 31 && !(post_callbacks_detail::eventMask & (1u << event))) return 0;
  return CallPostCallBacks(event, data, stopEarly);
}
bool HavePostCallBacks(int32_t event);

// Custom post commands, names compared in upper case.
using CustomPostCommand = int32_t (*)();
bool AddCustomPostCommand(const std::string& name, CustomPostCommand cb);
void RemoveCustomPostCommand(const std::string& name);
CustomPostCommand FindCustomPostCommand(const std::string& name);  // null when not registered

