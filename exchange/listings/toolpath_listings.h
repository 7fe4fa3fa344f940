#pragma once
// Text listings of a stored path's elements: a short listing, a long one with offset, corner
// and reference details, and the bare X/Y/Z positions an outside toolpath test reads. Each
// writer replaces its file, writes nothing when it cannot open it, and writes to
// "ToolPath$DBG.txt" when given no name.
#include <cstdint>
#include <string>

class CPath;

inline constexpr char kDefaultListingName[] = "ToolPath$DBG.txt";
inline constexpr char kCannedListingName[] = "$DBG_canned.txt";

// Elements first .. end - 1 of the path.
void WritePathListing(CPath& path, int32_t first, int32_t end, const std::string& fileName);
void WritePathListingLong(CPath& path, int32_t first, int32_t end, const std::string& fileName);
// The start of the first line or rapid, then the end of each, "X%.6lfY%.6lfZ%.6lf" with every
// coordinate times scale. -1 when the file cannot be opened or written, else 0.
int32_t WritePathXYZ(CPath& path, int32_t first, int32_t end, const std::string& fileName, double scale);

// The operation's toolpath (path kind 0) as positions: -1 for operation 0 or a file that
// cannot be written, else 0 (an operation without a stored path gives an empty file).
int32_t WriteToolpathXYZ(int16_t op, const std::string& fileName, double scale);
// The short listing of the operation's toolpath to fileName, the long listing of its kind-3
// path to "$DBG_canned.txt" in the current folder; each only when the path is stored.
void WriteOpToolpathListings(int16_t op, const std::string& fileName);

// The counts both listings head with: total, cutting elements, retracts and the length cut.
struct PathListingCounts {
  long total = 0, cutting = 0, retracts = 0;
  double length = 0;
};
PathListingCounts CountPathListing(CPath& path, int32_t first, int32_t end);
