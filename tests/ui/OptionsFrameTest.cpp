/*
 * Tests the options page over a real action list, application manager, file list manager and
 * preferences store, all rooted in a temporary folder. Each test gets a Parts from the fixture,
 * shows the page on one tab, then drives controls found by object name through QTest and checks
 * action values, counts of applications and the recorded macro lines, sometimes replaying those
 * lines through the script engine. Record must come before the user step it should capture, and
 * Applications hands back a counter that later steps may zero. The ratio test builds two Parts in
 * turn over one folder, so what the first saves is loaded by the second.
 */
#include "app/ActionTable.h"
#include "app/MacroRecorder.h"
#include "app/TBooleanAction.h"
#include "app/TBriskoPreferences.h"
#include "app/TCheckAction.h"
#include "app/TIntegerAction.h"
#include "app/TKtAppliMan.h"
#include "app/TKtScript.h"
#include "app/TListFichierMan.h"
#include "app/TNopeAction.h"
#include "app/TWStringsAction.h"
#include "app/TWidestringAction.h"
#include "base/FormatSettings.h"
#include "files/AbstractFichierListBox.h"
#include "files/VideoListColumns.h"
#include "ui/TLinkEdit.h"
#include "ui/TOptionsFrame.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>

namespace tavrin::ui {
namespace {

// The window's parts the page is made over, with the page shown.
struct Parts {
  // Builds everything in dependency order: the format settings and the bin folder first, then the
  // actions from defaults that point inside root, then both lists registered with am, then the
  // load and save hooks, and the page last, because it takes references to al, am, ficman and gp.
  explicit Parts(const QString& root)
      : gp(TBriskoPreferences::Locations{root + "/bin/tavrin", root + "/config"}) {
    // Set before any action exists, so every Parts starts from the same format settings whatever
    // ran before it.
    SetCurrentFormatSettings(FormatSettings::Classic());
    // Creates the folder that the program path root + "/bin/tavrin" given to gp points into.
    QDir(root).mkpath("bin");
    ActionDefaults defaults;
    // Folder defaults end with a slash; the browse test later expects "/Videos/" in exactly this
    // form.
    defaults.documents = root + "/Documents/";
    defaults.videos = root + "/Videos/";
    defaults.availableColumns = DefaultAvailableColumns();
    defaults.selectedColumns = DefaultSelectedColumns();
    CreateMainActions(al, defaults);
    gp.SetTitre("Tavrin");
    am.AddList("Commands", al);
    am.AddList("Files", ficman);
    // Load and save both open the same main window key before reading or writing every action of
    // al, so values saved by one Parts are found by a later one over the same root.
    gp.OnLoadPrefs = [this] {
      gp.OpenKey(QString::fromLatin1(kMainWindowPrefsKey), false);
      al.LoadAllFromPrefs(gp);
    };
    gp.OnSavePrefs = [this] {
      gp.OpenKey(QString::fromLatin1(kMainWindowPrefsKey), true);
      al.SaveAllToPrefs(gp);
    };
    // The page is the last member declared, so it is destroyed before al, am, ficman and gp, which
    // it refers to.
    page = std::make_unique<TOptionsFrame>(al, am, ficman, gp);
    // Ties the Options page to the frame: checking caOptions shows it and unchecking hides it,
    // which Show and the close-note test rely on.
    am.SetPageView(AppPage::Options, [this](bool shown) { page->setVisible(shown); });
  }
  // The recorder's callback captures this, so it is stopped here and never outlives the Parts.
  ~Parts() { MacroRecorder::Stop(); }

