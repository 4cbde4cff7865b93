/*
 * Cuts a passage into segments of words, lays them out on screen and shows them one segment at a
 * time, optionally with placeholder characters standing in for words. GenerateSubEvents builds the
 * segments, OnStartingTrial positions them and lets each word prepare itself, and PresentSegment
 * then draws one segment and notes its onset. Segments and words hold plain pointers back to the
 * event, which supplies font, colour and drawing method and must outlive them. Coordinates have y
 * growing upwards, and rectangles are stored by their centre. The event also saves and loads its
 * settings, and can take its ink from a trial variable.
 */
#include "SelfPacedReading.h"

#include "OVCore/TrialVariables.h"
#include "OrvaneSDK/Interface_DREForPlugins.h"
#include "OrvaneSDK/OVPresenter.h"
#include "OrvaneSDK/OVStoredChoice.h"
#include "OrvaneSDK/OVStreamLimits.h"
#include "OrvaneSDK/OVStreamTrailing.h"
#include "OrvaneSDK/OVTimer.h"

#include <wx/datstrm.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace OrvaneSDK {

namespace {

OVPresenterBase* Presenter() { return OVPresenterBase::GetActivePresenter(); }

// Without an active presenter, or for empty text, the size is 0 by 0, so layout still runs but
// every word then lands on the same point.
wxSize Measure(const wxString& text, const Interface_NonPersistentFont& font, wchar_t wrap) {
  OVPresenterBase* p = Presenter();
  return p && !text.empty() ? p->GetTextSizeConsideringAutowrapChars(text, font, wrap) : wxSize(0, 0);
}

// Text comes back unchanged when there is no data object or it offers no resolver. The resolver is
// also told whether this is only a preview.
wxString Resolve(const wxString& text, const boost::shared_ptr<const Interface_DREForPlugins>& dre) {
  if (!dre) return text;
  TextResolver resolve = dre->GetTextResolver();
  OVPresenterBase* p = Presenter();
  return resolve ? resolve(text, p && p->OnlyPreviewingNow()) : text;
}

// Splits at every character of `delimiters`, keeping the pieces between (empty ones too) and
// the delimiter that ended each (0 for the last).
std::vector<std::pair<wxString, wxUniChar>> SplitKeepingDelimiters(const wxString& text, const wxString& delimiters) {
  // Starting with one empty piece keeps back() valid and means the result is never empty. With "/"
  // as delimiter, "a/b" gives ("a", '/') and ("b", 0), while "a/" gives ("a", '/') and ("", 0), so
  // callers have to skip empty pieces themselves.
  std::vector<std::pair<wxString, wxUniChar>> pieces(1, {wxString(), wxUniChar(0)});
  for (wxUniChar c : text) {
    if (delimiters.Find(c) != wxNOT_FOUND) {
      pieces.back().second = c;
      pieces.push_back({wxString(), wxUniChar(0)});
    } else {
      pieces.back().first << c;
    }
  }
  return pieces;
}

// Reads and drops n pairs of 32-bit values; false as soon as the stream runs out, so a count
// larger than the stream ends the reading instead of running on past its end.
bool SkipPairs(wxDataInputStream& in, wxUint32 n) {
  // The check sits inside the loop because n comes from the stream itself; a damaged count of four
  // billion stops at the first failed read.
  for (wxUint32 i = 0; i < n; ++i) {
    in.Read32();
    in.Read32();
    if (!in.IsOk()) return false;
  }
  return true;
}

}  // namespace

// ------------------------------------------------------------------ word

SPRWord::SPRWord(OVSdkEventPlugin* owner, int ownerTypeID) : m_Text(new OVSdkTextObject(ownerTypeID)) {
  m_Text->SetOwnerPlugInPtr(owner);
  m_Text->SetTextWrapper(new OVSdkTextWrapperBase(m_Text.get(), wxString()));
}

SPRWord::~SPRWord() = default;

int SPRWord::OnStartingTrial(OVSdkBaseStimFile** files, int count, int startMode, int loadMode,
                             boost::shared_ptr<const Interface_DREForPlugins> dre) {
  return m_Text->OnStartingTrial(files, count, startMode, loadMode, dre);
}

int SPRWord::OnEndingTrial(OVSdkBaseStimFile** files, int count) { return m_Text->OnEndingTrial(files, count); }

