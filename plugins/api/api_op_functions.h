#pragma once
// The exported operation and process functions that are not parameters: the lock bits of
// operation parameters, spindle speeds and feeds from the cutting data, point-list parameters and
// utility tools, with the two questions they put to parts of the program that may not be there
// (whether an operation information code can be read, whether the utility markers dialog is open).
#include <cstdint>

// ---- Operation information codes ------------------------------------------------------------
// Whether the information code (integer or real, as read through qv_GetOpInfoI and qv_GetOpInfoD)
// can be read for the operation: the field functions answer 0 for it. A query installed here
// answers instead (null: back to the field functions).
bool OpInfoCodeReadable(int16_t op, int32_t code, bool real);
void SetOpInfoReadableQuery(bool (*query)(int16_t op, int32_t code, bool real));

// The parameter a lock type belongs to, and whether it can be read for the operation: -1 for a
// lock type that is not accepted (the operation not asked), and for lock type 0 when its
// parameter cannot be read; -2 when the parameter of another type cannot be read; 0.
int32_t CheckLockType(int32_t lockType, int16_t op);

// ---- Utility markers dialog -------------------------------------------------------------------
// Whether the utility markers dialog is open (the dialog module's "is it open" action). Until the
// dialog module is bridged nothing answers and it is not open; a query installed here answers.
bool UtilMarkerDialogOpen();
void SetUtilMarkerDialogOpenQuery(bool (*query)());

// ---- Speeds and feeds -------------------------------------------------------------------------
// Which of qv_CalcFeeds's outputs a process record gets: the speed, the first feed, the second
// feed; a feed that is not its own is written as 0 when `zero` says so.
struct FeedOutputs {
  bool speed = false;
  bool feed1 = false, feed2 = false;  // the computed feed
  bool zero1 = false, zero2 = false;  // 0 written instead
};
FeedOutputs FeedOutputsFor(int32_t machineType, int32_t kind, int32_t drillSubKind);
