// The frame of the tool archives: the root "temp_map" with its count, item version and items,
// the archive flags, the carriers' UTF-8 and the read's safety checks.
#include "tools/archive/tool_archive.h"

#include <cstring>
#include <cwctype>
#include <set>
#include <sstream>
#include <new>
#include <vector>

#include "tools/archive/archive_support.h"

namespace QVTools {

namespace archive {

namespace {

// no_header (1) + no_tracking (8): no declaration or outer element; codecvt and tag checks on.
constexpr unsigned kToolArchiveFlags = boost::archive::no_header | boost::archive::no_tracking;

struct Expected {
  const std::type_info* declared;
  bool claimed;
};
thread_local std::vector<Expected> g_expected;

// The read under way: its text, stream and the class names met.
struct ReadState {
  const std::wstring* text = nullptr;
  std::wistream* stream = nullptr;
  std::set<std::string> classes;
  struct Made {
    void* object;
    void (*destroy)(void*);
    bool adopted;
  };
  std::vector<Made> made;

  // Frees what was made and never taken by an owner (each owner frees what it took).
  void FreeOrphans() {
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
      if (!it->adopted) it->destroy(it->object);
    }
    made.clear();
  }
};
thread_local ReadState* g_read = nullptr;

bool ParseId(const std::wstring& value, long long& id) {
  if (value.empty() || value.size() > 12) return false;
  size_t i = value[0] == L'-' ? 1 : 0;
  if (i == value.size()) return false;
  for (size_t k = i; k < value.size(); ++k)
    if (!std::iswdigit(value[k])) return false;
  id = std::stoll(value);
  return true;
}

}  // namespace

void NoteMade(void* object, void (*destroy)(void*)) {
  if (g_read) g_read->made.push_back({object, destroy, false});
}

void NoteAdopted(void* object) {
  if (!g_read) return;
  for (auto it = g_read->made.rbegin(); it != g_read->made.rend(); ++it) {
    if (it->object == object && !it->adopted) {
      it->adopted = true;
      return;
    }
  }
}

void NoteClass(const char* name) {
  if (g_read) g_read->classes.insert(name);
}

void CheckPointerTag(const char* declared, bool polymorphic) {
  if (!g_read || !g_read->stream || !g_read->text) return;
  if (declared) g_read->classes.insert(declared);
  const std::wstreampos pos = g_read->stream->tellg();
  if (pos < 0) return;  // the stream has failed: the read stops there
  const std::wstring& text = *g_read->text;
  const size_t open = text.find(L'<', static_cast<size_t>(pos));
  const size_t close = open == std::wstring::npos ? open : text.find(L'>', open);
  if (close == std::wstring::npos) return;  // the parser meets the end of the text
  // Attributes: name="value", in any order.
  std::map<std::wstring, std::wstring> attrs;
  size_t i = text.find_first_of(L" \t\r\n>", open);
  while (i < close) {
    const size_t nameStart = text.find_first_not_of(L" \t\r\n", i);
    if (nameStart == std::wstring::npos || nameStart >= close) break;
    const size_t eq = text.find(L'=', nameStart);
    if (eq == std::wstring::npos || eq >= close || eq + 1 >= close || text[eq + 1] != L'"') break;
    const size_t end = text.find(L'"', eq + 2);
    if (end == std::wstring::npos || end >= close) break;
    attrs[text.substr(nameStart, eq - nameStart)] = text.substr(eq + 2, end - eq - 2);
    i = end + 1;
  }
  long long id = 0;
  const auto ref = attrs.find(L"class_id_reference");
  const auto fresh = attrs.find(L"class_id");
  const size_t known = g_read->classes.size();
  if (ref != attrs.end()) {
    if (!ParseId(ref->second, id) || id < 0 || id >= static_cast<long long>(known))
      throw ToolArchiveError("invalid class id");
    return;
  }
  if (fresh == attrs.end() || !ParseId(fresh->second, id))
    throw ToolArchiveError("invalid class id");
  if (id == -1) return;  // a null pointer
  if (id >= 0 && id < static_cast<long long>(known)) return;
  // The next number, only for a class of a polymorphic pointer that is met here first.
  const auto name = attrs.find(L"class_name");
  if (id != static_cast<long long>(known) || !polymorphic || name == attrs.end())
    throw ToolArchiveError("invalid class id");
  const std::string key(name->second.begin(), name->second.end());
  // The keyed abstract class has no object to make.
  if (key == "QV_ThreadLT") throw ToolArchiveError("abstract class");
  if (!g_read->classes.insert(key).second) throw ToolArchiveError("invalid class id");
}

void PushExpected(const std::type_info& declared) { g_expected.push_back({&declared, false}); }

void PopExpected() {
  if (!g_expected.empty()) g_expected.pop_back();
}

void ClaimExpected(const std::type_info& root) {
  if (g_expected.empty()) return;
  Expected& top = g_expected.back();
  if (top.claimed) return;
  if (*top.declared != root) throw ToolArchiveError("object of another class at a pointer element");
  top.claimed = true;
}

// One entry of the map: the key, then the tool.
struct ToolItem {
  int32_t first = 0;
  QV_MarskTool* second = nullptr;

