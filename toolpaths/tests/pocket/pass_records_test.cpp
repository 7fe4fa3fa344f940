// Pass records as values: defaults, deep copies of the subtree with shared paths and regions, and
// the ordering of the predecessor sets and of the flat order of children.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "pathdata/elements/feature.h"
#include "pathdata/pockets/pocket_shapes.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/store/path_tables.h"
#include "toolpaths/pocket/pass_records.h"
#include "toolpaths/pocket/stock_edges.h"

namespace {

// A record with children nested depth levels deep (two per record), each holding r in slot 0.
trEntryHole Tree(int depth, const std::shared_ptr<CPathRgn>& r, int32_t tag) {
  trEntryHole h;
  h.region = tag;
  h.regions[0] = r;
  h.level_regions = {tag, tag + 1};
  h.predecessors.insert({double(tag), tag});
  if (depth > 1)
    for (int k = 0; k < 2; ++k) {
      h.children.push_back(Tree(depth - 1, r, tag * 10 + k));
      h.flat.insert({double(k), k});
    }
  return h;
}

TEST(PassRecords, AFreshRecordHasNoPathNoRegionsAndNoSlots) {
  trEntryHole h;
  h.region = 4;
  h.children.resize(2);
  h.level_regions = {1};
  InitContourSliceContext(h);
  EXPECT_FALSE(h.path.is_open());
  EXPECT_EQ(h.op_slot, 0xFFFF);
  EXPECT_EQ(h.slot2, -1);
  EXPECT_EQ(h.batch, 0);
  EXPECT_EQ(h.region, -1);
  EXPECT_TRUE(h.children.empty() && h.level_regions.empty() && h.flat.empty());
  for (const auto& r : h.regions) EXPECT_EQ(r, nullptr);
  EXPECT_EQ(h.island, nullptr);
}

TEST(PassRecords, ACopyOutlivesItsSourceWithItsOwnSubtree) {
  ResetPathTables();
  auto r = std::make_shared<CPathRgn>();
  std::unique_ptr<trEntryHole> source = std::make_unique<trEntryHole>(Tree(3, r, 1));
  ASSERT_TRUE(source->path.open(2, -1));
  EXPECT_EQ(r.use_count(), 1 + 7);  // a root, two children, four grandchildren
  trEntryHole copy = *source;
  EXPECT_EQ(r.use_count(), 1 + 14);
  source->children[1].children[0].region = 99;  // the copy's subtree is its own
  EXPECT_EQ(copy.children[1].children[0].region, 110);
  source.reset();
  EXPECT_EQ(r.use_count(), 1 + 7);  // each node of the source let go of its region once
  EXPECT_TRUE(copy.path.is_open());  // the path is shared, not released with the source
  EXPECT_EQ(copy.regions[0], r);
  ASSERT_EQ(copy.children.size(), 2u);
  EXPECT_EQ(copy.children[1].children[0].regions[0], r);
  EXPECT_EQ(copy.children[1].level_regions, (std::set<int32_t>{11, 12}));
  FreeLoopTreeNode(copy);
  EXPECT_EQ(r.use_count(), 1);
  EXPECT_FALSE(copy.path.is_open());
  ResetPathTables();
}

TEST(PassRecords, AssignmentReplacesContainersAndKeepsThemOnSelfAssignment) {
  auto r = std::make_shared<CPathRgn>();
  trEntryHole a = Tree(2, r, 1);
  trEntryHole b = Tree(3, r, 5);
  a = b;
  EXPECT_EQ(a.children.size(), 2u);
  EXPECT_EQ(a.children[0].children.size(), 2u);
  EXPECT_EQ(a.level_regions, (std::set<int32_t>{5, 6}));
  trEntryHole& self = a;
  a = self;
  EXPECT_EQ(a.children.size(), 2u);
  EXPECT_EQ(a.predecessors.size(), 1u);
  EXPECT_EQ(a.flat.size(), 2u);

  // Vector assignment: a smaller source drops the surplus nodes, a larger one adds copies.
  struct Case {
    size_t target, source;
  };
  const long before = r.use_count();
  for (const Case c : {Case{3, 1}, Case{1, 3}, Case{2, 2}, Case{0, 2}}) {
    trPassList t(c.target, Tree(2, r, 7));
    const trPassList s(c.source, Tree(2, r, 3));
    t = s;
    ASSERT_EQ(t.size(), c.source);
    for (const trEntryHole& h : t) {
      EXPECT_EQ(h.region, 3);
      EXPECT_EQ(h.children.size(), 2u);
    }
    t.clear();
    EXPECT_EQ(r.use_count(), before + 3 * long(c.source));  // only the source's nodes are left
  }
}

TEST(PassRecords, EqualKeysKeepTheOrderInserted) {
  trEntrySet p;
  for (const trEntryNode n : {trEntryNode{1.0, 0}, trEntryNode{3.0, 1}, trEntryNode{1.0, 2},
                              trEntryNode{3.0, 3}, trEntryNode{2.0, 4}})
    p.insert(n);
  std::vector<int32_t> order;
  for (const trEntryNode& n : p) order.push_back(n.index);
  EXPECT_EQ(order, (std::vector<int32_t>{1, 3, 4, 0, 2}));  // highest first

  trFlatSet f;
  for (const trFlatNode n : {trFlatNode{0.5, 0}, trFlatNode{-1.0, 1}, trFlatNode{0.5, 2}})
    f.insert(n);
  order.clear();
  for (const trFlatNode& n : f) order.push_back(n.index);
  EXPECT_EQ(order, (std::vector<int32_t>{1, 0, 2}));  // lowest first
}

// A record whose path is one LINE at x = tag, from y 0 to 1.
trEntryHole Cut(int32_t tag) {
  trEntryHole h;
  h.region = tag;
  EXPECT_TRUE(h.path.open(2, -1));
  CFeature f;
  f.set_type(kFeatLine);
  f.init_attributes();
  f.set_start({double(tag), 0, 0});
  f.set_end({double(tag), 1, 0});
  h.path.append(f);
  return h;
}

// The x of every cut of the path (a LINE from y 0), in order; links start elsewhere.
std::vector<int32_t> Lines(CPath& path) {
  std::vector<int32_t> out;
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i)
    if (path.get(i, f) && f.type == kFeatLine && f.start().y == 0) out.push_back(int32_t(f.start().x));
  return out;
}