// Besides keeping the parent, this links the word's own text wrapper to the event's wrapper. A
// null parent leaves the existing link alone.
void SPRWord::SetParent(SPREventObject* parent) {
  m_pParent = parent;
  if (m_Text->GetTextWrapper() && parent) m_Text->GetTextWrapper()->LinkToParentWrapper(parent->GetTextWrapper());
}

void SPRWord::ConfigureBasicOptions(const wxColour& colour, bool firstDrawingFlag, int positionCode) {
  m_Text->SetFontColour(colour);
  m_Text->SetFirstDrawingFlag(firstDrawingFlag);
  m_Text->SetPositionCode(positionCode);
}

// Both units are forced to pixels because the layout code works in measured pixel sizes; units
// left over from other settings would misplace the word.
void SPRWord::SetXYPosition(const wxPoint& point) {
  OVSdkStimPosition& p = m_Text->GetStimulusPosition();
  p.m_X = point.x;
  p.m_Y = point.y;
  p.m_XUnits = p.m_YUnits = OVSdkStimPosition::kPixels;
}

// A null font pointer means "keep the present font", which the layout methods use when they only
// replace the text.
void SPRWord::SetText_PlusOptionallyFont(const wxString& text, boost::shared_ptr<OVSdkFont> font) {
  m_Text->SetText(text);
  if (font) m_Text->SetFont_InternalUse(*font);
}

void SPRWord::DrawRealWord_NotPlaceholder() {
  OVPresenterBase* p = Presenter();
  if (!p) return;
  if (m_pParent && m_pParent->GetPlaceHolder() != 0) EraseWordArea();
  // The offscreen bitmap is the quick path. If the word has none, its text is drawn directly
  // instead.
  if (OVSdkOffscreenBitmap* bitmap = m_Text->GetOffscreenBitmapPtr()) {
    const wxRect r = m_Text->GetPresentationRectangle();
    p->DrawBitmapIntoExperimentWindow(bitmap, m_Text->GetSecondDrawingFlag(), &r, false);
  } else {
    m_Text->DrawIntoPresentationScreen(*p);
  }
}

void SPRWord::EraseWordArea() {
  if (OVPresenterBase* p = Presenter()) p->EraseStim(m_Text->GetPresentationRectangle(), false);
}

void SPRWord::DrawWordPlaceholderCharsIfEnabled() {
  OVPresenterBase* p = Presenter();
  if (!p || m_Placeholder.empty()) return;
  const wchar_t wrap = m_Text->GetWrapChar();
  p->DrawTextIntoExperimentWindow(m_Placeholder, m_Text->GetFontInterface(), m_Text->GetPresentationRectangle(), wrap,
                                  false, true, -1);
}

// Takes the word off the screen according to the drawing method. Non-cumulative drawing erases it
// and puts its placeholder back; cumulative drawing leaves it standing. Once the event is being
// cleared, both cases erase and no placeholder returns.
void SPRWord::FinishTheWord(bool lastBlock) {
  if (!m_pParent) return;
  // This has to come first: the event's OnEndingEvent may set the stimulus-cleaning flag that the
  // branches below read. Called later, it would let placeholders be redrawn after the passage was
  // cleared.
  if (lastBlock) m_pParent->OnEndingEvent(true);
  if (m_pParent->GetDrawMethod() != SPREventObject::kCumulative) {
    EraseWordArea();
    if (!m_pParent->GetStimCleaning()) DrawWordPlaceholderCharsIfEnabled();
  } else if (m_pParent->GetStimCleaning()) {
    EraseWordArea();
  }
}

// ------------------------------------------------------------------ segment

SPRSegment::~SPRSegment() {
  // The segment owns its words through plain pointers, so they are freed here and must not be
  // deleted or kept elsewhere.
  for (SPRWord* w : m_Words) delete w;
}

int SPRSegment::GetOwnerTypeID() const { return m_pParent ? m_pParent->GetOwnerTypeID() : SPREventObject::kSPR; }
unsigned int SPRSegment::ResponseID() const { return m_pParent ? m_pParent->ResponseID() : 0; }
bool SPRSegment::WantsToPreventClickability() const { return m_pParent && m_pParent->WantsToPreventClickability(); }

// The start is handed to the event, which acts only for its first segment. A segment without a
// parent answers -1.
int SPRSegment::OnStartingEvent() { return m_pParent ? m_pParent->DoStartEvent(this) : -1; }

int SPRSegment::OnEndingEvent(bool) {
  // An onset of -1 marks the segment as not currently shown; PresentSegment stores the real time.
  m_Onset = -1;
  for (SPRWord* w : m_Words) w->FinishTheWord(m_LastBlock);
  if (OVPresenterBase* p = Presenter()) p->ForceUpdates();
  return 0;
}

