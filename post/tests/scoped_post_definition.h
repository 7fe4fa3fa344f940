#pragma once
// Puts a fresh post definition in place for the life of a scope and the one before it back at
// its end, for tests that change definition flags.
#include <memory>

#include "post/definition/post_tables.h"

class ScopedPostDefinition {
 public:
  ScopedPostDefinition() : saved_(Korvanex::PostEngine::PostFormPtr()) { Korvanex::PostEngine::PostFormPtr() = def_; }
  ~ScopedPostDefinition() { Korvanex::PostEngine::PostFormPtr() = saved_; }
  ScopedPostDefinition(const ScopedPostDefinition&) = delete;
  ScopedPostDefinition& operator=(const ScopedPostDefinition&) = delete;
  Korvanex::PostEngine::PostProcessor& operator*() const { return *def_; }
  Korvanex::PostEngine::PostProcessor* operator->() const { return def_.get(); }

 private:
  std::shared_ptr<Korvanex::PostEngine::PostProcessor> saved_;
  std::shared_ptr<Korvanex::PostEngine::PostProcessor> def_ = std::make_shared<Korvanex::PostEngine::PostProcessor>();
};
