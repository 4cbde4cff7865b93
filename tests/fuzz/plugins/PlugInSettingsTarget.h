#pragma once
// The plug-in settings readers as a fuzz target: every plug-in file in the plug-in folder whose
// plug-in keeps settings with experiments is one reader. An input's first byte picks the reader,
// its second the file format version handed to it, the rest is the stored settings.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ovfuzz {

struct Reader {
  std::string file;                // the plug-in file, for messages
  std::vector<uint8_t> savedForm;  // its default settings as saved
};

// The readers found (valid after LLVMFuzzerInitialize).
const std::vector<Reader>& Readers();
// An input for reader `index` at format version `version` with the given stored bytes.
std::vector<uint8_t> MakeInput(size_t index, int version, const std::vector<uint8_t>& stored);
// Versions worth trying: each reader branches on a few of them.
constexpr int kOldestVersion = 17, kNewestVersion = 36;

}  // namespace ovfuzz

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
