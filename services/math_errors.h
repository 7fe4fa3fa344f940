#pragma once
// Math errors. The checked functions below compute as the C library does, but a domain or
// range error is handed to the program's math-error handler first (the record names the
// function, its arguments and the proposed result); the handler may change the result.
// Without a handler the C library's result stands.
#include <cstdint>

enum MathErrorType : int32_t {
  kMathDomain = 1,     // argument outside the domain
  kMathSingular = 2,   // pole (log of 0)
  kMathOverflow = 3,   // result too large
  kMathUnderflow = 4,  // result too small
};

struct MathException {
  int32_t type;
  const char* name;  // "acos", "exp", ...
  double arg1;
  double arg2;       // 0 for functions of one argument
  double retval;     // the proposed result; the handler may replace it
};

// Non-zero: the error is handled and retval is the result.
using MathErrorHandlerProc = int32_t (*)(MathException* e);
void SetMathErrorHandler(MathErrorHandlerProc handler);  // null: none
MathErrorHandlerProc GetMathErrorHandler();

double kv_acos(double x);
double kv_asin(double x);
double kv_exp(double x);
double kv_log(double x);
double kv_sqrt(double x);
double kv_pow(double x, double y);

// Math-error callbacks of plug-ins (the error-handling callbacks of kind 0). Called in the
// order added, while each returns non-zero; adding one twice keeps one entry.
using MathErrorCallback = int32_t (*)(MathException* e);
void AddMathErrorCallback(MathErrorCallback cb);
void RemoveMathErrorCallback(MathErrorCallback cb);
void ClearMathErrorCallbacks();
// False when a callback returned 0 (it took the error over); true when all returned non-zero
// or none is registered.
bool CallMathErrorCallbacks(MathException* e);
