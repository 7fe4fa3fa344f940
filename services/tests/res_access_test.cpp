/*
 * Tests resource access against files created in a temporary folder, checking results, the current
 * resource file, alerts and the order of writes and removals. ResAccessTest opens the files and
 * resets the global state the code shares: refnums, gDocFreedBytes, the resource loading switch,
 * the alert log and the observer. Record collects observer events in gEvents, which Writes and
 * RemovedIds filter for the assertions. A test usually puts resources in with Put, calls Reopen
 * when they must be unloaded, clears the logs, and then makes the call under test. The current
 * file matters throughout: the family calls leave their own file current, while the calls that are
 * given a file put the previous one back.
 */
#include "services/res_access.h"

#include "platform/memory.h"
#include "platform/os.h"
#include "platform/resources.h"
#include "services/tests/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

// A resource type is four characters, so the trailing space is part of the code. The second type
// shows that an operation on one type leaves resources of another alone.
constexpr ResType kTest = FourCC("tst ");
constexpr ResType kOther = FourCC("oth ");

struct Event {
  ResAccessEvent kind;
  int16_t file;
  ResType type;
  int16_t id;
};
// Global because Record gets no context argument through which it could reach the fixture. SetUp
// empties it, and tests clear it again after preparing data so that only the call under test is
// counted.
std::vector<Event> gEvents;

void Record(ResAccessEvent kind, int16_t file, ResType type, int16_t id) {
  gEvents.push_back({kind, file, type, id});
}

// Gives one entry for each write, in order and with repeats, so comparing with a one-element list
// also proves that the file was not written twice.
std::vector<int16_t> Writes() {
  std::vector<int16_t> files;
  for (const Event& e : gEvents)
    if (e.kind == ResAccessEvent::kWritten) files.push_back(e.file);
  return files;
}

std::vector<int16_t> RemovedIds() {
  std::vector<int16_t> ids;
  for (const Event& e : gEvents)
    if (e.kind == ResAccessEvent::kRemoved) ids.push_back(e.id);
  return ids;
}

// The caller owns the returned handle until it is successfully added to a file. A handle that
// stays plain has to go to DisposeHandle.
Handle NewText(const std::string& text) {
  Handle h = nullptr;
  EXPECT_EQ(PtrToHand(text.data(), &h, Size(text.size())), noErr);
  return h;
}

// A null handle, an unloaded one and a loaded one of size zero all give an empty string, so tests
// that must tell them apart look at h and *h directly.
std::string Text(Handle h) { return h && *h ? std::string(*h, size_t(GetHandleSize(h))) : ""; }

// The buffer holds 255 characters and a terminating zero. The result code is ignored, so an
// unnamed resource and a plain handle both give an empty string.
std::string NameOf(Handle h) {
  char name[256];
  GetResName(h, name);
  return name;
}

class ResAccessTest : public ::testing::Test {
 protected:
  // Every refnum goes back to -1, so a test sees as open only the family files it assigns itself.
  void SetUp() override {
    refnums = RefNums{};
    gDocFreedBytes = 0;
    SetResLoad(true);
    gEvents.clear();
    SetResAccessObserver(&Record);
    OSKClearMessageBoxLog();
  }

  // The observer is detached before the files are closed, so closing adds nothing to gEvents.
  // Closing happens here rather than in a destructor, which puts it ahead of the destruction of
  // tmp_.
  void TearDown() override {
    SetResAccessObserver(nullptr);
    for (auto it = open_.rbegin(); it != open_.rend(); ++it) CloseResFile(*it);
    refnums = RefNums{};
    gDocFreedBytes = 0;
    SetResLoad(true);
  }

  // The newly opened file becomes the current one, and several tests rely on this by making an
  // "other" file last and then checking that it is still current.
  int16_t MakeFile(const std::string& name) {
    std::string path = tmp_ / name;
    createresfile(path.c_str());
    int16_t ref = openresfile(path.c_str(), fsRdWrPerm);
    EXPECT_GT(ref, 0) << path;
    open_.push_back(ref);
    paths_[ref] = path;
    return ref;
  }

  // Closes and opens a file again, so that its resources are on disk and not in memory.
  int16_t Reopen(int16_t ref) {
    // The number must come from MakeFile or Reopen, because only those record a path. A file
    // pushed onto open_ by hand has none.
    std::string path = paths_[ref];
    CloseResFile(ref);
    // Without this the old number would stay in the list and TearDown would close it a second
    // time.
    std::erase(open_, ref);
    int16_t again = openresfile(path.c_str(), fsRdWrPerm);
    EXPECT_GT(again, 0) << path;
    open_.push_back(again);
    paths_[again] = path;
    // The new number need not equal the old one, so callers have to store it, in refnums as well
    // if a family uses the file. Handles obtained before the close must not be used afterwards.
    return again;
  }

  // A resource with text data in `file`; the current file is left as it was.
  Handle Put(int16_t file, ResType type, int16_t id, const std::string& text,
             const char* name = "") {
    // On success the handle belongs to the file and the test must not dispose it.
    Handle h = NewText(text);
    EXPECT_EQ(AddResInFile(h, file, type, id, name), noErr);
    return h;
  }

