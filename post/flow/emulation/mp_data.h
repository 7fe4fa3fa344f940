#pragma once
// The multi-part arrangement as the multi-part plug-in stores it in the part: the data record
// (custom data of operation 1 named "QV_MULTI_PART_DATA"), the per-operation records of its
// groups and keyword texts, and the two small settings files beside it ("Data/MultiPart.ini"
// under the plug-in folder, "MachSetup.dat" in the machine's folder).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Korvanex::MultiPart {

constexpr int32_t kFixedSize = 14660;    // fixed part of the current version (6)
constexpr int32_t kRecordSize = 17560;   // the in-memory record's size, written into field 0
constexpr int32_t kMaxSides = 100;
constexpr int32_t kMaxOpNumber = 16000;  // per-operation records 0 .. 15999
constexpr int32_t kMaxListOps = 1000;
constexpr int32_t kMaxNumbers = 100;
constexpr int32_t kMaxStringBytes = 5000;  // a string keeps at most 4999 characters

// Offsets of the fixed part the emulation reads (little-endian).
namespace Off {
constexpr int32_t kSize = 0, kKind = 12, kVersion = 16, kSinglePos = 20, kColumns = 24, kRows = 28,
                  kSides = 32, kStepX = 40, kStepY = 48, kStepB = 56, kPerSideGrids = 64,
                  kRetCsChange = 4872, kRetRotChange = 4880, kSubMode = 4892, kCycleInMain = 4896,
                  kUnwrappedB = 4900, kFirstX = 4904, kFirstY = 4912, kFirstB = 4920,
                  kRetSameCs = 4928, kCompactWfo = 5008, kWfoNoSidePrefix = 5012,
                  kOutputWfoInfo = 5016, kWfoBase = 5020, kSortMode = 5024, kOpMajor = 5028,
                  kExplicitCoords = 5032, kColumnMajor = 5044, kSerpentine = 5048, kSideRecs = 5056;
constexpr int32_t kSideRecSize = 96;
// Within a side record.
constexpr int32_t kSideColumns = 0, kSideRows = 4, kSideColumnMajor = 8, kSideSerpentine = 12,
                  kSideFirstX = 32, kSideFirstY = 40, kSideStepX = 48, kSideStepY = 56,
                  kSideB = 64;
}  // namespace Off

struct MultiPartData {
  std::array<uint8_t, kFixedSize> fixed{};
  std::vector<std::string> lists[4];  // groups, keyword operation lists, keyword texts, coordinates
  std::array<int32_t, kMaxSides> sideValues{};
  std::vector<std::string> sideLists[kMaxSides];

  MultiPartData() { Reset(); }
  // Everything 0 except one column, one row and one side; no lists.
  void Reset();

  int32_t I(int32_t off) const;
  double D(int32_t off) const;
  void SetI(int32_t off, int32_t v);
  void SetD(int32_t off, double v);
  int32_t SideI(int32_t side, int32_t off) const { return I(Off::kSideRecs + side * Off::kSideRecSize + off); }
  double SideD(int32_t side, int32_t off) const { return D(Off::kSideRecs + side * Off::kSideRecSize + off); }
};

// Reads a stored block into rec (reset first). 0 on success (also for a block whose version-1
// conversion is not possible, which leaves the defaults); -2 for a block too short for its
// version's fixed part, which leaves the defaults too.
int32_t ReadMultiPartBlock(const uint8_t* block, size_t size, MultiPartData& rec);
// Operation 1's arrangement: -1 when operation 1 has no custom name or another name, -2 when the
// size cannot be read, is 0 or the block is refused; else as ReadMultiPartBlock.
int32_t ReadMultiPartData(MultiPartData& rec);
// A kind-1 version-1 block into rec (as kind 1 version 3); any other block leaves rec as it is.
int32_t ConvertMultiPartDataV1(size_t size, const uint8_t* block, MultiPartData& rec);

// The part's dirty flag ("QV_MP_DIRTY_FLAG"): only with an arrangement on operation 1 and a
// block of exactly 8 bytes; 0 otherwise.
int32_t GetMpDirtyFlag();

// ---- Per-operation records ----
struct MpOpRecord {
  int32_t opNumber = 0;
  int32_t prevOp = 0, nextOp = 0;
  int32_t cs = 0;
  double startX = 0, startY = 0;
  int32_t csSlot = 0;
  int32_t subNum = 0;
  int32_t firstOfGroup = 1, lastOfGroup = 1;
  int32_t drilling = 0;
  int32_t indexInGroup = 0;
  int32_t filterB = 0, filterX = 0, filterY = 0;  // 0 none, 1 First, 2 Odd, 3 Even
  double value12 = 0, value13 = 0;
  int32_t sidesMask = 0;  // bit 0: a sides list; bit k: side k allowed
};
// The run's records, indexed by operation number.
std::vector<MpOpRecord>& OpRecords();
// Resets every record (keeping the fields mpStoreOpData and the slot count set) and fills them
// from lists 0, 1 and 2.
void SetOpGroupInfo(const MultiPartData& rec);

// An operation list: "CS=a,b,..." selects the operations from 2 upwards in each coordinate
// system in turn; any other text is a comma list of numbers. Numbers outside 1 .. 15999 are
// left out (logged once per list); at most 1000 operations.
std::vector<int32_t> ParseOpList(const std::string& text);
// A comma list of at most 100 numbers.
std::vector<double> ParseNumberList(const std::string& text);
// The X, Y, Z, A, B, C offsets of an operation from the first keyword entry that lists it.
std::array<double, 6> GetOpOffsets(const MultiPartData& rec, int32_t op);

// ---- Settings files ----
struct MultiPartIni {
  int32_t retModeNewB = 0, retModeNewGroup = 0, retModeSameB = 0, retExtraInfo = 0;
  int32_t smartRetract = 0;
  double smartResol = 0;
};
MultiPartIni& Ini();
// Clears the settings, then reads the file at path; -1 when it cannot be opened.
int32_t ReadMultiPartIniFile(const std::string& path, MultiPartIni& ini);
// The plug-in folder's "Data/MultiPart.ini" (the multi-part plug-in's own) into Ini().
int32_t ReadMultiPartIni();
// The reference point of "MachSetup.dat" in folder (millimetres, divided by 25.4 in an inch
// part); all 0 when the folder is empty, the file is missing or has no "MachRef" line.
void ReadMachSetup(const std::string& folder, double& x, double& y, double& z);

}  // namespace Korvanex::MultiPart
