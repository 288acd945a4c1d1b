# The table of a benchmark's rounds: hyperfine's CSV exports of one workload,
# a file a round, each naming the tools "twinlook", "jobs 1" and the others.
# For each tool its median time over the rounds, and the medians of the
# per-round ratios twinlook / tool and jobs 1 / tool.
#   awk -F, -v rounds=N -v indent='  ' -f bench/median_table.awk ROUND.csv...
function median(a, n,    i, j, t) {
    for (i = 2; i <= n; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t; }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2;
}
FNR == 1 { r++; next }
{ gsub(/"/, "", $1); t[$1, r] = $4; if (r == 1) names[++k] = $1 }
END {
    printf "%s%-10s %10s %16s %16s\n", indent, "tool", "median s", "twinlook / tool", "jobs 1 / tool";
    for (c = 1; c <= k; c++) {
        n = names[c];
        for (i = 1; i <= rounds; i++) {
            m[i] = t[n, i]; q[i] = t["twinlook", i] / t[n, i]; q1[i] = t["jobs 1", i] / t[n, i]
        }
        med = median(m, rounds);
        if (n == "twinlook") printf "%s%-10s %10.4f\n", indent, n, med;
        else if (n == "jobs 1") printf "%s%-10s %10.4f %16.2f\n", indent, n, med, median(q, rounds);
        else printf "%s%-10s %10.4f %16.2f %16.2f\n", indent, n, med, median(q, rounds), median(q1, rounds);
    }
}