  // Declared first and so destroyed last, after the lists that refer to files inside it.
  TempFolder tmp_;
  std::vector<int16_t> open_;
  std::map<int16_t, std::string> paths_;
};

// ---- Families ----

Handle GetDocLoaded(ResType type, int16_t id) { return GetDocRes(type, id, true); }

// One row describes a family of four calls and the refnum they share. The member pointer lets a
// loop set the right field with refnums.*c.field, so the same checks run for every family.
struct FamilyCase {
  const char* family;
  int16_t RefNums::*field;
  void (*add)(Handle, ResType, int16_t, const char*);
  void (*addCk)(Handle, ResType, int16_t, const char*);
  Handle (*get)(ResType, int16_t);
  Handle (*getCk)(ResType, int16_t);
  const char* addRefnumText;
  const char* getRefnumText;
  const char* addFailureText;
  const char* getFailureText;
};

// The alert texts are compared whole and do not follow one pattern: the checked add for Default
// reports AddDefaultsRes, and the checked get for Prompt reports GetPromptRes. They therefore
// cannot be built from the family name.
const FamilyCase kFamilyCases[] = {
    {"App", &RefNums::appRefNum, AddAppRes, AddAppResCk, GetAppRes, GetAppResCk,
     "AddAppRes: problem with refnums.", "GetAppRes: problem with refnums.",
     "AddAppResCk: AddResource failure.", "GetAppResCk: Get1Resource failure."},
    {"Doc", &RefNums::docRefNum, AddDocRes, AddDocResCk, GetDocLoaded, GetDocResCk,
     "AddDocRes: problem with refnums.", "GetDocRes: problem with refnums.",
     "AddDocResCk: AddResource failure.", "GetDocResCk: Get1Resource failure."},
    {"Default", &RefNums::defaultRefNum, AddDefaultRes, AddDefaultResCk, GetDefaultRes,
     GetDefaultResCk, "AddDefaultRes: problem with refnums.",
     "GetDefaultRes: problem with refnums.", "AddDefaultsRes: AddResource failure.",
     "GetDefaultResCk: Get1Resource failure."},
    {"UserDefaults", &RefNums::userDefaultsRefNum, AddUserDefaultsRes, AddUserDefaultsResCk,
     GetUserDefaultsRes, GetUserDefaultsResCk, "AddUserDefaultsRes: problem with refnums.",
     "GetUserDefaultsRes: problem with refnums.", "AddUserDefaultsResCk: AddResource failure.",
     "GetUserDefaultsResCk: Get1Resource failure."},
    {"Prefs", &RefNums::prefsRefNum, AddPrefsRes, AddPrefsResCk, GetPrefsRes, GetPrefsResCk,
     "AddPrefsRes: problem with refnums.", "GetPrefsRes: problem with refnums.",
     "AddPrefsResCk: AddResource failure.", "GetPrefsResCk: Get1Resource failure."},
    {"Flavor", &RefNums::flavorRefNum, AddFlavorRes, AddFlavorResCk, GetFlavorRes,
     GetFlavorResCk, "AddFlavorRes: problem with refnums.", "GetFlavorRes: problem with refnums.",
     "AddFlavorResCk: AddResource failure.", "GetFlavorResCk: Get1Resource failure."},
    {"Prompt", &RefNums::promptRefNum, AddPromptRes, AddPromptResCk, GetPromptRes,
     GetPromptResCk, "AddPromptRes: problem with refnums.", "GetPromptRes: problem with refnums.",
     "AddPromptResCk: AddResource failure.", "GetPromptRes: Get1Resource failure."},
    {"Exchange", &RefNums::exchangeRefNum, AddExchangeRes, AddExchangeResCk, GetExchangeRes,
     GetExchangeResCk, "AddExchangeRes: problem with refnums.",
     "GetExchangeRes: problem with refnums.", "AddExchangeResCk: AddResource failure.",
     "GetExchangeResCk: Get1Resource failure."},
    {"LumStr", &RefNums::lumStrRefNum, AddLumStrRes, AddLumStrResCk, GetLumStrRes,
     GetLumStrResCk, "AddLumStrRes: problem with refnums.", "GetLumStrRes: problem with refnums.",
     "AddLumStrResCk: AddResource failure.", "GetLumStrResCk: Get1Resource failure."},
};

using Strings = std::vector<std::string>;

// Family calls take -1 to mean that there is no file, so a field that started at 0 would look like
// a real file number. The loop covers indexes 0 to 18, and its bound has to follow the number of
// fields.
TEST(RefNumsTest, EveryFileStartsClosed) {
  RefNums r;
  const int16_t* fields = reinterpret_cast<const int16_t*>(&r);
  for (int i = 0; i < 19; ++i) EXPECT_EQ(fields[i], -1) << "field " << i;
}

