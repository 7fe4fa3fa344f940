// The program's own file dialogs made from the program's file over a test folder: what the list
// shows by filter, the navigation by double clicks, the pop-ups and typed paths, the buttons and
// keys, the save's refusal and replace question, the part pane, the option checks, the position
// hook and the refused long paths. Each dialog runs its modal loop over the event queue; the
// idle hook plays the test's steps one by one while the dialog waits, as a person would.
#include "ui/dialogs/file_dialog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "document/partio/file_dialogs.h"
#include "platform/file_dialogs.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/lists.h"
#include "platform/menus.h"
#include "platform/os.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "platform/tests/support/screen_pixels.h"
#include "platform/windows.h"
#include "services/res_access.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/list_items.h"
#include "toolkit/table/window_table.h"
#include "toolkit/wdef/window_def_procs.h"
#include "ui/tests/support/items_in_content.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::function<void(int16_t)>> gSteps;
size_t gStep = 0;
int gIdleCalls = 0;

void PlayStep(int16_t window) {
  ++gIdleCalls;
  if (gStep < gSteps.size()) gSteps[gStep++](window);
}

void Touch(const fs::path& p) { std::ofstream(p) << "x"; }

// The rows of the dialog's list, as its cells hold them.
std::vector<std::string> Rows(int16_t window) {
  std::vector<std::string> out;
  ListHandle list = TKGetItemList(window, kFDList);
  if (!list) return out;
  const int16_t rows = (*list)->dataBounds.bottom;
  for (int16_t r = 0; r < rows; ++r) {
    char buf[256] = {};
    int16_t len = 255;
    LGetCell(buf, &len, Cell{r, 0}, list);
    out.emplace_back(buf, size_t(len));
  }
  return out;
}

Point GlobalOf(int16_t window, Point local) {
  GrafPtr was = nullptr;
  GetPort(&was);
  SetPort(GetWindowOfNumber(window));
  LocalToGlobal(&local);
  SetPort(was);
  return local;
}

void PostClick(Point global) {
  EventRecord e{};
  e.what = mouseDown;
  e.where = global;
  e.when = TickCount();
  PostEventRecord(e);
  // The press's tracking follows the mouse until it is up: held and released where it was.
  QueueMouseState(global, true);
  QueueMouseState(global, false);
}

void ClickItem(int16_t window, int16_t item) {
  const Rect r = TKGetItemRecRect(window, item);
  PostClick(GlobalOf(window, Point{int16_t((r.top + r.bottom) / 2), int16_t((r.left + r.right) / 2)}));
}

// A click on a row of the list (twice for a double click).
void ClickRow(int16_t window, int16_t row, int times = 1) {
  ListHandle list = TKGetItemList(window, kFDList);
  ASSERT_NE(list, nullptr);
  const Rect view = (*list)->rView;
  const int16_t h = (*list)->cellSize.v;
  const Point local{int16_t(view.top + h * row + h / 2), int16_t(view.left + 10)};
  for (int i = 0; i < times; ++i) PostClick(GlobalOf(window, local));
}

void Key(uint8_t c) { PostEvent(keyDown, intptr_t(c)); }
constexpr uint8_t kReturn = 0x0D, kEscape = 0x1B;

void Type(int16_t window, const std::string& text) {
  TKSetItemText(window, kFDName, text.c_str());
}

std::string NameField(int16_t window) {
  char buf[1024] = {};
  TKGetItemTextN(window, kFDName, buf, int32_t(sizeof buf));
  return buf;
}

