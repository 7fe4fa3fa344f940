// Every function the internal interface's headers declare is in the export table and in this
// program's dynamic symbol table, as it is in the program's.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "plugins/internal/qvi_exports.h"

namespace {

// Collects the function names found in the text of three headers and holds them against the table
// from QviExports and against dlsym. ReadHeader supplies the text, and the test builds one set of
// declared and one of listed names, which must be equal, so a name missing on either side fails.
std::string ReadHeader(const std::string& name) {
  // The folder and the name are joined without a separator, so KV_QVI_HEADER_DIR has to end in
  // one.
  std::ifstream in(std::string(KV_QVI_HEADER_DIR) + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(InternalExports, EveryDeclaredFunctionIsExported) {
  // Matches on text alone: a prefixed name followed by a parenthesis counts as declared even
  // inside a comment.
  const std::regex decl(R"(\b((?:qvi|qv_cdc|pxa)_\w+)\s*\()");
  std::set<std::string> declared;
  for (const char* header : {"qvi.h", "qv_cdc.h", "pxa.h"}) {
    const std::string text = ReadHeader(header);
    ASSERT_FALSE(text.empty()) << header;
    for (std::sregex_iterator it(text.begin(), text.end(), decl), end; it != end; ++it)
      declared.insert((*it)[1].str());
  }
  ASSERT_EQ(declared.count("qvi_GetTrOpInfoSize"), 1u) << "no declarations read";
  size_t count = 0;
  const QvExport* rows = QviExports(&count);
  std::set<std::string> listed;
  for (size_t i = 0; i < count; ++i) {
    EXPECT_TRUE(listed.insert(rows[i].name).second) << rows[i].name << " is listed twice";
    EXPECT_NE(rows[i].address, nullptr) << rows[i].name;
  }
  EXPECT_EQ(listed, declared);
  for (const std::string& name : declared) EXPECT_NE(dlsym(RTLD_DEFAULT, name.c_str()), nullptr) << name;
}

}  // namespace
