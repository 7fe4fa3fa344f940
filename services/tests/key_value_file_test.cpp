#include "services/key_value_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "services/log.h"
#include "services/tests/test_support.h"

namespace {

using Entries = std::map<std::string, std::string>;

std::vector<std::string>& LogLines() {
  static std::vector<std::string> lines;
  return lines;
}
void Capture(bool, const std::string& line) { LogLines().push_back(line); }

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void Write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class KeyValueFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LogLines().clear();
    KvSetLogSink(Capture);
  }
  void TearDown() override { KvSetLogSink(nullptr); }
  TempFolder dir_;
};

TEST_F(KeyValueFileTest, LoadReadsWordPairs) {
  const std::string longKey(300, 'k');
  const std::string longValue(256, 'v');
  struct Case {
    const char* what;
    std::string text;
    Entries expected;
  };
  const Case cases[] = {
      {"tab separated", "Trace\t1\nLevel\t2\n", {{"Level", "2"}, {"Trace", "1"}}},
      {"blank instead of tab", "Trace 1\nLevel   2", {{"Level", "2"}, {"Trace", "1"}}},
      {"CR LF line ends", "Trace\t1\r\nLevel\t2\r\n", {{"Level", "2"}, {"Trace", "1"}}},
      {"a key read twice keeps its last value", "A\t1\nB\t2\nA\t3\n", {{"A", "3"}, {"B", "2"}}},
      {"a key without a value is dropped", "A\t1\nB\n", {{"A", "1"}}},
      {"empty file", "", {}},
      {"a long key is cut and the pairs stay in step", "A\t1\n" + longKey + "\t2\nB\t3\n",
       {{"A", "1"}, {std::string(255, 'k'), "2"}, {"B", "3"}}},
      {"a long value is cut and the pairs stay in step", "A\t" + longValue + "\nB\t3\n",
       {{"A", std::string(255, 'v')}, {"B", "3"}}},
  };
  for (const Case& c : cases) {
    const std::string path = dir_ / "case.opt";
    Write(path, c.text);
    KeyValueFile kv(path.c_str(), 0);
    EXPECT_EQ(kv.Entries(), c.expected) << c.what;
    EXPECT_EQ(kv.Count(), int(c.expected.size())) << c.what;
    EXPECT_EQ(kv.Path(), path) << c.what;
  }
}

TEST_F(KeyValueFileTest, ACutWordIsLoggedWithItsLine) {
  const std::string path = dir_ / "cut.opt";
  Write(path, "A\t1\nB\t2\n" + std::string(400, 'x') + "\t3\n");
  KeyValueFile kv(path.c_str(), 0);
  ASSERT_EQ(LogLines().size(), 1u);
  EXPECT_NE(LogLines()[0].find(path + ": line 3: a key longer than 255"), std::string::npos)
      << LogLines()[0];
  EXPECT_EQ(kv.GetInt(std::string(255, 'x').c_str()), 3);
}

TEST_F(KeyValueFileTest, LoadForgetsTheOldEntriesAndKeepsThePathOfAMissingFile) {
  const std::string path = dir_ / "a.opt";
  Write(path, "A\t1\n");
  KeyValueFile kv(path.c_str(), 0);
  const std::string missing = dir_ / "missing.opt";
  kv.Load(missing.c_str());
  EXPECT_EQ(kv.Count(), 0);
  EXPECT_EQ(kv.Path(), missing);
  kv.SetInt("A", 5);
  kv.Load(nullptr);  // a null path changes nothing
  EXPECT_EQ(kv.GetInt("A"), 5);
  EXPECT_EQ(kv.Path(), missing);
}

TEST_F(KeyValueFileTest, NumbersAreReadFromTheLeadingNumberOfTheValue) {
  struct Case {
    const char* value;
    int asInt;
    double asDouble;
  };
  const Case cases[] = {
      {"12abc", 12, 12.0}, {"-3.75", -3, -3.75}, {"abc", 0, 0.0},
      {"+7", 7, 7.0},      {"0x10", 0, 16.0},    {"2.5e2", 2, 250.0},
      {"99999999999", 2147483647, 99999999999.0},
  };
  KeyValueFile kv;
  for (const Case& c : cases) {
    kv.SetString("V", c.value);
    EXPECT_EQ(kv.GetInt("V"), c.asInt) << c.value;
    EXPECT_DOUBLE_EQ(kv.GetDouble("V"), c.asDouble) << c.value;
    EXPECT_STREQ(kv.GetString("V"), c.value);
  }
}

TEST_F(KeyValueFileTest, MissingAndNullKeysReadAsNothing) {
  KeyValueFile kv;
  kv.SetInt("A", 4);
  for (const char* key : {static_cast<const char*>(nullptr), "B", "a", "A "}) {
    EXPECT_EQ(kv.GetInt(key), 0);
    EXPECT_EQ(kv.GetDouble(key), 0.0);
    EXPECT_EQ(kv.GetString(key), nullptr);
    EXPECT_FALSE(kv.Has(key));
  }
  EXPECT_TRUE(kv.Has("A"));
  kv.SetInt(nullptr, 1);
  kv.SetFloat(nullptr, 1);
  kv.SetString(nullptr, "x");
  kv.SetString("C", nullptr);
  EXPECT_EQ(kv.Count(), 1);
}

TEST_F(KeyValueFileTest, TheDestructorWritesTheEntriesInKeyOrder) {
  const std::string path = dir_ / "out.opt";
  {
    KeyValueFile kv(path.c_str());
    EXPECT_EQ(kv.WriteBack(), 1);
    kv.SetInt("b", -12);
    kv.SetFloat("ab", 0.1f);
    kv.SetString("a", "text");
    kv.SetFloat("B", 2.5f);
    kv.SetInt("b", 3);  // replaces
  }
  // Byte order: capitals first, a shorter key before a longer one that starts with it; "%f" of
  // the single-precision value.
  EXPECT_EQ(ReadAll(path), "B\t2.500000\na\ttext\nab\t0.100000\nb\t3\n");
  KeyValueFile back(path.c_str(), 0);
  EXPECT_EQ(back.Entries(), (Entries{{"B", "2.500000"}, {"a", "text"}, {"ab", "0.100000"}, {"b", "3"}}));
}

TEST_F(KeyValueFileTest, SaveLeavesTheFileAloneWhenThereIsNothingToWrite) {
  const std::string path = dir_ / "keep.opt";
  const std::string old = "Keep\t1\nThis\t2\n";
  struct Case {
    const char* what;
    void (*change)(KeyValueFile&);
  };
  const Case cases[] = {
      {"no entries", [](KeyValueFile& kv) { kv.Clear(); }},
      {"write-back off", [](KeyValueFile& kv) {
         kv.SetWriteBack(0);
         kv.SetInt("New", 1);
       }},
  };
  for (const Case& c : cases) {
    Write(path, old);
    {
      KeyValueFile kv(path.c_str());
      c.change(kv);
      kv.Save();
    }
    EXPECT_EQ(ReadAll(path), old) << c.what;
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "keep.opt.new"));
}

TEST_F(KeyValueFileTest, AFileThatCannotBeWrittenIsGivenUpSilently) {
  const std::string path = dir_ / "missing-folder/x.opt";
  {
    KeyValueFile kv(path.c_str());
    kv.SetInt("A", 1);
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
