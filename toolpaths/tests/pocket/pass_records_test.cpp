// Pass records as values: defaults, deep copies of the subtree with shared paths and regions, and
// the ordering of the predecessor sets and of the flat order of children.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "pathdata/regions/path_region.h"
#include "pathdata/store/path_tables.h"
#include "toolpaths/pocket/pass_records.h"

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

}  // namespace
