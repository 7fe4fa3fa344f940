#pragma once
// The text files of the contour engine comparison run: their common header, the run block, the
// parameter file's header, the reader of one Duz3 level record of a result file, the extension
// cutter of every report name, and the re-check of the runs a result file marks as different.
#include <cstdint>
#include <ctime>
#include <iosfwd>
#include <string>

// Cuts name at its last "." when the text after it equals extension without regard to case.
void StripFileExtension(char* name, const char* extension);

// An empty line, 84 "*", two empty lines, " PART NAME: " part, four blanks and the date in
// asctime form, then a line break.
void WriteContourFileHeader(std::ostream& out, const std::string& part, std::time_t when);
// The run block: " ToolType   " kind, " Diameter   ", " Corner Rad ", " Z Top\t   " (tab and
// zTopGap blanks), " Z Bottom   ", " Z Step     ", " Tolerance  ", two line breaks, a line of
// stars and three line breaks.
void WriteContourRunBlock(std::ostream& out, const char* kind, double diameter, double corner, double zTop,
                          double zBottom, double zStep, double tolerance, int zTopGap);

// Creates (or empties) the parameter file and writes "OPERATION " op, "OLD ZRECALC OFF" and
// "TESTS:".
void WriteContourParamHeader(int16_t op);

// Reads forward to the level record of run whose Z lies within tolerance of z; the outputs are
// left unchanged when there is none before a later run's record or the end of the stream.
bool ReadDuz3ResultRecord(std::istream& in, int32_t run, double z, double tolerance, int32_t& loops,
                          int32_t& features, double& length, bool& net);

// Computes again, with the Duz3 engine and then the face sections, every run that the result
// file (chosen by "GEN2", "DUZ3" or "MASTER") marks as different, and writes the runs that still
// differ to PART + "_BAD.txt".
void RecheckDifferentRuns(int16_t process, int32_t engineMode, bool passFlag);
