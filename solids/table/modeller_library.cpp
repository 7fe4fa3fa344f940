#include "solids/table/modeller_library.h"

#include <memory>
#include <new>
#include <string>

#include "document/part_blocks.h"
#include "document/part_io.h"
#include "document/partio/part_document.h"
#include "services/log.h"
#include "services/progress.h"
#include "solids/modeller/temp_flag_att.h"
#include "solids/table/modeller_boxes.h"
#include "solids/table/modeller_startup.h"
#include "solids/table/solid_table.h"

namespace {

constexpr const char* kVisibleAttr = "Marsk:G3:Visible";
constexpr const char* kNoBodies = "No bodies in part";

ModellerDatabaseHooks gHooks;
// Never destroyed: released at exit it would delete its definition in a modeller whose own
// statics may already be gone; the definition dies with the process. Built in static storage, not
// on the heap: a shared object that carries this library and is unloaded would otherwise leave
// the allocation behind.
using VisibleDef = std::shared_ptr<CTempFlagAttDef>;
alignas(VisibleDef) unsigned char gVisibleStore[sizeof(VisibleDef)];
VisibleDef& gVisible = *new (gVisibleStore) VisibleDef;
bool gKept = false;
std::vector<uint8_t> gKeptBytes;

void Keep(const uint8_t* data, size_t len, const char* why) {
  gKept = true;
  gKeptBytes.assign(data, data + len);
  KvLogInfo("the part's solid data (%zu bytes) is kept unread and saved back unchanged: %s", len,
            why);
}

void ForgetKept() {
  gKept = false;
  gKeptBytes.clear();
  gKeptBytes.shrink_to_fit();
}

// What every part database gets once it is there.
void FollowUps() {
  if (gHooks.openCutPartBuffer) gHooks.openCutPartBuffer();
  CreateVisibilityAttrDef();
}

bool HookOpen(const uint8_t* data, size_t len) { return OpenModellerDatabase(data, len); }
bool HookSave(std::vector<uint8_t>& out, int32_t flag, int32_t value) {
  return SaveModellerDatabase(out, flag, value);
}

// Kept solid data counts as solids of the part, so that a save writes it back.
int32_t LiveOrKept() { return gKept ? 1 : LiveSolidCount(); }

}  // namespace

int LoadModellerLibrary(const char* path) {
  SetModellerLoaded(false);
  const int result = BiLoadLibrary(path);
  SetModellerLoaded(result == 0);
  return result;
}

void UnloadModeller() {
  if (!IsModellerLoaded()) return;
  BiMemoryExit();
  BiFreeLibrary();
  SetModellerLoaded(false);
  if (gHooks.freeRasterBuffers) gHooks.freeRasterBuffers();
}

void NewModellerDatabase() {
  ForgetKept();
  if (!IsModellerLoaded()) return;
  {
    ProgressScope progress = ProgressScope::ByKey(26, 0);
    BiLibraryInit();
    BiDatabaseNew();
  }
  FollowUps();
}

bool OpenModellerDatabase(const uint8_t* data, size_t len) {
  ForgetKept();
  if (!IsModellerLoaded()) {
    // No modeller call: the part shows no solids and its data waits for the next save.
    Keep(data, len, "the solid modeller is not loaded");
    return true;
  }
  bool ok;
  {
    ProgressScope progress = ProgressScope::ByKey(28, 0);
    BiLibraryInit();
    ok = BiDatabaseOpen(data, len) == 0;
  }
  if (!ok) {
    SolidAlert(kNoBodies);
    const std::string reason = BiErrorReason();
    Keep(data, len, ("the solid modeller cannot open it" + (reason.empty() ? "" : ": " + reason)).c_str());
  }
  FollowUps();
  return ok;
}

bool SaveModellerDatabase(std::vector<uint8_t>& out, int32_t flag, int32_t value) {
  if (gKept) {
    // One database per part: the unread one is kept, so solids made since cannot join it.
    if (LiveSolidCount() > 0)
      SolidAlert("The part's solid data could not be read and is kept as it was: the solids made "
                 "since the part was opened are not saved.");
    out.insert(out.end(), gKeptBytes.begin(), gKeptBytes.end());
    return true;
  }
  bool ok = false;
  if (IsModellerLoaded()) {
    ProgressScope progress = ProgressScope::ByKey(36, 0);
    ok = BiDatabaseSave(out, flag, value) == 0;
  }
  // The part file is not written without its solids (the writer refuses the whole save).
  if (!ok) SolidAlert(kNoBodies);
  return ok;
}

void CloseModellerDatabase() {
  ReleaseVisibilityAttrDef();
  ForgetKept();
  if (IsModellerLoaded()) {
    ProgressScope progress = ProgressScope::ByKey(6, 0);
    BiDatabaseClose();
    BiLibraryExit();
  }
  if (gHooks.emptyBodyBagRows) gHooks.emptyBodyBagRows();
  if (gHooks.closeCutPartBuffer) gHooks.closeCutPartBuffer();
}

bool SolidDataKept() { return gKept; }
const std::vector<uint8_t>& KeptSolidData() { return gKeptBytes; }

BiAttrDef CreateVisibilityAttrDef() {
  if (gVisible) return BiAttrDef(gVisible->def);
  // One left in the modeller by another owner is taken over rather than made twice.
  if (BiAttrDef found = BiAttributeDefFind(kVisibleAttr)) {
    gVisible = std::shared_ptr<CTempFlagAttDef>(new CTempFlagAttDef{int32_t(found)}, DeleteTempFlagAttDef);
  } else {
    gVisible = MakeTempFlagAttDef(kVisibleAttr);
    if (gVisible->def == 0) gVisible.reset();  // none made: the next start-up tries again
  }
  return gVisible ? BiAttrDef(gVisible->def) : 0;
}

// The last owner deletes the definition in the modeller.
void ReleaseVisibilityAttrDef() { gVisible.reset(); }
BiAttrDef VisibilityAttrDef() { return gVisible ? BiAttrDef(gVisible->def) : 0; }
std::shared_ptr<CTempFlagAttDef> VisibilityMark() { return gVisible; }

void SetModellerDatabaseHooks(const ModellerDatabaseHooks& hooks) { gHooks = hooks; }
const ModellerDatabaseHooks& GetModellerDatabaseHooks() { return gHooks; }

void InstallModellerDatabase() {
  PartBlockSources blocks = GetPartBlockSources();
  blocks.openSolidDatabase = HookOpen;
  blocks.saveSolidDatabase = HookSave;
  SetPartBlockSources(blocks);

  PartIoHooks io = GetPartIoHooks();
  io.newSolidDatabase = NewModellerDatabase;
  SetPartIoHooks(io);

  PartDocHooks doc = GetPartDocHooks();
  doc.solidModellerLoaded = IsModellerLoaded;
  doc.liveSolidCount = LiveOrKept;
  doc.solidDataKept = SolidDataKept;
  SetPartDocHooks(doc);

  // A new part: its modeller scale, then its empty database.
  RegisterPartFlowStep("NewSolidDatabase", [] {
    SetUpPartModellerScale();
    NewModellerDatabase();
    return true;
  });
  RegisterPartFlowStep("CloseSolidModellerDatabase", [] {
    CloseModellerDatabase();
    return true;
  });
}
