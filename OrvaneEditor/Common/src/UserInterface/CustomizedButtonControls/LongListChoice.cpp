#include "LongListChoice.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include <gtk/gtk.h>

namespace Tavrel {

namespace {

const char* const kListClass = "tavrel-items-as-list";
// Only the longest texts are measured for the rows' width: measuring each of 20,000 took longer
// than the rest of the filling. Shorter lists are measured row by row as usual, so that an item
// added later (a stored name the experiment lacks) is shown whole.
constexpr size_t kMeasuredTexts = 1000;
constexpr size_t kFixedRowsFrom = 500;
constexpr int kListHeight = 400;
const char* const kScrolledKey = "tavrel-list-keeps-scrolling";

GtkComboBox* ComboOf(const wxChoice* choice) { return GTK_COMBO_BOX(choice->GetHandle()); }

void InstallListRule() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  GtkCssProvider* provider = gtk_css_provider_new();
  const char* rule = "combobox.tavrel-items-as-list { -GtkComboBox-appears-as-list: 1; }";
  gtk_css_provider_load_from_data(provider, rule, -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
}

// The toolkit turns the list's vertical scroll bar off before it measures the list for its window,
// which then takes the height of all rows: more than a window may have with thousands of items.
void KeepVerticalScrollBar(GObject* scrolled, GParamSpec*, gpointer) {
  GtkPolicyType horizontal, vertical;
  gtk_scrolled_window_get_policy(GTK_SCROLLED_WINDOW(scrolled), &horizontal, &vertical);
  if (vertical == GTK_POLICY_NEVER)
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), horizontal, GTK_POLICY_AUTOMATIC);
}

// Once the drop-down has made its list (when its style is first worked out), the list scrolls
// within a height of its own.
void KeepListScrolled(GtkWidget* combo) {
  AtkObject* popup = gtk_combo_box_get_popup_accessible(GTK_COMBO_BOX(combo));
  GtkWidget* list = popup && GTK_IS_ACCESSIBLE(popup) ? gtk_accessible_get_widget(GTK_ACCESSIBLE(popup)) : nullptr;
  GtkWidget* scrolled = list && GTK_IS_TREE_VIEW(list) ? gtk_widget_get_parent(list) : nullptr;
  if (!scrolled || !GTK_IS_SCROLLED_WINDOW(scrolled) || g_object_get_data(G_OBJECT(scrolled), kScrolledKey)) return;
  g_object_set_data(G_OBJECT(scrolled), kScrolledKey, scrolled);
  g_signal_connect(scrolled, "notify::vscrollbar-policy", G_CALLBACK(KeepVerticalScrollBar), nullptr);
  auto* window = GTK_SCROLLED_WINDOW(scrolled);
  gtk_scrolled_window_set_policy(window, GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_max_content_height(window, kListHeight);
  gtk_scrolled_window_set_propagate_natural_height(window, TRUE);
}

void KeepListScrolledOnStyle(GtkWidget* combo, gpointer) { KeepListScrolled(combo); }

// The choice keeps its items' client data in a protected array; a member pointer formed in a
// derived class reaches it.
struct ClientDataOfChoice : wxChoice {
  static wxArrayPtrVoid& Of(wxChoice* choice) { return choice->*(&ClientDataOfChoice::m_clientData); }
  static const wxArrayPtrVoid& Of(const wxChoice* choice) { return choice->*(&ClientDataOfChoice::m_clientData); }
};

// The texts of most characters, longest first.
std::vector<size_t> LongestTexts(const wxArrayString& texts) {
  std::vector<size_t> order(texts.size());
  std::iota(order.begin(), order.end(), size_t(0));
  const size_t measured = std::min(kMeasuredTexts, order.size());
  std::partial_sort(order.begin(), order.begin() + long(measured), order.end(),
                    [&texts](size_t a, size_t b) { return texts[a].length() > texts[b].length(); });
  order.resize(measured);
  return order;
}

void ForgetRowSize(wxChoice* choice) {
  GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(ComboOf(choice)));
  for (GList* cell = cells; cell; cell = cell->next)
    gtk_cell_renderer_set_fixed_size(GTK_CELL_RENDERER(cell->data), -1, -1);
  g_list_free(cells);
  choice->SetMinSize(wxDefaultSize);
}

