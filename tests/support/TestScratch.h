// Scratch files of a test program in one folder of its own, removed when the program ends, and
// screenshots kept only where they explain a failure. Linked into every test program.
#pragma once

#include <string>

namespace ovtest {

// The folder this test program writes its scratch files into: made under $TMPDIR (or /tmp)
// before anything else runs and removed, with all it holds, when the program ends. TMPDIR (and
// TEST_TMPDIR) name it meanwhile, so the temporary files of the program, of the libraries it
// calls and of the processes it starts land in it too.
const std::string& ScratchFolder();

// A new empty folder inside ScratchFolder(), its name starting with `stem`.
std::string NewScratchFolder(const std::string& stem);

// Where to save the screenshot `fileName` ("typed-hello.png"). When the test that took it fails,
// it is moved to <build>/screenshots; when the test passes, it is removed.
std::string ScreenshotPath(const std::string& fileName);

}  // namespace ovtest
