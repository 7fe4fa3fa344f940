// The stored values of dialogs: one resource per unit system, made from the dialog's own values
// the first time, forced records that ignore the unit system, records of other files, and the
// replay pace of the automatic trace.
#include "toolkit/dlog/dlog_defaults.h"

#include "document/partio/defaults_store.h"
#include "geometry/plane_geom.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/res_access.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Values {
  int16_t a, b;
};

class DlogDefaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "kv-dlogdef-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl + "/";
    const std::string path = dir_ + "sysdef.rsc";
    createresfile(path.c_str());
    file_ = openresfile(path.c_str(), fsRdWrPerm);
    ASSERT_GT(file_, 0);
    refnums.defaultRefNum = file_;
    wasInch_ = PartUnitsInches();
    SetPartUnits(true);
  }
  void TearDown() override {
    FlushPendingDefaultsMarks();
    refnums.defaultRefNum = -1;
    CloseResFile(file_);
    SetPartUnits(wasInch_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // The stored bytes of (type, id) in the defaults file and the resource's name; empty when none.
  bool Stored(ResType type, int16_t id, Values* out, std::string* name = nullptr) {
    Handle h = nullptr;
    if (GetResFromFile(file_, type, id, true, &h) != noErr || !h) return false;
    std::memcpy(out, *h, std::min<size_t>(sizeof *out, size_t(GetHandleSize(h))));
    if (name) {
      Str255 n{};
      int16_t rid = 0;
      ResType rtype = 0;
      GetResInfo(h, &rid, &rtype, n);
      name->assign(reinterpret_cast<const char*>(n + 1), n[0]);
    }
    return true;
  }

  std::string dir_;
  int16_t file_ = -1;
  bool wasInch_ = true;
};

TEST_F(DlogDefaultsTest, EachUnitSystemHasItsOwnRecordMadeFromTheDialogsValues) {
  const DlogDefaults record(40);
  Values v{1, 2};
  ASSERT_EQ(record.Load(&v, sizeof v), 0);  // none stored: made from the built-in values
  Values s{};
  std::string name;
  ASSERT_TRUE(Stored(FourCC("EngV"), 40, &s, &name));
  EXPECT_EQ(s.a, 1);
  EXPECT_EQ(name, "Defaults.Eng");
  v = Values{7, 8};
  record.Save(&v, sizeof v);

  // Metric work: the first load makes the metric record from what the dialog holds now.
  SetPartUnits(false);
  Values m{3, 4};
  record.Load(&m, sizeof m);
  EXPECT_EQ(m.a, 3);
  ASSERT_TRUE(Stored(FourCC("MetV"), 40, &s, &name));
  EXPECT_EQ(s.b, 4);
  EXPECT_EQ(name, "Defaults.Met");

  // Back in inches the saved inch values return.
  SetPartUnits(true);
  Values back{0, 0};
  record.Load(&back, sizeof back);
  EXPECT_EQ(back.a, 7);
  EXPECT_EQ(back.b, 8);
  EXPECT_TRUE(record.Exists());
  record.Delete();
  EXPECT_FALSE(record.Exists());
  EXPECT_FALSE(Stored(FourCC("MetV"), 40, &s));
}

TEST_F(DlogDefaultsTest, AForcedRecordIsOneResourceInBothUnitSystems) {
  const DlogDefaults record(41, FourCC("EngD"));
  Values v{5, 6};
  record.Load(&v, sizeof v);
  SetPartUnits(false);
  Values m{0, 0};
  record.Load(&m, sizeof m);
  EXPECT_EQ(m.a, 5);
  Values s{};
  std::string name;
  ASSERT_TRUE(Stored(FourCC("EngD"), 41, &s, &name));
  EXPECT_EQ(name, "Defaults.Eng");
  record.Delete();
  EXPECT_FALSE(record.Exists());
}

TEST_F(DlogDefaultsTest, ShortRecordsAndShortBlocksCopyOnlyWhatBothHold) {
  // An older dialog stored one value; the newer one loads two and keeps its second built-in.
  Handle old = NewHandle(2);
  const int16_t one = 9;
  std::memcpy(*old, &one, 2);
  ASSERT_EQ(AddResToFile(old, file_, FourCC("EngV"), 42, "Defaults.Eng"), noErr);
  const DlogDefaults record(42);
  Values v{1, 2};
  record.Load(&v, sizeof v);
  EXPECT_EQ(v.a, 9);
  EXPECT_EQ(v.b, 2);
  // A block shorter than the stored record leaves the record's further bytes alone.
  Handle longer = NewHandle(4);
  const Values stored{1, 2};
  std::memcpy(*longer, &stored, 4);
  ASSERT_EQ(AddResToFile(longer, file_, FourCC("EngV"), 43, "Defaults.Eng"), noErr);
  const int16_t first = 30;
  DlogDefaults(43).Save(&first, sizeof first);
  Values s{};
  ASSERT_TRUE(Stored(FourCC("EngV"), 43, &s));
  EXPECT_EQ(s.a, 30);
  EXPECT_EQ(s.b, 2);
}

TEST_F(DlogDefaultsTest, ARecordOfAFileThatIsNotOpenLoadsNothingAndMakesNothing) {
  const DlogDefaults record(44, FourCC("EngV"), DlogDefaults::File::kPrefs);  // no preferences file
  Values v{1, 2};
  EXPECT_EQ(record.Load(&v, sizeof v), 0);
  EXPECT_EQ(v.a, 1);
  EXPECT_FALSE(record.Exists());
  EXPECT_EQ(record.Save(&v, sizeof v), 0);
  EXPECT_EQ(CountResInFile(file_, FourCC("EngV")), 0);
}

TEST_F(DlogDefaultsTest, TheReplayPaceIsZeroUntilStored) {
  EXPECT_EQ(LoadAutoTracePace(), 0);
  SaveAutoTracePace(30);
  SetPartUnits(false);  // one record whatever the units
  EXPECT_EQ(LoadAutoTracePace(), 30);
  Values s{};
  ASSERT_TRUE(Stored(FourCC("EngD"), kAutoTracePrefsWindow, &s));
  EXPECT_EQ(s.a, 30);
  refnums.defaultRefNum = -1;  // no defaults file (a run outside the program): no pace
  EXPECT_EQ(LoadAutoTracePace(), 0);
  refnums.defaultRefNum = file_;
}

}  // namespace
