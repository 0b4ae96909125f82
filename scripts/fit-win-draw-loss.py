#!/usr/bin/env python3
"""Fits the win/draw/loss model of "UCI_ShowWDL" (src/protocol/win_draw_loss.cpp)
to games the engine played, and prints how well it predicts them.

  scripts/fit-win-draw-loss.py --log games.log --pgn games.pgn [--degree 2]

The games come from the match tool (/work/shared/tools/match/match) with --log and
--pgn: the log holds every "position ... moves ..." sent and every "info ... score"
received, the PGN each game's result (found by its Round tag, the log's game
number). Every move gives one sample: the material of the position searched, the
mover's last reported centipawn score (mate scores are left out: the engine reads
them as certain) and the game's result from the mover's side.

The model, for a score s and x = material / 78 (material: pawn 1, knight and
bishop 3, rook 5, queen 9, both sides, held to LEAST..MOST):
    win  = 1 / (1 + exp((a(x) - s) / b(x)))
    loss = 1 / (1 + exp((a(x) + s) / b(x)))
    draw = 1 - win - loss
with a and b polynomials in x. The fit maximises the log-likelihood of the
results (BFGS with a backtracking line search, standard library only). The
quality printed: the mean log-likelihood per sample against the results' overall
frequencies, the same on the games of every other opening pair when fitted on the
others, and predicted against observed results by score and by material.

The constants in the engine, fitted on 2026-12-26 with --degree 2 (degree 1 and 3
held out 0.0011 worse and 0.0007 better per sample), come from 600 games of the
engine against itself:
  engine   build/vorantis of commit f9ce9e2 ("make build": Debian clang 14.0.6,
           profile-guided, link-time optimised; bench 23533341 nodes), default
           options (Hash 16, one thread), about 3.2 M nodes/s, depth 10.4 a move;
  match    /work/shared/tools/match/match --engine "name=A cmd=vorantis"
           --engine "name=B cmd=vorantis" --games 600 --tc 5+0.05 --concurrency 3
           --seed 21 --noadjudicate --maxplies 0 --log games.log --pgn games.pgn
           (the match tool's 300 openings of openings.epd, each played twice with
           colours swapped; every game played out to mate, a draw by the rules or
           the fifty-move rule);
  result   White +147 =248 -205; checkmate 352, repetition 170, insufficient
           material 56, fifty-move rule 19, stalemate 3;
  samples  77814 moves with a centipawn score, 74153 of them within WINDOW;
  quality  log-likelihood per sample within WINDOW: model -0.6780, results'
           frequencies -1.0727; held out (half of the opening pairs predicted by a
           fit on the other half) -0.6882 against -1.0728. Over all samples -0.6461
           against -1.0808. By score bucket, predicted and observed
           W/D/L agree within 4 points up to 100 cp either way, except at
           -10..10, where a dead draw or a repetition scores 0: 68 % draws
           predicted against 77 %; from 100 to 300 cp either way the model
           predicts 4 to 8 points too many draws. By material, within 7 points
           (draws at 25..29: 42 % predicted against 36 %, at 4..6: 38 % against
           44 %).
The games are not kept (211 MB of log); the same command plays games like them,
not the same ones, as the clock decides the depths.
"""
import argparse
import math
import re
import sys

LEAST, MOST = 10, 78
# Only scores within this many centipawns take part in the fit: beyond it a win is
# all but certain for the model, and the rare game the engine still fails to win
# from far ahead (a fortress, a known draw it misjudges) would only widen b.
WINDOW = 1000
VALUE = {"p": 1, "n": 3, "b": 3, "r": 5, "q": 9, "k": 0}


