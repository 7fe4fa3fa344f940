// The print manager: the record and its codecs, the dialogs' answers, the printing port's pages
// read back through the manager, and the PDF files read back with poppler's pdfinfo and pdftotext.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/memory.h"
#include "platform/print/print_manager.h"
#include "platform/quickdraw.h"
#include "platform/settings.h"
#include "platform/tests/support/test_skip.h"

namespace {

namespace fs = std::filesystem;

// Returns what the command wrote to standard output. A command that cannot start gives an empty
// string and the exit status is dropped, so a failure shows up as text the caller does not find.
std::string Shell(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    pclose(p);
  }
  return out;
}
// Both tools must be on the path. The tests ask this after their checks on the manager itself, so
// those run without poppler too.
bool HavePoppler() { return std::system("command -v pdfinfo >/dev/null && command -v pdftotext >/dev/null") == 0; }

// Builds a counted string: the length in byte 0, then the characters, so "Feed F200" is 9 followed
// by nine bytes. The text must be at most 255 characters, since the length is cut to one byte. A
// temporary lives until the end of the full expression, so its p can be passed straight to a call.
struct Pascal {
  explicit Pascal(const char* s) {
    p[0] = uint8_t(std::strlen(s));
    std::memcpy(p + 1, s, p[0]);
  }
  Str255 p{};
};

// Gives each test its own output folder and settings file, cleared page records, an empty answer
// queue, no dialog hooks, the job name "test" and a default record in rec_. The manager keeps its
// records between jobs, and the tests count on starting from none: the first file of a test is
// test-1.pdf.
class PrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kv_print_XXXXXX";
    // mkdtemp replaces the six X characters in place, so the template has to be a writable array.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // A settings file of the test's own: shards running beside it write theirs.
    if (const char* v = std::getenv("XDG_CONFIG_HOME")) savedConfig_ = v, hadConfig_ = true;
    // The settings folder lies beside dir_, not in it, so that FilesInDir counts what printing
    // leaves and nothing else.
    config_ = dir_ + ".config";
    setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    // The environment variable must be set before this write, or the folder would be stored in the
    // settings of whoever runs the tests.
    ASSERT_EQ(SettingsWriteString(kPrintSettingsKey, kPrintOutputFolderValue, dir_.c_str()), SettingsStatus::ok);
    ClearPrintRecords();
    ClearPrintQueue();
    SetPrintDialogHooks(PrintDialogHooks{});
    OSKprSetJobName("test");
    // The handle starts at zero bytes; PrintDefault gives it the full record size along with the
    // values.
    rec_ = NewHandle(0);
    PrintDefault(rec_);
  }
  void TearDown() override {
    if (rec_) DisposeHandle(rec_);
    ClearPrintQueue();
    // A variable that was not set is removed again, not left behind as an empty one.
    if (hadConfig_) setenv("XDG_CONFIG_HOME", savedConfig_.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    std::error_code ec;
    fs::remove_all(dir_, ec);
    fs::remove_all(config_, ec);
  }
  // Returns a decoded copy. Changes to it reach the print calls after SetRec has encoded it back
  // into rec_.
  PrintRecord Rec() {
    PrintRecord r;
    EXPECT_TRUE(ReadPrintRecord(rec_, &r));
    return r;
  }
  void SetRec(const PrintRecord& r) { ASSERT_TRUE(WritePrintRecord(rec_, r)); }
  // Counts the entries directly in dir_, folders included, without going into them.
  int FilesInDir() {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir_)) (void)e, ++n;
    return n;
  }
  // One job of `docs` documents, each one page with the text at (h, v).
  void PrintTextJob(int docs, const char* text, int16_t h, int16_t v) {
    // PrOpen and PrClose enclose the job, and each document opens and closes inside them with its
    // page inside it. PrOpenDoc makes its port current, so MoveTo and DrawString need no SetPort.
    // The assertion leaves this helper, not the test that called it.
    PrOpen();
    for (int d = 0; d < docs; ++d) {
      GrafPtr port = PrOpenDoc(rec_);
      ASSERT_NE(port, nullptr);
      PrOpenPage(port);
      MoveTo(h, v);
      DrawString(Pascal(text).p);
      PrClosePage(port);
      PrCloseDoc(port);
    }
    PrClose();
  }

  std::string dir_, config_, savedConfig_;
  bool hadConfig_ = false;
  THPrint rec_ = nullptr;
};

