#pragma once
// A progress report that shows nothing for short operations: its progress dialog is created only
// by an update that arrives once the delay has passed since construction. The value shown never
// reaches the maximum, so the dialog never switches to its finished state on its own.
#include <wx/string.h>

class wxGenericProgressDialog;
class wxWindow;

namespace Tavrel {

class ProgressDlgWrapper {
 public:
  // style: wxPD_* flags; a maximum of 0 counts as 1.
  ProgressDlgWrapper(int style, unsigned int delayMs, wxWindow* parent, const wxString& title, unsigned int maximum);
  ~ProgressDlgWrapper();
  ProgressDlgWrapper(const ProgressDlgWrapper&) = delete;
  ProgressDlgWrapper& operator=(const ProgressDlgWrapper&) = delete;

  // Finishes the report: the dialog goes at once and later updates are ignored.
  void HideAndDestroy();

  void UpdateItemAndText(int value, const wxString& message);
  void UpdateCurrentItem(int value);
  void UpdateTheText(const wxString& message);
  void AddThisMuchMoreToCurrItemStatus(int delta);
  void UpdateTheMaxRange(int maximum);
  void AddThisMuchMoreToMaxRange(int delta);

  // True once finished, or when the dialog's Cancel was pressed; false while no dialog exists.
  bool TheUserCanceled();

  void Yield_Deprecated_NotForNewCallSites();

  // For tests and callers that must know whether the dialog has appeared.
  wxGenericProgressDialog* GetDialog() const { return m_Dialog; }

 private:
  void CreateDialogIfNecessary();

  bool m_Finished = false;
  wxGenericProgressDialog* m_Dialog = nullptr;
  int m_Style;
  long long m_CreatedMs;
  unsigned int m_DelayMs;
  wxString m_Title;
  wxWindow* m_Parent;
  int m_Range;
  int m_Value = 0;
  wxString m_Message;
};

}  // namespace Tavrel