class Board:
    """Just enough of a position to follow the material through UCI moves."""

    def __init__(self, fen):
        fields = fen.split()
        self.squares = [None] * 64
        for rank, row in enumerate(fields[0].split("/")):
            file = 0
            for char in row:
                if char.isdigit():
                    file += int(char)
                else:
                    self.squares[(7 - rank) * 8 + file] = char
                    file += 1
        self.white_to_move = fields[1] == "w"
        self.moves = []

    def play(self, move):
        origin = (ord(move[0]) - 97) + 8 * (int(move[1]) - 1)
        target = (ord(move[2]) - 97) + 8 * (int(move[3]) - 1)
        piece = self.squares[origin]
        if piece in "pP" and origin % 8 != target % 8 and self.squares[target] is None:
            self.squares[(origin // 8) * 8 + target % 8] = None  # en passant
        if piece in "kK" and abs(origin - target) == 2:
            rook_from, rook_to = (origin + 3, origin + 1) if target > origin else (origin - 4, origin - 1)
            self.squares[rook_to], self.squares[rook_from] = self.squares[rook_from], None
        if len(move) == 5:
            piece = move[4].upper() if piece.isupper() else move[4].lower()
        self.squares[target], self.squares[origin] = piece, None
        self.white_to_move = not self.white_to_move
        self.moves.append(move)

    def material(self):
        return sum(VALUE[p.lower()] for p in self.squares if p is not None)


def read_results(pgn):
    results, game = {}, None
    for line in open(pgn):
        match = re.match(r'\[(\w+) "(.*)"\]', line)
        if not match:
            continue
        if match.group(1) == "Round":
            game = int(match.group(2))
        elif match.group(1) == "Result" and game is not None:
            results[game] = {"1-0": 1, "0-1": -1, "1/2-1/2": 0}.get(match.group(2))
    return results


def read_samples(log, results):
    """(game, material, score, outcome for the mover) per move with a centipawn score."""
    samples, boards, pending = [], {}, {}
    for line in open(log):
        parts = line.split(" ", 4)
        if len(parts) < 5 or not parts[1].startswith("g"):
            continue
        game, engine, direction, text = int(parts[1][1:]), parts[2], parts[3], parts[4].rstrip("\n")
        key = (game, engine)
        if direction == ">" and text.startswith("position "):
            words = text.split()
            fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
            if words[1] == "fen":
                fen = " ".join(words[2:8])
            moves = words[words.index("moves") + 1:] if "moves" in words else []
            board = boards.get(game)
            if board is None or board.fen != fen or board.moves != moves[:len(board.moves)]:
                board = Board(fen)
                board.fen = fen
            for move in moves[len(board.moves):]:
                board.play(move)
            boards[game] = board
            pending[key] = [board.material(), board.white_to_move, None]
        elif direction == "<" and text.startswith("info ") and " score " in text and key in pending:
            words = text.split()
            at = words.index("score")
            pending[key][2] = int(words[at + 2]) if words[at + 1] == "cp" else None
        elif direction == "<" and text.startswith("bestmove") and key in pending:
            material, white_to_move, score = pending.pop(key)
            result = results.get(game)
            if score is not None and result is not None:
                samples.append((game, material, score, result if white_to_move else -result))
    return samples


def polynomial(coefficients, x):
    value = 0.0
    for c in reversed(coefficients):
        value = value * x + c
    return value


def probabilities(params, degree, score, material):
    x = min(max(material, LEAST), MOST) / 78.0
    a = polynomial(params[:degree + 1], x)
    b = polynomial(params[degree + 1:], x)
    u, v = min(max((score - a) / b, -700.0), 700.0), min(max((-score - a) / b, -700.0), 700.0)
    win, loss = 1.0 / (1.0 + math.exp(-u)), 1.0 / (1.0 + math.exp(-v))
    return win, max(1.0 / (1.0 + math.exp(u)) - loss, 0.0), loss


def grouped(samples):
    """Counts of (material, score) -> [wins, draws, losses], within the window."""
    groups = {}
    for _, material, score, outcome in samples:
        if abs(score) > WINDOW:
            continue
        counts = groups.setdefault((min(max(material, LEAST), MOST), score), [0, 0, 0])
        counts[1 - outcome] += 1
    return groups


def log_likelihood(params, degree, groups):
    """Sum of log-probabilities of the results, and its gradient in the parameters."""
    total, gradient = 0.0, [0.0] * len(params)
    for (material, score), counts in groups.items():
        x = material / 78.0
        powers = [x ** i for i in range(degree + 1)]
        a = polynomial(params[:degree + 1], x)
        b = polynomial(params[degree + 1:], x)
        if b <= 0.0:
            return -math.inf, gradient
        u, v = (score - a) / b, (-score - a) / b
        if max(abs(u), abs(v)) > 700.0:
            return -math.inf, gradient
        win, loss = 1.0 / (1.0 + math.exp(-u)), 1.0 / (1.0 + math.exp(-v))
        # 1 - win - loss without the cancellation where win is nearly 1.
        draw = 1.0 / (1.0 + math.exp(u)) - loss
        if min(win, loss, draw) <= 0.0:
            return -math.inf, gradient
        # d win/da = -win(1-win)/b, d win/db = -win(1-win) u / b; loss likewise with v.
        dwin_a, dwin_b = -win * (1 - win) / b, -win * (1 - win) * u / b
        dloss_a, dloss_b = -loss * (1 - loss) / b, -loss * (1 - loss) * v / b
        wins, draws, losses = counts
        total += wins * math.log(win) + draws * math.log(draw) + losses * math.log(loss)
        grad_a = wins * dwin_a / win + losses * dloss_a / loss - draws * (dwin_a + dloss_a) / draw
        grad_b = wins * dwin_b / win + losses * dloss_b / loss - draws * (dwin_b + dloss_b) / draw
        for i, p in enumerate(powers):
            gradient[i] += grad_a * p
            gradient[degree + 1 + i] += grad_b * p
    return total, gradient


def fit(groups, degree):
    """Maximum likelihood by BFGS on the negated log-likelihood."""
    n = 2 * (degree + 1)
    params = [0.0] * n
    params[0], params[degree + 1] = 150.0, 80.0
    value, gradient = log_likelihood(params, degree, groups)
    inverse = [[1.0 if i == j else 0.0 for j in range(n)] for i in range(n)]
    for _ in range(500):
        direction = [sum(inverse[i][j] * gradient[j] for j in range(n)) for i in range(n)]
        step, slope = 1.0, sum(d * g for d, g in zip(direction, gradient))
        if slope <= 0.0:  # not an ascent direction: start the curvature estimate afresh
            inverse = [[1.0 if i == j else 0.0 for j in range(n)] for i in range(n)]
            direction, slope = gradient[:], sum(g * g for g in gradient)
        while True:
            trial = [p + step * d for p, d in zip(params, direction)]
            trial_value, trial_gradient = log_likelihood(trial, degree, groups)
            if trial_value >= value + 1e-4 * step * slope:
                break
            step /= 2.0
            if step < 1e-12:
                return params, value
        s = [t - p for t, p in zip(trial, params)]
        y = [g - h for g, h in zip(gradient, trial_gradient)]  # of the negated function
        improvement = trial_value - value
        params, value, gradient = trial, trial_value, trial_gradient
        sy = sum(a * b for a, b in zip(s, y))
        if sy > 1e-12:
            hy = [sum(inverse[i][j] * y[j] for j in range(n)) for i in range(n)]
            yhy = sum(a * b for a, b in zip(y, hy))
            for i in range(n):
                for j in range(n):
                    inverse[i][j] += (sy + yhy) * s[i] * s[j] / sy ** 2 - (hy[i] * s[j] + s[i] * hy[j]) / sy
        if 0.0 <= improvement < 1e-7 and max(abs(g) for g in gradient) < 1e-3:
            break
    return params, value


def model_log_likelihood(params, degree, samples):
    """Sum over the samples; a probability counts as at least 1e-12."""
    total = 0.0
    for _, material, score, outcome in samples:
        total += math.log(max(probabilities(params, degree, score, material)[1 - outcome], 1e-12))
    return total


def frequency_log_likelihood(train, test):
    """The same for the results' frequencies in train, whatever the score."""
    counts = [1e-9, 1e-9, 1e-9]
    for sample in train:
        counts[1 - sample[3]] += 1
    return sum(math.log(counts[1 - s[3]] / sum(counts)) for s in test)


def print_table(title, samples, key, params, degree):
    print(title)
    print("  %-14s %7s   %-20s %-20s" % ("bucket", "samples", "observed W/D/L %", "predicted W/D/L %"))
    buckets = {}
    for sample in samples:
        buckets.setdefault(key(sample), []).append(sample)
    for name in sorted(buckets):
        group = buckets[name]
        observed = [sum(1 for s in group if s[3] == o) / len(group) * 100 for o in (1, 0, -1)]
        predicted = [sum(probabilities(params, degree, s[2], s[1])[i] for s in group) / len(group) * 100 for i in range(3)]
        print("  %-14s %7d   %5.1f %5.1f %5.1f    %5.1f %5.1f %5.1f" % ((name[1], len(group)) + tuple(observed) + tuple(predicted)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--log", required=True)
    parser.add_argument("--pgn", required=True)
    parser.add_argument("--degree", type=int, default=2)
    args = parser.parse_args()

    results = read_results(args.pgn)
    samples = read_samples(args.log, results)
    games = {s[0] for s in samples}
    outcomes = [sum(1 for g in games if results[g] == o) for o in (1, 0, -1)]
    print("%d games (White +%d =%d -%d), %d samples" % ((len(games),) + tuple(outcomes) + (len(samples),)))

    degree = args.degree
    params, _ = fit(grouped(samples), degree)
    print("a(x) = %s" % ", ".join("%.4f" % p for p in params[:degree + 1]))
    print("b(x) = %s" % ", ".join("%.4f" % p for p in params[degree + 1:]))
    for x in (10, 20, 30, 40, 50, 60, 70, 78):
        win, draw, loss = probabilities(params, degree, 0, x)
        print("  material %2d: a %6.1f  b %5.1f  at score 0: %4.0f %4.0f %4.0f per mille"
              % (x, polynomial(params[:degree + 1], x / 78.0), polynomial(params[degree + 1:], x / 78.0),
                 win * 1000, draw * 1000, loss * 1000))

    # Mean log-likelihood per sample, over the fit's window and over every sample,
    # against the results' overall frequencies; held out: each half of the opening
    # pairs predicted by a fit on the other half.
    halves = []
    for half in (0, 1):
        train = [s for s in samples if (s[0] + 1) // 2 % 2 != half]
        test = [s for s in samples if (s[0] + 1) // 2 % 2 == half]
        if train and test:
            halves.append((train, test, fit(grouped(train), degree)[0]))
    for name, chosen in (("within %d cp" % WINDOW, lambda s: abs(s[2]) <= WINDOW), ("all samples", lambda s: True)):
        test = [s for s in samples if chosen(s)]
        if not test:
            continue
        line = "log-likelihood per sample, %s (%d): model %.4f, frequencies %.4f" % (
            name, len(test), model_log_likelihood(params, degree, test) / len(test),
            frequency_log_likelihood(samples, test) / len(test))
        held = [(r, [s for s in t if chosen(s)], p) for r, t, p in halves]
        held_count = sum(len(t) for _, t, _ in held)
        if held_count:
            line += "; held out: model %.4f, frequencies %.4f" % (
                sum(model_log_likelihood(p, degree, t) for _, t, p in held) / held_count,
                sum(frequency_log_likelihood(r, t) for r, t, _ in held) / held_count)
        print(line)

    edges = [-10000, -500, -300, -200, -150, -100, -60, -30, -10, 11, 31, 61, 101, 151, 201, 301, 501, 10001]
    def score_bucket(sample):
        for i in range(len(edges) - 1):
            if sample[2] < edges[i + 1]:
                return (i, "%d..%d" % (edges[i], edges[i + 1] - 1))
        return (len(edges), "")
    print_table("By score (side to move):", samples, score_bucket, params, degree)
    material_edges = [0, 4, 7, 10, 13, 16, 20, 25, 30, 40, 50, 60, 70, 79]
    def material_bucket(sample):
        for i in range(len(material_edges) - 1):
            if sample[1] < material_edges[i + 1]:
                return (i, "%d..%d" % (material_edges[i], material_edges[i + 1] - 1))
        return (len(material_edges), "79+")
    print_table("By material:", samples, material_bucket, params, degree)
    print("constexpr WinModel MODEL = {{%s}, {%s}, %d, %d};"
          % (", ".join("%.3f" % p for p in params[:degree + 1]) + ", 0.0" * (3 - degree),
             ", ".join("%.3f" % p for p in params[degree + 1:]) + ", 0.0" * (3 - degree), LEAST, MOST))


if __name__ == "__main__":
    sys.exit(main())