std::string ListText(int16_t list, int16_t index) {
  Str255 s{};
  GetIndString(s, list, index);
  return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

// A text of the dialogs' list with its value put where "%s" stands.
std::string DialogListText(int16_t index, const std::string& value = "") {
  std::string t = ListText(kFileDialogTexts, index);
  if (const size_t at = t.find("%s"); at != std::string::npos) t.replace(at, 2, value);
  return t;
}

int32_t gKept[2] = {0, 0};
bool gHaveKept = false;
int32_t Position(const char*, int32_t* pos, int32_t load) {
  if (load) {
    if (!gHaveKept) return 0;
    pos[0] = gKept[0];
    pos[1] = gKept[1];
    return 1;
  }
  gKept[0] = pos[0];
  gKept[1] = pos[1];
  gHaveKept = true;
  return 0;
}

int32_t PartInfo(const char*, const char* name, char* t1, char* t2, char* t3, char* note) {
  if (std::string(name) != "a.ekvx") return -1;
  std::strcpy(t1, "Aluminium");
  std::strcpy(t2, "6061");
  std::strcpy(t3, "T6");
  std::strcpy(note, "Saved by version 26");
  return 0;
}

class FileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    Rect device{0, 0, 1024, 1280};
    ASSERT_EQ(SetMainDeviceBounds(&device), noErr);
    FlushEvents(everyEvent, 0);
    ClearQueuedMouseStates();
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0);
    language_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(language_, 0);
    saved_ = refnums;
    refnums.appRefNum = program_;
    refnums.lumStrRefNum = language_;
    UseResFile(language_);
    OSKClearMessageBoxLog();
    dir_ = fs::temp_directory_path() / ("kv_file_dialog_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "posts");
    for (const char* n : {"a.ekvx", "B.EKVX", "notes.txt", ".hidden.ekvx"}) Touch(dir_ / n);
    Touch(dir_ / "posts" / "linuxcnc-mill.post");
    Touch(dir_ / "posts" / "readme.txt");
    gSteps.clear();
    gStep = 0;
    gIdleCalls = 0;
    gHaveKept = false;
    SetFileDialogIdleHook(PlayStep);
  }
  void TearDown() override {
    SetFileDialogIdleHook(nullptr);
    FlushEvents(everyEvent, 0);
    ClearQueuedMouseStates();
    OSKClearMessageBoxLog();
    fs::remove_all(dir_);
    refnums = saved_;
    if (language_ > 0) CloseResFile(language_);
    if (program_ > 0) CloseResFile(program_);
    InitWindows();
  }
  FileDialogRequest Open(const std::string& filters = "Part Files (*.ekvx)|*.ekvx|Text (*.txt)|*.TXT|") const {
    FileDialogRequest r;
    r.kind = FileDialogKind::kOpen;
    r.dlogId = kFileOpenDlog;
    r.title = "Open Part";
    r.folder = dir_.string();
    r.filters = ParseDialogFilters(filters.c_str());
    return r;
  }
  FileDialogRequest Save(const std::string& name) const {
    FileDialogRequest r = Open("Part Files (*.ekvx)|*.ekvx|");
    r.kind = FileDialogKind::kSave;
    r.dlogId = kFileSaveDlog;
    r.title = "Save Part As";
    r.name = name;
    r.validate = ValidateSaveAsTarget;
    return r;
  }
  fs::path dir_;
  RefNums saved_;
  int16_t program_ = -1, language_ = -1;
};

TEST(FileDialogListing, PatternsMatchByPiecesAndWildcardsWithoutRegardToCase) {
  struct Case {
    const char* name;
    const char* patterns;
    bool match;
  };
  const Case cases[] = {
      {"a.ekvx", "*.ekvx", true},        {"B.EKVX", "*.ekvx", true},    {"notes.txt", "*.ekvx", false},
      {"notes.txt", "*.ekvx;*.txt", true}, {"notes.txt", "*.ekvx; *.TXT", true},
      {"a.ekvx", "?.ekvx", true},        {"ab.ekvx", "?.ekvx", false},  {"x.ekvx.bak", "*.ekvx", false},
      {"anything", "", true},            {"anything", "*", true},       {"a.b.c", "*.c", true},
      {"a", "*.*", false},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchesDialogPatterns(c.name, c.patterns), c.match) << c.name << " " << c.patterns;
}

TEST(FileDialogListing, FiltersAreReadFromTheModulesPairs) {
  const auto f = ParseDialogFilters("Part Files (*.ekvx)|*.ekvx|All (*.*)|*.*|");
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0].display, "Part Files (*.ekvx)");
  EXPECT_EQ(f[1].patterns, "*.*");
  EXPECT_TRUE(ParseDialogFilters("").empty());
}

