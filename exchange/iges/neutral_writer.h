#pragma once
// The small IGES-form file the advanced 3-D engine reads its list of heights from: a chain of
// line entities (110) along the Z axis, in the layout of the part's IGES export, with fixed
// global values that name it "Exchange 1.0" and the part's units (no conversion). Directory
// and Parameter lines are spooled beside the file ("<base>.dir", "<base>.dat", the base being
// the name up to its first ".igs") and copied in before the Terminate line.
//
// The engine may call from its own threads: one writer's calls are serialised by its mutex;
// writers of different files share nothing.
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "exchange/iges/iges_lines.h"

class ExchangeWriter : private IgesLineSink {
 public:
  explicit ExchangeWriter(std::string fileName);
  ~ExchangeWriter() override;
  ExchangeWriter(const ExchangeWriter&) = delete;
  ExchangeWriter& operator=(const ExchangeWriter&) = delete;

  // Writes the whole file for the heights (part units, at least two: the first only starts the
  // chain). True when the file was written whole; on any failure (fewer than two heights, a
  // file that does not open, a line that is not written, a spool that cannot be read back) the
  // files this call created are removed, the reason goes to the log, and the answer is false,
  // so the engine never takes a cut file for its answer.
  bool WriteHeights(const std::vector<double>& heights);

  // The spool names for a file name.
  static std::string DirSpoolName(const std::string& fileName);
  static std::string DatSpoolName(const std::string& fileName);

 private:
  bool PutLine(IgesSection section, const std::string& line) override;
  void SetGlobals();
  bool CopySpool(std::FILE*& spool, const std::string& path);
  void CloseAll();

  std::string fileName_;
  IgesLines lines_;
  std::FILE* main_ = nullptr;
  std::FILE* dir_ = nullptr;
  std::FILE* dat_ = nullptr;
  std::mutex mutex_;
};
