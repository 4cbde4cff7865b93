// The plug-ins the build puts beside the editor all load through the registry.
#include "OVPlugIn.h"
#include "WxTestEnvironment.h"

#include <OrvaneSDK/OVPlugInLoader.h>

#include <wx/dir.h>
#include <wx/filename.h>

#include <cstdlib>
#include <set>

WX_TEST_ENVIRONMENT_BASE();

using Orvane::OVPlugIn;

TEST(InstalledPlugIns, EveryPlugInFileLoadsWithANameAndItsOwnId) {
  const char* folder = std::getenv("OV_PLUGIN_DIR");
  if (!folder || !wxDir::Exists(folder)) GTEST_SKIP() << "no plug-in folder in this build";
  // Sends wxWidgets log messages to stderr, where they show up in the test's output.
  wxLog::SetActiveTarget(new wxLogStderr);

  const bool ok = OVPlugIn::LocateAll(nullptr);
  wxString errors;
  for (const wxString& e : OVPlugIn::GetLoadErrors()) errors += e + "\n";
  EXPECT_TRUE(ok) << errors;

  wxArrayString files;
  // wxDIR_FILES without wxDIR_DIRS keeps the search to the folder itself.
  wxDir::GetAllFiles(folder, &files, "*.so", wxDIR_FILES);
  std::set<int> ids;
  for (const wxString& path : files) {
    const wxString name = wxFileName(path).GetFullName();
    const int kind = OrvaneSDK::OVPlugInLoader::KindFromFileName(name);
    // Shared libraries whose names give no plug-in kind are passed over.
    if (kind == OrvaneSDK::kPlugInKindUnknown) continue;
    std::vector<OVPlugIn*> list;
    OVPlugIn::GetPlugInsList(list, kind);
    const OVPlugIn* found = nullptr;
    // Compares bare file names, so a differently spelled folder path does not matter.
    for (const OVPlugIn* p : list)
      if (wxFileName(p->GetFilePath()).GetFullName() == name) found = p;
    // Has to stop the test here, as found is dereferenced next.
    ASSERT_NE(found, nullptr) << name << " is not in the registry under its kind";
    EXPECT_FALSE(found->GetName().empty()) << name;
    // insert reports false for an id already in the set, which spans all kinds, so two files
    // sharing an id fail.
    EXPECT_TRUE(ids.insert(found->GetPlugInID()).second) << name;
  }
  OVPlugIn::DeleteAllObjects();
}
