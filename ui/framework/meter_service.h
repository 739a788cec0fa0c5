// The meters of one page (or one view of a page): every 50 ms the meter words of its meters are
// read, every 20 ms each meter moves one step towards its byte's level. Both run only between
// start() (page shown) and stop() (page hidden), and read and show nothing unless the meter
// stream is open (app/protocol/meters.h); closed, the meters fall to zero.
#pragma once

#include "app/model/param_ids.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <vector>

class MeterService : public QObject {
    Q_OBJECT
public:
    explicit MeterService(QObject* parent = nullptr);

    // One meter drawn from the high or low byte of a meter word; set gets 0..120.
    void add(ParamId word, bool high_byte, std::function<void(int value)> set);
    // A meter showing the louder of two words' bytes (the same byte of each); other PARAM_NONE: add.
    void add_merged(ParamId word, ParamId other, bool high_byte, std::function<void(int value)> set);
    void clear();
    void start();
    void stop();
    bool running() const { return step_timer_.isActive(); }
    size_t size() const { return meters_.size(); }

    // One tick of each timer (the timers call these; tests and benchmarks may too).
    void request_pass();
    void step_pass();

private:
    struct Meter {
        ParamId word;
        ParamId other; // PARAM_NONE, or a second word whose byte may be louder
        bool high;
        std::function<void(int)> set;
        int shown = 0;
    };
    std::vector<Meter> meters_;
    void add_word(ParamId word);
    std::vector<ParamId> words_; // distinct words, in first-added order
    QTimer request_timer_, step_timer_;
};