TEST(FileDialogListing, TypedNamesAndPathsResolveAgainstTheShownFolder) {
  struct Case {
    const char* typed;
    const char* folder;
    const char* name;
  };
  const Case cases[] = {
      {"a.ekvx", "/w/parts", "a.ekvx"},        {"posts/x.post", "/w/parts/posts", "x.post"},
      {"/tmp/out.ngc", "/tmp", "out.ngc"},     {"../other/b.ekvx", "/w/other", "b.ekvx"},
      {"./c.ekvx", "/w/parts", "c.ekvx"},      {"posts/", "/w/parts/posts", ""},
      {"..", "/w", ""},                        {"/a.ekvx", "/", "a.ekvx"},
  };
  for (const Case& c : cases) {
    std::string folder, name;
    ResolveDialogName("/w/parts", c.typed, &folder, &name);
    EXPECT_EQ(folder, c.folder) << c.typed;
    EXPECT_EQ(name, c.name) << c.typed;
  }
}

TEST(FileDialogListing, PathsBeyondTheModulesBuffersAreRefusedNeverCut) {
  EXPECT_EQ(DialogPathRefusal(std::string(511, 'f'), std::string(255, 'n')), "");
  EXPECT_NE(DialogPathRefusal(std::string(512, 'f'), "n").find("511"), std::string::npos);
  EXPECT_NE(DialogPathRefusal("/f", std::string(256, 'n')).find("255"), std::string::npos);
  EXPECT_EQ(DialogFolderParents("/w/parts/posts"), (std::vector<std::string>{"/w/parts/posts", "/w/parts", "/w", "/"}));
}

TEST_F(FileDialogTest, TheOpenDialogListsSubFoldersThenTheFilesOfTheFilter) {
  const DialogFolderListing l = ListDialogFolder(dir_.string(), "*.ekvx", false);
  std::vector<std::string> names;
  for (const auto& e : l.entries) names.push_back(e.name + (e.folder ? "/" : ""));
  EXPECT_EQ(names, (std::vector<std::string>{"posts/", "a.ekvx", "B.EKVX"}));
  EXPECT_FALSE(ListDialogFolder((dir_ / "missing").string(), "", false).readable);

  std::vector<std::string> shown, inPosts, textFilter;
  gSteps = {
      [&](int16_t w) {
        shown = Rows(w);
        ClickRow(w, 0, 2);  // double click on "posts"
      },
      [&](int16_t w) {
        inPosts = Rows(w);
        PostMenuChoice(kFileFolderMenu, 2);  // back to the test folder through the path pop-up
        ClickItem(w, kFDFolder);
      },
      [&](int16_t w) {
        PostMenuChoice(kFileFilterMenu, 2);
        ClickItem(w, kFDFilter);
      },
      [&](int16_t w) {
        textFilter = Rows(w);
        ClickItem(w, kFDCancel);
      },
  };
  const FileDialogResult r = RunFileDialog(Open());
  EXPECT_FALSE(r.chosen);
  EXPECT_EQ(gStep, gSteps.size());
  EXPECT_EQ(shown, (std::vector<std::string>{"posts/", "a.ekvx", "B.EKVX"}));
  EXPECT_EQ(inPosts, (std::vector<std::string>{}));  // "*.ekvx" matches nothing there
  EXPECT_EQ(textFilter, (std::vector<std::string>{"posts/", "notes.txt"}));
  EXPECT_EQ(OpenFileDialogWindow(), 0);
  EXPECT_EQ(GetWindowOfNumber(20), nullptr);
}

// The screen's dark (text) pixels in a row's band of the list, its frame left out.
int InkInRow(const DecodedPNG& screen, int16_t window, int16_t row) {
  ListHandle list = TKGetItemList(window, kFDList);
  if (!list) return -1;
  const Rect view = (*list)->rView;
  const int16_t h = (*list)->cellSize.v;
  const Point topLeft = GlobalOf(window, Point{int16_t(view.top + h * row), int16_t(view.left + 2)});
  const Point bottomRight = GlobalOf(window, Point{int16_t(view.top + h * (row + 1)), int16_t(view.right - 2)});
  int ink = 0;
  for (int y = topLeft.v; y < bottomRight.v; ++y)
    for (int x = topLeft.h; x < bottomRight.h; ++x) {
      const uint8_t* p = &screen.rgb[(size_t(y) * size_t(screen.width) + size_t(x)) * 3];
      if (p[0] < 0x80 && p[1] < 0x80 && p[2] < 0x80) ++ink;
    }
  return ink;
}

