/*
 * Writes zero-length name properties straight to the X server for a top-level window whose title
 * is empty, and leaves the window untouched where XCB is not compiled in or Qt is not running on
 * X11.
 */
#include "WindowTitle.h"

#include <QGuiApplication>
#include <QWidget>

#ifdef TOVEK_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

namespace ui {

#ifdef TOVEK_HAVE_XCB
namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    // A failed request yields a null reply and so XCB_ATOM_NONE; free() accepts null as well.
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

}  // namespace
#endif

void showTitleAsItIs(QWidget* window) {
    if (!window->isWindow() || !window->windowTitle().isEmpty() || !window->windowHandle()) return;
#ifdef TOVEK_HAVE_XCB
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) return;
    // Both names the window managers read, the modern one and the old one, set empty.
    xcb_connection_t* connection = x11->connection();
    // winId() creates a native window where none exists; the windowHandle() test above returns
    // before that can happen.
    const auto id = xcb_window_t(window->winId());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atom(connection, "_NET_WM_NAME"),
                        atom(connection, "UTF8_STRING"), 8, 0, nullptr);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        0, nullptr);
    xcb_flush(connection);
#endif
}

}  // namespace ui