// With every refnum at -1, a plain call alerts once. The checked call alerts twice, first for the
// refnum and then for its own failure, and the order is part of the check.
TEST_F(ResAccessTest, FamiliesAlertWhenTheirFileIsNotOpen) {
  for (const FamilyCase& c : kFamilyCases) {
    SCOPED_TRACE(c.family);
    Handle h = NewText("data");
    OSKClearMessageBoxLog();
    c.add(h, kTest, 128, "x");
    EXPECT_EQ(AlertTexts(), Strings{c.addRefnumText});
    EXPECT_FALSE(IsResourceHandle(h));

    OSKClearMessageBoxLog();
    c.addCk(h, kTest, 128, "x");
    EXPECT_EQ(AlertTexts(), (Strings{c.addRefnumText, c.addFailureText}));
    EXPECT_FALSE(IsResourceHandle(h));
    // The failed adds left the handle plain, so it still belongs to the test. Had it become a
    // resource, disposing it here would be wrong.
    DisposeHandle(h);

    OSKClearMessageBoxLog();
    EXPECT_EQ(c.get(kTest, 128), nullptr);
    EXPECT_EQ(AlertTexts(), Strings{c.getRefnumText});

    OSKClearMessageBoxLog();
    EXPECT_EQ(c.getCk(kTest, 128), nullptr);
    EXPECT_EQ(AlertTexts(), (Strings{c.getRefnumText, c.getFailureText}));
  }
  // With no file open, the retry of the checked add has nothing to write.
  EXPECT_TRUE(Writes().empty());
}

TEST_F(ResAccessTest, FamiliesAddAndReadInTheirOwnFileAndLeaveItCurrent) {
  int16_t unrelated = MakeFile("unrelated.rsc");
  for (const FamilyCase& c : kFamilyCases) {
    SCOPED_TRACE(c.family);
    int16_t file = MakeFile(std::string(c.family) + ".rsc");
    refnums.*c.field = file;
    // MakeFile has just made the family file current. Switching away is what proves that the add
    // selects its file itself instead of using whichever is current.
    UseResFile(unrelated);
    OSKClearMessageBoxLog();

    Handle h = NewText(c.family);
    c.add(h, kTest, 200, "named");
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(CurResFile(), file);
    EXPECT_EQ(HomeResFile(h), file);

    UseResFile(unrelated);
    EXPECT_EQ(c.get(kTest, 200), h);
    // Unlike the calls that are given a file, a family read does not restore the previous one.
    EXPECT_EQ(CurResFile(), file);
    EXPECT_EQ(c.getCk(kTest, 200), h);
    EXPECT_TRUE(AlertTexts().empty());

    // The file is open and only the ID is missing, so just the failure alert appears, without the
    // refnum one. LumStr behaves the same here because no wizard file is set.
    EXPECT_EQ(c.getCk(kTest, 201), nullptr);
    EXPECT_EQ(AlertTexts(), Strings{c.getFailureText});
  }
}

TEST_F(ResAccessTest, FailedAddWithRetryWritesTheFamilyFileOnceThenAlerts) {
  for (const FamilyCase& c : kFamilyCases) {
    SCOPED_TRACE(c.family);
    int16_t file = MakeFile(std::string(c.family) + "-retry.rsc");
    refnums.*c.field = file;
    // A handle that already is a resource cannot be added again.
    Handle h = Put(file, kTest, 300, "already");
    // Drops whatever preparing the file recorded, so that the list below holds only the retry's
    // write.
    gEvents.clear();
    OSKClearMessageBoxLog();
    c.addCk(h, kTest, 301, "again");
    // A failed checked add writes the file, tries once more and then alerts. One entry means one
    // retry, and the handle keeps its first ID, 300, rather than taking 301.
    EXPECT_EQ(Writes(), std::vector<int16_t>{file});
    EXPECT_EQ(AlertTexts(), Strings{c.addFailureText});
    EXPECT_EQ(GetResID(h), 300);
  }
}

TEST_F(ResAccessTest, AddWithRetrySucceedsQuietly) {
  refnums.prefsRefNum = MakeFile("prefs.rsc");
  Handle h = NewText("p");
  AddPrefsResCk(h, kTest, 5, "five");
  EXPECT_EQ(ResError(), noErr);
  EXPECT_TRUE(AlertTexts().empty());
  // The write belongs to the retry alone, so an add that works the first time leaves the file
  // unwritten.
  EXPECT_TRUE(Writes().empty());
  EXPECT_EQ(NameOf(h), "five");
}

TEST_F(ResAccessTest, GetDocResWithNoPartOpen) {
  EXPECT_EQ(GetDocRes(kTest, 1, true), nullptr);
  EXPECT_EQ(AlertTexts(), Strings{"GetDocRes: problem with refnums."});
  OSKClearMessageBoxLog();
  EXPECT_EQ(GetDocResCk(kTest, 1), nullptr);
  EXPECT_EQ(AlertTexts(),
            (Strings{"GetDocRes: problem with refnums.", "GetDocResCk: Get1Resource failure."}));
}

TEST_F(ResAccessTest, GetDocResUsesItsOwnLoadingSwitch) {
  refnums.docRefNum = MakeFile("part.rsc");
  Put(refnums.docRefNum, kTest, 7, "seven");
  // A resource just added is still in memory. Only after reopening can the test see whether a read
  // loads the data.
  refnums.docRefNum = Reopen(refnums.docRefNum);

  SetResLoad(true);
  // The argument overrides the global switch for this one read: a handle comes back but its data
  // pointer is null, and the global switch is still on afterwards.
  Handle h = GetDocRes(kTest, 7, false);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(*h, nullptr);  // not loaded
  EXPECT_TRUE(LMGetResLoad());

  SetResLoad(false);
  // The checked read loads the data even though the global switch is off, and leaves the switch
  // off.
  EXPECT_EQ(Text(GetDocResCk(kTest, 7)), "seven");
  EXPECT_FALSE(LMGetResLoad());
}