  template <class A>
  void serialize(A& ar, unsigned /*version*/) {
    ar& make_nvp("first", first);
    if constexpr (A::is_saving::value) {
      ar << make_nvp("second", second);
    } else {
      NoteClass("ToolItem");
      PointerScope<QV_MarskTool> scope;
      ar >> make_nvp("second", second);
    }
  }
};

// The root: written from the caller's map, read into an owning one.
struct ToolMap {
  const ToolListOut* out = nullptr;
  ToolListIn* in = nullptr;

  template <class A>
  void serialize(A& ar, unsigned /*version*/) {
    if constexpr (A::is_saving::value) {
      uint64_t count = out->size();
      unsigned itemVersion = 0;
      ar << make_nvp("count", count);
      ar << make_nvp("item_version", itemVersion);
      for (const auto& [key, tool] : *out) {
        ToolItem item{key, const_cast<QV_MarskTool*>(tool)};
        ar << make_nvp("item", item);
      }
    } else {
      NoteClass("ToolMap");
      uint64_t count = 0;
      unsigned itemVersion = 0;
      ar >> make_nvp("count", count);
      ar >> make_nvp("item_version", itemVersion);
      for (uint64_t i = 0; i < count; ++i) {
        ToolItem item;
        ar >> make_nvp("item", item);
        NoteAdopted(item.second);
        std::unique_ptr<QV_MarskTool> tool(item.second);
        if (!tool) throw ToolArchiveError("null tool in item");
        // The first entry of a key stays; a second one is an error, not a silent loss.
        if (!in->emplace(item.first, std::move(tool)).second)
          throw ToolArchiveError("duplicate key in tool list");
      }
    }
  }
};

}  // namespace archive

namespace {

void LinkRecords() {
  archive::LinkBaseRecords();
  archive::LinkMillRecords();
  archive::LinkLatheRecords();
}

// Writes the root with `save`; the text taken before the archive closes, since closing would
// append a line feed of its own.
template <class Save>
int32_t WriteArchive(std::wstring& text, std::string& error, Save save) {
  LinkRecords();
  try {
    std::wostringstream os;
    std::wstring result;
    {
      archive::OArchive oa(os, archive::kToolArchiveFlags);
      save(oa);
      os.flush();
      if (!os)
        throw boost::archive::archive_exception(
            boost::archive::archive_exception::output_stream_error);
      result = os.str();
    }
    // The carriers' UTF-8 text ends at the first NUL: the rest of the tool would be lost.
    if (result.find(L'\0') != std::wstring::npos)
      throw archive::ToolArchiveError("a text holds a NUL character");
    text = std::move(result);
    return 0;
  } catch (const std::exception& e) {
    error = e.what();
    return 1;
  }
}

// An allocation failure inside a read is the read's own failure, with its message.
const char* const kNoMemory = "not enough memory to read the tool archive";

// A wide text read where it stands: a string stream would hold a second copy of the whole text.
class TextInPlace : public std::wstreambuf {
 public:
  explicit TextInPlace(const std::wstring& text) {
    auto* begin = const_cast<wchar_t*>(text.data());  // only ever read
    setg(begin, begin, begin + text.size());
  }

