/*
 * Looks up case-insensitive names, first at one level and then along the chain of parent scopes.
 * Each name is keyed in lower case.
 */
#include "script/Scope.h"

namespace tavrin::script {

const Symbol* Scope::Find(const QString& name) const {
  const QString key = name.toLower();
  // The walk stops at the first level that has the key, so an inner declaration hides an outer
  // one.
  for (const Scope* s = this; s; s = s->parent_) {
    const auto it = s->symbols_.find(key);
    if (it != s->symbols_.end()) return &it->second;
  }
  return nullptr;
}

const Symbol* Scope::FindHere(const QString& name) const {
  const auto it = symbols_.find(name.toLower());
  return it == symbols_.end() ? nullptr : &it->second;
}

bool Scope::Add(Symbol symbol) {
  QString key = symbol.name.toLower();
  // emplace never replaces an entry, so a duplicate, in any case, leaves the first symbol and
  // returns false.
  return symbols_.emplace(std::move(key), std::move(symbol)).second;
}

}  // namespace tavrin::script
