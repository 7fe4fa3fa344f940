/*
 * Turns words found in the part file's path into switch flags and numbers, provided a marker file
 * exists. ReadDebugSwitches checks the marker, upper-cases the path and passes it to
 * ScanDebugPath, which other switch records can call with a path of their own. The queries then
 * read a record by keyword index.
 */
#include "document/opcreate/debug_switches.h"

#include <cctype>
#include <cstdio>
#include <vector>

#include "document/partio/part_document.h"
#include "platform/toolbox_util.h"
#include "services/folders.h"

namespace {

// A keyword's position here is its index in every record's flags, so inserting or reordering
// entries changes which switch each number means.
const std::vector<std::string>& Keywords() {
  static const std::vector<std::string> table = [] {
    std::vector<std::string> t = {
        "DUMP",     "DOALL",    "COMPARE",   "COMPAREALL", "COMPAREAUTO", "DUZ3",     "GEN2",
        "NODISP",   "REPORT",   "SUMMARY",   "PARAM",      "TIME",        "MASTER",   "LINE",
        "CIRCLE",   "LOOP",     "EDGE",      "TUBE",       "KNOB",        "SILE",     "SILF",
        "SILT",     "FACETPS",  "FACETOFF",  "NOCUT",      "FACEIT",      "ARROW",    "ARROWALL",
        "POSITIVE", "NEGATIVE", "BORDER",    "NORMAL",     "FLBOX",       "SPBOX",    "SBOX",
        "SQUIGGLE", "OVERLAP",  "BOOP",      "FITBOX",     "FITBOX2",     "PRESORT",  "POSTSORT",
        "SELF",     "SEGMENT1", "SEGMENT2",  "SEGMENT3",   "OLDRC",       "NOSIL",    "DSIL1",
        "NOSAFETY", "NOSMOOTH", "SMOOTH1",   "SMOOTH2",    "SMOOTH3",     "SMOOTH4",  "NORAY",
        "NONET",    "ZGETTER",  "NOZGETTER", "OLDBLEND",   "ZRECALC",     "SMALLFACETS"};
    for (char c = 'A'; c <= 'Z'; ++c) t.push_back(std::string("SHOW_") + c);
    for (char c = 'A'; c <= 'Z'; ++c) t.push_back(std::string("SHOW2_") + c);
    for (char c = 'A'; c <= 'Y'; ++c) t.push_back(std::string("SHOW3_") + c);
    for (const char* s : {"A", "B", "BB", "C", "D", "E", "F", "G", "H", "I", "II", "J", "K"})
      t.push_back(std::string("SHOW4_") + s);
    for (const char* s : {"SHOW_ZCUT_LINE", "SHOW_OFFSET_FACETS", "NO_RETRY_SLICE"}) t.push_back(s);
    return t;
  }();
  return table;
}

const char* const kValueKeywords[kDebugValueCount] = {"TOOL", "STEP", "TOL", "TOLSLICE", "TOLFACET"};


}  // namespace

const char* DebugKeyword(int32_t n) {
  const auto& t = Keywords();
  return n >= 0 && size_t(n) < t.size() ? t[size_t(n)].c_str() : "";
}

const char* DebugNumberKeyword(int32_t n) { return n >= 0 && n < kDebugValueCount ? kValueKeywords[n] : ""; }

// The name is appended directly to the folder text, with no separator added. A file that cannot be
// opened for reading counts as absent.
bool DebugMarkerFileExists(const char* name) {
  char folder[1024];
  if (qv_GetFolderPath(0, folder, int32_t(sizeof folder)) != 0) return false;
  const std::string path = std::string(folder) + name;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

DebugSwitches& GetDebugSwitches() {
  static DebugSwitches record;
  return record;
}

// Expects an upper-cased path, since the table is in capitals. Matching is by substring, so
// COMPAREALL also turns on COMPARE.
void ScanDebugPath(DebugSwitches& record, const std::string& path) {
  record.found = 1;
  const auto& t = Keywords();
  for (size_t n = 0; n < t.size() && n < size_t(kDebugKeywordCount); ++n)
    record.flags[n] = path.find(t[n]) != std::string::npos ? 1 : 0;
  for (int32_t v = 0; v < kDebugValueCount; ++v) {
    record.values[v] = 0;
    // Only the first occurrence counts. In a path whose only such word is TOLSLICE5, TOL is found
    // inside it and followed by S, so TOL gets 0 while TOLSLICE gets 5.
    const size_t at = path.find(kValueKeywords[v]);
    if (at == std::string::npos) continue;
    int64_t value = 0;
    // Stopping once the value reaches INT32_MAX keeps the 64-bit sum from overflowing on a long
    // run of digits; the result is then capped.
    for (size_t k = at + std::string(kValueKeywords[v]).size();
         k < path.size() && std::isdigit(static_cast<unsigned char>(path[k])) && value < INT32_MAX; ++k)
      value = value * 10 + (path[k] - '0');
    record.values[v] = int32_t(value > INT32_MAX ? INT32_MAX : value);
  }
}

// Without the marker only found changes; flags and values keep what the last scan left.
void ReadDebugSwitches(DebugSwitches& record) {
  record.found = DebugMarkerFileExists("_VXQ_DEBUG") ? 1 : 0;
  if (!record.found) return;
  std::string path = CurrentPartFullPath();
  for (char& c : path) c = char(std::toupper(static_cast<unsigned char>(c)));
  ScanDebugPath(record, path);
}

uint8_t GetDebugSwitch(const DebugSwitches& record, int32_t n) {
  return n >= 0 && n < kDebugKeywordCount ? record.flags[n] : 0;
}

// A value below 1 counts as not given and leaves the output alone; otherwise value must point to
// storage.
bool GetDebugValue(const DebugSwitches& record, int32_t n, int32_t* value) {
  if (n < 0 || n >= kDebugValueCount || record.values[n] < 1) return false;
  *value = record.values[n];
  return true;
}

// Counts 60 ticks to the second, so 216000 make an hour and 3600 a minute: 219660 ticks give
// 01:01:01. Parts of a second are dropped.
std::string FormatElapsedTicks(uint32_t t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", t / 216000, (t % 216000) / 3600, (t % 3600) / 60);
  return buf;
}
