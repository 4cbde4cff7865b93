/*
 * Keeps a drop-down's texts and client data in two parallel vectors and shows just the chosen text
 * on a GTK button, so the toolkit holds no row per item. Changes to the texts end in ItemsChanged,
 * which drops the measured width and refreshes the label. A click or an opening key leads to
 * OpenList; the popup answers through ListClosed, and a new choice goes on through ChooseByUser to
 * a wxEVT_CHOICE event. The free functions at the end fill and search any wxChoice, handing a
 * LongListChoice to its own methods and working on the toolkit's model or data array for others.
 */
#include "LongListChoice.h"

#include <algorithm>
#include <numeric>

#include <gtk/gtk.h>

#include "DropDownKeys.h"
#include "LongListChoicePopup.h"

namespace Tavrel {

namespace {

// Only the longest texts are measured for the control's width: measuring each of 20,000 took
// longer than everything else the list costs.
constexpr size_t kMeasuredTexts = 300;

// The texts of most characters, longest first.
std::vector<size_t> LongestTexts(const std::vector<wxString>& texts) {
  // Sorts indices instead of the texts. Of 20,000 texts only the first 300 places are put in order
  // and the rest is cut off. Length counts characters, not pixels, so a shorter text of wide
  // letters can be left out of the measuring.
  std::vector<size_t> order(texts.size());
  std::iota(order.begin(), order.end(), size_t(0));
  const size_t measured = std::min(kMeasuredTexts, order.size());
  std::partial_sort(order.begin(), order.begin() + long(measured), order.end(),
                    [&texts](size_t a, size_t b) { return texts[a].length() > texts[b].length(); });
  order.resize(measured);
  return order;
}

// A button that looks like the toolkit's drop-down: the chosen text and an arrow.
GtkWidget* MakeButton(GtkWidget*& label) {
  GtkWidget* button = gtk_button_new();
  gtk_style_context_add_class(gtk_widget_get_style_context(button), "combo");
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  label = gtk_label_new(nullptr);
  gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
  // Ellipsizing lets the label shrink below its text's width, so a narrow control cuts the text
  // with dots.
  gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(box), label, TRUE, TRUE, 0);
  gtk_box_pack_end(GTK_BOX(box), gtk_image_new_from_icon_name("pan-down-symbolic", GTK_ICON_SIZE_BUTTON), FALSE,
                   FALSE, 0);
  gtk_container_add(GTK_CONTAINER(button), box);
  gtk_widget_show_all(box);
  return button;
}

void OnButtonClicked(GtkButton*, LongListChoice* choice) { choice->OpenList(); }

// The choice keeps its items' client data in a protected array; a member pointer formed in a
// derived class reaches it.
struct ClientDataOfChoice : wxChoice {
  // The member pointer belongs to the class that declares the array, so it applies to any wxChoice
  // without casting the object.
  static wxArrayPtrVoid& Of(wxChoice* choice) { return choice->*(&ClientDataOfChoice::m_clientData); }
  static const wxArrayPtrVoid& Of(const wxChoice* choice) { return choice->*(&ClientDataOfChoice::m_clientData); }
};

// A list model of the drop-down's own columns holding the texts, made before the drop-down sees it.
GtkListStore* StoreOf(GtkComboBox* combo, const wxArrayString& texts) {
  // The drop-down's cell renderers refer to model columns by number, so the new store repeats the
  // number and types of the current columns.
  GtkTreeModel* current = gtk_combo_box_get_model(combo);
  std::vector<GType> columns(size_t(gtk_tree_model_get_n_columns(current)));
  for (size_t c = 0; c < columns.size(); ++c) columns[c] = gtk_tree_model_get_column_type(current, int(c));
  GtkListStore* store = gtk_list_store_newv(int(columns.size()), columns.data());
  const int textColumn = gtk_combo_box_get_entry_text_column(combo);
  for (const wxString& text : texts)
    gtk_list_store_insert_with_values(store, nullptr, -1, textColumn, static_cast<const char*>(text.utf8_str()), -1);
  // The caller owns the returned reference and has to release it.
  return store;
}

}  // namespace

