#pragma once
// A file read whole into memory, for readers that parse bytes with their length.
#include <cstdint>
#include <vector>

// The bytes of the file at path; false when it cannot be opened or a read fails (a folder
// opens and then fails), bytes then empty.
bool ReadWholeFile(const char* path, std::vector<uint8_t>* bytes);
