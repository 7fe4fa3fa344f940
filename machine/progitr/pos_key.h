#pragma once
// The stretch of the replay a flow position belongs to, as the toolpath display names it: the
// toolpath of one instance of an operation, the moves before or after an operation, the moves
// between two operations of a flow, and the moves that lead into a later instance.
#include <cstdint>

enum PathKeyKind : int32_t {
  Body = 0,
  OpStart = 1,
  OpEnd = 2,
  OpLink = 3,
  InstanceLink = 4,
};

struct PathCacheKey {
  int32_t kind = Body;
  int16_t op = 0;      // for OpLink the operation before the link (0: the start of the flow)
  int16_t nextOp = 0;  // for OpLink the operation after the link (0: the end of the flow)
  int32_t inst = 0;    // the instance indices, 0-based: wrap instance, position, depth cut
  int32_t pos = 0;
  int32_t cut = 0;
};

// A key from its parts, in the order of the fields.
inline PathCacheKey MakePathCacheKey(int32_t kind, int16_t op, int16_t nextOp = 0, int32_t inst = 0,
                                     int32_t pos = 0, int32_t cut = 0) {
  PathCacheKey k;
  k.kind = kind;
  k.op = op;
  k.nextOp = nextOp;
  k.inst = inst;
  k.pos = pos;
  k.cut = cut;
  return k;
}
