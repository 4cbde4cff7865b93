#pragma once
// The picture event: shows one picture file at the position and size of the event's settings,
// drawn through the active presenter.

#include "OrvaneSDK/OVPresenter.h"
#include "OrvaneSDK/OVSdkEventInstance.h"
#include "OrvaneSDK/OVSdkEventPlugin.h"
#include "OrvaneSDK/OVSdkStimFile.h"

namespace OrvaneSDK {

// Result codes of loading and trial start.
enum { kPictureOk = 0, kPictureFailed = -2 };
// Code handed to the presenter with every picture.
constexpr int kPicturePresentationCode = 11006;

class OV_SDK_API OVSdkPictureFile : public OVSdkBaseStimFile {
 public:
  OVSdkPictureFile() = default;
  ~OVSdkPictureFile() override;
  bool LoadStimFile(const wxString& path) override { return LoadPicture(path) == kPictureOk; }
  int GetFileType() const override { return kPicture; }
  // kPictureOk, or kPictureFailed with the error logged.
  int LoadPicture(const wxString& path);
  void Unload();
  // Width and height of the bitmap; both unchanged when there is none.
  void GetBitmapDimensions(int& width, int& height) const;
  void SetPresenter(OVPresenterBase* presenter) { m_pPresenter = presenter; }
  OVSdkBitmapFromFile* GetBitmap() const { return m_pBitmap; }
  OVPresenterBase* GetPresenter() const { return m_pPresenter; }

 private:
  OVSdkBitmapFromFile* m_pBitmap = nullptr;
  OVPresenterBase* m_pPresenter = nullptr;
};

class OV_SDK_API OVSdkPictureObject : public OVSdkBitmapObjectBase {
 public:
  OVSdkPictureObject();
  OVSdkPictureObject(const OVSdkPictureObject& other);
  ~OVSdkPictureObject() override;

  int OnEndingTrial(OVSdkBaseStimFile** files, int count) override;
  int OnStartingTrial(OVSdkBaseStimFile** files, int count, int startMode, int loadMode,
                      boost::shared_ptr<const Interface_DREForPlugins> dre) override;
  OVSdkEventInstance& operator=(const OVSdkEventInstance& other) override;
  OVSdkVisualEventInstanceBase& operator=(const OVSdkVisualEventInstanceBase& other) override;
  OVSdkBitmapObjectBase& operator=(const OVSdkBitmapObjectBase& other) override;
  bool OnLoadFromFile(ManagerAndCachingObjectsDuringStreaming* manager, int version, wxDataInputStream& in) override;
  bool OnSaveToFile(ManagerAndCachingObjectsDuringStreaming* manager, wxDataOutputStream& out) override;
  void SetStimuliFiles(OVSdkBaseStimFile** files, unsigned int count) override;
  // A location level places the picture's centre at its offset in pixels from the screen
  // centre; null puts the fixed position back.
  void OnSetTrialVariableValue(int id, const Tavrel::Var::VarValue* value) override;
  int GetUsedTrialVariableIDs(int* ids) override;
  void OnDeletingTrialVariable(int id) override;
  void GetStimulusDimensions(int& width, int& height, bool natural) override;
  int drawIntoCommonBitmap(OVSdkBaseStimFile** files, int count, OVSdkOffscreenBitmap* bitmap, wxRect& frame) override;
  int DrawIntoPresentationScreen(OVPresenterBase& presenter) override;
  virtual OVSdkPictureObject& operator=(const OVSdkPictureObject& other);  // 54

  // Destination size of a picture of natural size (width, height) under the event's size setting.
  wxSize getDstBitmapDimensions(int width, int height) const;
  OVSdkPictureFile* GetPictureFile() const { return m_pPictureFile; }
  // The location trial variable that places the picture instead of its position (-1: none).
  int GetPositionVariableID() const { return m_PositionVariableID; }
  void SetPositionVariableID(int id) { m_PositionVariableID = id; }

 private:
  void PlaceAtFixedPosition();

  OVSdkPictureFile* m_pPictureFile = nullptr;  // not owned; the current trial's picture
  int m_PositionVariableID = -1;
  OVSdkStimPosition m_FixedPosition;  // the position while a level stands in for it
  bool m_LevelPlaced = false;
};

class OV_SDK_API OVSdkPicture : public OVSdkEventPlugin {
 public:
  OVSdkPicture() = default;
  ~OVSdkPicture() override = default;
  int GetPlugInID() const override { return 300; }
  bool GetString(int id, wxString& text) const override;
  OVSdkEventInstance* CreateNewEventObject() override;
  bool IsFileBased() const override { return true; }
  bool IsVisual() const override { return true; }
  bool SupportsStimListPreview() const override { return true; }
  // Loading a picture logs its own messages (missing file, unreadable file).
  bool PluginDisplaysItsOwnErrorPopupDuringFileLoad() const override { return true; }
  bool OnPreviewFile(const wxString& path, wxWindow& panel) override;
  void ClearPreviewFileWindow(wxWindow& panel) override;
  int LoadStimulusFile(const wxString& path, OVSdkBaseStimFile*& file) override;
  int OnPresentEvent(Interface_EventInstanceForRuntime& instance) override;
  void UnloadStimulusFile(OVSdkBaseStimFile* file) override;
  OVSdkBaseEditorPage* CreatePropertyPage(OVSdkBaseEditorPageHost* host) override;
};

}  // namespace OrvaneSDK
