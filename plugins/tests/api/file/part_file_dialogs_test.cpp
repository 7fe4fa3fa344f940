// The New, Open, Save As and Save a Copy commands a plug-in runs, their file dialogs answered as a
// script answers the next file dialog, through the headless file-dialog module.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "document/part_io.h"
#include "document/partio/file_dialogs.h"
#include "document/partio/part_document.h"
#include "document/tests/partio/partio_fixture.h"
#include "platform/file_dialogs.h"
#include "plugins/api/qv_plugin.h"

namespace {

namespace fs = std::filesystem;

// Commands are pointed at out_, a subfolder of the fixture's folder, so what they write stays
// apart from parts made directly with NewPart.
class PartFileDialogsApi : public parttest::PartFlowTest {
 protected:
  void SetUp() override {
    PartFlowTest::SetUp();
    ASSERT_EQ(LoadFileDialogModuleFrom(KV_FILE_DIALOG_MODULE), 0);
    ClearFileDialogModuleAnswers();
    out_ = dir_ + "out/";
    fs::create_directories(out_);
  }
  void TearDown() override {
    std::string left;
    // Each call removes one answer, so the empty loop drains the queue. An answer left by a failed
    // test would otherwise be taken by the first dialog of the next one.
    while (TakeQueuedFileDialogAnswer(&left)) {
    }
    ClearFileDialogModuleAnswers();
    UnloadFileDialogModule();
    PartFlowTest::TearDown();
  }
  static std::string OwnFile() {
    char text[300] = {};
    qv_GetPartInfoS(70, text);
    return text;
  }
  std::string out_;
};

TEST_F(PartFileDialogsApi, EachCommandTakesTheQueuedAnswer) {
  // The answer has to be queued before the command, because the dialog is asked and answered
  // inside the call.
  QueueFileDialogAnswer((out_ + "made.ekvx").c_str());
  EXPECT_EQ(qv_NewKVXDlog(), 0);
  ASSERT_EQ(qv_IsPartOpen(), 1);
  EXPECT_EQ(CurrentPartFullPath(), out_ + "made.ekvx");

  QueueFileDialogAnswer((out_ + "saved.ekvx").c_str());
  EXPECT_EQ(qv_SaveAsKVXDlog(), 0);
  EXPECT_TRUE(fs::exists(out_ + "saved.ekvx"));
  EXPECT_EQ(CurrentPartFullPath(), out_ + "saved.ekvx");

  QueueFileDialogAnswer((out_ + "copy.ekvx").c_str());
  EXPECT_EQ(qv_SaveACopyDlog(), 0);
  EXPECT_TRUE(fs::exists(out_ + "copy.ekvx"));
  EXPECT_EQ(CurrentPartFullPath(), out_ + "saved.ekvx") << "a copy leaves the part on its own file";

  // With the part closed, and its last path being saved.ekvx, the copy.ekvx path checked below can
  // only come from the open command.
  ASSERT_TRUE(ClosePart(true, false));
  QueueFileDialogAnswer((out_ + "copy.ekvx").c_str());
  EXPECT_EQ(qv_OpenKVXDlog(), 0);
  ASSERT_EQ(qv_IsPartOpen(), 1);
  EXPECT_EQ(CurrentPartFullPath(), out_ + "copy.ekvx");
  std::string left;
  EXPECT_FALSE(TakeQueuedFileDialogAnswer(&left)) << "every answer went to its own dialog";
}

// A null answer stands for a cancel. The commands return 0 for it just as they do for success, so
// the return code cannot show the difference; the open part, its path and the untouched output
// folder do.
TEST_F(PartFileDialogsApi, ACancelledDialogChangesNothing) {
  ASSERT_TRUE(NewPart("keep.ekvx"));
  const std::string own = CurrentPartFullPath();
  const struct {
    const char* command;
    int32_t (*run)();
  } commands[] = {{"save as", qv_SaveAsKVXDlog}, {"save a copy", qv_SaveACopyDlog},
                  {"open", qv_OpenKVXDlog}, {"new", qv_NewKVXDlog}};
  for (const auto& c : commands) {
    QueueFileDialogAnswer(nullptr);
    EXPECT_EQ(c.run(), 0) << c.command;
    EXPECT_EQ(qv_IsPartOpen(), 1) << c.command;
    EXPECT_EQ(CurrentPartFullPath(), own) << c.command;
    // Checked within each pass, since a cancel that one command left in the queue would be taken
    // by the next and hide the failure.
    std::string left;
    EXPECT_FALSE(TakeQueuedFileDialogAnswer(&left)) << c.command << ": the cancel was taken";
  }
  EXPECT_TRUE(fs::is_empty(out_));
}

}  // namespace
