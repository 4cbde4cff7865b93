/*
 * Loads a folder of good and deliberately broken test plug-ins through the registry and checks
 * what it reports, lists, starts and releases. The plug-ins run in this process and append their
 * life events to a shared log file, which the tests read back to see what happened inside them.
 * The fixture loads once and keeps the progress texts, result and errors of that load, because a
 * later LocateAll would not repeat the same progress for plug-ins already present. Both
 * environment variables must be set before the first load.
 */
#include "OVPlugIn.h"
#include "WxTestEnvironment.h"

#include <OrvaneSDK/OVHwDevice.h>
#include <OrvaneSDK/OVSdkBase.h>
#include <OrvaneSDK/OVSdkEventPlugin.h>
#include <OrvaneSDK/OVSdkInputPlugin.h>
#include <OrvaneSDK/OVPresenter.h>

#include <wx/config.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/fileconf.h>
#include <wx/tokenzr.h>

#include <dlfcn.h>
#include <cstdlib>

WX_TEST_ENVIRONMENT_BASE();

using Orvane::OVPlugIn;
using namespace OrvaneSDK;

namespace {

struct RecordingDisplay : Orvane::IPlugInLoadProgressDisplay {
  std::vector<wxString> texts;
  void ShowText(const wxString& text) override { texts.push_back(text); }
};

const wxString kDir = REG_PLUGIN_DIR;
// Kept in byte order, because the errors are compared with this list by position. The capital S
// puts ev-NoSymbol ahead of ev-NotALibrary.
const std::vector<wxString> kBroken{"ev-Dir.so",         "ev-Duplicate.so", "ev-NoSymbol.so",
                                    "ev-NotALibrary.so", "ev-WrongKind.so", "in-FailsInit.so"};

wxString LogPath() {
  // The static makes the temporary file on the first call and returns the same path from then on,
  // so the plug-ins and the reader agree on one file.
  static const wxString path = wxFileName::CreateTempFileName("ovreglog");
  return path;
}

// The life events the test plug-ins noted, one "id event value" per line.
std::vector<wxString> ReadNotes() {
  wxString text;
  wxFFile(LogPath()).ReadAll(&text);
  std::vector<wxString> lines;
  for (const wxString& l : wxSplit(text, '\n'))
    if (!l.empty()) lines.push_back(l);
  return lines;
}

int Count(const std::vector<wxString>& notes, const wxString& line) {
  // Whole lines are compared, so the id, the event and the value must all match.
  return int(std::count(notes.begin(), notes.end(), line));
}

class Registry : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("OV_PLUGIN_DIR", REG_PLUGIN_DIR, 1);
    // The plug-ins look this variable up at each note and write nothing when it is unset.
    setenv("OVTEST_PLUGIN_LOG", LogPath().mb_str(), 1);
  }
  static void TearDownTestSuite() {
    // Release comes before the file is removed, since plug-ins still append notes while being
    // released and would create the file anew.
    OVPlugIn::DeleteAllObjects();
    wxRemoveFile(LogPath());
  }
  // Loads once for the tests that only look; the progress texts of that load are kept.
  static bool EnsureLoaded() {
    // Entry 9001 serves as the sign that a load has taken place, so each test can run alone or
    // after others without loading twice.
    if (!OVPlugIn::GetPlugInPtrByID_CanReturnNULL_ParticularlyWithFlexibleInput(9001)) {
      s_display = RecordingDisplay();
      s_result = OVPlugIn::LocateAll(&s_display);
      s_errors = OVPlugIn::GetLoadErrors();
    }
    return true;
  }
  static RecordingDisplay s_display;
  static bool s_result;
  static std::vector<wxString> s_errors;
};
RecordingDisplay Registry::s_display;
bool Registry::s_result = true;
std::vector<wxString> Registry::s_errors;

}  // namespace

