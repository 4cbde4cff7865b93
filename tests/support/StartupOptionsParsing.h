// Parsing test command lines the way the editor parses its own.
#pragma once

#include "OVStartupOptions.h"

#include <wx/cmdline.h>

#include <string>
#include <vector>

namespace ovtest {

// Fills options from args (program name added in front); false when the parser rejects them.
inline bool ParseStartupOptions(Orvane::OVStartupOptions& options, std::vector<wxString> args) {
  args.insert(args.begin(), "OrvaneEditor");
  std::vector<std::wstring> storage;
  for (const auto& a : args) storage.push_back(a.ToStdWstring());
  std::vector<wxChar*> argv;
  for (auto& a : storage) argv.push_back(a.data());
  argv.push_back(nullptr);
  wxCmdLineParser parser;
  parser.SetCmdLine(int(storage.size()), argv.data());
  Orvane::DeclareCommandLineOptions(parser);
  if (parser.Parse(false) != 0) return false;
  options.Create(parser);
  return true;
}

}  // namespace ovtest
