#pragma once
// The layout-based editor of one element (event, tag set, participant group, response): it edits
// a working copy and writes it back on OK (or inserts it when creating), keeps the list window it
// was opened from in step, and offers OK-Prev / OK-Next to walk that list.
#include "IOVListCtrl.h"
#include "Interface_MasterOVObjectEditor.h"
#include "OVDialogBase.h"
#include "OVSimpleListView.h"
#include "OVCore/OVExperiment.h"
#include "UnsavedEditQuestion.h"

#include <wx/button.h>
#include <wx/log.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <map>
#include <memory>
#include <vector>

namespace Orvane {

// The notebook page last shown, per element type, for the editors that remember it.
std::map<int, int>& ElementEditorTabMemory();

template <class T>
class OVEditElementBaseDlgT : public OVDialogBase, public Interface_MasterOVObjectEditor {
 public:
  OVEditElementBaseDlgT(wxWindow* parent, OVExperiment* experiment, const wxString& layoutName, wxWindow* listWindow,
                        bool create, bool keepAdding, bool skipTabMemory = false, bool nameSuppliedLater = false,
                        bool deferSetUp = false)
      : m_isNew(create),
        m_keepAdding(keepAdding),
        m_skipTabMemory(skipTabMemory),
        m_nameSuppliedLater(nameSuppliedLater) {
    m_pExperiment = experiment;
    m_listAdapter = WrapListWindow(listWindow);
    m_selection = m_listAdapter ? m_listAdapter->GetSelection() : -1;
    if (!create) m_original = RowElement(m_selection);
    // Without an element to edit (no list, nothing selected) the editor works on a new one.
    if (!m_original) m_isNew = true;
    m_working.reset(m_isNew ? new T(experiment) : new T(*m_original, nullptr));
    m_working->MarkAsEditingCopy(true);
    if (experiment) m_experimentAtOpen.Take(*experiment, m_original);
    if (!layoutName.empty()) OVDialogBase::Create(parent, experiment, layoutName);
    if (!deferSetUp) AfterCreatingControls();
    m_unsaved.Attach(this, [this] { return m_original ? m_original->GetName() : NameText(); });
  }
  ~OVEditElementBaseDlgT() override = default;

  virtual wxString GetPersistenceName() const { return OVElement::TypeDisplayName(T::kType) + "EditDialog"; }

  // What embedded panels ask of the editor.
  bool IsNewObject() override { return m_isNew; }
  OVExperiment* TheExperiment() override { return m_pExperiment; }
  OVElement* TheTempObject() override { return m_working.get(); }
  T* TheOriginalObject() override { return m_original; }
  IOVListCtrl* TheListCtrl() override { return m_listAdapter.get(); }
  Interface_UsesRules* TempCopyObjectUsingRules() override { return nullptr; }
  bool IsCurrentlyInteractingWithUser() override { return IsShownOnScreen(); }
  bool DialogIsLocked() override { return m_locked; }
  T& WorkingCopy() { return *m_working; }

