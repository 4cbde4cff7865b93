/*
 * Builds the parameter pages, shows a parameter record in their controls and reads the controls
 * back with checks. A page is created first, then given a record, then told to show it, and
 * finally asked to commit. The record is the page's own copy, so edits reach the caller only
 * through the value returned by the commit, and the ok flag says whether to accept it. Problems
 * are reported with wxLogError. After a failed check the counter page leaves its record untouched,
 * while the other typed pages still take in the fields that passed.
 */
#include "ParamEditPanels.h"

#include <cctype>
#include <climits>
#include <functional>

#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include "OVRunParameters.h"

// These macros let wxWidgets create a page from its class name. That uses the default constructor,
// so the control pointers stay null until Create has run.
wxIMPLEMENT_DYNAMIC_CLASS(NoParamInfoPanel, wxPanel);
wxIMPLEMENT_DYNAMIC_CLASS(TextParamEditPanel, wxPanel);
wxIMPLEMENT_DYNAMIC_CLASS(CounterParamEditPanel, wxPanel);
wxIMPLEMENT_DYNAMIC_CLASS(ResponseParamEditPanel, wxPanel);
wxIMPLEMENT_DYNAMIC_CLASS(TimerParamEditPanel, wxPanel);
wxIMPLEMENT_DYNAMIC_CLASS(CollOfTrialsEditPanel, wxPanel);

namespace {

const wxColour kGrey(128, 128, 128);

// Typed characters the number boxes refuse, on top of the numeric filter.
wxTextValidator NumberValidator() {
  // The numeric filter of wxWidgets also admits signs, separators and the exponent letter. With
  // the excluded ones gone, digits and the minus sign remain, so negative numbers can be typed. A
  // misplaced minus is still possible: 5-3 is later read as 5.
  wxTextValidator v(wxFILTER_NUMERIC | wxFILTER_EXCLUDE_CHAR_LIST);
  v.SetCharExcludes("+e,.");
  return v;
}

}  // namespace

// Returns false only for a number out of range, and then leaves value as it was. Text such as "
// -12abc" gives -12, while an empty box or a lone minus gives 0 and counts as success.
bool ReadParamNumberField(const wxString& text, int32_t& value) {
  const std::string s = text.ToStdString();
  size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  bool negative = false;
  // Takes at most one sign and steps past it. In "--5" the second minus is not a digit, so the
  // result is 0.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  // Wider than the result, so that one digit too many can be added before the range is tested.
  long long n = 0;
  for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
    n = n * 10 + (s[i] - '0');
    // The bound is one above INT32_MAX because the sign is not applied yet and -2147483648 is
    // valid. Leaving here also keeps a long run of digits from overflowing n.
    if (n > 2147483648LL) return false;
  }
  if (negative) n = -n;
  // Catches the case the loop lets through: 2147483648 without a minus is refused, with a minus it
  // passes.
  if (n > INT32_MAX || n < INT32_MIN) return false;
  value = int32_t(n);
  return true;
}

bool ReadParamNumberBox(const wxTextCtrl* box, const wxString& fieldName, int32_t& value) {
  if (ReadParamNumberField(box->GetValue(), value)) return true;
  // The finished message is passed as an argument to "%s", so a percent sign in it is not taken as
  // a format code.
  wxLogError("%s", wxString::Format("%s must be a whole number from %d to %d.", fieldName, INT32_MIN, INT32_MAX));
  return false;
}

// ---- ParamEditPanelBase

void ParamEditPanelBase::SetParamOrderFormBeingEdited(Orvane::OrderFormForParameterCreation record) {
  // Only the copy changes here. The controls keep their old contents until SetGuiBasedOnOrderForm
  // is called.
  m_record = record;
}

// Gives the stored name, which can differ from the text in the name box until a commit succeeds.
wxString ParamEditPanelBase::RetrieveParamNameFromForm() { return m_record.m_paramName; }

