// The configuration-file check: repeated file-history entries are removed after one question,
// or the file is moved aside; nothing else in the file changes.
#include "LogCapture.h"
#include "OVConfigCheck.h"
#include "WxTestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/filename.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <string>
#include <vector>

WX_TEST_ENVIRONMENT_BASE();

namespace {
using Orvane::DuplicatePreferencesChoice;

struct ConfigCheck : ::testing::Test {
  wxString dir, path;
  int questions = 0;
  DuplicatePreferencesChoice answer = DuplicatePreferencesChoice::DeleteDuplicates;

  void SetUp() override {
    dir = wxFileName::CreateTempFileName("ovcfg");
    wxRemoveFile(dir);
    wxFileName::Mkdir(dir);
    path = dir + "/Orvane 5";
    Orvane::DuplicatePreferencesQuestion() = [this] {
      ++questions;
      return answer;
    };
  }
  void TearDown() override { wxFileName::Rmdir(dir, wxPATH_RMDIR_RECURSIVE); }

  static void Write(const wxString& file, const std::string& text) {
    wxFFile f(file, "wb");
    f.Write(text.data(), text.size());
  }
  static std::string Read(const wxString& file) {
    wxFFile f(file, "rb");
    wxString all;
    f.ReadAll(&all, wxConvUTF8);
    return std::string(all.utf8_str());
  }
};
}  // namespace

TEST_F(ConfigCheck, RepeatedHistoryEntriesAreRemovedAfterOneQuestion) {
  Write(path,
        "file1=/a.ov5\nfile2=/b.ov5\nfile1=/a.ov5\nfile2=/b.ov5\n"
        "file3=/c.ov5\nfile3=/d.ov5\nother=1\nfile3=/e.ov5\n"
        "[OVMainFrame]\nwindow_x=5\n");
  EXPECT_TRUE(Orvane::ValidateConfigFile(path));
  EXPECT_EQ(questions, 1);
  EXPECT_EQ(Read(path),
            "file1=/a.ov5\nfile2=/b.ov5\nfile3=/c.ov5\nother=1\n"
            "[OVMainFrame]\nwindow_x=5\n");
}

TEST_F(ConfigCheck, KeysOfOtherGroupsAreLeftAlone) {
  // Only the root group holds the file history; a group of someone else's may use the same
  // key names, repeated or not.
  const std::string text = "file1=/a.ov5\n[Plugins/Recent]\nfile1=x\nfile1=y\nfile2=z\n";
  Write(path, text);
  EXPECT_TRUE(Orvane::ValidateConfigFile(path));
  EXPECT_EQ(questions, 0);
  EXPECT_EQ(Read(path), text);
}

TEST_F(ConfigCheck, LineEndsAndLookalikeKeysSurvive) {
  Write(path, "file1=/a\r\nfile10=/x\r\nfile1=/a\r\nmyfile1=/q\nfile1 = /b\n");
  EXPECT_TRUE(Orvane::ValidateConfigFile(path));
  EXPECT_EQ(questions, 1);
  EXPECT_EQ(Read(path), "file1=/a\r\nfile10=/x\r\nmyfile1=/q\nfile1 = /b\n");
}

TEST_F(ConfigCheck, AnswersThatLeaveTheFileAsItWas) {
  const std::string text = "file1=/a\nfile1=/b\n";
  for (DuplicatePreferencesChoice choice :
       {DuplicatePreferencesChoice::Cancel, DuplicatePreferencesChoice::Unavailable}) {
    Write(path, text);
    answer = choice;
    questions = 0;
    EXPECT_TRUE(Orvane::ValidateConfigFile(path));
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(Read(path), text);
  }
}

TEST_F(ConfigCheck, MoveRenamesTheFileReplacingAnOlderCopy) {
  const std::string text = "file2=/a\nfile2=/b\n";
  Write(path, text);
  Write(path + " (old)", "stale");
  answer = DuplicatePreferencesChoice::MoveFile;
  EXPECT_TRUE(Orvane::ValidateConfigFile(path));
  EXPECT_EQ(questions, 1);
  EXPECT_FALSE(wxFileName::FileExists(path));
  EXPECT_EQ(Read(path + " (old)"), text);
}

TEST_F(ConfigCheck, NothingToAskAbout) {
  EXPECT_TRUE(Orvane::ValidateConfigFile(dir + "/absent"));
  const std::string text = "file1=/a\nfile2=/b\nfile3=/c\n";
  Write(path, text);
  EXPECT_TRUE(Orvane::ValidateConfigFile(path));
  EXPECT_EQ(questions, 0);
  EXPECT_EQ(Read(path), text);
}