int SPRSegment::OnEndingTrial(OVSdkBaseStimFile** files, int count) {
  for (SPRWord* w : m_Words)
    if (int r = w->OnEndingTrial(files, count)) return r;
  return 0;
}

int SPRSegment::OnStartingTrial(OVSdkBaseStimFile** files, int count, int startMode, int loadMode,
                                boost::shared_ptr<const Interface_DREForPlugins> dre) {
  for (SPRWord* w : m_Words)
    if (int r = w->OnStartingTrial(files, count, startMode, loadMode, dre)) return r;
  return 0;
}

wxString SPRSegment::GetShortDescription() const {
  // Line breaks become a paragraph mark, so the description stays on one line.
  static const wxString replacement(wxUniChar(0x00B6));
  wxString s;
  for (SPRWord* w : m_Words) s << w->GetShortDescription();
  s.Replace(wxT("\n"), replacement);
  return s;
}

// Needs a parent, which is used here without a check. The word gets its own copy of the event's
// font, and the segment takes ownership of the word.
void SPRSegment::AddTextObject(const wxString& text) {
  auto* word = new SPRWord(m_pParent->GetOwnerPlugInPtr(), m_pParent->GetOwnerTypeID());
  word->SetText_PlusOptionallyFont(text, m_pParent->GetCopyOfFont());
  word->SetParent(m_pParent);
  m_Words.push_back(word);
}

void SPRSegment::PresentSegment() {
  OVPresenterBase* p = Presenter();
  if (!p) return;
  p->MulticastPaintingOneEvent(false, kSegmentPaintingCode, m_Rect);
  for (SPRWord* w : m_Words) w->DrawRealWord_NotPlaceholder();
  p->ForceUpdates();
  // The clock is read last, after the words are drawn and updates are forced. Reading it earlier
  // would count drawing time as part of the reader's time.
  m_Onset = Orvane::OVTimer::GetTimer()->GetElapsedTime();
}

void SPRSegment::DrawPlaceholderCharsIfEnabled() {
  for (SPRWord* w : m_Words) w->DrawWordPlaceholderCharsIfEnabled();
}

// Places the words left to right from the pen. The reference arguments carry the line state from
// one segment to the next, so the passage flows as continuous text and a segment may begin in
// mid-line. The caller must therefore visit the segments in passage order.
void SPRSegment::CalculatePositionsAndSetColorForWords_SPR(bool& newLine, wxSize& previous, wxPoint& pen,
                                                           wxPoint& lineStart,
                                                           boost::shared_ptr<const Interface_DREForPlugins> dre) {
  if (m_Words.empty() || !m_pParent || m_pParent->GetOwnerTypeID() != SPREventObject::kSPR) return;
  const Interface_NonPersistentFont& font = m_pParent->GetFontInterface();
  const wchar_t wrap = m_pParent->GetWrapChar();
  const wchar_t placeholder = m_pParent->GetPlaceHolder();
  const int placeholderWidth = placeholder ? Measure(wxString(placeholder), font, wrap).x : 0;
  int left = 0, top = 0, right = 0, bottom = 0;
  bool first = true;
  for (SPRWord* w : m_Words) {
    wxString standin;
    w->ConfigureBasicOptions(font.GetTextColour(), m_pParent->GetFirstDrawingFlag(),
                             OVSdkTextObject::kPositionOwnPoint);
    const wxString own = w->GetFinalRuntimeTrialText();
    wxString stripped = own;
    SPREventObject::StripMultiLineAndWrapChars(stripped, wrap);
    wxString shown = Resolve(stripped, dre);
    // The size is taken before any trimming below, so the pen still moves past a word's trailing
    // space and the gap between words survives.
    const wxSize size = Measure(shown, font, wrap);
    if (placeholder != 0 && placeholderWidth != 0) {
      // A word carries the delimiter that ended it, often a space. Trimming it keeps the
      // placeholders under the letters, so gaps between words stay visible.
      shown.Trim(true);
      const float ratio = float(Measure(shown, font, wrap).x) / float(placeholderWidth);
      size_t n = static_cast<size_t>(std::ceil(ratio));
      if (n == 0) n = shown.empty() ? 0 : 1;
      standin = wxString(placeholder, n);
    }
    // The break found in the previous word takes effect here. The new line lies below the old one
    // by that word's height: from y 50 with a 20-pixel word, it starts at y 30, back at the left
    // edge.
    if (newLine) {
      lineStart.y -= previous.y;
      pen = lineStart;
    }
    // The first word sets the bounds outright; starting from the zeros would stretch the rectangle
    // to the screen origin.
    if (first) {
      left = pen.x;
      top = pen.y;
      right = pen.x + size.x;
      bottom = pen.y - size.y;
      first = false;
    } else {
      left = std::min(left, pen.x);
      top = std::max(top, pen.y);
      right = std::max(right, pen.x + size.x);
      bottom = std::min(bottom, pen.y - size.y);
    }
    w->SetXYPosition(pen);
    previous = size;
    pen.x += size.x;
    // Stripping changed the text only if the word held a line break or wrap character, so the next
    // word, possibly in the next segment, starts a new line.
    newLine = stripped != own;
    w->SetText_PlusOptionallyFont(shown, boost::shared_ptr<OVSdkFont>());
    w->SetStandinInfo(standin);
  }
  const int width = right - left, height = top - bottom;
  // Edges become a centre and a size. Two 20-pixel-high words, 60 and 40 wide, starting at (-100,
  // 50) span x -100 to 0 and y 50 to 30, which gives centre (-50, 40) and size 100 by 20.
  m_Rect = wxRect(left + width / 2, top - height / 2, width, height);
}

