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

// The error-handling callbacks of modules: one list, called in the order added while each
// returns non-zero; the first that returns 0 takes the error over. A callback is called with a
// null text, 0, a null record and the exception (the math path has no text or record of its own).
using MathErrorCallback = int32_t (*)(const char* text, int32_t code, void* record, MathException* e);
// 0 when added; -1 for null or one the list already holds (it stays once, where it was).
int32_t AddMathErrorCallback(MathErrorCallback cb);
// 0 when removed; -1 when the list does not hold it.
int32_t RemoveMathErrorCallback(MathErrorCallback cb);
void ClearMathErrorCallbacks();
// False when a callback returned 0 (it took the error over); true when all returned non-zero
// or none is registered.
bool CallMathErrorCallbacks(MathException* e);
