/*
 * Passes the callers' protocol and transfer requests on through one shared set of function
 * pointers, gHooks. InstallCommProtocolTable aims them at the NCTransfer table and serial
 * transfers, and SetCommProtocolHooks swaps the whole set. Until one of these has run the hooks
 * are empty, and the calls that use them return false or do nothing. Records change form on the
 * way: FromComm and ToComm translate between the window's byte record and the table's own record.
 */
#include "app/comm_protocols.h"

#include "post/transfer/protocol_table.h"
#include "post/transfer/serial_transfer.h"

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
  // The length byte can say up to 255, but only 63 characters belong to the name. A length of 200
  // is read as 63, so the name never runs into the settings.
  const size_t n = std::min<size_t>(bytes[1], 63);
  return std::string(reinterpret_cast<const char*>(bytes.data() + 2), n);
}

void CommProtocolRec::SetName(const std::string& name) {
  const size_t n = std::min<size_t>(name.size(), 63);
  bytes[1] = uint8_t(n);
  std::copy_n(name.begin(), n, bytes.begin() + 2);
  // Clears the name area through byte 65, so nothing of a longer earlier name stays behind. After
  // a 5-character name, bytes 7 to 65 become zero.
  std::fill(bytes.begin() + 2 + long(n), bytes.begin() + 66, uint8_t(0));
}

namespace {
// The window's record holds the name (counted, at most 63 characters) and, from byte 66, the
// table record's settings (its bytes after the 256-byte name).
constexpr size_t kSettingsAt = 66;
constexpr size_t kSettingsSize = NCTransfer::kProtocolRecordSize - 256;
// There is room for 386 - 66 = 320 bytes of settings, so a table record of more than 576 bytes
// stops the build here.
static_assert(kSettingsAt + kSettingsSize <= sizeof(CommProtocolRec));

NCTransfer::ProtocolRecord FromComm(const CommProtocolRec& rec) {
  uint8_t bytes[NCTransfer::kProtocolRecordSize] = {};
  const std::string name = rec.Name();
  // At most 63 characters arrive here, so the zeroed buffer also supplies the zero after the name.
  std::copy(name.begin(), name.end(), bytes);
  std::copy_n(rec.bytes.begin() + kSettingsAt, kSettingsSize, bytes + 256);
  NCTransfer::ProtocolRecord out;
  NCTransfer::DecodeProtocolRecord(bytes, &out);
  return out;
}

void ToComm(const NCTransfer::ProtocolRecord& rec, CommProtocolRec* out) {
  uint8_t bytes[NCTransfer::kProtocolRecordSize];
  NCTransfer::EncodeProtocolRecord(rec, bytes);
  *out = CommProtocolRec{};
  // The name is cut to 63 characters here. Byte 0 is already 0, a slot in use, from the fresh
  // record.
  out->SetName(NCTransfer::ProtocolName(rec));
  std::copy_n(bytes + 256, kSettingsSize, out->bytes.begin() + kSettingsAt);
}
}  // namespace

void InstallCommProtocolTable() {
  CommProtocolHooks h;
  h.loadProtocol = [](const std::string& name, CommProtocolRec* rec) {
    NCTransfer::ProtocolRecord r;
    // The record's name is the key LoadProtocol searches by, so it is set first. When the load
    // fails, the caller's record stays untouched.
    NCTransfer::SetProtocolName(r, name);
    if (!NCTransfer::LoadProtocol(&r)) return false;
    ToComm(r, rec);
    return true;
  };
  h.storeProtocol = [](const CommProtocolRec& rec, bool overwrite) {
    return NCTransfer::SaveProtocol(FromComm(rec), overwrite);
  };
  h.deleteProtocol = [](const std::string& name) { NCTransfer::DeleteProtocol(name); };
  h.replaceProtocol = [](const std::string& oldName, const CommProtocolRec& rec, bool allowRename) {
    return NCTransfer::UpdateProtocol(oldName, FromComm(rec), allowRename);
  };
  // The entry is narrowed to 16 bits, so it has to fit in an int16_t.
  h.setDefaultProtocol = [](int32_t entry) { NCTransfer::SetDefaultProtocolIndex(int16_t(entry)); };
  h.transfer = [](int32_t kind, const TransferFile& file, const CommProtocolRec& rec) {
    const NCTransfer::ProtocolRecord r = FromComm(rec);
    switch (kind) {
      case 0: return NCTransfer::StartCommSend(file.name, r);
      case 1: return NCTransfer::SendFileRaw(file.name, r);
      case 2: return NCTransfer::StartCommReceive(file.name, r);
      case 3: return NCTransfer::ReceiveFileRaw(file.name, r);
      default: return false;
    }
  };
  h.closeProtocolFile = NCTransfer::CloseProtocolFile;
  // The set is built in a local and assigned whole, which replaces every hook installed earlier.
  gHooks = h;
}

NCTransfer::ProtocolRecord ProtocolFromCommRec(const CommProtocolRec& rec) { return FromComm(rec); }
void CommRecFromProtocol(const NCTransfer::ProtocolRecord& rec, CommProtocolRec* out) {
  // ToComm writes through its pointer without a test, so null is stopped here.
  if (out) ToComm(rec, out);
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
  // Only the new name is tested; oldName goes to the hook as given.
  if (!IsProtocolNameAllowed(rec.Name())) return false;
  return gHooks.replaceProtocol && gHooks.replaceProtocol(oldName, rec, allowRename);
}

void SetDefaultProtocol(int32_t entry) {
  if (gHooks.setDefaultProtocol) gHooks.setDefaultProtocol(entry);
}

void CloseProtocolFile() {
  if (gHooks.closeProtocolFile) gHooks.closeProtocolFile();
}

// Asks the table code directly, not through gHooks. Without the qualifier the function would call
// itself.
bool weHaveValidProtocol() { return NCTransfer::weHaveValidProtocol(); }

// The numbers in these four calls must match the switch in InstallCommProtocolTable: 0 and 2 reach
// the StartComm functions, 1 and 3 the Raw ones.
bool SendFileThreaded(const TransferFile& f, const CommProtocolRec& r) { return Transfer(0, f, r); }
bool SendFileInline(const TransferFile& f, const CommProtocolRec& r) { return Transfer(1, f, r); }
bool ReceiveFileThreaded(const TransferFile& f, const CommProtocolRec& r) { return Transfer(2, f, r); }
bool ReceiveFileInline(const TransferFile& f, const CommProtocolRec& r) { return Transfer(3, f, r); }
