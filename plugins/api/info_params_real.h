#pragma once
// The real-value parameter walkers of the exported interface: a process's or an operation's
// information record read and changed by parameter number (0 to 429) rather than by field. The
// exported by-number functions locate the record, call a walker on their copy and store the copy
// back when it changed.
//
// Results: 0 success; -1 a number this walker does not define, a number not valid for the
// record's machine type or kind, or a value out of range; -2 the number needs another kind (mill
// kind 0, or kind 2 for 11); -3 the parameter block's values on a lathe or mill thread-mill
// record. A failed read writes nothing to the values; a failed write leaves the record as it was.
//
// "Mill" and "lathe" below are machine types 0 and 1: a record of any other machine type takes
// only the numbers that name no machine type.
#include "document/op_info.h"

#include <cstdint>

// Up to eight values travel; the pairs (124, 224, 236, 241) use the first two.
constexpr int32_t kInfoParamMaxValues = 8;

// process: the process number whose record this is, or -1 for an operation's record; a number
// outside 1 to 99 is a process that does not exist (only 16 and 218 ask the process list).
// asLengths: fraction-of-diameter values (11 and 362) come back as lengths of the tool.
int32_t GetInfoParamD(int16_t process, int32_t param, double* values, int16_t tool,
                      const trOpInfo& info, bool asLengths);
// Changes the caller's record only; every successful write but 16 and 218 ends by equalizing the
// bore steps of a mill drill record.
int32_t SetInfoParamD(int16_t process, int32_t param, const double* values, int16_t tool,
                      trOpInfo& info);

// No parameter holds a narrow text: 9999 answers 0 and every other number -1; nothing is read or
// written either way.
int32_t GetInfoParamS(int16_t process, int32_t param, char* text, int16_t tool, const trOpInfo& info);
int32_t SetInfoParamS(int16_t process, int32_t param, const char* text, int16_t tool, trOpInfo& info);
