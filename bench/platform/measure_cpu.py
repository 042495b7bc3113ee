#!/usr/bin/env python3
"""CPU of the game's title screen beside the bare SDL2 presenter, under Xvfb.

    bench/platform/measure_cpu.py BUILD_DIR [--sizes 1600x1200,1920x1080]
                                  [--seconds 12] [--repeats 5] [--warmup 4] [--game DIR]

For each screen size and each repeat, two Xvfb servers of that size are
started, `zorvex` (title screen, no sound: SDL's dummy audio driver, started
without the music marker) in one and `bare_presenter` in the other, both at the
same time, so that whatever else runs on the machine slows both alike. After the
warm-up the CPU time of each process (all threads, user and system, from
/proc/PID/stat) is read over the same seconds. Prints each ratio and the median
per size. The X servers' own CPU is printed beside it, for information.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime, stime


def start_xvfb(size):
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{size}x24",
                               "-nolisten", "tcp"], pass_fds=[write_end], stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as f:
        return server, ":" + f.readline().strip()


def stop(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def measure(build, size, seconds, warmup, scratch):
    game_dir = os.path.join(scratch, "game")
    servers, programs = [], []
    try:
        for _ in range(2):
            servers.append(start_xvfb(size))
        env = dict(os.environ, SDL_AUDIODRIVER="dummy")
        env.pop("SDL_VIDEODRIVER", None)
        programs.append(subprocess.Popen([os.path.join(game_dir, "zorvex")], cwd=game_dir,
                                         env=dict(env, DISPLAY=servers[0][1])))
        programs.append(subprocess.Popen([os.path.join(build, "bin", "bare_presenter")],
                                         env=dict(env, DISPLAY=servers[1][1])))
        time.sleep(warmup)
        pids = [p.pid for p in programs] + [s.pid for s, _ in servers]
        before = [cpu_seconds(pid) for pid in pids]
        time.sleep(seconds)
        after = [cpu_seconds(pid) for pid in pids]
        if any(p.poll() is not None for p in programs):
            sys.exit("a program ended during the measurement")
        used = [b - a for a, b in zip(before, after)]
        return used
    finally:
        for p in programs:
            stop(p)
        for s, _ in servers:
            stop(s)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("build")
    parser.add_argument("--sizes", default="1600x1200,1920x1080")
    parser.add_argument("--seconds", type=float, default=12)
    parser.add_argument("--repeats", type=int, default=5)
    parser.add_argument("--warmup", type=float, default=4)
    parser.add_argument("--game", help="another game folder to measure (default: BUILD/game)")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    scratch = tempfile.mkdtemp(prefix="zorvex-cpu-")
    try:
        os.mkdir(os.path.join(scratch, "game"))
        for name in ("zorvex", "1", "2", "3", "4"):  # no marker: no music
            shutil.copy2(os.path.join(args.game or os.path.join(build, "game"), name),
                         os.path.join(scratch, "game"))
        for size in args.sizes.split(","):
            ratios = []
            for repeat in range(args.repeats):
                game, bare, game_x, bare_x = measure(build, size, args.seconds, args.warmup, scratch)
                ratio = game / bare if bare > 0 else float("inf")
                ratios.append(ratio)
                print(f"{size} run {repeat + 1}: game {game / args.seconds * 100:.1f} % of a core, "
                      f"bare {bare / args.seconds * 100:.1f} %, ratio {ratio:.2f} "
                      f"(X servers {game_x / args.seconds * 100:.1f} % / "
                      f"{bare_x / args.seconds * 100:.1f} %)", flush=True)
            print(f"{size}: median ratio {statistics.median(ratios):.2f} over {len(ratios)} runs",
                  flush=True)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
