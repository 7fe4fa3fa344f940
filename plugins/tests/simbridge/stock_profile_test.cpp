#include "plugins/simbridge/stock_profile.h"

#include "machine/tests/shipped_machine.h"
#include "machine/tests/workpieces/wp_test_support.h"
#include "plugins/api/qv_plugin.h"
#include "pathdata/store/path_tables.h"
#include "toolpaths/lathestock/lathe_regions.h"
#include "toolpaths/lathestock/stock_definition.h"
#include "toolpaths/tests/lathestock/lathe_test_support.h"
#include "toolpaths/tests/lathe/stock_timeline_fixture.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The record read back by byte offsets, as the module reads it, not through our structs.
template <typename T>
T At(const void* base, size_t offset) {
  T v;
  std::memcpy(&v, static_cast<const uint8_t*>(base) + offset, sizeof v);
  return v;
}
const void* Ptr(const void* base, size_t offset) { return At<const void*>(base, offset); }

struct PointList {
  int32_t kind, cs, cs2, count, mode;
  double depth, offset[3];
  std::vector<std::array<double, 3>> points;
};
// Entry i of a profile list (its 64-bit count first).
PointList Entry(const void* list, int64_t i) {
  const uint8_t* e = static_cast<const uint8_t*>(list) + 8 + 64 * i;
  PointList p;
  p.kind = At<int32_t>(e, 0);
  p.cs = At<int32_t>(e, 4);
  p.cs2 = At<int32_t>(e, 8);
  p.count = At<int32_t>(e, 12);
  p.depth = At<double>(e, 16);
  for (int k = 0; k < 3; ++k) p.offset[k] = At<double>(e, 24 + 8 * k);
  const void* pts = Ptr(e, 48);
  p.mode = At<int32_t>(e, 56);
  EXPECT_EQ(At<int32_t>(e, 60), 0);
  for (int32_t k = 0; k < p.count; ++k)
    p.points.push_back({At<double>(pts, 24 * k), At<double>(pts, 24 * k + 8), At<double>(pts, 24 * k + 16)});
  return p;
}

// Every pointer of the record lies inside the one block that starts at the record.
void ExpectOneBlock(const void* r) {
  const uint8_t* lo = static_cast<const uint8_t*>(r);
  for (size_t off : {0u, 8u, 16u, 32u}) {
    const uint8_t* p = static_cast<const uint8_t*>(Ptr(r, off));
    if (p) EXPECT_GE(p, lo + 56) << off;
    if (p) EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u) << off;
  }
}

class MillStock : public wp_test::MachineTablesTest {
 protected:
  void Shipped(int32_t stockType) {
    CMachDef d;
    ASSERT_TRUE(d.read_from_file((std::string(KV_MACHINES_DIR) + "/mill_3axis.mtk").c_str())) << d.last_error();
    if (stockType != 0)
      for (int i = 0; i < d.node_count(); ++i)
        if (auto* w = dynamic_cast<CWPDef*>(d.node(i))) w->set_stock_type(stockType);
    Use(d);
    BuildWPTableNow();
    CBox3d box;
    box.min = TPt3d{-1, -2, -3};
    box.max = TPt3d{4, 5, 0.5};
    ASSERT_TRUE(SetWPStockBox(1, 0, box));
  }
};

TEST_F(MillStock, OnlyTheTwoTrailingBytesWhenAskedForThem) {
  Shipped(1);
  void* r = nullptr;
  ASSERT_EQ(qvi_GetStockProfilePoints(0x10000, 1, 0, 0, &r), 0);
  ASSERT_NE(r, nullptr);
  for (size_t i = 0; i < 52; ++i) EXPECT_EQ(static_cast<uint8_t*>(r)[i], 0) << i;
  EXPECT_EQ(static_cast<uint8_t*>(r)[52], IsWPShown(1, true) ? 1 : 0);
  EXPECT_EQ(static_cast<uint8_t*>(r)[53], 1);
  std::free(r);
  // A work piece the machine does not have: it does not exist.
  ASSERT_EQ(qvi_GetStockProfilePoints(0x10000, 7, 0, 0, &r), 0);
  EXPECT_EQ(static_cast<uint8_t*>(r)[53], 0);
  std::free(r);
}

TEST_F(MillStock, ANullRecordPointerIsRefused) {
  Shipped(1);
  EXPECT_EQ(qvi_GetStockProfilePoints(0, 1, 0.01, 0, nullptr), -1);
}

// The shipped mill's work piece as shipped (stock type 0) is not a boundary stock: the record
// is empty but for the trailing bytes.
TEST_F(MillStock, TheShippedBlockStockGivesNoProfile) {
  Shipped(0);
  void* r = nullptr;
  ASSERT_EQ(qvi_GetStockProfilePoints(0, 1, 0.01, 0, &r), 0);
  for (size_t off : {0u, 8u, 16u, 32u}) EXPECT_EQ(Ptr(r, off), nullptr);
  EXPECT_EQ(At<int32_t>(r, 44), 0);
  EXPECT_EQ(static_cast<uint8_t*>(r)[53], 1);
  std::free(r);
}

