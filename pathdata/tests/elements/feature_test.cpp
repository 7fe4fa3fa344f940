#include "pathdata/elements/feature.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

namespace {

// Expected bytes are built here by hand, independently of the codec.
void PutLE(std::vector<uint8_t>& b, size_t off, uint64_t v, size_t n) {
  for (size_t i = 0; i < n; ++i) b[off + i] = uint8_t(v >> (8 * i));
}
void PutDouble(std::vector<uint8_t>& b, size_t off, double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, 8);
  PutLE(b, off, bits, 8);
}
uint64_t GetLE(const uint8_t* p, size_t n) {
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) v |= uint64_t(p[i]) << (8 * i);
  return v;
}
double GetDouble(const uint8_t* p) {
  uint64_t bits = GetLE(p, 8);
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}
int32_t GetI32(const uint8_t* p) { return int32_t(uint32_t(GetLE(p, 4))); }

std::vector<uint8_t> Encode(const trFeature& f) {
  std::vector<uint8_t> out(kFeatureRecordSize);
  EncodeFeature(f, out.data());
  return out;
}

TEST(FeatureRecord, SizesAndInMemoryOffsets) {
  EXPECT_EQ(sizeof(trFeature), 121u);
  EXPECT_EQ(sizeof(CFeature), 133u);
  CFeature f;
  auto* base = reinterpret_cast<const uint8_t*>(&f);
  auto at = [&](const void* p) { return size_t(static_cast<const uint8_t*>(p) - base); };
  EXPECT_EQ(at(&f.u.std_feat.start), 8u);
  EXPECT_EQ(at(&f.u.std_feat.end), 32u);
  EXPECT_EQ(at(&f.u.std_feat.feat_type), 56u);
  EXPECT_EQ(at(&f.u.std_feat.feat_type.acircle.direction), 88u);
  EXPECT_EQ(at(&f.u.std_feat.corner), 92u);
  EXPECT_EQ(at(&f.u.std_feat.ref), 96u);
  EXPECT_EQ(at(&f.u.std_feat.attr), 104u);
  EXPECT_EQ(at(&f.u.std_feat.attr_kind), 108u);
  EXPECT_EQ(at(&f.u.std_feat.generated), 112u);
  EXPECT_EQ(at(&f.u.std_feat.state), 113u);
  EXPECT_EQ(at(&f.type), 117u);
  EXPECT_EQ(at(&f.u.custom_feat.t1), 48u);
  EXPECT_EQ(at(&f.u.custom_feat.value), 72u);
  EXPECT_EQ(at(&f.u.custom_feat.unit_length), 80u);
  EXPECT_EQ(at(&f.u.std_feat.feat_type.anormline.end_axis), 74u);
  EXPECT_EQ(at(&f.u.std_feat.feat_type.adwell.amount), 58u);
}

// A circle with every field set: each value must land at the offset of the layout table.
TEST(FeatureCodec, CircleFieldsAtTableOffsets) {
  CFeature f;
  f.set_type(kFeatCircle);
  f.set_start({1.5, -2.25, 3.0});
  f.set_end({4.0, 5.5, -6.75});
  f.u.std_feat.feat_type.acircle.radius = 7.125;
  f.u.std_feat.feat_type.acircle.centre[0] = 8.0;
  f.u.std_feat.feat_type.acircle.centre[1] = 9.0;
  f.u.std_feat.feat_type.acircle.centre[2] = -10.0;
  f.u.std_feat.feat_type.acircle.direction = 1;
  f.u.std_feat.corner = kCornerInside;
  f.u.std_feat.ref = GeoRef{0x01020304, 7};
  f.u.std_feat.attr = 0x53;
  f.u.std_feat.attr_kind = 11;
  f.u.std_feat.generated = 1;
  f.u.std_feat.state = kFeatInverted;
  for (int i = 0; i < 8; ++i) f.head[i] = uint8_t(0xA0 + i);

  std::vector<uint8_t> want(121, 0);
  for (int i = 0; i < 8; ++i) want[i] = uint8_t(0xA0 + i);
  const double values[] = {1.5, -2.25, 3.0, 4.0, 5.5, -6.75, 7.125, 8.0, 9.0, -10.0};
  for (int i = 0; i < 10; ++i) PutDouble(want, 8 + 8 * i, values[i]);
  PutLE(want, 88, 1, 4);
  PutLE(want, 92, 0, 4);
  PutLE(want, 96, 0x01020304, 4);
  PutLE(want, 100, 7, 4);
  PutLE(want, 104, 0x53, 4);
  PutLE(want, 108, 11, 4);
  want[112] = 1;
  PutLE(want, 113, 2, 4);
  PutLE(want, 117, 2, 4);
  EXPECT_EQ(Encode(f), want);

  trFeature back;
  ASSERT_TRUE(DecodeFeature(want.data(), want.size(), back));
  EXPECT_EQ(+back.type, kFeatCircle);
  EXPECT_EQ(back.start(), (TPt3d{1.5, -2.25, 3.0}));
  EXPECT_EQ(back.end(), (TPt3d{4.0, 5.5, -6.75}));
  EXPECT_EQ(+back.u.std_feat.feat_type.acircle.radius, 7.125);
  EXPECT_EQ(+back.u.std_feat.feat_type.acircle.centre[2], -10.0);
  EXPECT_EQ(+back.u.std_feat.feat_type.acircle.direction, 1);
  EXPECT_EQ(+back.u.std_feat.ref.slot, 0x01020304);
  EXPECT_EQ(+back.u.std_feat.state, kFeatInverted);
  EXPECT_EQ(back.head[7], 0xA7);
}

