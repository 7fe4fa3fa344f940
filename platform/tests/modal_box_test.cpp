// Message boxes and alerts on the screen: each style's buttons answered by keys and clicks
// stepped through the event queue and queued mouse states, the extra button's callback, queued
// answers first, the headless answers without a presenter, and the box's look.
#include "platform/modal_box.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/os.h"
#include "platform/png_codec.h"
#include "platform/quickdraw.h"
#include "platform/resource_records.h"
#include "platform/tests/scratch_res_file.h"
#include "platform/tests/support/screen_pixels.h"
#include "platform/tests/support/x_test_display.h"
#include "platform/windows.h"

namespace {

constexpr int16_t kWidth = 480, kHeight = 300;

int gPresented = 0;
bool gKeep = false;
std::vector<DecodedPNG> gShown;  // each picture put while a box was open

void TestPresenter() {
  ++gPresented;
  if (gKeep && IsModalBoxOpen()) gShown.push_back(xtest::ComposedScreenRGB());
}

class ModalBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    InitWindows();
    Rect device{0, 0, kHeight, kWidth};
    ASSERT_EQ(SetMainDeviceBounds(&device), noErr);
    FlushEvents(everyEvent, 0);
    ClearQueuedMouseStates();
    SetMouseState(Point{0, 0}, false);
    OSKClearMessageBoxLog();
    gPresented = 0;
    gKeep = false;
    gShown.clear();
    SetModalBoxPresenter(TestPresenter);
  }
  void TearDown() override {
    SetModalBoxPresenter(nullptr);
    ClearQueuedMouseStates();
    FlushEvents(everyEvent, 0);
    OSKClearMessageBoxLog();
    InitWindows();
    SetMouseState(Point{0, 0}, false);
    QDShutdown();
  }
  static void Key(uint8_t c) { PostEvent(keyDown, intptr_t(c)); }
  // A click on the middle of a rectangle, as queued mouse states.
  static void Click(const Rect& r) {
    const Point p{int16_t((r.top + r.bottom) / 2), int16_t((r.left + r.right) / 2)};
    QueueMouseState(p, true);
    QueueMouseState(p, false);
  }
  // The layout the box of these buttons gets (the labels are the boxes' own).
  static ModalBoxLayout LayoutOf(const std::vector<std::string>& labels, const std::string& text,
                                 const std::string& extra = "") {
    ModalBoxContent content;
    content.text = text;
    for (const std::string& l : labels) content.buttons.push_back(ModalBoxButton{l, 0});
    content.extraLabel = extra;
    return LayOutModalBox(content);
  }
};

constexpr uint8_t kReturn = 0x0D, kEscape = 0x1B;

TEST_F(ModalBoxTest, EachStyleAnswersByReturnEscapeAndClicks) {
  struct Style {
    uint32_t style;
    std::vector<std::string> labels;
    std::vector<int32_t> answers;
    int32_t onReturn, onEscape;
  };
  const Style styles[] = {
      {kMBOk, {"OK"}, {kIDOK}, kIDOK, kIDOK},
      {kMBOkCancel, {"OK", "Cancel"}, {kIDOK, kIDCANCEL}, kIDOK, kIDCANCEL},
      {kMBYesNoCancel, {"Yes", "No", "Cancel"}, {kIDYES, kIDNO, kIDCANCEL}, kIDYES, kIDCANCEL},
      {kMBYesNo, {"Yes", "No"}, {kIDYES, kIDNO}, kIDYES, kIDNO},
      {kMBCancelTryContinue, {"Cancel", "Try Again", "Continue"}, {kIDCANCEL, kIDTRYAGAIN, kIDCONTINUE}, kIDCANCEL,
       kIDCANCEL},
  };
  const char* text = "Save changes to 'demo-mill.ekvx'?";
  for (const Style& s : styles) {
    SCOPED_TRACE(s.labels.back());
    Key(kReturn);
    EXPECT_EQ(OSKMessageBox(nullptr, text, "Korvanex", s.style), s.onReturn);
    Key(kEscape);
    EXPECT_EQ(OSKMessageBox(nullptr, text, "Korvanex", s.style), s.onEscape);
    const ModalBoxLayout layout = LayoutOf(s.labels, text);
    ASSERT_EQ(layout.buttons.size(), s.answers.size());
    for (size_t b = 0; b < s.answers.size(); ++b) {
      Click(layout.buttons[b]);
      EXPECT_EQ(OSKMessageBox(nullptr, text, "Korvanex", s.style), s.answers[b]) << s.labels[b];
      ClearQueuedMouseStates();
    }
    EXPECT_FALSE(IsModalBoxOpen());
  }
  // The log keeps every box with its answer, as headless.
  ASSERT_FALSE(OSKMessageBoxLog().empty());
  EXPECT_EQ(OSKMessageBoxLog().back().answer, kIDCONTINUE);
  EXPECT_EQ(OSKMessageBoxLog().back().text, text);
}