// Every row takes the size of the widest text, so that neither the drop-down nor its list
// measures thousands of rows one by one.
void FixRowSize(wxChoice* choice, const wxArrayString& texts) {
  size_t widest = 0;
  int widestWidth = -1;
  for (size_t i : LongestTexts(texts)) {
    const int width = choice->GetTextExtent(texts[i]).x;
    if (width > widestWidth) widestWidth = width, widest = i;
  }
  GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(ComboOf(choice)));
  for (GList* cell = cells; cell; cell = cell->next) {
    auto* renderer = GTK_CELL_RENDERER(cell->data);
    g_object_set(renderer, "text", static_cast<const char*>(texts[widest].utf8_str()), nullptr);
    int width = 0, height = 0, unused = 0;
    gtk_cell_renderer_get_preferred_width(renderer, choice->GetHandle(), &unused, &width);
    gtk_cell_renderer_get_preferred_height(renderer, choice->GetHandle(), &unused, &height);
    gtk_cell_renderer_set_fixed_size(renderer, width, height);
  }
  g_list_free(cells);
}

// The control's own size measures every text again; with rows of one size the toolkit's does not.
void TakeToolkitSize(wxChoice* choice) {
  // The shown item's view keeps the widest size it met among the former items until told again.
  GtkWidget* shown = gtk_bin_get_child(GTK_BIN(choice->GetHandle()));
  if (shown && GTK_IS_CELL_VIEW(shown)) {
    gtk_cell_view_set_fit_model(GTK_CELL_VIEW(shown), FALSE);
    gtk_cell_view_set_fit_model(GTK_CELL_VIEW(shown), TRUE);
  }
  GtkRequisition natural;
  gtk_widget_get_preferred_size(choice->GetHandle(), nullptr, &natural);
  choice->SetMinSize(wxSize(natural.width, natural.height));
}

// A list model of the drop-down's own columns holding the texts, made before the drop-down sees it.
GtkListStore* StoreOf(GtkComboBox* combo, const wxArrayString& texts) {
  GtkTreeModel* current = gtk_combo_box_get_model(combo);
  std::vector<GType> columns(size_t(gtk_tree_model_get_n_columns(current)));
  for (size_t c = 0; c < columns.size(); ++c) columns[c] = gtk_tree_model_get_column_type(current, int(c));
  GtkListStore* store = gtk_list_store_newv(int(columns.size()), columns.data());
  const int textColumn = gtk_combo_box_get_entry_text_column(combo);
  for (const wxString& text : texts)
    gtk_list_store_insert_with_values(store, nullptr, -1, textColumn, static_cast<const char*>(text.utf8_str()), -1);
  return store;
}

}  // namespace

void ShowItemsAsList(wxChoice* choice) {
  InstallListRule();
  gtk_style_context_add_class(gtk_widget_get_style_context(choice->GetHandle()), kListClass);
  g_signal_connect(choice->GetHandle(), "style-updated", G_CALLBACK(KeepListScrolledOnStyle), nullptr);
  KeepListScrolled(choice->GetHandle());
}

bool ShowsItemsAsList(const wxChoice* choice) {
  return gtk_style_context_has_class(gtk_widget_get_style_context(choice->GetHandle()), kListClass);
}

void FillChoiceInOneBatch(wxChoice* choice, const wxArrayString& texts, void* const* data) {
  const bool asList = ShowsItemsAsList(choice);
  if (asList) ForgetRowSize(choice);
  // Sorted drop-downs and those owning their client data keep the toolkit's own way.
  if (texts.empty() || choice->IsSorted() || choice->HasClientObjectData()) {
    choice->Clear();
    if (!texts.empty()) choice->Append(texts, const_cast<void**>(data));
    return;
  }
  GtkComboBox* combo = ComboOf(choice);
  if (asList) KeepListScrolled(choice->GetHandle());
  GtkListStore* store = StoreOf(combo, texts);
  const bool fixedRows = asList && texts.size() >= kFixedRowsFrom;
  if (fixedRows) FixRowSize(choice, texts);
  choice->GTKDisableEvents();
  gtk_combo_box_set_model(combo, GTK_TREE_MODEL(store));
  choice->GTKEnableEvents();
  g_object_unref(store);
  wxArrayPtrVoid& clientData = ClientDataOfChoice::Of(choice);
  clientData.Clear();
  clientData.Alloc(texts.size());
  for (size_t i = 0; i < texts.size(); ++i) clientData.Add(data[i]);
  choice->SetClientData(0, data[0]);  // marks the items' data as untyped pointers
  choice->InvalidateBestSize();
  if (fixedRows) TakeToolkitSize(choice);
}

int FindClientData(const wxChoice* choice, const void* data) {
  if (!choice->HasClientUntypedData()) return wxNOT_FOUND;
  const wxArrayPtrVoid& clientData = ClientDataOfChoice::Of(choice);
  for (size_t i = 0; i < clientData.size(); ++i)
    if (clientData[i] == data) return int(i);
  return wxNOT_FOUND;
}

}  // namespace Tavrel
