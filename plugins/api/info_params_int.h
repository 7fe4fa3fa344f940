#pragma once
// The integer and wide-text parameter walkers: a process's or an operation's information record
// read and changed by parameter number (0 to 429), one 32-bit value (three for 380) or one
// 256-unit UTF-16 text at a time, with the side effects the numbers carry. The caller locates the
// record (a process's or an operation's) and stores it back when a write changed it.
//
// process is the record's process number, or -1 for an operation's record; a number outside 1
// to 99 names a process that does not exist. Results: 0 success; -1 number not defined here, not
// valid for the record's machine type or kind, or value out of range; -2 the number needs
// another mill kind; -3 not valid for the record (the parameter block of lathe and thread-mill
// records) or a stored or given value out of its range where stated; -4 a value outside the
// range of a parameter-block mode, or the process-list command on an operation; -5 a text whose
// slot is not in use (it is copied all the same). A failed read writes nothing (but 175, which
// hands out the workgroup it refuses) and a failed write changes nothing.
#include <cstdint>

struct trOpInfo;

constexpr int32_t kInfoParamTextUnits = 256;  // a wide-text value, its terminator included

int32_t GetInfoParamI(int32_t process, int32_t param, int32_t* values, int16_t tool,
                      const trOpInfo& info);
// With a process number, 20 (the tool), 211 and 212 (the current CS), 242 to 244 (machine type
// and kind) and 285 act on the process and the program, not only on the record.
int32_t SetInfoParamI(int32_t process, int32_t param, int32_t value, int16_t tool, trOpInfo& info);

// 388 to 392: the five texts of the parameter block. out holds kInfoParamTextUnits units.
int32_t GetInfoParamWS(int32_t process, int32_t param, char16_t* out, int16_t tool,
                       const trOpInfo& info);
// At most 255 units of text are stored; the slot stays terminated.
int32_t SetInfoParamWS(int32_t process, int32_t param, const char16_t* text, int16_t tool,
                       trOpInfo& info);

// What the walkers reach in the process dialogs. Empty: there is no process-list dialog object,
// so 285 answers -3 and nothing runs.
struct InfoParamIntHooks {
  // ProcessListCommand with mode 3 and the process's kind on the process's row; then the open
  // feature tab (window 133) is refreshed. False when the dialog object it drives does not
  // exist.
  bool (*processListCommand)(int32_t mode, int32_t kind, int16_t process) = nullptr;
};
void SetInfoParamIntHooks(const InfoParamIntHooks& hooks);
const InfoParamIntHooks& GetInfoParamIntHooks();
