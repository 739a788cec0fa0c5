// The transports that carry link frames between the console and the mixer: serial, UDP, TCP to
// the local mixer service, none and disabled, behind one set of operations. Received bytes reach
// the main thread through link_receive, which appends them to the receive ring.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "app/base/config.h"

class ByteRing;

enum LinkType : int32_t {
    LINK_SERIAL = 1,
    LINK_UDP = 2,
    LINK_TCP = 3,      // client to the local mixer service
    LINK_NONE = 4,     // every operation does nothing; receive yields 0 bytes
    LINK_DISABLED = 5, // set after an incompatible mixer answered; behaves like LINK_NONE
};

// The current transport: cfg::LINK_TYPE_DEFAULT at start; set to LINK_DISABLED at run time by the
// dispatcher. Change it only while the link is closed (except to LINK_DISABLED).
extern int32_t link_type;

// IPv4 address of the selected mixer in network byte order; 0 when none is selected (nothing
// is sent over UDP then). Written by the main thread, read by the UDP reader thread.
extern std::atomic<uint32_t> device_ip;

// Where the peers listen. Defaults from app/base/config.h; tests move them to free ports.
struct LinkPorts {
    uint16_t udp = cfg::MIXER_UDP_PORT;           // mixer UDP port (also where the local probe asks)
    uint16_t tcp = cfg::MIXER_TCP_PORT;           // local mixer service (TCP, 127.0.0.1)
    uint16_t probe_local = cfg::LOCAL_PROBE_PORT; // local port the probe and wait_datacenter bind to
};
LinkPorts& link_ports();

// Serial settings (used when link_type is LINK_SERIAL): a device path such as "/dev/ttyUSB0"
// (a bare name like "ttyUSB0" is looked up under /dev) and the baud rate.
extern std::string serial_port_name;
extern uint32_t serial_baud;

void link_open();
void link_close();
// Sends n bytes (one whole frame) on the current transport; then prints the "S: " hex trace when
// trace_send is on (also for LINK_NONE). Send errors are ignored.
void link_send(const uint8_t* bytes, size_t n);
// Builds one frame of cmd around the payload and sends it; false (nothing sent) when the payload
// is longer than a frame carries.
bool frame_send(uint8_t cmd, const uint8_t* payload, size_t n);
// Moves received bytes into the ring and returns how many; 0 when none or no transport is open.
// Never moves more than the ring has room for: the rest waits for the next call.
int link_receive(ByteRing& ring);

// Is a mixer service answering on this machine (three tries of 100 ms at 127.0.0.1)?
bool local_probe();
// Blocks until the local mixer service has answered three times; false only when the probe
// socket cannot be created or bound. No time limit.
bool wait_datacenter();

// Reader threads wake the main loop with link_wakeup (link_state.h) after queueing bytes.

// --- for tests and diagnostics ---

// Receives every frame link_send is given, whatever the transport (including LINK_NONE and UDP
// without a device), before it goes out; not called while the link is LINK_DISABLED, since
// nothing leaves the console then. An empty function removes the tap.
void link_set_send_tap(std::function<void(const uint8_t*, size_t)> tap);

// TCP connection state: 0 closed, 1 connecting, 2 connected (0 when TCP is not open).
int link_tcp_state();
// Connection attempts the TCP transport made since it was opened.
int link_tcp_attempts();

// Closes any open transport and restores link_type, device_ip, link_ports, the serial settings
// and the send tap to their start values.
void link_reset();
