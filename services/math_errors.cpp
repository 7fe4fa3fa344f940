#include "services/math_errors.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

MathErrorHandlerProc gHandler = nullptr;

std::vector<MathErrorCallback>& Callbacks() {
  static std::vector<MathErrorCallback> list;
  return list;
}

double Report(int32_t type, const char* name, double a1, double a2, double proposed) {
  if (!gHandler) return proposed;
  MathException e{type, name, a1, a2, proposed};
  return gHandler(&e) ? e.retval : proposed;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Overflow and underflow of a finite computation; nothing for results from infinite input.
double CheckRange(const char* name, double a1, double a2, double r, bool finiteArgs) {
  if (!finiteArgs) return r;
  if (std::isinf(r)) return Report(kMathOverflow, name, a1, a2, r);
  if (r == 0.0 || std::fpclassify(r) == FP_SUBNORMAL) {
    return Report(kMathUnderflow, name, a1, a2, r);
  }
  return r;
}

}  // namespace

void SetMathErrorHandler(MathErrorHandlerProc handler) { gHandler = handler; }
MathErrorHandlerProc GetMathErrorHandler() { return gHandler; }

double kv_acos(double x) {
  if (std::isnan(x) || x > 1.0 || x < -1.0) return Report(kMathDomain, "acos", x, 0.0, kNaN);
  return std::acos(x);
}

double kv_asin(double x) {
  if (std::isnan(x) || x > 1.0 || x < -1.0) return Report(kMathDomain, "asin", x, 0.0, kNaN);
  return std::asin(x);
}

double kv_exp(double x) {
  const double r = std::exp(x);
  // exp is never 0 for finite input except by underflow; exp(0) is 1, so 0 is always one.
  return CheckRange("exp", x, 0.0, r, std::isfinite(x));
}

double kv_log(double x) {
  if (std::isnan(x) || x < 0.0) return Report(kMathDomain, "log", x, 0.0, kNaN);
  if (x == 0.0) return Report(kMathSingular, "log", x, 0.0, -HUGE_VAL);
  return std::log(x);
}

double kv_sqrt(double x) {
  if (std::isnan(x) || x < 0.0) return Report(kMathDomain, "sqrt", x, 0.0, kNaN);
  return std::sqrt(x);
}

double kv_pow(double x, double y) {
  if (x < 0.0 && std::isfinite(y) && std::trunc(y) != y) {
    return Report(kMathDomain, "pow", x, y, kNaN);
  }
  if (x == 0.0 && y < 0.0) return Report(kMathSingular, "pow", x, y, HUGE_VAL);
  const double r = std::pow(x, y);
  // 0 to a positive power is an exact 0, not an underflow.
  if (x == 0.0) return r;
  return CheckRange("pow", x, y, r, std::isfinite(x) && std::isfinite(y));
}

int32_t AddMathErrorCallback(MathErrorCallback cb) {
  if (!cb) return -1;
  auto& list = Callbacks();
  if (std::find(list.begin(), list.end(), cb) != list.end()) return -1;
  list.push_back(cb);
  return 0;
}

int32_t RemoveMathErrorCallback(MathErrorCallback cb) {
  auto& list = Callbacks();
  const auto it = std::find(list.begin(), list.end(), cb);
  if (it == list.end()) return -1;
  list.erase(it);
  return 0;
}

void ClearMathErrorCallbacks() { Callbacks().clear(); }

bool CallMathErrorCallbacks(MathException* e) {
  // A copy, so that a callback may remove itself.
  const std::vector<MathErrorCallback> list = Callbacks();
  for (MathErrorCallback cb : list) {
    if (cb(nullptr, 0, nullptr, e) == 0) return false;
  }
  return true;
}
