// Experiment packages for real: Ctrl-K in an experiment window under X, the archives read back
// with the toolkit's input streams and with unzip and tar, and what a failure leaves behind.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/evtloop.h>
#include <wx/ffile.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/tarstrm.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>
#include <wx/zstream.h>

#include "ExperimentWindowHarness.h"
#include "MainMenuCommandIds.h"
#include "OVCore/OVExperiment.h"
#include "OVCore/OVModelElements.h"
#include "Screenshot.h"
#include "WxTestEnvironment.h"

// Builds small trees of stimulus files, opens an experiment that uses them and packs it, either by
// the menu command with its dialogs or by calling DoPack directly. PackingDialogs is registered
// for the length of a test; it answers the dialogs and records them, so its answers must be set
// before the packing starts. The archives are compared with whole lists of entries, so order
// counts as well as names. Each test has a numbered folder of its own, m_root, which is also
// searched for files that should not be there.
WX_TEST_ENVIRONMENT_GUI();

using namespace Orvane;

namespace {
// Answers the packing's dialogs: message boxes with a set answer, the file dialog with a set
// path; remembers what was asked.
class PackingDialogs : public wxModalDialogHook {
 public:
  // Given to every dialog that is not a file dialog; the text is recorded for message dialogs.
  int answer = wxID_YES;
  wxString archiveToChoose;  // empty: the file dialog is cancelled
  std::vector<wxString> messages;
  int fileDialogs = 0;
  wxString proposedName;
  // Stays -1 until a file dialog has been met, which keeps "not asked" apart from filter 0.
  int proposedFilter = -1;

 protected:
  // Called by the toolkit before a dialog is shown modally. Returning wxID_NONE lets it appear;
  // another value becomes the result of ShowModal without the dialog being shown.
  int Enter(wxDialog* dialog) override {
    if (auto* files = dynamic_cast<wxFileDialog*>(dialog)) {
      ++fileDialogs;
      proposedName = files->GetFilename();
      proposedFilter = files->GetFilterIndex();
      if (archiveToChoose.empty()) return wxID_CANCEL;
      // Typed into the real dialog, as a user would: the whole name replaced by a path.
      const std::string path(archiveToChoose.utf8_str());
      // The path is captured by value because the handler runs after this method has returned.
      m_typing.Bind(wxEVT_TIMER, [path](wxTimerEvent&) {
        wxUIActionSimulator sim;
        sim.Char('a', wxMOD_CONTROL);
        sim.Text(path.c_str());
        sim.Char(WXK_RETURN);
      });
      // The timer fires in the dialog's own event loop, which starts only after this return; the
      // delay leaves the dialog time to appear and take the keyboard.
      m_typing.StartOnce(600);
      return wxID_NONE;
    }
    if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) messages.push_back(box->GetMessage());
    return answer;
  }
  void Exit(wxDialog*) override {}

 private:
  // A member, because a timer local to Enter would be destroyed, and so stopped, before it could
  // fire.
  wxTimer m_typing;
};

