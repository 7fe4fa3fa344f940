#include "document/opcreate/debug_keywords.h"

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "document/partio/part_document.h"
#include "services/folders.h"

namespace {

std::vector<std::string> BuildKeywordTable() {
  std::vector<std::string> t = {
      "DUMP",      "DOALL",    "COMPARE",  "COMPAREALL", "COMPAREAUTO", "DUZ3",     "GEN2",
      "NODISP",    "REPORT",   "SUMMARY",  "PARAM",      "TIME",        "MASTER",   "LINE",
      "CIRCLE",    "LOOP",     "EDGE",     "TUBE",       "KNOB",        "SILE",     "SILF",
      "SILT",      "FACETPS",  "FACETOFF", "NOCUT",      "FACEIT",      "ARROW",    "ARROWALL",
      "POSITIVE",  "NEGATIVE", "BORDER",   "NORMAL",     "FLBOX",       "SPBOX",    "SBOX",
      "SQUIGGLE",  "OVERLAP",  "BOOP",     "FITBOX",     "FITBOX2",     "PRESORT",  "POSTSORT",
      "SELF",      "SEGMENT1", "SEGMENT2", "SEGMENT3",   "OLDRC",       "NOSIL",    "DSIL1",
      "NOSAFETY",  "NOSMOOTH", "SMOOTH1",  "SMOOTH2",    "SMOOTH3",     "SMOOTH4",  "NORAY",
      "NONET",     "ZGETTER",  "NOZGETTER", "OLDBLEND",  "ZRECALC",     "SMALLFACETS"};
  for (char c = 'A'; c <= 'Z'; ++c) t.push_back(std::string("SHOW_") + c);
  for (char c = 'A'; c <= 'Z'; ++c) t.push_back(std::string("SHOW2_") + c);
  for (char c = 'A'; c <= 'Y'; ++c) t.push_back(std::string("SHOW3_") + c);
  for (const char* s : {"SHOW4_A", "SHOW4_B", "SHOW4_BB"}) t.push_back(s);
  for (char c = 'C'; c <= 'I'; ++c) t.push_back(std::string("SHOW4_") + c);
  for (const char* s : {"SHOW4_II", "SHOW4_J", "SHOW4_K", "SHOW_ZCUT_LINE", "SHOW_OFFSET_FACETS",
                        "NO_RETRY_SLICE"})
    t.push_back(s);
  return t;
}

const std::vector<std::string>& KeywordTable() {
  static const std::vector<std::string> table = BuildKeywordTable();
  return table;
}

constexpr const char* kNumberKeywords[kDebugNumberCount] = {"TOOL", "STEP", "TOL", "TOLSLICE",
                                                            "TOLFACET"};

bool MarkerFileExists(const char* name) {
  char folder[1024];
  if (qv_GetFolderPath(0, folder, int32_t(sizeof folder)) != 0) return false;
  const std::string path = std::string(folder) + name;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

}  // namespace

const char* DebugKeyword(int32_t n) {
  const auto& t = KeywordTable();
  return n >= 0 && n < int32_t(t.size()) ? t[size_t(n)].c_str() : "";
}

const char* DebugNumberKeyword(int32_t n) {
  return n >= 0 && n < kDebugNumberCount ? kNumberKeywords[n] : "";
}

void ReadDebugKeywordsFromPath(const std::string& path, uint8_t* flags, int32_t* numbers) {
  std::string upper = path;
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  for (int32_t n = 0; n < kDebugKeywordCount; ++n)
    flags[n] = upper.find(DebugKeyword(n)) != std::string::npos ? 1 : 0;
  for (int32_t n = 0; n < kDebugNumberCount; ++n) {
    const std::string key = kNumberKeywords[n];
    const size_t at = upper.find(key);
    int64_t value = 0;
    if (at != std::string::npos) {
      for (size_t i = at + key.size(); i < upper.size() && std::isdigit(static_cast<unsigned char>(upper[i])); ++i) {
        value = value * 10 + (upper[i] - '0');
        if (value > INT32_MAX) value = INT32_MAX;  // a run of digits too long to hold stays at the top
      }
    }
    numbers[n] = int32_t(value);
  }
}

ContourDebugKeywords& GetContourDebugKeywords() {
  static ContourDebugKeywords record{};
  return record;
}

void LoadContourDebugKeywords() {
  ContourDebugKeywords& r = GetContourDebugKeywords();
  r.active = MarkerFileExists(kContourDebugFile) ? 1 : 0;
  if (!r.active) return;
  ReadDebugKeywordsFromPath(CurrentPartFullPath(), r.keywords, r.numbers);
}

bool HasContourDebugKeyword(const ContourDebugKeywords& record, int32_t n) {
  return n >= 0 && n < kDebugKeywordCount && record.keywords[n] != 0;
}

bool GetContourDebugNumber(const ContourDebugKeywords& record, int32_t n, int32_t* out) {
  if (n < 0 || n >= kDebugNumberCount || record.numbers[n] < 1) return false;
  if (out) *out = record.numbers[n];
  return true;
}
