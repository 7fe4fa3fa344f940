// A plug-in reading a solid through the exports in the built program: a script opens the demo
// part, imports a STEP block of 2 x 1 x 0.5 inches that the test writes (its own text, below),
// runs the probe plug-in and dumps the geometry counts into the QA log. The plug-in's answers
// equal a golden file worked from the block (1 lump, 6 faces, 12 edges, 12 facets, its box, a ray
// through it meeting the floor and the top, a text attribute read back, a feature set of one
// face); its STL file has a facet record for each of the 12 triangles; the QA log's solid line
// holds the block's area 2 (2 x 1 + 2 x 0.5 + 1 x 0.5) = 7 square inches and its volume of 1
// cubic inch, and the feature set is counted.
// A second run makes solids: the plug-in extrudes the outline chain of the demo part's larger
// plate 0.5 inch up, copies the solid and writes its faces and the fitted default stock as binary
// STL; the script saves the part under a new name and opens it again. Both files are read here
// byte by byte; the plate's triangles fill its outline box [0, 4] x [0, 3] x [0, 0.5] and hold
// the plate's volume, 0.5 x (4 x 3 - (4 - pi) x 0.5^2) = 5.8927 cubic inches (the corners'
// squares less their quarter circles), less what the chords of the rounded corners cut off; the
// stock, fitted to what is shown, is the box of the part's geometry and the plate; the part read back has both solids, each of 10 faces (top, bottom, four
// sides and four rounded corners), 24 edges, that volume and an area of twice the outline's plus
// its perimeter (2 x 3 + 2 x 2 straight and 2 pi x 0.5 round, 10 + pi) times 0.5.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/tests/program_run.h"

namespace {

namespace fs = std::filesystem;

// A STEP text of the axis-aligned block from the origin to size (millimetres): eight vertices,
// twelve straight edges running from the lower to the higher corner, six planar faces whose
// loops run anticlockwise about their outward normals.
std::string StepBlock(const std::array<double, 3>& size) {
  std::ostringstream d;
  int next = 100;
  auto add = [&](const std::string& entity) {
    d << "#" << next << "=" << entity << ";\n";
    return next++;
  };
  auto ref = [](int id) { return "#" + std::to_string(id); };
  auto num = [](double v) {
    std::ostringstream o;
    o.precision(12);
    o << std::showpoint << v;
    return o.str();
  };
  auto point = [&](double x, double y, double z) {
    return add("CARTESIAN_POINT('',(" + num(x) + "," + num(y) + "," + num(z) + "))");
  };
  auto direction = [&](int axis, int sign) {
    double v[3] = {0, 0, 0};
    v[axis] = sign;
    return add("DIRECTION('',(" + num(v[0]) + "," + num(v[1]) + "," + num(v[2]) + "))");
  };
  auto corner = [&](int bits) {
    return std::array<double, 3>{bits & 1 ? size[0] : 0, bits & 2 ? size[1] : 0, bits & 4 ? size[2] : 0};
  };
  std::array<int, 8> vertex{};
  for (int c = 0; c < 8; ++c) {
    const auto p = corner(c);
    vertex[size_t(c)] = add("VERTEX_POINT('',#" + std::to_string(point(p[0], p[1], p[2])) + ")");
  }
  // Edges by their two corners (lower first).
  std::map<std::pair<int, int>, int> edge;
  for (int c = 0; c < 8; ++c)
    for (int axis = 0; axis < 3; ++axis) {
      if (c & (1 << axis)) continue;
      const int e = c | (1 << axis);
      const auto p = corner(c);
      const int vec = add("VECTOR('',#" + std::to_string(direction(axis, 1)) + "," + num(size[size_t(axis)]) + ")");
      const int line = add("LINE('',#" + std::to_string(point(p[0], p[1], p[2])) + ",#" + std::to_string(vec) + ")");
      edge[{c, e}] = add("EDGE_CURVE(''," + ref(vertex[size_t(c)]) + "," + ref(vertex[size_t(e)]) + "," + ref(line) + ",.T.)");
    }
  std::vector<int> faces;
  for (int axis = 0; axis < 3; ++axis)
    for (int side = 0; side < 2; ++side) {
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      // (u, v, axis) is right-handed: this order is anticlockwise about +axis.
      std::vector<int> loop;
      for (auto [a, b] : std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {1, 1}, {0, 1}})
        loop.push_back((side << axis) | (a << u) | (b << v));
      if (side == 0) loop = {loop[0], loop[3], loop[2], loop[1]};
      std::string oriented;
      for (size_t i = 0; i < 4; ++i) {
        const int from = loop[i], to = loop[(i + 1) % 4];
        const bool along = from < to;
        const int e = edge.at(along ? std::make_pair(from, to) : std::make_pair(to, from));
        oriented += (i ? "," : "") + ref(add("ORIENTED_EDGE('',*,*," + ref(e) + (along ? ",.T.)" : ",.F.)")));
      }
      const int edgeLoop = add("EDGE_LOOP('',(" + oriented + "))");
      const int bound = add("FACE_OUTER_BOUND(''," + ref(edgeLoop) + ",.T.)");
      const auto p = corner(loop[0]);
      const int place = add("AXIS2_PLACEMENT_3D(''," + ref(point(p[0], p[1], p[2])) + "," +
                            ref(direction(axis, side ? 1 : -1)) + "," + ref(direction(u, 1)) + ")");
      const int plane = add("PLANE(''," + ref(place) + ")");
      faces.push_back(add("ADVANCED_FACE('',(" + ref(bound) + ")," + ref(plane) + ",.T.)"));
    }
  std::string faceList;
  for (size_t i = 0; i < faces.size(); ++i) faceList += (i ? "," : "") + ref(faces[i]);
  const int shell = add("CLOSED_SHELL('',(" + faceList + "))");
  const int brep = add("MANIFOLD_SOLID_BREP('block'," + ref(shell) + ")");
  const int origin = add("AXIS2_PLACEMENT_3D(''," + ref(point(0, 0, 0)) + "," + ref(direction(2, 1)) + "," +
                         ref(direction(0, 1)) + ")");

