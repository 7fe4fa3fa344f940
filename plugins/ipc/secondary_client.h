#pragma once
// The main instance's side of the headless secondary: it starts the secondary on demand, makes
// one exchange per request over the pipe, watches it (an idle secondary is closed after five
// minutes, one that does not answer is ended) and keeps what it pulled of the secondary's open
// file: its part record and path, its tool list and tools, its process tables, a custom data
// block and the holder solids imported from it. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include <sys/types.h>

#include "plugins/ipc/headless_request.h"

// Request codes of the secondary's part tables (the session codes are in headless_server.h).
enum SecondaryRequest : int32_t {
  kSecondaryToolArchive = 100,
  kSecondaryToolList = 101,
  kSecondaryToolPaths = 102,
  kSecondaryHolderList = 200,
  kSecondarySolidCount = 201,
  kSecondaryExportHolders = 204,
  kSecondaryPointCount = 206,
  kSecondaryPointList = 207,
  kSecondaryProcesses = 300,
  kSecondaryProcessPlain = 301,
  kSecondaryProcessStream = 302,
  kSecondaryCustomData = 500,
};

constexpr uint32_t kSecondaryPartRecordBytes = 729;
// A reply longer than this is no part's and counts as a broken exchange.
constexpr uint32_t kLargestSecondaryReply = 256u * 1024 * 1024;
constexpr uint32_t kSecondaryIdleTicks = 18000;  // five minutes
constexpr int32_t kSecondaryPingTries = 500;

// One exchange: 0 with the reply's bytes; -1 when the exchange broke (no server, a time-out, a
// length beyond kLargestSecondaryReply, a reply shorter than its length); -2 when the secondary
// answered length 0. The exit request (10004) reads no reply and may pass a null reply.
int32_t SendHeadlessRequest(const HeadlessRequest& request, std::vector<uint8_t>* reply);
// A request of a command with its argument and text (cut at 516 characters).
HeadlessRequest MakeHeadlessRequest(int32_t command, int32_t argument = 0,
                                    const std::string& text = std::string());

bool IsSecondaryRunning();
// Starts the program's own executable with "-minimarsk" and waits a second for its pipe, then
// pings it. A secondary that cannot be reached is ended and reaped before the false answer.
bool StartSecondaryInstance();
// Request 10005 until it answers 0; -1 after kSecondaryPingTries tries 50 ms apart.
int32_t PingSecondary();
void AddSecondaryCallbacks();
void RemoveSecondaryCallbacks();
// The idle callback: closes the file and the secondary after kSecondaryIdleTicks without use.
void SecondaryIdleWatch(int32_t index);
void ResetSecondaryIdleTimer();
int32_t SecondaryIdleTimer();  // -1 when not counting

// Open and close of a file in the secondary (the open and close commands of headless_server.h).
int32_t OpenSecondaryFile(const std::string& path, int32_t command);
int32_t CloseSecondaryFile(int32_t command);
int32_t SendSecondaryMachine();
void ClearSecondaryState();
bool IsSecondaryFileOpen();

// What is held of the secondary's open file.
const std::vector<uint8_t>& SecondaryPartRecord();
const std::string& SecondaryFilePath();
const std::vector<uint8_t>& SecondaryToolList();
// Entry `tool` of the held tool list (0 beyond its end): status in bits 15-14, slot in 13-0.
uint16_t SecondaryToolEntry(int32_t tool);
const std::vector<uint8_t>& SecondaryProcessTable();
const std::vector<uint8_t>* SecondaryProcessPlain();   // null when the file has none
const std::vector<uint8_t>* SecondaryProcessStream();  // null when the file has none
const std::vector<std::pair<int32_t, int32_t>>& SecondarySolidHolderMap();

// The transfer file the secondary writes the tools' paths and attributes into, and the folder
// its holder solids go to (the run's working folder).
std::string GetTransferFilePath();
std::string GetSecondaryHolderFolder();

// The point list of the secondary's holder solid `solid`, cached until the next close; the list
// is left as it was when the secondary has none.
void GetSecondaryPointList(int32_t solid, std::vector<double>* out);
// Imports holder solid `solid` from the files the secondary wrote into `folder`: its body file,
// or the union of its parts' body files, named and commented from its description file. True
// when a solid came in; it is then the first of the solid selection list.
bool ImportTransferSolid(const std::string& folder, int32_t solid);

// ---- For the exported functions --------------------------------------------------------------
// The close of the secondary: the exit request, then a moment for it to end before it is ended.
int32_t CloseSecondaryServer();
void SetSecondaryToolList(std::vector<uint8_t> list);
void SetSecondaryToolCount(int32_t n);
int32_t SecondaryToolCount();
void SetSecondaryProcesses(std::vector<uint8_t> table, const std::vector<uint8_t>* plain,
                           const std::vector<uint8_t>* stream);
void AddSecondarySolidHolder(int32_t secondary, int32_t local);
// The custom data block (request 500); released by ClearSecondaryState.
void ReleaseSecondaryCustomData();

// ---- Test seams -----------------------------------------------------------------------------
// The program the secondary runs (empty: this program's executable).
void SetSecondaryProgram(const std::string& path);
// Stands in for every pause of the client (pings, the start's wait, after each exchange); null:
// real sleeps.
void SetSecondarySleepHook(void (*sleep)(int milliseconds));
// How long each read of an exchange waits (two minutes unless a test shortens it).
void SetSecondaryReadTimeout(int milliseconds);
// How long the start waits at most for the secondary's pipe: as long as the answers to the first
// pings may take (500 tries 50 ms apart), unless a test shortens it; a secondary that ends is not
// waited for.
constexpr int kSecondaryStartWaitMs = 25000;
void SetSecondaryStartWait(int milliseconds);
// How long the close gives the secondary to end after the exit request before it is ended
// (two seconds unless a test shortens it).
void SetSecondaryEndWait(int milliseconds);
pid_t SecondaryProcessId();  // 0 when none is held
// Forgets every state of the client, ending a secondary it started (tests).
void ResetSecondaryClient();
