// cmake --install into a scratch prefix: the program, its libraries and plug-ins, the launcher,
// the icons and the ".ov5" file type land where a Linux desktop looks for them, and the
// installed program starts from its command in bin/.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {
// The suite runs cmake --install once and its tests then examine what was left under the prefix.
// Outside commands go through Shell, which returns exit status and output together so that a
// failed check can print what the command said. Each test asserts the install's status first, so a
// failed install shows its own output instead of a row of missing files.
struct Result {
  int status;
  std::string output;
};

// A status of -1 means that the pipe could not be opened or the shell did not exit normally;
// otherwise it is the exit code. The shell splits the command at spaces, so callers put paths in
// single quotes.
Result Shell(const std::string& command) {
  Result r{-1, {}};
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), p)) > 0) r.output.append(buffer.data(), n);
  // The output is read to its end before pclose waits for the command, which could otherwise block
  // on a full pipe.
  const int raw = pclose(p);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

// A file that cannot be opened gives an empty string, so the searches in its text fail as ordinary
// expectations.
std::string Read(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class Install : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char* build = std::getenv("OV_TEST_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    s_prefix = fs::path(build) / "tests" / "install-prefix";
    // Emptied first, or a file left by an earlier run could pass for one that this install no
    // longer puts there.
    fs::remove_all(s_prefix);
    s_install = Shell("cmake --install '" + std::string(build) + "' --prefix '" + s_prefix.string() + "'");
  }
  static fs::path s_prefix;
  static Result s_install;
  // Not static: GoogleTest builds the fixture object after SetUpTestSuite, when s_prefix is set.
  // OV_INSTALL_LIBDIR has to be relative, since appending an absolute path would replace the
  // prefix.
  const fs::path lib = s_prefix / OV_INSTALL_LIBDIR / "orvane5";
  const fs::path share = s_prefix / "share";
};
fs::path Install::s_prefix;
Result Install::s_install;

TEST_F(Install, PutsProgramPlugInsAndDesktopFilesInPlace) {
  ASSERT_EQ(s_install.status, 0) << s_install.output;
  for (const fs::path& file :
       {s_prefix / "bin/OrvaneEditor", lib / "OrvaneEditor", lib / "libOVCore.so", lib / "libOVPlugInCommon.so",
        lib / "PlugIns/ev-Image.so", lib / "PlugIns/pr-CoreGraphics.so", lib / "PlugIns/in-KeyboardKeys.so",
        share / "applications/org.tavrel.Orvane5.desktop", share / "mime/packages/orvane5-experiment.xml",
        lib / "PlugIns/in-KeyboardText.xrc",
        // The device models: pads, the preferred National Instruments board 2001 and a USB board.
        lib / "SharedSupport/DeviceConfigs/KVD QP-x60 3001.devconfig",
        lib / "SharedSupport/DeviceConfigs/National Instruments PCI-6503.devconfig",
        lib / "SharedSupport/DeviceConfigs/National Instruments USB-6501.devconfig"})
    EXPECT_TRUE(fs::exists(file)) << file << " not installed";
  for (const char* size : {"16x16", "32x32", "48x48", "64x64", "128x128", "256x256"}) {
    EXPECT_TRUE(fs::exists(share / "icons/hicolor" / size / "apps/orvane5.png")) << size;
    // Desktops look up a file type's icon by its MIME type with the slash turned into a dash.
    EXPECT_TRUE(fs::exists(share / "icons/hicolor" / size / "mimetypes/application-x-orvane5-experiment.png")) << size;
  }
  // Only the project's own libraries travel with it.
  EXPECT_FALSE(fs::exists(lib / "libc.so.6"));
  // rfind with position 0 matches only at the start of the name, so it returns 0 for a name
  // beginning with "libwx" and npos for others.
  for (const auto& entry : fs::directory_iterator(lib))
    EXPECT_EQ(entry.path().filename().string().rfind("libwx", 0), std::string::npos) << entry.path();

  const std::string mime = Read(share / "mime/packages/orvane5-experiment.xml");
  EXPECT_NE(mime.find("<glob pattern=\"*.ov5\"/>"), std::string::npos);
  EXPECT_NE(mime.find("application/x-orvane5-experiment"), std::string::npos);
  const std::string desktop = Read(share / "applications/org.tavrel.Orvane5.desktop");
  EXPECT_NE(desktop.find("MimeType=application/x-orvane5-experiment;"), std::string::npos);
  EXPECT_NE(desktop.find("Exec=OrvaneEditor %F"), std::string::npos) << "the desktop hands over the files";
}

TEST_F(Install, DesktopFileValidates) {
  ASSERT_EQ(s_install.status, 0) << s_install.output;
  const Result r =
      Shell("desktop-file-validate '" + (share / "applications/org.tavrel.Orvane5.desktop").string() + "'");
  EXPECT_EQ(r.status, 0) << r.output;
  // The validator can print warnings and still exit with 0, so the status alone would miss them.
  EXPECT_EQ(r.output, "") << "warnings count as faults";
}

TEST_F(Install, InstalledProgramAndPlugInsFindTheirLibraries) {
  ASSERT_EQ(s_install.status, 0) << s_install.output;
  // --help needs no display: it proves the program and every library it needs load.
  const Result help = Shell("env -u LD_LIBRARY_PATH '" + (s_prefix / "bin/OrvaneEditor").string() + "' --help");
  // The command ran without LD_LIBRARY_PATH, so a search path set for the tests cannot hide a
  // library the installed program fails to find.
  EXPECT_EQ(help.status, 0) << help.output;
  EXPECT_NE(help.output.find("Usage: OrvaneEditor"), std::string::npos) << help.output;
  for (const auto& entry : fs::directory_iterator(lib / "PlugIns")) {
    const Result ldd = Shell("ldd '" + entry.path().string() + "'");
    EXPECT_EQ(ldd.output.find("not found"), std::string::npos) << entry.path() << "\n" << ldd.output;
    // A plug-in that finds its libraries in the build tree passes the check above but would break
    // once that tree is gone; the paths ldd prints show it.
    EXPECT_EQ(ldd.output.find(OV_BUILD_BIN_DIR), std::string::npos) << entry.path() << " still uses the build tree\n"
                                                                    << ldd.output;
  }
}
}  // namespace
