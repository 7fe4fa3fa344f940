// The display cache's store on its own: lookups by exact key, the narrow removals, renumbering
// that keeps the shared lists, the listeners (each event raised, then the entries that remain
// checked) and the element an incoming feature type becomes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/pathcache/cache_elements.h"
#include "display/pathcache/path_cache.h"
#include "document/operations.h"
#include "geometry/coord_systems.h"
#include "services/callback_lists.h"

namespace {


// The name joins all six fields of the key with separators, so two different keys cannot give the
// same text. The tests compare lists of these names instead of keys, so a failed comparison prints
// which entries differ.
std::string Name(const PathCacheKey& k) {
  return std::to_string(k.kind) + ":" + std::to_string(k.op) + "," + std::to_string(k.nextOp) + "," +
         std::to_string(k.inst) + "," + std::to_string(k.pos) + "," + std::to_string(k.cut);
}

// One entry of every kind for operations 1 and 2, and the links 0-1, 1-2, 2-0.
const std::vector<PathCacheKey>& Sample() {
  // Twelve keys: three bodies, two instance links, four starts and ends, three links. The counts
  // in the tests come from here. Remaining() reports in this order, so an expected list has to
  // name its keys in the same order.
  static const std::vector<PathCacheKey> keys = {
      MakePathCacheKey(Body, 1),          MakePathCacheKey(Body, 1, 0, 1, 0, 0), MakePathCacheKey(InstanceLink, 1, 0, 1, 0, 0), MakePathCacheKey(OpStart, 1),
      MakePathCacheKey(OpEnd, 1),         MakePathCacheKey(Body, 2),             MakePathCacheKey(InstanceLink, 2, 0, 0, 0, 1), MakePathCacheKey(OpStart, 2),
      MakePathCacheKey(OpEnd, 2),         MakePathCacheKey(OpLink, 0, 1),        MakePathCacheKey(OpLink, 1, 2),                MakePathCacheKey(OpLink, 2, 0),
  };
  return keys;
}

class PathCacheStore : public testing::Test {
 protected:
  void SetUp() override {
    // The reset comes first because tests also call SetUp() midway to get the full sample back
    // after a removal. Entries stored under other keys must not survive into the next check.
    ResetPathCacheState();
    // Each key gets a list of its own, so comparing the pointers tells one entry from another even
    // though all the lists are empty.
    for (const PathCacheKey& k : Sample()) StorePathCache(k, std::make_shared<PathCache>());
  }
  void TearDown() override {
    // Shutting takes away the listeners that a test may have registered with InitPathCache(), so
    // events raised by later tests do not reach this cache.
    ShutPathCache();
    ResetPathCacheState();
  }
  // This probes the sample's keys and does not walk the store. An entry under a key outside the
  // sample, such as one renumbered to operation 7, does not show here and has to be looked up by
  // its own key.
  static std::vector<std::string> Remaining() {
    std::vector<std::string> out;
    for (const PathCacheKey& k : Sample())
      if (HasPathCache(k)) out.push_back(Name(k));
    return out;
  }
  static std::vector<std::string> Names(const std::vector<PathCacheKey>& keys) {
    std::vector<std::string> out;
    for (const PathCacheKey& k : keys) out.push_back(Name(k));
    return out;
  }
};

}  // namespace

TEST_F(PathCacheStore, LookupsWantEveryFieldEqualAndLinksAreKeptPerPairOfOperations) {
  EXPECT_EQ(PathCacheCount(PathCacheMap::kBodies), 3u);
  EXPECT_EQ(PathCacheCount(PathCacheMap::kStartEnd), 4u);
  EXPECT_EQ(PathCacheCount(PathCacheMap::kLinks), 3u);
  EXPECT_EQ(PathCacheCount(PathCacheMap::kInstanceLinks), 2u);
  // The same operation before two different next operations: two entries.
  StorePathCache(MakePathCacheKey(OpLink, 1, 3), std::make_shared<PathCache>());
  EXPECT_EQ(PathCacheCount(PathCacheMap::kLinks), 4u);
  // Both links start at operation 1, so only nextOp keeps them apart. If the lookup ignored it,
  // the second store would have replaced the first and both calls would return the same list.
  EXPECT_NE(FindPathCache(MakePathCacheKey(OpLink, 1, 2)), FindPathCache(MakePathCacheKey(OpLink, 1, 3)));
  // Near misses find nothing.
  for (const PathCacheKey& k : {MakePathCacheKey(Body, 1, 0, 0, 0, 1), MakePathCacheKey(OpLink, 0, 2), MakePathCacheKey(InstanceLink, 1), MakePathCacheKey(Body, 3),
                                MakePathCacheKey(OpStart, 1, 0, 1)})
    EXPECT_FALSE(HasPathCache(k)) << Name(k);
  // Storing under an equal key replaces the list.
  const PathCachePtr fresh = std::make_shared<PathCache>();
  StorePathCache(MakePathCacheKey(Body, 1), fresh);
  EXPECT_EQ(FindPathCache(MakePathCacheKey(Body, 1)), fresh);
  // The count is still three: an equal key overwrites its entry and does not add a second one.
  EXPECT_EQ(PathCacheCount(PathCacheMap::kBodies), 3u);
}

