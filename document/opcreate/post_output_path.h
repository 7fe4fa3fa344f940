#pragma once
// The post-output path of an operation, which the posting of one operation from a plug-in is
// given.
#include <cstdint>
#include <string>

// Fills path for operation op with the two values of the caller; flag tells whether the builder
// changed anything of its own. Not built yet: the path is left empty and flag false.
void BuildPostOutputPath(std::string& path, int16_t op, int32_t first, int32_t second, bool* flag);
