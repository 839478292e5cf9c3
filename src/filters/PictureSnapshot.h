#pragma once
// A finished picture as the overlay keeps it for scene pictures and the
// clipboard: the comb of interlaced video removed, then scaled to the size
// asked for. Scaling alone would shrink the comb into every thumbnail.
class QImage;

namespace tavrin::filters {

// Draws `picture` scaled (smoothly) over the whole of `target`. Nothing for
// a null picture or target.
void DrawScaled(const QImage& picture, QImage& target);

// Draws `picture` (24 bits a pixel), deinterlaced, scaled over `target`.
// False, with `target` left as it was, when either is null or the picture
// is not a 24-bit one.
bool DrawDeinterlacedSnapshot(const QImage& picture, QImage& target);

}  // namespace tavrin::filters
