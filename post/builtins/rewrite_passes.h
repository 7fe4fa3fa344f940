#pragma once
// Passes that rewrite NC text already written, for numbers a post only knows later: the
// resequencing pass fills "?" placeholders with sequence numbers, the renumbering pass writes
// block-skip labels from renumber markers, and the sequence-tag pass numbers the lines of every
// changed output file and resolves the tag references in them. The rewritten text goes through
// the ordinary line writer, which ends its lines with the end-of-record text; the text of the
// file keeps the one line prefix and the letter case it was written with, and only the numbers
// and texts a pass puts in are cased as new text.
//
// A pass never loses the NC file: the file and the pass's temporary files are read completely
// before anything is replaced, an unreadable one raises "Unable to read output file" with its
// name, the new text is written beside the file and replaces it with one rename, and the
// temporary files in the working folder are deleted at the end, also after a failure.
#include <cstdint>
#include <cstdio>

// The byte command 98 writes, whose positions the renumbering pass turns into labels.
inline constexpr unsigned char kRenumberMarker = 198;

// Command 73: every "?" of the current NC file becomes the next sequence number.
void C_ResequenceFile();
// Command 78: block-skip labels of the current NC file from its renumber markers.
void C_RenumberFile();
// Command 98: the renumber marker, raw.
void C_WriteRenumberMarker();
// Command 301: every output file written since its last rewrite gets its sequence numbers and
// tag references resolved.
void C_RetagSequenceNumbers();

// The file operations of the passes: the C library's unless a test injects a fault. Null
// members restore the C library's; returns the operations it replaces.
struct RewriteFileOps {
  FILE* (*openForReading)(const char* path) = nullptr;
  int (*rename)(const char* from, const char* to) = nullptr;
};
RewriteFileOps SetRewriteFileOps(RewriteFileOps ops);

// Adds the rows of commands 73, 78, 98 and 301 to the command table.
void RegisterRewritePassBuiltins();
