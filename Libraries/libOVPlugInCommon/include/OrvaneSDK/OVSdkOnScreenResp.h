#pragma once
// Responses made on the experiment screen itself: a mouse button anywhere, on the stimulus or in
// an area, or an eye tracker's gaze entering or leaving an area of interest; and what the
// editor's on-screen response window offers to the input that edits them.
#include "OrvaneSDK/OVSdkResponse.h"

#include <cstdint>

namespace OrvaneSDK {

class OV_SDK_API OVSdkOnScreenResp : public OVSdkBaseResponse {
 public:
  enum KeyOrAction : int16_t { kAnyButton = 255, kLeftButton = 1, kMiddleButton = 2, kRightButton = 4, kAOI = 14 };
  enum Region { kAnywhere = 0, kStimulusPosition = 1, kSpecificArea = 2 };

  OVSdkOnScreenResp();
  OVSdkBaseResponse* Clone() const override { return new OVSdkOnScreenResp(*this); }
  bool OnLoadFromFile(int version, wxDataInputStream& in) override;
  bool OnSaveToFile(wxDataOutputStream& out) const override;

  // 1 pressed, 2 released.
  virtual int GetPressOrRelease() const { return m_PressOrRelease; }
  virtual void SetPressOrRelease(int value) { m_PressOrRelease = value; }
  virtual int GetRegionType() const { return m_RegionType; }
  virtual void SetRegionType(int type) { m_RegionType = type; }

  void SetBoundingRectForRegion(int x, int y, int width, int height);
  // x and y are the response's own reference point, not the top-left corner; they may be
  // negative.
  wxRect GetBoundingRectForRegion_DisobeysWxConvention_X_Y_is_NOT_TopLeft() const { return m_Region; }

  int16_t m_keyOrAction = kAnyButton;

 private:
  int m_PressOrRelease = 1;
  int m_RegionType = kAnywhere;
  wxRect m_Region{0, 0, 1, 1};
};

}  // namespace OrvaneSDK

// What the on-screen response editor offers the input plug-in's response-window logic, which
// reaches it by casting the window it is given.
class OV_SDK_API Interface_ResponseWindow {
 public:
  virtual ~Interface_ResponseWindow() = default;
  virtual void StoreWindowWidgetStatesOntoResponseObj(OrvaneSDK::OVSdkBaseResponse& response) const = 0;
  virtual void ApplyResponseValuesToWindow(const OrvaneSDK::OVSdkBaseResponse& response, bool eyeTracker) = 0;
};
