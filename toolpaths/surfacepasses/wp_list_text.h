#pragma once
// The text of a work piece in the work-piece lists: seven blanks, its number, ": " and its name
// (empty when it has none).
#include <cstdint>
#include <string>

void FormatWPListText(int32_t wp, std::string* out);
