/*
 * Gives the host one interface through which a plug-in makes, presents, previews and edits its
 * kind of event. A concrete plug-in must supply the event object, its presentation and its editor
 * page; the other members declared here have defaults. Objects are handed out and taken back in
 * pairs: event objects, stimulus files and property pages each have a call that returns them to
 * the plug-in. The numbers beside the virtual members are their table slots, so inserting or
 * reordering one would break plug-ins already built.
 */
#pragma once
// Base of every event plug-in. Slots 17 to 36 follow those of OVSdkBase.
#include "OrvaneSDK/OVSdkBase.h"

namespace OrvaneSDK {

class OV_SDK_API OVSdkEventPlugin : public OVSdkBase {
 public:
  OVSdkEventPlugin();
  ~OVSdkEventPlugin() override;

  // A new event object owned by the caller, who gives it back with DeleteEventObject.
  virtual OVSdkEventInstance* CreateNewEventObject() = 0;                              // 17
  virtual bool PluginDisplaysItsOwnErrorPopupDuringFileLoad() const { return false; }  // 18
  virtual int GetPlugInID_ForListCreation() const { return GetPlugInID(); }            // 19
  virtual void DeleteEventObject(OVSdkEventInstance* object);                          // 20
  virtual bool IsFileBased() const;                                                    // 21
  virtual bool IsVisual() const { return false; }                                      // 22
  virtual bool SupportsStimListPreview() const { return false; }                       // 23
  // 0 on success; the file is owned by the caller until UnloadStimulusFile.
  virtual int LoadStimulusFile(const wxString& path, OVSdkBaseStimFile*& file);  // 24
  virtual int OnEndingTrial();                                                   // 25
  // Takes the runtime interface, the type GetFirstSubEvent and GetNextSubEvent return, so an
  // implementation cannot assume a full OVSdkEventInstance behind it.
  virtual int OnPresentEvent(Interface_EventInstanceForRuntime& instance) = 0;   // 26
  virtual int OnPreStartExperiment(OVSdkEventInstance& instance, int n);         // 27
  virtual int OnStartingTrial();                                                 // 28
  virtual void UnloadStimulusFile(OVSdkBaseStimFile* file);                      // 29
  // The reference is not const: an override can change the caller's path, while this default
  // leaves it alone.
  virtual bool WarnIfFileIsNotAvailable(wxString& path) {                        // 30
    (void)path;
    return true;
  }
  virtual OVSdkBaseEditorPage* CreatePropertyPage(OVSdkBaseEditorPageHost* host) = 0;  // 31
  virtual void DeletePropertyPage(OVSdkBaseEditorPage* page);                          // 32
  virtual int OnPreviewEvent(Interface_EventInstanceForRuntime& instance);             // 33
  virtual bool OnPreviewFile(const wxString& path, wxWindow& panel);                   // 34
  virtual void ClearPreviewFileWindow(wxWindow& panel);                                // 35
  virtual void GetPreviewInfoImageStrings(wxString* path, wxString* name);             // 36
};

}  // namespace OrvaneSDK
