// The collected-data file of one run: tab-delimited UTF-8 text, one row per recorded event.
// While the run goes on the rows go to "<name> (incomplete)<ext>" beside the chosen file; a run
// that ends normally renames it to the chosen name. So a cancelled, failed or killed run leaves
// a file whose name says it is incomplete, holding every trial finished before the end. An
// existing file is never replaced: the next free name "<name> 1<ext>", "<name> 2<ext>", ... is used instead.
// A row reaches the file whole or not at all, and a run that recorded no row leaves no file.
// A file deleted or moved during the run is noticed at the end of the next trial.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

#include "OVRunPlan.h"

namespace Orvane {

// The column naming the stimulus-list item a row's event showed; runs that use lists have it
// first after the fixed columns.
constexpr const char kListItemHeader[] = "ListItem";
// The column, after CumulativeTime, that marks a stimulus heard from its onset on but not whole
// (the onset beside it stays a number), and its mark.
constexpr const char kCutShortHeader[] = "CutShort";
constexpr const char kCutShortMark[] = "cut short";

struct OVDataRow {
  std::string participant, group, session;
  std::string blockName;
  int blockNumber = 0;
  std::string trialName;
  int trialNumber = 0;
  std::string eventName;
  int eventNumber = 0;
  std::string response;     // empty when there was none
  double rt = -1;           // milliseconds; negative when there was no response
  std::string correctness;  // one of the experiment's four codes
  std::string correctResponses;
  double cumulativeMs = 0;         // event onset since the start of the run
  bool cutShort = false;           // the stimulus was not heard whole
  std::vector<std::string> extra;  // one per extra column; missing ones are empty
};

class OVDataFile {
 public:
  OVDataFile();
  ~OVDataFile();
  OVDataFile(const OVDataFile&) = delete;
  OVDataFile& operator=(const OVDataFile&) = delete;

  // options: the experiment's save options (columns, header, save every trial).
  // Returns false with a message naming the file when it cannot be created.
  bool Open(const std::string& chosenPath, const bool (&options)[kSaveOptionCount], std::string& error);
  // Headers of the columns after the standard ones (inputs' extra values); before Open.
  void SetExtraColumns(const std::vector<std::string>& headers) { m_extraHeaders = headers; }
  // Runs whose stimuli may be heard in part have the CutShort column where CumulativeTime is
  // saved; before Open.
  void SetCutShortColumn(bool on) { m_cutShortColumn = on; }
  bool IsOpen() const { return m_fd >= 0; }

  void AddRow(const OVDataRow& row);
  // End of a trial: with "save every trial" the trial's rows reach the disk now.
  bool EndTrial(std::string& error);
  // Whether the file is still where it was opened (false, with a message, when it was moved or
  // its folder removed); true without a file.
  bool StillInPlace(std::string& error);
  // Writes what is left and closes. complete: the run ended normally, the file gets its name.
  bool Finish(bool complete, std::string& error);

  const std::string& CurrentPath() const { return m_currentPath; }  // where the rows are now
  const std::string& FinalPath() const { return m_finalPath; }      // name for a complete run

  std::vector<std::string> HeaderColumns() const;
  // The columns before the extra ones, as the options choose them.
  static std::vector<std::string> FixedHeaderColumns(const bool (&options)[kSaveOptionCount]);
  // The name itself when free, else "name 1.ext", "name 2.ext", ...
  static std::string FreeName(const std::string& wanted);
  // "name (incomplete).ext", its name part shortened to fit the file system's limit.
  static std::string IncompleteName(const std::string& path);
  static constexpr size_t kLongestFileName = 255;  // bytes, as Linux file systems allow
  static constexpr size_t kRoomForNumber = 8;
  // Whether a run may write its data under the chosen name: the name is not taken by anything
  // but a regular file, and the name the run would end with fits its folder. False with a
  // message naming the file.
  static bool CheckChosenName(const std::string& chosenPath, std::string& error);
  // A file name for a one-line message, in double quotes: line breaks, tabs, other control
  // bytes and bytes that are not UTF-8 are shown as C escapes, so the name reads as it is and
  // the text is UTF-8.
  static std::string Quoted(const std::string& path);

 private:
  std::string FormatRow(const OVDataRow& row) const;
  bool HasCutShortColumn() const { return m_cutShortColumn && m_opt[kSaveCumulativeTime]; }
  bool WritePending(bool sync, std::string& error);
  // False with a message when the file is no longer under its name (deleted, moved, its folder
  // removed or renamed); the current path then names where it went, or nothing.
  bool StillWhereItWas(std::string& error);
  std::string NameOfOpenFile() const;
  // After a write that stopped short: the file goes back to its last whole row.
  void KeepWholeRows(size_t writtenNow);
  // Syncs to disk on a thread of its own, so a slow disk never delays the next trial.
  class DiskSync;
  std::unique_ptr<DiskSync> m_sync;

  int m_fd = -1;
  bool m_opt[kSaveOptionCount] = {};
  std::vector<std::string> m_extraHeaders;
  bool m_cutShortColumn = false;
  std::string m_pending;
  off_t m_whole = 0;          // bytes of whole rows (and the header) in the file
  unsigned long m_rows = 0;   // rows of this run, written or not
  std::string m_chosenPath, m_currentPath, m_finalPath;
};

}  // namespace Orvane
