#pragma once
// Post definition files (".post"): our text form of the definition model, read into
// `Korvanex::Posting::PostProcessor` and written back from the native tables. The format is
// described in post/FORMAT.md. The reader takes bytes of a known length and refuses a bad
// file with the line at fault; it never trusts a count or a name it has not checked.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace Korvanex::Posting {
struct PostProcessor;
}
namespace Korvanex::PostEngine {
struct PostProcessor;

// A refused definition file: the message and the line it concerns (0 when the fault is the
// file as a whole, such as a missing root segment).
class PostFileError : public std::runtime_error {
 public:
  PostFileError(int32_t line, const std::string& message);
  int32_t line;
  std::string message;
};

// The largest definition file read, as for machine definitions: a larger one is refused
// ("The post definition is larger than 64 MB") before it is read.
inline constexpr size_t kMaxPostFileBytes = size_t{64} << 20;

// Reads a definition file's text. Raises PostFileError; an allocation failure is one too.
std::shared_ptr<Posting::PostProcessor> ReadPostDefinition(const char* data, size_t size);
// Writes a model as text: every member, formats defined once by name, labels for jump targets.
std::string WritePostModel(const Posting::PostProcessor& model);
// Writes the native tables as text (feed-rate types mapped back to the model's numbering).
std::string WritePostDefinition(const PostProcessor& def);
// The model form of the native tables.
std::shared_ptr<Posting::PostProcessor> ModelOfDefinition(const PostProcessor& def);

}  // namespace Korvanex::PostEngine
