#include "plugins/ipc/headless_server.h"

#include "plugins/api/qv_plugin.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ipc.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/callback_lists.h"
#include "services/log.h"
#include "services/res_access.h"
#include "services/run_state.h"
#include "document/part_file.h"
#include "document/part_io.h"
#include "document/partio/part_document.h"
#include "platform/files.h"
#include "platform/mac_str.h"
#include "solids/exchange/export_command.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"
#include "tools/archive/tool_store_archives.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/lathe_tool.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_services.h"
#include "pathdata/store/path_tables.h"
#include "tools/classes/tool_store.h"
#include "tools/part/holder_solids.h"
#include "tools/part/tool_attributes.h"
#include "tools/part/tool_table.h"

const char kHeadlessPipeName[] = "MarskPipeHeadless";

namespace {

NamedPipe gServer;
std::atomic<void (*)()> gExit{nullptr};
std::atomic<int> gReadTimeoutMs{10000};
std::mutex gCountsLock;
HeadlessServerCounts gCounts;
// When the listening socket last failed: the loop waits before it tries again, so that a
// broken socket does not spin the secondary.
std::chrono::steady_clock::time_point gLastFailure{};
bool gFailed = false;
constexpr auto kRetryAfterFailure = std::chrono::milliseconds(100);

void Count(uint32_t HeadlessServerCounts::*field) {
  std::lock_guard<std::mutex> lock(gCountsLock);
  ++(gCounts.*field);
}

void LogPipeError(const char* where, PipeError code) {
  KvLogDebug("headless pipe %s: %s", where, std::strerror(int(code)));
}

uint32_t Status(std::unique_ptr<uint8_t[]>* reply, int32_t value) {
  reply->reset(new uint8_t[4]);
  PutHeadlessWord(reply->get(), uint32_t(value));
  return 4;
}

// A resource of the open part (id 0, loaded), detached from the part file: its bytes. Length 0
// without an open part or without the resource.
uint32_t DocumentResource(const char (&type)[5], std::unique_ptr<uint8_t[]>* reply) {
  if (refnums.docRefNum <= 0) return 0;
  Handle h = GetDocRes(FourCC(type), 0, true);
  if (h == nullptr) return 0;
  DetachResource(h);
  const uint32_t n = uint32_t(GetHandleSize(h));
  if (n != 0) {
    reply->reset(new uint8_t[n]);
    std::memcpy(reply->get(), *h, n);
  }
  DisposeHandle(h);
  return n;
}


uint32_t Bytes(std::unique_ptr<uint8_t[]>* reply, const void* bytes, size_t n) {
  if (n == 0) return 0;
  reply->reset(new uint8_t[n]);
  std::memcpy(reply->get(), bytes, n);
  return uint32_t(n);
}

// The open of a part or process file the client asked for: 0 when a part is open afterwards.
int32_t OpenRequestedPart(const char* path) {
  if (!path || !*path) return -1;
  if (rPart.open && !ClosePart(true, false)) return -1;
  const std::string p = path;
  const size_t cut = p.rfind('/');
  const std::string folder = cut == std::string::npos ? std::string("./") : p.substr(0, cut + 1);
  const std::string name = cut == std::string::npos ? p : p.substr(cut + 1);
  const int16_t wd = zmk_storeWD(folder.c_str());
  if (wd <= 0 || name.empty() || name.size() > 255) {
    KvLogDebug("headless open of \"%s\": no such folder or name", path);
    return -1;
  }
  Str255 counted;
  counted[0] = uint8_t(name.size());
  std::memcpy(counted + 1, name.data(), name.size());
  if (OpenPartFile(counted, wd, false) && rPart.open) return 0;
  KvLogDebug("headless open of \"%s\" failed", path);
  return -1;
}

int32_t CloseRequestedPart() {
  if (!rPart.open) return 0;
  return ClosePart(true, false) ? 0 : -1;
}

// The part record as the client reads it: the folder number at 0, the open flag at 2, the
// read-only flag at 4, the counted file name at 6, the legacy comment at 262 and the part
// information at 518, each field in little-endian order whatever the record is in memory.
uint32_t PartRecord(std::unique_ptr<uint8_t[]>* reply) {
  constexpr size_t kRecord = 729;
  constexpr size_t kInfoAt = 518;
  static_assert(kInfoAt + sizeof(trPartInfo) == kRecord);
  reply->reset(new uint8_t[kRecord]());
  uint8_t* b = reply->get();
  b[0] = uint8_t(rPart.volume & 0xFF);
  b[1] = uint8_t(rPart.volume >> 8);
  b[2] = rPart.open ? 1 : 0;
  b[3] = rPart.changed;
  b[4] = rPart.readOnly;
  std::memcpy(b + 6, rPart.fileName, sizeof rPart.fileName);
  std::memcpy(b + 6 + sizeof rPart.fileName, rPart.legacyComment,
              std::min(sizeof rPart.legacyComment, kInfoAt - 6 - sizeof rPart.fileName));
  EncodePartInfo(rPart.info, b + kInfoAt);
  return uint32_t(kRecord);
}

uint32_t PartPath(std::unique_ptr<uint8_t[]>* reply) {
  if (!rPart.open) return 0;
  char folder[1024];
  if (zmk_getWDPath(int16_t(rPart.volume), folder, sizeof folder) != noErr) return 0;
  std::string path = folder;
  if (path.empty() || path.back() != '/') path += '/';
  path.append(reinterpret_cast<const char*>(rPart.fileName + 1), rPart.fileName[0]);
  return Bytes(reply, path.c_str(), path.size() + 1);
}

uint32_t ToolArchive(std::unique_ptr<uint8_t[]>* reply) {
  if (!rPart.open) return 0;
  Handle h = nullptr;
  if (!QVTools::ExportToolsText(&h) || !h) return 0;
  const uint32_t n = Bytes(reply, *h, size_t(GetHandleSize(h)));
  DisposeHandle(h);
  return n;
}

uint32_t CustomData(const char* name, std::unique_ptr<uint8_t[]>* reply) {
  if (!rPart.open) return 0;
  std::vector<uint8_t> block;
  if (!GetPartCustomData(name, block)) return 0;
  return Bytes(reply, block.data(), block.size());
}

// ---- The tools' display paths -----------------------------------------------------------------

// The transfer file's type of number k (1 to 1999): 'a' plus its thousands digit, then its
// hundreds, tens and units digits ("a007" for 7, "b007" for 1007).
ResType TransferTypeCode(int32_t k) {
  const char code[5] = {char('a' + k / 1000), char('0' + (k / 100) % 10), char('0' + (k / 10) % 10),
                        char('0' + k % 10), 0};
  return FourCC(code);
}

void CopyPartType(int16_t part, int16_t file, ResType from, ResType to) {
  if (from != 0 && CountResInFile(part, from) > 0) CopyResourcesOfType(part, file, from, to);
}

// Request 102: the part's units, every tool's saved attributes, the shape path of each tool that
// does not cut and the holder path of each tool whose holder is drawn from one, into the
// transfer file at path. False when the file can neither be opened nor created.
bool WriteTransferFile(const char* path) {
  const int16_t part = refnums.docRefNum;
  if (!rPart.open || part <= 0 || !path || !*path) return false;
  int16_t file = openresfile(path, fsRdWrPerm);
  if (file <= 0) {
    createresfile(path);
    file = openresfile(path, fsRdWrPerm);
  }
  if (file <= 0) return false;
  const int16_t saved = CurResFile();
  DeleteAllResOfType(file, FourCC("PUNT"), false);
  Handle units = NewHandle(4);
  if (units) {
    PutHeadlessWord(reinterpret_cast<uint8_t*>(*units), rPart.info.units ? 1u : 0u);
    AddResToFile(units, file, FourCC("PUNT"), 0, "");
  }
  for (int32_t t = 1; t <= 999; ++t) {
    const int32_t status = GetToolTableStatus(t);
    if (status == 2) {
      WriteSavedAttributes(file, t);
      const QVTools::QV_MarskTool* tool = QVTools::GetTool(t);
      const int16_t slot = int16_t(GetToolCellIndex(t));
      if (!tool || slot < 0) continue;
      if (!IsCuttingTool(tool) && StoredPathExists(1, slot))
        CopyPartType(part, file, GetPathResID(1, slot, false), TransferTypeCode(t));
      int32_t custom = -1;
      if (const QVTools::QV_MillTool* m = QVTools::GetMillTool(tool)) custom = int32_t(m->GetCustomHolderType());
      else if (const QVTools::QV_LatheTool* l = QVTools::GetLatheTool(tool)) custom = int32_t(l->GetCustomHolderType());
      if (custom == 2 || custom == 3 || IsSolidHolderTool(tool)) {
        if (StoredPathExists(13, slot))
          CopyPartType(part, file, GetPathResID(13, slot, false), TransferTypeCode(t + 1000));
        else
          CopyPartType(part, file, TransferTypeCode(t + 1000), TransferTypeCode(t + 1000));
      }
    } else if (status == 1) {
      CopyPartType(part, file, TransferTypeCode(t), TransferTypeCode(t));
      CopyPartType(part, file, TransferTypeCode(t + 1000), TransferTypeCode(t + 1000));
    }
  }
  UpdateResFile(file);
  CloseResFile(file);
  UseResFile(saved);
  return true;
}

// ---- Holder solids --------------------------------------------------------------------------
// Kept between requests: the tools whose holder is a solid (rebuilt by 200) and the solids'
// point lists (filled by 200, read by 206 and 207). Requests run on one thread at a time (the
// loop's), the lock guards the tests' direct calls too.
std::mutex gSolidsLock;
std::vector<std::pair<int32_t, int32_t>> gHolderSolids;  // (tool, solid)
std::map<int32_t, std::vector<double>> gPointLists;

void ClearPointLists() {
  std::lock_guard<std::mutex> lock(gSolidsLock);
  gPointLists.clear();
}
void ClearHolderSolidList() {
  std::lock_guard<std::mutex> lock(gSolidsLock);
  gHolderSolids.clear();
}

uint32_t HolderSolidList(std::unique_ptr<uint8_t[]>* reply) {
  std::vector<std::pair<int32_t, int32_t>> found;
  if (rPart.open) {
    for (int32_t n = 1; n <= 999; ++n) {
      if (GetToolTableStatus(n) != 2) continue;
      const QVTools::QV_MarskTool* t = QVTools::GetTool(n);
      // A mill tool with a custom holder (238 = 1) or a lathe tool with one (211 = 3), whose
      // custom holder is a solid that exists.
      if (!t || !HasSolidCustomHolder(t)) continue;
      found.emplace_back(n, t->GetCustomHolderSolidRef());
    }
  }
  {
    std::lock_guard<std::mutex> lock(gSolidsLock);
    gHolderSolids = found;
  }
  for (const auto& p : found) ExportSolidPointList(p.second);
  if (found.empty()) return 0;
  reply->reset(new uint8_t[8 * found.size()]);
  for (size_t i = 0; i < found.size(); ++i) {
    PutHeadlessWord(reply->get() + 8 * i, uint32_t(found[i].first));
    PutHeadlessWord(reply->get() + 8 * i + 4, uint32_t(found[i].second));
  }
  return uint32_t(8 * found.size());
}

// The solid alone as our own body file at path: 0, or -1 when nothing was written.
int32_t ExportOneSolid(int32_t solid, const char* path) {
  if (!rPart.open || !path || !*path || !ToolHolderSolidExists(solid)) return -1;
  CSolidList& selection = GetSolidSelectList();
  selection.Clear(false);
  selection.AddBody(solid, false);
  const bool written = ExportBodyFile(path, 0, true, 0, 0);
  selection.Clear(false);
  return written ? 0 : -1;
}

// Every holder solid of the list, once, as "<folder><solid>.x_t" with its name and comment in
// "<folder><solid>.txt" (two 256-byte fields).
int32_t ExportHolderSolidFiles(const char* folder) {
  std::vector<std::pair<int32_t, int32_t>> list;
  {
    std::lock_guard<std::mutex> lock(gSolidsLock);
    list = gHolderSolids;
  }
  int32_t status = 0;
  std::vector<int32_t> done;
  char fields[512] = {};
  for (const auto& p : list) {
    const int32_t solid = p.second;
    if (std::find(done.begin(), done.end(), solid) != done.end()) continue;
    done.push_back(solid);
    const std::string base = std::string(folder) + std::to_string(solid);
    const int32_t r = ExportOneSolid(solid, (base + ".x_t").c_str());
    if (r != 0) status = r;
    GetSolidName(solid, fields);
    GetSolidComment(solid, fields + 256);
    if (FILE* f = std::fopen((base + ".txt").c_str(), "wb")) {
      std::fwrite(fields, 1, sizeof fields, f);
      std::fclose(f);
    }
  }
  return status;
}

uint32_t PointCount(int32_t solid, std::unique_ptr<uint8_t[]>* reply) {
  std::lock_guard<std::mutex> lock(gSolidsLock);
  auto it = gPointLists.find(solid);
  return Status(reply, it == gPointLists.end() ? 0 : int32_t(it->second.size()));
}

uint32_t PointList(int32_t solid, std::unique_ptr<uint8_t[]>* reply) {
  std::lock_guard<std::mutex> lock(gSolidsLock);
  auto it = gPointLists.find(solid);
  if (it == gPointLists.end() || it->second.empty()) return Status(reply, 0);
  const std::vector<double>& v = it->second;
  reply->reset(new uint8_t[8 * v.size()]);
  for (size_t i = 0; i < v.size(); ++i) {
    uint64_t bits;
    std::memcpy(&bits, &v[i], 8);
    for (int k = 0; k < 8; ++k) (*reply)[8 * i + k] = uint8_t(bits >> (8 * k));
  }
  return uint32_t(8 * v.size());
}

bool CreatePipe() {
  try {
    gServer.CreateServer(kHeadlessPipeName, 3, 6, 1, 4096, 4096, 1);
    gServer.SetMode(false, true);
    gServer.SetReadTimeout(gReadTimeoutMs.load());
    gFailed = false;
    return true;
  } catch (PipeError e) {
    LogPipeError("create", e);
    gServer.Close();
    return false;
  }
}

void WriteWord(uint32_t value) {
  uint8_t b[4];
  PutHeadlessWord(b, value);
  gServer.Flush();
  gServer.Write(b, 4);
}

// One exchange on the connection. True when the client asked the secondary to end.
bool ServeExchange() {
  uint8_t bytes[kHeadlessRequestBytes];
  HeadlessRequest request;
  bool wellFormed = false;
  try {
    const uint32_t n = gServer.Read(bytes, sizeof bytes);
    wellFormed = DecodeHeadlessRequest(bytes, n, &request);
  } catch (PipeError e) {
    // A longer packet: taken whole and refused like a short one.
    if (e != EMSGSIZE) throw;
  }
  if (!wellFormed) {
    WriteWord(0);
    Count(&HeadlessServerCounts::refused);
    return false;
  }
  if (request.command == kHeadlessExit) {
    Count(&HeadlessServerCounts::served);  // nothing is sent back: the client does not wait
    return true;
  }
  std::unique_ptr<uint8_t[]> reply;
  const uint32_t length = ExecuteHeadlessRequest(request, &reply);
  WriteWord(length);
  if (length != 0) {
    uint8_t echo[4];
    gServer.Read(echo, 4);  // whatever the client echoes, the reply has the server's length
    gServer.Flush();
    gServer.Write(reply.get(), length);
    uint8_t ack[4];
    gServer.Read(ack, 4);
  }
  Count(&HeadlessServerCounts::served);
  return false;
}

// The quit qv_Exit asks for, on the idle pass after the caller's.
void QuitOnIdle(int32_t) {
  RemoveIdleCallback(&QuitOnIdle);
  if (auto hook = gExit.load()) hook();
}

}  // namespace

