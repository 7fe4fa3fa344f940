// The serial port over a pseudo-terminal pair: the port opens the slave by its path, the test
// reads and writes the master.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/serial.h"
#include "platform/settings.h"

namespace {

class SerialPort : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_ = ptsname(master_);
    // The master reads raw bytes, as a control on the line would.
    termios t{};
    ASSERT_EQ(tcgetattr(master_, &t), 0);
    cfmakeraw(&t);
    ASSERT_EQ(tcsetattr(master_, TCSANOW, &t), 0);
  }
  void TearDown() override {
    if (master_ >= 0) close(master_);
  }
  std::vector<uint8_t> ReadMaster(size_t want, int timeoutMs = 1000) {
    std::vector<uint8_t> out;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (out.size() < want && std::chrono::steady_clock::now() < end) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      uint8_t buf[256];
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n > 0) out.insert(out.end(), buf, buf + n);
    }
    return out;
  }

  int master_ = -1;
  std::string slave_;
};

TEST_F(SerialPort, ErrorCodesOfTheClass) {
  CSerial port;
  EXPECT_EQ(port.Close(), CSerial::kInvalidHandle);
  EXPECT_EQ(port.Purge(), CSerial::kInvalidHandle);
  EXPECT_EQ(port.GetBaudRate(), -1);
  EXPECT_EQ(port.LastError(), CSerial::kInvalidHandle);
  char b;
  EXPECT_EQ(port.Read(&b, 1, nullptr, 10), CSerial::kInvalidHandle);
  EXPECT_EQ(port.Open("/nonexistent/tty", 65536, 65536), ENOENT);
  ASSERT_EQ(port.Open(slave_, 65536, 65536), 0);
  EXPECT_EQ(port.Open(slave_, 65536, 65536), CSerial::kAlreadyInitialized);
  EXPECT_EQ(port.SetHandshake(3), CSerial::kInvalidArg);
  EXPECT_EQ(port.SetHandshake(-1), CSerial::kInvalidArg);
  EXPECT_EQ(port.SetReadTimeouts(2), CSerial::kInvalidArg);
  EXPECT_EQ(port.Setup(12345, 8, 0, 0), CSerial::kInvalidArg);
  EXPECT_EQ(port.Setup(9600, 8, 9, 0), CSerial::kInvalidArg);
  EXPECT_EQ(port.LastError(), CSerial::kInvalidArg);
  EXPECT_EQ(port.Close(), 0);
  EXPECT_FALSE(port.IsOpen());
}

TEST_F(SerialPort, OpenSetsNineThousandSixHundredEightNoneOneAndNoHandshake) {
  CSerial port;
  ASSERT_EQ(port.Open(slave_, 65536, 65536), 0);
  EXPECT_EQ(port.GetBaudRate(), 9600);
  EXPECT_EQ(port.GetDataBits(), 8);
  EXPECT_EQ(port.GetParity(), CSerial::kNoParity);
  EXPECT_EQ(port.GetStopBits(), CSerial::kOneStopBit);
  EXPECT_EQ(port.GetHandshake(), 0);
  EXPECT_EQ(port.GetEventMask(), 193u);
  ASSERT_EQ(port.SetEventChar('%', true), 0);
  EXPECT_EQ(port.GetEventChar(), '%');
  EXPECT_EQ(port.GetEventMask(), 195u);
}

TEST_F(SerialPort, SetupAndHandshakeReadBack) {
  CSerial port;
  ASSERT_EQ(port.Open(slave_, 65536, 65536), 0);
  const struct {
    int32_t baud, bits, parity, stop;
    int32_t stopBack;
  } cases[] = {{115200, 7, CSerial::kEvenParity, CSerial::kOneStopBit, CSerial::kOneStopBit},
               {110, 8, CSerial::kOddParity, CSerial::kTwoStopBits, CSerial::kTwoStopBits},
               {4800, 7, CSerial::kMarkParity, CSerial::kOne5StopBits, CSerial::kTwoStopBits},
               {19200, 8, CSerial::kSpaceParity, CSerial::kOneStopBit, CSerial::kOneStopBit}};
  for (const auto& c : cases) {
    ASSERT_EQ(port.Setup(c.baud, c.bits, c.parity, c.stop), 0) << c.baud;
    // A pseudo-terminal keeps the speed and the stop bits, not the size and the parity.
    EXPECT_EQ(port.GetBaudRate(), c.baud);
    EXPECT_EQ(port.GetStopBits(), c.stopBack) << c.baud;
  }
  ASSERT_EQ(port.Setup(-1, -1, -1, -1), 0);  // keeps everything
  EXPECT_EQ(port.GetBaudRate(), 19200);
  for (int32_t kind : {1, 2, 0}) {
    ASSERT_EQ(port.SetHandshake(kind), 0);
    EXPECT_EQ(port.GetHandshake(), kind);
  }
}