TEST_F(Registry, BrokenFilesAreReportedByNameAndSkippedWhileTheRestLoad) {
  EnsureLoaded();
  EXPECT_FALSE(s_result);
  ASSERT_EQ(s_errors.size(), kBroken.size());
  // Errors arrive in file-name order, so error i must name broken file i.
  for (size_t i = 0; i < kBroken.size(); ++i) EXPECT_NE(s_errors[i].find(kBroken[i]), wxString::npos) << s_errors[i];
  EXPECT_NE(s_errors[0].find("is a folder, not a library"), wxString::npos) << s_errors[0];
  // ev-Duplicate.so is refused because its id is already taken, and the message has to say which
  // id.
  EXPECT_NE(s_errors[1].find("9001"), wxString::npos) << "the repeated id is named";
  for (int id : {9150, 9160, 9999})
    EXPECT_EQ(OVPlugIn::GetPlugInPtrByID_CanReturnNULL_ParticularlyWithFlexibleInput(id), nullptr) << id;

  // One progress text per plug-in file, in file-name order; other files are not looked at.
  std::vector<wxString> shown;
  // Cuts the file name out of a progress text: one word, a space, then "ev-Alpha.so..." loses the
  // word at the first space and one dot with each BeforeLast, leaving "ev-Alpha.so".
  for (const wxString& t : s_display.texts)
    shown.push_back(t.AfterFirst(' ').BeforeLast('.').BeforeLast('.').BeforeLast('.'));
  const std::vector<wxString> files{"dv-Box.so",       "ev-Alpha.so",    "ev-Beta.so",        "ev-Dir.so",
                                    "ev-Duplicate.so", "ev-NoSymbol.so", "ev-NotALibrary.so", "ev-WrongKind.so",
                                    "in-FailsInit.so", "in-Keys.so",     "in-Pad.so",         "pr-Screen.so"};
  EXPECT_EQ(shown, files);
}

TEST_F(Registry, OrderKindsAndLookups) {
  EnsureLoaded();
  struct Case {
    int kind;
    std::vector<int> ids;
  };
  const std::vector<Case> cases{
      {kPlugInKindEvent, {9001, 9002}},
      {kPlugInKindInput, {9101, 9102}},
      {kPlugInKindDevice, {3000, 9201}},  // the library's serial-port device comes first
      {kPlugInKindPresenter, {9301}},
  };
  for (const Case& c : cases) {
    // The list starts with a null entry on purpose: if the call appended instead of replacing the
    // contents, the loop below would meet that null pointer.
    std::vector<OVPlugIn*> list{nullptr};
    EXPECT_EQ(OVPlugIn::GetPlugInsList(list, c.kind), c.ids.size());
    std::vector<int> ids;
    for (OVPlugIn* p : list) ids.push_back(p->GetPlugInID());
    EXPECT_EQ(ids, c.ids) << "kind " << c.kind;
    // The list is still full from the call before, so this one too has to cope with old contents.
    EXPECT_EQ(OVPlugIn::GetPlugInsList_SkippingObsoleteDLLs(list, c.kind), c.ids.size());
  }

  OVPlugIn* alpha = OVPlugIn::GetPlugInPtrByID_CanReturnNULL_ParticularlyWithFlexibleInput(9001);
  ASSERT_NE(alpha, nullptr);
  EXPECT_EQ(alpha->GetName(), "Alpha Event");
  EXPECT_EQ(alpha->GetShortName(), "Alpha Event");
  EXPECT_EQ(alpha->GetKind(), kPlugInKindEvent);
  // Two files claim id 9001. This path shows that the one earlier in file-name order, ev-Alpha.so,
  // keeps it.
  EXPECT_EQ(alpha->GetFilePath(), kDir + "/ev-Alpha.so");
  EXPECT_NE(alpha->GetSdkBaseEventPtr(), nullptr);
  EXPECT_EQ(alpha->GetSdkBaseInputPtr(), nullptr);
  EXPECT_EQ(alpha->GetResources(), nullptr) << "no resource file beside it";
  // The SDK object carries its own record of the file, which must agree with the registry's.
  EXPECT_EQ(alpha->GetSdkBasePtr()->GetPlugInInfoObject()->m_FilePath, alpha->GetFilePath());

  OVPlugIn* keys = OVPlugIn::GetPlugInPtrByID_CanReturnNULL_ParticularlyWithFlexibleInput(9101);
  ASSERT_NE(keys, nullptr);
  EXPECT_EQ(keys->GetShortName(), "Keys");
  EXPECT_NE(keys->GetSdkBaseInputPtr(), nullptr);

  // Same object on every call, whichever way it is asked for.
  OVSdkBase* object = OVPlugIn::GetSdkBasePtr(9001, kPlugInKindEvent);
  EXPECT_EQ(object, alpha->GetSdkBasePtr());
  EXPECT_EQ(OVPlugIn::GetSdkBasePtr(9001, kPlugInKindEvent), object);
  EXPECT_EQ(OVPlugIn::GetSdkBaseEventPtr(9001), alpha->GetSdkBaseEventPtr());
  EXPECT_EQ(OVPlugIn::GetSdkBasePtr(9001, kPlugInKindInput), nullptr) << "the kind must match";
  EXPECT_EQ(OVPlugIn::GetSdkBasePtr(12345, kPlugInKindEvent), nullptr);
  // 9101 exists but is an input plug-in, so asking for it as an event gives null instead of a
  // wrongly typed pointer.
  EXPECT_EQ(OVPlugIn::GetSdkBaseEventPtr(9101), nullptr);
  EXPECT_EQ(OVPlugIn::GetPlugInPtrByID_CanReturnNULL_ParticularlyWithFlexibleInput(12345), nullptr);

  // A second locate keeps what is loaded.
  EXPECT_FALSE(OVPlugIn::LocateAll(nullptr));
  // An unchanged address shows the object was not destroyed and built again, so pointers held by
  // callers stay good. The false result above comes from the broken files, which fail again.
  EXPECT_EQ(OVPlugIn::GetSdkBasePtr(9001, kPlugInKindEvent), object);
}

