/*
 * Turns the page's PNG logo into a pixbuf, and a pixbuf into the square ARGB picture that a tray
 * item carries. The two functions are separate steps: the first gives its caller a reference to
 * release, the second only reads its argument and leaves it with the caller. Both answer a failure
 * with nothing, either a null pointer or a pixmap of size 0 by 0.
 */
#include "platform/gtk/program_icon.hpp"

#include <span>

namespace brinkel::platform {

GdkPixbuf* load_program_icon(PageSource const& pages)
{
    auto served = pages.serve("/logo.png", BodyCoding::identity);
    // A missing asset is answered with the page shell, which is no picture.
    if (!served || served->content_type != "image/png")
        return nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (loader == nullptr)
        return nullptr;
    GdkPixbuf* picture = nullptr;
    if (gdk_pixbuf_loader_write(loader, reinterpret_cast<guchar const*>(served->body.data()), served->body.size(),
                                nullptr)
        && gdk_pixbuf_loader_close(loader, nullptr)) {
        picture = gdk_pixbuf_loader_get_pixbuf(loader);
        // The loader owns the pixbuf it returns, so without a reference of our own the picture
        // would die with the loader below.
        if (picture != nullptr)
            g_object_ref(picture);
    } else {
        (void)gdk_pixbuf_loader_close(loader, nullptr);
    }
    g_object_unref(loader);
    return picture;
}

ArgbPixmap argb_pixmap_from_pixbuf(GdkPixbuf* pixbuf, int side)
{
    if (pixbuf == nullptr)
        return {};
    GdkPixbuf* scaled = gdk_pixbuf_scale_simple(pixbuf, side, side, GDK_INTERP_BILINEAR);
    if (scaled == nullptr)
        return {};
    GdkPixbuf* with_alpha = gdk_pixbuf_add_alpha(scaled, FALSE, 0, 0, 0);
    g_object_unref(scaled);
    if (with_alpha == nullptr)
        return {};
    int const stride = gdk_pixbuf_get_rowstride(with_alpha);
    guchar const* pixels = gdk_pixbuf_read_pixels(with_alpha);
    std::vector<std::uint8_t> rgba;
    rgba.reserve(static_cast<std::size_t>(side * side * 4));
    // Row by row, because the stride may be wider than the pixels: at side 22 each row gives 88
    // bytes and its padding is skipped.
    for (int row = 0; row < side; ++row)
        rgba.insert(rgba.end(), pixels + row * stride, pixels + row * stride + side * 4);
    g_object_unref(with_alpha);
    return argb_pixmap_from_rgba(rgba, side, side);
}

} // namespace brinkel::platform
