#pragma once
// The choices of the playback kept in the part's playback preferences, as the controller and
// the loop ask them (start and stop operations, the counter's flow, the throttle), and the
// playback palette's popup menu (menu 330) that shows and toggles them with the render loop.
#include <cstdint>
#include <string>

#include "platform/menus.h"

// The throttle of the playback palette (item 6 of window 17), 0 to 1; null while there is no
// palette: StoreThrottleSpeed then keeps the stored speed.
void SetThrottleReader(double (*reader)());
// The throttle's value into the record's speed, written back.
void StoreThrottleSpeed();

// The start-at-operation option is on and its operation exists; an option whose operation is
// gone is switched off (and written) here.
bool StartOpInForce();
// Operations before the start operation are skipped while the controller's start latch holds;
// reaching the start operation clears the latch.
bool StartOpSkipping(int16_t op);
// The stop-at-operation rule is on and not overtaken by a start operation at or after it.
bool StopOpInForce(int16_t* stopOp);
// The flow whose operation the counter shows (0 the time); 1 when the machine has fewer flows.
int16_t GetCounterFlow();

// The controller's start latch (set when the render starts over) and its render loop switch.
void SetStartSkipLatch(bool on);
bool GetStartSkipLatch();
void SetRenderLoop(bool on);
bool GetRenderLoop();

// Entry 5 of string list 533 and a blank with fewer than 2 flows, else entries 3, the flow and 4.
std::string PlaybackFlowItemText(int32_t flow);
// The menu as loaded from resource 330 (its first six items), completed before it is shown.
void FillPlaybackMenu(MenuHandle menu);
void DoPlaybackMenu(int16_t item);