TEST_F(Registry, PlugInsAreStartedOnceAndGetTheDevicesTheyAskFor) {
  EnsureLoaded();
  // Exact counts also cover a repeated LocateAll earlier in the same process: it must not start
  // loaded plug-ins again. Device 3000 is missing from the ids because it belongs to the library
  // and writes no notes.
  const auto notes = ReadNotes();
  for (int id : {9201, 9001, 9002, 9101, 9102, 9301})
    EXPECT_EQ(Count(notes, wxString::Format("%d init 1", id)), 1) << id << ": started once, knowing its file";
  EXPECT_EQ(Count(notes, "9002 device 3000"), 1) << "-2 asks for every device";
  EXPECT_EQ(Count(notes, "9002 device 9201"), 1);
  EXPECT_EQ(Count(notes, "9102 device 9201"), 1);
  auto* pad = OVPlugIn::GetSdkBasePtr(9102, kPlugInKindInput);
  ASSERT_NE(pad, nullptr);
  // The input plug-in holds the registry's own device object, not a second one.
  EXPECT_EQ(pad->GetHwDevicePtr(), OVPlugIn::GetSdkBasePtr(9201, kPlugInKindDevice));
}

TEST_F(Registry, ConflictChecksNameTheConflictingPlugIns) {
  EnsureLoaded();
  OVPlugIn* keys = OVPlugIn::GetPlugInPtrByID_CanReturnNULL_ParticularlyWithFlexibleInput(9101);
  OVPlugIn* pad = OVPlugIn::GetPlugInPtrByID_CanReturnNULL_ParticularlyWithFlexibleInput(9102);
  ASSERT_TRUE(keys && pad);
  // Filled beforehand to show that the check replaces old text; when there is no conflict it must
  // empty the text as well.
  wxString message = "stale";
  EXPECT_TRUE(keys->CheckForConflictsAgainstGivenList(message, {keys, pad}));
  EXPECT_EQ(message, "Pad Input");
  EXPECT_TRUE(pad->CheckForConflictsAgainstGivenList(message, {keys})) << "either side may declare it";
  EXPECT_EQ(message, "Keys Input");
  // A plug-in found in the list does not conflict with itself.
  EXPECT_FALSE(keys->CheckForConflictsAgainstGivenList(message, {keys}));
  EXPECT_TRUE(message.empty());

  // Id 777 is not loaded and is passed over, and 9102 given twice is still named only once.
  EXPECT_TRUE(keys->DoesThisPluginConflictWithSome_LOADED_and_USED_Plugin(message, {9102, 777, 9102}));
  EXPECT_EQ(message, "Pad Input");
  EXPECT_FALSE(keys->DoesThisPluginConflictWithSome_LOADED_and_USED_Plugin(message, {9101, 777}));
  EXPECT_TRUE(message.empty());
}

