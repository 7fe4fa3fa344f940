// Filter lists, the dialog module's loader, the hooks handed to it and the import filters.
#include "document/tests/partio/partio_fixture.h"
#include "platform/config_file.h"

#include <cstring>

namespace parttest {
namespace {

// Checks the filter text, the dialog module's loading, the hooks it calls back and the import
// filters. A test that needs a dialog loads the module itself, queues its answers and then calls
// an entry, which uses them in order. With the queue empty the entry turns to the host, if one is
// set and can show, and otherwise cancels. Results come back in the folder, name and index buffers
// the caller passes.
class FileDialogsTest : public PartFlowTest {
 protected:
  // The module goes before the base fixture is torn down. The load test depends on this: it
  // expects null entries before its own load, and a second load returns -1.
  void TearDown() override {
    UnloadFileDialogModule();
    PartFlowTest::TearDown();
  }
};

TEST(FileFilters, ExtensionListBecomesOnePatternOfEveryPieceInOrderAndCase) {
  std::string list;
  // Comma, blank and semicolon all split the list. The three pieces appear twice, in the brackets
  // for the reader and after the separator as the pattern.
  AppendFilterEntry(list, "N", "dxf, DWG;x", true, '|');
  FinishFilterList(list);
  // The closing NUL is added by hand because a std::string built from a literal stops at the first
  // NUL.
  EXPECT_EQ(list, std::string("N (*.dxf;*.DWG;*.x)|*.dxf;*.DWG;*.x|") + '\0');

  std::string nul;
  AppendFilterEntry(nul, "N", "dxf, DWG;x", true, '\0');
  FinishFilterList(nul);
  const std::string want = std::string("N (*.dxf;*.DWG;*.x)") + '\0' + "*.dxf;*.DWG;*.x" + '\0' + '\0';
  EXPECT_EQ(nul, want);
  // With NUL as separator one NUL ends the last pattern and a second ends the list, the form
  // Windows file dialogs read.
  EXPECT_EQ(nul.substr(nul.size() - 2), std::string(2, '\0'));

  std::string first;
  AppendFilterEntry(first, "N", "igs iges", false, '|');
  // The flag false keeps only the first piece, so iges is dropped. FinishFilterList was not
  // called, so no NUL follows.
  EXPECT_EQ(first, "N (*.igs)|*.igs|");
}

TEST(FileFilters, NamesAndListsAreCutTo255Characters) {
  std::string list;
  AppendFilterEntry(list, std::string(300, 'n').c_str(), "x", true, '|');
  // Of 300 letters 255 are kept, so the bracket text starts at index 255.
  EXPECT_EQ(list.find(" ("), 255u);
}

TEST(FileFilters, ExtensionIsFoundInAListWhateverTheLetterCase) {
  EXPECT_TRUE(ExtensionInList("DXF", "igs, dxf;x"));
  EXPECT_TRUE(ExtensionInList("x", "igs, dxf;x"));
  // A piece has to match as a whole: dx is only the start of dxf.
  EXPECT_FALSE(ExtensionInList("dx", "igs, dxf;x"));
  EXPECT_FALSE(ExtensionInList("", "igs"));
}

TEST_F(FileDialogsTest, ModuleLoadsOnceAndAModuleWithoutItsEntriesIsRefused) {
  EXPECT_EQ(LoadFileDialogModuleFrom((dir_ + "missing.so").c_str()), -1);
  // A failed load leaves the entries null, so a caller can test them before a call.
  EXPECT_EQ(GetFileDialogEntries().doSaveAs, nullptr);
  ASSERT_EQ(LoadFileDialogModuleFrom(KV_FILE_DIALOG_MODULE), 0);
  // A copy, so that the comparison after the second load is with the pointers as they were.
  const FileDialogEntries first = GetFileDialogEntries();
  EXPECT_NE(first.doSaveAs, nullptr);
  EXPECT_NE(first.doOpenKVX, nullptr);
  EXPECT_EQ(LoadFileDialogModuleFrom(KV_FILE_DIALOG_MODULE), -1);
  EXPECT_EQ(GetFileDialogEntries().doSaveAs, first.doSaveAs);
}

// The program's drawn dialogs, as a host the module runs: every entry is counted and answers
// with a folder and name of its own.
int32_t gHostCanShow = 0;
// Counts HostOpen and HostSave but not HostCanShow. It is a global, so the test sets it to 0
// before use.
int gHostRuns = 0;
std::string gHostTitle;
// Its folder, name and index differ from the queued ones, which shows who answered. The buffers
// passed in must hold at least 7 and 11 bytes, terminators included.
int32_t HostOpen(const char* title, char* folder, char* name, const char*, int32_t* index, void*, int32_t,
                 KvDialogPositionProc) {
  ++gHostRuns;
  gHostTitle = title;
  std::strcpy(folder, "/drawn");
  std::strcpy(name, "shown.ekvx");
  *index = 2;
  return 0;
}
int32_t HostSave(const char* title, char*, char*, const char*, int32_t*, void*, KvValidateNameProc,
                 KvDialogPositionProc) {
  ++gHostRuns;
  gHostTitle = title;
  return 1;  // cancelled on the screen
}
int32_t HostCanShow() { return gHostCanShow; }

TEST_F(FileDialogsTest, AQueuedAnswerComesFirstThenTheHostsDialogWhenItCanShowElseCancel) {
  // The braces make the entries that are not set below null; the doBrowse check relies on that.
  KvDialogHost host{};
  host.doOpenBasic = HostOpen;
  host.doSaveAs = HostSave;
  host.canShow = HostCanShow;
  gHostRuns = 0;
  gHostCanShow = 1;
  // Set before the module is loaded: handed over by the load.
  SetFileDialogHost(host);
  ASSERT_EQ(LoadFileDialogModuleFrom(KV_FILE_DIALOG_MODULE), 0);
  const FileDialogEntries& e = GetFileDialogEntries();
  char folder[512] = {}, name[256] = {};
  int32_t index = 1;
  QueueFileDialogModuleAnswer(kKvAnswerChoose, "/queued", "q.ekvx");
  ASSERT_EQ(e.doOpenBasic("Open Part", folder, name, "", &index, nullptr, 0, nullptr), 0);
  EXPECT_STREQ(folder, "/queued");
  // The queue wins although the host could show.
  EXPECT_EQ(gHostRuns, 0);
  // Nothing queued and the host can show: its dialog answers.
  ASSERT_EQ(e.doOpenBasic("Open Part", folder, name, "", &index, nullptr, 0, nullptr), 0);
  EXPECT_EQ(gHostRuns, 1);
  EXPECT_EQ(gHostTitle, "Open Part");
  EXPECT_STREQ(name, "shown.ekvx");
  EXPECT_EQ(index, 2);
  EXPECT_EQ(e.doSaveAs("Save Part As", folder, name, "", &index, nullptr, nullptr, nullptr), 1);
  // The count went up, so the 1 above is the host's own cancel and not the module's.
  EXPECT_EQ(gHostRuns, 2);
  // The host cannot show now (a script, a silent run): cancelled without it.
  gHostCanShow = 0;
  EXPECT_EQ(e.doOpenBasic("Open Part", folder, name, "", &index, nullptr, 0, nullptr), 1);
  EXPECT_EQ(gHostRuns, 2);
  // An entry the host leaves out cancels as before.
  gHostCanShow = 1;
  EXPECT_EQ(e.doBrowse("Folder", folder, nullptr, 1, 0, nullptr), 1);
  // Taken back: the queue alone again.
  SetFileDialogHost(KvDialogHost{});
  EXPECT_EQ(e.doOpenBasic("Open Part", folder, name, "", &index, nullptr, 0, nullptr), 1);
  EXPECT_EQ(gHostRuns, 2);
  // Set after the load: handed over at once.
  SetFileDialogHost(host);
  EXPECT_EQ(e.doOpenBasic("Open Part", folder, name, "", &index, nullptr, 0, nullptr), 0);
  EXPECT_EQ(gHostRuns, 3);
  // A host set before a load is handed over by that load, so it is taken back here to keep it out
  // of later tests.
  SetFileDialogHost(KvDialogHost{});
}

TEST_F(FileDialogsTest, SaveDialogAsksTheHookAndTheReplaceQuestion) {
  ASSERT_EQ(LoadFileDialogModuleFrom(KV_FILE_DIALOG_MODULE), 0);
  const std::string parts = dir_ + "parts/";
  WriteBytes(parts + "there.ekvx", {1, 2, 3});
  // Refused (missing folder), then an existing file answered "no", then "yes".
  QueueFileDialogModuleAnswer(kKvAnswerChoose, (dir_ + "nowhere/").c_str(), "a.ekvx");
  QueueFileDialogModuleAnswer(kKvAnswerChoose, parts.c_str(), "there.ekvx");
  QueueFileDialogModuleAnswer(kKvAnswerReplace, nullptr, nullptr, 0);
  // Index 3 is given only with this second choice, so the index read below proves that the answer
  // after the "no" was the one taken.
  QueueFileDialogModuleAnswer(kKvAnswerChoose, parts.c_str(), "there.ekvx", 3);
  QueueFileDialogModuleAnswer(kKvAnswerReplace, nullptr, nullptr, 1);
  char folder[512] = {}, name[256] = {};
  int32_t index = 1;
  // One call uses up all five answers: a refusal or a "no" brings back the choice instead of
  // ending the dialog.
  EXPECT_EQ(GetFileDialogEntries().doSaveAs("t", folder, name, "", &index, nullptr,
                                            ValidateSaveAsTarget, DialogPositionHook),
            0);
  EXPECT_EQ(std::string(name), "there.ekvx");
  EXPECT_EQ(index, 3);
  std::string title, message;
  ASSERT_TRUE(GetFileDialogModuleRefusal(title, message));
  EXPECT_FALSE(message.empty());
  // The validation never deletes the chosen file.
  EXPECT_EQ(ReadBytes(parts + "there.ekvx"), (std::vector<uint8_t>{1, 2, 3}));
  // Nothing queued: cancel.
  EXPECT_NE(GetFileDialogEntries().doSaveAs("t", folder, name, "", &index, nullptr, nullptr, nullptr), 0);
}

TEST_F(FileDialogsTest, ValidationComparesWithTheOpenPartsPathExactly) {
  const std::string parts = dir_ + "parts/";
  WriteBytes(parts + "Part.ekvx", {1});
  // The part is made up by hand, since a path and the open flag are enough for these checks.
  ASSERT_TRUE(SetPartFilePath(rPart, (parts + "Part.ekvx").c_str()));
  rPart.open = 1;
  char title[256], message[256];
  EXPECT_EQ(ValidateSaveAsTarget(parts.c_str(), "Part.ekvx", title, message), 0);
  // Saving onto the part's own file is a plain save and allowed; a copy must be a different file.
  EXPECT_EQ(ValidateCopyTarget(parts.c_str(), "Part.ekvx", title, message), -1);
  EXPECT_STREQ(title, "Invalid File Name");
  // Another letter case is another file here.
  EXPECT_EQ(ValidateCopyTarget(parts.c_str(), "part.ekvx", title, message), 0);
  rPart.readOnly = 1;
  EXPECT_EQ(ValidateSaveAsTarget(parts.c_str(), "Part.ekvx", title, message), -1);
  EXPECT_EQ(ValidateSaveAsTarget(parts.c_str(), "other.ekvx", title, message), 0);
  EXPECT_EQ(ValidateSaveAsTarget((dir_ + "nowhere").c_str(), "x.ekvx", title, message), -1);
  EXPECT_TRUE(fs::exists(parts + "Part.ekvx"));
  EXPECT_FALSE(fs::exists(parts + "other.ekvx"));
  // rPart is shared by the tests, so the made-up part is cleared.
  rPart = trPart{};
}

TEST_F(FileDialogsTest, DialogPositionsAreKeptByTitleAndForeignStateIsLeftAlone) {
  int32_t pos[2] = {40, 70};
  // The last argument 0 stores the position and 1 reads it. A read returns 1 when the title has a
  // position and 0 when it has none.
  EXPECT_EQ(DialogPositionHook("Open Part", pos, 0), 0);
  int32_t other[2] = {1, 2};
  DialogPositionHook("Save", other, 0);
  int32_t back[2] = {0, 0};
  EXPECT_EQ(DialogPositionHook("Open Part", back, 1), 1);
  EXPECT_EQ(back[0], 40);
  EXPECT_EQ(back[1], 70);
  EXPECT_EQ(DialogPositionHook("Never", back, 1), 0);

  const std::string path = dir_ + "config/korvanex/UIState.dat";
  // These three bytes are not a configuration file, and the store must not write a new one over
  // them.
  WriteBytes(path, {'c', 'o', 'l'});
  DialogPositionHook("Open Part", pos, 0);
  EXPECT_EQ(ReadBytes(path), (std::vector<uint8_t>{'c', 'o', 'l'}));
}

TEST_F(FileDialogsTest, DialogPositionsAreLittleEndianRecordsOfTheConfigurationFile) {
  // Stored lowest byte first, -2 becomes FE FF FF FF and 0x01020304 becomes 04 03 02 01.
  int32_t pos[2] = {-2, 0x01020304};
  DialogPositionHook("Export DXF", pos, 0);
  const std::string path = dir_ + "config/korvanex/UIState.dat";
  ConfigFileRef file = nullptr;
  ASSERT_EQ(qv_OpenConfigFile(path.c_str(), &file), 0);
  uint8_t bytes[8] = {};
  int32_t size = 8;
  EXPECT_EQ(qv_GetConfigFileRecord(file, "Export DXF", &size, bytes), 0);
  EXPECT_EQ(size, 8);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 8), (std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1}));
  // A record of another size is not a position.
  ASSERT_EQ(qv_PutConfigFileRecord(file, "Import", 4, bytes), 0);
  ASSERT_EQ(qv_CloseConfigFile(file, 1), 0);
  int32_t back[2] = {7, 7};
  EXPECT_EQ(DialogPositionHook("Import", back, 1), 0);
  // A failed read leaves the caller's numbers alone, so a default put there beforehand survives.
  EXPECT_EQ(back[0], 7);
  EXPECT_EQ(DialogPositionHook("Export DXF", back, 1), 1);
  EXPECT_EQ(back[0], -2);
  EXPECT_EQ(back[1], 0x01020304);

  // A file cut short holds no positions and keeps its bytes.
  std::vector<uint8_t> cut = ReadBytes(path);
  // One missing byte spoils the whole file: even the Export DXF record, read a moment ago, is no
  // longer found.
  cut.pop_back();
  WriteBytes(path, cut);
  EXPECT_EQ(DialogPositionHook("Export DXF", back, 1), 0);
  DialogPositionHook("Export DXF", pos, 0);
  EXPECT_EQ(ReadBytes(path), cut);
}

