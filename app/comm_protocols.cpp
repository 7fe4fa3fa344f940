#include "app/comm_protocols.h"

#include "services/folders.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {
CommProtocolHooks gHooks;

bool Transfer(int32_t kind, const TransferFile& file, const CommProtocolRec& rec) {
  return gHooks.transfer && gHooks.transfer(kind, file, rec);
}
}  // namespace

std::string CommProtocolRec::Name() const {
  const size_t n = std::min<size_t>(bytes[1], 63);
  return std::string(reinterpret_cast<const char*>(bytes.data() + 2), n);
}

void CommProtocolRec::SetName(const std::string& name) {
  const size_t n = std::min<size_t>(name.size(), 63);
  bytes[1] = uint8_t(n);
  std::copy_n(name.begin(), n, bytes.begin() + 2);
  std::fill(bytes.begin() + 2 + long(n), bytes.begin() + 66, uint8_t(0));
}

void SetCommProtocolHooks(const CommProtocolHooks& hooks) { gHooks = hooks; }
const CommProtocolHooks& GetCommProtocolHooks() { return gHooks; }

bool LoadProtocol(const std::string& name, CommProtocolRec* rec) {
  return rec && gHooks.loadProtocol && gHooks.loadProtocol(name, rec);
}

bool IsProtocolNameAllowed(const std::string& name) {
  return name.find_first_of("^!</(") == std::string::npos;
}

bool StoreProtocol(const CommProtocolRec& rec, bool overwrite) {
  // The names become lines of the protocol file, where these characters are its syntax.
  if (!IsProtocolNameAllowed(rec.Name())) return false;
  return gHooks.storeProtocol && gHooks.storeProtocol(rec, overwrite);
}

void DeleteProtocol(const std::string& name) {
  if (gHooks.deleteProtocol) gHooks.deleteProtocol(name);
}

bool ReplaceProtocol(const std::string& oldName, const CommProtocolRec& rec, bool allowRename) {
  if (!IsProtocolNameAllowed(rec.Name())) return false;
  return gHooks.replaceProtocol && gHooks.replaceProtocol(oldName, rec, allowRename);
}

void SetDefaultProtocol(int32_t entry) {
  if (gHooks.setDefaultProtocol) gHooks.setDefaultProtocol(entry);
}

bool weHaveValidProtocol() {
  char folder[4096];
  if (qv_GetFolderPath(0, folder, sizeof folder) != 0) return false;
  std::error_code ec;
  const auto size = std::filesystem::file_size(std::string(folder) + "Protocol.txt", ec);
  return !ec && size > 30;
}

bool SendFileThreaded(const TransferFile& f, const CommProtocolRec& r) { return Transfer(0, f, r); }
bool SendFileInline(const TransferFile& f, const CommProtocolRec& r) { return Transfer(1, f, r); }
bool ReceiveFileThreaded(const TransferFile& f, const CommProtocolRec& r) { return Transfer(2, f, r); }
bool ReceiveFileInline(const TransferFile& f, const CommProtocolRec& r) { return Transfer(3, f, r); }
