#pragma once
// The toolpath display cache's store: the drawable elements of every stretch of the display
// replay, kept under the stretch's key in four maps (bodies, start/end, links, instance links),
// the listeners that drop what an operation, file or coordinate-system change makes stale, the
// completeness check that decides whether the store can be drawn without replaying, and the
// drawing from the store in program order.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "display/pathcache/cache_elements.h"
#include "display/pathcache/path_cache_key.h"

struct PathCache {
  std::vector<std::unique_ptr<CacheElement>> elements;
  // The screen calls of the elements' last port drawing, kept while that view stands.
  ScreenCalls screen;
};
using PathCachePtr = std::shared_ptr<PathCache>;

enum class PathCacheMap : int32_t { kBodies = 0, kStartEnd = 1, kLinks = 2, kInstanceLinks = 3 };
PathCacheMap MapOfKind(int32_t kind);

PathCachePtr FindPathCache(const PathCacheKey& key);
bool HasPathCache(const PathCacheKey& key);
// Inserts the entry, or replaces the list of the entry with an equal key.
void StorePathCache(const PathCacheKey& key, PathCachePtr cache);
// Removes the operation's bodies and instance links.
void ErasePathCachesOfOp(int16_t op);
// Moves the entries of `from` in one map to `to`: the same shared lists, their rotary elements
// reporting the new number.
void RenumberPathCaches(PathCacheMap map, int16_t from, int16_t to);
void ClearPathCache();
// The operation's entries, and every start/end and link entry.
void ClearPathCacheOfOp(int16_t op);
// Start/end and links; the bodies and instance links of operations whose toolpath carries path
// attribute 16; on a rotary-head machine every instance link.
void ClearPathCacheLinks();
size_t PathCacheCount(PathCacheMap map);

// Registers the listeners (once; again after the registries were emptied).
void InitPathCache();
// Removes the listeners again.
void ShutPathCache();
// Answers the clearance recalculation's flush (ClearPathCacheLinks) and the undo swaps'
// "ResetPathCaches" refresh (ClearPathCache); other refreshes go on to the hook that was set.
void InstallPathCacheSeams();

// Before each refresh: false (and the store emptied) when the drawing path switched between
// OpenGL and the port; true when the store is complete; else start/end and links are dropped
// and the caller rebuilds what is missing.
bool PathCacheIsValid();
bool PathCacheIsComplete();
// Set when building the store ran out of memory; never cleared in a run.
bool PathCacheDisabled();
void SetPathCacheDisabled();
// Draws every selected operation's stretches from the store, flow by flow.
void DrawPathCache();

// Where the validity test reads whether the geometry window draws through OpenGL now (null:
// the renderer's IsGLActive).
void SetPathCacheGLQuery(bool (*query)());
// A new run: the store empty, the flags cleared.
void ResetPathCacheState();
