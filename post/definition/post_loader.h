#pragma once
// Loading and releasing the run's post definition: a definition file is read into the model
// (post/definition/post_file.h) and copied into the native tables held by PostFormPtr.
#include <memory>
#include <string>

namespace Korvanex::Posting {
struct PostProcessor;
}

// True when the file opens as a resource file of our resource format.
bool fileIsRes(const char* path);

// Reads a definition file. Nothing for a resource file, and for ".epost" (enciphered) and
// ".epst" (legacy) files, which this program cannot read. A file of our format that is refused
// raises a post error naming the file and the line at fault.
std::shared_ptr<Korvanex::Posting::PostProcessor> ReadManagedPost(const std::string& path);
// Replaces PostFormPtr by a new definition filled from the model; a conversion error leaves
// what was copied so far.
void CopyPostForm(const Korvanex::Posting::PostProcessor& model);
// Releases any loaded definition, reads and copies the file: true, or a post error
// ("Unable to read Post Processor File" when nothing could be read).
bool LoadPostProcessor(const std::string& path);
void UnloadPostProcessor();
