/*
 * Keeps the user's choice of what to export as a small resource, lets a modal dialog change it,
 * counts the entities it lets through and supplies the text file that line-based writers use.
 * FilterByte fixes one field order that storage and dialog share. OpenExportFilterDialog fills the
 * file-level dialog state and RunExportFilterDialog reads it back, so one such dialog can be open
 * at a time. A text file comes from CreateTextFile, takes lines, and appears under its real name
 * only after a successful Close.
 */
#include "solids/exchange/export_filter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "geometry/entity_access.h"
#include "geometry/plane_geom.h"
#include "geometry/workgroups.h"
#include "platform/memory.h"
#include "platform/resource_records.h"
#include "platform/resources.h"
#include "platform/types.h"
#include "services/alerts.h"
#include "services/res_access.h"
#include "solids/bi/body_interface.h"
#include "solids/table/solid_table.h"

namespace {

ResType FiltType() { return FourCC("filt"); }

// Zero is treated as IGES by OpenExportFilterDialog, so that is the state until a kind is set.
int16_t gExportKind = 0;

// Items of dialog -2999.
enum : int16_t {
  kFirstBox = 3,  // 3 to 7: bytes 0 to 4
  kLastBox = 7,
  kFrame1 = 8,
  kText1 = 9,
  kInchRadio = 10,
  kMetricRadio = 11,
  kFrame2 = 12,
  kText2 = 13,
  kOptionBox = 15,
};

uint8_t* FilterByte(ExportFilterRec& f, int i) {
  // This order is the byte order of the stored resource, so moving a field would misread settings
  // already saved. The first five also match items 3 to 7: a hit on item 5 is index 2, the
  // circles. The index must be 0 to 6.
  uint8_t* bytes[] = {&f.points, &f.lines, &f.circles, &f.curves, &f.solids, &f.inch, &f.option};
  return bytes[i];
}

bool ItemEnabled(DialogPtr d, int16_t item) {
  int16_t type = 0;
  Handle h = nullptr;
  Rect box{};
  GetDialogItem(d, item, &type, &h, &box);
  // The type stays 0 when the dialog has no such item, and a missing item counts as disabled.
  return type != 0 && (type & itemDisable) == 0;
}

void EnableItem(DialogPtr d, int16_t item, bool on) {
  int16_t type = 0;
  Handle h = nullptr;
  Rect box{};
  GetDialogItem(d, item, &type, &h, &box);
  if (type == 0) return;
  // Only the disable bit changes and the rest of the type is kept; the item is set again only when
  // that makes a difference.
  const int16_t now = on ? int16_t(type & ~itemDisable) : int16_t(type | itemDisable);
  if (now != type) SetDialogItem(d, item, now, h, &box);
}

// What the open dialog shows; the dialog manager keeps no values of its own for boxes.
struct FilterDialogState {
  DialogPtr dialog = nullptr;
  bool boxes[5] = {};
  bool option = false;
  bool inch = true;
};
FilterDialogState gDialog;

}  // namespace

void EncodeExportFilter(const ExportFilterRec& f, uint8_t out[kExportFilterSize]) {
  // FilterByte needs a record it may change, hence the copy of the const argument.
  ExportFilterRec c = f;
  for (int i = 0; i < int(kExportFilterSize); ++i) out[i] = *FilterByte(c, i);
}

void DecodeExportFilter(const uint8_t in[kExportFilterSize], ExportFilterRec& f) {
  for (int i = 0; i < int(kExportFilterSize); ++i) *FilterByte(f, i) = in[i];
}

void LoadExportFilter(ExportFilterRec& out) {
  out = ExportFilterRec{};
  Handle h = GetDefaultRes(FiltType(), kExportFilterId);
  // A longer resource is still read, by its first bytes, while SaveExportFilter replaces one whose
  // size is not exact. A missing or shorter one gives the defaults, which are stored at once.
  if (h && *h && GetHandleSize(h) >= Size(kExportFilterSize)) {
    DecodeExportFilter(reinterpret_cast<const uint8_t*>(*h), out);
    return;
  }
  SaveExportFilter(out);
}