TEST_F(ResAccessTest, AddDocResStoresNoName) {
  refnums.docRefNum = MakeFile("part.rsc");
  refnums.appRefNum = MakeFile("app.rsc");
  Handle doc = NewText("d");
  // The same name goes to both families. The part file drops it and the application file keeps it,
  // so code must not look up part resources by name.
  AddDocResCk(doc, kTest, 9, "a name");
  Handle app = NewText("a");
  AddAppResCk(app, kTest, 9, "a name");
  EXPECT_EQ(NameOf(doc), "");
  EXPECT_EQ(NameOf(app), "a name");
}

// ID 1 is in both files and the language file wins, ID 2 is only in the wizard file and is found
// there, and ID 3 is in neither and gives null.
TEST_F(ResAccessTest, LanguageReadsFallBackToTheWizardFile) {
  refnums.lumStrRefNum = MakeFile("lang.LOC");
  refnums.wizardRefNum = MakeFile("wiz.QWZ");
  Put(refnums.lumStrRefNum, kTest, 1, "language one");
  Put(refnums.wizardRefNum, kTest, 1, "wizard one");
  Put(refnums.wizardRefNum, kTest, 2, "wizard two");

  EXPECT_EQ(Text(GetLumStrRes(kTest, 1)), "language one");
  EXPECT_EQ(Text(GetLumStrRes(kTest, 2)), "wizard two");
  // The fallback switched files to find ID 2, so the wizard file is the one left current.
  EXPECT_EQ(CurResFile(), refnums.wizardRefNum);
  EXPECT_EQ(GetLumStrRes(kTest, 3), nullptr);
  EXPECT_TRUE(AlertTexts().empty());
  EXPECT_EQ(GetLumStrResCk(kTest, 3), nullptr);
  EXPECT_EQ(AlertTexts(), Strings{"GetLumStrResCk: Get1Resource failure."});

  // No wizard file: no fallback and no alert beyond the read's own.
  refnums.wizardRefNum = -1;
  OSKClearMessageBoxLog();
  EXPECT_EQ(GetLumStrRes(kTest, 2), nullptr);
  EXPECT_TRUE(AlertTexts().empty());
}

TEST_F(ResAccessTest, IndexedStringsComeFromTheirFileAndTheCurrentFileStays) {
  refnums.flavorRefNum = MakeFile("x.FLV");
  refnums.prefsRefNum = MakeFile("prefs.rsc");
  // Builds string list data: a two-byte count with the low byte first, then each string after a
  // length byte. For "first" and "second" that is 2, 0, 5, first, 6, second, 15 bytes in all. A
  // string can be at most 255 characters long.
  auto list = [](std::vector<std::string> items) {
    std::string data;
    data.push_back(char(items.size() & 0xff));
    data.push_back(char(items.size() >> 8));
    for (const std::string& s : items) data += char(s.size()) + s;
    return data;
  };
  Put(refnums.flavorRefNum, FourCC("STR#"), 300, list({"first", "second"}));
  Put(refnums.prefsRefNum, FourCC("STR#"), 301, list({"pref"}));
  int16_t other = MakeFile("other.rsc");

  char out[256];
  // String indexes count from 1, so index 2 is the last of the two.
  GetFlavorIndString(out, 300, 2);
  EXPECT_STREQ(out, "second");
  EXPECT_EQ(CurResFile(), other);
  GetPrefsIndString(out, 301, 1);
  EXPECT_STREQ(out, "pref");
  EXPECT_EQ(CurResFile(), other);

  refnums.prefsRefNum = -1;
  // The old text shows that a read without an open file clears the buffer instead of leaving it as
  // it was.
  std::strcpy(out, "stale");
  GetPrefsIndString(out, 301, 1);
  EXPECT_STREQ(out, "");
}

// ---- Savers ----

TEST_F(ResAccessTest, FileSaverStates) {
  int16_t a = MakeFile("a.rsc");
  int16_t b = MakeFile("b.rsc");  // current

  {
    // State 0 means that the requested file is current, even when it already was and nothing had
    // to be switched.
    CResFileSaver s(b, false);
    EXPECT_EQ(s.state(), 0);
    EXPECT_EQ(CurResFile(), b);
  }
  {
    CResFileSaver s(a, true);
    EXPECT_EQ(s.state(), 0);
    EXPECT_EQ(CurResFile(), a);
  }
  EXPECT_EQ(CurResFile(), b);
  {
    // -1 counts as no file rather than an error: the state is -1, the current file stays and there
    // is no alert, although the second argument is false.
    CResFileSaver s(-1, false);
    EXPECT_EQ(s.state(), -1);
    EXPECT_EQ(CurResFile(), b);
    UseResFile(a);  // whatever the scope does, the saved file comes back
  }
  EXPECT_EQ(CurResFile(), b);
  {
    // This form names no file. It only remembers the current one and restores it when the scope
    // ends.
    CResFileSaver s(true);
    EXPECT_EQ(s.state(), 0);
    UseResFile(a);
  }
  EXPECT_EQ(CurResFile(), b);
  EXPECT_TRUE(AlertTexts().empty());
}

