// A plug-in reading a solid through the exports in the built program: a script opens the demo
// part, imports a STEP block of 2 x 1 x 0.5 inches that the test writes (its own text, below),
// runs the probe plug-in and dumps the geometry counts into the QA log. The plug-in's answers
// equal a golden file worked from the block (1 lump, 6 faces, 12 edges, 12 facets, its box, a ray
// through it meeting the floor and the top, a text attribute read back, a feature set of one
// face); its STL file has a facet record for each of the 12 triangles; the QA log's solid line
// holds the block's area 2 (2 x 1 + 2 x 0.5 + 1 x 0.5) = 7 square inches and its volume of 1
// cubic inch, and the feature set is counted.
#include <gtest/gtest.h>

#include <array>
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

}  // namespace
