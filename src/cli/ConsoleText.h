#pragma once
// Text to the console: UTF-8 on stdout, "tavrin-cli: " messages on stderr.

class QString;

namespace tavrin::cli {

void PrintOut(const QString& text);  // as is, no newline added
void PrintErr(const QString& text);  // "tavrin-cli: " + text + newline

}  // namespace tavrin::cli
