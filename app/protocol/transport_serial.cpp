// Serial transport: the host serial driver's reader thread queues bytes; the main thread moves
// them into the receive ring.
#include "app/base/log.h"
#include "app/protocol/link_frame.h"
#include "app/protocol/link_state.h"
#include "app/protocol/thread_queue.h"
#include "app/protocol/transport.h"
#include "app/protocol/transport_ops.h"
#include "platform/posix/host_serial.h"

namespace {

// Lives on the heap from open to close, so the queue keeps one address while the reader thread
// uses it.
struct SerialLink {
    SerialPort* port = nullptr;
    ThreadQueue queue;
};

SerialLink* g_serial = nullptr;

void serial_link_open() {
    g_serial = new SerialLink;
    g_serial->port = serial_open(serial_port_name.c_str(), serial_baud);
    // g_serial stays set with a null port: sends are then skipped and receive finds an empty
    // queue.
    if (!g_serial->port) {
        log_printf("open serial port '%s' fail\r\n", serial_port_name.c_str());
        return;
    }
    ThreadQueue* queue = &g_serial->queue;
    // Runs on the driver's reader thread, the queue's only producer. Bytes are queued before the
    // wakeup so that the woken main loop finds them. Whatever exceeds the queue's free room is
    // dropped.
    serial_set_callback(g_serial->port, [queue](SerialPort*, const uint8_t* bytes, size_t n) {
        queue->push(bytes, n);
        link_wakeup();
    });
    log_printf("open serial port '%s' success!\r\n", serial_port_name.c_str());
}

void serial_link_close() {
    if (!g_serial) return;
    serial_close(g_serial->port); // stops the reader before the queue goes
    delete g_serial;
    g_serial = nullptr;
}

void serial_link_send(const uint8_t* bytes, size_t n) {
    if (g_serial && g_serial->port) serial_write(g_serial->port, bytes, n);
}

// Main thread only, as the queue allows a single consumer.
int serial_link_receive(ByteRing& ring) {
    return g_serial ? link_move_step(g_serial->queue, ring) : 0;
}

} // namespace

const LinkOps& link_ops_serial() {
    static const LinkOps ops{serial_link_open, serial_link_close, serial_link_send, serial_link_receive};
    return ops;
}
