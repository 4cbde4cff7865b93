/*
 * Builds the File, Edit, Experiment and Help menus and returns them in one menu bar. Nothing here
 * handles a command: an entry carries only an id, a label, a help text and a kind, so its id is
 * what connects it to a handler elsewhere. CreateMenuBar is static and uses no window, so the
 * frame class around it, with its usual two-step creation, need not be instantiated to get the
 * bar.
 */
#include "DummyWindowForMainMenuBarCode.h"

#include "MainMenuCommandIds.h"

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

wxIMPLEMENT_CLASS(DummyWindowForMainMenuBarCode, wxMDIParentFrame);

wxBEGIN_EVENT_TABLE(DummyWindowForMainMenuBarCode, wxMDIParentFrame) wxEND_EVENT_TABLE()

    DummyWindowForMainMenuBarCode::DummyWindowForMainMenuBarCode() {
  Init();
}

DummyWindowForMainMenuBarCode::DummyWindowForMainMenuBarCode(wxWindow* parent, wxWindowID id, const wxString& caption,
                                                             const wxPoint& pos, const wxSize& size, long style) {
  Init();
  Create(parent, id, caption, pos, size, style);
}

bool DummyWindowForMainMenuBarCode::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                           const wxSize& size, long style) {
  if (!wxMDIParentFrame::Create(parent, id, caption, pos, size, style)) return false;
  CreateControls();
  Centre();
  return true;
}

namespace {

// GTK gives a stock item whose label names no shortcut the stock one; New's Ctrl+N belongs to
// "One New ..." of the Edit menu in an experiment window, so New is left without one.
void TakeOffStockShortcutOfNew(wxMenu* file, wxMenuItem* item) {
#ifdef __WXGTK__
  // The shortcut sits in the menu's accelerator group and is bound to the item's widget, so both
  // must exist before it can be removed.
  if (item->GetMenuItem() && file->m_accel)
    gtk_widget_remove_accelerator(item->GetMenuItem(), file->m_accel, GDK_KEY_n, GDK_CONTROL_MASK);
#else
  (void)file;
  (void)item;
#endif
}

}  // namespace