LongListChoice::LongListChoice(wxWindow* parent, wxWindowID id, const wxArrayString& items, const wxString& name) {
  if (!PreCreation(parent, wxDefaultPosition, wxDefaultSize) ||
      !CreateBase(parent, id, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, name))
    return;
  GtkWidget* label = nullptr;
  m_widget = MakeButton(label);
  // This is the control's own reference to the button, given back by the last unref in the
  // destructor.
  g_object_ref(m_widget);
  m_label = label;
  g_signal_connect(m_widget, "clicked", G_CALLBACK(OnButtonClicked), this);
  m_parent->DoAddChild(this);
  PostCreation(wxDefaultSize);
  Bind(wxEVT_KEY_DOWN, &LongListChoice::OnKeyDown, this);
  // Items are added only after the label exists, because ItemsChanged writes the chosen text to
  // it.
  Append(items);
  ShowChosenText();
}

// Hidden here, not by the toolkit drop-down's destructor: hiding moves the focus, and handlers
// of that may still ask this control for its items, which only this class can answer. That
// destructor then empties the toolkit drop-down it expects: it is handed an empty one.
LongListChoice::~LongListChoice() {
  if (m_popup) {
    // With its owner forgotten, the popup's Finish skips ListClosed, which would set the focus to
    // a control being destroyed.
    m_popup->ForgetOwner();
    m_popup->Finish(wxNOT_FOUND);
  }
  Hide();
  GtkWidget* button = m_widget;
  // No click may reach this object through the old button from here on.
  g_signal_handlers_disconnect_matched(button, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
  GtkListStore* empty = gtk_list_store_new(1, G_TYPE_STRING);
  m_widget = m_focusWidget = gtk_combo_box_new_with_model(GTK_TREE_MODEL(empty));
  g_object_unref(empty);
  // Takes over the new widget's floating reference, so that the base destructor has one to
  // release, as it would for a drop-down it made itself.
  g_object_ref_sink(m_widget);
  gtk_widget_destroy(button);
  g_object_unref(button);
}

void LongListChoice::Fill(const wxArrayString& texts, void* const* data) {
  // Clearing first also frees client objects the old items may own and resets the client data
  // type.
  Clear();
  m_texts.assign(texts.begin(), texts.end());
  m_data.assign(data, data + texts.size());
  // Without this mark HasClientUntypedData would be false and FindData would find nothing.
  if (!texts.empty()) SetClientDataType(wxClientData_Void);
  ItemsChanged();
}

int LongListChoice::FindData(const void* data) const {
  if (!HasClientUntypedData()) return wxNOT_FOUND;
  const auto found = std::find(m_data.begin(), m_data.end(), data);
  return found == m_data.end() ? wxNOT_FOUND : int(found - m_data.begin());
}

void LongListChoice::OpenList() {
  if (m_popup || !IsEnabled()) return;
  m_popup = new LongListChoicePopup(this, m_texts, m_selection);
  m_popup->PlaceUnder(GetScreenRect());
  m_popup->Open();
}

void LongListChoice::ListClosed(int chosen) {
  // Forgotten before anything else: the popup destroys itself after this call, and a handler run
  // from here could not open the list again while the pointer is set.
  m_popup = nullptr;
  SetFocus();
  if (chosen != wxNOT_FOUND) ChooseByUser(chosen);
}

void LongListChoice::ChooseByUser(int item) {
  // Choosing the current item again sends no event, for example when Up is pressed on the first
  // item.
  if (item < 0 || item >= int(m_texts.size()) || item == m_selection) return;
  // The selection is set before sending because the event takes its item from the current
  // selection.
  SetSelection(item);
  SendSelectionChangedEvent(wxEVT_CHOICE);
}

// The closed control takes the keys of every drop-down the program draws.
void LongListChoice::OnKeyDown(wxKeyEvent& event) {
  const DropDownKey key = ClosedDropDownKey(event, m_selection, int(m_texts.size()));
  if (key.open) return OpenList();
  if (key.item != wxNOT_FOUND) return ChooseByUser(key.item);
  event.Skip();
}

wxString LongListChoice::GetString(unsigned int n) const {
  return n < m_texts.size() ? m_texts[n] : wxString();
}

void LongListChoice::SetString(unsigned int n, const wxString& text) {
  if (n >= m_texts.size()) return;
  m_texts[n] = text;
  // The new text may be the widest one or the one shown on the button.
  ItemsChanged();
}

int LongListChoice::FindString(const wxString& text, bool caseSensitive) const {
  for (size_t i = 0; i < m_texts.size(); ++i)
    if (m_texts[i].IsSameAs(text, caseSensitive)) return int(i);
  return wxNOT_FOUND;
}

void LongListChoice::SetSelection(int n) {
  // An index out of range means no selection. No event is sent, so selections made by the program
  // stay silent.
  m_selection = n >= 0 && n < int(m_texts.size()) ? n : wxNOT_FOUND;
  ShowChosenText();
}

void LongListChoice::ShowChosenText() {
  const wxString text = m_selection == wxNOT_FOUND ? wxString() : m_texts[size_t(m_selection)];
  gtk_label_set_text(GTK_LABEL(m_label), text.utf8_str());
}

void LongListChoice::ItemsChanged() {
  m_widestWidth = -1;
  if (m_selection >= int(m_texts.size())) m_selection = wxNOT_FOUND;
  ShowChosenText();
  InvalidateBestSize();
}

int LongListChoice::WidestTextWidth() const {
  if (m_widestWidth < 0) {
    // An empty list ends with 0, which still counts as measured; only -1 asks for a new
    // measurement.
    m_widestWidth = 0;
    for (size_t i : LongestTexts(m_texts)) m_widestWidth = std::max(m_widestWidth, GetTextExtent(m_texts[i]).x);
  }
  return m_widestWidth;
}

// As wide as the widest item, as the toolkit's drop-down is, so that choosing does not move the row.
wxSize LongListChoice::DoGetBestSize() const {
  GtkRequisition button, label;
  gtk_widget_get_preferred_size(m_widget, nullptr, &button);
  gtk_widget_get_preferred_size(GTK_WIDGET(m_label), nullptr, &label);
  // The button less its label is the room for frame and arrow. With a button of 60, a label of 20
  // and a widest text of 150, the width is 60 - 20 + 150 = 190.
  return wxSize(button.width - label.width + std::max(label.width, WidestTextWidth()), button.height);
}

wxSize LongListChoice::DoGetSizeFromTextSize(int xlen, int ylen) const {
  const wxSize best = DoGetBestSize();
  // Swaps the widest text for the asked width: 190 - 150 + 100 = 140 for a text of 100. The
  // default ylen of -1 keeps the best height.
  return wxSize(best.x - WidestTextWidth() + xlen, ylen > best.y ? ylen : best.y);
}

int LongListChoice::DoInsertItems(const wxArrayStringsAdapter& items, unsigned int pos, void** clientData,
                                  wxClientDataType type) {
  for (unsigned int i = 0; i < items.GetCount(); ++i) {
    m_texts.insert(m_texts.begin() + pos + i, items[i]);
    // The empty slot must exist before the client data is assigned, since DoSetItemClientData
    // ignores an index beyond the vector.
    m_data.insert(m_data.begin() + pos + i, nullptr);
    AssignNewItemClientData(pos + i, clientData, i, type);
  }
  // Keeps the same item chosen: with item 3 chosen, two items inserted at 1 move the selection to
  // 5, while inserting at 4 leaves it.
  if (m_selection != wxNOT_FOUND && unsigned(m_selection) >= pos) m_selection += int(items.GetCount());
  ItemsChanged();
  // The index of the last item inserted: three items at position 2 give 4.
  return int(pos + items.GetCount()) - 1;
}

void LongListChoice::DoSetItemClientData(unsigned int n, void* clientData) {
  if (n < m_data.size()) m_data[n] = clientData;
}

void* LongListChoice::DoGetItemClientData(unsigned int n) const { return n < m_data.size() ? m_data[n] : nullptr; }

void LongListChoice::DoClear() {
  m_texts.clear();
  m_data.clear();
  m_selection = wxNOT_FOUND;
  ItemsChanged();
}

void LongListChoice::DoDeleteOneItem(unsigned int n) {
  if (n >= m_texts.size()) return;
  // The client object is freed while index n still refers to this item; after the erase it would
  // be the next one's.
  if (HasClientObjectData()) ResetItemClientObject(n);
  m_texts.erase(m_texts.begin() + n);
  m_data.erase(m_data.begin() + n);
  if (m_selection == int(n))
    m_selection = wxNOT_FOUND;
  else if (m_selection > int(n))
    --m_selection;
  ItemsChanged();
}

// Goes straight to wxControl, past wxChoice, whose m_widget is a combo box where this one is a
// plain button.
bool LongListChoice::GTKHandleFocusOut() { return wxControl::GTKHandleFocusOut(); }

GdkWindow* LongListChoice::GTKGetWindow(wxArrayGdkWindows&) const {
  // A GTK button receives its input on a separate event window, not on the one it draws in.
  return gtk_button_get_event_window(GTK_BUTTON(m_widget));
}

void LongListChoice::DoApplyWidgetStyle(GtkRcStyle* style) {
  GTKApplyStyle(m_widget, style);
  GTKApplyStyle(GTK_WIDGET(m_label), style);
}

void FillChoiceInOneBatch(wxChoice* choice, const wxArrayString& texts, void* const* data) {
  if (auto* longList = dynamic_cast<LongListChoice*>(choice)) return longList->Fill(texts, data);
  // Sorted drop-downs and those owning their client data keep the toolkit's own way.
  if (texts.empty() || choice->IsSorted() || choice->HasClientObjectData()) {
    choice->Clear();
    if (!texts.empty()) choice->Append(texts, const_cast<void**>(data));
    return;
  }
  GtkComboBox* combo = GTK_COMBO_BOX(choice->GetHandle());
  GtkListStore* store = StoreOf(combo, texts);
  // Exchanging the model can make the combo box report a change, which must not reach the program
  // as a user's choice.
  choice->GTKDisableEvents();
  gtk_combo_box_set_model(combo, GTK_TREE_MODEL(store));
  choice->GTKEnableEvents();
  // The combo box holds its own reference to the store by now.
  g_object_unref(store);
  wxArrayPtrVoid& clientData = ClientDataOfChoice::Of(choice);
  // The array runs parallel to the rows, so it needs one entry per text before SetClientData
  // writes to entry 0. That entry exists, as empty lists have returned above.
  clientData.Clear();
  clientData.Alloc(texts.size());
  for (size_t i = 0; i < texts.size(); ++i) clientData.Add(data[i]);
  choice->SetClientData(0, data[0]);  // marks the items' data as untyped pointers
  choice->InvalidateBestSize();
}

int FindClientData(const wxChoice* choice, const void* data) {
  if (auto* longList = dynamic_cast<const LongListChoice*>(choice)) return longList->FindData(data);
  if (!choice->HasClientUntypedData()) return wxNOT_FOUND;
  const wxArrayPtrVoid& clientData = ClientDataOfChoice::Of(choice);
  for (size_t i = 0; i < clientData.size(); ++i)
    if (clientData[i] == data) return int(i);
  return wxNOT_FOUND;
}

}  // namespace Tavrel