TEST_F(Registry, UsedInputsAreWrittenToTheConfiguration) {
  const wxString path = wxFileName::CreateTempFileName("ovregcfg");
  // Set returns the configuration that was active before without deleting it, so it can be put
  // back at the end.
  wxConfigBase* previous = wxConfigBase::Set(new wxFileConfig("t", "", path, "", wxCONFIG_USE_LOCAL_FILE));
  // A current path away from the root shows that the key is written at the root whatever the path
  // is, and that the path is put back afterwards.
  wxConfigBase::Get()->SetPath("/Somewhere/Else");
  OVPlugIn::WriteUsedPluginsToConfig({2001, 2011});
  EXPECT_EQ(wxConfigBase::Get()->GetPath(), "/Somewhere/Else");
  EXPECT_EQ(wxConfigBase::Get()->Read("/most_recent_input_set", "missing"), "2001,2011");
  OVPlugIn::WriteUsedPluginsToConfig({});
  // An empty list overwrites the old value with an empty one. The default "missing" would show up
  // if the key had been removed instead.
  EXPECT_EQ(wxConfigBase::Get()->Read("/most_recent_input_set", "missing"), "");
  // Set now hands back the temporary configuration. Deleting it can still write to its file, so
  // the file is removed only after that.
  delete wxConfigBase::Set(previous);
  wxRemoveFile(path);
}

TEST_F(Registry, DeleteAllObjectsReleasesEveryObject) {
  EnsureLoaded();
  auto* screen = dynamic_cast<OVPresenterBase*>(OVPlugIn::GetSdkBasePtr(9301, kPlugInKindPresenter));
  ASSERT_NE(screen, nullptr);
  OVPresenterBase::SetActivePresenter(screen);
  // Clears the notes of the load. The plug-ins open the log for appending, so the first note of
  // the release creates it again.
  wxRemoveFile(LogPath());
  OVPlugIn::DeleteAllObjects();
  EXPECT_EQ(OVPresenterBase::GetActivePresenter(), nullptr) << "no presenter left behind in an unloaded library";
  const auto notes = ReadNotes();
  for (int id : {9201, 9001, 9002, 9101, 9102, 9301}) {
    EXPECT_EQ(Count(notes, wxString::Format("%d deinit 0", id)), 1) << id;
    EXPECT_EQ(Count(notes, wxString::Format("%d destroyed 0", id)), 1) << id;
  }
  for (const char* file : {"dv-Box.so", "ev-Alpha.so", "in-Pad.so"}) {
    // RTLD_NOLOAD loads nothing and gives a handle only if the library is still in the process.
    // Such a handle adds a reference, which the dlclose below gives back.
    void* still = dlopen((kDir + "/" + file).mb_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(still, nullptr) << file << " is still loaded";
    if (still) dlclose(still);
  }
  std::vector<OVPlugIn*> list;
  EXPECT_EQ(OVPlugIn::GetPlugInsList(list, kPlugInKindEvent), 0u);
  // The library's own device goes too, though it comes from no plug-in file.
  EXPECT_EQ(OVPlugIn::GetPlugInPtrByID_CanReturnNULL_ParticularlyWithFlexibleInput(3000), nullptr);

  // Everything can be located again afterwards.
  EXPECT_FALSE(OVPlugIn::LocateAll(nullptr));
  EXPECT_NE(OVPlugIn::GetSdkBasePtr(9001, kPlugInKindEvent), nullptr);
}

TEST(RegistryFolder, MissingFolderIsReported) {
  const char* saved = std::getenv("OV_PLUGIN_DIR");
  // Copied into a string because setenv may invalidate the pointer that getenv returned.
  const std::string keep = saved ? saved : "";
  setenv("OV_PLUGIN_DIR", "/nonexistent-ov-plugins", 1);
  EXPECT_FALSE(OVPlugIn::LocateAll(nullptr));
  // Exactly one entry, so the errors of earlier loads in this process must not linger.
  ASSERT_EQ(OVPlugIn::GetLoadErrors().size(), 1u);
  EXPECT_NE(OVPlugIn::GetLoadErrors()[0].find("/nonexistent-ov-plugins"), wxString::npos);
  setenv("OV_PLUGIN_DIR", keep.c_str(), 1);
  OVPlugIn::DeleteAllObjects();
}
