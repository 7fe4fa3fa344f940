#pragma once
// Process-wide locks that exist from load on and are destroyed at exit. Both may be taken again
// by the thread that holds them, as the critical sections they stand for allow.
#include <mutex>

// Guards the map from native window handles to the program's windows.
std::recursive_mutex& WindowHandleMapLock();
// The only lock of the serial transfer: its worker and the main thread share the transfer
// status records under it.
std::recursive_mutex& SerialTransferLock();
