// Experiment packages: the saved experiment file with every stimulus file it uses, in one zip,
// tar or gzip-compressed tar archive below one top folder.
#include "OVExperimentView.h"

#include "OVCore/OVExperiment.h"
#include "OVCore/OVModelElements.h"
#include "TavrelSystemHelpers.h"

#include <wx/datetime.h>
#include <wx/filedlg.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/tarstrm.h>
#include <wx/utils.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>
#include <wx/zstream.h>

#include <memory>

namespace Orvane {
namespace {
// Copies all of a file into the entry just started; false when the file could not be read to
// its end or the archive refused a byte.
bool CopyIntoEntry(wxArchiveOutputStream& archive, wxFileInputStream& in, wxFileOffset size) {
  char buffer[64 * 1024];
  wxFileOffset copied = 0;
  while (copied < size) {
    in.Read(buffer, sizeof buffer);
    const size_t got = in.LastRead();
    if (got == 0) return false;
    archive.Write(buffer, got);
    if (archive.LastWrite() != got || !archive.IsOk()) return false;
    copied += static_cast<wxFileOffset>(got);
  }
  return copied == size && archive.CloseEntry();
}

// Starts an entry stamped now and fills it with the file; false on any failure.
bool PackOneEntry(wxArchiveOutputStream& archive, const wxString& entryName, const wxString& path) {
  wxFileInputStream in(path);
  if (!in.IsOk()) return false;
  const wxFileOffset size = in.GetLength();
  if (size == wxInvalidOffset || !archive.PutNextEntry(entryName, wxDateTime::Now(), size)) return false;
  return CopyIntoEntry(archive, in, size);
}

bool IsZip(const wxArchiveOutputStream& archive) { return dynamic_cast<const wxZipOutputStream*>(&archive) != nullptr; }

// Errors of the packing go to a message box over the window, naming the file that failed.
void ReportPackingError(wxWindow* parent, const wxString& failedFile) {
  wxMessageBox(_("Error writing archive file") + "\n\n" + failedFile, _("File Error"), wxOK | wxICON_EXCLAMATION,
               parent);
}
}  // namespace

OVExperimentView::OVArchiveType OVExperimentView::ArchiveTypeForPath(const wxString& path) {
  const wxString ext = wxFileName(path).GetExt();
  if (ext == "tar") return kArchiveTar;
  if (ext == "gz" || ext == "tgz") return kArchiveTarGz;
  return kArchiveZip;
}

wxString OVExperimentView::ArchivePathForType(const wxString& chosenPath, OVArchiveType type) {
  // An uncompressed tar keeps its ".tar": only a compressed one may be called ".tgz".
  wxFileName name(chosenPath);
  name.SetExt(type == kArchiveZip ? "zip" : type == kArchiveTar ? "tar" : "tgz");
  return name.GetFullPath();
}

void OVExperimentView::FillStimFilePath(std::set<wxString>& paths) {
  OVExperiment* experiment = GetExperimentPtr();
  const OVElementsList* files = experiment ? experiment->GetElementsList(OVStimFileType) : nullptr;
  if (!files) return;
  for (unsigned i = 0; i < files->Size(); ++i) {
    const auto* file = static_cast<const OVStimFile*>((*files)[i]);
    paths.insert(wxFileName(file->GetFolder(), file->GetFileName()).GetFullPath());
  }
}

void OVExperimentView::FillStimListPath(std::set<wxString>& paths) {
  OVExperiment* experiment = GetExperimentPtr();
  const OVElementsList* lists = experiment ? experiment->GetElementsList(OVStimListType) : nullptr;
  if (!lists) return;
  std::vector<PublicDataSummaryForListItem> summaries;
  for (unsigned i = 0; i < lists->Size(); ++i) {
    static_cast<const OVStimList*>((*lists)[i])->FillItemSummaries(summaries);
    for (const PublicDataSummaryForListItem& item : summaries)
      if (!item.m_filePath.empty()) paths.insert(item.m_filePath);
  }
}

wxFileName OVExperimentView::IntersectPath(std::vector<wxFileName>& files) {
  if (files.empty()) return wxFileName();
  wxFileName common = wxFileName::DirName(files.front().GetPath(wxPATH_GET_VOLUME));
  for (size_t i = 1; i < files.size() && common.GetDirCount() > 0; ++i) {
    const wxArrayString& dirs = files[i].GetDirs();
    size_t same = 0;
    while (same < common.GetDirCount() && same < dirs.size() && common.GetDirs()[same] == dirs[same]) ++same;
    while (common.GetDirCount() > same) common.RemoveLastDir();
  }
  return common;
}

wxString OVExperimentView::SubtractPath(const wxFileName& file, const wxFileName& common, wxString prefix) {
  wxString result = prefix.empty() ? wxString() : prefix + "/";
  const wxArrayString& dirs = file.GetDirs();
  for (size_t i = common.GetDirCount(); i < dirs.size(); ++i) result += dirs[i] + "/";
  return result;
}

bool OVExperimentView::DoPackFile(wxArchiveOutputStream& archive, const wxString& entryName, const wxFileName& file) {
  if (!PackOneEntry(archive, entryName, file.GetFullPath())) return false;
  // The AppleDouble half of a file copied from a Mac lies beside it as "._name"; it travels
  // with the file, under "__MACOSX/" in a zip as the Finder expects.
  const wxFileName companion(file.GetPath(wxPATH_GET_VOLUME), "._" + file.GetFullName());
  if (!companion.FileExists() || !wxFileName::IsFileReadable(companion.GetFullPath()) || companion.GetSize() == 0)
    return true;
  const size_t slash = entryName.rfind('/');
  const wxString folders = slash == wxString::npos ? wxString() : entryName.substr(0, slash + 1);
  const wxString leaf = slash == wxString::npos ? entryName : entryName.substr(slash + 1);
  const wxString companionEntry = (IsZip(archive) ? "__MACOSX/" : "") + folders + "._" + leaf;
  return PackOneEntry(archive, companionEntry, companion.GetFullPath());
}

bool OVExperimentView::DoPack(const wxString& experimentPath, wxString& archivePath, OVArchiveType type) {
  archivePath = ArchivePathForType(archivePath, type);
  const wxString topFolder = wxFileName(archivePath).GetName();

  std::set<wxString> stimuli;
  FillStimFilePath(stimuli);
  FillStimListPath(stimuli);
  const wxFileName experimentFile(experimentPath);
  std::vector<wxFileName> packageFiles{experimentFile};
  std::vector<wxFileName> externalFiles;
  for (const wxString& path : stimuli) {
    const wxFileName file(path);
    if (file.GetVolume() == experimentFile.GetVolume())
      packageFiles.push_back(file);
    else
      externalFiles.push_back(file);
  }

  // The streams' own complaints would come as extra boxes; one message names what failed.
  wxLogNull quiet;
  // Written under a fresh temporary name beside the archive and renamed over it at the end, so
  // a failure never leaves a partial archive under the chosen name.
  wxTempFileOutputStream file(archivePath);
  if (!file.IsOk()) {
    ReportPackingError(m_frame, archivePath);
    return false;
  }
  std::unique_ptr<wxZlibOutputStream> compression;
  std::unique_ptr<wxArchiveOutputStream> archive;
  if (type == kArchiveZip)
    archive = std::make_unique<wxZipOutputStream>(file, -1, wxConvUTF8);
  else {
    wxOutputStream* under = &file;
    if (type == kArchiveTarGz) {
      compression = std::make_unique<wxZlibOutputStream>(file, 9, wxZLIB_GZIP);
      under = compression.get();
    }
    archive = std::make_unique<wxTarOutputStream>(*under, wxTAR_PAX, wxConvUTF8);
  }

  wxString failed;
  for (const wxFileName& external : externalFiles) {
    if (!DoPackFile(*archive, topFolder + "/external/" + external.GetFullName(), external)) {
      failed = external.GetFullPath();
      break;
    }
  }
  if (failed.empty()) {
    const wxFileName common = IntersectPath(packageFiles);
    for (const wxFileName& packed : packageFiles) {
      const wxString entry = topFolder + "/" + SubtractPath(packed, common, "experiment") + packed.GetFullName();
      if (!DoPackFile(*archive, entry, packed)) {
        failed = packed.GetFullPath();
        break;
      }
    }
  }
  if (failed.empty() && (!archive->Close() || (compression && !compression->Close()) || !file.Commit()))
    failed = archivePath;
  if (!failed.empty()) {
    archive.reset();
    compression.reset();
    file.Discard();
    ReportPackingError(m_frame, failed);
    return false;
  }
  return true;
}

void OVExperimentView::OnPack(wxCommandEvent&) {
  wxDocument* doc = GetDocument();
  if (!doc) return;
  bool answeredYes = false;
  if (doc->IsModified()) {
    const wxString question = _("This feature packs the Orvane experiment and all the stimuli files ") +
                              _("used in it (e.g. picture and audio files) into a single compressed file, ") +
                              _("but it requires that the experiment be saved first.\n\n") +
                              _("Is it OK to save changes to the experiment now?");
    answeredYes =
        wxMessageBox(question, _("Create an Experiment Archive"), wxYES_NO | wxICON_QUESTION, m_frame) == wxYES;
    if (answeredYes) doc->Save();
  }
  if (!answeredYes && !doc->GetDocumentSaved()) doc->Save();
  if (!doc->GetDocumentSaved()) return;

  const bool nonEnglish = Tavrel::SystemLanguageIsDefinitelyNonEnglish();
  const wxFileName experimentFile(doc->GetFilename());
  wxFileDialog dialog(m_frame, _("Save Packed Experiment as:"), experimentFile.GetPath(wxPATH_GET_VOLUME),
                      experimentFile.GetName() + (nonEnglish ? ".tgz" : ".zip"),
                      _("ZIP - compressed folder (*.zip)|*.zip|TGZ - preferred for non-English (Unicode) filenames "
                        "(*.tgz)|*.tgz"),
                      wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  dialog.SetFilterIndex(nonEnglish ? 1 : 0);
  if (dialog.ShowModal() != wxID_OK) return;

  const wxString chosen = dialog.GetPath();
  if (chosen.empty()) return;
  const OVArchiveType type = ArchiveTypeForPath(chosen);
  wxString archivePath = ArchivePathForType(chosen, type);
  // The dialog asked about the name the user typed; a different name the archive will get
  // must not replace a file without asking too.
  if (archivePath != chosen && wxFileName::Exists(archivePath) &&
      wxMessageBox(wxString::Format(_("\"%s\" already exists. Do you want to replace it?"), archivePath),
                   _("Create an Experiment Archive"), wxYES_NO | wxICON_QUESTION, m_frame) != wxYES)
    return;
  wxBusyCursor busy;
  DoPack(experimentFile.GetFullPath(), archivePath, type);
}
}  // namespace Orvane
