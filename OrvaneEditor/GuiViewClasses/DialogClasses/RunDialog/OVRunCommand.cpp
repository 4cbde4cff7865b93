#include "OVRunCommand.h"

#include "ExperimentCanvas.h"
#include "ExperimentDialogs.h"
#include "OVCompiledExperiment.h"
#include "OVCore/OVExperiment.h"
#include "OVExperimentView.h"
#include "OVListCtrlBTE.h"
#include "OVRunDlg.h"

#include <wx/config.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

namespace Orvane
{
namespace
{
constexpr int kRunCommandId = 12944;

// Copies the window's list selections into the elements: "Run selected blocks only" reads them.
void UpdateBTEsSelectionFlag(OVExperiment& experiment)
{
    auto* view = wxDynamicCast(experiment.GetFirstView(), OVExperimentView);
    ExperimentCanvas* canvas = view ? view->GetCanvas() : nullptr;
    if (!canvas)
        return;
    for (OVElementType type : {OVBlockType, OVTrialType, OVEventType})
    {
        OVListCtrlBTE* list = canvas->GetListOfType(type);
        OVElementsList* elements = experiment.GetElementsList(type);
        if (!list || !elements)
            continue;
        for (unsigned j = 0; j < elements->Size(); ++j)
            (*elements)[j]->SetSelected(j < unsigned(list->GetItemCount()) &&
                                        list->GetItemState(long(j), wxLIST_STATE_SELECTED));
    }
}

// Switches background work off for its lifetime, and on again on every way out.
class BackgroundOff
{
public:
    explicit BackgroundOff(const boost::function<void(bool, bool)>& background) : m_background(background)
    {
        if (m_background)
            m_background(false, false);
    }
    ~BackgroundOff()
    {
        if (m_background)
            m_background(true, true);
    }

private:
    boost::function<void(bool, bool)> m_background;
};
} // namespace

bool PromptForDataFileName(wxWindow* parent, OVExperiment& experiment, wxString& path,
                           const wxString& prompt)
{
    OVSaveDataOptions& saving = experiment.GetSaveDataOptions();
    if (!saving.PromptIfNoDirectory(experiment, true))
        return false;
    const wxString folder = saving.GetExpandedFolder(experiment);
    wxFileDialog dialog(parent, prompt, folder, _("Orvane Data File.txt"),
                        _("Text Files (*.txt)|*.txt"), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    path = dialog.GetPath();
    if (wxConfigBase* config = wxConfigBase::Get())
    {
        config->Write("/LastExperimentRun/last_saved_results_dir",
                      wxFileName(path).GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR));
        config->Flush();
    }
    wxSafeYield(nullptr, false);
    return true;
}

bool RunExperimentFromWindow(wxWindow* parent, OVExperiment& experiment,
                             const boost::function<void(bool, bool)>& background)
{
    {
        OVRunDlg dialog(parent, &experiment, experiment.GetRunOptions(),
                        experiment.GetLabStreamOptions(), OVRunDlg::ID_RUN_DIALOG,
                        _("Run Experiment"), wxDefaultPosition, wxDefaultSize,
                        wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxTAB_TRAVERSAL);
        if (dialog.ShowModal() != OVRunDlg::ID_RUN)
            return false;
    }

    // Also restores the menus and background work when the run throws.
    BackgroundOff off(background);
    UpdateBTEsSelectionFlag(experiment);
    OVCompiledExperiment compiled(background);

    OVRunOptions& options = experiment.GetRunOptions();
    const bool saveData = options.IsDataSaved();
    const bool screenshots = options.WantsTrialScreenshots();
    if (saveData || screenshots)
    {
        const wxString prompt =
            saveData && screenshots
                ? _("Save the Collected Data File as: (Screenshots will go in the same folder)")
            : saveData ? _("Save the Collected Data File as:")
                       : _("Choose a Folder for Saving the Screenshots:");
        wxString path;
        if (!PromptForDataFileName(parent, experiment, path, prompt))
            return false;
        options.SetSaveCollectedDataFlag(saveData, path);
    }

    wxString error;
    if (!experiment.InstructCompiledExperimentBuilderToBuild(compiled, error))
    {
        if (!error.empty())
            wxLogError("%s", error);
        return false;
    }
    compiled.Run(false, false);
    if (wxLog* log = wxLog::GetActiveTarget())
        log->Flush();
    return true;
}

void RegisterRunCommand(const boost::function<void(bool, bool)>& background)
{
    ExperimentDialogs::RegisterAction(kRunCommandId, [background](wxWindow* parent, OVExperiment* experiment) {
        if (experiment)
            RunExperimentFromWindow(parent, *experiment, background);
    });
}
} // namespace Orvane
