// Encoder and +/- button stepping: one step up or down of a parameter, along the step table of
// its unit (fader law, thresholds, ratios, frequencies, gains, Q) or linearly.
#pragma once

#include <cstdint>
#include <span>

#include "app/model/param_ids.h"

// The fader law in dB, 61 entries from -120 (read as -inf, raw level 0) to +10. The fader
// widget's position law uses the same points.
inline constexpr int FADER_TABLE_SIZE = 61;
std::span<const double> fader_table_db();

// The step table of a unit in display units, empty for units stepped linearly:
// 3 gain 0..60, 10 threshold -80..0 step 0.5, 12 ratio, 15/16 fader law, 20/21/22/25 frequency,
// 23/26 EQ gain -12..+12 step 0.1, 24/27 Q.
std::span<const double> step_table(int unit);

// The index of the table entry closest to v: 0 below the first entry, the last above the last
// entry, otherwise the closer neighbour, a tie going to the upper one. -1 for an empty table.
int step_table_nearest(std::span<const double> table, double v);

// The new raw word after one step. direction > 0 is up, <= 0 down (switches: >= 0 is on).
// mode: 0 normal; level words: 1 moves the off flag (bit 14), 2 the P mark (bit 15), other modes
// leave the value unchanged; filter codes: 0 steps the type, 1 the slope. The effect type
// matters for effect parameters 1 and 2 only.
uint16_t param_step_from(ParamId id, uint16_t raw, int direction, int mode, int fx_type);
