// Where the plug-in registry reports what it is loading (the splash screen, for one).
#pragma once

#include <wx/string.h>

namespace Orvane {

class IPlugInLoadProgressDisplay {
 public:
  virtual void ShowText(const wxString& text) = 0;
  virtual ~IPlugInLoadProgressDisplay() = default;
};

}  // namespace Orvane
