/*
 * Turns a request record into its bytes on the pipe and back, field by field, and does the same
 * for the 4-byte words that frame a reply.
 */
#include "plugins/ipc/headless_request.h"

#include <cstring>

#include "platform/le_bytes.h"

void EncodeHeadlessRequest(const HeadlessRequest& r, uint8_t out[kHeadlessRequestBytes]) {
  PutLE32(out, r.command);
  PutLE32(out + 4, r.argument);
  std::memcpy(out + kHeadlessTextOffset, r.text, sizeof r.text);
  out[kHeadlessTerminatorOffset] = r.terminator;
  std::memcpy(out + kHeadlessTerminatorOffset + 1, r.unused, sizeof r.unused);
}

bool DecodeHeadlessRequest(const uint8_t* bytes, size_t count, HeadlessRequest* out) {
  // The null test comes first and the count second, so byte 524 is read just when all 529 bytes
  // are there.
  if (bytes == nullptr || count != kHeadlessRequestBytes || bytes[kHeadlessTerminatorOffset] != 0)
    return false;
  HeadlessRequest r;
  r.command = GetLE32(bytes);
  r.argument = GetLE32(bytes + 4);
  std::memcpy(r.text, bytes + kHeadlessTextOffset, sizeof r.text);
  r.terminator = 0;
  std::memcpy(r.unused, bytes + kHeadlessTerminatorOffset + 1, sizeof r.unused);
  *out = r;
  return true;
}

void PutHeadlessWord(uint8_t out[4], uint32_t value) { PutLE32(out, int32_t(value)); }
uint32_t GetHeadlessWord(const uint8_t in[4]) { return uint32_t(GetLE32(in)); }
