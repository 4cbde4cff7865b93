// Loading plug-in files: the plug-in object, and the errors that name the file.
#include "OrvaneSDK/OVSdk.h"
#include "PluginPaths.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include <dlfcn.h>
#include <elf.h>
#include <sys/stat.h>

using namespace OrvaneSDK;

namespace {

TEST(PlugInLoader, SameObjectOnEveryCallBeforeAnyOtherCall) {
  wxString path = SdkTestPlugin("ev-SlotProbe.so");
  OVPlugInLoader loader;
  ASSERT_TRUE(loader.Load(path)) << loader.GetError();
  void* h = dlopen(path.fn_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(h, nullptr);
  auto get = reinterpret_cast<OVSdkBase* (*)()>(dlsym(h, "OVSdkGetObjectPtr"));
  ASSERT_NE(get, nullptr);
  OVSdkBase* first = get();
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(get(), first);
  EXPECT_EQ(loader.GetObject(), first);
  dlclose(h);
}

TEST(PlugInLoader, FailuresNameTheFile) {
  wxString text = wxFileName::CreateTempFileName("ev-NotALibrary");
  wxFFile(text, "w").Write("this is not a shared library\n");
  const wxString fifo = text + "-fifo.so";
  ASSERT_EQ(mkfifo(fifo.fn_str(), 0600), 0);
  // A library of another kind: the 32-bit class byte of an otherwise real module.
  const wxString foreign = text + "-32bit.so";
  ASSERT_TRUE(wxCopyFile(SdkTestPlugin("ev-NullObject.so"), foreign));
  {
    wxFFile f(foreign, "r+b");
    f.Seek(EI_CLASS);
    f.Write("\x01", 1);
  }
  struct Case {
    wxString path;
    const char* reason;
  } cases[] = {
      {text, "is not a library (it has no ELF header)"},
      {SdkTestPlugin("ev-DoesNotExist.so"), "could not be opened: No such file or directory"},
      // Opening a FIFO would wait for a writer for ever.
      {fifo, "is a named pipe (FIFO), not a library"},
      {wxFileName::GetTempDir(), "is a folder, not a library"},
      {foreign, "is a library for another kind of computer"},
      {SdkTestPlugin("ev-NoSymbol.so"), "lacks the function OVSdkGetObjectPtr"},
      {SdkTestPlugin("ev-NullObject.so"), "gave no plug-in object"},
      {SdkTestPlugin("ev-EntryThrows.so"), "failed while it was starting: no hardware here"},
      // Their entry functions abort, and the constructor of the last never returns: reaching
      // this line proves none of their code ran.
      {SdkTestPlugin("ev-OlderInterface.so"),
       "was built for another plug-in interface (\"OrvaneSDK interface 0, C++ ABI 1002 cxx98\"; this "
       "program needs \"" OV_SDK_ABI_TAG "\")"},
      {SdkTestPlugin("ev-NoTag.so"), "has no plug-in interface tag"},
      {SdkTestPlugin("ev-ConstructorLoops.so"), "has no plug-in interface tag"},
  };
  for (const Case& c : cases) {
    OVPlugInLoader loader;
    EXPECT_FALSE(loader.Load(c.path));
    EXPECT_EQ(loader.GetObject(), nullptr);
    EXPECT_FALSE(loader.IsLoaded());
    EXPECT_TRUE(loader.GetError().Contains(c.path)) << loader.GetError();
    EXPECT_TRUE(loader.GetError().Contains(c.reason)) << loader.GetError();
  }
  wxRemoveFile(text);
  wxRemoveFile(fifo);
  wxRemoveFile(foreign);
}

// The one case no check can catch: the module's own code crashes. The program still ends, but
// its last line names the file.
TEST(PlugInLoaderDeathTest, CrashWhileStartingNamesTheFile) {
  const wxString path = SdkTestPlugin("ev-EntryCrashes.so");
  EXPECT_DEATH(
      {
        OVPlugInLoader loader;
        loader.Load(path);
      },
      "Error: The plug-in file \"" + std::string(path.utf8_str()) + "\" crashed while it was starting.");
}

TEST(PlugInLoader, UnloadReleasesTheLibrary) {
  wxString path = SdkTestPlugin("in-SlotProbe.so");
  {
    OVPlugInLoader loader;
    ASSERT_TRUE(loader.Load(path));
    OVPlugInLoader moved(std::move(loader));
    EXPECT_FALSE(loader.IsLoaded());
    EXPECT_NE(moved.GetObject(), nullptr);
  }
  EXPECT_EQ(dlopen(path.fn_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST(PlugInLoader, KindsAndResourceNames) {
  struct {
    const char* name;
    OVSdkPlugInKind kind;
  } cases[] = {{"/x/ev-Image.so", kPlugInKindEvent},
               {"in-KeyboardKeys.so", kPlugInKindInput},
               {"dv-KVD.so", kPlugInKindDevice},
               {"ap-PaOutput.so", kPlugInKindAudioEngine},
               {"mp-Placeholder.so", kPlugInKindMediaPlayer},
               {"pr-WxDraw.so", kPlugInKindPresenter},
               {"libOVPlugInCommon.so", kPlugInKindUnknown},
               {"/ev-dir/x.so", kPlugInKindUnknown}};
  for (const auto& c : cases) EXPECT_EQ(OVPlugInLoader::KindFromFileName(c.name), c.kind) << c.name;
  EXPECT_EQ(OVPlugInLoader::ComputeResourceFileNameFromDLLName(wxFileName("/p/PlugIns/ev-Image.so")),
            "/p/PlugIns/ev-Image.xrc");
}

}  // namespace