// A page without a name box, such as NoParamInfoPanel, answers with an empty string.
wxString ParamEditPanelBase::GetParamNameFromNameField() { return m_nameBox ? m_nameBox->GetValue() : wxString(); }

// The name box is not updated, so a later commit that passes the name check replaces this name
// with the text of the box.
void ParamEditPanelBase::OverrideParamNameInForm(wxString name) { m_record.m_paramName = name; }

// Null is accepted and just clears the pointer. The control keeps its own clone of the validator,
// so the local one may go out of scope.
void ParamEditPanelBase::SetNameFieldPointerAndApplyValidator(wxTextCtrl* nameBox) {
  m_nameBox = nameBox;
  if (!m_nameBox) return;
  // Each character on its own: wxWidgets 3.2 matches whole strings of an exclude list only
  // against the whole text, so a character list is what stops them as they are typed.
  wxTextValidator v(wxFILTER_EXCLUDE_CHAR_LIST);
  // Underscore and blank are not in the list, so both can be typed, as can letters and digits.
  v.SetCharExcludes("`~!@#$%^&*()-=+[{]}\\|;:'\",<.>/?");
  m_nameBox->SetValidator(v);
}

// A missing name box counts as a failed check. The box is changed even when the name is refused,
// but the record is not touched.
bool ParamEditPanelBase::TrimAndCheckIfParamNameIsReserved() {
  if (!m_nameBox) return false;
  wxString name = m_nameBox->GetValue();
  // Trims the right end only, so leading blanks stay part of the name. Trimming comes before the
  // reserved check, so a trailing blank cannot hide a reserved name.
  name.Trim(true);
  const bool reserved = Orvane::DynamicRuntimeEnvironment::IsBuiltInParamName(name.utf8_string());
  if (name.empty()) wxLogError("A parameter name must have at least one non-whitespace character in it.");
  if (reserved) wxLogError("Sorry, but this name is reserved for Orvane use.");
  // CommitCommonFields reads the box again, so the trimmed text has to be put back for it to be
  // the one stored.
  m_nameBox->SetValue(name);
  return !name.empty() && !reserved;
}

void ParamEditPanelBase::SelectParamName() {
  if (m_nameBox) m_nameBox->SelectAll();
}

// Gives the panel a sizer holding one inner panel, which gets an empty vertical sizer of its own.
// Callers fetch that one with GetSizer and add their rows to it. The border argument selects the
// sides that get the margin.
wxPanel* ParamEditPanelBase::MakeInnerPanel(wxWindowID id, int border) {
  auto* outer = new wxBoxSizer(wxVERTICAL);
  SetSizer(outer);
  auto* inner = new wxPanel(this, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
  outer->Add(inner, 1, wxEXPAND | border, 5);
  inner->SetSizer(new wxBoxSizer(wxVERTICAL));
  return inner;
}

// Sets m_nameBox, which the name check and FinishCreation rely on. The controls are children of
// the inner panel because a sizer should arrange children of the window it belongs to.
void ParamEditPanelBase::AddNameRow(wxWindow* inner, wxSizer* sizer, const wxString& label, wxWindowID nameId,
                                    const wxString& initial) {
  sizer->Add(new wxStaticText(inner, wxID_STATIC, label), 0, wxLEFT | wxRIGHT, 5);
  sizer->Add(15, 1);
  m_nameBox = new wxTextCtrl(inner, nameId, initial);
  sizer->Add(m_nameBox, 0, wxEXPAND | wxALL, 3);
}

// The check box and its grey note share a horizontal row, which then goes into the page's sizer as
// a single item.
void ParamEditPanelBase::AddSaveRow(wxWindow* inner, wxSizer* sizer, wxWindowID checkId) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(3, 5);
  m_saveCheck = new wxCheckBox(inner, checkId, _("Save to data file"));
  row->Add(m_saveCheck, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxTOP | wxBOTTOM, 5);
  auto* note = new wxStaticText(inner, wxID_STATIC, _(" (adds a column)"));
  note->SetForegroundColour(kGrey);
  row->Add(note, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT | wxTOP | wxBOTTOM, 5);
  sizer->Add(row, 0, wxEXPAND | wxRIGHT | wxTOP | wxBOTTOM, 5);
}

