#include "plugins/simbridge/sim_prefs.h"

#include "document/part_io.h"
#include "document/partio/part_document.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "plugins/tests/simbridge/sim_fixture.h"
#include "services/res_access.h"

#include <cstring>
#include <dlfcn.h>

namespace simtest {
namespace {

const ResType kFcpr = FourCC("fcpr");

// A part and a defaults file of their own, open as the program holds them.
class SimPrefs : public SimBridgeTest {
 protected:
  void SetUp() override {
    SimBridgeTest::SetUp();
    saved_ = refnums;
    part_ = Open("part.rsc");
    defaults_ = Open("sysdef.rsc");
    refnums.docRefNum = part_;
    refnums.defaultRefNum = defaults_;
    wasOpen_ = rPart.open;
    rPart.open = 1;
    SetPartChanged(false);
  }
  void TearDown() override {
    if (part_ > 0) CloseResFile(part_);
    if (defaults_ > 0) CloseResFile(defaults_);
    refnums = saved_;
    SetPartChanged(false);
    rPart.open = wasOpen_;
    SimBridgeTest::TearDown();
  }
  int16_t Open(const char* name) {
    const std::string path = (root_ / name).string();
    createresfile(path.c_str());
    const int16_t ref = openresfile(path.c_str(), fsRdWrPerm);
    EXPECT_GT(ref, 0) << path;
    return ref;
  }
  // The bytes of the record in that file (as the file holds it now), and its name.
  static std::string Bytes(int16_t file, std::string* name = nullptr) {
    Handle h = Get1ResInFile(file, kFcpr, 0, true);
    if (!h) return "<none>";
    if (name) {
      char n[256] = "";
      GetResName(h, n);
      *name = n;
    }
    return std::string(static_cast<const char*>(*h), size_t(GetHandleSize(h)));
  }
  static void Store(int32_t flags, const std::string& s) { StoreSimPrefsRecord(flags, s.data(), int32_t(s.size())); }

