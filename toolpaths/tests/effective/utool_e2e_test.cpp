// From a creation run to the effective toolpath: the control features a creator writes become
// utility tools, come back in the effective path at the same positions, and stay with their
// operation through saving, undo and regeneration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/op_queries.h"
#include "document/op_utools.h"
#include "document/tests/opcreate/creation_fixture.h"
#include "document/undo/undo_manager.h"
#include "document/undo/undo_seams.h"
#include "document/undo_registry.h"
#include "pathdata/store/op_access.h"
#include "pathdata/store/op_paths.h"
#include "services/run_mode.h"
#include "toolpaths/effective/utool_path.h"
#include "tools/tests/utility/utool_test_support.h"
#include "tools/utility/utool.h"
#include "tools/utility/utool_io.h"

namespace {

using utooltest::Ctl;
using utooltest::Dwell;
using utooltest::Line;
using utooltest::Rapid;

bool gWithCompensation = true;

// Five lines with a feed, a spindle speed, compensation on and off and a dwell between them.
std::vector<CFeature> CreatorPath() {
  if (!gWithCompensation)
    return {Line({0, 0, 0}, {1, 0, 0}), Rapid({1, 0, 0}, {1, 0, 1}), Rapid({1, 0, 1}, {2, 0, 1}),
            Line({2, 0, 1}, {2, 0, 0}), Line({2, 0, 0}, {3, 0, 0})};
  return {Ctl(37, 20.0),
          Line({0, 0, 0}, {1, 0, 0}),
          Ctl(4, 0, 1, 1500),
          Line({1, 0, 0}, {2, 0, 0}),
          Ctl(11),
          Line({2, 0, 0}, {2, 1, 0}),
          Dwell(1, 0.5),
          Line({2, 1, 0}, {1, 1, 0}),
          Ctl(13),
          Line({1, 1, 0}, {0, 1, 0})};
}

void ControlCreator(std::vector<int16_t>& newOps) {
  std::vector<int16_t> slots;
  for (int16_t p = 1; p <= kMaxProcesses; ++p) {
    if (GetProcessStatus(p) != 2) continue;
    auto it = opcreatetest::OpsPerProcess().find(p);
    const int count = it == opcreatetest::OpsPerProcess().end() ? 1 : it->second;
    for (int i = 0; i < count; ++i) {
      const int16_t op = NewOpFromProcess(p, CProcGeoID{});
      if (op == 0) break;
      CPath path;
      if (path.open_ex(0, GetOpDataIndex(op), false, 1, 0)) {
        path.clear();
        for (const CFeature& f : CreatorPath()) path.append(f);
        path.commit();
        path.close();
      }
      RefreshOpDisplay(op);
      AddOpSlotToList(op, slots);
    }
  }
  OpSlotsToOpList(slots, newOps);
}

class UToolEndToEnd : public opcreatetest::CreationTest {
 protected:
  void SetUp() override {
    CreationTest::SetUp();
    ResetUndoManager();
    RegisterUndoStateFactories();
    InstallOpAccessHooks();
    InstallUToolServices();
    InstallEffectivePathServices();
    DeleteAllUTools();
    SetDeleteUToolsWithOp(true);
    gWithCompensation = true;
    for (int16_t c = 0; c <= 12; ++c) SetOpCreator(c, ControlCreator);
  }
  void TearDown() override {
    CommitUndoStates();
    ResetUndoManager();
    DeleteAllUTools();
    SetUToolText(nullptr);
    SetUToolServiceHooks(UToolServiceHooks{});
    SetOpAccessHooks(OpAccessHooks{});
    CreationTest::TearDown();
  }

  // A mill contour process with compensation on to tool side 0.
  static void MakeCompProcess(int16_t n) {
    MakeProcess(n);
    trOpInfo info;
    GetProcessOpInfo(&info, n);
    info.set(OpInfoCommon::kCutterComp, uint8_t(1));
    info.set(OpInfoCommon::kToolSide, uint8_t(0));
    info.set(OpInfoField<int32_t>{3238}, int32_t(0));
    SetProcessOpInfo(n, info);
  }

