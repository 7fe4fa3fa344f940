// The dimension font: read from the defaults file at start-up, saved whenever it is set.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>

#include "display/geowindow/display_options.h"
#include "platform/le_bytes.h"
#include "platform/memory.h"
#include "platform/port_services.h"
#include "platform/resources.h"
#include "services/font_resources.h"
#include "services/res_access.h"

namespace {

// Each test works on a resource file of its own, named by process id so that concurrent runs do
// not share it; refnums.defaultRefNum is global and points the code under test at that file.
class DimFontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDisplayOptions();
    ResetPortServices();
    path_ = (std::filesystem::temp_directory_path() / ("kvdimfont" + std::to_string(::getpid()) + ".rsc")).string();
    std::filesystem::remove(path_);
    createresfile(path_.c_str());
    refnums.defaultRefNum = openresfile(path_.c_str(), fsRdWrPerm);
    ASSERT_GT(refnums.defaultRefNum, 0);
  }
  void TearDown() override {
    // Closing needs the number, so the file is closed before refnums is cleared, and removed only
    // after that.
    CloseResFile(refnums.defaultRefNum);
    refnums = RefNums{};
    std::filesystem::remove(path_);
    ResetDisplayOptions();
    ResetPortServices();
  }
  // The stored record: number, size, name.
  std::tuple<int16_t, int16_t, std::string> Stored() {
    Handle h = Get1ResInFile(refnums.defaultRefNum, FourCC("EngV"), kDimFontPrefsId, true);
    if (h == nullptr || GetHandleSize(h) != Size(kDimFontPrefsSize)) return {0, 0, "<none>"};
    const uint8_t* p = reinterpret_cast<const uint8_t*>(*h);
    return {GetLE16(p), GetLE16(p + 2), std::string(reinterpret_cast<const char*>(p + 4))};
  }
  std::string path_;
};

TEST_F(DimFontTest, WithoutARecordTheDimensionFontIsArialAtTheCurrentSize) {
  LoadDimFont();
  EXPECT_EQ(GetDimFontName(), "Arial");
  EXPECT_EQ(GetDimFontSize(), 12);
  EXPECT_EQ(GetDimFontNumber(), OSKRegisterFont("Arial", 3));
  // The file started empty and no font was set here, so loading itself must have stored the
  // default.
  EXPECT_EQ(Stored(), std::make_tuple(OSKRegisterFont("Arial", 3), int16_t(12), std::string("Arial")));
}

TEST_F(DimFontTest, AStoredFontIsAppliedByNameAndSettingOneSavesIt) {
  // Font numbers are given out per run, so the name decides: 4321 is stored beside "DejaVu Serif",
  // and the number read back is the one registered for that name.
  SaveDimFontPrefs(4321, 9, "DejaVu Serif");  // a number of an earlier run
  LoadDimFont();
  EXPECT_EQ(GetDimFontName(), "DejaVu Serif");
  EXPECT_EQ(GetDimFontSize(), 9);
  EXPECT_EQ(GetDimFontNumber(), OSKRegisterFont("DejaVu Serif", 3));
  EXPECT_NE(GetDimFontNumber(), 4321);
  SetDimFont("DejaVu Sans Mono", 11);
  EXPECT_EQ(Stored(), std::make_tuple(OSKRegisterFont("DejaVu Sans Mono", 3), int16_t(11), std::string("DejaVu Sans Mono")));
}

}  // namespace