TEST_F(MillStock, WithoutStockGeometryTheBoxIsTheOneOuterProfile) {
  Shipped(1);
  void* r = nullptr;
  ASSERT_EQ(qvi_GetStockProfilePoints(0, 1, 0, 0, &r), 0);
  ASSERT_NE(r, nullptr);
  ExpectOneBlock(r);
  const void* outer = Ptr(r, 0);
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(At<int64_t>(outer, 0), 1);
  EXPECT_EQ(Ptr(r, 8), nullptr);
  EXPECT_EQ(Ptr(r, 16), nullptr);
  EXPECT_EQ(At<int32_t>(r, 24), 0);
  EXPECT_EQ(At<int32_t>(r, 28), 0);
  EXPECT_EQ(Ptr(r, 32), nullptr);
  EXPECT_EQ(At<int32_t>(r, 40), 0);
  EXPECT_EQ(At<int32_t>(r, 44), 1);
  EXPECT_EQ(At<int32_t>(r, 48), 0);
  EXPECT_EQ(static_cast<uint8_t*>(r)[53], 1);
  EXPECT_EQ(At<uint16_t>(r, 54), 0);
  const PointList p = Entry(outer, 0);
  EXPECT_EQ(p.mode, 2);
  EXPECT_DOUBLE_EQ(p.depth, 3.5);
  EXPECT_EQ(p.offset[0], 0);
  EXPECT_EQ(p.offset[1], 0);
  EXPECT_DOUBLE_EQ(p.offset[2], 3);
  // The box's outline at its lower z, closed.
  ASSERT_EQ(p.count, 5);
  const std::vector<std::array<double, 3>> corners{{-1, -2, -3}, {4, -2, -3}, {4, 5, -3}, {-1, 5, -3}, {-1, -2, -3}};
  EXPECT_EQ(p.points, corners);
  std::free(r);
}

// A stored stock outline (kind 5 at the work piece's index) stands before the box: read as the
// work piece's stock outline, in its own system.
TEST_F(MillStock, AStoredBoundaryIsTheProfile) {
  Shipped(1);
  CPathRgn boundary(1, 0);
  lathetest::AddRect(boundary, 0, 0, 2, 1);
  // Stored paths live in the open part.
  OpenPart();
  ASSERT_EQ(LoadPathTables(), noErr);
  ASSERT_TRUE(StoreRegion(boundary, 5, 0, 1));
  void* r = nullptr;
  ASSERT_EQ(qvi_GetStockProfilePoints(0, 1, 0.001, 0, &r), 0);
  ASSERT_EQ(At<int32_t>(r, 44), 1);
  const PointList p = Entry(Ptr(r, 0), 0);
  EXPECT_EQ(p.mode, 2);
  double maxX = -1e9, maxY = -1e9;
  for (const auto& q : p.points) maxX = std::max(maxX, q[0]), maxY = std::max(maxY, q[1]);
  EXPECT_NEAR(maxX, 2, 1e-9);  // the rectangle, not the box (x to 4)
  EXPECT_NEAR(maxY, 1, 1e-9);
  EXPECT_EQ(p.points.front(), p.points.back());
  std::free(r);
  ResetPathTables();
}

// A bar on the shipped lathe: its outline as the one outer profile, in the work piece's own
// plane (x along the spindle, y the radius).
class LatheStock : public stocktest::StockTimelineTest {};

TEST_F(LatheStock, TheBarIsTheOuterProfile) {
  LatheOp(1, 1);
  Replay(ThreeOps());
  void* r = nullptr;
  ASSERT_EQ(qvi_GetStockProfilePoints(0, 1, 0.001, 0, &r), 0);
  ASSERT_NE(r, nullptr);
  ExpectOneBlock(r);
  ASSERT_EQ(At<int32_t>(r, 44), 1);
  const void* outer = Ptr(r, 0);
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(At<int64_t>(outer, 0), 1);
  // No extended outline stored: no inner profile.
  EXPECT_EQ(Ptr(r, 8), nullptr);
  EXPECT_EQ(At<int32_t>(r, 48), 0);
  // The stored outline it came from: one record of kind 5.
  ASSERT_EQ(At<int32_t>(r, 24), 1);
  const void* rec = Ptr(r, 16);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(At<int32_t>(rec, 0), 5);
  const PointList p = Entry(outer, 0);
  EXPECT_EQ(p.mode, 2);
  ASSERT_GE(p.count, 5);
  // Every point on the bar's rectangle (x -10 to 0, radius 0 to 5), the outline closed, and
  // all four corners reached.
  int corners = 0;
  for (const auto& q : p.points) {
    const bool onX = std::fabs(q[0] + 10) < 1e-9 || std::fabs(q[0]) < 1e-9;
    const bool onY = std::fabs(q[1]) < 1e-9 || std::fabs(q[1] - 5) < 1e-9;
    EXPECT_TRUE(onX || onY) << q[0] << "," << q[1];
    EXPECT_GE(q[0], -10 - 1e-9);
    EXPECT_LE(q[0], 1e-9);
    corners += onX && onY;
  }
  EXPECT_GE(corners, 4);
  EXPECT_EQ(p.points.front(), p.points.back());
  std::free(r);
}

TEST_F(LatheStock, TheExtendedOutlineIsTheInnerProfile) {
  LatheOp(1, 1);
  Replay(ThreeOps());
  CPathRgn ext(1, 0);
  lathetest::AddRect(ext, -12, 0, 2, 7);
  ASSERT_TRUE(StoreRegion(ext, 9, 0, 1));
  CPathRgn got(1, 0);
  trMatrix m;
  ASSERT_TRUE(GetLatheExtStockRegion(0, 1, 1, got, nullptr, m));
  void* r = nullptr;
  ASSERT_EQ(qvi_GetStockProfilePoints(0, 1, 0.001, 0, &r), 0);
  ASSERT_EQ(At<int32_t>(r, 48), 1);
  const void* inner = Ptr(r, 8);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(At<int64_t>(inner, 0), 1);
  const PointList p = Entry(inner, 0);
  double minX = 1e9, maxY = -1e9;
  for (const auto& q : p.points) minX = std::min(minX, q[0]), maxY = std::max(maxY, q[1]);
  EXPECT_NEAR(minX, -12, 1e-9);
  EXPECT_NEAR(maxY, 7, 1e-9);
  std::free(r);
}

}  // namespace
