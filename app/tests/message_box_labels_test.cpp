// The message boxes' button labels as the program reads them from its language file: the built
// language file holds every label, and a language file of other texts is what a box on the
// screen shows, English standing in for a label it lacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/x_display.h"
#include "platform/events.h"
#include "platform/modal_box.h"
#include "platform/os.h"
#include "platform/quickdraw.h"
#include "platform/resource_records.h"
#include "platform/resources.h"
#include "platform/tests/scratch_res_file.h"
#include "platform/windows.h"
#include "services/res_access.h"

namespace {

std::vector<std::string> gShown;
void NoteShownLabels() {
  if (const ModalBoxContent* c = TopModalBoxContent(); c && gShown.empty())
    for (const ModalBoxButton& b : c->buttons) gShown.push_back(b.label);
}

class MessageBoxLabels : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = refnums;
    InitGraf();
    InitWindows();
    Rect device{0, 0, 1024, 1280};
    ASSERT_EQ(SetMainDeviceBounds(&device), noErr);
    FlushEvents(everyEvent, 0);
    ClearQueuedMouseStates();
    OSKClearMessageBoxLog();
  }
  void TearDown() override {
    SetModalBoxLabelSource(nullptr);
    SetModalBoxPresenter(nullptr);
    FlushEvents(everyEvent, 0);
    OSKClearMessageBoxLog();
    refnums = saved_;
    InitWindows();
  }
  // The labels a box of the style shows, answered by Escape.
  static std::vector<std::string> Shown(uint32_t style) {
    gShown.clear();
    PostEvent(keyDown, 0x1B);
    OSKMessageBox(nullptr, "Save changes to 'demo-mill.ekvx'?", "Korvanex", style);
    return gShown;
  }
  RefNums saved_{};
};

TEST_F(MessageBoxLabels, TheBuiltLanguageFileHoldsEveryLabel) {
  const int16_t language = openresfile(KV_PROGRAM_DIR "/../Res/english.LOC", fsRdPerm);
  ASSERT_GT(language, 0);
  refnums.lumStrRefNum = language;
  const char* const english[] = {"OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No", "Try Again", "Continue"};
  for (int16_t i = kBoxLabelOK; i <= kBoxLabelContinue; ++i) {
    std::string text;
    EXPECT_TRUE(MessageBoxLabelFromLanguageFile(i, &text)) << i;
    EXPECT_EQ(text, english[i - 1]) << i;
  }
  std::string none;
  EXPECT_FALSE(MessageBoxLabelFromLanguageFile(int16_t(kBoxLabelContinue + 1), &none));
  CloseResFile(language);
}

TEST_F(MessageBoxLabels, ABoxOnTheScreenShowsTheLanguageFilesLabels) {
  ScratchResFile language("other.LOC");
  // Seven labels: Try Again and Continue are missing.
  language.Add("STR#", kMessageBoxLabels,
               EncodeStrList({"D'accord", "Annuler", "Abandonner", "Recommencer", "Ignorer", "Oui", "Non"}));
  refnums.lumStrRefNum = language.Ref();
  SetModalBoxLabelSource(MessageBoxLabelFromLanguageFile);
  SetModalBoxPresenter(NoteShownLabels);
  EXPECT_EQ(Shown(kMBYesNoCancel), (std::vector<std::string>{"Oui", "Non", "Annuler"}));
  EXPECT_EQ(Shown(kMBOkCancel), (std::vector<std::string>{"D'accord", "Annuler"}));
  EXPECT_EQ(Shown(kMBCancelTryContinue), (std::vector<std::string>{"Annuler", "Try Again", "Continue"}));
  // Escape still answers Cancel, whatever its button says.
  ASSERT_EQ(OSKMessageBoxLog().size(), 3u);
  for (const OSKMessageBoxRecord& r : OSKMessageBoxLog()) EXPECT_EQ(r.answer, kIDCANCEL);
}

}  // namespace