void ParamEditPanelBase::AddDescription(wxWindow* inner, wxSizer* sizer, wxWindowID id, int height) {
  sizer->Add(new wxStaticText(inner, wxID_STATIC, _("Description:")), 0, wxLEFT | wxRIGHT | wxTOP, 5);
  m_descriptionBox =
      new wxTextCtrl(inner, id, wxString(), wxDefaultPosition, wxSize(-1, height), wxTE_MULTILINE | wxTE_WORDWRAP);
  // Proportion 1 gives the description the spare height when the page grows. The other rows have
  // proportion 0 and keep their height.
  sizer->Add(m_descriptionBox, 1, wxEXPAND | wxALL, 5);
}

// Must follow the adding of the controls, since the minimum size is worked out from what the sizer
// already holds.
void ParamEditPanelBase::FinishCreation(wxTextCtrl* nameBox) {
  if (GetSizer()) GetSizer()->SetSizeHints(this);
  Centre(wxBOTH);
  SetNameFieldPointerAndApplyValidator(nameBox);
}

// Each control is tested for null, so a page that leaves one out can still use this.
void ParamEditPanelBase::ShowCommonFields() {
  if (m_nameBox) m_nameBox->SetValue(m_record.m_paramName);
  if (m_saveCheck) m_saveCheck->SetValue(m_record.m_saveToDataFile);
  if (m_descriptionBox) m_descriptionBox->SetValue(m_record.m_description);
}

// The check comes first because it trims the box that is read afterwards. If it fails, the save
// flag and description are still stored next to the earlier name, so a caller has to look at the
// result before using the record.
bool ParamEditPanelBase::CommitNameAndCommonFields(bool* ok) {
  const bool nameOk = TrimAndCheckIfParamNameIsReserved();
  if (ok) *ok = nameOk;
  CommitCommonFields(nameOk);
  return nameOk;
}

void ParamEditPanelBase::CommitCommonFields(bool nameOk) {
  if (nameOk && m_nameBox) m_record.m_paramName = m_nameBox->GetValue();
  if (m_saveCheck) m_record.m_saveToDataFile = m_saveCheck->GetValue();
  if (m_descriptionBox) m_record.m_description = m_descriptionBox->GetValue();
}

// ---- NoParamInfoPanel

NoParamInfoPanel::NoParamInfoPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                   long style) {
  // A constructor cannot return the result of Create. Code that needs it uses the default
  // constructor and calls Create itself, and the same holds for the other pages.
  Create(parent, id, pos, size, style);
}

bool NoParamInfoPanel::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) {
  if (!wxPanel::Create(parent, id, pos, size, style)) return false;
  wxPanel* inner = MakeInnerPanel(10119, wxALL);
  wxSizer* s = inner->GetSizer();
  // This spacer and the one below the text share the spare height 1 to 3, so the note sits in the
  // upper part: of 400 spare pixels, 100 go above it and 300 below.
  s->Add(5, 5, 1, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  auto* note = new wxStaticText(
      inner, wxID_STATIC,
      _("No parameters currently exist. To create a parameter, click the add button at the bottom left."));
  note->Wrap(320);
  s->Add(note, 0, wxEXPAND | wxALL, 5);
  s->Add(5, 10, 3, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  // FinishCreation is not used because this page has no name box to validate.
  if (GetSizer()) GetSizer()->SetSizeHints(this);
  Centre(wxBOTH);
  return true;
}

// There is nothing to check, so this succeeds and hands back the record as it was set.
Orvane::OrderFormForParameterCreation NoParamInfoPanel::CommitGuiStateToOrderForm(bool* ok) {
  if (ok) *ok = true;
  return m_record;
}

// ---- TextParamEditPanel

TextParamEditPanel::TextParamEditPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                       long style) {
  Create(parent, id, pos, size, style);
}

bool TextParamEditPanel::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) {
  if (!wxPanel::Create(parent, id, pos, size, style)) return false;
  wxPanel* inner = MakeInnerPanel(10098);
  wxSizer* s = inner->GetSizer();
  AddNameRow(inner, s, _("Text Parameter Name:"), 10107, wxString());
  s->Add(new wxStaticText(inner, wxID_STATIC, _("Initial Text:")), 0, wxLEFT | wxRIGHT | wxTOP, 5);
  s->Add(15, 1);
  m_initialText = new wxTextCtrl(inner, 10108, wxString());
  s->Add(m_initialText, 0, wxEXPAND | wxALL, 3);
  AddSaveRow(inner, s, 10115);
  AddDescription(inner, s, 10117);
  // AddNameRow has already set m_nameBox. Passing it again serves to attach the validator.
  FinishCreation(m_nameBox);
  return true;
}

