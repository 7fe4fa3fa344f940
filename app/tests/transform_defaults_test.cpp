// The scale page of the transform palette, opened by the Geometry menu's command from the
// program's own dialog resources, keeps the factor the user types in its defaults record: the
// window's own show and store procedures over the records' getter and writer.
#include "app/transforms_wiring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/event_pending.h"
#include "app/tests/dialog_typing.h"
#include "app/tests/shell_window_fixture.h"
#include "document/partio/defaults_store.h"
#include "geometry/plane_geom.h"
#include "platform/dialogs.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "solids/transforms/transform_copies.h"
#include "solids/transforms/transform_hooks.h"
#include "solids/transforms/transform_windows.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/dlog/dlog_defaults_registry.h"
#include "toolkit/items/item_real.h"

namespace {

// Swaps the application and defaults reference numbers in the global refnums for the program's
// resource file, opened read-only, and a defaults file under the test's own root. A value typed in
// a test therefore never reaches the program's file.
class TransformDefaults : public shelltest::ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    savedApp_ = refnums.appRefNum;
    savedDefaults_ = refnums.defaultRefNum;
    program_ = openresfile((std::string(KV_PROGRAM_DIR) + "/kvmain.rsc").c_str(), fsRdPerm);
    ASSERT_GT(program_, 0);
    refnums.appRefNum = program_;
    const std::string path = root_ + "sysdef.rsc";
    createresfile(path.c_str());
    defaults_ = openresfile(path.c_str(), fsRdWrPerm);
    ASSERT_GT(defaults_, 0);
    refnums.defaultRefNum = defaults_;
    SetPartUnits(true);
    WindowTableHooks table = GetWindowTableHooks();
    // The table hands its objects over as void pointers. The cast back to CWind is needed for the
    // destructor to run.
    table.deleteObject = [](void* object, int16_t) { delete static_cast<CWind*>(object); };
    SetWindowTableHooks(table);
    WireTransforms();
    SetCurrentTransformKind(kNoTransformWindow);
  }
  void TearDown() override {
    // Windows close first, while the hooks and the defaults file that a closing window may store
    // into are still in place. The flush likewise has to come before CloseResFile.
    for (int16_t w : {32, 33, 34, 35, 36, 31}) CloseTransformWindow(w);
    ClearDlogDefaultsRegistry();
    SetTransformHooks(TransformHooks{});
    FlushDefaults();
    SetPartUnits(true);
    // TearDown also runs after a failed assertion in SetUp, so either file may never have been
    // opened.
    if (defaults_ > 0) CloseResFile(defaults_);
    if (program_ > 0) CloseResFile(program_);
    refnums.appRefNum = savedApp_;
    refnums.defaultRefNum = savedDefaults_;
    ShellWindowTest::TearDown();
  }
  static void Command(int32_t command) { RunPendingMenuCommand("MenuCommand", command); }
  static void TypeInto(int16_t w, int16_t item, const std::string& text) { TypeIntoDialogItem(w, item, text); }
  // Looks for id 35 in the test's defaults file and gives an empty vector when there is none,
  // which the callers' size checks catch. The bytes are copied out, so the result does not depend
  // on the handle.
  std::vector<uint8_t> Stored(ResType type, std::string* name = nullptr) const {
    Handle h = Get1ResInFile(defaults_, type, 35, true);
    if (!h || !*h) return {};
    if (name) {
      Str255 n = {};
      int16_t id;
      ResType t;
      // The name is a Pascal string: n[0] holds the length and the text starts at n[1].
      GetResInfo(h, &id, &t, n);
      *name = std::string(reinterpret_cast<char*>(n + 1), n[0]);
    }
    return std::vector<uint8_t>(*h, *h + GetHandleSize(h));
  }
  // Reads eight bytes as a little-endian double, whatever the host's byte order. For 2.5 the last
  // two bytes are 04 and 40; 40 is shifted in first and ends on top, giving 0x4004000000000000.
  // The caller must make sure that off + 8 bytes exist.
  static double RealAt(const std::vector<uint8_t>& b, size_t off) {
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | b[off + size_t(i)];
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
  }
  int16_t program_ = 0, defaults_ = 0, savedApp_ = 0, savedDefaults_ = 0;
};

TEST_F(TransformDefaults, TheScaleFactorTypedIntoTheScalePageIsKeptPerUnitSystem) {
  Command(59);
  ASSERT_NE(DialogObjectOf(35), nullptr);
  EXPECT_EQ(GetItemReal(35, 2), 1.0);
  TypeInto(35, 2, "2.5");
  CloseTransformWindow(35);
  std::string name;
  const std::vector<uint8_t> inch = Stored(FourCC("EngV"), &name);
  ASSERT_EQ(inch.size(), 10u);
  EXPECT_EQ(RealAt(inch, 0), 2.5);
  EXPECT_EQ(name, "Scale.Eng");

  Command(59);
  ASSERT_NE(DialogObjectOf(35), nullptr);
  EXPECT_EQ(GetItemReal(35, 2), 2.5);
  CloseTransformWindow(35);

  // The same window now has to show 1.0, not the 2.5 kept for inches, and closing it untouched
  // still leaves a metric record.
  SetPartUnits(false);
  Command(59);
  ASSERT_NE(DialogObjectOf(35), nullptr);
  EXPECT_EQ(GetItemReal(35, 2), 1.0);
  CloseTransformWindow(35);
  const std::vector<uint8_t> metric = Stored(FourCC("MetV"), &name);
  ASSERT_EQ(metric.size(), 10u);
  EXPECT_EQ(RealAt(metric, 0), 1.0);
  EXPECT_EQ(name, "Scale.Met");
}

}  // namespace
