/*
 * Exercises five registries that map a name to a callback: boolean, command, custom command,
 * number and string. The first test calls what it looks up, to show that lookup ignores case, that
 * the text reaches the callback and that a name in one registry is absent from the others. The
 * later tests drive all five through a common adapter, so the rules for overwriting, removal and
 * name length are checked alike for each. The registries outlive a test, so the fixture empties
 * them around every one.
 */
#include "post/run/named_functions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// Holds the text last received by a registered lambda, so a test can tell that the argument was
// passed on and not just that the result came back.
std::string gText;

class NamedFunctions : public ::testing::Test {
 protected:
  // An entry left by an earlier test would make a first add without overwrite fail, so each test
  // must start with empty maps.
  void SetUp() override { ClearNamedPostFunctions(); }
  void TearDown() override { ClearNamedPostFunctions(); }
};

TEST_F(NamedFunctions, EachMapFindsItsNamesInAnyCaseAndPassesTheText) {
  // The comma expression copies the text into gText first and then yields the value after it as
  // the result.
  ASSERT_TRUE(AddPostBooleanFunction("IsReady", [](const char* t) { return gText = t, true; }));
  ASSERT_TRUE(AddPostCommandFunction("doThing", [](const char* t) { return gText = t, int32_t(7); }));
  ASSERT_TRUE(AddCustomPostCommand("NextOpWithSC", [](const char* t) { return gText = t, int32_t(3); }));
  ASSERT_TRUE(AddPostNumberCallBack("Depth", [](const char* t) { return gText = t, 1.5; }));
  ASSERT_TRUE(AddPostStringCallBack("Name", [](const char* t, char* buf) { std::strcpy(buf, t); }));

  ASSERT_NE(FindPostBooleanFunction("isready"), nullptr);
  EXPECT_TRUE(FindPostBooleanFunction("ISREADY")("arg"));
  EXPECT_EQ(gText, "arg");
  ASSERT_NE(FindPostCallBacks("DoThing"), nullptr);
  EXPECT_EQ(FindPostCallBacks("DOTHING")("cmd"), 7);
  EXPECT_EQ(gText, "cmd");
  for (const char* spelling : {"NextOpWithSC", "NEXTOPWITHSC", "nextopwithsc", "nExToPwItHsC"})
    EXPECT_NE(FindCustomPostCommand(spelling), nullptr) << spelling;
  EXPECT_EQ(FindCustomPostCommand("nextopwithsc")("x"), 3);
  EXPECT_DOUBLE_EQ(FindPostNumberCallBack("depth")("d"), 1.5);
  // A string callback delivers its result through the caller's buffer, so there must be room for
  // the text and its terminator before the call.
  char buf[256] = {};
  FindPostStringCallBack("NAME")("the text", buf);
  EXPECT_STREQ(buf, "the text");

  // The maps are separate: a name of one is unknown to the others, the custom commands included.
  EXPECT_EQ(FindPostNumberCallBack("IsReady"), nullptr);
  EXPECT_EQ(FindPostBooleanFunction("Depth"), nullptr);
  EXPECT_EQ(FindPostCallBacks("NextOpWithSC"), nullptr);
  EXPECT_EQ(FindCustomPostCommand("DoThing"), nullptr);
}

// The five maps through one face: set with the overwrite flag, remove, and whether the name is
// found with the first (1) or the second (2) function, 0 for none.
struct MapFace {
  const char* what;
  std::function<bool(const char*, int, bool)> set;
  std::function<bool(const char*)> remove;
  std::function<int(const char*)> found;
};

// F1 and F2 are template arguments, so the lambdas capture only the map's own add and find
// functions, and callers choose between the two by number.
template <typename Fn, Fn F1, Fn F2>
MapFace Face(const char* what, bool (*add)(const char*, Fn, bool), bool (*remove)(const char*),
             Fn (*find)(const char*)) {
  return {what, [add](const char* n, int which, bool over) { return add(n, which == 1 ? F1 : F2, over); }, remove,
          [find](const char* n) {
            const Fn fn = find(n);
            // A function that is neither of the two gives -1, so a wrong entry cannot pass for an
            // absent one or for an expected one.
            return fn == F1 ? 1 : fn == F2 ? 2 : fn ? -1 : 0;
          }};
}

