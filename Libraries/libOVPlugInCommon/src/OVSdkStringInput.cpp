/*
 * Collects typed characters and mouse presses during a run, and compares and stores typed answers.
 * While capturing is on, an event filter puts presses and characters into two queues, from which
 * the read functions take one entry per call, oldest first. StartCapturing has to come before
 * reading; it empties both queues and sets the time before which characters are ignored. An accent
 * helper can join a dead accent to the letter that follows. The last part loads the stored
 * settings of a typed input in a shorter or a fuller form.
 */
#include "OrvaneSDK/OVSdkStringInput.h"

#include "OrvaneSDK/OVPresenter.h"
#include "OrvaneSDK/OVTimer.h"
#include "StreamHelpers.h"

#include <algorithm>
#include <glib.h>
#include <time.h>
#include <wx/checkbox.h>
#include <wx/cursor.h>
#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/window.h>
#include <wx/xrc/xmlres.h>

namespace OrvaneSDK {

// ---- typed response

OVSdkKeybStringResponse::OVSdkKeybStringResponse(bool detection) : OVSdkDiscreteKeyResp(detection) {
  SetInputPlugInID(2270);
}

// The defined response sets the rules, not the typed one: a defined "yes" accepts a typed "YES"
// unless it is marked case-sensitive, and one that accepts anything ends the comparison early.
bool OVSdkKeybStringResponse::Matches(const OVSdkBaseResponse& defined) const {
  if (defined.GetInputPlugInID() != GetInputPlugInID()) return false;
  auto* d = dynamic_cast<const OVSdkKeybStringResponse*>(&defined);
  if (!d) return false;
  if (d->m_AcceptAny) return true;
  return d->m_CaseSensitive ? m_Text == d->m_Text : m_Text.CmpNoCase(d->m_Text) == 0;
}

void OVSdkKeybStringResponse::ResetToDefaultState() {
  ResetToDiscreteKeyDefaults();
  // Set after the key defaults, so the ID holds whatever that reset does to it.
  SetInputPlugInID(2270);
  m_Text.clear();
}

bool OVSdkKeybStringResponse::OnLoadFromFile(int version, wxDataInputStream& in) {
  // Both load and save call OVSdkBaseResponse directly; they have to stay in step, or the fields
  // after it would be read from the wrong place.
  if (!OVSdkBaseResponse::OnLoadFromFile(version, in)) return false;
  wxString text;
  bool caseSensitive = false, any = false;
  if (!detail::ReadBoundedString(in, text) || !detail::ReadBool(in, caseSensitive) || !detail::ReadBool(in, any))
    return false;
  m_Text = text;
  m_CaseSensitive = caseSensitive;
  m_AcceptAny = any;
  return true;
}

bool OVSdkKeybStringResponse::OnSaveToFile(wxDataOutputStream& out) const {
  if (!OVSdkBaseResponse::OnSaveToFile(out)) return false;
  out.WriteString(m_Text);
  out.Write8(m_CaseSensitive ? 1 : 0);
  out.Write8(m_AcceptAny ? 1 : 0);
  return out.IsOk();
}

// ---- accents

namespace {
// The ranges are Unicode blocks of combining marks, which attach to the character before them.
bool IsCombiningMark(wxUniChar c) {
  const unsigned v = c.GetValue();
  return (v >= 0x0300 && v <= 0x036F) || (v >= 0x1AB0 && v <= 0x1AFF) || (v >= 0x1DC0 && v <= 0x1DFF) ||
         (v >= 0x20D0 && v <= 0x20FF);
}

wxString Nfc(const wxString& text) {
  const wxScopedCharBuffer utf8 = text.utf8_str();
  // Returns null for text that is not valid UTF-8, and the text is then passed back unchanged. The
  // result belongs to the caller and is released with g_free.
  gchar* composed = g_utf8_normalize(utf8.data(), -1, G_NORMALIZE_NFC);
  if (!composed) return text;
  wxString out = wxString::FromUTF8(composed);
  g_free(composed);
  return out;
}
}  // namespace

// Typing U+0301 and then "e" gives an empty string first and then U+00E9. Marks typed in a row are
// gathered until a letter comes; an empty result tells the caller to wait for more.
wxString DiacriticStringInputHelper::Compose(const wxString& typed) {
  if (typed.length() == 1 && IsCombiningMark(typed[0])) {
    m_PendingMark << typed;
    return wxString();
  }
  if (m_PendingMark.empty() || typed.empty()) return Nfc(typed);
  // A dead accent typed before its letter goes after it in the combining sequence.
  wxString joined = typed.Left(1) + m_PendingMark + typed.Mid(1);
  m_PendingMark.clear();
  return Nfc(joined);
}

// ---- keyboard and mouse from the toolkit's events

namespace {
struct MousePress {
  int key = 1;
  wxPoint screen;
  wxWindow* window = nullptr;
};
std::deque<MousePress>& MouseQueue() {
  static std::deque<MousePress> q;
  return q;
}
bool g_MouseCapturing = false;

// Run-timer time of a key event from the display server's stamp (milliseconds of the monotonic
// clock, 32 bits); the arrival time when the stamp is of another clock.
double KeyTime(long serverStamp) {
  const double now = Orvane::OVTimer::GetTimer()->GetElapsedTimeExact();
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Cut to 32 bits like the server's stamp, so the subtraction below still works when the counter
  // wraps: 5 - 4294967290 gives an age of 11 ms.
  const uint32_t mono = static_cast<uint32_t>(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
  const uint32_t age = mono - static_cast<uint32_t>(serverStamp);
  // With now at 5000 ms and an age of 12, the key is dated 4988. A stamp later than the clock
  // wraps to a huge age, so it falls back to the arrival time too.
  return serverStamp != 0 && age < 60000u ? now - age : now;
}

// A window counts as within itself; a null window is within nothing.
bool IsWithin(wxWindow* w, wxWindow* ancestor) {
  for (; w; w = w->GetParent())
    if (w == ancestor) return true;
  return false;
}
}  // namespace

// An event filter sees the toolkit's events before their normal handlers do. Registering and
// removing are tied to the object's lifetime, so the filter works for as long as the object
// exists.
class OVSdkKeyboardStringReader::Filter : public wxEventFilter {
 public:
  explicit Filter(OVSdkKeyboardStringReader& reader) : m_Reader(reader) { wxEvtHandler::AddFilter(this); }
  ~Filter() override { wxEvtHandler::RemoveFilter(this); }

