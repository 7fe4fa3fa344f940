// Document requests once start-up has ended: the kinds of file and what opens them.
#include "app/document_requests.h"

#include "app_test_support.h"

#include <string>
#include <vector>

namespace apptest {
namespace {

// Replaces the openers of parts, packages and machine definitions with recorders, then checks
// which one OpenDocument reaches and what it answers. The recorders capture nothing and share
// these variables, which SetUp resets before each test.
std::vector<std::string> gOpens;
int32_t gPackageResult = 0;
bool gKeyMode = false;

class DocumentRequestsTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    gOpens.clear();
    gPackageResult = 0;
    gKeyMode = false;
    PendingCallHooks part;
    part.openPart = [](const char* p) {
      gOpens.push_back(std::string("part ") + p);
      return 0;
    };
    SetPendingCallHooks(part);
    EventPendingHooks hooks;
    hooks.openFilePackage = [](const char* p) {
      gOpens.push_back(std::string("package ") + p);
      return gPackageResult;
    };
    hooks.openMachineDefinitionFile = [](const char* p) {
      gOpens.push_back(std::string("machine ") + p);
    };
    hooks.isKeyModeActive = [] { return gKeyMode; };
    SetEventPendingHooks(hooks);
    // Runs after the hooks are in place, so an opener it might reach is already a recorder. The
    // tests clear gOpens themselves where its exact content matters.
    ProcessDeferredDocumentRequest();
  }
};

TEST_F(DocumentRequestsTest, EachKindOfFileGoesToItsOpener) {
  struct Case {
    const char* path;
    bool taken;
    const char* opened;  // null: nothing opened
  };
  const Case cases[] = {
      {"/p/a.ekvx", true, "part /p/a.ekvx"},
      {"/p/a.ekvx.bak", true, "part /p/a.ekvx.bak"},  // an unknown backup extension first
      {"/p/set.EqvPkg", true, "package /p/set.EqvPkg"},
      {"/m/mill.mtk", true, "machine /m/mill.mtk"},
      {"/p/notes.txt", true, nullptr},                // unknown: nothing, still handled
      {"/p/noextension", false, nullptr},
  };
  for (const Case& c : cases) {
    gOpens.clear();
    // The answer and the opening are checked apart: notes.txt answers true though no opener runs,
    // while a path without an extension answers false.
    EXPECT_EQ(OpenDocument(kDocRequestArgument, c.path), c.taken) << c.path;
    if (c.opened) {
      EXPECT_EQ(gOpens, (std::vector<std::string>{c.opened}));
    } else {
      EXPECT_TRUE(gOpens.empty()) << c.path;
    }
  }
  // Alerts are not cleared between cases, so this one check covers them all, the unknown extension
  // included.
  EXPECT_TRUE(AlertTexts().empty());
}

TEST_F(DocumentRequestsTest, RefusedPackageAlertsAndKeyModeRefusesRequests) {
  gPackageResult = -999;
  // The opener's error does not change the answer: the request still counts as handled, and the
  // failure shows only in the alert.
  EXPECT_TRUE(OpenDocument(kDocRequestArgument, "/p/set.eqvpkg"));
  ASSERT_EQ(AlertTexts().size(), 1u);
  // Matches the start of the alert only, leaving the rest of its wording free.
  EXPECT_EQ(AlertTexts()[0].rfind("Error 1: ", 0), 0u);

  gKeyMode = true;
  // Drops the package entry recorded above, which would otherwise fail the emptiness check.
  gOpens.clear();
  EXPECT_FALSE(OpenDocument(kDocRequestArgument, "/p/a.ekvx"));
  EXPECT_TRUE(gOpens.empty());
}

}  // namespace
}  // namespace apptest