// Lines the toolkit's reader cannot take (it would complain of each in every session, and an
// unattended run would fail on it) are set aside once, with one warning naming the file and the
// lines; the damaged file is kept beside it under a name nothing has. The toolkit then reads the
// file without a word and finds what the other lines hold; a file it can read is left untouched.
TEST_F(ConfigCheck, UnreadableLinesAreSetAsideOnceAndTheDamagedFileKept) {
  struct Case {
    const char* what;
    std::string text, clean;
    const char* lines;  // as the warning names them; none for a readable file
  };
  const Case cases[] = {
      {"cut off group", "a=1\n[G]\nb=2\n[LastExper", "a=1\n[G]\nb=2\n", "line 4"},
      {"no equals sign", "a=1\nkey only\n\x1b[2J\nb=2\n", "a=1\nb=2\n", "lines 2-3"},
      {"text after a group", "[G] stray\n[H] ; fine\nb=2\n", "[H] ; fine\nb=2\n", "line 1"},
      {"stray quote", "a=\"x\"y\nb=\"x \\\"q\\\"\"\nc=un\"quoted\n", "b=\"x \\\"q\\\"\"\nc=un\"quoted\n", "line 1"},
      {"no key", "=1\na=1\n", "a=1\n", "line 1"},
      {"key given again", "a=1\n[G]\nk=1\n[H]\nk=2\n[G]\nk =3\na=4\n", "a=1\n[G]\nk=1\n[H]\nk=2\n[G]\na=4\n",
       "line 7"},
      {"NUL, not UTF-8, lone CR", std::string("a=1\nb\0=2\nc=\xff\nd=4\rjunk\n", 22), "a=1\nd=4\n", "lines 2-3, 5"},
      {"readable", "\xEF\xBB\xBF; note\r\n[G]  # c\r\nk\\=ey = v\r\n  x=\"q\"\n\n[H]\na=1", "", nullptr},
      // A readable line of megabytes costs the toolkit's reader seconds in every session.
      {"a line of 64 KiB and a byte", "a=1\nk=" + std::string(65535, 'x') + "\n", "a=1\n", "line 2"},
      {"a line of 64 KiB", "k=" + std::string(65534, 'x') + "\n", "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    wxFileName::Rmdir(dir, wxPATH_RMDIR_RECURSIVE);
    wxFileName::Mkdir(dir);
    Write(path, c.text);
    {
      ovtest::LogCapture log;
      EXPECT_TRUE(Orvane::SetAsideUnreadableSettingsLines(path));
      if (!c.lines) {
        EXPECT_EQ(log.text, "");
        EXPECT_EQ(Read(path), c.text);
        EXPECT_FALSE(wxFileName::FileExists(path + ".damaged"));
        continue;
      }
      EXPECT_EQ(log.Count("\n"), 1u) << log.text;
      EXPECT_EQ(log.Count("The preferences file \"" + path.utf8_string() + "\" had " + c.lines + " that could not be read"),
                1u)
          << log.text;
    }
    EXPECT_EQ(Read(path), c.clean);
    wxFFile copy(path + ".damaged", "rb");
    std::string kept(c.text.size() + 1, '\0');
    kept.resize(copy.IsOpened() ? copy.Read(&kept[0], kept.size()) : 0);
    EXPECT_EQ(kept, c.text);
    ovtest::LogCapture log;
    wxFileConfig read(wxEmptyString, wxEmptyString, path, wxEmptyString, wxCONFIG_USE_LOCAL_FILE, wxConvAuto());
    EXPECT_EQ(log.text, "") << "the toolkit complained of the mended file";
    EXPECT_EQ(read.Read("/a", "-"), c.clean.rfind("a=1", 0) == 0 ? "1" : "-");
  }
  // A file damaged again is kept under the next free name; the earlier copy stays.
  for (const char* text : {"x=1\n[once", "x=1\n[twice"}) {
    Write(path, text);
    ovtest::LogCapture log;
    EXPECT_TRUE(Orvane::SetAsideUnreadableSettingsLines(path));
  }
  EXPECT_EQ(Read(path + ".damaged"), "x=1\n[once");
  EXPECT_EQ(Read(path + ".damaged 2"), "x=1\n[twice");
  EXPECT_EQ(Read(path), "x=1\n");
}

TEST_F(ConfigCheck, ConfigurationFileIsInTheUserConfigurationFolder) {
  wxString home;
  wxGetEnv("HOME", &home);
  wxSetEnv("XDG_CONFIG_HOME", dir + "/cfg");
  EXPECT_EQ(Orvane::ConfigFilePath(), dir + "/cfg/Orvane 5.conf");
  wxUnsetEnv("XDG_CONFIG_HOME");
  EXPECT_EQ(Orvane::ConfigFilePath(), home + "/.config/Orvane 5.conf");
}

// Sessions and unattended runs that end together all write the settings: the file is replaced
// by a rename, never removed first (another session's write would find it gone), and a session
// that changed nothing does not write it.
TEST_F(ConfigCheck, SettingsAreReplacedWholeAndOnlyWhenChanged) {
  wxSetEnv("XDG_CONFIG_HOME", dir + "/cfg");
  ASSERT_TRUE(Orvane::ConfigureTheSingletonWxConfigObject());
  const wxString file = Orvane::ConfigFilePath();
  wxConfigBase* config = wxConfigBase::Get();
  config->Write("/first", 1);
  ASSERT_TRUE(config->Flush());
  ASSERT_TRUE(wxFileName::FileExists(file));

  const int watch = inotify_init1(IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  inotify_add_watch(watch, (dir + "/cfg").utf8_str(), IN_DELETE | IN_MOVED_TO | IN_CLOSE_WRITE);
  const auto events = [watch] {
    std::vector<std::string> seen;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;)
      for (char* at = buffer; at < buffer + n;) {
        auto* e = reinterpret_cast<inotify_event*>(at);
        const std::string name = e->len ? e->name : "";
        if (name == "Orvane 5.conf")
          seen.push_back((e->mask & IN_DELETE) ? "deleted" : (e->mask & IN_MOVED_TO) ? "replaced" : "written");
        at += sizeof(inotify_event) + e->len;
      }
    return seen;
  };
  ASSERT_TRUE(config->Flush());
  EXPECT_EQ(events(), std::vector<std::string>{}) << "nothing changed, nothing written";
  config->Write("/second", 2);
  ASSERT_TRUE(config->Flush());
  EXPECT_EQ(events(), std::vector<std::string>{"replaced"});
  close(watch);
  EXPECT_NE(Read(file).find("second=2"), std::string::npos);

  delete wxConfigBase::Set(nullptr);
  wxUnsetEnv("XDG_CONFIG_HOME");
}