  int FilterEvent(wxEvent& event) override {
    const wxEventType t = event.GetEventType();
    if (t == wxEVT_LEFT_DOWN || t == wxEVT_RIGHT_DOWN || t == wxEVT_MIDDLE_DOWN) {
      // Presses are only noted down; the event goes on to its window, unlike the typed characters
      // below.
      if (g_MouseCapturing) QueueMouse(static_cast<wxMouseEvent&>(event));
      return Event_Skip;
    }
    if (t != wxEVT_CHAR || !m_Reader.m_Capturing) return Event_Skip;
    const wxKeyEvent& k = static_cast<wxKeyEvent&>(event);
    const wxChar c = k.GetUnicodeKey();
    if (c == WXK_NONE || c == WXK_ESCAPE) return Event_Skip;  // no text (arrows), or the cancel key
    Typed typed;
    typed.timeMs = KeyTime(k.GetTimestamp());
    // Backspace becomes an entry with the deletion flag and no text. Enter on the number pad is
    // stored as a carriage return, so that both Enter keys read the same.
    if (c == WXK_BACK)
      typed.deletion = true;
    else if (k.GetKeyCode() == WXK_NUMPAD_ENTER)
      typed.text = wxString(wxUniChar('\r'));
    else
      typed.text = wxString(wxUniChar(c));
    m_Reader.m_Queue.push_back(typed);
    // Typed text belongs to the input: no control may take it as well.
    return Event_Processed;
  }