TEST_F(PrintTest, DefaultRecordIsA4PortraitAllPagesOneCopy) {
  ASSERT_EQ(GetHandleSize(rec_), kPrintRecordSize);
  const PrintRecord r = Rec();
  EXPECT_EQ(r.paperKind, kPaperA4);
  EXPECT_EQ(r.orientation, kPortrait);
  EXPECT_EQ(r.firstPage, 1);
  EXPECT_EQ(r.lastPage, 9999);
  EXPECT_EQ(r.copies, 1);
  EXPECT_EQ(r.jobLoop, 0);
  EXPECT_EQ(r.hRes, 150);
  EXPECT_EQ(r.vRes, 150);
  for (int16_t f : {r.scaleHNum, r.scaleVNum, r.scaleHDen, r.scaleVDen}) EXPECT_EQ(f, 1);
  // A4 at 150 pixels an inch is 1240 x 1754; the printable area lies inside the margins.
  EXPECT_EQ(r.paperRect.right - r.paperRect.left, 1240);
  // 210 mm by 297 mm at 150 pixels an inch is 1240.2 by 1753.9, each rounded to the nearest pixel.
  EXPECT_EQ(r.paperRect.bottom - r.paperRect.top, 1754);
  EXPECT_EQ(OSKprGetPageWidth(rec_), 1240 - 2 * kPrintMargin);
  EXPECT_EQ(OSKprGetPageHieght(rec_), 1754 - 2 * kPrintMargin);
}

