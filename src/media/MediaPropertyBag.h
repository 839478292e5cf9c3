#pragma once
// Named text properties handed to a stage: how the AVI multiplexer is given
// the INFO entries of the file it writes ("INFO/IBRK" and the like).
#include "media/HResult.h"

#include <QString>
#include <utility>
#include <vector>

namespace tavrin::media {

class MediaPropertyBag {
 public:
  // Sets a property, replacing its text when the name is already there.
  void Write(const QString& name, const QString& text);
  const std::vector<std::pair<QString, QString>>& Properties() const { return properties_; }

 private:
  std::vector<std::pair<QString, QString>> properties_;
};

// A stage that takes its settings from a property bag.
class PersistMediaPropertyBag {
 public:
  virtual ~PersistMediaPropertyBag() = default;
  virtual HRESULT Load(const MediaPropertyBag& bag) = 0;
};

}  // namespace tavrin::media