 protected:
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override {
    if (!(which & std::ios_base::in)) return pos_type(off_type(-1));
    const off_type size = egptr() - eback();
    const off_type base = dir == std::ios_base::beg ? 0 : dir == std::ios_base::cur ? gptr() - eback() : size;
    const off_type to = base + off;
    if (to < 0 || to > size) return pos_type(off_type(-1));
    setg(eback(), eback() + to, egptr());
    return pos_type(to);
  }
  pos_type seekpos(pos_type pos, std::ios_base::openmode which) override {
    return seekoff(off_type(pos), std::ios_base::beg, which);
  }
};

// True when the text holds a character reference to U+0000 ("&#0;", "&#x00;", …). The parser
// would hand it on as a NUL inside a tool's text, which no archive can hold: the tools read
// could never be written again, so the part could not be saved.
bool HoldsNulReference(const std::wstring& text) {
  for (size_t at = text.find(L"&#"); at != std::wstring::npos; at = text.find(L"&#", at + 2)) {
    size_t i = at + 2;
    if (i < text.size() && (text[i] == L'x' || text[i] == L'X')) ++i;
    const size_t digits = i;
    while (i < text.size() && text[i] == L'0') ++i;
    if (i > digits && i < text.size() && text[i] == L';') return true;
  }
  return false;
}

template <class Load>
int32_t ReadArchiveText(const std::wstring& text, std::string& error, Load load) {
  // Every object is read once; a reference to one read before would give it two owners.
  if (text.find(L"object_id_reference=\"") != std::wstring::npos) {
    error = "object referenced twice";
    return 1;
  }
  // Refused as a raw NUL is: the carrier's text ends there, and the tool could not be kept.
  if (HoldsNulReference(text)) {
    error = "a text holds a NUL character";
    return 1;
  }
  TextInPlace buffer(text);
  std::wistream is(&buffer);
  archive::ReadState state;
  state.text = &text;
  state.stream = &is;
  archive::ReadState* outer = archive::g_read;
  archive::g_read = &state;
  struct Restore {
    archive::ReadState* outer;
    ~Restore() { archive::g_read = outer; }
  } restore{outer};
  try {
    archive::IArchive ia(is, archive::kToolArchiveFlags);
    load(ia);
    return 0;
  } catch (const std::bad_alloc&) {
    error = kNoMemory;
  } catch (const std::exception& e) {
    error = e.what();
  }
  state.FreeOrphans();
  return 1;
}

template <class Load>
int32_t ReadArchive(const std::wstring& text, std::string& error, Load load) {
  LinkRecords();
  try {
    return ReadArchiveText(text, error, load);
  } catch (const std::bad_alloc&) {
    error = kNoMemory;
    return 1;
  }
}

}  // namespace

int32_t WriteToolArchive(const ToolListOut& tools, std::wstring& text, std::string& error) {
  for (const auto& entry : tools) {
    if (!entry.second) {
      error = "null tool in list";
      return 1;
    }
  }
  return WriteArchive(text, error, [&](archive::OArchive& oa) {
    archive::ToolMap root{&tools, nullptr};
    oa << boost::serialization::make_nvp("temp_map", root);
  });
}

int32_t ReadToolArchive(const std::wstring& text, ToolListIn& tools, std::string& error) {
  tools.clear();
  ToolListIn result;
  if (ReadArchive(text, error, [&](archive::IArchive& ia) {
        archive::ToolMap root{nullptr, &result};
        ia >> boost::serialization::make_nvp("temp_map", root);
      }) != 0) {
    return 1;
  }
  for (auto& [key, tool] : result) tool->SetCellIndex(key);
  tools = std::move(result);
  return 0;
}

