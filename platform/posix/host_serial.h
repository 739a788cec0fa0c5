// Serial port driver on POSIX (termios): raw 8N1 without handshake, a reader thread that hands
// received bytes to a callback in chunks of at most 256 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

struct SerialPort;
// Runs on the reader thread.
using SerialCallback = std::function<void(SerialPort* port, const uint8_t* bytes, size_t n)>;

// Opens a character device by path ("/dev/ttyUSB0"; a bare name "ttyUSB0" means /dev/ttyUSB0)
// at the given baud rate, 8 data bits, no parity, one stop bit, no flow control, and starts its
// reader thread. Null when the name is not a device path, the device cannot be opened or
// configured, or it is not a terminal.
SerialPort* serial_open(const char* name, uint32_t baud);
// Bytes that arrive before a callback is installed are dropped.
void serial_set_callback(SerialPort* port, SerialCallback callback);
// Writes every byte (waits until written); false on error or when the port is gone.
bool serial_write(SerialPort* port, const uint8_t* bytes, size_t n);
// Stops the reader thread and closes the device. Accepts null.
void serial_close(SerialPort* port);
// False once the device disappeared (the reader thread closed it).
bool serial_is_open(const SerialPort* port);