void SaveExportFilter(const ExportFilterRec& f) {
  uint8_t bytes[kExportFilterSize];
  EncodeExportFilter(f, bytes);
  Handle h = GetDefaultRes(FiltType(), kExportFilterId);
  if (h && *h && GetHandleSize(h) == Size(kExportFilterSize)) {
    // The handle is held against purging while its bytes are written; HPurge at the end lifts this
    // for the old and the new handle alike.
    HNoPurge(h);
    std::memcpy(*h, bytes, kExportFilterSize);
    ChangedResource(h);
  } else {
    if (h) RemoveResHandle(h, true);
    h = NewHandle(Size(kExportFilterSize));
    if (!h) return;
    std::memcpy(*h, bytes, kExportFilterSize);
    AddDefaultResCk(h, FiltType(), kExportFilterId, "Export Filter");
    // If the add did not make it a resource, the handle still belongs to this function and has to
    // be disposed of here.
    if (!IsResourceHandle(h)) {
      DisposeHandle(h);
      return;
    }
  }
  HPurge(h);
}

int16_t CurrentExportKind() { return gExportKind; }
void SetCurrentExportKind(int16_t kind) { gExportKind = kind; }

bool OpenExportFilterDialog(ExportFilterRec& out, DialogPtr* dialog) {
  // The current resource file is switched only to find the dialog in the application's file and is
  // put back before the first return. Get1Resource searches just that one file, so a missing
  // dialog ends in false.
  const int16_t keep = CurResFile();
  if (refnums.appRefNum > 0) UseResFile(refnums.appRefNum);
  DialogPtr d = nullptr;
  if (refnums.appRefNum > 0 && Get1Resource(FourCC("DLOG"), kExportFilterDialogId)) {
    d = GetNewDialog(kExportFilterDialogId, nullptr, reinterpret_cast<WindowPtr>(-1));
  }
  UseResFile(keep);
  if (!d) return false;
  LoadExportFilter(out);
  FilterDialogState& s = gDialog;
  s.dialog = d;
  for (int i = 0; i < 5; ++i) s.boxes[i] = *FilterByte(out, i) != 0;
  // Box 15 starts off each time: its meaning belongs to the export at hand.
  s.option = false;
  // The units start from the part and not from the stored record.
  s.inch = PartUnitsInches();
  const bool iges = CurrentExportKind() == 0;
  // Option box and unit buttons exclude each other: IGES enables the units, the other kinds enable
  // the box.
  EnableItem(d, kOptionBox, !iges);
  EnableItem(d, kInchRadio, iges);
  EnableItem(d, kMetricRadio, iges);
  ShowWindow(d);
  SelectWindow(d);
  if (dialog) *dialog = d;
  return true;
}

bool RunExportFilterDialog(ExportFilterRec& rec) {
  if (!OpenExportFilterDialog(rec)) return false;
  FilterDialogState& s = gDialog;
  DialogPtr d = s.dialog;
  int16_t hit = 0;
  do {
    // The loop runs until OK or Cancel. For a disabled item, continue goes on to the loop
    // condition, so nothing is toggled and the dialog waits for the next hit.
    ModalDialog(nullptr, &hit);
    // A hit fed for a disabled item is no click a person could make.
    if (!ItemEnabled(d, hit)) continue;
    if (hit >= kFirstBox && hit <= kLastBox) s.boxes[hit - kFirstBox] = !s.boxes[hit - kFirstBox];
    if (hit == kOptionBox) s.option = !s.option;
    if (hit == kInchRadio) s.inch = true;
    if (hit == kMetricRadio) s.inch = false;
  } while (hit != kOkItem && hit != kCancelItem);
  // The record and the stored resource take over the boxes whichever button closed the dialog;
  // only the result tells OK from Cancel.
  for (int i = 0; i < 5; ++i) *FilterByte(rec, i) = s.boxes[i] ? 1 : 0;
  rec.option = s.option ? 1 : 0;
  rec.inch = s.inch ? 1 : 0;
  SaveExportFilter(rec);
  DisposeDialog(d);
  // Resetting the state drops the pointer to the dialog that was just disposed of.
  s = FilterDialogState{};
  // What the dialog covered of the geometry window is painted again from its image.
  if (const AlertShellHooks& h = GetAlertShellHooks(); h.refreshGeoWindow) h.refreshGeoWindow(true, nullptr);
  return hit == kOkItem;
}

