#pragma once
// The question asked before a deletion removes anything that other elements use.
class wxWindow;
class wxString;

namespace Orvane {

// Shows the question in a box captioned "Orvane" with Continue and Cancel (Cancel is the default
// and Escape's); true when the user chose Continue.
bool AskBeforeRemovingWhatIsUsed(wxWindow* parent, const wxString& question);

// Makes every deletion of this process ask through that box.
void InstallDeletionQuestion();

}  // namespace Orvane