// Every RSVP segment is shown at the same point, so no line state is passed along. The segment
// must hold exactly one word; otherwise nothing is laid out and m_Rect keeps its old value.
void SPRSegment::CalculatePositionsAndSetColorForWords_RSVP(boost::shared_ptr<const Interface_DREForPlugins> dre) {
  if (!m_pParent || m_pParent->GetOwnerTypeID() != SPREventObject::kRSVP || m_Words.size() != 1) return;
  SPRWord* w = m_Words.front();
  const Interface_NonPersistentFont& font = m_pParent->GetFontInterface();
  w->ConfigureBasicOptions(font.GetTextColour(), m_pParent->GetFirstDrawingFlag(), m_pParent->GetPositionCode());
  const wxPoint point = m_pParent->GetEffectiveStimulusPoint();
  w->SetXYPosition(point);
  const wxString shown = Resolve(w->GetFinalRuntimeTrialText(), dre);
  w->SetText_PlusOptionallyFont(shown, boost::shared_ptr<OVSdkFont>());
  const wxSize size = Measure(shown, font, m_pParent->GetWrapChar());
  // The rectangle below uses the stimulus point as its centre, which is right only for the centred
  // position code. The atomic flag limits the message to one per run, since this is reached for
  // each segment.
  if (m_pParent->GetPositionCode() != OVSdkTextObject::kPositionCentre) {
    static std::atomic<bool> reported{false};
    if (!reported.exchange(true))
      wxLogError(wxT("Error with RSVP center point. Please report this bug to Tavrel Corp."));
  }
  m_Rect = wxRect(point.x, point.y, size.x, size.y);
}

// ------------------------------------------------------------------ event object

SPREventObject::SPREventObject() : OVSdkTextObject(kSPR) { SetTextWrapper(new OVSdkTextWrapperBase(this, wxString())); }

SPREventObject::SPREventObject(const SPREventObject& other) : OVSdkTextObject(other) {
  *this = other;
  // The new object needs a wrapper bound to itself, not to the source. It is made after the
  // assignment so that its line-break characters follow the copied delimiter settings.
  SetTextWrapper(new OVSdkTextWrapperBase(this, wxString()));
}

SPREventObject::~SPREventObject() { ClearSubObjectsList(); }

// Block delimiters count as line-break points only when they turn into spaces. Where they simply
// vanish, they may stand inside a word, and breaking there would split it.
wxString SPREventObject::LineBreakCharacters(bool withBlockDelimiters) const {
  return withBlockDelimiters ? m_WordDelimiters + m_BlockDelimiters : m_WordDelimiters;
}

void SPREventObject::SetTextWrapper(OVSdkTextWrapperBase* wrapper) {
  // The wrapper receives its line-break characters before it is installed. Passing null is allowed
  // and skips this step.
  if (wrapper) wrapper->SetLineBreakCharacters(LineBreakCharacters(m_ReplaceDelimsWithSpace));
  OVSdkTextObject::SetTextWrapper(wrapper);
}

