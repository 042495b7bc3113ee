"""Measures the mixed sound that `zorvex-headless --audio` writes (for the
audio test, and on its own: `python3 audio_measure.py run.wav`).

Pure Python, so that the tests need nothing beyond the interpreter. Every
sample index counts stereo frames: frame F of the game is heard from sample
(F - 1) * 800 on, and a sound started in frame F starts exactly there.
"""
import array
import math
import sys
import wave

FRAMES_PER_GAME_FRAME = 800
RATE = 48000
FULL_SCALE = 32767
SAMPLE_FRAMES = 1400  # the length of s1.wav, in its own frames
SOUND_RATES = {0: 50000, 1: 2000, 3: 90000, 4: 1000}


def read_wav(path):
    """The left and right channels as two arrays of ints."""
    with wave.open(path, "rb") as w:
        assert (w.getnchannels(), w.getsampwidth(), w.getframerate()) == (2, 2, RATE), path
        data = array.array("h", w.readframes(w.getnframes()))
    if sys.byteorder == "big":
        data.byteswap()
    return data[0::2], data[1::2]


def sound_frames(number):
    """How many output frames sound `number` lasts when it plays to its end."""
    return SAMPLE_FRAMES * RATE / SOUND_RATES[number]


def full_scale_share(channels):
    total = sum(len(c) for c in channels)
    hits = sum(1 for c in channels for v in c if v >= FULL_SCALE or v <= -FULL_SCALE - 1)
    return hits / total


def rms(channel, start=0, end=None):
    part = channel[start:end]
    return math.sqrt(sum(v * v for v in part) / max(1, len(part)))


def db(ratio):
    return 20 * math.log10(ratio) if ratio > 0 else float("-inf")


def steps(channel):
    """|x[i] - x[i-1]| for every sample after the first."""
    return [abs(channel[i] - channel[i - 1]) for i in range(1, len(channel))]


def restarts(trace_lines):
    """(frame, sound) of every start of a sound that was still playing."""
    last_start = {}
    found = []
    for line in trace_lines:
        frame = line["frame"]
        for number in set(line["sounds"]):
            before = last_start.get(number)
            if (before is not None and before < frame and number in SOUND_RATES
                    and (frame - before) * FRAMES_PER_GAME_FRAME < sound_frames(number)):
                found.append((frame, number))
            last_start[number] = frame
    return found


def restart_step(channels, frame, window=8):
    """The largest sample-to-sample step right where a restart in `frame` is
    heard: the seam between the old playback and the new one."""
    start = (frame - 1) * FRAMES_PER_GAME_FRAME
    largest = 0
    for c in channels:
        for i in range(max(1, start - 1), min(len(c), start + window)):
            largest = max(largest, abs(c[i] - c[i - 1]))
    return largest


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


if __name__ == "__main__":
    # python3 audio_measure.py run.wav: the figures of one recorded run.
    left, right = read_wav(sys.argv[1])
    loudest = max(max(abs(v) for v in c) for c in (left, right))
    print(f"frames {len(left)}, loudest sample {loudest} ({db(loudest / 32768):.1f} dBFS), "
          f"at full scale {100 * full_scale_share((left, right)):.4f} %")
    print(f"RMS left {db(rms(left) / 32768):.1f} dBFS, right {db(rms(right) / 32768):.1f} dBFS")
    between = steps(left)
    print(f"steps between neighbouring samples (left): median {percentile(between, 0.5)}, "
          f"one in a thousand {percentile(between, 0.999)}, largest {max(between)}")
