#pragma once
// The transfer-device mode: the program started with "-frankenDev" to take a part over from
// another instance of itself. Program-wide: the mode value (0 off), the part-convert flag, the
// read-only flag (parts are then opened for reading only) and the transfer file's path. The
// document layer reads the flags; the internal plug-in interface sets and hands them out.
#include <cstdint>
#include <string>

struct TransferDeviceState {
  int32_t mode = 0;
  int32_t partConvert = 0;
  int32_t readOnly = 0;
  std::string filePath;
};

TransferDeviceState& TransferDevice();
bool InTransferDeviceMode();      // mode != 0
bool TransferDeviceReadOnly();    // readOnly != 0
void ResetTransferDeviceState();  // a new run (tests)
