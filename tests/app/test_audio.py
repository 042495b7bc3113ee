"""The mixed sound of scripted runs, written by `zorvex-headless --audio`.

A busy run with music never reaches full scale; the music is level between
the two sides and carries no offset; restarting a sound that is still
playing makes no click; the four sounds keep the lengths their rates give the
one sample and their own character; and writing the sound changes nothing in
the trace.
"""
import math
import os
import unittest

import audio_measure as am
from harness import GameFolderTest, keys_to_exit

START_A_GAME = "2 down space\n3 up space\n6 down space\n7 up space\n"


def sweep_keys(frames):
    """Fire held from frame 10 on, the ship sweeping up and down the band."""
    lines = [START_A_GAME + "10 down space"]
    frame, key = 12, "up"
    while frame < frames:
        lines.append(f"{frame} down {key}\n{frame + 40} up {key}")
        frame, key = frame + 60, ("down" if key == "up" else "up")
    return "\n".join(lines) + "\n"


def burst_keys(frames):
    """Two shots every 300 frames: long quiet stretches in which hits, rams
    and shots are heard alone."""
    lines = [START_A_GAME]
    for frame in range(10, frames, 300):
        lines.append(f"{frame} down space\n{frame + 20} up space")
    return "\n".join(lines) + "\n"


def starts(run):
    """(frame, sound) of every sound started, in order."""
    return [(line["frame"], n) for line in run.lines for n in sorted(set(line["sounds"]))]


def heard_alone(run):
    """Starts of the four sounds with nothing else started or still playing
    while they play to their end; a restart of the same sound in an earlier
    frame is allowed, since its fade-out lasts only 5 ms."""
    def end(frame, number):
        return frame + am.sound_frames(number) / am.FRAMES_PER_GAME_FRAME + 1

    all_starts = [s for s in starts(run) if s[1] in am.SOUND_RATES]
    alone = []
    for frame, number in all_starts:
        clear = all(
            (g, m) == (frame, number)
            or (m == number and g < frame)
            or end(g, m) <= frame
            or g >= end(frame, number)
            for g, m in all_starts)
        if clear:
            alone.append((frame, number))
    return alone


