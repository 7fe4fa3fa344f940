#include "exchange/pointtext/point_text.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "document/partio/part_document.h"
#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "geometry/workgroups.h"
#include "platform/cursors.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "services/alerts.h"
#include "services/log.h"
#include "services/user_abort.h"
#include "solids/exchange/export_filter.h"
#include "solids/exchange/import_filter.h"
#include "solids/exchange/import_joins.h"
#include "solids/exchange/import_progress.h"
#include "solids/exchange/import_sink.h"

namespace {

constexpr char kCtrlZ = 0x1A;
constexpr uint32_t kPollTicks = 20;

struct Reader {
  std::FILE* file = nullptr;
  long length = 0;
  long numberStart = 0;  // offset at which the number being read began
  bool ended = false;
  bool numberRead = false;
  bool endOfLine = false;
};
Reader gReader;
PointFileSink gSink = nullptr;

void HandPoint(const TPt3d& p) {
  if (gSink) gSink(p);
  else ImportAddPoint(p, nullptr);
}

// -1 at the end of the file, else the byte.
int NextByte() { return gReader.file ? std::fgetc(gReader.file) : EOF; }

// The stop and progress poll of the loops here: at their start, then every 20 ticks or more.
bool PollDue(uint32_t& last) {
  const uint32_t now = TickCount();
  if (now - last < kPollTicks) return false;
  last = now;
  return true;
}

// The point slots of a workgroup in use, deleted ones counted; 0 for any other number.
int32_t PointSlots(int16_t wg) {
  const WGRec* rec = wg > 0 ? GetWGRec(wg) : nullptr;
  if (!rec || rec->inUse == 0) return 0;
  TempWGRec temp{GetCurWG(), 1};
  SwitchTempWG(temp, wg);
  const int32_t n = GetPointCount(false);
  RestoreTempWG(temp);
  return n;
}

}  // namespace

void SetPointFileSink(PointFileSink sink) { gSink = sink; }

void SetPointReaderFile(std::FILE* file) { gReader = Reader{file}; }

bool PointNumberWasRead() { return gReader.numberRead; }
bool PointFileEnded() { return gReader.ended; }

double ReadPointNumber(bool& endOfLine) {
  Reader& r = gReader;
  r.numberStart = r.file ? std::ftell(r.file) : 0;
  std::string text;
  endOfLine = false;
  for (;;) {
    const int c = NextByte();
    if (c == EOF || c == kCtrlZ) {
      r.ended = true;
      endOfLine = true;
      break;
    }
    if (c == ' ' || c == '\t' || c == '\r') {
      // Before the number they are passed over, a carriage return included: it does not end
      // a point that has no number yet.
      if (text.empty()) continue;
      if (c == '\r') endOfLine = true;
      break;
    }
    if (c >= 0x21 && c <= 0x7F) text.push_back(char(c));
  }
  r.endOfLine = endOfLine;
  r.numberRead = !text.empty();
  return text.empty() ? 0.0 : std::atof(text.c_str());
}

bool ReadPointFile() {
  Reader& r = gReader;
  if (!r.file) return false;
  std::fseek(r.file, 0, SEEK_END);
  r.length = std::ftell(r.file);
  std::rewind(r.file);
  r.ended = false;
  char title[256] = {};
  getlocalresstr(title, 7, 8);
  SetImportProgressTitle(title);

  TPt3d p{0, 0, 0};
  uint32_t last = TickCount() - kPollTicks;  // the first poll comes at once
  bool stopped = false;
  while (!r.ended) {
    if (PollDue(last)) {
      SpinCursor(32);
      if (CheckUserAbort(0)) {
        stopped = true;
        break;
      }
      SetImportProgress(2, r.length > 0 ? double(r.numberStart) / double(r.length) : 0.0, false);
    }
    bool endOfLine = false;
    p.x = ReadPointNumber(endOfLine);
    if (!endOfLine) p.y = ReadPointNumber(endOfLine);
    if (!endOfLine) p.z = ReadPointNumber(endOfLine);
    if (r.numberRead) HandPoint(p);
  }
  if (!stopped) SetImportProgress(2, 1.0, true);
  return !stopped;
}

bool ImportPointFile(const char* path) {
  if (!path) return false;
  std::FILE* f = std::fopen(path, "rb");
  if (!f) {
    KvLogInfo("%s: the point file could not be opened", path);
    return false;
  }
  SetPointReaderFile(f);
  // The file holds nothing but points: the filter's point switch, which sorts the entities of
  // mixed files, would otherwise leave it empty.
  ImportFilter& filter = ImportPlacementFilter();
  LoadImportFilter(filter);
  const uint8_t keepPoints = filter.ImportPoints;
  filter.ImportPoints = 1;
  BeginImport();
  OpenImportProgress();
  ResetImportMatrices();
  ReadPointFile();
  ResetImportCounterDisplay();
  JoinImportedEnds();
  CloseImportProgress();
  FinishImport();
  filter.ImportPoints = keepPoints;
  SetPointReaderFile(nullptr);
  std::fclose(f);
  RunPartFlowStep("RefreshGeoWindow");
  return true;
}

bool WritePointFile(TextFile& file) {
  Cursor saved;
  ZMKXGetCurrentCursor(&saved);
  if (CursHandle w = GetCursor(watchCursor)) SetCursor(*w);
  std::string text;
  uint32_t last = TickCount() - kPollTicks;  // the first poll comes at once
  for (int16_t i = 1, n = GetWGListCount(); i <= n; ++i) {
    const int16_t wg = GetWGListEntry(i);
    if (PointSlots(wg) == 0) continue;
    TempWGRec temp{GetCurWG(), 1};
    SwitchTempWG(temp, wg);
    bool stopped = false;
    for (int32_t k = 1, count = GetPointCount(false); k <= count && !stopped; ++k) {
      if (PollDue(last) && CheckUserAbort(0)) {
        stopped = true;
        break;
      }
      trPoint p{};
      if (!GetPointRecord(k, false, p) || IsDeletedStatus(p.status)) continue;
      char line[160];
      std::snprintf(line, sizeof line, "%.5f %.5f %.5f\r", p.x, p.y, p.z);
      text += line;
    }
    RestoreTempWG(temp);
    if (stopped) {
      SetCursor(&saved);
      return false;
    }
  }
  const bool written = file.Write(text.data(), text.size());
  SetCursor(&saved);
  return written;
}

bool ExportPointFile(const char* path) {
  if (!path) return false;
  bool anySlot = false;
  for (int16_t i = 1, n = GetWGListCount(); i <= n && !anySlot; ++i) anySlot = PointSlots(GetWGListEntry(i)) > 0;
  if (!anySlot) {
    KvLogInfo("%s: no workgroup holds a point, no point file written", path);
    return false;
  }
  std::unique_ptr<TextFile> out = CreateTextFile(path);
  if (!out) return false;
  // A file left unclosed is discarded: a stopped export keeps the earlier file of that name.
  if (!WritePointFile(*out)) return false;
  return out->Close();
}