TEST_F(ResAccessTest, FileSaverForAFileThatIsNotOpen) {
  int16_t b = MakeFile("b.rsc");
  {
    // State -2 means that a file was requested but could not be made current. The second argument
    // decides only whether that raises an alert: true keeps it quiet, false reports it.
    CResFileSaver s(4000, true);
    EXPECT_EQ(s.state(), -2);
    EXPECT_EQ(CurResFile(), b);
  }
  EXPECT_TRUE(AlertTexts().empty());
  {
    CResFileSaver s(4000, false);
    EXPECT_EQ(s.state(), -2);
  }
  ASSERT_EQ(AlertTexts().size(), 1u);
  // Searching back from position 0 can match only at the start, so this tests for a prefix. It
  // requires a negative error without fixing which one.
  EXPECT_EQ(AlertTexts()[0].rfind("UseResFileCk: error = -", 0), 0u) << AlertTexts()[0];
}

TEST_F(ResAccessTest, UseResFileCkAlertsTheErrorNumber) {
  OSErr err = UseResFileCk(4000);
  ASSERT_NE(err, noErr);
  EXPECT_EQ(AlertTexts(), Strings{"UseResFileCk: error = " + std::to_string(err)});
}

TEST_F(ResAccessTest, LoadAndHandleStateSaversRestore) {
  SetResLoad(true);
  {
    CResLoadSaver s(false);
    EXPECT_FALSE(LMGetResLoad());
  }
  EXPECT_TRUE(LMGetResLoad());

  Handle h = NewHandle(8);
  HLock(h);
  // The state is read after locking, so the saver must bring the lock back and also undo the
  // purgeable mark set inside the scope.
  SignedByte locked = HGetState(h);
  {
    CHandleStateSaver s(h);
    HUnlock(h);
    HPurge(h);
  }
  EXPECT_EQ(HGetState(h), locked);
  DisposeHandle(h);
}

// ---- File-given operations ----

TEST_F(ResAccessTest, GetResFromFile) {
  int16_t f = MakeFile("f.rsc");
  Put(f, kTest, 10, "ten");
  f = Reopen(f);
  int16_t other = MakeFile("other.rsc");

  // Its own address is a convenient value that is not null. It is only compared, never followed.
  Handle h = reinterpret_cast<Handle>(&h);  // not null, to see it cleared
  EXPECT_EQ(GetResFromFile(f, kTest, 11, true, &h), resNotFound);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(CurResFile(), other);

  // Asking for no data still succeeds. The handle is empty, and the next call with true fills it.
  EXPECT_EQ(GetResFromFile(f, kTest, 10, false, &h), noErr);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(*h, nullptr);
  EXPECT_TRUE(LMGetResLoad());

  EXPECT_EQ(GetResFromFile(f, kTest, 10, true, &h), noErr);
  EXPECT_EQ(Text(h), "ten");
  EXPECT_EQ(CurResFile(), other);

  // A file that is not open is not read as if it were the current one.
  Put(other, kTest, 10, "other ten");
  EXPECT_NE(GetResFromFile(-1, kTest, 10, true, &h), noErr);
  EXPECT_EQ(h, nullptr);
  EXPECT_NE(GetResFromFile(4000, kTest, 10, true, &h), noErr);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(CurResFile(), other);
}

TEST_F(ResAccessTest, IndexedReadsAndCounts) {
  int16_t f = MakeFile("f.rsc");
  Put(f, kTest, 1, "a");
  Put(f, kTest, 2, "bb");
  Put(f, kOther, 3, "ccc");
  int16_t other = MakeFile("other.rsc");
  Put(other, kTest, 4, "d");

  Handle h = nullptr;
  // Indexes count from 1 within a type, so with two resources of this type 3 is just past the end.
  // That is reported as not found, and the handle is null.
  EXPECT_EQ(GetIndResFromFile(f, kTest, 3, true, &h), resNotFound);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(GetIndResFromFile(f, kOther, 1, true, &h), noErr);
  EXPECT_EQ(Text(h), "ccc");
  EXPECT_EQ(CountResInFile(f, kTest), 2);
  EXPECT_EQ(CountResInFile(f, FourCC("none")), 0);
  EXPECT_EQ(CountAllResInFile(f), 3);
  EXPECT_EQ(Count1ResInFile(other, kTest), 1);
  EXPECT_EQ(GetResSizeInFile(f, kTest, 2), 2);
  // A missing resource gives size 0 without an alert, so the size alone does not tell it from an
  // empty resource.
  EXPECT_EQ(GetResSizeInFile(f, kTest, 9), 0);

  EXPECT_EQ(CurResFile(), other);
  EXPECT_TRUE(AlertTexts().empty());

  f = Reopen(f);
  // With the file reopened and loading off, the data is not in memory, and the size 3 has to come
  // from what is stored.
  CResLoadSaver off(false);
  EXPECT_EQ(GetResSizeInFile(f, kOther, 3), 3);
}

