/*
 * Files ids of intervals in a binary tree of nested ranges and finds them again by overlap or by
 * smallest key above a position. NewIntervalNode makes the top, SubdivideIntervalNode grows the
 * levels below it, and InsertInterval files ids; QueryIntervals and FindNextAbove then walk the
 * nodes. ResetIntervalTree empties the tree and gives it another range, and FreeIntervalTree ends
 * it. The id lists share one replaceable allocation function.
 */
#include "toolpaths/surfacepasses/interval_tree.h"

#include <cstdlib>

#include "toolpaths/surfacepasses/cut_lists.h"

namespace {
// Negative, so InsertInterval can hand it up and still tell it from its answers 0, 1 and 2.
constexpr int32_t kNoMemory = -5262;
constexpr int32_t kFirstCapacity = 100;
// Slack at both ends of an item in Query: an item ending at 5 still meets a range starting at 5 +
// 5e-11. Node bounds are compared without it.
constexpr double kTouch = 1e-10;
IdListRealloc gIdListRealloc = nullptr;
void* Grow(void* block, size_t bytes) {
  return gIdListRealloc ? gIdListRealloc(block, bytes) : std::realloc(block, bytes);
}
}  // namespace

// IdListRelease gives blocks to std::free, so a replacement must return blocks that std::free
// accepts.
IdListRealloc SetIdListRealloc(IdListRealloc grow) {
  const IdListRealloc old = gIdListRealloc;
  gIdListRealloc = grow;
  return old;
}

// Overwrites the fields without freeing, so a list that holds storage must be released first. A
// capacity of 0 or less succeeds without storage.
int32_t IdListInit(IdList* list, int32_t capacity) {
  list->count = 0;
  list->capacity = 0;
  list->ids = nullptr;
  if (capacity <= 0) return 0;
  list->ids = static_cast<int32_t*>(Grow(nullptr, size_t(capacity) * sizeof(int32_t)));
  if (!list->ids) return kNoMemory;
  list->capacity = capacity;
  return 0;
}

int32_t IdListPush(IdList* list, int32_t id) {
  if (list->count == list->capacity) {
    // A list without storage (released, or never had any) starts again at 100 ids: doubling a
    // capacity of 0 would write past an empty array.
    const int32_t grown = list->capacity > 0 ? 2 * list->capacity : kFirstCapacity;
    // Kept apart from list->ids until checked: a failed realloc leaves the old block alive, and
    // overwriting the pointer would lose the ids in it.
    void* ids = Grow(list->ids, size_t(grown) * sizeof(int32_t));
    if (!ids) return -1;
    list->ids = static_cast<int32_t*>(ids);
    list->capacity = grown;
  }
  list->ids[list->count++] = id;
  return 0;
}

// Leaves the empty state behind, so a second release does nothing and a later push starts over.
void IdListRelease(IdList* list) {
  std::free(list->ids);
  list->ids = nullptr;
  list->count = 0;
  list->capacity = 0;
}

// calloc leaves low and high null, which makes the new node a leaf.
int32_t NewIntervalNode(IntervalNode** node, double lower, double upper) {
  *node = static_cast<IntervalNode*>(std::calloc(1, sizeof(IntervalNode)));
  if (!*node) return kNoMemory;
  (*node)->lower = lower;
  (*node)->upper = upper;
  // If the list gets no storage the node still stands in *node, and the caller owns it despite the
  // error code.
  return IdListInit(&(*node)->ids, kFirstCapacity);
}

// Adds depth levels below a leaf: depth 3 adds 2 + 4 + 8 = 14 nodes, 15 with the top. A depth
// below 1 still adds one level. Existing children would be overwritten and lost, so call it on a
// leaf only.
int32_t SubdivideIntervalNode(IntervalNode* node, int32_t depth) {
  const double mid = (node->lower + node->upper) * 0.5;
  int32_t rc = NewIntervalNode(&node->low, node->lower, mid);
  if (node->low) {
    const int32_t r = NewIntervalNode(&node->high, mid, node->upper);
    if (rc == 0) rc = r;
  }
  // A low child made before high failed stays linked, so FreeIntervalTree still reaches it.
  if (!node->low || !node->high) return kNoMemory;
  if (depth > 1) {
    const int32_t a = SubdivideIntervalNode(node->low, depth - 1);
    const int32_t b = SubdivideIntervalNode(node->high, depth - 1);
    // Both halves are built before the first error is reported, so a node lacking only its list
    // storage does not cut the tree short.
    if (rc == 0) rc = a != 0 ? a : b;
  }
  return rc;
}

int32_t ResetIntervalTree(IntervalNode* node, double lower, double upper) {
  if (!node) return 0;
  node->lower = lower;
  node->upper = upper;
  node->ids.count = 0;
  // Same midpoint formula as SubdivideIntervalNode; both children get the identical value, so no
  // gap opens between them.
  const double mid = (lower + upper) * 0.5;
  ResetIntervalTree(node->low, lower, mid);
  ResetIntervalTree(node->high, mid, upper);
  return 0;
}