TEST_F(PrintTest, RecordFieldsSitAtTheirOffsetsLittleEndian) {
  PrintRecord r;
  // High and low bytes differ so that a swap would show: 0x0102 must be stored as 0x02 at offset
  // 62 and 0x01 at 63.
  r.firstPage = 0x0102;
  r.lastPage = 0x0304;
  r.copies = -2;
  r.jobLoop = 1;
  r.scaleHNum = 0x0506;
  r.scaleVNum = 7;
  r.scaleHDen = 8;
  r.scaleVDen = 9;
  r.pageRect = Rect{1, 2, 300, 400};
  r.paperKind = kPaperLetter;
  r.orientation = kLandscape;
  uint8_t b[kPrintRecordSize];
  std::memset(b, 0xAB, sizeof b);
  EncodePrintRecord(r, b);
  // Each row is an offset, its low byte and its high byte. The page rectangle starts at 8 as top,
  // left, bottom, right: 300 is 0x012C, so offset 12 holds 0x2C and 13 holds 1. The copies value
  // -2 is 0xFFFE, stored as 0xFE, 0xFF.
  const struct {
    int at;
    uint8_t lo, hi;
  } cases[] = {{62, 0x02, 0x01}, {64, 0x04, 0x03}, {66, 0xFE, 0xFF}, {90, 0x06, 0x05}, {92, 7, 0},
               {94, 8, 0},       {96, 9, 0},       {4, 150, 0},      {6, 150, 0},      {8, 1, 0},
               {10, 2, 0},       {12, 300 & 0xFF, 1}, {14, 400 & 0xFF, 1}, {24, 1, 0}, {26, 1, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(b[c.at], c.lo) << "offset " << c.at;
    EXPECT_EQ(b[c.at + 1], c.hi) << "offset " << c.at + 1;
  }
  // The loop field is one byte wide, which is why the byte after it keeps its filler.
  EXPECT_EQ(b[68], 1);
  EXPECT_EQ(b[69], 0xAB);  // not ours: left as it was
  EXPECT_EQ(b[127], 0xAB);
  PrintRecord back;
  ASSERT_TRUE(DecodePrintRecord(b, sizeof b, &back));
  EXPECT_EQ(back.firstPage, 0x0102);
  EXPECT_EQ(back.copies, -2);
  EXPECT_EQ(back.scaleVDen, 9);
  EXPECT_EQ(back.pageRect.right, 400);
  EXPECT_EQ(back.orientation, kLandscape);
  // One byte less than a full record is refused; the size is checked before a field near the end
  // could be read past the buffer.
  EXPECT_FALSE(DecodePrintRecord(b, kPrintRecordSize - 1, &back));
  Handle shortRec = NewHandle(100);
  EXPECT_FALSE(ReadPrintRecord(shortRec, &back));
  DisposeHandle(shortRec);
}

TEST_F(PrintTest, ValidateMendsTheRecord) {
  PrintRecord r = Rec();
  // Zero copies, a first page below 1 and a zero in a scale are each brought to 1. A zero
  // denominator left in place would later be divided by.
  r.copies = 0;
  r.firstPage = -3;
  r.scaleHDen = 0;
  r.scaleVNum = 0;
  r.paperKind = kPaperLetter;
  r.orientation = kLandscape;
  SetRec(r);
  // True means that something was changed. The second call finds nothing to mend and answers
  // false.
  EXPECT_TRUE(PrValidate(rec_));
  r = Rec();
  EXPECT_EQ(r.copies, 1);
  EXPECT_EQ(r.firstPage, 1);
  EXPECT_EQ(r.scaleHDen, 1);
  EXPECT_EQ(r.scaleVNum, 1);
  // US Letter landscape: 11 x 8.5 inches.
  EXPECT_EQ(r.paperRect.right - r.paperRect.left, 1650);
  // 11 x 150 = 1650 and 8.5 x 150 = 1275. The test changed the paper kind and orientation alone,
  // so validation worked out the rectangle from them.
  EXPECT_EQ(r.paperRect.bottom - r.paperRect.top, 1275);
  EXPECT_FALSE(PrValidate(rec_));
}

TEST_F(PrintTest, DialogsAnswerFromTheQueueAndConfirmWhenItIsEmpty) {
  PrOpen();
  // One queued answer serves one dialog: its first page, last page and copies are written into the
  // record and the dialog counts as confirmed.
  QueuePrintJobAnswer(3, 5, 2);
  EXPECT_TRUE(PrJobDialog(rec_));
  EXPECT_EQ(Rec().firstPage, 3);
  EXPECT_EQ(Rec().lastPage, 5);
  EXPECT_EQ(Rec().copies, 2);
  EXPECT_TRUE(PrJobDialog(rec_));  // empty queue: the record's values stand
  EXPECT_EQ(Rec().firstPage, 3);
  // A queued cancel makes the dialog answer false.
  QueuePrintCancel();
  EXPECT_FALSE(PrJobDialog(rec_));
  QueuePrintStyleAnswer(kPaperLetter, kLandscape);
  EXPECT_TRUE(PrStlDialog(rec_));
  EXPECT_EQ(Rec().paperKind, kPaperLetter);
  EXPECT_EQ(OSKprGetPageWidth(rec_), 1650 - 2 * kPrintMargin);
  PrClose();
  EXPECT_EQ(PrError(), kPrNoErr);
  // Dialogs without a document leave nothing in the output folder.
  EXPECT_EQ(FilesInDir(), 0);
}

TEST_F(PrintTest, HooksAnswerWhenTheyCanShowADialog) {
  // The lambdas below capture nothing, so they reach these through static storage. Statics outlive
  // the test body, hence the fresh values set before use.
  static int calls = 0;
  static bool show = true;
  calls = 0;
  PrintDialogHooks hooks;
  hooks.canShow = [] { return show; };
  hooks.jobDialog = [](THPrint) {
    ++calls;
    return false;
  };
  SetPrintDialogHooks(hooks);
  show = true;
  EXPECT_FALSE(PrJobDialog(rec_));
  EXPECT_EQ(calls, 1);
  // With canShow answering false the dialog hook is not called, as the unchanged count shows.
  show = false;  // a script runs: the record's values are confirmed
  EXPECT_TRUE(PrJobDialog(rec_));
  EXPECT_EQ(calls, 1);
  // A queued answer comes before a dialog that could show.
  show = true;
  QueuePrintJobAnswer(4, 6, 1);
  EXPECT_TRUE(PrJobDialog(rec_));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Rec().firstPage, 4);
  EXPECT_FALSE(PrJobDialog(rec_));  // the queue used up: the dialog again
  EXPECT_EQ(calls, 2);
}

