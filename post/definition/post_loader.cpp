#include "post/definition/post_loader.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <sstream>

#include "platform/resources.h"
#include "post/definition/post_convert.h"
#include "post/definition/post_file.h"
#include "post/definition/post_tables.h"
#include "post/run/post_exception.h"

using namespace Korvanex::PostEngine;

namespace {

std::string LowerExtension(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

std::string FileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool fileIsRes(const char* path) {
  if (!path || !*path) return false;
  const int16_t ref = openresfile(path, fsRdPerm);
  if (ref < 0) return false;
  CloseResFile(ref);
  return true;
}

std::shared_ptr<Korvanex::Posting::PostProcessor> ReadManagedPost(const std::string& path) {
  const std::string ext = LowerExtension(path);
  if (fileIsRes(path.c_str())) return nullptr;
  // Enciphered and legacy definitions are of formats this program does not read.
  if (ext == ".epost" || ext == ".epst") return nullptr;
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  auto tooLarge = [&path] {
    ThrowPostException("The post definition is larger than " + std::to_string(kMaxPostFileBytes >> 20) + " MB (" +
                       FileNameOf(path) + ")");
  };
  std::string bytes;
  try {
    // The size it has now, to refuse at once and to hold the text without growing; the loop
    // still checks, since the file may change while it is read.
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (!ec && size > kMaxPostFileBytes) tooLarge();
    if (!ec) bytes.reserve(static_cast<size_t>(size));
    char buf[65536];
    while (in) {
      in.read(buf, sizeof buf);
      bytes.append(buf, static_cast<size_t>(in.gcount()));
      if (bytes.size() > kMaxPostFileBytes) tooLarge();
    }
  } catch (const std::bad_alloc&) {
    // A text that cannot be held is refused as the reader refuses, not cut short.
    ThrowPostException("Not enough memory to read the post definition (" + FileNameOf(path) + ")");
  }
  if (in.bad()) return nullptr;
  try {
    return ReadPostDefinition(bytes.data(), bytes.size());
  } catch (const PostFileError& e) {
    std::string where = FileNameOf(path);
    if (e.line > 0) where += ", line " + std::to_string(e.line);
    ThrowPostException(e.message + " (" + where + ")");
  } catch (const std::bad_alloc&) {
    ThrowPostException("Not enough memory to read the post definition (" + FileNameOf(path) + ")");
  }
}

void CopyPostForm(const Korvanex::Posting::PostProcessor& model) {
  PostFormPtr() = std::make_shared<PostProcessor>();
  ConvertPostProcessor(model, *PostFormPtr());
}

bool LoadPostProcessor(const std::string& path) {
  UnloadPostProcessor();
  auto model = ReadManagedPost(path);
  if (!model) ThrowPostException("Unable to read Post Processor File");
  // The native tables are a second copy of the definition: running out of memory there is
  // reported with the file as well, not as a bare standard exception.
  try {
    CopyPostForm(*model);
  } catch (const std::bad_alloc&) {
    PostFormPtr().reset();
    ThrowPostException("Not enough memory to read the post definition (" + FileNameOf(path) + ")");
  }
  return true;
}

void UnloadPostProcessor() { PostFormPtr().reset(); }
