/*
 * Drives one serial port through a non-blocking descriptor and its termios settings. Open puts the
 * line in raw mode and applies the defaults through the class's own setters; after that each
 * setter reads the current termios, changes its own bits and writes the whole back, so settings
 * made by the others survive. Write and Read try the system call first and wait in poll only when
 * nothing moved, against one deadline for the whole call. The open descriptor is the state that
 * every operation on the port checks first.
 */
#include "platform/serial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/settings.h"

namespace {

constexpr const char* kSerialKey = "Software\\Marsk\\Korvanex\\Serial";

// Setup searches the table by rate and GetBaudRate by termios code, so a rate without a row can be
// neither set nor reported.
struct BaudRow {
  int32_t baud;
  speed_t speed;
};
constexpr BaudRow kBauds[] = {{110, B110},     {300, B300},     {600, B600},       {1200, B1200},
                              {2400, B2400},   {4800, B4800},   {9600, B9600},     {19200, B19200},
                              {38400, B38400}, {57600, B57600}, {115200, B115200}};

// The steady clock keeps deadlines right when the wall clock is changed.
int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Waits up to the time left for the descriptor; false on time-out, errno kept on failure.
bool WaitFor(int fd, short events, int64_t deadline, int* err) {
  // The deadline is absolute, so a wait interrupted by a signal resumes with only the time left. A
  // deadline already past still polls once with 0. On time-out *err is left alone, which is why
  // callers set it to 0 first and read 0 as a time-out.
  for (;;) {
    const int64_t left = deadline - NowMs();
    pollfd p{fd, events, 0};
    const int r = poll(&p, 1, int(left > 0 ? left : 0));
    if (r > 0) return true;
    if (r == 0) return false;
    if (errno != EINTR) {
      *err = errno;
      return false;
    }
  }
}

}  // namespace

// CMSPAR makes the parity bit constant and PARODD then picks its value: mark is PARENB | PARODD |
// CMSPAR, space the same without PARODD.
bool CSerial::ParityCFlags(int32_t parity, uint32_t* flags) {
  switch (parity) {
    case kNoParity: *flags = 0; return true;
    case kEvenParity: *flags = PARENB; return true;
    case kOddParity: *flags = PARENB | PARODD; return true;
    case kMarkParity: *flags = PARENB | PARODD | CMSPAR; return true;
    case kSpaceParity: *flags = PARENB | CMSPAR; return true;
    default: return false;
  }
}

CSerial::~CSerial() {
  // In a destructor the virtual call reaches this class's Close, not an override in a derived
  // class.
  if (IsOpen()) Close();
}

// The match is exact: "COM3" looks up its setting with "/dev/ttyS2" as the default, while "com3"
// or "COM5" comes back unchanged as a path.
std::string CSerial::DevicePath(const std::string& portName) {
  for (int i = 1; i <= 4; ++i) {
    const std::string com = "COM" + std::to_string(i);
    if (portName == com) {
      const std::string fallback = "/dev/ttyS" + std::to_string(i - 1);
      return SettingsReadString(kSerialKey, com.c_str(), fallback.c_str());
    }
  }
  return portName;
}

int32_t CSerial::Open(const std::string& portName, int32_t, int32_t) {
  lastError_ = 0;
  if (IsOpen()) return Fail(kAlreadyInitialized);
  const std::string path = DevicePath(portName);
  // O_NONBLOCK keeps the open from waiting for a carrier and lets Write and Read fall back to
  // poll; O_NOCTTY keeps the port from becoming the controlling terminal.
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Fail(errno);
  // Exclusive, as a COM port is.
  if (isatty(fd) && ioctl(fd, TIOCEXCL) != 0) {
    const int err = errno;
    ::close(fd);
    return Fail(err);
  }
  termios t{};
  if (tcgetattr(fd, &t) != 0) {
    const int err = errno;
    ::close(fd);
    return Fail(err);
  }
  cfmakeraw(&t);
  // CLOCAL ignores the modem status lines, and CREAD turns the receiver on.
  t.c_cflag |= CLOCAL | CREAD;
  if (tcsetattr(fd, TCSANOW, &t) != 0) {
    const int err = errno;
    ::close(fd);
    return Fail(err);
  }
  // The descriptor is stored before the defaults are applied, since the setters refuse a port that
  // is not open. On each earlier failure the object stays closed.
  fd_ = fd;
  // The queue sizes are the kernel's.
  if (SetEventMask(193) || Setup(9600, 8, kNoParity, kOneStopBit) || SetReadTimeouts(0) || SetHandshake(0)) {
    const int32_t err = lastError_;
    ::close(fd_);
    fd_ = -1;
    return Fail(err);
  }
  return lastError_;
}