TEST_F(PathCacheStore, RemovalsAreAsNarrowAsTheirCall) {
  // Only the two bodies and the instance link of operation 1 go, nine of the twelve entries stay.
  // Its start and end and the links 0-1 and 1-2 remain although they name the operation.
  ErasePathCachesOfOp(1);
  EXPECT_EQ(Remaining(), Names({MakePathCacheKey(OpStart, 1), MakePathCacheKey(OpEnd, 1), MakePathCacheKey(Body, 2), MakePathCacheKey(InstanceLink, 2, 0, 0, 0, 1),
                                MakePathCacheKey(OpStart, 2), MakePathCacheKey(OpEnd, 2), MakePathCacheKey(OpLink, 0, 1), MakePathCacheKey(OpLink, 1, 2),
                                MakePathCacheKey(OpLink, 2, 0)}));
  // This call reaches further than the one above: besides the body and instance link of operation
  // 2 it empties all starts, ends and links, also those of operation 1. As the bodies of operation
  // 1 are already gone, nothing is left.
  ClearPathCacheOfOp(2);
  EXPECT_TRUE(Remaining().empty());
  SetUp();
  ClearPathCacheLinks();  // no operation carries attribute 16; no rotary head
  // The starts and ends go together with the links. What stays is the three bodies and the two
  // instance links.
  EXPECT_EQ(Remaining(), Names({MakePathCacheKey(Body, 1), MakePathCacheKey(Body, 1, 0, 1, 0, 0), MakePathCacheKey(InstanceLink, 1, 0, 1, 0, 0),
                                MakePathCacheKey(Body, 2), MakePathCacheKey(InstanceLink, 2, 0, 0, 0, 1)}));
}

TEST_F(PathCacheStore, RenumberingMovesTheSharedListsAndTheirRotaryMoves) {
  CFeature abc;
  abc.set_type(kFeatLineABC);
  // The pointer is taken before the renumbering, so that the list found under the new key can be
  // compared with it by identity.
  const PathCachePtr body = FindPathCache(MakePathCacheKey(Body, 1, 0, 1, 0, 0));
  // An XYZABC element stores its operation number itself. Renumbering therefore has to change the
  // elements inside the list as well as the key, or the element would still refer to operation 1.
  body->elements.push_back(std::make_unique<ABCElement>(abc, int16_t(1), MachTree::NamedAxisVals{}, InterpSetInfo{}));
  RenumberPathCaches(PathCacheMap::kBodies, 1, 7);
  EXPECT_FALSE(HasPathCache(MakePathCacheKey(Body, 1)));
  EXPECT_FALSE(HasPathCache(MakePathCacheKey(Body, 1, 0, 1, 0, 0)));
  EXPECT_TRUE(HasPathCache(MakePathCacheKey(Body, 7)));
  EXPECT_EQ(FindPathCache(MakePathCacheKey(Body, 7, 0, 1, 0, 0)), body);  // shared, not copied
  // The cast holds because the only element in this list is the ABCElement pushed above.
  EXPECT_EQ(static_cast<ABCElement*>(body->elements.front().get())->op, 7);
  // Other maps and other operations stay.
  EXPECT_TRUE(HasPathCache(MakePathCacheKey(InstanceLink, 1, 0, 1, 0, 0)));
  EXPECT_TRUE(HasPathCache(MakePathCacheKey(Body, 2)));
}

