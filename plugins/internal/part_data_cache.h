#pragma once
// The part custom data cache of the transfer-device mode: named blocks read once from a cache
// file and written back when the part is closed, so that the data survives the hand-over of a
// part between two instances of the program.
//
// The cache file lies in the user's folder (folder code 7) under "PrefsCache/". Its name comes
// from a source path, the open part's custom data "QVIT_FRANKENDEV_OFPATH" when it holds one,
// else the part's full path: the file name (the text after the last '/') and eight capital
// letters that tell its folder apart. Eight 32-bit accumulators start at 0; every byte before
// the last '/' is XORed into accumulator (position mod 8); letter k is 'A' + (accumulator k
// mod 26). A source without '/' has no file name: there is no cache file then.
//
// The file (little-endian), one entry after another in name order: int32 name length n, n bytes
// of the name, int32 data length m, m bytes; an int32 0 ends it. An entry of data length 0 or
// less is skipped; a name length of 0 or less ends the reading, and so does a length that runs
// past the end of the file (a damaged file): the entries read before it stay.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

using PartDataCacheMap = std::map<std::string, std::vector<uint8_t>>;

// The cache file's name for a source path ("" for a source without '/').
std::string PartCustomDataCacheName(const std::string& source);
// The cache file of the open part; "" when it has none or the folder cannot be made.
std::string PartCustomDataCachePath();
// The entries of a cache file's bytes, and the bytes of a cache.
PartDataCacheMap ParsePartDataCache(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> EncodePartDataCache(const PartDataCacheMap& cache);
// File-I/O event 8 (the part is being closed): a loaded cache that holds something has the
// viewport manager store its viewport states as part custom data, is written whole to the
// cache file and is marked not loaded, so that the next read loads it again.
void PartCustomDataCacheWriter(const char* path);
// Whether the cache is loaded, and a new run's empty, unloaded cache (tests).
bool IsPartDataCacheLoaded();
void ResetPartDataCache();

// The transfer file's path: the folder, a '/' when it does not end with one, the base name and
// "_simulator".
std::string TransferFilePathFor(const std::string& folder, const std::string& base);
