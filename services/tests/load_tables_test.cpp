#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "services/material_db_callbacks.h"
#include "services/shared_locks.h"

namespace {

int gCalls = 0;
void ProcA() { ++gCalls; }
void ProcB() { gCalls += 2; }

TEST(MaterialDBCallbacks, EmptyAtLoadAndRefusesPositionsOutsideTheTables) {
  ClearMaterialDBCallbacks();
  EXPECT_EQ(GetMaterialDBCallback(0, 0, 0), nullptr);
  EXPECT_EQ(GetMaterialDBCallback(1, 2, 998), nullptr);

  EXPECT_EQ(SetMaterialDBCallback(1, 2, 998, &ProcA), 0);
  EXPECT_EQ(SetMaterialDBCallback(0, 0, 0, &ProcB), 0);
  EXPECT_EQ(GetMaterialDBCallback(1, 2, 998), &ProcA);
  EXPECT_EQ(GetMaterialDBCallback(0, 0, 0), &ProcB);
  EXPECT_EQ(GetMaterialDBCallback(0, 2, 998), nullptr);  // other table untouched

  const int32_t bad[][3] = {{2, 0, 0}, {-1, 0, 0}, {0, 3, 0}, {0, -1, 0}, {0, 0, 999}, {0, 0, -1}};
  for (const auto& b : bad) {
    EXPECT_EQ(SetMaterialDBCallback(b[0], b[1], b[2], &ProcA), -1);
    EXPECT_EQ(GetMaterialDBCallback(b[0], b[1], b[2]), nullptr);
  }
  ClearMaterialDBCallbacks();
  EXPECT_EQ(GetMaterialDBCallback(1, 2, 998), nullptr);
}

TEST(SharedLocks, ReentrantForTheHolderAndExclusiveAgainstOthers) {
  std::recursive_mutex& serial = SerialTransferLock();
  EXPECT_EQ(&serial, &SerialTransferLock());
  EXPECT_NE(static_cast<void*>(&serial), static_cast<void*>(&WindowHandleMapLock()));
  std::lock_guard<std::recursive_mutex> outer(serial);
  EXPECT_TRUE(serial.try_lock());  // the holder may take it again
  serial.unlock();
  std::atomic<bool> other{true};
  std::thread t([&] {
    other = serial.try_lock();
    if (other) serial.unlock();
  });
  t.join();
  EXPECT_FALSE(other.load());
}

}  // namespace
