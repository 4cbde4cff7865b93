#pragma once
// Bitmaps that presenters make for events: pictures read from files and offscreen buffers.
#include "OrvaneSDK/OVSdkTypes.h"

#include <wx/colour.h>
#include <wx/font.h>

namespace OrvaneSDK {

class OV_SDK_API OVSdkBitmapBase {
 public:
  enum { kTypeOffscreen = 1, kTypeFromFile = 2 };
  OVSdkBitmapBase();
  OVSdkBitmapBase(const OVSdkStimPosition& position, const OVSdkStimSize& size);

  virtual int GetType() const = 0;  // 0 (declared before the destructor on purpose)
  virtual ~OVSdkBitmapBase();       // 1, 2

  int GetWidth() const { return m_Width; }
  int GetHeight() const { return m_Height; }
  bool IsValid() const { return m_Valid; }
  const OVSdkStimPosition& GetPosition() const { return m_Position; }
  void SetPosition(const OVSdkStimPosition& position) { m_Position = position; }
  const OVSdkStimSize& GetSize() const { return m_Size; }

 protected:
  OVSdkStimPosition m_Position;
  OVSdkStimSize m_Size;
  bool m_Valid = false;
  int m_Width = 0;
  int m_Height = 0;
};

class OV_SDK_API OVSdkBitmapFromFile : public OVSdkBitmapBase {
 public:
  explicit OVSdkBitmapFromFile(const wxString& path);
  ~OVSdkBitmapFromFile() override;
  int GetType() const override;
  const wxString& GetPath() const { return m_Path; }

 protected:
  wxString m_Path;
};

class OV_SDK_API OVSdkOffscreenBitmap : public OVSdkBitmapBase {
 public:
  // Width and height come from the size: pixels as given, percent of the active presenter's
  // drawing area, and the whole drawing area for a natural size (a buffer has none of its own).
  OVSdkOffscreenBitmap(const OVSdkStimPosition& position, const OVSdkStimSize& size);
  ~OVSdkOffscreenBitmap() override;
  int GetType() const override { return kTypeOffscreen; }
  virtual bool SetSize(unsigned width, unsigned height, unsigned depth);  // 3

  // The width and height a buffer of `size` gets on the active presenter.
  static wxSize PixelSizeFor(const OVSdkStimSize& size);
};

// A font with its colour, as events hand it to the presenter for one drawing call.
class OV_SDK_API Interface_NonPersistentFont {
 public:
  virtual ~Interface_NonPersistentFont() = default;
  virtual const wxFont& GetWxFont() const = 0;
  virtual wxColour GetTextColour() const = 0;
  wxString GetFaceName() const { return GetWxFont().GetFaceName(); }
  int GetPointSize() const { return GetWxFont().GetPointSize(); }
};

class OV_SDK_API OVSdkNonPersistentFont : public Interface_NonPersistentFont {
 public:
  OVSdkNonPersistentFont(const wxFont& font, const wxColour& colour) : m_Font(font), m_Colour(colour) {}
  const wxFont& GetWxFont() const override { return m_Font; }
  wxColour GetTextColour() const override { return m_Colour; }

 private:
  wxFont m_Font;
  wxColour m_Colour;
};

}  // namespace OrvaneSDK