  // Searches al first and then ficman; a found action of another type fails the dynamic_cast and
  // counts as missing, and a missing name throws at once instead of returning null.
  template <class A>
  A& Action(const char* name) {
    auto* action = dynamic_cast<A*>(al.FindById(QString::fromLatin1(name)));
    if (!action) action = dynamic_cast<A*>(ficman.FindById(QString::fromLatin1(name)));
    if (!action) throw std::logic_error(name);
    return *action;
  }
  // findChild searches every descendant of the page, so controls on tabs not shown are found as
  // well.
  template <class W>
  W& Control(const char* name) {
    auto* widget = page->findChild<W*>(QString::fromLatin1(name));
    if (!widget) throw std::logic_error(name);
    return *widget;
  }
  // Counts every application of `name` from now on.
  int& Applications(const char* name) {
    // The count lives in the map, whose elements keep their address when other names are added, so
    // both the returned reference and the watcher's capture stay valid while Parts lives; calling
    // this again for a name zeroes the same entry.
    int& count = applied[name];
    count = 0;
    Action<TKtAction>(name).WatchApplied(page.get(), [&count] { ++count; });
    return count;
  }
  // Each recorded line becomes one list element, so macro.size() counts lines; clearing first
  // drops lines from earlier recordings.
  void Record() {
    macro.clear();
    MacroRecorder::Start([this](const QString& line) { macro += line; });
  }
  bool RunScript(const QStringList& lines) {
    // The lines are wrapped into a whole program, e.g. {"    Intervalle(90);"} becomes "begin\n
    // Intervalle(90);\nend."; the && runs the script only when it compiled.
    const bool ok = am.Script().CompileScript("begin\n" + lines.join('\n') + "\nend.") && am.Script().RunScript();
    // On failure the compiler's messages are printed, so a bad line shows why.
    EXPECT_TRUE(ok) << am.Script().Messages().join('\n').toStdString();
    return ok;
  }
  void Show(int tab) {
    // Checking caOptions shows the page through the page view set in the constructor; the tab is
    // chosen after that.
    am.caOptions->SetChecked(true);
    page->Tabs()->setCurrentIndex(tab);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
  }

