#include "ui/expr/expression.h"

#include "ui/expr/number_text.h"
#include "ui/spreadsheet/cell_references.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kMaxText = 255;
constexpr int32_t kMaxReplacements = 64;
// The π of the angle conversions and of the constants.
constexpr double kPi = 3.1415926;

enum class Fn { kNone, kSqrt, kAbs, kTrunc, kSin, kCos, kTan, kArccos, kArcsin, kArctan };

struct FnName {
  const char* word;
  Fn fn;
};
// Longest first.
constexpr FnName kFunctions[] = {{"ARCCOS", Fn::kArccos}, {"ARCSIN", Fn::kArcsin}, {"ARCTAN", Fn::kArctan},
                                 {"TRUNC", Fn::kTrunc},   {"SQRT", Fn::kSqrt},     {"ABS", Fn::kAbs},
                                 {"SIN", Fn::kSin},       {"COS", Fn::kCos},       {"TAN", Fn::kTan}};

bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNameChar(char c) { return IsLetter(c) || IsDigit(c); }

Fn FunctionOf(const char* word, size_t len) {
  for (const FnName& f : kFunctions)
    if (std::strlen(f.word) == len && std::strncmp(word, f.word, len) == 0) return f.fn;
  return Fn::kNone;
}

double Apply(Fn fn, double x) {
  switch (fn) {
    case Fn::kSqrt: return std::sqrt(x);
    case Fn::kAbs: return std::fabs(x);
    case Fn::kTrunc:
      // Truncated to a 32-bit integer; a value outside that range (or not a number) saturates
      // rather than being converted with an undefined result.
      if (std::isnan(x)) return 0.0;
      if (x >= 2147483647.0) return 2147483647.0;
      if (x <= -2147483648.0) return -2147483648.0;
      return double(int32_t(x));
    case Fn::kSin: return std::sin(x * kPi / 180.0);
    case Fn::kCos: return std::cos(x * kPi / 180.0);
    case Fn::kTan: return std::tan(x * kPi / 180.0);
    case Fn::kArccos: return std::acos(x) * 180.0 / kPi;
    case Fn::kArcsin: return std::asin(x) * 180.0 / kPi;
    case Fn::kArctan: return std::atan(x) * 180.0 / kPi;
    case Fn::kNone: break;
  }
  return x;
}

int Priority(char op) {
  switch (op) {
    case '+': return 1;
    case '-': return 2;
    case '*': return 3;
    case '/': return 4;
    case '^': return 5;
    case '%': return 6;
  }
  return 0;
}

double Operate(char op, double a, double b) {
  switch (op) {
    case '+': return a + b;
    case '-': return a - b;
    case '*': return a * b;
    case '/': return a / b;
    case '^': return IntPower(a, b);
    case '%': return std::fmod(a, b);
  }
  return 0.0;
}

// Numbers and operators of one level; the operator of highest priority, the leftmost among
// equals, is done first.
double EvaluateFlat(std::vector<double> nums, std::vector<char> ops) {
  while (!ops.empty()) {
    size_t k = 0;
    for (size_t i = 1; i < ops.size(); ++i)
      if (Priority(ops[i]) > Priority(ops[k])) k = i;
    nums[k] = Operate(ops[k], nums[k], nums[k + 1]);
    nums.erase(nums.begin() + std::ptrdiff_t(k) + 1);
    ops.erase(ops.begin() + std::ptrdiff_t(k));
  }
  return nums.empty() ? 0.0 : nums.front();
}

// Reads the text left to right; a group in parentheses (a function's argument included) is
// evaluated when it closes, inside out. A character that belongs to no number, operator or
// group ends the text, as the C conversion ends a number there.
class Reader {
 public:
  explicit Reader(const char* text) : t_(text) {}
  // The value; false with the function name's place when a function is not followed by "(".
  bool Run(double* value) {
    const bool ok = Level(value, false);
    return ok;
  }
  size_t badStart = 0, badEnd = 0;

 private:
  // A '-' is a sign when it stands first or the character before it does not end a number.
  bool IsSignAt(size_t i) const {
    if (i == 0) return true;
    const char p = t_[i - 1];
    return !(IsDigit(p) || p == '.' || p == ')');
  }

  bool Level(double* value, bool inGroup) {
    std::vector<double> nums;
    std::vector<char> ops;
    bool wantNumber = true;
    for (;;) {
      const char c = t_[i_];
      if (wantNumber) {
        bool negative = false;
        while (t_[i_] == '-' && IsSignAt(i_)) {
          negative = !negative;
          ++i_;
        }
        const char d = t_[i_];
        double v = 0.0;
        if (IsDigit(d) || d == '.') {
          char* end = nullptr;
          v = std::strtod(t_ + i_, &end);
          i_ = size_t(end - t_);
        } else if (d == '(') {
          ++i_;
          if (!Level(&v, true)) return false;
        } else if (IsLetter(d)) {
          const size_t s = i_;
          while (IsNameChar(t_[i_])) ++i_;
          const Fn fn = FunctionOf(t_ + s, i_ - s);
          if (fn == Fn::kNone || t_[i_] != '(') {
            badStart = s;
            badEnd = i_;
            return false;
          }
          ++i_;
          if (!Level(&v, true)) return false;
          v = Apply(fn, v);
        }
        // Where a number is missing it reads as 0.
        nums.push_back(negative ? -v : v);
        wantNumber = false;
        continue;
      }
      if (Priority(c) > 0) {
        ops.push_back(c);
        ++i_;
        wantNumber = true;
        continue;
      }
      if (c == ')') {
        ++i_;
        if (inGroup) break;
        continue;  // a ")" that closes nothing
      }
      // The end of the text, or a character that ends it.
      if (c != '\0' && !inGroup) i_ = std::strlen(t_);
      break;
    }
    if (nums.size() == ops.size()) nums.push_back(0.0);
    *value = EvaluateFlat(std::move(nums), std::move(ops));
    return true;
  }

