#pragma once
#include <wx/docview.h>

namespace Orvane
{
// A plain document window for an experiment: title, the menu bar, the document toolbar and a
// status bar. It stands in until the full experiment view is built.
class OVPlaceholderView : public wxView
{
    wxDECLARE_DYNAMIC_CLASS(OVPlaceholderView);

public:
    bool OnCreate(wxDocument* doc, long flags) override;
    void OnDraw(wxDC*) override {}
    bool OnClose(bool deleteWindow) override;
};
} // namespace Orvane
