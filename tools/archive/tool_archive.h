#pragma once
// Tool archives: a tool list (cell index -> tool) as the text of one wide-character XML
// archive, and back. Every tool, option and shank writes and reads itself; this is the frame
// around them: the root "temp_map", the items, the text of the carriers (UTF-8 bytes without
// byte-order mark or NUL) and the checks that keep a foreign or corrupt text from handing on a
// tool it should not.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace QVTools {

class QV_MarskTool;

// Tools to write, by cell index; the caller keeps them.
using ToolListOut = std::map<int32_t, const QV_MarskTool*>;
// Tools read, by cell index; each a new object the caller owns.
using ToolListIn = std::map<int32_t, std::unique_ptr<QV_MarskTool>>;

// The archive text of a tool list; 0 when written, else non-zero with the archive's message in
// error and text unchanged. The text ends with the root's end tag and one line feed.
int32_t WriteToolArchive(const ToolListOut& tools, std::wstring& text, std::string& error);

// Reads a tool list; 0 when read, each tool's cell index set to its key. On failure non-zero,
// the message in error, tools empty and every object made by the read freed.
int32_t ReadToolArchive(const std::wstring& text, ToolListIn& tools, std::string& error);
// The same from the bytes of a carrier: UTF-8 up to the first NUL or the end. A text longer than
// kMaxToolArchiveBytes is refused before it is converted ("the tool archive is larger than
// 16 MB"): an archive is a few kilobytes a tool, and reading one takes many times its size.
inline constexpr size_t kMaxToolArchiveBytes = size_t{16} << 20;
int32_t ReadToolArchiveBytes(const void* data, size_t len, ToolListIn& tools, std::string& error);

// A single tool as the archive's root pointer "ptr" (the default tools); the same rules.
int32_t WriteSingleToolArchive(const QV_MarskTool* tool, std::wstring& text, std::string& error);
int32_t ReadSingleToolArchive(const std::wstring& text, std::unique_ptr<QV_MarskTool>& tool,
                              std::string& error);
// The same from the bytes of a carrier, as ReadToolArchiveBytes reads them.
int32_t ReadSingleToolArchiveBytes(const void* data, size_t len, std::unique_ptr<QV_MarskTool>& tool,
                                   std::string& error);

// UTF-8 of a wide text (code points above U+10FFFF and surrogates become U+FFFD).
std::string ToolTextToUtf8(const std::wstring& text);
// Wide text of UTF-8 bytes up to the first NUL or len; false for a malformed sequence.
bool ToolTextFromUtf8(const void* data, size_t len, std::wstring& text);

}  // namespace QVTools
