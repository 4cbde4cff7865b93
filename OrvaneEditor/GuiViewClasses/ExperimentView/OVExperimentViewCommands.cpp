// The commands of an experiment window: element commands, save and lock, the experiment's
// dialogs, and the event table that routes them.
#include <wx/artprov.h>
#include <wx/config.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/toolbar.h>

#include "DocumentWindowServices.h"
#include "ElementCommandLogic.h"
#include "ExperimentCanvas.h"
#include "ExperimentDialogs.h"
#include "FriendToElementDialogs.h"
#include "MainMenuCommandIds.h"
#include "OVCore/OVClipboard.h"
#include "OVCore/OVExperiment.h"
#include "OrvaneSDK/OVException.h"
#include "OVExperimentView.h"
#include "OVListCtrlBTE.h"
#include "WindowModalSheet.h"
#include "wxAlert.h"

namespace Orvane {

// Carries out what the user asks of an experiment window. The table routes menu, toolbar, list and
// idle events to handlers, and a menu item and its toolbar twin often share one. Element commands
// start from the canvas's active list, check the lock, change the experiment's element lists,
// re-sort the links that depend on their order, and then refresh the list boxes. Steps that can
// throw run inside ShowingLockRefusals. Save and lock go through the document and then record the
// recent files, while the experiment's dialogs are looked up by command id and count as a change
// only if the serialized experiment differs afterwards.
wxBEGIN_EVENT_TABLE(OVExperimentView, wxView) EVT_MENU(wxID_SAVE, OVExperimentView::OnSave) EVT_MENU(
    wxID_SAVEAS, OVExperimentView::OnSaveAs) EVT_MENU(wxID_CUT,
                                                      OVExperimentView::OnCut) EVT_MENU(wxID_COPY,
                                                                                        OVExperimentView::OnCopy)
    EVT_MENU(wxID_PASTE, OVExperimentView::OnPaste) EVT_MENU(wxID_CLEAR, OVExperimentView::OnDelete) EVT_MENU(
        ID_CREATE_PACKAGE, OVExperimentView::OnPack) EVT_UPDATE_UI(wxID_COPY, OVExperimentView::OnUpdateCopy)
        EVT_UPDATE_UI(wxID_CUT, OVExperimentView::OnUpdateCopy) EVT_UPDATE_UI(
            wxID_PASTE, OVExperimentView::OnUpdatePaste) EVT_UPDATE_UI(wxID_CLEAR, OVExperimentView::OnUpdateCopy)
            EVT_BUTTON(ExperimentCanvas::ID_FEEDBACK_BUTTON, OVExperimentView::OnSendFeedback) EVT_MENU(
                ID_SELECT_ALL, OVExperimentView::OnSelectAll) EVT_MENU(ID_SELECT_NONE, OVExperimentView::OnSelectNone)
                EVT_MENU(ID_TAG_SETS, OVExperimentView::OnCodes) EVT_MENU(
                    ID_EXPAND_EVENTS,
                    OVExperimentView::OnExpandEvents) EVT_MENU(ID_PARTICIPANT_GROUPS,
                                                               OVExperimentView::OnEditParticipantGroups)
                    EVT_MENU(ID_PARTICIPANT_INPUT, OVExperimentView::OnEditParticipantInput) EVT_MENU(
                        ID_PARAMETERS,
                        OVExperimentView::OnEditParameters) EVT_MENU(ID_STIMULUS_LISTS,
                                                                     OVExperimentView::OnEditStimuliLists)
                        EVT_MENU(ID_TRIAL_LEVELS, OVExperimentView::OnEditTrialVariables) EVT_MENU(
                            ID_RUN_EXPERIMENT, OVExperimentView::OnRun) EVT_MENU(ID_TOOL_RUN, OVExperimentView::OnRun)
                            EVT_MENU(ID_EXPERIMENT_OPTIONS, OVExperimentView::OnOptions) EVT_MENU(
                                ID_NEW_ONE_ITEM,
                                OVExperimentView::OnOneNewItem) EVT_MENU(ID_NEW_MANY_ITEMS,
                                                                         OVExperimentView::OnManyNewItems)
                                EVT_MENU(ID_EDIT_ITEM, OVExperimentView::OnEditItem) EVT_MENU(
                                    ID_ABOUT_EXPERIMENT,
                                    OVExperimentView::
                                        OnEditMetadata) EVT_MENU(ID_LOCK_EXPERIMENT, OVExperimentView::OnLock)
                                    EVT_MENU(ID_TOOL_EDIT_ITEM, OVExperimentView::OnEditItem) EVT_MENU(
                                        ID_TOOL_NEW_ITEM,
                                        OVExperimentView::
                                            OnOneNewItem) EVT_MENU(ID_TOOL_DELETE_ITEM, OVExperimentView::OnDelete)
                                        EVT_UPDATE_UI(ID_EDIT_ITEM, OVExperimentView::OnUpdateEditItem) EVT_UPDATE_UI(
                                            ID_NEW_ONE_ITEM, OVExperimentView::OnUpdateOneNewItem)
                                            EVT_UPDATE_UI(
                                                ID_CREATE_PACKAGE,
                                                OVExperimentView::OnUpdate_EnableWheneverAnyViewIsAlive)
                                                EVT_UPDATE_UI(ID_NEW_MANY_ITEMS, OVExperimentView::OnUpdateManyNewItems)
                                                    EVT_UPDATE_UI(ID_SELECT_ALL, OVExperimentView::OnUpdateSelect)
                                                        EVT_UPDATE_UI(ID_SELECT_NONE, OVExperimentView::OnUpdateSelect)
                                                            EVT_UPDATE_UI(
                                                                ID_LOCK_EXPERIMENT,
                                                                OVExperimentView::
                                                                    OnUpdateLock) EVT_UPDATE_UI(ID_TOOL_EDIT_ITEM,
                                                                                                OVExperimentView::
                                                                                                    OnUpdateEditItem)
                                                                EVT_UPDATE_UI(ID_TOOL_NEW_ITEM,
                                                                              OVExperimentView::
                                                                                  OnUpdateOneNewItem)
                                                                    EVT_UPDATE_UI(ID_TOOL_DELETE_ITEM,
                                                                                  OVExperimentView::
                                                                                      OnUpdateDeleteItem)
                                                                        EVT_LIST_ITEM_ACTIVATED(
                                                                            wxID_ANY, OVExperimentView::
                                                                                          OnListDClick)
                                                                            EVT_UPDATE_UI(ID_TOOL_MOVE_UP,
                                                                                          OVExperimentView::
                                                                                              OnUpdateMoveUp)
                                                                                EVT_UPDATE_UI(ID_TOOL_MOVE_DOWN,
                                                                                              OVExperimentView::
                                                                                                  OnUpdateMoveDown)
                                                                                    EVT_MENU(ID_TOOL_MOVE_UP,
                                                                                             OVExperimentView::OnMoveUp)
                                                                                        EVT_MENU(ID_TOOL_MOVE_DOWN,
                                                                                                 OVExperimentView::
                                                                                                     OnMoveDown)
                                                                                            EVT_HYPERLINK(
                                                                                                ExperimentCanvas::
                                                                                                    ID_CHANGELOG_LINK,
                                                                                                OVExperimentView::
                                                                                                    OnHyperlinkClick)
                                                                                                EVT_IDLE(
                                                                                                    OVExperimentView::
                                                                                                        OnIdle)
                                                                                                    wxEND_EVENT_TABLE()

