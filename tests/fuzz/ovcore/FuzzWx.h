#pragma once
// The toolkit set up once per fuzzing process, its log kept quiet.
#include <wx/init.h>
#include <wx/log.h>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  wxInitialize();
  wxLog::EnableLogging(false);
  return 0;
}
