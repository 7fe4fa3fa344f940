// The modeller's checks of solids and faces through the exports, with the fault texts of the
// last check: a prism on a self-crossing outline (its end faces have broken wires) against a
// sound block on the OpenCASCADE modeller, whose own check (BRepCheck_Analyzer) is the oracle
// for which body and faces are at fault; the refusals leave the list of the check before; the
// facet rules on the test kit's facet blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/api/api_codes.h"
#include "plugins/api/app_queries.h"
#include "plugins/api/qv_plugin.h"
#include "platform/resource_records.h"
#include "platform/resources.h"
#include "plugins/tests/internal/solid_part_fixture.h"
#include "services/res_access.h"
#include "services/text_files.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/table/modeller_startup.h"
#include "solids/table/solid_table.h"
#include "solids/tests/bi/bi_fixture.h"
#include "solids/tests/table/table_fixture.h"

namespace {

using namespace solidpart;


// The fault texts of the fixture's language file: "fault text n" for modeller error n.
std::string Message(int code) { return "fault text " + std::to_string(code); }

// Every text of the list as the exports give it.
std::vector<std::string> Texts(int32_t count) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < count; ++i) {
    char text[256] = "stale";
    EXPECT_EQ(qv_GetSolError(i, text), 0) << i;
    out.push_back(text);
  }
  return out;
}

class ApiSolidChecks : public OcctSolidPart {
 protected:
  void SetUp() override {
    OcctSolidPart::SetUp();
    if (!started_ || HasFatalFailure()) return;
    savedLang_ = refnums.lumStrRefNum;
    savedBranches_ = gTextFileRefs.branches;
    gTextFileRefs.branches = -1;
    const int16_t keep = CurResFile();
    const std::string path = dir_ + "faults.LOC";
    createresfile(path.c_str());
    lang_ = openresfile(path.c_str(), fsRdWrPerm);
    ASSERT_GT(lang_, 0);
    std::vector<std::string> texts;
    for (int n = 1; n <= 486; ++n) texts.push_back(Message(n));
    const std::vector<uint8_t> data = EncodeStrList(texts);
    Handle h = nullptr;
    ASSERT_EQ(PtrToHand(data.data(), &h, Size(data.size())), noErr);
    addresource(h, FourCC("STR#"), 57, "");
    UseResFile(keep);
    refnums.lumStrRefNum = lang_;
  }
  void TearDown() override {
    if (lang_ > 0) {
      refnums.lumStrRefNum = savedLang_;
      gTextFileRefs.branches = savedBranches_;
      CloseResFile(lang_);
    }
    OcctSolidPart::TearDown();
  }
  int16_t lang_ = -1, savedLang_ = -1, savedBranches_ = -1;
};

TEST_F(ApiSolidChecks, ABodyCheckListsTheModellersFaultsAndASoundBodyNone) {
  if (!started_) return;
  const int32_t bad = Add(BowTiePrism(), "bow tie");
  const int32_t good = Add(BiPrimitiveBlock({0.02, 0, 0}, {0.03, 0.01, 0.01}), "block");
  ASSERT_GT(bad, 0);
  ASSERT_GT(good, 0);
  std::vector<int> codes;
  const int want = CBiBody(GetSolidBiId(bad)).check(&codes, nullptr, nullptr);
  ASSERT_GE(want, 1) << "the modeller faults the crossed outline";

  int32_t count = -1;
  ASSERT_EQ(qv_CheckSolValid(bad, &count), 0);
  EXPECT_EQ(count, want);
  std::vector<std::string> expected;
  for (int c : codes) expected.push_back(Message(c));
  EXPECT_EQ(Texts(count), expected);
  // The OpenCASCADE module reports every fault as the check fault.
  for (int c : codes) EXPECT_EQ(c, kBiErrCheckFault);
  // Past either end: -1 and an empty text.
  for (int32_t index : {count, -1, 1000}) {
    char text[256] = "stale";
    EXPECT_EQ(qv_GetSolError(index, text), -1) << index;
    EXPECT_STREQ(text, "") << index;
  }

  // The sound block empties the list.
  count = -1;
  ASSERT_EQ(CBiBody(GetSolidBiId(good)).check(&codes, nullptr, nullptr), 0);
  ASSERT_EQ(qv_CheckSolValid(good, &count), 0);
  EXPECT_EQ(count, 0);
  char text[256] = "stale";
  EXPECT_EQ(qv_GetSolError(0, text), -1);
  EXPECT_STREQ(text, "");
}