wxMenuBar* DummyWindowForMainMenuBarCode::CreateMenuBar() {
  auto* menuBar = new wxMenuBar;

  auto* file = new wxMenu;
  // Append comes first because it creates the item, and on GTK the widget, that the helper works
  // on. wxWidgets' document manager has handlers of its own for the standard ids New, Open, Close,
  // Save, Save As and Undo, so replacing one of these ids would cut the entry off from them.
  TakeOffStockShortcutOfNew(file, file->Append(wxID_NEW, _("&New"), _("Opens a new window"), wxITEM_NORMAL));
  // The toolkit reads the part after the tab as the shortcut and the ampersand as marking the
  // access key. Both are inside the translated string, so a translation has to keep the tab part
  // or the entry loses its shortcut.
  file->Append(wxID_OPEN, _("&Open\tCtrl-O"), wxEmptyString, wxITEM_NORMAL);
  file->Append(wxID_CLOSE, _("&Close\tCtrl-W"), wxEmptyString, wxITEM_NORMAL);
  file->Append(wxID_SAVE, _("&Save\tCtrl-S"), wxEmptyString, wxITEM_NORMAL);
  file->Append(wxID_SAVEAS, _("Save &As..."), wxEmptyString, wxITEM_NORMAL);
  file->AppendSeparator();
  file->Append(ID_CREATE_PACKAGE, _("Create an Experiment Pac&kage...\tCtrl-K"), wxEmptyString, wxITEM_NORMAL);
  file->AppendSeparator();
  file->Append(wxID_EXIT, _("E&xit"), wxEmptyString, wxITEM_NORMAL);
  // The bar takes ownership of the menu and deletes it along with itself. The order of these calls
  // is the order of the menus on screen.
  menuBar->Append(file, _("&File"));

  auto* edit = new wxMenu;
  edit->Append(wxID_UNDO, _("&Undo\tCtrl-Z"), wxEmptyString, wxITEM_NORMAL);
  edit->AppendSeparator();
  edit->Append(wxID_CUT, _("Cu&t\tCtrl-X"), wxEmptyString, wxITEM_NORMAL);
  edit->Append(wxID_COPY, _("&Copy\tCtrl-C"), wxEmptyString, wxITEM_NORMAL);
  edit->Append(wxID_PASTE, _("&Paste\tCtrl-V"), wxEmptyString, wxITEM_NORMAL);
  edit->Append(wxID_CLEAR, _("Delete"), wxEmptyString, wxITEM_NORMAL);
  edit->AppendSeparator();
  // Holds the Ctrl+N that was kept off New in the File menu; giving New a shortcut again would
  // make the two compete.
  edit->Append(ID_NEW_ONE_ITEM, _("One &New Block...\tCtrl-N"), wxEmptyString, wxITEM_NORMAL);
  edit->Append(ID_NEW_MANY_ITEMS, _("Many New Blocks..."), wxEmptyString, wxITEM_NORMAL);
  edit->Append(ID_EDIT_ITEM, _("&Edit Block...\tCtrl-E"), wxEmptyString, wxITEM_NORMAL);
  auto* select = new wxMenu;
  select->Append(ID_SELECT_ALL, _("&All\tCtrl-A"), wxEmptyString, wxITEM_NORMAL);
  select->Append(ID_SELECT_NONE, _("&None"), wxEmptyString, wxITEM_NORMAL);
  // The Edit menu owns the submenu from here on. The id names the entry that opens it, while All
  // and None inside send their own ids.
  edit->Append(ID_SELECT_SUBMENU, _("&Select"), select);
  menuBar->Append(edit, _("&Edit"));

  auto* experiment = new wxMenu;
  experiment->Append(ID_TAG_SETS, _("&Tag Sets..."), wxEmptyString, wxITEM_NORMAL);
  experiment->Append(ID_PARTICIPANT_INPUT, _("Participant &Input..."), wxEmptyString, wxITEM_NORMAL);
  experiment->Append(ID_PARTICIPANT_GROUPS, _("Participant &Groups..."), wxEmptyString, wxITEM_NORMAL);
  experiment->Append(ID_PARAMETERS, _("&Parameters..."), wxEmptyString, wxITEM_NORMAL);
  experiment->Append(ID_TRIAL_LEVELS, _("Trial Le&vels..."), wxEmptyString, wxITEM_NORMAL);
  experiment->AppendSeparator();
  experiment->Append(ID_STIMULUS_LISTS, _("&Stimulus Lists..."), wxEmptyString, wxITEM_NORMAL);
  experiment->Append(ID_EXPAND_EVENTS, _("&Expand Events That Use Lists..."), wxEmptyString, wxITEM_NORMAL);
  experiment->AppendSeparator();
  experiment->Append(ID_EXPERIMENT_OPTIONS, _("&Options..."), wxEmptyString, wxITEM_NORMAL);
  experiment->Append(ID_ABOUT_EXPERIMENT, _("&About This Experiment..."), wxEmptyString, wxITEM_NORMAL);
  // The one checkable entry: it starts unchecked, so its mark has to be set from outside to match
  // an experiment that is already locked.
  experiment->Append(ID_LOCK_EXPERIMENT, _("&Lock"), _("Lock experiment to prevent accidental editing"), wxITEM_CHECK);
  experiment->AppendSeparator();
  experiment->Append(ID_RUN_EXPERIMENT, _("&Run...\tCtrl-R"), wxEmptyString, wxITEM_NORMAL);
  menuBar->Append(experiment, _("E&xperiment"));

  auto* help = new wxMenu;
  help->Append(wxID_HELP_CONTENTS, _("&Download Orvane Manual...\tF1"), wxEmptyString, wxITEM_NORMAL);
  help->Append(ID_SEND_FEEDBACK, _("Send Us &Feedback..."), wxEmptyString, wxITEM_NORMAL);
  help->AppendSeparator();
  help->Append(ID_EXPERIMENTS_ON_WEB, _("Experiments on the Web"), wxEmptyString, wxITEM_NORMAL);
  help->AppendSeparator();
  // This label is replaced before the function returns. Without a translation, the pieces "&About
  // ", "Orvane 5" and "..." give "&About Orvane 5...", so the "5.0" written here is not what users
  // see.
  help->Append(wxID_ABOUT, _("&About Orvane 5.0..."), wxEmptyString, wxITEM_NORMAL);
  menuBar->Append(help, _("&Help"));

  // The product name stays untranslated inside the translated about label.
  if (wxMenuItem* about = help->FindItem(wxID_ABOUT))
    about->SetItemLabel(_("&About ") + wxString("Orvane 5") + _("..."));

  return menuBar;
}
