/*
 * Puts a picture on the X root window, tells whether one is up and reads it back. The functions
 * share no state in the program: what links them is the pixmap id stored in the root window's
 * properties on the server, which PublishRootImage writes last and the other two start from.
 * Publishing opens a raw display and gives up its pixmap to the server, while reading goes through
 * an X11Connection held under its lock.
 */
#include "host/platform/x11/root_image.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

#include "host/platform/x11/x11_connection.h"

namespace host::platform::x11 {

namespace {

// Reads one pixmap id from a root property; nullopt when the property is missing or has another
// type, format or length. Xlib hands out format 32 items as unsigned long, eight bytes each on
// 64-bit systems, so the cast must not be to a 32-bit type.
std::optional<Pixmap> PixmapProperty(Display* display, Window root, const char* name)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<Pixmap> pixmap;
    if (XGetWindowProperty(display, root, XInternAtom(display, name, False), 0, 1, False, XA_PIXMAP, &type, &format,
                           &count, &after, &data) == Success &&
        data && type == XA_PIXMAP && format == 32 && count == 1) {
        pixmap = *reinterpret_cast<const unsigned long*>(data);
    }
    // Xlib may have allocated a buffer even when the checks above rejected the property.
    if (data) {
        XFree(data);
    }
    return pixmap;
}

} // namespace

bool PublishRootImage(const QString& displayName, const QImage& picture)
{
    // A connection of its own: it closes with RetainPermanent, which keeps the pixmap after we exit.
    X11Connection::installErrorHandler();
    // A null name makes Xlib use $DISPLAY. The temporary byte array lives until the call returns,
    // which is long enough.
    Display* display = XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.toLocal8Bit().constData());
    if (!display) {
        return false;
    }
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    const int depth = DefaultDepth(display, screen);
    Visual* visual = DefaultVisual(display, screen);
    const int width = DisplayWidth(display, screen);
    const int height = DisplayHeight(display, screen);

    // RGB32 takes four bytes a pixel, matching the 32-bit padding and the row length given to
    // XCreateImage below.
    QImage image = picture.convertToFormat(QImage::Format_RGB32);
    // The picture is not scaled but laid at the top left, cut off where it is too large and black
    // where it is too small. On a 1920 x 1080 screen a 1280 x 1200 picture loses 120 rows and
    // leaves 640 black columns at the right.
    if (image.width() != width || image.height() != height) {
        QImage sized(width, height, QImage::Format_RGB32);
        sized.fill(Qt::black);
        for (int y = 0; y < std::min(height, image.height()); ++y) {
            std::copy_n(reinterpret_cast<const quint32*>(image.constScanLine(y)), std::min(width, image.width()),
                        reinterpret_cast<quint32*>(sized.scanLine(y)));
        }
        image = std::move(sized);
    }

    const Pixmap pixmap = XCreatePixmap(display, root, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                        static_cast<unsigned>(depth));
    GC gc = XCreateGC(display, pixmap, 0, nullptr);
    // Strips keep each request under the server's request size.
    const int rowsPerStrip = std::max(1, (1 << 20) / std::max(1, width));
    for (int top = 0; top < height; top += rowsPerStrip) {
        const int rows = std::min(rowsPerStrip, height - top);
        XImage* strip = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                                     reinterpret_cast<char*>(image.scanLine(top)), static_cast<unsigned>(width),
                                     static_cast<unsigned>(rows), 32, static_cast<int>(image.bytesPerLine()));
        if (!strip) {
            break;
        }
        XPutImage(display, pixmap, gc, strip, 0, 0, 0, top, static_cast<unsigned>(width), static_cast<unsigned>(rows));
        // XDestroyImage would otherwise free a pointer into the middle of the picture.
        strip->data = nullptr; // the QImage owns the pixels
        XDestroyImage(strip);
    }
    XFreeGC(display, gc);

    // The previous setter kept its pixmap alive by RetainPermanent; killing that client frees it.
    const auto oldRoot = PixmapProperty(display, root, "_XROOTPMAP_ID");
    const auto oldSetter = PixmapProperty(display, root, "ESETROOT_PMAP_ID");
    // Only when both properties name the same pixmap was it left by a setter following this
    // convention. A lone or differing id may belong to a client still at work, which XKillClient
    // would end.
    if (oldRoot && oldSetter && *oldRoot == *oldSetter && *oldRoot != pixmap) {
        XKillClient(display, *oldRoot);
    }

    // Both get the same id, which is what the check above looks for when the next picture is
    // published.
    for (const char* name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"}) {
        XChangeProperty(display, root, XInternAtom(display, name, False), XA_PIXMAP, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pixmap), 1);
    }
    // Setting the background alone repaints nothing; XClearWindow makes the new one visible.
    XSetWindowBackgroundPixmap(display, root, pixmap);
    XClearWindow(display, root);
    // Has to come before the close: by default the server frees a client's pixmaps when its
    // connection ends.
    XSetCloseDownMode(display, RetainPermanent);
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

