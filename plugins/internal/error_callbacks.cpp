// The modules' error-handling callbacks: the program's one list of math-error callbacks, which
// its math-error handler asks before it alerts.
#include "plugins/internal/qvi.h"

#include <cstddef>

#include "plugins/internal/qvi_framing.h"
#include "services/math_errors.h"

// A module's function is called with the program's own record: the two must be laid out alike.
static_assert(sizeof(QviMathException) == sizeof(MathException));
static_assert(offsetof(QviMathException, type) == offsetof(MathException, type));
static_assert(offsetof(QviMathException, name) == offsetof(MathException, name));
static_assert(offsetof(QviMathException, arg1) == offsetof(MathException, arg1));
static_assert(offsetof(QviMathException, arg2) == offsetof(MathException, arg2));
static_assert(offsetof(QviMathException, retval) == offsetof(MathException, retval));

namespace {
constexpr int32_t kOnlyRow = 0;

MathErrorCallback AsMathErrorCallback(QviErrorHandlingProc proc) {
  return reinterpret_cast<MathErrorCallback>(proc);
}
}  // namespace

extern "C" {

int32_t qvi_SetErrorHandlingCallBack(int32_t row, QviErrorHandlingProc proc) {
  if (row != kOnlyRow || !proc) return qvi::kRefused;
  return AddMathErrorCallback(AsMathErrorCallback(proc)) == 0 ? qvi::kOk : qvi::kRefused;
}

int32_t qvi_ClearErrorHandlingCallBack(int32_t row, QviErrorHandlingProc proc) {
  if (row != kOnlyRow || !proc) return qvi::kRefused;
  return RemoveMathErrorCallback(AsMathErrorCallback(proc)) == 0 ? qvi::kOk : qvi::kRefused;
}

}  // extern "C"
