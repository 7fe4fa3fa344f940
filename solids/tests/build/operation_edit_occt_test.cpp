// A block made from the block dialog, reopened by the edit of its recorded operation and applied
// again from the same dialog, with the OpenCASCADE module. Oracles: OpenCASCADE's own
// BRepCheck_Analyzer (CBiBody::check) and the volumes in closed form (6 for the block from the
// origin to (1, 2, 3), 1 for the unit cube it is edited to).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pathdata/curves/modeller_units.h"
#include "platform/os.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "solids/build/operation_edit.h"
#include "solids/tests/build/occt_solids_fixture.h"
#include "solids/tests/windows/palette_fixture.h"
#include "solids/windows/solid_palettes.h"
#include "toolkit/items/item_real.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"

namespace {

class OcctEditDialog : public solidtest::OcctSolidsTest {
 protected:
  void SetUp() override {
    OcctSolidsTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    keepRes_ = CurResFile();
    saved_ = refnums;
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0) << KV_PROGRAM_FILE;
    language_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(language_, 0) << KV_LANGUAGE_FILE;
    UseResFile(keepRes_);
    refnums.appRefNum = program_;
    refnums.lumStrRefNum = language_;
    ClearWindowTable();
    toolkit_ = GetToolkitHooks();
    ToolkitHooks tk = toolkit_;
    tk.closeWindowByNumber = solidtest::CloseForTest;
    SetToolkitHooks(tk);
    InstallOperationEdit();
    started_ = true;
  }
  void TearDown() override {
    if (started_) {
      EndSolidEdit();
      for (int16_t n = 0; n < kNoWindow; ++n) solidtest::CloseForTest(n);
      SetToolkitHooks(toolkit_);
      SetSolidHistoryHooks(SolidHistoryHooks{});
      QDShutdown();
    }
    if (program_ > 0) CloseResFile(program_);
    if (language_ > 0) CloseResFile(language_);
    if (started_) refnums = saved_;
    if (keepRes_ > 0) UseResFile(keepRes_);
    OcctSolidsTest::TearDown();
  }
  static void Corners(const double first[3], const double second[3]) {
    const int16_t a[] = {2, 8, 14}, b[] = {5, 11, 17};
    for (int i = 0; i < 3; ++i) {
      SetItemRealValue(kBlockWindow, a[i], first[i]);
      SetItemRealValue(kBlockWindow, b[i], second[i]);
    }
  }
  static std::vector<int32_t> Live() {
    std::vector<int32_t> out;
    for (int32_t n = 1; n <= SolidCount(); ++n)
      if (IsSolidLive(n)) out.push_back(n);
    return out;
  }
  static double Inches3(int32_t solid) {
    const double k = ModellerToFactor();
    return Volume(solid) / (k * k * k);
  }

  bool started_ = false;
  int16_t keepRes_ = -1, program_ = -1, language_ = -1;
  RefNums saved_{};
  ToolkitHooks toolkit_;
};

TEST_F(OcctEditDialog, ABlockEditedInItsDialogIsRemadeInTheSameSolid) {
  ToggleBlockDialog(true);
  ASSERT_NE(GetWindowOfNumber(kBlockWindow), nullptr);
  const double origin[3] = {0, 0, 0}, far[3] = {1, 2, 3}, unit[3] = {1, 1, 1};
  Corners(origin, far);
  BlockItemHit(1);
  ASSERT_EQ(Live().size(), 1u);
  const int32_t s = Live()[0];
  EXPECT_EQ(CBiBody(GetSolidBiId(s)).check(), 0);
  EXPECT_NEAR(Inches3(s), 6, 1e-9);
  const std::string name = Name(s);
  ToggleBlockDialog(false);
  ASSERT_EQ(GetWindowOfNumber(kBlockWindow), nullptr);

  EditSolidOperation(s);
  ASSERT_TRUE(IsEditing());
  ASSERT_NE(GetWindowOfNumber(kSolidModelingWindow), nullptr);
  ASSERT_NE(GetWindowOfNumber(kSolidCreateWindow), nullptr);
  ASSERT_NE(GetWindowOfNumber(kBlockWindow), nullptr);
  // The recorded corners are back in the dialog: the first at 56 in items 5, 11 and 17, the
  // second at 80 in items 2, 8 and 14.
  const int16_t second[] = {2, 8, 14}, first[] = {5, 11, 17};
  for (int i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(GetItemReal(kBlockWindow, first[i]), origin[i]) << first[i];
    EXPECT_DOUBLE_EQ(GetItemReal(kBlockWindow, second[i]), far[i]) << second[i];
  }
  Corners(origin, unit);
  BlockItemHit(1);
  EXPECT_FALSE(IsEditing());
  EXPECT_EQ(Live(), std::vector<int32_t>{s}) << "no new solid";
  ASSERT_TRUE(IsSolidLive(s));
  EXPECT_EQ(GetSolidStatus(s), 0);
  EXPECT_EQ(CBiBody(GetSolidBiId(s)).check(), 0);
  EXPECT_NEAR(Inches3(s), 1, 1e-9);
  EXPECT_EQ(Name(s), name);
  const int32_t kind = GetSolidRecPtr(s)->opKind;  // a field of a packed record: copied first
  EXPECT_EQ(kind, kOpBlock);
  EXPECT_DOUBLE_EQ(SolidOpDouble(*GetSolidRecPtr(s), 88), 1) << "the new corner is recorded";
}

}  // namespace