extern "C" int32_t qv_Exit(void) {
  AddIdleCallback(&QuitOnIdle);
  return 0;
}

bool ExportSolidPointList(int32_t solid) {
  {
    std::lock_guard<std::mutex> lock(gSolidsLock);
    if (gPointLists.count(solid)) return true;
  }
  if (!ToolHolderSolidExists(solid)) return false;
  std::vector<double> points = HolderShapeDescription(solid);
  std::lock_guard<std::mutex> lock(gSolidsLock);
  gPointLists.emplace(solid, std::move(points));
  return true;
}

bool IsSolidHolderTool(const QVTools::QV_MarskTool* tool) { return HasPathCustomHolder(tool); }

uint32_t ExecuteHeadlessRequest(const HeadlessRequest& request, std::unique_ptr<uint8_t[]>* reply) {
  reply->reset();
  switch (request.command) {
    case 100:  // every tool of the open part as a tool archive
      return ToolArchive(reply);
    case 500:
      return CustomData(request.text, reply);
    case 102:
      return WriteTransferFile(request.text) ? Status(reply, 0) : 0;
    case 200:
      return HolderSolidList(reply);
    case 201:
      return Status(reply, rPart.open ? LiveSolidCount() : 0);  // deleted solids do not count
    case 202:
      return Status(reply, ExportOneSolid(request.argument, request.text));
    case 204:
      return Status(reply, ExportHolderSolidFiles(request.text));
    case 206:
      return PointCount(request.argument, reply);
    case 207:
      return PointList(request.argument, reply);
    case kHeadlessOpenPart:
      ClearPointLists();
      return Status(reply, OpenRequestedPart(request.text));
    case kHeadlessOpenProcessFile: {
      SetQuietPartOpen(true);
      const int32_t r = OpenRequestedPart(request.text);
      return Status(reply, r);
    }
    case kHeadlessClosePart: {
      ClearPointLists();
      const int32_t r = CloseRequestedPart();
      ClearHolderSolidList();
      return Status(reply, r);
    }
    case kHeadlessCloseProcessFile: {
      const int32_t r = CloseRequestedPart();
      ClearHolderSolidList();
      SetQuietPartOpen(false);
      return Status(reply, r);
    }
    case kHeadlessPartRecord:
      return PartRecord(reply);
    case kHeadlessPartPath:
      return PartPath(reply);
    case 101:  // the part's tool list
      return DocumentResource("tcel", reply);
    case 300:  // the process table
      return DocumentResource("prcs", reply);
    case 301:
      return DocumentResource("pcst", reply);
    case 302:
      return DocumentResource("pcsx", reply);
    case kHeadlessPing:
      return Status(reply, 0);
    case kHeadlessSetMachine:
      SetHeadlessMachine(request.argument);
      return Status(reply, 1);
    default:
      return 0;
  }
}

