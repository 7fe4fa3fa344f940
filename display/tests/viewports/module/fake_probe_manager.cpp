// A stand-in for the touch module: answers every message request with the gesture code and
// amounts the test set, refuses the windows it was told to, and counts the requests.
#include <cstdint>
#include <cstring>

namespace {
int64_t gResult = -1;
uint8_t gAnswer[128] = {};
intptr_t gRefused = 0;
int32_t gCounts[4] = {};
}  // namespace

extern "C" __attribute__((visibility("default"))) int64_t ProbeManagerGetInfo(int32_t request, void* data, void* answer) {
  if (request >= 1 && request <= 3) ++gCounts[request];
  switch (request) {
    case 1:
      return reinterpret_cast<intptr_t>(data) == gRefused ? -1 : 0;
    case 2:
      if (answer) std::memcpy(answer, gAnswer, sizeof gAnswer);
      return gResult;
    case 3:
      return 0;
    default:
      return -1;
  }
}

extern "C" __attribute__((visibility("default"))) void FakeProbeSetAnswer(int64_t result, const double* amounts, int32_t count) {
  gResult = result;
  std::memset(gAnswer, 0, sizeof gAnswer);
  for (int32_t i = 0; i < count && i < 16; ++i) std::memcpy(gAnswer + 8 * i, &amounts[i], sizeof(double));
}

extern "C" __attribute__((visibility("default"))) void FakeProbeRefuse(intptr_t window) { gRefused = window; }

extern "C" __attribute__((visibility("default"))) int32_t FakeProbeCount(int32_t request) {
  return request >= 1 && request <= 3 ? gCounts[request] : 0;
}
