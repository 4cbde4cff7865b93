#pragma once
// Text stimuli: a font with its colour, the wrapper that decides where lines break, and the text
// event object that renders its text offscreen at trial start and draws it through the active
// presenter. The order of the virtual members is part of the binary contract with plug-ins.
#include "OrvaneSDK/OVSdkBitmap.h"
#include "OrvaneSDK/OVSdkEventInstance.h"

#include <wx/colour.h>
#include <wx/font.h>

namespace OrvaneSDK {

class OVSdkTextObject;

// A font and its colour that an event keeps and stores.
class OV_SDK_API OVSdkFont : public Interface_NonPersistentFont {
 public:
  OVSdkFont();
  OVSdkFont(const wxFont& font, const wxColour& colour) : m_Font(font), m_Colour(colour) {}
  const wxFont& GetWxFont() const override { return m_Font; }
  wxColour GetTextColour() const override { return m_Colour; }
  void SetWxFont(const wxFont& font) { m_Font = font; }
  void SetTextColour(const wxColour& colour) { m_Colour = colour; }
  bool operator==(const OVSdkFont& o) const;
  // Face name, size, weight, style, underline, colour; false on a short or damaged stream.
  bool Load(wxDataInputStream& in);
  void Save(wxDataOutputStream& out) const;

 private:
  wxFont m_Font;
  wxColour m_Colour;
};

// Decides the lines of a text object's text. Presenters never break lines by measured width, so
// lines end only at the text's own line breaks; the break characters the owner declares are the
// places where a line may end, kept for the owner's layout.
class OV_SDK_API OVSdkTextWrapperBase {
 public:
  OVSdkTextWrapperBase(OVSdkTextObject* owner, const wxString& initial);
  virtual ~OVSdkTextWrapperBase();
  // The owner's text as it is laid out (the initial text while there is no owner); `forLayout`
  // asks for the form with the wrap characters in place.
  virtual wxString GetText(bool forLayout) const;
  // The character this wrapper inserts where it breaks a line (0: none).
  virtual wchar_t GetWrapChar() const;
  void SetLineBreakCharacters(const wxString& characters) { m_LineBreaks = characters; }
  const wxString& GetLineBreakCharacters() const { return m_LineBreaks; }
  // A word's wrapper follows the wrapper of the passage it belongs to.
  void LinkToParentWrapper(const OVSdkTextWrapperBase* parent) { m_pParent = parent; }
  const OVSdkTextWrapperBase* GetParentWrapper() const { return m_pParent; }
  void SetOwner(OVSdkTextObject* owner) { m_pOwner = owner; }

 private:
  OVSdkTextObject* m_pOwner;  // not owned
  const OVSdkTextWrapperBase* m_pParent = nullptr;
  wxString m_Initial;
  wxString m_LineBreaks;
};

class OV_SDK_API OVSdkTextObject : public OVSdkBitmapObjectBase {
 public:
  // Where a text is drawn: centred on its stimulus position, or from its own x, y point as the
  // top-left corner of its first line.
  enum PositionCode { kPositionCentre = 34, kPositionOwnPoint = 49 };

  explicit OVSdkTextObject(int ownerTypeID = 330);
  OVSdkTextObject(const OVSdkTextObject& other);
  ~OVSdkTextObject() override;

  OVSdkEventInstance& operator=(const OVSdkEventInstance& other) override;
  OVSdkVisualEventInstanceBase& operator=(const OVSdkVisualEventInstanceBase& other) override;
  OVSdkBitmapObjectBase& operator=(const OVSdkBitmapObjectBase& other) override;
  wxString GetShortDescription() const override;
  // Stored form: the bitmap base's part, then the text and the font.
  bool OnLoadFromFile(ManagerAndCachingObjectsDuringStreaming* manager, int version, wxDataInputStream& in) override;
  bool OnSaveToFile(ManagerAndCachingObjectsDuringStreaming* manager, wxDataOutputStream& out) override;
  // A stimulus list's item becomes the text (through SetText, so passages split anew).
  bool OnSetValueText(const wxString& text) override;
  bool CalculateStimulusFrame(wxRect& frame) override;
  void GetStimulusDimensions(int& width, int& height, bool natural) override;
  int drawIntoCommonBitmap(OVSdkBaseStimFile** files, int count, OVSdkOffscreenBitmap* bitmap, wxRect& frame) override;
  int DrawIntoPresentationScreen(OVPresenterBase& presenter) override;

  virtual OVSdkTextObject& operator=(const OVSdkTextObject& other);  // 54
  virtual int OnPresentEvent();                                      // 55
  virtual wxString GetText() const;                                  // 56
  virtual wxString GetOnScreenText() const;                          // 57
  virtual void SetText(const wxString& text);                        // 58
  // Takes ownership of the wrapper (null removes the current one).
  virtual void SetTextWrapper(OVSdkTextWrapperBase* wrapper);  // 59

  OVSdkTextWrapperBase* GetTextWrapper() const { return m_pWrapper; }
  wchar_t GetWrapChar() const { return m_pWrapper ? m_pWrapper->GetWrapChar() : 0; }
  const Interface_NonPersistentFont& GetFontInterface() const { return m_Font; }
  boost::shared_ptr<OVSdkFont> GetCopyOfFont() const { return boost::shared_ptr<OVSdkFont>(new OVSdkFont(m_Font)); }
  void SetFont_InternalUse(const OVSdkFont& font) { m_Font = font; }
  void SetFontColour(const wxColour& colour) { m_Font.SetTextColour(colour); }
  int GetPositionCode() const { return m_PositionCode; }
  void SetPositionCode(int code) { m_PositionCode = code; }
  // The stimulus position in pixels (percentages of the drawing area resolved).
  wxPoint GetEffectiveStimulusPoint() const;
  // Where running text begins: the top-left corner of the whole text centred on its position
  // (user space of the active presenter).
  wxPoint GetTextStartingPoint();
  // The two drawing flags of the presentation options: draw through the offscreen buffer, and
  // keep the background under the text.
  bool GetFirstDrawingFlag() const { return m_Presentation.m_UseOffscreenBuffer; }
  void SetFirstDrawingFlag(bool on) { m_Presentation.m_UseOffscreenBuffer = on; }
  bool GetSecondDrawingFlag() const { return m_Presentation.m_KeepBackground; }

 protected:
  wxString m_Text;
  wxString m_WrappedText;   // what the wrapper produced from the text
  wxString m_ComposedText;  // built at run time (by events made of several texts)
  OVSdkFont m_Font;
  OVSdkTextWrapperBase* m_pWrapper = nullptr;  // owned
  int m_PositionCode = kPositionCentre;
};

}  // namespace OrvaneSDK
