// Where stimulus paths point and how they are stored, so an experiment folder can move.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <wx/filename.h>

#include "ModelFixtures.h"
#include "OVCore/OVClipboard.h"
#include "OVCore/OVStimulusPaths.h"
#include "TestScratch.h"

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
    path = ovtest::NewScratchFolder("ovstim");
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

// Opened by a name relative to the working folder and saved under it, an experiment keeps its
// stimuli where they are (not "rel/rel/pics/p.png").
TEST(StimulusPaths, AnExperimentOpenedByARelativeNameIsSavedWithItsStimuliInPlace) {
  Folder root;
  Touch(root.path + "/rel/pics/p.png");
  {
    OVExperiment x;
    AddStimFile(x, root.path + "/rel/pics/p.png");
    ASSERT_TRUE(x.OnSaveDocument(root.path + "/rel/exp.ov5"));
  }
  const wxString was = wxGetCwd();
  ASSERT_TRUE(wxSetWorkingDirectory(root.path));
  auto opened = Load("rel/exp.ov5");
  const bool saved = opened->OnSaveDocument("rel/exp.ov5");
  wxSetWorkingDirectory(was);
  ASSERT_TRUE(saved);
  auto again = Load(root.path + "/rel/exp.ov5");
  EXPECT_EQ(again->GetElementAt<OVStimFile>(0)->GetFolder(), "pics");
  EXPECT_EQ(again->GetElementAt<OVStimFile>(0)->GetFullPath(), root.path + "/rel/pics/p.png");
}

namespace {
// A picture stored relative to the experiment, one outside its folder given in full, and a list
// event whose list names its picture relative to the experiment; a trial shows all three and a
// block runs the trial. Built alike in two folders, the two experiments share every element id.
void AddPictures(OVExperiment& x, const wxString& folder, const wxString& outside) {
  Touch(folder + "/pics/p.png");
  Touch(folder + "/list/l1.png");
  Touch(outside);
  auto* trial = OVTest::Add<OVTrial>(x, "T");
  OVTest::Add<OVBlock>(x, "B")->LinkChild(trial);
  for (const wxString& path : {folder + "/pics/p.png", outside}) {
    auto* event = OVTest::Add<OVEvent>(x, wxFileName(path).GetName());
    event->GetUsedStimFiles().AddChildElement(AddStimFile(x, path), 0);
    trial->LinkChild(event);
  }
  auto* list = OVTest::Add<OVStimList>(x, "Pictures");
  list->SetListTypeID(300);
  list->AddFileItem(folder + "/list/l1.png");
  auto* listed = OVTest::Add<OVEvent>(x, "listed");
  listed->SetStimListID(list->GetElementID());
  trial->LinkChild(listed);
}

// The full paths of the pictures an element shows: an event's files or list items, a trial's
// events', a block's trials'.
std::vector<wxString> Shown(const OVExperiment& x, const OVElement* e) {
  std::vector<wxString> out;
  if (!e) return {"(missing)"};
  if (const auto* event = dynamic_cast<const OVEvent*>(e)) {
    for (unsigned i = 0; i < event->GetNumberOfUsedStimFiles(); ++i)
      out.push_back(event->GetStimFile(i) ? event->GetStimFile(i)->GetFullPath() : "(missing file)");
    if (event->IsListEvent()) {
      const auto* list = x.GetElement<OVStimList>(event->GetStimListID());
      if (!list) out.push_back("(missing list)");
      for (unsigned i = 0; list && i < list->GetItemCount(); ++i) out.push_back(list->GetItemFilePath(list->m_items[i]));
    }
  }
  const OVLinkT* children = nullptr;
  if (const auto* trial = dynamic_cast<const OVTrial*>(e)) children = &trial->GetUsedEvents();
  if (const auto* block = dynamic_cast<const OVBlock*>(e)) children = &block->GetUsedTrials();
  for (unsigned i = 0; children && i < children->GetCount(); ++i)
    for (const wxString& path : Shown(x, children->GetElementPtr(i))) out.push_back(path);
  return out;
}

std::vector<uint32_t> Paste(OVExperiment& x) {
  std::vector<OVElement*> fresh;
  EXPECT_TRUE(OVClipboard::GetRef().GetNewInstances(fresh, &x));
  std::vector<uint32_t> ids;
  for (OVElement* e : fresh) {
    e->SetName(OVClipboard::GetRef().GetNewName(e->GetName(), &x));
    EXPECT_GE(x.AddNewElement(e), 0);
    ids.push_back(e->GetElementID());
  }
  return ids;
}
}  // namespace

