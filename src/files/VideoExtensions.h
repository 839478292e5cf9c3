#pragma once
// The one rule for which files the lists take, shared by the window's list
// and tavrin-cli's: AVI, and the DV files the AVI reader opens as a type 1
// AVI (raw DV, DV in MOV or MKV). Which of them are readable is the
// record's business; this is only the name.
#include <QString>

namespace tavrin {

// `ext` with its dot (".avi"), in any letter case.
bool IsVideoExtension(const QString& ext);
// ".avi, .dv, .dif, .mov or .mkv", for the texts that name them.
QString VideoExtensionsText();
// The file dialogs' filter of every one of them: "DV videos (*.avi *.dv ...)".
QString VideoFilesFilter();

}  // namespace tavrin
