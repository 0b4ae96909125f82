#!/usr/bin/env python3
"""What several lines cost: searches every bench position to a fixed depth at
MultiPV 1 and at MultiPV K, one thread, the hash cleared before each search, and
prints per position the nodes of both, the depth each search ended at, and the
ratio of the nodes, then the median and the largest ratio. A single line ends on
a mate before the depth, several only once every line has one: the summary is
also given over the positions where both searches reached the depth. Every
engine named is measured in the same run, so another UCI engine can be set
beside this one.

  scripts/multi-pv-cost.py [--depth 10] [--lines 3] ENGINE [ENGINE ...]
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def bench_positions():
    with open(os.path.join(ROOT, "src", "protocol", "bench.cpp")) as source:
        text = source.read()
    table = text[text.index("BENCH_POSITIONS[]"):]
    table = table[:table.index("};")]
    return re.findall(r'"([^"]+)"', table)


class Engine:
    def __init__(self, command, directory):
        # The engine may write a log into its working directory.
        self.process = subprocess.Popen([command], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                        cwd=directory, bufsize=1)
        self.send("uci")
        self.read_until("uciok")
        # Option names differ between engines; an unknown one is ignored.
        for line in ("setoption name Hash value 16", "setoption name Threads value 1",
                     "setoption name Number Of Threads value 1"):
            self.send(line)

    def send(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def read_until(self, prefix):
        lines = []
        while True:
            line = self.process.stdout.readline()
            if not line:
                sys.exit("the engine ended before '%s'" % prefix)
            lines.append(line.strip())
            if line.startswith(prefix):
                return lines

    def nodes(self, fen, depth, lines):
        self.send("setoption name MultiPV value %d" % lines)
        self.send("ucinewgame")
        self.send("isready")
        self.read_until("readyok")
        self.send("position fen " + fen)
        self.send("go depth %d" % depth)
        counts, depths = [0], [0]
        for line in self.read_until("bestmove"):
            tokens = line.split()
            if tokens and tokens[0] == "info" and "nodes" in tokens:
                counts.append(int(tokens[tokens.index("nodes") + 1]))
            if tokens and tokens[0] == "info" and "score" in tokens and "depth" in tokens:
                depths.append(int(tokens[tokens.index("depth") + 1]))
        return max(counts), max(depths)

    def close(self):
        self.send("quit")
        self.process.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--depth", type=int, default=10)
    parser.add_argument("--lines", type=int, default=3)
    parser.add_argument("engines", nargs="+")
    arguments = parser.parse_args()
    positions = bench_positions()
    with tempfile.TemporaryDirectory() as directory:
        for command in arguments.engines:
            engine = Engine(os.path.abspath(command) if os.path.exists(command) else command, directory)
            several = "K=%d" % arguments.lines
            print("%s, depth %d, MultiPV 1 and %d" % (command, arguments.depth, arguments.lines))
            print("%4s %12s %12s %6s %6s %8s" % ("pos", "K=1", several, "depth", "depth", "ratio"))
            ratios, complete = {}, {}
            for number, fen in enumerate(positions, 1):
                one, oneDepth = engine.nodes(fen, arguments.depth, 1)
                many, manyDepth = engine.nodes(fen, arguments.depth, arguments.lines)
                ratios[number] = many / max(one, 1)
                if oneDepth == manyDepth == arguments.depth:
                    complete[number] = ratios[number]
                print("%4d %12d %12d %6d %6d %8.2f" % (number, one, many, oneDepth, manyDepth, ratios[number]),
                      flush=True)
            engine.close()
            for title, table in (("all positions", ratios), ("both at depth %d" % arguments.depth, complete)):
                if not table:
                    continue
                worst = max(table, key=table.get)
                print("%s (%d): median %.2f, max %.2f (position %d)" %
                      (title, len(table), statistics.median(table.values()), table[worst], worst))
            print()


if __name__ == "__main__":
    main()
