/*
 * Opens a serial device and sets its line up in two separate steps, leaving the descriptor to the
 * caller.
 */
#include "common/frontpanelport.h"

#include <cstdio>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

int openFrontPanelPort(const char* path)
{
    const int fd = ::open(path, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        perror("open_port: Unable to open /dev/ttymxc1 - ");
        return -1;
    }
    return fd;
}

bool setupFrontPanelLine(int fd)
{
    struct termios options = {};
    // Settings not named below keep their present values.
    tcgetattr(fd, &options);
    tcflush(fd, TCIOFLUSH);
    cfsetispeed(&options, B115200);
    cfsetospeed(&options, B115200);
    // CSIZE covers several bits, so it is cleared before CS8 goes in.
    options.c_cflag &= ~(CSIZE | CSTOPB | PARENB);
    options.c_cflag |= CS8;
    options.c_iflag &= ~INPCK;
    options.c_lflag &= ~(ICANON | ECHO | ECHOE | ISIG);
    if (tcsetattr(fd, TCSANOW, &options) != 0) {
        perror("---set com fail--");
        return false;
    }
    return true;
}