  const char* t_;
  size_t i_ = 0;
};

int16_t Unresolved(char text[256], const char* work, const char* what, size_t s, size_t e, char name[256],
                   int16_t* start, int16_t* end) {
  std::snprintf(text, 256, "%s", work);
  std::snprintf(name, 256, "%s", what);
  *start = int16_t(s);
  *end = int16_t(e);
  return kExprUnresolved;
}

// A variable's value put in place of every whole occurrence of its name. False (text as far as it
// got, at the occurrence left) when the budget ran out or the text would not fit.
bool ReplaceName(char work[256], const char* name, const char* value, int32_t* left, int16_t* at) {
  const size_t nlen = std::strlen(name), vlen = std::strlen(value);
  size_t i = 0;
  while (work[i]) {
    if (!IsLetter(work[i])) {
      ++i;
      continue;
    }
    const size_t s = i;
    while (IsNameChar(work[i])) ++i;
    if (i - s != nlen || std::strncmp(work + s, name, nlen) != 0) continue;
    const size_t len = std::strlen(work);
    if (*left <= 0 || len - nlen + vlen > kMaxText) {
      *at = int16_t(s);
      return false;
    }
    --*left;
    std::memmove(work + s + vlen, work + i, len - i + 1);
    std::memcpy(work + s, value, vlen);
    i = s + vlen;
  }
  return true;
}

}  // namespace

bool FindExpressionName(const char* text, char name[256], int16_t* start, int16_t* end) {
  size_t i = 0;
  while (text[i]) {
    if (!IsLetter(text[i])) {
      ++i;
      continue;
    }
    const size_t s = i;
    while (IsNameChar(text[i])) ++i;
    if (FunctionOf(text + s, i - s) != Fn::kNone) continue;
    std::snprintf(name, 256, "%.*s", int(i - s), text + s);
    *start = int16_t(s);
    *end = int16_t(i);
    return true;
  }
  return false;
}

int16_t EvaluateExpression(char text[256], double* value, char name[256], int16_t* start, int16_t* end) {
  char work[256];
  std::snprintf(work, sizeof work, "%.*s", int(strnlen(text, kMaxText)), text);
  name[0] = '\0';
  StripBlanks(work);
  StrToUpper(work);

  // The constants, also inside longer names; one that does not fit stays a name.
  ReplaceAll(work, "PI2", "6.2831852");
  ReplaceAll(work, "PI", "3.1415926");
  if (const char* left = std::strstr(work, "PI")) {
    const size_t s = size_t(left - work);
    return Unresolved(text, work, "PI", s, s + 2, name, start, end);
  }

  CellReplaceBudget budget;
  budget.left = kMaxReplacements;
  for (;;) {
    char before[256];
    std::memcpy(before, work, sizeof before);
    if (ReplaceCellReferences(work, "ABSCELL", &budget) != 1 || ReplaceCellReferences(work, "CELL", &budget) != 1)
      return Unresolved(text, work, budget.failed, size_t(budget.start), size_t(budget.end), name, start, end);
    // A cell's text may bring an "ABSCELL" into the "CELL" pass.
    if (std::strcmp(before, work) == 0) break;
  }

  int32_t left = budget.left;
  char found[256];
  int16_t s = 0, e = 0;
  while (FindExpressionName(work, found, &s, &e)) {
    char valueText[256];
    if (!LookupSpreadVariable(found, valueText))
      return Unresolved(text, work, found, size_t(s), size_t(e), name, start, end);
    // The value is read as a typed text is.
    StripBlanks(valueText);
    StrToUpper(valueText);
    int16_t at = s;
    if (!ReplaceName(work, found, valueText, &left, &at))
      return Unresolved(text, work, found, size_t(at), size_t(at) + std::strlen(found), name, start, end);
  }

  char* body = work;
  if (*body == '=') ++body;
  Reader reader(body);
  double v = 0.0;
  if (!reader.Run(&v)) {
    const size_t off = size_t(body - work);
    char fn[256];
    std::snprintf(fn, sizeof fn, "%.*s", int(reader.badEnd - reader.badStart), body + reader.badStart);
    return Unresolved(text, work, fn, reader.badStart + off, reader.badEnd + off, name, start, end);
  }
  std::snprintf(text, 256, "%s", work);
  *value = v;
  return kExprOk;
}
