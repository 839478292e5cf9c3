#pragma once
// The Microsoft Office formats (".xls", ".doc") through LibreOffice's
// headless converter: our own ODF document goes in, the converted one comes
// out. Each run has a profile folder of its own, so a LibreOffice that the
// user has open does not get in the way.
#include <QString>
#include <stdexcept>

namespace tavrin {

class OdfPackage;

enum class OfficeFormat { Xls, Doc };

// No office converter is installed.
class OfficeUnavailable : public std::runtime_error {
 public:
  OfficeUnavailable();
};

// True when LibreOffice's "soffice" is on the search path.
bool OfficeConverterAvailable();

// Writes `document` converted to `format` at `destination`, through
// temporary files beside it, so that a failure leaves nothing there. Throws
// OfficeUnavailable without the converter, IoError when the conversion or
// the destination fails.
void SaveConverted(const OdfPackage& document, OfficeFormat format, const QString& destination);

}  // namespace tavrin