void SPREventObject::SetShouldReplaceDelimsWithSpace(bool on) {
  m_ReplaceDelimsWithSpace = on;
  if (OVSdkTextWrapperBase* w = GetTextWrapper()) w->SetLineBreakCharacters(LineBreakCharacters(on));
}

// The wrapped text comes first, then the text composed from the words, and the raw passage only
// while neither exists.
wxString SPREventObject::GetOnScreenText() const {
  if (!m_WrappedText.empty()) return m_WrappedText;
  if (!m_ComposedText.empty()) return m_ComposedText;
  return m_Passage;
}

void SPREventObject::SetText(const wxString& text) {
  // Clearing the flag makes the next GenerateSubEvents rebuild the segments, and dropping both
  // derived texts stops GetOnScreenText from returning the old passage.
  m_SubEventsGenerated = false;
  m_Passage = text;
  m_WrappedText.clear();
  m_ComposedText.clear();
}

// Assignment through a base reference lands here or in one of the overloads below. The cast finds
// a source that really is an SPREventObject and sends it to the full assignment; otherwise only
// the base's part would be copied.
OVSdkEventInstance& SPREventObject::operator=(const OVSdkEventInstance& other) {
  if (auto* s = dynamic_cast<const SPREventObject*>(&other)) return operator=(*s);
  return OVSdkTextObject::operator=(other);
}

OVSdkVisualEventInstanceBase& SPREventObject::operator=(const OVSdkVisualEventInstanceBase& other) {
  if (auto* s = dynamic_cast<const SPREventObject*>(&other)) return operator=(*s);
  return OVSdkTextObject::operator=(other);
}

OVSdkBitmapObjectBase& SPREventObject::operator=(const OVSdkBitmapObjectBase& other) {
  if (auto* s = dynamic_cast<const SPREventObject*>(&other)) return operator=(*s);
  return OVSdkTextObject::operator=(other);
}

OVSdkTextObject& SPREventObject::operator=(const OVSdkTextObject& other) {
  if (auto* s = dynamic_cast<const SPREventObject*>(&other)) return operator=(*s);
  return OVSdkTextObject::operator=(other);
}

SPREventObject& SPREventObject::operator=(const SPREventObject& other) {
  if (this == &other) return *this;
  OVSdkTextObject::operator=(static_cast<const OVSdkTextObject&>(other));
  m_Passage = other.m_Passage;
  m_DrawMethod = other.m_DrawMethod;
  m_ReplaceDelimsWithSpace = other.m_ReplaceDelimsWithSpace;
  m_BlockDelimiters = other.m_BlockDelimiters;
  m_PlaceHolder = other.m_PlaceHolder;
  m_ColourVariableID = other.m_ColourVariableID;
  m_OwnColour = other.m_OwnColour;
  m_LevelInked = other.m_LevelInked;
  m_SubEventIndex = 0;
  m_SubEventsGenerated = false;
  // Segments are not copied, because they point back to the event that made them. They are dropped
  // here and rebuilt from the copied passage by GenerateSubEvents.
  ClearSubObjectsList();
  return *this;
}

// Words take the font's colour when the trial lays them out, so the level set before the trial
// starts inks every segment of it.
void SPREventObject::OnSetTrialVariableValue(int id, const Tavrel::Var::VarValue* value) {
  if (id < 0 || id != m_ColourVariableID) return;
  // The level's type is asked through its interface: this plug-in does not link the model.
  if (!value || value->GetTypeID() != Tavrel::Var::kColourType) {
    InkInOwnColour();
    return;
  }
  // The event's own colour is saved only at the first inking. If black text is inked red and then
  // blue, a second save would record red as its own colour, and black could not be restored.
  if (!m_LevelInked) m_OwnColour = GetFontInterface().GetTextColour();
  m_LevelInked = true;
  SetFontColour(static_cast<const Tavrel::Var::ColorSingleLevel*>(value)->GetColor());
}

// Does nothing unless a level has inked the text, so it can be called repeatedly without
// overwriting a font colour set in the meantime.
void SPREventObject::InkInOwnColour() {
  if (m_LevelInked) SetFontColour(m_OwnColour);
  m_LevelInked = false;
}

int SPREventObject::GetUsedTrialVariableIDs(int* ids) {
  if (m_ColourVariableID < 0) return 0;
  // A null ids asks only for the count.
  if (ids) ids[0] = m_ColourVariableID;
  return 1;
}

void SPREventObject::OnDeletingTrialVariable(int id) {
  if (id < 0 || id != m_ColourVariableID) return;
  // The own colour is restored before the variable is forgotten, so text inked by the deleted
  // variable does not keep its last level's colour.
  InkInOwnColour();
  m_ColourVariableID = -1;
}

