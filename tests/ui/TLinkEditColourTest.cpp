#include "ui/TLinkEdit.h"

#include <QTextCursor>
#include <gtest/gtest.h>

namespace {

// Text outside colour tags is shown in the control's own text colour, not
// in the greyed colour of a disabled control.
TEST(LinkEditColour, PlainTextTakesTheControlsTextColour) {
  TLinkEdit edit;
  QPalette palette = edit.palette();
  palette.setColor(QPalette::Active, QPalette::Text, QColor(10, 20, 30));
  palette.setColor(QPalette::Inactive, QPalette::Text, QColor(10, 20, 30));
  palette.setColor(QPalette::Disabled, QPalette::Text, QColor(150, 150, 150));
  edit.setPalette(palette);
  edit.SetRichText("plain<COLOR Red>red</COLOR>");
  QTextCursor cursor(edit.document());
  cursor.setPosition(1);
  EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(10, 20, 30));
  cursor.setPosition(7);
  EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(255, 0, 0));
  EXPECT_TRUE(edit.isEnabled());
}

}  // namespace
