/*
 * Builds step records whose members are derived from a small seed, and compares two such records
 * with GoogleTest checks. MarkedRecord fills a record and takes its element from MarkedFeature;
 * ExpectSameRecord goes through the same members and hands the element to ExpectSameFeature and
 * the two positions to ExpectSamePos. Filling and comparing are two parallel lists, so a member
 * added to the record has to go into both, or a move that loses it passes unnoticed.
 */
#pragma once
// Step records for the tests of the records' copies and moves: records marked in every member,
// and member-by-member comparisons.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "pathdata/elements/feature.h"
#include "pathdata/steppers/stepper_events.h"

namespace steprecords {

// An element with every record byte set and a custom block of its own.
inline CFeature MarkedFeature(uint8_t seed, int32_t blockLen) {
  CFeature f;
  f.set_type(kFeatLine);
  // The step of 7 and the cut to a byte give 3, 10, 17 and so on for seed 3, so neighbouring bytes
  // differ and a shifted copy shows.
  for (size_t i = 0; i < sizeof f.u.raw; ++i) f.u.raw[i] = uint8_t(seed + 7 * i);
  for (size_t i = 0; i < sizeof f.head; ++i) f.head[i] = uint8_t(seed + 100 + i);
  if (blockLen > 0) {
    std::vector<uint8_t> bytes(static_cast<size_t>(blockLen), 0);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(seed * 3 + i);
    f.alloc_custom(blockLen, bytes.data());
  }
  return f;
}

inline void ExpectSameFeature(const CFeature& a, const CFeature& b, bool sameHead) {
  EXPECT_EQ(int32_t{a.type}, int32_t{b.type});
  EXPECT_EQ(std::memcmp(a.u.raw, b.u.raw, sizeof a.u.raw), 0);
  if (sameHead) {
    EXPECT_EQ(std::memcmp(a.head, b.head, sizeof a.head), 0);
  }
  // Block presence and length are asserted, not just expected: a mismatch returns from here before
  // memcmp could read past the shorter block. The caller still carries on with its own checks.
  ASSERT_EQ(a.has_custom(), b.has_custom());
  ASSERT_EQ(a.custom_length(), b.custom_length());
  if (a.has_custom()) {
    EXPECT_NE(a.custom(), b.custom()) << "two elements share one block";
    EXPECT_EQ(std::memcmp(a.custom(), b.custom(), size_t(a.custom_length())), 0);
  }
}

// A record whose every member differs from a fresh record's and from another seed's.
inline AxisStateRecord MarkedRecord(int k) {
  AxisStateRecord r;
  const double d = 10.0 * k;
  r.op = OpInstID{int16_t(k + 1), k + 2};
  r.nextOp = OpInstID{int16_t(k + 3), k + 4};
  r.turretGroup = k + 5;
  r.station = k + 6;
  r.partSpindle = k + 7;
  r.axisValues = {{"X", d + 0.5}, {"Y", d + 0.25}, {"Z", d + 0.125}, {"A_rotary_axis_long_name", d + 2}};
  // Seed 1 gives a block of 25 bytes and seed 4 one of 28, so assigning one record over the other
  // replaces a block of a different length.
  r.feat.feature = MarkedFeature(uint8_t(k + 1), 24 + k);
  // Each call makes new shared objects, and ExpectSameRecord compares the pointers, not what they
  // point to. Two records made separately from the same seed therefore differ; a record and its
  // own copy match.
  r.feat.geometry = std::make_shared<int>(k);
  r.feat.geometry2 = std::make_shared<double>(d);
  r.feat.op = OpInstID{int16_t(k + 8), k + 9};
  for (int i = 0; i < 4; ++i) r.feat.flags[i] = uint8_t(k + 10 + i);
  r.feat.wrapRadius = d + 0.75;
  r.stepNumber = d + 0.01;
  // FlowPos is filled by position, so reordering its members changes which value each one gets.
  // Seed 1 gives 2, {3, 4}, {5, 6}, then 7 to 12, 10.5 and 11.5.
  r.position = FlowPos{k + 1, {int16_t(k + 2), k + 3}, {int16_t(k + 4), k + 5}, k + 6, k + 7, k + 8, k + 9,
                       k + 10, k + 11, d + 0.5, d + 1.5};
  // The whole numbers start 20 above those of position, so a move that mixes up the two positions
  // is seen.
  r.eventPosition = FlowPos{k + 21, {int16_t(k + 22), k + 23}, {int16_t(k + 24), k + 25}, k + 26, k + 27,
                            k + 28, k + 29, k + 30, k + 31, d + 2.5, d + 3.5};
  r.wrapDepth = d + 4;
  r.feedRate = d + 5;
  r.partSpindleSpeed = d + 6;
  r.toolSpindleSpeed = d + 7;
  r.partSurfaceSpeed = d + 8;
  // Neighbouring flags get different values, 12 to 17 for seed 1, instead of a common 1, so two
  // swapped flags do not pass.
  r.partDirChanged = uint8_t(k + 11);
  r.toolDirChanged = uint8_t(k + 12);
  r.partSpeedChanged = uint8_t(k + 13);
  r.toolSpeedChanged = uint8_t(k + 14);
  r.partSpeedFixed = uint8_t(k + 15);
  r.feedPerRev = uint8_t(k + 16);
  r.partSpindleDir = k + 17;
  r.toolSpindleDir = k + 18;
  r.flowWord = k + 19;
  r.flowValue = d + 9;
  r.tcpState = uint8_t(k + 20);
  r.crcState = k + 21;
  r.time = d + 10;
  r.targetEvent = k % 18;
  for (int i = 0; i < 7; ++i) r.interp.ids[i] = MachTree::NodeID(1, k * 10 + i, i);
  auto angles = std::make_shared<InterpAngleMap>();
  angles->insert({int16_t(k), TPt3d{d, d + 1, d + 2}});
  r.interp.angles = angles;
  // Only the seed's parity counts here: 2 gives true and 3 gives false, while 2 and 4 agree.
  r.interp.system_axes = k % 2 == 0;
  r.axisSetName = "set name longer than a short string " + std::to_string(k);
  r.axisSetFlow = k + 22;
  r.axisSetIdName = "set id " + std::to_string(k);
  r.flagA = uint8_t(k + 23);
  r.flagB = uint8_t(k + 24);
  r.pathIndex = k + 25;
  return r;
}

inline void ExpectSamePos(const FlowPos& a, const FlowPos& b) {
  EXPECT_EQ(a.FlowNum, b.FlowNum);
  EXPECT_EQ(a.CurOp.op, b.CurOp.op);
  EXPECT_EQ(a.CurOp.inst, b.CurOp.inst);
  EXPECT_EQ(a.NextOp.op, b.NextOp.op);
  EXPECT_EQ(a.NextOp.inst, b.NextOp.inst);
  EXPECT_EQ(a.OpCounter, b.OpCounter);
  EXPECT_EQ(a.RotationIndex, b.RotationIndex);
  EXPECT_EQ(a.OriginIndex, b.OriginIndex);
  EXPECT_EQ(a.ZPassIndex, b.ZPassIndex);
  EXPECT_EQ(a.FeatState, b.FeatState);
  EXPECT_EQ(a.FeatIndex, b.FeatIndex);
  EXPECT_EQ(a.StepEnd, b.StepEnd);
  EXPECT_EQ(a.ElapsedTime, b.ElapsedTime);
}

// Every member, named one by one: a member a move left behind differs here.
inline void ExpectSameRecord(const AxisStateRecord& a, const AxisStateRecord& b) {
  EXPECT_EQ(a.op.op, b.op.op);
  EXPECT_EQ(a.op.inst, b.op.inst);
  EXPECT_EQ(a.nextOp.op, b.nextOp.op);
  EXPECT_EQ(a.nextOp.inst, b.nextOp.inst);
  EXPECT_EQ(a.turretGroup, b.turretGroup);
  EXPECT_EQ(a.station, b.station);
  EXPECT_EQ(a.partSpindle, b.partSpindle);
  // A size mismatch ends the comparison here, since the loop below indexes both lists by the first
  // one's size.
  ASSERT_EQ(a.axisValues.size(), b.axisValues.size());
  for (size_t i = 0; i < a.axisValues.size(); ++i) {
    EXPECT_EQ(a.axisValues[i].name, b.axisValues[i].name);
    EXPECT_EQ(a.axisValues[i].value, b.axisValues[i].value);
  }
  // The heads are compared as well, so both records must have come about in the same way, both
  // constructed from another record or both assigned: a constructed element's head is zero, an
  // assigned one's is taken over.
  ExpectSameFeature(a.feat.feature, b.feat.feature, true);
  EXPECT_EQ(a.feat.geometry, b.feat.geometry);
  EXPECT_EQ(a.feat.geometry2, b.feat.geometry2);
  EXPECT_EQ(a.feat.op.op, b.feat.op.op);
  EXPECT_EQ(a.feat.op.inst, b.feat.op.inst);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(a.feat.flags[i], b.feat.flags[i]);
  EXPECT_EQ(a.feat.wrapRadius, b.feat.wrapRadius);
  EXPECT_EQ(a.stepNumber, b.stepNumber);
  ExpectSamePos(a.position, b.position);
  ExpectSamePos(a.eventPosition, b.eventPosition);
  EXPECT_EQ(a.wrapDepth, b.wrapDepth);
  EXPECT_EQ(a.feedRate, b.feedRate);
  EXPECT_EQ(a.partSpindleSpeed, b.partSpindleSpeed);
  EXPECT_EQ(a.toolSpindleSpeed, b.toolSpindleSpeed);
  EXPECT_EQ(a.partSurfaceSpeed, b.partSurfaceSpeed);
  EXPECT_EQ(a.partDirChanged, b.partDirChanged);
  EXPECT_EQ(a.toolDirChanged, b.toolDirChanged);
  EXPECT_EQ(a.partSpeedChanged, b.partSpeedChanged);
  EXPECT_EQ(a.toolSpeedChanged, b.toolSpeedChanged);
  EXPECT_EQ(a.partSpeedFixed, b.partSpeedFixed);
  EXPECT_EQ(a.feedPerRev, b.feedPerRev);
  EXPECT_EQ(a.partSpindleDir, b.partSpindleDir);
  EXPECT_EQ(a.toolSpindleDir, b.toolSpindleDir);
  EXPECT_EQ(a.flowWord, b.flowWord);
  EXPECT_EQ(a.flowValue, b.flowValue);
  EXPECT_EQ(a.tcpState, b.tcpState);
  EXPECT_EQ(a.crcState, b.crcState);
  EXPECT_EQ(a.time, b.time);
  EXPECT_EQ(a.targetEvent, b.targetEvent);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(a.interp.ids[i], b.interp.ids[i]);
  EXPECT_EQ(a.interp.angles, b.interp.angles);
  EXPECT_EQ(a.interp.system_axes, b.interp.system_axes);
  EXPECT_EQ(a.axisSetName, b.axisSetName);
  EXPECT_EQ(a.axisSetFlow, b.axisSetFlow);
  EXPECT_EQ(a.axisSetIdName, b.axisSetIdName);
  EXPECT_EQ(a.flagA, b.flagA);
  EXPECT_EQ(a.flagB, b.flagB);
  EXPECT_EQ(a.pathIndex, b.pathIndex);
}

}  // namespace steprecords
