#pragma once
// The post callbacks of the plug-in host, by event: thirteen lists, events 0 to 12, each holding
// a function at most once, called in the order of registration with one pointer-sized argument.
// Events: 0 start of a run (a negative answer cancels it), 1 run finished, 2 test text, 3 before
// and 4 after every record, 5 run ending, 6 an NC line a plug-in writes ({text, flag}), 7 and 8
// the posting dialog's questions (1 refuses), 9 unused, 10 post error, 11 the actions palette's
// posting item (anything but 0 refuses), 12 a post value for plug-ins.
#include <cstdint>

using PostCallBack = int32_t (*)(void* argument);

inline constexpr int32_t kPostEvStart = 0;
inline constexpr int32_t kPostEvFinished = 1;
inline constexpr int32_t kPostEvTestText = 2;
inline constexpr int32_t kPostEvBeforeRecord = 3;
inline constexpr int32_t kPostEvAfterRecord = 4;
inline constexpr int32_t kPostEvEnding = 5;
inline constexpr int32_t kPostEvOutputLine = 6;
inline constexpr int32_t kPostEvSelectedOps = 7;
inline constexpr int32_t kPostEvMultiPart = 8;
inline constexpr int32_t kPostEvError = 10;
inline constexpr int32_t kPostEvPaletteAction = 11;
inline constexpr int32_t kPostEvValue = 12;
inline constexpr int32_t kPostEventCount = 13;

// The argument of event 6: the line and the flag OutputPluginPostLine was given.
struct PostLineEvent {
  const char* text;
  int32_t flag;
};

// Appends the function to the event's list unless it is there already. False for a null function
// or an event outside 0 to 12 (nothing registered).
bool AddPostCallBack(int32_t event, PostCallBack cb);
// Removes the function's first occurrence from the event's list; nothing when it is absent.
void RemovePostCallBack(int32_t event, PostCallBack cb);
// Empties every list (the registries otherwise live as long as the process).
void ClearPostCallBacks();
bool HavePostCallBacks(int32_t event);
// Calls the functions the event's list held when the call began, in order. With stop on, a
// negative result ends the walk, and for events 7, 8, 9 and 11 any result but 0 does. Answers
// the result of the function that ended the walk, else 0. The inside-dialog flag is 1 during
// the walk and 0 after it; an empty list answers 0 and leaves the flag alone.
int32_t CallPostCallBacks(int32_t event, void* argument, bool stop);
// The actions palette's posting item may go ahead: event 11 answers 0.
bool PostCallBacksAllow();

// The same as CallPostCallBacks for an event told inline: the record loop asks twice a record,
// and an event without callbacks then costs one test of the registry's event mask.
namespace post_callbacks_detail {
extern uint32_t eventMask;  // one bit for each event 0 to 12 with a callback
}
inline int32_t CallPostCallBacksOf(int32_t event, void* argument, bool stop) {
  if (event >= 0 && event < kPostEventCount && !(post_callbacks_detail::eventMask & (1u << event))) return 0;
  return CallPostCallBacks(event, argument, stop);
}
