// Serial transfers over a pseudo-terminal pair: COM1 is mapped to the slave, the test is the
// control on the master side. Every transfer runs silent, so nothing waits for a user.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/events.h"
#include "platform/os.h"
#include "platform/quickdraw.h"
#include "platform/serial.h"
#include "platform/settings.h"
#include "post/transfer/serial_transfer.h"
#include "services/run_mode.h"

namespace fs = std::filesystem;
using namespace NCTransfer;

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Decimal numbers joined by '+' become one byte each; blanks and tabs around them do not count,
// and a blank text gives no codes. A zero ends the list, so "65+0+66" gives 65 alone, and 300
// keeps its low byte, 300 - 256 = 44.
TEST(ByteCodes, StringsOfCodes) {
  const struct {
    const char* text;
    std::vector<uint8_t> codes;
  } cases[] = {{"18+ 20", {18, 20}}, {" ", {}},        {"", {}},           {"13+10", {13, 10}},
               {"\t7 + 8\t", {7, 8}}, {"65+0+66", {65}}, {"300", {44}}};  // a code is one byte
  for (const auto& c : cases) EXPECT_EQ(ParseByteCodes(c.text), c.codes) << c.text;
  ProtocolRecord r;
  // The index is the kind: 0 to 4 have fixed line ends, while 5 takes its codes from the record's
  // lineEnd text.
  const std::vector<std::vector<uint8_t>> ends = {{10}, {13}, {10, 13}, {13, 10}, {10, 13, 13}};
  for (int k = 0; k < 5; ++k) {
    r.lineEndKind = k;
    EXPECT_EQ(LineEndCodes(r), ends[size_t(k)]) << k;
  }
  r.lineEndKind = 5;
  std::strcpy(r.lineEnd, "59+13+10");
  EXPECT_EQ(LineEndCodes(r), (std::vector<uint8_t>{59, 13, 10}));
}

