#pragma once
// The errors of a posting run. Every post error of the interpreter and the built-ins leaves
// through ThrowPostException and is caught once, by the run's error guard (post/run/
// posting_run.h). CPostException is deliberately not a std::exception: the guard reports
// standard exceptions and post errors under different sources.
#include <cstdint>
#include <string>

class CPostException {
 public:
  explicit CPostException(std::string text) : message(std::move(text)) {}
  // Type and message, as the error report's detail shows them.
  std::string FullText() const { return "CPostException: " + message; }
  std::string message;
};

// Raised by the built-in that changes the local CP1 option: code 0 asks the run to repeat once
// with the option flipped.
struct RepostException {
  int32_t code = 0;
};

[[noreturn]] void ThrowPostException(const char* text);
[[noreturn]] void ThrowPostException(const std::string& text);