void RunHeadlessPipeServer() {
  if (CreatePipe()) AddIdleCallback(&HeadlessPipeServerLoop);
}

void HeadlessPipeServerLoop(int32_t) {
  if (!gServer.IsOpen()) {
    if (gFailed && std::chrono::steady_clock::now() - gLastFailure < kRetryAfterFailure) {
      std::this_thread::sleep_for(kRetryAfterFailure -
                                  (std::chrono::steady_clock::now() - gLastFailure));
    }
    if (!CreatePipe()) {
      gFailed = true;
      gLastFailure = std::chrono::steady_clock::now();
      return;
    }
  }
  gServer.SetReadTimeout(gReadTimeoutMs.load());
  for (;;) {
    try {
      gServer.Connect();
    } catch (PipeError e) {
      LogPipeError("wait for a client", e);
      if (e == EINTR) {
        // The program is asked to quit: serve no more, and leave the name free.
        gServer.Close();
        RemoveIdleCallback(&HeadlessPipeServerLoop);
        return;
      }
      // The listening socket itself failed: make it anew on the next pass, not at once.
      gServer.Close();
      gFailed = true;
      gLastFailure = std::chrono::steady_clock::now();
      return;
    }
    bool exit = false;
    try {
      exit = ServeExchange();
    } catch (PipeError e) {
      LogPipeError("exchange", e);
      Count(&HeadlessServerCounts::broken);
    }
    try {
      gServer.Disconnect();
    } catch (PipeError) {
    }
    if (exit) {
      // The socket file goes before the exit, so the next secondary finds the name free.
      gServer.Close();
      RemoveIdleCallback(&HeadlessPipeServerLoop);
      qv_Exit();
      return;
    }
  }
}

void SetHeadlessExitHook(void (*exit)()) { gExit.store(exit); }
void SetHeadlessReadTimeout(int milliseconds) { gReadTimeoutMs.store(milliseconds); }

HeadlessServerCounts HeadlessServedCounts() {
  std::lock_guard<std::mutex> lock(gCountsLock);
  return gCounts;
}

void ResetHeadlessServer() {
  gServer.Close();
  ClearPointLists();
  ClearHolderSolidList();
  std::lock_guard<std::mutex> lock(gCountsLock);
  gCounts = {};
  SetHeadlessMachine(-1);
  gFailed = false;
}
