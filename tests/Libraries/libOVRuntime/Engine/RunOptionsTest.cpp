#include <gtest/gtest.h>

#include <wx/fileconf.h>
#include <wx/init.h>

#include <fstream>

#include "OVRunOptions.h"
#include "ScriptedRun.h"

using namespace Orvane;

namespace {
struct FakeExperiment {
  wxString folder;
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
  EXPECT_TRUE(o.PromptIfNoDirectory(&exp, true));
  EXPECT_TRUE(wxFileName::DirExists(dir + "/Data/Run"));

  std::ofstream(dir + "/Blocked") << "x";
  o.m_folderPath = wxFileName("$(Experiment)/Blocked");
  wxLogNull quiet;
  EXPECT_FALSE(o.PromptIfNoDirectory(exp, true));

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
  delete wxConfigBase::Set(nullptr);
}
