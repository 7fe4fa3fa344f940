#include "app/auto_trace_windows.h"

#include "app/journal.h"
#include "app/window_table.h"
#include "platform/dialogs.h"
#include "platform/memory.h"
#include "platform/native_windows.h"
#include "platform/quickdraw.h"
#include "platform/resource_records.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "services/res_access.h"

#include <algorithm>
#include <cstring>

namespace {

struct TemplateKind {
  ResType type, backup;
};
const TemplateKind kKinds[] = {{FourCC("DLOG"), FourCC("dlog")}, {FourCC("WIND"), FourCC("wind")}};

// Palettes and the main windows keep the places the layout gives them.
bool KeepsItsPlace(int16_t n) { return n == 0 || (n >= 2 && n <= 5) || n == 8 || n == 9 || n == 121; }

// The template of (type, id) in the file, with its id and name; null when absent.
Handle IndTemplate(int16_t file, ResType type, int16_t index) {
  Handle h = nullptr;
  if (GetIndResFromFile(file, type, index, true, &h) != noErr) return nullptr;
  return h;
}

void BackUp(int16_t file, const TemplateKind& kind) {
  const int16_t count = CountResInFile(file, kind.type);
  for (int16_t i = 1; i <= count; ++i) {
    Handle t = IndTemplate(file, kind.type, i);
    if (!t || !*t) continue;
    int16_t id = 0;
    ResType type = 0;
    char name[256] = {};
    getresinfo(t, &id, &type, name);
    const Size size = GetHandleSize(t);
    Handle copy = NewHandle(size);
    if (!copy) continue;
    std::memcpy(*copy, *t, size_t(size));
    // A read-only file keeps no backup; the copy is then the caller's to free.
    if (AddResInFile(copy, file, kind.backup, id, name) != noErr) DisposeHandle(copy);
  }
}

void RestoreFromBackups(int16_t file, const TemplateKind& kind) {
  const int16_t count = CountResInFile(file, kind.type);
  for (int16_t i = 1; i <= count; ++i) {
    Handle t = IndTemplate(file, kind.type, i);
    if (!t || !*t) continue;
    int16_t id = 0;
    ResType type = 0;
    char name[256] = {};
    getresinfo(t, &id, &type, name);
    Handle b = nullptr;
    if (GetResFromFile(file, kind.backup, id, true, &b) != noErr || !b || !*b) continue;
    const size_t n = size_t(std::min(GetHandleSize(t), GetHandleSize(b)));
    if (std::memcmp(*t, *b, n) == 0) continue;
    std::memcpy(*t, *b, n);
    ChangedResource(t);
  }
}

// The template rectangle (global content bounds) of a window's slot; false without one.
bool TemplateBounds(const WindowSlotRec& slot, RecRect* bounds) {
  if (slot.resFile < 1 || slot.resourceId < 0) return false;
  const bool dialog = IsDialog(slot.window);
  Handle h = nullptr;
  if (GetResFromFile(slot.resFile, dialog ? FourCC("DLOG") : FourCC("WIND"), slot.resourceId, true, &h) != noErr ||
      !h || !*h)
    return false;
  const size_t size = size_t(GetHandleSize(h));
  if (dialog) {
    DlogRecord d;
    if (DecodeDlog(*h, size, &d) != noErr) return false;
    *bounds = d.bounds;
  } else {
    WindRecord w;
    if (DecodeWind(*h, size, &w) != noErr) return false;
    *bounds = w.bounds;
  }
  return true;
}

}  // namespace

std::vector<int16_t> AutoTraceTemplateFiles() {
  std::vector<int16_t> files;
  for (int16_t f : {refnums.appRefNum, refnums.lumStrRefNum, refnums.wizardRefNum, refnums.flavorRefNum,
                    refnums.promptRefNum, refnums.exchangeRefNum})
    if (f >= 1 && std::find(files.begin(), files.end(), f) == files.end()) files.push_back(f);
  return files;
}

void BackupWindowTemplates(int16_t file) {
  if (!IsAutoTraceMode() || file < 1) return;
  if (CountResInFile(file, FourCC("DLOG")) + CountResInFile(file, FourCC("WIND")) == 0) return;
  const bool backedUp = CountResInFile(file, FourCC("dlog")) + CountResInFile(file, FourCC("wind")) > 0;
  for (const TemplateKind& kind : kKinds) backedUp ? RestoreFromBackups(file, kind) : BackUp(file, kind);
}

void RestoreWindowsToTemplates() {
  if (!IsAutoTraceMode()) return;
  for (int16_t file : AutoTraceTemplateFiles()) BackupWindowTemplates(file);
  for (int16_t n = 0; n < kNoWindow; ++n) {
    const WindowSlotRec& slot = gWindowTable[n];
    if (!slot.window || KeepsItsPlace(n)) continue;
    RecRect bounds;
    if (!TemplateBounds(slot, &bounds)) continue;
    WindowPtr w = slot.window;
    if (ZMKXIsWindowCollapsed(w)) ZMKXCollapseWindow(w, 0, false);
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(GetWindowPort(w));
    const Rect port = w->portRect;
    Point topLeft{port.top, port.left};
    LocalToGlobal(&topLeft);
    if (saved) SetPort(saved);
    if (topLeft.h != bounds.left || topLeft.v != bounds.top) ZMKMoveWindow(w, bounds.left, bounds.top, false);
    const int16_t width = int16_t(bounds.right - bounds.left), height = int16_t(bounds.bottom - bounds.top);
    if (port.right - port.left != width || port.bottom - port.top != height) SizeWindow(w, width, height, true);
  }
}

void RemoveWindowTemplateBackups(int16_t file) {
  if (file < 1) return;
  if (CountResInFile(file, FourCC("dlog")) + CountResInFile(file, FourCC("wind")) == 0) return;
  DeleteAllResOfType(file, FourCC("dlog"), false);
  DeleteAllResOfType(file, FourCC("wind"), true);
}

void RemoveAllWindowTemplateBackups() {
  for (int16_t file : AutoTraceTemplateFiles()) RemoveWindowTemplateBackups(file);
}
