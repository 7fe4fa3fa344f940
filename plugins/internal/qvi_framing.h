#pragma once
// What every function of the internal interface does at its edge: the status codes, the number
// ranges it checks before narrowing to the program's 16-bit numbers, the two ways a text is copied
// into a caller's buffer, the look-up of a module's named callback, and the catch that keeps the
// program's own errors from crossing into a module.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qvi {

inline constexpr int32_t kOk = 0;
inline constexpr int32_t kRefused = -1;       // null pointer, out of range, no such object
inline constexpr int32_t kUndeliverable = -2;  // exists, but the answer does not fit

// The maxima of buffers passed without a length, zero included.
inline constexpr size_t kPathMax = 260;
inline constexpr size_t kNameMax = 256;
inline constexpr size_t kMacroNameMax = 64;

inline constexpr int32_t kMaxOperation = 16000;
inline constexpr int32_t kMaxProcess = 99;

inline bool IsOperationNumber(int32_t n) { return n >= 1 && n <= kMaxOperation; }
inline bool IsProcessNumber(int32_t n) { return n >= 1 && n <= kMaxProcess; }
inline bool IsToolNumber(int32_t n) { return n >= 1 && n <= INT16_MAX; }
// Only after one of the checks above: every checked number fits.
inline int16_t Narrow(int32_t n) { return static_cast<int16_t>(n); }

// A copy into a buffer of `length` bytes: -1 for a null buffer or an empty text, -2 when the
// text and its zero do not fit (nothing written), else the text and its zero and 0.
int32_t CopyText(std::string_view text, char* buffer, int32_t length);
// A copy into a buffer the caller made `maximum` bytes long, as a function documents it: -1 for
// a null buffer, -2 when the text and its zero would pass the maximum (nothing written), else
// the text (empty or not) and its zero and 0.
int32_t CopyTextUpTo(std::string_view text, char* buffer, size_t maximum);

// A module's entry registered under this exact name, or null.
void (*NamedCallbackEntry(const char* name))();
template <class Proc>
Proc NamedCallback(const char* name) {
  return reinterpret_cast<Proc>(NamedCallbackEntry(name));
}

// Runs `body` (which answers a status); the program's own errors (runtime and logic errors,
// memory exhaustion) thrown inside become `status` instead of leaving through a module's frame.
// Anything else is left to the program's outer handlers.
template <class Body>
int32_t AtBoundary(int32_t status, Body&& body);

}  // namespace qvi

#include "plugins/internal/qvi_framing_impl.h"
