// Fields that newer stored forms add at their end, read so that older files still load.
#pragma once

#include <cstdint>

class wxDataInputStream;

namespace Orvane {
namespace StreamLimits {

// A 32-bit value at the end of a stored form. present is false when the stream ends before it
// (an older file); false only for a partly written value, which is damage.
bool ReadTrailingInt32(wxDataInputStream& in, int32_t& value, bool& present);

}  // namespace StreamLimits
}  // namespace Orvane
