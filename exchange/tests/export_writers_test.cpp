// The Export dispatcher with this area's writers installed: a script's export lines write DXF
// that ezdxf (Debian's python3-ezdxf) reads with the lines of the part, IGES, and point text
// lines of the part's points.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "document/tests/partio/partio_fixture.h"
#include "exchange/exchange_writers.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/workgroups.h"
#include "platform/quickdraw.h"
#include "services/run_mode.h"
#include "solids/exchange/export_command.h"

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ExportWritersTest : public parttest::PartFlowTest {
 protected:
  void SetUp() override {
    parttest::PartFlowTest::SetUp();
    ASSERT_TRUE(NewPart("writers.ekvx"));
    InstallExchangeWriters();
    SetScriptRunning(true);  // the writers take the script's filter: no dialog
  }
  void TearDown() override {
    SetScriptRunning(false);
    for (int16_t k = 0; k < 3; ++k) SetExportWriter(k, nullptr);
    QDShutdown();
    parttest::PartFlowTest::TearDown();
  }
  static void Point(double x, double y, double z) {
    trPoint p{};
    p.x = x, p.y = y, p.z = z, p.cs = 1;
    CreatePoint(GetCurWG(), p, false, false);
  }
  static void Line(TPt3d a, TPt3d b) {
    trLine l{};
    l.start[0] = a.x, l.start[1] = a.y, l.start[2] = a.z;
    l.end[0] = b.x, l.end[1] = b.y, l.end[2] = b.z;
    l.cs = 1;
    CreateLine(GetCurWG(), l, false, false);
  }
};

TEST_F(ExportWritersTest, ScriptExportsWriteTheChosenFormats) {
  Line({0, 0, 0}, {1, 2.5, 0});
  Line({1, 2.5, 0}, {4, 1, 0});
  Line({4, 1, 0}, {0, 0, 0});
  const std::string dxf = dir_ + "tri.dxf";
  ExportFileFromScript(kExportDxf, dxf.c_str());
  ASSERT_FALSE(Slurp(dxf).empty());
#ifdef KV_EXCHANGE_DATA
  const std::string cmd = "/usr/bin/python3 " KV_EXCHANGE_DATA "/dxf_counts.py '" + dxf + "'";
  std::FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char line[1024] = {};
  const bool got = std::fgets(line, sizeof line, p) != nullptr;
  pclose(p);
  ASSERT_TRUE(got) << "ezdxf could not read " << dxf;
  EXPECT_EQ(std::string(line), dxf + " 3 0\n");
#endif
  const std::string igs = dir_ + "tri.igs";
  ExportFileFromScript(kExportIges, igs.c_str());
  const std::string iges = Slurp(igs);
  ASSERT_GE(iges.size(), 80u);
  EXPECT_EQ(iges[72], 'S');  // the first line is of the Start section

  Point(1, 2, 3);
  Point(-4.5, 0.25, 1e-3);
  const std::string txt = dir_ + "pts.txt";
  ExportFileFromScript(kExportPointText, txt.c_str());
  EXPECT_EQ(Slurp(txt), "1.00000 2.00000 3.00000\r-4.50000 0.25000 0.00100\r");
}

}  // namespace