  TKtActionList al;
  TKtAppliMan am;
  TListFichierMan ficman;
  TBriskoPreferences gp;
  std::unique_ptr<TOptionsFrame> page;
  std::map<std::string, int> applied;
  QStringList macro;
};

// A click on a check box or radio button lands on its caption: the widget
// may be wider than what answers a click.
void Click(QAbstractButton& button) { QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(8, button.height() / 2)); }

// dir is declared before parts, so its path exists when parts is built and parts is destroyed
// before the folder goes away.
struct OptionsFrameTest : ::testing::Test {
  QTemporaryDir dir;
  Parts parts{dir.path()};
};

// One user change per kind of control: the action takes the value once and a
// macro records it; replaying the macro after a reset shows the values in
// the controls again, each applied once by the script alone.
TEST_F(OptionsFrameTest, EachKindOfControlAppliesItsActionAndShowsItsApplications) {
  Parts& p = parts;
  p.Show(0);
  struct Case {
    const char* action;
    std::function<void()> user;      // what the user does
    std::function<void()> reset;     // back to another value, unrecorded by the test
    std::function<bool()> shown;     // the control shows the user's value
    int tab;
  };
  // Each control is looked up once; a wrong object name throws here, before any case runs.
  auto& keepOpen = p.Control<QCheckBox>("cbKeepOpen");
  auto& ntsc = p.Control<QRadioButton>("rgStandardDV1");
  auto& pattern = p.Control<QComboBox>("cbAjouterDatecode");
  auto& templ = p.Control<QLineEdit>("edTemplateRenommer");
  auto& digits = p.Control<QSpinBox>("seNumberDigits");
  auto& version = p.Control<QComboBox>("cbExcelFormat");
  auto& deinterlace = p.Control<QCheckBox>("cbDeinterlace");
  auto& reopen = p.Control<QCheckBox>("cbOpenLastFiles");
  // Worked values: "ClipDV%D" plus a typed "Z" shows "ClipDV%DZ", 3 plus Up shows 4, and Up from
  // 43 (index 4) lands on index 3. For baOpenlastFiles the reset sets true and shown tests
  // unchecked, so the user's click clears a checked box.
  const std::vector<Case> cases = {
      {"baKeepOpen", [&] { Click(keepOpen); },
       [&] { p.Action<TBooleanAction>("baKeepOpen").SetValue(false); }, [&] { return keepOpen.isChecked(); }, 6},
      {"caDeinterlace", [&] { Click(deinterlace); },
       [&] { p.Action<TCheckAction>("caDeinterlace").SetChecked(false); }, [&] { return deinterlace.isChecked(); }, 0},
      {"baOpenlastFiles", [&] { Click(reopen); },
       [&] { p.Action<TBooleanAction>("baOpenlastFiles").SetValue(true); }, [&] { return !reopen.isChecked(); }, 0},
      {"iaStandardDV", [&] { Click(ntsc); },
       [&] { p.Action<TIntegerAction>("iaStandardDV").SetValue(0); }, [&] { return ntsc.isChecked(); }, 4},
      {"waFormatAjouterDatecode", [&] { QTest::keyClicks(pattern.lineEdit(), "Q"); },
       [&] { p.Action<TWidestringAction>("waFormatAjouterDatecode").SetValue("ddddd"); },
       [&] { return pattern.currentText() == "dddddQ"; }, 1},
      {"waTemplateRenommer", [&] { QTest::keyClicks(&templ, "Z"); },
       [&] { p.Action<TWidestringAction>("waTemplateRenommer").SetValue("ClipDV%D"); },
       [&] { return templ.text() == "ClipDV%DZ"; }, 7},
      {"iaNumberDigits", [&] { QTest::keyClick(&digits, Qt::Key_Up); },
       [&] { p.Action<TIntegerAction>("iaNumberDigits").SetValue(3); }, [&] { return digits.value() == 4; }, 7},
      {"iaExcelFormat", [&] { QTest::keyClick(&version, Qt::Key_Up); },
       [&] { p.Action<TIntegerAction>("iaExcelFormat").SetValue(43); },
       [&] { return version.currentIndex() == 3; }, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    // The tab holding the case's control is made current before the user acts on it.
    p.page->Tabs()->setCurrentIndex(c.tab);
    p.Record();
    int& count = p.Applications(c.action);
    c.user();
    EXPECT_EQ(count, 1);
    // ASSERT stops the case before first() could run on an empty list.
    ASSERT_EQ(p.macro.size(), 1);
    const QString line = p.macro.first();
    // Stopped before the reset, so the reset's own changes stay out of p.macro and the replay runs
    // without a recorder.
    MacroRecorder::Stop();
    EXPECT_TRUE(c.shown());

    c.reset();
    // The reset must change what the control shows; otherwise the replay check below would prove
    // nothing.
    EXPECT_FALSE(c.shown());
    // Zeroed so the expected 1 counts the script's application alone, not the reset's.
    count = 0;
    ASSERT_TRUE(p.RunScript({line}));
    EXPECT_EQ(count, 1) << line.toStdString();
    EXPECT_TRUE(c.shown()) << line.toStdString();
  }
}

// The edit applies each keystroke: a number is taken as typed, while other text or an empty field
// applies 20 but is only rewritten when editing ends with Return.
TEST_F(OptionsFrameTest, TheIntervalFieldAppliesTwentyForAnythingButANumberAndCanBeRetyped) {
  Parts& p = parts;
  p.Show(4);
  auto& field = p.Control<QLineEdit>("edIntervalle");
  auto& interval = p.Action<TIntegerAction>("iaIntervalle");
  EXPECT_EQ(field.text(), "20");
  field.setFocus();
  // Selecting all makes the typed "35" replace "20" rather than giving "2035".
  field.selectAll();
  QTest::keyClicks(&field, "35");
  EXPECT_EQ(interval.Value(), 35);

  field.selectAll();
  QTest::keyClicks(&field, "abc");
  EXPECT_EQ(interval.Value(), 20);
  EXPECT_EQ(field.text(), "abc");  // not rewritten under the caret
  // Return ends the edit, and only then does the field show the applied 20.
  QTest::keyClick(&field, Qt::Key_Return);
  EXPECT_EQ(field.text(), "20");

  // Cleared, then a new number: the empty field applies 20 but stays empty.
  field.selectAll();
  QTest::keyClick(&field, Qt::Key_Backspace);
  EXPECT_EQ(interval.Value(), 20);
  EXPECT_EQ(field.text(), "");
  QTest::keyClicks(&field, "45");
  EXPECT_EQ(interval.Value(), 45);
  EXPECT_EQ(field.text(), "45");

  // A script change reaches the field even though it was last edited by hand.
  ASSERT_TRUE(p.RunScript({"    Intervalle(90);"}));
  EXPECT_EQ(field.text(), "90");
}

TEST_F(OptionsFrameTest, FoldersGetATrailingSlashAndACancelledBrowseChangesNothing) {
  Parts& p = parts;
  p.Show(2);
  auto& open = p.Action<TWidestringAction>("waDossierOuvrir");
  const QString before = open.Value();
  QString startedIn;
  QString answer = dir.path() + "/Videos";
  // The chooser stands in for the folder dialog; answer is captured by reference, so each later
  // assignment changes what the next browse returns.
  p.page->ChooseFolder = [&](const QString& start) {
    startedIn = start;
    return answer;
  };
  p.Record();
  QTest::mouseClick(&p.Control<QToolButton>("edDossierOuvrirBrowse"), Qt::LeftButton);
  // The browse starts from the action's current value.
  EXPECT_EQ(startedIn, before);
  EXPECT_EQ(open.Value(), dir.path() + "/Videos/");
  EXPECT_EQ(p.Control<QLineEdit>("edDossierOuvrir").text(), dir.path() + "/Videos/");
  // One browse records exactly one macro line.
  EXPECT_EQ(p.macro.size(), 1);

  // A folder that already ends with its separator keeps just the one.
  answer = dir.path() + "/Other/";
  QTest::mouseClick(&p.Control<QToolButton>("edDossierFavoriBrowse"), Qt::LeftButton);
  EXPECT_EQ(p.Action<TWidestringAction>("waDossierFavori").Value(), dir.path() + "/Other/");

  // An empty answer is taken as a cancelled browse.
  answer.clear();
  // Counting and recording start only now, so the two earlier browses do not count.
  int& count = p.Applications("waDossierOuvrir");
  p.Record();
  QTest::mouseClick(&p.Control<QToolButton>("edDossierOuvrirBrowse"), Qt::LeftButton);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(p.macro.isEmpty());
  EXPECT_EQ(open.Value(), dir.path() + "/Videos/");
}

// While caSameFolder is checked, the output folder field and its browse button are disabled;
// unchecking enables them, and a script setting it back disables them again.
TEST_F(OptionsFrameTest, TheOutputFolderIsOpenOnlyWhileConvertingElsewhere) {
  Parts& p = parts;
  p.Show(2);
  auto& same = p.Action<TCheckAction>("caSameFolder");
  auto& field = p.Control<QLineEdit>("edDossierSave");
  auto& browse = p.Control<QToolButton>("edDossierSaveBrowse");
  ASSERT_TRUE(same.Checked());
  EXPECT_FALSE(field.isEnabled());
  EXPECT_FALSE(browse.isEnabled());

  Click(p.Control<QCheckBox>("cbsameFolder"));
  EXPECT_FALSE(same.Checked());
  EXPECT_TRUE(field.isEnabled());

  p.page->ChooseFolder = [&](const QString&) { return dir.path() + "/Out"; };
  QTest::mouseClick(&browse, Qt::LeftButton);
  // Browsing here appends the slash like the other folders and leaves caSameFolder unchecked.
  EXPECT_EQ(p.Action<TWidestringAction>("waDossierSave").Value(), dir.path() + "/Out/");
  EXPECT_FALSE(same.Checked());

  // From a script or a switch word, the field follows too.
  ASSERT_TRUE(p.RunScript({"    setSameFolder(True);"}));
  EXPECT_TRUE(p.Control<QCheckBox>("cbsameFolder").isChecked());
  EXPECT_FALSE(field.isEnabled());
}

TEST_F(OptionsFrameTest, ProgramFieldsShowTheFileNameAndBrowseFromItsFolder) {
  Parts& p = parts;
  p.Show(3);
  const QString program = dir.path() + "/Tools/app.exe";
  // Starts as "unset", so the empty value checked below proves the chooser was called with an
  // empty start.
  QString startedIn = "unset";
  p.page->ChooseProgram = [&](const QString& start) {
    startedIn = start;
    return program;
  };
  auto& browse = p.Control<QToolButton>("feFichierF3Browse");
  QTest::mouseClick(&browse, Qt::LeftButton);
  // waFichierF3 is empty at first, so the browse starts from "".
  EXPECT_EQ(startedIn, "");
  EXPECT_EQ(p.Action<TWidestringAction>("waFichierF3").Value(), program);
  // The action keeps the full path, but the field shows only the file name.
  EXPECT_EQ(p.Control<QLineEdit>("feFichierF3").text(), "app.exe");

  p.page->ChooseProgram = [&](const QString& start) {
    startedIn = start;
    return QString();
  };
  QTest::mouseClick(&browse, Qt::LeftButton);
  // The second browse starts from the stored program's folder with a trailing slash, and an empty
  // answer leaves the action unchanged.
  EXPECT_EQ(startedIn, dir.path() + "/Tools/");
  EXPECT_EQ(p.Action<TWidestringAction>("waFichierF3").Value(), program);
}

TEST_F(OptionsFrameTest, TheExcelVersionListMapsItsPositions) {
  Parts& p = parts;
  p.Show(6);
  auto& list = p.Control<QComboBox>("cbExcelFormat");
  auto& format = p.Action<TIntegerAction>("iaExcelFormat");
  // Position to number: numbers[i] is the value at index i, so 43 is index 4.
  EXPECT_EQ(list.currentIndex(), 4);  // 43
  const int numbers[] = {16, 29, 33, 39, 43, 0};
  list.setFocus();
  // Five Up presses from index 4 reach index 0, from where the loop walks every position downward.
  for (int i = 0; i < 5; ++i) QTest::keyClick(&list, Qt::Key_Up);
  for (int position = 0; position < 6; ++position) {
    SCOPED_TRACE(position);
    EXPECT_EQ(list.currentIndex(), position);
    EXPECT_EQ(format.Value(), numbers[position]);
    QTest::keyClick(&list, Qt::Key_Down);
  }
  format.SetValue(33);
  EXPECT_EQ(list.currentIndex(), 2);
  // 50 has no position: the action keeps 50 and the list stays on index 2.
  format.SetValue(50);
  EXPECT_EQ(format.Value(), 50);
  EXPECT_EQ(list.currentIndex(), 2);

  // A typed text selects nothing and applies 0.
  QTest::keyClicks(list.lineEdit(), "x");
  EXPECT_EQ(format.Value(), 0);
}

TEST_F(OptionsFrameTest, TheStorageGroupSwitchesTheStoreAtOnce) {
  Parts& p = parts;
  p.Show(0);
  auto& normal = p.Control<QRadioButton>("rgPrefs0");
  auto& portable = p.Control<QRadioButton>("rgPrefs1");
  auto& none = p.Control<QRadioButton>("rgPrefs2");
  // The store starts in the none mode, with rgPrefs2 checked.
  EXPECT_TRUE(none.isChecked());

  Click(portable);
  EXPECT_EQ(p.gp.Mode(), PrefsMode::Ini);
  Click(normal);
  EXPECT_EQ(p.gp.Mode(), PrefsMode::Registry);
  // Checked after leaving the Ini mode: the switch to Registry leaves no file at IniPath.
  EXPECT_FALSE(QFile::exists(p.gp.IniPath()));
  Click(none);
  EXPECT_EQ(p.gp.Mode(), PrefsMode::None);

  // A mode set from code moves the radio buttons too.
  p.gp.SetMode(PrefsMode::Ini);
  EXPECT_TRUE(portable.isChecked());
}

TEST_F(OptionsFrameTest, TheColumnChooserMovesEditsAndPreviews) {
  Parts& p = parts;
  p.Show(TOptionsFrame::kExportTab);
  TOptionsFrame& page = *p.page;
  QListWidget& left = *page.AvailableList();
  QListWidget& right = *page.SelectedList();
  using Move = TOptionsFrame::Move;
  // Item texts in list order, so moves show as a changed QStringList.
  const auto keys = [](QListWidget& list) {
    QStringList k;
    for (int i = 0; i < list.count(); ++i) k += list.item(i)->text();
    return k;
  };
  const auto button = [&](Move m) { return page.MoveButton(m); };
  // Clears the selection first so exactly one entry is selected; first() expects the key to be in
  // the list.
  const auto select = [](QListWidget& list, const QString& key) {
    list.clearSelection();
    list.findItems(key, Qt::MatchExactly).first()->setSelected(true);
  };
  QStringList values;
  // Values "v1" to "vN" make each preview line name its column's position, e.g. adding Codec
  // appends v8.
  for (int n = 1; n <= kVideoListColumnCount; ++n) values += "v" + QString::number(n);
  page.SetVideoValues(values);
  EXPECT_EQ(keys(right), DefaultSelectedColumns());
  EXPECT_EQ(page.ExamplePreview()->text(), "v1<br>v6<br>v7<br>v10<br>v17");

  // Viewing: only Edit and its note; the close note shows.
  EXPECT_TRUE(page.findChild<QPushButton*>("btEdit")->isVisible());
  EXPECT_FALSE(page.findChild<QPushButton*>("btOk")->isVisible());
  EXPECT_FALSE(button(Move::Add)->isVisible());
  EXPECT_TRUE(page.CloseNote()->isVisible());
  // The viewing background is kept to check that editing changes it.
  const QColor viewing = page.palette().color(QPalette::Window);

  QTest::mouseClick(page.findChild<QPushButton*>("btEdit"), Qt::LeftButton);
  EXPECT_TRUE(page.Editing());
  EXPECT_FALSE(page.CloseNote()->isVisible());
  EXPECT_TRUE(page.findChild<QTextEdit*>("memoHelp")->isVisible());
  EXPECT_NE(page.palette().color(QPalette::Window), viewing);
  // With nothing selected in editing, AddAll is enabled while Add, Remove and Up are not.
  EXPECT_FALSE(button(Move::Add)->isEnabled());
  EXPECT_TRUE(button(Move::AddAll)->isEnabled());
  EXPECT_FALSE(button(Move::Remove)->isEnabled());
  EXPECT_FALSE(button(Move::Up)->isEnabled());

  select(left, "Codec");
  EXPECT_TRUE(button(Move::Add)->isEnabled());
  QTest::mouseClick(button(Move::Add), Qt::LeftButton);
  EXPECT_EQ(keys(right).last(), "Codec");
  EXPECT_FALSE(keys(left).contains("Codec"));
  EXPECT_EQ(page.ExamplePreview()->text(), "v1<br>v6<br>v7<br>v10<br>v17<br>v8");

  // The highlighted entry in bold maroon; up and down only where possible.
  select(right, "ShortName");
  // Selecting ShortName highlights the first preview line, v1.
  EXPECT_TRUE(page.ExamplePreview()->text().startsWith("<b><font color=\"maroon\">v1</font></b><br>v6"));
  EXPECT_FALSE(button(Move::Up)->isEnabled());
  EXPECT_TRUE(button(Move::Down)->isEnabled());
  QTest::mouseClick(button(Move::Down), Qt::LeftButton);
  // Down on the first entry swaps it with the second.
  EXPECT_EQ(keys(right).mid(0, 2), (QStringList{"CaptureDate", "ShortName"}));
  select(right, "Codec");
  EXPECT_FALSE(button(Move::Down)->isEnabled());
  EXPECT_TRUE(button(Move::Up)->isEnabled());

  // A click sets the list's tooltip to the key and its value.
  const QListWidgetItem* codec = right.findItems("Codec", Qt::MatchExactly).first();
  // The click goes to the viewport at the item's centre, where the list receives mouse events.
  QTest::mouseClick(right.viewport(), Qt::LeftButton, {}, right.visualItemRect(codec).center());
  EXPECT_EQ(right.toolTip(), "Codec:\nv8");

  // Cancel restores the stored lists; Ok stores them.
  QTest::mouseClick(page.findChild<QPushButton*>("btCancel"), Qt::LeftButton);
  EXPECT_FALSE(page.Editing());
  EXPECT_TRUE(page.CloseNote()->isVisible());
  // Cancel drops the earlier Add and the Down move, giving back the default selection.
  EXPECT_EQ(keys(right), DefaultSelectedColumns());

  QTest::mouseClick(page.findChild<QPushButton*>("btEdit"), Qt::LeftButton);
  QTest::mouseClick(button(Move::RemoveAll), Qt::LeftButton);
  EXPECT_TRUE(keys(right).isEmpty());
  EXPECT_EQ(page.ExamplePreview()->text(), "");
  // With the selected list empty, RemoveAll has nothing left to act on and is disabled.
  EXPECT_FALSE(button(Move::RemoveAll)->isEnabled());
  select(left, "FileSize");
  QTest::mouseClick(button(Move::Add), Qt::LeftButton);
  QTest::mouseClick(page.findChild<QPushButton*>("btOk"), Qt::LeftButton);
  EXPECT_EQ(p.Action<TWStringsAction>("saSelected").Value(), QStringList{"FileSize"});
  // Ok stores both lists: one selected column, so one fewer than the whole count stays available.
  EXPECT_EQ(p.Action<TWStringsAction>("saAvailable").Value().size(), kVideoListColumnCount - 1);

  // Applying the setting elsewhere refills the list.
  p.Action<TWStringsAction>("saSelected").SetValue({"Fps", "HasScn"});
  EXPECT_EQ(keys(right), (QStringList{"Fps", "HasScn"}));
}

TEST_F(OptionsFrameTest, SelectColumnsOpensTheExportTabAndTheCloseNoteClosesThePage) {
  Parts& p = parts;
  // No Show here: triggering the action alone checks caOptions and selects the export tab.
  p.Action<TNopeAction>("naSelectColumns").Trigger();
  EXPECT_TRUE(p.am.caOptions->Checked());
  EXPECT_EQ(p.page->Tabs()->currentIndex(), TOptionsFrame::kExportTab);
  EXPECT_TRUE(QTest::qWaitForWindowExposed(p.page.get()));
  EXPECT_TRUE(p.page->CloseNote()->toPlainText().contains("Type F10 to close this page or click here."));
  // The link emits directly, so the effect on caOptions and visibility is checked without a mouse
  // click.
  emit p.page->CloseNote()->CustomLinkClick("closeOptions");
  EXPECT_FALSE(p.am.caOptions->Checked());
  EXPECT_FALSE(p.page->isVisible());
}

TEST_F(OptionsFrameTest, TheFormatPreviewsFollowEachKeystrokeAndTheDefaultButton) {
  Parts& p = parts;
  p.Show(7);
  auto& templ = p.Control<QLineEdit>("edTemplateRenommer");
  templ.selectAll();
  // The label previews after each keystroke; "%F_%N" shows "Video_001".
  QTest::keyClicks(&templ, "%F_%N");
  EXPECT_EQ(p.Control<QLabel>("LabRenommer").text(), "Video_001");

  p.page->Tabs()->setCurrentIndex(1);
  // The default button on tab 1 also resets the rename template, which lives on tab 7.
  QTest::mouseClick(&p.Control<QPushButton>("formatdefautBtn"), Qt::LeftButton);
  EXPECT_EQ(p.Control<QComboBox>("cbAfficherDatecode").currentText(), "ddddd tt");
  EXPECT_EQ(templ.text(), "myvideo %D");
  EXPECT_TRUE(p.Control<QLabel>("LabRenommer").text().startsWith("myvideo "));
  EXPECT_TRUE(p.Control<QLabel>("LabAjouterDatecode").text().startsWith("Video_2"));
  EXPECT_EQ(p.Control<QLabel>("LabAjouterTimecode").text(), "Video_0.54.32.10");
}

// The image ratio is applied when the preferences are loaded, like the
// other settings of its tab, so the page and the conversions follow what
// was stored.
TEST(OptionsFrameRatio, TheStoredImageRatioIsShownAndAppliedAfterALoad) {
  QTemporaryDir dir;
  {
    Parts first(dir.path());
    first.gp.SetMode(PrefsMode::Ini);
    first.Action<TIntegerAction>("iaRatioDV").SetValue(1);
    // Saving in Ini mode writes to the folder that second reads from.
    ASSERT_TRUE(first.gp.SaveOnClose({}));
  }
  Parts second(dir.path());
  // Counting starts before Load, so the load's own application of the ratio is counted.
  int& count = second.Applications("iaRatioDV");
  second.gp.Load();
  // After Load the store is in Ini mode again, and rgPrefs1 follows it.
  EXPECT_EQ(second.gp.Mode(), PrefsMode::Ini);
  EXPECT_EQ(second.Action<TIntegerAction>("iaRatioDV").Value(), 1);
  EXPECT_EQ(count, 1);
  EXPECT_TRUE(second.Control<QRadioButton>("rgRatioDV1").isChecked());
  EXPECT_FALSE(second.Control<QRadioButton>("rgRatioDV0").isChecked());
  EXPECT_TRUE(second.Control<QRadioButton>("rgPrefs1").isChecked());
}

}  // namespace
}  // namespace tavrin::ui