// Removing a resource moves those after it down by one. Deleting index 1 first would turn index 2
// into 1, and a rising loop would then skip it. Going 3, 2, 1 reaches each of them.
TEST_F(ResAccessTest, DeleteAllResOfTypeRemovesFromTheHighestIndexAndWritesOnce) {
  for (bool write : {true, false}) {
    SCOPED_TRACE(write);
    // Both passes need their own file, because the first stays open until TearDown.
    int16_t f = MakeFile(write ? "w.rsc" : "nw.rsc");
    Put(f, kTest, 30, "x");
    Put(f, kTest, 10, "yy");
    Put(f, kOther, 5, "keep");
    Put(f, kTest, 20, "zzz");
    std::vector<int16_t> byIndex;
    // The order of indexes need not follow the IDs or the order of adding, so it is read from the
    // file before the deletion.
    for (int16_t i = 1; i <= 3; ++i) byIndex.push_back(GetResID(Get1IndResInFile(f, kTest, i, false)));

    gEvents.clear();
    EXPECT_EQ(DeleteAllResOfType(f, kTest, write), noErr);
    EXPECT_EQ(RemovedIds(), (std::vector<int16_t>{byIndex[2], byIndex[1], byIndex[0]}));
    EXPECT_EQ(Writes(), write ? std::vector<int16_t>{f} : std::vector<int16_t>{});
    EXPECT_EQ(CountResInFile(f, kTest), 0);
    EXPECT_EQ(CountResInFile(f, kOther), 1);
  }
}

TEST_F(ResAccessTest, DeletedResourcesAreGoneFromTheDisk) {
  int16_t f = MakeFile("d.rsc");
  Put(f, kTest, 1, "one");
  Put(f, kTest, 2, "two");
  f = Reopen(f);
  EXPECT_EQ(DeleteResFromFile(f, kTest, 1, true), noErr);
  EXPECT_EQ(DeleteResFromFile(f, kTest, 1, true), resNotFound);
  // Read back by a fresh opening, so what is seen is what the write put on disk.
  int16_t again = Reopen(f);
  Handle h = nullptr;
  EXPECT_EQ(GetResFromFile(again, kTest, 1, true, &h), resNotFound);
  EXPECT_EQ(GetResFromFile(again, kTest, 2, true, &h), noErr);
  EXPECT_EQ(Text(h), "two");
}

// gDocFreedBytes adds up the sizes removed from the part file since it was last written: 100 for
// the first resource, nothing for the 70 bytes in another file, then 40, which makes 140. Only
// writing the part file sets it back to 0.
TEST_F(ResAccessTest, RemovalsFromThePartFileAreCountedUntilItIsWritten) {
  int16_t doc = MakeFile("part.rsc");
  Put(doc, kTest, 1, std::string(100, 'a'));
  Put(doc, kTest, 2, std::string(40, 'b'));
  refnums.docRefNum = Reopen(doc);
  int16_t other = MakeFile("other.rsc");
  Handle loaded = Get1ResInFile(refnums.docRefNum, kTest, 1, true);
  Handle elsewhere = Put(other, kTest, 1, std::string(70, 'c'));

  EXPECT_EQ(RemoveResHandle(loaded, false), noErr);
  // The handle is passed by reference and cleared, so the caller is not left with one that is no
  // longer usable.
  EXPECT_EQ(loaded, nullptr);
  EXPECT_EQ(gDocFreedBytes, 100);
  EXPECT_EQ(RemoveResHandle(elsewhere, false), noErr);
  EXPECT_EQ(gDocFreedBytes, 100);
  // Removed without being loaded: its stored size still counts.
  EXPECT_EQ(DeleteResFromFile(refnums.docRefNum, kTest, 2, false), noErr);
  EXPECT_EQ(gDocFreedBytes, 140);

  UpdateResFileCk(other);
  EXPECT_EQ(gDocFreedBytes, 140);
  UpdateResFileCk(refnums.docRefNum);
  EXPECT_EQ(gDocFreedBytes, 0);
  EXPECT_TRUE(AlertTexts().empty());
}

TEST_F(ResAccessTest, RemoveResHandleLeavesPlainAndEmptyHandlesToTheCaller) {
  int16_t f = MakeFile("f.rsc");
  Handle plain = NewText("plain");
  Handle kept = plain;
  // A handle that is no resource gives an error and stays untouched. It is neither cleared nor
  // written anywhere, and the caller still owns it.
  EXPECT_NE(RemoveResHandle(plain, true), noErr);
  EXPECT_EQ(plain, kept);
  EXPECT_EQ(Text(plain), "plain");
  EXPECT_TRUE(Writes().empty());
  DisposeHandle(plain);

  Put(f, kTest, 1, "one");
  f = Reopen(f);
  Handle empty = Get1ResInFile(f, kTest, 1, false);
  ASSERT_NE(empty, nullptr);
  ASSERT_EQ(*empty, nullptr);
  // The removal succeeds without the data ever being loaded, and its write goes to the file the
  // resource came from.
  EXPECT_EQ(RemoveResHandle(empty, true), noErr);
  EXPECT_NE(empty, nullptr);  // the caller's to dispose
  EXPECT_FALSE(IsResourceHandle(empty));
  EXPECT_EQ(Writes(), std::vector<int16_t>{f});
  DisposeHandle(empty);
}