TEST_F(ModalBoxTest, APressOnlyCountsWhenReleasedOnTheSameButtonAndOtherClicksDoNothing) {
  const char* text = "Replace the file?";
  const ModalBoxLayout layout = LayoutOf({"Yes", "No"}, text);
  const auto middle = [](const Rect& r) { return Point{int16_t((r.top + r.bottom) / 2), int16_t((r.left + r.right) / 2)}; };
  // Pressed on Yes, released on No: nothing; a click outside the box: nothing; then No.
  QueueMouseState(middle(layout.buttons[0]), true);
  QueueMouseState(middle(layout.buttons[1]), false);
  QueueMouseState(Point{5, 5}, true);
  QueueMouseState(Point{5, 5}, false);
  Click(layout.buttons[1]);
  EXPECT_EQ(OSKMessageBox(nullptr, text, "", kMBYesNo), kIDNO);
  EXPECT_EQ(QueuedMouseStatesLeft(), 0u);
  // Other keys do nothing; once all input is used up the box answers its default.
  ClearQueuedMouseStates();
  Key('x');
  EXPECT_EQ(OSKMessageBox(nullptr, text, "", kMBYesNo), kIDYES);
}

int gExtraRuns = 0;

TEST_F(ModalBoxTest, TheExtraButtonRunsItsCallbackAndTheBoxStays) {
  OSKMessageBoxParams params{};
  std::snprintf(params.buttonLabel, sizeof params.buttonLabel, "%s", "Online Help");
  params.callback = [](void* context) { ++*static_cast<int*>(context); };
  params.context = &gExtraRuns;
  gExtraRuns = 0;
  const char* text = "The value has been adjusted.";
  const ModalBoxLayout layout = LayoutOf({"OK"}, text, "Online Help");
  ASSERT_GT(layout.extra.right, layout.extra.left);
  Click(layout.extra);
  Click(layout.extra);
  Click(layout.buttons[0]);
  EXPECT_EQ(OSKMessageBox(nullptr, text, "Adjusted Data", kMBOk, &params), kIDOK);
  EXPECT_EQ(gExtraRuns, 2);
  EXPECT_EQ(QueuedMouseStatesLeft(), 0u);
}

TEST_F(ModalBoxTest, QueuedAnswersComeFirstAndWithoutAPresenterNothingShows) {
  OSKQueueMessageBoxAnswer(kIDNO);
  Key(kReturn);
  EXPECT_EQ(OSKMessageBox(nullptr, "Save?", "", kMBYesNoCancel), kIDNO);
  EXPECT_EQ(gPresented, 0) << "a queued answer draws no box";
  EventRecord e;
  EXPECT_TRUE(EventAvail(keyDownMask, &e)) << "the key is left for the program";
  FlushEvents(everyEvent, 0);
  SetModalBoxPresenter(nullptr);
  EXPECT_FALSE(CanShowModalBox());
  Key(kReturn);
  EXPECT_EQ(OSKMessageBox(nullptr, "Save?", "", kMBYesNoCancel), kIDCANCEL) << "headless: the safe answer";
  EXPECT_EQ(gPresented, 0);
  EXPECT_TRUE(EventAvail(keyDownMask, &e)) << "the key is left for the program";
}

