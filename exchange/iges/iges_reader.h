#pragma once
// The IGES file layer: bytes of known length behind one small source interface, the line cache,
// the section counts of the Terminate line, free-format parameters, the Global section and the
// Directory walk. One import runs at a time, so the reader state is program-wide.
//
// Every position the file gives (line numbers, pointers, counts) is checked against the file
// before it is used: a cut or hostile file ends in a fatal file error or a failed entity, never
// in a read outside the bytes the source holds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <set>
#include <string>
#include <vector>

// ---- Byte sources -----------------------------------------------------------------------------
class IgesSource {
 public:
  virtual ~IgesSource() = default;
  virtual int64_t size() const = 0;
  // Copies up to n bytes from offset; returns how many were copied (short at the end).
  virtual size_t readAt(int64_t offset, uint8_t* dst, size_t n) = 0;
};

// Bytes held by the caller; they must outlive the source.
class IgesBufferSource : public IgesSource {
 public:
  IgesBufferSource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  int64_t size() const override { return int64_t(size_); }
  size_t readAt(int64_t offset, uint8_t* dst, size_t n) override;

 private:
  const uint8_t* data_;
  size_t size_;
};

class IgesFileSource : public IgesSource {
 public:
  ~IgesFileSource() override;
  bool open(const char* path);  // binary read; false when it does not open
  int64_t size() const override { return size_; }
  size_t readAt(int64_t offset, uint8_t* dst, size_t n) override;

 private:
  FILE* file_ = nullptr;
  int64_t size_ = 0;
};

// ---- Fatal file errors ------------------------------------------------------------------------
// Thrown from any depth of the reader and caught in IgesReadFile, which then ends the import.
struct IgesFatalError : std::exception {
  int code;
  int32_t line;  // 0 when no line is named
  IgesFatalError(int c, int32_t l) : code(c), line(l) {}
  const char* what() const noexcept override { return "IGES file error"; }
};

// ---- Directory entries ------------------------------------------------------------------------
struct IgesDirRecord {
  int16_t type = 0;
  int32_t paramPointer = 0;
  int32_t level = 0;
  int32_t matrixPointer = 0;
  int32_t blankStatus = 0;
  int32_t subordinate = 0;
  int32_t useFlag = 0;
  int32_t hierarchy = 0;
  int32_t colour = 0;
  int16_t form = 0;
  char label[9] = {};
};

// kind, value, entity type, entity label, 256-byte text out.
using ImportNameCallback = void (*)(int32_t kind, int32_t value, int32_t type, const char* label,
                                    char* text);

struct IgesCacheBlock {
  int64_t first = -1;  // byte offset of the first record held; -1 empty
  int64_t end = -1;
  uint64_t loaded = 0;  // load order: the smallest is replaced first
  std::vector<uint8_t> data;
};

inline constexpr int kIgesCacheBlocks = 32;
inline constexpr int kIgesCacheRecords = 800;
// How deep composites, groups and instances may nest through the file's own pointers.
inline constexpr int kIgesMaxNesting = 64;

struct IgesReader {
  IgesSource* source = nullptr;
  FILE* log = nullptr;
  std::string logPath;
  ImportNameCallback callback = nullptr;
  int32_t errorCount = 0;
  // Lines of the reader's own about the file as a whole (IgesLogText): said in the log and the
  // count message like failures, but no entity failed, so the import still knits.
  int32_t notes = 0;
  int lastFatal = 0;  // the fatal file error that ended the last import; 0 none
  uint16_t lineCheck = 7;
  bool tarvexSender = false, oneSpaceSender = false, interOpSender = false;

  int64_t fileSize = 0;
  int32_t recordLength = 80;
  int64_t start = 0;
  bool startAtGlobal = false;
  int32_t S = 0, G = 0, D = 0, P = 0;

