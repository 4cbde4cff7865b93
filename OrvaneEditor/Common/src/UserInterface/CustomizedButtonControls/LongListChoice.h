#pragma once
// Drop-downs that list an experiment's elements, which may be tens of thousands of events. The
// toolkit adds items one at a time, each in time proportional to the items before it, and its
// drop-down menu makes a widget per item; these helpers fill a drop-down in one batch and show its
// items as a scrolled list, so that the cost grows linearly with the number of items.
#include <wx/arrstr.h>
#include <wx/choice.h>

namespace Tavrel {

// Shows the items as a scrolled list and gives every row the size of the widest; takes effect
// only when called before the drop-down is first shown (right after it is made).
void ShowItemsAsList(wxChoice* choice);
bool ShowsItemsAsList(const wxChoice* choice);

// Replaces all items by the texts, item i carrying data[i] as its client data.
void FillChoiceInOneBatch(wxChoice* choice, const wxArrayString& texts, void* const* data);

// The first item whose client data is the given pointer, or wxNOT_FOUND; linear, where a loop of
// GetClientData is quadratic (each call counts the items).
int FindClientData(const wxChoice* choice, const void* data);

}  // namespace Tavrel