// A pop-up followed live sees the button held while it is: a release left in the queue from the
// click that opened the dialog is not taken for the press's own.
bool gHeldWhenTracked = false;
int32_t TrackWhileHeld(MenuHandle menu, int16_t, int16_t, int16_t) {
  gHeldWhenTracked = StillDown();
  return gHeldWhenTracked ? int32_t((int32_t((*menu)->menuID) << 16) | 2) : 0;
}

TEST_F(FileDialogTest, AFolderPopUpPressedAfterAnEarlierClickIsFollowedWhileTheButtonIsHeld) {
  const PopUpMenuTracker saved = GetPopUpMenuTracker();
  SetPopUpMenuTracker(TrackWhileHeld);
  gHeldWhenTracked = false;
  std::vector<std::string> shown;
  gSteps = {
      [&](int16_t w) {
        // The release of the click that opened the dialog, then a press on the folder pop-up
        // that stays down.
        PostEvent(mouseUp, 0);
        const Rect r = TKGetItemRecRect(w, kFDFolder);
        const Point at = GlobalOf(w, Point{int16_t((r.top + r.bottom) / 2), int16_t((r.left + r.right) / 2)});
        SetMouseState(at, true);
        EventRecord e{};
        e.what = mouseDown;
        e.where = at;
        e.when = TickCount();
        PostEventRecord(e);
      },
      [&](int16_t w) {
        SetMouseState(Point{0, 0}, false);
        shown = Rows(w);
        ClickItem(w, kFDCancel);
      },
  };
  FileDialogRequest r = Open();
  r.folder = (dir_ / "posts").string();
  const FileDialogResult result = RunFileDialog(r);
  SetPopUpMenuTracker(saved);
  EXPECT_FALSE(result.chosen);
  EXPECT_TRUE(gHeldWhenTracked);
  // The pop-up's second entry, the parent, was entered.
  EXPECT_EQ(shown, (std::vector<std::string>{"posts/", "a.ekvx", "B.EKVX"}));
}

TEST_F(FileDialogTest, TheScreenShowsTheListedRowsAndEveryItemBelowTheTitle) {
  // The program's frames, which keep a dialog's title in the top of its port.
  SetWdefProc(0, WindowDefProc0);
  struct Restore {
    ~Restore() { SetWdefProc(0, nullptr); }
  } restore;
  std::vector<int> shown, inPosts;
  std::vector<std::string> outside;
  const auto itemsInside = [&](int16_t w, const char* dialog) {
    for (const std::string& o : uitest::ItemsOutsideContent(w, kFDChoose, kFDName, dialog)) outside.push_back(o);
  };
  gSteps = {
      [&](int16_t w) {
        itemsInside(w, "open");
        const DecodedPNG screen = xtest::ComposedScreenRGB();
        for (int16_t row = 0; row < 4; ++row) shown.push_back(InkInRow(screen, w, row));
        ClickRow(w, 0, 2);  // into "posts", where "*.ekvx" matches nothing
      },
      [&](int16_t w) {
        const DecodedPNG screen = xtest::ComposedScreenRGB();
        for (int16_t row = 0; row < 3; ++row) inPosts.push_back(InkInRow(screen, w, row));
        Key(kEscape);
      },
  };
  EXPECT_FALSE(RunFileDialog(Open()).chosen);
  ASSERT_EQ(shown.size(), 4u);
  for (int16_t row = 0; row < 3; ++row) EXPECT_GT(shown[size_t(row)], 10) << "row " << row << " is drawn blank";
  EXPECT_EQ(shown[3], 0) << "past the last row the list is empty";
  EXPECT_EQ(inPosts, (std::vector<int>{0, 0, 0})) << "the rows of the folder left are still drawn";

  for (const auto& [dlog, name] : {std::pair{kFileNewDlog, "new part save"}, std::pair{kFileSaveDlog, "save"}}) {
    gStep = 0;
    gSteps = {[&, name = name](int16_t w) {
      itemsInside(w, name);
      Key(kEscape);
    }};
    FileDialogRequest r = Save("part.ekvx");
    r.dlogId = dlog;
    EXPECT_FALSE(RunFileDialog(r).chosen);
    EXPECT_EQ(gStep, 1u);
  }
  EXPECT_EQ(outside, std::vector<std::string>{}) << "items under the dialog's title";
}

