#include "OVEventPreview.h"

#include <exception>
#include <memory>
#include <vector>

#include <wx/dialog.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>

#include "OVCore/EventScoring.h"
#include "OVCore/OVDeletionMgr.h"
#include "OVCore/OVExperiment.h"
#include "OVPlugIn.h"
#include "OrvaneSDK/OVException.h"
#include "OrvaneSDK/OVSdkEventInstance.h"
#include "OrvaneSDK/OVSdkEventPlugin.h"
#include "WindowModalSheet.h"

namespace Orvane {

namespace {

const int kPicturePlugInID = 300;

// Everything the preview changes in the experiment, put back by the destructor on every way out.
class PreviewScope {
 public:
  explicit PreviewScope(OVExperiment& x) : m_x(x), m_modified(x.IsModified()), m_locked(x.IsLocked()) {
    const OVElementsList& blocks = *x.GetElementsList(OVBlockType);
    for (unsigned i = 0; i < blocks.Size(); ++i) {
      m_selected.push_back(blocks[i]->IsSelected());
      blocks[i]->SetSelected(false);
    }
    x.SetLockStateMinimal_forUseInPreview(false);
  }
  void RemoveAtEnd(const wxString& file) { m_files.push_back(file); }
  ~PreviewScope() {
    for (const wxString& f : m_files) wxRemoveFile(f);
    if (!m_temporaries.empty()) {
      std::vector<OVElement*> doomed(m_temporaries.rbegin(), m_temporaries.rend());
      OVDeletionMgr(nullptr, &m_x, doomed).HandleDeletion(OVDeletionMgr::Delete, false, true);
    }
    for (OVElement* e : m_unregistered) delete e;
    m_x.GetRunOptions().RevertPreviewSettings();
    const OVElementsList& blocks = *m_x.GetElementsList(OVBlockType);
    for (unsigned i = 0; i < blocks.Size() && i < m_selected.size(); ++i) blocks[i]->SetSelected(m_selected[i]);
    m_x.SetLockStateMinimal_forUseInPreview(m_locked);
    m_x.Modify(m_modified);
  }
  PreviewScope(const PreviewScope&) = delete;
  PreviewScope& operator=(const PreviewScope&) = delete;

  // A new element of the experiment, named, made a member and deleted again at the end.
  template <class T>
  T* Temporary(T* element, const wxString& name = wxString()) {
    m_unregistered.push_back(element);
    if (!name.empty()) element->SetName(name);
    if (element->RegisterWithExperiment() < 0) throw OrvaneSDK::OVException("The preview could not add its elements.");
    m_unregistered.pop_back();
    m_temporaries.push_back(element);
    return element;
  }

