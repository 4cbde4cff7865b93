/*
 * Turns the text of a multi-line field into list items and back. Each line is one item, unless
 * some line holds only a dot: then the dots separate passages that may span several lines.
 * PutItemsInProvidedList tidies the text, cuts it into tokens and hands them to the list, while
 * PopulateSelfWithThisList writes the same form back out. The base class does this work for three
 * panels that supply their own heading, help and field id; the one for event codes adds a key
 * filter and a check that undoes the whole change.
 */
#include "EditTextBasedList.h"

#include "OVCore/OVExperiment.h"

#include <wx/button.h>
#include <wx/convauto.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/regex.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/textfile.h>
#include <wx/tokenzr.h>
#include <wx/valtext.h>

#include <algorithm>

using namespace Orvane;

namespace {
const wxString kLineSeparator = "\n";
const wxString kLoneDot = ".";
// wxStringTokenizer treats each character of its separator string as a separator of its own, so
// "\n.\n" cannot be passed to it whole. Passage breaks are first replaced by this single control
// character.
const wxChar kPassageMark = wxChar(5);

// Empty lines before and between others count; empty lines at the very end do not.
std::vector<wxString> SplitKeepingInnerEmpties(const wxString& text, const wxString& separator) {
  std::vector<wxString> out;
  // "a\n\nb\n\n" gives "a", "" and "b"; an empty text gives no tokens at all.
  wxStringTokenizer tokens(text, separator, wxTOKEN_RET_EMPTY);
  while (tokens.HasMoreTokens()) out.push_back(tokens.GetNextToken());
  return out;
}

// The dot must fill its line: ".\n" and "a\n.\n" match, "a.\n" does not.
bool EndsWithLoneDotLine(const wxString& r) { return r == kLoneDot + "\n" || r.EndsWith("\n" + kLoneDot + "\n"); }
}  // namespace

// wxWidgets also searches the event tables of base classes, so this one entry serves the Import
// button of the derived panels.
wxBEGIN_EVENT_TABLE(EditTextBasedList, wxPanel)
    EVT_BUTTON(EditTextBasedList::ID_IMPORT, EditTextBasedList::OnImportText) wxEND_EVENT_TABLE()

        int EditTextBasedList::RunSanityCheckOnEachPanelButtonID(int id) {
  if (id == ID_IMPORT) return 0;
  // wxLogFatalError ends the program, so the return after it only completes the function.
  wxLogFatalError("The button id numbering scheme in the stim list dialog was broken.");
  return -1;
}