TEST(FeatureCodec, MarkerCtoolPartMoveAndIjkOffsets) {
  CFeature m;
  MakeMarkerFeature("MRK.PI.ParkLoc", m);
  m.u.custom_feat.t0 = 0.25;
  m.u.custom_feat.value = 3.5;
  m.u.custom_feat.unit_length = -2.0;
  auto b = Encode(m);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[8])), "MRK.PI.ParkLoc");
  EXPECT_EQ(b[39], 0);
  EXPECT_EQ(GetDouble(&b[40]), 0.25);
  EXPECT_EQ(GetDouble(&b[48]), 1.0);
  EXPECT_EQ(GetLE(&b[56], 8), 0u);
  EXPECT_EQ(GetI32(&b[64]), -1);
  EXPECT_EQ(GetI32(&b[68]), 0);
  EXPECT_EQ(GetDouble(&b[72]), 3.5);
  EXPECT_EQ(GetDouble(&b[80]), -2.0);
  EXPECT_EQ(GetI32(&b[117]), 28);

  CFeature c;
  MakeCToolFeature(RLevelCT, {1, 2, 3}, c);
  c.u.ctool.level[0] = 11.0;
  c.u.ctool.level[1] = 12.0;
  b = Encode(c);
  EXPECT_EQ(GetI32(&b[8]), 55);
  EXPECT_EQ(GetDouble(&b[12]), 1.0);
  EXPECT_EQ(GetDouble(&b[20]), 2.0);
  EXPECT_EQ(GetDouble(&b[28]), 3.0);
  EXPECT_EQ(GetDouble(&b[42]), 11.0);
  EXPECT_EQ(GetDouble(&b[50]), 12.0);
  EXPECT_EQ(GetI32(&b[113]), 0);
  EXPECT_EQ(GetI32(&b[117]), 4);

  CFeature p;
  p.set_type(kFeatPartMove);
  p.u.part_move.a = -4;
  p.u.part_move.b = 9;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) p.u.part_move.p[i][k] = 10.0 * i + k;
  b = Encode(p);
  EXPECT_EQ(GetI32(&b[8]), -4);
  EXPECT_EQ(GetI32(&b[12]), 9);
  EXPECT_EQ(GetDouble(&b[16]), 0.0);
  EXPECT_EQ(GetDouble(&b[40 + 8]), 11.0);
  EXPECT_EQ(GetDouble(&b[64 + 16]), 22.0);

  CFeature l;
  l.set_type(kFeatLineIJK);
  PackUnitVec(l.u.std_feat.feat_type.anormline.start_axis, {0, 0, -1});
  PackUnitVec(l.u.std_feat.feat_type.anormline.end_axis, {0.6, 0.8, 0});
  b = Encode(l);
  EXPECT_EQ(GetLE(&b[56], 2) & 7, 6u);  // d = 2, negative
  EXPECT_EQ(GetLE(&b[74], 2) & 7, 1u);  // d = 1
  EXPECT_DOUBLE_EQ(GetDouble(&b[74 + 10]), 0.75);

  CFeature d;
  MakeDwellFeature(0, 2.5, d);
  b = Encode(d);
  EXPECT_EQ(b[56], 1);
  EXPECT_EQ(GetDouble(&b[58]), 2.5);
  EXPECT_EQ(GetI32(&b[117]), 24);
}

TEST(FeatureCodec, RoundTripKeepsEveryByte) {
  // Any byte pattern must come back unchanged whatever the type says.
  for (int32_t type : {0, 1, 2, 4, 5, 7, 17, 24, 28, 29, 32, 36, 44, 99}) {
    std::vector<uint8_t> in(121);
    for (size_t i = 0; i < in.size(); ++i) in[i] = uint8_t(i * 37 + 11);
    PutLE(in, 117, uint32_t(type), 4);
    trFeature f;
    ASSERT_TRUE(DecodeFeature(in.data(), in.size(), f));
    EXPECT_EQ(+f.type, type);
    EXPECT_EQ(Encode(f), in) << "type " << type;
  }
}