  RefNums saved_;
  int16_t part_ = -1, defaults_ = -1;
  decltype(rPart.open) wasOpen_{};
};

TEST_F(SimPrefs, ThePartsRecordIsAddedNamedAndMarksThePartChanged) {
  Store(1, "abc");
  std::string name;
  EXPECT_EQ(Bytes(part_, &name), "abc");
  EXPECT_EQ(name, "VozuzIVU Prefs");
  EXPECT_TRUE(IsPartChanged());
  EXPECT_EQ(Bytes(defaults_), "<none>");
  EXPECT_TRUE(GetResAttrs(GetSimPrefsRecord(1)) & resChanged);
}

TEST_F(SimPrefs, StoringEqualBytesIntoThePartChangesNothing) {
  Store(1, "abc");
  SetPartChanged(false);
  Store(1, "abc");
  EXPECT_FALSE(IsPartChanged());
  // A different length is a change, also when the shorter bytes agree.
  Store(1, "ab");
  EXPECT_TRUE(IsPartChanged());
  EXPECT_EQ(Bytes(part_), "ab");
  SetPartChanged(false);
  Store(1, "xy");
  EXPECT_TRUE(IsPartChanged());
  EXPECT_EQ(Bytes(part_), "xy");
}

TEST_F(SimPrefs, TheDefaultsRecordAlwaysTakesTheBytesAndNeverMarksThePart) {
  Store(2, "defs");
  std::string name;
  EXPECT_EQ(Bytes(defaults_, &name), "defs");
  EXPECT_EQ(name, "VozuzIVU Prefs");
  EXPECT_FALSE(IsPartChanged());
  Handle h = GetSimPrefsRecord(2);
  ASSERT_NE(h, nullptr);
  // Written out, then stored again with the same bytes: marked changed once more.
  UpdateResFile(defaults_);
  ASSERT_FALSE(GetResAttrs(h) & resChanged);
  Store(2, "defs");
  EXPECT_TRUE(GetResAttrs(h) & resChanged);
  EXPECT_FALSE(IsPartChanged());
  // Both flags at once.
  Store(3, "both");
  EXPECT_EQ(Bytes(defaults_), "both");
  EXPECT_EQ(Bytes(part_), "both");
}

TEST_F(SimPrefs, GetAnswersOnlyForThePartAndTheDefaults) {
  Store(3, "r");
  EXPECT_NE(GetSimPrefsRecord(1), nullptr);
  EXPECT_NE(GetSimPrefsRecord(2), nullptr);
  for (int32_t where : {0, 3, -1, 4}) EXPECT_EQ(GetSimPrefsRecord(where), nullptr) << where;
  // No part open: nothing to read or store, and no alert.
  refnums.docRefNum = -1;
  EXPECT_EQ(GetSimPrefsRecord(1), nullptr);
  Store(1, "later");
  refnums.docRefNum = part_;
  EXPECT_EQ(Bytes(part_), "r");
}

// Code 0: with no record and an empty buffer, nothing is stored; with data, it is stored first.
TEST_F(SimPrefs, CodeZeroStoresOnlyWhenThePartHasNone) {
  void* data = nullptr;
  int32_t length = 0;
  EXPECT_EQ(SimPrefsCallback(0, intptr_t(&data), intptr_t(&length)), 0);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(Bytes(part_), "<none>");
  EXPECT_FALSE(IsPartChanged());
  char first[] = "first";
  data = first;
  length = 5;
  EXPECT_EQ(SimPrefsCallback(0, intptr_t(&data), intptr_t(&length)), 0);
  ASSERT_EQ(length, 5);
  EXPECT_NE(data, static_cast<void*>(first));  // the part's own copy
  EXPECT_EQ(std::string(static_cast<char*>(data), 5), "first");
  // A record there already: the module's data does not replace it.
  char second[] = "second";
  data = second;
  length = 6;
  SimPrefsCallback(0, intptr_t(&data), intptr_t(&length));
  EXPECT_EQ(length, 5);
  EXPECT_EQ(Bytes(part_), "first");
}

// Codes 1 and 3 take a length from the module: one out of range stores nothing.
struct Length {
  int32_t code;
  intptr_t length;
  bool stored;
};
class StoreLength : public SimPrefs, public ::testing::WithParamInterface<Length> {};

TEST_P(StoreLength, OnlyLengthsInRangeAreStored) {
  Store(3, "old");
  SetPartChanged(false);
  std::vector<char> data(size_t(kMaxSimPrefsLength) + 1, 'q');
  const Length c = GetParam();
  EXPECT_EQ(SimPrefsCallback(c.code, intptr_t(data.data()), c.length), 0);
  const int16_t file = c.code == 1 ? part_ : defaults_;
  const int16_t other = c.code == 1 ? defaults_ : part_;
  if (c.stored) EXPECT_EQ(Bytes(file), std::string(size_t(c.length), 'q'));
  else EXPECT_EQ(Bytes(file), "old");
  EXPECT_EQ(Bytes(other), "old");
  EXPECT_EQ(IsPartChanged(), c.stored && c.code == 1);
}

INSTANTIATE_TEST_SUITE_P(Lengths, StoreLength,
                         ::testing::Values(Length{1, 4, true}, Length{3, 4, true}, Length{1, 0, true},
                                           Length{1, -1, false}, Length{3, -5, false},
                                           Length{1, kMaxSimPrefsLength, true},
                                           Length{3, intptr_t(kMaxSimPrefsLength) + 1, false},
                                           Length{1, intptr_t(1) << 40, false}));

TEST_F(SimPrefs, NullDataStoresNothing) {
  EXPECT_EQ(SimPrefsCallback(1, 0, 4), 0);
  EXPECT_EQ(SimPrefsCallback(3, 0, 4), 0);
  EXPECT_EQ(Bytes(part_), "<none>");
  EXPECT_EQ(Bytes(defaults_), "<none>");
  EXPECT_FALSE(IsPartChanged());
}

TEST_F(SimPrefs, CodeTwoAnswersTheDefaultsRecord) {
  void* data = reinterpret_cast<void*>(1);
  int32_t length = 9;
  SimPrefsCallback(2, intptr_t(&data), intptr_t(&length));
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(length, 0);
  Store(2, "defaults!");
  SimPrefsCallback(2, intptr_t(&data), intptr_t(&length));
  ASSERT_EQ(length, 9);
  EXPECT_EQ(std::memcmp(data, "defaults!", 9), 0);
  EXPECT_EQ(SimPrefsCallback(99, 0, 0), 0);
  EXPECT_EQ(SimPrefsCallback(-1, 0, 0), 0);
}

// The module calls the host through the procedure slot 1 gave it.
TEST_F(SimPrefs, TheModuleStoresThroughTheHostProcedure) {
  const fs::path path = Place("v26");
  setenv("KV_SIM_DEFAULTS_PREFS", "from the module", 1);
  SimSetHostCallback(&SimPrefsCallback);
  auto lines = Record();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], "slot 1 ptr 0");
  EXPECT_EQ(lines[2], "defaults record stored");
  EXPECT_EQ(Bytes(defaults_), "from the module");
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(h, nullptr);
  auto call = reinterpret_cast<int32_t (*)(int32_t, intptr_t, intptr_t)>(dlsym(h, "SimTestHostCall"));
  ASSERT_NE(call, nullptr);
  const char text[] = "part bytes";
  EXPECT_EQ(call(1, intptr_t(text), intptr_t(sizeof text - 1)), 0);
  EXPECT_EQ(Bytes(part_), "part bytes");
  int32_t flag = -1;
  EXPECT_EQ(call(8, 0, intptr_t(&flag)), 0);
  EXPECT_EQ(flag, 0);  // the render is not on
  dlclose(h);
}

}  // namespace
}  // namespace simtest
