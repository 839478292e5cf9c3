/*
 * Declares the routines, types and constants that every script can use, and binds the routines to
 * a ScriptServices. The services hold the message and stop callbacks and the folder search state:
 * findfirst fills the list of names and the next index, findnext steps through them, and findclose
 * clears them. Each table entry is a declaration text plus a plain function that gets the services
 * and the call's arguments; DeclareScriptBuiltins wraps each one in a callback for the engine.
 */
#include "app/ScriptBuiltins.h"

#include "base/Paths.h"
#include "base/Trash.h"
#include "script/Engine.h"
#include "script/ScriptError.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <span>

namespace tavrin {
namespace {

using script::Value;

QString NextFound(ScriptServices& s) {
  // Once every name has been given, the result is an empty string.
  if (s.searchNext >= s.searchNames.size()) return {};
  // The folder already ends in "/", so "C:/x/" and "a.txt" give "C:/x/a.txt"; the index then moves
  // on to the next name.
  return s.searchFolder + s.searchNames[s.searchNext++];
}

QString FindFirst(ScriptServices& s, const QString& folder, QString mask) {
  // Every call restarts the search and drops the state of any earlier one.
  s.searchFolder = IncludeTrailingSlash(folder);
  s.searchNext = 0;
  // "*.*" is the usual way to ask for every name, also those without a dot.
  if (mask == u"*.*") mask = QStringLiteral("*");
  // Every kind of entry, hidden ones too; "." and ".." are no names of the
  // folder. Name filters ignore case, as masks always did.
  const QDir dir(s.searchFolder.isEmpty() ? QStringLiteral(".") : s.searchFolder);
  // An empty mask finds nothing, so findfirst gives an empty string; names are sorted by
  // QDir::Name.
  s.searchNames = mask.isEmpty() ? QStringList()
                                 : dir.entryList({mask}, QDir::AllEntries | QDir::Hidden | QDir::System |
                                                             QDir::NoDotAndDotDot,
                                                 QDir::Name);
  return NextFound(s);
}

void Sleep(const ScriptServices& s, qint64 milliseconds) {
  // Slices, so that a stop request (Ctrl-C, the time limit of a run) ends
  // a long wait too.
  QDeadlineTimer deadline(milliseconds);
  // The wait runs in slices of at most 50 ms, so a 120 ms sleep waits 50, 50 and then 20 ms, and a
  // sleep of 0 returns at once.
  while (!deadline.hasExpired()) {
    // The stop request is checked before each slice, and the thrown error ends the script run.
    if (s.stopRequested && s.stopRequested()) throw script::ScriptError(QStringLiteral("Script cancelled"));
    QThread::msleep(static_cast<unsigned long>(std::clamp<qint64>(deadline.remainingTime(), 0, 50)));
  }
}

// A plain function pointer keeps the table constant; the services are only bound when the routines
// are registered.
struct Routine {
  const char* declaration;
  // The arguments arrive in the order of the declaration's parameters, so a[0] is the first one.
  Value (*run)(ScriptServices& s, std::span<Value> a);
};

const Routine kRoutines[] = {
    {"function findfirst(dossier:widestring;masque:widestring):widestring;",
     [](ScriptServices& s, std::span<Value> a) { return Value(FindFirst(s, a[0].ToString(), a[1].ToString())); }},
    {"function findnext:widestring;", [](ScriptServices& s, std::span<Value>) { return Value(NextFound(s)); }},
    {"procedure findclose;",
     [](ScriptServices& s, std::span<Value>) {
       // After findclose, findnext gives an empty string until findfirst is called again.
       s.searchNames.clear();
       s.searchNext = 0;
       return Value();
     }},
    {"procedure showmessage(z:string);",
     [](ScriptServices& s, std::span<Value> a) {
       // Without a message callback, the message is dropped.
       if (s.showMessage) s.showMessage(a[0].ToString());
       return Value();
     }},
    {"procedure sleep(milli:Cardinal);",
     [](ScriptServices& s, std::span<Value> a) {
       Sleep(s, a[0].ToInteger());
       return Value();
     }},
    {"procedure processmessages;",
     [](ScriptServices&, std::span<Value>) {
       // Events are only processed when an application object exists.
       if (QCoreApplication::instance()) QCoreApplication::processEvents();
       return Value();
     }},
    {"procedure forcedirectories(dir:widestring);",
     [](ScriptServices&, std::span<Value> a) {
       // An empty path is skipped; mkpath also creates missing parent folders, and the script gets
       // no result either way.
       if (!a[0].ToString().isEmpty()) QDir().mkpath(a[0].ToString());
       return Value();
     }},
    {"function changefileext(fichier:widestring;ext:widestring):widestring;",
     [](ScriptServices&, std::span<Value> a) { return Value(ChangeFileExt(a[0].ToString(), a[1].ToString())); }},
    {"function deletefiletorecyclebin(fichier:widestring):Boolean;",
     [](ScriptServices&, std::span<Value> a) {
       // Read-only files need no clearing here: moving a name to the trash
       // depends on its folder's permissions only.
       const QString path = a[0].ToString();
       // An empty or missing path gives false without anything being moved.
       return Value(!path.isEmpty() && QFile::exists(path) && !MoveToTrash(path));
     }},
    {"procedure renamefile(oldfile,newname:widestring);",
     [](ScriptServices&, std::span<Value> a) {
       // A procedure gives the script no result to test, so a failed rename
       // stops it: the lines after it would work on a name that is not there.
       QFile file(a[0].ToString());
       // QFile::rename does not overwrite, so an existing target name also fails here and stops
       // the script.
       if (!file.rename(a[1].ToString()))
         throw script::ScriptError(
             QStringLiteral("Cannot rename %1 to %2: %3").arg(a[0].ToString(), a[1].ToString(), file.errorString()));
       return Value();
     }},
    {"function extractfilename(fichier:widestring):widestring;",
     [](ScriptServices&, std::span<Value> a) { return Value(ExtractFileName(a[0].ToString())); }},
    {"function extractfilepath(fichier:widestring):widestring;",
     [](ScriptServices&, std::span<Value> a) { return Value(ExtractFilePath(a[0].ToString())); }},
    {"function extractfileext(fichier:widestring):widestring;",
     [](ScriptServices&, std::span<Value> a) { return Value(ExtractFileExt(a[0].ToString())); }},
};

// Name and declaration, in an order where each type follows those it uses.
const std::pair<const char*, const char*> kTypes[] = {
    {"TAlignment", "(taLeftJustify, taRightJustify, taCenter)"},
    {"HResult", "LongInt"},
    {"TGUID", "record D1: LongWord; D2: Word; D3: Word; D4: array[0..7] of Byte; end;"},
    {"TCLSID", "TGUID"},
    {"TIID", "TGUID"},
    {"TPoint", "record x,y: Longint; end;"},
    {"TScrollBarKind", "(sbHorizontal, sbVertical)"},
    {"TScrollBarInc", "SmallInt"},
    {"TFormBorderStyle", "(bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin)"},
    {"TBorderStyle", "TFormBorderStyle"},
    {"TWindowState", "(wsNormal, wsMinimized, wsMaximized)"},
    {"TFormStyle", "(fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop)"},
    {"TPosition", "(poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter, "
                  "poMainFormCenter, poOwnerFormCenter)"},
    {"TPrintScale", "(poNone, poProportional, poPrintToFit)"},
    {"TCloseAction", "(caNone, caHide, caFree, caMinimize)"},
    {"TBorderIcon", "(biSystemMenu, biMinimize, biMaximize, biHelp)"},
    {"TBorderIcons", "set of TBorderIcon"},
    {"THELPCONTEXT", "Longint"},
    {"TRect", "record Left, Top, Right, Bottom: Integer; end;"},
    {"TEditCharCase", "(ecNormal, ecUpperCase, ecLowerCase)"},
    {"TScrollStyle", "(ssNone, ssHorizontal, ssVertical, ssBoth)"},
    {"TComboBoxStyle", "(csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable)"},
    {"TCheckBoxState", "(cbUnchecked, cbChecked, cbGrayed)"},
    {"TListBoxStyle", "(lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable)"},
    {"TScrollCode", "(scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll)"},
    {"TEOwnerDrawState", "(odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault, odHotLight, "
                         "odInactive, odNoAccel, odNoFocusRect, odReserved1, odReserved2, odComboBoxEdit)"},
    {"TTextLayout", "( tlTop, tlCenter, tlBottom )"},
    {"TOwnerDrawState", "set of TEOwnerDrawState"},
    {"TSHORTCUT", "WORD"},
    {"TSavePreferences", "(spRegistre,spPortable,spNone)"},
    // The graphics types: colours as the platform's 0x00BBGGRR values
    // (system colours are negative), font styles, pens and brushes.
    {"TColor", "-$7FFFFFFF-1..$7FFFFFFF"},
    {"TFontStyle", "(fsBold, fsItalic, fsUnderline, fsStrikeOut)"},
    {"TFontStyles", "set of TFontStyle"},
    {"TFontPitch", "(fpDefault, fpVariable, fpFixed)"},
    {"TPenStyle", "(psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame)"},
    {"TPenMode", "(pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot, "
                 "pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor)"},
    {"TBrushStyle", "(bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross)"},
};

// The value is 64-bit so that Longint and TColor values both fit it.
struct Constant {
  const char* name;
  const char* type;
  qint64 value;
};

// The colour values use the 0x00BBGGRR form, so clRed is 0x0000FF and clBlue is 0xFF0000.
const Constant kConstants[] = {
    {"clMoneyGreen", "Integer", 0xC0DCC0},
    {"clSkyBlue", "Integer", 0xF0CAA6},
    {"clCream", "Integer", 0xF0FBFF},
    {"SecsPerDay", "Longint", 86400},
    {"MSecPerDay", "Longint", 86400000},
    {"clBlack", "TColor", 0x000000},
    {"clMaroon", "TColor", 0x000080},
    {"clGreen", "TColor", 0x008000},
    {"clOlive", "TColor", 0x008080},
    {"clNavy", "TColor", 0x800000},
    {"clPurple", "TColor", 0x800080},
    {"clTeal", "TColor", 0x808000},
    {"clGray", "TColor", 0x808080},
    {"clSilver", "TColor", 0xC0C0C0},
    {"clRed", "TColor", 0x0000FF},
    {"clLime", "TColor", 0x00FF00},
    {"clYellow", "TColor", 0x00FFFF},
    {"clBlue", "TColor", 0xFF0000},
    {"clFuchsia", "TColor", 0xFF00FF},
    {"clAqua", "TColor", 0xFFFF00},
    {"clLtGray", "TColor", 0xC0C0C0},
    {"clDkGray", "TColor", 0x808080},
    {"clWhite", "TColor", 0xFFFFFF},
    {"clNone", "TColor", 0x1FFFFFFF},
    {"clDefault", "TColor", 0x20000000},
};

}  // namespace

// A refused declaration does not stop the rest; ok only records that one failed.
bool DeclareScriptBuiltins(script::Engine& engine, ScriptServices& services) {
  bool ok = true;
  for (const Routine& r : kRoutines) {
    // The function pointer is copied out of the entry so that the callback holds its own copy of
    // it.
    const auto run = r.run;
    ok &= engine
              .RegisterRoutine(QString::fromLatin1(r.declaration),
                               [&services, run](std::span<Value> a) { return run(services, a); })
              .Ok();
  }
  // Types are declared before the constants, some of which are typed TColor.
  for (const auto& [name, declaration] : kTypes)
    ok &= engine.RegisterType(QString::fromLatin1(name), QString::fromLatin1(declaration)).Ok();
  for (const Constant& c : kConstants)
    ok &= engine.RegisterConstant(QString::fromLatin1(c.name), QString::fromLatin1(c.type), Value(c.value)).Ok();
  return ok;
}

}  // namespace tavrin