int gTested = 0;
int32_t AcceptNothing(const char*) {
  ++gTested;
  return 0;
}
int32_t Import(const char*) {
  EventLog().push_back("import");
  return 0;
}

TEST_F(FileDialogsTest, ImportFilterIsPreselectedByExtensionUnlessItsTestRefusesTheFile) {
  AddImportFilterEntry("A", "dxf", Import);
  AddImportFilterEntry("B", "stl", Import, 3, AcceptNothing, 0);
  AddImportFilterEntry("C", "DXF, dwg", Import);
  std::string list;
  int32_t pre = 1;
  gTested = 0;
  // One entry stands before the filters, so A is entry 2, B is 3 and C is 4. Both A and C hold
  // dxf, and the later one wins.
  AppendImportFilters(list, &pre, "/x/a.dxf", "dxf", 1, '|');
  EXPECT_EQ(pre, 4);  // the last filter that holds the extension
  pre = 1;
  AppendImportFilters(list, &pre, "/x/a.stl", "stl", 1, '|');
  // Only B holds stl, and its test returned 0, so pre keeps the 1 it came in with.
  EXPECT_EQ(pre, 1);
  EXPECT_EQ(gTested, 1);
  int32_t count = 0;
  EXPECT_EQ(GetImportFilterCount(&count), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(GetImportFilterCount(nullptr), -1);
  EXPECT_EQ(GetImportFilterKind(1), 3);
  EXPECT_EQ(GetImportFilterKind(7), -1);
  EXPECT_EQ(ImportFilterCreatesPart(1), 0);
  // An unknown number answers 1 here, not -1 as for the kind. The 0 for filter 1 is the last
  // argument given when B was added.
  EXPECT_EQ(ImportFilterCreatesPart(9), 1);
}

TEST_F(FileDialogsTest, ImportFilterRunsBetweenEvents6And7) {
  ListenToFileEvents();
  AddImportFilterEntry("A", "dxf", Import);
  Str255 name;
  Counted(name, "a.dxf");
  EXPECT_EQ(RunImportFilter(0, name, PartsFolder()), 0);
  EXPECT_EQ(EventLog(), (std::vector<std::string>{"6", "import", "7"}));
  EXPECT_EQ(RunImportFilter(1, name, PartsFolder()), -1);
}

TEST(FileNames, MachineNamesBecomeTemplateNamesWithUnderscores) {
  // The nine characters replaced are those Windows forbids in file names. One underscore stands
  // for one character, so the length stays 12.
  EXPECT_EQ(SanitizeFileName("A/B?C<>:\"\\|*"), "A_B_C_______");
  EXPECT_EQ(MachineTemplateName("A/B?C"), "Template A_B_C.ekvx");
}


TEST_F(FileDialogsTest, FolderChooserRewritesItsSlotWithoutAName) {
  EXPECT_FALSE(BrowseFolderForSlot(16, 0));
  EXPECT_TRUE(AnyAlertContains("SYSTEM ERROR: PLEASE RE-INSTALL"));
  ASSERT_EQ(LoadFileDialogModuleFrom(KV_FILE_DIALOG_MODULE), 0);
  fs::create_directories(dir_ + "fonts");
  QueueFileDialogModuleAnswer(kKvAnswerChoose, (dir_ + "fonts/").c_str(), "");
  ASSERT_TRUE(BrowseFolderForSlot(16, 0));
  trFileLoc loc{};
  ASSERT_EQ(GetFileLoc(user_, 16, &loc), noErr);
  EXPECT_EQ(std::string(loc.folder), dir_ + "fonts/");
  // A folder choice has no file name, so the slot's length byte is 0.
  EXPECT_EQ(loc.name[0], 0);
  EXPECT_EQ(std::string(GetLastFolderPath()), dir_ + "fonts/");
  EXPECT_FALSE(BrowseFolderForSlot(16, 0));  // nothing queued: cancelled
}

TEST_F(FileDialogsTest, ReceiveFileIsRememberedInThePartAndTheUserPreferences) {
  ASSERT_EQ(LoadFileDialogModuleFrom(KV_FILE_DIALOG_MODULE), 0);
  Str255 partName;
  Counted(partName, "gear.ekvx");
  ASSERT_TRUE(CreateNewPart(partName, PartsFolder(), false));
  QueueFileDialogModuleAnswer(kKvAnswerChoose, (dir_ + "parts/").c_str(), "gear.NCF");
  Str255 name;
  ASSERT_EQ(ChooseTransferReceiveFile(name, true, true), PartsFolder());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "gear.NCF");
  // Slot 5 is written both in the part's file and in the user preferences. "gear.NCF" has 8
  // characters.
  for (int16_t file : {refnums.docRefNum, user_}) {
    trFileLoc loc{};
    ASSERT_EQ(GetFileLoc(file, 5, &loc), noErr);
    EXPECT_EQ(loc.name[0], 8);
  }
  EXPECT_TRUE(IsPartChanged());
  EXPECT_EQ(ChooseTransferReceiveFile(name, true, true), -1);
}

