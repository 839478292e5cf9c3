/*
 * Keeps named text properties in insertion order, one entry per name: writing a name already
 * present replaces its text in place.
 */
#include "media/MediaPropertyBag.h"

#include <algorithm>

namespace tavrin::media {

void MediaPropertyBag::Write(const QString& name, const QString& text) {
  const auto it = std::find_if(properties_.begin(), properties_.end(), [&](const auto& p) { return p.first == name; });
  if (it != properties_.end())
    it->second = text;
  else
    properties_.emplace_back(name, text);
}

}  // namespace tavrin::media
