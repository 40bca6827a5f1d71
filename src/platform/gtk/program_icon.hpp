#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "platform/gtk/status_notifier_item.hpp"
#include "platform/shell/page_source.hpp"

namespace brinkel::platform {

// The program's picture, the page's logo; null when the page has none. The caller owns it.
GdkPixbuf* load_program_icon(PageSource const& pages);

// The picture as the notification area takes it, at `side` pixels square.
ArgbPixmap argb_pixmap_from_pixbuf(GdkPixbuf* pixbuf, int side);

} // namespace brinkel::platform
