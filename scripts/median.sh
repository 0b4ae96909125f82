# Sourced by the measuring scripts. median [FORMAT]: the median of the numbers on
# standard input, one a line, printed with the printf FORMAT (default %d, which
# drops the fraction of an even count's mean).
median() {
  sort -g | awk -v format="${1:-%d}" '{ v[NR] = $1 } END { printf format "\n", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
