#pragma once
// Small records and forward declarations shared by every part of the plug-in interface.
#include "OrvaneSDK/OVSdkExport.h"

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <vector>

class wxDataInputStream;
class wxDataOutputStream;
class wxWindow;
class wxPanel;
class wxDC;
class wxFont;
class wxColour;
class wxFileName;
class wxStaticText;
class wxXmlResource;

namespace Tavrel {
namespace Var {
class VarValue;
}
}  // namespace Tavrel
namespace Orvane {
class PerExperimentParameterCollection;
}

namespace OrvaneSDK {

class OVSdkBase;
class OVSdkEventPlugin;
class OVSdkInputPlugin;
class OVSdkEventInstance;
class Interface_EventInstanceForRuntime;
class OVSdkBaseStimFile;
class OVSdkBaseEditorPage;
class OVSdkBaseEditorPageHost;
class OVSdkBitmapBase;
class OVSdkBitmapFromFile;
class OVSdkOffscreenBitmap;
class OVPresenterBase;
class OVHwBaseDevice;
class OVHwBaseModel;
class OVSdkBaseResponse;
class Interface_DREForPlugins;
class Interface_DynamicPluginSettingsManager;
class Interface_NonPersistentFont;
class Interface_ParticipantInputWindowHelper;
class Interface_EditResponseWindowHelper;
class OVSdkDiscreteKeySettings;
class ManagerAndCachingObjectsDuringStreaming;
class PlugInSettingsStreamingHelper;
class RAII_InputDetectionForCyclingOverAllDevices;

// String ids the host asks plug-ins for (GetString).
enum OVSdkStringId {
  kStrOpenFileFilter = 100,
  kStrOpenFileFilterAlt = 101,
  kStrPromptSingleFile = 102,
  kStrPromptMultipleFiles = 103,
  kStrDisplayName = 5001,
  kStrDeviceMakerName = 5051
};

// Kinds of plug-in files, by the prefix of their file names.
enum OVSdkPlugInKind {
  kPlugInKindUnknown = 0,
  kPlugInKindEvent = 1,        // ev-
  kPlugInKindPresenter = 2,    // pr-
  kPlugInKindDevice = 3,       // dv-
  kPlugInKindInput = 4,        // in-
  kPlugInKindAudioEngine = 5,  // ap-
  kPlugInKindMediaPlayer = 6   // mp-
};

namespace ResponseType {
enum OVRespType { kUndefined = 0, kPress = 1, kRelease = 2 };
}

// What the loader knows about a plug-in file; the record starts with the file's path.
struct OV_SDK_API OVSdkPlugInInfo {
  wxString m_FilePath;
  int m_Kind = kPlugInKindUnknown;
  wxString m_ResourcePath;  // the plug-in's dialog resources ("" when it has none)
};

// Where a stimulus sits: the offset of its centre from the screen centre, in pixels or in
// percent of the screen's width and height.
struct OV_SDK_API OVSdkStimPosition {
  enum Units { kPixels = 0, kPercent = 1 };
  int m_X = 0;
  int m_Y = 0;
  int m_XUnits = kPixels;
  int m_YUnits = kPixels;
  bool operator==(const OVSdkStimPosition& o) const {
    return m_X == o.m_X && m_Y == o.m_Y && m_XUnits == o.m_XUnits && m_YUnits == o.m_YUnits;
  }
};

// How big a stimulus is: a size in pixels, in percent of the screen, or its natural size.
struct OV_SDK_API OVSdkStimSize {
  enum Mode { kPixels = 601, kPercent = 602, kNatural = 603 };
  int m_Mode = kNatural;
  int m_Width = 0;
  int m_Height = 0;
  // The width and height to draw a stimulus whose natural size is given (the active
  // presenter's drawing area is the screen).
  int GetCalculatedXSize(int natural) const;
  int GetCalculatedYSize(int natural) const;
  bool operator==(const OVSdkStimSize& o) const {
    return m_Mode == o.m_Mode && m_Width == o.m_Width && m_Height == o.m_Height;
  }
};

// Presentation options of a drawn stimulus.
struct OV_SDK_API OVSdkStimPresentation {
  bool m_EraseBefore = false;  // erase the whole screen before drawing
  bool m_EraseAfter = true;    // erase the stimulus area when the event ends
  bool m_MaintainAspect = true;
  bool m_UseOffscreenBuffer = true;
  bool m_KeepBackground = false;  // draw over what the buffer or screen shows
  bool operator==(const OVSdkStimPresentation& o) const {
    return m_EraseBefore == o.m_EraseBefore && m_EraseAfter == o.m_EraseAfter &&
           m_MaintainAspect == o.m_MaintainAspect && m_UseOffscreenBuffer == o.m_UseOffscreenBuffer &&
           m_KeepBackground == o.m_KeepBackground;
  }
};

struct OV_SDK_API NameIDPair {
  wxString m_Name;
  int m_ID = 0;
};

// Clickability settings shared by the event dialog and the plug-in pages.
struct OV_SDK_API MiscEventSettingsOrderForm {
  int m_ClickableResponseID = 0;  // 0 = none
  bool m_Clickable = false;
  boost::function<std::vector<NameIDPair>()> m_GetOnScreenAutoPositionResponses;
};

// What the editor hands a plug-in page (by value).
struct OV_SDK_API PageData {
  OVSdkEventInstance* m_pEvent = nullptr;
  wxXmlResource* m_pResources = nullptr;  // only for SetupPage
  boost::shared_ptr<Orvane::PerExperimentParameterCollection> m_Parameters;
  MiscEventSettingsOrderForm* m_pSettingsForm = nullptr;
};

// The standard controls of a page that builds its panel in code (null where absent).
struct OV_SDK_API EventEditorPanelInfo {
  wxWindow* m_pChooser = nullptr;
  wxWindow* m_pListMenu = nullptr;
  wxWindow* m_pEditListButton = nullptr;
  wxWindow* m_pCreateListButton = nullptr;
  wxWindow* m_pSelectFileButton = nullptr;
  wxWindow* m_pShowGridCheckBox = nullptr;
};

// Handed to every plug-in at the start of a run; the environment is absent outside runs.
class OV_SDK_API RunningExperimentNecessities {
 public:
  explicit RunningExperimentNecessities(
      boost::shared_ptr<Interface_DREForPlugins> dre = boost::shared_ptr<Interface_DREForPlugins>())
      : m_DRE(dre) {}
  boost::shared_ptr<Interface_DREForPlugins> GetDRE() const { return m_DRE; }
  void SetDRE(boost::shared_ptr<Interface_DREForPlugins> dre) { m_DRE = dre; }

 private:
  boost::shared_ptr<Interface_DREForPlugins> m_DRE;
};

// Handed to input plug-ins at each trial start.
struct OV_SDK_API TrialInfoNecessities {
  wxString m_TrialName;
  int m_TrialNumber = 0;
  boost::shared_ptr<Interface_DREForPlugins> m_DRE;
};

// Per-load context that the experiment file reader hands to event objects.
class OV_SDK_API ManagerAndCachingObjectsDuringStreaming {
 public:
  virtual ~ManagerAndCachingObjectsDuringStreaming() = default;
  wxString m_ExperimentFolder;  // for resolving relative stimulus paths
};

}  // namespace OrvaneSDK
