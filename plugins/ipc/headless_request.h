#pragma once
// The request record of the headless secondary instance's pipe, as it travels: 529 bytes,
// little-endian, no padding. It is never sent as its memory image; the codecs below write and
// read every field at its offset.
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct HeadlessRequest {
  int32_t command = 0;
  int32_t argument = 0;      // a solid number or a machine number
  char text[516] = {};       // a path, a folder or a name, NUL-terminated
  uint8_t terminator = 0;    // always 0: ends a text of 516 characters
  uint8_t unused[4] = {};
};
#pragma pack(pop)
static_assert(sizeof(HeadlessRequest) == 529, "the request record is 529 bytes on the pipe");

constexpr uint32_t kHeadlessRequestBytes = 529;
constexpr size_t kHeadlessTextOffset = 8;
constexpr size_t kHeadlessTerminatorOffset = 524;

void EncodeHeadlessRequest(const HeadlessRequest& request, uint8_t out[kHeadlessRequestBytes]);
// False, with `out` untouched, for anything but exactly 529 bytes whose byte 524 is 0: such a
// request would be used with bytes it lacks or its text read past its end.
bool DecodeHeadlessRequest(const uint8_t* bytes, size_t count, HeadlessRequest* out);

// A 4-byte length or status block.
void PutHeadlessWord(uint8_t out[4], uint32_t value);
uint32_t GetHeadlessWord(const uint8_t in[4]);