int SPREventObject::OnStartingEvent() {
  wxLogError(_("SPR and RSVP events cannot be presented as feedback, apologies!"));
  return 0;
}

// Clears the areas of all segments, but only if the event is set to erase afterwards. The flag set
// at the end tells FinishTheWord not to bring placeholders back.
int SPREventObject::OnEndingEvent(bool) {
  const OVSdkStimPresentation& options = GetStimulusPresentation();
  OVPresenterBase* p = Presenter();
  if (!options.m_EraseAfter || !p) return 0;
  m_Region = wxRect();
  for (const auto& s : m_Segments) p->EraseStim(s->GetPresentationRectangle(), true);
  m_StimCleaning = true;
  return 0;
}

int SPREventObject::OnEndingTrial(OVSdkBaseStimFile** files, int count) {
  for (const auto& s : m_Segments) s->OnEndingTrial(files, count);
  return OVSdkBitmapObjectBase::OnEndingTrial(files, count);
}

int SPREventObject::OnStartingTrial(OVSdkBaseStimFile** files, int count, int startMode, int loadMode,
                                    boost::shared_ptr<const Interface_DREForPlugins> dre) {
  // The segments must exist before they can be laid out; the host asks for them only later.
  GenerateSubEvents();
  // Layout fixes each word's text, place and colour, so it has to precede the words' own start
  // below, which renders from them. With loadMode 2 or higher the earlier layout is kept.
  if (loadMode < 2) CalculatePositionsAndSetColorForSegments(dre);
  if (int r = OVSdkBitmapObjectBase::OnStartingTrial(files, count, startMode, loadMode, dre)) return r;
  // Each word renders itself offscreen now, so presenting a segment only copies pixels.
  for (const auto& s : m_Segments)
    if (int r = s->OnStartingTrial(files, count, startMode, loadMode, dre)) return r;
  return 0;
}

int SPREventObject::OnGenerateSubEvents() {
  GenerateSubEvents();
  GetFirstSubEvent();
  return static_cast<int>(m_Segments.size());
}

Interface_EventInstanceForRuntime* SPREventObject::GetFirstSubEvent() {
  m_SubEventIndex = 0;
  return m_Segments.empty() ? nullptr : m_Segments.front().get();
}

// Advances before it looks, so GetFirstSubEvent must be called first, and null marks the end.
Interface_EventInstanceForRuntime* SPREventObject::GetNextSubEvent() {
  ++m_SubEventIndex;
  return m_SubEventIndex < m_Segments.size() ? m_Segments[m_SubEventIndex].get() : nullptr;
}

wxRect SPREventObject::GetStimulusRegion() {
  // The area all segments cover (centre offset, like every presenter rectangle).
  m_Region = wxRect();
  int left = 0, top = 0, right = 0, bottom = 0;
  bool any = false;
  for (const auto& s : m_Segments) {
    const wxRect r = s->GetPresentationRectangle();
    // Centres are turned back into left and top edges before merging. Two 10 by 4 rectangles
    // centred at (0, 0) and (20, 0) span x -5 to 25 and y 2 to -2, giving centre (10, 0) and size
    // 30 by 4.
    const int l = r.x - r.width / 2, t = r.y + r.height / 2;
    left = any ? std::min(left, l) : l;
    top = any ? std::max(top, t) : t;
    right = any ? std::max(right, l + r.width) : l + r.width;
    bottom = any ? std::min(bottom, t - r.height) : t - r.height;
    any = true;
  }
  if (any) m_Region = wxRect(left + (right - left) / 2, top - (top - bottom) / 2, right - left, top - bottom);
  return m_Region;
}

// A wrap character directly followed by a line break means one break, not two, so the line-break
// character is dropped and the wrap character stays.
void SPREventObject::StripDoubleNewlineChars(wxString& text, const wchar_t& wrap) {
  if (wrap == 0) return;
  text.Replace(wxString(wrap) + wxT("\r"), wxString(wrap));
  text.Replace(wxString(wrap) + wxT("\n"), wxString(wrap));
}

void SPREventObject::StripMultiLineAndWrapChars(wxString& text, const wchar_t& wrap) {
  text.Replace(wxT("\n"), wxString());
  text.Replace(wxT("\r"), wxString());
  if (wrap != 0) text.Replace(wxString(wrap), wxString());
}