  std::ostringstream s;
  s << "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(('block'),'2;1');\n"
    << "FILE_NAME('block.stp','2027-01-01T00:00:00',(''),(''),'','','');\n"
    << "FILE_SCHEMA(('AUTOMOTIVE_DESIGN { 1 0 10303 214 1 1 1 1 }'));\nENDSEC;\nDATA;\n"
    << "#1=APPLICATION_CONTEXT('automotive design');\n"
    << "#2=APPLICATION_PROTOCOL_DEFINITION('international standard','automotive_design',2000,#1);\n"
    << "#3=PRODUCT_CONTEXT('',#1,'mechanical');\n"
    << "#4=PRODUCT('block','block','',(#3));\n"
    << "#5=PRODUCT_DEFINITION_FORMATION('','',#4);\n"
    << "#6=PRODUCT_DEFINITION_CONTEXT('part definition',#1,'design');\n"
    << "#7=PRODUCT_DEFINITION('design','',#5,#6);\n"
    << "#8=PRODUCT_DEFINITION_SHAPE('','',#7);\n"
    << "#9=SHAPE_DEFINITION_REPRESENTATION(#8,#10);\n"
    << "#10=ADVANCED_BREP_SHAPE_REPRESENTATION('',(#" << brep << ",#" << origin << "),#11);\n"
    << "#11=(GEOMETRIC_REPRESENTATION_CONTEXT(3) GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT((#15)) "
       "GLOBAL_UNIT_ASSIGNED_CONTEXT((#12,#13,#14)) REPRESENTATION_CONTEXT('',''));\n"
    << "#12=(LENGTH_UNIT() NAMED_UNIT(*) SI_UNIT(.MILLI.,.METRE.));\n"
    << "#13=(NAMED_UNIT(*) PLANE_ANGLE_UNIT() SI_UNIT($,.RADIAN.));\n"
    << "#14=(NAMED_UNIT(*) SI_UNIT($,.STERADIAN.) SOLID_ANGLE_UNIT());\n"
    << "#15=UNCERTAINTY_MEASURE_WITH_UNIT(LENGTH_MEASURE(1.E-07),#12,'distance_accuracy_value','');\n"
    << d.str() << "ENDSEC;\nEND-ISO-10303-21;\n";
  return s.str();
}

