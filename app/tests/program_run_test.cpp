// The whole program in this process, on a copy of the built installation: start-up, menu
// choices and keys posted as events, quit; then the journal and the settings it leaves.
#include "app/actions_palette.h"
#include "app/auto_trace.h"
#include "app/idle.h"
#include "app/journal.h"
#include "app/menu_tables.h"
#include "app_test_support.h"
#include "document/part_reader.h"
#include "document/partio/part_exchange_abi.h"
#include "platform/file_dialogs.h"
#include "platform/menu_bar.h"
#include "platform/menus.h"
#include "platform/modal_box.h"
#include "platform/os.h"
#include "app/tests/program_run.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "ui/dialogs/file_dialog.h"
#include "ui/dialogs/post_form.h"
#include "post/run/posting_bridge.h"
#include "post/run/posting_run.h"
#include "display/tests/support/image_compare.h"
#include "platform/dialogs.h"
#include "platform/windows.h"
#include "toolkit/table/window_table.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace apptest {
namespace {

int gIdlePasses = 0;
// A safety net, not a timer: a run whose Quit was lost ends after many idle passes and fails.
void EndRunawayLoop(int32_t) {
  if (++gIdlePasses > 200) SetQuitFlag(true);
}

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The menu answers the user gives, in order; the toolbox forgets answers set before it is
// initialised, so they are set by a late start-up step (the plug-ins have theirs), once the menus exist.
std::vector<std::pair<int16_t, int16_t>> gChoices;
bool QueueChoices() {
  for (const auto& [menu, item] : gChoices) PostMenuChoice(menu, item);
  return true;
}

EventRecord MenuBarClick() {
  EventRecord e{};
  e.what = kMenuSelectEvt;
  e.where = Point{5, 40};
  return e;
}

class ProgramRunTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    CopyBuiltInstallation();
    fs::create_directories(program_ + "Scripts");
    std::ofstream(program_ + "AutoTrace.opt") << "1\n";
    // Read when the run starts, not as an earlier test of the process left it.
    ResetAutoTraceOptionsForTest();
    ClearCallbackLists();
    gIdlePasses = 0;
    gChoices.clear();
    RegisterAppStep("ShowFirstStartDialog", QueueChoices);
  }
};

// The file-dialog module is loaded late in start-up, after the menus; its answers are queued
// by a step that runs after it.
std::vector<std::pair<std::string, std::string>> gModuleAnswers;
bool QueueModuleAnswers() {
  for (const auto& [folder, name] : gModuleAnswers)
    QueueFileDialogModuleAnswer(kKvAnswerChoose, folder.c_str(), name.c_str());
  return true;
}

TEST_F(ProgramRunTest, MenuCommandsPostedAsEventsRunAndQuitEndsTheRun) {
  std::ofstream(root_ + "bracket.ekvx") << "not yet a part";
  gModuleAnswers = {{root_, "bracket.ekvx"}};
  RegisterAppStep("ShowStartScreenBackground", QueueModuleAnswers);

  // Help item 9 (prompts), a key, File item 2 (open), then File item 27 (quit).
  gChoices = {{12, 9}, {2, 2}, {2, 27}};
  ASSERT_EQ(PostEventRecord(MenuBarClick()), noErr);
  EventRecord key{};
  key.what = keyDown;
  key.message = 'a';
  ASSERT_EQ(PostEventRecord(key), noErr);
  ASSERT_EQ(PostEventRecord(MenuBarClick()), noErr);
  ASSERT_EQ(PostEventRecord(MenuBarClick()), noErr);
  AddIdleCallback(EndRunawayLoop);

  EXPECT_EQ(RunProcess({"-j", "Scripts/run.txt"}), kExitOk);
  EXPECT_EQ(GetStartupEnd(), StartupEnd::kReady);
  EXPECT_LE(gIdlePasses, 200) << "the Quit command did not end the run";
  EXPECT_TRUE(GetPromptsOn());

  // The menu choices, the key, and the open under its own record; the Open choice itself
  // is not a line of its own.
  EXPECT_EQ(Lines(program_ + "Scripts/run.txt"),
            (std::vector<std::string>{
                "MENU_SELECT\t786441\t0",  // (12 << 16) | 9
                "KEY_DOWN\t97\t0",
                "OPEN_FILE \"../../bracket.ekvx\"",
                "MENU_SELECT\t131099\t0",  // (2 << 16) | 27
            }));
  // The open reached the part reader, which refuses a file that is not a part.
  EXPECT_TRUE(AnyAlertContains("is not a part file"));

  // The settings went home.
  for (const char* name : {"sysdef.rsc", "user_prefs.rsc"})
    EXPECT_TRUE(fs::is_regular_file(user_ + name)) << name;
}

