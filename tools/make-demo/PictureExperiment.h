#pragma once
// Builds picture experiments with keyboard responses from the installed plug-ins: each trial
// shows one picture at a position and waits for a key within its time limit. Used by the demo
// generator and by the end-to-end tests, so both exercise the stored forms the plug-ins write.

#include "OVCore/OVExperiment.h"
#include "OVCore/OVModelElements.h"
#include "OrvaneSDK/OVPlugInLoader.h"
#include "OrvaneSDK/OVPresenter.h"
#include "OrvaneSDK/OVSdkEventInstance.h"
#include "OrvaneSDK/OVSdkEventPlugin.h"
#include "OrvaneSDK/OVSdkInputPlugin.h"

#include <algorithm>

#include <wx/datstrm.h>
#include <wx/filename.h>
#include <wx/mstream.h>

#include <map>
#include <memory>
#include <vector>

namespace ovdemo {

struct PictureTrial {
  wxString name;
  wxString picture;        // full path
  int x = 0, y = 0;        // centre offset from the screen centre, pixels, y upwards
  wchar_t correctKey = 0;  // 0: no key is correct (the trial expects no response)
  uint32_t timeLimitMs = 2000;
  // A picture shown for fixationMs before the trial's picture (none when empty); it takes no
  // response.
  wxString fixation;
  uint32_t fixationMs = 0;
  int positionVariableId = -1;  // a location trial variable that places the picture instead of x, y
  bool endOnResponse = true;     // false: the picture stays for its whole time limit
  // A picture shown for afterMs after the trial's picture (none when empty); it takes no response.
  wxString after;
  uint32_t afterMs = 0;
};

// The plug-ins a picture experiment needs, loaded from a plug-in folder.
class PicturePlugIns {
 public:
  bool Load(const wxString& folder, wxString& error) {
    for (const char* name : {"ev-Image", "in-KeyboardKeys", "pr-CoreGraphics"}) {
      auto loader = std::make_unique<OrvaneSDK::OVPlugInLoader>();
      if (!loader->Load(wxFileName(folder, wxString(name) + ".so").GetFullPath())) {
        error = loader->GetError();
        return false;
      }
      m_loaders.push_back(std::move(loader));
    }
    image = dynamic_cast<OrvaneSDK::OVSdkEventPlugin*>(m_loaders[0]->GetObject());
    keys = dynamic_cast<OrvaneSDK::OVSdkInputPlugin*>(m_loaders[1]->GetObject());
    presenter = dynamic_cast<OrvaneSDK::OVPresenterBase*>(m_loaders[2]->GetObject());
    if (!image || !keys || !presenter) {
      error = "A plug-in file does not hold the plug-in its name promises.";
      return false;
    }
    return true;
  }
  OrvaneSDK::OVSdkEventPlugin* image = nullptr;
  OrvaneSDK::OVSdkInputPlugin* keys = nullptr;
  OrvaneSDK::OVPresenterBase* presenter = nullptr;

