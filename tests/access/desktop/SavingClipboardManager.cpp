// A clipboard manager that keeps the clipboard's text only when its owner asks it to (the freedesktop
// SAVE_TARGETS request), and then owns the clipboard with that text. Unlike the desktop's managers, which
// also copy every clipboard by themselves and put it back when its owner goes away, it shows whether a
// process handed its clipboard over. Says "ready" on standard output once it owns CLIPBOARD_MANAGER; ends
// when standard input closes.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <cstdio>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {

// Runs a single-threaded X11 loop in which one window owns the manager selection and, after a
// successful save, the clipboard too. A save takes two steps: onRequest records the request and
// asks the clipboard's owner for its text, and onConverted later stores that text, answers the
// recorded request and claims the clipboard. From then on onRequest serves the stored text to
// whoever pastes, until a SelectionClear event reports a new owner. The globals carry this state
// between events, and main must set the display, window and atoms before any handler runs.
Display* display;
Window window;
Atom clipboard, manager, saveTargets, targets, utf8, incoming;

struct Request {
    Window requestor = None;
    Atom selection = None, target = None, property = None;
    Time time = CurrentTime;
};
// A requestor of None means that no save is waiting for its text.
Request pendingSave;
std::string saved;
bool owning = false;

// Completes a selection request. A property of None in the reply tells the requestor it was
// refused, so on success the data must already be in the property when this is called.
void notify(const Request& request, bool done) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.property = done ? request.property : None;
    reply.xselection.time = request.time;
    XSendEvent(display, request.requestor, False, NoEventMask, &reply);
}

void onRequest(const XSelectionRequestEvent& event) {
    // A requestor may leave the property as None, an older convention in which the target's name
    // serves as the property.
    const Request request{event.requestor, event.selection, event.target,
                          event.property != None ? event.property : event.target, event.time};
    if (event.selection == manager && event.target == saveTargets) {
        pendingSave = request;
        // The text arrives later as a SelectionNotify event, so the save is answered from
        // onConverted and not here.
        XConvertSelection(display, clipboard, utf8, incoming, window, event.time);
        return;
    }
    if (event.selection == clipboard && owning && event.target == targets) {
        const Atom offered[] = {targets, utf8};
        // Format 32 makes Xlib read an array of longs, which is what Atom is, even where a long
        // has 64 bits; the 2 counts elements, not bytes.
        XChangeProperty(display, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(offered), 2);
        notify(request, true);
        return;
    }
    if (event.selection == clipboard && owning && event.target == utf8) {
        // With format 8 the length counts UTF-8 bytes, not characters: "été" is sent as 5.
        XChangeProperty(display, request.requestor, request.property, utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(saved.data()), int(saved.size()));
        notify(request, true);
        return;
    }
    notify(request, false);
}

void onConverted(const XSelectionEvent& event) {
    if (pendingSave.requestor == None)
        return;
    bool done = false;
    if (event.property != None) {
        Atom type;
        int format;
        unsigned long count, left;
        unsigned char* data = nullptr;
        // The length is in 32-bit units, so 1 << 20 reads up to 4 MiB. True deletes the property
        // once it has been read to its end.
        if (XGetWindowProperty(display, window, incoming, 0, 1 << 20, True, AnyPropertyType, &type, &format,
                               &count, &left, &data) == Success &&
            data) {
            saved.assign(reinterpret_cast<char*>(data), count);
            XFree(data);
            done = true;
        }
    }
    notify(pendingSave, done);
    pendingSave = {};
    if (done) {
        // The server can ignore this call without an error, so ownership is read back before the
        // text is offered.
        XSetSelectionOwner(display, clipboard, window, CurrentTime);
        owning = XGetSelectionOwner(display, clipboard) == window;
    }
}

} // namespace

int main() {
    display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    clipboard = XInternAtom(display, "CLIPBOARD", False);
    manager = XInternAtom(display, "CLIPBOARD_MANAGER", False);
    saveTargets = XInternAtom(display, "SAVE_TARGETS", False);
    targets = XInternAtom(display, "TARGETS", False);
    utf8 = XInternAtom(display, "UTF8_STRING", False);
    incoming = XInternAtom(display, "CORVANE_TEST_SAVED", False);
    XSetSelectionOwner(display, manager, window, CurrentTime);
    if (XGetSelectionOwner(display, manager) != window)
        return 1;
    XFlush(display);
    std::puts("ready");
    std::fflush(stdout);
    pollfd watched[2] = {{ConnectionNumber(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    for (;;) {
        // Xlib may already hold events in its own queue, where poll cannot see them, so the queue
        // is emptied before each wait.
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == SelectionRequest)
                onRequest(event.xselectionrequest);
            else if (event.type == SelectionNotify)
                onConverted(event.xselection);
            else if (event.type == SelectionClear && event.xselectionclear.selection == clipboard)
                owning = false;
        }
        XFlush(display);
        if (poll(watched, 2, -1) < 0)
            return 1;
        if (watched[1].revents) {
            char buffer[64];
            // Input bytes are discarded; only end of file or a read error ends the process.
            if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
                return 0;
        }
    }
}
