// The QA log's count dump over the part's solid table: live solids and sheets are counted, free,
// deleted and dormant slots are not, and the counts reach the run's totals.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "plugins/api/qa_log_counts.h"
#include "services/qa_log.h"
#include "solids/bi/kernel.h"
#include "solids/tests/table/table_fixture.h"
#include "toolpaths/holes/hole_tables.h"

namespace {

// Binary mode keeps line ends as written, so the tests can match text up to and including "\n". A
// file that cannot be opened yields an empty string, which shows up as a failed search in the
// caller.
std::string ReadLog(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A modeller that makes one kind of body the test kit cannot: a flat block (under a micrometre
// high) is a sheet of one face with four edges; any other block is a solid of six faces. Only the
// topology is answered; geometry questions fail.
class FlatShape : public bi::Shape {
 public:
  // Fills the topology by count alone: 1 face, 4 edges and 4 vertices for a sheet, 6, 12 and 8 for
  // a solid. The per-face, per-edge and per-vertex arrays must keep matching sizes, while the
  // adjacency lists inside them stay empty.
  explicit FlatShape(bool sheet) {
    const int faces = sheet ? 1 : 6, edges = sheet ? 4 : 12, vertices = sheet ? 4 : 8;
    t_.type = sheet ? 5 : 9;
    // A single region entry; the zeros assigned below make each face, edge and vertex refer to it
    // by index 0.
    t_.regionType = {sheet ? 2 : 1};
    t_.faceRegion.assign(size_t(faces), 0);
    t_.edgeRegion.assign(size_t(edges), 0);
    t_.vertexRegion.assign(size_t(vertices), 0);
    t_.faceEdges.assign(size_t(faces), {});
    t_.faceEdgeSense.assign(size_t(faces), {});
    t_.faceLoops.assign(size_t(faces), 1);
    t_.edgeFaces.assign(size_t(edges), {});
    t_.edgeVertices.assign(size_t(edges), {});
    t_.vertexEdges.assign(size_t(vertices), {});
    sheet_ = sheet;
  }
  const bi::Topology& topology() const override { return t_; }
  CBiBBox box(int, int, bool, const CBiTransform*) const override { return {}; }
  CBiBBox bodyBox(bool, const CBiTransform*) const override { return {}; }
  CBiPoint vertexPoint(int) const override { return {}; }
  bool faceStrips(int, double, std::vector<bi::Strip>&) const override { return false; }
  bool edgePoints(int, double, std::vector<CBiPoint>&) const override { return false; }
  // With no mass properties to be had, the tests on this modeller can only rely on counts, not on
  // areas or volumes.
  bool massProps(double, bi::MassProps&) const override { return false; }
  bool faceEval(int, double, double, CBiPoint&) const override { return false; }
  bool faceParam(int, const CBiPoint&, double&, double&) const override { return false; }
  bool faceNormal(int, double, double, CBiUnitVector&) const override { return false; }
  bool faceBounds(int, double[4]) const override { return false; }
  bool edgeEval(int, double, CBiPoint&) const override { return false; }
  bool edgeParam(int, const CBiPoint&, double&) const override { return false; }
  bool edgeBounds(int, double[2]) const override { return false; }
  bool check() const override { return true; }
  // One byte holds the whole shape, 1 for a sheet and 0 for a solid; FlatKernel::read turns it
  // back into the same kind.
  bool write(std::vector<uint8_t>& out) const override {
    out.assign(1, sheet_ ? 1 : 0);
    return true;
  }
  bool sheet() const { return sheet_; }

 private:
  bi::Topology t_;
  bool sheet_ = false;
};

class FlatKernel : public bi::Kernel {
 public:
  const char* name() const override { return "flat sheets"; }
  std::unique_ptr<bi::Shape> block(const CBiPoint& lo, const CBiPoint& hi) override {
    // The height alone decides: 2e-9 gives a sheet, 0.01 a solid. The x and y extents play no
    // part.
    return std::make_unique<FlatShape>(hi.z - lo.z < 1e-6);
  }
  std::unique_ptr<bi::Shape> sphere(const CBiPoint&, double) override { return std::make_unique<FlatShape>(false); }
  std::unique_ptr<bi::Shape> copy(const bi::Shape& s) override {
    // The cast is unchecked, so the shape must come from this kernel. That holds as long as each
    // method here that makes a shape makes a FlatShape.
    return std::make_unique<FlatShape>(static_cast<const FlatShape&>(s).sheet());
  }
  // The matrix can be ignored because a FlatShape stores no coordinates; only its kind has to
  // survive.
  std::unique_ptr<bi::Shape> transform(const bi::Shape& s, const CBiTransform&, bool) override { return copy(s); }
  std::unique_ptr<bi::Shape> read(const uint8_t* data, size_t len) override {
    // Data of any length but one byte is refused with null; a single byte other than 1 reads as a
    // solid.
    return len == 1 ? std::make_unique<FlatShape>(data[0] == 1) : nullptr;
  }
  std::unique_ptr<bi::Shape> boolean(const bi::Shape&, const bi::Shape&, int, bi::History&) override {
    setError(kBiErrNotAvailable);
    return nullptr;
  }
  std::unique_ptr<bi::Shape> blend(const bi::Shape&, const std::vector<int>&, double, bool, bi::History&) override {
    setError(kBiErrNotAvailable);
    return nullptr;
  }
};

class QaLogCountsTest : public solidtest::SolidTableTest {
 protected:
  void SetUp() override {
    solidtest::SolidTableTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so the failure has to
    // be checked here before dir_ is used.
    if (HasFatalFailure()) return;
    qv_Log_FileName("QA_Log.txt");
    ASSERT_EQ(qv_Log_FilePath(dir_.c_str()), 0);
    qv_Log_ClearFile();
    // The totals add up over dumps, so they are zeroed here for each test to start its sums from
    // nothing.
    qv_Log_InitStats();
  }
  void TearDown() override {
    qv_Log_FilePath("");
    solidtest::SolidTableTest::TearDown();
  }
  std::string Log() const { return ReadLog(dir_ + "QA_Log.txt"); }
  // The modeller of this test in place of the test kit: flat blocks are sheets.
  static void UseFlatKernel() {
    // The kernel goes in before the library is initialised and a new database opened. Bodies
    // needed as sheets must be made after this call. The assertions below leave only this helper,
    // so the caller has to check HasFatalFailure itself.
    bi::InstallKernel(std::make_unique<FlatKernel>());
    ASSERT_EQ(BiLibraryInit(), 0);
    ASSERT_EQ(BiDatabaseNew(), 0);
    BiErrorSilent(1);
  }
  // Lists a body that already exists, where AddBlock offers no choice of body. The tests take a
  // result above 0 as success.
  static int32_t AddBody(CBiId id, const char* name) {
    SolidRec r;
    r.bodyId = uint64_t(id);
    r.cs = 1;
    return AddSolidToList(r, name);
  }
};

TEST_F(QaLogCountsTest, LiveSolidsCountAndFreeDeletedOrDormantSlotsDoNot) {
  ASSERT_GT(AddBlock("one"), 0);
  const int32_t deleted = AddBlock("two");
  ASSERT_GT(AddBlock("three"), 0);
  const int32_t dormant = AddBlock("four");
  ASSERT_GT(AddBlock("five"), 0);
  ASSERT_EQ(LiveSolidCount(), 5);
  // Five live solids less one with status 2 and one with status 3 leave the three expected in the
  // dump.
  SetSolidStatus(deleted, 2);
  SetSolidStatus(dormant, 3);
  ASSERT_TRUE(IsSolidBody(1));

  EXPECT_EQ(qv_Log_DumpGeomCounts(), 0);
  const std::string log = Log();
  EXPECT_NE(log.find("  Solids: 3;    Sheets: 0;\n"), std::string::npos) << log;
  const QaLogGeomCounts totals = qv_Log_GetGeomTotals();
  EXPECT_EQ(totals.solids, 3);
  EXPECT_EQ(totals.sheets, 0);
  EXPECT_TRUE(qv_Log_CountsDumped());

  // A second dump without a reset adds up; the statistics line carries the solids.
  SetSolidStatus(deleted, 0);
  qv_Log_DumpGeomCounts();
  // The whole log is searched, earlier dumps included, so this proves something only because the
  // first dump wrote 3 and not 4.
  EXPECT_NE(Log().find("  Solids: 4;    Sheets: 0;\n"), std::string::npos);
  qv_Log_WriteStats();
  // Each dump line carries its own count, but the statistics carry the sum: 3 + 4 = 7.
  EXPECT_NE(Log().find(", Solids: 7, Sheets: 0, TOTAL: 7\n"), std::string::npos) << Log();
}

TEST_F(QaLogCountsTest, APartWithoutSolidsDumpsNoneAndThePartsSheetsCountAsSheets) {
  qv_Log_DumpGeomCounts();
  EXPECT_NE(Log().find("  Solids: 0;    Sheets: 0;\n"), std::string::npos) << Log();

  UseFlatKernel();
  if (HasFatalFailure()) return;
  const CBiId sheetA = BiPrimitiveBlock({0, 0, 0}, {0.01, 0.02, 2e-9}),
             sheetB = BiPrimitiveBlock({0, 0, 0.1}, {0.03, 0.01, 0.1 + 2e-9});
  ASSERT_NE(sheetA, 0u);
  ASSERT_EQ(CBiBody(sheetA).type(), 5);
  ASSERT_GT(AddBody(sheetA, "sheet a"), 0);
  ASSERT_GT(AddBody(sheetB, "sheet b"), 0);
  // Drops what the first dump added, so the totals checked at the end cover just the two dumps
  // that follow.
  qv_Log_InitStats();
  qv_Log_DumpGeomCounts();
  EXPECT_NE(Log().find("  Solids: 0;    Sheets: 2;\n"), std::string::npos) << Log();

  const CBiId solid = BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01});
  ASSERT_EQ(CBiBody(solid).type(), 9);
  ASSERT_GT(AddBody(solid, "solid"), 0);
  qv_Log_DumpGeomCounts();
  EXPECT_NE(Log().find("  Solids: 1;    Sheets: 2;\n"), std::string::npos) << Log();
  const QaLogGeomCounts totals = qv_Log_GetGeomTotals();
  EXPECT_EQ(totals.solids, 1);
  // The two sheets are counted in both dumps, 2 + 2 = 4, while the solid was there only for the
  // second.
  EXPECT_EQ(totals.sheets, 4);
}

// The dump counts the listed hole features: one on a dormant solid, or on a solid while the
// solids are not displayed, still exists but is neither listed nor counted.
TEST_F(QaLogCountsTest, HoleFeaturesCountWhileListed) {
  const int32_t live = AddBlock("live");
  const int32_t dormant = AddBlock("dormant");
  ASSERT_GT(live, 0);
  ASSERT_GT(dormant, 0);
  SetSolidStatus(dormant, 3);
  // Static, so that the lambda can read it without a capture. It keeps its value if the test runs
  // again in the same process, hence the separate assignment below.
  static bool solidsShown = true;
  solidsShown = true;
  SetHoleDisplayHooks(HoleDisplayHooks{[] { return solidsShown; }, [] { return true; }});
  ResetHoleTables();
  // The records get the numbers 1, 2 and 3 in this order after the reset, so number 2 is the one
  // on the dormant solid.
  for (const int32_t solid : {live, dormant, live}) {
    HoleFeatureRec& r = *GetHoleRec(NewHoleFeature(false));
    r.status = 1;
    r.ownerKind = 2;
    r.solid = solid;
  }
  EXPECT_TRUE(DoesHoleFeatureExist(2));
  EXPECT_FALSE(IsHoleListed(2));
  EXPECT_FALSE(IsHoleShown(2));
  EXPECT_TRUE(IsHoleShown(1));
  EXPECT_EQ(ListHoleFeatures(), (std::vector<int32_t>{1, 3}));
  qv_Log_DumpGeomCounts();
  EXPECT_NE(Log().find("  Features: 0;    Hole Features: 2;\n"), std::string::npos) << Log();
  solidsShown = false;
  EXPECT_FALSE(IsHoleShown(1));
  qv_Log_DumpGeomCounts();
  EXPECT_NE(Log().find("  Features: 0;    Hole Features: 0;\n"), std::string::npos) << Log();
  // The hooks outlast the test, and solidsShown is false by now: left in place, they would report
  // solids as hidden to whatever runs next.
  SetHoleDisplayHooks(HoleDisplayHooks{});
  ResetHoleTables();
}

}  // namespace