void TextParamEditPanel::SetGuiBasedOnOrderForm() {
  ShowCommonFields();
  m_initialText->SetValue(m_record.m_initialText);
}

// The initial text is taken as typed, without trimming or checks, and even when the name was
// refused.
Orvane::OrderFormForParameterCreation TextParamEditPanel::CommitGuiStateToOrderForm(bool* ok) {
  CommitNameAndCommonFields(ok);
  m_record.m_initialText = m_initialText->GetValue();
  return m_record;
}

// ---- CounterParamEditPanel

CounterParamEditPanel::CounterParamEditPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                             long style) {
  Create(parent, id, pos, size, style);
}

bool CounterParamEditPanel::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                   long style) {
  if (!wxPanel::Create(parent, id, pos, size, style)) return false;
  wxPanel* inner = MakeInnerPanel(10016);
  wxSizer* s = inner->GetSizer();
  AddNameRow(inner, s, _("Counter Parameter Name:"), 10017, _("Counter 1"));
  // Adds one row with a label or check box in front of a narrow number box. The box parameter is a
  // reference to a pointer, so the call fills in the member named by the caller.
  auto numberRow = [&](wxWindow* lead, wxTextCtrl*& box, wxWindowID boxId, const wxString& initial) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(3, 5);
    row->Add(lead, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    box = new wxTextCtrl(inner, boxId, initial, wxDefaultPosition, wxSize(65, -1));
    row->Add(box, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    s->Add(row, 0, wxEXPAND);
  };
  numberRow(new wxStaticText(inner, wxID_STATIC, _("Initial value:")), m_initialBox, 10018, "0");
  m_minCheck = new wxCheckBox(inner, 10019, _("Has a minimum value of"));
  numberRow(m_minCheck, m_minBox, 10020, "100");
  m_maxCheck = new wxCheckBox(inner, 10022, _("Has a maximum value of"));
  numberRow(m_maxCheck, m_maxBox, 10024, "100");
  AddSaveRow(inner, s, 10025);
  s->Add(10, 3);
  AddDescription(inner, s, 10066, 50);
  FinishCreation(m_nameBox);
  // Each box keeps its own clone of the validator.
  for (wxTextCtrl* box : {m_initialBox, m_minBox, m_maxBox}) box->SetValidator(NumberValidator());
  return true;
}

// Reads the controls without null tests, so Create must have succeeded. Both limits are shown even
// when their check boxes are off, which keeps a switched-off number available for later.
void CounterParamEditPanel::SetGuiBasedOnOrderForm() {
  m_nameBox->SetValue(m_record.m_paramName);
  m_initialBox->SetValue(wxString::Format("%d", int(m_record.m_initialCounterValue)));
  m_saveCheck->SetValue(m_record.m_saveToDataFile);
  m_descriptionBox->SetValue(m_record.m_description);
  m_minCheck->SetValue(m_record.m_hasMinimum);
  m_maxCheck->SetValue(m_record.m_hasMaximum);
  m_minBox->SetValue(wxString::Format("%d", int(m_record.m_minimum)));
  m_maxBox->SetValue(wxString::Format("%d", int(m_record.m_maximum)));
}

// All or nothing: every check runs first, and the record is written only when they have all
// passed.
Orvane::OrderFormForParameterCreation CounterParamEditPanel::CommitGuiStateToOrderForm(bool* ok) {
  bool passed = TrimAndCheckIfParamNameIsReserved();
  // The three reads below are joined with & rather than &&, so each runs and each bad box gets its
  // own message. A limit whose check box is off must still fit the range.
  int32_t initial = 0, minimum = 0, maximum = 0;
  // A number that does not fit is refused, never cut down to something the user did not type.
  const bool fits = ReadParamNumberBox(m_initialBox, "The initial value", initial) &
                    ReadParamNumberBox(m_minBox, "The minimum value", minimum) &
                    ReadParamNumberBox(m_maxBox, "The maximum value", maximum);
  if (!fits) passed = false;
  // A number that could not be read is still 0 here, so comparing it would produce misleading
  // extra errors.
  if (fits) {
    // The initial value may equal either limit, but the limits may not equal each other. With 5 in
    // all three boxes and both limits on, the first two tests pass and the third refuses.
    if (m_minCheck->GetValue() && initial < minimum) {
      wxLogError("Initial value cannot be smaller than minimum!");
      passed = false;
    }
    if (m_maxCheck->GetValue() && initial > maximum) {
      wxLogError("Initial value cannot be larger than maximum!");
      passed = false;
    }
    if (m_minCheck->GetValue() && m_maxCheck->GetValue() && minimum >= maximum) {
      wxLogError("Maximum value must be larger than minimum value!");
      passed = false;
    }
  }
  if (ok) *ok = passed;
  if (!passed) return m_record;
  // The name has passed by now and its box holds the trimmed text, so true is correct here.
  CommitCommonFields(true);
  m_record.m_initialCounterValue = initial;
  m_record.m_hasMinimum = m_minCheck->GetValue();
  // The number is stored whether or not the limit is switched on. The flag beside it says if it
  // counts.
  m_record.m_minimum = minimum;
  m_record.m_hasMaximum = m_maxCheck->GetValue();
  m_record.m_maximum = maximum;
  return m_record;
}

// ---- ResponseParamEditPanel and TimerParamEditPanel

namespace {
// The page of a parameter with a name, the save flag and a description only.
void BuildNameSaveDescriptionPage(wxPanel* inner, wxSizer* s, const wxString& note,
                                  const std::function<void()>& nameRow, const std::function<void()>& rest) {
  // Adds the name row, the optional note, a gap and then the remaining rows. The callbacks are
  // needed because the row helpers are protected members that this free function cannot call,
  // while lambdas written inside the page's own functions can. They run before this returns, so
  // capturing locals by reference is fine.
  nameRow();
  if (!note.empty()) {
    auto* text = new wxStaticText(inner, wxID_STATIC, note);
    text->SetForegroundColour(kGrey);
    s->Add(text, 0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
  }
  s->Add(5, 5);
  rest();
}
}  // namespace

ResponseParamEditPanel::ResponseParamEditPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                               long style) {
  Create(parent, id, pos, size, style);
}

bool ResponseParamEditPanel::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                    long style) {
  if (!wxPanel::Create(parent, id, pos, size, style)) return false;
  wxPanel* inner = MakeInnerPanel(10183);
  wxSizer* s = inner->GetSizer();
  // The empty string means that no note is added to this page.
  BuildNameSaveDescriptionPage(
      inner, s, wxString(),
      [&] { AddNameRow(inner, s, _("Response Parameter Name:"), 10184, _("Untitled Response Parameter 1")); },
      [&] {
        AddSaveRow(inner, s, 10185);
        AddDescription(inner, s, 10186);
      });
  FinishCreation(m_nameBox);
  return true;
}

