// The hand-written IGES fixture as OpenCASCADE's own IGES reader sees it (an outside program,
// occt_iges_probe): the Global values, every Directory entry and the colour definition must
// agree with what this reader takes from the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "document/tests/partio/partio_fixture.h"
#include "exchange/iges/iges_entity.h"
#include "exchange/iges/iges_reader.h"
#include "solids/exchange/import_filter.h"

namespace {

#ifdef KV_OCCT_IGES_PROBE
// Checks this IGES reader against an outside OpenCASCADE probe run on the same bytes. RunProbe
// turns the probe's text report into an Oracle; the test then imports the bytes, compares the
// Global values and the entity count, and walks the Directory a second time to compare each
// reported entry and its colour. The fixture goes through once with LF and once with CRLF line
// ends. All of this is built only when KV_OCCT_IGES_PROBE is defined.
struct OracleEntry {
  int dnum, type, form, level, blank, subordinate, use, rank;
  double rgb[3];
};
struct Oracle {
  bool done = false;
  char separator = 0, endmark = 0;
  int unitflag = 0, entities = 0;
  std::string system;
  std::vector<OracleEntry> entries;
};

// Each report line is a key word followed by its values, and unknown keys are passed over. If the
// probe cannot be started or does not report "done", the done flag stays false and the caller's
// assertion ends the test.
Oracle RunProbe(const std::string& path) {
  Oracle o;
  const std::string command = std::string(KV_OCCT_IGES_PROBE) + " '" + path + "' 2>/dev/null";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return o;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) {
    std::string line(buf);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    std::istringstream in(line);
    std::string key;
    in >> key;
    if (key == "status") {
      std::string v;
      in >> v;
      o.done = v == "done";
    } else if (key == "separator") {
      // Taken by position, since >> would skip a blank: "separator " is ten characters long, so
      // the delimiter is at index 10. For "endmark " it is at index 8.
      o.separator = line.size() > 10 ? line[10] : 0;
    } else if (key == "endmark") {
      o.endmark = line.size() > 8 ? line[8] : 0;
    } else if (key == "unitflag") {
      in >> o.unitflag;
    } else if (key == "system") {
      o.system = line.size() > 7 ? line.substr(7) : "";
    } else if (key == "entities") {
      in >> o.entities;
    } else if (key == "entity") {
      OracleEntry e{};
      in >> e.dnum >> e.type >> e.form >> e.level >> e.blank >> e.subordinate >> e.use >>
          e.rank >> e.rgb[0] >> e.rgb[1] >> e.rgb[2];
      o.entries.push_back(e);
    }
  }
  pclose(p);
  return o;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class IgesOracle : public parttest::PartFlowTest {
 protected:
  void SetUp() override {
    parttest::PartFlowTest::SetUp();
    ASSERT_TRUE(NewPart("oracle.ekvx"));
    // Placement lists and scale persist between imports, so they are reset before this one.
    ClearImportPlacementLists();
    ResetImportScale();
  }
};

TEST_F(IgesOracle, FixtureAgreesWithOpenCascade) {
  const std::string lf = ReadAll(std::string(KV_EXCHANGE_DATA) + "/iges_lines.igs");
  ASSERT_FALSE(lf.empty());
  std::string crlf;
  // Only the line ends differ between the two forms: an 80-column record grows from 81 bytes to
  // 82.
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  for (const std::string& bytes : {lf, crlf}) {
    const std::string path = dir_ + "oracle.igs";
    {
      // The inner block closes the stream, so the whole file is on disk before the probe opens it.
      std::ofstream out(path, std::ios::binary);
      out << bytes;
    }
    const Oracle o = RunProbe(path);
    ASSERT_TRUE(o.done);

    IgesBufferSource src(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ASSERT_EQ(IgesReadSource(src, "oracle.igs", (dir_ + "oracle.err").c_str(), nullptr), 1);
    IgesReader& r = GetIgesReader();
    EXPECT_EQ(r.paramDelim, o.separator);
    EXPECT_EQ(r.recordDelim, o.endmark);
    EXPECT_EQ(r.unitsFlag, o.unitflag);
    // D counts Directory lines and an entry takes two, so 8 lines are 4 entities. The loop below
    // relies on both sides seeing the same entries.
    ASSERT_EQ(r.D / 2, o.entities);

    // Every Directory entry, read again through the file layer.
    r.source = &src;
    // The import freed its line cache when it ended, so a new one is needed, with the source set,
    // before a line is loaded.
    IgesInitCache();
    for (const OracleEntry& e : o.entries) {
      ASSERT_TRUE(IgesDirPointerValid(e.dnum)) << e.dnum;
      // IgesReadDirEntry takes no entry number: it reads from the line loaded here.
      IgesLoadLine(IgesDirectoryLine(e.dnum));
      IgesDirRecord d;
      IgesReadDirEntry(d);
      EXPECT_EQ(d.type, e.type) << e.dnum;
      EXPECT_EQ(d.form, e.form) << e.dnum;
      EXPECT_EQ(d.level, e.level) << e.dnum;
      EXPECT_EQ(d.blankStatus, e.blank) << e.dnum;
      EXPECT_EQ(d.subordinate, e.subordinate) << e.dnum;
      EXPECT_EQ(d.useFlag, e.use) << e.dnum;
      double rgb[3] = {-1, -1, -1};
      const bool found = IgesColour(d.colour, rgb);
      if (e.rgb[0] >= 0 || e.rgb[1] >= 0 || e.rgb[2] >= 0) {
        // A colour definition: its percentages, clamped to [0, 1].
        ASSERT_TRUE(found) << e.dnum;
        // The probe reports raw percentages: 50 becomes 0.5, 120 is held at 1 and -5 at 0.
        for (int k = 0; k < 3; ++k) {
          EXPECT_NEAR(rgb[k], std::clamp(e.rgb[k] / 100.0, 0.0, 1.0), 1e-12) << e.dnum;
        }
      } else {
        // Without a definition the colour number alone decides: 1 to 8 must give a colour, and 0
        // must give none.
        EXPECT_EQ(found, e.rank >= 1 && e.rank <= 8) << e.dnum;
      }
    }
    IgesFreeCache();
    // The reader outlives src, which ends with this pass of the loop, so the pointer must not stay
    // set.
    r.source = nullptr;
  }
}
#endif

}  // namespace
