/*
 * Shows the about text in a fixed-size framed panel through a read-only link editor, and routes
 * its three kinds of link to the application manager. Markup builds the text from the manager's
 * title, home page and mail address plus the build's version and language. Fill puts that text
 * into the editor, once at construction and again whenever it is called.
 */
#include "ui/AboutPage.h"

#include "app/TKtAppliMan.h"
#include "app/TNopeAction.h"
#include "base/Markup.h"
#include "base/Version.h"
#include "ui/TLinkEdit.h"

#include <QVBoxLayout>

using tavrin::EscapeMarkup;
using tavrin::TKtAppliMan;

AboutPage::AboutPage(TKtAppliMan& manager, QWidget* parent) : QFrame(parent), manager_(manager) {
  setObjectName(QStringLiteral("AboutFrame"));
  setFrameShape(QFrame::StyledPanel);
  setFixedSize(520, 330);
  auto* layout = new QVBoxLayout(this);
  text_ = new TLinkEdit(this);
  text_->setReadOnly(true);
  text_->setFrameShape(QFrame::NoFrame);
  // Text cannot be selected or edited; link clicks arrive through the editor's signals connected
  // below.
  text_->setTextInteractionFlags(Qt::NoTextInteraction);
  text_->setFont(QFont(QStringLiteral("Arial"), 10));
  text_->SetUseInternalCursor(true);
  // Every custom link shows the manager's close hint, whatever its target, while web and mail
  // links show their own target.
  const auto closeHint = [](const QString&) { return QString::fromLatin1(TKtAppliMan::kCloseHint); };
  text_->SetCustomLinkHint(closeHint);
  text_->SetUrlHint([](const QString& target) { return target; });
  text_->SetMailHint([](const QString& target) { return target; });
  layout->addWidget(text_);

  connect(text_, &TLinkEdit::UrlClick, this, [this](const QString& target) {
    // OpenUrl may be unset, in which case a web link click does nothing.
    if (manager_.OpenUrl) manager_.OpenUrl(QUrl(target));
  });
  // The mail link's target is ignored; the manager's e-mail action decides what happens.
  connect(text_, &TLinkEdit::MailClick, this, [this](const QString&) { manager_.naEMail->Trigger(); });
  // Custom links, such as closeAbout in the last line, pass their target to the manager.
  connect(text_, &TLinkEdit::CustomLinkClick, this, [this](const QString& target) { manager_.LinkClicked(target); });
  Fill();
}

AboutPage::~AboutPage() = default;

QString AboutPage::Markup(const TKtAppliMan& manager) {
  const QString center = QStringLiteral("<br center>");
  // Example: element("mail", target) gives <mail target>escaped target</mail>, with only the shown
  // text escaped.
  const auto element = [](const char* kind, const QString& target) {
    return QStringLiteral("<%1 %2>%3</%1>").arg(QLatin1String(kind), target, EscapeMarkup(target));
  };
  QString m;
  m += center;
  // The title is escaped so that any markup characters in it show as text.
  m += QStringLiteral("<size 20><b><color Navy>") + EscapeMarkup(manager.Title) + QStringLiteral("</color></b></size>") +
       center;
  m += QStringLiteral("<size 11>version ") + QLatin1String(tavrin::kVersionText) + QStringLiteral(" (") +
       QLatin1String(tavrin::kLanguageCode) + QStringLiteral(")</size>") + center;
  m += center;
  m += QStringLiteral("<i>Datecode, timecode and scenes of DV camcorder videos in AVI files</i>") + center;
  m += center;
  m += QStringLiteral("Visit my website: ") + element("url", manager.HomePageUrl) + center;
  m += QStringLiteral("Write to me: ") + element("mail", manager.MakerEmail) + center;
  m += center;
  m += QStringLiteral("<b>Built with</b>") + center;
  m += QStringLiteral("Qt ") + element("url", QStringLiteral("https://www.qt.io")) + center;
  m += QStringLiteral("FFmpeg ") + element("url", QStringLiteral("https://ffmpeg.org")) + center;
  m += QStringLiteral("libzip ") + element("url", QStringLiteral("https://libzip.org")) + center;
  m += center;
  m += QStringLiteral("<size 8><b><i><color Maroon>Type F11 to close this page or <link closeAbout>click "
                      "here</link>.</color></i></b></size>") +
       center;
  return m;
}

void AboutPage::Fill() { text_->SetRichText(Markup(manager_)); }
