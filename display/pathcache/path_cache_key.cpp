/*
 * Orders and compares the display cache's keys and answers which operations the display takes in.
 * Store lookups need operator==, while a replay uses SamePosition to notice that a flow has
 * entered another stretch. The answer about the SHOWALL file is kept in a process-wide variable
 * until it is forgotten.
 */
#include "display/pathcache/path_cache_key.h"

#include <cstdio>
#include <string>
#include <tuple>

#include "machine/progitr/flow_itr.h"
#include "services/folders.h"

namespace {
int8_t gShowAll = -1;  // -1: not looked for yet
bool gShowAllAsked = false;
}  // namespace

bool operator<(const PathCacheKey& a, const PathCacheKey& b) {
  if (a.kind == OpLink && b.kind == OpLink)
    return std::tie(a.op, a.nextOp, a.inst, a.pos, a.cut) < std::tie(b.op, b.nextOp, b.inst, b.pos, b.cut);
  return std::tie(a.op, a.kind, a.inst, a.pos, a.cut) < std::tie(b.op, b.kind, b.inst, b.pos, b.cut);
}

bool operator==(const PathCacheKey& a, const PathCacheKey& b) {
  return a.kind == b.kind && a.op == b.op && a.nextOp == b.nextOp && a.inst == b.inst && a.pos == b.pos &&
         a.cut == b.cut;
}

bool SamePosition(const PathCacheKey& a, const PathCacheKey& b) {
  if (a.op != b.op || a.kind != b.kind || a.inst != b.inst || a.pos != b.pos || a.cut != b.cut) return false;
  // Links 0 to 4 and 0 to 5 are two positions, but links 3 to 4 and 3 to 5 count as one.
  if (a.kind == OpLink && a.op == 0) return a.nextOp == b.nextOp;
  return true;
}

bool IsOpSelected(int16_t op) { return op > 0 && OpIsSelected(op); }

void SetShowAllToolpathsAsked(bool on) { gShowAllAsked = on; }

bool ShowAllToolpaths() {
  if (gShowAllAsked) return true;
  if (gShowAll < 0) {
    char folder[kZmkPathMax] = {};
    GetCatFolderPath(folder, sizeof folder);
    const std::string path = std::string(folder) + "SHOWALL";
    // An empty folder name opens nothing and is remembered as "no", like a file that cannot be
    // read.
    FILE* f = folder[0] ? std::fopen(path.c_str(), "rb") : nullptr;
    gShowAll = f ? 1 : 0;
    if (f) std::fclose(f);
  }
  return gShowAll == 1;
}

void ForgetShowAllToolpaths() { gShowAll = -1; }