// The common fields are the whole of this page, so nothing more is read after the name check.
Orvane::OrderFormForParameterCreation ResponseParamEditPanel::CommitGuiStateToOrderForm(bool* ok) {
  CommitNameAndCommonFields(ok);
  return m_record;
}

TimerParamEditPanel::TimerParamEditPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                         long style) {
  Create(parent, id, pos, size, style);
}

bool TimerParamEditPanel::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) {
  if (!wxPanel::Create(parent, id, pos, size, style)) return false;
  wxPanel* inner = MakeInnerPanel(wxID_ANY);
  wxSizer* s = inner->GetSizer();
  BuildNameSaveDescriptionPage(
      inner, s, _("You can start, stop, and reset the\ntimer using a rule or feedback\naction."),
      [&] { AddNameRow(inner, s, _("Timer Parameter Name:"), 10182, _("Untitled Timer Parameter 1")); },
      [&] {
        // wxID_ANY lets wxWidgets pick the identifiers, so these controls have to be reached
        // through the member pointers and not by a fixed number.
        AddSaveRow(inner, s, wxID_ANY);
        AddDescription(inner, s, wxID_ANY);
      });
  FinishCreation(m_nameBox);
  return true;
}

Orvane::OrderFormForParameterCreation TimerParamEditPanel::CommitGuiStateToOrderForm(bool* ok) {
  CommitNameAndCommonFields(ok);
  return m_record;
}

