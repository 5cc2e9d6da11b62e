// Starts a program and watches its window from outside: finds the top-level X window whose
// _NET_WM_PID is the program's, samples its image until the content has stayed unchanged for a
// while (or a timeout) and prints, in milliseconds from the launch, when the window mapped, its
// first frame and that frame's colour, the first frame with content (more than one colour), the
// last change (settled), and the resident memory at 5 s (or when sampling ended, if later).
// Changes no wider than a text cursor are left out of "settled", so a blinking caret does not
// count as a change.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Xlib's default handler ends the process on an X error. The watched window can be unmapped or
// destroyed between any two calls here, so errors are swallowed and callers judge each request by
// its return value.
int ignoreXError(Display *, XErrorEvent *)
{
    return 0;
}

double millisSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Returns nothing when the property can't be read or isn't a single 32-bit cardinal, so such a
// window matches no process.
std::optional<unsigned long> windowPid(Display *display, Window window, Atom pidAtom)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    // Success alone doesn't mean the property exists: for a missing one the call succeeds with
    // type None. That is why type, format and count are tested before the data is read.
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) != Success ||
        !data)
        return std::nullopt;
    std::optional<unsigned long> pid;
    // Xlib hands out format 32 items as an array of long, whatever the size of long, so the value
    // is read as unsigned long and not as uint32_t.
    if (type == XA_CARDINAL && format == 32 && count == 1)
        pid = *reinterpret_cast<unsigned long *>(data);
    XFree(data);
    return pid;
}

// The largest viewable top-level window of the process, if it has one yet.
std::optional<Window> findWindow(Display *display, pid_t pid, Atom pidAtom)
{
    Window root = DefaultRootWindow(display);
    Window rootReturn = 0;
    Window parentReturn = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, root, &rootReturn, &parentReturn, &children, &count))
        return std::nullopt;
    std::optional<Window> best;
    long bestArea = 0;
    for (unsigned int i = 0; i < count; ++i) {
        const auto owner = windowPid(display, children[i], pidAtom);
        if (!owner || *owner != static_cast<unsigned long>(pid))
            continue;
        XWindowAttributes attributes;
        // A window can already carry the pid while still unmapped; skipping it keeps the mapped
        // time from being taken too early.
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        const long area = long(attributes.width) * attributes.height;
        // The strict comparison keeps the first of several windows with equal areas.
        if (area > bestArea) {
            bestArea = area;
            best = children[i];
        }
    }
    if (children)
        XFree(children);
    return best;
}

// Pixels lie row by row without padding, so pixel (x, y) is at y * width + x. Each holds just the
// low 24 bits of the X pixel value.
struct Frame {
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
};

std::optional<Frame> grab(Display *display, Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return std::nullopt;
    XImage *image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    // The window may have been unmapped since the check above; the request then fails and no image
    // comes back.
    if (!image)
        return std::nullopt;
    Frame frame;
    frame.width = image->width;
    frame.height = image->height;
    frame.pixels.resize(size_t(frame.width) * frame.height);
    // With 32 bits per pixel, rows are copied whole, one at a time because bytes_per_line may be
    // larger than width * 4. Other depths go through the slower XGetPixel.
    if (image->bits_per_pixel == 32) {
        for (int y = 0; y < frame.height; ++y)
            std::memcpy(&frame.pixels[size_t(y) * frame.width],
                        image->data + size_t(y) * image->bytes_per_line, size_t(frame.width) * 4);
    } else {
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x)
                frame.pixels[size_t(y) * frame.width + x] = uint32_t(XGetPixel(image, x, y));
    }
    XDestroyImage(image);
    // The top byte is not part of the colour in a 24-bit image and may hold anything. Left in, it
    // could make two frames that look the same compare as different.
    for (auto &p : frame.pixels)
        p &= 0xFFFFFFu;
    return frame;
}

bool uniform(const Frame &frame)
{
    for (uint32_t p : frame.pixels)
        if (p != frame.pixels.front())
            return false;
    return true;
}

// The width of the columns in which two frames of one size differ (0: equal).
int changedWidth(const Frame &a, const Frame &b)
{
    // Frames of different sizes can't be compared column by column, so a resize counts as a change
    // over the larger width: 800x600 to 800x650 gives 800.
    if (a.width != b.width || a.height != b.height)
        return a.width > b.width ? a.width : b.width;
    int left = a.width;
    int right = -1;
    for (int y = 0; y < a.height; ++y) {
        const uint32_t *ra = &a.pixels[size_t(y) * a.width];
        const uint32_t *rb = &b.pixels[size_t(y) * b.width];
        // Most rows are usually equal between two samples, so a whole-row comparison skips the
        // pixel loop for them.
        if (std::memcmp(ra, rb, size_t(a.width) * 4) == 0)
            continue;
        for (int x = 0; x < a.width; ++x) {
            if (ra[x] != rb[x]) {
                left = x < left ? x : left;
                right = x > right ? x : right;
            }
        }
    }
    // This is the span from the leftmost to the rightmost change: columns 10 to 13 give 4, which
    // the default cursor limit of 4 still ignores, while two small changes at columns 10 and 700
    // give 691.
    return right < 0 ? 0 : right - left + 1;
}

long residentKib(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // The number starts after the six characters of "VmRSS:"; strtol skips the blanks before
        // it and stops at the unit.
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

void usage()
{
    std::fprintf(
        stderr,
        "usage: startup_probe [--timeout-ms N] [--quiet-ms N] [--rss-ms N] [--pause-ms N] [--cursor-px N] "
        "-- program [args...]\n");
}

} // namespace

