/*
 * Value and text updates run into UpdateItemAndText, which stores them before
 * CreateDialogIfNecessary looks at the delay, so a dialog that opens late starts with the newest
 * message. Range changes take the same path through UpdateTheMaxRange. Once HideAndDestroy has set
 * m_Finished, updates do nothing and TheUserCanceled answers true.
 */
#include "ProgressDlgWrapper.h"

#include <wx/datetime.h>
#include <wx/progdlg.h>
#include <wx/utils.h>

namespace Tavrel {

namespace {
long long NowMs() { return wxDateTime::UNow().GetValue().GetValue(); }
}  // namespace

ProgressDlgWrapper::ProgressDlgWrapper(int style, unsigned int delayMs, wxWindow* parent, const wxString& title,
                                       unsigned int maximum)
    : m_Style(style),
      m_CreatedMs(NowMs()),
      m_DelayMs(delayMs),
      m_Title(title),
      m_Parent(parent),
      m_Range(maximum == 0 ? 1 : static_cast<int>(maximum)) {}

ProgressDlgWrapper::~ProgressDlgWrapper() { HideAndDestroy(); }

void ProgressDlgWrapper::HideAndDestroy() {
  m_Finished = true;
  if (m_Dialog) {
    // The member is cleared before the dialog goes, so a call made meanwhile finds none and the
    // destructor's second call deletes nothing.
    wxGenericProgressDialog* dialog = m_Dialog;
    m_Dialog = nullptr;
    dialog->Hide();
    delete dialog;
  }
}

void ProgressDlgWrapper::CreateDialogIfNecessary() {
  if (m_Finished || m_Dialog) return;
  // No timer runs: with a delay of 500, an update at 499 ms shows nothing and one at 500 ms
  // creates the dialog.
  if (NowMs() - m_CreatedMs < static_cast<long long>(m_DelayMs)) return;
  m_Dialog = new wxGenericProgressDialog(m_Title, m_Message, m_Range, m_Parent, m_Style);
}

void ProgressDlgWrapper::UpdateItemAndText(int value, const wxString& message) {
  if (m_Finished) return;
  m_Value = value;
  m_Message = message;
  CreateDialogIfNecessary();
  if (!m_Dialog) return;
  // At its maximum a progress dialog without auto-hide waits for the user to close it.
  const int range = m_Dialog->GetRange();
  // With a range of 100, a value of 250 is shown as 99 and -5 as 0; m_Value keeps the real number
  // for later deltas.
  const int shown = m_Value >= range ? range - 1 : m_Value;
  m_Dialog->Update(shown < 0 ? 0 : shown, m_Message);
}

void ProgressDlgWrapper::UpdateCurrentItem(int value) { UpdateItemAndText(value, m_Message); }

void ProgressDlgWrapper::UpdateTheText(const wxString& message) { UpdateItemAndText(m_Value, message); }

void ProgressDlgWrapper::AddThisMuchMoreToCurrItemStatus(int delta) { UpdateItemAndText(m_Value + delta, m_Message); }

void ProgressDlgWrapper::UpdateTheMaxRange(int maximum) {
  if (m_Finished) return;
  m_Range = maximum;
  CreateDialogIfNecessary();
  if (m_Dialog && m_Dialog->GetRange() != m_Range) m_Dialog->SetRange(m_Range);
}

void ProgressDlgWrapper::AddThisMuchMoreToMaxRange(int delta) { UpdateTheMaxRange(m_Range + delta); }

bool ProgressDlgWrapper::TheUserCanceled() {
  if (m_Finished) return true;
  return m_Dialog && m_Dialog->WasCancelled();
}

void ProgressDlgWrapper::Yield_Deprecated_NotForNewCallSites() {
  if (!m_Finished && m_Dialog) wxSafeYield(m_Dialog, true);
}

}  // namespace Tavrel
