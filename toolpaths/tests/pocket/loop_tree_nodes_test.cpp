// Loop-tree nodes as values (copies own their subtree and share path and regions; destruction
// frees every descendant once), the control-code guard and the memory statistics guard.
#include "toolpaths/pocket/loop_tree_nodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/partio/part_document.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/pocket/pass_records.h"

namespace {

// A node at height z holding region and, below it, the given children.
LoopTreeNode Node(double z, const std::shared_ptr<CPathRgn>& region, std::vector<LoopTreeNode> children = {}) {
  LoopTreeNode n;
  InitContourSliceContext(n);
  n.top = z;
  n.regions[0] = region;
  n.island = region;
  n.predecessors.insert({z + 1, 0});
  n.level_regions.insert(int32_t(z));
  for (LoopTreeNode& c : children) {
    n.children.push_back(c);
    n.flat.insert({c.top, int32_t(n.children.size()) - 1});
  }
  return n;
}

TEST(LoopTreeNodes, ACopyOutlivesItsSource) {
  auto region = std::make_shared<CPathRgn>(1, 0.0);
  LoopTreeNode copy;
  {
    LoopTreeNode source = Node(3, region, {Node(2, region, {Node(1, region)})});
    ASSERT_TRUE(source.path.open(2, -1));
    CFeature f;
    source.path.append(MakeCToolFeature(7, TPt3d{0, 0, 0}, f));
    copy = source;
    EXPECT_EQ(copy.path.count(), 1);
  }
  EXPECT_EQ(copy.path.count(), 1);  // the path is shared, still open
  EXPECT_EQ(copy.regions[0], region);
  ASSERT_EQ(copy.children.size(), 1u);
  ASSERT_EQ(copy.children[0].children.size(), 1u);
  EXPECT_DOUBLE_EQ(copy.children[0].children[0].top, 1);
  EXPECT_EQ(copy.flat.size(), 1u);
  EXPECT_EQ(copy.predecessors.size(), 1u);
  copy.path.close();
}

// Every node of a three-level subtree holds two shares of the region: freeing the root gives all
// of them back, each once; assigning a node to itself keeps its containers.
TEST(LoopTreeNodes, FreeingATreeFreesEveryDescendantOnce) {
  auto region = std::make_shared<CPathRgn>(1, 0.0);
  LoopTreeNode root = Node(3, region, {Node(2, region, {Node(1, region), Node(0.5, region)}), Node(1.5, region)});
  // 5 nodes x 2 shares, the temporaries gone.
  EXPECT_EQ(region.use_count(), 1 + 10);
  LoopTreeNode& self = root;
  root = self;
  EXPECT_EQ(root.children.size(), 2u);
  EXPECT_EQ(root.flat.size(), 2u);
  FreeLoopTreeNode(root);
  EXPECT_EQ(region.use_count(), 1);
  EXPECT_TRUE(root.children.empty());
  EXPECT_EQ(root.regions[0], nullptr);
}

// A shorter vector assigned over a longer one frees the surplus nodes; a longer one is copied.
TEST(LoopTreeNodes, AssigningNodeVectorsFreesTheSurplus) {
  auto region = std::make_shared<CPathRgn>(1, 0.0);
  std::vector<LoopTreeNode> target = {Node(1, region), Node(2, region, {Node(1, region)}), Node(3, region)};
  const std::vector<LoopTreeNode> shorter = {Node(9, region)};
  const long before = region.use_count();
  target = shorter;
  ASSERT_EQ(target.size(), 1u);
  EXPECT_DOUBLE_EQ(target[0].top, 9);
  EXPECT_EQ(region.use_count(), before - 4 * 2 + 2);
  const std::vector<LoopTreeNode> longer = {Node(4, region), Node(5, region), Node(6, region)};
  target = longer;
  ASSERT_EQ(target.size(), 3u);
  EXPECT_DOUBLE_EQ(target[2].top, 6);
}

// The guard leaves its closing code after the output, also when the output throws.
TEST(LoopTreeNodes, ControlBlockGuardClosesWithCode24) {
  CPath path;
  ASSERT_TRUE(path.open(2, -1));
  try {
    ControlBlockGuard guard(path, 25);
    CFeature f;
    path.append(MakeCToolFeature(3, TPt3d{0, 0, 0}, f));
    throw std::runtime_error("output failed");
  } catch (const std::runtime_error&) {
  }
  ASSERT_EQ(path.count(), 3);
  const int32_t expected[3] = {25, 3, 24};
  for (int32_t i = 0; i < 3; ++i) {
    CFeature f;
    ASSERT_TRUE(path.get(i, f));
    ASSERT_EQ(int32_t(f.type), int32_t(kFeatCTool));
    EXPECT_EQ(int32_t(f.u.ctool.code), expected[i]) << i;
  }
  path.close();
}

// The element link record drops its companion and leaves a NOTHING element without custom data;
// the region table set closes every table it holds.
TEST(LoopTreeNodes, WorkRecordsReleaseWhatTheyHold) {
  auto companion = std::make_shared<int>(5);
  {
    ElementLinkRecord rec;
    rec.link = companion;
    rec.element.set_type(kFeatLine);
    rec.element.alloc_custom(16, nullptr);
    EXPECT_EQ(companion.use_count(), 2);
  }
  EXPECT_EQ(companion.use_count(), 1);
  {
    RegionTableSet set;
    OpenRgnPath(&set.tables[0], 2, -1, 1, true);
    OpenRgnPath(&set.tables[4], 2, -1, 1, true);
    set.region = new CPathRgn(1, 0.0);
    ASSERT_NE(set.tables[0], nullptr);
  }
  SUCCEED();  // the sanitizers report anything not released
}

TEST(LoopTreeNodes, MemoryStatisticsFileName) {
  struct Case {
    const char* part;
    const char* file;
  } cases[] = {{"/parts/bracket.ekvx", "/parts/bracket_MEMORY.txt"},
               {"/parts/bracket.EKVX", "/parts/bracket_MEMORY.txt"},
               {"/parts/bracket.kvx", "/parts/bracket.kvx_MEMORY.txt"},
               {"/parts/bracket", "/parts/bracket_MEMORY.txt"}};
  for (const Case& c : cases) EXPECT_EQ(MemoryStatsFileName(c.part), c.file) << c.part;
}

// With tracking on the guard's table is current while it lives (initialised with 10,000 entries)
// and its report is appended next to the part when it ends; switched off no table is current and
// nothing is written.
TEST(LoopTreeNodes, MemoryStatsGuardWritesNextToThePart) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kv_memstats_test";
  std::filesystem::create_directories(dir);
  const std::string saved = GetCurrentPartPath() ? GetCurrentPartPath() : "";
  SetCurrentPartPath(dir.string().c_str(), "Part.Ekvx");
  const std::filesystem::path file = dir / "Part_MEMORY.txt";
  std::filesystem::remove(file);
  {
    MemoryStatsGuard off(false);
    EXPECT_EQ(NC_CurrentMemTable, nullptr);
  }
  EXPECT_FALSE(std::filesystem::exists(file));
  {
    MemoryStatsGuard on(true);
    EXPECT_EQ(NC_CurrentMemTable, &on.table);
    EXPECT_EQ(on.table.capacity, 10000);
    NC_Free(NC_Malloc(40, 48, NC_CurrentMemTable), NC_CurrentMemTable);
  }
  EXPECT_EQ(NC_CurrentMemTable, nullptr);
  ASSERT_TRUE(std::filesystem::exists(file));
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_GT(lines.size(), 13u);
  EXPECT_EQ(lines[3].rfind("********  " + file.string() + "  ************************  ", 0), 0u) << lines[3];
  EXPECT_EQ(lines[6].rfind(" TOTAL MEMORY ALLOCATED (mb) 0.00004   number of allocations  1   max 10000", 0), 0u)
      << lines[6];
  EXPECT_EQ(lines[12], " NO MEMORY LEAKS ");
  // The one origin, once in each sorted table: name in 30 columns, then its one call.
  const std::string row = "NC_Bucket_InsertPoint" + std::string(9, ' ') + "1" + std::string(19, ' ') + "0.00004";
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(row, 0) == 0; }), 2);
  std::filesystem::remove_all(dir);
  const size_t slash = saved.rfind('/');
  if (slash == std::string::npos) SetCurrentPartPath("", "");
  else SetCurrentPartPath(saved.substr(0, slash).c_str(), saved.substr(slash + 1).c_str());
}

}  // namespace
