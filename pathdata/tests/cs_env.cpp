/*
 * Drives a test fixture by hand, tying its set-up and tear-down to one object's lifetime.
 */
#include "pathdata/tests/cs_env.h"

#include "geometry/tests/cs_fixture.h"

namespace steptest {
namespace {

struct Env : cstest::CSTest {
  void TestBody() override {}
  void Start() {
    SetUp();
    LoadCSList();
  }
  void Stop() { TearDown(); }
};

}  // namespace

CSEnv::CSEnv() : impl_(new Env) { static_cast<Env*>(impl_)->Start(); }

CSEnv::~CSEnv() {
  // Deleting through a void pointer would not run Env's destructor, so the type is restored first.
  auto* e = static_cast<Env*>(impl_);
  e->Stop();
  delete e;
}

int16_t CSEnv::NewCS(const trMatrix& csToPart, const char* name) { return NewCSFromMatrix(csToPart, 1, name); }

}  // namespace steptest
