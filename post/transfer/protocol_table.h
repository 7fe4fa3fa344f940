#pragma once
// DNC protocols: named serial-line settings, one per NC control. They are kept in the text file
// "Protocol.txt" of the system-files folder and, while a window edits them, in a working table:
// the 'PROT' 0 block of the resource file "Protocol" in the working folder, 386-byte slots
// (byte 0: 1 free, 0 in use; then the record), with the default protocol as 'DFLT' 0 (16-bit,
// 1-based position in the list of names).
//
// "Protocol.txt": lines ending in CR LF, fields split at commas (a run of commas is one
// separator, nothing escaped). Header "PROTOCOL,version,line-end flag,record count,complete
// flag"; then one line per protocol: name, baud, parity, data bits, stop bits, handshake, the two
// legacy bytes (written as 1), port, line-end kind, line-end string, start string, end string,
// line delay, character delay. Versions 1 to 4 have fewer fields and are upgraded to 5.
// The file is replaced only through a temporary file and one rename, so a failed write never
// loses the protocols; a file whose complete flag is 0 is refused.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// The shell's transfer and protocol windows reach this table through their own entry points
// (app/comm_protocols.h), whose names it shares; the namespace keeps the two apart.
namespace NCTransfer {

#pragma pack(push, 1)
struct ProtocolRecord {
  char name[256] = {};
  int32_t baud = 6;        // 0..10: 110, 300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200
  int32_t parity = 1;      // 0 none, 1 even, 2 odd, 3 mark, 4 space
  int32_t dataBits = 0;    // 0: 7 bits, 1: 8 bits
  int32_t stopBits = 0;    // 0: 1, 1: 1.5, 2: 2
  int32_t handshake = 0;   // 0 XON/XOFF, 1 and 2 hardware, 3 none
  int32_t lineEndKind = 0; // 0 LF, 1 CR, 2 LF CR, 3 CR LF, 4 LF CR CR, 5 the line-end string's codes
  char lineEnd[25] = {};
  uint8_t legacy1 = 1;
  uint8_t reserved1[8] = {};
  uint8_t legacy2 = 1;
  uint8_t reserved2[8] = {};
  int32_t port = 0;        // 0..3: "COM1".."COM4"
  char startString[25] = {};
  char endString[25] = {};
  int32_t lineDelay = 0;   // ticks after each line end
  int32_t charDelay = 0;   // ticks after each character
};
#pragma pack(pop)
static_assert(sizeof(ProtocolRecord) == 385);

constexpr size_t kProtocolRecordSize = 385;
constexpr size_t kProtocolSlotSize = 386;
void EncodeProtocolRecord(const ProtocolRecord& rec, uint8_t out[kProtocolRecordSize]);
void DecodeProtocolRecord(const uint8_t in[kProtocolRecordSize], ProtocolRecord* rec);
std::string ProtocolName(const ProtocolRecord& rec);
void SetProtocolName(ProtocolRecord& rec, const std::string& name);  // at most 255 characters

bool LoadProtocolTable();
bool OpenProtocolTable();
void SaveProtocolTable();
void CloseProtocolTable();
// True while the open table holds a protocol stored, replaced or deleted since it opened.
bool ProtocolTableEdited();
// The windows that edit the protocols are done: "Protocol.txt" is written again when a protocol
// changed since the table opened (a table left as it was read leaves the file untouched), then
// the working table closes.
void CloseProtocolFile();
bool ProtocolTableIsOpen();
int16_t FindProtocol(const std::string& name);
bool LoadProtocol(ProtocolRecord* rec);
// False for a closed table and for a name or byte-code string holding any of "^!</(," (a comma
// would split the field when the file is read back).
bool SaveProtocol(const ProtocolRecord& rec, bool overwrite);
bool UpdateProtocol(const std::string& oldName, const ProtocolRecord& rec, bool overwrite);
void DeleteProtocol(const std::string& name);
int32_t CountProtocols();
void ForEachProtocolName(const std::function<void(const std::string&)>& callback);
int16_t GetDefaultProtocolIndex();
bool SetDefaultProtocolIndex(int16_t index);
// "Protocol.txt" exists in the system-files folder and is longer than 30 bytes.
bool weHaveValidProtocol();
// Rewrites an older "Protocol.txt" as version 5; nothing for a missing or refused file.
void UpgradeProtocolFile();
std::string ProtocolFilePath();

}  // namespace NCTransfer
