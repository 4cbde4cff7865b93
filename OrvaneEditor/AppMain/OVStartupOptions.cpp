/*
 * Turns the command line into start-up settings: whether to run, whether to quit afterwards, and
 * which experiments and files to open. DeclareCommandLineOptions has to describe the options
 * before the parser parses; Create then reads the results. An experiment argument ending in ".txt"
 * is expanded as a list of experiments. Problems found on the way go through Tell, which shows a
 * message, or writes to standard error when the quit switch has made the run unattended.
 */
#include "OVStartupOptions.h"

#include "TavrelLogHelpers.h"
#include "TavrelSystemHelpers.h"

#include <OrvaneSDK/OVSdkQuestions.h>

#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/textfile.h>
#include <wx/translation.h>

#include <sys/stat.h>

namespace Orvane {
const OrvaneSDK::StartupParam OPTION_RUN("r", "run", "/StartupExperiment/RunExperiment",
                                         _("run experiment when Orvane is launched (requires -e)"));
const OrvaneSDK::StartupParam OPTION_QUIT("q", "quit", "/StartupExperiment/QuitAtExperimentEnd",
                                          _("quit Orvane after running experiment (implies -r, requires -e)"));
const OrvaneSDK::StartupParam OPTION_NOSPLASH("", "nosplash", "/Orvane/SupressSplash",
                                              _("don't show splash screen on startup"));
const OrvaneSDK::StartupParam OPTION_PROJ("e", "expfile", "/StartupExperiment/File", _("experiment to open"));
const OrvaneSDK::StartupParam OPTION_GROUP("g", "group", "/StartupExperiment/ParticipantGroup",
                                           _("participant group name (implies -r, requires -e)"));
const OrvaneSDK::StartupParam OPTION_DATA("o", "outputfile", "/StartupExperiment/DataOutputFile",
                                          _("collected data file (implies -r, requires -e)"));
const OrvaneSDK::StartupParam OPTION_PARTICIPANT("n", "name", "/StartupExperiment/ParticipantName",
                                                 _("participant name (implies -r, requires -e)"));
const OrvaneSDK::StartupParam OPTION_REPEATS(
    "i", "iterate", "/StartupExperiment/Iterations",
    _("number of times to repeatedly re-execute the experiment (implies -r, requires -e)"));

void DeclareCommandLineOptions(wxCmdLineParser& parser) {
  // With "-" as the only switch character, an argument starting with a slash is read as a file
  // path, not as an option.
  parser.SetSwitchChars("-");
  parser.SetLogo(
      _("The following options can be specified when running Orvane from a command "
        "line:\n"));
  OPTION_RUN.AddToParserAsSwitch(parser);
  OPTION_QUIT.AddToParserAsSwitch(parser);
  OPTION_NOSPLASH.AddToParserAsSwitch(parser);
  OPTION_PROJ.AddToParserAsOption(parser);
  OPTION_GROUP.AddToParserAsOption(parser);
  OPTION_DATA.AddToParserAsOption(parser);
  OPTION_PARTICIPANT.AddToParserAsOption(parser);
  OPTION_REPEATS.AddToParserAsOption(parser);
  parser.AddParam(_("experiment files to open"), wxCMD_LINE_VAL_STRING,
                  wxCMD_LINE_PARAM_OPTIONAL | wxCMD_LINE_PARAM_MULTIPLE);
}

// Returns a reference to the stored function, so assigning to the result replaces what Tell calls
// in attended runs. Being a local static, it is set up at first use.
OVStartupOptions::MessageFunction& OVStartupOptions::ShowMessage() {
  static MessageFunction show = [](const wxString& text, const wxString& caption, long style) {
    return wxMessageBox(text, caption, style);
  };
  return show;
}

void OVStartupOptions::PrintToStandardError(const wxString& caption, const wxString& text) {
  Tavrel::WriteLineToStandardError(caption, text);
}

// Callers can use the result the same way in both modes. Unattended, a style containing wxYES_NO
// yields wxNO and kWarningStyle yields wxOK; only in this mode does a failure set m_failed.
int OVStartupOptions::Tell(const wxString& text, long style, bool failure) {
  if (!m_unattended) return ShowMessage()(text, _("Warning"), style);
  // A script tells a refused run from a note by the line's level.
  PrintToStandardError(failure ? _("Error") : _("Warning"), text);
  if (failure) m_failed = true;
  // Nobody can answer: a question is declined, anything else acknowledged.
  return (style & wxYES_NO) ? wxNO : wxOK;
}

namespace {
constexpr long kWarningStyle = wxOK | wxICON_WARNING;

// stat follows links, so a link to a regular file passes. A missing or unreachable path gives
// false, just like a folder.
bool IsRegularFile(const wxString& path) {
  struct stat st {};
  return ::stat(path.fn_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A list line as a message may show it: bounded, whatever the file holds.
wxString Shown(const wxString& line) {
  constexpr size_t kLongest = 200;
  return line.size() > kLongest ? line.Left(kLongest) + wxString::FromUTF8("\xE2\x80\xA6") : line;
}
}  // namespace

void OVStartupOptions::Create(wxCmdLineParser& parser) {
  OrvaneSDK::OVSdkStartupOptions::Create(parser);
  m_parser = &parser;

  m_run = OPTION_RUN.Found(parser);
  m_quit = OPTION_QUIT.Found(parser);
  // Must be set before the first Tell below, or a bad -i under -q would open a message box that
  // nobody answers. It keeps its value even if m_quit is cleared later.
  m_unattended = m_quit;
  OrvaneSDK::OVSdkQuestions::SetUnattended(m_unattended);
  m_showSplash = !OPTION_NOSPLASH.Found(parser);

  if (OPTION_GROUP.Found(parser, &m_groupName)) m_run = true;
  if (OPTION_PARTICIPANT.Found(parser, &m_participantName)) m_run = true;
  if (OPTION_REPEATS.Found(parser, &m_iterations)) {
    m_run = true;
    if (!RepetitionCountIsValid(m_iterations)) {
      Tell(wxString::Format(_("The number of runs given with -i, \"%s\", is not a whole number from 0 to %u."),
                            m_iterations, kMaxRepetitions),
           kWarningStyle);
      m_iterations.clear();
      m_run = false;
    }
  }
  if (OPTION_DATA.Found(parser, &m_outputPath)) m_run = true;
  // The quit switch implies a run: -q alone makes m_run true here, then the missing -e is reported
  // and both flags are cleared.
  m_run = m_run || m_quit;

  wxString path;
  // From here path mainly records whether -e was usable: each failure empties it, while the
  // experiments to open are collected in m_expPaths. Existence is tested before file type so that
  // each case gets its own message.
  if (!OPTION_PROJ.Found(parser, &path)) {
    if (m_run) {
      Tell(_("Experiment file has not been specified!  Can't run the experiment."), kWarningStyle);
      m_run = false;
      m_quit = false;
    }
  } else if (!wxFileName::Exists(path)) {
    Tell(wxString::Format(_("Experiment file %s doesn't exist"), path), kWarningStyle);
    path.clear();
  } else if (!IsRegularFile(path)) {
    // A folder, a pipe or a device would be read forever or not at all.
    Tell(wxString::Format(_("Experiment file %s is not a regular file"), path), kWarningStyle);
    path.clear();
  } else if (!Convert_e_ArgumentIntoOneOrMorePaths(path)) {
    path.clear();
  }

  // Names given relative to the working folder are kept in full: the editor later resolves and
  // stores other names (stimuli, recent files) against them, never against the working folder.
  for (size_t i = 0; i < parser.GetParamCount(); ++i) m_filesToOpen.Add(Tavrel::AbsolutePath(parser.GetParam(i)));

  // A failed -e counts as nothing given: a lone -e naming a missing file leaves all three
  // conditions true. So does --nosplash by itself.
  m_zeroParameters = !m_run && path.empty() && m_filesToOpen.empty();
  // The parser belongs to the caller and is needed only while the options are read.
  m_parser = nullptr;
}

// Accepts plain digits only, because number conversion alone would also take "+5". "0000005"
// passes with seven characters, provided 5 is within kMaxRepetitions; an eight-digit text fails on
// length alone.
bool OVStartupOptions::RepetitionCountIsValid(const wxString& text) {
  unsigned long long n = 0;
  return !text.empty() && text.find_first_not_of("0123456789") == wxString::npos && text.size() <= 7 &&
         text.ToULongLong(&n, 10) && n <= kMaxRepetitions;
}

// Falls back to a single run when the text is empty, signed or unreadable, while "0" really gives
// 0. Values from 4294967295 up also give 1, so the cast cannot cut off digits.
uint32_t OVStartupOptions::GetRepetitionCount() const {
  unsigned long long n = 0;
  if (m_iterations.empty() || !m_iterations.ToULongLong(&n, 10) || m_iterations[0] == '-' || m_iterations[0] == '+' ||
      n >= 4294967295ULL)
    return 1;
  return static_cast<uint32_t>(n);
}

// The ending decides, in either case: "Runs.Txt" is read as a list, and any other name is added as
// one experiment. False means that m_expPaths holds nothing to open.
bool OVStartupOptions::Convert_e_ArgumentIntoOneOrMorePaths(const wxString& path) {
  if (!path.Upper().EndsWith(".TXT")) {
    m_expPaths.Add(Tavrel::AbsolutePath(path));
    return true;
  }

  // An empty list skips the encoding test and so reaches the message that no experiments could be
  // located, rather than the one about unreadable text.
  const bool empty = IsRegularFile(path) && wxFileName::GetSize(path) == 0;
  if (!empty && !Tavrel::CheckIfFileIsValidUTF8(path)) {
    Tell(wxString::Format(_("Could not read text from input file: %s"), path), kWarningStyle);
    return false;
  }

  wxArrayString invalid;
  wxTextFile list;
  if (wxFileName::FileExists(path) && list.Open(path, wxConvAuto())) {
    for (size_t i = 0; i < list.GetLineCount(); ++i) {
      wxString line = list[i];
      line.Trim(true).Trim(false);
      if (line.empty()) continue;
      // A relative entry is looked up from the working folder, not from the folder that holds the
      // list.
      wxFileName name(line);
      // Lists do not nest: a list naming itself would otherwise be opened as an experiment.
      if (name.IsOk() && !name.GetFullName().empty() && IsRegularFile(line) && !line.Upper().EndsWith(".TXT"))
        m_expPaths.Add(Tavrel::AbsolutePath(line));
      else
        invalid.Add(line);
    }
  }

  if (m_expPaths.empty() && invalid.empty()) {
    Tell(wxString::Format(_("Could not locate any experiments listed in input file: %s"), path), kWarningStyle);
  } else if (!invalid.empty()) {
    constexpr size_t kListed = 10;
    wxString lines;
    // With 12 invalid lines, ten are shown and the line below adds "... and 2 more".
    for (size_t i = 0; i < invalid.size() && i < kListed; ++i) lines << "\t" << Shown(invalid[i]) << "\n\n";
    if (invalid.size() > kListed) lines << wxString::Format(_("\t... and %zu more\n\n"), invalid.size() - kListed);
    Tell(wxString::Format(_("Invalid experiments listed in input file:\n\n%s"), lines), kWarningStyle);
    // A list is taken whole or not at all: one invalid line among four drops the three good ones
    // too.
    m_expPaths.clear();
  }

  if (!m_expPaths.empty()) m_fromTextList = true;
  return !m_expPaths.empty();
}
}  // namespace Orvane