TEST(FeatureCodec, ShortInputIsRefused) {
  std::vector<uint8_t> in(120, 0);
  trFeature f;
  f.type = 1;
  EXPECT_FALSE(DecodeFeature(in.data(), in.size(), f));
  EXPECT_FALSE(DecodeFeature(nullptr, 121, f));
  EXPECT_EQ(+f.type, 1);
}

TEST(FeatureElement, DefaultElement) {
  CFeature f;
  EXPECT_EQ(+f.type, kFeatNothing);
  EXPECT_FALSE(f.has_custom());
  EXPECT_EQ(f.custom_length(), 0);
  EXPECT_EQ(+f.u.std_feat.corner, 1);
  EXPECT_EQ(+f.ref()->slot, -1);
  EXPECT_EQ(+f.ref()->type, 11);
  EXPECT_EQ(+f.u.std_feat.attr, -1);
  EXPECT_EQ(+f.u.std_feat.attr_kind, 11);
  EXPECT_EQ(+f.u.std_feat.generated, 0);
  EXPECT_EQ(+f.u.std_feat.state, 1);
  for (int n = 0; n < 8; ++n) EXPECT_EQ(f.nibble(n), -1);
  char name[32];
  EXPECT_STREQ(FeatureTypeName(f, name, sizeof name), "NOTHING");
}

// A new element over storage that held anything: every record byte but the defaults is zero,
// so no left-over byte reaches a stored path.
TEST(FeatureElement, DefaultElementClearsEveryRecordByte) {
  std::vector<uint8_t> want(kFeatureRecordSize, 0);
  const size_t body = offsetof(trFeature, u);
  PutLE(want, body + offsetof(StdFeat, corner), 1, 4);
  PutLE(want, body + offsetof(StdFeat, ref) + offsetof(GeoRef, slot), uint32_t(-1), 4);
  PutLE(want, body + offsetof(StdFeat, ref) + offsetof(GeoRef, type), 11, 4);
  PutLE(want, body + offsetof(StdFeat, attr), uint32_t(-1), 4);
  PutLE(want, body + offsetof(StdFeat, attr_kind), 11, 4);
  PutLE(want, body + offsetof(StdFeat, state), 1, 4);
  PutLE(want, offsetof(trFeature, type), uint32_t(kFeatNothing), 4);
  for (const uint8_t fill : {uint8_t(0x00), uint8_t(0xAB), uint8_t(0xFF)}) {
    alignas(CFeature) unsigned char storage[sizeof(CFeature)];
    std::memset(storage, fill, sizeof storage);
    auto* f = new (storage) CFeature;
    const auto* bytes = reinterpret_cast<const uint8_t*>(static_cast<const trFeature*>(f));
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + kFeatureRecordSize), want) << "fill " << int(fill);
    EXPECT_FALSE(f->has_custom());
    EXPECT_EQ(f->custom_length(), 0);
    f->~CFeature();
  }
}

TEST(FeatureElement, SetTypeKeepsOrFreesCustomData) {
  CFeature f;
  f.set_type(kFeatLineABC);
  ASSERT_TRUE(f.has_custom());
  ASSERT_EQ(f.custom_length(), 63);
  for (int i = 0; i < 56; ++i) EXPECT_EQ(f.custom()[i], 0) << i;
  EXPECT_EQ(+f.u.std_feat.feat_type.acurve.offset, -1);
  f.custom()[0] = 42;
  f.set_type(kFeatLineABC);
  EXPECT_EQ(f.custom()[0], 42);  // same type: block kept
  f.set_type(kFeatLine);
  EXPECT_FALSE(f.has_custom());
  EXPECT_EQ(f.custom_length(), 0);

  struct Case { int32_t type; int32_t length; };
  for (Case c : {Case{34, 88}, {35, 136}, {37, 128}, {38, 176}, {41, 180}, {43, 180}, {16, 0}, {28, 0}, {39, 0}}) {
    CFeature g;
    g.set_type(c.type);
    EXPECT_EQ(g.custom_length(), c.length) << c.type;
  }
}

