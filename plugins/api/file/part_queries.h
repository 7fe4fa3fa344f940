#pragma once
// The program's version text as plug-ins read it.
#include <string>

// The version's parts (split at commas and dots, at most four, one leading blank dropped from
// each) joined with dots: major.minor, then the third part when it is not "0" or a fourth follows,
// the fourth when it is not "0"; " 64 Bit" appended. "4, 2, 0, 0" gives "4.2 64 Bit".
std::string PluginVersionText(const std::string& version);