// Gives each test its own folder, settings and pseudo-terminal. The environment variable, the
// silent flag, the hooks and the event queue outlive a test, so TearDown resets them for the next
// one.
class SerialTransfer : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "kv-xfer-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl + "/";
    // The pointer from getenv may not survive setenv, so the value is copied first; hadXdg_ tells
    // an unset variable from an empty one.
    const char* old = std::getenv("XDG_CONFIG_HOME");
    hadXdg_ = old != nullptr;
    savedXdg_ = old ? old : "";
    setenv("XDG_CONFIG_HOME", (dir_ + "cfg").c_str(), 1);
    // O_NONBLOCK lets Drain stop when nothing is waiting instead of blocking the test.
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    termios t{};
    ASSERT_EQ(tcgetattr(master_, &t), 0);
    // Raw mode keeps the terminal layer from echoing bytes, translating CR and LF or holding input
    // until a line is complete, which would spoil the byte comparisons.
    cfmakeraw(&t);
    ASSERT_EQ(tcsetattr(master_, TCSANOW, &t), 0);
    ASSERT_EQ(SettingsWriteString("Software\\Marsk\\Korvanex\\Serial", "COM1", ptsname(master_)), SettingsStatus::ok);
    qvi_SetSilent(1);
    OSKClearMessageBoxLog();
    FlushEvents(everyEvent, 0);
    SetProtocolName(rec_, "TEST");
    // Kind 3 is CR LF, and the blank start and end strings give no codes, so a test sees line text
    // and line ends alone.
    rec_.lineEndKind = 3;
    rec_.handshake = 3;
    std::strcpy(rec_.startString, " ");
    std::strcpy(rec_.endString, " ");
  }
  void TearDown() override {
    // The hooks capture a test's locals by reference, and those are gone by now.
    SetCommTransferHooks({});
    qvi_SetSilent(0);
    FlushEvents(everyEvent, 0);
    QDShutdown();  // the event queue's port
    if (master_ >= 0) close(master_);
    if (hadXdg_)
      setenv("XDG_CONFIG_HOME", savedXdg_.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // What the master has received so far.
  void Drain(std::vector<uint8_t>& into) {
    uint8_t buf[4096];
    for (;;) {
      const ssize_t n = read(master_, buf, sizeof buf);
      // An empty master gives -1 here. Bytes are appended, so repeated calls from a hook build up
      // one stream.
      if (n <= 0) return;
      into.insert(into.end(), buf, buf + n);
    }
  }
  std::string WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = dir_ + name;
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is used.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void PostStopKey() {
    // Escape's character code 0x1B sits in the low byte and the key code 0x35 above it, which
    // makes 0x351B.
    EventRecord e{keyDown, intptr_t(0x1B) | (0x35 << 8), 1, Point{0, 0}, 0};
    PostEventRecord(e);
  }

  std::string dir_, savedXdg_;
  bool hadXdg_ = false;
  int master_ = -1;
  ProtocolRecord rec_;
};

TEST_F(SerialTransfer, EmptyLinesCollapseAndTheLastLineGetsNoLineEnd) {
  const std::string path = WriteFile("a.nc", "A\r\n\r\nB");
  std::vector<uint8_t> got;
  std::vector<std::string> echoes;
  SetCommTransferHooks({[&] { Drain(got); }, [&](const std::string& l) { echoes.push_back(l); }});
  EXPECT_TRUE(StartCommSend(path, rec_));
  EXPECT_FALSE(IsCommRunning());
  Drain(got);
  EXPECT_EQ(got, Bytes("A\r\nB"));
  EXPECT_EQ(echoes, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(CommProgressValue(), 100);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
}

TEST_F(SerialTransfer, StartAndEndCodesAndLineEndStrings) {
  const std::string path = WriteFile("b.nc", "G0\nG1\n");
  std::strcpy(rec_.startString, "18+ 20");
  std::strcpy(rec_.endString, " ");
  rec_.lineEndKind = 5;
  std::strcpy(rec_.lineEnd, "59 + 10");
  std::vector<uint8_t> got;
  SetCommTransferHooks({[&] { Drain(got); }, nullptr});
  EXPECT_TRUE(StartCommSend(path, rec_));
  Drain(got);
  // This file ends in a newline, so G1 is followed by the line end too, unlike a last line that
  // the file leaves open.
  EXPECT_EQ(got, (std::vector<uint8_t>{18, 20, 'G', '0', 59, 10, 'G', '1', 59, 10}));
}

TEST_F(SerialTransfer, AReceivedFFIsDroppedAndTheStopPollEndsTheReceive) {
  const std::string out = dir_ + "in.nc";
  const std::string sent = "N1 G0\r\n\xFF" "N2 M30\r\n";
  bool wrote = false;
  std::vector<std::string> echoes;
  SetCommTransferHooks({[&] {
                          // Written from the hook, when the transfer is already running; the stop
                          // key waits until both lines were echoed, so it cannot cut them short.
                          if (!wrote) wrote = write(master_, sent.data(), sent.size()) == ssize_t(sent.size());
                          if (echoes.size() == 2) PostStopKey();
                        },
                        [&](const std::string& l) { echoes.push_back(l); }});
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(StartCommReceive(out, rec_));  // the receive's result stays false
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_FALSE(IsCommRunning());
  EXPECT_EQ(echoes, (std::vector<std::string>{"N1 G0", "N2 M30"}));
  EXPECT_EQ(ReadFile(out), "N1 G0\nN2 M30\n");
}

TEST_F(SerialTransfer, AStopEndsASendHeldByXoffWithinASecond) {
  rec_.handshake = 0;  // XON/XOFF
  std::string big;
  // Each line is 21 characters plus the digits of i, 98890 bytes in all, and the hook does not
  // drain them.
  for (int i = 0; i < 4000; ++i) big += "G1 X" + std::to_string(i) + " Y1.0 Z-0.5 F100\n";
  const std::string path = WriteFile("big.nc", big);
  std::vector<uint8_t> got;
  bool held = false;
  std::chrono::steady_clock::time_point heldAt;
  SetCommTransferHooks({[&] {
                          if (!held) {
                            const uint8_t xoff = 0x13;
                            held = write(master_, &xoff, 1) == 1;
                            heldAt = std::chrono::steady_clock::now();
                          } else if (std::chrono::steady_clock::now() - heldAt > std::chrono::milliseconds(300)) {
                            PostStopKey();
                          }
                        },
                        nullptr});
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(StartCommSend(path, rec_));  // the file and the port were opened
  const auto took = std::chrono::steady_clock::now() - start;
  // The 300 ms are the hold before the stop key; the rest is the second allowed for the send to
  // end.
  EXPECT_LT(took, std::chrono::milliseconds(300 + 1000));
  EXPECT_FALSE(IsCommRunning());
  Drain(got);
  EXPECT_LT(got.size(), big.size());  // held up, and stopped
}

TEST_F(SerialTransfer, APortThatCannotBeOpenedGivesItsMessageAndEnds) {
  ASSERT_EQ(SettingsWriteString("Software\\Marsk\\Korvanex\\Serial", "COM1", (dir_ + "no-tty").c_str()),
            SettingsStatus::ok);
  const std::string path = WriteFile("a.nc", "A\n");
  qvi_SetSilent(0);  // the messages are shown
  EXPECT_FALSE(StartCommSend(path, rec_));
  // The log is not cleared during this test, so the sizes add up: 1 for the send, 2 with the
  // receive, 4 after both raw calls and 5 with the missing file.
  EXPECT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_FALSE(IsCommRunning());
  EXPECT_FALSE(CurrentCommPort());
  // Interactively the failed receive waits for the user's stop.
  int pumps = 0;
  SetCommTransferHooks({[&] {
                          // Without this key the receive would go on waiting and the test would
                          // hang.
                          if (++pumps == 3) PostStopKey();
                        },
                        nullptr});
  EXPECT_FALSE(StartCommReceive(dir_ + "in.nc", rec_));
  EXPECT_GE(pumps, 3);
  EXPECT_EQ(OSKMessageBoxLog().size(), 2u);
  SetCommTransferHooks({});
  EXPECT_FALSE(SendFileRaw(path, rec_));
  EXPECT_FALSE(ReceiveFileRaw(dir_ + "in2.nc", rec_));
  EXPECT_EQ(OSKMessageBoxLog().size(), 4u);
  EXPECT_FALSE(StartCommSend(dir_ + "missing.nc", rec_));  // message 6
  EXPECT_EQ(OSKMessageBoxLog().size(), 5u);
  EXPECT_FALSE(CurrentCommPort());
  // Silent, nobody can stop: the failed receive ends the wait itself.
  qvi_SetSilent(1);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(StartCommReceive(dir_ + "in.nc", rec_));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_FALSE(IsCommRunning());
}

TEST_F(SerialTransfer, RawSendGoesOutByteForByte) {
  // The length is given because a plain literal would end at its zero byte. The text is 3 + 7 + 1
  // + 5 = 16 bytes, and the 17th is the literal's own terminating zero, so the file ends in a zero
  // as well.
  const std::string bytes = std::string("%\r\nG0 X1\r\n\0M30\r\n", 17);
  const std::string path = WriteFile("raw.nc", bytes);
  EXPECT_TRUE(SendFileRaw(path, rec_));
  std::vector<uint8_t> got;
  Drain(got);
  EXPECT_EQ(got, Bytes(bytes));
}

}  // namespace
