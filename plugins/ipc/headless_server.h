#pragma once
// The headless secondary instance's server: one pipe, one client at a time, one request per
// connection. A malformed, stalled or broken exchange ends only itself; the next client is served.
#include <cstdint>
#include <memory>

#include "machine/machlist/machine_select.h"
#include "plugins/ipc/headless_request.h"

extern const char kHeadlessPipeName[];  // "MarskPipeHeadless"

// Request codes the server answers.
enum HeadlessCommand : int32_t {
  kHeadlessOpenPart = 10000,
  kHeadlessClosePart = 10001,
  kHeadlessPartRecord = 10002,
  kHeadlessPartPath = 10003,
  kHeadlessExit = 10004,
  kHeadlessPing = 10005,
  kHeadlessOpenProcessFile = 10006,
  kHeadlessCloseProcessFile = 10007,
  kHeadlessSetMachine = 10008,
};

namespace QVTools {
class QV_MarskTool;
}

// The solid's point list (every face's vertices, x, y and z in order) into the secondary's
// cache; false when the number names no solid. Kept until a part is opened or closed.
bool ExportSolidPointList(int32_t solid);
// A mill tool with custom holder 1 or a lathe tool with holder 3 whose custom holder is drawn
// from its holder path (custom holder type 0): that path travels with the tool.
bool IsSolidHolderTool(const QVTools::QV_MarskTool* tool);

// Carries out one request; the reply's length, its bytes in `reply` (null when 0).
uint32_t ExecuteHeadlessRequest(const HeadlessRequest& request, std::unique_ptr<uint8_t[]>* reply);

// Creates the pipe and registers the loop as an idle callback; a pipe that cannot be made (a
// live secondary holds the name) leaves the loop unregistered and this copy serves nothing.
void RunHeadlessPipeServer();
// The idle callback: serves exchanges until the program is asked to quit, the listening socket
// fails, or a client asks the secondary to end.
void HeadlessPipeServerLoop(int32_t index);

// The machine a quiet part open takes is kept by the machine selection, which reads it
// (SetHeadlessMachine / GetHeadlessMachine); request 10008 sets it.

// The program's quit, which qv_Exit posts on the next idle pass (the exit request calls qv_Exit
// once the pipe is gone).
void SetHeadlessExitHook(void (*exit)());
// How long each read of an exchange waits for the client (10 seconds unless a test shortens it).
void SetHeadlessReadTimeout(int milliseconds);

struct HeadlessServerCounts {
  uint32_t served = 0;   // exchanges carried out to the end
  uint32_t refused = 0;  // malformed requests, answered with length 0 and not carried out
  uint32_t broken = 0;   // exchanges that failed or timed out half way
};
HeadlessServerCounts HeadlessServedCounts();
void ResetHeadlessServer();  // closes the pipe and clears the counts and the machine choice
