/*
 * Makes thumbnails of a picture. DrawScaled paints it smoothly over the whole target.
 * DrawDeinterlacedSnapshot first removes the comb into a same-sized copy, using two temporary
 * masks, and then scales that copy the same way.
 */
#include "filters/PictureSnapshot.h"

#include "filters/DeinterlacePicture.h"

#include <QImage>
#include <QPainter>
#include <vector>

namespace tavrin::filters {

void DrawScaled(const QImage& picture, QImage& target) {
  if (picture.isNull() || target.isNull()) return;
  QPainter painter(&target);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target.rect(), picture);
}

bool DrawDeinterlacedSnapshot(const QImage& picture, QImage& target) {
  // Only 24-bit pictures are accepted, because the deinterlacing reads three bytes per pixel.
  if (picture.isNull() || target.isNull() || picture.depth() != 24) return false;
  const int w = picture.width(), h = picture.height();
  // The copy takes the source's size and format, so its rows hold the same pixel bytes.
  QImage snapshot(picture.size(), picture.format());
  if (snapshot.isNull()) return false;
  // The masks use one byte per pixel with unpadded rows, w bytes apart. For example, 720 x 576
  // gives 414,720 bytes each.
  std::vector<std::uint8_t> combMask(std::size_t(w) * std::size_t(h));
  std::vector<std::uint8_t> keptMask(combMask.size());
  // QImage rows run top-down, so the positive bytesPerLine serves directly as the stride.
  DeinterlacePicture(ConstPicture24{picture.constBits(), picture.bytesPerLine(), w, h},
                     Picture24{snapshot.bits(), snapshot.bytesPerLine(), w, h}, PictureMask{combMask.data(), w, w, h},
                     PictureMask{keptMask.data(), w, w, h});
  DrawScaled(snapshot, target);
  return true;
}

}  // namespace tavrin::filters