TEST(FileChoosers, SaveCopyOptionsAreFifteenPairs) {
  std::string list;
  BuildSaveCopyOptions(list, '|');
  // A pair is a text and a pattern, both followed by the separator: 15 pairs give 30.
  EXPECT_EQ(std::count(list.begin(), list.end(), '|'), 30);
  EXPECT_EQ(list.back(), '\0');
  EXPECT_EQ(list.substr(0, list.find('|')), "Part Files (.ekvx)");
}

TEST_F(FileDialogsTest, FilesWithAnExtensionAreFoundOneByOne) {
  fs::create_directories(dir_ + "nc");
  for (const char* n : {"a.nc", "b.nc", "c.txt"}) WriteBytes(dir_ + "nc/" + n, {1});
  ASSERT_TRUE(OSKSetCurrentDirectory((dir_ + "nc/").c_str()));
  std::vector<std::string> found;
  std::string name;
  // True starts a search in the current directory and false goes on with it, so the search keeps
  // its state between calls.
  for (bool more = FindFilesWithExtension(true, ".nc", name); more;
       more = FindFilesWithExtension(false, ".nc", name))
    found.push_back(name);
  // The directory gives its names in no fixed order.
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"a.nc", "b.nc"}));
  EXPECT_FALSE(FindFilesWithExtension(false, ".nc", name));
}

}  // namespace
}  // namespace parttest
