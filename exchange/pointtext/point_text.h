#pragma once
// Point list files: plain text, one 3-D point per line.
//
// The writer puts each point as "%.5f %.5f %.5f" and a carriage return alone (no line feed):
// x, y and z of the point record with five decimals and single spaces between them.
//
// The reader takes numbers separated by spaces or tabs; a carriage return ends a point. Line
// feeds, the other control characters and the bytes 128 to 254 are ignored wherever they are;
// a Ctrl-Z byte (0x1A) or the end of the file ends the file. A number is any run of the
// characters 0x21 to 0x7F converted with atof, so a word that is not a number counts as 0. A
// line of fewer than three numbers keeps the previous point's remaining coordinates (the first
// point starts from 0, 0, 0), and a fourth number on a line starts the next point.
#include <cstdint>
#include <cstdio>

#include "platform/vecmat.h"

// Opens the file and reads its points into point entities through one import run. False, with
// the part unchanged, when the file cannot be opened; true once the run has ended (a stop asked
// for during the read keeps what was read before it).
bool ImportPointFile(const char* path);

// Where the read loop hands each point; null: the import (a new point entity).
using PointFileSink = void (*)(const TPt3d& point);
void SetPointFileSink(PointFileSink sink);
// The file the reader reads (ImportPointFile sets it; a caller with a file of its own, a memory
// file among them, may set it before ReadPointFile). Null: nothing is read.
void SetPointReaderFile(std::FILE* file);

// The read loop over the reader's file from its start: the progress title, the points, the
// progress complete. False when the user stopped it.
bool ReadPointFile();
// One number from the reader's file. endOfLine is set when a carriage return, a Ctrl-Z or the
// end of the file ended it.
double ReadPointNumber(bool& endOfLine);
// Whether the last ReadPointNumber collected any character, and whether the file has ended.
bool PointNumberWasRead();
bool PointFileEnded();

// Every point of the part, workgroup by workgroup, into the file. False when no workgroup has
// a point slot (no file is made), when the file cannot be made or written, or when the user
// stops the export; the file of that name is then left as it was. The output is written under a
// temporary name beside it and renamed over it once complete.
bool ExportPointFile(const char* path);

class TextFile;
// The text of every point that is not deleted, written with one write. False when the user
// stopped it (nothing is written) or the write failed.
bool WritePointFile(TextFile& file);
