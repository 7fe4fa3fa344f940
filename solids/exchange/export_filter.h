#pragma once
// The export filter of the IGES and DXF writers: which kinds of entity to write and in which
// units ('filt' 1 of the defaults file and its dialog, window 92), the count of what it lets
// through, and the text output both writers write their lines into.
//
// Text output is written to a temporary file beside the chosen one and renamed over it only
// when every line and the close succeeded, so a failed export leaves no half file behind and
// an older file of that name as it was.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/dialogs.h"

// 'filt' 1 "Export Filter" of the defaults file, 7 bytes.
inline constexpr size_t kExportFilterSize = 7;
inline constexpr int16_t kExportFilterId = 1;
// The filter dialog: 'DLOG' -2999 of the program's own resource file, in window slot 92.
inline constexpr int16_t kExportFilterDialogId = -2999;
inline constexpr int16_t kExportFilterWindow = 92;

struct ExportFilterRec {
  uint8_t points = 1;
  uint8_t lines = 1;
  uint8_t circles = 1;  // circles and arcs
  uint8_t curves = 1;
  uint8_t solids = 1;   // the faces of the live solids
  uint8_t inch = 1;     // output units: 1 inch, 0 metric
  uint8_t option = 0;   // check box 15; the DXF writer's 2-D flag
};

void EncodeExportFilter(const ExportFilterRec& f, uint8_t out[kExportFilterSize]);
void DecodeExportFilter(const uint8_t in[kExportFilterSize], ExportFilterRec& f);
// Reads 'filt' 1, creating it with the defaults when it is missing or short.
void LoadExportFilter(ExportFilterRec& out);
void SaveExportFilter(const ExportFilterRec& f);

// The kind the export command is writing: 0 IGES, 1 DXF. The dialog offers the unit radios for
// kind 0 and check box 15 for every other kind.
int16_t CurrentExportKind();
void SetCurrentExportKind(int16_t kind);

// Opens window 92 filled from 'filt' 1 (into out); false when the program's resource file holds
// no dialog -2999. dialog (when given) receives the open dialog.
bool OpenExportFilterDialog(ExportFilterRec& out, DialogPtr* dialog = nullptr);
// The modal dialog: true for OK. Whichever button ends it, the boxes and the radio are stored
// into 'filt' 1 and rec. False without storing when the dialog cannot be opened.
bool RunExportFilterDialog(ExportFilterRec& rec);

// Points, lines, circles and curves of every shown workgroup of the ordered list, each kind when
// its byte is set, plus the faces of every live solid when byte 4 is set.
int32_t CountExportEntities(const ExportFilterRec& f);

// ---- Text output -----------------------------------------------------------------------------
class TextFile {
 public:
  ~TextFile();  // an output never closed is discarded: the chosen name keeps what it had
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // The text and CR LF. False once any write has failed (every later write fails too).
  bool WriteTextLine(const char* text);
  bool Write(const void* bytes, size_t n);
  bool Failed() const { return failed_; }
  // Flushes, closes and renames the output over the chosen name. False (with the alert "Error
  // writing file" naming the file) when anything failed; the temporary file is then removed.
  bool Close();
  const std::string& Path() const { return path_; }

 private:
  friend std::unique_ptr<TextFile> CreateTextFile(const std::string& path);
  TextFile(std::FILE* f, std::string path, std::string temp);
  std::FILE* f_;
  std::string path_;
  std::string temp_;
  bool failed_ = false;
};

// Creates the output (an existing file of that name is replaced once the output is complete).
// Null, with the alert "Error creating file", when it cannot be made.
std::unique_ptr<TextFile> CreateTextFile(const std::string& path);
// x with "%.8f", trailing zeros cut but one digit kept after the point, as one line.
std::string FormatRealLine(double x);
bool WriteRealLine(double x, TextFile& file);
bool WriteShortLine(int16_t value, TextFile& file);
bool WriteTextLine(const char* text, TextFile& file);
