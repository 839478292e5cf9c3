/*
 * Holds the base destructor and TakeError, which returns the error and empties it.
 */
#include "app/TPreferencesMan.h"

#include <utility>

namespace tavrin {

TPreferencesMan::~TPreferencesMan() = default;

QString TPreferencesMan::TakeError() { return std::exchange(error_, QString()); }

}  // namespace tavrin
