#pragma once
// The program's side of the holder-database module ("TapData2.so"): it loads the module, keeps
// the database path, calls the module's entry points and converts units. Results of queries
// arrive in the holder registry (tools/holders/tool_holders.h) and the insert container.
// Main thread only.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/holders/tool_holders.h"

#pragma pack(push, 1)
// A mill back-end (the spindle-side part above a holder), filled by the module.
struct MillBackendRecord {
  uint8_t moduleHead[4] = {};
  int32_t id = -1;  // -1: no record
  uint8_t moduleByte8 = 0;
  double E[5] = {};  // diameters E1 to E5
  double M[9] = {};  // lengths M1 to M9
  uint8_t moduleTail[256] = {};
};
#pragma pack(pop)
static_assert(sizeof(MillBackendRecord) == 377);
static_assert(offsetof(MillBackendRecord, id) == 4);
static_assert(offsetof(MillBackendRecord, E) == 9);
static_assert(offsetof(MillBackendRecord, M) == 49);

struct HolderDatabase {
  int32_t ready = 0;
  std::string path;    // the database file; empty when its folder path would not fit
  std::string second;  // kept empty
  void* module = nullptr;
};

HolderDatabase& GetHolderDatabase();
// Loads "TapData2.so" of the program folder and asks it whether the database is ready.
void OpenHolderDatabase(HolderDatabase& db);
// The same with a module and a database folder given (the folder ends in '/').
void OpenHolderDatabaseFrom(HolderDatabase& db, const std::string& modulePath,
                            const std::string& folder);
// Frees the module; the database is not ready afterwards.
void CloseHolderDatabase(HolderDatabase& db);
bool IsHolderDBReady();

// ---- Back-end gauge offsets ------------------------------------------------------------------
void InitBackendGaugeOffsets();
// In the part's units; 0 for a kind outside 0 to 32.
double GetBackendGaugeOffset(int32_t kind);
double GetBackendGaugeOffset(int32_t kind, bool metric);
// The back-end kind of the current tool's turret group.
int32_t GetCurToolBackend();

// ---- Mill holders ----------------------------------------------------------------------------
int32_t LoadDBMillHolders(int32_t frontType, double diameterB, double diameterA, bool inch);
// The mill holder chosen in the registry's mill list (-1: none).
int32_t GetCurHolderIndex();
// Stores the index; unless quiet, the tool dialog hears of the choice (OnHolderSelected).
void SetCurHolderIndex(int32_t index, bool quiet);
// A new choice: nothing unless the tool dialog host takes message 4102.
void OnHolderSelected(int32_t index, bool reload);
// Chooses the loaded holder that tool n names (its holder id), else the first; sets the
// tool's holder offset from it. The index, -1 for an empty list.
int32_t SelectToolHolderMatch(int16_t tool);
// L1 + ... + L6 of the list entry in the part's units plus the back-end kind's gauge offset;
// 0 when n has no mill tool.
double GetHolderOffset(int32_t index, int32_t backend, int32_t tool);
// 0 on success; -2 not ready; -1 missing entry point or no such holder.
int32_t GetDBMillHolder(int32_t id, tlHolder* out, bool inch);
// "MillBackend" for record kind + 1; out's id is -1 when there is none.
void GetDBMillBackend(MillBackendRecord* out, int32_t kindPlus1, bool inch);
// The back-end record of tool n's turret group (n -1: the current tool); kind 25 (no back-end)
// gives id -1 without a query. The record is in the tool's units, or the part's without a tool.
void GetToolBackendRec(MillBackendRecord* out, int32_t tool);
// The largest of 0 and E1 to E5 and M1 + ... + M9 of the tool's back-end, in the part's
// units; false (both 0) when it has none.
bool GetToolBackendSize(int32_t tool, double* diameter, double* height);
// The holder text of mill tool n into text (256 bytes): its back-end kind, a line feed, the
// holder label and its front-holder type, a line feed, the database record's description with
// its carriage returns as line feeds; cut to 255 characters. 0; -1 without a buffer; -2 for no
// mill tool (text untouched); -3 when its holder is not a database holder; -4 when the database
// does not give its record.
int32_t GetMillHolderInfoText(char* text, int32_t tool);
// The holder line of the tool dialog for mill tool n while an entry of its holder list is current
// (position 0 and up): "<text 2 of 154> <position + 1>/<count>", a carriage return, text 1 of
// 154, the back-end name of the tool's turret group, the holder name the caller gives and text 3
// of 154, then a carriage return and the gauge length that entry gives the tool (its lengths
// plus the back-end's gauge offset, in the tool's units), rounded to the dialogs' precision and
// shown with 3 decimals for an inch tool and 1 for a metric one, trailing zeros removed. A count
// of -1 loads the fitting holders from the database first (its list is then the count). False and
// an empty text for a tool that is no mill tool or while no entry is current.
bool BuildHolderText(int32_t tool, int32_t position, int32_t count, const std::string& holderName,
                     std::string& out);
