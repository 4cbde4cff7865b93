#pragma once
// Command-line option objects and the start-up options base that plug-ins may read.
#include <wx/cmdline.h>
#include <wx/string.h>

namespace OrvaneSDK {
// One command-line option: short and long name, the configuration path it stands for and its
// description for the usage text.
class StartupParam {
 public:
  StartupParam(const wxString& shortName, const wxString& longName, const wxString& configPath,
               const wxString& description)
      : m_short(shortName), m_long(longName), m_config(configPath), m_description(description) {}

  const wxString& ShortName() const { return m_short; }
  const wxString& LongName() const { return m_long; }
  const wxString& ConfigPath() const { return m_config; }
  const wxString& Description() const { return m_description; }

  void AddToParserAsSwitch(wxCmdLineParser& parser) const { parser.AddSwitch(m_short, m_long, m_description); }
  void AddToParserAsOption(wxCmdLineParser& parser) const {
    parser.AddOption(m_short, m_long, m_description, wxCMD_LINE_VAL_STRING);
  }

  bool Found(const wxCmdLineParser& parser) const { return parser.Found(Name()); }
  bool Found(const wxCmdLineParser& parser, wxString* value) const { return parser.Found(Name(), value); }

 private:
  // The parser looks options up by their short name, or the long one when there is none.
  const wxString& Name() const { return m_short.empty() ? m_long : m_short; }

  wxString m_short, m_long, m_config, m_description;
};

class OVSdkStartupOptions {
 public:
  OVSdkStartupOptions() = default;
  virtual ~OVSdkStartupOptions() = default;

  // Reads what the base keeps (the user-interface language) and holds the parser while the
  // derived class reads its options.
  virtual void Create(wxCmdLineParser& parser);
  virtual void SetValue(const StartupParam& param, const wxString& value, int, int);

  // The language number of the toolkit; wxLANGUAGE_UNKNOWN when the system names none we know.
  int GetLanguage() const { return m_language; }

 protected:
  wxCmdLineParser* m_parser = nullptr;
  int m_language = 1;  // wxLANGUAGE_UNKNOWN
};
}  // namespace OrvaneSDK