 private:
  std::vector<std::unique_ptr<OrvaneSDK::OVPlugInLoader>> m_loaders;
};

template <class Write>
Orvane::OVPlugInData StoredForm(Write write) {
  wxMemoryOutputStream mem;
  wxDataOutputStream out(mem);
  write(out);
  Orvane::OVPlugInData d;
  d.formatVersion = Orvane::OVExperiment::kFormatVersion;
  d.bytes.resize(mem.GetSize());
  mem.CopyTo(d.bytes.data(), d.bytes.size());
  return d;
}

template <class T>
T* AddElement(Orvane::OVExperiment& x, const wxString& name) {
  T* e = new T(&x);
  e->SetName(name);
  x.AddNewElement(e);
  return e;
}

// A sound event named `name` playing `file` in `folder` at `position` in `trial` (-1: at its end).
// `endAction` 0 waits for the sound, 1 lets the next event begin while it plays; the event ends on
// its time limit `limitMs`. Events that play one file may share its element: `stim` is made on
// first use.
inline Orvane::OVEvent* AddSoundEvent(Orvane::OVExperiment& x, Orvane::OVTrial* trial, OrvaneSDK::OVSdkEventPlugin& sound,
                                      const wxString& folder, const wxString& file, const wxString& name,
                                      int endAction, uint32_t limitMs, int position = -1,
                                      Orvane::OVStimFile** stim = nullptr) {
  using namespace Orvane;
  std::unique_ptr<OrvaneSDK::OVSdkEventInstance> obj(sound.CreateNewEventObject());
  obj->SetMediaEndAction(endAction);
  auto* ev = AddElement<OVEvent>(x, name);
  ev->SetPlugInID(sound.GetPlugInID());
  ev->SetPlugInData(StoredForm([&](wxDataOutputStream& o) { obj->OnSaveToFile(nullptr, o); }));
  sound.DeleteEventObject(obj.release());
  OVStimFile* own = nullptr;
  OVStimFile*& element = stim ? *stim : own;
  if (!element) {
    element = AddElement<OVStimFile>(x, file);
    element->Set(folder, file, sound.GetPlugInID());
  }
  ev->GetUsedStimFiles().AddChildElement(element, 0);
  ev->m_timeLimitMs = limitMs;
  ev->m_endOnTimeLimit = true;
  ev->m_recordResponse = true;
  trial->LinkChild(ev, 0, position);
  return ev;
}

// One block of the given trials; responses are the keys listed (each becomes a response named
// after its key). Returns false with a reason when a plug-in refuses.
inline bool BuildPictureExperiment(Orvane::OVExperiment& x, const PicturePlugIns& p,
                                   const std::vector<PictureTrial>& trials, const std::vector<wchar_t>& keys,
                                   wxString& error) {
  using namespace Orvane;
  x.LoadInputPlugin(p.keys->GetPlugInID());
  std::vector<std::pair<wxString, OVPlugInData>> defaults;
  for (wchar_t k : keys) {
    boost::shared_ptr<OrvaneSDK::OVSdkBaseResponse> r = p.keys->CreateNewResponse();
    r->SetKeyCode(static_cast<uint16_t>(k));
    r->SetRespType(OrvaneSDK::ResponseType::kPress);
    defaults.push_back({wxString(k), StoredForm([&](wxDataOutputStream& o) { r->OnSaveToFile(o); })});
  }
  x.CreateDefaultResponses(p.keys->GetPlugInID(), defaults);
  std::map<wchar_t, OVResponse*> responseOf;
  for (size_t i = 0; i < keys.size(); ++i) responseOf[keys[i]] = x.GetElementAt<OVResponse>(static_cast<int>(i));

  auto* block = AddElement<OVBlock>(x, "Pictures");
  std::map<wxString, OVStimFile*> files;
  // One picture event of the trial; false when the plug-in makes an unexpected object.
  auto addPictureEvent = [&](OVTrial* trial, const wxString& name, const wxString& picture, int px, int py,
                             int positionVariableId, uint32_t limitMs, OVEvent*& ev) {
    std::unique_ptr<OrvaneSDK::OVSdkEventInstance> obj(p.image->CreateNewEventObject());
    auto* visual = dynamic_cast<OrvaneSDK::OVSdkBitmapObjectBase*>(obj.get());
    if (!visual) {
      error = "The picture plug-in made an event object of an unexpected kind.";
      return false;
    }
    visual->GetStimulusPosition().m_X = px;
    visual->GetStimulusPosition().m_Y = py;
    ev = AddElement<OVEvent>(x, name);
    ev->SetPlugInID(p.image->GetPlugInID());
    ev->SetPlugInData(StoredForm([&](wxDataOutputStream& o) { obj->OnSaveToFile(nullptr, o); }));
    // The picture's settings end with the id of the location variable that places it.
    if (positionVariableId >= 0) {
      Orvane::OVPlugInData data = ev->GetPlugInData();
      const Orvane::OVPlugInData id =
          StoredForm([&](wxDataOutputStream& o) { o.Write32(static_cast<wxUint32>(positionVariableId)); });
      if (data.bytes.size() < id.bytes.size()) {
        error = "The picture plug-in stored its settings in an unexpected form.";
        return false;
      }
      std::copy(id.bytes.begin(), id.bytes.end(), data.bytes.end() - long(id.bytes.size()));
      ev->SetPlugInData(data);
    }
    p.image->DeleteEventObject(obj.release());
    OVStimFile*& file = files[picture];
    if (!file) {
      wxFileName pic(picture);
      file = AddElement<OVStimFile>(x, pic.GetFullName());
      file->Set(pic.GetPath(), pic.GetFullName(), p.image->GetPlugInID());
    }
    ev->GetUsedStimFiles().AddChildElement(file, 0);
    ev->m_timeLimitMs = limitMs;
    ev->m_endOnTimeLimit = true;
    trial->LinkChild(ev);
    return true;
  };
  for (const PictureTrial& t : trials) {
    auto* trial = AddElement<OVTrial>(x, t.name);
    block->LinkChild(trial);
    OVEvent* ev = nullptr;
    if (!t.fixation.empty()) {
      if (!addPictureEvent(trial, t.name + " fixation", t.fixation, 0, 0, -1, t.fixationMs, ev)) return false;
      ev->m_recordResponse = true;
      ev->SetScoreType(0, ScoreTypeAndChosenResponsesForGUI::NoResponse);
    }
    if (!addPictureEvent(trial, t.name + " picture", t.picture, t.x, t.y, t.positionVariableId, t.timeLimitMs, ev))
      return false;
    ev->m_endOnAnyResponse = t.endOnResponse;
    ev->m_recordResponse = true;
    ev->SetScoreType(0, t.correctKey ? ScoreTypeAndChosenResponsesForGUI::ListedResponses
                                     : ScoreTypeAndChosenResponsesForGUI::NoResponse);
    if (t.correctKey && responseOf.count(t.correctKey))
      ev->LinkCorrectResponse(0, static_cast<int32_t>(responseOf[t.correctKey]->GetElementID()));
    if (!t.after.empty()) {
      if (!addPictureEvent(trial, t.name + " after", t.after, 0, 0, -1, t.afterMs, ev)) return false;
      ev->m_recordResponse = true;
      ev->SetScoreType(0, ScoreTypeAndChosenResponsesForGUI::NoResponse);
    }
  }
  return true;
}

}  // namespace ovdemo
