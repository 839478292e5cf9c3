/*
 * Shows the About page for real and checks its text, and checks its links by clicking them in the
 * text widget's viewport. The fixture swaps the manager's URL opener for one that records each
 * URL, ties the About view to the page's visibility, then checks the About action so the page is
 * shown.
 */
#include "app/TCheckAction.h"
#include "app/TKtAppliMan.h"
#include "ui/AboutPage.h"
#include "ui/TLinkEdit.h"

#include <QTest>
#include <QTextCursor>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

using tavrin::TKtAppliMan;

// The middle of the first character of `text` in the page, in viewport
// coordinates.
QPoint PointOf(TLinkEdit& edit, const QString& text) {
  const int at = int(edit.toPlainText().indexOf(text));
  EXPECT_GE(at, 0) << text.toStdString();
  QTextCursor cursor(edit.document());
  cursor.setPosition(at);
  const QRect left = edit.cursorRect(cursor);
  cursor.setPosition(at + 1);
  const QRect right = edit.cursorRect(cursor);
  // x is the midpoint of the cursor rectangles before and after the first character, so the click
  // lands inside that character rather than on its edge.
  return {(left.x() + right.x()) / 2, left.center().y()};
}

struct AboutPageFixture : ::testing::Test {
  // manager is declared before page, so it is built first and can be handed to the page here.
  AboutPageFixture() : page(manager) {
    manager.OpenUrl = [this](const QUrl& url) {
      opened.append(url.toString());
      return true;
    };
    manager.SetPageView(tavrin::AppPage::About, [this](bool shown) { page.setVisible(shown); });
    manager.caAbout->SetChecked(true);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&page));
  }
  void Click(const QString& text) {
    QTest::mouseClick(page.Text()->viewport(), Qt::LeftButton, {}, PointOf(*page.Text(), text));
  }
  TKtAppliMan manager;
  AboutPage page;
  QStringList opened;
};

TEST_F(AboutPageFixture, ShowsTheProgramAndTheMaker) {
  const QString text = page.Text()->toPlainText();
  EXPECT_TRUE(text.contains("Tavrin"));
  EXPECT_TRUE(text.contains("version 8.3.7"));
  EXPECT_TRUE(text.contains(manager.HomePageUrl));
  EXPECT_TRUE(text.contains(manager.MakerEmail));
}

TEST_F(AboutPageFixture, ItsLinksOpenThePagesAndCloseTheAboutPage) {
  Click(manager.HomePageUrl);
  Click(manager.MakerEmail);
  ASSERT_EQ(opened.size(), 2);
  EXPECT_EQ(opened[0], QUrl(manager.HomePageUrl).toString());
  EXPECT_TRUE(opened[1].startsWith("mailto:" + manager.MakerEmail + "?subject=About Tavrin"));

  // This link unchecks the About action, which hides the page through the view callback.
  Click("click here");
  EXPECT_FALSE(manager.caAbout->isChecked());
  EXPECT_FALSE(page.isVisible());
}

}  // namespace
