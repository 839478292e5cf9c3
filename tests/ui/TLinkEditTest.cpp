#include "ui/TLinkEdit.h"

#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <gtest/gtest.h>

namespace {

// The format of the character after document position `position`.
QTextCharFormat FormatAt(const TLinkEdit& edit, int position) {
  QTextCursor cursor(edit.document());
  cursor.setPosition(position + 1);
  return cursor.charFormat();
}

// The middle of the character at document position `position`, in viewport
// coordinates.
QPoint MiddleOf(TLinkEdit& edit, int position) {
  QTextCursor left(edit.document());
  left.setPosition(position);
  QTextCursor right(edit.document());
  right.setPosition(position + 1);
  const QRect a = edit.cursorRect(left);
  const QRect b = edit.cursorRect(right);
  return {(a.x() + b.x()) / 2, a.center().y()};
}

struct LinkEditFixture : ::testing::Test {
  LinkEditFixture() {
    edit.resize(400, 200);
    edit.show();
  }
  TLinkEdit edit;
};

TEST_F(LinkEditFixture, BoldRunsLinesAndAlignment) {
  edit.SetRichText("<B>abcd</B>efg<BR CENTER>second<BR>third");
  EXPECT_EQ(edit.toPlainText(), "abcdefg\nsecond\nthird");
  for (int i = 0; i < 7; ++i) EXPECT_EQ(FormatAt(edit, i).fontWeight() == QFont::Bold, i < 4) << i;
  const QTextDocument* document = edit.document();
  EXPECT_EQ(document->blockCount(), 3);
  EXPECT_TRUE(document->findBlockByNumber(0).blockFormat().alignment() & Qt::AlignHCenter);
  EXPECT_FALSE(document->findBlockByNumber(1).blockFormat().alignment() & Qt::AlignHCenter);
}

TEST_F(LinkEditFixture, ColoursSizesAndLiteralBrackets) {
  edit.SetRichText("<COLOR Navy>a</COLOR><COLOR NAVY>b<COLOR nosuch>c</COLOR>");
  EXPECT_EQ(FormatAt(edit, 0).foreground().color(), QColor(0, 0, 128));
  EXPECT_EQ(FormatAt(edit, 1).foreground().color(), QColor(0, 0, 128));
  EXPECT_EQ(FormatAt(edit, 2).foreground().color(), QColor(0, 0, 128));

  // A size that is no number is shown at the control's size, as is the text
  // after the closing tag.
  edit.SetRichText("<SIZE 20>x</SIZE><SIZE big>y</SIZE>z");
  const double own = FormatAt(edit, 2).fontPointSize();
  EXPECT_EQ(FormatAt(edit, 0).fontPointSize(), 20);
  EXPECT_EQ(FormatAt(edit, 1).fontPointSize(), own);

  // In "a<<b>c" the second "<" stands inside the tag: it is shown, and the
  // tag is still B.
  edit.SetRichText(QStringLiteral("a<<b>c"));
  EXPECT_EQ(edit.toPlainText(), "a<c");
  EXPECT_EQ(FormatAt(edit, 2).fontWeight(), QFont::Bold);

  edit.SetRichText({});
  EXPECT_TRUE(edit.toPlainText().isEmpty());
}

TEST_F(LinkEditFixture, ClickOnAnElementGivesItsTargetAsWritten) {
  edit.SetRichText("one<BR>see <URL https://Example.org/Page>here</URL> and "
                   "<LINK closeOptions>there</LINK> <MAIL a@b.c>open");
  QSignalSpy urls(&edit, &TLinkEdit::UrlClick);
  QSignalSpy links(&edit, &TLinkEdit::CustomLinkClick);
  QSignalSpy mails(&edit, &TLinkEdit::MailClick);
  const int lineTwo = edit.document()->findBlockByNumber(1).position();

  // "here" starts at 4 on the second line; the element is underlined navy
  // and the text after it is back to plain.
  EXPECT_TRUE(FormatAt(edit, lineTwo + 4).fontUnderline());
  EXPECT_EQ(FormatAt(edit, lineTwo + 4).foreground().color(), QColor(0, 0, 128));
  EXPECT_FALSE(FormatAt(edit, lineTwo + 8).fontUnderline());

  QTest::mouseClick(edit.viewport(), Qt::LeftButton, {}, MiddleOf(edit, lineTwo + 5));
  ASSERT_EQ(urls.size(), 1);
  EXPECT_EQ(urls[0][0].toString(), "https://Example.org/Page");

  QTest::mouseClick(edit.viewport(), Qt::LeftButton, {}, MiddleOf(edit, lineTwo + 14));
  ASSERT_EQ(links.size(), 1);
  EXPECT_EQ(links[0][0].toString(), "closeOptions");

  // Outside every element, and on an element never closed: nothing.
  QTest::mouseClick(edit.viewport(), Qt::LeftButton, {}, MiddleOf(edit, lineTwo + 1));
  QTest::mouseClick(edit.viewport(), Qt::LeftButton, {}, MiddleOf(edit, lineTwo + 21));
  EXPECT_EQ(urls.size() + links.size() + mails.size(), 2);
}

TEST_F(LinkEditFixture, HintHandlerSetsTheHintOverItsElement) {
  edit.SetRichText("x <LINK closeAbout>close</LINK>");
  edit.SetCustomLinkHint([](const QString& target) { return "hint for " + target; });
  QTest::mouseMove(edit.viewport(), MiddleOf(edit, 3));
  EXPECT_EQ(edit.toolTip(), "hint for closeAbout");
  QTest::mouseMove(edit.viewport(), MiddleOf(edit, 0));
  EXPECT_TRUE(edit.toolTip().isEmpty());
}

}  // namespace