TEST_F(ResAccessTest, CopyIndResourceReplacesAnExistingIdAndKeepsTheName) {
  int16_t from = MakeFile("from.rsc");
  int16_t to = MakeFile("to.rsc");
  Put(from, kTest, 5, "new data", "the name");
  // Reopening leaves the source unloaded, which the release check at the end depends on.
  from = Reopen(from);
  Put(to, kOther, 5, "old data", "old");
  int16_t current = CurResFile();

  // Index 1 is the resource with ID 5. The copy changes its type but keeps the ID, so it meets the
  // old one in the target and must replace it, leaving a count of 1 rather than 2.
  CopyIndResource(from, to, kTest, kOther, 1);
  EXPECT_EQ(Count1ResInFile(to, kOther), 1);
  Handle copied = Get1ResInFile(to, kOther, 5, true);
  EXPECT_EQ(Text(copied), "new data");
  EXPECT_EQ(NameOf(copied), "the name");
  // The source was not in memory before and is released again.
  Handle source = Get1ResInFile(from, kTest, 5, false);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(*source, nullptr);
  EXPECT_EQ(CurResFile(), current);
}

// Replacing an existing ID removes it from the target first, so a copy onto itself could lose its
// source. Within one file nothing is copied, even when the target type differs.
TEST_F(ResAccessTest, CopyIndResourceOntoItselfDoesNothing) {
  int16_t f = MakeFile("f.rsc");
  Handle h = Put(f, kTest, 5, "data");
  SignedByte state = HGetState(h);
  CopyIndResource(f, f, kTest, kTest, 1);
  CopyIndResource(f, f, kTest, kOther, 1);
  EXPECT_EQ(Count1ResInFile(f, kTest), 1);
  EXPECT_EQ(Count1ResInFile(f, kOther), 0);
  EXPECT_EQ(HGetState(h), state);
  EXPECT_EQ(Text(h), "data");
}

TEST_F(ResAccessTest, CopyIndResourceKeepsALoadedSourceAsItWas) {
  int16_t from = MakeFile("from.rsc");
  int16_t to = MakeFile("to.rsc");
  Handle h = Put(from, kTest, 5, "data");
  HLock(h);
  SignedByte state = HGetState(h);
  // A source that was already loaded and locked keeps its data and state, because other code may
  // hold its handle. The target gets a separate handle of its own.
  CopyIndResourceSameType(from, to, kTest, 1);
  EXPECT_EQ(HGetState(h), state);
  EXPECT_EQ(Text(h), "data");
  Handle copy = Get1ResInFile(to, kTest, 5, true);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, h);
  EXPECT_EQ(Text(copy), "data");
}

TEST_F(ResAccessTest, CopyingEveryResource) {
  int16_t from = MakeFile("from.rsc");
  int16_t to = MakeFile("to.rsc");
  Put(from, kTest, 1, "a");
  Put(from, kTest, 2, "b");
  Put(from, kOther, 3, "c");
  CopyResourcesOfType(from, to, kTest, FourCC("new "));
  EXPECT_EQ(Count1ResInFile(to, FourCC("new ")), 2);
  EXPECT_EQ(Count1ResInFile(to, kOther), 0);
  CopyAllResources(from, to);
  // Two resources under the renamed type are already there, and the full copy adds the three from
  // the source under their own types: 2 + 3 = 5.
  EXPECT_EQ(CountAllResInFile(to), 5);
  EXPECT_EQ(Text(Get1ResInFile(to, kOther, 3, true)), "c");
  EXPECT_EQ(CountAllResInFile(from), 3);
}

// ---- Retries that write the resource's own file ----

TEST_F(ResAccessTest, AddResToFileRetriesOnTheHandlesOwnFile) {
  int16_t home = MakeFile("home.rsc");
  int16_t target = MakeFile("target.rsc");
  // Set only so that a retry writing the language file would show up in Writes.
  refnums.lumStrRefNum = MakeFile("lang.LOC");

  Handle plain = NewText("plain");
  EXPECT_EQ(AddResToFile(plain, target, kTest, 1, "p"), noErr);
  EXPECT_EQ(HomeResFile(plain), target);
  EXPECT_TRUE(Writes().empty());

  Handle owned = Put(home, kTest, 2, "owned");
  gEvents.clear();
  // The handle is already a resource of the home file, so the add fails. The retry writes that
  // file, not the target, and the handle stays where it was.
  EXPECT_NE(AddResToFile(owned, target, kTest, 3, "o"), noErr);
  EXPECT_EQ(Writes(), std::vector<int16_t>{home});
  EXPECT_EQ(HomeResFile(owned), home);
  // The one resource counted is the plain handle added earlier, so the failed add left nothing
  // behind.
  EXPECT_EQ(Count1ResInFile(target, kTest), 1);
}

TEST_F(ResAccessTest, AddResToFileDoesNotRetryAPlainHandle) {
  refnums.lumStrRefNum = MakeFile("lang.LOC");
  std::string path = tmp_ / "readonly.rsc";
  createresfile(path.c_str());
  // Opened directly because MakeFile always asks for write access. It goes into open_ so that
  // TearDown closes it.
  int16_t readOnly = openresfile(path.c_str(), fsRdPerm);
  ASSERT_GT(readOnly, 0);
  open_.push_back(readOnly);

  Handle plain = NewText("plain");
  EXPECT_NE(AddResToFile(plain, readOnly, kTest, 1, ""), noErr);
  // A plain handle has no home file, so there is nothing to write before a retry. The call returns
  // its error without an alert and the handle stays with the caller.
  EXPECT_TRUE(Writes().empty());
  EXPECT_FALSE(IsResourceHandle(plain));
  EXPECT_TRUE(AlertTexts().empty());
  DisposeHandle(plain);
}

