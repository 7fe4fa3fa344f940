#pragma once
// The NC output of a posting run as the run driver and the record loop see it: the stack of
// output files, opening and closing the NC output, and the line writer. This form writes no
// file: the lines a run emits are kept in memory (newest main file only), which is what the
// run's own checks read. The files on disk come with the output-file subsystem.
#include <cstdint>
#include <string>
#include <vector>

class PostOutputFileStack {
 public:
  // Remembers the output folder and the main file's name; forgets earlier output.
  void Init(const std::string& folder, const std::string& mainName);
  // Starts a main file anew (an earlier text of it is dropped).
  void NewMain(const std::string& name);
  void Cleanup();

  const std::string& Folder() const { return folder_; }
  const std::string& MainName() const { return main_; }
  bool IsOpen() const { return open_; }
  // The lines emitted into the main file, without line ends.
  const std::vector<std::string>& Lines() const { return lines_; }

  // Line writer state.
  std::string lineBuffer;
  void Emit(const std::string& line) { lines_.push_back(line); }

 private:
  std::string folder_;
  std::string main_;
  bool open_ = false;
  std::vector<std::string> lines_;
};

PostOutputFileStack& PostFiles();

void OpenNcTape();
void CloseNcTape();
// Ends the run's output; `done` tells whether the run reached its end.
void ClosePost(bool done);
bool NcTapeIsOpen();

// Appends text to the pending NC line; verbatim text bypasses the output filter.
void Add(const char* text, bool verbatim);
void Add(const std::string& text, bool verbatim);
// Writes a finished line to the current file.
void EmitLine(const std::string& line);