// An alert's buttons come from its items and answer their item numbers.
TEST_F(ModalBoxTest, AlertsShowTheirItemsAndAnswerTheItemPressed) {
  ScratchResFile file;
  DitlRecord items;
  items.items.push_back({0, {80, 200, 100, 260}, uint8_t(ctrlItem + btnCtrl), "OK"});
  items.items.push_back({0, {80, 100, 100, 160}, uint8_t(ctrlItem + btnCtrl), "Cancel"});
  items.items.push_back({0, {10, 60, 60, 280}, statText, "Could not open ^0."});
  file.Add("DITL", 500, EncodeDitl(items));
  file.Add("ALRT", 500, EncodeAlrt(AlrtRecord{{50, 50, 160, 350}, 500, 0x5555}));
  Str255 p0 = {5, 'p', 'a', 'r', 't', '1'};
  ParamText(p0, nullptr, nullptr, nullptr);
  ModalBoxContent content;
  content.text = "Could not open part1.";
  content.buttons = {{"OK", 1}, {"Cancel", 2}};
  const ModalBoxLayout layout = LayOutModalBox(content);
  Click(layout.buttons[1]);
  EXPECT_EQ(StopAlert(500, nullptr), 2);
  Key(kEscape);
  EXPECT_EQ(Alert(500, nullptr), 2);
  Key(kReturn);
  EXPECT_EQ(Alert(500, nullptr), 1);
  PostDialogItemHit(2);
  Key(kReturn);
  EXPECT_EQ(NoteAlert(500, nullptr), 2) << "a queued hit first";
  EXPECT_STREQ(ZMKXGetLastAlertText(), "Could not open part1.");
}

// The program's labels, as a language file of another language would have them: Try Again has
// none and Retry an empty one, so those two keep their English labels.
bool FrenchLabel(int16_t index, std::string* text) {
  static const char* const kFrench[] = {nullptr, "D'accord", "Annuler", "Abandonner", "", "Ignorer", "Oui", "Non"};
  if (index < 1 || index >= int16_t(std::size(kFrench))) return false;
  *text = kFrench[index];
  return true;
}

std::vector<std::string> gShownLabels;
void NoteShownLabels() {
  if (const ModalBoxContent* c = TopModalBoxContent(); c && gShownLabels.empty())
    for (const ModalBoxButton& b : c->buttons) gShownLabels.push_back(b.label);
}

// Each style's buttons show the program's labels, English where it has none, and answer as
// before; the log keeps the English answer. An alert whose Cancel button carries the program's
// label is still cancelled by Escape.
TEST_F(ModalBoxTest, TheButtonsShowTheProgramsLabelsAndEnglishWhereItHasNone) {
  struct LabelsGone {
    ~LabelsGone() { SetModalBoxLabelSource(nullptr); }
  } gone;
  SetModalBoxLabelSource(FrenchLabel);
  SetModalBoxPresenter(NoteShownLabels);
  const struct {
    uint32_t style;
    std::vector<std::string> labels;
    int32_t onEscape;
  } styles[] = {
      {kMBOk, {"D'accord"}, kIDOK},
      {kMBOkCancel, {"D'accord", "Annuler"}, kIDCANCEL},
      {0x2, {"Abandonner", "Retry", "Ignorer"}, 3},
      {kMBYesNoCancel, {"Oui", "Non", "Annuler"}, kIDCANCEL},
      {kMBYesNo, {"Oui", "Non"}, kIDNO},
      {kMBCancelTryContinue, {"Annuler", "Try Again", "Continue"}, kIDCANCEL},
  };
  for (const auto& s : styles) {
    SCOPED_TRACE(s.labels.front());
    gShownLabels.clear();
    Key(kEscape);
    if (s.style == 0x2) Key(kReturn);  // no Cancel there: Escape does nothing, Return the default
    EXPECT_EQ(OSKMessageBox(nullptr, "Save changes?", "Korvanex", s.style), s.onEscape);
    EXPECT_EQ(gShownLabels, s.labels);
  }
  EXPECT_EQ(OSKMessageBoxLog().back().answer, kIDCANCEL);
  EXPECT_EQ(TopModalBoxContent(), nullptr);

  ScratchResFile file;
  DitlRecord items;
  items.items.push_back({0, {80, 200, 100, 260}, uint8_t(ctrlItem + btnCtrl), "D'accord"});
  items.items.push_back({0, {80, 100, 100, 160}, uint8_t(ctrlItem + btnCtrl), "Annuler"});
  items.items.push_back({0, {10, 60, 60, 280}, statText, "Supprimer ?"});
  file.Add("DITL", 501, EncodeDitl(items));
  file.Add("ALRT", 501, EncodeAlrt(AlrtRecord{{50, 50, 160, 350}, 501, 0x5555}));
  Key(kEscape);
  EXPECT_EQ(Alert(501, nullptr), 2);
}

