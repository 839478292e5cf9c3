#pragma once
#include "script/Scope.h"

namespace tavrin::script {

// Declares the language's own names in `scope`: the built-in types, True,
// False and MaxInt, the built-ins typed by their arguments (Ord, Chr, Inc,
// Dec, Length, SetLength, High, Low, Abs) and the standard routines
// (IntToStr, StrToInt, StrToIntDef, FloatToStr, StrToFloat, IntToHex, Copy,
// Pos, Delete, Insert, UpperCase, LowerCase, Trim, Format, Round, Trunc).
void DeclareLibrary(Scope& scope);

}  // namespace tavrin::script
