#pragma once
// Processes coming into the open part: the receiving side of a process-file load (processes,
// their custom data and the tools they use), and the process clipboard that moves the selected
// processes between parts through a process file in the system-files folder.
#include <cstdint>
#include <vector>

constexpr const char* kProcessClipFileName = "_procs_clip.prc2";
constexpr const char* kProcessClipFormat = "MARSK_PROCS";
constexpr const char* kAppVersionClipFormat = "MARSK_APP_VERS";

// One incoming transfer. records: stored process records (3,851 bytes each; +2 is the tool
// number in the source part; a trailing part record is ignored); plain/stream: the custom-data
// blocks the records address (null when the file has none); srcTools: the source part's tool
// list; srcFile: the source part, open as a resource file.
struct IncomingProcesses {
  int16_t srcFile = -1;
  const std::vector<uint8_t>* records = nullptr;
  const std::vector<uint8_t>* plain = nullptr;
  const std::vector<uint8_t>* stream = nullptr;
  const std::vector<uint8_t>* srcTools = nullptr;
};

// Numbers incoming processes from start (0: after the last unselected process, the selected
// ones replaced). Numbers in use are skipped and never overwritten; records that find no number
// up to 99 are skipped, logged and reported once. Always true.
bool CopyProcessesToPart(const IncomingProcesses& in, int16_t start, int32_t opt1, int32_t opt2);
// Imports every complete tool of the source list once, units reconciled. Always true.
bool CopyToolsToPart(int16_t srcFile, const std::vector<uint8_t>& srcTools, int32_t opt1,
                     int32_t opt2, int32_t opt3);

// The process list's Copy, Cut and Paste.
void CopyProcessesToClipboard();
void CutProcessesToClipboard();
void PasteProcessesFromClipboard();
// Cut: the front list window set to the process kind and its selection deleted with
// confirmation (the shell fills it; empty: nothing deleted).
void SetProcessCutDeleter(void (*deleteSelected)());
