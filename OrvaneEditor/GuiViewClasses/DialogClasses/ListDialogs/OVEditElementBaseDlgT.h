#pragma once
// The layout-based editor of one element (tag set, participant group, response): it edits a
// working copy and writes it back on OK (or appends it when creating), keeps the list window it
// was opened from in step, and offers OK-Prev / OK-Next to walk that list.
#include "IOVListCtrl.h"
#include "Interface_MasterOVObjectEditor.h"
#include "OVDialogBase.h"
#include "OVSimpleListView.h"
#include "OVCore/OVExperiment.h"

#include <wx/button.h>
#include <wx/log.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <map>
#include <memory>

namespace Orvane {

// The notebook page last shown, per element type, for the editors that remember it.
std::map<int, int>& ElementEditorTabMemory();

template <class T>
class OVEditElementBaseDlgT : public OVDialogBase {
 public:
  OVEditElementBaseDlgT(wxWindow* parent, OVExperiment* experiment, const wxString& layoutName, wxWindow* listWindow,
                        bool create, bool keepAdding, bool skipTabMemory = false, bool nameSuppliedLater = false,
                        bool deferSetUp = false)
      : m_isNew(create),
        m_keepAdding(keepAdding),
        m_skipTabMemory(skipTabMemory),
        m_nameSuppliedLater(nameSuppliedLater) {
    m_pExperiment = experiment;
    if (auto* view = dynamic_cast<OVSimpleListView*>(listWindow))
      m_listAdapter = std::make_unique<IOVListCtrlImplForListCtrl>(view);
    else if (auto* items = dynamic_cast<wxControlWithItems*>(listWindow))
      m_listAdapter = std::make_unique<IOVListCtrlImplForListBox>(items);
    else
      wxLogError("Error with list items in base dialog.");
    m_selection = m_listAdapter ? m_listAdapter->GetSelection() : -1;
    if (create) {
      m_working.reset(new T(experiment));
    } else {
      m_original = RowElement(m_selection);
      m_working.reset(m_original ? new T(*m_original, experiment) : new T(experiment));
    }
    m_working->MarkAsEditingCopy(true);
    if (!layoutName.empty()) OVDialogBase::Create(parent, experiment, layoutName);
    if (!deferSetUp) AfterCreatingControls();
  }

  wxString GetPersistenceName() const override { return OVElement::TypeDisplayName(T::kType) + "EditDialog"; }
  T* TheOriginalObject() const { return m_original; }
  bool IsNewObject() const { return m_isNew; }
  T& WorkingCopy() { return *m_working; }

  void AfterCreatingControls() {
    m_allowPrevNext = !m_isNew && m_listAdapter && m_listAdapter->GetCount() > 1;
    if (m_isNew)
      if (wxWindow* ok = FindWindow(wxID_OK)) ok->Enable(false);
    m_locked = m_pExperiment && m_pExperiment->IsLocked();
    if (!m_nameSuppliedLater) m_name = dynamic_cast<wxTextCtrl*>(FindWindow(XRCID("text_name")));
    m_notebook = dynamic_cast<wxNotebook*>(FindWindow(XRCID("notebook")));
    if (m_locked) {
      if (m_name) m_name->Enable(false);
      if (m_notebook)
        for (size_t i = 0; i < m_notebook->GetPageCount(); ++i) m_notebook->GetPage(i)->Enable(false);
      if (m_isNew) wxLogError("Editor window is in a corrupt state.  Please close the window and do not save changes.");
    }
    if (!m_skipTabMemory && m_notebook) {
      const auto remembered = ElementEditorTabMemory().find(T::kType);
      if (remembered != ElementEditorTabMemory().end() &&
          remembered->second < static_cast<int>(m_notebook->GetPageCount()))
        m_notebook->SetSelection(remembered->second);
    }
    Bind(wxEVT_BUTTON, &OVEditElementBaseDlgT::OnOK, this, wxID_OK);
    Bind(wxEVT_BUTTON, &OVEditElementBaseDlgT::OnOKPrevOrNext, this, XRCID("ID_OK_NEXT"));
    Bind(wxEVT_BUTTON, &OVEditElementBaseDlgT::OnOKPrevOrNext, this, XRCID("ID_OK_PREV"));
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
    if (m_name) m_name->SetValue(element.GetName());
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
    return true;
  }
  bool TransferDataFromWindow() override { return GetDialogValues(*m_working); }
  bool Validate() override { return !NameText().Strip(wxString::trailing).empty(); }

