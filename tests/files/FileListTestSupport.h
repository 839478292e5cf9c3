#pragma once
// A file list over its own cache and a folder of its own, with the events it
// raised recorded, for the tests of the list and of its open jobs.
#include "files/AbstractFichierListBox.h"
#include "app/AppTestSupport.h"
#include "files/FichierList.h"
#include "files/SRFichier.h"

#include <QDir>
#include <QFile>

namespace tavrin::test {

// The list's thread needs the application before the list is made.
struct ApplicationFirst {
  ApplicationFirst() { EnsureGuiApplication(); }
};

class FileListTest : public AppTest, private ApplicationFirst {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    list.OnActiveChange = [this](TSRFichier* record) { activeChanges.push_back(record); };
    list.OnCountsChange = [this](int selected, int count) { counts.emplace_back(selected, count); };
  }

  // Creates the file (and its folders) with a few bytes; returns its path.
  QString MakeFile(const QString& relative, int bytes = 16) {
    const QString path = Path(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(QByteArray(bytes, 'x'));
    return path;
  }

  QStringList ItemTexts() const {
    QStringList texts;
    for (int i = 0; i < list.Count(); ++i) texts += list.ItemText(i);
    return texts;
  }

  std::vector<int> SelectedIndexes() const {
    std::vector<int> indexes;
    for (int i = 0; i < list.Count(); ++i)
      if (list.IsSelected(i)) indexes.push_back(i);
    return indexes;
  }

  TFichierList cache;
  TAbstractFichierListBox list{cache};
  std::vector<TSRFichier*> activeChanges;
  std::vector<std::pair<int, int>> counts;
};

}  // namespace tavrin::test