  int32_t lineNo = 0;   // 0: none loaded
  char line[81] = {};   // line[0] holds 80, columns 1..80 follow
  int32_t column = 1;
  int32_t width = 72;
  char paramDelim = ',', recordDelim = ';';
  bool endOfRecord = false;

  IgesCacheBlock cache[kIgesCacheBlocks];
  uint64_t loadClock = 0;

  // Per-entity error state.
  bool entityError = false;
  char errorText[256] = {};
  int32_t baseSurface = 0;

  int32_t unitsFlag = 0;
  double unitsFactor = 1;  // file units to part units; 1 when no scaling
  // Directory entries on the path of the entity being read, outermost first.
  std::vector<int32_t> entityPath;
};

IgesReader& GetIgesReader();
// A line of the reader's own about the file as a whole (a count that disagrees, a unit it does
// not know): "\t%s\n\n" into the log while one is open; counted as a note in any case.
void IgesLogText(const std::string& text);
// The unit flag that a unit name of the Global section stands for (1 inches, 2 millimetres, 4
// feet ... 11 microinches, as the flags number them); 0 for a name it does not know.
int32_t IgesUnitsFlagOfName(const std::string& name);

// ---- File layer -------------------------------------------------------------------------------
void IgesFail(int code, int32_t line);
void IgesFindLineLength();
void IgesInitCache();
void IgesFreeCache();
void IgesReadTerminate();
void IgesLoadLine(int32_t n);
void IgesCheckLine();
void IgesNextChar();
// The next field's number text ("0" when empty or the record has ended).
std::string IgesReadField();
int32_t IgesReadInt();
double IgesReadReal();
double IgesReadScale();
void IgesReadPoint(double xyz[3]);
// A Hollerith string into text (size bytes, NUL-terminated). At most size - 1 characters are
// kept; the rest of the string is skipped, so the next field is read where the file puts it.
void IgesReadString(char* text, size_t size);
void IgesReadDirEntry(IgesDirRecord& out);
struct IgesPos {
  int32_t line;
  int32_t column;
  bool endOfRecord;
};
IgesPos IgesSavePos();
void IgesRestorePos(const IgesPos& pos);
void IgesReadGlobal();
// The factor from the file's units flag into a part in inches or millimetres; 0 for none.
double IgesUnitsFactor(int32_t flag, bool partInches);
void IgesDateStamp(char* text);  // 14 bytes: YYMMDD.HHMMSS

// Line numbers of the sections (1-based over the whole file).
int32_t IgesDirectoryLine(int32_t pointer);
int32_t IgesParameterLine(int32_t pointer);
// A Directory pointer addresses the first line of an entry: odd, at least 1, both lines in D.
bool IgesDirPointerValid(int32_t pointer);
bool IgesParamPointerValid(int32_t pointer);
// Whether count items of valuesEach values can still come from the Parameter data after the
// current position (each value takes at least one column): a larger count is hostile.
bool IgesCountFits(int64_t count, int32_t valuesEach);

int32_t IgesWalkDirectory();

// The whole import of a file, or of bytes of known length (the fuzz harness and the tests).
// 1 when every entry was visited, 0 otherwise. logName names the file in the error log; the log
// goes to errLogPath, or to logName followed by ".err", when the filter asks for one.
int32_t IgesReadFile(int16_t volume, const char* fileName, const char* logName,
                     const char* errLogPath, ImportNameCallback callback);
// filter: the caller's own filter (the plug-in API's options), or null for the defaults record.
struct ImportFilter;
int32_t IgesReadSource(IgesSource& source, const char* logName, const char* errLogPath,
                       ImportNameCallback callback, const ImportFilter* filter = nullptr);
int32_t IgesImport(int16_t volume, const char* fileName, const char* logName,
                   const char* errLogPath, ImportNameCallback callback);
// The Import command's reader of kind 0: the file at path with the part's import filter, its
// error log beside it. True when every entry was visited.
bool ImportIgesKindFile(const char* path);
