// Experiment packages: the saved experiment file with every stimulus file it uses, in one zip,
// tar or gzip-compressed tar archive below one top folder.
#include "OVExperimentView.h"

#include "OVCore/OVExperiment.h"
#include "OVCore/OVModelElements.h"
#include "OVCore/OVReplacementFile.h"
#include "TavrelSystemHelpers.h"

#include <wx/datetime.h>
#include <wx/file.h>
#include <wx/filedlg.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/mstream.h>
#include <wx/tarstrm.h>
#include <wx/utils.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>
#include <wx/zstream.h>

#include <map>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Orvane {
namespace {
// Copies all of a file into the entry just started; false when the file could not be read to
// its end or the archive refused a byte.
bool CopyIntoEntry(wxArchiveOutputStream& archive, wxInputStream& in, wxFileOffset size) {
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

// Starts an entry stamped now and fills it with the file; false on any failure. Opened without
// waiting, and only a regular file is read: a FIFO would hold the packing up for ever.
bool PackOneEntry(wxArchiveOutputStream& archive, const wxString& entryName, const wxString& path) {
  const int fd = ::open(path.fn_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  wxFileInputStream in(fd);  // owns fd from here
  const wxFileOffset size = st.st_size;
  if (!archive.PutNextEntry(entryName, wxDateTime::Now(), size)) return false;
  return CopyIntoEntry(archive, in, size);
}

bool PackBytes(wxArchiveOutputStream& archive, const wxString& entryName, const std::vector<uint8_t>& bytes) {
  wxMemoryInputStream in(bytes.data(), bytes.size());
  const auto size = static_cast<wxFileOffset>(bytes.size());
  return archive.PutNextEntry(entryName, wxDateTime::Now(), size) && CopyIntoEntry(archive, in, size);
}

bool IsZip(const wxArchiveOutputStream& archive) { return dynamic_cast<const wxZipOutputStream*>(&archive) != nullptr; }

// Errors of the packing go to a message box over the window, naming the file that failed.
void ReportPackingError(wxWindow* parent, const wxString& failedFile) {
  wxMessageBox(_("Error writing archive file") + "\n\n" + failedFile, _("File Error"), wxOK | wxICON_EXCLAMATION,
               parent);
}

// What a path is on disk, found without opening it; device tells the volume it lies on.
enum class FileKind { kRegular, kMissing, kOther };
FileKind KindOf(const wxString& path, dev_t* device = nullptr) {
  struct stat st;
  if (::stat(path.fn_str(), &st) != 0) return FileKind::kMissing;
  if (device) *device = st.st_dev;
  return S_ISREG(st.st_mode) ? FileKind::kRegular : FileKind::kOther;
}

// Every part of an entry name is a plain name: never empty, "." or "..", and the name never
// starts with "/", so no extractor writes outside the folder it unpacks into.
wxString SafeEntryName(const wxString& name) {
  wxString safe;
  for (const wxString& part : wxSplit(name, '/', '\0')) {
    if (!safe.empty()) safe += "/";
    safe += part.empty() || part == "." || part == ".." ? wxString("_") : part;
  }
  return safe;
}

// A path as the packed experiment stores it: from the experiment's entry to the file's entry.
wxString EntryRelativeTo(const wxString& entry, const wxString& experimentEntry) {
  wxFileName path("/" + entry, wxPATH_UNIX);
  path.MakeRelativeTo(wxFileName("/" + experimentEntry, wxPATH_UNIX).GetPath(wxPATH_GET_VOLUME, wxPATH_UNIX),
                      wxPATH_UNIX);
  return path.GetFullPath(wxPATH_UNIX);
}

// The experiment file as it goes into the package, its stimulus paths pointing at the packed
// copies (entries: full path -> entry name).
std::vector<uint8_t> PackedExperimentBytes(OVExperiment& packed, const std::map<wxString, wxString>& entries,
                                           const wxString& experimentEntry) {
  packed.RewriteStimulusPaths([&](const wxString& full) {
    const auto entry = entries.find(full);
    return entry == entries.end() ? full : EntryRelativeTo(entry->second, experimentEntry);
  });
  return packed.SerializeToBytes();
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

void OVExperimentView::FillStimFilePath(const OVExperiment& experiment, std::set<wxString>& paths) {
  const OVElementsList* files = experiment.GetElementsList(OVStimFileType);
  for (unsigned i = 0; files && i < files->Size(); ++i)
    paths.insert(static_cast<const OVStimFile*>((*files)[i])->GetFullPath());
}

void OVExperimentView::FillStimListPath(const OVExperiment& experiment, std::set<wxString>& paths) {
  const OVElementsList* lists = experiment.GetElementsList(OVStimListType);
  std::vector<PublicDataSummaryForListItem> summaries;
  for (unsigned i = 0; lists && i < lists->Size(); ++i) {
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
  if (KindOf(companion.GetFullPath()) != FileKind::kRegular || !wxFileName::IsFileReadable(companion.GetFullPath()) ||
      companion.GetSize() == 0)
    return true;
  const size_t slash = entryName.rfind('/');
  const wxString folders = slash == wxString::npos ? wxString() : entryName.substr(0, slash + 1);
  const wxString leaf = slash == wxString::npos ? entryName : entryName.substr(slash + 1);
  const wxString companionEntry = (IsZip(archive) ? "__MACOSX/" : "") + folders + "._" + leaf;
  return PackOneEntry(archive, companionEntry, companion.GetFullPath());
}

bool OVExperimentView::DoPack(const wxString& experimentPath, wxString& archivePath, OVArchiveType type) {
  archivePath = ArchivePathForType(archivePath, type);
  const wxString topFolder = SafeEntryName(wxFileName(archivePath).GetName());

  // The file on disk is packed (an unsaved change answered "No" is not).
  OVExperiment onDisk;
  wxString loadError;
  if (!onDisk.LoadFromFile(experimentPath, loadError)) {
    ReportPackingError(m_frame, experimentPath);
    return false;
  }
  onDisk.SetFilename(experimentPath);
  std::set<wxString> stimuli;
  FillStimFilePath(onDisk, stimuli);
  FillStimListPath(onDisk, stimuli);

  // Every file is looked at before anything is written or opened: a missing one fails the
  // packing, one that is not a regular file (a FIFO, a device, a folder) is left out and named
  // afterwards.
  // A file on another file system than the experiment goes under "external/".
  const wxFileName experimentFile(experimentPath);
  dev_t experimentVolume = 0;
  KindOf(experimentPath, &experimentVolume);
  std::vector<wxFileName> packageFiles{experimentFile};
  std::vector<wxFileName> externalFiles;
  wxArrayString notPacked;
  wxString missing;
  for (const wxString& path : stimuli) {
    dev_t volume = 0;
    switch (KindOf(path, &volume)) {
      case FileKind::kMissing:
        if (missing.empty()) missing = path;
        break;
      case FileKind::kOther:
        notPacked.push_back(path);
        break;
      case FileKind::kRegular:
        (volume == experimentVolume ? packageFiles : externalFiles).push_back(wxFileName(path));
        break;
    }
  }

  // Entry names: external files by name alone (a second file of the same name one folder
  // deeper), the rest below their common folder.
  std::map<wxString, wxString> entries;
  std::vector<std::pair<wxFileName, wxString>> externalEntries;
  std::set<wxString> externalNames;
  for (const wxFileName& external : externalFiles) {
    wxString entry = topFolder + "/external/" + external.GetFullName();
    for (int n = 2; !externalNames.insert(entry).second; ++n)
      entry = wxString::Format("%s/external/%d/%s", topFolder, n, external.GetFullName());
    entry = SafeEntryName(entry);
    externalEntries.emplace_back(external, entry);
    entries[external.GetFullPath()] = entry;
  }
  const wxFileName common = IntersectPath(packageFiles);
  std::vector<std::pair<wxFileName, wxString>> packageEntries;
  for (const wxFileName& packed : packageFiles) {
    const wxString entry =
        SafeEntryName(topFolder + "/" + SubtractPath(packed, common, "experiment") + packed.GetFullName());
    packageEntries.emplace_back(packed, entry);
    if (&packed != &packageFiles.front()) entries[packed.GetFullPath()] = entry;
  }
  const std::vector<uint8_t> experimentBytes = PackedExperimentBytes(onDisk, entries, packageEntries.front().second);

  // The streams' own complaints would come as extra boxes; one message names what failed.
  wxLogNull quiet;
  // Written under a hidden temporary name beside the archive and renamed over it at the end, so
  // a failure (or a kill) never leaves a partial archive under the chosen name nor in sight.
  OVReplacementFile replacement;
  const char* failedStep = nullptr;
  // A missing stimulus fails the packing, but an archive that cannot be written is said first.
  const bool opened = replacement.Create(std::string(archivePath.fn_str()), failedStep);
  if (!opened || !missing.empty()) {
    ReportPackingError(m_frame, opened ? missing : archivePath);
    return false;
  }
  wxFile handle(replacement.Fd());
  wxFileOutputStream file(handle);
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
  for (const auto& [external, entry] : externalEntries) {
    if (!DoPackFile(*archive, entry, external)) {
      failed = external.GetFullPath();
      break;
    }
  }
  if (failed.empty() && !PackBytes(*archive, packageEntries.front().second, experimentBytes))
    failed = experimentFile.GetFullPath();
  for (size_t i = 1; failed.empty() && i < packageEntries.size(); ++i)
    if (!DoPackFile(*archive, packageEntries[i].second, packageEntries[i].first))
      failed = packageEntries[i].first.GetFullPath();
  if (failed.empty() && (!archive->Close() || (compression && !compression->Close()) || !file.Close() ||
                          !file.IsOk()))
    failed = archivePath;
  archive.reset();
  compression.reset();
  handle.Detach();  // the replacement closes it
  if (failed.empty() && !replacement.Commit(failedStep)) failed = archivePath;
  if (!failed.empty()) {
    replacement.Discard();
    ReportPackingError(m_frame, failed);
    return false;
  }
  if (!notPacked.empty())
    wxMessageBox(_("The archive was written without these stimulus files, which are not regular files:") + "\n\n" +
                     wxJoin(notPacked, '\n', '\0'),
                 _("Create an Experiment Archive"), wxOK | wxICON_EXCLAMATION, m_frame);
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
