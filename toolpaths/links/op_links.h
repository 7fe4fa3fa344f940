#pragma once
// The automatic link moves of a finished operation (the moves into its first cut and between
// the pieces the generator left apart).
#include <cstdint>

// Adds the operation's automatic links to its stored toolpath. Not built yet: the toolpath is
// left as the generator wrote it.
void AddOpLinks(int16_t op);
