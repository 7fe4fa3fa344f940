#pragma once
// The feed last written into the NC program with its kind (2 per revolution, 3 per minute, 0
// none yet): a feed word is written only when the new feed differs from it. Also the natural
// feed kind of the part, of an operation and of a stepper state, and the output feed-rate type
// that the current output mode prescribes.
#include <cmath>
#include <cstdint>

struct ModalFeed {
  int32_t kind = 0;
  bool valid = false;
  double value = 0.0;
};

void ModalFeedClear(ModalFeed& feed);
// Both valid, the same kind and values within 1e-12. Asked at every feed word: inline.
inline bool ModalFeedSame(const ModalFeed& a, const ModalFeed& b) {
  return a.valid && b.valid && a.kind == b.kind && std::fabs(a.value - b.value) <= 1e-12;
}
// Stores under the record's kind; a record without one takes the part's kind first.
void ModalFeedStore(ModalFeed& feed, double value);
void ModalFeedStoreKind(ModalFeed& feed, int32_t kind, double value);

int32_t PartFeedKind();              // 2 for a lathe part, else 3
int32_t OpFeedKind(int16_t op);      // the part's kind for 0 or less
// Tapping, lathe operations but lathe utilities, and lathe utilities whose custom value
// "FeedPerRev" is set.
bool OpFeedsPerRevolution(int16_t op);
int32_t StepperFeedKind(int32_t stepperState);

int32_t GetOutputFeedRateType();     // native 1 to 6; 0 when none
void SetOutputFeedRateType(int32_t type);

// The modal feed of the run (of the posting status record).
ModalFeed& PostModalFeed();