int32_t CountExportEntities(const ExportFilterRec& f) {
  int32_t n = 0;
  const int16_t count = GetWGListCount();
  for (int16_t i = 1; i <= count; ++i) {
    const int16_t wg = GetWGListEntry(i);
    const WGRec* r = wg > 0 ? GetWGRec(wg) : nullptr;
    // List entries without a workgroup record, or with one not in use, add nothing.
    if (!r || r->inUse == 0) continue;
    if (f.points) n += CountLivePoints(wg);
    if (f.lines) n += CountLiveLines(wg);
    if (f.circles) n += CountLiveCircles(wg);
    if (f.curves) n += CountLiveCurves(wg);
  }
  if (f.solids && SolidTableLoaded()) {
    for (int32_t s = 1; s <= SolidCount(); ++s) {
      if (!IsSolidLive(s)) continue;
      const CBiBody body(GetSolidBiId(s));
      // Solids count by their faces, so a plain box adds 6 and not 1.
      for (CBiTopology t = body.first_topology(); t.is(); t = t.next()) n += t.n_faces();
    }
  }
  return n;
}

// ---- Text output -----------------------------------------------------------------------------

TextFile::TextFile(std::FILE* f, std::string path, std::string temp)
    : f_(f), path_(std::move(path)), temp_(std::move(temp)) {}

TextFile::~TextFile() {
  // A file still open here was not closed through Close, so its temporary file is thrown away and
  // the target stays as it was.
  if (f_) {
    std::fclose(f_);
    std::remove(temp_.c_str());
  }
}

bool TextFile::Write(const void* bytes, size_t n) {
  if (failed_ || !f_) return false;
  // One failed write marks the file for good: later writes do nothing and Close refuses the
  // rename. Zero bytes count as success.
  if (n && std::fwrite(bytes, 1, n, f_) != n) failed_ = true;
  return !failed_;
}

bool TextFile::WriteTextLine(const char* text) {
  const size_t n = text ? std::strlen(text) : 0;
  // Lines end in CR LF on every platform; a null text writes an empty line.
  return Write(text, n) && Write("\r\n", 2);
}

bool TextFile::Close() {
  if (!f_) return false;
  // The data is forced to disk before the rename, so the old file is not replaced by one whose
  // contents are still in memory.
  bool ok = !failed_ && std::fflush(f_) == 0 && ::fsync(fileno(f_)) == 0;
  // fclose stands first in the condition so that it runs even after an earlier failure; clearing
  // the pointer then keeps the destructor from closing again.
  ok = std::fclose(f_) == 0 && ok;
  f_ = nullptr;
  if (ok) ok = std::rename(temp_.c_str(), path_.c_str()) == 0;
  if (!ok) {
    std::remove(temp_.c_str());
    const std::string text = "Error writing file " + path_;
    AlertOnError(int16_t(errno ? errno : ioErr), text.c_str());
  }
  return ok;
}

std::unique_ptr<TextFile> CreateTextFile(const std::string& path) {
  // The temporary file lives in the same folder, so the rename replaces the old file at once.
  std::string temp = path + ".XXXXXX";
  const int fd = path.empty() ? -1 : ::mkstemp(temp.data());
  std::FILE* f = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
  if (!f) {
    // The error number is saved before the clean-up calls can change it.
    const int err = errno;
    if (fd >= 0) {
      ::close(fd);
      std::remove(temp.c_str());
    }
    AlertOnError(int16_t(err ? err : ioErr), "Error creating file");
    return nullptr;
  }
  // The file a person finds afterwards has the usual permissions, not mkstemp's 0600.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  return std::unique_ptr<TextFile>(new TextFile(f, path, std::move(temp)));
}

std::string FormatRealLine(double x) {
  // Large enough for the biggest double, which has 309 digits before the point.
  char text[400];
  std::snprintf(text, sizeof text, "%.8f", x);
  std::string s = text;
  const size_t dot = s.find('.');
  if (dot != std::string::npos) {
    // Trailing zeros go but one decimal stays: 2.5 is cut from "2.50000000" to "2.5", and 3
    // becomes "3.0". A text without a point, such as infinity, is left alone.
    size_t end = s.size();
    while (end > dot + 2 && s[end - 1] == '0') --end;
    s.resize(end);
  }
  return s;
}

bool WriteRealLine(double x, TextFile& file) { return file.WriteTextLine(FormatRealLine(x).c_str()); }

bool WriteShortLine(int16_t value, TextFile& file) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", int(value));
  return file.WriteTextLine(text);
}

bool WriteTextLine(const char* text, TextFile& file) { return file.WriteTextLine(text); }
