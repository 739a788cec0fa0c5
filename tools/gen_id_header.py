#!/usr/bin/env python3
"""Writes app/protocol/id_32ch.h: one enumerator name per parameter id 0..4989, in id order.

The console reads that header (only in write-trace mode) to print symbolic names of the ids it
sends; an enumerator's position is its id, so the list must stay complete and in order and end
with ID_M0_END at position 4989. Ids 4990 and above (DCA, mute and channel groups, strip colours
and icons, device settings) have no name.

Usage: tools/gen_id_header.py [output path]   (default: app/protocol/id_32ch.h of this checkout)
"""
import os
import sys

NAMED_COUNT = 4990
LAST_NAME = "ID_M0_END"

# Field names per owner. A field whose meaning nothing in the console relies on keeps a neutral
# name after its field code (F37), so that a trace still says which field of which channel it is.
BUS_SENDS = ["AUX%02d" % (b + 1) for b in range(16)] + ["MAIN_L", "MAIN_R"]


def eq_band_fields(first_field, bands, first_word, band_prefix, number_from=1):
    out = {}
    for b in range(bands):
        f = first_field + 4 * b
        tag = "%s%d" % (band_prefix, b + number_from)
        out[f] = "%s_%s" % (tag, first_word)
        out[f + 1] = tag + "_FREQ"
        out[f + 2] = tag + "_GAIN"
        out[f + 3] = tag + "_Q"
    return out


def input_fields():
    f = {
        1: "PHANTOM",
        2: "GATE_ON",
        3: "GATE_THRESHOLD",
        8: "GAIN",
        9: "POLARITY",
        10: "ON",
        11: "PAN",
        12: "FADER",
        31: "CUE",
        32: "CUE2",
        39: "COMP_ON",
        40: "COMP_RATIO",
        41: "COMP_ATTACK",
        42: "COMP_RELEASE",
        43: "COMP_THRESHOLD",
        45: "COMP_GAIN",
        46: "EQ_ON",
        48: "HPF_TYPE",
        49: "HPF_FREQ",
        50: "LPF_TYPE",
        51: "LPF_FREQ",
    }
    for i, dest in enumerate(BUS_SENDS):
        f[13 + i] = "SEND_" + dest
    for u in range(4):
        f[33 + u] = "SEND_FX%d" % (u + 1)
    f.update(eq_band_fields(52, 5, "RAW", "EQ"))
    return [f.get(code, "F%02d" % code) for code in range(72)]


def bus_fields():
    f = {
        72: "FADER",
        73: "POLARITY",
        74: "ON",
        75: "FBC",
        77: "DELAY",
        78: "COMP_ON",
        79: "COMP_RATIO",
        80: "COMP_ATTACK",
        81: "COMP_RELEASE",
        82: "COMP_THRESHOLD",
        83: "COMP_GAIN",
        84: "CUE",
        85: "CUE2",
        87: "EQ_ON",
        89: "HPF_TYPE",
        90: "HPF_FREQ",
        91: "LPF_TYPE",
        92: "LPF_FREQ",
    }
    f.update(eq_band_fields(93, 7, "ON", "EQ"))
    # The second bank of 15 bands (fields 121..180), numbered on from the seven bands above.
    f.update(eq_band_fields(121, 15, "RAW", "EQ", number_from=8))
    return [f.get(code, "F%d" % code) for code in range(72, 181)]


def fx_mix_fields():  # 181..202
    f = {181: "FADER", 182: "ON", 201: "CUE", 202: "CUE2"}
    for i, dest in enumerate(BUS_SENDS):
        f[183 + i] = "SEND_" + dest
    return [f[code] for code in range(181, 203)]


def fx_proc_fields():  # 203..233
    f = {
        203: "EQ_ON",
        205: "HPF_TYPE",
        206: "HPF_FREQ",
        207: "LPF_TYPE",
        208: "LPF_FREQ",
        229: "TYPE",
        230: "PARAM1",
        231: "PARAM2",
    }
    f.update(eq_band_fields(209, 5, "RAW", "EQ"))
    return [f.get(code, "F%d" % code) for code in range(203, 234)]


