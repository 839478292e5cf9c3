#include "base/Markup.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace {

// Any text put into markup through EscapeMarkup shows as it is, between
// tags of its own, and starts no tag, element or line break.
TEST(EscapeMarkup, AnyTextShowsAsItIs) {
  const char* const texts[] = {
      "plain",   "<",          "<<",          "a<b>c",   "<br>",      "<url http://x>click</url>",
      "tail <",  "> alone",    "<B",          "<<>",     "",          "<link closeAbout>x</link>",
  };
  for (const char* raw : texts) {
    const QString text = QString::fromUtf8(raw);
    const QString markup = QStringLiteral("<B>") + EscapeMarkup(text) + QStringLiteral("</B>x");
    const MarkupDocument document = ParseMarkup(markup, {});
    EXPECT_EQ(document.text, text + QStringLiteral("x")) << raw;
    EXPECT_TRUE(document.elements.isEmpty()) << raw;
    // The tag after the text still works: "x" is not bold, the text is.
    ASSERT_FALSE(document.runs.isEmpty()) << raw;
    EXPECT_FALSE(document.runs.back().attributes.bold) << raw;
    if (!text.isEmpty()) {
      EXPECT_TRUE(document.runs.front().attributes.bold) << raw;
    }
    EXPECT_EQ(MarkupToPlainText(markup), text + QStringLiteral("x")) << raw;
  }
}

// Element hit-testing counts the escaped text as the plain text does, so a
// link after it is found where it is shown.
TEST(EscapeMarkup, ElementsAfterEscapedTextAreHitWhereTheyAreShown) {
  const QString markup = EscapeMarkup(u"a<b") + QStringLiteral("<link go>xy</link>");
  EXPECT_EQ(HitTestElement(markup, 2).target, QString());
  EXPECT_EQ(HitTestElement(markup, 3).target, QStringLiteral("go"));
  EXPECT_EQ(HitTestElement(markup, 4).target, QStringLiteral("go"));
  EXPECT_EQ(HitTestElement(markup, 5).target, QString());
}

}  // namespace
}  // namespace tavrin
