/*
 * Makes an image of the shown size and lets sharp_stretch fill it from the raster's pixels.
 */
#include "screenshots/stretch.hpp"

#include "platform/geometry.hpp"
#include "platform/sharp_scale.hpp"

namespace kax::shots {

Image as_shown(const Image& raster) {
    Image out(shown_picture_size.width, shown_picture_size.height);
    sharp_stretch(raster.pixels, shown_picture_size, out.pixels);
    return out;
}

}  // namespace kax::shots
