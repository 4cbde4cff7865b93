// The plug-in settings fuzz target run for a fixed number of inputs, as CI runs it: each
// reader's saved default settings (and a few hand-made stored forms) at every format version,
// with every 4-byte field in turn made huge, then seeded random mutations. A finding is a crash,
// an abort from the target, or an allocation larger than the input could justify: a reader must
// bound every count and length by the bytes left in its stream.
//
// Usage: fuzz_plugin_settings_bounded [random inputs per reader]   (default 2000)
//        fuzz_plugin_settings_bounded --seeds FOLDER
//   The second form runs nothing: it writes the stored forms of every reader at every format
//   version into FOLDER, one input per file, as a seed corpus for libFuzzer.
#include "PlugInSettingsTarget.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <string>

// ---- the largest single allocation while a reader runs (every malloc of the process passes here)

namespace {
std::atomic<bool> g_watching{false};
std::atomic<size_t> g_largest{0};

using MallocFn = void* (*)(size_t);
using CallocFn = void* (*)(size_t, size_t);
using ReallocFn = void* (*)(void*, size_t);
using FreeFn = void (*)(void*);
MallocFn g_malloc;
CallocFn g_calloc;
ReallocFn g_realloc;
FreeFn g_free;

// dlsym may allocate before the real functions are known; those few bytes come from here.
alignas(16) char g_early[8192];
size_t g_earlyUsed = 0;
bool g_resolving = false;

void Resolve() {
  if (g_malloc || g_resolving) return;
  g_resolving = true;
  g_calloc = reinterpret_cast<CallocFn>(dlsym(RTLD_NEXT, "calloc"));
  g_realloc = reinterpret_cast<ReallocFn>(dlsym(RTLD_NEXT, "realloc"));
  g_free = reinterpret_cast<FreeFn>(dlsym(RTLD_NEXT, "free"));
  g_malloc = reinterpret_cast<MallocFn>(dlsym(RTLD_NEXT, "malloc"));
  g_resolving = false;
}

void* Early(size_t n) {
  n = (n + 15) & ~size_t(15);
  if (g_earlyUsed + n > sizeof g_early) std::abort();
  void* p = g_early + g_earlyUsed;
  g_earlyUsed += n;
  return p;
}

bool IsEarly(void* p) { return p >= static_cast<void*>(g_early) && p < static_cast<void*>(g_early + sizeof g_early); }

void Note(size_t n) {
  if (!g_watching.load(std::memory_order_relaxed)) return;
  size_t seen = g_largest.load(std::memory_order_relaxed);
  while (n > seen && !g_largest.compare_exchange_weak(seen, n)) {
  }
}
}  // namespace

extern "C" void* malloc(size_t n) {
  Resolve();
  if (!g_malloc) return Early(n);
  Note(n);
  return g_malloc(n);
}

extern "C" void* calloc(size_t count, size_t size) {
  Resolve();
  if (!g_calloc) return Early(count * size);  // static memory is zeroed
  Note(count * size);
  return g_calloc(count, size);
}

extern "C" void* realloc(void* p, size_t n) {
  Resolve();
  Note(n);
  if (!g_realloc && !p) return Early(n);
  if (IsEarly(p)) {
    void* q = malloc(n);
    if (q) std::memcpy(q, p, std::min(n, sizeof g_early - size_t(static_cast<char*>(p) - g_early)));
    return q;
  }
  return g_realloc(p, n);
}

extern "C" void free(void* p) {
  if (!p || IsEarly(p)) return;
  Resolve();
  g_free(p);
}

// ---- the run

namespace {

int g_inputs = 0;
int g_findings = 0;

// Runs one input; an allocation beyond the bound is a finding (crashes end the program).
void Try(const std::string& reader, const std::vector<uint8_t>& input) {
  // Fixed costs (names, conversion buffers) plus a generous multiple of what was read.
  const size_t bound = (1u << 20) + 64 * input.size();
  g_largest = 0;
  g_watching = true;
  LLVMFuzzerTestOneInput(input.data(), input.size());
  g_watching = false;
  ++g_inputs;
  if (g_largest > bound) {
    ++g_findings;
    if (g_findings <= 5) {
      std::fprintf(stderr, "Error: finding: the settings reader of %s allocated %zu bytes for a %zu-byte input:",
                   reader.c_str(), g_largest.load(), input.size());
      for (uint8_t b : input) std::fprintf(stderr, " %02x", b);
      std::fprintf(stderr, "\n");
    }
  }
}

void PutLE32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(v >> (8 * i));
}
void PutBE32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(v >> (24 - 8 * i));
}