TEST_F(SerialPort, BytesTravelBothWaysAndAnIdleReadTimesOut) {
  CSerial port;
  ASSERT_EQ(port.Open(slave_, 65536, 65536), 0);
  size_t written = 0;
  const uint8_t out[] = {'G', '0', 0x00, 0xFF, '\r', '\n'};
  ASSERT_EQ(port.Write(out, sizeof out, &written, 100), 0);
  EXPECT_EQ(written, sizeof out);
  EXPECT_EQ(ReadMaster(sizeof out), std::vector<uint8_t>(out, out + sizeof out));
  ASSERT_EQ(port.WriteText("M30", 100), 0);
  EXPECT_EQ(ReadMaster(3), (std::vector<uint8_t>{'M', '3', '0'}));

  ASSERT_EQ(write(master_, "ABC", 3), 3);
  uint8_t buf[16];
  size_t got = 0;
  ASSERT_EQ(port.Read(buf, sizeof buf, &got, 500), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), got), "ABC");

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(port.Read(buf, sizeof buf, &got, 100), CSerial::kTimeout);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(got, 0u);
  EXPECT_GE(ms, 90);
  EXPECT_LT(ms, 1000);
  // Waiting for the whole count.
  ASSERT_EQ(port.SetReadTimeouts(1), 0);
  ASSERT_EQ(write(master_, "12", 2), 2);
  EXPECT_EQ(port.Read(buf, 4, &got, 150), CSerial::kTimeout);
  EXPECT_EQ(got, 2u);
  ASSERT_EQ(port.Purge(), 0);
}

TEST(SerialParity, CodesBecomeTheirTermiosFlags) {
  const struct {
    int32_t code;
    uint32_t flags;
  } cases[] = {{CSerial::kNoParity, 0},
               {CSerial::kEvenParity, PARENB},
               {CSerial::kOddParity, PARENB | PARODD},
               {CSerial::kMarkParity, PARENB | PARODD | CMSPAR},
               {CSerial::kSpaceParity, PARENB | CMSPAR}};
  for (const auto& c : cases) {
    uint32_t f = 12345;
    ASSERT_TRUE(CSerial::ParityCFlags(c.code, &f)) << c.code;
    EXPECT_EQ(f, c.flags) << c.code;
  }
  uint32_t f = 0;
  EXPECT_FALSE(CSerial::ParityCFlags(5, &f));
  EXPECT_FALSE(CSerial::ParityCFlags(-2, &f));
}

TEST(SerialNames, ComPortsMapThroughTheSettingsStore) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "kv-serial-XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  const char* old = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = old ? old : "";
  setenv("XDG_CONFIG_HOME", tmpl.c_str(), 1);
  EXPECT_EQ(CSerial::DevicePath("COM1"), "/dev/ttyS0");
  EXPECT_EQ(CSerial::DevicePath("COM4"), "/dev/ttyS3");
  EXPECT_EQ(CSerial::DevicePath("/dev/ttyUSB0"), "/dev/ttyUSB0");
  EXPECT_EQ(CSerial::DevicePath("COM5"), "COM5");
  ASSERT_EQ(SettingsWriteString("Software\\Marsk\\Korvanex\\Serial", "COM2", "/dev/ttyUSB1"), SettingsStatus::ok);
  EXPECT_EQ(CSerial::DevicePath("COM2"), "/dev/ttyUSB1");
  if (old)
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
  std::filesystem::remove_all(tmpl);
}

}  // namespace