// Makes missing parent folders too, accepts a folder that exists, and returns the path so that a
// call can stand inside an expression.
wxString Folder(const wxString& path) {
  wxFileName::Mkdir(path, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
  return path;
}

// The file is closed on return, so its bytes are on disk before a packing reads them. The parent
// folder is made if needed.
void WriteFile(const wxString& path, const std::string& bytes) {
  Folder(wxFileName(path).GetPath());
  wxFFile f(path, "wb");
  f.Write(bytes.data(), bytes.size());
}

// An experiment that uses each path as a stimulus file; listed paths are also items of a
// stimulus list (sharing the file element, as the editor stores them).
wxString WriteExperiment(const wxString& path, const std::vector<wxString>& stimuli,
                         const std::vector<wxString>& listed = {}) {
  Folder(wxFileName(path).GetPath());
  auto exp = std::make_unique<OVExperiment>();
  auto* list = new OVStimList(exp.get());
  list->SetName("Pictures");
  exp->AddNewElement(list);
  for (const wxString& stimulus : stimuli) {
    auto* file = new OVStimFile(exp.get());
    const wxFileName name(stimulus);
    // Only the path is stored. The stimulus need not exist or be a regular file, and some tests
    // below rely on that.
    file->Set(name.GetPath(), name.GetFullName(), 0);
    exp->AddNewElement(file);
    for (const wxString& l : listed)
      if (l == stimulus) list->AddItem(name.GetName()).m_stimFileID = file->GetElementID();
  }
  // With an input the window has no reason to ask for one.
  exp->LoadInputPlugin(2001);
  wxString error;
  // The fatal ASSERT macros work only in functions returning void, so a failed save is reported
  // here and the path is returned all the same.
  EXPECT_TRUE(exp->SaveToFile(path, error)) << error;
  return path;
}

// GetNextEntry hands over ownership of each entry and gives null at the end, which ends the loop.
// Names are asked for in Unix form, with forward slashes.
std::vector<wxString> EntriesOf(wxArchiveInputStream& archive) {
  std::vector<wxString> names;
  while (std::unique_ptr<wxArchiveEntry> entry{archive.GetNextEntry()}) names.push_back(entry->GetName(wxPATH_UNIX));
  return names;
}

// The entry names as the toolkit reads them back, for each kind of archive.
std::vector<wxString> ZipEntries(const wxString& path) {
  wxFileInputStream file(path);
  wxZipInputStream zip(file);
  return EntriesOf(zip);
}

std::vector<wxString> TarEntries(const wxString& path, bool gzip) {
  // Each stream reads from the one before it. Declared in this order they are destroyed in
  // reverse, so no stream outlives its source.
  wxFileInputStream file(path);
  std::unique_ptr<wxZlibInputStream> unzipped;
  wxInputStream* in = &file;
  if (gzip) in = (unzipped = std::make_unique<wxZlibInputStream>(file, wxZLIB_GZIP)).get();
  wxTarInputStream tar(*in);
  return EntriesOf(tar);
}

// The names the system's own tools list, one a line.
std::vector<wxString> ToolEntries(const wxString& command) {
  // No shell is involved: the command is split at spaces, so a path within it must not contain
  // any. A synchronous call returns the tool's exit code, and anything but 0 fails the test.
  wxArrayString out, err;
  EXPECT_EQ(wxExecute(command, out, err, wxEXEC_SYNC), 0) << command;
  return std::vector<wxString>(out.begin(), out.end());
}

std::vector<wxString> FilesIn(const wxString& folder) {
  std::vector<wxString> names;
  wxDir dir(folder);
  wxString name;
  // Hidden files are included so that a temporary archive left behind shows up; subfolders are not
  // listed.
  for (bool more = dir.GetFirst(&name, wxString(), wxDIR_FILES | wxDIR_HIDDEN); more; more = dir.GetNext(&name))
    names.push_back(name);
  // A folder is read in no particular order, so the names are sorted to compare with fixed lists.
  std::sort(names.begin(), names.end());
  return names;
}
}  // namespace

class ExperimentPackage : public ovtest::ExperimentWindowSuite {
 protected:
  void SetUp() override {
    m_oldLog = wxLog::SetActiveTarget(new ovtest::CaptureLog);
    m_dialogs.Register();
    // Static because GoogleTest makes a new fixture object for each test; a member would restart
    // at 0 and the tests would share a folder.
    static int n = 0;
    m_root = Folder(ovtest::ScratchDir() + wxString::Format("/case%d", ++n));
  }
  void TearDown() override {
    // The windows close while the hook is still registered, so a question asked on closing is
    // answered instead of waiting for a person.
    CloseExperimentWindows();
    m_dialogs.Unregister();
    // SetActiveTarget returns the target it replaces, here the log made in SetUp, which is then
    // deleted.
    delete wxLog::SetActiveTarget(m_oldLog);
  }

