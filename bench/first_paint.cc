// Watches the X server for the first frame of the launcher's page in a window, from outside: the
// program under test is left as it is. Started before that program, it says "ready" once it
// listens; then it waits for a top-level window to be mapped, reads the band of the window that
// holds the logo and the status pill over and over, and prints the CLOCK_MONOTONIC time (ns) of
// the first read that showed both, or nothing (and fails) if they did not show in time.
//
//   first_paint [--timeout-ms N] [--poll-ms N] [--save DIR]
//
// --save writes each distinct frame read, as DIR/<ms since the window was mapped>.ppm, for a
// reader checking what was counted as the first frame.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "bench/page_frame.h"

namespace {

int64_t now_ns() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

void sleep_ms(int ms) {
  timespec t{ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&t, nullptr);
}

// An application's own window, not a menu or tooltip, large enough to hold the page.
bool is_page_window(Display* display, Window window) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes)) return false;
  return !attributes.override_redirect && attributes.map_state == IsViewable &&
         attributes.width >= kova::bench::kPageWidth &&
         attributes.height >= kova::bench::kPageHeight;
}

// The first page window mapped by the deadline; 0 if none.
Window wait_for_window(Display* display, int64_t deadline) {
  while (now_ns() < deadline) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && is_page_window(display, event.xmap.window)) {
        return event.xmap.window;
      }
    }
    sleep_ms(1);
  }
  return 0;
}

// Reads what the screen shows of the window as 8-bit RGB rows; false once the window is gone.
// The screen's copy, not the window's own: a web view's child surfaces may not be in the latter.
bool read_frame(Display* display, Window window, kova::bench::Frame& frame) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes)) return false;
  int left = 0, top = 0;
  Window child = 0;
  const Window root = DefaultRootWindow(display);
  XTranslateCoordinates(display, window, root, 0, 0, &left, &top, &child);
  XImage* image = XGetImage(display, root, left + kova::bench::kBandLeft, top,
                            kova::bench::kBandWidth, attributes.height, AllPlanes, ZPixmap);
  if (!image) return false;
  frame.width = image->width;
  frame.height = image->height;
  frame.rgb.resize(static_cast<size_t>(frame.width) * frame.height * 3);
  const bool direct = image->bits_per_pixel == 32 && image->red_mask == 0xff0000 &&
                      image->green_mask == 0xff00 && image->blue_mask == 0xff;
  uint8_t* out = frame.rgb.data();
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      unsigned long pixel =
          direct ? reinterpret_cast<const uint32_t*>(image->data + y * image->bytes_per_line)[x]
                 : XGetPixel(image, x, y);
      *out++ = (pixel >> 16) & 0xff;
      *out++ = (pixel >> 8) & 0xff;
      *out++ = pixel & 0xff;
    }
  }
  XDestroyImage(image);
  return true;
}

void save_frame(const std::string& folder, int64_t ms, const kova::bench::Frame& frame) {
  std::string path = folder + "/" + std::to_string(ms) + ".ppm";
  if (FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fprintf(file, "P6\n%d %d\n255\n", frame.width, frame.height);
    std::fwrite(frame.rgb.data(), 1, frame.rgb.size(), file);
    std::fclose(file);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int timeout_ms = 30000;
  int poll_ms = 4;
  std::string save;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--timeout-ms")) {
      timeout_ms = std::atoi(argv[i + 1]);
    } else if (!std::strcmp(argv[i], "--poll-ms")) {
      poll_ms = std::atoi(argv[i + 1]);
    } else if (!std::strcmp(argv[i], "--save")) {
      save = argv[i + 1];
    } else {
      std::fprintf(stderr, "usage: first_paint [--timeout-ms N] [--poll-ms N] [--save DIR]\n");
      return 2;
    }
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "first_paint: no display\n");
    return 1;
  }
  // Without a window manager a top-level window is the root's child: its mapping shows here.
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  std::puts("ready");
  std::fflush(stdout);

  const int64_t deadline = now_ns() + int64_t{timeout_ms} * 1000000;
  Window window = wait_for_window(display, deadline);
  if (!window) return 1;
  const int64_t mapped = now_ns();
  kova::bench::Frame frame;
  std::vector<uint8_t> last;
  while (now_ns() < deadline) {
    const int64_t read_at = now_ns();
    if (!read_frame(display, window, frame)) return 1;
    if (frame.rgb != last) {
      if (!save.empty()) save_frame(save, (read_at - mapped) / 1000000, frame);
      if (kova::bench::shows_logo_and_pill(frame)) {
        // The frame was on screen by the time the read ended; it was not yet at the last read.
        std::printf("%lld\n", static_cast<long long>(now_ns()));
        return 0;
      }
      last = frame.rgb;
    }
    sleep_ms(poll_ms);
  }
  return 1;
}
