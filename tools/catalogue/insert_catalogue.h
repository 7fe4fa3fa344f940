#pragma once
// The catalogue of standard lathe inserts: the 128-byte record the holder database module hands
// over, the process-wide container it fills, and the program's operations on it: matching a
// tool against the records, copying a record into a tool, the default record of a kind, the
// texts under which record values are shown and the insert designation of a tool sheet.
// Record lengths are inches; a metric tool takes them times 25.4. Main thread only.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace QVTools {

class QV_LatheTool;

#pragma pack(push, 1)
struct trInsertRecord {
  double thread_edge[2];  // L-type threading inserts
  int32_t thread_style;   // record code, mapped per tool kind
  int32_t thread_type;    // N-type threading inserts
  double width;           // N-type threading inserts
  double flat_len;        // N-type threading inserts
  double tip_width;       // grooving inserts
  double tip_len;         // grooving inserts
  double thread_value;    // threads per inch or pitch, as the tool's style says
  double reserved64;
  double face_angle;  // degrees, cut-off inserts
  double len;
  double tip_offset;  // grooving and N-type threading inserts
  double size;
  double tip_rad;
  double thickness;
  double reserved120;
};
#pragma pack(pop)
static_assert(sizeof(trInsertRecord) == 128, "the holder database module's record layout");
static_assert(offsetof(trInsertRecord, thread_value) == 56);
static_assert(offsetof(trInsertRecord, tip_rad) == 104);

// Every double equal by value (a NaN never is) and both integers equal.
bool operator==(const trInsertRecord& a, const trInsertRecord& b);

class InsertRecordContainer {
 public:
  InsertRecordContainer() = default;
  ~InsertRecordContainer() = default;

  static InsertRecordContainer& instance();

  // Called by the holder-database module: exported from the program.
  __attribute__((visibility("default"))) void add_rec(trInsertRecord rec, double id);
  __attribute__((visibility("default"))) void clear_inserts();
  int num_inserts() const { return static_cast<int>(records_.size()); }
  void reset() { cursor_ = 0; }
  // -1 at the end of the list; else the id at the cursor as an integer, the cursor advanced.
  int get_next_insert_rec(trInsertRecord& out);
  // -1 for an empty catalogue, a negative or not-a-number id, or no record of that id.
  int retrieve_insert(double id, trInsertRecord& out) const;
  double get_insert_from_val(const trInsertRecord& rec) const;
  double get_first_insert_id() const { return order_.empty() ? -1 : order_.front(); }
  double get_last_insert_id() const { return order_.empty() ? -1 : order_.back(); }
  double get_insert_id(int) const { return -1; }

 private:
  std::map<double, trInsertRecord> records_;
  std::vector<double> order_;  // as added; an id added twice is listed twice
  size_t cursor_ = 0;
};

// The entry through which the holder database module fills the container with the records of
// a lathe kind; it returns the number of records. None while the module is not loaded.
using LatheInsertSource = int32_t (*)(InsertRecordContainer& container, int32_t latheType);
void SetLatheInsertSource(LatheInsertSource source);
// Empties the container and has the source add the records of a lathe kind; their number.
int32_t LoadKindInserts(int32_t latheType);

// Record thread style codes as N-type and L-type tool styles.
int32_t ThreadNStyleFromCode(int32_t code);
int32_t ThreadLStyleFromCode(int32_t code);
// Every style code but 2 and 11 shows its thread value as a fraction.
bool IsFractionalPitchStyle(int32_t code);

int32_t FindInsertForTool(QV_LatheTool* tool);
int32_t SetToolFromInsert(QV_LatheTool* tool, double id);
void MatchToolFromCatalogue(QV_LatheTool* tool);
int32_t FirstInsertForTool(QV_LatheTool* tool);
void RefreshThreadLThickness(QV_LatheTool* tool);
void InsertIdRange(int32_t toolType, int16_t& first, int16_t& last);

// x as a fraction of denominator n ("1 1/4"), or with three (inch tool) or one decimal when it is
// no whole number of n-ths.
std::string FormatInchFraction(double x, int n, const QV_LatheTool* tool);
// The number in the text snapped to its standard metric value when within 0.001 of one.
std::string RoundMetricInsertValue(const std::string& text);

// Field texts of catalogue lists: each sets value (tool units unless a rounding rule says
// otherwise) and returns the text.
std::string InsertTipRadText(const trInsertRecord& rec, const QV_LatheTool* tool, double& value);
std::string InsertTipWidthText(const trInsertRecord& rec, const QV_LatheTool* tool, double& value);
// A length of the record (inches) shown in 32nds or millimetres.
std::string InsertLengthText(double inches, const QV_LatheTool* tool, double& value);
std::string InsertFaceAngleText(const trInsertRecord& rec, double& value);
std::string InsertThreadValueText(const trInsertRecord& rec, const QV_LatheTool* tool, double& value);
std::string InsertThreadStyleText(const trInsertRecord& rec, const QV_LatheTool* tool, bool raw,
                                  double& value);
std::string InsertThreadTypeText(const trInsertRecord& rec, double& value);

// The two-line designation of lathe tool number n (lines end with CR).
std::string InsertDesignationText(int32_t kindIndex, int32_t toolNumber);

}  // namespace QVTools
