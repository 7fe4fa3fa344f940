#pragma once
// Ending NC lines: the line prefix, the sequence number drawn for the line, the end-of-record
// text and the case of the line's letters; the sequence counters of the output file levels and
// the small commands that write fixed pieces of line text.
#include <cstdint>
#include <string>

struct LineEndState {
  std::string linePrefix;      // at most 20 characters
  std::string sequenceText;    // of the line being built; empty when it has none
  std::string sequencePrefix;  // written in front of each sequence number
  bool divertLine = false;     // ended lines are held instead of written
  bool suppressLines = false;  // ended lines are dropped
  bool keepLetterCase = false; // ended lines keep their lower-case letters
  int32_t rememberedSequenceNumber = 0;
  int16_t subCallSequence = 0;
  std::string heldLine;        // the last line ended while lines were diverted
};
LineEndState& LineEnd();
// The state a program starts with.
void ResetLineEndState();

inline constexpr int32_t kSequenceMaximum = 2000000;

// The output file level whose counter numbers the lines: the current sub-program level when the
// post numbers each sub-program file by itself, else 0.
int32_t SequenceLevel();
// The next sequence number of a level (level 0: the run's counter).
uint64_t& SequenceCounter(int32_t level);

// Command 38: the sequence text of the next line; the counter advances, back to the start
// number after the maximum.
void NextSequenceNumber();
// Label formats are taken in their metric variant.
bool UseMetricFormats();

// Adds the line ending rows (commands 15, 16, 38, 39, 97, 156, 157, 164, 166, 167, 168, 192)
// to the command table.
void RegisterLineEndBuiltins();