bool RootImageShown(const X11Connection& connection)
{
    auto guard = connection.lock();
    const auto pixmap = connection.windowProperty(connection.root(), "_XROOTPMAP_ID");
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    // The property can outlast its pixmap, so the server is asked for the geometry; XGetGeometry
    // gives 0 when the id names nothing.
    return pixmap && XGetGeometry(connection.display(), *pixmap, &root, &x, &y, &width, &height, &border, &depth);
}

std::optional<QImage> ReadRootImage(const QString& displayName)
{
    auto connection = X11Connection::open(displayName.isEmpty() ? nullptr : displayName.toLocal8Bit().constData());
    if (!connection) {
        return std::nullopt;
    }
    // Declared after the connection, so it unlocks before the connection closes.
    auto guard = connection->lock();
    Display* display = connection->display();
    const auto pixmap = PixmapProperty(display, connection->root(), "_XROOTPMAP_ID");
    if (!pixmap) {
        return std::nullopt;
    }
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (!XGetGeometry(display, *pixmap, &root, &x, &y, &width, &height, &border, &depth)) {
        return std::nullopt;
    }
    XImage* pixels = XGetImage(display, *pixmap, 0, 0, width, height, AllPlanes, ZPixmap);
    if (!pixels) {
        return std::nullopt;
    }
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
    // 32-bit pixels in the server's usual layout are QImage's RGB32 already; anything else pixel by pixel.
    const bool direct = pixels->bits_per_pixel == 32 && pixels->red_mask == 0xFF0000 && pixels->green_mask == 0xFF00 &&
        pixels->blue_mask == 0xFF && pixels->byte_order == LSBFirst;
    if (direct) {
        for (int row = 0; row < image.height(); ++row) {
            // Rows are found by the server's bytes_per_line, which need not equal QImage's row
            // length.
            const auto* from = reinterpret_cast<const quint32*>(pixels->data + row * pixels->bytes_per_line);
            auto* to = reinterpret_cast<quint32*>(image.scanLine(row));
            for (int col = 0; col < image.width(); ++col) {
                // The server leaves the top byte undefined, while RGB32 expects it to be 0xFF.
                to[col] = 0xFF000000u | from[col];
            }
        }
    } else {
        for (int row = 0; row < static_cast<int>(height); ++row) {
            auto* line = reinterpret_cast<quint32*>(image.scanLine(row));
            for (int col = 0; col < static_cast<int>(width); ++col) {
                // XGetPixel allows for the image's own pixel size and byte order, at the cost of a
                // call for each pixel.
                line[col] = 0xFF000000u | static_cast<quint32>(XGetPixel(pixels, col, row));
            }
        }
    }
    XDestroyImage(pixels);
    return image;
}

} // namespace host::platform::x11
