#pragma once
// The part's stock record ('stok', id 0, 108 bytes little-endian), which the stock wizard writes
// and turns into a stock workgroup: an outer profile (rectangle or circle) over a box and, for
// tube stock, an inner one.
#include <cstddef>
#include <cstdint>
#include <string>

struct StockRecord {
  int32_t outerShape = 0;  // 0 rectangle, any other value circle
  int32_t hasInner = 0;    // tube stock
  int32_t innerShape = 0;
  // Each box: largest X, Y, Z, then smallest X, Y, Z.
  double outer[6] = {};
  double inner[6] = {};
};
inline constexpr size_t kStockRecordBytes = 108;

void EncodeStockRecord(const StockRecord& r, uint8_t out[kStockRecordBytes]);
// Only a block of exactly 108 bytes is read; another size is refused (and logged).
bool DecodeStockRecord(const uint8_t* data, size_t size, StockRecord& out);

// A part is open, work piece 1 is not a lathe work piece and a readable record is stored; the
// record is copied out when asked.
bool GetStockRecord(StockRecord* out);
// The stock wizard's finish: the record stored, work piece 1's stock box widened to hold the
// outer box, the stock paths reset, and a new stock workgroup (the only one) holding the outer
// profile at the outer box's top and the inner one at the inner box's bottom.
void ApplyStockRecord(const StockRecord& r);
// Deletes the record, marks the part changed and resets the stock paths.
void DeleteStockRecord();
// The name of a new stock workgroup: the text followed by one more than the largest number that
// follows that text in any workgroup's name.
std::string NextStockWorkgroupName(const std::string& text);