TEST_F(FileDialogTest, AClickPutsTheFileIntoTheNameFieldAndReturnOrADoubleClickChoosesIt) {
  std::string field;
  gSteps = {[&](int16_t w) {
              ClickRow(w, 1);
            },
            [&](int16_t w) {
              field = NameField(w);
              Key(kReturn);
            }};
  FileDialogResult r = RunFileDialog(Open());
  EXPECT_EQ(field, "a.ekvx");
  ASSERT_TRUE(r.chosen);
  EXPECT_EQ(r.folder, dir_.string());
  EXPECT_EQ(r.name, "a.ekvx");
  EXPECT_EQ(r.filterIndex, 1);

  gStep = 0;
  gSteps = {[&](int16_t w) { ClickRow(w, 2, 2); }};
  r = RunFileDialog(Open());
  ASSERT_TRUE(r.chosen);
  EXPECT_EQ(r.name, "B.EKVX");

  // A typed path relative to the shown folder, in a filter the list does not show.
  gStep = 0;
  gSteps = {[&](int16_t w) {
    Type(w, "posts/linuxcnc-mill.post");
    ClickItem(w, kFDChoose);
  }};
  r = RunFileDialog(Open());
  ASSERT_TRUE(r.chosen);
  EXPECT_EQ(r.folder, (dir_ / "posts").string());
  EXPECT_EQ(r.name, "linuxcnc-mill.post");
}

TEST_F(FileDialogTest, EscapeOrTheEndOfTheInputCancelsAndAMissingFileIsSaidNotChosen) {
  gSteps = {[&](int16_t) { Key(kEscape); }};
  EXPECT_FALSE(RunFileDialog(Open()).chosen);
  EXPECT_EQ(gStep, 1u);
  // Nothing more comes headless: the dialog cancels.
  gSteps.clear();
  gStep = 0;
  EXPECT_FALSE(RunFileDialog(Open()).chosen);
  // A name that names no file: said in a box, the dialog stays.
  gSteps = {[&](int16_t w) {
              Type(w, "nothing.ekvx");
              Key(kReturn);
            },
            [&](int16_t) { Key(kEscape); }};
  gStep = 0;
  EXPECT_FALSE(RunFileDialog(Open()).chosen);
  EXPECT_EQ(gStep, 2u);
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_NE(OSKMessageBoxLog()[0].text.find("nothing.ekvx"), std::string::npos);
}

TEST_F(FileDialogTest, ASaveShowsTheValidationRefusalAndAsksBeforeReplacing) {
  // A folder that cannot be written to: it does not exist (a read-only folder is another case of
  // the same hook, which root would pass).
  gSteps = {[&](int16_t w) {
              Type(w, "nowhere/new.ekvx");
              Key(kReturn);
            },
            [&](int16_t w) {
              // The refusal was shown; the dialog is still open with the typed text.
              EXPECT_EQ(NameField(w), "nowhere/new.ekvx");
              Type(w, "a.ekvx");
              OSKQueueMessageBoxAnswer(kIDNO);
              Key(kReturn);
            },
            [&](int16_t w) {
              Type(w, "a.ekvx");
              OSKQueueMessageBoxAnswer(kIDYES);
              Key(kReturn);
            }};
  const FileDialogResult r = RunFileDialog(Save("untitled.ekvx"));
  ASSERT_TRUE(r.chosen);
  EXPECT_EQ(r.name, "a.ekvx");
  EXPECT_EQ(gStep, 3u);
  const auto& log = OSKMessageBoxLog();
  ASSERT_EQ(log.size(), 3u);
  char title[256] = {}, message[256] = {};
  ASSERT_NE(ValidateSaveAsTarget((dir_ / "nowhere").c_str(), "new.ekvx", title, message), 0);
  EXPECT_EQ(log[0].text, message);
  EXPECT_NE(log[1].text.find("replace"), std::string::npos);
  EXPECT_EQ(log[1].answer, kIDNO);
  EXPECT_EQ(log[2].answer, kIDYES);
  // The offered name is in the field from the start, and a new name is taken as it stands.
  std::string offered;
  gStep = 0;
  gSteps = {[&](int16_t w) {
    offered = NameField(w);
    Key(kReturn);
  }};
  const FileDialogResult fresh = RunFileDialog(Save("untitled.ekvx"));
  EXPECT_EQ(offered, "untitled.ekvx");
  ASSERT_TRUE(fresh.chosen);
  EXPECT_EQ(fresh.name, "untitled.ekvx");
}