TEST(ApiSolidsProgram, APlugInReadsAnImportedBlockThroughTheExports) {
  ASSERT_TRUE(fs::exists(KV_PROGRAM_DIR "/samples/demo-mill.ekvx")) << "the sample part is built";
  const programrun::PrivateHome where = programrun::MakePrivateHome("kv-api-solids");
  ASSERT_FALSE(where.root.empty());
  const std::string answers = where.root + "answers.txt", qa = where.root + "qa.txt";
  const std::string step = where.root + "block.stp";
  // 2 x 1 x 0.5 inches.
  std::ofstream(step) << StepBlock({50.8, 25.4, 12.7});
  std::ostringstream script;
  script << "@CMD ERR_LOG \"" << qa << "\"\n"
         << "OPEN_FILE \"samples/demo-mill.ekvx\"\n"
         << "IMPORT_FILE \"" << step << "\" 10\n"
         << "@CMD RUN_PLUGIN 1 \"api_solids.so\" 2\n"
         << "@CMD DUMP_GEOM_COUNTS\n"
         << "@CMD NO_SAVE_CLOSE\n"
         << "@CMD EXIT\n";
  programrun::ProgramRun run;
  const std::string error = programrun::RunScriptWithPlugIn(KV_PROGRAM_DIR, KV_TEST_PLUGIN_DIR, "api_solids.so",
                                                            where, script.str(), answers, &run);
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::string log = programrun::ReadText(qa);
  EXPECT_EQ(programrun::ReadText(answers), programrun::ReadText(KV_APP_TEST_DATA "/api_solids_answers.txt"))
      << log << run.output;

  const std::string stl = programrun::ReadText(where.root + "block.stl");
  size_t facets = 0;
  for (size_t at = stl.find("facet normal"); at != std::string::npos; at = stl.find("facet normal", at + 1)) ++facets;
  EXPECT_EQ(facets, 12u) << stl;
  EXPECT_TRUE(std::regex_search(stl, std::regex(R"(endsolid[^\n]*\n?$)"))) << stl;

  EXPECT_NE(log.find("  Solid: 1;    Faces: 6;    Edges: 12;    Area: 7.000000;    Vol: 1.000000;"), std::string::npos)
      << log;
  EXPECT_NE(log.find("  Solids: 1;    Sheets: 0;"), std::string::npos) << log;
  EXPECT_NE(log.find("  Features: 1;"), std::string::npos) << "the plug-in's feature set\n" << log;
  std::error_code ec;
  fs::remove_all(where.root, ec);
}

// A binary STL file read as the format lays it out: an 80-byte header, a little-endian triangle
// count, then per triangle a normal and three vertices of three 32-bit floats and a 2-byte
// attribute count.
struct StlFile {
  std::string error;  // empty when the file is well formed
  uint32_t count = 0;
  std::string header;
  std::vector<std::array<std::array<double, 3>, 3>> triangles;
};

StlFile ReadBinaryStl(const std::string& path) {
  StlFile out;
  const std::string bytes = programrun::ReadText(path);
  if (bytes.size() < 84) {
    out.error = path + ": " + std::to_string(bytes.size()) + " bytes, no header and count";
    return out;
  }
  const auto u32 = [&bytes](size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(bytes[at + size_t(i)]);
    return v;
  };
  out.header = bytes.substr(0, 80);
  out.count = u32(80);
  if (bytes.size() != 84 + 50 * size_t(out.count)) {
    out.error = path + ": " + std::to_string(bytes.size()) + " bytes for " + std::to_string(out.count) + " triangles";
    return out;
  }
  for (uint32_t t = 0; t < out.count; ++t) {
    std::array<std::array<double, 3>, 3> tri{};
    for (size_t v = 0; v < 3; ++v)
      for (size_t c = 0; c < 3; ++c) {
        const uint32_t raw = u32(84 + 50 * size_t(t) + 12 + 12 * v + 4 * c);
        float f;
        static_assert(sizeof f == sizeof raw);
        std::memcpy(&f, &raw, sizeof f);
        tri[v][c] = f;
      }
    out.triangles.push_back(tri);
  }
  return out;
}

