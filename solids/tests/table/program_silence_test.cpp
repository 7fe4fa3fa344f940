// The program's silent flag (qvi_SetSilent) quiets the modeller's error reports and progress
// display once the solids have registered for it as the program does at start-up.
#include <gtest/gtest.h>

#include "services/run_mode.h"
#include "solids/table/modeller_startup.h"
#include "solids/tests/bi/bi_fixture.h"

namespace {

int gReports = 0, gSpins = 0;

template <class Impl>
class ProgramSilence : public BiTest<Impl> {
 protected:
  void SetUp() override {
    BiTest<Impl>::SetUp();
    qvi_SetSilent(0);
    FollowProgramSilence();
    gReports = gSpins = 0;
    BiHookErrorSet(+[](int) { ++gReports; });
    BiHookSpinCursorSet(+[] { ++gSpins; });
  }
  void TearDown() override {
    qvi_SetSilent(0);
    SetSilentListener(nullptr);
    BiHookErrorSet(nullptr);
    BiHookSpinCursorSet(nullptr);
    BiTest<Impl>::TearDown();
  }
  // A modeller call that fails: the evaluation of a face that is not there.
  static void FailingCall() {
    CBiVector out[1];
    EXPECT_EQ(CBiFace().eval_dervs(0, 0, 0, out), kBiErrNoSuchEntity);
  }
  // Long work that spins the cursor where the modeller has some (a boolean of OpenCASCADE).
  static void LongWork() {
    if (!Impl::kModels) return;
    constexpr double s = 0.01;
    const CBiId a = BiPrimitiveBlock({0, 0, 0}, {2 * s, 2 * s, s});
    const CBiId b = BiPrimitiveSphere({s, s, s}, 0.5 * s);
    EXPECT_NE(BiBoolean(a, b, kBiSubtraction), 0u);
  }
};

using Impls = ::testing::Types<TestKitImpl, OcctImpl>;
TYPED_TEST_SUITE(ProgramSilence, Impls);

TYPED_TEST(ProgramSilence, TheModellersSilencesFollowTheProgramFlagBothWays) {
  struct Step {
    int32_t flag;
    int silent;
  };
  // Any non-zero flag silences; the modeller's flags take 0 or 1.
  const Step steps[] = {{1, 1}, {0, 0}, {7, 1}, {7, 1}, {0, 0}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.flag);
    qvi_SetSilent(s.flag);
    EXPECT_EQ(qvi_GetSilent(), s.flag);
    const CBiState state = CBiState::Save();
    EXPECT_EQ(state.errorSilent, s.silent);
    EXPECT_EQ(state.progressSilent, s.silent);
    gReports = gSpins = 0;
    TestFixture::FailingCall();
    TestFixture::LongWork();
    EXPECT_EQ(gReports, s.silent ? 0 : 1) << "error reports";
    if (TypeParam::kModels) EXPECT_EQ(gSpins > 0, s.silent == 0) << "progress display";
  }
}

TYPED_TEST(ProgramSilence, AFlagSetBeforeTheSolidsRegisteredHoldsFromTheirRegistration) {
  SetSilentListener(nullptr);
  BiErrorSilent(0);
  BiProgressSilent(0);
  qvi_SetSilent(1);
  EXPECT_EQ(CBiState::Save().errorSilent, 0) << "nobody listens yet";
  FollowProgramSilence();
  EXPECT_EQ(CBiState::Save().errorSilent, 1);
  EXPECT_EQ(CBiState::Save().progressSilent, 1);
  gReports = 0;
  TestFixture::FailingCall();
  EXPECT_EQ(gReports, 0);
  // Without the listener the flag is the program's alone again.
  SetSilentListener(nullptr);
  qvi_SetSilent(0);
  EXPECT_EQ(CBiState::Save().errorSilent, 1);
}

TYPED_TEST(ProgramSilence, AScopedSilenceInsideTheModellerStillRestoresWhatTheProgramSet) {
  qvi_SetSilent(1);
  {
    BiSilence quiet;
    EXPECT_EQ(CBiState::Save().errorSilent, 1);
  }
  EXPECT_EQ(CBiState::Save().errorSilent, 1) << "the program's silence outlasts the scope";
  qvi_SetSilent(0);
  {
    BiSilence quiet;
    TestFixture::FailingCall();
  }
  EXPECT_EQ(gReports, 0) << "silenced inside the scope";
  EXPECT_EQ(CBiState::Save().errorSilent, 0);
  TestFixture::FailingCall();
  EXPECT_EQ(gReports, 1);
}

}  // namespace