TEST_F(FileDialogTest, AFolderOrNameTooLongForTheModuleIsRefusedAndTheDialogStays) {
  // A folder of more than 511 characters, reached by entering it.
  fs::path deep = dir_;
  while (deep.string().size() <= kDialogFolderMax) deep /= std::string(100, 'd');
  fs::create_directories(deep);
  Touch(deep / "p.ekvx");
  FileDialogRequest r = Open();
  r.folder = deep.parent_path().string();
  gSteps = {[&](int16_t w) { ClickRow(w, 0, 2); },
            [&](int16_t w) {
              EXPECT_EQ(Rows(w), (std::vector<std::string>{"p.ekvx"}));
              ClickRow(w, 0, 2);
            },
            [&](int16_t w) {
              Type(w, std::string(300, 'n') + ".ekvx");
              Key(kReturn);
            },
            [&](int16_t) { Key(kEscape); }};
  EXPECT_FALSE(RunFileDialog(r).chosen);
  EXPECT_EQ(gStep, 4u);
  ASSERT_EQ(OSKMessageBoxLog().size(), 2u);
  EXPECT_NE(OSKMessageBoxLog()[0].text.find("511"), std::string::npos);
  EXPECT_NE(OSKMessageBoxLog()[1].text.find("511"), std::string::npos);
  // A name over 255 characters in a short folder.
  OSKClearMessageBoxLog();
  gStep = 0;
  gSteps = {[&](int16_t w) {
              Type(w, std::string(300, 'n') + ".ekvx");
              Key(kReturn);
            },
            [&](int16_t) { Key(kEscape); }};
  EXPECT_FALSE(RunFileDialog(Save("x.ekvx")).chosen);
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_NE(OSKMessageBoxLog()[0].text.find("255"), std::string::npos);
}

TEST_F(FileDialogTest, ThePartPaneTheOptionsAndTheKeptPlace) {
  FileDialogRequest r = Open();
  r.partInfo = PartInfo;
  r.options = true;
  r.option1 = 1;
  r.position = Position;
  std::string pane[4];
  gSteps = {[&](int16_t w) { ClickRow(w, 1); },
            [&](int16_t w) {
              for (int i = 0; i < 4; ++i) {
                char t[256] = {};
                TKGetItemText(w, int16_t(kFDInfo1 + i), t);
                pane[i] = t;
              }
              ClickItem(w, kFDOption1);
              ClickItem(w, kFDOption2);
              Key(kReturn);
            }};
  FileDialogResult res = RunFileDialog(r);
  ASSERT_TRUE(res.chosen);
  EXPECT_EQ(pane[0], "Aluminium");
  EXPECT_EQ(pane[3], "Saved by version 26");
  EXPECT_EQ(res.option1, 0);
  EXPECT_EQ(res.option2, 1);
  ASSERT_TRUE(gHaveKept);
  // The place kept is where the next dialog of that title opens.
  gKept[0] = 300;
  gKept[1] = 200;
  Point at{0, 0};
  gStep = 0;
  gSteps = {[&](int16_t w) {
    at = GlobalOf(w, Point{0, 0});
    Key(kEscape);
  }};
  RunFileDialog(r);
  EXPECT_EQ(at.h, 300);
  EXPECT_EQ(at.v, 200);
}

