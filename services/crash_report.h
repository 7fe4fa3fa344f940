#pragma once
// The block of program state that a crash dump carries: the document, the machine, the OpenGL
// device and the machine facts, kept up to date while the program runs. It lives in process
// memory for the whole run, so a core dump holds it as it was at the crash.
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct CrashReportBlock {
  uint64_t size;           // 3,096
  uint32_t version;        // 1
  int32_t language;        // the interface language
  char documentPath[512];  // the current document
  char machineText1[256];  // the selected machine, text 1 and 2
  char machineText2[256];
  char reserved[512];
  char glVendor[256];      // in capitals
  char glRenderer[256];    // in capitals
  char glVersion[256];
  int32_t dpiX;            // screen resolution, dots per inch
  int32_t dpiY;
  char cpu[256];           // the processor brand text
  char memory[256];        // the installed memory text
  char os[256];            // the operating-system text
};
#pragma pack(pop)
static_assert(sizeof(CrashReportBlock) == 3096);
static_assert(offsetof(CrashReportBlock, documentPath) == 16);
static_assert(offsetof(CrashReportBlock, glVendor) == 1552);
static_assert(offsetof(CrashReportBlock, dpiX) == 2320);
static_assert(offsetof(CrashReportBlock, os) == 2840);

// What the block is filled from, set at start-up by the layers above. An empty hook gives the
// neutral value: language 0, no machine texts, 0 dots per inch, no part open.
struct CrashReportHooks {
  int32_t (*getLanguage)() = nullptr;
  // Text `type` (1 or 2) of the selected machine into buf.
  void (*getMachineText)(int32_t type, char* buf, size_t size) = nullptr;
  void (*getScreenResolution)(int32_t* dpiX, int32_t* dpiY) = nullptr;
  // The open part's path into buf; false when no part is open.
  bool (*getOpenPartPath)(char* buf, size_t size) = nullptr;
  // File-I/O events: 0, 1 and 4 pass the document path; 5 passes none (null).
  void (*addFileEventCallback)(int32_t event, void (*proc)(const char* path)) = nullptr;
};
void SetCrashReportHooks(const CrashReportHooks& hooks);

// Once at start-up: fills the block (clearing the document, machine and OpenGL texts) and
// follows the file-I/O events from then on.
void RegisterCrashReportBlock();
const CrashReportBlock& GetCrashReportBlock();
bool IsCrashReportBlockRegistered();
// Copies the first n bytes of the block into buffer, never more than the block holds (a larger
// n gets the whole block); the number of bytes copied. A null buffer copies nothing.
size_t CopyWERData(void* buffer, size_t n);

// The document path into the block, and both machine texts refreshed.
void CrashBlockDocumentHook(const char* path);
// When a part is open: its path into the block; then both machine texts refreshed.
void CrashBlockPartHook(const char* unused = nullptr);

// From the OpenGL set-up (vendor and renderer in capitals): each non-empty text into the block,
// and the usage row (0, "OpenGL Info") "vendor - renderer - version".
void RecordOpenGLInfo(const char* vendor, const char* renderer, const char* version);
