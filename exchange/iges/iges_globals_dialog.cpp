#include "exchange/iges/iges_globals_dialog.h"

#include "exchange/iges/iges_reader.h"
#include "services/alerts.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/types.h"
#include "services/res_access.h"

namespace {

enum : int16_t {
  kFileNameItem = 3,
  kAuthorItem = 6,
  kOrganisationItem = 9,
  kSenderItem = 12,
  kReceiverItem = 15,
  kDateItem = 18,
};

DialogPtr gDialog = nullptr;

std::string ItemText(DialogPtr d, int16_t item) {
  int16_t type = 0;
  Handle h = nullptr;
  Rect box{};
  GetDialogItem(d, item, &type, &h, &box);
  if (!h) return {};
  char text[256] = {};
  getdialogitemtext(h, text);
  return text;
}

void SetItemText(DialogPtr d, int16_t item, const std::string& text) {
  int16_t type = 0;
  Handle h = nullptr;
  Rect box{};
  GetDialogItem(d, item, &type, &h, &box);
  // The fields hold 255 characters, the date 31.
  const size_t room = item == kDateItem ? 31 : 255;
  if (h) setdialogitemtext(h, text.substr(0, room).c_str());
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The generation time as the reader's log stamps it, YYMMDD.HHMMSS in local time.
std::string Now() {
  char text[14];
  IgesDateStamp(text);
  return text;
}

}  // namespace

void IgesGlobalsToItems(DialogPtr d, const IgesGlobals& g, const std::string& path) {
  const std::string name = NameOf(path);
  SetItemText(d, kFileNameItem, name);
  SetItemText(d, kAuthorItem, g.author);
  SetItemText(d, kOrganisationItem, g.organisation);
  SetItemText(d, kSenderItem, name);
  SetItemText(d, kReceiverItem, name);
  SetItemText(d, kDateItem, Now());
}

void IgesGlobalsFromItems(DialogPtr d, IgesGlobals& g) {
  g.fileName = ItemText(d, kFileNameItem);
  g.author = ItemText(d, kAuthorItem);
  g.organisation = ItemText(d, kOrganisationItem);
  g.senderId = ItemText(d, kSenderItem);
  g.receiverId = ItemText(d, kReceiverItem);
  g.dateTime = ItemText(d, kDateItem).substr(0, 31);
}

bool OpenIgesGlobalsDialog(const std::string& path, IgesGlobals& working, DialogPtr* dialog) {
  const int16_t keep = CurResFile();
  if (refnums.appRefNum > 0) UseResFile(refnums.appRefNum);
  DialogPtr d = nullptr;
  if (refnums.appRefNum > 0 && Get1Resource(FourCC("DLOG"), kIgesGlobalsDialogId)) {
    d = GetNewDialog(kIgesGlobalsDialogId, nullptr, reinterpret_cast<WindowPtr>(-1));
  }
  UseResFile(keep);
  if (!d) return false;
  Handle h = GetDefaultRes(FourCC("GLOB"), kIgesGlobalsId);
  if (h && *h && GetHandleSize(h) >= Size(kIgesGlobalsSize)) {
    DecodeIgesGlobals(reinterpret_cast<const uint8_t*>(*h), working);
  } else {
    // First use: the built-in values, with the six texts as the dialog defines them.
    working = DefaultIgesGlobals();
    IgesGlobalsFromItems(d, working);
    SaveIgesGlobals(working);
  }
  IgesGlobalsToItems(d, working, path);
  ShowWindow(d);
  SelectWindow(d);
  gDialog = d;
  if (dialog) *dialog = d;
  return true;
}

void CloseIgesGlobalsDialog(IgesGlobals& working) {
  if (!gDialog) return;
  IgesGlobalsFromItems(gDialog, working);
  SaveIgesGlobals(working);
  DisposeDialog(gDialog);
  gDialog = nullptr;
  // What the dialog covered of the geometry window is painted again from its image.
  if (const AlertShellHooks& h = GetAlertShellHooks(); h.refreshGeoWindow) h.refreshGeoWindow(true, nullptr);
}

bool RunIgesGlobalsDialog(const std::string& path, IgesGlobals& working) {
  if (!OpenIgesGlobalsDialog(path, working)) return false;
  int16_t hit = 0;
  do {
    ModalDialog(nullptr, &hit);
  } while (hit != kOkItem && hit != kCancelItem);
  CloseIgesGlobalsDialog(working);
  return hit == kOkItem;
}
