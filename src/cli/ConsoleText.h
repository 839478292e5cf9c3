#pragma once
// Text to the console: UTF-8 on stdout, "tavrin-cli: " messages on stderr.

class QString;

namespace tavrin::media {
struct StageFailure;
}

namespace tavrin::cli {

void PrintOut(const QString& text);  // as is, no newline added
void PrintErr(const QString& text);  // "tavrin-cli: " + text + newline
// The failure's text, then in brackets which stage did what.
void PrintFailure(const media::StageFailure& failure);

}  // namespace tavrin::cli