// Builds segments at the block delimiters and words at the word delimiters. With "/" and space as
// delimiters and replacement on, "The cat/sat" becomes the segments "The cat " and "sat", with the
// words "The ", "cat " and "sat". Each word keeps its ending delimiter, which layout needs for
// spacing and line breaks.
SPRSegment* SPREventObject::GenerateSubEvents() {
  // Segments already built are reused and only the position is reset; SetText and assignment clear
  // the flag to force a rebuild.
  if (m_SubEventsGenerated) {
    m_SubEventIndex = 0;
    return m_Segments.empty() ? nullptr : m_Segments.front().get();
  }
  ClearSubObjectsList();
  m_ComposedText.clear();
  m_WrappedText = GetTextWrapper() ? GetTextWrapper()->GetText(true) : m_Passage;
  const wchar_t wrap = GetWrapChar();
  wxString wordDelimiters = m_WordDelimiters;
  // The wrap character also ends a word, so a forced line break always falls at the end of a word,
  // where the layout looks for it.
  if (wrap != 0) wordDelimiters << wxUniChar(wrap);

  for (auto& block : SplitKeepingDelimiters(GetOnScreenText(), m_BlockDelimiters)) {
    wxString text = block.first;
    // With replacement on, a doubled block delimiter still yields a segment holding one space.
    // With it off, the empty piece is skipped just below.
    if (block.second != wxUniChar(0) && m_ReplaceDelimsWithSpace) text << wxT(" ");
    if (text.empty()) continue;
    boost::shared_ptr<SPRSegment> segment(new SPRSegment(this));
    StripDoubleNewlineChars(text, wrap);
    for (auto& word : SplitKeepingDelimiters(text, wordDelimiters)) {
      wxString w = word.first;
      if (word.second != wxUniChar(0)) w << word.second;
      if (w.empty()) continue;
      m_ComposedText << w;
      segment->AddTextObject(w);
    }
    m_Segments.push_back(segment);
  }
  // Only now may the block delimiters be blanked out, since the loop above needed them to find the
  // segments. Afterwards GetOnScreenText no longer shows them.
  for (wxUniChar d : m_BlockDelimiters) m_WrappedText.Replace(wxString(d), wxT(" "));
  m_SubEventsGenerated = true;
  m_SubEventIndex = 0;
  return m_Segments.empty() ? nullptr : m_Segments.front().get();
}

void SPREventObject::CalculatePositionsAndSetColorForSegments(boost::shared_ptr<const Interface_DREForPlugins> dre) {
  m_StimCleaning = false;
  wxRect frame;
  CalculateStimulusFrame(frame);
  if (m_Segments.empty() || (GetOwnerTypeID() != kSPR && GetOwnerTypeID() != kRSVP)) return;
  bool newLine = false;
  wxSize previous(0, 0);
  // Pen and line start begin at the same point and are then shared by all segments, together with
  // the height of the last word.
  wxPoint pen = GetTextStartingPoint(), lineStart = pen;
  for (const auto& s : m_Segments) {
    if (GetOwnerTypeID() == kSPR)
      s->CalculatePositionsAndSetColorForWords_SPR(newLine, previous, pen, lineStart, dre);
    else
      s->CalculatePositionsAndSetColorForWords_RSVP(dre);
  }
}

int SPREventObject::DoStartEvent(SPRSegment* segment) {
  // Only the first segment starts the event as a whole; for later ones this returns 0 without
  // drawing.
  if (m_Segments.empty() || m_Segments.front().get() != segment) return 0;
  // The base version is named explicitly because this class's own OnStartingEvent only reports
  // that feedback use is not possible.
  const int r = OVSdkBitmapObjectBase::OnStartingEvent();
  DoStartPreviewEvent(segment);
  return r;
}

int SPREventObject::DoStartPreviewEvent(SPRSegment*) {
  for (const auto& s : m_Segments) s->DrawPlaceholderCharsIfEnabled();
  // The mark makes the words of this segment end the whole event when they finish, through
  // FinishTheWord.
  if (!m_Segments.empty()) m_Segments.back()->SetIsLastBlock(true);
  if (OVPresenterBase* p = Presenter()) p->ForceUpdates();
  return 0;
}

