/*
 * Sends and receives files over a serial port, either through a worker thread or directly on the
 * caller's thread. StartCommSend and StartCommReceive start a worker and wait in RunCommThread,
 * which polls for a user stop and shows what the worker has queued. The running flag carries the
 * stop to the worker, and a sending worker clears it to report its end. The raw calls do their
 * input and output in their own loop and poll for the stop themselves. Both ways share one port
 * object, opened for the transfer and closed after it.
 */
#include "post/transfer/serial_transfer.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/serial.h"
#include "post/run/posting_bridge.h"
#include "services/alerts.h"
#include "services/log.h"
#include "services/run_mode.h"
#include "services/shared_locks.h"
#include "services/ticks.h"
#include "services/user_abort.h"

namespace NCTransfer {

namespace {

constexpr int32_t kEchoRecord = 2;  // an echo line, pushed by the main thread
constexpr size_t kMaxEcho = 511;
constexpr int32_t kIoTimeoutMs = 100;

// Both threads use the flag and the queue, so each access goes through SerialTransferLock().
bool gRunning = false;
std::deque<CommStatus> gQueue;
std::unique_ptr<CSerial> gPort;
int32_t gProgress = 0;
uint32_t gLastPoll = 0;
CommTransferHooks gHooks;

constexpr int32_t kBauds[] = {110, 300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

// A tick is 1/60 second: 30 ticks sleep 500 ms, 1 tick 16 ms after truncation. Zero or less
// returns at once.
void SleepTicks(int32_t ticks) {
  if (ticks > 0) std::this_thread::sleep_for(std::chrono::milliseconds(int64_t(ticks) * 1000 / 60));
}

void Pump() {
  if (gHooks.pumpMessages) gHooks.pumpMessages();
}

void QueueEcho(const std::string& line) {
  std::lock_guard<std::recursive_mutex> lock(SerialTransferLock());
  gQueue.push_back(CommStatus{kEchoRecord, 0.0, 0, line});
}

void ShowStatus(const CommStatus& s) {
  if (s.kind == 0) {
    // The small addition makes up for binary rounding: 0.29 * 100 comes out just below 29 and
    // would be floored to 28.
    gProgress = int32_t(std::floor(s.value * 100.0 + 1e-9));
  } else if (s.kind == 1) {
    KvLogInfo("serial transfer: message %d %s", s.message, s.text.c_str());
    if (!s.text.empty())
      OK_Alert(s.text.c_str());
    else
      OK_Alert(int16_t(911), int16_t(s.message));
  } else if (s.kind == kEchoRecord) {
    if (gHooks.echoLine) gHooks.echoLine(s.text);
    PushPostDialogOutputLine(s.text.c_str());
  }
}

// One byte written with the 100 ms time-out, again until it goes out; false when the running
// flag is cleared in between (the user stopped), so a held line never holds the worker.
bool SendByte(CSerial& port, uint8_t b, int32_t charDelay) {
  for (;;) {
    size_t written = 0;
    port.Write(&b, 1, &written, kIoTimeoutMs);
    SleepTicks(charDelay);
    if (written == 1) return true;
    if (!IsCommRunning()) return false;
  }
}

bool SendCodes(CSerial& port, const std::vector<uint8_t>& codes, int32_t charDelay) {
  for (uint8_t c : codes)
    if (!SendByte(port, c, charDelay)) return false;
  return true;
}

// The protocol send; false when it was stopped.
bool ProtocolSend(CSerial& port, FILE* f, const ProtocolRecord& rec) {
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  const std::vector<uint8_t> start = ParseByteCodes(rec.startString);
  const std::vector<uint8_t> end = ParseByteCodes(rec.endString);
  const std::vector<uint8_t> lineEnd = LineEndCodes(rec);
  const int32_t charDelay = rec.charDelay, lineDelay = rec.lineDelay;
  if (!SendCodes(port, start, charDelay)) return false;
  long readCount = 0;
  int32_t percent = 0;
  std::string echo;
  int c = std::fgetc(f);
  // Counts every byte read, line ends included, but queues a status only when the whole percentage
  // rises, so a large file doesn't flood the queue. With 200 bytes that is every second byte.
  auto advance = [&] {
    ++readCount;
    if (size > 0) {
      const int32_t p = int32_t(double(readCount) / double(size) * 100.0);
      if (p > percent) {
        percent = p;
        QueueCommStatus(0, double(readCount) / double(size), nullptr);
      }
    }
  };
  while (c != EOF) {
    advance();
    if (c == '\r' || c == '\n') {
      // A run of CR and LF is sent as one line end, so blank lines disappear: "A\r\n\r\nB" goes
      // out as A, the line-end codes, B. The byte that ends the run is kept in next and counted on
      // the following turn.
      int next = std::fgetc(f);
      while (next == '\r' || next == '\n') {
        advance();
        next = std::fgetc(f);
      }
      if (!SendCodes(port, lineEnd, charDelay)) return false;
      QueueEcho(echo);
      echo.clear();
      SleepTicks(lineDelay);
      // SendByte looks at the flag only when a write fails, so while bytes flow normally a stop is
      // noticed here, at the end of a line.
      if (!IsCommRunning()) {
        port.Purge(false);
        return false;
      }
      c = next;
      continue;
    }
    if (!SendByte(port, uint8_t(c), charDelay)) return false;
    if (echo.size() >= kMaxEcho) echo.clear();  // a longer line still goes out whole
    // ShowStatus hands the line on as a C string, which a zero byte would cut short.
    echo += c == 0 ? '.' : char(c);
    c = std::fgetc(f);
  }
  if (!echo.empty()) QueueEcho(echo);
  if (!SendCodes(port, end, charDelay)) return false;
  port.Purge();
  return true;
}

// Nothing in the data ends the reception; it runs until the running flag is cleared. The 100 ms
// read time-out lets a silent line still notice the stop.
void ProtocolReceive(CSerial& port, FILE* f) {
  std::string echo;
  bool inLineEnd = false;
  while (IsCommRunning()) {
    uint8_t b = 0;
    size_t got = 0;
    const int32_t err = port.Read(&b, 1, &got, kIoTimeoutMs);
    if (got != 1) {
      if (err != 0 && err != CSerial::kTimeout) {
        char text[64];
        std::snprintf(text, sizeof text, "%s%d", "Communications Error#", err);
        QueueCommStatus(1, 0, text);
      }
      continue;
    }
    // Dropped before the line-end test, so filler bytes between CR and LF don't split one line end
    // into two.
    if (b == 0 || b == 0xFE || b == 0xFF) continue;
    if (b == '\r' || b == '\n') {
      if (inLineEnd) continue;  // the rest of a line end
      inLineEnd = true;
      QueueEcho(echo);
      echo.clear();
      std::fputc('\n', f);
      std::fflush(f);
      continue;
    }
    inLineEnd = false;
    std::fputc(b, f);
    if (echo.size() >= kMaxEcho) echo.clear();
    echo += char(b);
  }
  std::fflush(f);
}

// The worker cannot go on; while nobody can press stop, it ends the wait itself.
void WorkerFailed(int32_t message) {
  QueueCommStatus(1, message, nullptr);
  // Otherwise the flag stays set, and RunCommThread shows the alert and goes on waiting for a user
  // stop.
  if (IsScript() || qvi_GetSilent()) SetCommRunning(false);
}

// Lives on RunCommThread's stack, so the worker must be joined before that function returns. The
// result is read only after the join.
struct CommThreadArgs {
  std::string path;
  ProtocolRecord rec;
  bool result = false;
};

void CommSendThread(CommThreadArgs* args) {
  FILE* f = std::fopen(args->path.c_str(), "rb");
  if (!f) {
    QueueCommStatus(1, 6, nullptr);
    args->result = false;
    SetCommRunning(false);
    return;
  }
  if (!OpenProtocolPort(args->rec, true)) {
    std::fclose(f);
    QueueCommStatus(1, 7, nullptr);
    args->result = false;
    SetCommRunning(false);
    return;
  }
  ProtocolSend(*gPort, f, args->rec);
  CloseProtocolPort();
  std::fclose(f);
  args->result = true;
  SetCommRunning(false);
}

// Doesn't clear the flag after a normal run, since ProtocolReceive returns only once it is
// cleared.
void CommReceiveThread(CommThreadArgs* args) {
  FILE* f = std::fopen(args->path.c_str(), "w");
  if (!f) {
    WorkerFailed(8);
    return;
  }
  if (!OpenProtocolPort(args->rec, true)) {
    std::fclose(f);
    WorkerFailed(9);
    return;
  }
  ProtocolReceive(*gPort, f);
  CloseProtocolPort();
  std::fclose(f);
}

bool RunCommThread(const std::string& path, const ProtocolRecord& rec, void (*worker)(CommThreadArgs*)) {
  // Set before the thread starts; a worker that found the flag still false would stop at once.
  SetCommRunning(true);
  ClearPostOutputLines();
  CommThreadArgs args{path, rec, false};
  std::thread t(worker, &args);
  uint32_t last = CurrentTicks();
  while (IsCommRunning()) {
    if (CurrentTicks() - last >= 20) {
      last = CurrentTicks();
      if (CheckUserAbort(0)) SetCommRunning(false);
    }
    if (IsCommRunning()) DrainCommStatusQueue();
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  DrainCommStatusQueue();
  t.join();
  // Drained again after the join, because the worker may queue its last lines after the drain
  // above.
  DrainCommStatusQueue();
  return args.result;
}

}  // namespace

// Reads decimal codes joined by '+': "13+10" gives bytes 13 and 10. Blanks are removed first, so
// null, "" and " " give no bytes. The first code whose low byte is 0 ends the list: empty parts
// and non-numbers do this too, so "13++10" gives only 13.
std::vector<uint8_t> ParseByteCodes(const char* text) {
  std::string s;
  for (const char* p = text; p && *p; ++p)
    if (*p != ' ' && *p != '\t') s += *p;
  std::vector<uint8_t> out;
  if (s.empty()) return out;
  size_t pos = 0;
  while (pos <= s.size()) {
    const size_t plus = s.find('+', pos);
    const std::string code = s.substr(pos, plus == std::string::npos ? std::string::npos : plus - pos);
    const int v = std::atoi(code.c_str());
    const uint8_t b = uint8_t(v);
    if (b == 0) break;
    out.push_back(b);
    if (plus == std::string::npos) break;
    pos = plus + 1;
  }
  return out;
}

std::vector<uint8_t> LineEndCodes(const ProtocolRecord& rec) {
  switch (rec.lineEndKind) {
    case 0: return {'\n'};
    case 1: return {'\r'};
    case 2: return {'\n', '\r'};
    case 3: return {'\r', '\n'};
    case 4: return {'\n', '\r', '\r'};
    case 5: return ParseByteCodes(rec.lineEnd);
    default: return {'\n'};
  }
}

// For kind 0 value is a fraction from 0 to 1; for other kinds it carries the message number and
// text is used, null counting as empty.
void QueueCommStatus(int32_t kind, double value, const char* text) {
  std::lock_guard<std::recursive_mutex> lock(SerialTransferLock());
  CommStatus s;
  s.kind = kind;
  if (kind == 0) {
    s.value = value;
  } else {
    s.message = int32_t(value);
    s.text = text ? text : "";
  }
  gQueue.push_back(std::move(s));
}

void DrainCommStatusQueue() {
  std::deque<CommStatus> taken;
  {
    std::lock_guard<std::recursive_mutex> lock(SerialTransferLock());
    // The entries are taken out under the lock but shown after it is released. An alert can stay
    // open for long, and the worker needs the same lock to queue lines and test the flag.
    taken.swap(gQueue);
  }
  for (const CommStatus& s : taken) ShowStatus(s);
}

void SetCommRunning(bool running) {
  std::lock_guard<std::recursive_mutex> lock(SerialTransferLock());
  gRunning = running;
}
bool IsCommRunning() {
  std::lock_guard<std::recursive_mutex> lock(SerialTransferLock());
  return gRunning;
}

bool UserStopRequested() {
  const uint32_t now = CurrentTicks();
  // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 4 is 20
  // ticks.
  if (now - gLastPoll >= 20) {
    gLastPoll = now;
    return CheckUserAbort(0);
  }
  Pump();
  return false;
}

int32_t CommProgressValue() { return gProgress; }
void SetCommTransferHooks(const CommTransferHooks& hooks) { gHooks = hooks; }
// The port stays owned here: the pointer is null with no port open and dangles after
// CloseProtocolPort.
CSerial* CurrentCommPort() { return gPort.get(); }

// Without useProtocolSettings only the port and baud come from the record; the rest is even
// parity, 8 bits, one stop bit and handshake 0. A port outside 0..3 falls back to COM1, while
// other values out of range are passed to Setup as -1.
bool OpenProtocolPort(const ProtocolRecord& rec, bool useProtocolSettings) {
  std::string name = "COM1";
  if (rec.port >= 0 && rec.port <= 3) name = "COM" + std::to_string(rec.port + 1);
  const int32_t baud = rec.baud >= 0 && rec.baud <= 10 ? kBauds[rec.baud] : -1;
  int32_t parity = CSerial::kEvenParity, bits = 8, stop = CSerial::kOneStopBit;
  if (useProtocolSettings) {
    static constexpr int32_t kParity[] = {CSerial::kNoParity, CSerial::kEvenParity, CSerial::kOddParity,
                                          CSerial::kMarkParity, CSerial::kSpaceParity};
    parity = rec.parity >= 0 && rec.parity <= 4 ? kParity[rec.parity] : -1;
    bits = rec.dataBits == 0 ? 7 : rec.dataBits == 1 ? 8 : -1;
    stop = rec.stopBits >= 0 && rec.stopBits <= 2 ? rec.stopBits : -1;
  }
  gPort = std::make_unique<CSerial>();
  if (gPort->Open(name, 65536, 65536) != 0 || gPort->Setup(baud, bits, parity, stop) != 0) {
    KvLogInfo("serial transfer: %s could not be opened (error %d)", name.c_str(), gPort->LastError());
    gPort.reset();
    return false;
  }
  if (useProtocolSettings) {
    // The record's handshake numbers differ from those SetHandshake takes, so they are translated
    // here; an unknown one leaves the port's setting alone.
    switch (rec.handshake) {
      case 0: gPort->SetHandshake(2); break;
      case 1:
      case 2: gPort->SetHandshake(1); break;
      case 3: gPort->SetHandshake(0); break;
      default: break;
    }
  } else {
    gPort->SetHandshake(0);
  }
  return true;
}

void CloseProtocolPort() {
  if (gPort) gPort->Close();
  gPort.reset();
}

// Sends the file's bytes unchanged: no start or end codes, no line-end translation and no delays
// from the record.
bool SendFileRaw(const std::string& path, const ProtocolRecord& rec) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    QueueCommStatus(1, 6, nullptr);
    DrainCommStatusQueue();
    return false;
  }
  if (!OpenProtocolPort(rec, false)) {
    std::fclose(f);
    QueueCommStatus(1, 7, nullptr);
    DrainCommStatusQueue();
    return false;
  }
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  bool ok = true;
  long sent = 0;
  int c;
  while (ok && (c = std::fgetc(f)) != EOF) {
    const uint8_t b = uint8_t(c);
    // Repeats the same byte until it goes out or the user stops. The stop is polled after every
    // attempt, which also keeps messages pumped while the line is held.
    for (;;) {
      size_t written = 0;
      gPort->Write(&b, 1, &written, kIoTimeoutMs);
      if (UserStopRequested()) {
        ok = false;
        break;
      }
      if (written == 1) break;
    }
    ++sent;
    if (size > 0) gProgress = std::max(gProgress, int32_t(double(sent) / double(size) * 100.0));
  }
  if (ok) gPort->Purge();
  CloseProtocolPort();
  std::fclose(f);
  DrainCommStatusQueue();
  return ok;
}

bool ReceiveFileRaw(const std::string& path, const ProtocolRecord& rec) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    QueueCommStatus(1, 8, nullptr);
    DrainCommStatusQueue();
    return false;
  }
  if (!OpenProtocolPort(rec, false)) {
    std::fclose(f);
    QueueCommStatus(1, 9, nullptr);
    DrainCommStatusQueue();
    return false;
  }
  // Silence ends the reception with success. Each 100 ticks without data add 1, and the loop ends
  // at 101, so after about 10100 ticks, or 168 seconds; arriving data starts the count again. A
  // user stop gives false.
  int32_t idle = 0;
  uint32_t lastIdle = CurrentTicks();
  bool result = false;
  for (;;) {
    uint8_t buf[257];
    size_t got = 0;
    gPort->Read(buf, sizeof buf, &got, kIoTimeoutMs);
    if (got > 0 && buf[0] != 0) {
      std::fwrite(buf, 1, got, f);
      idle = 0;
      lastIdle = CurrentTicks();
    } else if (CurrentTicks() - lastIdle >= 100) {
      lastIdle = CurrentTicks();
      ++idle;
    }
    if (idle > 100) {
      result = true;
      break;
    }
    if (UserStopRequested()) break;
  }
  CloseProtocolPort();
  std::fclose(f);
  DrainCommStatusQueue();
  return result;
}

// Blocks the caller until the worker has ended, with messages pumped meanwhile.
bool StartCommSend(const std::string& path, const ProtocolRecord& rec) {
  return RunCommThread(path, rec, CommSendThread);
}

bool StartCommReceive(const std::string& path, const ProtocolRecord& rec) {
  return RunCommThread(path, rec, CommReceiveThread);
}

}  // namespace NCTransfer
