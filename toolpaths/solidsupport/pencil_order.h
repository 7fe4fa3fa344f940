#pragma once
// Reading and ordering the pencil chains in the operation path: a reader over one chain's range,
// the ordering that starts each chain where the previous one ended nearest (reversing it when
// its far end is nearer) with link moves between them, and the final pass of the written path
// through a path writer that merges its collinear moves.
#include <cstdint>

#include "pathdata/store/path_reader.h"
#include "platform/types.h"

class CPath;
struct PencilChain;
struct trOpInfo;

// A path reader over [first, last] of one chain. Its copies are plain path readers over the
// same range.
class CChainReader : public CPathReader {
 public:
  CChainReader(CPath* path, const PencilChain& chain);
  ~CChainReader() override;
};

// With two chains or more: rewrites path chain by chain, each next one the chain whose start or
// end lies nearest the end of the path so far (ties: the earlier chain, at its start), reversed
// when its end was the nearer, after a link move; chains then describe the new path in order,
// used flags 0. When a chain's end points cannot be read path and chains stay as they were.
void OrderPencilChains(int32_t n, Handle chains, CPath& path, const trOpInfo& info);

// The path written again through a path writer at the path tolerance and an angle tolerance of
// 2.6e-7 radians.
void SmoothPathThroughBuffer(CPath& path);
