// The part type registered with the desktop in private data and config folders: the files read
// back with the test's own readers, a second run that changes nothing, the other lines of
// mimeapps.list kept, and a folder that cannot be written ending the registration.
#include "app/desktop_registration.h"

#include <sys/stat.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "app_test_support.h"

namespace apptest {
namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// key=value lines of one [section] of a desktop-entry-style file.
std::map<std::string, std::string> Section(const std::string& text, const std::string& name) {
  std::map<std::string, std::string> out;
  std::istringstream in(text);
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] == '[') {
      inside = line == "[" + name + "]";
      continue;
    }
    const size_t eq = line.find('=');
    if (inside && eq != std::string::npos) out[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return out;
}

// The value of attribute `attr` of the first element `tag`, or of its text when attr is empty.
std::string Xml(const std::string& text, const std::string& tag, const std::string& attr) {
  const size_t at = text.find("<" + tag);
  if (at == std::string::npos) return "<none>";
  if (attr.empty()) {
    const size_t open = text.find('>', at) + 1;
    return text.substr(open, text.find("</" + tag, open) - open);
  }
  const size_t a = text.find(attr + "=\"", at);
  if (a == std::string::npos || a > text.find('>', at)) return "<none>";
  const size_t v = a + attr.size() + 2;
  return text.substr(v, text.find('"', v) - v);
}

ino_t Inode(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST(DesktopNames, MimeTypeAndExecQuoting) {
  EXPECT_EQ(DesktopMimeType("Korvanex.Document"), "application/x-korvanex-document");
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"/usr/bin/korvanex", "/usr/bin/korvanex"},
      {"/opt/My Programs/korvanex", "\"/opt/My Programs/korvanex\""},
      {"/opt/a$b/korvanex", "\"/opt/a\\\\$b/korvanex\""},
      {"/opt/100%/k", "/opt/100%%/k"},
      {"/opt/q\"x/k", "\"/opt/q\\\\\"x/k\""},
      {"/opt/back\\slash", "\"/opt/back\\\\\\\\slash\""},
  };
  for (const Case& c : cases) EXPECT_EQ(DesktopExecArgument(c.in), c.out) << c.in;
}

TEST(DesktopNames, MimeAppsDefaultIsSetOnlyWhenMissingEmptyOrOther) {
  const std::string t = "application/x-korvanex-document";
  struct Case {
    std::string in, out;
  } cases[] = {
      {"", "[Default Applications]\n" + t + "=korvanex.desktop\n"},
      {"[Added Associations]\ntext/plain=gedit.desktop;\n",
       "[Added Associations]\ntext/plain=gedit.desktop;\n\n[Default Applications]\n" + t + "=korvanex.desktop\n"},
      {"[Default Applications]\ntext/plain=gedit.desktop\n\n[Added Associations]\nimage/png=eog.desktop;\n",
       "[Default Applications]\ntext/plain=gedit.desktop\n" + t + "=korvanex.desktop\n\n[Added Associations]\nimage/png=eog.desktop;\n"},
      {"[Default Applications]\n" + t + "=\n", "[Default Applications]\n" + t + "=korvanex.desktop\n"},
      {"[Default Applications]\n" + t + "=other.desktop\n# a comment\n",
       "[Default Applications]\n" + t + "=korvanex.desktop\n# a comment\n"},
      {"[Default Applications]\n" + t + "=korvanex.desktop;other.desktop;\n",
       "[Default Applications]\n" + t + "=korvanex.desktop;other.desktop;\n"},
      // In another section the entry is not the default.
      {"[Added Associations]\n" + t + "=other.desktop;\n",
       "[Added Associations]\n" + t + "=other.desktop;\n\n[Default Applications]\n" + t + "=korvanex.desktop\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(MimeAppsWithDefault(c.in, t), c.out) << c.in;
}

class DesktopRegistrationTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    data_ = root_ + "data";
    config_ = root_ + "cfg";
    SaveEnv("XDG_DATA_HOME", data_);
    SaveEnv("XDG_CONFIG_HOME", config_);
    SaveEnv("PATH", root_ + "nobin");  // no cache tool: the refresh is only logged
    fs::create_directories(root_ + "icons");
    std::ofstream(root_ + "icons/korvanex.png", std::ios::binary) << "program-icon";
    reg_ = {"Korvanex.Document", "Korvanex part", ".ekvx", "/opt/My Korvanex/korvanex", root_ + "icons/"};
  }
  std::string data_, config_;
  DesktopRegistration reg_;
};