def bus_name(bus):
    return BUS_SENDS[bus]


def build():
    names = [None] * NAMED_COUNT

    def put(pid, name):
        if names[pid] is not None:
            raise SystemExit("id %d named twice (%s, %s)" % (pid, names[pid], name))
        names[pid] = "ID_" + name

    # Meter words: two 8-bit levels each, low byte the even channel.
    for w in range(17):
        put(2 + w, "METER_IN%02d_%02d" % (2 * w + 1, 2 * w + 2))
    for w in range(9):
        put(2854 + w, "METER_%s_%s" % (bus_name(2 * w), bus_name(2 * w + 1)))
    for u in range(4):
        put(2864 + u, "METER_FX%d" % (u + 1))
    for pid in list(range(19, 53)) + [2863] + list(range(2868, 2880)):
        put(pid, "METER_%04d" % pid)

    for ch in range(34):
        for field, fname in enumerate(input_fields()):
            put(63 + 72 * ch + field, "IN%02d_%s" % (ch + 1, fname))
    for unit in range(4):
        for k, fname in enumerate(fx_proc_fields()):
            put(2727 + 31 * unit + k, "FX%d_%s" % (unit + 1, fname))
        for k, fname in enumerate(fx_mix_fields()):
            put(4873 + 22 * unit + k, "FX%d_%s" % (unit + 1, fname))
    for bus in range(18):
        for k, fname in enumerate(bus_fields()):
            put(2890 + 109 * bus + k, "%s_%s" % (bus_name(bus), fname))

    # Device-wide values. Names say what the console does with them; where nothing in the
    # console gives a value a meaning, the name carries its id and its kind.
    put(55, "FACTORY_RESET")
    put(2511, "G2511_SWITCH")
    put(2513, "G2513_FREQ")
    put(2514, "G2514_LEVEL")
    for pid in list(range(2515, 2521)) + [2531, 2532]:
        put(pid, "G%d_DB" % pid)
    # Input numbers by position, written by the defaults for the positions of the visible inputs.
    for s in range(32):
        put(2533 + s, "INPUT_SLOT_A%02d" % (s + 1))
        put(2565 + s, "INPUT_SLOT_B%02d" % (s + 1))
    for k in range(64):
        put(2597 + k, "G%d_PERCENT" % (2597 + k))
    for k in range(32):
        put(2661 + k, "G%d_SWITCH" % (2661 + k))
    # One source number per input (defaults 1..34) and per bus (defaults 1..18).
    for ch in range(34):
        put(2693 + ch, "IN%02d_SOURCE" % (ch + 1))
    for bus in range(18):
        put(4855 + bus, "%s_SOURCE" % bus_name(bus))
    put(4853, "PHONES_LEVEL")
    put(4979, "CURRENT_SCENE")

    for pid in range(NAMED_COUNT - 1):
        if names[pid] is None:
            names[pid] = "ID_G%04d" % pid
    if names[NAMED_COUNT - 1] is not None:
        raise SystemExit("id %d must be %s" % (NAMED_COUNT - 1, LAST_NAME))
    names[NAMED_COUNT - 1] = LAST_NAME
    if len(set(names)) != NAMED_COUNT:
        raise SystemExit("duplicate names")
    return names


def render(names):
    lines = [
        "// Symbolic names of the parameter ids 0..4989, in id order: an enumerator's position is",
        "// its id. Generated by tools/gen_id_header.py; edit the generator, not this file.",
        "// The console loads it in write-trace mode to print the names of the ids it sends; the",
        "// loader takes the enumerators in order and ignores comments, so no enumerator may carry",
        "// an explicit value.",
        "#pragma once",
        "",
        "typedef enum {",
    ]
    for pid, name in enumerate(names):
        lines.append("    %s, /* %d */" % (name, pid))
    lines.append("} ParamIdName;")
    return "\n".join(lines) + "\n"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "app", "protocol", "id_32ch.h")
    text = render(build())
    with open(out, "w", encoding="ascii", newline="\n") as f:
        f.write(text)


if __name__ == "__main__":
    main()
