#pragma once
#include "OVSdkStartupOptions.h"

#include <wx/arrstr.h>

#include <cstdint>
#include <functional>

namespace Orvane
{
extern const OrvaneSDK::StartupParam OPTION_RUN;
extern const OrvaneSDK::StartupParam OPTION_QUIT;
extern const OrvaneSDK::StartupParam OPTION_NOSPLASH;
extern const OrvaneSDK::StartupParam OPTION_PROJ;
extern const OrvaneSDK::StartupParam OPTION_GROUP;
extern const OrvaneSDK::StartupParam OPTION_DATA;
extern const OrvaneSDK::StartupParam OPTION_PARTICIPANT;
extern const OrvaneSDK::StartupParam OPTION_REPEATS;

// Declares the editor's options on a parser, after the toolkit's standard ones.
void DeclareCommandLineOptions(wxCmdLineParser& parser);

// What the command line asked for: experiments to open, whether to run them, and the
// participant, group, data file and repetitions of unattended runs.
class OVStartupOptions : public OrvaneSDK::OVSdkStartupOptions
{
public:
    // How the options report a problem to the user (text, caption, wxMessageBox style); tests
    // replace it to see the messages without a modal box.
    using MessageFunction = std::function<int(const wxString&, const wxString&, long)>;
    static MessageFunction& ShowMessage();

    ~OVStartupOptions() override = default;

    void Create(wxCmdLineParser& parser) override;

    bool ShowSplash() const { return m_showSplash; }
    bool HasZeroParameters() const { return m_zeroParameters; }
    bool IsRunnable() const { return !m_expPaths.empty(); }
    bool DocumentsGatheredFromTextList() const { return m_fromTextList; }
    const wxArrayString& GetExpPaths() const { return m_expPaths; }
    bool RunRequested() const { return m_run; }
    bool QuitRequested() const { return m_quit; }
    const wxString& GetGroupName() const { return m_groupName; }
    const wxString& GetOutputPath() const { return m_outputPath; }
    const wxString& GetParticipantName() const { return m_participantName; }

    // The -i value as a count: 1 when it is not a number or does not fit below 4294967295.
    uint32_t GetRepetitionCount() const;

    // Fills the experiment paths from the -e value: the path itself, or the paths listed in a
    // ".txt" experiment list file. True when at least one path results.
    bool Convert_e_ArgumentIntoOneOrMorePaths(const wxString& path);

private:
    wxString m_groupName;
    wxString m_outputPath;
    wxString m_participantName;
    wxArrayString m_expPaths;
    bool m_run = false;
    bool m_quit = false;
    bool m_showSplash = true;
    wxString m_iterations;
    bool m_zeroParameters = true;
    bool m_fromTextList = false;
};
} // namespace Orvane
