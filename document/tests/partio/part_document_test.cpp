// The part flows: new, open, save, save as, save a copy and close, with their events, the
// part's status record and the failures that must leave the old file and the part as they were.
#include "document/tests/partio/partio_fixture.h"
#include "geometry/plane_geom.h"
#include "services/folders.h"

namespace parttest {
namespace {

// Drives whole part flows on real files in a test folder and checks the file's bytes, the event
// log, the changed flag and the status record after them. A test changes the part through a small
// resource of its own, saves or closes, and reopens the file to see which value was kept. Write
// failures come from a hook that refuses paths with a given prefix, and questions to the user are
// answered from a queue filled beforehand. The order of the steps inside a flow is recorded by an
// observer into one shared list.
class PartDocumentTest : public PartFlowTest {
 protected:
  std::string Path(const std::string& name) const { return dir_ + "parts/" + name; }

  // A change of the part that a reopen shows: a resource of its own.
  static void ChangePart(uint8_t value) {
    // The old resource is removed first, so a second call replaces the value instead of adding
    // another with the same number. The first byte is what the tests compare after a reopen.
    DeleteResFromFile(refnums.docRefNum, FourCC("TEST"), 1, false);
    AddRes(refnums.docRefNum, FourCC("TEST"), 1, {value, 2, 3});
    SetPartChanged(true);
  }

