#pragma once
// Multi-line text for the presenters: the text is cut at line breaks, carriage returns, tabs
// and an optional manual wrap character (never by measured width), and each line is handed to
// the drawing step of the chosen option at a start point that moves by a fixed line step.

#include <wx/dc.h>
#include <wx/gdicmn.h>
#include <wx/string.h>
#include <wx/tokenzr.h>

namespace OrvaneSDK {

class OVPresenterBase;
class Interface_NonPersistentFont;

// Drawing step of one option; each option specialises it with
//   static void PerformSingleIterationTextAction(wxDC*, OVPresenterBase*, const wxString& line,
//       const wxPoint& position, int*, int*, const Interface_NonPersistentFont*);
template <class Option>
struct SingleIterationTask;

// U+2424 symbol for newline, U+2029 paragraph separator, U+2028 line separator, line feed.
inline const wxString& PresenterLineBreakCharacters() {
  static const wxString breaks = [] {
    wxString s;
    s << wxUniChar(0x2424) << wxUniChar(0x2029) << wxUniChar(0x2028) << wxUniChar(0x000A);
    return s;
  }();
  return breaks;
}

template <class Option>
class PresenterTextualAutoWrapHelperT {
 public:
  void GenerateLinesOfTextUsingLinebreaksAndWrapping(const wxString& text, int lineStep, wxPoint& start,
                                                     const wchar_t& wrapChar, wxDC* dc, OVPresenterBase* presenter,
                                                     const Interface_NonPersistentFont* font) {
    const wxString& breaks = PresenterLineBreakCharacters();
    wxString delims = wxT("\t\r") + breaks;
    if (wrapChar != 0) delims << wxUniChar(wrapChar);

    wxStringTokenizer tok(text, delims, wxTOKEN_RET_EMPTY_ALL);
    wxString pending;
    while (tok.HasMoreTokens()) {
      const wxString piece = tok.GetNextToken();
      const wxUniChar d = tok.GetLastDelimiter();
      const bool atEnd = d == wxUniChar(0);
      if (piece.empty() && atEnd) continue;  // the empty piece after a final delimiter

      if (d == wxUniChar('\r')) {
        // The line so far is drawn; the text after a lone carriage return joins the next piece.
        Draw(pending, start, dc, presenter, font);
        pending = piece;
        continue;
      }
      if (d == wxUniChar('\t')) {
        pending << piece << wxT("    ");
        continue;
      }
      pending << piece;
      Draw(pending, start, dc, presenter, font);
      if (!atEnd && (breaks.Find(d) != wxNOT_FOUND || (wrapChar != 0 && d == wxUniChar(wrapChar)))) start.y += lineStep;
      pending.clear();
    }
    // Text left pending by a carriage return or tab at the very end is still shown.
    Draw(pending, start, dc, presenter, font);
  }

 private:
  static void Draw(const wxString& line, wxPoint& start, wxDC* dc, OVPresenterBase* presenter,
                   const Interface_NonPersistentFont* font) {
    if (!line.empty())
      SingleIterationTask<Option>::PerformSingleIterationTextAction(dc, presenter, line, start, nullptr, nullptr, font);
    // Lines after the first never start left of the target's edge.
    if (start.x < 0) start.x = 0;
  }
};

// The wx drawing step: the device context's font, colours and background mode are the caller's.
struct DrawingOption {};

template <>
struct SingleIterationTask<DrawingOption> {
  static void PerformSingleIterationTextAction(wxDC* dc, OVPresenterBase*, const wxString& line, const wxPoint& pos,
                                               int*, int*, const Interface_NonPersistentFont*) {
    if (dc) dc->DrawText(line, pos.x, pos.y);
  }
};

}  // namespace OrvaneSDK
