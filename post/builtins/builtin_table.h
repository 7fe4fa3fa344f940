#pragma once
// The tables the built-in dispatchers look numbers up in, one per kind. Each family of built-ins
// adds its rows through the setters; a number without a row takes its dispatcher's default case.
// Table ranges: commands 1 to 953 (400 has no row), booleans 1 to 567, numbers 1 to 506,
// strings 1 to 42. A row outside its kind's range is a programming error (std::logic_error).
#include <cstdint>
#include <string>

using BuiltinCommandFn = void (*)();
using BuiltinBooleanFn = bool (*)();
using BuiltinNumberFn = void (*)();  // delivers its value itself, through a pusher
using BuiltinStringFn = std::string (*)();

inline constexpr int32_t kLastCommandBuiltin = 953;
// The command table spans ids 0 to 1023, those without a row (0, 400 and every one past the
// last command) null: one bound, that of the called-id marks as well, serves the record loop.
inline constexpr int32_t kCommandRowSpan = 1024;
static_assert(kCommandRowSpan > kLastCommandBuiltin);
inline constexpr int32_t kLastBooleanBuiltin = 567;
inline constexpr int32_t kLastNumberBuiltin = 506;
inline constexpr int32_t kLastStringBuiltin = 42;

void SetCommandBuiltin(int32_t id, BuiltinCommandFn fn);
void SetBooleanBuiltin(int32_t id, BuiltinBooleanFn fn);
void SetNumberBuiltin(int32_t id, BuiltinNumberFn fn);
void SetStringBuiltin(int32_t id, BuiltinStringFn fn);

// The rows for a number, or null (outside the range too). The tables are filled on first use.
BuiltinCommandFn CommandBuiltin(int32_t id);
BuiltinBooleanFn BooleanBuiltin(int32_t id);
// The same rows read inline once the tables are filled: the record loop looks one up at every
// command and boolean. The setters still change the rows these read.
namespace builtin_table_detail {
extern const BuiltinCommandFn* commandRows;  // null until filled, then where the table stays
extern const BuiltinBooleanFn* booleanRows;  // null until filled, then where the table stays
// The same rows as the record loop runs them, published with the two above: a command without a
// row holds a function that does nothing and a boolean without one a function that answers
// FailingBooleanValue(), so that the loop calls a row without testing it. The setters keep them
// in step with the rows above.
extern const BuiltinCommandFn* commandRunRows;
extern const BuiltinBooleanFn* booleanRunRows;
}  // namespace builtin_table_detail
inline BuiltinCommandFn CommandRow(int32_t id) {
  const BuiltinCommandFn* rows = builtin_table_detail::commandRows;
  if (!rows) return CommandBuiltin(id);
  return static_cast<uint32_t>(id) - 1u < static_cast<uint32_t>(kLastCommandBuiltin) ? rows[id] : nullptr;
}
inline BuiltinBooleanFn BooleanRow(int32_t id) {
  const BuiltinBooleanFn* rows = builtin_table_detail::booleanRows;
  if (!rows) return BooleanBuiltin(id);
  return static_cast<uint32_t>(id) - 1u < static_cast<uint32_t>(kLastBooleanBuiltin) ? rows[id] : nullptr;
}
// Whether boolean built-in id holds now; false when it has no row.
bool BooleanIs(int32_t id);
BuiltinNumberFn NumberBuiltin(int32_t id);
BuiltinStringFn StringBuiltin(int32_t id);

// Raises "Your post uses a deprecated command, please contact the post department for an
// upgrade; " followed by the name.
[[noreturn]] void DeprecatedBuiltin(const char* name);
// The name of a retired command, or null for a number that is not one.
const char* DeprecatedCommandName(int32_t id);
