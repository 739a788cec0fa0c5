// Baud rates that termios has no constant for (128000, the console's default, is one of them):
// Linux takes any rate through the termios2 interface. Kept in its own file because its kernel
// header cannot be included together with <termios.h>.
#include <cstdint>

#if defined(__linux__)
#include <asm/ioctls.h>
#include <asm/termbits.h>

extern "C" int ioctl(int fd, unsigned long request, ...);

bool serial_set_any_baud(int fd, uint32_t baud) {
    struct termios2 tio {};
    if (ioctl(fd, TCGETS2, &tio) != 0) return false;
    tio.c_cflag &= ~static_cast<tcflag_t>(CBAUD);
    tio.c_cflag |= BOTHER;
    tio.c_ispeed = baud;
    tio.c_ospeed = baud;
    return ioctl(fd, TCSETS2, &tio) == 0;
}

uint32_t serial_get_any_baud(int fd) {
    struct termios2 tio {};
    if (ioctl(fd, TCGETS2, &tio) != 0) return 0;
    return tio.c_ospeed;
}
#else
bool serial_set_any_baud(int, uint32_t) {
    return false;
}
uint32_t serial_get_any_baud(int) {
    return 0;
}
#endif