int main(int argc, char **argv)
{
    double timeoutMs = 15000;
    double quietMs = 1500;
    double rssMs = 5000;
    int cursorPx = 4;
    int pauseMs = 3;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") {
            ++i;
            break;
        }
        // Each option takes a value, so an option in last place is an error. "--" is tested
        // earlier because it has none. With "--quiet-ms 800 -- prog a", i ends at 4, the index of
        // prog.
        if (i + 1 >= argc) {
            usage();
            return 2;
        }
        if (arg == "--timeout-ms")
            timeoutMs = std::atof(argv[++i]);
        else if (arg == "--quiet-ms")
            quietMs = std::atof(argv[++i]);
        else if (arg == "--rss-ms")
            rssMs = std::atof(argv[++i]);
        else if (arg == "--pause-ms")
            pauseMs = std::atoi(argv[++i]);
        else if (arg == "--cursor-px")
            cursorPx = std::atoi(argv[++i]);
        else {
            usage();
            return 2;
        }
    }
    if (i >= argc) {
        usage();
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "startup_probe: no X display\n");
        return 2;
    }
    XSetErrorHandler(ignoreXError);
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);

    // The clock starts after the display is opened and before the fork, so the times include fork,
    // exec and loading, but not the probe's own connection setup.
    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        return 2;
    }
    if (child == 0) {
        // argv ends with a null pointer, so its tail from i on is already a valid argument list
        // for the program.
        execvp(argv[i], argv + i);
        std::perror("execvp");
        // Reached only if exec failed. _exit leaves the exit handlers and stdio buffers copied
        // from the parent alone.
        _exit(127);
    }

    std::optional<Window> window;
    std::optional<Frame> previous;
    double mappedAt = -1;
    double firstFrameAt = -1;
    double firstContentAt = -1;
    double settledAt = -1;
    uint32_t firstColour = 0;
    bool firstUniform = false;
    std::string frames;
    bool exited = false;
    // Sampling ends once the content has not changed for the quiet time, or at the timeout.
    while (millisSince(start) < timeoutMs &&
           !(firstContentAt >= 0 && millisSince(start) - settledAt > quietMs)) {
        int status = 0;
        // This call also reaps the child. From then on its pid may be reused, so the exited flag
        // keeps the code below from reading or signalling it.
        if (waitpid(child, &status, WNOHANG) == child) {
            exited = true;
            break;
        }
        if (!window) {
            // The search stops at the first match; a larger window opened later is not looked for.
            window = findWindow(display, child, pidAtom);
            if (!window) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            mappedAt = millisSince(start);
        }
        // A pause between samples leaves the X server to the program.
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        std::optional<Frame> frame = grab(display, *window);
        // The time is taken after the image has arrived, so it includes the cost of the grab.
        const double at = millisSince(start);
        if (!frame)
            continue;
        // The first frame has nothing to be compared with and counts as a change over its full
        // width, which normally sets settledAt as well.
        const int width = previous ? changedWidth(*previous, *frame) : frame->width;
        if (width == 0)
            continue;
        const bool flat = uniform(*frame);
        if (!previous) {
            firstFrameAt = at;
            firstUniform = flat;
            firstColour = frame->pixels.front();
        }
        if (!flat && firstContentAt < 0)
            firstContentAt = at;
        // A narrow change skips the settled time and the frame list, but the frame still becomes
        // the previous one, so the next comparison is with what was last on screen.
        if (width > cursorPx) {
            settledAt = at;
            char entry[48];
            if (flat)
                std::snprintf(entry, sizeof entry, "%s%.0f:#%06X", frames.empty() ? "" : ",", at,
                              unsigned(frame->pixels.front()));
            else
                std::snprintf(entry, sizeof entry, "%s%.0f:content", frames.empty() ? "" : ",", at);
            // The length is tested before appending, so the list can pass 400 characters by at
            // most one entry.
            if (frames.size() < 400)
                frames += entry;
        }
        previous = std::move(frame);
    }
    // Sampling often ends before the memory is due; the program is left running until that time so
    // that runs are compared at the same age.
    while (!exited && millisSince(start) < rssMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const long rss = exited ? -1 : residentKib(child);
    if (!exited) {
        kill(child, SIGTERM);
        int status = 0;
        // The program gets about two seconds (200 tries of 10 ms) to end after SIGTERM.
        for (int tries = 0; tries < 200 && waitpid(child, &status, WNOHANG) != child; ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Zero means the child is still running. If the loop has already reaped it, the call
        // returns -1 and no SIGKILL goes to a pid that is no longer ours.
        if (waitpid(child, &status, WNOHANG) == 0) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }
    }
    XCloseDisplay(display);
    char colour[16] = "none";
    // The "content" format has no conversion, so the colour argument is simply ignored for a first
    // frame of several colours.
    if (firstFrameAt >= 0)
        std::snprintf(colour, sizeof colour, firstUniform ? "#%06X" : "content", unsigned(firstColour));
    // A time of -1.0 means the event was not seen before sampling ended.
    std::printf("mapped=%.1f first_frame=%.1f first_colour=%s first_content=%.1f settled=%.1f rss_kib=%ld "
                "exited=%d frames=%s\n",
                mappedAt, firstFrameAt, colour, firstContentAt, settledAt, rss, exited ? 1 : 0,
                frames.empty() ? "-" : frames.c_str());
    // The result is 1 only when the program ended by itself during sampling; a timeout without a
    // window still returns 0.
    return exited ? 1 : 0;
}
