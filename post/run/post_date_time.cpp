#include "post/run/post_date_time.h"

#include <ctime>

namespace {
std::string FormatLocal(std::time_t when, const char* format) {
  std::tm local{};
  if (!localtime_r(&when, &local)) return {};
  char buf[32];
  const size_t n = std::strftime(buf, sizeof buf, format, &local);
  return std::string(buf, n);
}
}  // namespace

std::string FormatPostDate(std::time_t when) { return FormatLocal(when, "%m/%d/%y"); }
std::string FormatPostTime(std::time_t when) { return FormatLocal(when, "%H:%M"); }
std::string GetDateString() { return FormatPostDate(std::time(nullptr)); }
std::string GetTimeString() { return FormatPostTime(std::time(nullptr)); }
