#pragma once
// The communication protocol table and the serial transfers of the NC transfer subsystem, as
// the transfer and protocol windows call them. Each call reaches CommProtocolHooks, which the
// start-up fills from the table and the transfers (InstallCommProtocolTable); an empty hook does
// the least (the table reads as not open, nothing is stored, sent or received). The name rule
// of StoreProtocol and the protocol file check of weHaveValidProtocol hold either way.
#include <array>
#include <cstdint>
#include <string>

struct FileReply;
namespace NCTransfer {
struct ProtocolRecord;
}

// A protocol record: byte 0 is 0 for a slot in use, byte 1 the length of the name that follows,
// then the settings the protocol window shows.
struct CommProtocolRec {
  std::array<uint8_t, 386> bytes{};
  std::string Name() const;
  void SetName(const std::string& name);  // at most 63 characters
};
static_assert(sizeof(CommProtocolRec) == 386);

// The file a transfer reads or writes (the transfer window's last transfer file).
struct TransferFile {
  bool good = false;
  bool copy = false;
  int32_t fileType = 0;
  int16_t volume = 0;
  int16_t version = 0;
  std::string name;  // at most 255 characters
};

struct CommProtocolHooks {
  bool (*loadProtocol)(const std::string& name, CommProtocolRec* rec) = nullptr;
  bool (*storeProtocol)(const CommProtocolRec& rec, bool overwrite) = nullptr;
  void (*deleteProtocol)(const std::string& name) = nullptr;
  bool (*replaceProtocol)(const std::string& oldName, const CommProtocolRec& rec, bool allowRename) = nullptr;
  void (*setDefaultProtocol)(int32_t entry) = nullptr;
  // kind: 0 send threaded, 1 send inline, 2 receive threaded, 3 receive inline.
  bool (*transfer)(int32_t kind, const TransferFile& file, const CommProtocolRec& rec) = nullptr;
  void (*closeProtocolFile)() = nullptr;
};
void SetCommProtocolHooks(const CommProtocolHooks& hooks);
// The window's record and the protocol table's record of the same settings.
NCTransfer::ProtocolRecord ProtocolFromCommRec(const CommProtocolRec& rec);
void CommRecFromProtocol(const NCTransfer::ProtocolRecord& rec, CommProtocolRec* out);
// Fills the hooks from the protocol table and the serial transfers (post/transfer/). The
// window's record keeps the table record's settings from byte 66 on.
void InstallCommProtocolTable();
const CommProtocolHooks& GetCommProtocolHooks();

// False only when the protocol table is not open; a name the table does not hold gives the
// default settings under that name.
bool LoadProtocol(const std::string& name, CommProtocolRec* rec);
// False for a name holding any of "^!</(" (nothing is stored) or when the table is not open.
bool StoreProtocol(const CommProtocolRec& rec, bool overwrite);
bool IsProtocolNameAllowed(const std::string& name);
void DeleteProtocol(const std::string& name);
bool ReplaceProtocol(const std::string& oldName, const CommProtocolRec& rec, bool allowRename);
void SetDefaultProtocol(int32_t entry);
// The last window that shows the protocols closed: "Protocol.txt" is written again when a
// protocol changed while they were open, then the working table closes.
void CloseProtocolFile();
// "Protocol.txt" in the system-files folder exists and holds more than 30 bytes.
bool weHaveValidProtocol();
bool SendFileThreaded(const TransferFile& file, const CommProtocolRec& rec);
bool SendFileInline(const TransferFile& file, const CommProtocolRec& rec);
bool ReceiveFileThreaded(const TransferFile& file, const CommProtocolRec& rec);
bool ReceiveFileInline(const TransferFile& file, const CommProtocolRec& rec);
