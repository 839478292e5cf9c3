/*
 * Runs the command-line program as a child process and checks its output and exit codes. It covers
 * --list-actions in its three sort orders, --script with its compile and run messages and limits,
 * --set for one-run values, and bare switch words. The fixture gives each test a fresh home and
 * configuration folder, so the listed defaults come from that folder and the only stored values
 * are those a test writes. Exit code 0 is success, 1 a failing script or action, and 2 a refused
 * usage.
 */
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tavrin {
namespace {

using namespace test;

// Each run gets a home and configuration folder of its own: the user's
// folders are computed from them and no real settings are read.
class ActionsCommand : public ::testing::Test {
 protected:
  // The original values are saved before being replaced, so TearDown can put them back for later
  // tests in the same process.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) saved.emplace_back(name, qgetenv(name));
    qputenv("HOME", dir.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
  }
  void TearDown() override {
    for (const auto& [name, value] : saved) qputenv(name, value);
  }

  // Each call starts a new process, so --set values and switch words from one run never carry into
  // the next.
  ProcessResult Run(const QStringList& args) { return RunProgram(CliPath(), args); }

  // Each file gets its own number, so several scripts in one test never overwrite one another.
  QString Script(const QByteArray& text) {
    const QString path = dir.filePath(QStringLiteral("script%1.txt").arg(++scripts));
    WriteBytes(path, text);
    return path;
  }

  // The script names of --list-actions, in their order.
  static QStringList Names(const QByteArray& out) {
    QStringList names;
    for (const QString& line : QString::fromUtf8(out).split('\n'))
      if (!line.isEmpty() && !line.startsWith(' ') && !line.startsWith('[')) names.append(line.section("    ", 0, 0));
    return names;
  }

  // The block of one action in --list-actions.
  static QString Block(const QByteArray& out, const QString& name) {
    const QString text = QString::fromUtf8(out);
    // An action without a shortcut has its name alone on its line, while one with a shortcut has
    // four spaces after the name. The block runs from the name to the next blank line, so "Volume"
    // yields its header, procedure, switch and value lines.
    const qsizetype start = text.indexOf("\n" + name + "\n") >= 0 ? text.indexOf("\n" + name + "\n")
                                                                  : text.indexOf("\n" + name + "    ");
    if (start < 0) return {};
    return text.mid(start + 1, text.indexOf("\n\n", start) - start - 1);
  }

  QTemporaryDir dir;
  std::vector<std::pair<const char*, QByteArray>> saved;
  int scripts = 0;
};

TEST_F(ActionsCommand, ListsWhatTheHelpWindowShowsInThreeOrders) {
  const ProcessResult byName = Run({"--list-actions"});
  ASSERT_EQ(byName.exitCode, 0) << byName.err.toStdString();
  const QStringList names = Names(byName.out);
  EXPECT_EQ(names.size(), 126 + 9);  // the main list and the application manager's
  EXPECT_EQ(names.first(), "About");  // ignoring case: "About" < "adddatecode"
  EXPECT_LT(names.indexOf("adddatecode"), names.indexOf("breakcurrent"));
  EXPECT_EQ(names.last(), "WindowSize");
  EXPECT_EQ(Block(byName.out, "fullscreen"),
            "fullscreen    Alt+Return\n"
            "    procedure setfullscreen(const fisTrue:Boolean);\n"
            "    procedure fullscreen;\n"
            "    Switch:    /fs +fs -fs\n"
            "    Value: False");
  EXPECT_EQ(Block(byName.out, "Volume"),
            "Volume\n    procedure Volume(const aInteger:integer);\n    Switch:    N/A\n    Value: 5000");
  // The computed defaults: the user's folders.
  EXPECT_TRUE(Block(byName.out, "DossierOuvrir").endsWith("Value: " + dir.path() + "/Videos/"));
  EXPECT_TRUE(Block(byName.out, "DossierSave").endsWith("Value: " + dir.path() + "/Documents/"));

  // By shortcut: "Alt+A" first, then the actions without one ("zzz").
  const ProcessResult byShortcut = Run({"--list-actions", "--actions-order", "shortcut"});
  ASSERT_EQ(byShortcut.exitCode, 0);
  const QStringList s = Names(byShortcut.out);
  EXPECT_EQ(s.first(), "sortalpha");
  EXPECT_LT(s.indexOf("Options"), s.indexOf("Help"));  // "F10Options" < "F1Help"
  EXPECT_LT(s.indexOf("breakcurrent"), s.indexOf("Available"));
  EXPECT_EQ(s.last(), "WindowSize");

  // By switch: "$" sorts first; "16x9" before "1".
  const ProcessResult bySwitch = Run({"--list-actions", "--actions-order", "switch"});
  ASSERT_EQ(bySwitch.exitCode, 0);
  const QStringList w = Names(bySwitch.out);
  EXPECT_EQ(w.mid(0, 3), QStringList({"createscnbycontent", "convert16x9", "converttype1"}));
  EXPECT_EQ(w.last(), "WindowSize");

  // An unknown order is a usage error.
  EXPECT_EQ(Run({"--list-actions", "--actions-order", "size"}).exitCode, 2);
}

TEST_F(ActionsCommand, RunsScriptsWithTheHostsMessages) {
  const ProcessResult good = Run({"--script", Script("//Write a script between begin and end.\n"
                                                      "//Don't forget to finish each command by ;\n"
                                                      "begin\n\nend.\n")});
  EXPECT_EQ(good.exitCode, 0) << good.err.toStdString();
  // A script holding only comments and an empty block compiles and runs, printing both success
  // lines and nothing else.
  EXPECT_EQ(good.out, "*** Compilation succeeded ***\n*** Succesfully Executed ***\n");

  const ProcessResult shown = Run({"--script", Script("begin\n  showmessage(extractfilename('/a/b.avi'));\n"
                                                       "  Volume(20);\nend.")});
  EXPECT_EQ(shown.exitCode, 0) << shown.err.toStdString();
  // showmessage prints its text between the two success lines, and Volume(20) adds no output.
  EXPECT_EQ(shown.out, "*** Compilation succeeded ***\nb.avi\n*** Succesfully Executed ***\n");

  const ProcessResult bad = Run({"--script", Script("begin\n  Volume(20)\n  Volume(30);\nend.")});
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_TRUE(bad.out.startsWith("[Error] (3:3): ")) << bad.out.toStdString();
  EXPECT_TRUE(bad.out.endsWith("### Compilation Failed\n### Compilation not Ready\n"));

  const ProcessResult failing = Run({"--script", Script("var i: Integer;\nbegin\n  i := 1 div i;\nend.")});
  EXPECT_EQ(failing.exitCode, 1);
  // The script compiles, and the division fails only while it runs.
  EXPECT_TRUE(failing.out.contains("### Error while executing: [Runtime Error] (3:")) << failing.out.toStdString();

  EXPECT_EQ(Run({"--script", dir.filePath("missing.txt")}).exitCode, 1);
  // A timeout of 0 is refused as a usage error.
  EXPECT_EQ(Run({"--script", Script("begin end."), "--script-timeout", "0"}).exitCode, 2);
}

TEST_F(ActionsCommand, SetChangesAValueForThisRunOnly) {
  const ProcessResult set = Run({"--set", "Volume=7000", "--set", "selectwhenopen=true", "--list-actions"});
  ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
  EXPECT_TRUE(Block(set.out, "Volume").endsWith("Value: 7000"));
  EXPECT_TRUE(Block(set.out, "selectwhenopen").endsWith("Value: True"));
  // Out of its range: refused, not clamped (see SettingsTest for every bounded setting).
  EXPECT_EQ(Run({"--set", "Volume=20000", "--list-actions"}).exitCode, 2);
  const ProcessResult again = Run({"--list-actions"});
  EXPECT_TRUE(Block(again.out, "Volume").endsWith("Value: 5000"));
  EXPECT_FALSE(QDir(dir.filePath("config/Brisko")).exists());  // nothing written

  // A name no action has, or no value: a usage error before anything runs.
  const ProcessResult unknown = Run({"--set", "Volum=1", "--list-actions"});
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_TRUE(unknown.out.isEmpty());
  EXPECT_TRUE(unknown.err.contains("'Volum'"));
  EXPECT_EQ(Run({"--set", "Volume", "--list-actions"}).exitCode, 2);
  EXPECT_EQ(Run({"--set", "IncrustFont=Arial"}).exitCode, 2);  // fonts have no text form

  const ProcessResult window = Run({"--set", "fullscreen=true"});
  EXPECT_EQ(window.exitCode, 1);
  // fullscreen is a known action but needs the main window, so the run fails with code 1 instead
  // of a usage error.
  EXPECT_TRUE(window.err.contains("'fullscreen' needs the main window")) << window.err.toStdString();
}

// The per-user store as the window leaves it: one folder per key, its
// values in ".values.json".
TEST_F(ActionsCommand, ReadsTheStoredValuesAndNeverWritesThem) {
  const QString root = dir.filePath("config/Brisko/");
  QDir().mkpath(root + "Tavrin/UIForm");
  QDir().mkpath(root + "Stillsnap");
  const QByteArray window = R"({"values": [{"name": "Volume", "type": "dword", "data": 1234},
      {"name": "mirror", "type": "dword", "data": 0}, {"name": "DossierSave", "type": "sz", "data": "/data/"}]})";
  WriteBytes(root + "Tavrin/UIForm/.values.json", window);
  WriteBytes(root + "Stillsnap/.values.json", R"({"values": [{"name": "ExeName", "type": "sz", "data": "/opt/s"}]})");

  // The listing shows the stored values: a dword of 0 as False for mirror, sz data as text, and
  // the second key's value for FichierStillsnap.
  const ProcessResult r = Run({"--list-actions"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(Block(r.out, "Volume").endsWith("Value: 1234"));
  EXPECT_TRUE(Block(r.out, "mirror").endsWith("Value: False"));
  EXPECT_TRUE(Block(r.out, "DossierSave").endsWith("Value: /data/"));
  EXPECT_TRUE(Block(r.out, "FichierStillsnap").endsWith("Value: /opt/s"));
  // The file keeps its exact bytes, and no other entry, hidden ones included, appears beside
  // UIForm.
  EXPECT_EQ(ReadBytes(root + "Tavrin/UIForm/.values.json"), window);
  EXPECT_EQ(QDir(root + "Tavrin").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{"UIForm"});
}

TEST_F(ActionsCommand, SwitchWordsRunAfterEverythingElse) {
  // Setting words work with any of the +, / or - prefixes and in either case, and none of them
  // brings the main-window refusal.
  const ProcessResult setting = Run({"+so", "/sa", "-SO"});
  EXPECT_EQ(setting.exitCode, 0) << setting.err.toStdString();
  EXPECT_FALSE(setting.err.contains("needs"));

  const ProcessResult window = Run({"/vu=2", "quit"});
  EXPECT_EQ(window.exitCode, 1);
  // vu names the Vue action, which needs the main window, so the run ends with 1 even though quit
  // follows.
  EXPECT_TRUE(window.err.contains("'Vue' needs the main window")) << window.err.toStdString();

  // A command's word runs the command over the listed files: with none,
  // there is nothing to do, and it says so.
  const ProcessResult command = Run({"/1"});
  EXPECT_EQ(command.exitCode, 0);
  EXPECT_TRUE(command.err.contains("/1: nothing to run it on: no file is listed")) << command.err.toStdString();

  // After the list: the words run last, so the listing shows the defaults.
  const ProcessResult listed = Run({"/vu=2", "--list-actions"});
  EXPECT_EQ(listed.exitCode, 1);
  // Vue still shows 0 because /vu=2 runs after the listing; it then fails for lack of the main
  // window, hence exit code 1.
  EXPECT_TRUE(Block(listed.out, "Vue").endsWith("Value: 0"));

  EXPECT_EQ(Run({"quit"}).exitCode, 0);
  // An absolute path is no action word: with nothing to open it, a usage error.
  const ProcessResult path = Run({dir.filePath("clip.avi")});
  EXPECT_EQ(path.exitCode, 2);
  EXPECT_TRUE(path.err.contains("nothing to do"));
}

// Scripts from the command line are untrusted text: none of these may
// crash or run on.
TEST_F(ActionsCommand, HostileScriptsStopCleanly) {
  const QByteArray deep = "begin\n" + QByteArray(200000, '(') + "1" + QByteArray(200000, ')') + ";\nend.";
  const QByteArray nested = QByteArray("begin\n").repeated(50000) + QByteArray("end;\n").repeated(50000) + "end.";
  const QByteArray literal = "begin\n  showmessage('" + QByteArray(4 << 20, 'x') + "');\nend.";
  const QByteArray number = "begin\n  Volume(" + QByteArray(5000, '9') + ");\nend.";
  // Each of these must end in a compile failure, not a crash: 200000 nested parentheses, 50000
  // nested blocks, and a number of 5000 digits.
  for (const QByteArray& text : {deep, nested, number}) {
    const ProcessResult r = Run({"--script", Script(text)});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.contains("### Compilation Failed")) << r.out.left(300).toStdString();
  }
  const ProcessResult big = Run({"--script", Script(literal)});
  EXPECT_EQ(big.exitCode, 0);
  // The 4 MiB of x and its line end, then "*** Compilation succeeded ***" with its line end (30
  // bytes) and "*** Succesfully Executed ***" with its line end (29 bytes), add up to 4 MiB + 1 +
  // 30 + 29.
  EXPECT_EQ(big.out.size(), (4 << 20) + 60);  // the text and both success lines

  const ProcessResult endless =
      Run({"--script", Script("begin\n  while True do ;\nend."), "--script-timeout", "1"});
  EXPECT_EQ(endless.exitCode, 1);
  EXPECT_TRUE(endless.out.contains("### Error while executing: [Runtime Error]"));
  // The timeout stops the endless loop as a runtime error, and the reason goes to standard error.
  EXPECT_TRUE(endless.err.contains("stopped after 1 seconds")) << endless.err.toStdString();

  const ProcessResult sleeping =
      Run({"--script", Script("begin\n  sleep(4000000000);\nend."), "--script-timeout", "1"});
  EXPECT_EQ(sleeping.exitCode, 1);
  // A long sleep is cut off by the same one-second timeout and reported as cancelled.
  EXPECT_TRUE(sleeping.out.contains("Script cancelled"));

  const ProcessResult growing =
      Run({"--script", Script("var s: string;\nbegin\n  s := 'x';\n  repeat s := s + s until False;\nend.")});
  EXPECT_EQ(growing.exitCode, 1);
  // The string doubles on every pass, so the run must end with an error instead of growing without
  // bound.
  EXPECT_TRUE(growing.out.contains("### Error while executing: "));

  QByteArray garbage(70000, '\0');
  // 7919 is odd, so i*7919 modulo 256 passes through all 256 byte values in each block of 256,
  // giving NULs and invalid text in a fixed, repeatable pattern.
  for (int i = 0; i < garbage.size(); ++i) garbage[i] = char((i * 7919) & 0xFF);
  EXPECT_EQ(Run({"--script", Script(garbage)}).exitCode, 1);

  const QString huge = dir.filePath("huge.txt");
  QFile f(huge);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The file is one byte past 16 MiB and filled with zeros, so the size limit, not the content, is
  // what refuses it.
  ASSERT_TRUE(f.resize((qint64{16} << 20) + 1));
  f.close();
  const ProcessResult tooBig = Run({"--script", huge});
  EXPECT_EQ(tooBig.exitCode, 1);
  EXPECT_TRUE(tooBig.err.contains("may not exceed"));
}

}  // namespace
}  // namespace tavrin
