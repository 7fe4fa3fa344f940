#pragma once
// Resource text compiler: turns resource descriptions in the one-field-per-line layout of a
// resource decompiler ("*.r" files) into records of a resource file. It knows a fixed set of
// types; every other type is skipped. The program runs it as a command-line mode:
//
//   korvanex -r  <folder>/<file> [output]
//   korvanex -rj <folder>/<file> [output]
//
// The first argument is cut at its last '/': the text up to and including that '/' is the folder
// whose "*.r" files are compiled, the rest is the name of the output file in that folder. An
// argument without '/' names a file in the current folder. A second argument, when given, is the
// output path instead (so "-r resources/ build/Korvanex.rsc" compiles resources/*.r elsewhere).
// "-rj" reads text as the double-byte code page CP932: a backslash that is the second byte of a
// double-byte character is text, never the start of an escape.
//
// Every outcome is shown by one alert (failures may add a second); the output file keeps the
// resources written before a failure, each having been written when it was added.
#include "platform/types.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What the command-line mode did; the program ends after a compile, with a non-zero exit code
// when it failed.
enum class RezRun : int32_t {
  kNotRequested = 0,  // no "-r"/"-rj" first word: start-up goes on
  kSucceeded = 1,     // every "*.r" file was compiled
  kFailed = 2,        // a compile failure was alerted
};

RezRun RunRezFromCommandLine();

// folder ends with '/'; the output is folder + fileName. 0 when every file was read to its end,
// otherwise the error of the failure that was alerted.
OSErr RezCompileFile(const char* folder, const char* fileName);
OSErr RezCompileFileJ(const char* folder, const char* fileName);
// The same with the output path given on its own (relative paths from the current folder).
OSErr RezCompileFolder(const char* folder, const char* outputPath, bool dbcs);

// ---- The compiler of one text, independent of files (used by the modes above) ----

// Receives each compiled record. `replace` asks to remove a resource of the same type and id
// from the output first. Returns 0 or the error that stopped the add.
class RezSink {
 public:
  virtual ~RezSink() = default;
  virtual void OnRezHeader() {}  // each resource header read (the busy cursor turns)
  virtual OSErr AddRezRecord(ResType type, int16_t id, const std::vector<uint8_t>& data,
                             bool replace) = 0;
};

struct RezTextOutcome {
  OSErr err = noErr;                // 0 when the text was read to its end
  int32_t count = 0;                // records added from this text
  std::vector<std::string> alerts;  // on failure: the texts to alert, in order
};

// Compiles one "*.r" text; fileName only names the file in alerts. A 'PICT' names an image file
// (a PNG) that is read from folder (ending with '/'; empty: the current folder):
//   resource 'PICT' (5001) {
//       "button0.png"
//   };
// A 'PNG ' names a PNG file the same way and keeps the file's bytes (once they decode).
// A 'BMP ' names a PNG file the same way and keeps it as a native bitmap: width and height
// (32-bit, big-endian), then the pixels from the top row down as 0x00RRGGBB words, big-endian.
// An 'NDLG' is a dialog template of the native-window layer (platform/oswin/dialog_templates.h):
// the size as a rectangle from (0, 0), the caption, the dialog's style (decimal or 0x hex), then
// the items, each as five lines: class, id, text, rectangle (top, left, bottom, right in the
// dialog's client pixels) and style:
//   resource 'NDLG' (114, "Window Prefs") {
//       {0, 0, 130, 240},
//       "Window Prefs",
//       0x80C00000,
//       {
//           "Button",
//           1020,
//           "Start Maximized",
//           {8, 10, 24, 150},
//           0x50010003;
//       }
//   };
RezTextOutcome RezCompileText(std::string_view text, std::string_view fileName, bool dbcs,
                              RezSink& sink, std::string_view folder = {});

// ---- Line and value readers (exposed for tests) ----

// Reads the text line by line: tabs are dropped, a line feed (or CR LF) ends a line, the
// escape backslash-n becomes a carriage return, any other backslash pair stays as it is.
// Lines keep at most kRezLineMax bytes; the rest of a longer line is dropped.
class RezLineReader {
 public:
  static constexpr size_t kRezLineMax = 1023;
  RezLineReader(std::string_view text, bool dbcs) : text_(text), dbcs_(dbcs) {}
  // Reads the next line; false (and an empty line) at the end of the text.
  bool ReadRezLine();
  std::string_view line() const { return line_; }
  bool eof() const { return eof_; }
  bool dbcs() const { return dbcs_; }

 private:
  std::string_view text_;
  size_t pos_ = 0;
  bool dbcs_;
  bool eof_ = false;
  std::string line_;
};

// The digits and minus signs of the line up to its first comma, read as one decimal number.
int32_t ParseRezNumber(std::string_view line);
// The four comma-separated numbers after the first '{' (0 where missing).
void ParseRezRect(std::string_view line, int16_t rect[4]);
// The text between the first and last double quote (or up to the first comma when the line has
// no quote), with a first doubled backslash made single and backslashes before quotes removed.
std::string ExtractRezString(std::string_view line, bool dbcs);
// "\0xHH" becomes the byte HH; an escape of 0 ends the text.
void ApplyRezHexEscapes(std::string& text, bool dbcs);
