#pragma once
// The four cascading insert lists of the tool dialog for a lathe tool: each narrows the
// catalogue records of the tool's kind by one column (tip radius, size, thickness and so on,
// by kind), ordered by value; the picks are written into the tool. One tool is edited at a time.
#include <cstdint>
#include <string>
#include <vector>

namespace QVTools {

class QV_LatheTool;
struct trInsertRecord;

// A column value of one record: its value in the tool's units and the text the list shows.
// A text of one blank marks a value without a label; such entries are never listed.
struct InsertColumnValue {
  double value = 0;
  char text[256] = {};
};
static_assert(sizeof(InsertColumnValue) == 264);

// What the lists reach of the tool dialog (holder choices): unset hooks give no holder entry
// (-1) and refresh nothing.
struct InsertListHooks {
  double (*holderListValue)() = nullptr;  // the holder entry of the dialog's holder list
  void (*refreshHolderChoices)(int32_t tool) = nullptr;
  void (*refreshInsertAngle)(int32_t tool) = nullptr;
};
void SetInsertListHooks(const InsertListHooks& hooks);

void SetInsertListTool(int32_t toolNumber);
int32_t GetInsertListTool();

// Column texts of a record for a tool, per kind.
InsertColumnValue GetInsertFirstText(const QV_LatheTool* tool, const trInsertRecord& rec);
InsertColumnValue GetInsertSecondText(const QV_LatheTool* tool, const trInsertRecord& rec);
InsertColumnValue GetInsertThirdText(const QV_LatheTool* tool, const trInsertRecord& rec);
InsertColumnValue GetInsertFourthText(const QV_LatheTool* tool, const trInsertRecord& rec);

// The edited tool's value of column 0 to 2 (nothing written for other columns), and its setters.
void GetLatheToolColumnValue(int32_t column, double* out);
void SetLatheToolColumnValue(int32_t column, double value);
void SetInsertFirstValue(QV_LatheTool* tool, double x);
void SetInsertSecondValue(QV_LatheTool* tool, double x);
void SetInsertThirdValue(QV_LatheTool* tool, double x);

void InitInsertListsForTool();
void InitInsertListsForType(bool holderStep);
void BuildInsertListsFromRecord(int32_t toolNumber, int32_t insertId);
// The builders: wanted holds the texts of the earlier columns; wide, when given, receives the
// list's texts as wide strings.
void BuildFirstInsertList(std::vector<std::u16string>* wide = nullptr);
void BuildSecondInsertList(const std::string& t0, std::vector<std::u16string>* wide = nullptr);
void BuildThirdInsertList(const std::string& t0, const std::string& t1,
                          std::vector<std::u16string>* wide = nullptr);
void BuildFourthInsertList(const std::string& t0, const std::string& t1, const std::string& t2,
                           std::vector<std::u16string>* wide = nullptr);
void FillInsertList(std::vector<InsertColumnValue>& entries, std::vector<std::u16string>* wide,
                    int32_t list);
void SelectInsertInLists(int32_t insertId);
void SelectInsertText(int32_t list, const std::string& text);
std::string GetSelectedInsertText(int32_t list);
int32_t FindSelectedInsert();
void OnInsertColumnPicked(int32_t column, const int32_t positions[4]);
void ApplySelectedInsert();
// Writes the record into the tool (metric tools take record lengths times 25.4).
void ApplyInsertRecordToTool(int32_t insertId, QV_LatheTool* tool);
void ReapplyHolderChoice();

// The lists as they stand (tests, the tool dialog host).
const std::vector<std::string>& GetInsertList(int32_t list);
int32_t GetInsertListSelection(int32_t list);
void ClearInsertLists();

}  // namespace QVTools