  void OnOK(wxCommandEvent&) {
    if (!Validate() || !TransferDataFromWindow()) return;
    if (m_pExperiment) m_pExperiment->Modify(true);
    if (m_isNew) {
      T* added = m_working.release();
      added->MarkAsEditingCopy(false);
      m_pExperiment->AddNewElement(added, m_selection);
      if (m_listAdapter) {
        const int row = m_listAdapter->Insert(added->GetName(), m_selection);
        m_listAdapter->SetUserData(row, reinterpret_cast<long>(added));
      }
      if (m_keepAdding) {
        m_working.reset(new T(m_pExperiment));
        m_working->MarkAsEditingCopy(true);
        SetDialogValues(*m_working);
        return;
      }
    } else if (m_original) {
      *m_original = *m_working;
      if (m_listAdapter) m_listAdapter->SetText(m_selection, m_original->GetName());
    }
    RememberTab();
    EndModal(wxID_OK);
  }

  void OnOKPrevOrNext(wxCommandEvent& event) {
    if (!Validate() || !TransferDataFromWindow() || !m_listAdapter) return;
    if (m_original && !(m_pExperiment && m_pExperiment->IsLocked())) {
      *m_original = *m_working;
      m_pExperiment->Modify(true);
    }
    if (m_original) m_listAdapter->SetText(m_selection, m_original->GetName());
    const int next = m_selection + (event.GetId() == XRCID("ID_OK_NEXT") ? 1 : -1);
    T* element = RowElement(next);
    if (!element) return;
    m_selection = next;
    m_listAdapter->SetSelection(next);
    m_original = element;
    m_working.reset(new T(*element, m_pExperiment));
    m_working->MarkAsEditingCopy(true);
    SetDialogValues(*m_working);
  }

  void OnUpdateOKButton(wxUpdateUIEvent& event) { event.Enable(!NameText().Strip(wxString::trailing).empty()); }
  void OnUpdatePreviousNextButton(wxUpdateUIEvent& event) { event.Enable(!NameText().empty()); }

  bool CheckElementName_PossiblyEditingTheTextControl() {
    wxString name = NameText();
    Tavrel::StripBadCharsToGuaranteeSingleLineString(name);
    if (name != NameText() && m_name) m_name->ChangeValue(name);
    const OVElementsList* same = m_pExperiment ? m_pExperiment->GetElementsList(T::kType) : nullptr;
    const Minimal_OVElement* self = m_isNew ? nullptr : m_original;
    if (same && same->FindElement(name, self)) {
      wxLogMessage("This %s name, \"%s,\" already exists.\nThe name must be unique.",
                   OVElement::TypeDisplayName(T::kType), name);
      return false;
    }
    return true;
  }

 protected:
  wxString NameText() const { return m_name ? m_name->GetValue() : wxString(); }
  T* RowElement(int row) const {
    return m_listAdapter && row >= 0 && row < m_listAdapter->GetCount()
               ? dynamic_cast<T*>(reinterpret_cast<OVElement*>(m_listAdapter->GetUserData(row)))
               : nullptr;
  }
  void ShowControl(int id, bool show) {
    if (wxWindow* control = FindWindow(id)) {
      control->Show(show);
      if (wxSizer* sizer = control->GetContainingSizer()) sizer->Layout();
    }
  }
  void RememberTab() {
    if (!m_skipTabMemory && m_notebook) ElementEditorTabMemory()[T::kType] = m_notebook->GetSelection();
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
};

}  // namespace Orvane
