#pragma once
// The NC output of a posting run: the output files (main files, sub-program files, temporary
// sub-program files joined into the main file at the end) kept by one stack, and the line
// writer that fills the pending NC line and emits finished lines into the current file.
// A failed open, write or copy raises a post error naming the file, so a full disk never
// gives a short program reported as posted.
#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "post/output/subprogram_keys.h"

namespace Korvanex::PostEngine {
struct Command;
}

class PostOutputFile {
 public:
  PostOutputFile(std::string directory, std::string name);
  // Release: closes; deletes a discarded file, or turns marker bytes 8 and 11 of a kept file
  // into 120 zero bytes and one zero byte. A failure here goes to the alert log.
  ~PostOutputFile();
  PostOutputFile(const PostOutputFile&) = delete;
  PostOutputFile& operator=(const PostOutputFile&) = delete;

  // Opens for appending ("Unable to create output file<name>" when it cannot).
  void Open();
  // Ends a pending line first (without the end-of-block text).
  void Close();
  void Write(const std::string& text);
  void Append(PostOutputFile& source);
  void CopyTo(const std::string& path);
  void Remove();
  std::string Path() const { return directory + name; }
  void Flush();

  bool discard = false;
  FILE* file = nullptr;
  int32_t subIndex = 0;
  bool isOpen = false;
  bool renumbered = false;  // rewritten by the sequence-tag pass; cleared by every write
  bool hasMarkers = false;
  bool created = false;     // written: set when opened, cleared when removed
  SubprogramFileKeys subKeys;  // of a subprogram file, from its opening
  std::string directory;  // ends with '/'
  std::string name;

  void Finalise();  // the release's work; raises on failure
};
using PostOutputFilePtr = std::shared_ptr<PostOutputFile>;
// Whether any of the n bytes at s is one of the marker bytes (8 and 11) a kept file releases.
bool HoldsMarker(const char* s, size_t n);

class PostOutputFileStack {
 public:
  // Output folder (without a trailing '/') and the main file's name; forgets earlier lines.
  void Init(const std::string& folder, const std::string& mainName);
  // Opens the main file of that name: a new one replaces any file on disk, one opened before
  // in this run is appended to.
  void NewMain(const std::string& name);
  // Opens a sub-program file and makes it current: a named one (the captured line) in the
  // output folder, else a temporary "Tmp-%05d" file in the run's temporary folder.
  void NewSub();
  void Pop();
  void PopAll();
  // Appends the temporary sub-program files to the base main file (with subsFirst: the second
  // to the last, then the first) and releases them.
  void MergeSubs();
  void Select(int32_t index);
  void SaveSubAsFile(const PostOutputFilePtr& file);
  // mainName with the suffix before its last "." (PART.NC, -Flow2: PART-Flow2.NC).
  std::string SiblingName(const std::string& suffix) const;
  static PostOutputFilePtr Find(const std::string& path, const std::vector<PostOutputFilePtr>& list);
  void CloseCurrent();
  void OpenCurrent();
  PostOutputFilePtr GetCurrent() const { return current; }
  void CloseAll();
  // Releases every file; a failure goes to the alert log.
  void Cleanup();

  const std::string& Folder() const { return directory; }
  const std::string& MainName() const { return mainName; }
  bool IsOpen() const { return current && current->isOpen; }
  // The last lines emitted in this run (at most kKeptLines, oldest first), without line ends,
  // for the run's own checks and tests. The file holds the program: nothing kept here grows
  // with its length.
  std::vector<std::string> Lines() const;
  // How many lines were emitted in this run.
  uint64_t LineCount() const { return emitted_; }
  static constexpr size_t kKeptLines = 4096;

  PostOutputFilePtr current;
  PostOutputFilePtr base;
  std::string directory;
  std::string mainName;
  std::string currentName;
  std::deque<PostOutputFilePtr> subStack;
  std::vector<PostOutputFilePtr> files;
  std::vector<PostOutputFilePtr> tempSubs;
  std::vector<PostOutputFilePtr> namedSubs;
  // Every subprogram file opened by command 89 since the last merge (command 726), in opening order.
  std::vector<PostOutputFilePtr> subprogramFiles;

  // Line writer state.
  std::string lineBuffer;
  bool capture = false;
  std::string capturedLine;
  int32_t outputLineCount = 0;
  std::map<size_t, uint64_t> blockNumbers;  // by sub-program depth
  void Emit(const std::string& line);

 private:
  // A ring of the last lines: line k of the run sits at k % kKeptLines. A line of up to
  // kShortLine bytes is held in its slot, copied without a call; a longer one in the slot's
  // string, which keeps its storage (so it costs no allocation after one as long). Made whole at
  // the first line of a run.
  static constexpr size_t kShortLine = 24;
  struct KeptLine {
    size_t size = 0;
    char text[kShortLine];
    std::string longText;
  };
  std::vector<KeptLine> kept_;
  uint64_t emitted_ = 0;
  // Out of line, so that a short line's keeping sets up no frame.
  [[gnu::noinline]] void MakeRing();
  [[gnu::noinline]] static void KeepLong(KeptLine& kept, const std::string& line);
};

PostOutputFileStack& PostFiles();

bool OpenNcTape();
void CloseNcTape();
// Closes every file; without keepRunning also ends the run.
void ClosePost(bool keepRunning);
bool NcTapeIsOpen();

// Appends text to the pending NC line: unless verbatim, a control filter that is on turns every
// byte but tab and 32 to 126 into a blank. A pending string destination takes the text instead.
void Add(const char* text, bool verbatim);
void Add(const std::string& text, bool verbatim);
// Writes the finished line into the current file (or keeps it as the captured line).
void EmitLine();
void EmitLine(const std::string& line);  // the line buffer becomes this line first
// Text of several lines separated by carriage returns; each piece ends with C_EOL(true).
void AddTextLines(const std::string& text, bool verbatim);
void AddCommand(const Korvanex::PostEngine::Command& command);
void AddCommand(const Korvanex::PostEngine::Command& command, int32_t number);
// The line the dialog shows (the posting dialog is not part of the run yet).
void AddPostDialogOutputLine(const std::string& line);
