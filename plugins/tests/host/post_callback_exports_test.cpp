// The plug-in interface's front ends of the post callbacks, called as a plug-in calls them.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "plugins/api/qv_plugin.h"
#include "post/run/named_functions.h"
#include "post/run/post_callbacks.h"
#include "post/run/post_run_services.h"

namespace {

// Drives the exported set and clear functions for numbered post events and for the four kinds of
// named post functions, then checks the result through the program's own lookups. The registries
// outlive a test, so the fixture empties them before and after it. Event callbacks are counted
// through gCalls, while named functions are told apart by address, which lets one table of small
// adapters run the same checks over the four kinds.
int32_t gCalls = 0;
int32_t Count(void*) { return ++gCalls, 0; }

class PostCallBackExports : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearPostCallBacks();
    ClearNamedPostFunctions();
    gCalls = 0;
  }
  void TearDown() override {
    ClearPostCallBacks();
    ClearNamedPostFunctions();
  }
};

TEST_F(PostCallBackExports, EventsAboveTwelveTakenAsUnsignedAreRefused) {
  // Taken as unsigned, -1 becomes 4294967295 and INT_MIN 2147483648, so one upper bound refuses
  // negative events as well; 13 is the first number past it.
  for (int32_t event : {-1, 13, 14, INT_MIN, INT_MAX}) {
    EXPECT_EQ(qv_SetPostCallBack(event, &Count), -1) << event;
    EXPECT_EQ(qv_ClearPostCallBack(event, &Count), -1) << event;
  }
  for (int32_t event : {0, 6, 12}) {
    SCOPED_TRACE(event);
    EXPECT_EQ(qv_SetPostCallBack(event, &Count), 0);
    EXPECT_EQ(qv_SetPostCallBack(event, &Count), 0);  // listed once all the same
    gCalls = 0;
    // A count of 2 here would mean that the repeated registration had added a second entry, which
    // the single clear below might then leave behind.
    CallPostCallBacks(event, nullptr, false);
    EXPECT_EQ(gCalls, 1);
    EXPECT_EQ(qv_ClearPostCallBack(event, &Count), 0);
    EXPECT_FALSE(HavePostCallBacks(event));
    EXPECT_EQ(qv_ClearPostCallBack(event, &Count), 0);  // nothing removed is no error
  }
}

// Two functions per kind let a kept registration be told from a replaced one. Their bodies differ,
// so a linker that folds identical functions cannot give both the same address.
bool Yes(const char*) { return true; }
bool No(const char*) { return false; }
int32_t One(const char*) { return 1; }
int32_t Two(const char*) { return 2; }
double Half(const char*) { return 0.5; }
double Third(const char*) { return 1.0 / 3; }
void Abc(const char*, char* buf) { std::strcpy(buf, "abc"); }
void Xyz(const char*, char* buf) { std::strcpy(buf, "xyz"); }

// One face for the four setters and clearers: which of the two functions the name finds (1, 2,
// or 0 for none).
struct Named {
  const char* what;
  int32_t (*set)(const char*, int which);
  int32_t (*clear)(const char*);
  int (*found)(const char*);
};
// In the setters, 0 passes a null function, 1 the first function of the pair and 2 the second. The
// lambdas capture nothing, which is what lets them convert to the plain function pointers of
// Named.
const Named kNamed[] = {
    {"boolean", [](const char* n, int w) { return qv_SetPostBooleanCallBack(n, w == 0 ? nullptr : w == 1 ? &Yes : &No); },
     &qv_ClearPostBooleanCallBack,
     [](const char* n) {
       const PostBooleanFunction f = FindPostBooleanFunction(n);
       return f == &Yes ? 1 : f == &No ? 2 : 0;
     }},
    {"command", [](const char* n, int w) { return qv_SetPostCommandCallBack(n, w == 0 ? nullptr : w == 1 ? &One : &Two); },
     &qv_ClearPostCommandCallBack,
     [](const char* n) {
       const PostCommandFunction f = FindPostCallBacks(n);
       return f == &One ? 1 : f == &Two ? 2 : 0;
     }},
    {"number", [](const char* n, int w) { return qv_SetPostNumberCallBack(n, w == 0 ? nullptr : w == 1 ? &Half : &Third); },
     &qv_ClearPostNumberCallBack,
     [](const char* n) {
       const PostNumberCallBack f = FindPostNumberCallBack(n);
       return f == &Half ? 1 : f == &Third ? 2 : 0;
     }},
    {"string", [](const char* n, int w) { return qv_SetPostStringCallBack(n, w == 0 ? nullptr : w == 1 ? &Abc : &Xyz); },
     &qv_ClearPostStringCallBack,
     [](const char* n) {
       const PostStringCallBack f = FindPostStringCallBack(n);
       return f == &Abc ? 1 : f == &Xyz ? 2 : 0;
     }},
};

TEST_F(PostCallBackExports, TheNamedSettersNeverReplaceAndTheClearersSayWhetherTheNameWasThere) {
  for (const Named& m : kNamed) {
    SCOPED_TRACE(m.what);
    // A null name or a null function gives -2; -1 is kept for a name already taken or, when
    // clearing, a name that is not registered.
    EXPECT_EQ(m.set(nullptr, 1), -2);
    EXPECT_EQ(m.set("Feed", 0), -2);
    EXPECT_EQ(m.found("FEED"), 0);
    EXPECT_EQ(m.set("Feed", 1), 0);
    EXPECT_EQ(m.set("FEED", 2), -1);  // taken, in any letter case
    EXPECT_EQ(m.found("feed"), 1);
    EXPECT_EQ(m.clear(nullptr), -2);
    EXPECT_EQ(m.clear("fEEd"), 0);
    EXPECT_EQ(m.found("Feed"), 0);
    EXPECT_EQ(m.clear("Feed"), -1);
  }
}

TEST_F(PostCallBackExports, ANameLongerThan255CharactersIsRefusedAsANullNameIs) {
  const std::string longest(255, 'n'), tooLong(256, 'n');
  for (const Named& m : kNamed) {
    SCOPED_TRACE(m.what);
    // Both names share their first 255 characters. A setter that cut the longer one would find it
    // taken and answer -1 instead of -2, and a lookup that cut it would find the first function.
    EXPECT_EQ(m.set(longest.c_str(), 1), 0);
    EXPECT_EQ(m.set(tooLong.c_str(), 2), -2);
    EXPECT_EQ(m.clear(tooLong.c_str()), -2);
    EXPECT_EQ(m.found(longest.c_str()), 1);  // not cut down to the name registered before
    EXPECT_EQ(m.found(tooLong.c_str()), 0);
  }
}

TEST_F(PostCallBackExports, APlugInCannotTakeANameTheFiveAxisEmulationRegistered) {
  SetUp5ASEmulation();
  const PostBooleanFunction emulation = FindPostBooleanFunction("5axInstalled");
  ASSERT_NE(emulation, nullptr);
  EXPECT_EQ(qv_SetPostBooleanCallBack("5axInstalled", &No), -1);
  EXPECT_EQ(qv_SetPostCommandCallBack("5AXINIT", &One), -1);
  // The refused setter must leave the emulation's own function in place; the call below answers
  // true, where No would answer false.
  EXPECT_EQ(FindPostBooleanFunction("5axInstalled"), emulation);
  EXPECT_TRUE(emulation("5axInstalled"));
  TearDown5ASEmulation();
}

}  // namespace
