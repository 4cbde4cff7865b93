#include <gtest/gtest.h>

#include <wx/fileconf.h>
#include <wx/init.h>

#include <fstream>
#include <stdexcept>

#include "OVDataFolder.h"
#include "OVRunOptions.h"
#include "ScriptedRun.h"

using namespace Orvane;

namespace {
struct FakeExperiment {
  wxString folder;
  bool onDisk = true;
  bool ExperimentBelongsToSomeOnDiskFile() const { return onDisk; }
  wxString SubstitutePathVariables(const wxString& s) {
    wxString r = s;
    r.Replace("$(ExperimentFolder)", folder);
    r.Replace("$(Experiment)", folder);
    return r;
  }
};
}  // namespace

TEST(RunOptions, PreviewSettingsApplyAndRevert) {
  OVRunOptions o;
  o.SetGroupID(4);
  o.SetRunSelBlocksOnlyFlag(false);
  o.ApplyPreviewSettings(17);
  EXPECT_EQ(o.GetGroupID_CanReturnNegativeOne(), 17);
  EXPECT_FALSE(o.IsDataSaved());
  EXPECT_TRUE(o.IsRunningSelectedBlocksOnly());
  o.RevertPreviewSettings();
  EXPECT_EQ(o.GetGroupID_CanReturnNegativeOne(), 4);
  EXPECT_TRUE(o.IsDataSaved());
  EXPECT_FALSE(o.IsRunningSelectedBlocksOnly());
}

TEST(SaveDataOptions, FolderExpansionAndPreparation) {
  wxInitializer init;
  std::string dir = ovtest::TempDir();
  FakeExperiment exp{dir};
  OVSaveDataOptions o;
  o.m_folderChoice = OVSaveDataOptions::DataFolder_SubFolder;
  o.m_folderPath = wxFileName("$(Experiment)/Data/Run");
  EXPECT_EQ(o.GetExpandedFolder(exp), wxString(dir + "/Data/Run/"));
  // Nobody to ask: nothing is made, and the prompt starts in the nearest folder there is.
  EXPECT_TRUE(PromptIfNoDataFolder(o, exp, NobodyToAsk));
  EXPECT_FALSE(wxFileName::DirExists(dir + "/Data"));
  EXPECT_EQ(DataFileStartFolder(o, exp), wxString(dir + "/"));
  wxString asked;
  EXPECT_TRUE(PromptIfNoDataFolder(o, exp, [&](const wxString& q) {
    asked = q;
    return wxYES;
  }));
  EXPECT_TRUE(asked.Contains(dir + "/Data/Run/")) << asked;
  EXPECT_TRUE(wxFileName::DirExists(dir + "/Data/Run"));
  EXPECT_EQ(DataFileStartFolder(o, exp), wxString(dir + "/Data/Run/"));

  // "The same folder as last time" reads the folder the last data file went to.
  auto* cfg = new wxFileConfig("", "", dir + "/cfg.ini", "", wxCONFIG_USE_LOCAL_FILE);
  delete wxConfigBase::Set(cfg);
  cfg->Write("/LastExperimentRun/last_saved_results_dir", wxString(dir + "/Previous/"));
  o.m_folderChoice = OVSaveDataOptions::DataFolder_PreviousFolder;
  EXPECT_EQ(o.GetExpandedFolder(exp), wxString(dir + "/Previous/"));
  // The first run of a new experiment, with nothing chosen, proposes the experiment's folder.
  cfg->DeleteAll();
  o.m_folderPath.Clear();
  EXPECT_EQ(o.GetExpandedFolder(exp), wxString(dir + "/"));
  // An experiment without a file has no folder: nothing is asked about or started in beside it.
  exp.onDisk = false;
  o.m_folderChoice = OVSaveDataOptions::DataFolder_SubFolder;
  o.m_folderPath = wxFileName("$(ExperimentFolder)/Data/Other");
  const auto neverAsked = [](const wxString&) -> int { throw std::logic_error("asked"); };
  EXPECT_TRUE(PromptIfNoDataFolder(o, exp, neverAsked));
  EXPECT_EQ(DataFileStartFolder(o, exp), wxString());
  // Nor one that an unknown variable leaves relative.
  exp.onDisk = true;
  o.m_folderPath = wxFileName("$(Nowhere)/Data");
  EXPECT_TRUE(PromptIfNoDataFolder(o, exp, neverAsked));
  EXPECT_EQ(DataFileStartFolder(o, exp), wxString());
  delete wxConfigBase::Set(nullptr);
}
