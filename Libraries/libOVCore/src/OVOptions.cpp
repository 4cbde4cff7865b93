#include "OVCore/OVOptions.h"

#include "OVCore/OVExperiment.h"

namespace Orvane {

OVSaveDataOptions::OVSaveDataOptions()
{
    for (bool& b : m_options)
        b = true;
    m_options[SessionID] = false;
}

bool OVSaveDataOptions::GetSaveOption(int index) const
{
    return index >= 0 && index < SaveOptionCount && m_options[index];
}

void OVSaveDataOptions::SetSaveOption(int index, bool on)
{
    if (index >= 0 && index < SaveOptionCount)
        m_options[index] = on;
}

wxString OVSaveDataOptions::GetExpandedFolder(const OVExperiment& experiment) const
{
    return experiment.SubstitutePathVariables(m_folderPath.GetFullPath());
}

void OVSaveDataOptions::Put(wxDataOutputStream& o, const OVSaveDataOptions& s)
{
    Fields::Put(o, s.m_folderChoice);
    Fields::Put(o, s.m_subFolderName.GetFullPath());
    Fields::Put(o, s.m_folderPath.GetFullPath());
    o.Write32(SaveOptionCount);
    for (bool b : s.m_options)
        Fields::Put(o, b);
}

bool OVSaveDataOptions::Get(wxDataInputStream& i, OVSaveDataOptions& s)
{
    wxString sub, path;
    uint32_t n = 0;
    if (!Fields::Get(i, s.m_folderChoice) || !Fields::Get(i, sub) || !Fields::Get(i, path) ||
        !StreamLimits::ReadCount(i, 1, n))
        return false;
    s.m_subFolderName = wxFileName(sub);
    s.m_folderPath = wxFileName(path);
    for (uint32_t k = 0; k < n; ++k) {
        bool b = false;
        if (!Fields::Get(i, b))
            return false;
        s.SetSaveOption(static_cast<int>(k), b); // options of newer files beyond ours are dropped
    }
    return true;
}

} // namespace Orvane