bool EditTextBasedList::CreateTextPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                        long style, const wxString& heading, int textAreaId, const wxString& help) {
  // On failure m_textArea is not created, so a derived Create must check the result before using
  // it.
  if (!wxPanel::Create(parent, id, pos, size, style)) return false;
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  top->Add(new wxStaticText(this, wxID_STATIC, heading), 0, wxALIGN_LEFT | wxLEFT | wxRIGHT | wxTOP, 5);
  top->Add(5, 4, 0, wxALIGN_CENTER_HORIZONTAL, 0);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  top->Add(row, 1, wxGROW, 0);
  m_textArea = new wxTextCtrl(this, textAreaId, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE);
  row->Add(m_textArea, 1, wxGROW | wxALL, 5);
  auto* helpText = new wxStaticText(this, wxID_STATIC, help);
  helpText->SetForegroundColour(wxColour(96, 96, 96));
  row->Add(helpText, 0, wxALL, 5);
  m_buttonBar = new wxBoxSizer(wxHORIZONTAL);
  top->Add(m_buttonBar, 0, wxGROW | wxLEFT | wxRIGHT, 5);
  m_itemCount = new wxStaticText(this, wxID_STATIC, _("_ items"));
  m_buttonBar->Add(m_itemCount, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  m_buttonBar->Add(5, 5, 1, wxALL, 5);
  m_buttonBar->Add(new wxButton(this, ID_IMPORT, _("Import...")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  GetSizer()->Fit(this);
  return true;
}

// Tidies the text and tells whether dots separate passages. "one \n.\n.\ntwo" becomes
// "one\n.\ntwo\n.\n": trailing blanks go, a run of dots shrinks to one and a closing dot is added.
// The result goes to out; the field itself is rewritten only when something changed and silent is
// false.
bool EditTextBasedList::PreprocessText_TellMeIfLineWithLoneDotExists(bool silent, wxString& out) {
  const wxString v = m_textArea->GetValue();
  const bool endsWithBreak = v.EndsWith(kLineSeparator);
  wxString r;
  bool anyDot = false, previousDot = false;
  for (wxString line : SplitKeepingInnerEmpties(v, kLineSeparator)) {
    // Only the right end is trimmed, so indentation survives: ". " counts as a lone dot, " ." does
    // not.
    line.Trim(true);
    const bool dot = line == kLoneDot;
    if (dot && previousDot) continue;  // a run of lone dots is one separator
    r << line << kLineSeparator;
    previousDot = dot;
    anyDot = anyDot || dot;
  }
  if (!anyDot) {
    // The loop ends each line with a break, so the last one is taken off again when the typed text
    // had none: "a\nb" stays "a\nb".
    if (r.EndsWith(kLineSeparator) && !endsWithBreak) r.RemoveLast();
  } else {
    while (r.StartsWith(kLoneDot + kLineSeparator)) r.Remove(0, 2);
    // Nothing but dots was typed. The method still returns true, and the empty result gives the
    // caller no tokens.
    if (r.empty()) {
      if (!silent)
        wxLogWarning(
            _("The single dot \".\" is a stim list paragraph separator.  Orvane cannot create a list that "
              "consists only of single dots.\n\nTry placing blank (or non-blank) lines between the dots."));
    } else if (!EndsWithLoneDotLine(r)) {
      // The closing dot ends the last passage the same way as the others, so the replacement in
      // PutItemsInProvidedList finds each of them.
      r << kLoneDot << kLineSeparator;
    }
  }
  // SetValue moves the caret, which is why PutItemsInProvidedList notes the position first and
  // restores it afterwards.
  if (r != v && !silent) m_textArea->SetValue(r);
  out = r;
  return anyDot;
}

bool EditTextBasedList::PutItemsInProvidedList(OVStimList* list, bool silent) {
  const long caret = m_textArea->GetInsertionPoint();
  wxString text = m_textArea->GetValue();
  std::vector<wxString> tokens;
  // For list type 1000 the && stops before the tidying, so text keeps the raw value and the field
  // is not rewritten.
  if (list->GetListTypeID() != 1000 && PreprocessText_TellMeIfLineWithLoneDotExists(silent, text)) {
    wxString passages = text;
    // With | for the mark, "one\n.\ntwo\nlines\n.\n" becomes "one|two\nlines|" and gives the items
    // "one" and "two\nlines"; the last mark adds no item. A blank line between two dots gives an
    // empty passage.
    passages.Replace(kLineSeparator + kLoneDot + kLineSeparator, wxString(kPassageMark));
    tokens = SplitKeepingInnerEmpties(passages, wxString(kPassageMark));
  } else {
    // Digital-output codes are taken as typed: their own check reports a "." line.
    tokens = SplitKeepingInnerEmpties(text, kLineSeparator);
  }
  list->ReconcileItemsAgainstTexts(tokens);
  if (m_textArea->GetInsertionPoint() != caret) m_textArea->SetInsertionPoint(caret);
  return true;
}

void EditTextBasedList::PopulateSelfWithThisList(OVStimList* list) {
  std::vector<PublicDataSummaryForListItem> items;
  list->FillItemSummaries(items);
  // One item with a line break is enough to need dots after all of them: "a" and "b\nc" become
  // "a\n.\nb\nc\n.\n", which PutItemsInProvidedList cuts back into the same two items.
  const bool passages =
      std::any_of(items.begin(), items.end(), [](const auto& i) { return i.m_text.Contains(kLineSeparator); });
  wxString text;
  for (const auto& item : items) {
    text << item.m_text << kLineSeparator;
    if (passages) text << kLoneDot << kLineSeparator;
  }
  // Equal text is left alone, so the caret and scroll position are not lost for nothing.
  if (m_textArea->GetValue() != text) {
    m_textArea->Clear();
    m_textArea->AppendText(text);
  }
}

void EditTextBasedList::OnImportText(wxCommandEvent&) {
  wxFileDialog dialog(this, _("Select One or More Text Files"), wxEmptyString, wxEmptyString,
                      _("Text Files (*.txt)|*.txt|All Files (*.*)|*.*||"),
                      wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE);
  if (dialog.ShowModal() != wxID_OK) return;
  wxArrayString paths;
  dialog.GetPaths(paths);
  AppendTextFiles(std::vector<wxString>(paths.begin(), paths.end()));
}

void EditTextBasedList::AppendTextFiles(std::vector<wxString> paths) {
  std::sort(paths.begin(), paths.end());
  wxString lines;
  for (const wxString& path : paths) {
    wxTextFile file;
    // A missing or unreadable file is passed over and the others are still imported.
    if (!wxFileName::FileExists(path) || !file.Open(path, wxConvAuto())) continue;
    // wxTextFile gives lines without their ending, so files with any line-ending style arrive with
    // plain "\n".
    for (size_t k = 0; k < file.GetLineCount(); ++k) lines << file[k] << kLineSeparator;
  }
  if (lines.empty()) return;
  // Without this the first imported line would run on from the last typed one.
  const wxString current = m_textArea->GetValue();
  if (!current.empty() && !current.EndsWith(kLineSeparator)) lines.Prepend(kLineSeparator);
  // Imported text goes to the end wherever the caret is. It is raw at this point; dots are dealt
  // with when the items are put into a list.
  m_textArea->AppendText(lines);
}

// --- the three panels ----------------------------------------------------------------------------

wxIMPLEMENT_DYNAMIC_CLASS(EditTextStimlist, wxPanel);
// These macros name wxPanel as the base, so wxWidgets' own class information does not show
// EditTextBasedList in between.
wxIMPLEMENT_DYNAMIC_CLASS(EditSPRStimlist, wxPanel);
wxIMPLEMENT_DYNAMIC_CLASS(EditDigOutStimlist, wxPanel);

namespace {
// Runs the id check while static data is initialised, before the program's main code. The variable
// exists only to trigger the call and is not read.
[[maybe_unused]] const int s_importIdChecked =
    EditTextBasedList::RunSanityCheckOnEachPanelButtonID(EditTextBasedList::ID_IMPORT);
}

EditTextStimlist::EditTextStimlist(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                   long style) {
  Create(parent, id, pos, size, style);
}

bool EditTextStimlist::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) {
  return CreateTextPanel(parent, id, pos, size, style, _("List of Words or Sentences:"), 10151,
                         _("For presenting words or single line sentences, \nplace one list item per line.\n\nYou can "
                           "also present longer passages that span \nmore than one line, in which case you need to "
                           "\nhave a period, or dot (\".\") on a line by itself to \nseparate the passages."));
}

EditSPRStimlist::EditSPRStimlist(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) {
  Create(parent, id, pos, size, style);
}

// The segment character is only explained to the user here; no code in this panel splits at it, so
// it stays part of the item's text.
bool EditSPRStimlist::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) {
  return CreateTextPanel(parent, id, pos, size, style, _("List of Words:"), 10158,
                         _("For presenting passages that span more\nthan one line, you need to have a dot (\".\")\non "
                           "a line by itself to separate the passages.\n\nTo separate segments of text, use "
                           "a\nbackslash (\"\\\"); this can also be another\ncharacter if you have changed it in "
                           "the\nEvent Editor."));
}

EditDigOutStimlist::EditDigOutStimlist(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                       long style) {
  Create(parent, id, pos, size, style);
}

bool EditDigOutStimlist::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) {
  if (!CreateTextPanel(parent, id, pos, size, style, _("List of Event Codes:"), 10154,
                       _("Type one event code per line, e.g.:\n\n    7\n    31\n    18\n \nand so forth.")))
    return false;
  // SetValidator stores a clone, so passing a temporary is fine.
  m_textArea->SetValidator(CodeKeystrokeFilter());
  return true;
}

