// The toolpath check on small hand-built paths, one per code, with the levels of the record;
// each failure's message (item of string list 148) in the script error file.
#include "harness_fixture.h"

namespace {

using namespace harnesstest;

class ToolpathCheckTest : public HarnessTest {
 protected:
  void SetUp() override {
    HarnessTest::SetUp();
    MakeProcess(1);
    CreateOpsForProcessGroup();
    ASSERT_EQ(GetOpStatus(1), 2);
    SetInfo(1, 0, -1.0, 0.5, 1.5);  // bottom -1, top 0.5 + 1.5 = 2
  }
  int16_t Check(const std::vector<El>& path) {
    SetPath(1, path);
    trOpInfo info;
    GetOpInfo(&info, 1);
    return ToolpathCheck(1, info, false);
  }
};

TEST_F(ToolpathCheckTest, EachFaultGivesItsCodeAndItsMessage) {
  // A plunge: rapid down to the cut, marker on, feed straight down, marker off, the cut.
  const std::vector<El> good = {Rapid({0, 0, 2}, {0, 0, 1}), Marker(15), Feed({0, 0, 1}, {0, 0, -0.5}),
                                Marker(16), Feed({0, 0, -0.5}, {1, 0, -0.5}), Arc({1, 0, -0.5}, {2, 0, -0.5}),
                                Rapid({2, 0, -0.5}, {2, 0, 2})};
  const struct {
    const char* what;
    std::vector<El> path;
    int16_t code;
    const char* message;
  } cases[] = {
      {"good", good, 0, nullptr},
      {"gap", {Feed({0, 0, 0}, {1, 0, 0}), Feed({1.001, 0, 0}, {2, 0, 0})}, -2, "m2"},
      {"diagonal rapid", {Rapid({0, 0, 1}, {1, 1, 0})}, -3, "m4"},
      {"below", {Feed({0, 0, 0}, {1, 0, -1.01})}, -4, "m5"},
      {"above", {Rapid({0, 0, 0}, {0, 0, 2.01}), Feed({0, 0, 2.01}, {0, 0, 0})}, -5, "m6"},
      {"feed after rapid moves in XY",
       {Rapid({0, 0, 1}, {0, 0, 0}), Marker(15), Feed({0, 0, 0}, {1, 0, 0})}, -7, "m11"},
      {"marker off after rapid", {Rapid({0, 0, 1}, {0, 0, 0}), Feed({0, 0, 0}, {0, 0, -0.5})}, -8, "m12"},
      {"marker on without rapid", {Marker(15), Feed({0, 0, 0}, {1, 0, 0})}, -9, "m13"},
      {"rapids only", {Rapid({0, 0, 1}, {0, 0, 0}), Rapid({0, 0, 0}, {0, 0, 1})}, -10, "m7"},
      {"empty", {}, -11, "m8"},
      {"unknown element", {Feed({0, 0, 0}, {1, 0, 0}), El{77, {1, 0, 0}, {2, 0, 0}}}, -1, "m1"},
      // A rapid straight down followed by a feed straight down passes the XY test.
      {"straight down", {Rapid({0, 0, 1}, {0, 0, 0}), Marker(15), Feed({0, 0, 0}, {0, 0, -0.5})}, 0, nullptr},
  };
  for (const auto& c : cases) {
    qv_Log_ClearFile();
    EXPECT_EQ(Check(c.path), c.code) << c.what;
    EXPECT_EQ(QaLog(), c.message ? std::string("Error: ") + c.message + "\n" : std::string()) << c.what;
  }
}

TEST_F(ToolpathCheckTest, ALatheOperationIsCheckedForContinuityRapidsAndElementsOnly) {
  SetInfo(1, 1, -1.0, 0.5, 1.5);
  // Below the bottom, a feed in XY after a rapid, no markers: none of it counts for a lathe.
  EXPECT_EQ(Check({Rapid({0, 0, 1}, {0, 0, -5}), Feed({0, 0, -5}, {3, 3, -5})}), 0);
  EXPECT_EQ(Check({Feed({0, 0, 0}, {1, 0, 0}), Feed({1, 0.01, 0}, {2, 0, 0})}), -2);
  EXPECT_EQ(Check({Rapid({0, 0, 1}, {1, 1, 0})}), -3);
}

TEST_F(ToolpathCheckTest, OperationZeroOrAMissingPathPassWithoutAMessage) {
  trOpInfo info;
  GetOpInfo(&info, 1);
  EXPECT_EQ(ToolpathCheck(0, info, false), 0);
  DeleteStoredPath(0, GetOpDataIndex(1));
  EXPECT_EQ(ToolpathCheck(1, info, false), 0);
  EXPECT_EQ(QaLog(), "");
}

TEST_F(ToolpathCheckTest, ValidCheckChecksOneOrEveryOperationAndReportsOnScreen) {
  MakeProcess(2);
  CreateOpsForProcessGroup();
  SetInfo(1, 0, -1.0, 0.5, 1.5);
  SetPath(1, {Rapid({0, 0, 1}, {1, 1, 0})});
  OSKClearMessageBoxLog();
  ASSERT_GE(GetOpStatus(2), 1);
  EXPECT_TRUE(Run("VALID_CHECK 0"));
  // Operation 1's rapid, and the unmarked feed of the creator's own path of the other.
  const std::string log = QaLog();
  EXPECT_NE(log.find("Error: m4\n"), std::string::npos) << log;
  qv_Log_ClearFile();
  qvi_SetSilent(0);  // the alert shows (headless: its record)
  EXPECT_TRUE(Run("VALID_CHECK 1 ONSCREEN 0"));
  EXPECT_TRUE(Alerted("Error in OP 1 :"));
  EXPECT_TRUE(Alerted("m4"));
  SetPath(1, {Feed({0, 0, 0}, {1, 0, 0})});
  EXPECT_TRUE(Run("VALID_CHECK 1 ONSCREEN 0"));
  EXPECT_TRUE(Alerted("NO PROBLEMS in OP 1"));
}

}  // namespace