TEST_F(PrintTest, TextIsRecordedNotPaintedAndShapesArePainted) {
  PrOpen();
  GrafPtr port = PrOpenDoc(rec_);
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(GetQDPort(), port);
  PrOpenPage(port);
  EXPECT_EQ(OSKGetDeviceContext(port), port);
  TextFont(22);
  TextSize(20);
  MoveTo(40, 60);
  DrawString(Pascal("Feed F200").p);
  const int16_t penAfter = port->pnLoc.h;
  const Rect box{100, 100, 110, 130};
  PaintRect(&box);
  PrClosePage(port);
  PrCloseDoc(port);
  PrClose();
  ASSERT_EQ(PrError(), kPrNoErr);
  ASSERT_EQ(PrintedPages().size(), 1u);
  const PrintedPage& pg = PrintedPages()[0];
  ASSERT_EQ(pg.texts.size(), 1u);
  EXPECT_EQ(pg.texts[0].utf8, "Feed F200");
  EXPECT_EQ(pg.texts[0].h, 40);
  EXPECT_EQ(pg.texts[0].v, 60);
  EXPECT_EQ(pg.texts[0].size, 20);
  EXPECT_EQ(pg.texts[0].family, "DejaVu Sans Mono");
  // Nine characters at no less than 5 pixels each: the pen must stand beyond 40 + 45 = 85.
  EXPECT_GT(penAfter, 40 + 9 * 5);  // the pen moved past the text
  // With the baseline at 60 and size 20, rows 40 to 65 are where painted letters would be. White
  // there shows that the text is held in the page's list of texts and not in its pixels.
  for (int y = 40; y < 66; ++y)
    for (int x = 40; x < penAfter; ++x) ASSERT_EQ(pg.PixelAt(x, y), 0xFFFFFFu) << x << "," << y;
  EXPECT_EQ(pg.PixelAt(105, 105), 0x000000u);
  ASSERT_EQ(PrintedFiles().size(), 1u);
  // The file is named after the job, with a running number that goes up by one for each job.
  EXPECT_EQ(PrintedFiles()[0], dir_ + "/test-1.pdf");
  EXPECT_EQ(FilesInDir(), 1);  // no temporary file left beside it
  if (!HavePoppler()) KV_SKIP_MISSING("pdfinfo and pdftotext (poppler-utils) are not installed");
  const std::string info = Shell("pdfinfo '" + PrintedFiles()[0] + "'");
  EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
  // 210 mm is 595.276 points, while 1240 pixels at 150 an inch would be 595.2. The page size in
  // the file is therefore that of the paper, not of the rounded pixel count.
  EXPECT_NE(info.find("595.276 x 841.89 pts (A4)"), std::string::npos) << info;
  EXPECT_NE(Shell("pdftotext '" + PrintedFiles()[0] + "' -").find("Feed F200"), std::string::npos);
}

TEST_F(PrintTest, EveryDocumentOfAJobGoesIntoOneFile) {
  PrintTextJob(2, "copy page", 10, 30);
  ASSERT_EQ(PrError(), kPrNoErr);
  ASSERT_EQ(PrintedFiles().size(), 1u);
  EXPECT_EQ(PrintedPages().size(), 2u);
  PrintTextJob(1, "second job", 10, 30);
  ASSERT_EQ(PrintedFiles().size(), 2u);
  EXPECT_EQ(PrintedFiles()[1], dir_ + "/test-2.pdf");
  if (!HavePoppler()) KV_SKIP_MISSING("pdfinfo and pdftotext (poppler-utils) are not installed");
  EXPECT_NE(Shell("pdfinfo '" + PrintedFiles()[0] + "'").find("Pages:           2"), std::string::npos);
  const std::string text = Shell("pdftotext '" + PrintedFiles()[0] + "' -");
  const size_t first = text.find("copy page");
  ASSERT_NE(first, std::string::npos);
  // The search starts one character after the first hit, so it needs a second copy of the text,
  // one for each page.
  EXPECT_NE(text.find("copy page", first + 1), std::string::npos);
}

TEST_F(PrintTest, SpooledPagesAreWrittenOnlyByPrPicFile) {
  PrintRecord r = Rec();
  // With the loop field at 1 the pages are held back: closing the document does not list them as
  // printed, and PrPicFile is what releases them.
  r.jobLoop = 1;
  SetRec(r);
  PrintTextJob(1, "never printed", 10, 30);  // no PrPicFile: the pages are dropped
  EXPECT_TRUE(PrintedFiles().empty());
  EXPECT_EQ(FilesInDir(), 0);

  PrOpen();
  GrafPtr port = PrOpenDoc(rec_);
  ASSERT_NE(port, nullptr);
  PrOpenPage(port);
  MoveTo(10, 30);
  DrawString(Pascal("spooled").p);
  PrClosePage(port);
  PrCloseDoc(port);
  EXPECT_TRUE(PrintedPages().empty());
  PrPicFile(rec_);
  EXPECT_EQ(PrintedPages().size(), 1u);
  // PrPicFile comes before PrClose; a job closed without it ends with no file, as the first half
  // of this test shows.
  PrClose();
  ASSERT_EQ(PrError(), kPrNoErr);
  ASSERT_EQ(PrintedFiles().size(), 1u);
  EXPECT_EQ(PrintedPages()[0].texts.at(0).utf8, "spooled");
}

