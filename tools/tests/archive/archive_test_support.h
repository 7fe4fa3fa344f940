#pragma once
// Tool archive tests: one tool of every built-in kind, writing and reading through the frame,
// and small edits of archive texts (old versions, corrupt texts).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/archive/tool_archive.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"

namespace archivetest {

using namespace QVTools;

// A new tool of every built-in kind, in type order.
inline std::vector<std::unique_ptr<QV_MarskTool>> EveryKind() {
  RegisterToolKinds();
  std::vector<std::unique_ptr<QV_MarskTool>> tools;
  for (int32_t type : {0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,
                       15,  16,  17,  18,  19,  20,  22,  23,  24,  25,  200, 201, 202, 203, 204,
                       205, 206, 207, 208, 209, 210, 211, 212, 213, 214, 215, 216, 217, 218}) {
    QV_MarskTool* tool = CreateToolOfKind(ToolType(type), "", nullptr);
    EXPECT_NE(tool, nullptr) << type;
    if (tool) tools.emplace_back(tool);
  }
  return tools;
}

inline std::wstring WriteList(const ToolListOut& tools) {
  std::wstring text;
  std::string error;
  EXPECT_EQ(WriteToolArchive(tools, text, error), 0) << error;
  return text;
}

inline std::wstring WriteOne(const QV_MarskTool& tool, int32_t key = 0) {
  return WriteList({{key, &tool}});
}

// Reads text; the error text when it fails, "" when it reads.
inline std::string ReadError(const std::wstring& text, ToolListIn* out = nullptr) {
  ToolListIn tools;
  std::string error;
  if (ReadToolArchive(text, tools, error) == 0) {
    if (out) *out = std::move(tools);
    return "";
  }
  EXPECT_TRUE(tools.empty());
  return error.empty() ? "failed" : error;
}

// Replaces the first occurrence of `from` after `after` (which must occur) by `to`.
inline std::wstring Edit(std::wstring text, const std::wstring& from, const std::wstring& to,
                         const std::wstring& after = L"") {
  size_t start = 0;
  if (!after.empty()) {
    start = text.find(after);
    EXPECT_NE(start, std::wstring::npos) << "no " << std::string(after.begin(), after.end());
    if (start == std::wstring::npos) return text;
  }
  const size_t at = text.find(from, start);
  EXPECT_NE(at, std::wstring::npos) << "no " << std::string(from.begin(), from.end());
  if (at == std::wstring::npos) return text;
  return text.replace(at, from.size(), to);
}

// Removes the whole line that holds the first `element` start tag after `after`.
inline std::wstring DropLine(std::wstring text, const std::wstring& element,
                             const std::wstring& after = L"") {
  const size_t start = after.empty() ? 0 : text.find(after);
  const size_t at = text.find(L"<" + element + L">", start);
  EXPECT_NE(at, std::wstring::npos);
  if (at == std::wstring::npos) return text;
  const size_t begin = text.rfind(L'\n', at) + 1;
  const size_t end = text.find(L'\n', at);
  return text.erase(begin, end - begin + 1);
}

// The class id written in the first `attr`="n" after `element`.
inline int ClassIdAt(const std::wstring& text, const std::wstring& element) {
  const size_t at = text.find(L"<" + element + L" class_id=\"");
  EXPECT_NE(at, std::wstring::npos);
  if (at == std::wstring::npos) return -1;
  return std::stoi(text.substr(at + element.size() + 12));
}

// Class ids from `from` on shifted down by `by`, as a writer numbers them when `by` classes
// before them are absent.
inline std::wstring ShiftClassIds(const std::wstring& text, int from, int by) {
  std::wstring out;
  size_t pos = 0;
  while (true) {
    size_t a = text.find(L"class_id", pos);
    if (a == std::wstring::npos) break;
    const size_t q = text.find(L'"', a);
    const size_t e = text.find(L'"', q + 1);
    out.append(text, pos, q + 1 - pos);
    const int id = std::stoi(text.substr(q + 1, e - q - 1));
    out += std::to_wstring(id >= from ? id - by : id);
    pos = e;
  }
  out.append(text, pos, std::wstring::npos);
  return out;
}

}  // namespace archivetest
