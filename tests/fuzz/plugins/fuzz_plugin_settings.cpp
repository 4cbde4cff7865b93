// libFuzzer target for the settings readers of the plug-ins. Whatever a reader accepts must
// save again; a reader may refuse anything, but never read past the stream or allocate more
// than the stream could hold (the bounded run and libFuzzer's malloc limit watch for that).
#include "PlugInSettingsTarget.h"

#include "OrvaneSDK/OVPlugInLoader.h"
#include "OrvaneSDK/OVSdkBase.h"
#include "OrvaneSDK/OVSdkSettings.h"

#include <wx/datstrm.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <memory>

namespace ovfuzz {
namespace {

struct Loaded {
  std::unique_ptr<OrvaneSDK::OVPlugInLoader> loader;
  OrvaneSDK::Interface_DynamicPluginSettingsManager* manager;
};

// Loaded once for the whole process and never unloaded: unloading at exit would unmap the
// plug-ins' globals before the leak check, and what they hold would count as lost.
std::vector<Loaded>& Managers() {
  static auto* managers = new std::vector<Loaded>;
  return *managers;
}

std::vector<std::unique_ptr<OrvaneSDK::OVPlugInLoader>>& Unused() {
  static auto* unused = new std::vector<std::unique_ptr<OrvaneSDK::OVPlugInLoader>>;
  return *unused;
}

std::vector<Reader>& MutableReaders() {
  static std::vector<Reader> readers;
  return readers;
}

std::vector<uint8_t> Save(OrvaneSDK::Interface_PlugInSettings& settings, bool& ok) {
  wxMemoryOutputStream mem;
  {
    wxDataOutputStream out(mem);
    ok = settings.OnSaveToFile(out);
  }
  std::vector<uint8_t> bytes(size_t(mem.GetLength()));
  if (!bytes.empty()) mem.CopyTo(bytes.data(), bytes.size());
  return bytes;
}

// Every plug-in whose settings travel with experiments, from the folder the build tree or
// OV_PLUGIN_DIR names. Presenters need a display and keep no settings.
void LoadReaders() {
  const char* dir = std::getenv("OV_PLUGIN_DIR");
  wxDir folder;
  if (!dir || !folder.Open(wxString::FromUTF8(dir))) {
    std::fprintf(stderr, "Error: OV_PLUGIN_DIR must name the plug-in folder.\n");
    std::exit(2);
  }
  wxArrayString files;
  wxDir::GetAllFiles(folder.GetName(), &files, "*.so", wxDIR_FILES);
  files.Sort();
  for (const wxString& path : files) {
    const wxString name = wxFileName(path).GetFullName();
    if (OrvaneSDK::OVPlugInLoader::KindFromFileName(name) == OrvaneSDK::kPlugInKindUnknown || name.StartsWith("pr-"))
      continue;
    std::unique_ptr<OrvaneSDK::OVPlugInLoader> loader(new OrvaneSDK::OVPlugInLoader);
    if (!loader->Load(path)) continue;
    OrvaneSDK::OVSdkBase* plugin = loader->GetObject();
    plugin->Init();
    OrvaneSDK::Interface_DynamicPluginSettingsManager* manager = plugin->SettingsManager();
    boost::shared_ptr<OrvaneSDK::Interface_PlugInSettings> defaults =
        manager ? manager->CreateSettingsSuite() : boost::shared_ptr<OrvaneSDK::Interface_PlugInSettings>();
    if (!defaults) {
      // Kept loaded all the same: an instrumented plug-in's coverage counters stay registered
      // with the fuzzer after it is unloaded, and it would write into unmapped memory.
      Unused().push_back(std::move(loader));
      continue;
    }
    bool ok = false;
    MutableReaders().push_back({std::string(name.utf8_str()), Save(*defaults, ok)});
    Managers().push_back({std::move(loader), manager});
  }
}

}  // namespace

const std::vector<Reader>& Readers() { return MutableReaders(); }

std::vector<uint8_t> MakeInput(size_t index, int version, const std::vector<uint8_t>& stored) {
  std::vector<uint8_t> input(2 + stored.size());
  input[0] = uint8_t(index);
  input[1] = uint8_t(version - kOldestVersion);
  if (!stored.empty()) std::memcpy(input.data() + 2, stored.data(), stored.size());
  return input;
}

}  // namespace ovfuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  wxInitialize();
  wxLog::EnableLogging(false);
  ovfuzz::LoadReaders();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& managers = ovfuzz::Managers();
  if (size < 2 || managers.empty()) return 0;
  const ovfuzz::Loaded& reader = managers[data[0] % managers.size()];
  const int version = ovfuzz::kOldestVersion + data[1] % (ovfuzz::kNewestVersion - ovfuzz::kOldestVersion + 1);
  boost::shared_ptr<OrvaneSDK::Interface_PlugInSettings> settings = reader.manager->CreateSettingsSuite();
  wxMemoryInputStream mem(data + 2, size - 2);
  wxDataInputStream in(mem);
  OrvaneSDK::PlugInSettingsStreamingHelper helper(in, version);
  if (!settings->OnLoadFromFile(&helper)) return 0;
  bool saved = false;
  ovfuzz::Save(*settings, saved);
  if (!saved) std::abort();  // settings a reader accepted must save again
  return 0;
}