int32_t WriteSingleToolArchive(const QV_MarskTool* tool, std::wstring& text, std::string& error) {
  if (!tool) {
    error = "no tool";
    return 1;
  }
  return WriteArchive(text, error, [&](archive::OArchive& oa) {
    QV_MarskTool* ptr = const_cast<QV_MarskTool*>(tool);
    oa << boost::serialization::make_nvp("ptr", ptr);
  });
}

int32_t ReadSingleToolArchive(const std::wstring& text, std::unique_ptr<QV_MarskTool>& tool,
                              std::string& error) {
  std::unique_ptr<QV_MarskTool> result;
  if (ReadArchive(text, error, [&](archive::IArchive& ia) {
        QV_MarskTool* ptr = nullptr;
        {
          archive::PointerScope<QV_MarskTool> scope;
          ia >> boost::serialization::make_nvp("ptr", ptr);
        }
        archive::NoteAdopted(ptr);
        result.reset(ptr);
        if (!result) throw archive::ToolArchiveError("null tool");
      }) != 0) {
    return 1;
  }
  tool = std::move(result);
  return 0;
}

namespace {

// The wide text of a carrier's bytes, or non-zero with the message. The size is checked before
// anything is made, and the conversion is inside the allocation guard: a hostile carrier is
// refused, never an end of the program.
int32_t CarrierText(const void* data, size_t len, std::wstring& text, std::string& error) {
  if (!data) len = 0;
  const void* nul = len > 0 ? std::memchr(data, 0, len) : nullptr;
  if (nul) len = static_cast<size_t>(static_cast<const char*>(nul) - static_cast<const char*>(data));
  if (len > kMaxToolArchiveBytes) {
    error = "the tool archive is larger than " + std::to_string(kMaxToolArchiveBytes >> 20) + " MB";
    return 1;
  }
  if (!ToolTextFromUtf8(data, len, text)) {
    error = "invalid UTF-8";
    return 1;
  }
  return 0;
}

}  // namespace

int32_t ReadToolArchiveBytes(const void* data, size_t len, ToolListIn& tools, std::string& error) {
  tools.clear();
  try {
    std::wstring text;
    if (CarrierText(data, len, text, error) != 0) return 1;
    return ReadToolArchive(text, tools, error);
  } catch (const std::bad_alloc&) {
    error = kNoMemory;
    return 1;
  }
}

int32_t ReadSingleToolArchiveBytes(const void* data, size_t len, std::unique_ptr<QV_MarskTool>& tool,
                                   std::string& error) {
  try {
    std::wstring text;
    if (CarrierText(data, len, text, error) != 0) return 1;
    return ReadSingleToolArchive(text, tool, error);
  } catch (const std::bad_alloc&) {
    error = kNoMemory;
    return 1;
  }
}

std::string ToolTextToUtf8(const std::wstring& text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t wc : text) {
    uint32_t c = static_cast<uint32_t>(wc);
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

bool ToolTextFromUtf8(const void* data, size_t len, std::wstring& text) {
  const auto* p = static_cast<const unsigned char*>(data);
  std::wstring out;
  size_t i = 0;
  while (i < len && p[i] != 0) {
    const unsigned char b = p[i];
    uint32_t c = 0;
    int more = 0;
    uint32_t min = 0;
    if (b < 0x80) {
      c = b;
    } else if ((b & 0xE0) == 0xC0) {
      c = b & 0x1F, more = 1, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      c = b & 0x0F, more = 2, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      c = b & 0x07, more = 3, min = 0x10000;
    } else {
      return false;
    }
    if (len - i <= static_cast<size_t>(more)) return false;
    for (int k = 1; k <= more; ++k) {
      const unsigned char n = p[i + k];
      if ((n & 0xC0) != 0x80) return false;
      c = (c << 6) | (n & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    out += static_cast<wchar_t>(c);
    i += 1 + more;
  }
  text = std::move(out);
  return true;
}

}  // namespace QVTools
