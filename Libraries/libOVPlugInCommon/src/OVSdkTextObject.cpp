/*
 * Holds a text stimulus with its font, and measures, draws, copies and streams it. Whatever is
 * measured or drawn goes through GetOnScreenText, which prefers the wrapped form of the text over
 * the plain one, so a change of text has to clear the wrapped form. Sizes come from the active
 * presenter, and the frame is built from them and the position code. Loading mirrors saving field
 * by field, and the object owns its wrapper, which reads the text back through its owner.
 */
#include "OrvaneSDK/OVSdkTextObject.h"
#include "OrvaneSDK/OVStoredChoice.h"

#include "OrvaneSDK/OVPresenter.h"
#include "StreamHelpers.h"

#include <wx/datstrm.h>
#include <wx/intl.h>

namespace OrvaneSDK {

// ---- font

OVSdkFont::OVSdkFont() : m_Font(wxFontInfo(24).Family(wxFONTFAMILY_SWISS)), m_Colour(0, 0, 0) {}

// Compares the visible attributes one by one instead of the wxFont objects, so a difference in
// font family alone does not make two fonts unequal.
bool OVSdkFont::operator==(const OVSdkFont& o) const {
  return m_Font.GetFaceName() == o.m_Font.GetFaceName() && m_Font.GetPointSize() == o.m_Font.GetPointSize() &&
         m_Font.GetWeight() == o.m_Font.GetWeight() && m_Font.GetStyle() == o.m_Font.GetStyle() &&
         m_Font.GetUnderlined() == o.m_Font.GetUnderlined() && m_Colour == o.m_Colour;
}

// Reads the fields in the order Save writes them: face, size, three flags, three colour bytes. The
// members are set only after every check has passed, so a failed load leaves the old font in
// place.
bool OVSdkFont::Load(wxDataInputStream& in) {
  wxString face;
  int size = 0;
  bool bold = false, italic = false, underline = false;
  if (!detail::ReadBoundedString(in, face) || !detail::ReadInt(in, size) || !detail::ReadBool(in, bold) ||
      !detail::ReadBool(in, italic) || !detail::ReadBool(in, underline))
    return false;
  const wxUint8 r = in.Read8(), g = in.Read8(), b = in.Read8();
  // Read8 reports no failure itself; this one test covers all three colour bytes.
  if (!in.IsOk()) return false;
  // A size no screen can show is a damaged file, not a font.
  if (size < 1 || size > 1000) return false;
  wxFontInfo info(size);
  // The family is only a fallback for a face that is empty or not installed.
  info.Family(wxFONTFAMILY_SWISS).Bold(bold).Italic(italic).Underlined(underline);
  if (!face.empty()) info.FaceName(face);
  m_Font = wxFont(info);
  m_Colour = wxColour(r, g, b);
  return true;
}

// Weight and slant shrink to one flag each: a weight of bold or more is stored as 1 and loads as
// plain bold, and a slanted style loads as italic. An invalid font is written as 24 points with an
// empty face, which Load accepts because 24 lies within 1 to 1000.
void OVSdkFont::Save(wxDataOutputStream& out) const {
  out.WriteString(m_Font.IsOk() ? m_Font.GetFaceName() : wxString());
  out.Write32(static_cast<wxUint32>(m_Font.IsOk() ? m_Font.GetPointSize() : 24));
  out.Write8(m_Font.IsOk() && m_Font.GetWeight() >= wxFONTWEIGHT_BOLD ? 1 : 0);
  out.Write8(m_Font.IsOk() && m_Font.GetStyle() != wxFONTSTYLE_NORMAL ? 1 : 0);
  out.Write8(m_Font.IsOk() && m_Font.GetUnderlined() ? 1 : 0);
  out.Write8(m_Colour.IsOk() ? m_Colour.Red() : 0);
  out.Write8(m_Colour.IsOk() ? m_Colour.Green() : 0);
  out.Write8(m_Colour.IsOk() ? m_Colour.Blue() : 0);
}

// ---- wrapper

OVSdkTextWrapperBase::OVSdkTextWrapperBase(OVSdkTextObject* owner, const wxString& initial)
    : m_pOwner(owner), m_Initial(initial) {}
OVSdkTextWrapperBase::~OVSdkTextWrapperBase() = default;

wxString OVSdkTextWrapperBase::GetText(bool forLayout) const {
  (void)forLayout;  // no wrap characters are ever inserted: both forms are the text itself
  // With an owner the text is fetched on each call, so the wrapper never holds a stale copy; the
  // initial text counts only while there is no owner.
  return m_pOwner ? m_pOwner->GetText() : m_Initial;
}

wchar_t OVSdkTextWrapperBase::GetWrapChar() const { return m_pParent ? m_pParent->GetWrapChar() : 0; }

// ---- text object

OVSdkTextObject::OVSdkTextObject(int ownerTypeID) : OVSdkBitmapObjectBase(ownerTypeID) {}

// A copy gets its own wrapper: a wrapper belongs to exactly one object.
OVSdkTextObject::OVSdkTextObject(const OVSdkTextObject& other)
    : OVSdkBitmapObjectBase(other),
      m_Text(other.m_Text),
      m_WrappedText(other.m_WrappedText),
      m_ComposedText(other.m_ComposedText),
      m_Font(other.m_Font),
      m_PositionCode(other.m_PositionCode) {}

OVSdkTextObject::~OVSdkTextObject() { delete m_pWrapper; }

// This and the next two overloads catch an assignment made through a base reference. If the source
// really is a text object, the full assignment below runs; otherwise only the base class's
// assignment does.
OVSdkEventInstance& OVSdkTextObject::operator=(const OVSdkEventInstance& other) {
  if (auto* t = dynamic_cast<const OVSdkTextObject*>(&other)) return operator=(*t);
  return OVSdkBitmapObjectBase::operator=(other);
}

OVSdkVisualEventInstanceBase& OVSdkTextObject::operator=(const OVSdkVisualEventInstanceBase& other) {
  if (auto* t = dynamic_cast<const OVSdkTextObject*>(&other)) return operator=(*t);
  return OVSdkBitmapObjectBase::operator=(other);
}

OVSdkBitmapObjectBase& OVSdkTextObject::operator=(const OVSdkBitmapObjectBase& other) {
  if (auto* t = dynamic_cast<const OVSdkTextObject*>(&other)) return operator=(*t);
  return OVSdkBitmapObjectBase::operator=(other);
}

OVSdkTextObject& OVSdkTextObject::operator=(const OVSdkTextObject& other) {
  if (this == &other) return *this;
  // The qualified name is essential: an unqualified call with this argument would pick the
  // overload above, whose cast succeeds and leads straight back here without end. The wrapper is
  // left out on purpose of ownership, so each object keeps its own.
  OVSdkBitmapObjectBase::operator=(static_cast<const OVSdkBitmapObjectBase&>(other));
  m_Text = other.m_Text;
  m_WrappedText = other.m_WrappedText;
  m_ComposedText = other.m_ComposedText;
  m_Font = other.m_Font;
  m_PositionCode = other.m_PositionCode;
  return *this;
}

wxString OVSdkTextObject::GetShortDescription() const { return GetOnScreenText(); }

bool OVSdkTextObject::OnLoadFromFile(ManagerAndCachingObjectsDuringStreaming* manager, int version,
                                     wxDataInputStream& in) {
  // The base part comes first in the stream. The text, font and code are read into locals and
  // stored only if all are valid, the code being one of the two known positions.
  if (!OVSdkBitmapObjectBase::OnLoadFromFile(manager, version, in)) return false;
  wxString text;
  OVSdkFont font;
  int code = 0;
  if (!detail::ReadBoundedString(in, text) || !font.Load(in) || !detail::ReadInt(in, code) ||
      !Orvane::StreamLimits::KnownChoice(code, {kPositionCentre, kPositionOwnPoint}, _("text position"),
                                         Orvane::StreamLimits::StoredEvent(GetEventName())))
    return false;
  m_Text = text;
  // The wrapped text belonged to the previous text; left in place, it would be shown instead of
  // the one just loaded.
  m_WrappedText.clear();
  m_ComposedText.clear();
  m_Font = font;
  m_PositionCode = code;
  return true;
}

// The order must stay in step with OnLoadFromFile. The wrapped and composed forms are not saved.
bool OVSdkTextObject::OnSaveToFile(ManagerAndCachingObjectsDuringStreaming* manager, wxDataOutputStream& out) {
  if (!OVSdkBitmapObjectBase::OnSaveToFile(manager, out)) return false;
  out.WriteString(m_Text);
  m_Font.Save(out);
  out.Write32(static_cast<wxUint32>(m_PositionCode));
  return out.IsOk();
}

namespace {
// +1 when y grows upwards in the active presenter's user space (the primary presenter's).
int UpSign() {
  // Without a presenter the answer is +1, as for an axis that grows upwards.
  OVPresenterBase* p = OVPresenterBase::GetActivePresenter();
  return p && p->GetYAxisOrientation() < 0 ? -1 : 1;
}
}  // namespace

wxPoint OVSdkTextObject::GetEffectiveStimulusPoint() const {
  wxRect frame;
  // A frame of zero width and height has no extent, so its x and y serve as the point itself.
  CalculateStimulusFrameForGivenDimensions(m_Position, 0, 0, frame);
  return wxPoint(frame.x, frame.y);
}

wxPoint OVSdkTextObject::GetTextStartingPoint() {
  int w = 0, h = 0;
  GetStimulusDimensions(w, h, true);
  const wxPoint c = GetEffectiveStimulusPoint();
  return wxPoint(c.x - w / 2, c.y + UpSign() * (h / 2));
}

bool OVSdkTextObject::CalculateStimulusFrame(wxRect& frame) {
  int w = 0, h = 0;
  GetStimulusDimensions(w, h, true);
  if (m_PositionCode == kPositionOwnPoint) {
    // The point is the top-left corner; presenter rectangles are centred.
    const wxPoint p = GetEffectiveStimulusPoint();
    // Moves from the corner to the centre, half a width right and half a height down. For a point
    // of 10, 20 and a text of 200 by 50 with y growing upwards, the frame is 110, -5, 200, 50;
    // with y growing downwards its y is 45.
    frame = wxRect(p.x + w / 2, p.y - UpSign() * (h / 2), w, h);
  } else {
    CalculateStimulusFrameForGivenDimensions(m_Position, w, h, frame);
  }
  m_LastFrame = frame;
  // False for an empty text or a missing presenter, because both give a size of 0 by 0. The frame
  // is set and remembered even then.
  return w > 0 && h > 0;
}

void OVSdkTextObject::GetStimulusDimensions(int& width, int& height, bool natural) {
  (void)natural;  // a text has only its natural size
  width = height = 0;
  OVPresenterBase* p = OVPresenterBase::GetActivePresenter();
  const wxString text = GetOnScreenText();
  if (!p || text.empty()) return;
  const wxSize s = p->GetTextSizeConsideringAutowrapChars(text, m_Font, GetWrapChar());
  width = s.x;
  height = s.y;
}

int OVSdkTextObject::drawIntoCommonBitmap(OVSdkBaseStimFile**, int, OVSdkOffscreenBitmap* bitmap, wxRect& frame) {
  OVPresenterBase* p = OVPresenterBase::GetActivePresenter();
  // Any failure is reported as -1 and any success as 0, whatever non-negative number the presenter
  // returns.
  if (!p || !bitmap) return -1;
  const wchar_t wrap = GetWrapChar();
  return p->DrawTextOffscreen(GetOnScreenText(), m_Font, frame, *bitmap, wrap) < 0 ? -1 : 0;
}

int OVSdkTextObject::DrawIntoPresentationScreen(OVPresenterBase& presenter) {
  const wchar_t wrap = GetWrapChar();
  return presenter.DrawTextIntoExperimentWindow(GetOnScreenText(), m_Font, m_PresentationRect, wrap, false, false, -1);
}

int OVSdkTextObject::OnPresentEvent() {
  OVPresenterBase* p = OVPresenterBase::GetActivePresenter();
  if (!p) return -1;
  // A bitmap prepared beforehand is simply presented; otherwise the text is drawn now and the
  // update forced. The onset is read after either path, since it has to belong to this
  // presentation.
  if (m_pOffscreen) {
    p->PresentBitmap(m_pOffscreen, m_Presentation, m_PresentationRect, -1);
  } else {
    DrawIntoPresentationScreen(*p);
    p->ForceUpdates();
  }
  SetStimulusOnset(p->LastStimOnset());
  return 0;
}

wxString OVSdkTextObject::GetText() const { return m_Text; }

wxString OVSdkTextObject::GetOnScreenText() const { return m_WrappedText.empty() ? m_Text : m_WrappedText; }

bool OVSdkTextObject::OnSetValueText(const wxString& text) {
  SetText(text);
  return true;
}

void OVSdkTextObject::SetText(const wxString& text) {
  m_Text = text;
  m_WrappedText.clear();
  m_ComposedText.clear();
}

void OVSdkTextObject::SetTextWrapper(OVSdkTextWrapperBase* wrapper) {
  // Setting the same wrapper again must do nothing, or it would be deleted and then used.
  // Otherwise this object takes ownership and deletes the previous wrapper; null just removes it.
  if (wrapper == m_pWrapper) return;
  delete m_pWrapper;
  m_pWrapper = wrapper;
  if (m_pWrapper) m_pWrapper->SetOwner(this);
}

}  // namespace OrvaneSDK