  // FailWritesInto is given only the path to be written, so the prefix to compare it with is kept
  // here.
  static inline std::string gFailPath;
  // rfind from position 0 can match only at the start, which makes this a prefix test. With the
  // prefix set to the "other/" folder, "other/new.ekvx" fails with -34 while a file in "parts/" is
  // written.
  static OSErr FailWritesInto(const char* path) {
    return std::string(path).rfind(gFailPath, 0) == 0 ? OSErr(-34) : OSErr(noErr);  // dskFulErr
  }
  void FailWritesIn(const std::string& prefix) {
    gFailPath = prefix;
    // The hooks are read, changed and set again, so that the other hooks stay as they were.
    PartIoHooks hooks = GetPartIoHooks();
    hooks.writeFault = FailWritesInto;
    SetPartIoHooks(hooks);
  }
  void StopFailing() {
    PartIoHooks hooks = GetPartIoHooks();
    hooks.writeFault = nullptr;
    SetPartIoHooks(hooks);
  }
};

TEST_F(PartDocumentTest, NewPartIsWrittenAtOnceAndGoesAwayWhenClosedUnsaved) {
  ListenToFileEvents();
  ASSERT_TRUE(NewPart("new.ekvx"));
  EXPECT_TRUE(fs::exists(Path("new.ekvx")));
  // Status 1 is a part whose file the program made and the user has not saved yet; 2 is a saved
  // one. Closing without a save deletes the file of a part with status 1.
  EXPECT_EQ(GetPartStatus(), 1);
  EXPECT_FALSE(IsPartChanged());
  EXPECT_EQ(EventLog(), (std::vector<std::string>{"0:" + Path("new.ekvx"), "9"}));
  EXPECT_EQ(std::string(GetCurrentPartPath()), Path("new.ekvx"));

  ChangePart(1);
  EventLog().clear();
  // With the first argument true the close asks nothing, and the second then decides: false drops
  // the changes, true saves them.
  EXPECT_TRUE(ClosePart(true, false));
  EXPECT_FALSE(rPart.open);
  EXPECT_FALSE(fs::exists(Path("new.ekvx")));
  EXPECT_EQ(EventLog(), (std::vector<std::string>{"8", "2"}));
  EXPECT_EQ(refnums.docRefNum, -1);
}

TEST_F(PartDocumentTest, UnchangedSaveWritesNothingButMarksThePartSaved) {
  ASSERT_TRUE(NewPart("kept.ekvx"));
  const auto before = ReadBytes(Path("kept.ekvx"));
  ListenToFileEvents();
  EXPECT_TRUE(SaveCurrentPart(1, false, 0));
  EXPECT_EQ(GetPartStatus(), 2);
  EXPECT_EQ(ReadBytes(Path("kept.ekvx")), before);
  // There is no event 9 because nothing is written. The step from status 1 to 2 is what lets the
  // file outlive the close below.
  EXPECT_EQ(EventLog(), (std::vector<std::string>{"3:" + Path("kept.ekvx")}));
  EXPECT_TRUE(ClosePart(true, false));
  EXPECT_TRUE(fs::exists(Path("kept.ekvx")));
}

TEST_F(PartDocumentTest, SavedPartComesBackAsItWasSaved) {
  ASSERT_TRUE(NewPart("round.ekvx"));
  ChangePart(42);
  ListenToFileEvents();
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  EXPECT_FALSE(IsPartChanged());
  // Event 9 comes before the write and 3 after its success, so a save that fails logs the 9 alone.
  EXPECT_EQ(EventLog(), (std::vector<std::string>{"9", "3:" + Path("round.ekvx")}));
  ASSERT_TRUE(ClosePart(true, false));
  EXPECT_TRUE(fs::exists(Path("round.ekvx")));

  EventLog().clear();
  ASSERT_TRUE(Open("round.ekvx"));
  EXPECT_EQ(ResBytes(refnums.docRefNum, FourCC("TEST"), 1), (std::vector<uint8_t>{42, 2, 3}));
  EXPECT_FALSE(IsPartChanged());
  EXPECT_EQ(GetPartStatus(), 2);
  EXPECT_EQ(EventLog(), (std::vector<std::string>{"1:" + Path("round.ekvx")}));
}

TEST_F(PartDocumentTest, CloseAsksAndCancelKeepsThePartOpen) {
  ASSERT_TRUE(NewPart("ask.ekvx"));
  ChangePart(5);
  // The answers are the Windows message box results: 1 is OK, 2 cancel, 6 yes and 7 no. They have
  // to be queued before the call that asks.
  OSKQueueMessageBoxAnswer(2);  // cancel
  EXPECT_FALSE(ClosePart(false, false));
  EXPECT_TRUE(rPart.open);
  OSKQueueMessageBoxAnswer(6);  // yes: saved, then closed
  EXPECT_TRUE(ClosePart(false, false));
  EXPECT_FALSE(rPart.open);
  ASSERT_TRUE(Open("ask.ekvx"));
  EXPECT_EQ(ResBytes(refnums.docRefNum, FourCC("TEST"), 1)[0], 5);
}

TEST_F(PartDocumentTest, FailedSaveLeavesTheOldFileAndThePartChanged) {
  ASSERT_TRUE(NewPart("keep.ekvx"));
  ChangePart(1);
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  const auto before = ReadBytes(Path("keep.ekvx"));
  ChangePart(2);
  ListenToFileEvents();
  // The prefix is the whole folder, so a write to a neighbouring file there would fail as well,
  // not just one to keep.ekvx.
  FailWritesIn(dir_ + "parts/");
  EXPECT_FALSE(SaveCurrentPart(1, true, 0));
  EXPECT_EQ(ReadBytes(Path("keep.ekvx")), before);
  EXPECT_TRUE(IsPartChanged());
  EXPECT_EQ(EventLog(), (std::vector<std::string>{"9"}));  // no event 3

  // Closing with a save that fails keeps the part open with its changes.
  EXPECT_FALSE(ClosePart(true, true));
  EXPECT_TRUE(rPart.open);
  StopFailing();
  EXPECT_TRUE(ClosePart(true, true));
  ASSERT_TRUE(Open("keep.ekvx"));
  // The value 2 went through two failed saves and was written by the third, so a failure loses no
  // change.
  EXPECT_EQ(ResBytes(refnums.docRefNum, FourCC("TEST"), 1)[0], 2);
}

TEST_F(PartDocumentTest, SaveAsOntoItsOwnPathIsAPlainSaveAndAnotherCaseIsANewFile) {
  ASSERT_TRUE(NewPart("Part.ekvx"));
  ChangePart(1);
  ListenToFileEvents();
  Str255 name;
  Counted(name, "Part.ekvx");
  ASSERT_TRUE(SavePartAs(name, PartsFolder()));
  EXPECT_EQ(EventLog().back(), "3:" + Path("Part.ekvx"));

  ChangePart(2);
  EventLog().clear();
  Counted(name, "part.ekvx");
  ASSERT_TRUE(SavePartAs(name, PartsFolder()));
  // Event 4 is a save under a new path, while 3 above was a save onto the part's own. The two
  // names differ only in the case of one letter, so the test needs a file system that tells them
  // apart.
  EXPECT_EQ(EventLog().back(), "4:" + Path("part.ekvx"));
  EXPECT_EQ(CurrentPartFullPath(), Path("part.ekvx"));
  EXPECT_TRUE(fs::exists(Path("part.ekvx")));
  EXPECT_TRUE(fs::exists(Path("Part.ekvx")));  // saved by the user before: it stays
  EXPECT_FALSE(IsPartChanged());
}

TEST_F(PartDocumentTest, SaveAsOfANeverSavedPartDeletesTheOldFileAfterTheNewOneIsWritten) {
  ASSERT_TRUE(NewPart("first.ekvx"));
  Str255 name;
  Counted(name, "second.ekvx");
  ASSERT_TRUE(SavePartAs(name, PartsFolder()));
  // first.ekvx still had status 1, so it was the program's own file and goes once the new one is
  // written. A file the user had saved stays, as in the test before.
  EXPECT_FALSE(fs::exists(Path("first.ekvx")));
  EXPECT_TRUE(fs::exists(Path("second.ekvx")));
  EXPECT_EQ(GetPartStatus(), 2);
  ASSERT_TRUE(ClosePart(true, false));
  EXPECT_TRUE(fs::exists(Path("second.ekvx")));
}

TEST_F(PartDocumentTest, FailedSaveAsKeepsTheOldNameLockAndFile) {
  ASSERT_TRUE(NewPart("old.ekvx"));
  fs::create_directories(dir_ + "other");
  const auto before = ReadBytes(Path("old.ekvx"));
  ChangePart(3);
  FailWritesIn(dir_ + "other/");
  Str255 name;
  Counted(name, "new.ekvx");
  EXPECT_FALSE(SavePartAs(name, zmk_storeWD((dir_ + "other/").c_str())));
  EXPECT_EQ(CurrentPartFullPath(), Path("old.ekvx"));
  // The lock has to be on the old file still, since the part goes on living there after the
  // failure.
  EXPECT_TRUE(IsPartFileLocked());
  EXPECT_TRUE(IsPartChanged());
  EXPECT_EQ(GetPartStatus(), 1);
  EXPECT_EQ(ReadBytes(Path("old.ekvx")), before);
  // The failed attempt must not leave a part-written file under the new name.
  EXPECT_FALSE(fs::exists(dir_ + "other/new.ekvx"));
}

TEST_F(PartDocumentTest, CopyOfKindOneIsAReadablePartAndThePartKeepsItsIdentity) {
  ASSERT_TRUE(NewPart("orig.ekvx"));
  ChangePart(9);
  Str255 name;
  Counted(name, "copy");  // ".ekvx" is appended
  ASSERT_TRUE(SaveCopyOfPart(name, PartsFolder(), 1));
  EXPECT_EQ(CurrentPartFullPath(), Path("orig.ekvx"));
  // The change went into the copy, but the part's own file does not hold it yet, so the part still
  // counts as changed.
  EXPECT_TRUE(IsPartChanged());
  EXPECT_EQ(GetPartStatus(), 1);
  EXPECT_TRUE(IsPartFileLocked());
  ASSERT_TRUE(ClosePart(true, false));
  // The part kept status 1, so closing it unsaved deletes its file. The copy does not depend on it
  // and is opened next.
  EXPECT_FALSE(fs::exists(Path("orig.ekvx")));
  ASSERT_TRUE(Open("copy.ekvx"));
  EXPECT_EQ(ResBytes(refnums.docRefNum, FourCC("TEST"), 1)[0], 9);
}

TEST_F(PartDocumentTest, CopyForAnOlderVersionAndOntoItsOwnFileWriteNothing) {
  ASSERT_TRUE(NewPart("self.ekvx"));
  const auto before = ReadBytes(Path("self.ekvx"));
  Str255 name;
  Counted(name, "old.ekvx");
  EXPECT_FALSE(SaveCopyOfPart(name, PartsFolder(), 3));
  EXPECT_FALSE(fs::exists(Path("old.ekvx")));
  EXPECT_TRUE(AnyAlertContains("older part versions"));
  Counted(name, "self.ekvx");
  // A copy onto the open part's own file is refused, and the bytes below show that it was refused
  // before a write.
  EXPECT_FALSE(SaveCopyOfPart(name, PartsFolder(), 1));
  EXPECT_EQ(ReadBytes(Path("self.ekvx")), before);
  EXPECT_EQ(SaveCopyKindVersion(2), 447);
  EXPECT_EQ(SaveCopyKindVersion(22), 59);
  // A kind outside the table gets the same version as kind 2, 447.
  EXPECT_EQ(SaveCopyKindVersion(99), 447);
}

TEST_F(PartDocumentTest, PartWithoutItsCoreTablesIsNotSaved) {
  ASSERT_TRUE(NewPart("core.ekvx"));
  ChangePart(1);
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  const auto before = ReadBytes(Path("core.ekvx"));
  // Taken before the table is dropped, this shows that the part was complete and that the step
  // below causes the failure.
  EXPECT_FALSE(PartResourcesMissing(refnums.docRefNum));
  // A step after the CS table is written drops it, as a damaged part lacks it.
  ChangePart(2);
  // The step returns true, so the save goes on past it and is stopped only by the later check for
  // missing tables. That check must therefore come after the steps and before the file is
  // replaced.
  RegisterPartFlowStep("SaveLastView", [] {
    RemoveAllResInFile(refnums.docRefNum, FourCC("cosy"));
    return true;
  });
  EXPECT_FALSE(SaveCurrentPart(1, true, 0));
  EXPECT_TRUE(AnyAlertContains("Couldn't save, file may be corrupted"));
  EXPECT_EQ(ReadBytes(Path("core.ekvx")), before);
  EXPECT_TRUE(IsPartChanged());
}

TEST_F(PartDocumentTest, ReadingOverAnOpenPartIsRefusedAndTheOpenPartKept) {
  ASSERT_TRUE(NewPart("one.ekvx"));
  ChangePart(1);
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  Str255 name;
  Counted(name, "one.ekvx");
  // Unlike the Open used in other tests, this call does not close an open part first. The caller
  // must do so, or the read is refused.
  EXPECT_FALSE(LoadPartFromFile(name, PartsFolder(), false));
  EXPECT_TRUE(AnyAlertContains("PART IS OPEN--PROGRAMMER ERROR"));
  EXPECT_TRUE(rPart.open);
  EXPECT_EQ(ResBytes(refnums.docRefNum, FourCC("TEST"), 1)[0], 1);
  Counted(name, "two.ekvx");
  EXPECT_FALSE(CreateNewPart(name, PartsFolder(), false));
  EXPECT_EQ(CurrentPartFullPath(), Path("one.ekvx"));
}

TEST_F(PartDocumentTest, StatusRecordReadsSavedWhenAbsentOrShort) {
  EXPECT_EQ(GetPartStatus(), 0);
  ASSERT_TRUE(NewPart("st.ekvx"));
  RemoveAllResInFile(refnums.docRefNum, FourCC("psta"));
  // Reading a missing record as saved is the careful choice: a part taken for never saved would
  // lose its file at an unsaved close.
  EXPECT_EQ(GetPartStatus(), 2);
  AddRes(refnums.docRefNum, FourCC("psta"), 0, {1, 0});
  EXPECT_EQ(GetPartStatus(), 2);
  SetPartStatus(2);  // a short record is not kept
  // Setting 2 leaves no record behind, which is enough because an absent one already reads as 2.
  EXPECT_FALSE(HasRes(refnums.docRefNum, FourCC("psta"), 0));
  SetPartStatus(1);
  EXPECT_EQ(GetPartStatus(), 1);
}

// Filled by the flow observers, which capture nothing and so need a list outside the tests. It
// keeps its contents from one test to the next and has to be cleared before a recording.
std::vector<std::string> gSteps;
TEST_F(PartDocumentTest, OpenRunsTheTableStepsInTheirFixedOrder) {
  ASSERT_TRUE(NewPart("steps.ekvx"));
  ChangePart(1);
  ASSERT_TRUE(ClosePart(true, true));
  gSteps.clear();
  SetPartFlowObserver([](const char* name) { gSteps.push_back(name); });
  ASSERT_TRUE(Open("steps.ekvx"));
  // Gives the place of a step's first run. A step that did not run gives the size of the list,
  // which the last check uses to show that RefreshToolData was left out.
  auto at = [](const char* name) {
    return std::find(gSteps.begin(), gSteps.end(), name) - gSteps.begin();
  };
  EXPECT_LT(at("LoadPartMachine"), at("BuildWPTable"));
  EXPECT_LT(at("BuildWPTable"), at("LoadSolidTable"));
  EXPECT_LT(at("LoadSolidTable"), at("LoadToolCellList"));
  EXPECT_LT(at("LoadToolCellList"), at("LoadOpTiles"));
  EXPECT_LT(at("LoadOpTiles"), at("ReportPartProblems"));
  EXPECT_EQ(at("RefreshToolData"), std::ptrdiff_t(gSteps.size()));  // not upgraded
}

// A new part brings back the window layout as it stood before it was made: noted once, before a
// part still open is closed (whose close puts the layout away: by the new part's own close, or by
// the Close a script's NEW_FILE runs first), and restored once after the new part's own clearing
// of the tile selections.
TEST_F(PartDocumentTest, ANewPartNotesTheWindowLayoutBeforeTheOldPartsCloseAndRestoresItAfterItsClearing) {
  enum class Before { kNoPart, kPartOpen, kClosedFirst };
  struct Case {
    const char* name;
    Before before;
    size_t clears;  // the old part's close and the new part's set-up
  };
  const Case cases[] = {{"no part open", Before::kNoPart, 1},
                        {"a part open", Before::kPartOpen, 2},
                        {"a part closed first for the new one", Before::kClosedFirst, 2}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.before != Before::kNoPart) {
      ASSERT_TRUE(NewPart("old.ekvx"));
      rPart.changed = 0;  // its close asks nothing
    }
    gSteps.clear();
    SetPartFlowObserver([](const char* name) { gSteps.push_back(name); });
    // This close takes the layout note itself, so the new part that follows must not take a second
    // one; the count of 1 below checks that.
    if (c.before == Before::kClosedFirst) ASSERT_TRUE(ClosePartBeforeNew(false, false));
    Str255 name;
    Counted(name, "new" + std::to_string(++n) + ".ekvx");
    ASSERT_TRUE(NewPartNamed(name, PartsFolder()));
    // The observer is taken off before the part is closed, or the clearing done by that close
    // would be counted too.
    SetPartFlowObserver(nullptr);
    ASSERT_TRUE(ClosePart(true, false));
    std::vector<size_t> clears;
    for (size_t i = 0; i < gSteps.size(); ++i)
      if (gSteps[i] == "ClearTileSelections") clears.push_back(i);
    // This must stop the test when it fails: front() and back() below are undefined on an empty
    // vector.
    ASSERT_EQ(clears.size(), c.clears);
    const auto at = [](const char* step) { return size_t(std::find(gSteps.begin(), gSteps.end(), step) - gSteps.begin()); };
    EXPECT_EQ(std::count(gSteps.begin(), gSteps.end(), std::string("RememberWindowLayout")), 1);
    EXPECT_EQ(std::count(gSteps.begin(), gSteps.end(), std::string("RestoreWindowLayout")), 1);
    EXPECT_LT(at("RememberWindowLayout"), clears.front());
    EXPECT_GT(at("RestoreWindowLayout"), clears.back());
  }
}

// A new part made from a template over an open part brings back the layout noted before the old
// part's close, restored once the template is open; a close for a new part that is not followed
// by one (an import whose options were cancelled) lets its note go, so the next new part notes
// the layout it finds.
TEST_F(PartDocumentTest, ATemplatesNewPartAndACancelledImportKeepTheLayoutNoteRight) {
  const std::string templates = dir_ + "templates/";
  fs::create_directories(templates);
  // Makes the template: a new part is saved under the template's name in a folder of its own and
  // closed.
  ASSERT_TRUE(NewPart("made.ekvx"));
  Str255 name;
  Counted(name, "Mill Template.ekvx");
  ASSERT_TRUE(SavePartAs(name, zmk_storeWD(templates.c_str())));
  ASSERT_TRUE(ClosePart(true, false));
  char was[1024] = {};
  GetCatFolderPath(was, sizeof was);
  const auto steps = [](const char* step) { return std::count(gSteps.begin(), gSteps.end(), std::string(step)); };
  const auto at = [](const char* step) { return size_t(std::find(gSteps.begin(), gSteps.end(), step) - gSteps.begin()); };
  // Gives 0 when nothing was cleared as well as when the first step was a clearing. The count is
  // therefore checked to be above 0 before this is used.
  const auto lastClear = [] {
    size_t last = 0;
    for (size_t i = 0; i < gSteps.size(); ++i)
      if (gSteps[i] == "ClearTileSelections") last = i;
    return last;
  };

  ASSERT_TRUE(NewPart("old.ekvx"));
  rPart.changed = 0;
  gSteps.clear();
  SetPartFlowObserver([](const char* step) { gSteps.push_back(step); });
  SetProgramFolder(templates.c_str());
  Counted(name, "fromtemplate.ekvx");
  // The result is only kept here and checked after the program folder is put back. An ASSERT at
  // this point would leave the test early, and later tests would run with the template folder.
  const bool made = NewPartFromTemplate(name, PartsFolder());
  SetProgramFolder(was);
  SetPartFlowObserver(nullptr);
  ASSERT_TRUE(made) << "the template was not found";
  ASSERT_TRUE(ClosePart(true, false));
  ASSERT_GT(std::count(gSteps.begin(), gSteps.end(), std::string("ClearTileSelections")), 0);
  EXPECT_EQ(steps("RememberWindowLayout"), 1);
  EXPECT_EQ(steps("RestoreWindowLayout"), 1);
  EXPECT_LT(at("RememberWindowLayout"), at("ClearTileSelections"));
  EXPECT_GT(at("RestoreWindowLayout"), lastClear());

  ASSERT_TRUE(NewPart("imported.ekvx"));
  rPart.changed = 0;
  ASSERT_TRUE(ClosePartForNewPart(false, false));
  // Stands in the place of the cancelled import. If the note taken by the close above were kept,
  // the next new part would restore that older layout instead of noting its own.
  ForgetNotedLayout();
  gSteps.clear();
  SetPartFlowObserver([](const char* step) { gSteps.push_back(step); });
  Counted(name, "later.ekvx");
  ASSERT_TRUE(NewPartNamed(name, PartsFolder()));
  SetPartFlowObserver(nullptr);
  ASSERT_TRUE(ClosePart(true, false));
  EXPECT_EQ(steps("RememberWindowLayout"), 1) << "the later new part restores a note it did not take";
  EXPECT_EQ(steps("RestoreWindowLayout"), 1);
}

// The view sets are loaded with the part, after its view and before the geometry window is
// refreshed; a save that follows stores what was loaded.
TEST_F(PartDocumentTest, OpenSetsUpTheViewportsBetweenTheViewAndTheRefresh) {
  ASSERT_TRUE(NewPart("vp.ekvx"));
  ChangePart(1);
  ASSERT_TRUE(ClosePart(true, true));
  gSteps.clear();
  SetPartFlowObserver([](const char* name) { gSteps.push_back(name); });
  ASSERT_TRUE(Open("vp.ekvx"));
  SetPartFlowObserver(nullptr);
  const auto at = [](const char* name) { return std::find(gSteps.begin(), gSteps.end(), name) - gSteps.begin(); };
  // Checked first because a step that did not run would get the list's size as its place, and
  // would then pass as coming after SetUpView.
  ASSERT_LT(at("SetUpViewports"), std::ptrdiff_t(gSteps.size()));
  EXPECT_EQ(std::count(gSteps.begin(), gSteps.end(), std::string("SetUpViewports")), 1);
  EXPECT_LT(at("SetUpView"), at("SetUpViewports"));
  EXPECT_LT(at("SetUpViewports"), at("RefreshGeoWindow"));
}


TEST_F(PartDocumentTest, LockProbeNeitherCreatesNorTruncatesAndSeesAnotherHoldersLock) {
  Str255 name;
  Counted(name, "probe.ekvx");
  EXPECT_FALSE(IsPartFileLocked(name, PartsFolder()));
  EXPECT_FALSE(fs::exists(Path("probe.ekvx")));
  WriteBytes(Path("probe.ekvx"), {1, 2, 3});
  EXPECT_FALSE(IsPartFileLocked(name, PartsFolder()));
  EXPECT_EQ(ReadBytes(Path("probe.ekvx")), (std::vector<uint8_t>{1, 2, 3}));
  // flock ties a lock to the open file description, so this second open conflicts with the
  // program's own just as another process would. Read access is enough to take an exclusive lock
  // this way.
  const int holder = ::open(Path("probe.ekvx").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  EXPECT_TRUE(IsPartFileLocked(name, PartsFolder()));
  EXPECT_FALSE(CreateNewPart(name, PartsFolder(), false));
  EXPECT_FALSE(rPart.open);
  ::close(holder);
  EXPECT_EQ(ReadBytes(Path("probe.ekvx")), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(PartDocumentTest, NewOverAnExistingFileReplacesItOnlyWhenItsFirstWriteSucceeds) {
  WriteBytes(Path("old.ekvx"), {9, 9});
  FailWritesIn(dir_ + "parts/");
  // The new part opens although its first write fails. The file found on disk stays, which is why
  // the status must not be 1: the close would then delete a file the program did not make.
  ASSERT_TRUE(NewPart("old.ekvx"));
  EXPECT_EQ(GetPartStatus(), 2);  // not written: not the program's file to delete
  ASSERT_TRUE(ClosePart(true, false));
  EXPECT_EQ(ReadBytes(Path("old.ekvx")), (std::vector<uint8_t>{9, 9}));
  StopFailing();
  ASSERT_TRUE(NewPart("old.ekvx"));
  EXPECT_NE(ReadBytes(Path("old.ekvx")), (std::vector<uint8_t>{9, 9}));
  EXPECT_EQ(GetPartStatus(), 1);
}

TEST_F(PartDocumentTest, CancelledSaveAsDuringCloseKeepsThePartOpen) {
  ASSERT_TRUE(NewPart("temp.ekvx"));
  // A temporary part has to be given a name when it is saved, so the save inside the close needs
  // the dialog module.
  SetTemporaryPart(true);
  ChangePart(1);
  ListenToFileEvents();
  EXPECT_FALSE(ClosePart(true, true));  // no dialog module: no name is chosen
  EXPECT_TRUE(rPart.open);
  EXPECT_TRUE(IsPartChanged());
  // The save comes before the close proper, so when no name is chosen neither 8 nor 2 is logged.
  EXPECT_TRUE(EventLog().empty());
  EXPECT_TRUE(AnyAlertContains("SYSTEM ERROR: PLEASE RE-INSTALL"));
}


TEST_F(PartDocumentTest, SolidsWithoutTheModellerAreDroppedOnlyWhenTheUserAgrees) {
  ASSERT_TRUE(NewPart("solids.ekvx"));
  // One byte in each of the three resources is enough to make the save ask its question.
  for (const char* t : {"VSol", "sinf", "slst"}) AddRes(refnums.docRefNum, Type4(t), 0, {1});
  ChangePart(1);
  const auto before = ReadBytes(Path("solids.ekvx"));
  OSKQueueMessageBoxAnswer(2);  // cancel: nothing written, the part stays changed
  EXPECT_FALSE(SaveCurrentPart(1, true, 0));
  EXPECT_EQ(ReadBytes(Path("solids.ekvx")), before);
  EXPECT_TRUE(IsPartChanged());
  // Cancel must leave the solids in the open part too, not only in the file.
  EXPECT_TRUE(HasRes(refnums.docRefNum, FourCC("VSol"), 0));
  OSKQueueMessageBoxAnswer(1);  // OK: the solids go, the part is written
  EXPECT_TRUE(SaveCurrentPart(1, true, 0));
  for (const char* t : {"VSol", "sinf", "slst"}) EXPECT_FALSE(HasRes(refnums.docRefNum, Type4(t), 0)) << t;
  EXPECT_FALSE(IsPartChanged());
}


TEST_F(PartDocumentTest, OpeningTheOpenPartsOwnFileClosesItFirstAndReadsItAgain) {
  ASSERT_TRUE(NewPart("same.ekvx"));
  ChangePart(4);
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  ChangePart(5);
  ListenToFileEvents();
  OSKQueueMessageBoxAnswer(7);  // "no": the change is dropped
  ASSERT_TRUE(Open("same.ekvx"));
  EXPECT_EQ(ResBytes(refnums.docRefNum, FourCC("TEST"), 1)[0], 4);
  // The close events 8 and 2 come before the open event 1, so the dropped value 5 is gone before
  // the file is read and the saved 4 comes back.
  EXPECT_EQ(EventLog(), (std::vector<std::string>{"8", "2", "1:" + Path("same.ekvx")}));
}

TEST_F(PartDocumentTest, PartUnitsAnswerWhileThePartIsOpenAndTheEarlierSettingComesBack) {
  // Set to false first, so that the true seen while the part is open can come only from the part's
  // own units.
  SetPartUnits(false);
  ASSERT_TRUE(NewPart("units.ekvx"));
  rPart.info.units = 1;
  EXPECT_TRUE(PartUnitsInches());
  // The first type is chosen for inches and the second otherwise, so the same call answers
  // differently once the part is closed.
  EXPECT_EQ(DefaultsResType(FourCC("EngV"), FourCC("MetV")), FourCC("EngV"));
  ASSERT_TRUE(ClosePart(true, false));
  EXPECT_FALSE(PartUnitsInches());
  EXPECT_EQ(DefaultsResType(FourCC("EngV"), FourCC("MetV")), FourCC("MetV"));
  SetPartUnits(true);  // the program's starting setting, for the tests that follow
}


// Logs the name of the part that is open while the filter runs, which proves that the part is made
// before the import and not after it.
int32_t ImportIntoPart(const char*) {
  EventLog().push_back(rPart.open ? "import into " + std::string(CountedText(rPart.fileName)) : "import");
  return 0;
}

TEST_F(PartDocumentTest, OpenDialogImportFilterMakesATemporaryPartNamedAfterTheFile) {
  ASSERT_EQ(LoadFileDialogModuleFrom(KV_FILE_DIALOG_MODULE), 0);
  AddImportFilterEntry("Points", "pts", ImportIntoPart);
  WriteBytes(Path("cloud.pts"), {1});
  ListenToFileEvents();
  // Index 2 is the first import filter, since one entry stands before the filters in the list.
  QueueFileDialogModuleAnswer(kKvAnswerChoose, (dir_ + "parts/").c_str(), "cloud.pts", 2);
  OpenPartDialog();
  ASSERT_TRUE(rPart.open);
  EXPECT_TRUE(IsTemporaryPart());
  // The temporary part lives in the user's imported-parts folder, not beside the imported file.
  const std::string temporary = dir_ + "config/korvanex/ImportedParts/cloud.ekvx";
  EXPECT_EQ(CurrentPartFullPath(), temporary);
  EXPECT_FALSE(fs::exists(Path("cloud.ekvx")));
  EXPECT_EQ(EventLog(), (std::vector<std::string>{"0:" + temporary, "9", "6",
                                                  "import into cloud.ekvx", "7"}));
  // The Open chooser remembers the chosen file.
  EXPECT_EQ(GetFileLocName(kPartFileSlot)[0], 9);
  // This fixture's class does not unload the module, unlike the one for the dialog tests, so the
  // test does it.
  UnloadFileDialogModule();
}

TEST_F(PartDocumentTest, OpenDialogPaneShowsTheMaterialOfAPartAndNothingForOtherFiles) {
  ASSERT_TRUE(NewPart("pane.ekvx"));
  c2pstrcpy(rPart.info.material, "Brass");
  ChangePart(1);
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  ASSERT_TRUE(ClosePart(true, false));
  char t1[256], t2[256], t3[256], note[256];
  EXPECT_EQ(ReadPartInfoForDialog((dir_ + "parts").c_str(), "pane.ekvx", t1, t2, t3, note), 0);
  EXPECT_STREQ(t2, "Brass");
  EXPECT_STREQ(note, "");
  WriteBytes(Path("junk.ekvx"), {1, 2, 3});
  EXPECT_EQ(ReadPartInfoForDialog((dir_ + "parts").c_str(), "junk.ekvx", t1, t2, t3, note), -1);
  // t2 still held "Brass" from the first call, so the empty text shows that a failed read clears
  // it.
  EXPECT_STREQ(t2, "");
  EXPECT_EQ(ReadPartInfoForDialog((dir_ + "parts").c_str(), "none.ekvx", t1, t2, t3, note), -1);
}


TEST(MachineAssembly, RevisionIsTheNumberBetweenItsTags) {
  const struct {
    const char* text;
    int32_t revision;
  } cases[] = {{"<a><Revision>12</Revision></a>", 12}, {"<Revision>3</Revision><Revision>9</Revision>", 3},
               {"<Revision>7", -1},  {"no tags", -1}, {"<Revision></Revision>", -1},
               {"<Revision>x</Revision>", -1}};
  // The first pair of tags counts, so 3 is found and not 9. A missing end tag, nothing between the
  // tags or a text that is no number gives -1.
  for (const auto& c : cases) EXPECT_EQ(AssemblyRevision(c.text), c.revision) << c.text;
  // 256 digits are far more than an int32_t can hold, and the answer is -1 rather than a number
  // that has overflowed.
  EXPECT_EQ(AssemblyRevision("<Revision>" + std::string(256, '1') + "</Revision>"), -1);
}

TEST_F(PartDocumentTest, AssemblyFileIsReplacedOnlyByANewerRevision) {
  const std::string folder = dir_ + "parts/";
  const std::string path = folder + "Mill.xasy";
  EXPECT_TRUE(WriteMachineAssemblyFile(folder, "Mill", "<Revision>2</Revision>"));
  // The word after the tag makes this text differ from the stored one, so a wrong rewrite at equal
  // revision would show in the bytes read below.
  EXPECT_FALSE(WriteMachineAssemblyFile(folder, "Mill", "<Revision>2</Revision>equal"));
  // A text without a revision counts as -1, which is not newer than the stored 2.
  EXPECT_FALSE(WriteMachineAssemblyFile(folder, "Mill", "no revision"));
  const auto kept = ReadBytes(path);
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "<Revision>2</Revision>");
  EXPECT_TRUE(WriteMachineAssemblyFile(folder, "Mill", "<Revision>3</Revision>"));
  const auto now = ReadBytes(path);
  EXPECT_EQ(std::string(now.begin(), now.end()), "<Revision>3</Revision>");
}

TEST_F(PartDocumentTest, OpenedPartWritesItsMachineAssembly) {
  ASSERT_TRUE(NewPart("asm.ekvx"));
  const std::string text = "<Revision>5</Revision>";
  SetPartCustomData("MM_XASY", std::vector<uint8_t>(text.begin(), text.end()));
  ChangePart(1);
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  ASSERT_TRUE(ClosePart(true, false));
  // Static because the hook below captures nothing. It is assigned on a line of its own, since an
  // initialiser would run only once and keep the first run's folder.
  static std::string folder;
  folder = dir_ + "parts";
  PartDocHooks hooks;
  hooks.machineName = [] { return std::string("Mill"); };
  hooks.machineModelFolder = [] { return folder; };
  // The hooks are set only now, after the part was made, saved and closed, so the assembly file
  // read below must come from the open.
  SetPartDocHooks(hooks);
  ASSERT_TRUE(Open("asm.ekvx"));
  const auto written = ReadBytes(dir_ + "parts/Mill.xasy");
  EXPECT_EQ(std::string(written.begin(), written.end()), text);
}

}  // namespace
}  // namespace parttest