 private:
  OVExperiment& m_x;
  const bool m_modified, m_locked;
  std::vector<bool> m_selected;
  std::vector<OVElement*> m_temporaries;
  std::vector<OVElement*> m_unregistered;  // made but not yet a member: deleted by hand
  std::vector<wxString> m_files;
};

// An event object of a plug-in, given back to it at the end.
struct EventObject {
  OrvaneSDK::OVSdkEventPlugin* plugin;
  OrvaneSDK::OVSdkEventInstance* object;
  EventObject(OrvaneSDK::OVSdkEventPlugin* p) : plugin(p), object(p ? p->CreateNewEventObject() : nullptr) {}
  ~EventObject() {
    if (object) plugin->DeleteEventObject(object);
  }
  EventObject(const EventObject&) = delete;
  EventObject& operator=(const EventObject&) = delete;
};

// The picture behind an event that draws nothing: its plug-in's information picture, or else a
// screen of the experiment's background colour, written for this preview.
wxString BackdropPicture(OrvaneSDK::OVSdkEventPlugin& previewed, const OVExperiment& x, PreviewScope& scope) {
  wxString path, name;
  previewed.GetPreviewInfoImageStrings(&path, &name);
  if (!path.empty() && wxFileExists(path)) return path;
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  const OVColour c = x.GetBackgroundColour();
  wxImage plain(64, 64);
  plain.SetRGB(wxRect(0, 0, 64, 64), c.red, c.green, c.blue);
  path = wxFileName::CreateTempFileName("ov-preview-backdrop");
  if (path.empty()) return path;
  scope.RemoveAtEnd(path);
  return plain.SaveFile(path, wxBITMAP_TYPE_PNG) ? path : wxString();
}

bool RunPreview(const OVEventPreviewRequest& r, OVExperiment& x) {
  PreviewScope scope(x);
  OVBackgroundWorkOff off(r.background);
  OVCompiledExperiment compiled(r.background);
  if (r.lookup.event) compiled.SetPlugInLookup(r.lookup);

  auto* group = scope.Temporary(new OVParticipantGroup(&x), "Temp Preview Group");
  x.GetRunOptions().ApplyPreviewSettings(group->GetElementID());
  auto* block = scope.Temporary(new OVBlock(&x), "Temp Preview Block");
  block->SetSelected(true);
  group->m_usesAllBlocks = false;
  group->AddUsedBlock(block);

  // An event that draws nothing plays over a backdrop picture; without the picture plug-in it
  // plays over whatever the experiment window shows.
  OrvaneSDK::OVSdkEventPlugin* picture =
      r.lookup.event ? r.lookup.event(kPicturePlugInID) : OVPlugIn::GetSdkBaseEventPtr(kPicturePlugInID);
  if (!r.plugin->IsVisual() && picture) {
    EventObject backdropObject(picture);
    const wxString image = BackdropPicture(*r.plugin, x, scope);
    if (backdropObject.object && !image.empty()) {
      auto* info = scope.Temporary(new OVTrial(&x), "Temp Preview Info Trial");
      auto* backdrop = new OVEvent(&x);
      backdrop->ConfigureFakeBackdropEventForNonVisualTypedEventPreview(*backdropObject.object, *r.plugin);
      scope.Temporary(backdrop);
      auto* file = new OVStimFile(&x);
      file->Set(wxFileName(image).GetPath(), wxFileName(image).GetFullName(), kPicturePlugInID);
      scope.Temporary(file, wxFileName(image).GetFullName());
      backdrop->GetUsedStimFiles().AddChildElement(file, 0);
      block->LinkChild(info);
      info->LinkChild(backdrop);
    }
  }

  auto* trial = scope.Temporary(new OVTrial(&x), "Temp Preview Trial");
  auto* event = static_cast<OVEvent*>(r.editedEvent->CopyForExperiment(&x));
  event->MarkAsEditingCopy(false);
  // A page still being filled in ("One or more of the following:" before any tick) shows all
  // the same: only a run refuses it.
  if (!KeysWithoutCorrectResponse(*event).empty()) event->CleanUpResponseSettingsToPreventFreezingAtRuntime();
  EventObject object(r.plugin);
  if (!object.object) throw OrvaneSDK::OVException("The event's plug-in could not make an event object to preview.");
  if (r.hostObject) *object.object = *r.hostObject;
  scope.Temporary(event);
  if (r.getPageValues) r.getPageValues(*object.object);
  // The type and files shown in the editor, also before OK has given them to the event, and a
  // name for the run's messages when the event has none yet.
  // No files given keeps the event's own, unless they belong to the type it had before.
  // The page's type: the plug-in's own, or a further kind it serves (RSVP).
  const int type = r.hostObject ? r.hostObject->GetOwnerTypeID() : r.plugin->GetPlugInID();
  const bool otherType = event->GetPlugInID() != type;
  event->SetPlugInID(type);
  std::vector<OVStimFile*> files;
  for (const wxString& path : r.stimulusFiles) {
    const wxFileName name(path);
    auto* file = new OVStimFile(&x);
    file->Set(name.GetPath(), name.GetFullName(), r.plugin->GetPlugInID());
    files.push_back(scope.Temporary(file, x.MakeUniqueName(OVStimFileType, name.GetFullName())));
  }
  if (otherType || !files.empty() || r.stimListID) event->SetStimFiles(files);
  if (event->GetName().empty()) {
    wxString kind;
    r.plugin->GetString(OrvaneSDK::kStrDisplayName, kind);
    event->SetName(kind.empty() ? wxString(_("New event")) : kind);
  }
  event->ConfigureSelfForPreview(*object.object);
  // A list event shows its items in turn, each in an object made from the page's values.
  if (r.stimListID) event->SetStimListID(uint32_t(r.stimListID));
  block->LinkChild(trial);  // after the information trial
  trial->LinkChild(event);

  wxString error;
  if (!x.InstructCompiledExperimentBuilderToBuild(compiled, error)) {
    wxLogError(_("The preview could not be prepared: %s"), error.empty() ? wxString(_("no reason was given.")) : error);
    return false;
  }
  return compiled.Run(true, r.showGrid);
}

}  // namespace

bool PreviewInTheActualRuntime(const OVEventPreviewRequest& r) {
  if (!r.experiment || !r.editedEvent || !r.plugin) return false;
  // Nothing may escape into the plug-in page that asked: a failure is shown here.
  try {
    std::unique_ptr<Tavrel::RAII_TemporaryHidingForOpenModalDialog> hidden(
        r.editor ? new Tavrel::RAII_TemporaryHidingForOpenModalDialog(r.editor) : nullptr);
    return RunPreview(r, *r.experiment);
  } catch (const std::exception& e) {
    wxLogError("The preview stopped: %s", e.what());
  } catch (...) {
    wxLogError("The preview stopped on an unexpected error.");
  }
  return false;
}

}  // namespace Orvane
