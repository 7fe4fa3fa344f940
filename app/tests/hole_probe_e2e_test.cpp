// Hole features made by a plug-in in the built program: a script opens the demo part, runs the
// hole probe (an import of kind 1 that puts a hole feature of one plain segment, diameter 0.25
// and depth 0.5 with a 118-degree point, at each of the six free points the demo drills, then
// groups them as "bolt circle"), saves the part, closes it, opens the saved part and runs the
// probe's listing. The answers equal the golden file: six holes of type 1 in one group, each
// 0.5 + 0.125 / tan 59 = 0.57511 deep below its top at Z 0, and the program exits 0.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "app/tests/program_run.h"
#include "document/custom_data.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/types.h"
#include "toolpaths/holes/hole_block.h"
#include "toolpaths/holes/hole_tables.h"

namespace {

namespace fs = std::filesystem;

TEST(HoleProbeProgram, APlugInsHoleFeaturesAreSavedWithThePartAndListedAgain) {
  ASSERT_TRUE(fs::exists(KV_PROGRAM_DIR "/samples/demo-mill.ekvx")) << "the sample part is built";
  const programrun::PrivateHome where = programrun::MakePrivateHome("kv-hole-probe");
  ASSERT_FALSE(where.root.empty());
  const std::string answers = where.root + "answers.txt", saved = where.root + "holes.ekvx";
  std::ostringstream script;
  script << "OPEN_FILE \"samples/demo-mill.ekvx\"\n"
         << "@CMD RUN_PLUGIN 1 \"hole_probe.so\" 2\n"
         << "SAVE_AS \"" << saved << "\"\n"
         << "CLOSE_FILE\n"
         << "OPEN_FILE \"" << saved << "\"\n"
         << "@CMD RUN_PLUGIN 1 \"hole_probe.so\" 3\n"
         << "@CMD NO_SAVE_CLOSE\n"
         << "@CMD EXIT\n";
  programrun::ProgramRun run;
  const std::string error = programrun::RunScriptWithPlugIn(
      KV_PROGRAM_DIR, KV_TEST_PLUGIN_DIR, "hole_probe.so", where, script.str(), answers, &run);
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(programrun::ReadText(answers), programrun::ReadText(KV_APP_TEST_DATA "/hole_probe_answers.txt"))
      << run.output;
  std::error_code ec;
  fs::remove_all(where.root, ec);
}

// The "Hole Features:" counts of a QA log, in order.
std::vector<int> HoleCounts(const std::string& log) {
  std::vector<int> out;
  const std::regex count(R"(Hole Features: (-?[0-9]+);)");
  for (auto it = std::sregex_iterator(log.begin(), log.end(), count); it != std::sregex_iterator(); ++it)
    out.push_back(std::stoi((*it)[1]));
  return out;
}

// The numbers the probe answered for each made hole ("circle k: make=0 hole=n", "solid s: ...").
std::map<int, std::string> MadeHoles(const std::string& answers) {
  std::map<int, std::string> out;
  const std::regex made(R"((circle|solid) (-?[0-9]+): make=0 hole=([0-9]+))");
  for (auto it = std::sregex_iterator(answers.begin(), answers.end(), made); it != std::sregex_iterator(); ++it)
    out[std::stoi((*it)[3])] = (*it)[1];
  return out;
}

// A run adds hole features on the demo part's circles and on an imported solid, dumps the counts
// and saves the part; a second run opens the saved part and dumps them again. The saved file's
// custom data item, read here with the resource reader and decoded with the block reader, holds
// the same hole features and groups.
TEST(HoleProbeProgram, HoleFeaturesOnCirclesAndASolidAreCountedSavedAndCountedAgain) {
  ASSERT_TRUE(fs::exists(KV_PROGRAM_DIR "/samples/demo-mill.ekvx")) << "the sample part is built";
  const programrun::PrivateHome where = programrun::MakePrivateHome("kv-hole-counts");
  ASSERT_FALSE(where.root.empty());
  const std::string answers = where.root + "answers.txt", saved = where.root + "counted.ekvx";
  const std::string qa1 = where.root + "qa1.txt", qa2 = where.root + "qa2.txt";
  fs::path program;
  ASSERT_EQ(programrun::MakePlugInProgramCopy(KV_PROGRAM_DIR, KV_TEST_PLUGIN_DIR, {"hole_probe.so"}, where.root,
                                              &program),
            "");
  std::ostringstream first;
  first << "@CMD ERR_LOG \"" << qa1 << "\"\n"
        << "OPEN_FILE \"samples/demo-mill.ekvx\"\n"
        << "IMPORT_FILE \"" << KV_APP_TEST_DATA "/hole_block.step" << "\" 10\n"
        << "@CMD RUN_PLUGIN 1 \"hole_probe.so\" 4\n"
        << "@CMD DUMP_GEOM_COUNTS\n"
        << "SAVE_AS \"" << saved << "\"\n"
        << "@CMD NO_SAVE_CLOSE\n"
        << "@CMD EXIT\n";
  const programrun::ProgramRun one = programrun::PlayScript(program, where, "first.txt", first.str(), answers);
  EXPECT_FALSE(one.timedOut);
  EXPECT_EQ(one.exitCode, 0) << one.output;
  const std::string said = programrun::ReadText(answers);
  const std::map<int, std::string> made = MadeHoles(said);
  int circles = 0, solids = 0;
  for (const auto& [hole, kind] : made) (kind == "circle" ? circles : solids)++;
  ASSERT_EQ(circles, 3) << said;
  ASSERT_EQ(solids, 1) << said;
  ASSERT_TRUE(fs::exists(saved)) << programrun::ReadText(qa1) << one.output;

  std::ostringstream second;
  second << "@CMD ERR_LOG \"" << qa2 << "\"\n"
         << "OPEN_FILE \"" << saved << "\"\n"
         << "@CMD DUMP_GEOM_COUNTS\n"
         << "@CMD NO_SAVE_CLOSE\n"
         << "@CMD EXIT\n";
  const programrun::ProgramRun two =
      programrun::PlayScript(program, where, "second.txt", second.str(), where.root + "answers2.txt");
  EXPECT_FALSE(two.timedOut);
  EXPECT_EQ(two.exitCode, 0) << two.output;
  // The import shows the solids, so every hole feature made is listed: counted before the save
  // and again after the reopening.
  const std::vector<int> before = HoleCounts(programrun::ReadText(qa1));
  const std::vector<int> after = HoleCounts(programrun::ReadText(qa2));
  ASSERT_FALSE(before.empty()) << programrun::ReadText(qa1);
  ASSERT_FALSE(after.empty()) << programrun::ReadText(qa2);
  EXPECT_EQ(before.back(), int(made.size()));
  EXPECT_EQ(after.back(), before.back());

  // The saved file's custom data item, decoded on its own.
  const int16_t file = openresfile(saved.c_str(), fsRdPerm);
  ASSERT_GT(file, 0);
  Handle h = Get1Resource(FourCC("cstm"), 0);
  ASSERT_TRUE(h && *h);
  const NamedStreams streams = ReadNamedStreams(reinterpret_cast<const uint8_t*>(*h), size_t(GetHandleSize(h)));
  CloseResFile(file);
  const auto item = streams.find(kHoleCustomDataName);
  ASSERT_NE(item, streams.end());
  ResetHoleTables();
  ASSERT_EQ(ReadHoleBlock(item->second.data(), item->second.size()), 0);
  EXPECT_EQ(HoleCount(), int32_t(made.rbegin()->first));
  for (const auto& [hole, kind] : made) {
    ASSERT_TRUE(IsHoleValid(hole)) << hole;
    const HoleFeatureRec& r = *GetHoleRec(hole);
    EXPECT_EQ(r.ownerKind, kind == "circle" ? 1 : 2) << hole;
    EXPECT_EQ(r.segments.size(), 1u) << hole;
    if (kind == "solid") EXPECT_EQ(r.faces.size(), 1u);
  }
  std::map<std::string, std::vector<int32_t>> groups;
  for (int32_t g : ListHoleGroups()) {
    // The stored members as they are: the listing of this process knows no shown solids.
    const HoleGroupRec& rec = *GetHoleGroupRec(g);
    groups[rec.name] = rec.holes;
  }
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups["circles"].size(), 3u);
  ASSERT_EQ(groups["solid"].size(), 1u) << said;
  EXPECT_EQ(made.at(groups["solid"][0]), "solid");
  ResetHoleTables();
  std::error_code ec;
  fs::remove_all(where.root, ec);
}

}  // namespace
