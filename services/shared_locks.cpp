/*
 * Hands out two process-wide recursive locks, each built on first call.
 */
#include "services/shared_locks.h"

std::recursive_mutex& WindowHandleMapLock() {
  static std::recursive_mutex lock;
  return lock;
}

std::recursive_mutex& SerialTransferLock() {
  static std::recursive_mutex lock;
  return lock;
}
