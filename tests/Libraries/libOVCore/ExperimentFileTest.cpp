/*
 * Checks that an experiment's stored bytes load back unchanged, that bad bytes are refused with a
 * message, and that a save either replaces the file completely or leaves the old one. The
 * in-memory tests take the bytes of SerializeToBytes, change them and load them again; where a
 * change should get past the checksum, they call Reseal first. The tests on disk work in a TempDir
 * that is removed with its contents, and provoke real failures with a file-size limit and a killed
 * child process. The last test covers the comparison of stored forms by which an editor notices a
 * change.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <random>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <wx/dir.h>
#include <wx/file.h>
#include <wx/filename.h>

#include "ModelFixtures.h"
#include "TestScratch.h"

using namespace Orvane;

namespace {
using Bytes = std::vector<uint8_t>;

void WriteFile(const wxString& path, const Bytes& b) {
  wxFile f(path, wxFile::write);
  f.Write(b.data(), b.size());
}

Bytes ReadFile(const wxString& path) {
  wxFile f(path);
  Bytes b(static_cast<size_t>(f.Length()));
  f.Read(b.data(), b.size());
  return b;
}

struct TempDir {
  wxString path;
  TempDir() {
    path = ovtest::NewScratchFolder("ovfile");
  }
  ~TempDir() { wxFileName::Rmdir(path, wxPATH_RMDIR_RECURSIVE); }
  wxString File(const wxString& name) const { return path + "/" + name; }
  // Counts hidden entries too, which matters because the temporary files of a save begin with a
  // dot.
  size_t Entries() const {
    size_t n = 0;
    if (DIR* d = opendir(path.fn_str())) {
      while (dirent* e = readdir(d)) n += std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..");
      closedir(d);
    }
    return n;
  }
};

// Loading bad bytes must fail with a message and leave the experiment as it was.
void ExpectRefused(const Bytes& b, const char* what) {
  // Loads into an experiment that already has content. With an empty one, a loader that cleared
  // everything before failing would go unnoticed.
  auto x = OVTest::MakeFullExperiment({1, 1, 1});
  const Bytes before = x->SerializeToBytes();
  wxString problem;
  EXPECT_FALSE(x->LoadFromBytes(b.data(), b.size(), problem)) << what;
  EXPECT_FALSE(problem.empty()) << what;
  EXPECT_EQ(x->SerializeToBytes(), before) << what;
}
}  // namespace

TEST(ExperimentFile, FullExperimentRoundTripsToIdenticalBytes) {
  auto x = OVTest::MakeFullExperiment();
  const Bytes first = x->SerializeToBytes();
  OVExperiment back;
  wxString problem;
  ASSERT_TRUE(back.LoadFromBytes(first.data(), first.size(), problem)) << problem;
  EXPECT_EQ(back.SerializeToBytes(), first);
  // A purged link would mean that a stored id found no element, so the count must be zero for a
  // sound file.
  EXPECT_EQ(back.GetPurgedLinkCount(), 0u);

  EXPECT_EQ(back.GetErrorCodes().GetCodeAsString(OVErrorCodes::SelfCorrect), "Self-corrected");
  EXPECT_TRUE(back.m_backgroundColour == OVColour(10, 20, 30));
  EXPECT_EQ(back.m_metadata.GetValue("Author"), wxString::FromUTF8("Zoë Ünal"));
  EXPECT_EQ(back.m_metadata.GetValue("Contrubutors"), "A. One\nB. Two\n") << "line breaks are kept";
  EXPECT_TRUE(back.GetRunOptions().GetSaveInternalEventLog()) << "the event-log choice is stored";
  ASSERT_TRUE(back.GetPlugInSettings(3100));
  EXPECT_TRUE(*back.GetPlugInSettings(3100) == *x->GetPlugInSettings(3100));
  const auto* ev = back.GetElementAt<OVEvent>(0);
  EXPECT_TRUE(ev->GetPlugInData() == x->GetElementAt<OVEvent>(0)->GetPlugInData());
  const auto* trial = back.GetElementAt<OVTrial>(1);
  EXPECT_EQ(trial->GetUsedEvents().GetExtraData(1), 10u);
  EXPECT_EQ(trial->GetUsedEvents().GetElementPtr(1)->GetName(), "Event 1.2.2");
  EXPECT_EQ(back.GetBlocksToRun(back.GetDefaultGroup())[0]->GetName(), "Block 2");
  EXPECT_EQ(back.GetElementAt<OVTagSet>(0)->GetCollectionOfUsedTags_deprecated().GetElementPtr(1)->GetName(), "Hard");
  // A new element never reuses a stored id.
  EXPECT_EQ(back.GetElementByTypeAndID(OVAnyElementType, back.NewElementID()), nullptr);
}

// Saves reuse the bytes of the one before: each file holds exactly what the experiment serializes
// to, also when it shrank since the last save (nothing of the longer save is left at its end).
TEST(ExperimentFile, RepeatedSavesWriteExactlyTheSerializedBytes) {
  TempDir dir;
  auto x = OVTest::MakeFullExperiment(OVTest::Size{2, 50, 2});
  wxString error;
  for (const char* name : {"first.ov5", "again.ov5"}) {
    ASSERT_TRUE(x->SaveToFile(dir.File(name), error)) << error;
    EXPECT_EQ(ReadFile(dir.File(name)), x->SerializeToBytes()) << name;
  }
  // Deletes from the end until three events are left, so the next save is much shorter than the
  // one before it.
  OVElementsList& events = *x->GetElementsList(OVEventType);
  while (events.Size() > 3) x->DeleteElementAndPurgeLinks(events[events.Size() - 1]);
  const Bytes smaller = x->SerializeToBytes();
  ASSERT_TRUE(x->SaveToFile(dir.File("smaller.ov5"), error)) << error;
  EXPECT_EQ(ReadFile(dir.File("smaller.ov5")), smaller);
  OVExperiment back;
  ASSERT_TRUE(back.LoadFromFile(dir.File("smaller.ov5"), error)) << error;
  EXPECT_EQ(back.SerializeToBytes(), smaller);
}

TEST(ExperimentFile, UnknownSectionsOfNewerReleasesAreKeptVerbatim) {
  auto x = OVTest::MakeFullExperiment({1, 1, 1});
  Bytes b = x->SerializeToBytes();
  // A section is a four-letter name, a four-byte little-endian length, here 3, and that many bytes
  // of content.
  const Bytes extra = {'Z', 'Z', 'Z', 'Z', 3, 0, 0, 0, 0xAA, 0xBB, 0xCC};
  b.insert(b.end(), extra.begin(), extra.end());
  // The checksum has to cover the added section; otherwise the load would fail before the section
  // is looked at.
  OVTest::Reseal(b);
  OVExperiment back;
  wxString problem;
  ASSERT_TRUE(back.LoadFromBytes(b.data(), b.size(), problem)) << problem;
  EXPECT_EQ(back.NewerOptionalFeaturesWhichFailedToLoadFromDisk(), "ZZZZ");
  EXPECT_EQ(back.SerializeToBytes(), b);
}

TEST(ExperimentFile, DamagedAndForeignBytesAreRefused) {
  const Bytes good = OVTest::MakeFullExperiment({1, 1, 1})->SerializeToBytes();
  ExpectRefused({}, "empty");
  ExpectRefused(Bytes(good.begin(), good.begin() + 20), "header only");
  Bytes text(good);
  text[4] = '\n';  // a text-mode transfer
  ExpectRefused(text, "line ending");
  Bytes newer(good);
  // Makes the file claim a format version above the one this code writes.
  newer[8] = 99;
  ExpectRefused(newer, "newer");
  Bytes extra(good);
  extra.push_back(0);
  ExpectRefused(extra, "trailing byte");
  // The cuts here and the flips below start at offset 32 and leave the first 32 bytes alone, so
  // the damage lies in what follows them.
  for (size_t cut = 32; cut < good.size(); cut += 7)
    ExpectRefused(Bytes(good.begin(), good.begin() + static_cast<long>(cut)), "truncated");
  for (size_t pos = 32; pos < good.size(); pos += 5) {
    Bytes flipped(good);
    flipped[pos] ^= 0x10;
    ExpectRefused(flipped, "bit flip caught by the checksum");
  }
  // A fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  for (int i = 0; i < 50; ++i) {
    Bytes random(static_cast<size_t>(rng() % 400));
    for (auto& c : random) c = static_cast<uint8_t>(rng());
    ExpectRefused(random, "random");
  }
}

TEST(ExperimentFile, ResealedDamageNeverCrashesAndEitherLoadsOrIsRefused) {
  const Bytes good = OVTest::MakeFullExperiment({1, 2, 2})->SerializeToBytes();
  std::mt19937 rng(11);
  for (int i = 0; i < 2000; ++i) {
    Bytes b(good);
    const int flips = 1 + static_cast<int>(rng() % 4);
    // One to four single-bit flips after the first 32 bytes, and in about a quarter of the rounds
    // a cut as well. Two flips can hit the same bit and cancel out, so a round may leave the bytes
    // undamaged, and loading is then the right result.
    for (int f = 0; f < flips; ++f) b[32 + rng() % (b.size() - 32)] ^= static_cast<uint8_t>(1u << (rng() % 8));
    if (rng() % 4 == 0) b.resize(32 + rng() % (b.size() - 32));
    // With the checksum made to match, the damage reaches the code that reads the sections.
    // Without this, the checksum would stop nearly all rounds early.
    OVTest::Reseal(b);
    OVExperiment x;
    wxString problem;
    if (!x.LoadFromBytes(b.data(), b.size(), problem)) {
      EXPECT_FALSE(problem.empty());
    }
  }
}

TEST(ExperimentFile, OpeningErrorsNameTheFile) {
  TempDir dir;
  const wxString path = dir.File("notes.ov5");
  WriteFile(path, Bytes{'h', 'e', 'l', 'l', 'o'});
  OVExperiment x;
  wxString error;
  EXPECT_FALSE(x.LoadFromFile(path, error));
  EXPECT_TRUE(error.Contains(path)) << error;
  EXPECT_TRUE(error.Contains("not an Orvane 5 experiment")) << error;
  EXPECT_FALSE(x.LoadFromFile(dir.File("missing.ov5"), error));
  EXPECT_TRUE(error.Contains("missing.ov5")) << error;
}

TEST(ExperimentFile, FailedSaveLeavesTheOldFileAndNoTemporary) {
  TempDir dir;
  const wxString path = dir.File("study.ov5");
  auto small = OVTest::MakeFullExperiment({1, 1, 1});
  wxString error;
  ASSERT_TRUE(small->SaveToFile(path, error)) << error;
  const Bytes before = ReadFile(path);

  auto big = OVTest::MakeFullExperiment({5, 20, 5});
  // A real write failure: the file-size limit makes write() fail with EFBIG.
  signal(SIGXFSZ, SIG_IGN);
  rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit limit = old;
  // Only the soft limit is lowered, so the old value can be restored without special rights. It
  // lies 100 bytes above the small file, far too little for the big one.
  limit.rlim_cur = before.size() + 100;
  setrlimit(RLIMIT_FSIZE, &limit);
  const bool saved = big->SaveToFile(path, error);
  // Restored before any check, because the limit holds for the whole process, including any result
  // file the test run writes.
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_FALSE(saved);
  EXPECT_TRUE(error.Contains("study.ov5") && error.Contains("not changed")) << error;
  EXPECT_EQ(ReadFile(path), before);
  // Only study.ov5 itself may be left; a forgotten temporary file would make this 2.
  EXPECT_EQ(dir.Entries(), 1u);

  // The same object saves again once there is room, which shows that the failed attempt left no
  // state behind that blocks the next one.
  ASSERT_TRUE(big->SaveToFile(path, error)) << error;
  EXPECT_EQ(ReadFile(path), big->SerializeToBytes());
  EXPECT_EQ(dir.Entries(), 1u);
}

TEST(ExperimentFile, ProcessKilledWhileSavingLeavesALoadableFile) {
  TempDir dir;
  const wxString path = dir.File("study.ov5");
  auto a = OVTest::MakeFullExperiment({2, 10, 3});
  auto b = OVTest::MakeFullExperiment({4, 30, 4});
  const Bytes bytesA = a->SerializeToBytes(), bytesB = b->SerializeToBytes();
  wxString error;
  ASSERT_TRUE(a->SaveToFile(path, error));
  std::mt19937 rng(3);
  for (int round = 0; round < 6; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child never leaves this loop, so it cannot return into the test framework or run the
      // TempDir destructor, which would delete the parent's folder.
      for (int i = 0;; ++i) {
        wxString e;
        (i % 2 ? a : b)->SaveToFile(path, e);
      }
    }
    // Waits between 2 and 32 ms, so the kill lands at a different point of the saving in each
    // round.
    usleep(2000 + rng() % 30000);
    kill(child, SIGKILL);
    // Once the child has been waited for, nothing writes any more and the file can be read.
    waitpid(child, nullptr, 0);
    const Bytes now = ReadFile(path);
    // Either complete version is right, as the child writes both in turn. A mixture or a shortened
    // file would match neither.
    EXPECT_TRUE(now == bytesA || now == bytesB) << "round " << round;
    OVExperiment x;
    EXPECT_TRUE(x.LoadFromFile(path, error)) << error;
  }
}

// Killed saves leave their temporary file; the next save of the same experiment removes those
// older than a day and leaves younger ones (a save may still be going on) and other files alone.
TEST(ExperimentFile, NextSaveRemovesStaleTemporaryFilesOfTheSameExperiment) {
  TempDir dir;
  const wxString path = dir.File("study.ov5");
  const time_t now = time(nullptr);
  // A temporary name is a dot, the file's own name, another dot and six characters. "toolong7" has
  // eight, so it is left alone however old it is.
  struct Leftover {
    const char* name;
    time_t age;
    bool kept;
  } leftovers[] = {
      {".study.ov5.a1B2c3", 2 * 86400, false},
      {".study.ov5.young1", 3600, true},
      {".other.ov5.a1B2c3", 2 * 86400, true},    // another experiment's
      {".study.ov5.toolong7", 2 * 86400, true},  // not a temporary name
  };
  for (const Leftover& l : leftovers) {
    WriteFile(dir.File(l.name), Bytes{1, 2, 3});
    // Sets the access and modification times back by the given age, so that the files look old
    // without waiting.
    const struct timespec times[2] = {{now - l.age, 0}, {now - l.age, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, dir.File(l.name).fn_str(), times, 0), 0);
  }
  wxString error;
  ASSERT_TRUE(OVTest::MakeFullExperiment({1, 1, 1})->SaveToFile(path, error)) << error;
  for (const Leftover& l : leftovers) EXPECT_EQ(wxFileExists(dir.File(l.name)), l.kept) << l.name;
}

// What an element editor compares to tell whether an edit changed anything: the edited element's
// own section changes with the element alone, and the rest beside the blocks, trials and events
// with every other part (here a plug-in's shared settings, another kind of element, the options),
// never with a block, trial or event.
TEST(ExperimentFile, StoredFormsAnEditorComparesChangeWithWhatTheyHold) {
  struct Case {
    const char* what;
    std::function<void(OVExperiment&)> change;
    bool element, rest;
  };
  const Case cases[] = {
      {"nothing", [](OVExperiment&) {}, false, false},
      {"the edited event renamed", [](OVExperiment& e) { e.GetElementAt<OVEvent>(0)->SetName("renamed"); }, true, false},
      {"another event renamed", [](OVExperiment& e) { e.GetElementAt<OVEvent>(1)->SetName("other"); }, false, false},
      {"a trial renamed", [](OVExperiment& e) { e.GetElementAt<OVTrial>(0)->SetName("t"); }, false, false},
      {"a plug-in's shared settings", [](OVExperiment& e) { e.SetPlugInSettings(4242, OVPlugInData{1, {1, 2, 3}}); },
       false, true},
      {"a new parameter", [](OVExperiment& e) { OVTest::Add<OVParameter>(e, "Added"); }, false, true},
  };
  // Each case starts from a fresh experiment, since the changes would otherwise add up.
  for (const Case& c : cases) {
    auto changed = OVTest::MakeFullExperiment({2, 2, 2});
    OVEvent* event = changed->GetElementAt<OVEvent>(0);
    OVStoredFormAtOpen f;
    // Must come before the change, as it keeps the forms to compare with. The event pointer stays
    // good because no case deletes that event.
    f.Take(*changed, event);
    c.change(*changed);
    EXPECT_EQ(OVExperiment::StoredFormOf(*event) != f.element, c.element) << c.what;
    EXPECT_EQ(changed->StoredFormBesideTheDesign() != f.rest, c.rest) << c.what;
    // Either part is enough for a change. Renaming another event touches neither, so an editor
    // open on event 0 sees nothing to save.
    EXPECT_EQ(f.Changed(*changed, event), c.element || c.rest) << c.what;
  }
}
