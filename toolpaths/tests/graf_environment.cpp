// The generators poll for a stop request, which opens the toolbox's screen port on first use;
// it is released once the whole run is over so the leak checker sees a clean exit.
#include <gtest/gtest.h>

#include "platform/quickdraw.h"

namespace {

class GrafEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { QDShutdown(); }
};

const ::testing::Environment* const kGraf = ::testing::AddGlobalTestEnvironment(new GrafEnvironment);

}  // namespace
