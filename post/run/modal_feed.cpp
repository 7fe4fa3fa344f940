#include "post/run/modal_feed.h"

#include <cmath>

#include "document/custom_fields.h"
#include "document/op_queries.h"
#include "document/operations.h"
#include "machine/def/mach_queries.h"
#include "post/run/post_run_services.h"

namespace {
int32_t g_outputFeedRateType = 0;
}  // namespace

void ModalFeedClear(ModalFeed& feed) {
  if (feed.kind == 0) return;
  feed = ModalFeed{};
}

void ModalFeedStore(ModalFeed& feed, double value) {
  if (feed.kind == 0) feed.kind = PartFeedKind();
  feed.value = value;
  feed.valid = true;
}

void ModalFeedStoreKind(ModalFeed& feed, int32_t kind, double value) {
  if (kind != feed.kind) feed = ModalFeed{kind, false, 0.0};
  ModalFeedStore(feed, value);
}

int32_t PartFeedKind() { return LathePart() ? 2 : 3; }

bool OpFeedsPerRevolution(int16_t op) {
  if (GetOpStatus(op) == 0) return false;
  if (IsTapOp(op)) return true;
  if (GetOpMachineType(op) != 1) return false;
  return !IsLUtilityOp(op) || GetOpCustomBool(op, "FeedPerRev", false);
}

int32_t OpFeedKind(int16_t op) {
  if (op <= 0) return PartFeedKind();
  return OpFeedsPerRevolution(op) ? 2 : 3;
}

int32_t StepperFeedKind(int32_t stepperState) { return StepperFeedsPerRevolution(stepperState) ? 2 : 3; }

int32_t GetOutputFeedRateType() { return g_outputFeedRateType; }
void SetOutputFeedRateType(int32_t type) { g_outputFeedRateType = type; }

ModalFeed& PostModalFeed() {
  static ModalFeed feed;
  return feed;
}
