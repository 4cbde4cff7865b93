#pragma once
// Interfaces of neighbouring components that the shell needs before those components exist in
// the tree; each is replaced by the real header as soon as it lands.
#include <wx/string.h>

namespace Orvane
{
class IPlugInLoadProgressDisplay
{
public:
    virtual void ShowText(const wxString& text) = 0;
    virtual ~IPlugInLoadProgressDisplay() = default;
};
} // namespace Orvane

#include <exception>

namespace OrvaneSDK
{
class OVException : public std::exception
{
public:
    explicit OVException(const wxString& text) : m_text(text) {}
    const char* what() const noexcept override { return "OVException"; }
    void DisplayErrorMessage() const;
    const wxString& GetText() const { return m_text; }

private:
    wxString m_text;
};
} // namespace OrvaneSDK

namespace Orvane
{
// The plug-in registry as start-up and shut-down reach it.
bool LocateAllPlugIns(IPlugInLoadProgressDisplay* display);
void InstallActivePresenter();
void ReleaseAllPlugIns();
void EndStreaming();
void RegisterExperimentTemplate(class wxDocManager* manager);
} // namespace Orvane
