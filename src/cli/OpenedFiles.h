#pragma once
// The files the command line names, opened as the window's file list opens
// what is dropped on it: files, folders with their subfolders, and playlists
// (".txt"); only ".avi" files are listed, each once, in the list's order.
#include "files/AbstractListFichier.h"
#include "files/DisplaySettings.h"

#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace tavrin {
class TAbstractFichierListBox;
class TaviFichier;
}  // namespace tavrin

namespace tavrin::cli {

class CliArgs;

// The order of `--sort KEY` (alpha, extension, path, size, modify, datecode,
// timecode, duration), alphabetical without the option; none, after a
// message, for a word that names no order.
std::optional<SortOrder> SortOption(const CliArgs& args);

class OpenedFiles {
 public:
  // Opens the arguments (relative ones from the current folder) and waits
  // until the list is complete. An argument that names nothing existing is
  // reported on stderr and remembered in Missing, and so is a file that is
  // not listed (not an ".avi" file). Needs a QCoreApplication.
  // The records show values with `display`.
  explicit OpenedFiles(const QStringList& arguments, SortOrder order = SortOrder::Alpha,
                       const TDisplaySettings& display = {});
  ~OpenedFiles();
  OpenedFiles(const OpenedFiles&) = delete;
  OpenedFiles& operator=(const OpenedFiles&) = delete;

  // The listed records in list order; they live as long as this object.
  const std::vector<const TaviFichier*>& Records() const { return records_; }
  // The arguments that named nothing that could be listed.
  const QStringList& Missing() const { return missing_; }
  // The list itself (for its saved text).
  const TAbstractFichierListBox& List() const;
  // The list the commands take their files from and add new files to.
  TAbstractFichierListBox& List();

 private:
  struct State;
  std::unique_ptr<State> state_;
  std::vector<const TaviFichier*> records_;
  QStringList missing_;
};

}  // namespace tavrin::cli