// Stored form after the text base's part: passage, draw method, a pair count (always 0 when
// written) with its pairs, block delimiters, a spare string, the extra byte of version 10, the
// replace flag (from version 10) and the placeholder as a one-character string.
bool SPREventObject::OnSaveToFile(ManagerAndCachingObjectsDuringStreaming* manager, wxDataOutputStream& out) {
  if (!OVSdkTextObject::OnSaveToFile(manager, out)) return false;
  out.WriteString(m_Passage);
  out.Write32(static_cast<wxUint32>(m_DrawMethod));
  out.Write32(0);
  out.WriteString(m_BlockDelimiters);
  out.WriteString(wxString());
  // Only the flag is written here, which matches loading with a version above 10; version 10
  // itself would read one more byte before it.
  out.Write8(m_ReplaceDelimsWithSpace ? 1 : 0);
  if (m_PlaceHolder == 0) {
    out.Write32(1);  // the string holding the one character 0
    out.Write8(0);
  } else {
    out.WriteString(wxString(m_PlaceHolder));
  }
  // An id of -1, meaning no variable, is stored as 0xFFFFFFFF and turns back into -1 when read as
  // a signed value.
  out.Write32(static_cast<wxUint32>(m_ColourVariableID));
  return out.IsOk();
}

bool SPREventObject::OnLoadFromFile(ManagerAndCachingObjectsDuringStreaming* manager, int version,
                                    wxDataInputStream& in) {
  if (!OVSdkTextObject::OnLoadFromFile(manager, version, in)) return false;
  // Read whole before anything changes: a damaged stream leaves the event as it was.
  wxString passage, delimiters, spare, placeholder;
  wxUint32 pairs = 0;
  int draw = 0;
  // Settings older than version 10 hold no such flag and load with replacement on.
  bool replace = true;
  if (!Orvane::StreamLimits::ReadString(in, passage)) return false;
  draw = static_cast<wxInt32>(in.Read32());
  pairs = in.Read32();
  // The conditions run left to right and stop at the first failure, so their order is the order of
  // the fields in the stream.
  if (!in.IsOk() || !SkipPairs(in, pairs) || !Orvane::StreamLimits::ReadString(in, delimiters) ||
      !Orvane::StreamLimits::ReadString(in, spare))
    return false;
  if (version == 10) {
    in.Read8();
    if (!in.IsOk()) return false;
  }
  if (version >= 10) {
    replace = in.Read8() != 0;
    if (!in.IsOk()) return false;
  }
  if (!Orvane::StreamLimits::ReadString(in, placeholder)) return false;
  // The colour variable follows; settings saved before it existed end here.
  int32_t colourVariable = -1;
  bool present = false;
  // A missing colour variable is accepted, but a drawing method other than the two known ones
  // makes the load fail before the fields below are touched.
  if (!Orvane::StreamLimits::ReadTrailingInt32(in, colourVariable, present) ||
      !Orvane::StreamLimits::KnownChoice(draw, {kCumulative, kNonCumulative}, _("drawing method"),
                                         Orvane::StreamLimits::StoredEvent(GetEventName())))
    return false;
  m_ColourVariableID = present ? colourVariable : -1;
  m_Passage = passage;
  m_DrawMethod = static_cast<SPRDrawMethod>(draw);
  m_BlockDelimiters = delimiters;
  // Must follow the block delimiters, because the setter passes line-break characters built from
  // them to the text wrapper.
  SetShouldReplaceDelimsWithSpace(replace);
  // An empty stored placeholder means none.
  m_PlaceHolder = placeholder.empty() ? 0 : static_cast<wchar_t>(placeholder[0].GetValue());
  return true;
}

// ------------------------------------------------------------------ plug-in

bool SelfPacedReading::GetString(int id, wxString& text) const {
  if (id == kStrDisplayName) {
    text = _("Self Paced Reading");
    return true;
  }
  return OVSdkEventPlugin::GetString(id, text);
}

bool SelfPacedReading::NeedsPlugInID(int id) const { return OVSdkEventPlugin::NeedsPlugInID(id) || id == 330; }

OVSdkEventInstance* SelfPacedReading::CreateNewEventObject() {
  auto* object = new SPREventObject();
  // The owner has to be set on the new object, since every word built later is given this plug-in
  // pointer through it.
  object->SetOwnerPlugInPtr(this);
  return object;
}

int SelfPacedReading::OnPresentEvent(Interface_EventInstanceForRuntime& instance) {
  // An event that is split into sub-events draws nothing itself; the drawing happens when its
  // segments arrive here one by one.
  if (instance.GeneratesMultipleEvents()) return 0;
  if (auto* segment = dynamic_cast<SPRSegment*>(&instance)) segment->PresentSegment();
  return 0;
}

}  // namespace OrvaneSDK
