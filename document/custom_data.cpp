/*
 * Keeps named byte streams inside the one custom data block of an operation or process. Reads copy
 * the block out of its handle, parse it into a sorted map and answer from that, so operations and
 * processes share the same helpers and differ in where the block comes from. A stream change
 * parses the block, edits the map, serialises it whole and stores it back. The size, get and set
 * calls work on the raw block when no stream is named.
 */
#include "document/custom_data.h"

#include "document/op_persist.h"
#include "document/operations.h"
#include "document/processes.h"
#include "platform/memory.h"
#include "services/res_access.h"

#include <cstring>

namespace {

// The signature and its zero byte.
constexpr char kSignature[kNamedStreamHeaderSize] = "3CDF96C2-06CB-4f97-9339-59AA94A1D688";
static_assert(sizeof(kSignature) == kNamedStreamHeaderSize);

// Assembled byte by byte because the length fields follow names and data of any length and so are
// not aligned.
uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

std::vector<uint8_t> HandleBytes(Handle h) {
  if (!h || !*h) return {};
  const auto* p = reinterpret_cast<const uint8_t*>(*h);
  return std::vector<uint8_t>(p, p + GetHandleSize(h));
}

using StreamList = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

// Shared reading of a block that may be absent (empty bytes).
int32_t SizeEx(const std::vector<uint8_t>& block, const char* stream) {
  if (block.empty()) return 0;
  if (!stream) return int32_t(block.size());
  const NamedStreams streams = ReadNamedStreams(block.data(), block.size());
  auto it = streams.find(stream);
  return it == streams.end() ? 0 : int32_t(it->second.size());
}

// dst carries no capacity: the caller must provide at least as many bytes as SizeEx gives for the
// same block and stream.
int32_t GetEx(const std::vector<uint8_t>& block, const char* stream, void* dst) {
  if (block.empty()) return 0;
  if (!dst) return -1;
  if (!stream) {
    std::memcpy(dst, block.data(), block.size());
    return int32_t(block.size());
  }
  const NamedStreams streams = ReadNamedStreams(block.data(), block.size());
  auto it = streams.find(stream);
  if (it == streams.end()) return -1;
  if (!it->second.empty()) std::memcpy(dst, it->second.data(), it->second.size());
  return int32_t(it->second.size());
}

// The new content of a block after a stream change; false when nothing is to be stored.
bool ChangeStream(std::vector<uint8_t>& block, const char* stream, int32_t length,
                  const void* source) {
  if (std::strlen(stream) > kMaxStreamName) return false;
  // A block without the signature comes back as the one stream kRawStreamName, so the first named
  // change to it carries the old bytes into the new container under that name. An empty block
  // gives an empty map to start from.
  NamedStreams streams = ReadNamedStreams(block.data(), block.size());
  if (length <= 0) {
    streams.erase(stream);
  } else {
    std::vector<uint8_t>& bytes = streams[stream];
    // Zero-filled first, so length 4 without a source stores four zero bytes.
    bytes.assign(size_t(length), 0);
    if (source) std::memcpy(bytes.data(), source, size_t(length));
  }
  // Erasing the last stream still leaves the 37 signature bytes, not an empty block; Names then
  // answers 0 instead of -1.
  block = WriteNamedStreams(streams);
  return true;
}

int32_t Names(const std::vector<uint8_t>& block, char* names, int32_t* lengths, int32_t capacity) {
  if (block.empty()) return -1;
  const NamedStreams streams = ReadNamedStreams(block.data(), block.size());
  int32_t written = 0;
  int32_t count = 0;
  for (const auto& [name, bytes] : streams) {
    if (name.empty()) continue;
    // The limit holds even when names is null, and nothing separates the names: "AB" and "CDE"
    // need capacity 5, while 4 gives -2 with "AB" already written. lengths is not bounded by
    // capacity and needs room for one entry per name.
    if (int64_t(written) + int64_t(name.size()) > capacity) return -2;
    if (names) std::memcpy(names + written, name.data(), name.size());
    if (lengths) lengths[count] = int32_t(name.size());
    written += int32_t(name.size());
    ++count;
  }
  return count;
}

int32_t List(const std::vector<uint8_t>& block, StreamList& list) {
  if (block.empty()) return 0;
  const NamedStreams streams = ReadNamedStreams(block.data(), block.size());
  for (const auto& s : streams) list.push_back(s);
  return int32_t(streams.size());
}

std::vector<uint8_t> OpBlock(int16_t op) { return HandleBytes(GetOpCustomDataExHandle(op)); }
std::vector<uint8_t> ProcessBlock(int16_t n) {
  return HandleBytes(GetProcessCustomDataExHandle(n));
}

}  // namespace

