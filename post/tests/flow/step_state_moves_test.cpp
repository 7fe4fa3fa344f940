// Moving elements and step records: a moved record holds what a copy holds, member by member.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pathdata/elements/feature.h"
#include "pathdata/steppers/stepper_events.h"
#include "post/tests/flow/step_records.h"

using steprecords::ExpectSameFeature;
using steprecords::ExpectSameRecord;
using steprecords::MarkedFeature;
using steprecords::MarkedRecord;

TEST(ElementMoves, AMovedElementHoldsWhatACopyHolds) {
  // Without a block, with one, and a block moved onto an element that has its own.
  for (int32_t len : {0, 1, 40}) {
    SCOPED_TRACE(len);
    const CFeature original = MarkedFeature(3, len);
    CFeature source = original;
    const CFeature copied(source);
    CFeature moved(std::move(source));
    ExpectSameFeature(moved, copied, true);
    ExpectSameFeature(moved, original, false);
    for (size_t i = 0; i < sizeof moved.head; ++i) EXPECT_EQ(moved.head[i], 0) << "a new element's head is zero";
    // The source keeps its record and no block.
    EXPECT_FALSE(source.has_custom());
    EXPECT_EQ(source.custom_length(), 0);
    EXPECT_EQ(int32_t{source.type}, int32_t{original.type});

    CFeature target = MarkedFeature(9, 16);
    CFeature assignedCopy = MarkedFeature(9, 16);
    CFeature from = original;
    assignedCopy = from;
    target = std::move(from);
    ExpectSameFeature(target, assignedCopy, true);
    EXPECT_FALSE(from.has_custom());
    target = std::move(target);  // onto itself: unchanged
    ExpectSameFeature(target, assignedCopy, true);
  }
}

TEST(ElementMoves, AMovedStepRecordHoldsWhatACopyHolds) {
  const AxisStateRecord original = MarkedRecord(1);
  // The marks really differ from a fresh record's, or a member left at its default would pass.
  const AxisStateRecord fresh;
  EXPECT_NE(original.toolSpindleDir, fresh.toolSpindleDir);
  EXPECT_NE(original.targetEvent, fresh.targetEvent);

  AxisStateRecord source = original;
  const AxisStateRecord copied(source);
  AxisStateRecord moved(std::move(source));
  ExpectSameRecord(moved, copied);

  // Assigned over a record that holds blocks of its own. An assigned element takes the other's
  // head, a new one starts from zero, so the references are assigned, not constructed.
  AxisStateRecord from = MarkedRecord(4);
  AxisStateRecord assignedCopy = MarkedRecord(5);
  assignedCopy = from;
  AxisStateRecord target = MarkedRecord(5);
  target = std::move(from);
  ExpectSameRecord(target, assignedCopy);

  AxisStateRecord a = MarkedRecord(2);
  AxisStateRecord b = MarkedRecord(3);
  // The swap against the same swap done by copies.
  AxisStateRecord ca, cb;
  ca = a;
  cb = b;
  const AxisStateRecord t(ca);
  ca = cb;
  cb = t;
  std::swap(a, b);
  ExpectSameRecord(a, ca);
  ExpectSameRecord(b, cb);
}