// Elements copied from one experiment and pasted into another show the pictures they showed,
// not the files that the same relative paths or the same element ids name in the target; the
// target's next save stores them relative when they lie under its folder. Within one experiment
// a paste links what the original links.
TEST(StimulusPaths, ElementsPastedIntoAnotherExperimentShowTheSamePictures) {
  struct Case {
    const char* what;
    OVElementType type;
    bool sourceSaved, targetSaved, sourceClosed;
  };
  const Case cases[] = {
      {"events", OVEventType, true, true, false},    {"trial", OVTrialType, true, true, true},
      {"block", OVBlockType, true, true, false},     {"events into a new experiment", OVEventType, true, false, false},
      {"trial from a new experiment", OVTrialType, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Folder root;
    const wxString a = root.path + "/a", b = root.path + "/b", underB = b + "/from-a.png";
    auto source = std::make_unique<OVExperiment>();
    AddPictures(*source, a, underB);
    if (c.sourceSaved) {
      ASSERT_TRUE(source->OnSaveDocument(a + "/A.ov5"));
    }
    OVExperiment target;
    AddPictures(target, b, root.path + "/elsewhere.png");
    if (c.targetSaved) {
      ASSERT_TRUE(target.OnSaveDocument(b + "/B.ov5"));
    }

    OVClipboard& clip = OVClipboard::GetRef();
    clip.Clear();
    const OVElementsList& copied = *source->GetElementsList(c.type);
    std::vector<wxString> wanted;
    for (unsigned i = 0; i < copied.Size(); ++i) {
      clip.Add(copied[i]);
      for (const wxString& path : Shown(*source, copied[i])) wanted.push_back(path);
    }
    ASSERT_EQ(wanted.size(), 3u);
    EXPECT_EQ(wanted[0], a + "/pics/p.png");
    if (c.sourceClosed) source.reset();

    const std::vector<uint32_t> pasted = Paste(target);
    auto shownIn = [&](const OVExperiment& x) {
      std::vector<wxString> shown;
      for (uint32_t id : pasted)
        for (const wxString& path : Shown(x, x.GetElementByTypeAndID(c.type, id))) shown.push_back(path);
      return shown;
    };
    EXPECT_EQ(shownIn(target), wanted);
    ASSERT_TRUE(target.OnSaveDocument(b + "/B.ov5"));
    auto reopened = Load(b + "/B.ov5");
    EXPECT_EQ(shownIn(*reopened), wanted);
    const OVElementsList& files = *reopened->GetElementsList(OVStimFileType);
    for (unsigned i = 0; i < files.Size(); ++i) {
      const auto* file = static_cast<const OVStimFile*>(files[i]);
      if (file->GetFileName() == "from-a.png") {
        EXPECT_EQ(file->GetFolder(), "") << "stored relative under B";
      }
      if (file->GetFileName() == "p.png" && file->GetFullPath() == wanted[0]) {
        EXPECT_EQ(file->GetFolder(), a + "/pics");
      }
    }
    // A second paste reuses the files the first one added.
    const unsigned fileCount = files.Size();
    Paste(*reopened);
    EXPECT_EQ(reopened->GetElementsList(OVStimFileType)->Size(), fileCount);
  }

  // Within one experiment nothing new comes along: the copies link the same files and list.
  auto x = std::make_unique<OVExperiment>();
  Folder root;
  AddPictures(*x, root.path, root.path + "/o.png");
  ASSERT_TRUE(x->OnSaveDocument(root.path + "/X.ov5"));
  const unsigned files = x->GetElementsList(OVStimFileType)->Size(), lists = x->GetElementsList(OVStimListType)->Size();
  const auto* original = x->GetElementAt<OVTrial>(0);
  OVClipboard::GetRef().Clear();
  OVClipboard::GetRef().Add(original);
  const std::vector<uint32_t> pasted = Paste(*x);
  for (unsigned i = 0; i < 3; ++i)
    EXPECT_EQ(x->GetElement<OVTrial>(pasted[0])->GetUsedEvents().GetElementPtr(i),
              original->GetUsedEvents().GetElementPtr(i));
  EXPECT_EQ(x->GetElementsList(OVEventType)->Size(), 3u);
  EXPECT_EQ(x->GetElementsList(OVStimFileType)->Size(), files);
  EXPECT_EQ(x->GetElementsList(OVStimListType)->Size(), lists);

  // The list-expanded copy opens as a document of its own, untitled: it names the same files.
  std::unique_ptr<OVExperiment> expanded(x->GetExpandedExperiment());
  ASSERT_TRUE(expanded);
  expanded->SetFilename(wxString());
  const OVElementsList& expandedFiles = *expanded->GetElementsList(OVStimFileType);
  ASSERT_EQ(expandedFiles.Size(), files + 1) << "the list item's file";
  for (unsigned i = 0; i < expandedFiles.Size(); ++i) {
    const wxString path = static_cast<const OVStimFile*>(expandedFiles[i])->GetFullPath();
    EXPECT_TRUE(wxFileName::FileExists(path)) << path;
  }
}