TEST_F(ApiSolidChecks, AFaceCheckListsThatFacesFaultsInBothIdForms) {
  if (!started_) return;
  const int32_t bad = Add(BowTiePrism(), "bow tie");
  const CBiBody body(GetSolidBiId(bad));
  // The faces the modeller faults and one it finds sound, by its own face check.
  int faulted = -1, sound = -1;
  for (int i = 0; i < body.n_faces(); ++i) {
    const int n = body.face_n(i).check();
    if (n > 0 && faulted < 0) faulted = i;
    if (n == 0 && sound < 0) sound = i;
  }
  ASSERT_GE(faulted, 0) << "an end face with the crossed wire";
  ASSERT_GE(sound, 0) << "a side face";
  for (int i : {faulted, sound}) {
    SCOPED_TRACE(i);
    const CBiFace f = body.face_n(i);
    std::vector<int> codes;
    const int want = f.check(&codes, nullptr, nullptr);
    int32_t count = -1, countLM = -1;
    ASSERT_EQ(qv_CheckFaceValid(bad, PackBodyId(f.id()), &count), 0);
    EXPECT_EQ(count, want);
    std::vector<std::string> expected;
    for (int c : codes) expected.push_back(Message(c));
    EXPECT_EQ(Texts(count), expected);
    ASSERT_EQ(qv_CheckFaceValidLM(bad, int64_t(uint64_t(f.id())), &countLM), 0);
    EXPECT_EQ(countLM, want);
    EXPECT_EQ(Texts(countLM), expected);
  }
}

TEST_F(ApiSolidChecks, ARefusedCheckAnswersItsCodeAndKeepsTheListBefore) {
  if (!started_) return;
  const int32_t bad = Add(BowTiePrism(), "bow tie");
  const int32_t other = Add(BiPrimitiveBlock({0.02, 0, 0}, {0.03, 0.01, 0.01}), "block");
  const int32_t gone = Add(BiPrimitiveBlock({0.05, 0, 0}, {0.06, 0.01, 0.01}), "deleted");
  SetSolidStatus(gone, 1);
  int32_t count = -1;
  ASSERT_EQ(qv_CheckSolValid(bad, &count), 0);
  ASSERT_GE(count, 1);
  const std::vector<std::string> before = Texts(count);

  // A face of the other block is no face of the prism.
  const CBiFace foreign = CBiBody(GetSolidBiId(other)).face_n(0);
  const int32_t none = 0;
  struct Case {
    const char* what;
    int32_t (*call)(int32_t solid, int64_t face, int32_t* n);
    int32_t solid;
    int64_t face;
    int32_t code;
  };
  const Case cases[] = {
      {"body check, solid 0", [](int32_t s, int64_t, int32_t* n) { return qv_CheckSolValid(s, n); }, 0, 0, -1},
      {"body check, past the table", [](int32_t s, int64_t, int32_t* n) { return qv_CheckSolValid(s, n); }, 99, 0,
       -1},
      {"body check, deleted", [](int32_t s, int64_t, int32_t* n) { return qv_CheckSolValid(s, n); }, gone, 0, -1},
      {"face check, deleted solid",
       [](int32_t s, int64_t f, int32_t* n) { return qv_CheckFaceValid(s, int32_t(f), n); }, gone, 0, -1},
      {"face check, a foreign face",
       [](int32_t s, int64_t f, int32_t* n) { return qv_CheckFaceValid(s, int32_t(f), n); }, bad,
       PackBodyId(foreign.id()), -2},
      {"face check, no face id", [](int32_t s, int64_t f, int32_t* n) { return qv_CheckFaceValid(s, int32_t(f), n); },
       bad, none, -2},
      {"LM face check, a foreign face", [](int32_t s, int64_t f, int32_t* n) { return qv_CheckFaceValidLM(s, f, n); },
       bad, int64_t(uint64_t(foreign.id())), -2},
      {"LM face check, the body's own id", [](int32_t s, int64_t f, int32_t* n) { return qv_CheckFaceValidLM(s, f, n); },
       bad, int64_t(uint64_t(GetSolidBiId(bad))), -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int32_t n = -77;
    EXPECT_EQ(c.call(c.solid, c.face, &n), c.code);
    EXPECT_EQ(n, -77) << "no count written";
    EXPECT_EQ(Texts(count), before) << "the list of the body check stays";
  }
}

// The facet rules, on the test kit's facet blocks (the OpenCASCADE module makes none).
class ApiFacetChecks : public solidtest::SolidTableTest {
 protected:
  void TearDown() override {
    SetApiHandleFacetBodies(false);
    bi::SetTestKitFacetBlocks(false);
    SolidTableTest::TearDown();
  }
};

TEST_F(ApiFacetChecks, AFacetBodyIsNeverBodyCheckedAndItsFacesOnlyWhileHandled) {
  bi::SetTestKitFacetBlocks(true);
  const int32_t s = AddBlock("mesh");
  bi::SetTestKitFacetBlocks(false);
  ASSERT_TRUE(IsFacetSolid(s));
  const CBiFace face = CBiBody(GetSolidBiId(s)).face_n(0);
  ASSERT_TRUE(face.valid());
  const int64_t whole = int64_t(uint64_t(face.id()));
  for (bool handled : {false, true}) {
    SCOPED_TRACE(handled ? "facet bodies handled" : "facet bodies not handled");
    SetApiHandleFacetBodies(handled);
    int32_t n = -77;
    EXPECT_EQ(qv_CheckSolValid(s, &n), -1);
    EXPECT_EQ(n, -77);
    const int32_t lm = qv_CheckFaceValidLM(s, whole, &n);
    if (handled) {
      EXPECT_EQ(lm, 0);
      EXPECT_EQ(n, face.check());
    } else {
      EXPECT_EQ(lm, -1);
      EXPECT_EQ(n, -77);
    }
  }
}

}  // namespace
