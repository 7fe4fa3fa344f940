#pragma once
// The settings of a posting run, as the posting dialog (or a headless caller) fills them.
#include <cstdint>
#include <map>
#include <string>

// A file as the settings name it: full path, name, folder (without the trailing "/") and
// extension (with its point).
struct PostFileInfo {
  std::string FullName, Name, Folder, Extension;
  static PostFileInfo FromPath(const std::string& path);
  bool Exists() const;
};

struct LegacyMillMultiPartOptions {
  int32_t OutputStyle = 1;              // 1 work fixture offsets, 2 equally spaced offsets
  int32_t ToolPartScope = 1;            // 1 one part with all tools, 2 one tool on all parts
  int32_t InterPartTraversalPlane = 1;  // 1 full retract, 2 at CP3
  double RepeatOffset[3] = {0.0, 0.0, 0.0};
};

struct PostingSettings {
  PostFileInfo PostProcessorFile;
  std::map<int32_t, PostFileInfo> OutputFiles;  // key 1: the main NC file
  bool SelectedOps = false;                     // post only the selected operations
  uint64_t StartingProgramNumber = 0;
  uint64_t StartingSequenceNumber = 0;
  uint64_t SequenceIncrement = 0;
  bool UseComments = true;
  bool TCOptionalStops = false;
  bool MinimizeLineNumbers = true;
  bool OutputInMetric = false;
  bool ShowTextSidebar = false;
  int32_t MillMultiPartCount = 1;
  LegacyMillMultiPartOptions MillMultiPartOptions;
  int32_t LonghandMode = 0;
  bool AllowIncrementalUnsignedRotary = false;  // unsigned work-piece rotary words in incremental output
  std::string LastPostedFormFile, LastPostedOutputFile;
};