// The first line of the description of the holder list's entry at index; empty outside the list.
// *rest, when asked for, gets the rest of the description from the line break on (empty without
// one).
std::string RegisteredHolderName(int32_t index, std::string* rest = nullptr);
// 0 and the length in the part's units; -1 when not ready (no alert) or missing.
int32_t GetDBMillHolderLen(int32_t id, double* length);

// ---- Lathe holders (the six query values: holder type, insert kind, size code, shank inches,
// hand, tolerance) ----------------------------------------------------------------------------
int32_t LoadDBLatheHolders(int32_t type, int32_t kind, int32_t size, double shank, int32_t hand,
                           double tol);
int32_t CountDBLatheHolders(int32_t type, int32_t kind, int32_t size, double shank,
                            int32_t hand, double tol);
double GetDBNewLatheHolderID(int32_t type, int32_t kind, int32_t size, double shank,
                             int32_t hand, double tol);
int32_t GetDBOldLatheHolderID(double id);
// Non-zero when out and poly hold the holder; an outline whose count lies outside 0 to 12 is
// taken as no outline.
int32_t GetDBLatheHolder(double id, tLTHolder* out, tLTHolderPoly* poly);
// Inches; 0 on failure.
double CalcDBLatheHolderLen(double id);
// Empties the insert container and lets the module fill it with the records of a lathe type.
int32_t LoadLatheInsertRecs(int32_t latheType);

int32_t GetRegisteredHolderCount(bool lathe);
double GetRegisteredHolderID(int32_t index, bool lathe);
// L1 + ... + L6 of the mill record at index, unconverted; -1 outside the list.
double GetRegisteredHolderLen(int32_t index);
// The lathe list's entry at index with its outline: 0, or -1 for an empty list or no entry.
int32_t RetrieveLatheHolder(int32_t index, tLTHolder* out, tLTHolderPoly* poly);
// The rank of the lathe list's entry with that id; -1 for an id of 0 or less or no match.
int32_t FindLatheHolderMatch(double id, tLTHolder* out, tLTHolderPoly* poly);

// ---- The insert records the module delivered (the container of the lathe tool code) ---------
namespace QVTools {
struct trInsertRecord;
}
int32_t RetrieveInsertRec(double id, QVTools::trInsertRecord* out);
void GetInsertIdRange(double* first, double* last);
int32_t GetNextInsertRec(QVTools::trInsertRecord* out);
int32_t CountInsertRecs();
double GetInsertIdOfRec(const QVTools::trInsertRecord* rec);
void ResetInsertRecs();

// ---- Delayed busy cursor ----------------------------------------------------------------------
// A long loop shows the spinning cursor only once it has run for two seconds (120 ticks), then
// steps it at most every 20 ticks; the finish puts the cursor back only when it was taken.
class DelayedBusyCursor {
 public:
  // The deadline is now plus delay ticks.
  explicit DelayedBusyCursor(uint32_t delay = 120);
  void Step();
  void Finish();
  bool Started() const { return started_; }

 private:
  uint32_t deadline_;
  uint32_t lastSpin_ = 0;
  bool started_ = false;
  uint8_t kept_[68] = {};  // the cursor shown when the spinning began
};
