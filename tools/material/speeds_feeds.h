#pragma once
// Spindle speeds and feeds of the current process from a surface speed and a chip load, in the
// part's units: surface speeds in feet per minute (inch parts) or metres per minute (metric
// parts), chip loads in inches or millimetres per tooth. The process dialogs, the machining
// calculator and the material database's user-interface entries 1 to 3 all convert through
// these, so that every caller gets the same rounding.
#include <cstdint>

// The dialog window and items that show a process's spindle speed and its two feeds (kind 2 the
// cutting feed, kind 3 the other feed item of the dialog); 0 for an item the dialog does not
// have. Mill processes are shown on the process tab window 132, lathe processes on the dialogs
// 69 (rough), 70 (thread) and 71 (drill).
struct ProcessSpeedFeedItems {
  int16_t window = 0;
  int16_t speed = 0;
  int16_t feed2 = 0;
  int16_t feed3 = 0;
};
constexpr int16_t kMillProcessTabWindow = 132;
// False for a process kind without speed and feed items (out zeroed).
bool SpeedFeedItemsFor(bool lathe, int32_t kind, ProcessSpeedFeedItems* out);
// The items of the current process; false when there is none or its kind has none.
bool CurrentProcessSpeedFeedItems(ProcessSpeedFeedItems* out, bool* lathe = nullptr, int32_t* kind = nullptr);

// rpm = k * v / (pi * d), k = 12 in inch parts and 1000 in metric parts, rounded to the nearest
// whole rpm; 0 for a diameter below 1e-6 or a negative result.
double SpindleSpeedAtDiameter(double surfaceSpeed, double diameter, bool inch);

// The spindle speed of the current process at its cutting diameter: a mill process's tool
// diameter; for a lathe thread process with the thread dialog (70) open its item 48, for a lathe
// drill process with the drill dialog (71) open its tool's diameter; any other lathe process
// turns at the surface speed itself, which is returned unchanged.
double CalcSpindleSpeed(double surfaceSpeed);
// The same, but a tool without a positive diameter alerts text 20 of string list 8 and gives 0.
double CalcSpindleSpeedAlerting(double surfaceSpeed);

// The feed of the current process at rpm. A lathe process feeds the chip load per revolution. A
// mill tap (kinds 10 and 17) feeds one thread per turn: rpm / threads per inch in an inch part,
// rpm * pitch in a metric part, not rounded. Any other mill tool feeds rpm * chip load, times its
// flutes when perFlute is set, rounded to 0.01 (inch) or 1 (metric). A tap whose thread value is
// not positive has no feed: *computed is set false (the log says why) and 0 is returned; every
// other case sets it true.
double CalcFeedRate(double rpm, double chipLoad, bool perFlute, bool* computed = nullptr);

// Entries 1 to 3 of the program's material database: *value, a surface speed, becomes the
// current process's spindle speed; *value, a chip load, becomes its feed at the speed the open
// dialog shows for the process (perFlute: times the tool's flutes). False, *value unchanged, when
// no feed can be computed.
bool MaterialDBSpeed(double* value);
bool MaterialDBFeed(double* value, int32_t perFlute);
// Makes these the conversion behind the material database's entries 1 to 3 and the advanced
// 3-D engine's cutting-data request.
void InstallSpeedFeedConversion();

// The material class codes (a cutting-data row's operation kind) a mill part shows in its other
// units: 3, 4, 5, 8 and above 10; none on a lathe part. The record form takes the code as
// decimal text in its first field.
bool MaterialClassUsesAltUnits(int32_t classCode);
bool MaterialClassUsesAltUnits(const char* classCodeText);
