#pragma once
// Basic types of the toolbox layer: handles, counted strings, error codes, four-character codes.
#include <bit>
#include <cstdint>

using OSErr = int16_t;
using OSType = uint32_t;
using ResType = OSType;
using Size = int32_t;       // byte counts of blocks and resources (32-bit, as the records that store them)
using SignedByte = int8_t;
using Byte = uint8_t;
using Ptr = char*;
using Handle = char**;      // a pointer to a master pointer; the block may move, the master pointer does not
using StringPtr = unsigned char*;
using ConstStringPtr = const unsigned char*;
using ConstStr255Param = const unsigned char*;
using Str255 = unsigned char[256];
using Str63 = unsigned char[64];
using Str31 = unsigned char[32];
using StringHandle = unsigned char**;

// Error codes shared by the layers (the toolbox's numbering).
enum : OSErr {
  noErr = 0,
  dirFulErr = -33,
  dskFulErr = -34,
  nsvErr = -35,
  ioErr = -36,
  bdNamErr = -37,
  fnOpnErr = -38,
  eofErr = -39,
  posErr = -40,
  tmfoErr = -42,
  fnfErr = -43,
  wPrErr = -44,
  fLckdErr = -45,
  vLckdErr = -46,
  fBsyErr = -47,
  dupFNErr = -48,
  opWrErr = -49,
  paramErr = -50,
  rfNumErr = -51,
  permErr = -54,
  wrPermErr = -61,
  dirNFErr = -120,
  memFullErr = -108,
  nilHandleErr = -109,
  memWZErr = -111,
  memPurErr = -112,
  memLockedErr = -117,
  resNotFound = -192,
  resFNotFound = -193,
  addResFailed = -194,
  rmvResFailed = -196,
  resAttrErr = -198,
  mapReadErr = -199,
};

// A four-character code: a 32-bit value whose bytes in memory spell the characters, so that
// writing the value's bytes as they lie gives the text ("prcs" stays "prcs" in files and dumps).
constexpr OSType FourCC(const char (&s)[5]) {
  if constexpr (std::endian::native == std::endian::little) {
    return OSType(uint8_t(s[0])) | (OSType(uint8_t(s[1])) << 8) |
           (OSType(uint8_t(s[2])) << 16) | (OSType(uint8_t(s[3])) << 24);
  } else {
    return (OSType(uint8_t(s[0])) << 24) | (OSType(uint8_t(s[1])) << 16) |
           (OSType(uint8_t(s[2])) << 8) | OSType(uint8_t(s[3]));
  }
}
