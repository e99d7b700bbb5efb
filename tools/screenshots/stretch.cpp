#include "screenshots/stretch.hpp"

#include "platform/sharp_scale.hpp"

namespace kax::shots {

Image enlarge(const Image& image, Prescale p) {
    Image out(image.width * p.x, image.height * p.y);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) out.at(x, y) = image.at(x / p.x, y / p.y);
    }
    return out;
}

Image smooth_scale(const Image& image, PixelSize size) {
    Image out(size.width, size.height);
    smooth_resample(image.pixels, {image.width, image.height}, {1, 1}, size, out.pixels);
    return out;
}

Image as_shown(const Image& raster) {
    Image out(shown_picture_size.width, shown_picture_size.height);
    sharp_stretch(raster.pixels, shown_picture_size, out.pixels);
    return out;
}

}  // namespace kax::shots