// Stored forms with content where the default settings hold none (wx data streams are
// little-endian): one board record of the National Instruments device, one connector entry of
// the KVD device.
std::map<std::string, std::vector<std::vector<uint8_t>>> HandMadeForms() {
  const std::vector<uint8_t> board = {1, 0, 0, 0,  1, 0xD1, 0x07, 0, 0, 8, 0, 0, 0, 'P', 'C', 'I', '-', '6',
                                      '5', '0', '3', 3, 0, 0, 0, 0, 1, 0};
  const std::vector<uint8_t> connector = {1, 0, 0, 0, 1, 0, 0, 0, 0xEB, 0x0B, 0, 0, 1, 0, 0, 0};
  return {{"dv-NIDaq.so", {board}}, {"dv-KVD.so", {connector}}};
}

// The stored forms a reader starts from: what the plug-in saves itself, and the hand-made ones.
std::vector<std::vector<uint8_t>> StoredForms(const ovfuzz::Reader& reader) {
  static const auto handMade = HandMadeForms();
  std::vector<std::vector<uint8_t>> forms{reader.savedForm};
  auto extra = handMade.find(reader.file);
  if (extra != handMade.end()) forms.insert(forms.end(), extra->second.begin(), extra->second.end());
  return forms;
}

int WriteSeeds(const std::vector<ovfuzz::Reader>& readers, const std::string& folder) {
  int written = 0;
  for (size_t r = 0; r < readers.size(); ++r) {
    const auto forms = StoredForms(readers[r]);
    for (size_t f = 0; f < forms.size(); ++f)
      for (int version = ovfuzz::kOldestVersion; version <= ovfuzz::kNewestVersion; ++version) {
        const std::vector<uint8_t> input = ovfuzz::MakeInput(r, version, forms[f]);
        const std::string path =
            folder + "/" + readers[r].file + "-" + std::to_string(f) + "-v" + std::to_string(version);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(input.data()), std::streamsize(input.size()));
        if (!out) {
          std::fprintf(stderr, "Error: could not write the seed %s\n", path.c_str());
          return 1;
        }
        ++written;
      }
  }
  std::printf("%d seeds from %zu settings readers in %s\n", written, readers.size(), folder.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool seedsOnly = argc > 2 && std::strcmp(argv[1], "--seeds") == 0;
  const int randomPerReader = argc > 1 && !seedsOnly ? std::atoi(argv[1]) : 2000;
  LLVMFuzzerInitialize(&argc, &argv);
  const std::vector<ovfuzz::Reader>& readers = ovfuzz::Readers();
  if (readers.empty()) {
    std::fprintf(stderr, "Error: no plug-in with stored settings was found.\n");
    return 2;
  }
  if (seedsOnly) return WriteSeeds(readers, argv[2]);
  std::mt19937 random(36);
  for (size_t r = 0; r < readers.size(); ++r) {
    const std::vector<std::vector<uint8_t>> seeds = StoredForms(readers[r]);
    // Every field made huge in turn, at every version: the counts and lengths a file could lie about.
    for (const auto& seed : seeds)
      for (int version = ovfuzz::kOldestVersion; version <= ovfuzz::kNewestVersion; ++version) {
        Try(readers[r].file, ovfuzz::MakeInput(r, version, seed));
        for (size_t at = 0; at + 4 <= seed.size(); ++at)
          for (uint32_t huge : {0xFFFFFFF0u, 0x7FFFFFFFu, 0x01000000u}) {
            std::vector<uint8_t> bytes = seed;
            PutLE32(bytes, at, huge);
            Try(readers[r].file, ovfuzz::MakeInput(r, version, bytes));
            PutBE32(bytes, at, huge);
            Try(readers[r].file, ovfuzz::MakeInput(r, version, bytes));
          }
      }
    // Seeded random mutations: flipped bytes, cut ends, appended noise.
    for (int i = 0; i < randomPerReader; ++i) {
      std::vector<uint8_t> bytes = seeds[random() % seeds.size()];
      switch (random() % 3) {
        case 0:
          for (int k = 0, n = 1 + random() % 4; k < n && !bytes.empty(); ++k) bytes[random() % bytes.size()] = uint8_t(random());
          break;
        case 1:
          bytes.resize(bytes.empty() ? 0 : random() % bytes.size());
          break;
        default:
          for (int k = 0, n = 1 + random() % 16; k < n; ++k) bytes.push_back(uint8_t(random()));
      }
      const int version = ovfuzz::kOldestVersion + int(random() % (ovfuzz::kNewestVersion - ovfuzz::kOldestVersion + 1));
      Try(readers[r].file, ovfuzz::MakeInput(r, version, bytes));
    }
  }
  std::printf("%zu settings readers, %d inputs, %d findings.\n", readers.size(), g_inputs, g_findings);
  for (const auto& reader : readers) std::printf("  %s\n", reader.file.c_str());
  return g_findings == 0 ? 0 : 1;
}
