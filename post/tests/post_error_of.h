#pragma once
// The message of the post error a call raises, for tests that compare post errors by text.
#include <functional>
#include <string>

#include "post/run/post_exception.h"

// Empty when fn raises no post error.
inline std::string PostErrorOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const CPostException& e) {
    return e.message;
  }
  return {};
}
