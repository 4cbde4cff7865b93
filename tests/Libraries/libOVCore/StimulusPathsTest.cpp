// Where stimulus paths point and how they are stored, so an experiment folder can move.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <wx/filename.h>

#include "ModelFixtures.h"
#include "OVCore/OVStimulusPaths.h"

using namespace Orvane;

TEST(StimulusPaths, RelativePathsAreTakenFromTheExperimentFolderAndStoredRelativeOnlyUnderIt) {
  struct Case {
    const char *stored, *folder, *full;
  };
  const Case resolved[] = {
      {"pics/p.png", "/exp", "/exp/pics/p.png"},
      {"p.png", "/exp/", "/exp/p.png"},
      {"../shared/p.png", "/exp/sub", "/exp/shared/p.png"},
      {"/abs/p.png", "/exp", "/abs/p.png"},
      {"/exp/./pics/../p.png", "/other", "/exp/p.png"},
      {"dir with space/\xc3\xbc.png", "/e", "/e/dir with space/\xc3\xbc.png"},
      {"pics/../p.png", "", "p.png"},  // never saved: no folder to take it from
      {"", "/exp", ""},
  };
  for (const Case& c : resolved)
    EXPECT_EQ(ResolveStimulusPath(wxString::FromUTF8(c.stored), c.folder), wxString::FromUTF8(c.full)) << c.stored;

  const Case stored[] = {
      {"pics/p.png", "/exp", "/exp/pics/p.png"},
      {"p.png", "/exp/", "/exp/p.png"},
      {"p.png", "/exp", "/exp/a/../p.png"},
      {"/other/p.png", "/exp", "/other/p.png"},
      {"/expanded/p.png", "/exp", "/expanded/p.png"},  // a longer name is not a subfolder
      {"/exp/p.png", "/exp/sub", "/exp/p.png"},
      {"/exp/p.png", "", "/exp/p.png"},
  };
  for (const Case& c : stored) EXPECT_EQ(StimulusPathToStore(c.full, c.folder), c.stored) << c.full;
}

namespace {
struct Folder {
  wxString path;
  Folder() {
    char tmpl[] = "/tmp/ovstimXXXXXX";
    path = mkdtemp(tmpl);
  }
  ~Folder() { wxFileName::Rmdir(path, wxPATH_RMDIR_RECURSIVE); }
};

void Touch(const wxString& path) {
  wxFileName::Mkdir(wxFileName(path).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
  std::ofstream(path.fn_str()) << "x";
}

OVStimFile* AddStimFile(OVExperiment& x, const wxString& path) {
  auto* file = new OVStimFile(&x);
  file->Set(wxFileName(path).GetPath(), wxFileName(path).GetFullName(), 0);
  x.AddNewElement(file);
  return file;
}

std::vector<wxString> FullPaths(OVExperiment& x, const OVStimList& list) {
  std::vector<wxString> out;
  for (unsigned i = 0; i < x.GetElementsList(OVStimFileType)->Size(); ++i)
    out.push_back(x.GetElementAt<OVStimFile>(i)->GetFullPath());
  for (const auto& item : list.m_items) out.push_back(list.GetItemFilePath(item));
  return out;
}

std::unique_ptr<OVExperiment> Load(const wxString& path) {
  auto x = std::make_unique<OVExperiment>();
  wxString error;
  EXPECT_TRUE(x->LoadFromFile(path, error)) << error;
  x->SetFilename(path);
  return x;
}
}  // namespace

TEST(StimulusPaths, AnExperimentFolderMovedWholeStillFindsItsStimuliAndSaveAsKeepsEveryFile) {
  Folder root;
  const wxString a = root.path + "/a";
  Touch(a + "/pics/p.png");
  Touch(a + "/s.wav");
  Touch(root.path + "/shared/q.png");
  OVExperiment x;
  AddStimFile(x, a + "/pics/p.png");
  AddStimFile(x, root.path + "/shared/q.png");
  auto* list = new OVStimList(&x);
  list->SetListTypeID(300);
  x.AddNewElement(list);
  list->AddFileItem(a + "/s.wav");

  // A file written before: its absolute paths load as they are.
  wxString error;
  ASSERT_TRUE(x.SaveToFile(a + "/old.ov5", error)) << error;
  EXPECT_EQ(Load(a + "/old.ov5")->GetElementAt<OVStimFile>(0)->GetFolder(), a + "/pics");

  // A save by the editor stores what lies under the experiment's folder relative to it.
  ASSERT_TRUE(x.OnSaveDocument(a + "/exp.ov5"));
  EXPECT_EQ(x.GetElementAt<OVStimFile>(0)->GetFolder(), "pics");
  EXPECT_EQ(x.GetElementAt<OVStimFile>(1)->GetFolder(), root.path + "/shared");
  const std::vector<wxString> before = FullPaths(x, *list);
  EXPECT_EQ(before, (std::vector<wxString>{a + "/pics/p.png", root.path + "/shared/q.png", a + "/s.wav"}));

  // Saved into another folder: the same files, wherever they are.
  wxFileName::Mkdir(root.path + "/b");
  ASSERT_TRUE(x.OnSaveDocument(root.path + "/b/copy.ov5"));
  EXPECT_EQ(FullPaths(x, *list), before);
  auto copy = Load(root.path + "/b/copy.ov5");
  EXPECT_EQ(FullPaths(*copy, *copy->GetElementAt<OVStimList>(0)), before);

  // The first folder renamed: its experiment finds the stimuli under it at their new place.
  ASSERT_EQ(std::rename(a.fn_str(), (root.path + "/moved").fn_str()), 0);
  auto moved = Load(root.path + "/moved/exp.ov5");
  const std::vector<wxString> after = FullPaths(*moved, *moved->GetElementAt<OVStimList>(0));
  EXPECT_EQ(after, (std::vector<wxString>{root.path + "/moved/pics/p.png", root.path + "/shared/q.png",
                                          root.path + "/moved/s.wav"}));
  for (const wxString& path : after) EXPECT_TRUE(wxFileName::FileExists(path)) << path;
}