TEST_F(ProgramRunTest, MenusComeUpWithTheirCommandTables) {
  // The tables as the loop sees them, at its first idle pass.
  static int32_t quitCommand, openItem, stopJournal;
  quitCommand = openItem = stopJournal = -9;
  AddIdleCallback([](int32_t) {
    quitCommand = MenuItemToCommand(2, 27);
    openItem = CommandToMenuItem(2, 4);
    stopJournal = MenuItemToCommand(500, 3);
    SetQuitFlag(true);
  });
  EXPECT_EQ(RunProcess({}), kExitOk);
  EXPECT_EQ(quitCommand, 15);
  EXPECT_EQ(openItem, 2);
  EXPECT_EQ(stopJournal, 121);
}


// ---- The File menu with the headless file-dialog module ------------------------------------------

// One action per idle pass: each menu action posts its click and choice, so every command has
// finished before the next one starts.
std::vector<std::function<void()>> gActions;
size_t gNextAction = 0;
std::vector<std::string> gEvents;

void RunNextAction(int32_t) {
  if (gNextAction < gActions.size()) gActions[gNextAction++]();
  else SetQuitFlag(true);
}

std::function<void()> Menu(int32_t command) {
  return [command] {
    PostMenuChoice(2, CommandToMenuItem(2, command));
    PostEventRecord(MenuBarClick());
  };
}

std::function<void()> Choose(const std::string& folder, const std::string& name, int32_t index = 0) {
  return [folder, name, index] {
    QueueFileDialogModuleAnswer(kKvAnswerChoose, folder.c_str(), name.c_str(), index);
  };
}

template <int N>
void NoteEvent(const char* path) {
  std::string e = std::to_string(N);
  if (path) e += std::string(":") + fs::path(path).filename().string();
  gEvents.push_back(e);
}

std::function<void()> ListenToEvents() {
  return [] {
    qv_SetFileIOCallBack(0, NoteEvent<0>);
    qv_SetFileIOCallBack(1, NoteEvent<1>);
    qv_SetFileIOCallBack(2, NoteEvent<2>);
    qv_SetFileIOCallBack(3, NoteEvent<3>);
    qv_SetFileIOCallBack(4, NoteEvent<4>);
    qv_SetFileIOCallBack(8, NoteEvent<8>);
    qv_SetFileIOCallBack(9, NoteEvent<9>);
  };
}

// A change the reopened part must show: a resource of the test's own.
std::function<void()> ChangePart(uint8_t value) {
  return [value] {
    RemoveAllResInFile(refnums.docRefNum, FourCC("TEST"));
    Handle h = nullptr;
    PtrToHand(&value, &h, 1);
    AddResToFile(h, refnums.docRefNum, FourCC("TEST"), 1, "");
    SetPartChanged(true);
  };
}

std::vector<uint8_t> gSeen;
std::function<void()> NoteTestResource() {
  return [] {
    gSeen.clear();
    Handle h = nullptr;
    if (rPart.open && GetResFromFile(refnums.docRefNum, FourCC("TEST"), 1, true, &h) == noErr && h)
      gSeen.assign(*h, *h + GetHandleSize(h));
  };
}

class FileMenuTest : public ProgramRunTest {
 protected:
  void SetUp() override {
    ProgramRunTest::SetUp();
    parts_ = root_ + "parts/";
    fs::create_directories(parts_);
    gActions.clear();
    gNextAction = 0;
    gEvents.clear();
    gSeen.clear();
    AddIdleCallback(RunNextAction);
  }
  int Run() { return RunProcess({}); }
  std::string parts_;
};

TEST_F(FileMenuTest, NewThenCloseUnsavedLeavesNoFile) {
  gActions = {ListenToEvents(), Choose(parts_, "scratch.ekvx"), Menu(3), Menu(5), Menu(15)};
  EXPECT_EQ(Run(), kExitOk);
  EXPECT_EQ(gNextAction, gActions.size());
  EXPECT_FALSE(fs::exists(parts_ + "scratch.ekvx"));
  EXPECT_EQ(gEvents, (std::vector<std::string>{"0:scratch.ekvx", "9", "8", "2"}));
}

