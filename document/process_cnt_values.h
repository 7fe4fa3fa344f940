#pragma once
// The two tool values of a contour process's tool tab, kept in its information record as
// fractions of the tool diameter: value 1 a step (the fraction at 3366 times the diameter),
// value 2 the tool radius less a step (the fraction at 3512), at least 0. Both exist for a mill
// process of operation kind 1 or 2 whose tool is a valid mill tool; otherwise value 1 reads 0,
// value 2 reads -1 and writing does nothing.
#include <cstdint>

double GetProcessCntValue1(int16_t process);
double GetProcessCntValue2(int16_t process);
// True when the value was stored.
bool SetProcessCntValue1(int16_t process, double value);
bool SetProcessCntValue2(int16_t process, double value);

// The pocket tool-relative values tab's pair (the same two fields): A is value 2 above, B value
// 1, except that B reads -1 for a process that is not in use. The setters store as above and
// then send the process's changed-event (NotifyProcessChanged); false when nothing was stored.
namespace PocketToolRelativeValues {
double GetA(int16_t process);
double GetB(int16_t process);
bool SetA(int16_t process, double value);
bool SetB(int16_t process, double value);
}  // namespace PocketToolRelativeValues
