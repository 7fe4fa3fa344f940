// The point-on-arc dialog end to end: the built program plays a script that opens the demo part,
// shows the geometry palette (the actions palette's item 2), goes to the points (item 1) and opens
// the point-on-arc dialog (item 7), types an angle of 30 and a radius of 2, creates the point, runs
// the View menu's mouse-position command, closes the palette and saves the part under a new name.
// The copy read back holds one point more than the demo part, at 2 (cos 30, sin 30) from the
// dialog's centre (the origin).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/tests/program_menu_items.h"
#include "app/tests/program_run.h"
#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "geometry/workgroups.h"
#include "platform/resources.h"
#include "services/res_access.h"

namespace {

namespace fs = std::filesystem;

constexpr int16_t kViewMenu = 4;
constexpr int32_t kMousePositionCommand = 105;

std::string Click(int window, int h, int v) {
  const std::string at = std::to_string(h) + " " + std::to_string(v) + " 0 0\n";
  return "MOUSE_DOWN " + std::to_string(window) + " " + at + "MOUSE_UP " + std::to_string(window) + " " + at;
}

std::string Keys(const std::string& text) {
  std::string s;
  for (char c : text) {
    const std::string code = std::to_string(int(uint8_t(c)));
    s += "KEY_DOWN " + code + " 0\nKEY_UP " + code + " 0\n";
  }
  return s;
}

struct PointRow {
  double x, y, z;
};

// The live points of the part's current workgroup, through the workgroup reader.
std::vector<PointRow> PartPoints(const std::string& path) {
  std::vector<PointRow> out;
  const RefNums saved = refnums;
  const int16_t savedFile = CurResFile();
  const int16_t ref = openresfile(path.c_str(), fsRdPerm);
  if (ref > 0) {
    refnums.docRefNum = ref;
    UseResFile(ref);
    if (LoadWorkgroupTable()) {
      const WGRec* r = GetWGRec(GetCurWG());
      for (int32_t i = 1, n = r ? r->pointCount : 0; i <= n; ++i) {
        trPoint p{};
        if (GetPointRecord(i, false, p) && !IsDeletedStatus(p.status))
          out.push_back(PointRow{p.x, p.y, p.z});
      }
      ReleaseWGTable();
    }
    CloseResFile(ref);
  }
  refnums = saved;
  UseResFile(savedFile);
  return out;
}

TEST(PointOnArcProgram, ThePointTypedByAngleAndRadiusIsSavedWithThePart) {
  const std::string demo = KV_PROGRAM_DIR "/samples/demo-mill.ekvx";
  ASSERT_TRUE(fs::exists(demo)) << "the sample part is built";
  const std::vector<int16_t> items = programrun::ProgramMenuItems({{kViewMenu, kMousePositionCommand}});
  ASSERT_GT(items[0], 0);
  const programrun::PrivateHome where = programrun::MakePrivateHome("kv-ptonarc");
  ASSERT_FALSE(where.root.empty());
  const std::string copy = where.root + "with_point.ekvx";
  std::string script = "@CMD ERR_LOG \"" + where.root + "qa.txt\"\n";
  script += "OPEN_FILE \"samples/demo-mill.ekvx\"\n";
  script += Click(2, 15, 40);   // the geometry palette
  script += Click(10, 14, 14);  // its points
  script += Click(10, 14, 66);  // item 7: the point-on-arc dialog, its X field selected
  // Tab takes the selection to the Y field, then to the angle; the angle's Tab to the radius.
  script += Keys("\t\t30\t2");
  script += Click(190, 290, 200);  // create
  script += "MENU_SELECT " + std::to_string(long(kViewMenu) * 65536 + items[0]) + " 0\n";
  script += Click(2, 15, 40);  // the palette closed
  script += "SAVE_AS \"" + copy + "\"\n";
  script += "@CMD DUMP_GEOM_COUNTS\n@CMD ERR_END\n@CMD EXIT\n";
  std::ofstream(where.root + "script.txt") << script;
  const programrun::ProgramRun run = programrun::RunProgram(KV_PROGRAM_BINARY, {"-s", where.root + "script.txt"},
                                                           where, {}, std::chrono::minutes(2));
  ASSERT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_TRUE(fs::exists(copy)) << run.output;

  const std::vector<PointRow> before = PartPoints(demo), after = PartPoints(copy);
  ASSERT_EQ(after.size(), before.size() + 1) << run.output << programrun::ReadText(where.root + "qa.txt");
  const double x = 2 * std::cos(M_PI / 6), y = 2 * std::sin(M_PI / 6);
  int found = 0;
  for (const PointRow& p : after)
    if (std::fabs(p.x - x) < 1e-5 && std::fabs(p.y - y) < 1e-5 && std::fabs(p.z) < 1e-9) ++found;
  int already = 0;
  for (const PointRow& p : before)
    if (std::fabs(p.x - x) < 1e-5 && std::fabs(p.y - y) < 1e-5) ++already;
  EXPECT_EQ(found, already + 1) << "a point at (1.73205, 1)";
  std::error_code ec;
  fs::remove_all(where.root, ec);
}

}  // namespace
