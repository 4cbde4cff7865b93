// libFuzzer target for the experiment file reader. Each input is tried as it is and again with
// its header's length and checksum made to fit, so mutations reach the section parser. Whatever
// loads must save and load again to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <wx/init.h>
#include <zlib.h>

#include "OVCore/OVExperiment.h"

namespace {
void Reseal(std::vector<uint8_t>& b)
{
    if (b.size() < 32)
        return;
    const uint64_t len = b.size() - 32;
    for (int i = 0; i < 8; ++i)
        b[16 + i] = uint8_t(len >> (8 * i));
    const uint32_t crc = static_cast<uint32_t>(crc32(0, b.data() + 32, static_cast<uInt>(len)));
    for (int i = 0; i < 4; ++i)
        b[24 + i] = uint8_t(crc >> (8 * i));
}

void Try(const std::vector<uint8_t>& b)
{
    Orvane::OVExperiment x;
    wxString problem;
    if (!x.LoadFromBytes(b.data(), b.size(), problem)) {
        if (problem.empty())
            std::abort(); // a refusal must say why
        return;
    }
    const std::vector<uint8_t> saved = x.SerializeToBytes();
    Orvane::OVExperiment y;
    if (!y.LoadFromBytes(saved.data(), saved.size(), problem) || y.SerializeToBytes() != saved)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    wxInitialize();
    wxLog::EnableLogging(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> b(data, data + size);
    Try(b);
    Reseal(b);
    Try(b);
    return 0;
}
