#pragma once
// The date and time a post writes into its program: the short forms of the C locale, which is
// the locale the program runs its texts in ("%m/%d/%y" and "%H:%M" of the local time).
#include <ctime>
#include <string>

std::string GetDateString();
std::string GetTimeString();
// The same forms of a given moment (the two above pass the current time).
std::string FormatPostDate(std::time_t when);
std::string FormatPostTime(std::time_t when);