  // Packs without the menu command's file dialog. The archive path goes in and comes back: the
  // type is worked out from the name as given, and DoPack may then change the extension, as from
  // y.txt to y.zip.
  bool Pack(OVExperimentView* view, wxString& archive) {
    return view->DoPack(view->GetDocument()->GetFilename(), archive, OVExperimentView::ArchiveTypeForPath(archive));
  }

  PackingDialogs m_dialogs;
  wxLog* m_oldLog = nullptr;
  wxString m_root;
};

TEST_F(ExperimentPackage, CtrlKOnAModifiedExperimentAsksSavesAndPacksEveryStimulusOnce) {
  const wxString a = m_root + "/a";
  WriteFile(a + "/Exp/pics/p1.png", "picture");
  WriteFile(a + "/Sounds/s1.wav", "sound");
  // p1.png is used by a file element and by a list item: it goes in once.
  OVExperimentView* view = OpenExperimentWindow(
      WriteExperiment(a + "/Exp/exp.ov5", {a + "/Exp/pics/p1.png", a + "/Sounds/s1.wav"}, {a + "/Exp/pics/p1.png"}));
  ASSERT_TRUE(view);
  // Marks the experiment as changed, which is what makes the packing ask about saving.
  view->GetDocument()->Modify(true);
  m_dialogs.answer = wxID_YES;
  m_dialogs.archiveToChoose = m_root + "/pack.zip";

  wxWindow* frame = view->GetFrame();
  // Simulated keys go to whichever window has the focus, so the frame is raised and given time to
  // take it before Ctrl-K.
  frame->Raise();
  frame->SetFocus();
  ovtest::PumpFor(200);
  ovtest::SaveScreenshot(frame, "package_before_ctrl_k");
  wxUIActionSimulator().Char('k', wxMOD_CONTROL);
  // The key, the dialogs and the typing timer are all handled while events are pumped here.
  ASSERT_TRUE(ovtest::PumpUntil([&] { return wxFileExists(m_root + "/pack.zip"); }, 5000));

  ASSERT_EQ(m_dialogs.messages.size(), 1u);
  EXPECT_TRUE(m_dialogs.messages[0].StartsWith(
      "This feature packs the Orvane experiment and all the stimuli files used in it"));
  EXPECT_TRUE(m_dialogs.messages[0].EndsWith("Is it OK to save changes to the experiment now?"));
  EXPECT_FALSE(view->GetDocument()->IsModified());
  EXPECT_EQ(m_dialogs.proposedName, "exp.zip");
  EXPECT_EQ(m_dialogs.proposedFilter, 0);

  // Entries start with the archive's name, then "experiment", then the path below the folder
  // common to all files. Here that folder is a, as Sounds lies beside Exp, so "Exp/" is part of
  // the names; with all files inside Exp it would be absent.
  const std::vector<wxString> expected{"pack/experiment/Exp/exp.ov5", "pack/experiment/Exp/pics/p1.png",
                                       "pack/experiment/Sounds/s1.wav"};
  EXPECT_EQ(ZipEntries(m_root + "/pack.zip"), expected);
  EXPECT_EQ(ToolEntries("unzip -Z1 " + m_root + "/pack.zip"), expected);
  wxString listing;
  for (const wxString& line : ToolEntries("unzip -l " + m_root + "/pack.zip")) listing += line + "\n";
  // The spaces before and the line end after the name make the whole name match, not just a part
  // of it.
  for (const wxString& entry : expected) EXPECT_TRUE(listing.Contains("   " + entry + "\n")) << listing;
  EXPECT_EQ(FilesIn(m_root), std::vector<wxString>{"pack.zip"});
}

