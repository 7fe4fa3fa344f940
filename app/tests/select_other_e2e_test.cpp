// Select Other end to end: the built program, in a private home and a private installation of its
// own (so that the journal's option file and journal reach no other run), opens the crossing part
// (a line through a full circle, made by the view part's maker), control-clicks at the crossing in
// the geometry window, chooses one of the two things under the click from the Select Other
// submenu of the geometry window's context menu with "POP_UP_MENU" lines, types Delete and writes
// the geometry counts to the QA log.
//
// The oracle: the part's construction (one line, one circle, no point) and a run without the
// Delete, which keeps the original counts; the entity chosen is the one that goes. The journal the
// run records holds the same "POP_UP_MENU" lines and, played again, gives the same counts.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "app/tests/program_run.h"
#include "app/tests/view_part/view_part_counts.h"

namespace {

namespace fs = std::filesystem;

// Menu 311 over an entity has 11 entries; a separator and the Select Other submenu follow.
constexpr int kSelectOtherEntry = 13;
// The submenu lists the line, then the circle.
constexpr int kLineEntry = 1, kCircleEntry = 2;
constexpr int kControlKey = 0x1000;

using viewpart::Counts;
using viewpart::DumpedCounts;
using viewpart::ScreenH;
using viewpart::ScreenV;

class SelectOtherRun : public ::testing::Test {
 protected:
  void SetUp() override {
    where_ = programrun::MakePrivateHome("kv-selother");
    ASSERT_FALSE(where_.root.empty());
    ASSERT_NO_FATAL_FAILURE(MakeInstallation());
    const programrun::ProgramRun made = programrun::RunProgram(
        KV_MAKE_VIEW_PART, {KV_PROGRAM_DIR, where_.root + "crossing.kvx", "crossing"}, where_, {},
        std::chrono::minutes(2));
    ASSERT_EQ(made.exitCode, 0) << made.output;
  }
  void TearDown() override {
    std::error_code ec;
    if (!where_.root.empty()) fs::remove_all(where_.root, ec);
    if (!installation_.empty()) fs::remove_all(installation_, ec);
  }

  void MakeInstallation() {
    programrun::Installation made;
    const std::string error = programrun::MakeInstallation(KV_PROGRAM_DIR, KV_PROGRAM_BINARY, "kv-selother", &made);
    installation_ = made.root;
    program_ = made.program;
    ASSERT_TRUE(error.empty()) << error;
  }

  // Runs `lines` between opening the part and the counts, the counts written before and after.
  // With a journal name, the run records its journal there (Scripts/ of the installation).
  programrun::ProgramRun Play(const std::string& name, const std::string& lines, const std::string& journal = "") {
    const std::string script = where_.root + name + ".txt";
    std::ofstream(script) << "@CMD ERR_LOG \"" << where_.root << name << "_qa.txt\"\n"
                          << lines << "@CMD DUMP_GEOM_COUNTS\n@CMD EXIT\n";
    std::vector<std::string> args = {"-s", script};
    if (!journal.empty()) args.insert(args.end(), {"-j", "Scripts/" + journal});
    programrun::ProgramRun run = programrun::RunProgram((program_ / fs::path(KV_PROGRAM_BINARY).filename()).string(),
                                                        args, where_, {}, std::chrono::minutes(2));
    if (run.timedOut) ADD_FAILURE() << name << ": the run did not end within two minutes";
    return run;
  }
  std::string OpenAndCount() const {
    return "OPEN_FILE \"" + where_.root + "crossing.kvx\"\n@CMD DUMP_GEOM_COUNTS\n";
  }
  // The control-click at the crossing with the Select Other choice, and the Delete key.
  static std::string ChooseAndDelete(int entry, bool typeDelete) {
    const std::string at = std::to_string(ScreenH(viewpart::kCrossPoint[0])) + " " +
                           std::to_string(ScreenV(viewpart::kCrossPoint[1])) + " " + std::to_string(kControlKey) + " 0\n";
    std::string s = "MOUSE_DOWN 9 " + at + "POP_UP_MENU 123 1 " + std::to_string(kSelectOtherEntry) + "\n" +
                    "POP_UP_MENU 123 1 " + std::to_string(entry) + "\n" + "MOUSE_UP 9 " + at;
    if (typeDelete) s += "KEY_DOWN 127 0\nKEY_UP 127 0\n";
    return s;
  }
  std::vector<Counts> QaCounts(const std::string& name) const {
    return DumpedCounts(programrun::ReadText(where_.root + name + "_qa.txt"));
  }

  programrun::PrivateHome where_;
  std::string installation_;
  fs::path program_;
};

TEST_F(SelectOtherRun, TheChosenEntityIsTheOneDeletedAndTheJournalReplaysTheChoice) {
  // The construction: one line, one circle, no point.
  const Counts original{0, 1, 1};
  struct Case {
    const char* name;
    int entry;
    bool typeDelete;
    Counts after;
  };
  const Case cases[] = {
      {"circle", kCircleEntry, true, {0, 1, 0}},
      {"line", kLineEntry, true, {0, 0, 1}},
      {"nodelete", kCircleEntry, false, original},
  };
  for (const Case& c : cases) {
    const programrun::ProgramRun run =
        Play(c.name, OpenAndCount() + ChooseAndDelete(c.entry, c.typeDelete), std::string(c.name) + "_journal.txt");
    ASSERT_EQ(run.exitCode, 0) << c.name << ": " << run.output;
    EXPECT_EQ(QaCounts(c.name), (std::vector<Counts>{original, c.after})) << c.name << ": " << run.output;
  }

  // The circle's run as its journal recorded it: the same pop-up lines, one per menu level.
  const std::string journal = programrun::ReadText((program_ / "Scripts" / "circle_journal.txt").string());
  std::vector<std::string> popUps;
  for (const std::string& line : programrun::Lines(journal))
    if (line.rfind("POP_UP_MENU", 0) == 0) popUps.push_back(line);
  EXPECT_EQ(popUps, (std::vector<std::string>{"POP_UP_MENU\t123\t1\t" + std::to_string(kSelectOtherEntry),
                                              "POP_UP_MENU\t123\t1\t" + std::to_string(kCircleEntry)}))
      << journal;
  // Played again, it deletes the circle the same way.
  const programrun::ProgramRun replay = Play("replay", journal);
  ASSERT_EQ(replay.exitCode, 0) << replay.output;
  EXPECT_EQ(QaCounts("replay"), (std::vector<Counts>{Counts{0, 1, 0}})) << journal;
}

}  // namespace
