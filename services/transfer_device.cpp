/*
 * Keeps one mutable mode record that callers change by reference, so both queries see changes at
 * once.
 */
#include "services/transfer_device.h"

namespace {
TransferDeviceState gState;
}  // namespace

TransferDeviceState& TransferDevice() { return gState; }
bool InTransferDeviceMode() { return gState.mode != 0; }
bool TransferDeviceReadOnly() { return gState.readOnly != 0; }
void ResetTransferDeviceState() { gState = TransferDeviceState{}; }