TEST_F(FileMenuTest, SavedPartComesBackWhenOpenedAgain) {
  gActions = {ListenToEvents(),
              Choose(parts_, "bracket.ekvx"), Menu(3),
              ChangePart(7), Menu(7),
              ChangePart(8), [] { OSKQueueMessageBoxAnswer(7); }, Menu(5),  // "no": not saved
              Choose(parts_, "bracket.ekvx"), Menu(4),
              NoteTestResource(), Menu(15)};
  EXPECT_EQ(Run(), kExitOk);
  EXPECT_EQ(gNextAction, gActions.size());
  EXPECT_EQ(gSeen, (std::vector<uint8_t>{7}));
  EXPECT_TRUE(fs::exists(parts_ + "bracket.ekvx"));
  EXPECT_EQ(gEvents, (std::vector<std::string>{"0:bracket.ekvx", "9", "9", "3:bracket.ekvx", "8",
                                               "2", "1:bracket.ekvx", "8", "2"}));
  // The Open chooser starts where the part was chosen.
  EXPECT_TRUE(AnyAlertContains("Save changes to"));
}

TEST_F(FileMenuTest, SaveAsAndSaveACopyWriteReadableParts) {
  gActions = {ListenToEvents(),
              Choose(parts_, "first.ekvx"), Menu(3),
              ChangePart(3), Choose(parts_, "second.ekvx"), Menu(8),
              ChangePart(4), Choose(parts_, "copy.ekvx", 1), Menu(9),
              Menu(15), [] { OSKQueueMessageBoxAnswer(6); }};
  // Quit asks about the change after the copy; the answer is queued before the Quit runs.
  std::swap(gActions[gActions.size() - 1], gActions[gActions.size() - 2]);
  EXPECT_EQ(Run(), kExitOk);
  EXPECT_EQ(gNextAction, gActions.size());
  // Save As of a never-saved part took its file along; the copy left the part as it was.
  EXPECT_FALSE(fs::exists(parts_ + "first.ekvx"));
  for (const char* name : {"second.ekvx", "copy.ekvx"}) {
    std::ifstream in(parts_ + name, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    PartImage image;
    PartReadFault fault;
    EXPECT_TRUE(ReadPartImage(bytes.data(), bytes.size(), image, fault, nullptr)) << name;
    EXPECT_EQ(image.partVersion, 447) << name;
  }
  // The copy raises no file event: event 9 belongs to the ordinary saves only.
  EXPECT_EQ(gEvents, (std::vector<std::string>{"0:first.ekvx", "9", "9", "4:second.ekvx", "9",
                                               "3:second.ekvx", "8", "2"}));
}


// The save question of Exit shown on the screen (a presenter of the test's own stands for the X
// window's): Escape is its Cancel, which keeps the program and the changed part open; a click
// on its No ends the run and leaves the part file as it was saved.
int gBoxPictures = 0;
void CountBoxPictures() {
  if (IsModalBoxOpen()) ++gBoxPictures;
}

TEST_F(FileMenuTest, ExitsSaveQuestionIsAnsweredOnTheScreen) {
  // The presenter goes and the queued mouse states with it, which would else win over every
  // later test's mouse.
  struct PresenterGone {
    ~PresenterGone() {
      SetModalBoxPresenter(nullptr);
      ClearQueuedMouseStates();
    }
  } gone;
  gBoxPictures = 0;
  std::string saved;
  const std::string file = parts_ + "bracket.ekvx";
  const auto exitAnswering = [](std::function<void()> answer) {
    return [answer] {
      Menu(15)();
      answer();
    };
  };
  gActions = {ListenToEvents(), Choose(parts_, "bracket.ekvx"), Menu(3), ChangePart(7), Menu(7),
              [&] { saved = programrun::ReadText(file); }, ChangePart(8),
              [] { SetModalBoxPresenter(CountBoxPictures); },
              exitAnswering([] { PostEvent(keyDown, 0x1B); }),
              NoteTestResource(),
              exitAnswering([] {
                ModalBoxContent content;
                content.text = "Save changes to 'bracket.ekvx'?";
                content.buttons = {{"Yes", kIDYES}, {"No", kIDNO}, {"Cancel", kIDCANCEL}};
                const Rect no = LayOutModalBox(content).buttons[1];
                const Point p{int16_t((no.top + no.bottom) / 2), int16_t((no.left + no.right) / 2)};
                QueueMouseState(p, true);
                QueueMouseState(p, false);
              })};
  EXPECT_EQ(Run(), kExitOk);
  EXPECT_EQ(gNextAction, gActions.size()) << "the run ended with the last action's Exit";
  EXPECT_EQ(gSeen, (std::vector<uint8_t>{8})) << "Cancel kept the changed part open";
  ASSERT_FALSE(saved.empty());
  EXPECT_EQ(programrun::ReadText(file), saved) << "No left the file as it was saved";
  EXPECT_GE(gBoxPictures, 2) << "each question was put on the screen";
  std::vector<int32_t> answers;
  for (const OSKMessageBoxRecord& r : OSKMessageBoxLog())
    if (r.text.find("Save changes to 'bracket.ekvx'?") != std::string::npos) answers.push_back(r.answer);
  EXPECT_EQ(answers, (std::vector<int32_t>{kIDCANCEL, kIDNO}));
}


// The File menu followed live, as the X window follows it (a presenter of the test's own turns
// the live mode on): with no part open a release over the dimmed Save and one outside the menu
// choose nothing; a press on File, a drag and a release over New... runs New.
int gMenuPictures = 0;
void CountMenuPictures() {
  if (IsMenuLayerOpen()) ++gMenuPictures;
}

std::function<void()> DragInFileMenu(int32_t command, bool outside = false) {
  return [command, outside] {
    const MenuBarTitle file = GetMenuBarTitle(1);
    ASSERT_EQ(file.menuID, 2);
    const PopUpMenuPlace place = PlaceMenuOfTitle(GetMenuHandle(2), file.rect);
    const Rect row = MenuEntryRect(place, CommandToMenuItem(2, command));
    const Point title{int16_t((file.rect.top + file.rect.bottom) / 2), int16_t((file.rect.left + file.rect.right) / 2)};
    const Point over{int16_t((row.top + row.bottom) / 2), int16_t(outside ? place.frame.right + 40 : row.left + 20)};
    QueueMouseState(title, true);
    QueueMouseState(over, true);
    QueueMouseState(over, false);
    EventRecord e = MenuBarClick();
    e.where = title;
    PostEventRecord(e);
  };
}

TEST_F(FileMenuTest, TheFileMenuFollowedLiveChoosesOnlyEnabledItems) {
  struct PresenterGone {
    ~PresenterGone() {
      SetMenuScreenPresenter(nullptr);
      ClearQueuedMouseStates();
    }
  } gone;
  gMenuPictures = 0;
  bool saveDimmed = false, openEnabled = false;
  gActions = {ListenToEvents(),
              [] { SetMenuScreenPresenter(CountMenuPictures); },
              [&] {
                MenuHandle file = GetMenuHandle(2);
                saveDimmed = !IsMenuItemEnabled(file, CommandToMenuItem(2, 7));
                openEnabled = IsMenuItemEnabled(file, CommandToMenuItem(2, 4));
              },
              DragInFileMenu(7), DragInFileMenu(3, true), Choose(parts_, "live.ekvx"), DragInFileMenu(3),
              [] { SetMenuScreenPresenter(nullptr); }, Menu(5), Menu(15)};
  EXPECT_EQ(Run(), kExitOk);
  EXPECT_EQ(gNextAction, gActions.size());
  EXPECT_TRUE(saveDimmed);
  EXPECT_TRUE(openEnabled);
  EXPECT_GE(gMenuPictures, 3) << "each press showed the menu";
  EXPECT_EQ(gEvents, (std::vector<std::string>{"0:live.ekvx", "9", "8", "2"}))
      << "only New ran (then Close and Exit from the queue)";
}

// File > Open with the program's own dialog on the screen (the host forced on, as the X window
// sets it): Escape cancels and nothing opens, from the menu and from Control-O; a path typed into the name field and Return opens
// that part; a queued answer is still taken first and the dialog is not drawn.
std::vector<std::function<void(int16_t)>> gDialogSteps;
size_t gDialogStep = 0;
std::vector<int16_t> gDialogWindows;
void PlayDialogStep(int16_t window) {
  if (gDialogStep >= gDialogSteps.size()) return;
  gDialogWindows.push_back(window);
  gDialogSteps[gDialogStep++](window);
}

TEST_F(FileMenuTest, OpenRunsTheDrawnDialogWhenItCanShowAfterAnyQueuedAnswer) {
  struct HostGone {
    ~HostGone() {
      SetFileDialogHost(KvDialogHost{});
      SetFileDialogIdleHook(nullptr);
    }
  } gone;
  gDialogSteps.clear();
  gDialogStep = 0;
  gDialogWindows.clear();
  const std::string part = parts_ + "bracket.ekvx";
  gDialogSteps = {[](int16_t) { PostEvent(keyDown, 0x1B); },
                  [](int16_t) { PostEvent(keyDown, 0x1B); },
                  [part](int16_t w) {
                    TKSetItemText(w, kFDName, part.c_str());
                    PostEvent(keyDown, 0x0D);
                  }};
  gActions = {ListenToEvents(), Choose(parts_, "bracket.ekvx"), Menu(3), Menu(7), Menu(5),
              [] {
                SetFileDialogHost(DrawnFileDialogHost([]() -> int32_t { return 1; }));
                SetFileDialogIdleHook(PlayDialogStep);
              },
              Menu(4),  // Escape: nothing opens
              [] {      // Control-O: the same dialog, Escape again
                EventRecord e{};
                e.what = keyDown;
                e.message = 'o';
                e.modifiers = cmdKey;
                PostEventRecord(e);
              },
              Menu(4),  // the typed path opens the part
              Menu(5), Choose(parts_, "bracket.ekvx"), Menu(4),  // queued: not drawn
              Menu(5), Menu(15)};
  EXPECT_EQ(Run(), kExitOk);
  EXPECT_EQ(gNextAction, gActions.size());
  EXPECT_EQ(gDialogStep, 3u) << "the dialog was drawn for the three opens without a queued answer only";
  EXPECT_EQ(gDialogWindows, (std::vector<int16_t>{20, 20, 20}));
  EXPECT_EQ(gEvents, (std::vector<std::string>{"0:bracket.ekvx", "9", "9", "3:bracket.ekvx", "8", "2", "1:bracket.ekvx",
                                               "8", "2", "1:bracket.ekvx", "8", "2"}));
}

// What the posting form's bar was given during a run, and for each value between the start and
// the end whether the form's window showed the bar filled by that share: the blue run of the
// bar's middle row from its inner left edge, within a pixel of the share of its inner width.
struct BarStep {
  int32_t percent;
  bool drawnAsShown;
};
std::vector<BarStep> gBarSteps;
void RecordFormBar(int32_t percent) {
  SetProgressBarValue(percent);
  bool drawn = true;
  if (percent > 1 && percent < 100) {
    WindowPtr w = GetWindowOfNumber(kPostFormWindow);
    int16_t kind = 0;
    Handle h = nullptr;
    Rect r{0, 0, 0, 0};
    if (w) GetDialogItem(w, kPFProgress, &kind, &h, &r);
    const DecodedPNG img = w ? kvimage::FromPort(GetWindowPort(w)) : DecodedPNG{};
    const int y = (r.top + r.bottom) / 2, inner = r.right - r.left - 4;
    int blue = 0;
    bool gap = false, contiguous = true;
    for (int x = r.left + 2; x < r.right - 2 && y < img.height && x < img.width; ++x) {
      const size_t at = size_t((y * img.width + x) * 3);
      const bool isBlue = img.rgb[at] == 0 && img.rgb[at + 1] == 0 && img.rgb[at + 2] == 0x80;
      if (isBlue && gap) contiguous = false;
      if (isBlue) ++blue; else gap = true;
    }
    const double want = double(inner) * percent / 100.0;
    drawn = w && inner > 20 && contiguous && std::abs(blue - want) <= 1.0;
  }
  gBarSteps.push_back({percent, drawn});
}

// The posting form in the whole program: opened from the actions palette's posting item, the
// demo part's post and NC file chosen through its Browse buttons (the module's queued answers),
// Post runs the posting run in the idle loop until its end fills the bar and names the NC file;
// a second Post stopped at once ends the run and enables Post again (the stopped run leaves its
// NC file as far as it got).
TEST_F(FileMenuTest, ThePostingFormPostsTheDemoPartAndStopEndsARun) {
  const std::string samples = program_ + "samples/";
  const std::string nc = parts_ + "demo-mill.ngc";
  int waits = 0;
  bool formUp = false, postEnabled = false, stopEnabledWhileRunning = false, postEnabledAfterStop = false;
  int32_t endProgress = -2;
  std::string endStatus, stopStatus;
  uintmax_t posted = 0;
  std::vector<std::string> lines;
  std::string ncText;
  const auto waitForTheRun = [&waits] {
    if (bPostIsProcessing && ++waits < 5000) --gNextAction;
  };
  gActions = {Choose(samples, "demo-mill.ekvx"), Menu(4),
              [] { OpenPostDialogItem(); },
              [&] {
                formUp = PostFormIsOpen() && PostDialogIsUp();
                postEnabled = TKIsItemEnabled(kPostFormWindow, kPFPost);
                QueueFileDialogModuleAnswer(kKvAnswerChoose, (program_ + "posts").c_str(), "linuxcnc-mill.post");
                PostFormItemHit(kPFPostBrowse);
                QueueFileDialogModuleAnswer(kKvAnswerChoose, parts_.c_str(), "demo-mill.ngc");
                PostFormItemHit(kPFNCBrowse);
                if (TKGetItemValue(kPostFormWindow, kPFShowLines) == 0) PostFormItemHit(kPFShowLines);
                gBarSteps.clear();
                PostDialogForm recording = PostFormHooks();
                recording.progress = RecordFormBar;
                SetPostDialogForm(recording);
                PostFormItemHit(kPFPost);
                stopEnabledWhileRunning = bPostIsProcessing && TKIsItemEnabled(kPostFormWindow, kPFStop);
              },
              waitForTheRun,
              [&] {
                endProgress = ProgressBarValue();
                endStatus = PostFormStatus();
                posted = fs::exists(nc) ? fs::file_size(nc) : 0;
                lines = PostFormOutputLines();
                ncText = programrun::ReadText(nc);
                SetPostDialogForm(PostFormHooks());
                PostFormItemHit(kPFPost);
                PostFormItemHit(kPFStop);
                stopStatus = PostFormStatus();
                postEnabledAfterStop = !bPostIsProcessing && TKIsItemEnabled(kPostFormWindow, kPFPost);
              },
              [] { ClosePostDialog(); }, [] { OSKQueueMessageBoxAnswer(kIDNO); }, Menu(5), Menu(15)};
  EXPECT_EQ(Run(), kExitOk);
  EXPECT_EQ(gNextAction, gActions.size());
  EXPECT_TRUE(formUp);
  EXPECT_TRUE(postEnabled) << "the demo part has operations ready to post";
  EXPECT_TRUE(stopEnabledWhileRunning);
  EXPECT_EQ(endProgress, 100);
  EXPECT_NE(endStatus.find("demo-mill.ngc"), std::string::npos) << endStatus;
  EXPECT_EQ(stopStatus, "Stopped.");
  EXPECT_TRUE(postEnabledAfterStop);
  EXPECT_GT(posted, 100u) << "the run wrote the NC program";
  // The form showed the run's lines: each one a line of the NC file, the last one its last.
  ASSERT_FALSE(lines.empty());
  for (const std::string& l : lines) EXPECT_NE(ncText.find(l), std::string::npos) << l;
  std::string last = ncText;
  while (!last.empty() && (last.back() == '\n' || last.back() == '\r')) last.pop_back();
  last = last.substr(last.find_last_of("\r\n") == std::string::npos ? 0 : last.find_last_of("\r\n") + 1);
  EXPECT_NE(lines.back().find(last), std::string::npos) << lines.back() << " / " << last;
  // The bar: cleared as the run starts, 1 once the flows are replayed, then a step at each
  // operation the post reaches (its comment in the NC file: "(OP " and its number), the
  // operations reached plus 1 of their count plus 1, and full when the run is released.
  size_t ops = 0;
  for (size_t at = ncText.find("(OP "); at != std::string::npos; at = ncText.find("(OP ", at + 1)) ++ops;
  ASSERT_GT(ops, 1u) << ncText;
  std::vector<int32_t> want = {-1, 1};
  for (size_t k = 1; k <= ops; ++k) want.push_back(int32_t(double(k + 1) / double(ops + 1) * 100.0));
  want.push_back(100);
  std::vector<int32_t> got;
  for (const BarStep& b : gBarSteps) {
    got.push_back(b.percent);
    EXPECT_TRUE(b.drawnAsShown) << "the form's bar at " << b.percent << "% is not drawn filled by that share";
  }
  EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace apptest
