#!/usr/bin/env python3
"""Reads the measurement files that the acquisition test program writes and
checks their bytes with struct alone, apart from the C++ reader."""
import os
import struct
import subprocess
import sys
import tempfile

PLACEHOLDER = b"0" * 59


def f32(b, off):
    return struct.unpack_from("<f", b, off)[0]


def check_finished(b, header, values, entries):
    e = f32(b, 0)
    assert e == 64 + 4 * len(values), e
    L = b[4]
    assert L <= 59 and b[5:5 + L].decode("utf-8") == header, b[4:64]
    assert b[5 + L:64] == b"0" * (59 - L), b[5 + L:64]
    e = int(e)
    assert list(struct.unpack_from("<%df" % len(values), b, 64)) == values
    n = f32(b, e)
    assert n == len(entries), n
    assert list(struct.unpack_from("<%df" % len(entries), b, e + 4)) == entries
    assert len(b) == e + 4 + 4 * len(entries), len(b)


def main():
    tests = sys.argv[1]
    with tempfile.TemporaryDirectory() as d:
        env = dict(os.environ, VEK_MESSFILE_SAMPLE_DIR=d, QT_QPA_PLATFORM="offscreen")
        subprocess.run([tests, "--gtest_filter=MessfileTest.SampleFilesForTheIndependentCheck"],
                       env=env, check=True, stdout=subprocess.DEVNULL)
        read = lambda name: open(os.path.join(d, name), "rb").read()

        run = read("run.vek")
        header = "Start:03-05-09(14:07:09; Stop:03-05-09)15:30:00;Einheit:µT"
        assert len(header.encode("utf-8")) == 59
        check_finished(run, header, [1.5, -2.25, 1000.0], [64.0])
        assert len(run) == 72 + 4 * 3

        # Stamp lines of a dump are longer: "µT" no longer fits and is cut
        # before the "µ", so one filler byte stays.
        conv = read("conv.vek")
        header = "Start:03-05-2009(14:07:09; Stop:Kein    )Kein    ;Einheit:"
        check_finished(conv, header, [1.0, 2.0, 3.0, 4.0, 5.0], [64.0, 68.0, 68.0])
        assert conv[63:64] == b"0"

        # Never stopped: 0.0, the placeholder header, the values, no table.
        op = read("open.vek")
        assert f32(op, 0) == 0.0 and op[4] == 59 and op[5:64] == PLACEHOLDER
        assert len(op) == 68 and f32(op, 64) == 0.5
    print("measurement file layout ok")


if __name__ == "__main__":
    main()