// Character lists are what wx 3.2 checks per key press (a string list would let "-" through).
// Only key presses are filtered: the check of every code runs when the items are put.
EditDigOutStimlist::CodeKeystrokeFilter::CodeKeystrokeFilter()
    : wxTextValidator(wxFILTER_NUMERIC | wxFILTER_EXCLUDE_CHAR_LIST) {
  // The numeric filter also admits signs, exponent and decimal characters; excluding these leaves
  // the digits.
  SetCharExcludes("-+e,.");
}

bool EditDigOutStimlist::ContainsCharsInvalidForDigOut(const wxString& text) {
  // Empty text has no character to match and counts as valid here; the caller turns it into "0".
  static const wxRegEx nonDigit("[^0-9]");
  return nonDigit.Matches(text);
}

bool EditDigOutStimlist::PutItemsInProvidedList(OVStimList* list, bool silent) {
  // Taken before the base method changes the list, because the codes are checked only after they
  // are in it.
  const auto checkpoint = list->GetOpaqueCheckpointForPossibleLaterRestoration();
  EditTextBasedList::PutItemsInProvidedList(list, silent);
  std::vector<PublicDataSummaryForListItem> items;
  list->FillItemSummaries(items);
  bool allValid = true;
  for (size_t k = 0; k < items.size(); ++k) {
    const wxString& text = items[k].m_label;
    // A blank line between codes becomes code 0: "7\n\n18" gives 7, 0 and 18.
    if (text.empty()) list->ChangeTextItemAtPosition(static_cast<unsigned>(k), "0");
    if (ContainsCharsInvalidForDigOut(text)) {
      allValid = false;
      if (!silent) wxLogError(_("\"%s\" is invalid as it contains non-numeric characters."), text);
    }
  }
  // One bad code undoes the whole change: with "7\nx1\n18" the list returns to its earlier
  // content. The loop runs to the end first, so each bad code is reported unless silent.
  if (!allValid) list->RestoreListContentToPriorCheckpoint(checkpoint);
  return allValid;
}
