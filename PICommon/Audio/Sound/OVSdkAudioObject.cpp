/*
 * Implements the sound event as a thin layer over m_common, which does the work of streaming,
 * preview and file details. The object adds what belongs to the event itself: its name, its media
 * end action and m_storedFlag, which is saved with it. SetStimuliFiles hands the files to
 * m_common, and the trial and event calls are then forwarded with the event's current settings.
 * Loading accepts several older layouts, while saving writes only the newest.
 */
#include "OVSdkAudioObject.h"

#include <wx/datstrm.h>

namespace OrvaneSDK {
namespace {

const OVSdkStimPosition& DefaultPosition() {
  // A sound has no place on screen, but m_common asks for a position. Being static, this one stays
  // valid if the pointer is kept.
  static const OVSdkStimPosition position;
  return position;
}

// A signed byte and an int as the host's data streams hold them; false when the stream ran out.
bool ReadByte(wxDataInputStream& in, int& value) {
  // The cast keeps the sign: a stored 0xFF reads as -1. On failure value is left untouched.
  const wxInt8 b = static_cast<wxInt8>(in.Read8());
  if (!in.IsOk()) return false;
  value = b;
  return true;
}

bool ReadInt(wxDataInputStream& in, int& value) {
  const wxInt32 v = static_cast<wxInt32>(in.Read32());
  if (!in.IsOk()) return false;
  value = v;
  return true;
}

}  // namespace

OVSdkAudioObject::OVSdkAudioObject(OVSdkEventPlugin* owner)
    : OVSdkEventInstance(kPlugInID),
      m_common(new StreamingEventInstanceCommonCode(OVSdkBaseStimFile::kSound, kOnsetCode)) {
  SetOwnerPlugInPtr(owner);
}

// A copy has its own run-time state.
OVSdkAudioObject::OVSdkAudioObject(const OVSdkAudioObject& other)
    : OVSdkEventInstance(other),
      m_storedFlag(other.m_storedFlag),
      m_common(new StreamingEventInstanceCommonCode(OVSdkBaseStimFile::kSound, kOnsetCode)) {}

OVSdkAudioObject::~OVSdkAudioObject() = default;

int OVSdkAudioObject::OnEndingEvent(bool flag) {
  m_common->OnEndingEvent(flag);
  return 0;
}

int OVSdkAudioObject::ComputeCustomOnset_TIME_SENSITIVE_NotIdempotent() const {
  return m_common->GetStreamingOnset_TIME_SENSITIVE_NotIdempotent(GetMediaEndAction(), GetEventName());
}

int OVSdkAudioObject::OnEndingTrial(OVSdkBaseStimFile** files, int count) {
  return m_common->OnEndingTrial(files, count);
}

int OVSdkAudioObject::OnStartingTrial(OVSdkBaseStimFile** files, int count, int startMode, int loadMode,
                                      boost::shared_ptr<const Interface_DREForPlugins> dre) {
  (void)loadMode;
  return m_common->OnStartingTrial(files, count, startMode, GetEventName(), &DefaultPosition(), wxSize(0, 0),
                                   GetMediaEndAction(), "audio", dre);
}

OVSdkEventInstance& OVSdkAudioObject::operator=(const OVSdkEventInstance& other) {
  if (&other == this) return *this;
  OVSdkEventInstance::operator=(other);
  // The source may be another kind of event, which has no such flag; then only the base part is
  // copied. m_common is not assigned, so this object keeps its own run-time state.
  if (auto* sound = dynamic_cast<const OVSdkAudioObject*>(&other)) m_storedFlag = sound->m_storedFlag;
  return *this;
}

// After the base part, the layout depends on version: below 2 nothing more, 2 to 32 one int, 33
// and 34 two bytes and an int, from 35 a single byte. The reads must match these sizes exactly, or
// whatever follows in the stream is read from the wrong place.
bool OVSdkAudioObject::OnLoadFromFile(ManagerAndCachingObjectsDuringStreaming* manager, int version,
                                      wxDataInputStream& in) {
  if (!OVSdkEventInstance::OnLoadFromFile(manager, version, in)) return false;
  if (version < 2) return true;
  if (version <= 32) {
    int code = 0;
    if (!ReadInt(in, code)) return false;
    SetShouldPlaySynchronously_deprecated(code == 0);  // a stored 0 meant synchronous play
    return true;
  }
  if (version <= 34) {
    int sync = 0, flag = 0, endAction = 0;
    if (!ReadByte(in, sync) || !ReadByte(in, flag) || !ReadInt(in, endAction)) return false;
    // Here a nonzero byte means synchronous, the reverse of the older int.
    SetShouldPlaySynchronously_deprecated(sync != 0);
    m_storedFlag = flag != 0;
    // Stored end actions are shifted by 3: a stored 0 becomes 3, a stored 1 becomes 4.
    SetMediaEndAction(endAction + 3);
    return true;
  }
  int flag = 0;
  if (!ReadByte(in, flag)) return false;
  m_storedFlag = flag != 0;
  return true;
}

bool OVSdkAudioObject::OnSaveToFile(ManagerAndCachingObjectsDuringStreaming* manager, wxDataOutputStream& out) {
  if (!OVSdkEventInstance::OnSaveToFile(manager, out)) return false;
  // One byte, matching the last branch of OnLoadFromFile; the two must change together.
  out.Write8(static_cast<wxUint8>(m_storedFlag ? 1 : 0));
  return out.IsOk();
}

void OVSdkAudioObject::SetStimuliFiles(OVSdkBaseStimFile** files, unsigned int count) {
  OVSdkEventInstance::SetStimuliFiles(files, count);
  // The file name, preview and details are asked of m_common, so it needs the same list as the
  // base class.
  m_common->SetStimuliFiles(files, count);
}

wxString OVSdkAudioObject::GetBaseFileName() const { return m_common->GetBaseFileName(); }

boost::shared_ptr<Interface_PlayableMediaOutputStream> OVSdkAudioObject::CreatePreviewPlayer() const {
  return m_common->CreatePreviewPlayer(wxDefaultSize, false);
}

void OVSdkAudioObject::StartEvent() { m_common->StartEvent(GetMediaEndAction(), -1.0); }

void OVSdkAudioObject::PrintAudioFileMetadataDetails(wxStaticText* rate, wxStaticText* format, wxStaticText* channels,
                                                     wxStaticText* length, wxStaticText* frames) {
  m_common->PrintAudioMetadataDetails(rate, format, channels, length, frames);
}

}  // namespace OrvaneSDK