class PassTrees : public ::testing::Test {
 protected:
  void SetUp() override { ResetPathTables(); }
  void TearDown() override {
    list_.clear();
    ResetPathTables();
  }
  trPassList list_;
};

TEST_F(PassTrees, PredecessorsNotDoneComeFirstDepthFirst) {
  // 0 the target; 3 follows 1 (higher) and 2; 1 follows 4; 5 is done already.
  for (int32_t k = 0; k < 6; ++k) list_.push_back(Cut(k));
  list_[0].op_slot = 7;
  list_[3].predecessors = {{1.0, 2}, {2.0, 1}, {3.0, 5}};
  list_[1].predecessors = {{5.0, 4}};
  list_[5].done = 1;
  AppendRecordTree(list_, 0, 3, 4);
  EXPECT_EQ(Lines(list_[0].path), (std::vector<int32_t>{0, 4, 1, 2, 3}));
  for (const int32_t k : {1, 2, 3, 4}) {
    SCOPED_TRACE(k);
    EXPECT_EQ(list_[size_t(k)].done, 1);
    EXPECT_EQ(list_[size_t(k)].op_slot, 7);
    EXPECT_EQ(list_[size_t(k)].path.count(), list_[0].path.count());  // one shared path
  }
  // A record already appended is not appended twice.
  AppendRecordTree(list_, 0, 1, 4);
  EXPECT_EQ(Lines(list_[0].path), (std::vector<int32_t>{0, 4, 1, 2, 3}));
}