TEST_F(FileDialogTest, TheFolderChooserListsFoldersOnly) {
  FileDialogRequest r = Open();
  r.kind = FileDialogKind::kFolder;
  std::vector<std::string> rows;
  gSteps = {[&](int16_t w) {
    rows = Rows(w);
    ClickRow(w, 0);
    Key(kReturn);
  }};
  const FileDialogResult res = RunFileDialog(r);
  EXPECT_EQ(rows, (std::vector<std::string>{"posts/"}));
  ASSERT_TRUE(res.chosen);
  EXPECT_EQ(res.folder, (dir_ / "posts").string());
}

int32_t gCanShow = 1;
int32_t CanShow() { return gCanShow; }

TEST_F(FileDialogTest, TheHostTableRunsTheDrawnDialogIntoTheModulesBuffers) {
  const KvDialogHost host = DrawnFileDialogHost(CanShow);
  ASSERT_NE(host.canShow, nullptr);
  gCanShow = 1;
  EXPECT_EQ(host.canShow(), 1);
  char folder[512] = {}, name[256] = {};
  std::snprintf(folder, sizeof folder, "%s", dir_.c_str());
  int32_t index = 1;
  int16_t shownIn = 0;
  gSteps = {[&](int16_t w) {
    shownIn = w;
    ClickRow(w, 2, 2);
  }};
  ASSERT_EQ(host.doOpenBasic("Open Part", folder, name, "Part Files (*.ekvx)|*.ekvx|", &index, nullptr, 0, nullptr), 0);
  EXPECT_EQ(shownIn, 20);
  EXPECT_EQ(std::string(folder), dir_.string());
  EXPECT_STREQ(name, "B.EKVX");
  // A new part's save shows in window 21, the other saves in 22; Cancel leaves the buffers. The
  // titles the program's New, Save As and Save a Copy give (texts 38, 39 and 41 of list 6) too.
  const std::string newTitle = ListText(6, 38), saveAsTitle = ListText(6, 39), copyTitle = ListText(6, 41);
  ASSERT_FALSE(newTitle.empty() || saveAsTitle.empty() || copyTitle.empty());
  for (const auto& [title, window] : {std::pair<const char*, int16_t>{"New Part", 21},
                                      {"Save Part As", 22},
                                      {newTitle.c_str(), 21},
                                      {saveAsTitle.c_str(), 22},
                                      {copyTitle.c_str(), 22}}) {
    gStep = 0;
    gSteps = {[&](int16_t w) {
      shownIn = w;
      ClickItem(w, kFDCancel);
    }};
    std::snprintf(name, sizeof name, "offered.ekvx");
    EXPECT_EQ(host.doSaveAs(title, folder, name, "Part Files (*.ekvx)|*.ekvx|", &index, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(shownIn, window) << title;
    EXPECT_STREQ(name, "offered.ekvx");
  }
  gCanShow = 0;
  EXPECT_EQ(host.canShow(), 0);
  gCanShow = 1;
}

TEST_F(FileDialogTest, TheMessagesQuestionsAndOptionTitlesAreTheLanguageFilesTexts) {
  for (int16_t i = 1; i <= 7; ++i) ASSERT_FALSE(ListText(kFileDialogTexts, i).empty()) << "text " << i;
  // A folder that cannot be read says so in the dialog.
  std::string message;
  gSteps = {[&](int16_t w) {
    char t[256] = {};
    TKGetItemText(w, kFDMessage, t);
    message = t;
    Key(kEscape);
  }};
  FileDialogRequest unreadable = Open();
  unreadable.folder = (dir_ / "gone").string();
  EXPECT_FALSE(RunFileDialog(unreadable).chosen);
  EXPECT_EQ(message, DialogListText(1));
  // A missing file of an open and the replace question of a save name what they are about.
  gStep = 0;
  gSteps = {[&](int16_t w) {
              Type(w, "gone.ekvx");
              Key(kReturn);
            },
            [&](int16_t) { Key(kEscape); }};
  EXPECT_FALSE(RunFileDialog(Open()).chosen);
  gStep = 0;
  gSteps = {[&](int16_t w) {
              Type(w, "a.ekvx");
              OSKQueueMessageBoxAnswer(kIDNO);
              Key(kReturn);
            },
            [&](int16_t) { Key(kEscape); }};
  EXPECT_FALSE(RunFileDialog(Save("x.ekvx")).chosen);
  const auto& log = OSKMessageBoxLog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].text, DialogListText(4, (dir_ / "gone.ekvx").string()));
  EXPECT_EQ(log[1].text, DialogListText(5, "a.ekvx"));
  // The refusals of paths too long for the module's buffers.
  EXPECT_EQ(DialogPathRefusal(std::string(512, 'f'), "n"), DialogListText(2, "511"));
  EXPECT_EQ(DialogPathRefusal("/f", std::string(256, 'n')), DialogListText(3, "255"));
  // The open dialog with options titles its checks by what the load does with them.
  const KvDialogHost host = DrawnFileDialogHost(CanShow);
  gCanShow = 1;
  std::string titles[2];
  gStep = 0;
  gSteps = {[&](int16_t w) {
    for (int i = 0; i < 2; ++i) {
      char t[256] = {};
      TKGetItemText(w, int16_t(kFDOption1 + i), t);
      titles[i] = t;
    }
    Key(kEscape);
  }};
  char folder[512] = {}, name[256] = {};
  std::snprintf(folder, sizeof folder, "%s", dir_.c_str());
  int32_t index = 1, option1 = 1, option2 = 0;
  EXPECT_EQ(host.doOpenPRC("Open Tools", folder, name, "Tool Lists (*.tlst)|*.tlst|", &index, &option1, &option2,
                           nullptr, 0, nullptr),
            1);
  EXPECT_EQ(titles[0], DialogListText(6));
  EXPECT_EQ(titles[1], DialogListText(7));
}

