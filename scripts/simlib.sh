# Sourced by the scripts that run the tool against the simulated controller.
# zv_start_sim SIM SCENARIO: serves SCENARIO on a free port of 127.0.0.1 in
# the background, waits until it listens, sets ZV_SIM_PORT, and stops the
# simulator when the calling script exits.
zv_start_sim() {
    local sim=$1 scenario=$2
    ZV_SIM_READY=$(mktemp -u)
    "$sim" --port 0 --ready-file "$ZV_SIM_READY" "$scenario" >/dev/null &
    ZV_SIM_PID=$!
    trap 'kill $ZV_SIM_PID 2>/dev/null; wait $ZV_SIM_PID 2>/dev/null; rm -f "$ZV_SIM_READY"' EXIT
    for _ in $(seq 250); do [ -s "$ZV_SIM_READY" ] && break; sleep 0.02; done
    if [ ! -s "$ZV_SIM_READY" ]; then
        echo "the simulated controller did not start" >&2
        return 1
    fi
    ZV_SIM_PORT=$(cat "$ZV_SIM_READY")
}

# Median of the numbers on standard input, one per line.
zv_median() { sort -n | awk '{a[NR]=$1} END {m=(NR%2)?a[(NR+1)/2]:(a[NR/2]+a[NR/2+1])/2; printf "%.0f", m}'; }

# zv_time_runs N PROGRAM ARGS...: one duration in microseconds per run.
zv_time_runs() {
    local n=$1 s e
    shift
    for _ in $(seq "$n"); do
        s=$(date +%s%N)
        "$@" >/dev/null || true
        e=$(date +%s%N)
        echo $(((e - s) / 1000))
    done
}
