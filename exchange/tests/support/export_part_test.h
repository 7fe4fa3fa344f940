// The writers' tests start from a new part with its workgroup current and the alert log empty.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "document/tests/partio/partio_fixture.h"
#include "geometry/workgroups.h"
#include "platform/os.h"
#include "platform/quickdraw.h"

class ExportPartTest : public parttest::PartFlowTest {
 protected:
  // Makes the part file `name` in the test folder and takes its current workgroup.
  void StartPart(const char* name) {
    parttest::PartFlowTest::SetUp();
    ASSERT_TRUE(NewPart(name));
    wg_ = GetCurWG();
    OSKClearMessageBoxLog();
  }
  void TearDown() override {
    // A long export polls for a stop, and the poll makes the screen.
    QDShutdown();
    parttest::PartFlowTest::TearDown();
  }
  int16_t wg_ = 0;
};