TEST_F(PrintTest, AFolderThatCannotBeWrittenFailsTheJobAndLeavesNoFile) {
  // A plain file stands where the output folder's parent should be, so creating the folder fails
  // whatever rights the user has, root included.
  const std::string blocker = dir_ + "/plain";
  std::ofstream(blocker) << "x";
  ASSERT_EQ(SettingsWriteString(kPrintSettingsKey, kPrintOutputFolderValue, (blocker + "/out").c_str()),
            SettingsStatus::ok);
  PrOpen();
  EXPECT_EQ(PrOpenDoc(rec_), nullptr);
  EXPECT_EQ(PrError(), kPrIOAbort);
  PrClose();
  // The error outlives PrClose, so a caller may ask for it after the job has ended.
  EXPECT_EQ(PrError(), kPrIOAbort);
  EXPECT_TRUE(PrintedFiles().empty());
  EXPECT_EQ(FilesInDir(), 1);  // only the blocker
}

TEST_F(PrintTest, AJobWithoutPagesOrWithAnErrorLeavesNoFile) {
  PrOpen();
  GrafPtr port = PrOpenDoc(rec_);
  ASSERT_NE(port, nullptr);
  PrCloseDoc(port);
  PrClose();
  EXPECT_EQ(FilesInDir(), 0);

  PrOpen();
  port = PrOpenDoc(rec_);
  PrOpenPage(port);
  PrClosePage(port);
  // The page before this was finished without trouble, yet an error set before the document closes
  // must drop the whole job, file and all.
  PrSetError(kPrAbort);  // given up after a page
  PrCloseDoc(port);
  PrClose();
  EXPECT_TRUE(PrintedFiles().empty());
  EXPECT_EQ(FilesInDir(), 0);
}

TEST_F(PrintTest, CopyBitsModesFitThePageAndKeepTheAspect) {
  // A 4 x 2 source: black, red, white, grey on the top row; blue on the bottom row.
  const Rect srcRect{0, 0, 2, 4};
  CGrafPtr src = NewOffscreenPort(&srcRect, 32);
  ASSERT_NE(src, nullptr);
  SetPort(src);
  const uint32_t top[4] = {0x000000, 0xFF0000, 0xFFFFFF, 0x808080};
  for (int x = 0; x < 4; ++x) {
    // Multiplying by 257 repeats the byte in both halves of the 16-bit component: 0x80 becomes
    // 0x8080.
    RGBColor c{uint16_t(((top[x] >> 16) & 0xFF) * 257), uint16_t(((top[x] >> 8) & 0xFF) * 257),
               uint16_t((top[x] & 0xFF) * 257)};
    SetCPixel(int16_t(x), 0, &c);
    RGBColor blue{0, 0, 0xFFFF};
    SetCPixel(int16_t(x), 1, &blue);
  }
  // Mode 0 keeps the colours and mode 1 turns black into white. Mode 2 gives greys by brightness:
  // red is 0.299 x 255 = 76 or 0x4C, blue is 0.114 x 255 = 29 or 0x1D.
  struct Case {
    int16_t mode;
    uint32_t black, red, blue;
  } cases[] = {{0, 0x000000, 0xFF0000, 0x0000FF}, {1, 0xFFFFFF, 0xFF0000, 0x0000FF}, {2, 0x000000, 0x4C4C4C, 0x1D1D1D}};
  const int16_t width = OSKprGetPageWidth(rec_), height = OSKprGetPageHieght(rec_);
  const int cell = width / 4;  // the width limits: 4 x 2 scaled to the page's width
  PrOpen();
  // One document for each mode makes one page each, so PrintedPages has the order of the cases.
  for (const Case& c : cases) {
    GrafPtr port = PrOpenDoc(rec_);
    ASSERT_NE(port, nullptr);
    PrOpenPage(port);
    OSKprCopyBits(src, c.mode);
    PrClosePage(port);
    PrCloseDoc(port);
  }
  PrClose();
  ASSERT_EQ(PrintedPages().size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const PrintedPage& pg = PrintedPages()[i];
    const Case& c = cases[i];
    // Samples are taken in the middle of an enlarged source pixel, away from edges that rounding
    // could shift.
    EXPECT_EQ(pg.PixelAt(cell / 2, cell / 2), c.black) << "mode " << c.mode;
    EXPECT_EQ(pg.PixelAt(cell + cell / 2, cell / 2), c.red) << "mode " << c.mode;
    EXPECT_EQ(pg.PixelAt(cell / 2, cell + cell / 2), c.blue) << "mode " << c.mode;
    EXPECT_EQ(pg.PixelAt(width - 1, 2 * cell - 1), c.mode == 2 ? 0x1D1D1Du : 0x0000FFu);
    EXPECT_EQ(pg.PixelAt(width / 2, 2 * cell + 2), 0xFFFFFFu);  // below the image: paper
    // The point just checked for paper white must lie on the page, or that check would say nothing
    // about the image's height.
    EXPECT_LT(2 * cell + 2, height);
  }
  DisposeOffscreenPort(src);
}

}  // namespace