int32_t CSerial::Close() {
  lastError_ = 0;
  if (!IsOpen()) return Fail(kInvalidHandle);
  ::close(fd_);
  fd_ = -1;
  return 0;
}

// Changes are gathered in a local termios and applied by the single tcsetattr at the end, so an
// argument refused halfway leaves the port as it was.
int32_t CSerial::Setup(int32_t baud, int32_t dataBits, int32_t parity, int32_t stopBits) {
  lastError_ = 0;
  if (!IsOpen()) return Fail(kInvalidHandle);
  termios t{};
  if (tcgetattr(fd_, &t) != 0) return Fail(errno);
  if (baud != -1) {
    const BaudRow* row = nullptr;
    for (const auto& b : kBauds)
      if (b.baud == baud) row = &b;
    if (!row) return Fail(kInvalidArg);
    cfsetispeed(&t, row->speed);
    cfsetospeed(&t, row->speed);
  }
  if (dataBits != -1) {
    tcflag_t size;
    switch (dataBits) {
      case 5: size = CS5; break;
      case 6: size = CS6; break;
      case 7: size = CS7; break;
      case 8: size = CS8; break;
      default: return Fail(kInvalidArg);
    }
    t.c_cflag = (t.c_cflag & ~CSIZE) | size;
  }
  if (parity != -1) {
    uint32_t flags = 0;
    if (!ParityCFlags(parity, &flags)) return Fail(kInvalidArg);
    // All three parity bits are cleared first; otherwise going from mark to even would keep PARODD
    // and CMSPAR.
    t.c_cflag = (t.c_cflag & ~tcflag_t(PARENB | PARODD | CMSPAR)) | tcflag_t(flags);
    t.c_iflag &= ~INPCK;
    if (parity != kNoParity) t.c_iflag |= INPCK;
  }
  if (stopBits != -1) {
    switch (stopBits) {
      case kOneStopBit: t.c_cflag &= ~CSTOPB; break;
      case kOne5StopBits:
        // termios has no one and a half stop bits: two are the nearest that a receiver accepts.
        std::fprintf(stderr, "korvanex: serial: 1.5 stop bits are not available; 2 are used\n");
        t.c_cflag |= CSTOPB;
        break;
      case kTwoStopBits: t.c_cflag |= CSTOPB; break;
      default: return Fail(kInvalidArg);
    }
  }
  if (tcsetattr(fd_, TCSANOW, &t) != 0) return Fail(errno);
  return 0;
}

int32_t CSerial::SetEventChar(uint8_t c, bool addToMask) {
  lastError_ = 0;
  if (!IsOpen()) return Fail(kInvalidHandle);
  eventChar_ = c;
  // The bit is only ever added here; passing false does not take it out of the mask.
  if (addToMask) eventMask_ |= 2;
  return 0;
}

int32_t CSerial::SetEventMask(uint32_t mask) {
  lastError_ = 0;
  if (!IsOpen()) return Fail(kInvalidHandle);
  eventMask_ = mask;
  return 0;
}