class AudioTest(GameFolderTest):
    FRAMES = 3600

    def record(self, name, keys, frames, music=True, audio=True):
        marker = os.path.join(self.game_dir, "midas11.dll")
        if not music and os.path.exists(marker):
            os.remove(marker)
        path = os.path.join(self.scratch, name)
        run = self.run_game(frames=frames, keys=keys, extra=["--audio", name] if audio else [],
                            start_dir=self.scratch)
        self.assertEqual(run.status, 0, run.stderr)
        if music:
            self.assertEqual(run.state(1)["musicAvailable"], 1)
        return run, (am.read_wav(path) if audio else None)

    def setUp(self):
        super().setUp()
        # Started from the scratch folder, which then holds the marker (or
        # not), and a relative --audio name lands there too.
        self.start_dir = self.scratch
        os.rename(os.path.join(self.game_dir, "midas11.dll"),
                  os.path.join(self.scratch, "midas11.dll"))

    def record_without_music(self, name, keys, frames, audio=True):
        os.remove(os.path.join(self.scratch, "midas11.dll"))
        try:
            run, channels = self.record(name, keys, frames, music=False, audio=audio)
        finally:
            open(os.path.join(self.scratch, "midas11.dll"), "wb").close()
        self.assertEqual(run.state(1)["musicAvailable"], 0)
        return run, channels

    def test_a_busy_run_with_music_stays_below_full_scale(self):
        run, channels = self.record("busy.wav", sweep_keys(self.FRAMES), self.FRAMES)
        self.assertEqual(run.frame(self.FRAMES)["screen"], "play")
        self.assertEqual(len(channels[0]), self.FRAMES * am.FRAMES_PER_GAME_FRAME)
        started = [n for _, n in starts(run)]
        self.assertGreater(started.count(1), 50, "hits")
        self.assertGreater(started.count(0), 300, "shots")
        # Loud, yet never at full scale on either side.
        loudest = max(max(abs(v) for v in c) for c in channels)
        self.assertGreater(loudest, 16000)
        self.assertEqual(am.full_scale_share(channels), 0)

    def test_the_music_is_level_between_the_sides_and_centred_on_zero(self):
        # The title music once through (2 min 10 s).
        frames = 7800
        _, (left, right) = self.record("title.wav", "", frames)
        self.assertLess(abs(am.db(am.rms(left) / am.rms(right))), 1.0)
        # Octave by octave from 640 Hz up, over 400 blocks of 43 ms spread
        # through the song.
        spectra = [am.power_spectrum(c, 0, len(c), blocks=400) for c in (left, right)]
        for low, high in am.octave_bands():
            with self.subTest(band=(low, high)):
                sides = [am.band_power(s, low, high) for s in spectra]
                self.assertLess(abs(10 * math.log10(sides[0] / sides[1])), 3.0)
        # No offset, and nothing slower than a few hertz: the module's own
        # offset was +77 and its slow drift -40 dBFS.
        for channel in (left, right):
            self.assertLess(abs(am.mean(channel)), 2)
            self.assertLess(am.db(am.slow_rms(channel) / 32768), -48)
        self.assertEqual(am.full_scale_share((left, right)), 0)

    def test_restarting_a_playing_sound_makes_no_click(self):
        keys = sweep_keys(self.FRAMES)
        run, channels = self.record_without_music("effects.wav", keys, self.FRAMES)
        # Writing the sound leaves the run as it was.
        plain, _ = self.record_without_music("unused.wav", keys, self.FRAMES, audio=False)
        self.assertEqual(plain.lines, run.lines)

        # Restarts of the slow sounds (hit, ram) away from the bright shot and
        # confirm sounds, whose own attack moves by thousands in a sample. In
        # the frames of this run where no sound starts, neighbouring samples
        # differ by 3 (median), 360 (one in a thousand) and 410 at most; at the
        # restarts they differ by 230 at most, where a cut-off playback jumped
        # by 8,000 (median) and up to 22,000. 1,000 leaves room on both sides.
        bright = {f + d for f, n in starts(run) if n in (0, 3) for d in (0, 1)}
        seams = [f for f, n in am.restarts(run.lines) if f not in bright]
        self.assertGreater(len(seams), 30)
        for frame in seams:
            self.assertLess(am.restart_step(channels, frame), 1000, f"restart in frame {frame}")

    def test_a_run_that_ends_through_exit_keeps_its_last_frame(self):
        # The frame that confirms EXIT ends the process from inside the game;
        # the file still gets that frame's sound and its final header.
        keys, last = keys_to_exit()
        run, channels = self.record("exit.wav", keys, None)
        self.assertEqual(run.lines[-1]["frame"], last)
        self.assertEqual(run.lines[-1]["sounds"], [3])
        self.assertEqual(len(channels[0]), last * am.FRAMES_PER_GAME_FRAME)

    def test_the_effects_sit_near_the_music(self):
        # The effects of a busy stretch of play, heard without music, against
        # the music alone over the same frames (the title screen's music runs
        # on into the game unchanged).
        keys = sweep_keys(self.FRAMES)
        _, effects = self.record_without_music("effects.wav", keys, self.FRAMES)
        _, music = self.record("music.wav", "", self.FRAMES)
        play = 10 * am.FRAMES_PER_GAME_FRAME
        for side in (0, 1):
            ratio = am.db(am.rms(effects[side], play) / am.rms(music[side], play))
            with self.subTest(side=side):
                self.assertLess(ratio, 3.0)
                self.assertGreater(ratio, -6.0)

    def check_character(self, number, sound):
        """What makes each of the four sounds itself, on one playback heard
        alone (the shot, 0; the hit, 1; the menu's confirm, 3; the ram, 4)."""
        if number == 0:
            # A falling zap, no steady tone: the strongest pitch of its last
            # third lies well below that of its first (2.3 -> 1.8 kHz, where a
            # steady 2.1 kHz once sat). Its 14.3 kHz sizzle at the start stays
            # 12 dB under the loudest partial (13.3 dB; it was 7.6).
            third = len(sound) // 3
            first, last = am.dominant_hz(sound[:third], 500), am.dominant_hz(sound[-third:], 500)
            self.assertLess(last, 0.85 * first)
            start = am.spectrum_of(sound[:384])
            loudest = max(p for _, p in start)
            sizzle = max(p for hz, p in start if 13500 <= hz < 15500)
            self.assertLess(10 * math.log10(sizzle / loudest), -12)
        elif number == 3:
            self.assertTrue(2500 <= am.dominant_hz(sound) <= 5000, am.dominant_hz(sound))
        else:
            # A thud (hit, 91 Hz) and a deeper boom (ram, 47 Hz), each with
            # some knock above 400 Hz that small speakers can still carry
            # (-19 and -28 dB of the whole).
            spectrum = am.spectrum_of(sound[:16384])
            self.assertLess(am.dominant_hz(sound[:16384]), 150 if number == 1 else 60)
            knock = sum(p for hz, p in spectrum if hz >= 400) / sum(p for _, p in spectrum)
            self.assertGreater(10 * math.log10(knock), -35)

    def test_the_four_sounds_keep_their_lengths_and_their_character(self):
        frames = 4000
        run, channels = self.record_without_music("alone.wav", burst_keys(frames), frames)
        left = channels[0]
        found = set()
        for frame, number in heard_alone(run):
            begin = (frame - 1) * am.FRAMES_PER_GAME_FRAME
            expected = am.sound_frames(number)
            window = left[begin:begin + int(expected) + am.FRAMES_PER_GAME_FRAME]
            length = max(i for i, v in enumerate(window) if v != 0) + 1
            # The sample ends in silence over its last frames, so the last
            # sound is heard up to one sample frame before its end.
            step = am.RATE / am.SOUND_RATES[number]
            with self.subTest(sound=number, frame=frame):
                self.assertLessEqual(length, expected + 1)
                self.assertGreater(length, expected - 2 * step - 2)
                if number not in found:
                    self.check_character(number, window[:length])
            found.add(number)
        self.assertEqual(found, set(am.SOUND_RATES))


if __name__ == "__main__":
    unittest.main()