bool B1(const char*) { return true; }
bool B2(const char*) { return false; }
int32_t C1(const char*) { return 1; }
int32_t C2(const char*) { return 2; }
double N1(const char*) { return 1; }
double N2(const char*) { return 2; }
void S1(const char*, char*) {}
void S2(const char*, char* b) { b[0] = 0; }

// Both tests below loop over these rows, so a map added here is held to the same rules.
std::vector<MapFace> Faces() {
  return {Face<PostBooleanFunction, &B1, &B2>("boolean", &AddPostBooleanFunction, &RemovePostBooleanFunction,
                                              &FindPostBooleanFunction),
          Face<PostCommandFunction, &C1, &C2>("command", &AddPostCommandFunction, &RemovePostCommandFunction,
                                              &FindPostCallBacks),
          Face<CustomPostCommand, &C1, &C2>("custom command", &AddCustomPostCommand, &RemoveCustomPostCommand,
                                            &FindCustomPostCommand),
          Face<PostNumberCallBack, &N1, &N2>("number", &AddPostNumberCallBack, &RemovePostNumberCallBack,
                                             &FindPostNumberCallBack),
          Face<PostStringCallBack, &S1, &S2>("string", &AddPostStringCallBack, &RemovePostStringCallBack,
                                             &FindPostStringCallBack)};
}

TEST_F(NamedFunctions, ANameIsKeptUnlessTheSetterMayOverwriteAndRemovalSaysWhetherItWasThere) {
  for (const MapFace& m : Faces()) {
    SCOPED_TRACE(m.what);
    EXPECT_TRUE(m.set("Feed", 1, false));  // a new name needs no overwrite
    // This is the same name as "Feed" in another case, so without the overwrite flag it is refused
    // and function 1 must stay.
    EXPECT_FALSE(m.set("FEED", 2, false));
    EXPECT_EQ(m.found("feed"), 1);
    EXPECT_TRUE(m.set("fEED", 2, true));
    EXPECT_EQ(m.found("Feed"), 2);
    EXPECT_TRUE(m.remove("feed"));
    EXPECT_EQ(m.found("FEED"), 0);
    EXPECT_FALSE(m.remove("FEED"));
  }
}

TEST_F(NamedFunctions, NullAndOverlongNamesAreRefusedAndLeaveTheMapsAsTheyWere) {
  // A name of exactly kPostFunctionNameMax characters is still accepted; tooLong is the first
  // length past the limit.
  const std::string longest(kPostFunctionNameMax, 'q');
  const std::string tooLong = longest + "Q";
  for (const MapFace& m : Faces()) {
    SCOPED_TRACE(m.what);
    // Overwriting is allowed in this call, so the refusal comes from the null name alone.
    EXPECT_FALSE(m.set(nullptr, 1, true));
    EXPECT_FALSE(m.remove(nullptr));
    EXPECT_EQ(m.found(nullptr), 0);
    // The entry is not removed afterwards, so the next map accepts the same name without overwrite
    // only because it shares nothing with this one.
    ASSERT_TRUE(m.set(longest.c_str(), 1, false));
    EXPECT_EQ(m.found(std::string(kPostFunctionNameMax, 'Q').c_str()), 1);
    // One character more is no name at all: not stored, not cut down to the one above.
    EXPECT_FALSE(m.set(tooLong.c_str(), 2, true));
    EXPECT_EQ(m.found(tooLong.c_str()), 0);
    EXPECT_FALSE(m.remove(tooLong.c_str()));
    EXPECT_EQ(m.found(longest.c_str()), 1);
  }
  // A null function registers nothing.
  EXPECT_FALSE(AddPostNumberCallBack("X", nullptr));
  EXPECT_EQ(FindPostNumberCallBack("X"), nullptr);
}

}  // namespace