// Every kind set on an element without a block and on one holding a block: the block of the new
// kind (or none), the curve slots of a custom-data kind reset, the end points kept.
TEST(FeatureElement, SetTypeFromAnyElementGivesTheNewKindsBlock) {
  auto blockOf = [](int32_t type) {
    switch (type) {
      case 18: case 19: return 63;
      case 34: return 88;
      case 35: return 136;
      case 37: return 128;
      case 38: return 176;
      case 41: case 43: return 180;
      default: return 0;
    }
  };
  for (int32_t from : {int32_t(kFeatLine), int32_t(kFeatCircle), int32_t(kFeatLineABC), int32_t(kFeatSpiral)}) {
    for (int32_t to = 0; to <= 44; ++to) {
      if (to == from) continue;
      SCOPED_TRACE(testing::Message() << from << " to " << to);
      CFeature f;
      f.set_type(from);
      f.set_start({1, 2, 3});
      f.set_end({4, 5, 6});
      f.u.std_feat.feat_type.acurve.offset = 77;
      ASSERT_EQ(f.custom_length(), blockOf(from));
      f.set_type(to);
      EXPECT_EQ(+f.type, to);
      EXPECT_EQ(f.custom_length(), blockOf(to));
      EXPECT_EQ(f.has_custom(), blockOf(to) > 0);
      EXPECT_EQ(+f.u.std_feat.feat_type.acurve.offset, IsCustomDataKind(to) ? -1 : 77);
      EXPECT_EQ(f.start().x, 1.0);
      EXPECT_EQ(f.end().z, 6.0);
    }
  }
}

TEST(FeatureElement, NodePositionRecordIsConstructed) {
  CFeature f;
  f.set_type(kFeatSetNodePos);
  const uint8_t* r = f.node_pos_block();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(GetI32(r), 0);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(GetI32(r + 76 + 12 * i), 10);
    EXPECT_EQ(GetI32(r + 80 + 12 * i), -1);
    EXPECT_EQ(GetI32(r + 84 + 12 * i), 0);
  }
  for (int i = 160; i < 180; ++i) EXPECT_EQ(r[i], 0);

  // Copying keeps points and trailing fields; the angle map is not shared.
  std::vector<uint8_t> src(180, 0x5A), dst(180, 0);
  CopyNodePosRec(dst.data(), src.data());
  for (int i = 0; i < 160; ++i) EXPECT_EQ(dst[i], 0x5A) << i;
  for (int i = 160; i < 168; ++i) EXPECT_EQ(dst[i], 0) << i;
  for (int i = 168; i < 180; ++i) EXPECT_EQ(dst[i], 0x5A) << i;
}

TEST(FeatureElement, CopyGivesIndependentCustomBlock) {
  CFeature a;
  a.set_type(kFeatSpline);
  const uint8_t payload[] = {1, 2, 3, 4, 5, 6, 7};
  a.alloc_custom(sizeof payload, payload);
  for (int i = 0; i < 8; ++i) a.head[i] = 0xEE;

  CFeature b(a);
  ASSERT_TRUE(b.has_custom());
  EXPECT_NE(b.custom(), a.custom());
  EXPECT_EQ(b.custom_length(), 7);
  EXPECT_EQ(std::memcmp(b.custom(), payload, 7), 0);
  EXPECT_EQ(b.head[0], 0);  // the head is not copied by construction
  b.custom()[0] = 99;
  EXPECT_EQ(a.custom()[0], 1);

  CFeature c;
  c.set_type(kFeatArc3D);
  c = a;  // frees c's block, copies all 121 bytes and the block
  EXPECT_EQ(+c.type, kFeatSpline);
  EXPECT_EQ(c.head[0], 0xEE);
  EXPECT_NE(c.custom(), a.custom());
  EXPECT_EQ(std::memcmp(c.custom(), payload, 7), 0);
  a.clear();
  EXPECT_EQ(+a.type, kFeatNothing);
  EXPECT_FALSE(a.has_custom());
  EXPECT_EQ(c.custom()[6], 7);  // still alive after the source was cleared
}

