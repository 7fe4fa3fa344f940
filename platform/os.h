#pragma once
// OS services of the toolbox layer: the command line, message boxes, locale and the
// character-set conversion between stored (classic one-byte) text and native text.
//
// Headless runs (every run for now, and every test) never show a box: its text and the answer
// taken are logged to stderr and kept for tests, and the answer is the safe one: OK for an OK
// box, Cancel for OK/Cancel (49) and Yes/No/Cancel (51), No for Yes/No (52), and not Continue
// for 55. A test can queue the answers to give.
#include <cstdint>
#include <string>
#include <vector>

// Command line: the whole line is handed over once; options are read by name.
void OSKSetCommandLine(const char* commandLine);
void OSKSetCommandLineArgs(int argc, const char* const* argv);  // the same from argv (quoting kept)
const char* OSKGetCommandLine();
// The line is split on blanks and tabs; double quotes keep a token whole and are removed.
// True when option `name` (for example "-reset") is present; names match exactly and the first
// occurrence counts. Argument 0 is the option itself; argument n is the n-th value after it,
// copied into buffer (up to size-1 characters); false when that argument is absent. Values run
// up to the next option (a bare token of '-' and a letter): in "-h -p x", -h has no value.
bool OSKGetCommandLineOption(const char* name, int argIndex, char* buffer, size_t size = 260);

// Message boxes. Style codes and results are those of the Windows message box.
enum : uint32_t {
  kMBOk = 0x0,
  kMBOkCancel = 0x1,
  kMBYesNoCancel = 0x3,
  kMBYesNo = 0x4,
  kMBCancelTryContinue = 0x7,  // "button set 7"
  kMBIconExclamation = 0x30,
};
enum : int32_t { kIDOK = 1, kIDCANCEL = 2, kIDYES = 6, kIDNO = 7, kIDTRYAGAIN = 10, kIDCONTINUE = 11 };

// Extra button of a box: its label and a callback run when it is pressed.
struct OSKMessageBoxParams {
  char buttonLabel[260];
  void (*callback)(void* context);
  void* context;
};

using NativeWindow = void*;
// Logs one line "korvanex: box: [caption] text {extra button} -> answer" to stderr and a record
// to the log below. A queued answer is taken first. Else, while boxes can show on the screen
// (platform/modal_box.h: the X window open in a run that is not silent), the box is shown there
// with the style's buttons in the platform's order (OK; OK, Cancel; Yes, No, Cancel; Yes, No;
// Cancel, Try Again, Continue), the first one the default, Escape pressing Cancel (No where there
// is none, OK in an OK box), and the extra button running its callback while the box stays; the
// answer is the button pressed. Headless the answer is the safe one above and the extra button is
// never pressed, so its callback does not run; the default answer of button set 7 is Cancel.
int32_t OSKMessageBox(NativeWindow owner, const char* text, const char* caption, uint32_t style,
                      const OSKMessageBoxParams* params = nullptr);

// Test seam: what boxes were "shown" and which answers to give next.
struct OSKMessageBoxRecord {
  std::string text;
  std::string caption;
  uint32_t style;
  int32_t answer;
};
const std::vector<OSKMessageBoxRecord>& OSKMessageBoxLog();
void OSKClearMessageBoxLog();
void OSKQueueMessageBoxAnswer(int32_t answer);  // answers used in order, then the defaults again

// Locale and text conversion.
// From LC_ALL, LC_MESSAGES or LANG (the first one set); 1033 (en-US) for C, POSIX, unset or unknown.
uint32_t ZMKGetUserDefaultLCID();
void ZMKSetUserDefaultLCID(uint32_t lcid);  // override for tests and the "-rj" compiler; 0 drops it
// Stored text (the classic one-byte Roman set) to native (UTF-8) text, in place, within the
// buffer's room (size bytes, zero included); a character that does not fit whole is left out
// with everything after it.
void ZMKXConvertToNativeString(char* text, size_t size);
// Native (UTF-8) text to stored one-byte text, in place; characters the stored set lacks, and
// malformed bytes, become '?'.
void ZMKXConvertFromNativeString(char* text, size_t size);
// The conversion tables: arrays of 32-bit code points (null and 0 for the built-in conversion),
// copied on the call. The classic-side table gives the character of each stored byte: 128
// entries cover bytes 0x80-0xFF, a longer table is indexed by the byte itself; bytes it leaves
// out keep their built-in meaning. Native text being UTF-8, the Windows-side table is kept for
// whoever asks but takes no part in the conversion.
void SetWindowsUnicodeTable(const int32_t* table, int32_t count);
void SetMacUnicodeTable(const int32_t* table, int32_t count);
int32_t GetWindowsUnicodeTableCount();  // entries installed; 0 for the built-in conversion
int32_t GetMacUnicodeTableCount();

// The system version the program's version checks compare with: this toolbox answers as one
// fixed version, 10.0 with service pack 0, whatever Linux runs it.
constexpr int32_t kOSVersionMajor = 10, kOSVersionMinor = 0, kOSServicePack = 0;
// The version is at least major.minor with that service pack, compared major first, then minor,
// then the service pack.
bool IsWindowsVersionAtLeast(int32_t major, int32_t minor, int32_t servicePack);
bool IsWindowsXPOrLater();  // 5.1 with service pack 0