int32_t CSerial::SetHandshake(int32_t kind) {
  lastError_ = 0;
  if (!IsOpen()) return Fail(kInvalidHandle);
  if (kind < 0 || kind > 2) return Fail(kInvalidArg);
  termios t{};
  if (tcgetattr(fd_, &t) != 0) return Fail(errno);
  // Both kinds of flow control are cleared first, so choosing one switches the other off and 0
  // leaves none.
  t.c_cflag &= ~CRTSCTS;
  t.c_iflag &= ~(IXON | IXOFF | IXANY);
  if (kind == 1) t.c_cflag |= CRTSCTS;
  if (kind == 2) t.c_iflag |= IXON | IXOFF;
  if (tcsetattr(fd_, TCSANOW, &t) != 0) return Fail(errno);
  return 0;
}

int32_t CSerial::SetReadTimeouts(int32_t kind) {
  lastError_ = 0;
  if (!IsOpen()) return Fail(kInvalidHandle);
  if (kind != 0 && kind != 1) return Fail(kInvalidArg);
  termios t{};
  if (tcgetattr(fd_, &t) != 0) return Fail(errno);
  // Reads poll with their own time-out; VMIN 0 / VTIME 0 keeps each read from blocking.
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  if (tcsetattr(fd_, TCSANOW, &t) != 0) return Fail(errno);
  // Stored only once the port took the settings, so a failed call keeps the former read behaviour.
  readKind_ = kind;
  return 0;
}

int32_t CSerial::GetBaudRate() {
  lastError_ = 0;
  // The comma stores the error for LastError and still returns -1, as the other getters of line
  // settings do.
  if (!IsOpen()) return Fail(kInvalidHandle), -1;
  termios t{};
  if (tcgetattr(fd_, &t) != 0) return Fail(errno), -1;
  const speed_t s = cfgetospeed(&t);
  for (const auto& b : kBauds)
    if (b.speed == s) return b.baud;
  // A speed outside the table gives -1 with the last error still 0.
  return -1;
}

int32_t CSerial::GetDataBits() {
  lastError_ = 0;
  if (!IsOpen()) return Fail(kInvalidHandle), -1;
  termios t{};
  if (tcgetattr(fd_, &t) != 0) return Fail(errno), -1;
  switch (t.c_cflag & CSIZE) {
    case CS5: return 5;
    case CS6: return 6;
    case CS7: return 7;
    default: return 8;
  }
}

int32_t CSerial::GetParity() {
  lastError_ = 0;
  if (!IsOpen()) return Fail(kInvalidHandle), -1;
  termios t{};
  if (tcgetattr(fd_, &t) != 0) return Fail(errno), -1;
  if (!(t.c_cflag & PARENB)) return kNoParity;
  const bool odd = t.c_cflag & PARODD, stick = t.c_cflag & CMSPAR;
  // With CMSPAR set, PARODD tells mark from space instead of odd from even.
  if (stick) return odd ? kMarkParity : kSpaceParity;
  return odd ? kOddParity : kEvenParity;
}

int32_t CSerial::GetStopBits() {
  lastError_ = 0;
  if (!IsOpen()) return Fail(kInvalidHandle), -1;
  termios t{};
  if (tcgetattr(fd_, &t) != 0) return Fail(errno), -1;
  // One and a half stop bits read back as two, because Setup sets the same CSTOPB for both.
  return (t.c_cflag & CSTOPB) ? kTwoStopBits : kOneStopBit;
}

int32_t CSerial::GetHandshake() {
  lastError_ = 0;
  if (!IsOpen()) return Fail(kInvalidHandle), -1;
  termios t{};
  if (tcgetattr(fd_, &t) != 0) return Fail(errno), -1;
  if (t.c_cflag & CRTSCTS) return 1;
  // Software flow control counts only when both directions are on.
  if ((t.c_iflag & (IXON | IXOFF)) == (IXON | IXOFF)) return 2;
  return 0;
}

uint32_t CSerial::GetEventMask() {
  lastError_ = 0;
  if (!IsOpen()) return Fail(kInvalidHandle), 0;
  return eventMask_;
}

