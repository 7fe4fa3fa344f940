// The QA log's line per solid and sheet on the OpenCASCADE modeller: faces, edges, area and
// volume of a block in an inch part and in centimetres in a millimetre part, and the periphery
// and area of one-face sheets numbered within their kind. Oracles: the blocks' and rectangles'
// own formulas.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "plugins/api/qa_log_counts.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/attributes/feature_state.h"
#include "plugins/tests/internal/solid_part_fixture.h"
#include "services/qa_log.h"

namespace {

using namespace solidpart;

class QaLogBodies : public OcctSolidPart {
 protected:
  void SetUp() override {
    OcctSolidPart::SetUp();
    if (!started_) return;
    qv_Log_FileName("QA_Log.txt");
    ASSERT_EQ(qv_Log_FilePath(dir_.c_str()), 0);
    qv_Log_ClearFile();
    qv_Log_InitStats();
  }
  void TearDown() override {
    if (started_) qv_Log_FilePath("");
    OcctSolidPart::TearDown();
  }
  std::string Log() const {
    std::ifstream in(dir_ + "QA_Log.txt", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // A one-face sheet of the block's face nearest p.
  static CBiId FaceSheet(CBiId block, CBiPoint p) {
    const CBiFace f(UBiEntity(FaceNear(block, p)));
    CBiBody(block).deselect(1);
    CBiFace(f).select(0);
    const CBiIds sheets = BiBodyFacesToSheets(block, 0);
    EXPECT_EQ(sheets.size(), 1u);
    return sheets.empty() ? CBiId() : sheets.front();
  }
};

TEST_F(QaLogBodies, ABlockInAnInchPartReportsSquareAndCubicInches) {
  Units(true);
  const double in = 0.0254;
  Add(BiPrimitiveBlock({0, 0, 0}, {2 * in, 1 * in, 0.5 * in}), "block");
  ASSERT_EQ(qv_Log_DumpGeomCounts(), 0);
  const std::string log = Log();
  // 2 (2 x 1 + 2 x 0.5 + 1 x 0.5) = 7 square inches, 2 x 1 x 0.5 = 1 cubic inch.
  EXPECT_NE(log.find("  Solid: 1;    Faces: 6;    Edges: 12;    Area: 7.000000;    Vol: 1.000000;\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("  Solids: 1;    Sheets: 0;"), std::string::npos) << log;
}

TEST_F(QaLogBodies, AMillimetrePartReportsCentimetresAndSheetsAreNumberedApart) {
  Units(false);
  // 10 x 20 x 30 mm: 2 (200 + 600 + 300) = 2200 mm2 = 22 cm2, 6000 mm3 = 6 cm3.
  Add(BiPrimitiveBlock({0, 0, 0}, {0.01, 0.02, 0.03}), "block");
  // Two rectangles of that block's faces: the top (10 x 20 mm) and the front (10 x 30 mm).
  const CBiId source = BiPrimitiveBlock({0, 0, 0}, {0.01, 0.02, 0.03});
  Add(FaceSheet(source, {0.005, 0.01, 0.03}), "top");
  const CBiId source2 = BiPrimitiveBlock({0, 0, 0}, {0.01, 0.02, 0.03});
  Add(FaceSheet(source2, {0.005, 0.0, 0.015}), "front");
  ASSERT_EQ(qv_Log_DumpGeomCounts(), 0);
  const std::string log = Log();
  EXPECT_NE(log.find("  Solid: 1;    Faces: 6;    Edges: 12;    Area: 22.000000;    Vol: 6.000000;"), std::string::npos)
      << log;
  // Periphery 2 (1 + 2) = 6 cm and area 2 cm2; then 2 (1 + 3) = 8 cm and 3 cm2.
  EXPECT_NE(log.find("  Sheet: 1;    Faces: 1;    Edges: 4;    Periph: 6.000000;    Area: 2.000000;"), std::string::npos)
      << log;
  EXPECT_NE(log.find("  Sheet: 2;    Faces: 1;    Edges: 4;    Periph: 8.000000;    Area: 3.000000;"), std::string::npos)
      << log;
  EXPECT_NE(log.find("  Solids: 1;    Sheets: 2;"), std::string::npos) << log;
}

TEST_F(QaLogBodies, TheDumpCountsThePartsFeatureSets) {
  GetFeatureColorState().Reset();
  int32_t id = -1;
  for (const char* name : {"Floor", "Walls", "Datum"}) ASSERT_EQ(qv_CreateFeature(name, 0, nullptr, 0, &id), 0);
  ASSERT_EQ(qv_Log_DumpGeomCounts(), 0);
  const std::string log = Log();
  GetFeatureColorState().Reset();
  EXPECT_NE(log.find("  Features: 3;    Hole Features: "), std::string::npos) << log;
}

}  // namespace