TEST_F(PathCacheStore, EachListenerDropsWhatItsEventMakesStale) {
  const std::vector<std::string> all = Names(Sample());
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*raise)();
    std::vector<std::string> remaining;
  };
  // What is left when operation 1 loses its bodies and instance link and all starts, ends and
  // links are emptied: the body and the instance link of operation 2.
  const std::vector<std::string> op1Gone =
      Names({MakePathCacheKey(Body, 2), MakePathCacheKey(InstanceLink, 2, 0, 0, 0, 1)});
  const Case cases[] = {
      {"file event 2 (closing)", [] { CallFileIOCallbacks(2, "/tmp/part"); }, {}},
      {"file event 10 (machine)", [] { CallFileIOCallbacks(10, "/tmp/part"); }, {}},
      {"file event 1 (opened)", [] { CallFileIOCallbacks(1, "/tmp/part"); }, all},
      {"op slot initialised", [] { FireOpDirtyCallbacks(0, {1, 0}); }, op1Gone},
      {"op deleted", [] { FireOpDirtyCallbacks(1, {1, 0}); }, op1Gone},
      {"op changed", [] { FireOpDirtyCallbacks(4, {1, 0}); }, op1Gone},
      {"op tables exchanged", [] { FireOpDirtyCallbacks(3, {0, 0}); }, {}},
      {"ops reordered", [] { FireOpDirtyCallbacks(5, {0, 0}); }, {}},
      {"CS changed", [] { FireCSEvent(6, 1); }, {}},
  };
  // Other subsystems listen to file events too: the cache's own listener is counted against them.
  ShutPathCache();
  // Counted while the cache is shut, so the number holds the other listeners only and can be
  // compared again after the final shutdown.
  const int32_t others = CountFileIOCallbacks(2);
  InitPathCache();
  InitPathCache();  // registered once only
  EXPECT_EQ(CountFileIOCallbacks(2), others + 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // This refills the store but does not register again. The reset inside it has to leave the
    // listeners in place, or the events below would remove nothing.
    SetUp();
    c.raise();
    EXPECT_EQ(Remaining(), c.remaining);
  }
  // A move: the old number as int16, the new one as int32; start/end and links are emptied.
  SetUp();
  const PathCachePtr body = FindPathCache(MakePathCacheKey(Body, 1, 0, 1, 0, 0));
  FireOpDirtyCallbacks(2, {1, 9});
  EXPECT_EQ(FindPathCache(MakePathCacheKey(Body, 9, 0, 1, 0, 0)), body);
  EXPECT_TRUE(HasPathCache(MakePathCacheKey(InstanceLink, 9, 0, 1, 0, 0)));
  EXPECT_EQ(PathCacheCount(PathCacheMap::kStartEnd), 0u);
  EXPECT_EQ(PathCacheCount(PathCacheMap::kLinks), 0u);
  // Still three bodies: the two of operation 1 now stand under 9, and that of operation 2 was not
  // touched.
  EXPECT_EQ(PathCacheCount(PathCacheMap::kBodies), 3u);
  ShutPathCache();
  EXPECT_EQ(CountFileIOCallbacks(2), others);
  SetUp();
  FireCSEvent(6, 1);
  // After the shutdown the same CS event that emptied the cache in the table leaves all twelve
  // entries.
  EXPECT_EQ(Remaining(), all);
}

TEST(CacheElementChoice, FeatureTypeRapidAndWrapFlagsChooseTheElementAndItsDash) {
  struct Case {
    int32_t type;
    // The value -1 means that the type yields no element. A kFeatCurveSpan, for example, gives
    // nothing flat but a wrapped element when wrapped.
    int32_t flat, wrapped;  // the element at feed, flat and wrapped
    bool dashedAtFeed, dashedAtRapid;
  };
  const Case cases[] = {
      {kFeatPoint, kPointElement, kWrappedElement, false, false},
      {kFeatLine, kLineStringElement, kWrappedElement, false, true},
      {kFeatRapid, kLineStringElement, kWrappedElement, true, true},
      {kFeatThread, kLineStringElement, kWrappedElement, true, true},
      {kFeatLineIJK, kLineStringElement, -1, false, true},
      {kFeatRapidIJK, kLineStringElement, -1, true, true},  // a RAPID XYZIJK adds nothing when wrapped
      {kFeatCircle, kArcElement, kWrappedElement, false, false},
      {kFeatArcThread, kArcElement, kWrappedElement, true, true},
      {kFeatArc3D, kArcElement, kWrappedElement, false, false},
      {kFeatArcIJK, kArcElement, -1, false, false},
      {kFeatSpline, kFeatureElement, kWrappedElement, false, false},
      {kFeatSplineIJK, kFeatureElement, -1, false, false},
      {kFeatSpiral, kSpiralElement, kWrappedElement, false, false},
      {kFeatSpiralIJK, kSpiralElement, -1, false, false},
      {kFeatLineABC, kABCElement, kABCElement, false, true},
      {kFeatRapidABC, kABCElement, kABCElement, true, true},
      {kFeatAxisMove, kAxisMovesElement, -1, false, false},
      {kFeatCurveSpan, -1, kWrappedElement, false, false},
      {kFeatCubic, -1, kWrappedElement, false, false},
      {kFeatDwell, -1, -1, false, false},
      {kFeatMarker, -1, -1, false, false},
      {kFeatNothing, -1, -1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(ElementKindFor(c.type, false), c.flat);
    EXPECT_EQ(ElementKindFor(c.type, true), c.wrapped);
    // At rapid the type changes first; the element stays of the same class.
    const int32_t rapid = RapidFeatureType(c.type);
    // The expected kinds are those of the feed type on purpose. A kFeatLine at rapid becomes
    // dashed but must still be a line string, and a wrapped element when wrapped.
    EXPECT_EQ(ElementKindFor(rapid, false), c.flat);
    EXPECT_EQ(ElementKindFor(rapid, true), c.wrapped);
    // The dash follows from the feature type alone, the wrap flag has no part in it. A kFeatCircle
    // stays solid even at rapid, while a kFeatThread is dashed at feed already.
    EXPECT_EQ(IsDashedFeatureType(c.type), c.dashedAtFeed);
    EXPECT_EQ(IsDashedFeatureType(rapid), c.dashedAtRapid);
  }
}
