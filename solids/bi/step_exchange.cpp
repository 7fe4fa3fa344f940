// STEP files as the modeller reads them: its shapes become bodies of the database with fresh
// ids. The modeller does the reading; only the OpenCASCADE module can.
#include "solids/bi/body_store.h"

using namespace bi;

CBiIds BiStepImport(const char* path, std::vector<std::string>* names) {
  CBiIds ids;
  if (names) names->clear();
  Kernel* k = CurrentKernel();
  if (!k) {
    Fail(kBiErrNoModeller);
    return ids;
  }
  if (!path || !*path) {
    Fail(kBiErrBadArgument);
    return ids;
  }
  k->setError(0);
  std::vector<std::unique_ptr<Shape>> shapes;
  std::vector<std::string> read;
  bool done = false;
  try {
    done = k->readStep(path, shapes, read);
  } catch (const std::exception&) {
    k->setError(kBiErrModellerFailure);
  }
  if (!done || shapes.empty()) {
    FailKernel(kBiErrModellerFailure);
    return ids;
  }
  for (size_t i = 0; i < shapes.size(); ++i) {
    ids.push_back(CBiId{AddFreshBody(std::move(shapes[i]))->id});
    if (names) names->push_back(i < read.size() ? read[i] : std::string());
  }
  Succeed();
  return ids;
}