NamedStreams ReadNamedStreams(const uint8_t* block, size_t size) {
  NamedStreams out;
  if (!block || size == 0) return out;
  if (size < size_t(kNamedStreamHeaderSize) ||
      std::memcmp(block, kSignature, kNamedStreamHeaderSize) != 0) {
    out[kRawStreamName].assign(block, block + size);
    return out;
  }
  size_t pos = kNamedStreamHeaderSize;
  // pos never passes size, so the unsigned size - pos cannot wrap; that is why each length is
  // checked against the remainder before pos advances. For a stream "AB" of 3 bytes, N is 3 and
  // pos goes 37, 41, 44, 48, 51, where the block ends.
  while (size - pos >= 4) {
    const uint32_t n = U32(block + pos);
    pos += 4;
    if (n > size - pos) break;
    const uint8_t* field = block + pos;
    const void* zero = std::memchr(field, 0, n);
    if (!zero) break;
    std::string name(reinterpret_cast<const char*>(field),
                     size_t(static_cast<const uint8_t*>(zero) - field));
    pos += n;
    if (size - pos < 4) break;
    const uint32_t l = U32(block + pos);
    pos += 4;
    if (l > size - pos) break;
    // An empty entry leaves the map untouched, so an earlier stream of the same name stays.
    if (l != 0) out[name].assign(block + pos, block + pos + l);
    pos += l;
  }
  return out;
}

std::vector<uint8_t> WriteNamedStreams(const NamedStreams& streams) {
  std::vector<uint8_t> out(kSignature, kSignature + kNamedStreamHeaderSize);
  for (const auto& [name, bytes] : streams) {
    PutU32(out, uint32_t(name.size() + 1));
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(0);
    PutU32(out, uint32_t(bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}

// ---- Operations --------------------------------------------------------------------------------

int32_t GetOpCustomDataSizeEx(int16_t op, const char* stream) { return SizeEx(OpBlock(op), stream); }

int32_t GetOpCustomDataEx(int16_t op, const char* stream, void* dst) {
  return GetEx(OpBlock(op), stream, dst);
}

void SetOpCustomDataEx(int16_t op, const char* stream, int32_t length, const void* source) {
  if (GetOpStoredStatus(op) == 0 || refnums.docRefNum < 1) return;
  // The existing block is read from the slot returned here, and the new one stored to it, so this
  // must come before both.
  const int16_t s = PrepareOpForWrite(op);
  if (s < 0) return;
  std::vector<uint8_t> block;
  bool store = false;
  if (!stream) {
    // A negative length, or a positive one without a source, stores and removes nothing.
    if (length > 0 && source) {
      const auto* p = static_cast<const uint8_t*>(source);
      block.assign(p, p + length);
      store = true;
    } else if (length == 0) {
      StoreOpCustomXCopy(s, nullptr);
    }
  } else {
    block = HandleBytes(GetSlotCustomHandle(s, true));
    store = ChangeStream(block, stream, length, source);
  }
  if (store) {
    Handle h = nullptr;
    // The handle is temporary and disposed right after the store; if it cannot be allocated, no
    // store takes place.
    if (PtrToHand(block.data(), &h, Size(block.size())) == noErr) {
      StoreOpCustomXCopy(s, h);
      DisposeHandle(h);
    }
  }
  ReportOpChanged(op);
}

int32_t GetOpCustomDataStreamNames(int16_t op, char* names, int32_t* lengths, int32_t capacity) {
  return Names(OpBlock(op), names, lengths, capacity);
}

int32_t GetOpCustomDataStreamCount(int16_t op) {
  const std::vector<uint8_t> block = OpBlock(op);
  // A stream with an empty name counts here but is skipped by Names, so this count can be the
  // larger one and is enough to size its lengths array.
  return block.empty() ? 0 : int32_t(ReadNamedStreams(block.data(), block.size()).size());
}

int32_t GetOpCustomDataStreams(int16_t op, StreamList& list) { return List(OpBlock(op), list); }

// ---- Processes ---------------------------------------------------------------------------------

int32_t GetProcessCustomDataSizeEx(int16_t n, const char* stream) {
  return SizeEx(ProcessBlock(n), stream);
}

int32_t GetProcessCustomDataEx(int16_t n, const char* stream, void* dst) {
  return GetEx(ProcessBlock(n), stream, dst);
}

void SetProcessCustomDataEx(int16_t n, const char* stream, int32_t length, const void* source) {
  if (GetProcessEntry(n) < 0x4000) return;
  if (!stream) {
    if ((length > 0 && source) || length == 0) SetProcessCustomDataExBlock(n, length, source);
    return;
  }
  std::vector<uint8_t> block = ProcessBlock(n);
  if (!ChangeStream(block, stream, length, source)) return;
  // After a successful ChangeStream the block holds at least the signature, so this call never
  // passes length 0, which the raw path above uses for removal.
  SetProcessCustomDataExBlock(n, int32_t(block.size()), block.data());
}

int32_t GetProcessCustomDataStreamNames(int16_t n, char* names, int32_t* lengths,
                                        int32_t capacity) {
  return Names(ProcessBlock(n), names, lengths, capacity);
}

int32_t GetProcessCustomDataStreams(int16_t n, StreamList& list) {
  return List(ProcessBlock(n), list);
}