TEST_F(ExperimentPackage, TheChosenNameSettlesTheFormatAndTheCompanionFilesGoAlong) {
  const wxString exp = m_root + "/Exp";
  WriteFile(exp + "/pics/p1.png", "picture");
  WriteFile(exp + "/song.aif", "song");
  // The experiment does not mention this file; the packing has to find it by its name beside
  // song.aif.
  WriteFile(exp + "/._song.aif", "apple double");
  OVExperimentView* view =
      OpenExperimentWindow(WriteExperiment(exp + "/exp.ov5", {exp + "/pics/p1.png", exp + "/song.aif"}));
  ASSERT_TRUE(view);

  struct Case {
    const char* chosen;
    const char* written;
    const char* listCommand;  // the system tool that must read it
    int kind;                 // 0 zip, 1 tar, 2 gzip tar
  };
  const Case cases[] = {
      {"x.zip", "x.zip", "unzip -Z1 ", 0}, {"y.txt", "y.zip", "unzip -Z1 ", 0}, {"t.tar", "t.tar", "tar -tf ", 1},
      {"g.gz", "g.tgz", "tar -tzf ", 2},   {"h.tgz", "h.tgz", "tar -tzf ", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    // Set anew for each case, since Pack may rewrite it.
    wxString archive = m_root + "/out/" + c.chosen;
    Folder(m_root + "/out");
    ASSERT_TRUE(Pack(view, archive));
    EXPECT_EQ(archive, m_root + "/out/" + c.written);
    const wxString top = wxFileName(archive).GetName();
    // In a zip the companion goes into a parallel __MACOSX tree; in a tar it sits beside its file,
    // as in t/experiment/._song.aif.
    const wxString companion = (c.kind == 0 ? "__MACOSX/" : "") + top + "/experiment/._song.aif";
    const std::vector<wxString> expected{top + "/experiment/exp.ov5", top + "/experiment/pics/p1.png",
                                         top + "/experiment/song.aif", companion};
    EXPECT_EQ(c.kind == 0 ? ZipEntries(archive) : TarEntries(archive, c.kind == 2), expected);
    EXPECT_EQ(ToolEntries(c.listCommand + archive), expected);
    if (c.kind == 0) ToolEntries("unzip -tq " + archive);  // every entry's checksum holds
  }
  EXPECT_EQ(FilesIn(m_root + "/out"), (std::vector<wxString>{"g.tgz", "h.tgz", "t.tar", "x.zip", "y.zip"}));
  // The experiment is unmodified and every file can be read, so there is nothing to ask or report.
  EXPECT_TRUE(m_dialogs.messages.empty());
}

TEST_F(ExperimentPackage, AFailureNamesItsFileAndLeavesNoPartialArchive) {
  const wxString exp = m_root + "/Exp";
  WriteFile(exp + "/a.png", "picture");
  OVExperimentView* view =
      OpenExperimentWindow(WriteExperiment(exp + "/exp.ov5", {exp + "/a.png", exp + "/missing.png"}));
  ASSERT_TRUE(view);
  // An older archive under the chosen name stays as it was.
  WriteFile(m_root + "/pack.tgz", "older archive");

  wxString archive = m_root + "/pack.tgz";
  EXPECT_FALSE(Pack(view, archive));
  ASSERT_EQ(m_dialogs.messages.size(), 1u);
  EXPECT_EQ(m_dialogs.messages[0], "Error writing archive file\n\n" + exp + "/missing.png");
  wxFFile older(m_root + "/pack.tgz");
  wxString text;
  older.ReadAll(&text);
  EXPECT_EQ(text, "older archive");
  // The hidden files are listed too, so this also shows that no temporary archive was left.
  EXPECT_EQ(FilesIn(m_root), std::vector<wxString>{"pack.tgz"});

  // A folder that cannot be written: the archive's own name is the one that failed.
  m_dialogs.messages.clear();
  // This folder is never made, so the archive itself cannot be created. The message must name it
  // and not missing.png, which the experiment still uses.
  wxString unwritable = m_root + "/no such folder/pack.zip";
  EXPECT_FALSE(Pack(view, unwritable));
  ASSERT_EQ(m_dialogs.messages.size(), 1u);
  EXPECT_EQ(m_dialogs.messages[0], "Error writing archive file\n\n" + unwritable);
}

// Packing killed half-way leaves no partial archive in sight: it is written under a hidden name,
// and one that a pack long gone left behind is removed by the next pack of that name.
TEST_F(ExperimentPackage, TheArchiveIsWrittenUnderAHiddenNameAndOldLeftoversAreRemoved) {
  const wxString exp = m_root + "/Exp";
  WriteFile(exp + "/a.png", "picture");
  OVExperimentView* view = OpenExperimentWindow(WriteExperiment(exp + "/exp.ov5", {exp + "/a.png"}));
  ASSERT_TRUE(view);
  const wxString out = Folder(m_root + "/out");
  WriteFile(out + "/.pack.zip.Ab12Cd", "left by a pack killed two days ago");
  WriteFile(out + "/.pack.zip.Xy34Zw", "a pack going on now");
  // The two leftovers differ in age alone: the first is set back two days and must go, the second
  // is fresh and must stay.
  const utimbuf twoDaysAgo{time(nullptr) - 2 * 24 * 3600, time(nullptr) - 2 * 24 * 3600};
  ASSERT_EQ(utime((out + "/.pack.zip.Ab12Cd").fn_str(), &twoDaysAgo), 0);

  // The hidden file is gone when Pack returns, so its creation is recorded as it happens; the
  // watch must be in place before the packing. Being non-blocking, the read below fails once the
  // queue is empty, which ends the loop instead of waiting.
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, out.fn_str(), IN_CREATE), 0);
  wxString archive = out + "/pack.zip";
  const bool packed = Pack(view, archive);
  std::vector<wxString> created;
  // Aligned because the bytes are read in place as inotify_event. Events vary in length: the
  // header is followed by len bytes of name, and the loop steps over both.
  alignas(inotify_event) char events[16 * 1024];
  for (ssize_t n; (n = read(watch, events, sizeof events)) > 0;)
    for (char* at = events; at < events + n; at += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(at)->len)
      created.push_back(reinterpret_cast<inotify_event*>(at)->name);
  close(watch);

  ASSERT_TRUE(packed);
  ASSERT_FALSE(created.empty());
  // A rename into place is not reported as a creation, so pack.zip may be absent from this list;
  // it is allowed but not required.
  for (const wxString& name : created) EXPECT_TRUE(name == "pack.zip" || name.StartsWith(".pack.zip.")) << name;
  EXPECT_EQ(FilesIn(out), (std::vector<wxString>{".pack.zip.Xy34Zw", "pack.zip"}));
  EXPECT_EQ(ZipEntries(archive), (std::vector<wxString>{"pack/experiment/exp.ov5", "pack/experiment/a.png"}));
}

