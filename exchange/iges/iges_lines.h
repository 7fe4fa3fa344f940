#pragma once
// The fixed-column line layer of the IGES writers: tokens gathered into 72-column lines (64 in
// the Parameter section, whose columns 65 to 72 hold the entity's Directory pointer), each line
// ended by its section letter and sequence number, the Directory entry's two lines, and the
// Start and Terminate lines. Where finished lines go is the sink's business, so the part's IGES
// export and the neutral height file share one layout.
#include <cstdint>
#include <string>

enum IgesSection : int { kIgesStart = 0, kIgesGlobal = 1, kIgesDirectory = 2, kIgesParameter = 3, kIgesTerminate = 4 };

class IgesLineSink {
 public:
  virtual ~IgesLineSink() = default;
  // One finished 80-column line of the section, without a line end; false when it could not be
  // written.
  virtual bool PutLine(IgesSection section, const std::string& line) = 0;
};

// The fields of a Directory entry that the writers choose.
struct IgesDirFields {
  int type = 0, level = 0, matrix = 0;
  const char* status = "00000000";
  int colour = 0, form = 0;
};

class IgesLines {
 public:
  explicit IgesLines(IgesLineSink& sink) : sink_(sink) {}

  // Counters 0, Directory pointer 1, an empty line in the Start section.
  void Reset();
  void SetDelimiters(const std::string& param, const std::string& record);
  const std::string& paramDelim() const { return paramDelim_; }
  const std::string& recordDelim() const { return recordDelim_; }

  void SetSection(IgesSection s) { section_ = s; }
  IgesSection section() const { return section_; }
  int32_t count(IgesSection s) const { return counter_[s]; }
  // True once the sink refused a line.
  bool failed() const { return failed_; }

  // The buffered line, padded, with its tail, to the sink.
  void FlushLine();
  // A token moves to the next line whole when it does not fit the data columns; only a token
  // longer than a whole line (a long Hollerith text) goes on across lines.
  void AppendToken(const std::string& t);
  void PutDelim();
  void PutInt(long v);
  void PutReal(double v);  // 15 significant digits (IgesRealText)
  void PutPoint(double x, double y, double z);
  // Hollerith text and a delimiter; an empty text writes the delimiter alone.
  void PutString(const std::string& text);
  // The last parameter: the record delimiter in place of the parameter one, the line flushed;
  // in the Parameter section the Directory pointer moves on to the next entry (+2).
  void EndRecord();
  // The Parameter section begins an entity of the type.
  void BeginEntity(int type);
  // The entity's two Directory lines for the Parameter lines since BeginEntity; the label is
  // fitted to 8 columns. Returns the Directory pointer of the entry (its first line).
  int32_t WriteDirEntry(const IgesDirFields& d, const std::string& label);
  // The one empty Start line.
  void WriteStartSection();
  // "S%7dG%7dD%7dP%7d" with the counts, as the Terminate line.
  void WriteTerminateSection();

 private:
  size_t Width() const { return section_ == kIgesParameter ? 64 : 72; }

  IgesLineSink& sink_;
  std::string paramDelim_ = ",", recordDelim_ = ";";
  IgesSection section_ = kIgesStart;
  std::string buffer_;
  int32_t counter_[5] = {};
  int32_t firstParam_ = 0;
  int32_t de_ = 1;
  bool failed_ = false;
};