                                                                                                        namespace {
  // Runs an editing step; a locked experiment's refusal and plug-in errors are shown, not passed on.
  template <class F>
  void ShowingLockRefusals(F && step) {
    // The step runs here and now, so lambdas that capture locals by reference are fine. After a
    // caught error this returns normally and the caller's next lines still run: OnPaste goes on to
    // refresh its lists. Exceptions of other types pass through to the caller.
    try {
      step();
    } catch (const OVExperimentLockedError& e) {
      // The text goes through "%s" so that a percent sign in it is not taken for a format
      // specifier.
      wxLogError("%s", wxString::FromUTF8(e.what()));
    } catch (const OrvaneSDK::OVException& e) {
      e.DisplayErrorMessage();
    }
  }

  // The type is used directly as the index, so it must lie between OVBlockType and OVEventType.
  // Callers test that range first, because GetActiveListType gives -1 for a window without a
  // canvas. The words are stored untranslated, and callers pass them through wxGetTranslation at
  // each use.
  const wxString& TypeWord(int type) {
    static const wxString words[] = {"Block", "Trial", "Event"};
    return words[type];
  }
}  // namespace

// Without an experiment this returns false, so false alone does not prove that there is something
// to change: DeleteElements and DoMove test the pointer themselves. Call it before the first
// change, since it only reports and undoes nothing.
bool OVExperimentView::RefuseWhenLocked() const {
  wxString reason;
  OVExperiment* experiment = GetExperimentPtr();
  if (experiment && experiment->IsLocked(reason)) {
    wxLogError("%s", reason);
    return true;
  }
  return false;
}

// --- element commands ------------------------------------------------------------------------
bool OVExperimentView::IsCopyEnabled() const {
  // OnCut and OnCopy ask this again when they run, so a command that arrives after the selection
  // has gone does nothing, whatever state the menu item last showed.
  OVListCtrlBTE* list = GetActiveList();
  return m_canvas && list && list->GetSelectedItemCount() > 0;
}

// The clipboard reports one element type for its whole content, and that must be the type of the
// active list: copied events can be pasted while the Events list is active, but not while the
// Trials list is. The lock plays no part here; OnPaste checks it and tells the user.
bool OVExperimentView::IsPasteEnabled() const {
  OVListCtrlBTE* list = GetActiveList();
  const OVClipboard& clipboard = OVClipboard::GetRef();
  return m_canvas && list && clipboard.GetSize() > 0 && clipboard.GetType() == list->GetListboxType();
}

// Cut and Delete share DeleteElements and differ in the removal type handed to the deletion
// manager. The selection is tested first, so an empty one ends here without a message about the
// lock.
void OVExperimentView::OnCut(wxCommandEvent&) {
  if (IsCopyEnabled()) ShowingLockRefusals([&] { DeleteElements(OVDeletionMgr::Cut); });
}

// Copying leaves the experiment as it is, so a locked one allows it and no lock check is made.
void OVExperimentView::OnCopy(wxCommandEvent&) {
  if (!IsCopyEnabled()) return;
  OVListCtrlBTE* list = GetActiveList();
  OVClipboard& clipboard = OVClipboard::GetRef();
  // Emptied first, so that a copy replaces the previous one. Adding to what was there could mix
  // events with trials, and IsPasteEnabled compares only a single type.
  clipboard.Clear();
  for (unsigned long row : list->GetSelectedAll())
    if (OVElement* element = list->ElementAt(static_cast<long>(row))) clipboard.Add(element);
  // With the selection cleared, a paste straight after the copy finds no selected row and passes
  // -1 as its position, instead of the row of the copied elements.
  list->SelectAll(false);
}

void OVExperimentView::OnPaste(wxCommandEvent&) {
  // The order matters: IsPasteEnabled also proves that there is an active list, which is used
  // below without another test, and the lock message appears only when there was something to
  // paste.
  if (!IsPasteEnabled() || RefuseWhenLocked()) return;
  OVExperiment* experiment = GetExperimentPtr();
  OVListCtrlBTE* list = GetActiveList();
  // Read before anything is added, because the rows refer to the list as the user sees it now.
  // SelectionAfterPaste later works out the new rows from these old ones.
  const ElementCommandLogic::Rows selected = list->GetSelectedAll();
  OVClipboard& clipboard = OVClipboard::GetRef();
  std::vector<OVElement*> fresh;
  std::vector<wxString> notBrought, changed, narrowed;
  // A failure here returns before the experiment has been touched. The three text lists collect
  // what the user is told at the end.
  if (!clipboard.GetNewInstances(fresh, experiment, &notBrought, &changed, &narrowed)) return;
  // Rows 2 and 5 selected give 2, and no selection gives -1. The same position is passed for each
  // of the new elements.
  const int at = selected.empty() ? -1 : static_cast<int>(selected.front());
  unsigned long pasted = 0;
  for (OVElement* element : fresh) {
    // Each element is named just before it is added, not all of them in advance. The ones pasted
    // earlier in this loop are then already in the experiment when the next name is chosen against
    // it.
    element->SetName(clipboard.GetNewName(element->GetName(), experiment));
    // A negative result means that the experiment did not take the element, so it still belongs to
    // this loop and is deleted here. Only accepted elements are counted, because the count decides
    // which rows are selected afterwards.
    if (experiment->AddNewElement(element, at) < 0)
      delete element;
    else
      ++pasted;
  }
  const int type = clipboard.GetType();
  // Pasted trials hold links to events and pasted blocks hold links to trials, and those links
  // must follow the order of this experiment's lists. Events hold no links that
  // ReorderElementLinks sorts, so they skip the step.
  ShowingLockRefusals([&] {
    if (type == OVTrialType || type == OVBlockType) ReorderElementLinks(static_cast<OVElementType>(type), 0);
  });
  list->UpdateListBox(OVListCtrlBTE::UPDATE_ALL_ITEMS, -1);
  // The list box is refreshed before this, since the new rows must exist before they can be
  // selected.
  if (!selected.empty()) list->SetSelected(ElementCommandLogic::SelectionAfterPaste(selected, pasted));
  // Pasted from another experiment, trials and blocks bring their events and trials along.
  if (m_canvas) m_canvas->UpdateAll();
  experiment->Modify(true);
  // Told last: the message box blocks until it is answered, and by then the lists already show the
  // pasted elements.
  if (!notBrought.empty() || !changed.empty() || !narrowed.empty())
    TellWhatThePasteLeftOut(notBrought, changed, narrowed);
}

// Builds one message from up to three parts and skips a part whose list is empty. The caller makes
// sure that at least one list has an entry, otherwise the box would be blank.
void OVExperimentView::TellWhatThePasteLeftOut(const std::vector<wxString>& notBrought,
                                               const std::vector<wxString>& changed,
                                               const std::vector<wxString>& narrowed) {
  // Each entry ends with its own line break, so the single "\n" added after the block by the
  // callers gives an empty line before the closing sentence.
  auto lines = [](const std::vector<wxString>& list) {
    wxString text;
    for (const wxString& line : list) text += line + "\n";
    return text;
  };
  wxString message;
  if (!notBrought.empty()) {
    // After a cut the originals are gone: what they used stays behind in their experiment.
    const wxString intro = OVClipboard::GetRef().WasCut()
                               ? _("The pasted elements were cut from another experiment without some of what they "
                                   "used there, which this paste cannot bring:")
                               : _("The pasted elements were copied from another experiment without some of what they "
                                   "use there, which this paste cannot bring:");
    message = intro + "\n\n" + lines(notBrought) + "\n" + _("Add it in this experiment where the pasted elements need it.");
  }
  if (!changed.empty()) {
    // The separator is added only after an earlier part. With nothing in notBrought and two
    // entries in changed, the message starts directly with this part's sentence.
    if (!message.empty()) message += "\n\n";
    message += _("This experiment has responses with the same input and settings as some of the pasted elements use, "
                 "under other names; the pasted elements now use this experiment's:") +
               "\n\n" + lines(changed) + "\n" +
               _("They are scored, give feedback and follow rules as before; the data files name the "
                 "responses as this experiment does.");
  }
  if (!narrowed.empty()) {
    if (!message.empty()) message += "\n\n";
    message += _("Pasted events that took every response of their own experiment take only the responses they "
                 "took there, as this experiment names them; this experiment has others too:") +
               "\n\n" + lines(narrowed);
  }
  wxMessageBox(message, "Orvane", wxOK | wxICON_INFORMATION, m_frame);
}

void OVExperimentView::OnDelete(wxCommandEvent&) {
  ShowingLockRefusals([&] { DeleteElements(OVDeletionMgr::Delete); });
}

void OVExperimentView::DeleteElements(OVDeletionMgr::RemovalType removalType) {
  OVListCtrlBTE* list = GetActiveList();
  OVExperiment* experiment = GetExperimentPtr();
  // The lock is tested last, so its message appears only when there is a list and an experiment to
  // act on.
  if (!list || !experiment || RefuseWhenLocked()) return;
  // Rows and element pointers are both collected before the removal. Afterwards the row numbers
  // mean other elements, and the pointers may no longer be valid, so only the first row number is
  // used from then on.
  const ElementCommandLogic::Rows selected = list->GetSelectedAll();
  std::vector<OVElement*> elements;
  for (unsigned long row : selected)
    if (OVElement* element = list->ElementAt(static_cast<long>(row))) elements.push_back(element);
  OVDeletionMgr deletion(m_canvas, experiment, elements);
  // When the deletion does not go ahead, the list and its selection stay as they are.
  if (!deletion.HandleDeletion(removalType, true, true)) return;
  // Rows above the first removed one keep their place, so the refresh can start there. Removing
  // rows 2 and 4 of six refreshes from row 2. This needs GetSelectedAll to list the rows in
  // ascending order.
  const long first = selected.empty() ? 0 : static_cast<long>(selected.front());
  list->UpdateListBox(OVListCtrlBTE::UPDATE_ITEMS_FROM_INDEX, static_cast<int>(first));
  // The size is read after the removal and so counts what is left, four in the case of six rows
  // less two. A negative answer means that there is no row to select.
  const long row = ElementCommandLogic::RowToSelectAfterRemoval(first, list->GetOVElementsList()->Size());
  if (row >= 0) {
    list->DeselectAllItems();
    list->SetSelection(static_cast<int>(row));
    list->Focus(row);
  }
  // Links to the removed elements are gone too: the other lists' check boxes change.
  if (m_canvas) m_canvas->UpdateAll();
}

void OVExperimentView::OnSelectAll(wxCommandEvent&) {
  if (OVListCtrlBTE* list = GetActiveList()) list->SelectAll(true);
}

void OVExperimentView::OnSelectNone(wxCommandEvent&) {
  if (OVListCtrlBTE* list = GetActiveList()) list->SelectAll(false);
}

// This handler and the next two differ only in the mode they pass. The wrapper is needed because
// the editors they open may refuse a locked experiment by throwing.
void OVExperimentView::OnOneNewItem(wxCommandEvent& event) {
  ShowingLockRefusals([&] { OnItemManipulation(OrvaneDialogs::OneNewElement, event); });
}

void OVExperimentView::OnManyNewItems(wxCommandEvent& event) {
  ShowingLockRefusals([&] { OnItemManipulation(OrvaneDialogs::ManyNewElements, event); });
}

void OVExperimentView::OnEditItem(wxCommandEvent& event) {
  ShowingLockRefusals([&] { OnItemManipulation(OrvaneDialogs::EditSelected, event); });
}

// T chooses the dialog, and the mode becomes two flags, "create" and "create many": EditSelected
// gives false and false, OneNewElement true and false, ManyNewElements true and true. The unnamed
// int is ignored.
template <class T>
bool OVExperimentView::EditElement(OVListCtrlBTE* list, int, OrvaneDialogs::EditMode mode) {
  return FriendToElementDialogs::EitherExplainThatCreationIsDisallowed_Or_LaunchDialog<T>(
      m_frame, GetExperimentPtr(), list, mode != OrvaneDialogs::EditSelected, mode == OrvaneDialogs::ManyNewElements,
      -1, 0, boost::shared_ptr<OrvaneSDK::Interface_EditResponseWindowHelper>());
}

void OVExperimentView::OnItemManipulation(OrvaneDialogs::EditMode mode, wxCommandEvent& event) {
  OVListCtrlBTE* list = GetActiveList();
  if (!list) list = dynamic_cast<OVListCtrlBTE*>(event.GetEventObject());
  if (!list) return;
  // Only editing needs a selection. New elements can be created while nothing is selected, as in
  // an empty list.
  if (mode == OrvaneDialogs::EditSelected && list->GetSelectedItemCount() == 0) return;
  // The editor's OK marks the experiment modified when it changed it.
  switch (GetActiveListType()) {
    case OVEventType:
      EditElement<OVEditEventDlg>(list, -1, mode);
      break;
    case OVTrialType:
      EditElement<OVEditTrialDlg>(list, -1, mode);
      break;
    case OVBlockType:
      EditElement<OVEditBlockDlg>(list, -1, mode);
      break;
    default:
      break;
  }
  // Runs whether the dialog was accepted or cancelled, since the result of EditElement is not
  // looked at. An exception from the editor skips both refreshes and ends in ShowingLockRefusals.
  list->UpdateListBox(OVListCtrlBTE::UPDATE_ALL_ITEMS, -1);
  if (m_canvas) m_canvas->UpdateAll();
}

void OVExperimentView::OnListDClick(wxListEvent& event) {
  // The list double-clicked is the one to edit from, whichever list the focus went back to
  // when its window was brought to the front by the click.
  auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
  // The canvas is told by window name which list is now the active one. This must come before
  // OnEditItem, which takes both the list and the kind of editor from the canvas.
  if (m_canvas && window && m_canvas->GetActiveList() != window) m_canvas->UpdateListHeaderLabels(window->GetName());
  // The activation event also comes from the Enter key, not just from a double click. A
  // wxListEvent is a wxCommandEvent, so it can be handed on unchanged.
  OnEditItem(event);
}

void OVExperimentView::OnMoveUp(wxCommandEvent&) {
  ShowingLockRefusals([&] { DoMove(-1); });
}

void OVExperimentView::OnMoveDown(wxCommandEvent&) {
  ShowingLockRefusals([&] { DoMove(+1); });
}

// Moves the selected rows one place by exchanging neighbours: -1 is towards the top of the list,
// +1 towards the bottom. PlanMove works out the exchanges and the resulting selection beforehand
// without changing the experiment, so the move can be applied, or taken back, as a whole.
void OVExperimentView::DoMove(int step) {
  OVListCtrlBTE* list = GetActiveList();
  OVExperiment* experiment = GetExperimentPtr();
  if (!list || !experiment || step == 0 || list->GetSelectedItemCount() == 0) return;
  // Every kind of element asks the lock first, so a refused move changes nothing.
  if (RefuseWhenLocked()) return;
  OVElementsList* elements = list->GetOVElementsList();
  const auto plan = ElementCommandLogic::PlanMove(list->GetSelectedAll(), step, elements->Size());
  // Nothing can move, so the experiment must not be marked as modified.
  if (plan.exchanges.empty()) return;
  for (const auto& [a, b] : plan.exchanges) elements->ExchangeElements(a, b);
  const int type = list->GetListboxType();
  // An exchange undoes itself, but only if the later ones are undone first, hence the reverse loop
  // below. With A B C D, exchanging 1,2 and then 2,3 gives A C D B. Undoing 2,3 and then 1,2
  // restores A B C D, while repeating them in forward order would give A D B C.
  try {
    // The links to sort belong to the elements one level up: moved events change the order inside
    // trials, and moved trials the order inside blocks. No links are sorted for moved blocks.
    if (type == OVEventType)
      ReorderElementLinks(OVTrialType, 0);
    else if (type == OVTrialType)
      ReorderElementLinks(OVBlockType, 0);
  } catch (...) {
    // Put the elements back so the experiment stays as it was.
    for (auto it = plan.exchanges.rbegin(); it != plan.exchanges.rend(); ++it)
      elements->ExchangeElements(it->first, it->second);
    list->UpdateListBox(OVListCtrlBTE::UPDATE_ALL_ITEMS, -1);
    // Passed on so that ShowingLockRefusals in OnMoveUp or OnMoveDown shows the error. The
    // selection and the modified mark below are then not reached.
    throw;
  }
  list->UpdateListBox(OVListCtrlBTE::UPDATE_ALL_ITEMS, -1);
  list->SetSelected(plan.newSelection);
  experiment->Modify(true);
}

// The type names the elements whose links are sorted, not the ones that moved. If a trial uses
// events E1 and E2 and E2 has been moved above E1 in the Events list, calling this with
// OVTrialType makes the trial's links E2, E1. The second parameter is ignored.
void OVExperimentView::ReorderElementLinks(OVElementType type, int) {
  OVExperiment* experiment = GetExperimentPtr();
  // Throws before a single link has been sorted, so callers need ShowingLockRefusals or a handler
  // of their own.
  experiment->ThrowExceptionIfExperimentIsLockedOrRunOnly();
  OVElementsList* elements = experiment->GetElementsList(type);
  for (unsigned i = 0; i < elements->Size(); ++i) {
    OVElement* element = (*elements)[i];
    if (auto* block = dynamic_cast<OVBlock*>(element))
      block->GetUsedTrials().SortByOrderInOVElementsList();
    else if (auto* trial = dynamic_cast<OVTrial*>(element))
      trial->GetUsedEvents().SortByOrderInOVElementsList();
  }
}

// --- update-UI ---------------------------------------------------------------------------------
void OVExperimentView::SetTipOrText(wxUpdateUIEvent& event, const wxString& text, const wxString& tip) {
  // The same handler serves a menu item and a tool. A tool's update event comes from a window, the
  // toolbar, while a menu item's comes from a wxMenu, which is not a window. An empty tip or text
  // means that this kind of control is left alone.
  if (dynamic_cast<wxWindow*>(event.GetEventObject())) {
    if (tip.empty()) return;
    // A window without a toolbar of its own uses the one of the application's top window.
    wxToolBar* toolbar = m_frame ? m_frame->GetToolBar() : nullptr;
    if (!toolbar && wxTheApp)
      if (auto* top = dynamic_cast<wxFrame*>(wxTheApp->GetTopWindow())) toolbar = top->GetToolBar();
    // GTK shows a tool's tip again under a resting pointer whenever the tip is set, even over the
    // dialog the tool's click opened: set it only when it changes.
    const wxToolBarToolBase* tool = toolbar ? toolbar->FindById(event.GetId()) : nullptr;
    if (tool && tool->GetShortHelp() != tip) toolbar->SetToolShortHelp(event.GetId(), tip);
  } else if (!text.empty())
    event.SetText(text);
}

// Serves Copy, Cut and Clear, which all need a selection. The lock is not considered, so Cut and
// Clear stay enabled in a locked experiment and the refusal is explained when they are chosen.
void OVExperimentView::OnUpdateCopy(wxUpdateUIEvent& event) { event.Enable(IsCopyEnabled()); }

void OVExperimentView::OnUpdatePaste(wxUpdateUIEvent& event) { event.Enable(IsPasteEnabled()); }

void OVExperimentView::OnUpdateSelect(wxUpdateUIEvent& event) { event.Enable(GetActiveList() != nullptr); }

void OVExperimentView::OnUpdateOneNewItem(wxUpdateUIEvent& event) {
  const int type = GetActiveListType();
  // This range test is what makes the TypeWord calls below valid: without a canvas the type is -1,
  // and the item is disabled with its old text.
  const bool known = m_canvas && type >= OVBlockType && type <= OVEventType;
  event.Enable(known);
  // With the Trials list active, the menu item reads "One New Trial..." and the tool's tip "New
  // Trial". The part after the tab is the shortcut, which has to be repeated because setting the
  // text replaces the whole label.
  if (known)
    SetTipOrText(event, wxString::Format(_("One &New %s...\tCtrl-N"), wxGetTranslation(TypeWord(type))),
                 wxString::Format(_("New %s"), wxGetTranslation(TypeWord(type))));
}

void OVExperimentView::OnUpdateManyNewItems(wxUpdateUIEvent& event) {
  const int type = GetActiveListType();
  const bool known = m_canvas && type >= OVBlockType && type <= OVEventType;
  event.Enable(known);
  // The plural is made by adding "s" to the translated word, as in "Many New Trials...". The empty
  // tip makes SetTipOrText leave tools alone.
  if (known) SetTipOrText(event, wxString::Format(_("Many New %ss..."), wxGetTranslation(TypeWord(type))), wxString());
}

void OVExperimentView::OnUpdateEditItem(wxUpdateUIEvent& event) {
  OVListCtrlBTE* list = GetActiveList();
  event.Enable(list && list->GetSelectedItemCount() > 0);
  const int type = GetActiveListType();
  // The text is set even while the item is disabled, so that it names the active list's kind of
  // element before a row has been selected.
  if (m_canvas && type >= OVBlockType && type <= OVEventType)
    SetTipOrText(event, wxString::Format(_("&Edit %s...\tCtrl-E"), wxGetTranslation(TypeWord(type))),
                 wxString::Format(_("Edit %s"), wxGetTranslation(TypeWord(type))));
}

void OVExperimentView::OnUpdateDeleteItem(wxUpdateUIEvent& event) {
  OVListCtrlBTE* list = GetActiveList();
  const int type = GetActiveListType();
  const bool known = m_canvas && type >= OVBlockType && type <= OVEventType;
  event.Enable(known && list && list->GetSelectedItemCount() > 0);
  if (known) {
    const wxString text = wxString::Format(_("Delete %s"), wxGetTranslation(TypeWord(type)));
    SetTipOrText(event, text, text);
  }
}

void OVExperimentView::OnUpdateMoveUp(wxUpdateUIEvent& event) {
  OVListCtrlBTE* list = GetActiveList();
  // GetFirstSelected gives -1 without a selection and 0 for the top row, so one comparison covers
  // both. With rows 0 and 2 selected the command is disabled, although row 2 alone could move up.
  event.Enable(list && list->GetFirstSelected() > 0);
}

void OVExperimentView::OnUpdateMoveDown(wxUpdateUIEvent& event) {
  OVListCtrlBTE* list = GetActiveList();
  bool enable = false;
  if (list && list->GetSelectedItemCount() > 0 && list->GetItemCount() > 1) {
    const auto rows = list->GetSelectedAll();
    // The last selected row decides. In a list of five rows, a selection of 1 and 3 can move down,
    // since 3 is below the last index 4, but 1 and 4 cannot.
    enable = static_cast<long>(rows.back()) < list->GetItemCount() - 1;
  }
  event.Enable(enable);
}

// No condition is needed: the event reaches this handler only through an existing view.
void OVExperimentView::OnUpdate_EnableWheneverAnyViewIsAlive(wxUpdateUIEvent& event) { event.Enable(true); }

// --- save and lock -----------------------------------------------------------------------------
FolderQuestion& OVExperimentView::DataFolderQuestionHook() {
  // One function for all experiment windows, returned by reference so that assigning to it
  // replaces the question. A replacement stays until another is assigned, and it must answer as
  // wxMessageBox does, with wxYES, wxNO or wxCANCEL.
  static FolderQuestion ask = [](const wxString& question) {
    return wxMessageBox(question, _("Please Confirm"), wxYES_NO | wxCANCEL | wxICON_QUESTION);
  };
  return ask;
}

void OVExperimentView::SaveWith(bool saveAs) {
  // Save As is refused as well, not just Save.
  if (RefuseWhenLocked()) return;
  wxDocument* doc = GetDocument();
  // False also when the user cancels the file dialog; the data folder question is then left out.
  const bool saved = doc && (saveAs ? doc->SaveAs() : doc->Save());
  // A data folder beside the experiment could not be made before it had a file; now it can.
  if (OVExperiment* experiment = GetExperimentPtr(); saved && experiment)
    PromptIfNoDataFolder(experiment->GetSaveDataOptions(), *experiment, DataFolderQuestionHook());
  // Saving under a new name can change the recent files, so they are written to the configuration
  // at once and not first when the window is next activated.
  SaveMRUHistory();
}

void OVExperimentView::OnSave(wxCommandEvent&) { SaveWith(false); }

void OVExperimentView::OnSaveAs(wxCommandEvent&) { SaveWith(true); }

void OVExperimentView::OnLock(wxCommandEvent& event) {
  OVExperiment* experiment = GetExperimentPtr();
  if (!experiment) return;
  // A check item reports its new state. Checking it asks first, because locking also saves, while
  // unchecking it unlocks at once without a question.
  if (event.IsChecked()) {
    wxWindow* window = m_frame ? wxGetTopLevelParent(m_frame) : nullptr;
    if (!window) return;
    auto* alert = new wxAlert(window, "Do you want to lock and save your experiment?",
                              "Locking an experiment requires you to save it.", "Experiment Lock", 1,
                              CreateChoices("Cancel", "Save as Locked"), kLockQuestionId,
                              wxArtProvider::GetBitmap(wxART_HELP, wxART_OTHER));
    // The answer belongs to this window's experiment: it goes straight to this view rather
    // than through the document manager's active view.
    alert->Bind(wxEVT_WINDOW_MODAL_DIALOG_CLOSED, &OVExperimentView::OnModalSheetClosedLockQuestion, this,
                kLockQuestionId);
    // Returns without waiting for the answer, which arrives later as the closing event bound
    // above. Nothing is locked until then, and OnUpdateLock keeps the menu's check mark on the
    // experiment's real state in the meantime.
    alert->ShowWindowModal();
  } else
    experiment->Unlock();
}

void OVExperimentView::OnUpdateLock(wxUpdateUIEvent& event) {
  if (OVExperiment* experiment = GetExperimentPtr()) event.Check(experiment->m_isLocked);
}

void OVExperimentView::OnModalSheetClosedLockQuestion(wxWindowModalDialogEvent& event) {
  ProcessResultFromModalSheetLockQuestion(event.GetReturnCode());
}

void OVExperimentView::ProcessResultFromModalSheetLockQuestion(int code) {
  OVExperiment* experiment = GetExperimentPtr();
  // Only 1, the place of "Save as Locked" in the choices counted from zero, locks the experiment.
  // Other codes leave it unlocked and unsaved.
  if (code == 1 && experiment) {
    experiment->LockAndSave();
    SaveMRUHistory();
  }
}

// --- run and the experiment's dialogs ------------------------------------------------------------
bool OVExperimentView::DoesExperimentHaveEnoughBTEs() const {
  OVExperiment* experiment = GetExperimentPtr();
  return experiment && experiment->HasEnoughBTEs();
}

void OVExperimentView::OnRun(wxCommandEvent&) {
  // Shared by all experiment windows. A message box or a run can process events while this handler
  // is still active, and a second Run command arriving then, from the menu or the toolbar, is
  // dropped.
  static bool bIsRunning = false;
  if (bIsRunning) return;
  bIsRunning = true;
  // The destructor clears the flag on each way out, including the early return below and an
  // exception. A flag left set would block further runs until the program ends.
  struct Clear {
    ~Clear() { bIsRunning = false; }
  } clearOnExit;
  if (!DoesExperimentHaveEnoughBTEs()) {
    wxMessageBox(_("You need to have at least one block, one trial, and one event linked together before you can "
                   "run an experiment."),
                 "Orvane", wxOK | wxICON_INFORMATION, m_canvas);
    return;
  }
  // The lookup uses the menu command's id even when the toolbar's Run was clicked, so one
  // registered action serves both.
  if (auto run = ExperimentDialogs::FindAction(ID_RUN_EXPERIMENT))
    run(m_frame, GetExperimentPtr());
  else
    ExplainUnavailable(_("Running an experiment from its window"));
}

void OVExperimentView::ExplainUnavailable(const wxString& what) {
  wxMessageBox(wxString::Format(_("%s is not available in this version of the editor."), what), "Orvane",
               wxOK | wxICON_INFORMATION, m_frame);
}

namespace {
// Shows a registered dialog modally; the dialog is destroyed on every way out.
bool ShowExperimentDialog(int commandId, wxWindow* parent, OVExperiment* experiment) {
  // False means only that no dialog is registered for the command, and the caller then says that
  // it is unavailable. A factory that returns no dialog still counts as handled, so that message
  // does not appear.
  ExperimentDialogs::Factory factory = ExperimentDialogs::FindDialog(commandId);
  if (!factory) return false;
  wxDialog* dialog = factory(parent, experiment);
  if (!dialog) return true;
  // Windows are disposed of with Destroy and not with delete, and doing it in a destructor covers
  // an exception thrown out of ShowModal too.
  struct DestroyOnExit {
    wxDialog* d;
    ~DestroyOnExit() { d->Destroy(); }
  } guard{dialog};
  dialog->ShowModal();
  return true;
}

// The experiment is modified when its stored form changed while `show` ran, whichever button
// ended the dialogs (the editors a manager opens change the experiment as they close): OK that
// changed nothing leaves nothing to save.
template <class Show>
void ModifiedOnlyByChange(OVExperiment* experiment, Show show) {
  const bool wasModified = experiment && experiment->IsModified();
  // The whole experiment is serialized before and after, so the comparison works only if unchanged
  // content gives identical bytes each time.
  const std::vector<uint8_t> before = experiment ? experiment->SerializeToBytes() : std::vector<uint8_t>();
  show();
  // This overrides a mark set by the dialogs themselves. An unmodified experiment with equal bytes
  // ends unmodified, even if a dialog called Modify(true), while one that had unsaved changes
  // before stays modified whatever the comparison says.
  if (experiment) experiment->Modify(wasModified || experiment->SerializeToBytes() != before);
}
}  // namespace

// Defines one handler per command. A registered action comes first, then a registered dialog, and
// only if neither exists does the user see the message. All three run inside ModifiedOnlyByChange,
// so an action is held to the same rule as a dialog.
#define OV_DIALOG_HANDLER(handler, commandId, description)                  \
  void OVExperimentView::handler(wxCommandEvent&) {                           \
    ModifiedOnlyByChange(GetExperimentPtr(), [&] {                            \
      if (auto action = ExperimentDialogs::FindAction(commandId))             \
        action(m_frame, GetExperimentPtr());                                  \
      else if (!ShowExperimentDialog(commandId, m_frame, GetExperimentPtr())) \
        ExplainUnavailable(description);                                      \
    });                                                                       \
  }

// The description becomes the subject of "... is not available in this version of the editor.", so
// it must be a phrase that fits there.
OV_DIALOG_HANDLER(OnCodes, ID_TAG_SETS, _("The tag-set manager"))
OV_DIALOG_HANDLER(OnEditParticipantGroups, ID_PARTICIPANT_GROUPS, _("The participant-group manager"))
OV_DIALOG_HANDLER(OnEditParticipantInput, ID_PARTICIPANT_INPUT, _("The participant-input dialog"))
OV_DIALOG_HANDLER(OnEditParameters, ID_PARAMETERS, _("The parameters dialog"))
OV_DIALOG_HANDLER(OnEditTrialVariables, ID_TRIAL_LEVELS, _("The trial-variables dialog"))
OV_DIALOG_HANDLER(OnEditStimuliLists, ID_STIMULUS_LISTS, _("The stimulus-list manager"))
OV_DIALOG_HANDLER(OnOptions, ID_EXPERIMENT_OPTIONS, _("The experiment options dialog"))
OV_DIALOG_HANDLER(OnEditMetadata, ID_ABOUT_EXPERIMENT, _("The experiment information dialog"))
#undef OV_DIALOG_HANDLER

wxDocument* ExpandEventsIntoNewDocument(OVExperiment* experiment) {
  if (!experiment) return nullptr;
  wxDocument* copy = experiment->GetExpandedExperiment();
  if (!copy) return nullptr;
  // Checked before the copy is handed to the template: until then nothing else owns it, so it can
  // simply be deleted.
  if (!dynamic_cast<OVExperiment*>(copy)) {
    wxLogError("Unable to expand the experiment. Unexpected error with document subtype.");
    delete copy;
    return nullptr;
  }
  wxDocTemplate* docTemplate = experiment->GetDocumentTemplate();
  // Enters the copy in the document manager and creates its view, and with it the window. The
  // copy's content must be complete by now.
  if (!docTemplate || !docTemplate->InitDocument(copy, wxString(), wxDOC_NEW | wxDOC_SILENT)) return nullptr;
  // The content was there before the view, so the view is asked to fill its lists explicitly.
  copy->UpdateAllViews();
  // The expanded experiment exists only in memory. Marked as modified, it makes closing the window
  // ask whether to save it.
  copy->Modify(true);
  return copy;
}

// The returned document needs no keeping here, since the document manager holds it from now on.
void OVExperimentView::OnExpandEvents(wxCommandEvent&) { ExpandEventsIntoNewDocument(GetExperimentPtr()); }
}  // namespace Orvane