  void AfterCreatingControls() {
    if (m_isNew) {
      if (wxWindow* ok = FindWindow(wxID_OK)) ok->Enable(false);
    } else {
      m_allowPrevNext = m_listAdapter && m_listAdapter->GetCount() > 1;
    }
    wxString reason;
    m_locked = m_pExperiment && m_pExperiment->IsLocked(reason);
    if (!m_nameSuppliedLater) m_name = dynamic_cast<wxTextCtrl*>(FindWindow(XRCID("text_name")));
    m_notebook = dynamic_cast<wxNotebook*>(FindWindow(XRCID("notebook")));
    if (m_locked) {
      if (m_isNew) wxLogError("Editor window is in a corrupt state.  Please close the window and do not save changes.");
      if (m_name && !m_nameSuppliedLater) m_name->Enable(false);
      if (m_notebook)
        for (size_t i = 0; i < m_notebook->GetPageCount(); ++i) {
          wxWindow* page = m_notebook->GetPage(i);
          page->Enable(false);
          for (wxWindow* child : page->GetChildren()) child->Enable(false);
        }
    }
    if (!m_skipTabMemory && m_notebook && m_LastUsedPanelIndex < static_cast<int>(m_notebook->GetPageCount()))
      m_notebook->SetSelection(m_LastUsedPanelIndex);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent& e) { OnOK(e); }, wxID_OK);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnOKPrevOrNext(XRCID("ID_OK_NEXT")); }, XRCID("ID_OK_NEXT"));
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnOKPrevOrNext(XRCID("ID_OK_PREV")); }, XRCID("ID_OK_PREV"));
    Bind(wxEVT_UPDATE_UI, &OVEditElementBaseDlgT::OnUpdateOKButton, this, wxID_OK);
    Bind(wxEVT_UPDATE_UI, &OVEditElementBaseDlgT::OnUpdatePreviousNextButton, this, XRCID("ID_OK_NEXT"));
    Bind(wxEVT_UPDATE_UI, &OVEditElementBaseDlgT::OnUpdatePreviousNextButton, this, XRCID("ID_OK_PREV"));
  }

  virtual bool GetDialogValues(T& element) {
    if (!CheckElementName_PossiblyEditingTheTextControl()) return false;
    element.SetName(NameText());
    if (auto* notes = dynamic_cast<wxTextCtrl*>(FindWindow(XRCID("edit_notes")))) element.SetNote(notes->GetValue());
    return true;
  }

  virtual void SetDialogValues(T& element) {
    if (!m_initialised) {
      m_initialised = true;
      OnInitializeDialog();
    }
    if (m_name) m_name->ChangeValue(element.GetName());
    if (auto* notes = dynamic_cast<wxTextCtrl*>(FindWindow(XRCID("edit_notes")))) notes->SetValue(element.GetNote());
    if (m_name) m_name->SetFocus();
  }

  virtual void OnInitializeDialog() {
    if (!m_allowPrevNext) {
      ShowControl(XRCID("ID_OK_PREV"), false);
      ShowControl(XRCID("ID_OK_NEXT"), false);
    }
    if (m_keepAdding)
      if (wxWindow* cancel = FindWindow(wxID_CANCEL)) cancel->SetLabel(_("Done"));
  }

  bool TransferDataToWindow() override {
    SetDialogValues(*m_working);
    const bool done = wxDialog::TransferDataToWindow();
    m_unsaved.TakeBaseline();
    return done;
  }
  bool TransferDataFromWindow() override { return GetDialogValues(*m_working) && wxDialog::TransferDataFromWindow(); }
  // A new element not added gives its id back as the edit ends (the experiment is surely there
  // while its editor runs).
  void EndModal(int code) override {
    if (m_isNew && m_working && m_pExperiment) m_pExperiment->GiveBackUnusedElementID(m_working->GetElementID());
    OVDialogBase::EndModal(code);
  }
  bool Validate() override {
    return CheckElementName_PossiblyEditingTheTextControl() && !NameText().empty() && wxDialog::Validate();
  }

  // Shows a notebook page (the event editor uses it to show the page of a problem).
  void SwitchToTab(int page) {
    if (!m_notebook) {
      wxLogError("Request to switch tabs, but no book-tabs are found.");
      return;
    }
    if (page >= 0 && page < static_cast<int>(m_notebook->GetPageCount())) m_notebook->SetSelection(page);
  }

  // Puts the element's row into the list at `row` (the end when negative); answers the row used.
  int InsertNewItemIntoListbox(int row, T& element) {
    return m_listAdapter ? InsertElementRow(*m_listAdapter, row, element.GetName(), &element) : -1;
  }

  virtual void OnOK(wxCommandEvent&) {
    // Nothing may be written into a locked experiment: OK there ends the edit like Cancel.
    if (m_locked) {
      EndModal(wxID_CANCEL);
      return;
    }
    if (!Validate() || !TransferDataFromWindow()) {
      m_working->MarkAsEditingCopy(true);
      return;
    }
    if (m_pExperiment && m_isNew) m_pExperiment->Modify(true);
    if (m_isNew) {
      T* added = m_working.release();
      added->MarkAsEditingCopy(false);
      if (!m_pExperiment || m_pExperiment->AddNewElement(added, m_selection) < 0) {
        wxLogError(_("The new %s could not be added to the experiment."), OVElement::TypeDisplayName(T::kType));
        delete added;
        EndModal(wxID_CANCEL);
        return;
      }
      InsertNewItemIntoListbox(m_selection, *added);
      if (m_keepAdding) {
        m_working.reset(new T(m_pExperiment));
        m_working->MarkAsEditingCopy(true);
        SetDialogValues(*m_working);
        m_unsaved.TakeBaseline();
        return;
      }
    } else if (m_original) {
      *m_original = *m_working;
      m_original->MarkAsEditingCopy(false);
      // OK that changed nothing leaves nothing to save.
      if (m_pExperiment && m_experimentAtOpen.Changed(*m_pExperiment, m_original)) m_pExperiment->Modify(true);
      if (m_listAdapter) m_listAdapter->SetText(m_selection, m_original->GetName());
    }
    if (!m_skipTabMemory && m_notebook) m_LastUsedPanelIndex = std::max(0, m_notebook->GetSelection());
    EndModal(wxID_OK);
  }

  // Writes the element back (unless locked) and moves to the next or previous row; at the ends of
  // the list the editor stays on its element.
  void OnOKPrevOrNext(int buttonId) {
    if (!Validate() || !TransferDataFromWindow() || !m_listAdapter || !m_original) return;
    if (!m_locked && !(m_pExperiment && m_pExperiment->m_isLocked)) {
      *m_original = *m_working;
      m_original->MarkAsEditingCopy(false);
      if (m_pExperiment) m_pExperiment->Modify(true);
    }
    m_listAdapter->SetText(m_selection, m_original->GetName());
    auto* view = dynamic_cast<OVSimpleListView*>(m_listAdapter->GetWnd());
    if (!view) return;
    const int row = buttonId == XRCID("ID_OK_NEXT") ? view->SelectNextItem() : view->SelectPreviousItem();
    T* element = RowElement(row);
    if (!element || row == m_selection) return;
    m_selection = row;
    m_original = element;
    m_working.reset(new T(*element, nullptr));
    m_working->MarkAsEditingCopy(true);
    TransferDataToWindow();
  }

  void OnUpdateOKButton(wxUpdateUIEvent& event) { event.Enable(!NameText().Strip(wxString::trailing).empty()); }
  void OnUpdatePreviousNextButton(wxUpdateUIEvent& event) { event.Enable(!NameText().empty()); }

  bool CheckElementName_PossiblyEditingTheTextControl() {
    wxString name = NameText();
    Tavrel::StripBadCharsToGuaranteeSingleLineString(name);
    if (name != NameText() && m_name) {
      m_name->ChangeValue(name);
      m_name->Refresh();
    }
    const OVElementsList* same = m_pExperiment ? m_pExperiment->GetElementsList(T::kType) : nullptr;
    if (same && same->FindElement(name, m_original)) {
      wxLogMessage(_("This %s name, \"%s,\" already exists.\nThe name must be unique."),
                   OVElement::TypeDisplayName(T::kType), name);
      if (m_name) m_name->SetFocus();
      return false;
    }
    return true;
  }

  // The notebook page the next editor of this element type opens on.
  static inline int m_LastUsedPanelIndex = 0;

 protected:
  wxString NameText() const { return m_name ? m_name->GetValue() : wxString(); }

  T* RowElement(int row) const { return dynamic_cast<T*>(ElementAtRow(m_listAdapter.get(), row)); }
  void ShowControl(int id, bool show) {
    if (wxWindow* control = FindWindow(id)) {
      control->Show(show);
      if (wxSizer* sizer = control->GetContainingSizer()) sizer->Layout();
    }
  }

  std::unique_ptr<IOVListCtrl> m_listAdapter;
  int m_selection = -1;
  std::unique_ptr<T> m_working;
  T* m_original = nullptr;
  bool m_isNew;
  bool m_keepAdding;
  bool m_skipTabMemory;
  bool m_nameSuppliedLater;
  bool m_allowPrevNext = false;
  bool m_locked = false;
  bool m_initialised = false;
  wxTextCtrl* m_name = nullptr;
  wxNotebook* m_notebook = nullptr;
  Tavrel::UnsavedEditQuestion m_unsaved;
  OVStoredFormAtOpen m_experimentAtOpen;
};

}  // namespace Orvane
