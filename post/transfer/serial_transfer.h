#pragma once
// Sending an NC program to a control over a serial port, and receiving one into a file: raw on
// the main thread, or with a protocol (line-end conversion, start and end codes, pacing, an
// echo of each line) on a worker thread while the main thread polls for a stop every 100 ms
// and shows what the worker queued.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "post/transfer/protocol_table.h"

class CSerial;

namespace NCTransfer {

// Byte codes of a line-end, start or end string: blanks and tabs removed, "+" between codes,
// each a decimal byte; the list stops at the first code 0.
std::vector<uint8_t> ParseByteCodes(const char* text);
std::vector<uint8_t> LineEndCodes(const ProtocolRecord& rec);

// A status record of the worker: kind 0 progress (value 0..1), kind 1 a message (a text of
// string list 911 by number, or the text itself).
struct CommStatus {
  int32_t kind = 0;
  double value = 0.0;
  int32_t message = 0;
  std::string text;
};
void QueueCommStatus(int32_t kind, double valueOrMessage, const char* text);
void DrainCommStatusQueue();
void SetCommRunning(bool running);
bool IsCommRunning();
bool UserStopRequested();

// The communication window's progress bar in whole percent (its window does not exist yet).
int32_t CommProgressValue();

struct CommTransferHooks {
  // The main thread's turn to take waiting window messages (the wait loops call it).
  std::function<void()> pumpMessages;
  // Each echo line (also given to PushPostDialogOutputLine).
  std::function<void(const std::string&)> echoLine;
};
void SetCommTransferHooks(const CommTransferHooks& hooks);

bool OpenProtocolPort(const ProtocolRecord& rec, bool useProtocolSettings);
void CloseProtocolPort();
CSerial* CurrentCommPort();

bool SendFileRaw(const std::string& path, const ProtocolRecord& rec);
bool ReceiveFileRaw(const std::string& path, const ProtocolRecord& rec);
bool StartCommSend(const std::string& path, const ProtocolRecord& rec);
bool StartCommReceive(const std::string& path, const ProtocolRecord& rec);

}  // namespace NCTransfer