TEST_F(PassTrees, ARecordAppendedToATargetWithoutMovesKeepsItsPasses) {
  list_.push_back(Cut(0));
  list_.push_back(Cut(1));
  list_.push_back(Cut(2));
  list_[0].path.clear();  // the target has no moves yet
  list_[2].predecessors = {{1.0, 1}};
  AppendRecordTree(list_, 0, 2, 4);
  EXPECT_EQ(Lines(list_[0].path), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(list_[1].done, 1);
  EXPECT_EQ(list_[2].done, 1);
}

TEST_F(PassTrees, ChildrenFollowInFlatOrderOrWaitForTheirOtherPredecessor) {
  for (int32_t k = 0; k < 3; ++k) list_.push_back(Cut(k));
  // Record 1's children: 10 (order 2), 11 (order 1) and 12 (order 3), which also follows record 2.
  list_[1].children = {Cut(10), Cut(11), Cut(12)};
  list_[1].flat = {{2.0, 0}, {1.0, 1}, {3.0, 2}};
  list_[1].children[2].predecessors = {{4.0, 1}, {3.0, 2}};
  AppendRecordTree(list_, 0, 1, 4);
  EXPECT_EQ(Lines(list_[0].path), (std::vector<int32_t>{0, 1, 11, 10}));
  EXPECT_EQ(list_[1].flat.size(), 2u);
  ASSERT_EQ(list_[2].children.size(), 1u);
  EXPECT_EQ(list_[2].children[0].region, 12);
  // Once record 2 is appended, the child it was waiting for follows it.
  AppendRecordTree(list_, 0, 2, 4);
  EXPECT_EQ(Lines(list_[0].path), (std::vector<int32_t>{0, 1, 11, 10, 2, 12}));
  EXPECT_EQ(list_[2].children[0].done, 1);
}

TEST(PassRecordRegions, OnlyRegionsOfLevelsOneAndTwoAreCollected) {
  trPockShapes set;
  for (int k = 0; k < 6; ++k) AppendDefaultRegion(set.shapes);
  set.levels = {{0, 0}, {1, 2}, {3, 4}, {5, 5}};
  trEntryHole h;
  CollectPassRecordRegions(set, {0, 2, 3, 5}, h);
  EXPECT_EQ(h.level_regions, (std::set<int32_t>{2, 3}));
}

TEST(PassRecordRegions, AForeignRecordIsADoneChildOfAnotherRecord) {
  // Region 0 has children 1 and 2, region 3 has child 4.
  struct Case {
    const char* what;
    int32_t records[5];
    uint8_t done[5];
    std::set<int32_t> regions;
    int32_t want;
  };
  const Case cases[] = {
      {"a done child of another record", {0, 0, 5, -1, -1}, {0, 1, 1, 0, 0}, {0}, 5},
      {"children in order: the first one decides", {0, 6, 5, -1, -1}, {0, 1, 1, 0, 0}, {0}, 6},
      {"a child not done does not count", {0, 6, 0, -1, -1}, {0, 0, 1, 0, 0}, {0}, -1},
      {"a child without a record does not count", {0, -1, 0, -1, -1}, {0, 1, 1, 0, 0}, {0}, -1},
      {"regions in order", {0, 0, 0, 2, 7}, {0, 1, 1, 0, 1}, {3, 0}, 7},
      {"regions outside the set are not asked", {0, 0, 0, 2, 7}, {0, 1, 1, 0, 1}, {0, 9}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    trPockShapes set;
    for (int k = 0; k < 5; ++k) {
      trShape& s = AppendDefaultRegion(set.shapes);
      s.pass_record = c.records[k];
      s.done = c.done[k];
    }
    AddTransitionPair(set.shapes, 0, 1);
    AddTransitionPair(set.shapes, 0, 2);
    AddTransitionPair(set.shapes, 3, 4);
    int32_t out = 99;
    EXPECT_EQ(FindForeignPassRecord(set, c.regions, out), c.want >= 0);
    EXPECT_EQ(out, c.want);
  }
}

}  // namespace

namespace {

// A region at z 0 with one closed square outer shape of side s.
std::shared_ptr<CPathRgn> SquareRegion(double s) {
  auto r = std::make_shared<CPathRgn>(1, 0.0);
  r->begin_shape(true, true);
  const TPt3d c[4] = {{0, 0, 0}, {s, 0, 0}, {s, s, 0}, {0, s, 0}};
  for (int k = 0; k < 4; ++k) {
    CFeature f;
    f.set_type(kFeatLine);
    f.init_attributes();
    f.set_start(c[k]);
    f.set_end(c[(k + 1) % 4]);
    r->add(f);
  }
  r->end_shape();
  return r;
}

// The region records written into the region table of a path (none when it has no table).
std::vector<RgnTableRecord> StoredRegions(CPath& path) {
  std::vector<RgnTableRecord> records;
  Handle h = path.block(kPathRegionBlockId);
  const int32_t size = path.block_size(kPathRegionBlockId);
  if (h && *h && size > 0) DecodeRegionTable(reinterpret_cast<const uint8_t*>(*h), size_t(size), records);
  return records;
}

TEST(PassRecordStore, TheCutRegionsGoWithTheOperationUnderItsSlot) {
  struct Case {
    const char* what;
    uint16_t slot;
    bool cleanup;    // slot 1 holds cleanup material
    size_t shapes;   // written under operation slot 3; 0 nothing written
  };
  const Case cases[] = {
      {"no operation slot: nothing stored", 0xFFFF, false, 0},
      {"the cut area alone", 3, false, 1},
      {"with the cleanup material cut on the way", 3, true, 2},
  };
  for (const Case& c : cases) {
    ResetPathTables();
    // A live share of the operation's stored region path: what is written shows in it.
    CPath stored;
    ASSERT_TRUE(stored.open_ex(4, 3, true, 1, 0));
    trEntryHole h;
    h.op_slot = c.slot;
    h.regions[0] = SquareRegion(4);
    if (c.cleanup) h.regions[1] = SquareRegion(1);
    StorePassRecordRegions(h);
    std::vector<RgnTableRecord> records = StoredRegions(stored);
    if (c.shapes == 0) {
      EXPECT_TRUE(records.empty()) << c.what;
      EXPECT_EQ(stored.count(), 0) << c.what;
      stored.close();
      continue;
    }
    ASSERT_EQ(records.size(), 1u) << c.what;
    EXPECT_EQ(records[0].shapes.size(), c.shapes) << c.what;
    EXPECT_EQ(h.regions[0]->shape_count(), 1) << c.what;  // the record's own region is unchanged
    // A second record of the same operation adds its area at the same height.
    StorePassRecordRegions(h);
    records = StoredRegions(stored);
    ASSERT_EQ(records.size(), 1u) << c.what;
    EXPECT_EQ(records[0].shapes.size(), 2 * c.shapes) << c.what;
    stored.close();
  }
  ResetPathTables();
}

}  // namespace