std::string CompareWithGolden(const DecodedPNG& got, const std::string& name) {
  const std::string path = std::string(KV_TEST_DATA) + "/modal_box/" + name + ".png";
  if (const char* update = std::getenv("KV_UPDATE_GOLDENS"); update && std::string(update) == "1")
    return WriteRGBAsPNGFile(path.c_str(), got.width, got.height, got.rgb.data()) ? "" : "cannot write " + path;
  DecodedPNG want;
  std::string error;
  if (!ReadPNGFile(path.c_str(), &want, &error)) return path + ": " + error;
  if (xtest::SameImage(got, want)) return "";
  return std::to_string(xtest::DifferingPixels(got, want)) + " pixels differ from " + path;
}

// The save question with an extra button, its long line wrapped and its own break kept, over a
// window; the window shows again once the box is answered. A held button is drawn inverted.
TEST_F(ModalBoxTest, TheBoxIsDrawnOverTheScreen) {
  Rect bounds{60, 40, 200, 300};
  WindowPtr under = NewCWindow(nullptr, &bounds, nullptr, true, plainDBox, kFirstWindowOfClass(), false, 0);
  SetPort(under);
  const RGBColor green{0, 0xC000, 0};
  RGBForeColor(&green);
  PaintRect(&under->portRect);
  const DecodedPNG before = xtest::ComposedScreenRGB();
  const char* text =
      "Save changes to 'demo-mill.ekvx' before closing? The part has changes that were made since it was last "
      "saved.\nNo discards them.";
  OSKMessageBoxParams params{};
  std::snprintf(params.buttonLabel, sizeof params.buttonLabel, "%s", "Online Help");
  const ModalBoxLayout layout = LayoutOf({"Yes", "No", "Cancel"}, text, "Online Help");
  EXPECT_GE(layout.lines.size(), 3u);
  const Point no{int16_t((layout.buttons[1].top + layout.buttons[1].bottom) / 2),
                 int16_t((layout.buttons[1].left + layout.buttons[1].right) / 2)};
  gKeep = true;
  Key(kEscape);
  EXPECT_EQ(OSKMessageBox(nullptr, text, "Korvanex", kMBYesNoCancel, &params), kIDCANCEL);
  ASSERT_EQ(gShown.size(), 1u) << "put once when it opened";
  EXPECT_EQ(CompareWithGolden(gShown[0], "save_question"), "");
  gShown.clear();
  QueueMouseState(no, true);
  QueueMouseState(Point{5, 5}, false);
  EXPECT_EQ(OSKMessageBox(nullptr, text, "Korvanex", kMBYesNoCancel, &params), kIDYES)
      << "released away from No: nothing pressed, then the input ran out";
  ASSERT_EQ(gShown.size(), 3u) << "opened, No held, No let go";
  EXPECT_EQ(CompareWithGolden(gShown[1], "save_question_no_held"), "");
  EXPECT_TRUE(xtest::SameImage(gShown[2], gShown[0]));
  EXPECT_TRUE(xtest::SameImage(xtest::ComposedScreenRGB(), before));
  DisposeWindow(under);
}

}  // namespace