TEST_F(FileDialogTest, TheToolboxsOwnDialogsRunTheSameDialogAfterAnyQueuedAnswer) {
  DrawnFileDialogHost(CanShow);
  gCanShow = 1;
  SetShownFileDialog(ShowToolboxFileDialog);
  ClearFileDialogLog();
  zmk_set_sf_dir(0, dir_.c_str());
  // Queued first: the dialog is not drawn.
  QueueFileDialogAnswer((dir_ / "notes.txt").c_str());
  SFReply reply{};
  Str255 prompt;
  c2pstrcpy(prompt, "Choose a file");
  SFPGetFile(Point{0, 0}, prompt, nullptr, 0, nullptr, nullptr, &reply, 0, nullptr);
  EXPECT_TRUE(reply.good);
  EXPECT_EQ(gIdleCalls, 0);
  // Nothing queued: the drawn dialog, every file listed.
  std::vector<std::string> rows;
  gSteps = {[&](int16_t w) {
    rows = Rows(w);
    ClickRow(w, 3, 2);
  }};
  SFPGetFile(Point{0, 0}, prompt, nullptr, 0, nullptr, nullptr, &reply, 0, nullptr);
  EXPECT_EQ(rows, (std::vector<std::string>{"posts/", "a.ekvx", "B.EKVX", "notes.txt"}));
  ASSERT_TRUE(reply.good);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(reply.fName + 1), reply.fName[0]), "notes.txt");
  // Cancel on the screen is a cancel; a dialog that cannot show cancels without drawing.
  gStep = 0;
  gSteps = {[&](int16_t) { Key(kEscape); }};
  SFPPutFile(Point{0, 0}, prompt, nullptr, nullptr, &reply, 0, nullptr);
  EXPECT_FALSE(reply.good);
  EXPECT_EQ(gStep, 1u);
  gCanShow = 0;
  const int before = gIdleCalls;
  SFPGetFile(Point{0, 0}, prompt, nullptr, 0, nullptr, nullptr, &reply, 0, nullptr);
  EXPECT_FALSE(reply.good);
  EXPECT_EQ(gIdleCalls, before);
  gCanShow = 1;
  SetShownFileDialog(nullptr);
  zmk_set_sf_dir(0, "");
  ClearFileDialogLog();
}

}  // namespace
