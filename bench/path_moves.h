#pragma once
// The moves of bench_paths and the digest of a stored path's bytes. The store's byte-stability
// test writes the same moves and compares the digest with the one the store has always given,
// so that a faster writer can never change what is on disk.
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/res_access.h"

#include <cstdint>

namespace bench {

// Move i of the zig-zag from p: lines alternately up and down one unit while x advances one
// unit; every 16th move a half circle bulging the other way, alternating its turn. None of them
// merges with the one before.
inline void MakePathMove(int64_t i, TPt3d& p, CFeature& f) {
  const TPt3d start = p;
  if (i % 16 == 15) {
    const TPt3d end{start.x + 1.0, start.y, start.z};
    f.set_type(kFeatCircle);
    FeatCircle& c = f.u.std_feat.feat_type.acircle;
    c.radius = 0.5;
    c.centre[0] = start.x + 0.5;
    c.centre[1] = start.y;
    c.centre[2] = start.z;
    c.direction = (i / 16) % 2 == 0 ? 1 : 0;
    f.set_start(start);
    f.set_end(end);
    p = end;
    return;
  }
  const TPt3d end{start.x + 1.0, i % 2 == 0 ? 1.0 : 0.0, start.z};
  f.set_type(kFeatLine);
  f.set_start(start);
  f.set_end(end);
  p = end;
}

// 64-bit FNV-1a.
struct Fnv64 {
  uint64_t h = 14695981039346656037ull;
  void add(const void* data, size_t n) {
    const auto* b = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) {
      h ^= b[i];
      h *= 1099511628211ull;
    }
  }
};

// Digest of what the document stores under a path code: for the header, each page, the custom
// block and the region block in that order, the id, the size (-1 when absent) and the bytes.
// Resources loaded here are made purgeable again.
inline uint64_t StoredPathDigest(int16_t file, ResType code, int32_t pages) {
  Fnv64 d;
  auto one = [&](int16_t id) {
    Handle h = Get1ResInFile(file, code, id, true);
    const int64_t size = h && *h ? int64_t(GetHandleSize(h)) : -1;
    d.add(&id, sizeof id);
    d.add(&size, sizeof size);
    if (size > 0) d.add(*h, size_t(size));
    if (h) HPurge(h);
  };
  one(kPathHeaderId);
  for (int32_t p = 0; p < pages; ++p) one(int16_t(p));
  one(kPathCustomBlockId);
  one(kPathRegionBlockId);
  return d.h;
}

}  // namespace bench