TEST_F(ExperimentPackage, ANameTheUserDidNotConfirmIsNotReplacedWithoutAsking) {
  const wxString exp = m_root + "/Exp";
  OVExperimentView* view = OpenExperimentWindow(WriteExperiment(exp + "/exp.ov5", {}));
  ASSERT_TRUE(view);
  WriteFile(m_root + "/x.tgz", "keep me");
  // The name chosen, x.gz, does not exist, so the file dialog has nothing to confirm. It is then
  // turned into x.tgz, which does exist, and the question about replacing that one is answered
  // with No.
  m_dialogs.archiveToChoose = m_root + "/x.gz";
  m_dialogs.answer = wxID_NO;
  wxCommandEvent pack(wxEVT_MENU, ID_CREATE_PACKAGE);
  // Handled before the call returns, dialogs included, so the results can be checked at once.
  view->ProcessEvent(pack);
  ASSERT_EQ(m_dialogs.messages.size(), 1u);
  EXPECT_TRUE(m_dialogs.messages[0].Contains("x.tgz")) << m_dialogs.messages[0];
  EXPECT_EQ(FilesIn(m_root), (std::vector<wxString>{"x.tgz"}));
  wxFFile kept(m_root + "/x.tgz");
  wxString text;
  kept.ReadAll(&text);
  EXPECT_EQ(text, "keep me");
}