// The copy by assignment against assign itself, over elements with and without blocks on
// either side: the record bytes (head included), the block and its length must be the same.
TEST(FeatureElement, AssignmentCopiesAsAssignDoes) {
  struct Maker {
    const char* name;
    void (*make)(CFeature&);
  };
  const Maker makers[] = {
      {"new", [](CFeature&) {}},
      {"line", [](CFeature& f) {
         f = MakeLineFeature({1.5, -2.25, 3}, {4, 5.125, -6});
         f.u.std_feat.attr = 0x1234;
         for (int i = 0; i < 8; ++i) f.head[i] = uint8_t(0xA0 + i);
       }},
      {"rapid, odd bytes", [](CFeature& f) {
         f.set_type(kFeatRapid);
         std::memset(f.u.raw, 0x5C, sizeof f.u.raw);
         f.head[3] = 0x77;
       }},
      {"foreign type", [](CFeature& f) {
         std::memset(f.u.raw, 0xC3, sizeof f.u.raw);
         f.type = int32_t(0x7A5B3C1D);  // no kind of ours: every byte of the code must arrive
       }},
      {"spline with block", [](CFeature& f) {
         f.set_type(kFeatSpline);
         const uint8_t payload[] = {3, 1, 4, 1, 5, 9, 2, 6};
         f.alloc_custom(sizeof payload, payload);
         f.head[0] = 0x11;
       }},
      {"handed-over block", [](CFeature& f) {
         f.set_type(kFeatArc3D);
         delete[] f.custom();
         f.zero_custom();
       }},
  };
  const auto record = [](const CFeature& f) {
    const auto* b = reinterpret_cast<const uint8_t*>(static_cast<const trFeature*>(&f));
    return std::vector<uint8_t>(b, b + kFeatureRecordSize);
  };
  const auto block = [](const CFeature& f) {
    return f.has_custom() ? std::vector<uint8_t>(f.custom(), f.custom() + f.custom_length()) : std::vector<uint8_t>{};
  };
  for (const Maker& from : makers) {
    for (const Maker& to : makers) {
      CFeature src, viaOperator, viaAssign;
      from.make(src);
      to.make(viaOperator);
      to.make(viaAssign);
      viaOperator = src;
      viaAssign.assign(src);
      const std::string at = std::string(from.name) + " onto " + to.name;
      EXPECT_EQ(record(viaOperator), record(viaAssign)) << at;
      EXPECT_EQ(record(viaOperator), record(src)) << at;
      EXPECT_EQ(viaOperator.has_custom(), viaAssign.has_custom()) << at;
      EXPECT_EQ(viaOperator.custom_length(), viaAssign.custom_length()) << at;
      EXPECT_EQ(block(viaOperator), block(viaAssign)) << at;
      EXPECT_EQ(block(viaOperator), block(src)) << at;
      if (src.has_custom()) EXPECT_NE(viaOperator.custom(), src.custom()) << at;
    }
  }
}

TEST(FeatureElement, SelfAssignmentKeepsElement) {
  CFeature a;
  MakeMarkerFeature("keep", a);
  const char data[] = "payload";
  a.set_marker_data(sizeof data, data);
  CFeature& alias = a;
  a = alias;
  EXPECT_EQ(+a.type, kFeatMarker);
  const uint8_t* p = nullptr;
  ASSERT_EQ(a.marker_data(&p), int32_t(sizeof data));
  EXPECT_STREQ(reinterpret_cast<const char*>(p), "payload");
  EXPECT_TRUE(a.is_marker("keep"));

  a.assign_record(a);  // a bare record has no custom data
  EXPECT_EQ(+a.type, kFeatMarker);
  EXPECT_FALSE(a.has_custom());
  EXPECT_TRUE(a.is_marker("keep"));
}

TEST(FeatureElement, AssignRecordResetsCurveSlots) {
  trFeature r;
  std::memset(&r, 0x33, sizeof r);
  r.type = kFeatSpiral;
  CFeature f;
  f.set_type(kFeatArcIJK);
  f.assign_record(r);
  EXPECT_EQ(+f.type, kFeatSpiral);
  EXPECT_FALSE(f.has_custom());
  EXPECT_EQ(+f.u.std_feat.feat_type.acurve.private_copy, 0u);
  EXPECT_EQ(+f.u.std_feat.feat_type.acurve.offset, -1);
  EXPECT_EQ(+f.u.std_feat.feat_type.acurve.length, 0);
  EXPECT_EQ(f.head[0], 0x33);
}

TEST(FeatureElement, AllocFromOwnBlockKeepsTheData) {
  CFeature f;
  f.set_type(kFeatSpline);
  const uint8_t payload[] = {9, 8, 7, 6};
  f.alloc_custom(4, payload);
  f.alloc_custom(2, f.custom());  // shrink onto its own first bytes
  ASSERT_EQ(f.custom_length(), 2);
  EXPECT_EQ(f.custom()[0], 9);
  EXPECT_EQ(f.custom()[1], 8);
  f.alloc_custom(0, nullptr);
  EXPECT_FALSE(f.has_custom());
}

TEST(FeatureElement, ZeroCustomHandsTheBlockOver) {
  CFeature f;
  f.set_type(kFeatArc3D);
  uint8_t* block = f.custom();
  f.zero_custom();
  EXPECT_FALSE(f.has_custom());
  delete[] block;  // the new owner frees it; the element must not
}

