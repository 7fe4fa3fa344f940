// The Global-section dialog: the record made on first use, the texts refilled at every opening,
// and both buttons storing what was typed.
#include "exchange/iges/iges_globals_dialog.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "document/tests/partio/partio_fixture.h"
#include "geometry/entity_creation.h"
#include "geometry/workgroups.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "services/alerts.h"
#include "services/res_access.h"

#if defined(KV_PROGRAM_FILE)
namespace {

// Drives the Global-section dialog with the program's own resource file open and reads back the
// GLOB record it leaves behind. SetUp removes any stored record, so what a test finds afterwards
// came from its own dialogs. A test either opens and closes the dialog itself, reading and typing
// items in between, or posts a button hit and lets the modal run take it. TearDown puts the
// resource file references back.
class IgesGlobalsDialogTest : public parttest::PartFlowTest {
 protected:
  void SetUp() override {
    parttest::PartFlowTest::SetUp();
    ASSERT_TRUE(NewPart("globals.ekvx"));
    keep_ = CurResFile();
    savedApp_ = refnums.appRefNum;
    app_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(app_, 0) << KV_PROGRAM_FILE;
    refnums.appRefNum = app_;
    // Resource calls go back to the file that was current before the open; the program file is
    // reached through refnums.appRefNum.
    UseResFile(keep_);
    if (Handle old = GetDefaultRes(FourCC("GLOB"), kIgesGlobalsId)) RemoveResHandle(old, true);
  }
  void TearDown() override {
    QDShutdown();
    UseResFile(keep_);
    // TearDown runs even when an assertion stopped SetUp early; app_ is then still -1, or the
    // failed open's result, and there is nothing to close.
    if (app_ > 0) CloseResFile(app_);
    refnums.appRefNum = savedApp_;
    parttest::PartFlowTest::TearDown();
  }
  static std::string Text(DialogPtr d, int16_t item) {
    int16_t type = 0;
    Handle h = nullptr;
    Rect box{};
    GetDialogItem(d, item, &type, &h, &box);
    char text[256] = {};
    if (h) getdialogitemtext(h, text);
    return text;
  }
  static void Type(DialogPtr d, int16_t item, const char* text) {
    int16_t type = 0;
    Handle h = nullptr;
    Rect box{};
    GetDialogItem(d, item, &type, &h, &box);
    ASSERT_TRUE(h);
    setdialogitemtext(h, text);
  }
  static IgesGlobals Stored() {
    IgesGlobals g;
    Handle h = GetDefaultRes(FourCC("GLOB"), kIgesGlobalsId);
    // A missing or wrongly sized record fails here without stopping the test; with no record the
    // caller gets a default IgesGlobals to compare.
    EXPECT_TRUE(h && GetHandleSize(h) == Size(kIgesGlobalsSize));
    if (h && *h) DecodeIgesGlobals(reinterpret_cast<const uint8_t*>(*h), g);
    return g;
  }
  int16_t keep_ = 0, app_ = -1, savedApp_ = -1;
};

TEST_F(IgesGlobalsDialogTest, FirstUseMakesTheRecordAndEveryOpeningRefillsTheFileTexts) {
  IgesGlobals g;
  DialogPtr d = nullptr;
  ASSERT_TRUE(OpenIgesGlobalsDialog("/parts/test.igs", g, &d));
  const IgesGlobals made = Stored();
  EXPECT_EQ(made.version, 4);
  EXPECT_EQ(made.maxLineWidth, 0.0139);
  EXPECT_EQ(made.author, "");  // the dialog's own item text
  // The folder is dropped: "/parts/test.igs" shows as "test.igs".
  for (int16_t item : {3, 12, 15}) EXPECT_EQ(Text(d, item), "test.igs") << item;
  // The date and time of generation, YYMMDD.HHMMSS.
  const std::string stamp = Text(d, 18);
  // Six digits, the point at index 6 and six more digits make 13 characters.
  ASSERT_EQ(stamp.size(), 13u);
  for (size_t k = 0; k < stamp.size(); ++k)
    EXPECT_TRUE(k == 6 ? stamp[k] == '.' : std::isdigit(static_cast<unsigned char>(stamp[k]))) << stamp;
  Type(d, 6, "Ann");
  Type(d, 3, "kept name");
  Type(d, 12, "sender");
  // No button is pressed here: closing alone stores the typed texts, as the next two checks show.
  CloseIgesGlobalsDialog(g);
  EXPECT_EQ(Stored().author, "Ann");
  EXPECT_EQ(Stored().senderId, "sender");
  // The next opening keeps the author and puts the new file's name back in 3, 12 and 15.
  ASSERT_TRUE(OpenIgesGlobalsDialog("/elsewhere/next.igs", g, &d));
  EXPECT_EQ(Text(d, 6), "Ann");
  for (int16_t item : {3, 12, 15}) EXPECT_EQ(Text(d, item), "next.igs") << item;
  CloseIgesGlobalsDialog(g);
}

// After either button the geometry window is painted again from its image, once.
TEST_F(IgesGlobalsDialogTest, TheGeometryWindowIsRepaintedAfterTheDialog) {
  // Static, because a hook lambda without captures can still reach it; it outlives the test, hence
  // the clear.
  static std::vector<bool> repaints;
  repaints.clear();
  const AlertShellHooks saved = GetAlertShellHooks();
  AlertShellHooks h = saved;
  // Records true only for a repaint from the image with no area given, which stands for the whole
  // window.
  h.refreshGeoWindow = [](bool fromImage, const Rect* area) { repaints.push_back(fromImage && !area); };
  SetAlertShellHooks(h);
  IgesGlobals g;
  for (int16_t button : {1, 2}) {
    // The hit is queued first because the modal run returns only after a button is taken.
    PostDialogItemHit(button);
    EXPECT_EQ(RunIgesGlobalsDialog("/parts/a.igs", g), button == 1);
  }
  SetAlertShellHooks(saved);
  EXPECT_EQ(repaints, (std::vector<bool>{true, true}));
}

TEST_F(IgesGlobalsDialogTest, CancelStoresTheTextsAndEndsTheExport) {
  IgesGlobals g;
  PostDialogItemHit(2);
  EXPECT_FALSE(RunIgesGlobalsDialog("/parts/a.igs", g));
  // The cancelled run returned false, yet its file name is in the record.
  EXPECT_EQ(Stored().fileName, "a.igs");
  PostDialogItemHit(1);
  EXPECT_TRUE(RunIgesGlobalsDialog("/parts/b.igs", g));
  EXPECT_EQ(Stored().fileName, "b.igs");
  // An export whose Global-section dialog is cancelled writes nothing.
  trLine l{};
  // A line in the part gives the export something to write, so the absent file below comes from
  // the cancel and not from an empty part.
  l.end[0] = 1;
  CreateLine(GetCurWG(), l, false, false);
  const std::string path = dir_ + "cancelled.igs";
  ExportFilterRec f;
  f.solids = 0;
  PostDialogItemHit(2);
  EXPECT_FALSE(ExportIges(path, &f, nullptr));
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
#endif