// The box of every vertex: min x, y, z, max x, y, z.
std::array<double, 6> Box(const StlFile& stl) {
  std::array<double, 6> b{1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
  for (const auto& tri : stl.triangles)
    for (const auto& v : tri)
      for (size_t c = 0; c < 3; ++c) {
        b[c] = std::min(b[c], v[c]);
        b[c + 3] = std::max(b[c + 3], v[c]);
      }
  return b;
}

// The volume the triangles close, by the divergence theorem (positive for outward windings).
double EnclosedVolume(const StlFile& stl) {
  double six = 0;
  for (const auto& [a, b, c] : stl.triangles)
    six += a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
  return six / 6;
}

TEST(ApiSolidsProgram, APlugInExtrudesThePlateAndWritesItsFacesAndTheStockAsStl) {
  ASSERT_TRUE(fs::exists(KV_PROGRAM_DIR "/samples/demo-mill.ekvx")) << "the sample part is built";
  const programrun::PrivateHome where = programrun::MakePrivateHome("kv-api-solids-make");
  ASSERT_FALSE(where.root.empty());
  const std::string answers = where.root + "answers.txt", qa = where.root + "qa.txt";
  const std::string saved = where.root + "plate-solids.ekvx";
  std::ostringstream script;
  script << "@CMD ERR_LOG \"" << qa << "\"\n"
         << "OPEN_FILE \"samples/demo-mill.ekvx\"\n"
         << "@CMD RUN_PLUGIN 1 \"api_solids.so\" 0\n"
         << "SAVE_AS \"" << saved << "\"\n"
         << "CLOSE_FILE\n"
         << "OPEN_FILE \"" << saved << "\"\n"
         << "@CMD DUMP_GEOM_COUNTS\n"
         << "@CMD NO_SAVE_CLOSE\n"
         << "@CMD EXIT\n";
  programrun::ProgramRun run;
  const std::string error = programrun::RunScriptWithPlugIn(KV_PROGRAM_DIR, KV_TEST_PLUGIN_DIR, "api_solids.so",
                                                            where, script.str(), answers, &run);
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::string log = programrun::ReadText(qa);
  EXPECT_EQ(programrun::ReadText(answers), programrun::ReadText(KV_APP_TEST_DATA "/api_solids_make_answers.txt"))
      << log << run.output;
  EXPECT_TRUE(fs::exists(saved)) << log << run.output;

  const double kPi = 3.14159265358979323846;
  const double outline = 4 * 3 - (4 - kPi) * 0.5 * 0.5;
  const double perimeter = 2 * 3 + 2 * 2 + 2 * kPi * 0.5;
  const double plateVolume = 0.5 * outline;
  const double plateArea = 2 * outline + 0.5 * perimeter;

  const StlFile plate = ReadBinaryStl(where.root + "plate.stl");
  ASSERT_TRUE(plate.error.empty()) << plate.error;
  EXPECT_GT(plate.count, 0u);
  EXPECT_EQ(plate.header.substr(0, 6), std::string("plate\0", 6));
  const std::array<double, 6> box = Box(plate), want{0, 0, 0, 4, 3, 0.5};
  for (size_t c = 0; c < 6; ++c) EXPECT_NEAR(box[c], want[c], 1e-4) << "box coordinate " << c;
  // The chords of the four quarter circles only take volume away, and little of it.
  const double volume = EnclosedVolume(plate);
  EXPECT_LE(volume, plateVolume + 1e-4);
  EXPECT_GT(volume, plateVolume * 0.99);

  const StlFile stock = ReadBinaryStl(where.root + "stock.stl");
  ASSERT_TRUE(stock.error.empty()) << stock.error;
  EXPECT_EQ(stock.count, 12u) << "a box: six faces, two triangles each";
  EXPECT_EQ(stock.header.substr(0, 6), std::string("stock\0", 6));
  // Fitted to what is shown: the part's geometry reaches x = 9 (the second outline and the
  // pocket) and y = 7 (the pocket's top side), all of it at z = 0; the plate's solid reaches 0.5
  // up. The solid's box may carry a small margin.
  const std::array<double, 6> held = Box(stock), fitted{0, 0, 0, 9, 7, 0.5};
  for (size_t c = 0; c < 6; ++c) EXPECT_NEAR(held[c], fitted[c], 0.01) << "stock box coordinate " << c;
  for (size_t c = 0; c < 3; ++c) {
    EXPECT_LE(held[c], want[c] + 1e-4) << "the stock holds the plate, coordinate " << c;
    EXPECT_GE(held[c + 3], want[c + 3] - 1e-4) << "the stock holds the plate, coordinate " << c + 3;
  }
  EXPECT_GT(EnclosedVolume(stock), plateVolume);

  // The reopened part: two solids of the plate.
  EXPECT_NE(log.find("  Solids: 2;    Sheets: 0;"), std::string::npos) << log;
  const std::regex solidLine(R"(  Solid: (\d+);    Faces: (\d+);    Edges: (\d+);    Area: ([0-9.]+);    Vol: ([0-9.]+);)");
  int solids = 0;
  for (std::sregex_iterator it(log.begin(), log.end(), solidLine), end; it != end; ++it, ++solids) {
    EXPECT_EQ((*it)[2], "10") << it->str();
    EXPECT_EQ((*it)[3], "24") << it->str();
    EXPECT_NEAR(std::stod((*it)[4]), plateArea, 1e-3) << it->str();
    EXPECT_NEAR(std::stod((*it)[5]), plateVolume, 1e-3) << it->str();
  }
  EXPECT_EQ(solids, 2) << log;
  programrun::WaitForRunInstancesToEnd(where);
  std::error_code ec;
  fs::remove_all(where.root, ec);
}

}  // namespace