TEST(FeatureAttributes, SetNibbleOnLine) {
  CFeature f;
  f.set_type(kFeatLine);
  EXPECT_TRUE(f.set_nibble(0, 3, true));
  EXPECT_EQ(+f.u.std_feat.attr, 3);
  EXPECT_EQ(+f.u.std_feat.attr_kind, 11);
  EXPECT_TRUE(f.set_nibble(1, 5, true));
  EXPECT_EQ(+f.u.std_feat.attr, 0x53);
  EXPECT_TRUE(f.set_nibble(1, 5, false));
  EXPECT_EQ(+f.u.std_feat.attr, 0x50);
  EXPECT_EQ(f.nibble(1), 5);
  EXPECT_EQ(f.nibble(0), 0);
  EXPECT_EQ(f.nibble(8), -1);
}

TEST(FeatureAttributes, KeepStartsFromZeroWhenWordIsNotFields) {
  CFeature f;
  f.set_type(kFeatRapid);
  f.u.std_feat.attr = 0x77;
  f.u.std_feat.attr_kind = 3;  // the word holds something else
  EXPECT_TRUE(f.set_nibble(2, 4, true));
  EXPECT_EQ(+f.u.std_feat.attr, 0x400);
  EXPECT_EQ(+f.u.std_feat.attr_kind, 11);
}

TEST(FeatureAttributes, ValuesAreMaskedAndFieldSevenRefusesLargeValues) {
  CFeature f;
  f.set_type(kFeatLine);
  ASSERT_TRUE(f.set_nibble(0, 1, true));
  EXPECT_TRUE(f.set_nibble(1, 0x1F, true));  // masked to 4 bits: field 2 untouched
  EXPECT_EQ(+f.u.std_feat.attr, 0xF1);
  EXPECT_TRUE(f.set_nibble(7, 7, true));
  EXPECT_EQ(+f.u.std_feat.attr, 0x700000F1);
  EXPECT_EQ(f.nibble(7), 7);
  for (int bad : {8, 15, 16, -1}) {
    EXPECT_FALSE(f.set_nibble(7, bad, true)) << bad;
    EXPECT_EQ(+f.u.std_feat.attr, 0x700000F1);
  }
  EXPECT_FALSE(f.set_nibble(-1, 1, true));
  EXPECT_FALSE(f.set_nibble(8, 1, true));
  EXPECT_GE(+f.u.std_feat.attr, 0);
}

TEST(FeatureAttributes, KindsWithoutFieldsAreLeftAlone) {
  for (int32_t type : {kFeatNothing, kFeatCTool, kFeatMarker, kFeatAxisSynch, kFeatPartMove}) {
    CFeature f;
    f.set_type(type);
    EXPECT_FALSE(f.set_nibble(0, 3, true)) << type;
    EXPECT_EQ(+f.u.std_feat.attr, -1);
    EXPECT_EQ(f.nibble(0), -1);
  }
  for (int32_t type : {kFeatDwell, kFeatAxisMove, kFeatSetNodePos, kFeatArcThread}) {
    CFeature f;
    f.set_type(type);
    EXPECT_TRUE(f.set_nibble(0, 3, true)) << type;
    EXPECT_EQ(f.nibble(0), 3);
  }
}

TEST(FeatureAttributes, BareWordAndPair) {
  EXPECT_EQ(NibbleOfWord(0x12345678, 0), 8);
  EXPECT_EQ(NibbleOfWord(0x12345678, 7), 1);
  EXPECT_EQ(NibbleOfWord(-1, 3), -1);
  EXPECT_EQ(NibbleOfPair(0x12, 5, 0), -1);
  EXPECT_EQ(NibbleShift(0x1A, 2), 0xA00);
  int32_t word = -1, kind = 0;
  EXPECT_TRUE(SetNibbleInPair(word, kind, 3, 6, true));
  EXPECT_EQ(word, 0x6000);
  EXPECT_EQ(kind, 11);
  EXPECT_TRUE(SetNibbleInWord(word, 0, 2, true));
  EXPECT_EQ(word, 0x6002);
  EXPECT_FALSE(SetNibbleInWord(word, 7, 9, true));
  EXPECT_EQ(word, 0x6002);
}