uint8_t CSerial::GetEventChar() {
  lastError_ = 0;
  if (!IsOpen()) return Fail(kInvalidHandle), 0;
  return eventChar_;
}

int32_t CSerial::WriteText(const char* text, int32_t timeoutMs) {
  // The terminating zero is not sent. Null text becomes a count of 0, so the pointer is never
  // read.
  return Write(text, text ? std::strlen(text) : 0, nullptr, timeoutMs);
}

// The time-out covers the whole call, and a negative one counts as 0. If 4 of 10 bytes are taken
// before the deadline, *written is 4 and the result is kTimeout.
int32_t CSerial::Write(const void* bytes, size_t count, size_t* written, int32_t timeoutMs) {
  lastError_ = 0;
  if (written) *written = 0;
  if (!IsOpen()) return Fail(kInvalidHandle);
  const auto* p = static_cast<const uint8_t*>(bytes);
  size_t done = 0;
  const int64_t deadline = NowMs() + (timeoutMs < 0 ? 0 : timeoutMs);
  while (done < count) {
    const ssize_t n = ::write(fd_, p + done, count - done);
    if (n > 0) {
      done += size_t(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) {
      if (written) *written = done;
      return Fail(errno);
    }
    int err = 0;
    if (!WaitFor(fd_, POLLOUT, deadline, &err)) {
      if (written) *written = done;
      return Fail(err ? err : kTimeout);
    }
  }
  if (written) *written = done;
  return 0;
}

// With read kind 0 and 12 bytes buffered, a request for 100 returns 0 with *got 12. With kind 1 it
// goes on reading, and if the deadline passes there it returns kTimeout, still with *got 12.
int32_t CSerial::Read(void* buffer, size_t count, size_t* got, int32_t timeoutMs) {
  lastError_ = 0;
  if (got) *got = 0;
  if (!IsOpen()) return Fail(kInvalidHandle);
  auto* p = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  const int64_t deadline = NowMs() + (timeoutMs < 0 ? 0 : timeoutMs);
  while (done < count) {
    const ssize_t n = ::read(fd_, p + done, count - done);
    if (n > 0) {
      done += size_t(n);
      if (readKind_ == 0) break;  // what is buffered
      continue;
    }
    // EAGAIN and EINTR mean nothing was read yet, so they lead to the wait below rather than a
    // failure.
    if (n < 0 && errno != EAGAIN && errno != EINTR && errno != EIO) {
      if (got) *got = done;
      return Fail(errno);
    }
    int err = 0;
    if (!WaitFor(fd_, POLLIN, deadline, &err)) {
      if (got) *got = done;
      if (err) return Fail(err);
      return done > 0 && readKind_ == 0 ? 0 : Fail(kTimeout);
    }
    if (n < 0 && errno == EIO) {
      // A pseudo-terminal whose other side is not open reports EIO; wait out the time-out.
      if (NowMs() >= deadline) break;
      usleep(1000);
    }
  }
  if (got) *got = done;
  return done == count || readKind_ == 0 ? 0 : Fail(kTimeout);
}

int32_t CSerial::Purge(bool drainFirst) {
  lastError_ = 0;
  if (!IsOpen()) return Fail(kInvalidHandle);
  // Stays 0 when the device refuses TIOCOUTQ, which ends the wait at once and leaves only the
  // input to flush.
  int queued = 0;
  if (drainFirst) {
    // Bounded, unlike tcdrain: a line held by XOFF or a dropped CTS must not hold the caller.
    const int64_t deadline = NowMs() + 1000;
    while (ioctl(fd_, TIOCOUTQ, &queued) == 0 && queued > 0 && NowMs() < deadline) usleep(2000);
  }
  // Once the output queue is empty only the input is flushed: on a pseudo-terminal an output
  // flush would also drop what the other side has not read yet.
  const int what = (!drainFirst || queued > 0) ? TCIOFLUSH : TCIFLUSH;
  if (tcflush(fd_, what) != 0) return Fail(errno);
  return 0;
}