TEST_F(DesktopRegistrationTest, WritesTheTypeTheIconTheEntryAndTheDefault) {
  fs::create_directories(config_);
  std::ofstream(config_ + "/mimeapps.list") << "[Added Associations]\ntext/plain=gedit.desktop;\n";
  ASSERT_TRUE(RegisterDesktopAssociation(reg_));

  const std::string package = Slurp(data_ + "/mime/packages/korvanex-document.xml");
  EXPECT_EQ(Xml(package, "mime-type", "type"), "application/x-korvanex-document");
  EXPECT_EQ(Xml(package, "comment", ""), "Korvanex part");
  EXPECT_EQ(Xml(package, "glob", "pattern"), "*.ekvx");
  EXPECT_EQ(Xml(package, "icon", "name"), "application-x-korvanex-document");
  // No document icon ships here: the program's own is the type's.
  EXPECT_EQ(Slurp(data_ + "/icons/hicolor/48x48/mimetypes/application-x-korvanex-document.png"), "program-icon");

  const auto entry = Section(Slurp(data_ + "/applications/korvanex.desktop"), "Desktop Entry");
  EXPECT_EQ(entry.at("Type"), "Application");
  EXPECT_EQ(entry.at("Exec"), "\"/opt/My Korvanex/korvanex\" -dde %f");
  EXPECT_EQ(entry.at("MimeType"), "application/x-korvanex-document;");
  EXPECT_EQ(entry.count("Actions"), 0u);  // no print verbs

  const std::string list = Slurp(config_ + "/mimeapps.list");
  EXPECT_EQ(Section(list, "Default Applications").at("application/x-korvanex-document"), "korvanex.desktop");
  EXPECT_EQ(Section(list, "Added Associations").at("text/plain"), "gedit.desktop;");
  EXPECT_FALSE(fs::exists(config_ + "/mimeapps.list.tmp"));

  // With a document icon, that one.
  std::ofstream(root_ + "icons/korvanex-document.png", std::ios::binary) << "document-icon";
  ASSERT_TRUE(RegisterDesktopAssociation(reg_));
  EXPECT_EQ(Slurp(data_ + "/icons/hicolor/48x48/mimetypes/application-x-korvanex-document.png"), "document-icon");
}

TEST_F(DesktopRegistrationTest, ASecondRunChangesNothing) {
  ASSERT_TRUE(RegisterDesktopAssociation(reg_));
  const std::string files[] = {data_ + "/mime/packages/korvanex-document.xml",
                               data_ + "/icons/hicolor/48x48/mimetypes/application-x-korvanex-document.png",
                               data_ + "/applications/korvanex.desktop", config_ + "/mimeapps.list"};
  std::vector<std::pair<ino_t, std::string>> before;
  for (const std::string& f : files) before.push_back({Inode(f), Slurp(f)});
  ASSERT_TRUE(RegisterDesktopAssociation(reg_));
  for (size_t i = 0; i < std::size(files); ++i) {
    EXPECT_NE(before[i].first, 0u) << files[i];
    EXPECT_EQ(Inode(files[i]), before[i].first) << files[i];  // not even rewritten
    EXPECT_EQ(Slurp(files[i]), before[i].second) << files[i];
  }
}

TEST_F(DesktopRegistrationTest, AFolderThatCannotBeWrittenEndsTheRegistration) {
  // The data home lies under a plain file: no folder can be made there, whoever runs the test.
  std::ofstream(root_ + "blocker") << "x";
  SaveEnv("XDG_DATA_HOME", root_ + "blocker/data");
  EXPECT_FALSE(RegisterDesktopAssociation(reg_));
  EXPECT_FALSE(fs::exists(config_ + "/mimeapps.list"));  // nothing after the failed write
  // The config folder blocked: the files before it are written, the default is not.
  SaveEnv("XDG_DATA_HOME", data_);
  SaveEnv("XDG_CONFIG_HOME", root_ + "blocker/cfg");
  EXPECT_FALSE(RegisterDesktopAssociation(reg_));
  EXPECT_TRUE(fs::exists(data_ + "/applications/korvanex.desktop"));
  // A mimeapps.list that cannot be read as a file is never replaced.
  SaveEnv("XDG_CONFIG_HOME", config_);
  fs::create_directories(config_ + "/mimeapps.list/kept");
  EXPECT_FALSE(RegisterDesktopAssociation(reg_));
  EXPECT_TRUE(fs::is_directory(config_ + "/mimeapps.list/kept"));
}

}  // namespace
}  // namespace apptest