TEST(PackedUnitVec, Cases) {
  struct Case {
    TPt3d v;
    int d;
    bool negative;
    double a, b;
    TPt3d unpacked;
  };
  const Case cases[] = {
      {{0, 0, -1}, 2, true, 0, 0, {0, 0, -1}},
      {{0.6, 0.8, 0}, 1, false, 0, 0.75, {0.6, 0.8, 0}},
      {{0, 0, 5}, 2, false, 0, 0, {0, 0, 1}},
      {{-2, 1, 1}, 0, true, -0.5, -0.5, {-2 / std::sqrt(6.0), 1 / std::sqrt(6.0), 1 / std::sqrt(6.0)}},
      {{1, 1, 1}, 0, false, 1, 1, {1 / std::sqrt(3.0), 1 / std::sqrt(3.0), 1 / std::sqrt(3.0)}},  // ties go to x
      {{0, 0, 0}, 0, false, 0, 0, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    uint8_t buf[18] = {};
    buf[0] = 0xF8;  // bits 3-15 belong to the caller
    buf[1] = 0x12;
    PackUnitVec(buf, c.v);
    const uint16_t header = uint16_t(GetLE(buf, 2));
    EXPECT_EQ(header & 3, c.d);
    EXPECT_EQ((header & 4) != 0, c.negative);
    EXPECT_EQ(header & ~7u, 0x12F8u);
    EXPECT_DOUBLE_EQ(GetDouble(buf + 2), c.a);
    EXPECT_DOUBLE_EQ(GetDouble(buf + 10), c.b);
    const TPt3d u = UnpackUnitVec(buf);
    EXPECT_NEAR(u.x, c.unpacked.x, 1e-15);
    EXPECT_NEAR(u.y, c.unpacked.y, 1e-15);
    EXPECT_NEAR(u.z, c.unpacked.z, 1e-15);
  }
}

TEST(FeatureMarkers, NameIsCutTo31Characters) {
  CFeature f;
  const std::string longName(40, 'x');
  MakeMarkerFeature((std::string("ab") + longName).c_str(), f);
  char buf[64];
  EXPECT_EQ(std::string(FeatureTypeName(f, buf, sizeof buf)), "ab" + std::string(29, 'x'));
  EXPECT_EQ(+f.u.custom_feat.name[31], 0);
  EXPECT_EQ(+f.u.custom_feat.t1, 1.0);
  EXPECT_FALSE(f.is_marker(("ab" + longName).c_str()));
  EXPECT_TRUE(f.is_marker(("ab" + std::string(29, 'x')).c_str()));
}

TEST(FeatureMarkers, DataAndDamagedName) {
  CFeature f;
  f.set_type(kFeatLine);
  EXPECT_EQ(f.marker_data(nullptr), 0);
  EXPECT_TRUE(f.set_marker_data(0, nullptr));
  EXPECT_EQ(+f.type, kFeatMarker);
  const uint8_t* p = reinterpret_cast<const uint8_t*>(1);
  EXPECT_EQ(f.marker_data(&p), 0);
  EXPECT_EQ(p, nullptr);

  // A name without its NUL is never read past its 32 bytes.
  std::memset(f.u.custom_feat.name, 'z', kMarkerNameSize);
  char buf[64];
  EXPECT_EQ(std::string(FeatureTypeName(f, buf, sizeof buf)), std::string(31, 'z'));
  EXPECT_FALSE(f.is_marker(std::string(32, 'z').c_str()));
  char tiny[4];
  EXPECT_STREQ(FeatureTypeName(f, tiny, sizeof tiny), "zzz");
}

TEST(FeatureNames, Table) {
  struct Case { int32_t type; const char* name; };
  const Case cases[] = {{0, "POINT"}, {1, "LINE"}, {3, "RAPID"}, {4, "CTOOL"}, {5, "UNKNOWN"}, {7, "UNKNOWN"},
                        {12, "THREAD"}, {16, "SPLINE"}, {18, "LINE XYZABC"}, {29, "PART MOVE"},
                        {36, "SPLINE XYZIJK"}, {40, "AXIS SYNCH"}, {43, "INIT NODE POS"}, {44, "ARC THREAD"},
                        {-3, "UNKNOWN"}};
  for (const Case& c : cases) {
    trFeature f{};
    f.type = c.type;
    char buf[32];
    EXPECT_STREQ(FeatureTypeName(f, buf, sizeof buf), c.name) << c.type;
  }
}

// The name and length handed out in place are every kind's name and its length: the named kinds,
// the kinds between them, either side of the table's end (63, 64) and far outside it, and a
// marker, whose name is its own.
TEST(FeatureNames, TextAndLengthOfEveryKind) {
  const std::map<int32_t, std::string> named = {
      {0, "POINT"}, {1, "LINE"}, {2, "CIRCLE"}, {3, "RAPID"}, {4, "CTOOL"}, {11, "NOTHING"}, {12, "THREAD"},
      {16, "SPLINE"}, {17, "CUBIC"}, {18, "LINE XYZABC"}, {19, "RAPID XYZABC"}, {24, "DWELL"},
      {29, "PART MOVE"}, {32, "LINE XYZIJK"}, {33, "RAPID XYZIJK"}, {34, "ARC3D"}, {35, "ARC XYZIJK"},
      {36, "SPLINE XYZIJK"}, {37, "SPIRAL"}, {38, "SPIRAL XYZIJK"}, {39, "AXIS MOVE"}, {40, "AXIS SYNCH"},
      {41, "SET NODE POS"}, {42, "INIT AXIS STATE"}, {43, "INIT NODE POS"}, {44, "ARC THREAD"}};
  std::vector<int32_t> kinds = {INT32_MIN, -64, INT32_MAX, 1000};
  for (int32_t t = -3; t <= 70; ++t)
    if (t != kFeatMarker) kinds.push_back(t);
  for (const int32_t t : kinds) {
    trFeature f{};
    f.type = t;
    size_t n = 99;
    const char* text = FeatureTypeNameText(f, n);
    ASSERT_NE(text, nullptr) << t;
    const auto it = named.find(t);
    const std::string want = it == named.end() ? "UNKNOWN" : it->second;
    EXPECT_EQ(std::string(text, n), want) << t;
    EXPECT_EQ(n, std::strlen(text)) << t;
  }
  CFeature marker;
  MakeMarkerFeature("MRK.Some Marker", marker);
  size_t n = 0;
  const char* text = FeatureTypeNameText(marker, n);
  EXPECT_EQ(std::string(text, n), "MRK.Some Marker");
  EXPECT_EQ(text, marker.u.custom_feat.name);
}

TEST(FeatureKinds, Families) {
  for (int32_t t = -1; t <= 45; ++t) {
    const bool move = (t >= 0 && t <= 3) || t == 5 || t == 12 || (t >= 16 && t <= 19) || t == 24 ||
                      (t >= 32 && t <= 38) || t == 44;
    EXPECT_EQ(IsMoveElemKind(t), move) << t;
  }
  for (int32_t t : {INT32_MIN, -64, -30, -1, 64, 66, 80, 98, INT32_MAX}) EXPECT_FALSE(IsCustomDataKind(t)) << t;
  for (int32_t t = 0; t < 64; ++t) {
    const bool custom = t == 16 || t == 18 || t == 19 || t == 28 || (t >= 34 && t <= 43);
    EXPECT_EQ(IsCustomDataKind(t), custom) << t;
  }
  EXPECT_TRUE(IsToolAxisKind(35));
  EXPECT_FALSE(IsToolAxisKind(34));
  EXPECT_TRUE(HasGeomKind(44));
  EXPECT_FALSE(HasGeomKind(17));

  CFeature abc;
  abc.set_type(kFeatLineABC);
  EXPECT_FALSE(IsStraightKind(abc));
  abc.abc_block()[62] = 1;
  EXPECT_TRUE(IsStraightKind(abc));
  CFeature thread;
  thread.set_type(kFeatThread);
  EXPECT_TRUE(IsStraightKind(thread));
}

// A path's box scan skips the kinds outside HasBoxKind without building them: none of those may
// answer a box, whatever its record holds.
TEST(FeatureKinds, OnlyBoxKindsAnswerABox) {
  for (int32_t t = -1; t <= 64; ++t) {
    const bool boxed = (t >= 0 && t <= 3) || t == 12 || (t >= 16 && t <= 19) || (t >= 32 && t <= 38) || t == 44;
    EXPECT_EQ(HasBoxKind(t), boxed) << t;
    if (boxed) continue;
    CFeature f;
    f.set_type(t);
    f.set_start({1, 2, 3});
    f.set_end({4, 5, 6});
    CBox3d b;
    EXPECT_FALSE(f.bbox_3d(b)) << t;
    EXPECT_FALSE(f.bbox(b)) << t;
  }
  for (int32_t t : {INT32_MIN, -64, 65, 100, INT32_MAX}) EXPECT_FALSE(HasBoxKind(t)) << t;
  CFeature line;
  line.set_type(kFeatLine);
  line.set_start({1, 2, 3});
  line.set_end({4, 5, 6});
  CBox3d b;
  ASSERT_TRUE(line.bbox_3d(b));
  EXPECT_EQ(b.max.z, 6.0);
}

}  // namespace

TEST(FeatureCornerArc, OnlyCirclesWithTheCornerByte) {
  struct Case {
    int32_t type;
    uint8_t corner;
    bool expected;
  };
  const Case cases[] = {
      {kFeatCircle, 1, true},      {kFeatCircle, 255, true},    {kFeatCircle, 0, false},
      {kFeatLine, 1, false},       {kFeatArcThread, 1, false},  {kFeatArc3D, 1, false},
      {kFeatArcThread, 255, false}, {kFeatLine, 0, false},
  };
  for (const Case& c : cases) {
    CFeature f;
    f.type = c.type;
    f.u.std_feat.generated = c.corner;
    EXPECT_EQ(f.is_corner_arc(), c.expected) << "type " << c.type << " byte " << int(c.corner);
  }
  CFeature f;
  f.type = kFeatCircle;
  f.u.std_feat.generated = 1;
  f.init_attributes();
  EXPECT_FALSE(f.is_corner_arc());
}