// ---- CollOfTrialsEditPanel

CollOfTrialsEditPanel::CollOfTrialsEditPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                             long style) {
  Create(parent, id, pos, size, style);
}

bool CollOfTrialsEditPanel::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                   long style) {
  if (!wxPanel::Create(parent, id, pos, size, style)) return false;
  wxPanel* inner = MakeInnerPanel(10187);
  wxSizer* s = inner->GetSizer();
  AddNameRow(inner, s, _("Collection Name:"), 10177, _("Untitled Collection 1"));
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(3, 5);
  m_limitCheck = new wxCheckBox(inner, 10178, _("Limit collection size to"));
  row->Add(m_limitCheck, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  m_limitBox = new wxTextCtrl(inner, 10179, wxString(), wxDefaultPosition, wxSize(50, -1));
  row->Add(m_limitBox, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  s->Add(row, 0, wxEXPAND);
  AddSaveRow(inner, s, 10180);
  s->Add(15, 10);
  AddDescription(inner, s, 10181);
  FinishCreation(m_nameBox);
  // Set after FinishCreation, which handles only the name box.
  m_limitBox->SetValidator(NumberValidator());
  return true;
}

void CollOfTrialsEditPanel::SetGuiBasedOnOrderForm() {
  ShowCommonFields();
  const bool limited = HasCollectionSizeLimit(m_record);
  m_limitCheck->SetValue(limited);
  // With no limit stored, 20 is merely a suggestion in the box. It reaches the record only if the
  // user ticks the check box and commits.
  m_limitBox->SetValue(wxString::Format("%d", limited ? int(m_record.m_collectionSizeLimit) : 20));
}

Orvane::OrderFormForParameterCreation CollOfTrialsEditPanel::CommitGuiStateToOrderForm(bool* ok) {
  // Passes null because the name is only part of the answer. The flag is set at the end, once the
  // limit has been read too.
  bool passed = CommitNameAndCommonFields(nullptr);
  // Stays negative when the check box is off, which is turned into NoSizeLimit below. A typed -5
  // ends the same way, while 0 is kept as a real limit.
  int32_t limit = -1;
  // The box is read only when the limit is switched on, so leftover text in it cannot block a
  // commit.
  if (m_limitCheck->GetValue() && !ReadParamNumberBox(m_limitBox, "The collection size limit", limit)) {
    passed = false;
    // Falls back to the stored limit, so a refused number does not wipe out an earlier one.
    limit = m_record.m_collectionSizeLimit;
  }
  // A negative limit is no limit in a run: stored as such, it shows so when opened again.
  m_record.m_collectionSizeLimit = limit < 0 ? int32_t(Orvane::OrderFormForParameterCreation::NoSizeLimit) : limit;
  if (ok) *ok = passed;
  return m_record;
}