TEST_F(ResAccessTest, ChangedResCkNeverWritesAnUnrelatedFile) {
  // An open part file is needed here: if the retry wrote it by mistake, it would appear in Writes.
  refnums.docRefNum = MakeFile("part.rsc");
  int16_t f = MakeFile("f.rsc");
  Handle h = Put(f, kTest, 1, "one");
  ChangedResCk(h);
  EXPECT_TRUE(AlertTexts().empty());
  EXPECT_TRUE(Writes().empty());

  // A protected resource refuses the change: the retry writes its own file, then alerts.
  SetResAttrs(h, resProtected);
  ChangedResCk(h);
  EXPECT_EQ(Writes(), std::vector<int16_t>{f});
  EXPECT_EQ(AlertTexts(), Strings{"ChangedResCk: ChangedResource failure."});
  SetResAttrs(h, 0);
  gEvents.clear();
  OSKClearMessageBoxLog();

  // No resource: nothing to retry, and the part file is left alone.
  Handle plain = NewText("plain");
  ChangedResCk(plain);
  EXPECT_TRUE(Writes().empty());
  EXPECT_EQ(AlertTexts(), Strings{"ChangedResCk: ChangedResource failure."});
  DisposeHandle(plain);
}

// ---- Quiet family and handle queries ----

TEST_F(ResAccessTest, QuietFamilyNeitherAlertsNorCounts) {
  refnums.docRefNum = MakeFile("part.rsc");
  int16_t doc = refnums.docRefNum;
  int16_t other = MakeFile("other.rsc");
  EXPECT_EQ(AddResInFile(NewText("1"), doc, kTest, 1, ""), noErr);
  EXPECT_EQ(AddResInFile(NewText("22"), doc, kTest, 2, ""), noErr);
  EXPECT_EQ(AddResInFile(NewText("333"), doc, kTest, 3, ""), noErr);
  EXPECT_EQ(Count1ResInFile(doc, kTest), 3);
  EXPECT_EQ(Text(Get1ResInFile(doc, kTest, 2, true)), "22");
  EXPECT_EQ(Get1ResInFile(doc, kTest, 9, true), nullptr);
  RemoveResInFile(doc, kTest, 2);
  EXPECT_EQ(Count1ResInFile(doc, kTest), 2);
  RemoveAllResInFile(doc, kTest);
  EXPECT_EQ(Count1ResInFile(doc, kTest), 0);
  EXPECT_EQ(gDocFreedBytes, 0);
  EXPECT_TRUE(Writes().empty());
  EXPECT_EQ(CurResFile(), other);
  // A file that is not open: nothing is read from or added to the current file instead.
  Handle h = NewText("x");
  // The failed add leaves the handle plain, which is why it is disposed at the end.
  EXPECT_NE(AddResInFile(h, -1, kTest, 4, ""), noErr);
  EXPECT_EQ(Count1ResInFile(other, kTest), 0);
  EXPECT_EQ(Count1ResInFile(-1, kTest), 0);
  EXPECT_TRUE(AlertTexts().empty());
  DisposeHandle(h);
}

TEST_F(ResAccessTest, HandleQueries) {
  int16_t f = MakeFile("f.rsc");
  Handle h = Put(f, FourCC("prcs"), 42, "x", "named");
  EXPECT_EQ(GetResID(h), 42);
  EXPECT_EQ(GetResType(h), FourCC("prcs"));
  char name[256];
  EXPECT_EQ(GetResName(h, name), noErr);
  EXPECT_STREQ(name, "named");
  EXPECT_TRUE(IsResourceHandle(h));

  Handle plain = NewText("p");
  SignedByte state = HGetState(plain);
  EXPECT_FALSE(IsResourceHandle(plain));
  EXPECT_EQ(HGetState(plain), state);
  // A plain handle gives ID 0 and type 0 instead of an error, so IsResourceHandle is the call that
  // tells the two kinds apart. It leaves the handle's state as it was.
  EXPECT_EQ(GetResID(plain), 0);
  EXPECT_EQ(GetResType(plain), 0u);
  std::strcpy(name, "stale");
  EXPECT_NE(GetResName(plain, name), noErr);
  EXPECT_STREQ(name, "");
  DisposeHandle(plain);

  // Four characters and a terminating zero.
  char text[5];
  OSTypeToCString(FourCC("prcs"), text);
  EXPECT_STREQ(text, "prcs");
}

TEST_F(ResAccessTest, UpdateResFileCkAlertsAFailedWrite) {
  UpdateResFileCk(4000);
  ASSERT_EQ(AlertTexts().size(), 1u);
  // The write to a file that is not open raises exactly one alert. Only its prefix and the minus
  // sign are checked, so the error number may vary.
  EXPECT_EQ(AlertTexts()[0].rfind("UpdateResFileCk: error = -", 0), 0u) << AlertTexts()[0];
}

}  // namespace