  // "kind@feature/parameter" of each tool of the operation.
  static std::string Tools(int16_t op) {
    const UtilToolSet* set = GetToolSetByIndex(op);
    if (!set) return "<none>";
    std::string s;
    for (int32_t i = 0; i < set->CountTools(); ++i) {
      const UTool* t = set->At(i);
      if (!s.empty()) s += ' ';
      s += std::to_string(t->kind()) + "@" + std::to_string(t->featureIndex()) + "/" +
           std::to_string(int(t->parameter()));
      if (t->op() != op) s += "(stamped " + std::to_string(t->op()) + ")";
    }
    return s;
  }
  static std::string Kinds(CPath& p) {
    std::vector<CFeature> fs;
    CFeature f;
    for (int32_t i = 0; i < p.count(); ++i)
      if (p.get(i, f)) fs.push_back(f);
    return utooltest::FeatureKinds(fs);
  }
  static std::string StoredKinds(int16_t op) {
    CPath p;
    OpenStoredPathIfAny(p, GetOpDataIndex(op), 0);
    return Kinds(p);
  }
};

const char* const kTools = "0@0/0 1@0/1 4@1/1 5@2/1 4@3/1";
const char* const kEffective = "C37 L C4 L C11 L D L C13 L";

TEST_F(UToolEndToEnd, ControlFeaturesTravelAsUtilityToolsAndComeBackInTheEffectivePath) {
  MakeCompProcess(1);
  CreateOpsForProcessGroup();
  ASSERT_EQ(ExistingOps(), (std::vector<int16_t>{1}));
  EXPECT_EQ(StoredKinds(1), "L L L L L");
  EXPECT_EQ(Tools(1), kTools);
  EXPECT_TRUE(OpUsesCRC(1)) << "the operation's own compensation tools keep its flag";
  CPath eff = GetOpPathWithUTools(1, true, false, nullptr);
  EXPECT_EQ(Kinds(eff), kEffective);
  CFeature spindle;
  eff.get(2, spindle);
  EXPECT_EQ(utooltest::At<double>(spindle, 50), 1500);
  EXPECT_EQ(utooltest::At<int32_t>(spindle, 46), 1);

  // Saved with the part and read back when it is opened again.
  SaveUTools(0);
  SaveAndReopen();
  DeleteAllUTools();
  LoadUTools(0);
  EXPECT_EQ(Tools(1), kTools);
  CPath again = GetOpPathWithUTools(1, true, false, nullptr);
  EXPECT_EQ(Kinds(again), kEffective);
}

TEST_F(UToolEndToEnd, UndoAndRedoOfADeletionTakeTheToolsWithTheOperation) {
  MakeCompProcess(1);
  CreateOpsForProcessGroup();
  ASSERT_EQ(Tools(1), kTools);
  // Deleting the operation takes its tools; undo brings them back, redo takes them again.
  qvi_SetSilent(0);  // a silent run records no undo steps
  CommitUndoStates();
  PushUndoState(5);
  KillOp(1);
  EXPECT_EQ(Tools(1), "<none>");
  UndoLastStep();
  ASSERT_EQ(GetOpStatus(1), 2);
  EXPECT_EQ(Tools(1), kTools);
  RedoNextStep();
  EXPECT_EQ(GetOpStatus(1), 0);
  EXPECT_EQ(Tools(1), "<none>");
  UndoLastStep();
  EXPECT_EQ(Tools(1), kTools);
}

TEST_F(UToolEndToEnd, RegeneratingAtANumberThatOpensAGapKeepsToolsWithTheirOperations) {
  MakeCompProcess(1);
  CreateOpsForProcessGroup();
  ASSERT_EQ(ExistingOps(), (std::vector<int16_t>{1}));
  MakeOp(2, Info(0, 1), 1, 500);  // of another group, with a tool of its own
  const int16_t other = GetOpDataIndex(2);
  AddOpUTool(2, kUText, 0, 0, 0.0, 0, 0, "other");

  // The process now makes two operations: the other group's moves up to make room.
  opcreatetest::OpsPerProcess()[1] = 2;
  SelectOnly({1});
  CreateOpsForProcessGroup();
  ASSERT_EQ(ExistingOps(), (std::vector<int16_t>{1, 2, 3}));
  int16_t moved = 0;
  for (int16_t op : ExistingOps())
    if (GetOpDataIndex(op) == other) moved = op;
  ASSERT_EQ(moved, 3);
  EXPECT_EQ(Tools(3), "3@0/0");
  EXPECT_EQ(static_cast<const UText*>(GetToolSetByIndex(3)->At(0))->text, "other");
  EXPECT_EQ(Tools(1), kTools);
  EXPECT_EQ(Tools(2), kTools);
  CPath eff = GetOpPathWithUTools(2, true, false, nullptr);
  EXPECT_EQ(Kinds(eff), kEffective);
}

TEST_F(UToolEndToEnd, ANewOperationWithoutCompensationCommandsLosesItsCompensationFlag) {
  gWithCompensation = false;
  MakeCompProcess(1);
  CreateOpsForProcessGroup();
  ASSERT_EQ(ExistingOps(), (std::vector<int16_t>{1}));
  EXPECT_FALSE(OpUsesCRC(1));
  EXPECT_EQ(Tools(1), "");
}

}  // namespace
