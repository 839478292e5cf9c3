// Settings as the command line sees them: the bounds each one has in the
// action table, and the display settings that reach what is printed.
#include "app/ActionTable.h"
#include "filters/InlaySettings.h"
#include "filters/Tdv_Superposer.h"
#include "filters/Tdv_sceneDetect.h"
#include "support/TestSupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace tavrin {
namespace {

using namespace test;

class Settings : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  // A home of its own: no stored settings of the user are read.
  ProcessResult Run(const QStringList& args) {
    return RunProgram(CliPath(), args, {"HOME=" + dir.path(), "XDG_CONFIG_HOME=" + dir.filePath("config")});
  }
  QTemporaryDir dir;
};

// What the overlay keeps a setting to: the value it holds after being given
// `v`.
using Clamp = std::function<int(filters::Tdv_Superposer&, int)>;

// Every bounded setting of the table: --help shows its bounds, --set refuses
// a value just outside them and takes the bounds themselves, and where the
// overlay draws the setting it clamps to the same bounds.
TEST_F(Settings, BoundedSettingsKeepToTheBoundsOfTheirRow) {
  const std::map<QString, Clamp> drawn = {
      {"IncrustX", [](auto& o, int v) { o.SetPosX(v); return o.PosX(); }},
      {"IncrustY", [](auto& o, int v) { o.SetPosY(v); return o.PosY(); }},
      {"BorderSize", [](auto& o, int v) { o.SetBorderSize(v); return o.BorderSize(); }},
  };
  const ProcessResult help = Run({"--help"});
  ASSERT_EQ(help.exitCode, 0);
  const QString helpText = QString::fromUtf8(help.out);
  filters::Tdv_sceneDetect detector;
  filters::Tdv_Superposer overlay(detector);
  int bounded = 0;
  for (const ActionRow& row : MainActionRows()) {
    if (!row.range) continue;
    ++bounded;
    const QString name = row.scriptName;
    const IntRange r = *row.range;
    SCOPED_TRACE(name.toStdString());
    EXPECT_TRUE(helpText.contains(QString("\n  %1=%2-%3 ").arg(name).arg(r.min).arg(r.max)));
    for (const int outside : {r.min - 1, r.max + 1}) {
      const ProcessResult set = Run({"--set", QString("%1=%2").arg(name).arg(outside), "--list-actions"});
      EXPECT_EQ(set.exitCode, 2);
      EXPECT_TRUE(set.out.isEmpty());  // nothing ran
      EXPECT_TRUE(QString::fromUtf8(set.err).contains(QString("from %1 to %2").arg(r.min).arg(r.max)))
          << set.err.toStdString();
    }
    const ProcessResult low = Run({"--set", QString("%1=%2").arg(name).arg(r.min), "--set",
                                   QString("%1=%2").arg(name).arg(r.max), "--list-actions"});
    EXPECT_EQ(low.exitCode, 0) << low.err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(low.out).contains(QString("procedure %1(const aInteger:integer);\n    Switch:    N/A\n    Value: %2\n").arg(name).arg(r.max)));
    if (const auto it = drawn.find(name); it != drawn.end()) {
      EXPECT_EQ(it->second(overlay, r.max + 1), r.max);
      EXPECT_EQ(it->second(overlay, r.min - 1), r.min);
      EXPECT_EQ(it->second(overlay, r.max), r.max);
    }
  }
  EXPECT_GE(bounded, int(drawn.size()));
  EXPECT_EQ(Run({"--set", "Volume=loud"}).exitCode, 2);  // no number at all

  // The overrides of --snapshot show the bounds the overlay keeps to.
  const std::pair<const char*, Clamp> options[] = {
      {"--inlay-x X", drawn.at("IncrustX")},
      {"--inlay-border PIXELS", drawn.at("BorderSize")},
      {"--inlay-align N", [](auto& o, int v) { o.SetAlignment(v); return o.Alignment(); }},
  };
  for (const auto& [option, clamp] : options) {
    SCOPED_TRACE(option);
    const qsizetype start = helpText.indexOf(QString("\n  ") + option);
    ASSERT_GE(start, 0);
    const QString line = helpText.mid(start + 1, helpText.indexOf('\n', start + 1) - start - 1);
    EXPECT_TRUE(line.endsWith(QString(" (%1-%2)").arg(clamp(overlay, -1000000)).arg(clamp(overlay, 1000000))))
        << line.toStdString();
  }
}

// The pattern the display settings give datecodes reaches the information
// panel (its modification time too) and the scene lines of the same run.
TEST_F(Settings, TheDatecodePatternReachesInfoAndScenes) {
  const QString video = CopyClip("type2_pal.avi", dir.path());
  const QString pattern = "FormatAfficherDatecode=yyyy-mm-dd hh:nn:ss";
  const ProcessResult info = Run({"--set", pattern, "--info", video});
  ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
  const QString infoText = QString::fromUtf8(info.out);
  EXPECT_TRUE(infoText.contains("Datecode   : 2025-06-14 10:20:30\n")) << infoText.toStdString();
  EXPECT_TRUE(infoText.contains(QRegularExpression(R"(\nModified : \d{4}-\d\d-\d\d \d\d:\d\d:\d\d\n)")))
      << infoText.toStdString();

  const ProcessResult scenes = Run({"--set", pattern, "--scenes", video});
  ASSERT_EQ(scenes.exitCode, 0) << scenes.err.toStdString();
  EXPECT_TRUE(QString::fromUtf8(scenes.out).contains(", 2025-06-14 10:20:30, 01.02.03.04")) << scenes.out.toStdString();

  // Without --set: the table's default pattern, which is not this one.
  const ProcessResult plain = Run({"--info", video});
  ASSERT_EQ(plain.exitCode, 0);
  EXPECT_FALSE(QString::fromUtf8(plain.out).contains("2025-06-14"));
  EXPECT_TRUE(QString::fromUtf8(plain.out).contains("2025"));
}

}  // namespace
}  // namespace tavrin
