/*
 * Opens the command line's files through the same list box the window uses. The arguments are fed
 * in as a drop, through State, which serves as the list's file-name source. The constructor checks
 * that each argument exists, sets up the cache and the list, drops and waits. It then copies the
 * record pointers in list order and reports dropped files that did not end up listed.
 */
#include "cli/OpenedFiles.h"

#include "files/AbstractFichierListBox.h"
#include "files/FichierList.h"
#include "cli/CliArgs.h"
#include "cli/ConsoleText.h"
#include "files/AviFichier.h"
#include "files/VideoExtensions.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace tavrin::cli {

// Without --sort the order is alphabetical. Otherwise the word is matched against each order's key
// word; when none matches, all key words are named in the message.
std::optional<SortOrder> SortOption(const CliArgs& args) {
  if (!args.Has("--sort")) return SortOrder::Alpha;
  const QString word = args.Value("--sort");
  QStringList words;
  for (int i = 0; i < kSortOrderCount; ++i) {
    const SortOrderInfo& facts = SortOrderFacts(SortOrder(i));
    if (word == QLatin1String(facts.keyWord)) return facts.order;
    words += QLatin1String(facts.keyWord);
  }
  PrintErr(QStringLiteral("--sort: unknown order '%1' (one of %2)").arg(word, words.join(QStringLiteral(", "))));
  return std::nullopt;
}

// The arguments reach the list as a drop does.
struct OpenedFiles::State : TFileNameSource {
  TFichierList cache;
  TAbstractFichierListBox list{cache};
  QStringList dropped;

  // The clipboard is never a source here; only the dropped arguments are.
  QStringList ClipboardFileNames() override { return {}; }
  QStringList DroppedFileNames() override { return dropped; }
};

OpenedFiles::OpenedFiles(const QStringList& arguments, SortOrder order, const TDisplaySettings& display)
    : state_(std::make_unique<State>()) {
  for (const QString& argument : arguments) {
    const QFileInfo entry(argument);
    if (!entry.exists()) {
      PrintErr(QStringLiteral("%1: no such file or folder").arg(argument));
      missing_ += argument;
      continue;
    }
    // Absolute and without a trailing "/", so that a folder is named by its
    // last part as a dropped folder is.
    state_->dropped += QDir::cleanPath(entry.absoluteFilePath());
  }
  // Records are created as TaviFichier, which is why list.Record(i) is cast to that type below.
  state_->cache.SetRecordClass(MakeRecordClass<TaviFichier>());
  state_->cache.SetDisplaySettings(display);
  TAbstractFichierListBox& list = state_->list;
  list.OnOpenTestExtension = IsVideoExtension;
  list.FileNameSource = state_.get();
  list.SetSortIndex(order);
  // With nothing dropped, the list stays empty and there is nothing to wait for.
  if (!state_->dropped.isEmpty()) {
    list.Drop();
    list.WaitOpened();
  }
  records_.reserve(size_t(list.Count()));
  QSet<QString> listed;
  for (int i = 0; i < list.Count(); ++i) {
    records_.push_back(static_cast<const TaviFichier*>(list.Record(i)));
    listed.insert(records_.back()->FullName);
  }
  for (const QString& name : state_->dropped) {
    const QFileInfo entry(name);
    // Folders, playlists (.txt) and files that were listed are not reported; any other existing
    // file the list did not take counts as missing.
    if (!entry.isFile() || entry.suffix().compare(u"txt", Qt::CaseInsensitive) == 0 || listed.contains(name)) continue;
    PrintErr(QStringLiteral("%1: not listed (only readable %2 files are)").arg(name, VideoExtensionsText()));
    missing_ += name;
  }
}

OpenedFiles::~OpenedFiles() = default;

const TAbstractFichierListBox& OpenedFiles::List() const { return state_->list; }

TAbstractFichierListBox& OpenedFiles::List() { return state_->list; }

}  // namespace tavrin::cli
