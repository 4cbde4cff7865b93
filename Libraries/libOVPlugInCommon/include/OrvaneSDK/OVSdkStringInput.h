#pragma once
// What typed-string inputs build on: the typed response, the reader that takes characters from
// the toolkit's text events (so dead keys and compose sequences arrive as the characters they
// make), mouse presses and the mouse cursor during runs, and the loader of the stored settings.
#include "OrvaneSDK/OVSdkInputGUI.h"
#include "OrvaneSDK/OVSdkResponse.h"

#include <wx/gdicmn.h>

#include <deque>

namespace OrvaneSDK {

// A typed text as a response: the text, whether a defined response compares it case by case,
// and whether a defined response accepts any text.
class OV_SDK_API OVSdkKeybStringResponse : public OVSdkDiscreteKeyResp {
 public:
  explicit OVSdkKeybStringResponse(bool detection = false);
  OVSdkBaseResponse* Clone() const override { return new OVSdkKeybStringResponse(*this); }
  // Same input, and the defined response accepts any text or holds this text (ignoring case
  // unless it is case-sensitive).
  bool Matches(const OVSdkBaseResponse& defined) const override;
  bool OnLoadFromFile(int version, wxDataInputStream& in) override;
  bool OnSaveToFile(wxDataOutputStream& out) const override;
  void ResetToDefaultState();

  const wxString& GetText() const { return m_Text; }
  void SetText(const wxString& text) { m_Text = text; }
  bool IsCaseSensitive() const { return m_CaseSensitive; }
  void SetCaseSensitive(bool on) { m_CaseSensitive = on; }
  bool AcceptsAnyText() const { return m_AcceptAny; }
  void SetAcceptsAnyText(bool on) { m_AcceptAny = on; }

 private:
  wxString m_Text;
  bool m_CaseSensitive = false;
  bool m_AcceptAny = false;
};

// Joins accents to their letters: text arrives in composed form (a letter and a combining accent
// become one character), and an accent that arrives alone waits for the next character.
class OV_SDK_API DiacriticStringInputHelper {
 public:
  void OnStartExperiment() { m_PendingMark.clear(); }
  // The text to take for `typed`; empty while an accent waits for its letter.
  wxString Compose(const wxString& typed);

 private:
  wxString m_PendingMark;
};

// Characters typed into the run's windows, from the toolkit's text events. Only while capturing
// (between StartCapturing and StopCapturing) are they queued, and then they never reach a
// control of their own.
class OV_SDK_API OVSdkKeyboardStringReader {
 public:
  struct Typed {
    wxString text;          // the characters ("\r" for Return)
    bool deletion = false;  // Backspace
    double timeMs = 0;      // run-timer time of the key
  };
  static OVSdkKeyboardStringReader& Get();

  // The oldest typed text: `text` and `deletion` filled, type 1 (a key press). False when nothing
  // waits. Accents are joined through `helper` when one is given. `pressesOnly` is accepted for
  // callers that ask for presses; typed text consists of presses only. `timeMs` receives the
  // run-timer time of the key (from the display server's stamp).
  bool ReadFromKeyboard_FullStringSophistication(wxString& text, int& type, DiacriticStringInputHelper* helper,
                                                 bool& deletion, bool pressesOnly, double* timeMs = nullptr);
  // Drops the typed text waiting, and text typed before now that the toolkit has yet to deliver:
  // a key stamped before the flush that comes after it is never read.
  void FlushKeyboardInput();
  // Drops what was typed before `ms` (run timer), delivered or not: keys typed before a stimulus
  // was shown are no answer to it, and the first key dates the whole answer.
  void DropTypedBefore(double ms);
  void StartCapturing();
  void StopCapturing();
  bool IsCapturing() const { return m_Capturing; }
  // Tests and other sources: queue as if typed.
  void Inject(const Typed& t) { m_Queue.push_back(t); }

 private:
  OVSdkKeyboardStringReader();
  class Filter;
  friend class Filter;
  bool m_Capturing = false;
  std::deque<Typed> m_Queue;
  double m_ReadFromMs = 0;  // run-timer time before which typed keys are never read
  Filter* m_pFilter = nullptr;
};

// Mouse presses in the run's windows, queued as they arrive.
class OV_SDK_API MousePressHelper {
 public:
  // The oldest waiting press: key 1 (left), 2 (right) or 3 (middle), its point on screen and
  // type 1; flag set when it was pressed on `window` or a child of it. False when none waits.
  bool DetectedMouseAction(int& key, wxPoint& point, int& type, wxWindow* window, bool& flag);
};

class OV_SDK_API MousePolling {
 public:
  static void FlushMouseInput();
};

// The mouse pointer over the experiment window.
class OV_SDK_API OVSdkMouseCursor {
 public:
  static void Show();
  static void Hide();
};

namespace PluginFlexibility {
// The format version from which typed-string settings hold the border type and the Return-key
// action (and the reserved number before it).
constexpr int kStringSettingsFullFormVersion = 20;

// Reads the stored typed-string settings of the helper's version into the places given, in
// stored order; fields an older version lacks are left as they are. False on a short or
// damaged stream.
OV_SDK_API bool LoadCorrectDataAmountFor_OVSdkKeybStringSettings(
    PlugInSettingsStreamingHelper* helper, OVSdkDiscreteKeySettings& keys, bool& reserved, wxRect& box, int& fontSize,
    int& border, bool& multiLine, bool& limitChars, int& charLimit, int& timeoutSeconds, bool& doneOnLimit,
    bool& doneOnTimeout, bool& doneOnClick, wxString& buttonLabel, unsigned& returnAction);
}  // namespace PluginFlexibility

}  // namespace OrvaneSDK