 private:
  static void QueueMouse(const wxMouseEvent& m) {
    MousePress p;
    p.key = m.GetEventType() == wxEVT_LEFT_DOWN ? 1 : m.GetEventType() == wxEVT_RIGHT_DOWN ? 2 : 3;
    p.window = wxDynamicCast(m.GetEventObject(), wxWindow);
    // Turned into screen coordinates, as the position in the event is relative to the window that
    // was pressed.
    p.screen = p.window ? p.window->ClientToScreen(m.GetPosition()) : m.GetPosition();
    MouseQueue().push_back(p);
  }
  OVSdkKeyboardStringReader& m_Reader;
};

OVSdkKeyboardStringReader::OVSdkKeyboardStringReader() = default;

OVSdkKeyboardStringReader& OVSdkKeyboardStringReader::Get() {
  static OVSdkKeyboardStringReader reader;
  return reader;
}

void OVSdkKeyboardStringReader::StartCapturing() {
  if (!m_pFilter) m_pFilter = new Filter(*this);  // lives for the process: filters must outlive events
  m_Capturing = true;
  g_MouseCapturing = true;
  // Done after capturing is switched on, so the reader starts with an empty queue and a fresh time
  // limit.
  FlushKeyboardInput();
  MouseQueue().clear();
}

void OVSdkKeyboardStringReader::FlushKeyboardInput() {
  m_Queue.clear();
  // Emptying the queue is not enough: a key typed before this moment may still be delivered later,
  // and the reader drops it by this time.
  m_ReadFromMs = Orvane::OVTimer::GetTimer()->GetElapsedTimeExact();
}

// The limit only moves forward here: with 5000 in place, a call with 4000 changes nothing.
void OVSdkKeyboardStringReader::DropTypedBefore(double ms) { m_ReadFromMs = std::max(m_ReadFromMs, ms); }

// The filter stays registered; with both flags off it lets events pass without queuing them.
void OVSdkKeyboardStringReader::StopCapturing() {
  m_Capturing = false;
  g_MouseCapturing = false;
  m_Queue.clear();
  MouseQueue().clear();
}

bool OVSdkKeyboardStringReader::ReadFromKeyboard_FullStringSophistication(wxString& text, int& type,
                                                                          DiacriticStringInputHelper* helper,
                                                                          bool& deletion, bool pressesOnly,
                                                                          double* timeMs) {
  (void)pressesOnly;
  // Goes on past entries that give no text, so false means the queue has been used up.
  while (!m_Queue.empty()) {
    const Typed t = m_Queue.front();
    m_Queue.pop_front();
    // Typed before the flush (or the stimulus), delivered after it (the toolkit's events wait for
    // the run's next pump): it belongs to what came before, and would start, and so date, the next
    // answer.
    if (t.timeMs < m_ReadFromMs) continue;
    // A deletion does not go through the helper, so an accent that is waiting stays waiting.
    // Without a helper the text is returned as it was typed.
    if (!t.deletion && helper) {
      const wxString composed = helper->Compose(t.text);
      if (composed.empty()) continue;  // an accent waiting for its letter
      text = composed;
    } else {
      text = t.text;
    }
    deletion = t.deletion;
    type = ResponseType::kPress;
    if (timeMs) *timeMs = t.timeMs;
    return true;
  }
  return false;
}

bool MousePressHelper::DetectedMouseAction(int& key, wxPoint& point, int& type, wxWindow* window, bool& flag) {
  std::deque<MousePress>& q = MouseQueue();
  if (q.empty()) return false;
  const MousePress p = q.front();
  q.pop_front();
  key = p.key;
  point = p.screen;
  type = ResponseType::kPress;
  // A press outside the given window is still taken from the queue and returned; only this flag
  // tells the difference. With a null window it is false.
  flag = window && IsWithin(p.window, window);
  return true;
}

void MousePolling::FlushMouseInput() { MouseQueue().clear(); }

namespace {
void SetExperimentCursor(const wxCursor& cursor) {
  OVPresenterBase* p = OVPresenterBase::GetActivePresenter();
  // Without a presenter or an experiment window nothing happens.
  if (wxWindow* w = p ? p->GetExperimentWindow() : nullptr) w->SetCursor(cursor);
}
}  // namespace

// The null cursor removes the window's own cursor, so the default one shows again.
void OVSdkMouseCursor::Show() { SetExperimentCursor(wxNullCursor); }
void OVSdkMouseCursor::Hide() { SetExperimentCursor(wxCursor(wxCURSOR_BLANK)); }

// ---- stored typed-string settings

bool PluginFlexibility::LoadCorrectDataAmountFor_OVSdkKeybStringSettings(
    PlugInSettingsStreamingHelper* helper, OVSdkDiscreteKeySettings& keys, bool& reserved, wxRect& box, int& fontSize,
    int& border, bool& multiLine, bool& limitChars, int& charLimit, int& timeoutSeconds, bool& doneOnLimit,
    bool& doneOnTimeout, bool& doneOnClick, wxString& buttonLabel, unsigned& returnAction) {
  // The key settings stand first in the stream. They are loaded straight into keys, so they may
  // have changed even if a later read fails.
  if (!helper || !keys.OnLoadFromFile(helper)) return false;
  wxDataInputStream& in = helper->GetStream();
  const bool full = helper->GetVersion() >= kStringSettingsFullFormVersion;
  // Everything is read into temporaries first: a stream that ends early changes nothing.
  bool r = false, ml = false, lim = false, dl = false, dt = false, dc = false;
  // b starts with the caller's border, and ret below with the caller's return action, so the
  // shorter form leaves both unchanged.
  int x = 0, y = 0, w = 0, h = 0, fs = 0, b = border, cl = 0, ts = 0, spare = 0;
  wxString label;
  // The order is that of the stream. The border is read only from the full form; reading it from
  // the shorter one would shift each field after it.
  if (!detail::ReadBool(in, r) || !detail::ReadInt(in, x) || !detail::ReadInt(in, y) || !detail::ReadInt(in, w) ||
      !detail::ReadInt(in, h) || !detail::ReadInt(in, fs) || (full && !detail::ReadInt(in, b)) ||
      !detail::ReadBool(in, ml) || !detail::ReadBool(in, lim) || !detail::ReadInt(in, cl) || !detail::ReadInt(in, ts) ||
      !detail::ReadBool(in, dl) || !detail::ReadBool(in, dt) || !detail::ReadBool(in, dc) ||
      !detail::ReadBoundedString(in, label))
    return false;
  unsigned ret = returnAction;
  if (full) {
    int action = 0;
    // spare is read only to move the stream on to the action behind it.
    if (!detail::ReadInt(in, spare) || !detail::ReadInt(in, action)) return false;
    ret = static_cast<unsigned>(action);
  }
  // From here on nothing can fail, so the caller's values change together or not at all.
  reserved = r;
  box = wxRect(x, y, w, h);
  fontSize = fs;
  border = b;
  multiLine = ml;
  limitChars = lim;
  charLimit = cl;
  timeoutSeconds = ts;
  doneOnLimit = dl;
  doneOnTimeout = dt;
  doneOnClick = dc;
  buttonLabel = label;
  returnAction = ret;
  return true;
}

}  // namespace OrvaneSDK