// In a tree over 0 to 8, the interval 1 to 3 goes to the node 0 to 4, which answers 1 and its
// parent 2. The interval 3 to 5 straddles 4 and stays in the top. One lying at exactly 4 fits both
// children and goes to low, which is tried first.
int32_t InsertInterval(IntervalNode* node, int32_t id, double lower, double upper, bool force) {
  if (!node) return 0;
  const bool fits = node->lower <= lower && upper <= node->upper;
  if (!fits && !force) return 0;
  if (fits) {
    // Force is not passed down, so an interval outside the range lands in the node the caller
    // named and not in a leaf.
    const int32_t a = InsertInterval(node->low, id, lower, upper, false);
    if (a < 0) return a;
    if (a != 0) return 2;
    const int32_t b = InsertInterval(node->high, id, lower, upper, false);
    if (b < 0) return b;
    if (b != 0) return 2;
  }
  return IdListPush(&node->ids, id) == 0 ? 1 : kNoMemory;
}

namespace {

// The top node also holds the ids whose intervals leave its range: its own ids are tested
// whatever the range, or a query beyond the plane's range would never find the cuts that reach
// past it (a ball's centre runs up to its radius beyond the faces), and the walk would skip them.
int32_t Query(const IntervalNode* node, const double* range, const VSCutList& cuts, IdList* out, bool* failed,
              bool top) {
  if (!node) return 0;
  bool children = true;
  if (range) {
    const double lo = range[0], hi = range[1];
    // Strict comparisons: a range that only touches the node's end still visits it.
    if (node->lower > hi || lo > node->upper) {
      if (!top) return 0;
      children = false;
    } else if (node->lower > lo && hi > node->upper) {
      // A range reaching beyond the node on both sides takes the whole subtree untested.
      range = nullptr;
    }
  }
  if (children) {
    // The children's return values can be dropped because out and failed carry the result. Ids
    // come out low subtree, high subtree, then own ids, so not by position.
    Query(node->low, range, cuts, out, failed, false);
    Query(node->high, range, cuts, out, failed, false);
  }
  for (int32_t k = 0; k < node->ids.count; ++k) {
    const int32_t id = node->ids.ids[k];
    if (range) {
      const VSCut& c = cuts.items[id].cut;
      if (c.u0 - kTouch > range[1] || range[0] > c.u1 + kTouch) continue;
    }
    if (IdListPush(out, id) != 0) *failed = true;
  }
  return out->count;
}

// As in Query, the top node's own ids are looked at also beyond its range.
bool Find(const IntervalNode* node, double x, IntervalKeyProc key, const void* context, double* bestKey,
          int32_t* bestId, bool top) {
  // The pruning needs each key to lie within the range of the node its id is filed in, the top
  // node excepted.
  if (!node || (x > node->upper && !top)) return false;
  bool found = false;
  if (x <= node->upper) {
    found = Find(node->low, x, key, context, bestKey, bestId, false);
    // With keys inside their nodes, nothing in high can undercut a hit in low, so high is searched
    // only when low has none.
    if (!found) found = Find(node->high, x, key, context, bestKey, bestId, false);
  }
  for (int32_t k = 0; k < node->ids.count; ++k) {
    const int32_t id = node->ids.ids[k];
    const double v = key(id, context);
    // Own ids compete with the children's best: with x = 1, a child's key 3 loses to a key 2 filed
    // here because its interval straddles the middle. On equal keys the first one found stays.
    if (v > x && (!found || v < *bestKey)) {
      *bestKey = v;
      *bestId = id;
      found = true;
    }
  }
  return found;
}

}  // namespace

int32_t QueryIntervals(const IntervalNode* node, const double* range, const VSCutList& cuts, IdList* out) {
  bool failed = false;
  const int32_t n = Query(node, range, cuts, out, &failed, true);
  return failed ? kNoMemory : n;
}

int32_t FindNextAbove(const IntervalNode* node, double x, IntervalKeyProc key, const void* context,
                      double* outKey, int32_t* outId) {
  double bestKey = 0;
  int32_t bestId = -1;
  if (!Find(node, x, key, context, &bestKey, &bestId, true)) return 0;
  *outKey = bestKey;
  *outId = bestId;
  return 1;
}

// Children go first, since the node holds the pointers to them.
int32_t FreeIntervalTree(IntervalNode* node) {
  if (!node) return 0;
  FreeIntervalTree(node->low);
  FreeIntervalTree(node->high);
  IdListRelease(&node->ids);
  std::free(node);
  return 0;
}

int32_t CountIntervalNodes(const IntervalNode* node) {
  return node ? 1 + CountIntervalNodes(node->low) + CountIntervalNodes(node->high) : 0;
}
