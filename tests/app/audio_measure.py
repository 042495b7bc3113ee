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


def fft(values):
    """The discrete Fourier transform of a list whose length is a power of two
    (iterative radix 2)."""
    n = len(values)
    out = [complex(v) for v in values]
    j = 0
    for i in range(1, n):
        bit = n >> 1
        while j & bit:
            j ^= bit
            bit >>= 1
        j |= bit
        if i < j:
            out[i], out[j] = out[j], out[i]
    size = 2
    while size <= n:
        step = complex(math.cos(-2 * math.pi / size), math.sin(-2 * math.pi / size))
        half = size // 2
        twiddles = [1 + 0j]
        for _ in range(half - 1):
            twiddles.append(twiddles[-1] * step)
        for start in range(0, n, size):
            for k in range(half):
                a, b = out[start + k], out[start + k + half] * twiddles[k]
                out[start + k], out[start + k + half] = a + b, a - b
        size *= 2
    return out


BLOCK = 2048
HANN = [0.5 - 0.5 * math.cos(2 * math.pi * i / BLOCK) for i in range(BLOCK)]


def power_spectrum(channel, start, end, blocks=None):
    """The mean power per frequency bin (RATE / BLOCK Hz wide) of Hann-windowed
    blocks between start and end; `blocks` spreads that many evenly over the
    span instead of taking every block, which keeps pure Python quick."""
    starts = list(range(start, end - BLOCK + 1, BLOCK))
    if blocks is not None and len(starts) > blocks:
        starts = [starts[i * len(starts) // blocks] for i in range(blocks)]
    total = [0.0] * (BLOCK // 2)
    for s in starts:
        spectrum = fft([v * w for v, w in zip(channel[s:s + BLOCK], HANN)])
        for k in range(BLOCK // 2):
            total[k] += abs(spectrum[k]) ** 2
    return [t / max(1, len(starts)) for t in total]


def spectrum_of(part):
    """(Hz, power) of each bin of one Hann-windowed stretch, zero-padded to a
    power of two and at least 4096 frames (11.7 Hz a bin)."""
    n = len(part)
    size = 4096
    while size < n:
        size *= 2
    window = [(0.5 - 0.5 * math.cos(2 * math.pi * i / n)) * v for i, v in enumerate(part)]
    spectrum = fft(window + [0.0] * (size - n))
    return [(k * RATE / size, abs(spectrum[k]) ** 2) for k in range(size // 2)]


def dominant_hz(part, low=0):
    """The frequency of the strongest bin at or above `low` Hz."""
    return max((p, hz) for hz, p in spectrum_of(part) if hz >= low)[1]


def band_power(spectrum, low, high):
    """The power of the bins whose centres lie in [low, high) Hz."""
    return sum(p for k, p in enumerate(spectrum) if low <= k * RATE / BLOCK < high)


def octave_bands(low=640, top=20000):
    """(low, high) of each octave from `low` up, the last one ending at `top`."""
    bands = []
    while low < top:
        bands.append((low, min(2 * low, top)))
        low *= 2
    return bands


def mean(channel, start=0, end=None):
    part = channel[start:end]
    return sum(part) / max(1, len(part))


def slow_rms(channel, start=0, end=None, span=RATE // 10):
    """The RMS of the means of successive 100 ms spans: what the signal carries
    below a few hertz, its offset from zero included."""
    part = channel[start:end]
    means = [sum(part[i:i + span]) / span for i in range(0, len(part) - span + 1, span)]
    return math.sqrt(sum(m * m for m in means) / max(1, len(means)))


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
