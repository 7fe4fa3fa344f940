#pragma once
// The custom data of a process read as one value set: loaded once from the process's plain
// custom data block and described by the description registered under its custom type name.
// The block opens with two 32-bit codes (little-endian, at 0 and 4) that say what the process
// is and how it runs; its named integer values are the 4-byte fields of the description.
#include <cstdint>
#include <string>
#include <vector>

class ProcessCustomData {
 public:
  // Loads the data of process n. It stays not valid for a number outside 1 to 99, a process
  // that does not exist, one without a custom type name or a description registered for it, and
  // a block too short for the two codes.
  explicit ProcessCustomData(int16_t n);

  bool IsValid() const { return valid_; }
  int32_t FirstCode() const { return first_; }
  int32_t SecondCode() const { return second_; }
  // The named integer value; false (out untouched) when the data is not valid or the
  // description has no 4-byte field of that name inside the block.
  bool GetInt(const char* name, int32_t* out) const;

 private:
  bool valid_ = false;
  int32_t first_ = 0;
  int32_t second_ = 0;
  std::string type_;
  std::vector<uint8_t> data_;
};