TEST_F(ExperimentPackage, ANonEnglishSystemIsOfferedATgz) {
  OVExperimentView* view = OpenExperimentWindow(WriteExperiment(m_root + "/Exp/Studie.ov5", {}));
  ASSERT_TRUE(view);
  const char* names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  std::vector<std::pair<bool, wxString>> saved;
  for (const char* name : names) {
    wxString value;
    // The value is passed on by reference and copied only after wxGetEnv has filled it. The flag
    // keeps a variable that was not set apart from one set to nothing.
    saved.emplace_back(wxGetEnv(name, &value), value);
    // The other three take precedence over LANG for the language of messages, so they are cleared
    // for LANG to decide.
    wxUnsetEnv(name);
  }
  wxSetEnv("LANG", "de_DE.UTF-8");
  // Cancels the file dialog: only the proposed name and filter matter here, and no archive may
  // appear.
  m_dialogs.archiveToChoose.clear();
  wxCommandEvent pack(wxEVT_MENU, ID_CREATE_PACKAGE);
  view->ProcessEvent(pack);
  // Put back before the checks; a variable that was not set before is removed again.
  for (size_t i = 0; i < saved.size(); ++i) saved[i].first ? wxSetEnv(names[i], saved[i].second) : wxUnsetEnv(names[i]);
  EXPECT_EQ(m_dialogs.proposedName, "Studie.tgz");
  EXPECT_EQ(m_dialogs.proposedFilter, 1);
  EXPECT_EQ(FilesIn(m_root), std::vector<wxString>{});
}

TEST_F(ExperimentPackage, ANeverSavedExperimentWhoseSavingIsCancelledIsNotPacked) {
  // wxDOC_NEW makes a document without a file, so it has to be saved before there is anything to
  // pack.
  wxDocument* doc = s_manager->CreateDocument(wxString(), wxDOC_NEW);
  ovtest::PumpFor(50);
  ASSERT_TRUE(doc);
  m_dialogs.archiveToChoose.clear();  // the save dialog is cancelled
  wxCommandEvent pack(wxEVT_MENU, ID_CREATE_PACKAGE);
  doc->GetFirstView()->ProcessEvent(pack);
  EXPECT_EQ(m_dialogs.fileDialogs, 1) << "only the save dialog of the experiment";
  EXPECT_TRUE(m_dialogs.messages.empty());
  EXPECT_FALSE(doc->GetDocumentSaved());
}

