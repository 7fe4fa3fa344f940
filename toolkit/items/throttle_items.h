#pragma once
// Throttle items: a horizontal slider whose thumb moves between a left and a right margin of the
// item, with up to 15 detents (percentages of the travel) that the value snaps to.
//
// The travel is (T.left - I.left) + (I.right - T.right) - 2m (I the item, T the thumb, m the
// left margin). An item no wider than its thumb and margins has a travel of 0 or less: its value
// reads 0 and setting a value puts the thumb at the left margin.
//
// Item operations take (window number, item number) first and do nothing on an item that is not
// a Throttle (values read 0).
#include "platform/quickdraw.h"
#include "platform/windows.h"

#include <cstdint>

constexpr int16_t kTKThrottleMaxDetents = 15;

// Appends a detent (percent of the travel) while fewer than 15 are stored; redraw invalidates
// the item.
void TKAddThrottleDetent(int16_t window, int16_t item, int16_t percent, bool redraw);
void TKClearThrottleDetents(int16_t window, int16_t item, bool redraw);
int16_t TKThrottleDetentCount(int16_t window, int16_t item);

// The first detent within 0.05 of the thumb's raw position, else the raw position (0 .. 1).
double TKGetThrottleValue(int16_t window, int16_t item);
// Puts the thumb's left edge at I.left + m + value x travel (truncated), its top at the item's.
void TKSetThrottleValue(int16_t window, int16_t item, double value, bool redraw);

// Keeps a thumb rectangle's left edge at least I.left + left margin and then its right edge at
// most I.right - right margin (a thumb wider than its room stays at the left margin).
void TKClampThrottleThumb(int16_t window, int16_t item, Rect* thumb);

// The stored thumb, moved 16384 pixels to the right with its item while the item is hidden.
Rect TKGetThrottleThumbRect(int16_t window, int16_t item);
void TKSetThrottleThumbRect(int16_t window, int16_t item, Rect thumb);

// Follows the mouse from a press at a point in dialog coordinates: a press on the thumb drags it
// by the grip, one elsewhere in the item jumps the thumb's left edge to the mouse. Every move
// stores the thumb, redraws the item and calls the item's value-changed procedure with the new
// value. Nothing for a disabled item or a point outside it.
void TKTrackThrottle(int16_t window, int16_t item, Point pt);

// The throttle's look: the track image (pictures 542, 543 stretched, 544, drawn once into an
// offscreen port) copied into the item, then the thumb (picture 538; native mode: themed part
// 30). TKDrawThrottleThumb draws the thumb alone. TKDisposeThrottle forgets the thumb picture
// and frees the track image (it beeps for an item that is not a Throttle).
void TKDrawThrottle(WindowPtr window, int16_t item);
void TKDrawThrottleThumb(WindowPtr window, int16_t item);
void TKDisposeThrottle(int16_t window, int16_t item);
