// The cam profile end to end: the built program plays a script in a private home that opens the
// rectangle sample part, shows the geometry palette (the actions palette's item 2), goes to its
// shapes (item 4), clicks item 16 (the cam dialog, window 169), chooses the simple harmonic law
// (radio 3) and the increasing angle (radio 25), builds the cam (item 1), dumps the geometry
// counts into the QA log and exports the part as DXF. Debian's ezdxf reads the file: a polyline
// from radius 1.5 at 120 degrees round to radius 1.7 at 60 degrees whose vertices follow the
// simple harmonic rise computed here, and a point at each of its ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/tests/dxf_entities.h"
#include "app/tests/program_run.h"

namespace {

namespace fs = std::filesystem;

using Point3 = std::array<double, 3>;

// Item centres in their windows' coordinates: the actions palette's item 2 {30, 5, 50, 25}, the
// geometry palette's item 4 {28, 2, 52, 26} and item 16 {54, 2, 78, 26}, the cam dialog's radio 3
// {46, 20, 62, 190}, radio 25 {46, 210, 62, 300} and item 1 {214, 200, 234, 290}.
std::string Click(int window, int h, int v) {
  const std::string at = std::to_string(window) + " " + std::to_string(h) + " " + std::to_string(v) + " 0 0\n";
  return "MOUSE_DOWN " + at + "MOUSE_UP " + at;
}

// The simple harmonic rise between radius 1.5 and 1.7 over the 300 degrees from 120 to 420.
double LawRadius(double degrees) {
  // The start itself may come back a hair below 120 degrees: that is the start, not a turn on.
  double a = std::fmod(degrees - 120.0 + 360.0 + 1e-6, 360.0) - 1e-6;
  const double x = std::clamp(a / 300.0, 0.0, 1.0);
  return 1.5 + 0.2 * (1 - std::cos(M_PI * x)) / 2;
}

double Distance(const Point3& a, const Point3& b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// From a point to the segment a-b.
double SegmentDistance(const Point3& p, const Point3& a, const Point3& b) {
  Point3 d{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double len2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  double t = len2 > 0 ? ((p[0] - a[0]) * d[0] + (p[1] - a[1]) * d[1] + (p[2] - a[2]) * d[2]) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return Distance(p, {a[0] + t * d[0], a[1] + t * d[1], a[2] + t * d[2]});
}

class CamProfileRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const programrun::PrivateHome fresh = programrun::MakePrivateHome("kv-cam");
    ASSERT_FALSE(fresh.root.empty());
    root_ = fresh.root;
    ASSERT_TRUE(fs::exists(KV_PROGRAM_DIR "/samples/rectangle.ekvx")) << "the sample part is built";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  std::string Script(const std::string& dxf) {
    std::string text = "@CMD ERR_LOG \"" + root_ + "qa.txt\"\n";
    text += "OPEN_FILE \"samples/rectangle.ekvx\"\n";
    text += "@CMD DUMP_GEOM_COUNTS\n";
    text += Click(2, 15, 40);
    text += Click(10, 14, 40);
    text += Click(10, 14, 66);
    text += Click(169, 105, 54);
    text += Click(169, 255, 54);
    text += Click(169, 245, 224);
    text += "@CMD DUMP_GEOM_COUNTS\n";
    text += "EXPORT_FILE \"" + dxf + "\" 1\n";
    text += "@CMD ERR_END\n@CMD NO_SAVE_CLOSE\n@CMD EXIT\n";
    const std::string path = root_ + "script.txt";
    std::ofstream(path) << text;
    return path;
  }

  static dxfread::Entities ReadDxf(const std::string& path) { return dxfread::Read(path); }

  std::string root_;
};

TEST_F(CamProfileRun, TheGeometryPalettesCamBuildsTheSimpleHarmonicProfile) {
  const std::string dxf = root_ + "cam.dxf";
  const programrun::ProgramRun run = programrun::RunProgramInHome(KV_PROGRAM_BINARY, root_, {"-s", Script(dxf)});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string qa = programrun::ReadText(root_ + "qa.txt");
  ASSERT_TRUE(fs::exists(dxf)) << run.output << qa;
  // The QA log's two dumps: the cam added two points and one curve to the current workgroup.
  const std::regex count(R"(WG: (\d+) = Points: (\d+), Lines: (\d+), Circles: (\d+), Curves: (\d+))");
  std::vector<std::array<long, 5>> dumps;
  for (auto it = std::sregex_iterator(qa.begin(), qa.end(), count); it != std::sregex_iterator(); ++it) {
    std::array<long, 5> row{};
    for (size_t k = 0; k < 5; ++k) row[k] = std::stol((*it)[k + 1].str());
    dumps.push_back(row);
  }
  ASSERT_EQ(dumps.size(), 2u) << qa;
  EXPECT_EQ(dumps[1][1] - dumps[0][1], 2) << qa;
  EXPECT_EQ(dumps[1][2], dumps[0][2]) << qa;
  EXPECT_EQ(dumps[1][4] - dumps[0][4], 1) << qa;

  const dxfread::Entities read = ReadDxf(dxf);
  ASSERT_EQ(read.audit, 0) << "ezdxf reads the file without audit errors";
  EXPECT_TRUE(read.others.empty()) << read.others.front();
  EXPECT_EQ(read.lines.size(), 4u) << "the rectangle's sides";
  ASSERT_EQ(read.polylines.size(), 1u);
  const std::vector<Point3>& v = read.polylines[0];
  ASSERT_GE(v.size(), 20u);
  const Point3 start{1.5 * std::cos(120 * M_PI / 180), 1.5 * std::sin(120 * M_PI / 180), 0};
  const Point3 end{1.7 * std::cos(60 * M_PI / 180), 1.7 * std::sin(60 * M_PI / 180), 0};
  EXPECT_LT(Distance(v.front(), start), 1e-4) << v.front()[0] << " " << v.front()[1];
  EXPECT_LT(Distance(v.back(), end), 1e-4) << v.back()[0] << " " << v.back()[1];
  double nearest = 1e9;
  for (const Point3& q : v) {
    const double r = std::hypot(q[0], q[1]);
    const double degrees = std::atan2(q[1], q[0]) * 180 / M_PI;
    EXPECT_NEAR(r, LawRadius(degrees), 0.002) << "at " << degrees << " degrees";
    EXPECT_GE(r, 1.5 - 0.001);
    EXPECT_LE(r, 1.7 + 0.001);
    EXPECT_NEAR(q[2], 0, 1e-9);
  }
  for (size_t i = 1; i < v.size(); ++i) nearest = std::min(nearest, SegmentDistance({0, -1.6, 0}, v[i - 1], v[i]));
  // Halfway round the rise, at 270 degrees, the radius is halfway up.
  EXPECT_LT(nearest, 0.001);
  // A point at each end of the curve.
  ASSERT_EQ(read.points.size(), 2u);
  const double toStart = std::min(Distance(read.points[0], start), Distance(read.points[1], start));
  const double toEnd = std::min(Distance(read.points[0], end), Distance(read.points[1], end));
  EXPECT_LT(toStart, 1e-4);
  EXPECT_LT(toEnd, 1e-4);
}

}  // namespace