TEST_F(ExperimentPackage, EntryNamesStayInsideTheirFolderAndOnlyRegularFilesArePacked) {
  const wxString exp = m_root + "/Exp";
  WriteFile(exp + "/a.png", "picture");
  WriteFile(m_root + "/Shared/s.png", "shared");
  const wxString fifo = exp + "/fifo.png";
  ASSERT_EQ(mkfifo(fifo.fn_str(), 0600), 0);
  OVExperimentView* view = OpenExperimentWindow(
      WriteExperiment(exp + "/exp.ov5", {exp + "/a.png", exp + "/../Shared/s.png", fifo, "/dev/zero", exp + "/pics"}));
  // Makes the experiment's last stimulus path a folder, one of the three that must be left out
  // beside the FIFO and the device.
  Folder(exp + "/pics");
  ASSERT_TRUE(view);

  // Opening the FIFO to read would wait for a writer for ever: one comes, late, so that a
  // packing that waits fails here instead of hanging.
  std::atomic<bool> packing{true}, hadToWrite{false};
  std::thread writer([&] {
    const auto late = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (packing) {
      if (std::chrono::steady_clock::now() > late) {
        // Opening a FIFO to write without blocking fails while nobody has it open for reading.
        // Success therefore means that the packing was waiting on it, and closing it again gives
        // the reader its end of file.
        const int fd = ::open(fifo.fn_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
          hadToWrite = true;
          ::close(fd);
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  wxString zip = m_root + "/out/pack.zip", tgz = m_root + "/out/pack.tgz";
  Folder(m_root + "/out");
  // Two separate initialisers, so the tgz is tried even when the zip fails.
  const bool zipped = Pack(view, zip), tarred = Pack(view, tgz);
  // Ends the thread's loop; join would otherwise never return. No fatal check may stand between
  // the thread's start and the join, since leaving with a joinable thread ends the whole program.
  packing = false;
  writer.join();
  EXPECT_FALSE(hadToWrite) << "the packing waited on the FIFO";
  EXPECT_TRUE(zipped && tarred);

  // The path "Exp/../Shared" is resolved first: the common folder is then m_root, and no entry
  // name contains "..".
  const std::vector<wxString> expected{"pack/experiment/Exp/exp.ov5", "pack/experiment/Exp/a.png",
                                       "pack/experiment/Shared/s.png"};
  EXPECT_EQ(ZipEntries(zip), expected);
  EXPECT_EQ(TarEntries(tgz, true), expected);
  // Unpacked by the system's tools, everything lands inside the folder it is unpacked into.
  const wxString unpacked = Folder(m_root + "/unpacked");
  ToolEntries("tar -xzf " + tgz + " -C " + unpacked);
  EXPECT_TRUE(wxFileExists(unpacked + "/pack/experiment/Shared/s.png"));
  EXPECT_EQ(FilesIn(m_root + "/out"), (std::vector<wxString>{"pack.tgz", "pack.zip"}));

  // Each packing names what it left out.
  ASSERT_EQ(m_dialogs.messages.size(), 2u);
  // The line break before the name makes sure that the full path starts a line of the message.
  for (const wxString& message : m_dialogs.messages)
    for (const wxString& left : {fifo, wxString("/dev/zero"), exp + "/pics"})
      EXPECT_TRUE(message.Contains("\n" + left)) << message;
}

TEST_F(ExperimentPackage, AFileOnAnotherFileSystemGoesUnderExternalAndTheUnpackedExperimentFindsIt) {
  // An array and not a pointer to a literal, because mkdtemp writes the folder's real name over
  // the X's.
  char shm[] = "/dev/shm/ovpackXXXXXX";
  struct stat here, there;
  // Different device numbers mean different file systems. The test is skipped when the folder
  // cannot be made or both places are on the same one.
  if (!mkdtemp(shm) || ::stat(m_root.fn_str(), &here) != 0 || ::stat(shm, &there) != 0 || here.st_dev == there.st_dev)
    GTEST_SKIP() << "no second file system to put a stimulus on";
  const wxString other = wxString(shm) + "/far.png";
  WriteFile(other, "far away");
  const wxString exp = m_root + "/Exp";
  WriteFile(exp + "/near.png", "near");
  OVExperimentView* view = OpenExperimentWindow(WriteExperiment(exp + "/exp.ov5", {exp + "/near.png", other}));
  wxString tgz = m_root + "/pack.tgz";
  // A missing view gives false here instead of ending the test, so that the folder in shared
  // memory is removed in any case.
  const bool packed = view && Pack(view, tgz);
  // With the original far.png gone, the path found further down cannot be the old one.
  wxFileName::Rmdir(shm, wxPATH_RMDIR_RECURSIVE);
  ASSERT_TRUE(packed);
  EXPECT_EQ(TarEntries(tgz, true),
            (std::vector<wxString>{"pack/external/far.png", "pack/experiment/exp.ov5", "pack/experiment/near.png"}));

  const wxString unpacked = Folder(m_root + "/unpacked");
  ToolEntries("tar -xzf " + tgz + " -C " + unpacked);
  OVExperiment x;
  wxString error;
  ASSERT_TRUE(x.LoadFromFile(unpacked + "/pack/experiment/exp.ov5", error)) << error;
  // Tells the loaded experiment where it now lies; the paths expected below are in the unpacked
  // folder, not the original one.
  x.SetFilename(unpacked + "/pack/experiment/exp.ov5");
  std::vector<wxString> found;
  for (unsigned i = 0; i < x.GetElementsList(OVStimFileType)->Size(); ++i)
    found.push_back(x.GetElementAt<OVStimFile>(i)->GetFullPath());
  // In the order the stimuli were added, near before far, although the archive holds the external
  // file first.
  EXPECT_EQ(found,
            (std::vector<wxString>{unpacked + "/pack/experiment/near.png", unpacked + "/pack/external/far.png"}));
}
