// Named commands, menu terms and idle steps through the handlers their owners register: the one
// registered last is asked first, a handler registered twice is asked once, and what no handler
// takes reaches the hooks' fallback.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/event_pending.h"

namespace {

// Log shared by the handlers and the fallback hooks. Entries pile up in call order, so an expected
// vector checks both who was asked and in what order, and a test clears it before its next
// comparison.
std::vector<std::string> gSeen;

bool Is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

bool Lower(const char* name, int32_t command) {
  gSeen.push_back(std::string("lower ") + name + " " + std::to_string(command));
  return Is(name, "Shared") || Is(name, "Low");
}
// Takes "Shared" with command 1 only: with command 2 it logs the call, returns false, and the
// search goes on to Lower.
bool Upper(const char* name, int32_t command) {
  gSeen.push_back(std::string("upper ") + name + " " + std::to_string(command));
  return Is(name, "Shared") && command == 1;
}
// The return value says whether the name is known; the term's answer travels separately through
// state.
bool TermA(const char* name, bool* state) {
  if (!Is(name, "A")) return false;
  *state = false;  // known, and off: the fallback must not be asked
  return true;
}
bool CaretIdle(const char* name) {
  gSeen.push_back(std::string("caret ") + name);
  return false;  // a step others share
}
bool OwnIdle(const char* name) {
  gSeen.push_back(std::string("own ") + name);
  return Is(name, "Own");
}

class NamedHandlers : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = GetEventPendingHooks();
    // Handlers are registered through free functions and outlast a fixture object, so they are
    // cleared before and after each test.
    ClearNamedHandlers();
    EventPendingHooks h;
    h.menuCommand = [](const char* name, int32_t command) {
      gSeen.push_back(std::string("rest ") + name + " " + std::to_string(command));
    };
    // True for every term, so a false from MenuTerm("A") can't have come from here.
    h.menuTerm = [](const char*) { return true; };
    h.idleStep = [](const char* name) { gSeen.push_back(std::string("rest ") + name); };
    SetEventPendingHooks(h);
    gSeen.clear();
  }
  void TearDown() override {
    ClearNamedHandlers();
    SetEventPendingHooks(saved_);
  }
  EventPendingHooks saved_;
};

TEST_F(NamedHandlers, TheLastRegisteredIsAskedFirstAndTwiceIsOnce) {
  RegisterMenuCommandHandler(Lower);
  RegisterMenuCommandHandler(Upper);
  // Had this moved Lower to the end, "Shared" 1 would log "lower Shared 1" and stop there.
  RegisterMenuCommandHandler(Lower);  // wiring again changes nothing
  RunPendingMenuCommand("Shared", 1);
  EXPECT_EQ(gSeen, (std::vector<std::string>{"upper Shared 1"}));
  gSeen.clear();
  RunPendingMenuCommand("Shared", 2);
  EXPECT_EQ(gSeen, (std::vector<std::string>{"upper Shared 2", "lower Shared 2"}));
  gSeen.clear();
  RunPendingMenuCommand("Nobody", 7);
  EXPECT_EQ(gSeen, (std::vector<std::string>{"upper Nobody 7", "lower Nobody 7", "rest Nobody 7"}));
  gSeen.clear();
  // A null name reaches neither handlers nor fallback; Lower and Upper would hand it to strcmp.
  RunPendingMenuCommand(nullptr, 7);
  EXPECT_TRUE(gSeen.empty());
}

TEST_F(NamedHandlers, AKnownTermIsAnsweredByItsOwnerAndAnUnknownOneByTheFallback) {
  RegisterMenuTermHandler(TermA);
  EXPECT_FALSE(MenuTerm("A"));
  EXPECT_TRUE(MenuTerm("B"));
  // False although the fallback answers true, so a null term stops before it.
  EXPECT_FALSE(MenuTerm(nullptr));
}

TEST_F(NamedHandlers, AnIdleStepGoesOnUntilItsOwnerTakesIt) {
  RegisterIdleStepHandler(OwnIdle);
  RegisterIdleStepHandler(CaretIdle);
  RunIdleStep("Caret");
  EXPECT_EQ(gSeen, (std::vector<std::string>{"caret Caret", "own Caret", "rest Caret"}));
  gSeen.clear();
  RunIdleStep("Own");
  EXPECT_EQ(gSeen, (std::vector<std::string>{"caret Own", "own Own"}));
  // Clearing drops the handlers but leaves the hooks installed, so "Own" now falls through to the
  // fallback.
  ClearNamedHandlers();
  gSeen.clear();
  RunIdleStep("Own");
  EXPECT_EQ(gSeen, (std::vector<std::string>{"rest Own"}));
}

}  // namespace
