#pragma once
// One serial port over termios, with the operations and error codes the NC transfer expects of
// a Windows COM port. Reads and writes wait with poll up to their time-out. Port names "COM1"
// to "COM4" map to device paths through the settings store (key "Software\Marsk\Korvanex\Serial",
// values "COM1" to "COM4"; by default "/dev/ttyS0" to "/dev/ttyS3"); any other name is taken
// as a device path.
//
// Every operation first clears the last error and, on failure, stores and returns it: the
// class's own codes below, or errno.
#include <cstddef>
#include <cstdint>
#include <string>

class CSerial {
 public:
  static constexpr int32_t kInvalidHandle = 6;
  static constexpr int32_t kAlreadyInitialized = 1247;
  static constexpr int32_t kTimeout = 1460;
  static constexpr int32_t kInvalidArg = int32_t(0x80070057);

  // Parity codes of Setup and GetParity.
  enum Parity : int32_t { kNoParity = 0, kOddParity = 1, kEvenParity = 2, kMarkParity = 3, kSpaceParity = 4 };
  // Stop-bit codes: 0 one, 1 one and a half (taken as two), 2 two.
  enum StopBits : int32_t { kOneStopBit = 0, kOne5StopBits = 1, kTwoStopBits = 2 };

  CSerial() = default;
  virtual ~CSerial();
  CSerial(const CSerial&) = delete;
  CSerial& operator=(const CSerial&) = delete;

  // The termios control flags (PARENB, PARODD, CMSPAR) of a parity code; false for an unknown
  // code. A pseudo-terminal ignores them, so they are kept apart to be checked.
  static bool ParityCFlags(int32_t parity, uint32_t* flags);
  // The device path of a port name.
  static std::string DevicePath(const std::string& portName);

  virtual int32_t Open(const std::string& portName, int32_t inQueue, int32_t outQueue);
  virtual int32_t Close();
  // Baud in bits per second, data bits 5 to 8, parity and stop-bit codes; -1 keeps a value.
  virtual int32_t Setup(int32_t baud, int32_t dataBits, int32_t parity, int32_t stopBits);
  virtual int32_t SetEventChar(uint8_t c, bool addToMask);
  virtual int32_t SetEventMask(uint32_t mask);
  // 0 none, 1 hardware (RTS/CTS), 2 XON/XOFF.
  virtual int32_t SetHandshake(int32_t kind);
  // 0: reads return at once with what is buffered; 1: a read waits for its whole count.
  virtual int32_t SetReadTimeouts(int32_t kind);
  virtual int32_t GetBaudRate();
  virtual int32_t GetDataBits();
  virtual int32_t GetParity();
  virtual int32_t GetStopBits();
  virtual int32_t GetHandshake();
  virtual uint32_t GetEventMask();
  virtual uint8_t GetEventChar();
  virtual int32_t WriteText(const char* text, int32_t timeoutMs);
  // Writes what the port takes within the time-out (1460 when nothing went out in time).
  virtual int32_t Write(const void* bytes, size_t count, size_t* written, int32_t timeoutMs);
  // Reads what arrives within the time-out (1460 when nothing did); with read time-outs 1 it
  // waits for the whole count.
  virtual int32_t Read(void* buffer, size_t count, size_t* got, int32_t timeoutMs);
  // Waits (up to a second) for what was written to go out, then empties both queues; with
  // drainFirst false the output still queued is dropped at once (a stopped send).
  int32_t Purge(bool drainFirst = true);

  bool IsOpen() const { return fd_ >= 0; }
  int32_t LastError() const { return lastError_; }

 private:
  int32_t Fail(int32_t err) { return lastError_ = err; }
  int32_t fd_ = -1;
  int32_t lastError_ = 0;
  uint32_t eventMask_ = 0;
  uint8_t eventChar_ = 0;
  int32_t readKind_ = 0;
};
