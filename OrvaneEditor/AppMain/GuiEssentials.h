#pragma once

namespace Orvane {
// Once per process: the toolkit's image and layout-resource handlers, then the embedded layouts.
void EnsureGuiDisplayEssentials();
}  // namespace Orvane
